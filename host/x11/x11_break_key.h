// The Break key on X11: Ctrl+Break (Ctrl+Pause) grabbed on the root window
// for as long as this lives, so that pressing it over any window counts.
// The terminal's own Break key (Ctrl+C), when given, counts too.
#ifndef BRISQUEL_HOST_X11_X11_BREAK_KEY_H_
#define BRISQUEL_HOST_X11_X11_BREAK_KEY_H_

#include <cstdint>
#include <vector>

#include "host/break_key.h"
#include "host/x11/x11_connection.h"

namespace brisquel {

class X11BreakKey final : public BreakKey, private X11EventListener {
 public:
  // `connection` and `terminal` (which may be null) must outlive this.
  X11BreakKey(X11Connection& connection, BreakKey* terminal);
  ~X11BreakKey() override;
  X11BreakKey(const X11BreakKey&) = delete;
  X11BreakKey& operator=(const X11BreakKey&) = delete;

  // Reads the events waiting, so a press is seen without a poll between.
  uint16_t State() override;
  // How many times State() was asked: the runner asks before and after
  // each command, so a change tells the other X11 services that a new
  // command may have begun.
  uint32_t tests() const { return tests_; }
  // False when another program holds the key (then only Ctrl+C breaks).
  bool grabbed() const { return grabbed_; }

 private:
  void HandleEvent(const _XEvent& event) override;
  // Ctrl with every mix of the lock modifiers, which X counts as different
  // keys to grab.
  std::vector<unsigned int> Modifiers() const;

  X11Connection& x_;
  BreakKey* terminal_;
  unsigned char pause_ = 0;
  bool grabbed_ = false;
  uint16_t presses_ = 0;
  uint32_t tests_ = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_BREAK_KEY_H_
