#include "commands/system/text_files.h"

#include <memory>
#include <string>
#include <string_view>

#include "base/text.h"
#include "commands/arguments.h"
#include "host/file_system.h"
#include "host/text_file.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

constexpr int kLastElement = kArraySize - 1;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Each element takes at most 255 bytes of a line and loses one character of
// at most 4, so a line cut here still fills the whole array before its
// cut is reached.
constexpr size_t kMaxLineBytes = kArraySize * (kMaxTextBytes + 5);

int ElementNumber(int32_t value) {
  int32_t element = value % kArraySize;
  return element < 0 ? element + kArraySize : element;
}

struct ElementRange {
  int first = 0;
  int last = kLastElement;
};

// The arguments READFROM and WRITETO share: file name, first, [last].
ResultCode ReadRangeArguments(const Machine& machine,
                              const Statement& statement, std::string* file,
                              ElementRange* range) {
  if (statement.argCount < 2) return kMissingParameter;
  if (!IsText(statement, 0) || !statement.Is(1, ArgumentKind::kShortNumber)) {
    return kInvalidParameter;
  }
  *file = machine.atoms.Name(statement.Atom(0));
  if (file->empty()) return kEmptyString;
  range->first = ElementNumber(statement.argValue[1]);
  if (statement.argCount > 2) {
    if (!statement.Is(2, ArgumentKind::kShortNumber)) return kInvalidParameter;
    range->last = ElementNumber(statement.argValue[2]);
  }
  return kSuccess;
}

void StoreElement(Machine& machine, int element, std::string_view text) {
  // A text that cannot be kept leaves the element as it was.
  machine.vars.StoreStringResult(var_type::kStringElement,
                                 static_cast<uint16_t>(element), text);
}

// Bytes of the character that begins at `pos`.
size_t CharLength(std::string_view text, size_t pos) {
  return Utf8Offset(text.substr(pos), 1);
}

// kCut: the line went on, too long for the array to take all of it.
enum class LineEnd { kNewline, kEndOfFile, kCut };

// The lines of a text file, decoded to UTF-8, without their line ends.
class LineReader {
 public:
  explicit LineReader(TextFileReader& file) : file_(file) {}

  LineEnd Next(std::string* line) {
    line->clear();
    LineEnd end = Collect(line);
    if (line->ends_with('\r') && end == LineEnd::kNewline) line->pop_back();
    if (first_line_ && line->starts_with(kByteOrderMark)) {
      line->erase(0, kByteOrderMark.size());
    }
    first_line_ = false;
    if (!IsValidUtf8(*line)) *line = Windows1252ToUtf8(*line);
    return end;
  }

 private:
  // Raw bytes up to a LF (consumed) or the end of the file. A line too long
  // for the array is cut before a byte that begins a character, so that it
  // is decoded as the whole line would be.
  LineEnd Collect(std::string* line) {
    for (;;) {
      if (pos_ == size_ && !Fill()) return LineEnd::kEndOfFile;
      char c = buffer_[pos_];
      if (c == '\n') {
        ++pos_;
        return LineEnd::kNewline;
      }
      if (line->size() >= kMaxLineBytes && (c & 0xC0) != 0x80) {
        return LineEnd::kCut;
      }
      line->push_back(c);
      ++pos_;
    }
  }
  bool Fill() {
    pos_ = 0;
    size_ = file_.Read(buffer_, sizeof(buffer_));
    return size_ > 0;
  }

  TextFileReader& file_;
  char buffer_[8192];
  size_t pos_ = 0;
  size_t size_ = 0;
  bool first_line_ = true;
};

// Stores the file's lines from range.first on and returns the element that
// took the end of the file, or range.last + 1 when the range ran out first.
int ReadLines(Machine& machine, TextFileReader& file, ElementRange range) {
  LineReader lines(file);
  std::string line;
  LineEnd end = LineEnd::kNewline;
  size_t pos = 0;
  bool line_done = true;
  int element = range.first;
  for (; element <= range.last; ++element) {
    if (line_done) {
      end = lines.Next(&line);
      pos = 0;
    }
    std::string_view piece =
        CutUtf8(std::string_view(line).substr(pos), kMaxTextBytes);
    StoreElement(machine, element, piece);
    pos += piece.size();
    line_done = pos == line.size();
    if (line_done && end == LineEnd::kEndOfFile) break;
    if (!line_done) pos += CharLength(line, pos);  // lost at the cut
  }
  return element;
}

}  // namespace

ResultCode ReadFromCommand(Machine& machine, Statement& statement) {
  std::string name;
  ElementRange range;
  ResultCode read = ReadRangeArguments(machine, statement, &name, &range);
  if (read != kSuccess) return read;
  if (range.last < range.first) return kSuccess;
  std::unique_ptr<TextFileReader> file;
  if (machine.host.files.OpenTextFile(name, &file) != dos_error::kNone) {
    return kDosError;
  }
  machine.item_counter = 0;
  int stopped_at = ReadLines(machine, *file, range);
  machine.item_counter = static_cast<uint16_t>(stopped_at - range.first + 1);
  return kSuccess;
}

// Write errors are reported (a full disk must not pass for a saved file);
// LINES then stays 0.
ResultCode WriteToCommand(Machine& machine, Statement& statement) {
  std::string name;
  ElementRange range;
  ResultCode read = ReadRangeArguments(machine, statement, &name, &range);
  if (read != kSuccess) return read;
  if (range.last < range.first) return kSuccess;
  std::unique_ptr<TextFileWriter> file;
  if (machine.host.files.CreateTextFile(name, &file) != dos_error::kNone) {
    return kDosError;
  }
  machine.item_counter = 0;
  bool written = true;
  for (int i = range.first; written && i <= range.last; ++i) {
    std::string_view text = machine.vars.ReadString(var_type::kStringElement,
                                                    static_cast<uint16_t>(i));
    written = file->Write(text) && file->Write(kLineEnd);
  }
  written = file->Close() && written;
  if (!written) return kDosError;
  machine.item_counter = static_cast<uint16_t>(range.last - range.first + 2);
  return kSuccess;
}

ResultCode MatchCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 2) return kMissingParameter;
  if (!IsText(statement, 0)) return kInvalidParameter;
  std::string_view pattern = machine.atoms.Name(statement.Atom(0));
  if (pattern.empty()) return kEmptyString;
  if (!IsStringVariable(statement.argVarType[1])) return kInvalidParameter;
  if (machine.match_pattern.empty() ||
      !EqualsIgnoreCase(pattern, machine.match_pattern)) {
    machine.match_pattern = pattern;
    machine.match_names.clear();
    machine.match_next = 0;
    for (FoundFile& found : machine.host.files.FindFiles(pattern, 0)) {
      machine.match_names.push_back(std::move(found.name));
    }
  }
  std::string_view name;
  if (machine.match_next < machine.match_names.size()) {
    name = machine.match_names[machine.match_next++];
  } else {
    machine.match_pattern.clear();
  }
  machine.vars.StoreStringResult(statement.argVarType[1],
                                 statement.argVarIndex[1],
                                 CutUtf8(name, kMaxTextBytes));
  return kSuccess;
}

}  // namespace brisquel
