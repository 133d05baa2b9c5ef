// Moving script text between the editor and the disk, without any message
// box: callers turn the status into the message the user sees.
#ifndef BRISQUEL_SHELL_EDITOR_SCRIPT_FILE_H_
#define BRISQUEL_SHELL_EDITOR_SCRIPT_FILE_H_

#include <QString>
#include <functional>
#include <string>
#include <string_view>

class QIODevice;

namespace brisquel {

enum class ReadStatus { kRead, kCannotOpen, kTooLarge, kReadError };

// Reads at most 32,767 bytes; `bytes` is set only on kRead.
ReadStatus ReadScriptFile(const QString& path, std::string* bytes);

enum class WriteStatus { kWritten, kCannotCreate, kShortWrite };

// Writes one block to the device; returns the bytes written or -1.
using BlockWriter =
    std::function<qint64(QIODevice& device, const char* data, qint64 size)>;

// Replaces the file at `path` with `bytes` at once: on any failure the old
// file is left exactly as it was. `writer` is for tests that break a write
// halfway; null writes plainly.
WriteStatus WriteScriptFile(const QString& path, std::string_view bytes,
                            const BlockWriter& writer = nullptr);

// The line end a file uses: CR LF unless its first line ends in a bare LF.
// Text without any line end (a new or one-line file) gets CR LF.
std::string_view LineEndOf(std::string_view text);

// `text` with LF line ends, as the editor holds it, written with `line_end`.
std::string WithLineEnds(std::string_view text, std::string_view line_end);

// `text` with CR LF and lone CR turned into LF.
std::string WithoutCarriageReturns(std::string_view text);

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_SCRIPT_FILE_H_
