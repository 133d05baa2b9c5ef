// The text of script windows: anti-aliased through Xft, each character in
// the first of fontconfig's fonts that has it, so that any UTF-8 text shows.
// Where Xft finds no font at all, the core font "fixed" stands in; it knows
// only Latin-1.
#ifndef BRISQUEL_HOST_X11_X11_SCRIPT_TEXT_H_
#define BRISQUEL_HOST_X11_X11_SCRIPT_TEXT_H_

#include <X11/Xlib.h>

#include <map>
#include <string_view>

// Kept out of this header: Xft's pulls in fontconfig and FreeType.
struct _XftFont;
struct _FcPattern;
struct _FcFontSet;

namespace brisquel {

class X11ScriptText final {
 public:
  // The display must outlive this. Fonts are looked for at the first text,
  // so that runs without any cost nothing.
  explicit X11ScriptText(Display* display);
  ~X11ScriptText();
  X11ScriptText(const X11ScriptText&) = delete;
  X11ScriptText& operator=(const X11ScriptText&) = delete;

  // Draws `text` in black on an opaque white box exactly behind it, the
  // box's top left at (x, y), nothing outside `clip`. `drawable` has the
  // default visual; `gc` is changed. Bytes that are not UTF-8 show as
  // U+FFFD (as '?' in the core font).
  void Draw(Drawable drawable, GC gc, const XRectangle& clip, int x, int y,
            std::string_view text);

 private:
  void OpenFonts();
  void DrawXft(Drawable drawable, GC gc, const XRectangle& clip, int x, int y,
               std::string_view text);
  void DrawCore(Drawable drawable, GC gc, int x, int y, std::string_view text);
  _XftFont* FontFor(char32_t code_point);
  _XftFont* Fallback(int index);

  Display* display_;
  bool opened_ = false;
  _FcPattern* request_ = nullptr;  // what was asked for, to match fallbacks
  _XftFont* font_ = nullptr;
  // Fontconfig's other fonts in order of preference, sorted at the first
  // character the main font lacks; each opened when first needed (null
  // for one that cannot be opened).
  _FcFontSet* candidates_ = nullptr;
  bool sorted_ = false;
  std::map<int, _XftFont*> fallbacks_;
  XFontStruct* core_font_ = nullptr;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_SCRIPT_TEXT_H_
