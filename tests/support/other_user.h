// For tests of permissions: root passes every permission check, so what a
// user may not do is tried in a child process that has become the
// unprivileged user "nobody".
#ifndef BRISQUEL_TESTS_SUPPORT_OTHER_USER_H_
#define BRISQUEL_TESTS_SUPPORT_OTHER_USER_H_

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace brisquel::testing {

inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

// Whether this process can become another user (it runs as root).
inline bool CanBecomeOtherUser() {
  return geteuid() == 0;
}

// Runs `action` as nobody in a child and returns what it returned; none
// when the child could not become nobody or did not end normally.
// REQUIRES: CanBecomeOtherUser().
inline std::optional<bool> AsNobody(const std::function<bool()>& action) {
  pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNoGroup) != 0 ||
        setuid(kNobody) != 0) {
      _exit(2);
    }
    _exit(action() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) > 1) {
    return std::nullopt;
  }
  return WEXITSTATUS(status) == 0;
}

}  // namespace brisquel::testing

#endif  // BRISQUEL_TESTS_SUPPORT_OTHER_USER_H_
