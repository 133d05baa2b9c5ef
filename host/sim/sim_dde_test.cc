/*
 * Checks how bad service descriptions are reported and which connections leave the built-in
 * desktop. Fixtures are written as JSON and go through ParseSimFixture before SimDde::Load, as
 * both stages can refuse an entry. A recording transport stands in for the real bus and shows
 * exactly which requests were passed on.
 */
#include "host/sim/sim_dde.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/sim_fixture.h"

namespace brisquel {
namespace {

// Where unlisted services go: records each connection asked for.
class RecordingTransport final : public BusTransport {
 public:
  // Requests in the order they came, with "system:" in front for the system bus, so that one name
  // on two buses can be told apart.
  std::vector<std::string> asked;
  std::unique_ptr<BusConnection> Connect(BusKind bus,
                                         const std::string& destination,
                                         std::string* why) override {
    asked.push_back((bus == BusKind::kSystem ? "system:" : "") + destination);
    *why = "recorded";
    // Fails each time, so a connection that is not null must come from the built-in services.
    return nullptr;
  }
};

// Gives the message of whichever stage refuses the JSON, parser or Load, and an empty string when
// both accept it. The callers therefore need not know which stage makes a given check.
std::string LoadError(const std::string& json) {
  SimFixture fixture;
  std::string error;
  if (!ParseSimFixture(json, &fixture, &error)) return error;
  SimClock clock;
  SimDde dde(clock);
  return dde.Load(fixture.dde, &error) ? "" : error;
}

// The first case is a valid fixture and expects no error, which shows that the shape shared by the
// later cases is accepted in itself.
TEST(SimDdeTest, FixtureErrorsNameThePlace) {
  const struct {
    std::string dde;
    std::string error;
  } cases[] = {
      {R"({"a.b": {"/": {"a.b": {"properties": {"P": 1}}}}})", ""},
      {R"([])", "dde: expected an object of bus names"},
      {R"({"a.b": []})", "dde[a.b]: expected an object of object paths"},
      {R"({"nodots": {}})", "dde[nodots]: not a bus name"},
      {R"({"a.b": {"rel": {}}})", "dde[a.b][rel]: not an object path"},
      {R"({"a.b": {"/": {"bad": {}}}})",
       "dde[a.b][/][bad]: not an interface name"},
      {R"({"a.b": {"/": {"a.b": {"signals": {}}}}})",
       "dde[a.b][/][a.b].signals: unknown key"},
      {R"({"a.b": {"/": {"a.b": {"properties": {"P": null}}}}})",
       "dde[a.b][/][a.b].properties.P: expected a text, a number, true or "
       "false, or {\"type\": ..., \"value\": ...}"},
      {R"({"a.b": {"/": {"a.b": {"properties": {"P": {"type": "u"}}}}}})",
       "dde[a.b][/][a.b].properties.P: has no \"value\""},
      {R"({"a.b": {"/": {"a.b": {"properties":
            {"P": {"type": "u", "value": "-1"}}}}}})",
       "dde[a.b][/][a.b].properties.P: not a value of type u: number out of "
       "range for type 'u'"},
      {R"({"a.b": {"/": {"a.b": {"properties":
            {"P": {"type": "uu", "value": "1"}}}}}})",
       "dde[a.b][/][a.b].properties.P: not a single D-Bus type: uu"},
      {R"({"a.b": {"/": {"a.b": {"properties": {"1P": "x"}}}}})",
       "dde[a.b][/][a.b].properties.1P: not a property name"},
      {R"({"a.b": {"/": {"a.b": {"methods": {"M": {"in": "a"}}}}}})",
       "dde[a.b][/][a.b].methods.M.in: not a D-Bus signature: a"},
      {R"({"a.b": {"/": {"a.b": {"methods": {"M": {"error": "Busy"}}}}}})",
       "dde[a.b][/][a.b].methods.M.error: not a D-Bus error name: Busy"},
      {R"({"a.b": {"/": {"a.b": {"methods": {"M": {"milliseconds": -1}}}}}})",
       "dde[a.b][/][a.b].methods.M.milliseconds: expected an integer from 0 "
       "to 4294967295"},
  };
  // Each case holds just the value of the "dde" key, which is wrapped into a whole fixture here.
  for (const auto& c : cases) {
    EXPECT_EQ(LoadError("{\"dde\": " + c.dde + "}"), c.error) << c.dde;
  }
}

TEST(SimDdeTest, ServicesTheFixtureDoesNotListGoToTheFallback) {
  SimFixture fixture;
  std::string error;
  // One service on each bus, neither with any interfaces: connecting needs only the bus and the
  // name.
  ASSERT_TRUE(ParseSimFixture(
      R"({"dde": {"org.example.A": {"/": {}}, "system:org.example.S": {}}})",
      &fixture, &error))
      << error;
  SimClock clock;
  SimDde dde(clock);
  ASSERT_TRUE(dde.Load(fixture.dde, &error)) << error;
  std::string why;
  // Without a fallback an unlisted service gives null and the built-in reason.
  EXPECT_EQ(dde.Connect(BusKind::kSession, "org.example.B", &why), nullptr);
  EXPECT_EQ(why, "the built-in desktop has no other services");

  RecordingTransport real;
  dde.SetFallback(&real);
  EXPECT_NE(dde.Connect(BusKind::kSession, "org.example.A", &why), nullptr);
  EXPECT_NE(dde.Connect(BusKind::kSystem, "org.example.S", &why), nullptr);
  // The names are listed, but on the other bus, so these two requests must go to the fallback.
  EXPECT_EQ(dde.Connect(BusKind::kSystem, "org.example.A", &why), nullptr);
  EXPECT_EQ(dde.Connect(BusKind::kSession, "org.example.S", &why), nullptr);
  EXPECT_EQ(why, "recorded");
  // The requests for listed services are absent, and so is the one made before the fallback was
  // set.
  EXPECT_EQ(real.asked, (std::vector<std::string>{"system:org.example.A",
                                                  "org.example.S"}));
}

}  // namespace
}  // namespace brisquel
