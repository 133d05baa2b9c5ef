// The command-line load: one file into the script source, or one message.
#include "shell/console/script_load.h"

#include "base/text.h"
#include "host/dialogs.h"
#include "host/file_system.h"
#include "interp/script_source.h"

namespace brisquel {
namespace {

constexpr std::string_view kCaption = "Brisquel";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// In UTF-8 each byte after the first of a character has the top bits 10: 0xA9, the second byte of
// "é", masks to 0x80.
bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

void ShowLoadMessage(DialogService& dialogs, const std::string& text) {
  dialogs.MessageBox(text, kCaption, mb::kOk);
}

std::string OpenErrorText(int dos_error, std::string_view name) {
  return "Error " + std::to_string(dos_error) + " opening " +
         std::string(name) + ".";
}

std::string TooLargeText(std::string_view name) {
  std::string quoted(name);
  return "Not enough memory to load " + quoted + ".\n" + quoted + " exceeds " +
         std::to_string(kMaxScriptFileBytes) + " bytes.";
}

}  // namespace

// "job.text" keeps its name, as the dot is the fifth character from the end; "job.backup" becomes
// "job.backup.BSQ".
std::string ScriptFileName(std::string_view name) {
  // Characters, not bytes: a name ending in "é.b" has its dot among the last
  // five even though the é takes two bytes.
  int characters = 0;
  for (size_t i = name.size(); i > 0 && characters < 5; --i) {
    char c = name[i - 1];
    if (IsContinuationByte(c)) continue;
    if (c == '.') return std::string(name);
    ++characters;
  }
  return std::string(name) + ".BSQ";
}

std::string DecodeScriptText(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(3);
  // UTF-8 is tried first because its rules can fail: a lone 0xE9 is not valid, so that text is
  // read as Windows-1252.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return Windows1252ToUtf8(bytes);
}

// Each failure shows one message and returns false before `source` is touched, so the script held
// there stays.
bool LoadCommandLineScript(std::string_view name, FileSystem& files,
                           DialogService& dialogs, ScriptSource& source) {
  LoadedFile file;
  int error = files.ReadWholeFile(name, kMaxScriptFileBytes, &file);
  if (error == dos_error::kReadFault) {
    ShowLoadMessage(dialogs, "Error reading " + std::string(name) + ".");
    return false;
  }
  if (error != dos_error::kNone) {
    ShowLoadMessage(dialogs, OpenErrorText(error, name));
    return false;
  }
  // Tested before the byte count, so an oversized file gets its own message even if fewer bytes
  // were read.
  if (file.size > kMaxScriptFileBytes) {
    ShowLoadMessage(dialogs, TooLargeText(name));
    return false;
  }
  // Fewer bytes than the file's size mean a partial read, which must not be loaded as a whole
  // script.
  if (file.bytes.size() != file.size) {
    ShowLoadMessage(dialogs, "Error reading " + std::string(name) + ".");
    return false;
  }
  std::string document_name = Utf8Upper(name);
  source.ReplaceText(DecodeScriptText(file.bytes), document_name,
                     file.full_path);
  return true;
}

}  // namespace brisquel
