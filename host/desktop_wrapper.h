// A desktop that passes every call on to another one. Derive from it and
// override what should behave differently (one call that fails, a hook at
// each poll); the rest keeps the wrapped desktop's behaviour. Called on the
// thread that calls the wrapped desktop.
#ifndef BRISQUEL_HOST_DESKTOP_WRAPPER_H_
#define BRISQUEL_HOST_DESKTOP_WRAPPER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/attention.h"
#include "host/desktop.h"
#include "host/script_windows.h"

namespace brisquel {

// Each override makes the same call on one of three held pointers and returns its answer
// unchanged, so the wrapper keeps no window state of its own. The pointers are borrowed: a wrapped
// object must stay alive until the wrapper is gone or Retarget has replaced it. An override in a
// derived class acts only on calls that arrive through the wrapper; calls the wrapped desktop
// makes on itself do not come back here. Wrappers can be stacked, since a wrapper is itself all
// three interfaces.
class DesktopWrapper : public Desktop, public ScriptWindows, public Attention {
 public:
  // Taking references and storing their addresses keeps the pointers from being null. The three
  // may be separate objects or three faces of one.
  DesktopWrapper(Desktop& desktop, ScriptWindows& script_windows,
                 Attention& attention)
      : desktop_(&desktop),
        script_windows_(&script_windows),
        attention_(&attention) {}
  // Over one object that is all three, such as a whole backend's desktop.
  template <typename AllThree>
  explicit DesktopWrapper(AllThree& target)
      : DesktopWrapper(static_cast<Desktop&>(target),
                       static_cast<ScriptWindows&>(target),
                       static_cast<Attention&>(target)) {}

  std::vector<WindowHandle> TopLevelWindows() override {
    return desktop_->TopLevelWindows();
  }
  bool IsWindow(WindowHandle window) override {
    return desktop_->IsWindow(window);
  }
  std::string WindowText(WindowHandle window) override {
    return desktop_->WindowText(window);
  }
  std::string ClassName(WindowHandle window) override {
    return desktop_->ClassName(window);
  }
  bool IsVisible(WindowHandle window) override {
    return desktop_->IsVisible(window);
  }
  bool IsIconic(WindowHandle window) override {
    return desktop_->IsIconic(window);
  }
  bool IsZoomed(WindowHandle window) override {
    return desktop_->IsZoomed(window);
  }
  // The caller's pointer is handed on as it is, so an override that adjusts the result must do so
  // after this call, and only when it returned true.
  bool GetWindowRect(WindowHandle window, Rect* rect) override {
    return desktop_->GetWindowRect(window, rect);
  }
  // An override that returns false without calling this one makes the move fail and leaves the
  // wrapped desktop untouched.
  bool MoveWindow(WindowHandle window, const Rect& rect) override {
    return desktop_->MoveWindow(window, rect);
  }
  bool ShowWindow(WindowHandle window, ShowCommand command) override {
    return desktop_->ShowWindow(window, command);
  }
  WindowHandle ActiveWindow() override { return desktop_->ActiveWindow(); }
  WindowHandle FocusWindow() override { return desktop_->FocusWindow(); }
  // Setting and asking are forwarded independently: an override that refuses the change here does
  // not alter what ActiveWindow reports.
  bool SetActiveWindow(WindowHandle window) override {
    return desktop_->SetActiveWindow(window);
  }
  WindowHandle MainWindow() override { return desktop_->MainWindow(); }
  void SetMainWindowTitle(std::string_view title) override {
    desktop_->SetMainWindowTitle(title);
  }
  WindowHandle DesktopWindow() override { return desktop_->DesktopWindow(); }
  int ScreenWidth() override { return desktop_->ScreenWidth(); }
  int ScreenHeight() override { return desktop_->ScreenHeight(); }
  int NumTasks() override { return desktop_->NumTasks(); }
  void ArrangeIconicWindows() override { desktop_->ArrangeIconicWindows(); }
  bool EndSession(uint16_t code) override { return desktop_->EndSession(code); }
  // An override used as a hook has to call DesktopWrapper::Poll itself, or the wrapped desktop is
  // no longer polled.
  void Poll() override { desktop_->Poll(); }
  WindowHandle Parent(WindowHandle window) override {
    return desktop_->Parent(window);
  }
  WindowHandle Owner(WindowHandle window) override {
    return desktop_->Owner(window);
  }
  std::vector<WindowHandle> ChildWindows(WindowHandle window) override {
    return desktop_->ChildWindows(window);
  }
  bool SetFocus(WindowHandle window) override {
    return desktop_->SetFocus(window);
  }
  bool IsDosApplication(WindowHandle window) override {
    return desktop_->IsDosApplication(window);
  }
  bool PostClose(WindowHandle window) override {
    return desktop_->PostClose(window);
  }
  std::vector<MenuItem> MenuBar(WindowHandle window) override {
    return desktop_->MenuBar(window);
  }
  bool SendMenuCommand(WindowHandle window, int id) override {
    return desktop_->SendMenuCommand(window, id);
  }
  WindowHandle MdiActiveChild(WindowHandle client) override {
    return desktop_->MdiActiveChild(client);
  }
  bool PostMdiMessage(WindowHandle client, MdiMessage message,
                      WindowHandle child) override {
    return desktop_->PostMdiMessage(client, message, child);
  }
  void ExpectProgramWindow(long pid, ShowCommand show) override {
    desktop_->ExpectProgramWindow(pid, show);
  }

  // The new handle comes from script_windows_, but passing it to MoveWindow or IsWindow reaches
  // desktop_. The two must therefore understand the same handles when they are separate objects.
  WindowHandle CreateScriptWindow(const Rect& rect,
                                  WindowHandle owner) override {
    return script_windows_->CreateScriptWindow(rect, owner);
  }
  bool DestroyWindow(WindowHandle window) override {
    return script_windows_->DestroyWindow(window);
  }
  bool DrawText(WindowHandle window, int x, int y,
                std::string_view text) override {
    return script_windows_->DrawText(window, x, y, text);
  }
  bool FillWindow(WindowHandle window, Rgb colour) override {
    return script_windows_->FillWindow(window, colour);
  }
  bool DrawBitmap(WindowHandle window, int x, int y,
                  std::string_view bmp_file) override {
    return script_windows_->DrawBitmap(window, x, y, bmp_file);
  }

  bool FlashWindow(WindowHandle window, bool invert) override {
    return attention_->FlashWindow(window, invert);
  }
  void MessageBeep(int type) override { attention_->MessageBeep(type); }

 protected:
  // Points the wrapper at other desktops; the ones before are left alone.
  void Retarget(Desktop& desktop, ScriptWindows& script_windows,
                Attention& attention) {
    // All three are replaced together so that they keep belonging to each other. Later calls go to
    // the new targets, and handles obtained from the old ones are passed on without translation.
    desktop_ = &desktop;
    script_windows_ = &script_windows;
    attention_ = &attention;
  }

 private:
  // Not owned, and pointers instead of references so that Retarget can change them. They are
  // private: a derived class reaches the wrapped objects through the base methods.
  Desktop* desktop_;
  ScriptWindows* script_windows_;
  Attention* attention_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_DESKTOP_WRAPPER_H_
