// DDEPEEK round trips on a real bus, beside `gdbus call` of the same
// property: the bus daemon's own Features, read N times by a script loop
// through the program's own host, and M times by starting `gdbus call`
// and waiting for it. Both per call, in one run, and their ratio. Needs a
// session bus (DBUS_SESSION_BUS_ADDRESS); bench/run-dde-bench.sh starts a
// private one. Without it: status 77.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "bench/bench_host.h"

extern char** environ;

namespace {

constexpr int kPeeks = 2000;
constexpr int kCalls = 200;

constexpr const char* kScript =
    "For #I 1 2000\r\n"
    "  DDEPEEK \"org.freedesktop.DBus\" \"/org/freedesktop/DBus\" "
    "\"Features\" $A\r\n"
    "Next\r\n";

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
}

// One `gdbus call` of the property; false when it could not run or failed.
bool GdbusCall() {
  static char* argv[] = {
      const_cast<char*>("gdbus"),
      const_cast<char*>("call"),
      const_cast<char*>("--session"),
      const_cast<char*>("--dest=org.freedesktop.DBus"),
      const_cast<char*>("--object-path=/org/freedesktop/DBus"),
      const_cast<char*>("--method=org.freedesktop.DBus.Properties.Get"),
      const_cast<char*>("org.freedesktop.DBus"),
      const_cast<char*>("Features"),
      nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int error = posix_spawnp(&pid, "gdbus", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
  if (getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
    fprintf(stderr,
            "dde_bench: no session bus (DBUS_SESSION_BUS_ADDRESS); run "
            "bench/run-dde-bench.sh\n");
    return 77;
  }
  brisquel::bench::BenchMachine bench(kScript);
  auto start = std::chrono::steady_clock::now();
  brisquel::RunScript(bench.machine());
  double peeks = Seconds(start);
  size_t answered = 0;
  for (const std::string& record : bench.machine().host.trace.records()) {
    if (record.find(": dde peek ") != std::string::npos &&
        record.find("reply \"[") != std::string::npos) {
      ++answered;
    }
    if (record.find(": dialog ") != std::string::npos) {
      fprintf(stderr, "dde_bench: %s\n", record.c_str());
      return 1;
    }
  }
  if (answered != kPeeks) {
    fprintf(stderr, "dde_bench: %zu of %d DDEPEEKs were answered\n", answered,
            kPeeks);
    return 1;
  }
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCalls; ++i) {
    if (!GdbusCall()) {
      fprintf(stderr, "dde_bench: gdbus call failed\n");
      return 1;
    }
  }
  double calls = Seconds(start);
  double peek_ms = peeks * 1000 / kPeeks;
  double call_ms = calls * 1000 / kCalls;
  printf(
      "dde_bench: DDEPEEK %.3f ms per call (%d calls), gdbus call %.3f ms "
      "per call (%d calls): DDEPEEK takes %.2f times as long\n",
      peek_ms, kPeeks, call_ms, kCalls, peek_ms / call_ms);
  return 0;
}
