// Calling the user's attention: a title bar that flashes (FLASH) and the
// system beep (BEEP). Called on the runner's thread only. Where there is
// no title bar to invert FlashWindow answers false; a desktop without a
// beep makes none.
#ifndef BRISQUEL_HOST_ATTENTION_H_
#define BRISQUEL_HOST_ATTENTION_H_

#include "host/desktop.h"

namespace brisquel {

class Attention {
 public:
  virtual ~Attention() = default;

  // Inverts the title bar (true) or restores it (false).
  virtual bool FlashWindow(WindowHandle window, bool invert) = 0;
  // The system beep; `type` is a message-box icon value, 0 for the default.
  virtual void MessageBeep(int type) = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_ATTENTION_H_
