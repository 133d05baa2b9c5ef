// The built-in desktop: a small, deterministic model of a window system in
// memory, used where no display exists and by the tests. Every effect is
// recorded in the trace (formats in FIXTURE.md); other programs act only
// when the program yields through Poll().
#ifndef BRISQUEL_HOST_SIM_SIM_DESKTOP_H_
#define BRISQUEL_HOST_SIM_SIM_DESKTOP_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/attention.h"
#include "host/desktop.h"
#include "host/script_windows.h"
#include "host/sim/sim_clock.h"
#include "host/sim/sim_fixture.h"
#include "host/trace.h"

namespace brisquel {

// Single-threaded. Handles are 16-bit, handed out upwards from
// kFirstHandle and never reused within a run: the desktop window gets
// kFirstHandle, the main window the next one, then the fixture's windows in
// order (each followed by its children) and later windows as they open.
class SimDesktop final : public Desktop,
                         public ScriptWindows,
                         public Attention {
 public:
  static constexpr WindowHandle kFirstHandle = 0x0100;
  // Virtual time that one Poll() lets pass.
  static constexpr uint32_t kPollMilliseconds = 1;
  // Minimised windows become 32 x 32 icons in slots of this size, filled
  // from the bottom-left corner of the screen.
  static constexpr int kIconSize = 32;
  static constexpr int kIconSlot = 72;

  // Holds only the program's main window until Load(). Keeps references to
  // `clock` and `trace`, which must outlive it.
  SimDesktop(SimClock& clock, Trace& trace);
  SimDesktop(const SimDesktop&) = delete;
  SimDesktop& operator=(const SimDesktop&) = delete;

  // Applies the fixture's screen, windows, programs and session answer.
  // REQUIRES: called at most once, before any other use. False (with
  // `error` set) only when the fixture has more windows than handles.
  bool Load(const SimFixture& fixture, std::string* error);

  std::vector<WindowHandle> TopLevelWindows() override { return z_order_; }
  bool IsWindow(WindowHandle window) override;
  std::string WindowText(WindowHandle window) override;
  std::string ClassName(WindowHandle window) override;
  bool IsVisible(WindowHandle window) override;
  bool IsIconic(WindowHandle window) override;
  bool IsZoomed(WindowHandle window) override;
  // Screen coordinates, children included; the desktop's is the screen.
  bool GetWindowRect(WindowHandle window, Rect* rect) override;
  // Top-level windows take screen coordinates, children coordinates
  // relative to their parent. A minimised window's icon moves.
  bool MoveWindow(WindowHandle window, const Rect& rect) override;
  // Changes show state, visibility and activation as a window system does
  // for each ShowCommand. False when `window` is no window or the desktop.
  bool ShowWindow(WindowHandle window, ShowCommand command) override;

  WindowHandle ActiveWindow() override { return active_; }
  WindowHandle FocusWindow() override { return focus_; }
  // Brings a top-level window (and the windows it owns) to the top and
  // activates it, hidden or minimised ones too. False for a child window.
  bool SetActiveWindow(WindowHandle window) override;

  WindowHandle MainWindow() override { return main_; }
  void SetMainWindowTitle(std::string_view title) override;
  WindowHandle DesktopWindow() override { return desktop_; }
  int ScreenWidth() override { return screen_width_; }
  int ScreenHeight() override { return screen_height_; }
  // Distinct tasks of the top-level windows, plus the program's own.
  int NumTasks() override;

  void ArrangeIconicWindows() override;
  bool EndSession(uint16_t code) override;
  // Lets kPollMilliseconds pass, delivers the posted messages, then opens
  // and closes the windows whose time has come.
  void Poll() override;

  WindowHandle Parent(WindowHandle window) override;
  WindowHandle Owner(WindowHandle window) override;
  std::vector<WindowHandle> ChildWindows(WindowHandle window) override;
  bool SetFocus(WindowHandle window) override;
  bool IsDosApplication(WindowHandle window) override;
  // The window closes at the next Poll() unless it refuses; a close posted
  // to the main window only sets main_close_requested().
  bool PostClose(WindowHandle window) override;
  std::vector<MenuItem> MenuBar(WindowHandle window) override;
  bool SendMenuCommand(WindowHandle window, int id) override;
  WindowHandle MdiActiveChild(WindowHandle client) override;
  // Delivered at the next Poll(); kMaximize and kRestore change the child.
  bool PostMdiMessage(WindowHandle client, MdiMessage message,
                      WindowHandle child) override;
  bool FlashWindow(WindowHandle window, bool invert) override;
  void MessageBeep(int type) override;
  WindowHandle CreateScriptWindow(const Rect& rect,
                                  WindowHandle owner) override;
  bool DestroyWindow(WindowHandle window) override;
  bool DrawText(WindowHandle window, int x, int y,
                std::string_view text) override;
  bool FillWindow(WindowHandle window, Rgb colour) override;
  bool DrawBitmap(WindowHandle window, int x, int y,
                  std::string_view bmp_file) override;
  // The fixture's programs open their windows through StartProgram; no
  // other program's window ever appears here.
  void ExpectProgramWindow(long, ShowCommand) override {}

  // Whether the fixture lists the program that `command_line` starts.
  bool HasProgram(std::string_view command_line) const;
  // The built-in program loader: starts the fixture's program named by the
  // first word of `command_line`, whose window opens with `show` after the
  // program's delay (at once when it has none). False when no such program
  // is known or it is set to fail.
  bool StartProgram(std::string_view command_line, ShowCommand show);
  // Records a key delivered to the focus window: "key <focus> <what>".
  void RecordKey(std::string_view what);
  // The handle of the fixture's window `index` while it is open, else 0.
  WindowHandle FixtureWindow(size_t index) const;
  bool main_close_requested() const { return main_close_requested_; }

 private:
  const SimProgramEntry* FindProgram(std::string_view command_line) const;
  struct Window {
    WindowHandle handle = 0;
    WindowHandle parent = 0;
    WindowHandle owner = 0;
    std::string title;
    std::string class_name;
    Rect rect;          // where it is now
    Rect restore_rect;  // where it goes back to when restored
    SimShowState state = SimShowState::kNormal;  // never kHidden
    bool visible = true;
    bool restore_maximized = false;  // minimised from maximised
    int icon_slot = -1;
    int64_t task = 0;  // 0 = the program's own
    bool dos = false;
    bool refuses_close = false;
    int control_id = 0;
    int fixture_index = -1;
    std::vector<MenuItem> menu;
    std::vector<SimMenuAction> menu_actions;
    std::vector<WindowHandle> children;  // topmost first
    WindowHandle focus_child = 0;        // top-level: the focus inside it
    WindowHandle mdi_active = 0;         // MDI client: its active child
  };
  struct Posted {
    bool close = true;  // else an MDI message
    WindowHandle target = 0;
    MdiMessage message = MdiMessage::kTile;
    WindowHandle child = 0;
  };
  struct Scheduled {
    uint64_t due = 0;
    uint64_t sequence = 0;
    bool open = true;  // else a close
    SimWindowEntry desc;
    int fixture_index = -1;
    WindowHandle window = 0;  // a close of a window that is not the fixture's
    WindowHandle owner = 0;
    bool has_show = false;
    ShowCommand show = ShowCommand::kShowNormal;
  };

  // sim_desktop.cc: the window table and the trace. The desktop window is
  // not in the table: Find() answers null for it.
  Window* Find(WindowHandle window);
  const Window* Find(WindowHandle window) const;
  WindowHandle TopLevelOf(WindowHandle window) const;
  WindowHandle NewHandle();
  void Record(const std::string& what);
  std::string Describe(WindowHandle window) const;
  WindowHandle CreateFromEntry(const SimWindowEntry& desc, WindowHandle parent,
                               WindowHandle owner, int64_t task);
  WindowHandle CreateTree(const SimWindowEntry& desc, WindowHandle parent,
                          WindowHandle owner, int64_t task,
                          WindowHandle* focus);
  void PlaceNewWindow(Window* window, const SimWindowEntry& desc);
  void LoadWindows(const SimFixture& fixture, bool* out_of_handles);
  void ChooseInitialActive(const SimFixture& fixture);

  // sim_desktop_state.cc: show states, activation and focus.
  void Activate(WindowHandle window, bool explicit_call);
  void ActivateNext(WindowHandle leaving, WindowHandle prefer);
  void BringToTop(WindowHandle window);
  WindowHandle RememberedFocus(WindowHandle top) const;
  void Minimize(Window* window);
  void Maximize(Window* window);
  void RestoreNormal(Window* window);
  void Restore(Window* window);
  Rect IconRect(int slot) const;
  int FreeIconSlot() const;
  Rect MaximizedRect(const Window& window) const;
  std::string StateText(const Window& window) const;

  // sim_desktop_events.cc: messages, schedules, programs, destruction.
  void Remove(WindowHandle window, std::string_view verb);
  void CollectDoomed(WindowHandle window, std::vector<WindowHandle>* doomed);
  void Deliver(const Posted& posted);
  void DeliverMdi(const Posted& posted);
  void RunSchedule();
  void OpenScheduled(const Scheduled& entry);
  void Schedule(Scheduled entry);
  WindowHandle OpenWindow(const SimWindowEntry& desc, WindowHandle owner,
                          int fixture_index, bool has_show, ShowCommand show);

  SimClock& clock_;
  Trace& trace_;
  std::map<WindowHandle, Window> windows_;
  std::vector<WindowHandle> z_order_;  // top-level windows, topmost first
  std::vector<WindowHandle> fixture_handles_;
  std::vector<Posted> posted_;
  std::vector<Scheduled> schedule_;
  std::vector<SimProgramEntry> programs_;
  uint32_t next_handle_ = kFirstHandle;
  uint64_t next_sequence_ = 0;
  int64_t next_task_ = -1;  // tasks of their own count down from -1
  WindowHandle desktop_ = 0;
  WindowHandle main_ = 0;
  WindowHandle active_ = 0;
  WindowHandle focus_ = 0;
  int screen_width_ = 640;
  int screen_height_ = 480;
  bool end_session_answer_ = false;
  bool main_close_requested_ = false;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SIM_SIM_DESKTOP_H_
