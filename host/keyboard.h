// The keyboard: lock lights for now; key events come with the keyboard
// commands.
#ifndef BRISQUEL_HOST_KEYBOARD_H_
#define BRISQUEL_HOST_KEYBOARD_H_

namespace brisquel {

struct KeyLights {
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual KeyLights Lights() = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_KEYBOARD_H_
