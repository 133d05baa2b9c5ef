// For the tests that run the program against a real SMB server and the
// GVfs daemons, all started by run-with-samba.sh: where they are, a run of
// the program, and a watch over every process's command line and
// environment.
#ifndef BRISQUEL_TESTS_NET_NET_TEST_SUPPORT_H_
#define BRISQUEL_TESTS_NET_NET_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace brisquel::net_testing {

namespace fs = std::filesystem;

// What run-with-samba.sh started; empty fields when it did not.
struct Server {
  std::string port;
  fs::path share;    // the directory smbd serves as "data"
  fs::path vetoed;   // the one it serves as "vetoed": no names *.tmp
  fs::path runtime;  // XDG_RUNTIME_DIR, with the GVfs FUSE directory
  std::string password;
  pid_t smbd_group = 0;

  // \\127.0.0.1:PORT\data
  std::string Unc() const { return "\\\\127.0.0.1:" + port + "\\data"; }
  // \\127.0.0.1:PORT\vetoed
  std::string VetoedUnc() const { return "\\\\127.0.0.1:" + port + "\\vetoed"; }
  // smb://127.0.0.1:PORT/data/
  std::string Uri() const { return "smb://127.0.0.1:" + port + "/data/"; }
  // The names under the FUSE directory: one per mount. gvfsd-fuse shows a
  // mount or an unmount a moment after GVfs has reported it, so this waits
  // up to a few seconds for the listing to hold `expected` names.
  std::vector<std::string> Mounts(size_t expected = 0) const;
  // The connections kept for the session.
  std::string KeptConnections() const;
  // Unmounts the share, as another program may.
  void UnmountAll() const;
  // That, forgets the kept connections and empties the shares.
  void Reset() const;
};
std::optional<Server> ServerFromEnvironment();

// Each test starts on empty shares with nothing mounted and must leave no
// mount behind.
class ShareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<Server> server = ServerFromEnvironment();
    ASSERT_TRUE(server) << "run these tests with tests/net/run-with-samba.sh";
    server_ = *server;
    server_.Reset();
  }
  void TearDown() override {
    EXPECT_EQ(server_.Mounts(), std::vector<std::string>{})
        << "a test left a mount behind";
    server_.Reset();
  }

  Server server_;
};

// The files below `directory` (a share's directory on the server): path ->
// bytes, directories with a "/" after their name and no bytes. Waits up to a
// few seconds while names that the FUSE daemon keeps only for a moment
// (".fuse_hidden…") are there.
std::map<std::string, std::string> ServerFiles(const fs::path& directory);

// `text` with every "{NAME}" of `values` replaced.
std::string Fill(
    std::string text,
    const std::vector<std::pair<std::string, std::string>>& values);

// One run of `brisquel --headless --trace=...` in a scratch working
// directory, with a configuration directory of its own and the session's
// bus and runtime directory.
class ScriptRun {
 public:
  ScriptRun();
  ~ScriptRun();
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;

  fs::path work() const { return scratch_.path() / "work"; }
  fs::path config() const { return scratch_.path() / "home" / ".config"; }
  fs::path root() const { return scratch_.path(); }
  std::string Stderr() const;
  std::string TraceText() const;
  pid_t pid() const { return pid_; }

  // Writes `text` as work()/NAME and starts the program on it; `environment`
  // entries NAME=VALUE replace the inherited ones.
  bool Start(const std::string& name, const std::string& text,
             const std::vector<std::string>& environment = {});
  // The exit status; nullopt when the program did not end in `limit` or
  // ended by a signal.
  std::optional<int> Wait(
      std::chrono::milliseconds limit = std::chrono::seconds(60));
  std::optional<int> Run(const std::string& name, const std::string& text,
                         const std::vector<std::string>& environment = {}) {
    if (!Start(name, text, environment)) return std::nullopt;
    return Wait();
  }
  // Runs the script file `script` with `words` after it, and `answers` as
  // the answers file.
  std::optional<int> RunFile(const fs::path& script,
                             const std::vector<std::string>& words,
                             const std::string& answers);

 private:
  bool Spawn(std::vector<std::string> arguments,
             const std::vector<std::string>& environment);

  testing::ScratchDirectory scratch_;
  pid_t pid_ = 0;
};

// Looks at every process's command line and environment until stopped, and
// notes each process in which `secret` shows.
class ProcessWatch {
 public:
  explicit ProcessWatch(std::string secret);
  ~ProcessWatch();
  // The processes (pid and name) it was seen in; the watch stops.
  std::set<std::string> Stop();
  // How many times every process was looked at.
  int rounds() const { return rounds_; }

 private:
  void Look();
  std::string secret_;
  std::atomic<bool> stop_{false};
  std::atomic<int> rounds_{0};
  std::set<std::string> seen_;
  std::thread thread_;
};

// The lines a script wrote with WRITETO into work()/results.txt.
std::vector<std::string> Results(const ScriptRun& run);

// Whether `secret` is in any file below `directory`.
bool AnyFileHolds(const fs::path& directory, std::string_view secret);

}  // namespace brisquel::net_testing

#endif  // BRISQUEL_TESTS_NET_NET_TEST_SUPPORT_H_
