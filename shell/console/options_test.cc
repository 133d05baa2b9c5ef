/*
 * Checks the command line from the words given to the fields they set, and the texts that document
 * it. Most parsing cases run through one table: Describe parses the words and turns the outcome
 * into a single string, which is compared whole, so a field set by mistake shows up as well as a
 * missing one. Separate tests cover the joined script text, the choice of desktop and the reuse of
 * one options object. The last test compares the option table with the help, the man page and the
 * shell completion in both directions, reading the latter two from the source tree.
 */
#include "shell/console/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace brisquel {
namespace {

// One line that shows every field that differs from the defaults, or the
// error, so each case of the table is a single expected text.
std::string Describe(const std::vector<std::string>& args) {
  // Fields appear in the fixed order below, not in the order of the arguments. Each one before the
  // script ends in a space, which is why expected texts such as "help " do too.
  CommandLineOptions options;
  std::string error;
  if (!ParseCommandLine(args, &options, &error)) return "error: " + error;
  std::string text;
  if (options.help) text += "help ";
  if (options.version) text += "version ";
  if (options.headless) text += "headless ";
  if (options.desktop == DesktopKind::kSim) text += "desktop=sim ";
  if (options.desktop == DesktopKind::kX11) text += "desktop=x11 ";
  if (!options.desktop_fixture.empty())
    text += "fixture=" + options.desktop_fixture + " ";
  if (!options.answers.empty()) text += "answers=" + options.answers + " ";
  if (!options.trace.empty()) text += "trace=" + options.trace + " ";
  if (options.strict) text += "strict ";
  if (options.wait_limit != 0)
    text += "wait-limit=" + std::to_string(options.wait_limit) + " ";
  // The name is written even when empty, so "edit= " tells an editor without a file from a run
  // without --edit.
  if (options.edit) text += "edit=" + options.edit_file + " ";
  if (options.has_script) {
    text += "script=" + options.script + " params=[";
    for (size_t i = 0; i < options.parameters.size(); ++i) {
      // The comma keeps the parameter boundaries visible: [one,two] is two parameters, [one two]
      // is one.
      text += (i ? "," : "") + options.parameters[i];
    }
    text += "]";
  }
  // Gives a successful parse that changed no field a text of its own.
  return text.empty() ? "nothing" : text;
}

struct Case {
  std::vector<std::string> args;
  std::string expected;
};

// The wait limits 2147483 and 2147484 lie on either side of the largest accepted value and must
// move with kMaxWaitLimitSeconds. "--trace-file" gets no suggestion because it is five insertions
// away from "--trace", while distances from 3 up are dropped.
TEST(ParseCommandLineTest, Table) {
  const Case cases[] = {
      {{}, "nothing"},
      {{"--help"}, "help "},
      {{"-h"}, "help "},
      {{"--version"}, "version "},
      {{"job"}, "script=job params=[]"},
      // Options stop at the script: later dashes are parameters.
      {{"job", "--headless", "-x", "--"},
       "script=job params=[--headless,-x,--]"},
      {{"--headless", "--desktop=sim", "--desktop-fixture=d.json",
        "--answers=a.txt", "--trace=t.log", "job", "one", "two"},
       "headless desktop=sim fixture=d.json answers=a.txt trace=t.log "
       "script=job params=[one,two]"},
      {{"--desktop=x11", "job"}, "desktop=x11 script=job params=[]"},
      // A value never comes from the next word, which may be the script.
      {{"--trace", "job.bsq", "x"},
       "error: option '--trace' needs a value: --trace=FILE"},
      // The last of a repeated option wins.
      {{"--trace=1", "--trace=2", "job"}, "trace=2 script=job params=[]"},
      // "--" ends the options, so a script may begin with a dash.
      {{"--", "--odd", "x"}, "script=--odd params=[x]"},
      {{"--"}, "nothing"},
      {{"-"}, "script=- params=[]"},
      // An "=" inside a value belongs to the value.
      {{"--answers=a=b", "job"}, "answers=a=b script=job params=[]"},
      {{"--hedless", "job"},
       "error: unknown option '--hedless'; did you mean '--headless'?"},
      {{"--trace-file=x", "job"}, "error: unknown option '--trace-file'"},
      {{"-x"}, "error: unknown option '-x'"},
      {{"--headless=yes"}, "error: option '--headless' takes no value"},
      {{"--answers=", "job"}, "error: option '--answers' needs a value"},
      {{"--trace"}, "error: option '--trace' needs a value: --trace=FILE"},
      {{"--desktop=wayland"},
       "error: unknown desktop 'wayland' (choose sim or x11)"},
      {{"--strict", "--wait-limit=30", "job"},
       "strict wait-limit=30 script=job params=[]"},
      {{"--wait-limit=2147483", "job"},
       "wait-limit=2147483 script=job params=[]"},
      {{"--wait-limit=0", "job"},
       "error: '--wait-limit' takes whole seconds from 1 to 2147483, not "
       "'0'"},
      {{"--wait-limit=2147484", "job"},
       "error: '--wait-limit' takes whole seconds from 1 to 2147483, not "
       "'2147484'"},
      {{"--wait-limit=1.5", "job"},
       "error: '--wait-limit' takes whole seconds from 1 to 2147483, not "
       "'1.5'"},
      {{"--wait-limit=-3", "job"},
       "error: '--wait-limit' takes whole seconds from 1 to 2147483, not "
       "'-3'"},
      {{"--wait-limit", "30", "job"},
       "error: option '--wait-limit' needs a value: --wait-limit=SECONDS"},
      {{"--strict=yes", "job"}, "error: option '--strict' takes no value"},
      {{"--strikt", "job"},
       "error: unknown option '--strikt'; did you mean '--strict'?"},
      // A file opened from the desktop is loaded, never run.
      {{"--edit", "job.bsq"}, "edit=job.bsq "},
      {{"--edit"}, "edit= "},
      {{"--edit", "--", "-odd.bsq"}, "edit=-odd.bsq "},
      {{"--edit", "a.bsq", "b.bsq"},
       "error: '--edit' opens one file; parameters are for a run"},
      {{"--edit", "--headless", "a.bsq"},
       "error: '--edit' opens the editor; it cannot be used with "
       "'--headless'"},
      {{"--desktop=x11", "--edit"},
       "error: '--edit' opens the editor; it cannot be used with "
       "'--desktop=x11'"},
      {{"--edit", "--wait-limit=5"},
       "error: '--edit' opens the editor; it cannot be used with "
       "'--wait-limit'"},
      {{"--desktop=x11", "--headless", "job"},
       "error: '--headless' and '--desktop=x11' cannot be used together"},
      {{"--desktop-fixture=d.json", "--desktop=x11", "job"},
       "error: '--desktop-fixture' describes the built-in desktop; it cannot "
       "be used with '--desktop=x11'"},
  };
  for (const Case& c : cases) {
    std::string joined;
    // The brackets show where each argument starts and ends, so an empty one or one with a space
    // can be recognised in a failure message.
    for (const std::string& arg : c.args) joined += "<" + arg + ">";
    EXPECT_EQ(Describe(c.args), c.expected) << "arguments: " << joined;
  }
}

// Options before the script leave no trace in the text, and "two words" is joined without quotes.
TEST(ParseCommandLineTest, CommandLineTextJoinsScriptAndParameters) {
  CommandLineOptions options;
  std::string error;
  std::vector<std::string> args = {"--headless", "test", "one", "two words"};
  ASSERT_TRUE(ParseCommandLine(args, &options, &error));
  EXPECT_EQ(options.CommandLineText(), "test one two words");

  // Reuses the same object: with no words, has_script must go back to false, or the old text would
  // still come out.
  ASSERT_TRUE(ParseCommandLine(std::vector<std::string>{}, &options, &error));
  EXPECT_EQ(options.CommandLineText(), "");
}

// The presence of a display is passed in as a flag, so the result does not depend on the
// environment the tests run in.
TEST(ChooseDesktopTest, X11OnlyWithADisplayAndNothingAskingOtherwise) {
  struct DesktopCase {
    std::vector<std::string> args;
    bool display;
    DesktopKind expected;
  };
  const DesktopCase cases[] = {
      {{"job"}, true, DesktopKind::kX11},
      {{"job"}, false, DesktopKind::kSim},
      {{"--headless", "job"}, true, DesktopKind::kSim},
      {{"--desktop-fixture=d.json", "job"}, true, DesktopKind::kSim},
      {{"--desktop=sim", "job"}, true, DesktopKind::kSim},
      // Asked for without a display: the run says the display cannot open.
      {{"--desktop=x11", "job"}, false, DesktopKind::kX11},
  };
  for (const DesktopCase& c : cases) {
    CommandLineOptions options;
    std::string error;
    // A failed parse leaves nothing worth choosing from, so this ends the test instead of going on
    // to the next check.
    ASSERT_TRUE(ParseCommandLine(c.args, &options, &error)) << error;
    // The message uses the first argument, so each case here needs at least one.
    EXPECT_EQ(ChooseDesktop(options, c.display), c.expected)
        << c.args.front() << " display=" << c.display;
  }
}

// The first call sets `headless` and the parameter "b", the second gives neither. Both must be
// back at their defaults, which holds because ParseCommandLine resets the whole object before it
// reads a word.
TEST(ParseCommandLineTest, ParsingAgainStartsFromDefaults) {
  CommandLineOptions options;
  std::string error;
  ASSERT_TRUE(ParseCommandLine(std::vector<std::string>{"--headless", "a", "b"},
                               &options, &error));
  ASSERT_TRUE(
      ParseCommandLine(std::vector<std::string>{"c"}, &options, &error));
  EXPECT_FALSE(options.headless);
  EXPECT_TRUE(options.parameters.empty());
}

// A file that cannot be opened yields an empty text rather than an error here; the caller has to
// check for that.
std::string SourceFile(const std::string& path) {
  std::ifstream in(std::string(BRISQUEL_SOURCE_DIR) + "/" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The long options a text names ("--wait-limit"); a man page writes its
// dashes "\-".
std::set<std::string> LongOptionsIn(std::string text) {
  // The pattern matches a backslash followed by a dash, so "\-\-wait\-limit" becomes
  // "--wait-limit" before the search.
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  std::set<std::string> found;
  // The first group wants the start or a character that is neither a dash nor part of a word, so
  // dashes inside a longer word do not count. The second group is the option itself and must end
  // in a letter: "[--wait-limit=SECONDS]" gives "--wait-limit".
  std::regex option(R"((^|[^-\w])(--[a-z][a-z-]*[a-z]))");
  // The iterator refers to `text` and `option` without copying them, so both must be named objects
  // that outlive the loop. A default-made iterator marks the end.
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it) {
    found.insert((*it)[2]);
  }
  return found;
}

// The help, the man page and the shell completion name every option and no
// other.
TEST(OptionNamesTest, EveryTextThatListsOptionsListsThemAll) {
  std::set<std::string> options;
  for (std::string_view name : OptionNames()) {
    // "-h" is left out because LongOptionsIn finds only names with two dashes; the sets could not
    // match otherwise.
    if (name.starts_with("--")) options.insert(std::string(name));
  }
  // Guards against an empty or broken list, with which the first comparison below would have
  // nothing to check.
  ASSERT_TRUE(options.contains("--wait-limit"));
  const std::pair<std::string, std::string> texts[] = {
      {"--help", UsageText()},
      {"the man page", SourceFile("packaging/brisquel.1.in")},
      {"the completion", SourceFile("packaging/brisquel.bash-completion")},
  };
  for (const auto& [what, text] : texts) {
    // Reports an unreadable file as such, instead of as a long list of missing options.
    ASSERT_FALSE(text.empty()) << what;
    std::set<std::string> named = LongOptionsIn(text);
    for (const std::string& option : options) {
      EXPECT_TRUE(named.contains(option)) << what << " lacks " << option;
    }
    // The reverse check catches an option that was removed or renamed in the table but is still
    // named in a text.
    for (const std::string& option : named) {
      EXPECT_TRUE(options.contains(option))
          << what << " names " << option << ", which is no option";
    }
  }
}

}  // namespace
}  // namespace brisquel
