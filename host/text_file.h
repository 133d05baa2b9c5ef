// A file opened for one READFROM or WRITETO: read from the start or written
// from empty, byte for byte (line ends are the commands' business). Used on
// the runner's thread only; a failed read or write answers false.
#ifndef BRISQUEL_HOST_TEXT_FILE_H_
#define BRISQUEL_HOST_TEXT_FILE_H_

#include <cstddef>
#include <string_view>

namespace brisquel {

class TextFileReader {
 public:
  virtual ~TextFileReader() = default;
  // Fills `buffer` with up to `size` further bytes and returns how many; 0 at
  // the end of the file. A read that fails counts as the end.
  virtual size_t Read(char* buffer, size_t size) = 0;
};

class TextFileWriter {
 public:
  virtual ~TextFileWriter() = default;
  // False once any write has failed.
  virtual bool Write(std::string_view bytes) = 0;
  // Writes out what is buffered and closes the file; false when that or any
  // earlier write failed. Nothing may be written after it.
  virtual bool Close() = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_TEXT_FILE_H_
