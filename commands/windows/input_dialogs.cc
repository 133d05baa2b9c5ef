/*
 * Implements script commands that check their arguments, show a dialog or query the desktop or the
 * file system, and store the resulting texts in script variables. INPUT writes one string variable
 * and returns the result of that store. The other three turn their numbers into array elements
 * through ElementNumber, write through StoreElement and stop at the end of the destination range.
 * They set machine.item_counter only once the arguments have passed, so a rejected command leaves
 * the old count standing.
 */
#include "commands/windows/input_dialogs.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "commands/arguments.h"
#include "host/dialogs.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

// The dialog's edit field holds one byte less than a text may.
constexpr size_t kMaxEntryBytes = kMaxTextBytes - 1;
constexpr size_t kMaxTitleBytes = kMaxTextBytes - 1;
constexpr uint16_t kLastElement = kArraySize - 1;

// Brings a number into 0..999. The C++ remainder takes the sign of the dividend, so -5 gives -5
// and then 995, while 1999 gives 999.
uint16_t ElementNumber(int32_t value) {
  int32_t element = value % kArraySize;
  if (element < 0) element += kArraySize;
  return static_cast<uint16_t>(element);
}

// Failures to store an element are ignored by these commands: the element
// keeps its old value.
void StoreElement(Machine& machine, uint16_t element, std::string_view text) {
  machine.vars.StoreStringResult(var_type::kStringElement, element, text);
}

}  // namespace

ResultCode InputCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 2) return kMissingParameter;
  if (!IsStringVariable(statement.argVarType[0])) return kInvalidParameter;
  // Arguments after the fourth are not looked at.
  for (int i = 1; i < std::min<int>(statement.argCount, 4); ++i) {
    if (!statement.Is(i, ArgumentKind::kString)) return kInvalidParameter;
  }
  std::string prompt(Text(machine, statement, 1));
  std::string entry;
  if (statement.argCount > 2) entry = Text(machine, statement, 2);
  std::string caption;
  if (statement.argCount > 3) caption = Text(machine, statement, 3);
  // entry carries the default in and the answer out. Clearing it on Cancel keeps the default from
  // being stored as if it had been accepted.
  if (!machine.host.dialogs.InputBox(prompt, caption, &entry)) entry.clear();
  return machine.vars.StoreStringResult(statement.argVarType[0],
                                        statement.argVarIndex[0],
                                        CutUtf8(entry, kMaxEntryBytes));
}

namespace {

struct ArrayBoxRequest {
  std::string prompt;
  std::string caption;
  // Source first and last, destination first and last.
  std::array<uint16_t, 4> range{};
};

// Strings and numbers are counted separately, so only the order within each kind matters: "p" 0 9
// 20 fills range with 0, 9 and 20 and leaves the fourth at 0. The caller has made sure of four
// arguments, and at most two may be strings, so both source numbers are present on success.
ResultCode ReadArrayBoxArguments(const Machine& machine,
                                 const Statement& statement,
                                 ArrayBoxRequest* request) {
  int strings = 0;
  int numbers = 0;
  for (int i = 0; i < statement.argCount; ++i) {
    if (statement.Is(i, ArgumentKind::kString)) {
      if (strings == 2) return kInvalidParameter;
      std::string& target = strings == 0 ? request->prompt : request->caption;
      target = Text(machine, statement, i);
      ++strings;
    } else if (statement.Is(i, ArgumentKind::kShortNumber)) {
      if (numbers == 4) return kInvalidParameter;
      request->range[numbers++] = ElementNumber(statement.argValue[i]);
    } else {
      return kInvalidParameter;
    }
  }
  return kSuccess;
}

// Sorted as the list shows them: without regard to case, ties by bytes.
std::vector<std::string> ListEntries(const Machine& machine, uint16_t first,
                                     uint16_t last) {
  std::vector<std::pair<std::string, std::string>> keyed;
  for (int i = first; i <= last; ++i) {
    std::string_view text =
        machine.vars.ReadString(var_type::kStringElement, i);
    // Empty elements drop out here, so a position in the list is not an element number.
    if (!text.empty()) keyed.emplace_back(Utf8Lower(text), text);
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> entries;
  entries.reserve(keyed.size());
  for (auto& [key, text] : keyed) entries.push_back(std::move(text));
  return entries;
}

}  // namespace

ResultCode ArrayBoxCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 4) return kInvalidParameter;
  ArrayBoxRequest request;
  ResultCode read = ReadArrayBoxArguments(machine, statement, &request);
  if (read != kSuccess) return read;
  auto [source_first, source_last, target_first, target_last] = request.range;
  // Zero also stands for a number that was not given, so D2 cannot name element 0.
  if (target_last == 0) target_last = kLastElement;
  // The entries are copies made before anything is stored, so overlapping source and destination
  // ranges do not change what is copied.
  std::vector<std::string> entries =
      ListEntries(machine, source_first, source_last);
  std::vector<int> chosen;
  if (!machine.host.dialogs.ListBox(request.prompt, request.caption, entries,
                                    /*multiple=*/true, &chosen)) {
    machine.item_counter = 0;
    return kSuccess;
  }
  if (chosen.size() > kArraySize) chosen.resize(kArraySize);
  // Taken before the destination range cuts the copying short: five chosen for 20..21 count as 5
  // although two are stored.
  machine.item_counter = static_cast<uint16_t>(chosen.size());
  // Kept as an int and compared with target_last before the cast, so the copy ends after 999 and
  // does not go on at element 0.
  int element = target_first;
  for (int index : chosen) {
    if (element > target_last) break;
    if (index < 0 || static_cast<size_t>(index) >= entries.size()) continue;
    StoreElement(machine, static_cast<uint16_t>(element++), entries[index]);
  }
  return kSuccess;
}

namespace {

// Follows the owner chain to its end; bounded, so a cycle cannot hang us.
WindowHandle TopOwner(Desktop& desktop, WindowHandle window) {
  // In a circle of two windows the even number of steps leads back to the window the walk started
  // from.
  for (int step = 0; step < 256; ++step) {
    WindowHandle owner = desktop.Owner(window);
    if (owner == 0 || owner == window) break;
    window = owner;
  }
  return window;
}

// The top-level windows as TITLEFILL walks them, topmost first: an owned
// window stands for the end of its owner chain and the walk goes on below
// that owner, passing over what lies between. An owner the walk has already
// passed is not listed again (walking back to it would go round for ever).
// The program's main window and what it owns are left out.
std::vector<WindowHandle> ListedWindows(Desktop& desktop) {
  const WindowHandle main_window = desktop.MainWindow();
  const std::vector<WindowHandle> windows = desktop.TopLevelWindows();
  std::vector<WindowHandle> listed;
  for (size_t pos = 0; pos < windows.size(); ++pos) {
    WindowHandle window = TopOwner(desktop, windows[pos]);
    // For the Z order Find, Skipped, Dialog, Writer, with Find owned by Dialog and Dialog by
    // Writer, pos 0 gives Writer at 3; pos moves to 3 and the loop goes on at 4. A top owner that
    // is not in the list yields windows.size(), which leaves pos where it is.
    size_t at = static_cast<size_t>(
        std::find(windows.begin(), windows.end(), window) - windows.begin());
    if (at < pos) continue;
    if (at < windows.size()) pos = at;
    if (window != main_window) listed.push_back(window);
  }
  return listed;
}

}  // namespace

ResultCode TitleFillCommand(Machine& machine, Statement& statement) {
  if (statement.argCount == 0) return kMissingParameter;
  if (!statement.Is(0, ArgumentKind::kShortNumber)) return kInvalidParameter;
  uint16_t first = ElementNumber(statement.argValue[0]);
  uint16_t last = kLastElement;
  if (statement.argCount > 1) {
    if (!statement.Is(1, ArgumentKind::kShortNumber)) return kInvalidParameter;
    last = ElementNumber(statement.argValue[1]);
    if (last < first) std::swap(first, last);
  }
  Desktop& desktop = machine.host.desktop;
  int element = first;
  for (WindowHandle window : ListedWindows(desktop)) {
    if (element > last) break;
    std::string title = desktop.WindowText(window);
    // An untitled window uses up no element, so the titles stand without gaps.
    if (title.empty()) continue;
    StoreElement(machine, static_cast<uint16_t>(element++),
                 CutUtf8(title, kMaxTitleBytes));
  }
  // element has moved one past the last title, so a full range 5..10 ends at 11 and gives 6.
  machine.item_counter = static_cast<uint16_t>(element - first);
  return kSuccess;
}

ResultCode FileFillCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 2) return kMissingParameter;
  if (!statement.Is(0, ArgumentKind::kString) &&
      !statement.Is(0, ArgumentKind::kBareWord)) {
    return kInvalidParameter;
  }
  std::string_view pattern = Text(machine, statement, 0);
  if (pattern.empty()) pattern = "*.*";
  if (!statement.Is(1, ArgumentKind::kShortNumber)) return kInvalidParameter;
  const uint16_t first = ElementNumber(statement.argValue[1]);
  uint16_t last = kLastElement;
  if (statement.argCount > 2) {
    if (!statement.Is(2, ArgumentKind::kShortNumber)) return kInvalidParameter;
    // Not swapped when it lies below first, unlike in TITLEFILL: 30 to 5 leaves the loop at the
    // first file with a count of 0.
    last = ElementNumber(statement.argValue[2]);
  }
  machine.item_counter = 0;
  int element = first;
  for (const FoundFile& file :
       machine.host.files.FindFiles(pattern, /*attribute_mask=*/0)) {
    if (element > last) break;
    StoreElement(machine, static_cast<uint16_t>(element++), file.name);
    ++machine.item_counter;
  }
  return kSuccess;
}

}  // namespace brisquel
