#include "host/dbus/typed_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisquel {
namespace {

TEST(TypedTextTest, ArgumentsFollowTheMethodsInputTypes) {
  const struct {
    std::vector<std::string> types;
    std::string text;
    std::string expected;  // the tuple with its types, or the error
  } cases[] = {
      {{}, "", "()"},
      {{}, "   ", "()"},
      {{"s"}, "'a b'", "('a b',)"},
      {{"s"}, "\"double\"", "('double',)"},
      // A plain word is a string where a string is expected, whatever it
      // would read as otherwise.
      {{"s"}, "README.TXT", "('README.TXT',)"},
      {{"s", "s"}, "42 true", "('42', 'true')"},
      {{"s", "u", "b"}, "  name  7\ttrue ", "('name', uint32 7, true)"},
      {{"ai", "a{sv}"}, "[1, 2] {'k': <'v'>}", "([1, 2], {'k': <'v'>})"},
      {{"as"}, "[]", "(@as [],)"},
      {{"o"}, "/org/example", "(objectpath '/org/example',)"},
      {{"x", "d"}, "-5 2.5", "(int64 -5, 2.5)"},
      // A variant takes a value without its brackets, or a word as text.
      {{"v", "v", "v"}, "<uint16 3> 42 word", "(<uint16 3>, <42>, <'word'>)"},
      {{"u"}, "4294967296", "argument 1 (u): number out of range for type 'u'"},
      {{"i"}, "seven", "argument 1 (i): unknown keyword"},
      {{"s", "i"}, "one", "argument 2 (i): missing"},
      {{"i"}, "1 2", "more arguments than the 1 it takes"},
      {{"s"}, "'open", "argument 1 (s): unterminated string constant"},
      {{"s"}, "'x'y", "argument 1 (s): unexpected text after the value"},
      {{"o"}, "not/a/path", "argument 1 (o): not an object path: not/a/path"},
  };
  for (const auto& c : cases) {
    std::string error;
    VariantRef value = ParseArguments(c.types, c.text, &error);
    EXPECT_EQ(value ? PrintTyped(value.get()) : error, c.expected) << c.text;
  }
}

TEST(TypedTextTest, DataIsOneValueOfThePropertysType) {
  const struct {
    std::string type;
    std::string text;
    std::string expected;
  } cases[] = {
      // A string takes the text as it is, unless it is one quoted string.
      {"s", "", "''"},
      {"s", "two words ", "'two words '"},
      {"s", "'quoted'", "'quoted'"},
      {"s", "'it's'", "\"'it's'\""},
      {"u", " 42 ", "uint32 42"},
      {"b", "false", "false"},
      {"as", "['a', 'b']", "['a', 'b']"},
      {"v", "12", "<12>"},
      {"v", "some text", "<'some text'>"},
      {"u", "", "not a value of type u: no value"},
      {"u", "4 5", "not a value of type u: unexpected text after the value"},
      {"i", "x", "not a value of type i: expected value"},
      {"(", "1", "unknown type ("},
  };
  for (const auto& c : cases) {
    std::string error;
    VariantRef value = ParseValue(c.type, c.text, &error);
    EXPECT_EQ(value ? PrintTyped(value.get()) : error, c.expected) << c.text;
  }
}

TEST(TypedTextTest, ScriptsReadValuesAsPlainTexts) {
  const struct {
    std::string type;
    std::string text;  // as the parser reads it
    std::string shown;
  } cases[] = {
      {"s", "'README.TXT'", "README.TXT"},
      {"o", "'/org/a'", "/org/a"},
      {"b", "true", "true"},
      {"y", "200", "200"},
      {"n", "-3", "-3"},
      {"t", "18446744073709551615", "18446744073709551615"},
      {"d", "2.5", "2.5"},
      {"as", "['a', 'b']", "['a', 'b']"},
      {"a{sv}", "{'k': <1>}", "{'k': <1>}"},
      // Variants are looked through.
      {"v", "<<'deep'>>", "deep"},
  };
  for (const auto& c : cases) {
    std::string error;
    VariantRef value = ParseValue(c.type, c.text, &error);
    ASSERT_TRUE(value) << error;
    EXPECT_EQ(ValueAsText(value.get()), c.shown) << c.text;
  }
}

}  // namespace
}  // namespace brisquel
