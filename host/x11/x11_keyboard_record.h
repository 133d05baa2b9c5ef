// A note of the key codes a run has lent to characters, kept in
// $XDG_RUNTIME_DIR/brisquel/ while the run lasts, so that a run killed before
// it could give them back (SIGKILL, a crash) is cleaned up by the next start
// on the same display.
//
// Each run writes its own file, `keycodes.<pid>`, and holds a lock on it;
// a file nobody holds a lock on belongs to a run that has ended. Lines:
//   display <name>
//   <keycode> <keysym in hex>
// one line for each character a code was given (a code has several
// levels). A later start gives a code back only while every symbol it holds
// is one of those noted for it, so a keymap someone loaded since is left
// alone.
#ifndef BRISQUEL_HOST_X11_X11_KEYBOARD_RECORD_H_
#define BRISQUEL_HOST_X11_X11_KEYBOARD_RECORD_H_

#include <functional>
#include <string>
#include <vector>

namespace brisquel {

class X11KeyboardRecord {
 public:
  struct Binding {
    unsigned char keycode = 0;
    unsigned long keysym = 0;
    bool operator==(const Binding&) const = default;
  };

  // $XDG_RUNTIME_DIR/brisquel, empty when XDG_RUNTIME_DIR is not set (then
  // no note is kept: there is no private place for it).
  static std::string DefaultDirectory();
  // The display's name as records compare it: host and number, without
  // the screen.
  static std::string DisplayKey(const std::string& display_name);

  // Nothing is written before the first Add. An empty `directory` keeps no
  // note at all.
  X11KeyboardRecord(std::string directory, std::string display_key);
  // Removes the note.
  ~X11KeyboardRecord();
  X11KeyboardRecord(const X11KeyboardRecord&) = delete;
  X11KeyboardRecord& operator=(const X11KeyboardRecord&) = delete;

  // Notes bindings before they are made. False when the note cannot be
  // written (the bindings may still be made; only a crash would leave them).
  bool Add(const std::vector<Binding>& bindings);
  // Everything noted has been given back.
  void Clear();
  const std::string& path() const { return path_; }

  // Hands the bindings that ended runs on `display_key` left behind to
  // `give_back`, one run at a time, and removes each such note after it.
  static void TakeLeftovers(
      const std::string& directory, const std::string& display_key,
      const std::function<void(const std::vector<Binding>&)>& give_back);
  // The bindings a note holds, each once; false when the note is not for
  // `display_key` or cannot be read.
  static bool ReadNote(int fd, const std::string& display_key,
                       std::vector<Binding>* bindings);

 private:
  std::string directory_;
  std::string display_key_;
  std::string path_;
  int fd_ = -1;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_KEYBOARD_RECORD_H_
