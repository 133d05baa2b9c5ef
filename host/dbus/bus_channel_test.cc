// The channel's mapping of services, topics, commands and items onto bus
// calls, over the built-in desktop's made-up services (the real bus is
// tested in tests/dbus/).
#include "host/dbus/bus_channel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/sim/sim_clock.h"
#include "host/sim/sim_dde.h"
#include "host/sim/sim_fixture.h"

namespace brisquel {
namespace {

// Runs BusChannel against a simulated bus loaded from this JSON and checks three things: what the
// caller gets back, the trace record and, for writes, the property afterwards. Title and Open
// occur in two interfaces of the same object, so their bare names are ambiguous; Save takes longer
// than the channel waits, and Version refuses writes. Tests start from a freshly loaded fixture,
// but the cases inside one test share it and run in order, so writes and elapsed time carry over.
constexpr char kFixture[] = R"({"dde": {
  "org.example.Editor": {
    "/org/example/Editor": {
      "org.example.Editor": {
        "properties": {
          "Title": "README.TXT", "Lines": 42, "Modified": false,
          "Ratio": 2.5,
          "Tags": {"type": "as", "value": "['draft', 'short']"},
          "Version": {"type": "s", "value": "1.0", "readonly": true},
          "Count": {"type": "u", "value": "7"}},
        "methods": {
          "Goto": {"in": "uu"},
          "Open": {"in": "s"},
          "Quit": {"error": "org.example.Error.Busy",
                   "message": "A document is open"},
          "Save": {"milliseconds": 90000}}},
      "org.example.Printer": {
        "properties": {"Title": "Printer"},
        "methods": {"Open": {}}}}},
  "system:org.example.Daemon": {
    "/": {"org.example.Daemon": {"properties": {"Up": true}}}}}})";

constexpr char kEditor[] = "org.example.Editor";
constexpr char kPath[] = "/org/example/Editor";

class BusChannelTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so a broken fixture shows up with its
  // parse error and not as wrong records.
  void SetUp() override {
    SimFixture fixture;
    std::string error;
    ASSERT_TRUE(ParseSimFixture(kFixture, &fixture, &error)) << error;
    ASSERT_TRUE(dde_.Load(fixture.dde, &error)) << error;
  }
  // The record the last transaction left, without "<line>: dde ".
  std::string LastRecord() const {
    if (trace_.records().empty()) return "(none)";
    std::string record = trace_.records().back();
    // find gives the start of "dde ", and its 4 characters are skipped too: "3: dde exec ..."
    // becomes "exec ...".
    return record.substr(record.find("dde ") + 4);
  }

  // Declaration order matters: dde_ is built on clock_, and channel_ keeps references to dde_ and
  // trace_, so they must come first and are destroyed last.
  SimClock clock_;
  SimDde dde_{clock_};
  Trace trace_;
  BusChannel channel_{dde_, trace_};
};

// The cases go through the ways a command can end: called, refused by the service, timed out, not
// sent for lack of a clear method or argument, and not opened.
TEST_F(BusChannelTest, CommandsCallTheMethodTheyNameWithTypedArguments) {
  const struct {
    std::string service, topic, command;
    // False when the name, path or introspection already fails; a command that cannot be sent
    // still has true here.
    bool opened;
    std::string record;  // after the command's own texts and " -> "
  } cases[] = {
      {kEditor, kPath, "Goto 3 4", true,
       "call org.example.Editor.Goto (uint32 3, uint32 4): reply \"()\""},
      {kEditor, kPath, "org.example.Printer.Open", true,
       "call org.example.Printer.Open (): reply \"()\""},
      // A refused command still opened a conversation.
      {kEditor, kPath, "Quit", true,
       "call org.example.Editor.Quit (): error org.example.Error.Busy "
       "\"A document is open\""},
      {kEditor, kPath, "Save", true,
       "call org.example.Editor.Save (): timed out after 60000 ms"},
      {kEditor, kPath, "Open README", true,
       "not sent: Open is in more than one interface: org.example.Editor "
       "org.example.Printer"},
      {kEditor, kPath, "Frobnicate", true, "not sent: no method Frobnicate"},
      {kEditor, kPath, "org.example.Nope.Open", true,
       "not sent: no interface org.example.Nope"},
      {kEditor, kPath, "Goto 3", true, "not sent: argument 2 (u): missing"},
      // The standard interfaces are the object's too.
      {"System:org.example.Daemon", "/", "Get org.example.Daemon Up", true,
       "call org.freedesktop.DBus.Properties.Get ('org.example.Daemon', "
       "'Up'): reply \"(<true>,)\""},
      {"org.example.Daemon", "/", "Get org.example.Daemon Up", false,
       "no server: the built-in desktop has no other services"},
      {kEditor, "/org/example/Other", "Goto 1 1", false,
       "no server: error org.freedesktop.DBus.Error.UnknownObject "
       "\"No such object path '/org/example/Other'\""},
      {"not a name", kPath, "Goto 1 1", false, "no server: not a bus name"},
      {kEditor, "org/example", "Goto 1 1", false,
       "no server: not an object path"},
  };
  for (const auto& c : cases) {
    ChannelAnswer answer = channel_.Execute(c.service, c.topic, c.command);
    EXPECT_EQ(answer.opened, c.opened) << c.command;
    // Execute returns no data even where the method does: the Get of Up replies (<true>,), and
    // that is seen in the record alone.
    EXPECT_FALSE(answer.data);
    EXPECT_EQ(LastRecord(), "exec \"" + c.service + "\" \"" + c.topic +
                                "\" \"" + c.command + "\" -> " + c.record);
  }
  // The slow call let the whole time-out pass, and no more.
  EXPECT_EQ(clock_.Elapsed(), 60000u);
}

TEST_F(BusChannelTest, ItemsAreReadAsTexts) {
  const struct {
    std::string item;
    std::optional<std::string> data;
    std::string record;
  } cases[] = {
      {"org.example.Editor.Title", "README.TXT",
       "get org.example.Editor.Title: reply \"README.TXT\""},
      {"Lines", "42", "get org.example.Editor.Lines: reply \"42\""},
      {"Modified", "false", "get org.example.Editor.Modified: reply \"false\""},
      {"Ratio", "2.5", "get org.example.Editor.Ratio: reply \"2.5\""},
      {"Tags", "['draft', 'short']",
       "get org.example.Editor.Tags: reply \"['draft', 'short']\""},
      {"Title", std::nullopt,
       "not sent: Title is in more than one interface: org.example.Editor "
       "org.example.Printer"},
      {"Nope", std::nullopt, "not sent: no property Nope"},
  };
  for (const auto& c : cases) {
    ChannelAnswer answer = channel_.Request(kEditor, kPath, c.item);
    EXPECT_TRUE(answer.opened);
    EXPECT_EQ(answer.data, c.data) << c.item;
    EXPECT_EQ(LastRecord(),
              "peek \"org.example.Editor\" "
              "\"/org/example/Editor\" \"" +
                  c.item + "\" -> " + c.record);
  }
  // The fixture has the editor at its own path and nothing at "/", so the conversation does not
  // open.
  EXPECT_FALSE(channel_.Request(kEditor, "/", "Title").opened);
}

TEST_F(BusChannelTest, DataIsConvertedToThePropertysType) {
  const struct {
    std::string item, data;
    std::string record;
    // Order counts: the first case turns Count from 7 into 12, and the two refused ones after it
    // must leave 12 in place.
    std::string after;  // the property's value afterwards
  } cases[] = {
      {"Count", "12", "set org.example.Editor.Count uint32 12: done", "12"},
      {"Count", "", "not sent: not a value of type u: no value", "12"},
      {"Count", "-1",
       "not sent: not a value of type u: number out of range for type 'u'",
       "12"},
      {"org.example.Editor.Title", "", "set org.example.Editor.Title '': done",
       ""},
      {"org.example.Editor.Title", "New name",
       "set org.example.Editor.Title 'New name': done", "New name"},
      {"Version", "2.0",
       "set org.example.Editor.Version '2.0': error "
       "org.freedesktop.DBus.Error.PropertyReadOnly \"Property 'Version' is "
       "not writable\"",
       "1.0"},
  };
  for (const auto& c : cases) {
    // Opened is expected for refused writes too, such as the read-only Version; success shows in
    // the record and the stored value.
    EXPECT_TRUE(channel_.Poke(kEditor, kPath, c.item, c.data).opened);
    EXPECT_EQ(LastRecord(),
              "poke \"org.example.Editor\" "
              "\"/org/example/Editor\" \"" +
                  c.item + "\" \"" + c.data + "\" -> " + c.record);
    // Takes the part after the last dot. For a bare "Count" rfind gives npos, and npos + 1 wraps
    // to 0, so the whole item stays.
    std::string name = c.item.substr(c.item.rfind('.') + 1);
    // Asks the simulated service directly, so a mistake in the channel's own reading cannot hide
    // one in its writing.
    EXPECT_EQ(dde_.PropertyText(kEditor, kPath, kEditor, name), c.after);
  }
}

TEST_F(BusChannelTest, LongValuesAreCutInTheTraceOnly) {
  // This is 45 bytes over the trace's limit of 255.
  std::string title(300, 'x');
  ASSERT_TRUE(
      channel_.Poke(kEditor, kPath, "org.example.Editor.Title", title).opened);
  ChannelAnswer answer =
      channel_.Request(kEditor, kPath, "org.example.Editor.Title");
  // The caller gets the full 300 characters; the record below keeps 255 and names the full length.
  EXPECT_EQ(answer.data, title);
  EXPECT_EQ(LastRecord(),
            "peek \"org.example.Editor\" \"/org/example/Editor\" "
            "\"org.example.Editor.Title\" -> get org.example.Editor.Title: "
            "reply \"" +
                std::string(255, 'x') + "\" (300 bytes)");
}

}  // namespace
}  // namespace brisquel
