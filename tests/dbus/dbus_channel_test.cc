// The channel over real buses: the private ones run-with-session-bus.sh
// started, with the bus daemon's own object and the test service on them.
#include <dirent.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "host/dbus/bus_channel.h"
#include "host/dbus/dbus_transport.h"
#include "interp/machine.h"
#include "interp/runner.h"
#include "interp/script_source.h"
#include "shell/console/host_factory.h"

namespace brisquel {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr char kBus[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";
constexpr char kTest[] = "org.brisquel.Test";
constexpr char kTestPath[] = "/org/brisquel/Test";

// Pressed a while after the first look at it.
class TimedBreakKey final : public BreakKey {
 public:
  explicit TimedBreakKey(milliseconds after) : after_(after) {}
  uint16_t State() override {
    if (!first_) first_ = Clock::now();
    return Clock::now() - *first_ >= after_ ? 1 : 0;
  }

 private:
  milliseconds after_;
  std::optional<Clock::time_point> first_;
};

size_t OpenDescriptors();
size_t UniqueNamesOnTheBus();
std::string OwnerOf(const char* name);

class DBusChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
        << "run under tests/dbus/run-with-session-bus.sh";
  }
  // The last record, without "<line>: dde ".
  std::string LastRecord() const {
    if (trace_.records().empty()) return "(none)";
    const std::string& record = trace_.records().back();
    return record.substr(record.find("dde ") + 4);
  }
  std::string LastCall() {
    return channel_.Request(kTest, kTestPath, "LastCall").data.value_or("?");
  }

  Trace trace_;
  std::unique_ptr<BusTransport> bus_ = CreateDBusTransport(nullptr);
  BusChannel channel_{*bus_, trace_};
};

TEST_F(DBusChannelTest, TheBusDaemonsOwnObjectAnswers) {
  ChannelAnswer features = channel_.Request(kBus, kBusPath, "Features");
  ASSERT_TRUE(features.opened) << LastRecord();
  ASSERT_TRUE(features.data);
  EXPECT_EQ(features.data->front(), '[') << *features.data;
  ChannelAnswer interfaces =
      channel_.Request(kBus, kBusPath, "org.freedesktop.DBus.Interfaces");
  ASSERT_TRUE(interfaces.data) << LastRecord();
  EXPECT_NE(interfaces.data->find("'org.freedesktop.DBus.Monitoring'"),
            std::string::npos);
  EXPECT_TRUE(
      channel_.Execute(kBus, kBusPath, "GetNameOwner org.freedesktop.DBus")
          .opened);
  EXPECT_EQ(LastRecord(),
            "exec \"org.freedesktop.DBus\" \"/org/freedesktop/DBus\" "
            "\"GetNameOwner org.freedesktop.DBus\" -> call "
            "org.freedesktop.DBus.GetNameOwner ('org.freedesktop.DBus',): "
            "reply \"('org.freedesktop.DBus',)\"");
  // The bus daemon is a property of no bus but its own: the other bus has
  // one too, while the test service is on the session bus only.
  EXPECT_TRUE(
      channel_.Request("system:org.freedesktop.DBus", kBusPath, "Features")
          .opened);
}

TEST_F(DBusChannelTest, CommandsReachTheServiceWithTheirArgumentsTyped) {
  const struct {
    std::string command;
    std::string received;  // what the service saw
  } cases[] = {
      {"org.brisquel.Test.Echo hello", "org.brisquel.Test.Echo ('hello',)"},
      {"org.brisquel.Other.Echo 'two words'",
       "org.brisquel.Other.Echo ('two words',)"},
      {"Add 40 2", "org.brisquel.Test.Add (40, 2)"},
      {"Store name 7 true ['x', 'y'] 5",
       "org.brisquel.Test.Store ('name', uint32 7, true, ['x', 'y'], <5>)"},
      {"Nothing", "org.brisquel.Test.Nothing ()"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(channel_.Execute(kTest, kTestPath, c.command).opened)
        << LastRecord();
    EXPECT_EQ(LastCall(), c.received) << c.command;
  }
  // Echo is in both interfaces: without one it is not sent.
  trace_ = Trace();
  EXPECT_TRUE(channel_.Execute(kTest, kTestPath, "Echo x").opened);
  EXPECT_NE(LastRecord().find("not sent: Echo is in more than one interface"),
            std::string::npos)
      << LastRecord();
  // A refused command opened a conversation all the same.
  EXPECT_TRUE(channel_.Execute(kTest, kTestPath, "Fail").opened);
  EXPECT_EQ(LastRecord(),
            "exec \"org.brisquel.Test\" \"/org/brisquel/Test\" \"Fail\" -> "
            "call org.brisquel.Test.Fail (): error "
            "org.brisquel.Test.Error.Refused \"The test service refuses\"");
}

TEST_F(DBusChannelTest, PropertiesAreReadAndSetInTheirTypes) {
  const struct {
    std::string item;
    std::string data;  // poked first unless empty
    std::string read;
  } cases[] = {
      {"Ratio", "", "2.5"},
      {"Path", "", "/org/brisquel/Test"},
      {"Tags", "['p', 'q']", "['p', 'q']"},
      {"Count", "41", "41"},
      {"Enabled", "false", "false"},
      {"Any", "'text'", "text"},
      {"org.brisquel.Test.Title", "New title", "New title"},
      {"org.brisquel.Other.Title", "", "Other"},
  };
  for (const auto& c : cases) {
    if (!c.data.empty()) {
      EXPECT_TRUE(channel_.Poke(kTest, kTestPath, c.item, c.data).opened);
    }
    EXPECT_EQ(channel_.Request(kTest, kTestPath, c.item).data, c.read)
        << LastRecord();
  }
  // Empty data is the empty string for a string property.
  EXPECT_TRUE(
      channel_.Poke(kTest, kTestPath, "org.brisquel.Test.Title", "").opened);
  EXPECT_EQ(LastCall(), "Set Title ''");
  // A property the service will not set, and one the object does not have:
  // the conversation was open, no data came.
  EXPECT_TRUE(channel_.Poke(kTest, kTestPath, "Ratio", "1.5").opened);
  EXPECT_NE(LastRecord().find("error org.freedesktop.DBus.Error.InvalidArgs"),
            std::string::npos)
      << LastRecord();
  ChannelAnswer none = channel_.Request(kTest, kTestPath, "Nope");
  EXPECT_TRUE(none.opened);
  EXPECT_FALSE(none.data);
  // The channel gives the whole text; the command cuts it.
  EXPECT_EQ(channel_.Request(kTest, kTestPath, "Long").data->size(), 300u);
  // The service by its unique name.
  std::string unique = OwnerOf(kTest);
  ASSERT_EQ(unique.front(), ':');
  EXPECT_EQ(channel_.Request(unique, kTestPath, "Ratio").data, "2.5");
}

TEST_F(DBusChannelTest, NoServerAnswersAnythingElse) {
  const struct {
    std::string service, topic;
    std::string why;
  } cases[] = {
      {"org.brisquel.Nobody", "/",
       "error org.freedesktop.DBus.Error.ServiceUnknown \"The name "
       "org.brisquel.Nobody was not provided by any .service files\""},
      {"system:org.brisquel.Test", kTestPath,
       "error org.freedesktop.DBus.Error.ServiceUnknown \"The name "
       "org.brisquel.Test was not provided by any .service files\""},
      {kTest, "/org/brisquel/Nope", "no object at /org/brisquel/Nope"},
      // A node on the way to an object is no object.
      {kTest, "/org/brisquel", "no object at /org/brisquel"},
      {"org..bad", kTestPath, "not a bus name"},
      {kTest, "/trailing/", "not an object path"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(channel_.Execute(c.service, c.topic, "Nothing").opened);
    EXPECT_EQ(LastRecord(), "exec \"" + c.service + "\" \"" + c.topic +
                                "\" \"Nothing\" -> no server: " + c.why);
    EXPECT_FALSE(channel_.Request(c.service, c.topic, "Title").opened);
  }
}

TEST_F(DBusChannelTest, ALateAnswerTimesOutAndTheBreakKeyEndsTheWait) {
  BusChannel quick(*bus_, trace_, 300);
  Clock::time_point start = Clock::now();
  EXPECT_TRUE(quick.Execute(kTest, kTestPath, "Sleep 5000").opened);
  EXPECT_LT(Clock::now() - start, milliseconds(3000));
  EXPECT_NE(LastRecord().find(": timed out after 300 ms"), std::string::npos)
      << LastRecord();

  TimedBreakKey break_key(milliseconds(200));
  std::unique_ptr<BusTransport> breakable = CreateDBusTransport(&break_key);
  BusChannel patient(*breakable, trace_);
  start = Clock::now();
  EXPECT_TRUE(patient.Execute(kTest, kTestPath, "Sleep 20000").opened);
  EXPECT_LT(Clock::now() - start, milliseconds(5000));
  EXPECT_NE(LastRecord().find(": broken off"), std::string::npos)
      << LastRecord();
  // The service is still there for the next caller.
  EXPECT_TRUE(channel_.Execute(kTest, kTestPath, "Nothing").opened);
}

// Descriptors and bus connections the process holds.
size_t OpenDescriptors() {
  size_t count = 0;
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (readdir(fds) != nullptr) ++count;
    closedir(fds);
  }
  return count;
}

// What they are, for a failure's message.
std::string DescriptorList() {
  std::string list;
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(fds)) {
      char target[256] = {};
      std::string link = std::string("/proc/self/fd/") + entry->d_name;
      if (readlink(link.c_str(), target, sizeof target - 1) > 0) {
        list += std::string(entry->d_name) + " -> " + target + "\n";
      }
    }
    closedir(fds);
  }
  return list;
}

// A call of the bus daemon on a connection of its own, through the
// transport under test: unlike GDBus's own synchronous calls, it has let go
// of everything when it returns, so descriptor counts can be compared.
VariantRef AskTheBus(const char* method, GVariant* arguments) {
  std::string why;
  std::unique_ptr<BusConnection> connection =
      CreateDBusTransport(nullptr)->Connect(BusKind::kSession, kBus, &why);
  if (!connection) return VariantRef();
  BusCall call;
  call.destination = kBus;
  call.path = kBusPath;
  call.interface = kBus;
  call.method = method;
  call.arguments = VariantRef(arguments);
  call.timeout_ms = 5000;
  BusReply reply = connection->Call(call);
  return reply.status == BusStatus::kReplied ? reply.value : VariantRef();
}

std::string OwnerOf(const char* name) {
  VariantRef reply = AskTheBus("GetNameOwner", g_variant_new("(s)", name));
  if (!reply || !g_variant_is_of_type(reply.get(), G_VARIANT_TYPE("(s)"))) {
    return "?";
  }
  const gchar* owner = nullptr;
  g_variant_get(reply.get(), "(&s)", &owner);
  return owner;
}

size_t UniqueNamesOnTheBus() {
  VariantRef names = AskTheBus("ListNames", nullptr);
  size_t unique = 0;
  if (names && g_variant_is_of_type(names.get(), G_VARIANT_TYPE("(as)"))) {
    GVariantIter* iter = nullptr;
    const gchar* name = nullptr;
    g_variant_get(names.get(), "(as)", &iter);
    while (g_variant_iter_loop(iter, "&s", &name)) {
      if (name[0] == ':') ++unique;
    }
    g_variant_iter_free(iter);
  }
  return unique;
}

// A thousand commands, run by the interpreter on the program's own host:
// transactions that work, fail and find nobody leave nothing open.
TEST_F(DBusChannelTest, AThousandCommandsLeaveNoDescriptorOrConnection) {
  // (Asking the bus starts GLib's own thread, which stays.)
  std::ostringstream ignored;
  ConsoleHostOptions options;
  options.err = &ignored;
  options.config_directory = ::testing::TempDir();
  // A console host keeps no records in memory; they are counted in its file.
  const std::string trace_path = ::testing::TempDir() + "/thousand.trace";
  options.trace = trace_path;
  std::string error;
  std::unique_ptr<ConsoleHost> console = ConsoleHost::Create(options, &error);
  ASSERT_TRUE(console) << error;
  const size_t idle_connections = UniqueNamesOnTheBus();
  const size_t idle_descriptors = OpenDescriptors();
  const std::string loop =
      "OnErr Trap\n"
      "For #I 1 #N\n"
      "DDEPEEK \"org.brisquel.Test\" \"/org/brisquel/Test\" \"Title\" $A\n"
      "DDEEXEC \"org.brisquel.Test\" \"/org/brisquel/Test\" \"Echo hi\"\n"
      "DDEPOKE \"org.brisquel.Test\" \"/org/brisquel/Test\" \"Count\" \"5\"\n"
      "DDEEXEC \"org.brisquel.Nobody\" \"/\" \"Nothing\"\n"
      "DDEPEEK \"org.brisquel.Test\" \"/nope\" \"Title\" $B\n"
      "Next\n"
      "End\n"
      ":Trap\n"
      "Continue\n";
  auto recorded_transactions = [&] {
    std::ifstream in(trace_path);
    size_t count = 0;
    for (std::string record; std::getline(in, record);) {
      if (record.find(": dde ") != std::string::npos) ++count;
    }
    return count;
  };
  // The number of transactions the run recorded.
  auto run_script = [&](const std::string& text) {
    MemoryScriptSource source(text);
    Machine machine(console->host(), source, Commands());
    size_t before = recorded_transactions();
    RunScript(machine);
    return recorded_transactions() - before;
  };
  auto run = [&](int passes) {
    return run_script("#N = " + std::to_string(passes) + "\n" + loop);
  };
  // A script without DDE commands touches no bus.
  ASSERT_EQ(run_script("#A = 1\nMessage \"no DDE\"\n"), 0u);
  EXPECT_EQ(UniqueNamesOnTheBus(), idle_connections);
  EXPECT_EQ(OpenDescriptors(), idle_descriptors) << DescriptorList();
  // The first commands start what GLib keeps for the process's life.
  ASSERT_EQ(run(1), 5u);
  size_t descriptors = OpenDescriptors();
  size_t connections = UniqueNamesOnTheBus();
  ASSERT_GT(connections, 0u);
  ASSERT_EQ(run(200), 1000u);
  EXPECT_EQ(OpenDescriptors(), descriptors) << DescriptorList();
  EXPECT_EQ(UniqueNamesOnTheBus(), connections);
}

}  // namespace
}  // namespace brisquel
