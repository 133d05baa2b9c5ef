// Script-window text through Xft, with the core font as the last resort.
#include "host/x11/x11_script_text.h"

#include <X11/Xft/Xft.h>
#include <X11/extensions/Xrender.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "base/utf8_codec.h"
#include "host/x11/latin1.h"

namespace brisquel {
namespace {

// About the size of "fixed" (13 pixels from line to line), so that texts
// placed for it still fit.
constexpr char kFontName[] = "monospace:pixelsize=11:antialias=true";
constexpr char32_t kReplacement = 0xFFFD;

std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> code_points;
  code_points.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    DecodedChar decoded = DecodeUtf8(text, at);
    at += decoded.length;
    code_points.push_back(decoded.valid ? decoded.code_point : kReplacement);
  }
  return code_points;
}

// Glyph places are 16-bit; those beyond are far outside any window.
short ToShort(long value) {
  return static_cast<short>(std::clamp<long>(value, SHRT_MIN, SHRT_MAX));
}

}  // namespace

X11ScriptText::X11ScriptText(Display* display) : display_(display) {}

void X11ScriptText::OpenFonts() {
  opened_ = true;
  // When the display closes, Xft frees its glyphs through Render, which
  // must still know the display then; extensions close in the reverse order
  // of their first use. Otherwise Render keeps a stale record that a later
  // display at the same address trips over (requests with a wrong opcode).
  int event_base = 0;
  int error_base = 0;
  XRenderQueryExtension(display_, &event_base, &error_base);
  request_ = FcNameParse(reinterpret_cast<const FcChar8*>(kFontName));
  if (request_ != nullptr) {
    FcConfigSubstitute(nullptr, request_, FcMatchPattern);
    XftDefaultSubstitute(display_, DefaultScreen(display_), request_);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, request_, &result);
    if (match != nullptr) {
      font_ = XftFontOpenPattern(display_, match);
      if (font_ == nullptr) FcPatternDestroy(match);
    }
  }
  if (font_ == nullptr) core_font_ = XLoadQueryFont(display_, "fixed");
}

X11ScriptText::~X11ScriptText() {
  for (const auto& [index, font] : fallbacks_) {
    if (font != nullptr) XftFontClose(display_, font);
  }
  if (candidates_ != nullptr) FcFontSetDestroy(candidates_);
  if (font_ != nullptr) XftFontClose(display_, font_);
  if (request_ != nullptr) FcPatternDestroy(request_);
  if (core_font_ != nullptr) XFreeFont(display_, core_font_);
}

void X11ScriptText::Draw(Drawable drawable, GC gc, const XRectangle& clip,
                         int x, int y, std::string_view text) {
  if (!opened_) OpenFonts();
  if (font_ != nullptr) {
    DrawXft(drawable, gc, clip, x, y, text);
  } else {
    DrawCore(drawable, gc, x, y, text);
  }
}

XftFont* X11ScriptText::Fallback(int index) {
  auto found = fallbacks_.find(index);
  if (found != fallbacks_.end()) return found->second;
  FcPattern* prepared =
      FcFontRenderPrepare(nullptr, request_, candidates_->fonts[index]);
  XftFont* font =
      prepared != nullptr ? XftFontOpenPattern(display_, prepared) : nullptr;
  if (font == nullptr && prepared != nullptr) FcPatternDestroy(prepared);
  fallbacks_.emplace(index, font);
  return font;
}

XftFont* X11ScriptText::FontFor(char32_t code_point) {
  if (XftCharExists(display_, font_, code_point)) return font_;
  if (!sorted_) {
    sorted_ = true;
    FcResult result = FcResultNoMatch;
    candidates_ = FcFontSort(nullptr, request_, FcTrue, nullptr, &result);
  }
  for (int i = 0; candidates_ != nullptr && i < candidates_->nfont; ++i) {
    FcCharSet* characters = nullptr;
    if (FcPatternGetCharSet(candidates_->fonts[i], FC_CHARSET, 0,
                            &characters) != FcResultMatch ||
        !FcCharSetHasChar(characters, code_point)) {
      continue;
    }
    if (XftFont* font = Fallback(i)) return font;
  }
  // Nothing has it: the main font's sign for a missing character.
  return font_;
}

void X11ScriptText::DrawXft(Drawable drawable, GC gc, const XRectangle& clip,
                            int x, int y, std::string_view text) {
  const long right = clip.x + clip.width;
  const long bottom = clip.y + clip.height;
  const long height = font_->ascent + font_->descent;
  if (x >= right || y >= bottom || y + height <= clip.y) return;
  std::vector<XftCharFontSpec> glyphs;
  long pen = x;
  for (char32_t code_point : CodePoints(text)) {
    if (pen >= right) break;  // the rest cannot show
    XftFont* font = FontFor(code_point);
    FcChar32 character = code_point;
    XGlyphInfo extents{};
    XftTextExtents32(display_, font, &character, 1, &extents);
    glyphs.push_back(
        {font, character, ToShort(pen), ToShort(y + font_->ascent)});
    pen += extents.xOff;
  }
  if (glyphs.empty()) return;
  // Only the part inside the clip, so that the box's 16-bit size holds.
  long left = std::max<long>(x, clip.x);
  long end = std::min(pen, right);
  if (end > left) {
    XSetForeground(display_, gc, WhitePixel(display_, DefaultScreen(display_)));
    XFillRectangle(display_, drawable, gc, static_cast<int>(left), y,
                   static_cast<unsigned>(end - left),
                   static_cast<unsigned>(height));
  }
  int screen = DefaultScreen(display_);
  Visual* visual = DefaultVisual(display_, screen);
  Colormap colormap = DefaultColormap(display_, screen);
  XftDraw* draw = XftDrawCreate(display_, drawable, visual, colormap);
  if (draw == nullptr) return;
  XRectangle area = clip;
  XftDrawSetClipRectangles(draw, 0, 0, &area, 1);
  XRenderColor black_value{0, 0, 0, 0xFFFF};
  XftColor black{};
  if (XftColorAllocValue(display_, visual, colormap, &black_value, &black)) {
    XftDrawCharFontSpec(draw, &black, glyphs.data(),
                        static_cast<int>(glyphs.size()));
    XftColorFree(display_, visual, colormap, &black);
  }
  XftDrawDestroy(draw);
}

void X11ScriptText::DrawCore(Drawable drawable, GC gc, int x, int y,
                             std::string_view text) {
  int screen = DefaultScreen(display_);
  std::string latin1 = Utf8ToLatin1(text);
  int ascent = 10;
  if (core_font_ != nullptr) {
    XSetFont(display_, gc, core_font_->fid);
    ascent = core_font_->ascent;
  }
  XSetForeground(display_, gc, BlackPixel(display_, screen));
  XSetBackground(display_, gc, WhitePixel(display_, screen));
  // Opaque, as text is drawn on a window by default; y is its top.
  XDrawImageString(display_, drawable, gc, x, y + ascent, latin1.data(),
                   static_cast<int>(latin1.size()));
}

}  // namespace brisquel
