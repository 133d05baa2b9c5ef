// Watches other clients fetch the keymap after our changes to it. A client
// reads a key event with the keymap it holds when it reads the event, and it
// fetches that keymap only after it has read the notice of a change, so a
// key code lent to one character may be given to the next only once the
// client that receives the keys has fetched the keymap of the change before.
// The RECORD extension shows, on a connection of its own, every client's
// keymap requests in the order the server takes them, ours among them.
//
// Single-threaded; the control display must outlive the watch.
#ifndef BRISQUEL_HOST_X11_X11_KEYBOARD_WATCH_H_
#define BRISQUEL_HOST_X11_X11_KEYBOARD_WATCH_H_

#include <chrono>
#include <memory>

struct _XDisplay;

namespace brisquel {

class X11KeymapWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Null when the server cannot record requests for us (no RECORD
  // extension, or access refused).
  static std::unique_ptr<X11KeymapWatch> Start(_XDisplay* control);
  ~X11KeymapWatch();
  X11KeymapWatch(const X11KeymapWatch&) = delete;
  X11KeymapWatch& operator=(const X11KeymapWatch&) = delete;

  // The client that created `resource` (a window), as the watch names it.
  unsigned long ClientOf(unsigned long resource) const;
  unsigned long own_client() const { return own_base_; }

  // A keymap change has just been sent (and flushed); the next fetch that
  // counts is one by `client` that the server takes after it.
  void ChangeSent(unsigned long client);
  // Until `client` has fetched the keymap after the last change and then
  // fetched nothing for `quiet` (a client fetches in a burst of requests):
  // true; false when `until` comes first.
  bool WaitForFetch(std::chrono::milliseconds quiet, Clock::time_point until);

 private:
  X11KeymapWatch(_XDisplay* control, _XDisplay* data, unsigned long context,
                 int xkb_major);
  friend struct X11KeymapWatchAccess;
  // A request the server took from `client`.
  void Take(unsigned long client, int major, int minor);

  _XDisplay* control_;
  _XDisplay* data_;
  unsigned long context_;
  int xkb_major_;
  unsigned long own_base_ = 0;
  unsigned long mask_ = 0;
  int changes_sent_ = 0;
  int changes_seen_ = 0;
  unsigned long client_ = 0;
  bool fetched_ = false;
  Clock::time_point last_fetch_{};
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_KEYBOARD_WATCH_H_
