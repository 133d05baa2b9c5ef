// The one place where a run's host is put together.
#include "shell/console/host_factory.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>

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
#include "host/sim/sim_fixture.h"
#include "host/sim/sim_host.h"
#include "host/sim/sim_network_drives.h"
#include "host/sound/canberra_sound.h"
#include "host/terminal/console_dialogs.h"
#include "host/terminal/console_wait_limit.h"
#include "host/terminal/signal_break_key.h"
#include "shell/console/builtin_services.h"

namespace brisquel {
namespace {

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

// Built in two steps: what every run has, then (MakeDesktop) the desktop's
// services and what works over them.
class ConsoleHostImpl final : public ConsoleHost {
 public:
  ConsoleHostImpl(const ConsoleHostOptions& options,
                  std::unique_ptr<std::ostream> trace_out,
                  std::vector<std::string> answers, const std::string& config,
                  DriveMap drives, bool fixture_shares)
      : trace_(std::move(trace_out)),
        answers_(std::move(answers)),
        signal_break_(options.break_on_sigint
                          ? std::make_unique<SignalBreakKey>()
                          : nullptr),
        sim_(trace_, signal_break_.get(), config, DataDirectory()),
        files_(std::move(drives)),
        // A dry run against the fixture's shares neither sees nor leaves
        // the connections of real runs.
        network_map_(files_,
                     fixture_shares ? std::string() : NetworkDrivesFile()),
        profiles_(config, files_),
        posix_system_(config, DataDirectory()),
        terminal_dialogs_(ConsoleDialogs::Options{
            &answers_, options.terminal_in, options.err, &trace_,
            options.script_line, options.strict}),
        posix_programs_(files_) {}

  // Makes the desktop's services and everything that waits on its Break
  // key, then the host. False with a message in `error` when the X11
  // desktop cannot be had.
  bool MakeDesktop(const ConsoleHostOptions& options, const SimFixture& fixture,
                   std::string* error) {
    const DesktopBase base{trace_,          sim_,     signal_break_.get(),
                           posix_programs_, answers_, options.terminal_in,
                           options.err};
    if (!options.x11) {
      desktop_ = MakeBuiltInServices(base, fixture.clipboard);
    } else if (options.x11_services == nullptr) {
      *error = "this program has no X11 desktop";
      return false;
    } else {
      desktop_ = options.x11_services(base, options.display, error);
      if (!desktop_) return false;
    }
    BreakKey& desktop_break = desktop_->break_key();
    SystemInfo& system = fixture.has_system
                             ? static_cast<SystemInfo&>(sim_.system())
                             : posix_system_;
    // The fixture's sounds stand in for the system's sound library, which
    // is looked up once, at the first PLAYSOUND, and released with the
    // host.
    if (!fixture.has_sound) {
      real_sound_ = LoadSoundLibraryWhenAsked(
          SoundServices{files_, profiles_, system, trace_, &desktop_break});
    }
    // No bus is opened here: only a DDE command connects, for itself.
    bus_ = CreateDBusTransport(&desktop_break);
    BusTransport* channel_transport = desktop_->channel_transport();
    channel_ = std::make_unique<BusChannel>(
        channel_transport ? *channel_transport : *bus_, trace_);
    // The fixture's services stand in for other programs; the rest are
    // reached on the real bus.
    sim_.dde().SetFallback(bus_.get());
    if (fixture.has_network) {
      network_ = std::make_unique<SimNetworkDrives>(trace_, network_map_,
                                                    fixture.shares);
    } else {
      network_ = CreateGvfsNetworkDrives(
          NetworkServices{trace_, &desktop_break, network_map_});
    }
    dialogs_ = options.dialogs ? options.dialogs(answers_, terminal_dialogs_)
                               : nullptr;
    break_key_ = options.break_key ? options.break_key(desktop_break) : nullptr;
    host_ = std::make_unique<Host>(Host{
        dialogs_ ? *dialogs_ : terminal_dialogs_,
        break_key_ ? *break_key_ : desktop_break, desktop_->clock(),
        desktop_->desktop(), desktop_->script_windows(), desktop_->attention(),
        profiles_, system, files_, desktop_->keyboard(), trace_,
        desktop_->programs(), desktop_->clipboard(), desktop_->mouse(),
        real_sound_ ? *real_sound_ : static_cast<SoundLibrary&>(sim_.sound()),
        *channel_, *network_});
    if (options.wait_limit > 0) {
      wait_limit_ =
          std::make_unique<ConsoleWaitLimit>(options.wait_limit, options.err);
      host_->wait_limit = wait_limit_.get();
    }
    return true;
  }

  Host& host() override { return *host_; }
  SimDesktop& desktop() override { return sim_.desktop(); }
  AnswerQueue& answers() override { return answers_; }
  bool WaitLimitReached() const override {
    return wait_limit_ && wait_limit_->reached();
  }

  bool LoadFixture(const SimFixture& fixture, const std::string& path,
                   std::string* error) {
    if (sim_.Load(fixture, error)) return true;
    *error = path + ": " + *error;
    return false;
  }

 private:
  Trace trace_;
  AnswerQueue answers_;
  std::unique_ptr<SignalBreakKey> signal_break_;
  SimHost sim_;
  PosixFileSystem files_;
  PosixNetworkDriveMap network_map_;
  PosixProfiles profiles_;
  PosixSystemInfo posix_system_;
  ConsoleDialogs terminal_dialogs_;
  PosixProgramLoader posix_programs_;
  // Made by MakeDesktop, in this order; the host last, as it refers to all
  // of the above.
  std::unique_ptr<DesktopServices> desktop_;
  std::unique_ptr<SoundLibrary> real_sound_;  // null: the fixture's
  std::unique_ptr<BusTransport> bus_;
  std::unique_ptr<BusChannel> channel_;
  std::unique_ptr<NetworkDrives> network_;
  std::unique_ptr<DialogService> dialogs_;        // null: the terminal's
  std::unique_ptr<BreakKey> break_key_;           // null: the desktop's
  std::unique_ptr<ConsoleWaitLimit> wait_limit_;  // null: no limit
  std::unique_ptr<Host> host_;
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
  auto host = std::make_unique<ConsoleHostImpl>(
      options, std::move(trace_out), std::move(answers), config,
      std::move(drives), fixture.has_network);
  if (!host->MakeDesktop(options, fixture, error)) return nullptr;
  if (!options.desktop_fixture.empty() &&
      !host->LoadFixture(fixture, options.desktop_fixture, error)) {
    return nullptr;
  }
  return host;
}

}  // namespace brisquel
