// XQueryTree and XGetGeometry with their out-parameters in one object, and
// the child list freed when the object goes. Both report failure (a window
// that is gone) through ok(); callers trap X errors themselves.
#ifndef BRISQUEL_HOST_X11_X11_TREE_H_
#define BRISQUEL_HOST_X11_X11_TREE_H_

#include <X11/Xlib.h>

#include <span>

namespace brisquel {

class X11Tree {
 public:
  X11Tree(Display* display, ::Window window)
      : ok_(XQueryTree(display, window, &root_, &parent_, &children_,
                       &count_) != 0) {}
  ~X11Tree() {
    if (children_ != nullptr) XFree(children_);
  }
  X11Tree(const X11Tree&) = delete;
  X11Tree& operator=(const X11Tree&) = delete;

  bool ok() const { return ok_; }
  ::Window root() const { return root_; }
  ::Window parent() const { return parent_; }
  // Bottom of the stacking order first.
  std::span<const ::Window> children() const {
    return {children_, children_ == nullptr ? 0 : count_};
  }

 private:
  ::Window root_ = 0;
  ::Window parent_ = 0;
  ::Window* children_ = nullptr;
  unsigned int count_ = 0;
  bool ok_;
};

struct X11Geometry {
  X11Geometry(Display* display, ::Window window)
      : ok(XGetGeometry(display, window, &root, &x, &y, &width, &height,
                        &border, &depth) != 0) {}

  ::Window root = 0;
  int x = 0;  // relative to the parent
  int y = 0;
  unsigned int width = 0;  // inside the border
  unsigned int height = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  bool ok;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_TREE_H_
