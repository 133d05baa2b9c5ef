// Writing a regular file anew so that a crash, a kill or a full disk never
// leaves it empty or half written, for WRITETO and the INI writer.
//
// The new bytes go to a temporary file ".NAME.<pid>.<random>.tmp" in the
// same directory, which gets the old file's owner, group, mode and
// extended attributes, is synced and then renamed over the old one: readers
// see the old file or the new one, whole. A file that a new file could not
// stand in for is rewritten in place instead, which keeps everything about
// it but is not safe against a crash in the middle:
//   - a file with several hard links, so that every name sees the new
//     contents (a rename would leave the other names on the old ones);
//   - a file whose owner or group this user cannot give a new file (a
//     group-writable file of another user), or whose extended attributes
//     cannot be copied;
//   - a file in a directory where this user may not make the temporary
//     file, or whose server refuses the temporary file's name: the right to
//     write the file itself is what counts.
// A file system that keeps no owners, modes or extended attributes of ours
// (a share through GVfs's FUSE daemon) has none to carry over: its files
// are replaced all the same.
// Temporary files that writers killed mid-write left behind are removed by
// the next writer of the same file.
#ifndef BRISQUEL_HOST_POSIX_FILE_REPLACEMENT_H_
#define BRISQUEL_HOST_POSIX_FILE_REPLACEMENT_H_

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace brisquel {

// The file that a write to `path` changes: `path` with the symbolic links
// of its last part followed, each only where the system would let this
// user follow it for opening (a link that another user planted in a
// sticky, world-writable directory such as /tmp is not followed). False,
// with errno set, for a link that may not be followed or a chain of more
// than 40 links.
bool ResolveWriteTarget(const std::string& path, std::string* target);

// A name for a temporary file that stands in for `name` in the same
// directory, which no other writer uses: ".NAME.<pid>.<random>.tmp".
std::string TemporaryFileName(std::string_view name);

// The name whose temporary file `entry` is, when its writer has ended (it
// was killed before it could rename or remove the file); empty otherwise.
std::string AbandonedTemporaryOf(std::string_view entry);

// The new contents of one file, from Begin() to Commit(). Destroying it
// before Commit() leaves the old file as it was.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Starts new contents for the regular file `target` (a path that
  // ResolveWriteTarget gave). `fd` is that file opened for writing and
  // `info` its fstat, kept open by the caller until Commit() where
  // in_place(), until Begin() returns otherwise; or -1 and
  // null when it does not exist yet (it is then made with the umask's
  // mode). Where the file system cannot open a file for writing without
  // emptying it (GVfs's FUSE daemon refuses that with EOPNOTSUPP), `fd` may
  // be opened for reading only: a write in place then empties the file at
  // Commit() and writes it anew. False, with errno set, when a new file
  // cannot be made.
  bool Begin(const std::string& target, int fd, const struct stat* info);
  // False once a write has failed.
  bool Write(std::string_view bytes);
  // Puts the new contents in place. False, with errno set, when that or
  // a write failed; a replaced file is then untouched.
  bool Commit();

  // Whether the file is rewritten in place (see above); set by Begin().
  bool in_place() const { return in_place_; }

 private:
  bool CarryOver(const struct stat& info);
  bool CommitInPlace();
  bool RewriteByTruncation();
  void Abandon();

  bool Flush();

  std::string target_;
  std::string temporary_;         // empty when there is none
  int temporary_fd_ = -1;         // owned
  int target_fd_ = -1;            // the caller's
  bool target_writable_ = false;  // target_fd_ was opened for writing
  bool in_place_ = false;
  int error_ = 0;  // the first failure's errno
  // Bytes not written yet; in place, all of them until Commit().
  std::string pending_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_FILE_REPLACEMENT_H_
