#include "commands/system/clipboard_commands.h"

#include <string>
#include <string_view>

#include "base/text.h"
#include "host/clipboard.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

constexpr int kLastElement = kArraySize - 1;
// The text goes into half of a block of 256 KiB, less room for the last
// line end and the terminating NUL.
constexpr size_t kHalfBlockBytes = 262144 / 2;
constexpr size_t kElementLimit = kHalfBlockBytes - 3;
constexpr size_t kCopyLimit = kHalfBlockBytes - 2;

int ElementNumber(int32_t value) {
  int32_t element = value % kArraySize;
  return element < 0 ? element + kArraySize : element;
}

ResultCode ReadRange(const Statement& statement, int* first, int* last) {
  if (statement.argCount == 0) return kMissingParameter;
  if (!statement.Is(0, ArgumentKind::kShortNumber)) return kInvalidParameter;
  *first = ElementNumber(statement.argValue[0]);
  *last = kLastElement;
  if (statement.argCount > 1) {
    if (!statement.Is(1, ArgumentKind::kShortNumber)) return kInvalidParameter;
    *last = ElementNumber(statement.argValue[1]);
  }
  return kSuccess;
}

size_t CharLength(std::string_view text, size_t pos) {
  return Utf8Offset(text.substr(pos), 1);
}

bool IsCrLf(std::string_view text, size_t pos) {
  return text.substr(pos, 2) == "\r\n";
}

// Stores the text's lines from `first` on and returns the element at which
// it stopped: the one that took the end of the text, or last + 1.
int SplitIntoElements(Machine& machine, std::string_view text, int first,
                      int last) {
  size_t pos = 0;
  int element = first;
  for (; element <= last; ++element) {
    const size_t start = pos;
    while (pos < text.size() && !IsCrLf(text, pos) &&
           pos + CharLength(text, pos) - start <= kMaxTextBytes) {
      pos += CharLength(text, pos);
    }
    // A text that cannot be kept leaves the element as it was.
    machine.vars.StoreStringResult(var_type::kStringElement,
                                   static_cast<uint16_t>(element),
                                   text.substr(start, pos - start));
    if (IsCrLf(text, pos)) {
      pos += 2;
    } else if (pos < text.size()) {
      pos += CharLength(text, pos);  // lost at the cut
    }
    if (pos >= text.size()) break;
  }
  return element;
}

// Appends `element`, whole or as much as the limit lets in; false when the
// limit was reached.
bool AppendElement(std::string_view element, std::string* text) {
  for (size_t pos = 0; pos < element.size();) {
    size_t length = CharLength(element, pos);
    if (text->size() + length > kElementLimit) return false;
    text->append(element.substr(pos, length));
    pos += length;
    if (text->size() == kElementLimit) return false;
  }
  return true;
}

}  // namespace

ResultCode GetClipboardCommand(Machine& machine, Statement& statement) {
  int first = 0;
  int last = 0;
  ResultCode read = ReadRange(statement, &first, &last);
  if (read != kSuccess) return read;
  std::string text;
  if (machine.host.clipboard.GetText(&text) != ClipboardStatus::kDone) {
    machine.item_counter = 0;
    return kSuccess;
  }
  int stopped_at = SplitIntoElements(machine, text, first, last);
  machine.item_counter = static_cast<uint16_t>(stopped_at - first);
  return kSuccess;
}

ResultCode SetClipboardCommand(Machine& machine, Statement& statement) {
  int first = 0;
  int last = 0;
  ResultCode read = ReadRange(statement, &first, &last);
  if (read != kSuccess) return read;
  std::string text;
  int element = first;
  for (; element <= last; ++element) {
    bool whole =
        AppendElement(machine.vars.ReadString(var_type::kStringElement,
                                              static_cast<uint16_t>(element)),
                      &text);
    text += "\r\n";
    if (!whole || text.size() >= kCopyLimit) break;
  }
  if (machine.host.clipboard.SetText(text) != ClipboardStatus::kDone) {
    machine.item_counter = 0;
    return kSuccess;
  }
  machine.item_counter = static_cast<uint16_t>(element - first);
  return kSuccess;
}

}  // namespace brisquel
