// The one place where a console run's backends are chosen.
#include "shell/console/host_factory.h"

#include <time.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include <unistd.h>

#include "host/a11y/accessible_desktop.h"
#include "host/a11y/atspi_accessibility.h"
#include "host/answer_queue.h"
#include "host/dbus/bus_channel.h"
#include "host/dbus/dbus_transport.h"
#include "host/net/gvfs_network_drives.h"
#include "host/posix/drive_map.h"
#include "host/posix/network_drive_map.h"
#include "host/posix/paths.h"
#include "host/posix/posix_file_system.h"
#include "host/posix/posix_profiles.h"
#include "host/posix/posix_program_loader.h"
#include "host/posix/posix_system_info.h"
#include "host/sim/sim_clipboard.h"
#include "host/sim/sim_fixture.h"
#include "host/sim/sim_host.h"
#include "host/sim/sim_network_drives.h"
#include "host/sound/canberra_sound.h"
#include "host/terminal/console_dialogs.h"
#include "host/terminal/console_wait_limit.h"
#include "host/terminal/signal_break_key.h"
#include "host/x11/x11_break_key.h"
#include "host/x11/x11_clipboard.h"
#include "host/x11/x11_connection.h"
#include "host/x11/x11_desktop.h"
#include "host/x11/x11_keyboard.h"
#include "host/x11/x11_mouse.h"
#include "host/x11/x11_window_pid.h"

namespace brisquel {
namespace {

// On the built-in desktop the fixture's programs stand in for real ones
// (their windows open there); any other program is started for real.
class BuiltInProgramLoader final : public ProgramLoader {
 public:
  BuiltInProgramLoader(SimDesktop& desktop, ProgramLoader& real)
      : desktop_(desktop), real_(real) {}
  StartResult Start(std::string_view command_line, ShowCommand show) override {
    if (!desktop_.HasProgram(command_line)) {
      return real_.Start(command_line, show);
    }
    StartResult result;
    result.started = desktop_.StartProgram(command_line, show);
    return result;
  }

 private:
  SimDesktop& desktop_;
  ProgramLoader& real_;
};

// Real time, for a real desktop where other programs run beside the job.
class SystemClock final : public Clock {
 public:
  uint32_t TickCount() override {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
  LocalTime Now() override {
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_wday,        local.tm_hour,    local.tm_min,
                     local.tm_sec};
  }
  void Sleep(uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

// The services of an X11 run that replace the built-in ones.
struct X11Services {
  X11Services(std::unique_ptr<X11Connection> opened, BreakKey* terminal_break,
              std::ostream* err, Trace& trace)
      : connection(std::move(opened)),
        desktop(*connection, &trace),
        // Other programs' menus and controls, where they publish them.
        accessible_desktop(
            desktop, accessibility,
            [this](WindowHandle window) {
              return X11WindowPid(*connection, desktop.XWindow(window));
            },
            static_cast<long>(getpid()), err, trace),
        break_key(*connection, terminal_break),
        mouse(*connection, &trace),
        clipboard(*connection, &trace),
        keyboard(*connection, KeyboardOptions(trace)) {}
  X11KeyboardOptions KeyboardOptions(Trace& trace) {
    X11KeyboardOptions options;
    options.break_key = &break_key;
    options.trace = &trace;
    options.focus = [this] { return desktop.FocusWindow(); };
    options.ending = [] { return SignalBreakKey::TerminationRequested(); };
    return options;
  }

  std::unique_ptr<X11Connection> connection;
  X11Desktop desktop;
  AtspiAccessibility accessibility;
  AccessibleDesktop accessible_desktop;
  X11BreakKey break_key;
  X11Mouse mouse;
  X11Clipboard clipboard;
  X11Keyboard keyboard;
  SystemClock clock;
};

std::unique_ptr<std::ostream> OpenTrace(const std::string& path,
                                        std::string* error) {
  auto out =
      std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
  if (!*out) {
    *error = path + ": cannot write the trace file: " + std::strerror(errno);
    return nullptr;
  }
  return out;
}

class ConsoleHostImpl final : public ConsoleHost {
 public:
  ConsoleHostImpl(const ConsoleHostOptions& options,
                  std::unique_ptr<std::ostream> trace_out,
                  std::vector<std::string> answers, const std::string& config,
                  DriveMap drives, bool fixture_system, bool fixture_sound,
                  const std::vector<SimShareEntry>* fixture_shares,
                  std::unique_ptr<X11Connection> x11_connection)
      : trace_(std::move(trace_out)),
        answers_(std::move(answers)),
        signal_break_(options.break_on_sigint
                          ? std::make_unique<SignalBreakKey>()
                          : nullptr),
        sim_(trace_, signal_break_.get(), config, DataDirectory()),
        x11_(x11_connection
                 ? std::make_unique<X11Services>(std::move(x11_connection),
                                                 signal_break_.get(),
                                                 options.err, trace_)
                 : nullptr),
        files_(std::move(drives)),
        // A dry run against the fixture's shares neither sees nor leaves
        // the connections of real runs.
        network_map_(files_, fixture_shares ? std::string()
                                            : NetworkDrivesFile()),
        profiles_(config, files_),
        posix_system_(config, DataDirectory()),
        dialogs_(ConsoleDialogs::Options{&answers_, options.terminal_in,
                                         options.err, &trace_,
                                         options.script_line, options.strict}),
        posix_programs_(files_),
        programs_(sim_.desktop(), posix_programs_),
        clipboard_(trace_),
        // The fixture's sounds stand in for the system's sound library,
        // which is looked up once, at the first PLAYSOUND, and released
        // with the host.
        real_sound_(
            fixture_sound
                ? nullptr
                : LoadSoundLibraryWhenAsked(SoundServices{
                      files_, profiles_,
                      fixture_system ? static_cast<SystemInfo&>(sim_.system())
                                     : posix_system_,
                      trace_,
                      x11_ ? static_cast<BreakKey*>(&x11_->break_key)
                           : &sim_.break_key()})),
        // No bus is opened here: only a DDE command connects, for itself.
        bus_(CreateDBusTransport(
            x11_ ? static_cast<BreakKey*>(&x11_->break_key)
                 : &sim_.break_key())),
        channel_(x11_ ? *bus_ : static_cast<BusTransport&>(sim_.dde()),
                 trace_),
        network_(fixture_shares
                     ? std::unique_ptr<NetworkDrives>(
                           std::make_unique<SimNetworkDrives>(
                               trace_, network_map_, *fixture_shares))
                     : CreateGvfsNetworkDrives(NetworkServices{
                           trace_,
                           x11_ ? static_cast<BreakKey*>(&x11_->break_key)
                                : &sim_.break_key(),
                           network_map_})),
        host_{dialogs_,
              x11_ ? static_cast<BreakKey&>(x11_->break_key) : sim_.break_key(),
              x11_ ? static_cast<Clock&>(x11_->clock) : sim_.clock(),
              x11_ ? static_cast<Desktop&>(x11_->accessible_desktop)
                   : sim_.desktop(),
              profiles_,
              fixture_system ? static_cast<SystemInfo&>(sim_.system())
                             : posix_system_,
              files_,
              x11_ ? static_cast<Keyboard&>(x11_->keyboard) : sim_.keyboard(),
              trace_,
              x11_ ? static_cast<ProgramLoader&>(posix_programs_) : programs_,
              x11_ ? static_cast<Clipboard&>(x11_->clipboard) : clipboard_,
              x11_ ? static_cast<Mouse&>(x11_->mouse) : sim_.mouse(),
              real_sound_ ? *real_sound_
                          : static_cast<SoundLibrary&>(sim_.sound()),
              channel_,
              *network_} {
    // The fixture's services stand in for other programs; the rest are
    // reached on the real bus.
    sim_.dde().SetFallback(bus_.get());
    // Key waits take the keys a user presses from the same answers.
    sim_.keyboard().SetKeySource({&answers_, options.terminal_in, options.err});
    if (x11_) posix_programs_.SetAccessibility(&x11_->accessibility);
    if (options.wait_limit > 0) {
      wait_limit_ =
          std::make_unique<ConsoleWaitLimit>(options.wait_limit, options.err);
      host_.wait_limit = wait_limit_.get();
    }
  }

  // What a script put on the X clipboard stays there after the program.
  ~ConsoleHostImpl() override {
    if (x11_) x11_->clipboard.KeepAfterExit();
  }

  Host& host() override { return host_; }
  SimDesktop& desktop() override { return sim_.desktop(); }
  AnswerQueue& answers() override { return answers_; }
  bool WaitLimitReached() const override {
    return wait_limit_ && wait_limit_->reached();
  }

  bool LoadFixture(const SimFixture& fixture, const std::string& path,
                   std::string* error) {
    clipboard_.SetInitialText(fixture.clipboard);
    if (sim_.Load(fixture, error)) return true;
    *error = path + ": " + *error;
    return false;
  }

 private:
  Trace trace_;
  AnswerQueue answers_;
  std::unique_ptr<SignalBreakKey> signal_break_;
  SimHost sim_;
  std::unique_ptr<X11Services> x11_;  // null on the built-in desktop
  PosixFileSystem files_;
  PosixNetworkDriveMap network_map_;
  PosixProfiles profiles_;
  PosixSystemInfo posix_system_;
  ConsoleDialogs dialogs_;
  PosixProgramLoader posix_programs_;
  BuiltInProgramLoader programs_;
  SimClipboard clipboard_;
  std::unique_ptr<SoundLibrary> real_sound_;  // null: the fixture's
  std::unique_ptr<BusTransport> bus_;
  BusChannel channel_;
  std::unique_ptr<NetworkDrives> network_;
  std::unique_ptr<ConsoleWaitLimit> wait_limit_;  // null: no limit
  Host host_;  // last: it refers to all of the above
};

}  // namespace

std::unique_ptr<ConsoleHost> ConsoleHost::Create(
    const ConsoleHostOptions& options, std::string* error) {
  SimFixture fixture;
  if (!options.desktop_fixture.empty() &&
      !LoadSimFixtureFile(options.desktop_fixture, &fixture, error)) {
    return nullptr;
  }
  std::vector<std::string> answers;
  if (!options.answers.empty()) {
    error->clear();
    answers = ConsoleDialogs::ReadAnswersFile(options.answers, error);
    if (!error->empty()) return nullptr;
  }
  std::unique_ptr<std::ostream> trace_out;
  if (!options.trace.empty()) {
    trace_out = OpenTrace(options.trace, error);
    if (!trace_out) return nullptr;
  }
  std::string config = options.config_directory.empty()
                           ? ConfigDirectory()
                           : options.config_directory;
  DriveMap drives;
  if (!LoadDriveMap(config, &drives, error)) return nullptr;
  bool fixture_system = fixture.has_system;
  bool fixture_sound = fixture.has_sound;
  std::unique_ptr<X11Connection> x11;
  if (options.x11) {
    x11 = X11Connection::Open(options.display, error);
    if (!x11) return nullptr;
  }
  auto host = std::make_unique<ConsoleHostImpl>(
      options, std::move(trace_out), std::move(answers), config,
      std::move(drives), fixture_system, fixture_sound,
      fixture.has_network ? &fixture.shares : nullptr, std::move(x11));
  if (!options.desktop_fixture.empty() &&
      !host->LoadFixture(fixture, options.desktop_fixture, error)) {
    return nullptr;
  }
  return host;
}

}  // namespace brisquel
