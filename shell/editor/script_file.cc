/*
 * Moves whole script files between disk and memory and converts their line ends. LineEndOf has to
 * see the loaded text before WithoutCarriageReturns removes the CRs it judges by; its answer is
 * what WithLineEnds needs to write the same ends back.
 */
#include "shell/editor/script_file.h"

#include <QFile>
#include <QSaveFile>

#include "shell/console/script_load.h"

namespace brisquel {

ReadStatus ReadScriptFile(const QString& path, std::string* bytes) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return ReadStatus::kCannotOpen;
  qint64 size = file.size();
  if (size > static_cast<qint64>(kMaxScriptFileBytes)) {
    return ReadStatus::kTooLarge;
  }
  // One byte more than the size, so a file that grew meanwhile is noticed.
  QByteArray data = file.read(size + 1);
  // A file that shrank after its size was taken is refused too, as when 80 bytes arrive for an
  // expected 100.
  if (data.size() != size) return ReadStatus::kReadError;
  bytes->assign(data.constData(), static_cast<size_t>(data.size()));
  return ReadStatus::kRead;
}

WriteStatus WriteScriptFile(const QString& path, std::string_view bytes,
                            const BlockWriter& writer) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return WriteStatus::kCannotCreate;
  qint64 size = static_cast<qint64>(bytes.size());
  qint64 written = writer ? writer(file, bytes.data(), size)
                          : file.write(bytes.data(), size);
  if (written != size) {
    file.cancelWriting();
    file.commit();  // discards the temporary file
    return WriteStatus::kShortWrite;
  }
  return file.commit() ? WriteStatus::kWritten : WriteStatus::kShortWrite;
}

std::string_view LineEndOf(std::string_view text) {
  size_t lf = text.find('\n');
  // Testing `lf == 0` first keeps text[lf - 1] from reading before the text.
  if (lf != std::string_view::npos && (lf == 0 || text[lf - 1] != '\r')) {
    return "\n";
  }
  return "\r\n";
}

std::string WithLineEnds(std::string_view text, std::string_view line_end) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    // The text must hold bare LFs: a CR LF left in it would become CR CR LF.
    if (c == '\n') {
      out += line_end;
    } else {
      out += c;
    }
  }
  return out;
}

std::string WithoutCarriageReturns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      // A CR before an LF is dropped and the LF copied on the next step, so "a\r\nb\rc" gives
      // "a\nb\nc".
      out += text[i];
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      out += '\n';
    }
  }
  return out;
}

}  // namespace brisquel
