// Command-line parsing for the console entry: one table of options.
#include "shell/console/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "host/wait_limit.h"

namespace brisquel {
namespace {

// An id says which field an option sets, not how it is spelled: "--help" and "-h" share kHelp. A
// new id needs a case in ApplyValue when its row takes a value, else in ApplyFlag, because the
// default branch of both accepts an id without storing anything.
enum class OptionId {
  kHelp,
  kVersion,
  kHeadless,
  kDesktop,
  kDesktopFixture,
  kAnswers,
  kTrace,
  kStrict,
  kWaitLimit,
  kEdit,
};

struct OptionRow {
  std::string_view name;  // with its leading dashes
  OptionId id;
  std::string_view value;  // what the value stands for; empty: a flag
};

// The row order is the order OptionNames returns, and an earlier row wins when two are equally
// close to a mistyped name. The array size must grow with the rows; a size larger than the list
// would add rows with empty names.
constexpr std::array<OptionRow, 11> kOptions = {{
    {"--help", OptionId::kHelp, ""},
    {"-h", OptionId::kHelp, ""},
    {"--version", OptionId::kVersion, ""},
    {"--headless", OptionId::kHeadless, ""},
    {"--desktop", OptionId::kDesktop, "sim|x11"},
    {"--desktop-fixture", OptionId::kDesktopFixture, "FILE"},
    {"--answers", OptionId::kAnswers, "FILE"},
    {"--trace", OptionId::kTrace, "FILE"},
    {"--strict", OptionId::kStrict, ""},
    {"--wait-limit", OptionId::kWaitLimit, "SECONDS"},
    {"--edit", OptionId::kEdit, ""},
}};

// Only the full spelling matches, so "--head" is unknown. The pointer leads into the constant
// table and stays valid.
const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// Counts the insertions, deletions and replacements that turn `a` into `b`, keeping one row of the
// usual table. After round i, row[j] is the distance between the first i characters of `a` and the
// first j of `b`. "--hedless" to "--headless" gives 1.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous round's value at j - 1, which row[j - 1] no longer has once it is
    // overwritten.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                         diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string UnknownOptionMessage(std::string_view name) {
  std::string message = "unknown option '" + std::string(name) + "'";
  const OptionRow* best = nullptr;
  size_t best_distance = 3;  // further away is no useful suggestion
  for (const OptionRow& row : kOptions) {
    size_t distance = EditDistance(name, row.name);
    // A suggestion may differ in at most a third of its length. "--strikt" is 1 away from
    // "--strict", and 3 <= 8, so it is offered; "-x" is 1 away from "-h", but 3 > 2, so it is not.
    if (distance < best_distance && distance * 3 <= row.name.size()) {
      best = &row;
      best_distance = distance;
    }
  }
  if (best != nullptr)
    message += "; did you mean '" + std::string(best->name) + "'?";
  return message;
}

// Whole seconds from 1 to the longest wait the tick count can measure.
bool ParseWaitLimit(const std::string& value, uint32_t* seconds,
                    std::string* error) {
  uint32_t parsed = 0;
  auto [end, failure] =
      std::from_chars(value.data(), value.data() + value.size(), parsed);
  // from_chars stops at the first character that is no digit, so "1.5" parses as 1 and only the
  // check of `end` refuses it. A minus sign or a number too big for 32 bits sets `failure`.
  if (failure != std::errc() || end != value.data() + value.size() ||
      parsed < 1 || parsed > kMaxWaitLimitSeconds) {
    *error = "'--wait-limit' takes whole seconds from 1 to " +
             std::to_string(kMaxWaitLimitSeconds) + ", not '" + value + "'";
    return false;
  }
  *seconds = parsed;
  return true;
}

bool ApplyValue(OptionId id, std::string_view name, const std::string& value,
                CommandLineOptions* options, std::string* error) {
  // An empty string in these fields means "not given", so "--trace=" must fail here rather than
  // pass for no option at all.
  if (value.empty()) {
    *error = "option '" + std::string(name) + "' needs a value";
    return false;
  }
  switch (id) {
    case OptionId::kDesktop:
      if (value == "sim") {
        options->desktop = DesktopKind::kSim;
      } else if (value == "x11") {
        options->desktop = DesktopKind::kX11;
      } else {
        *error = "unknown desktop '" + value + "' (choose sim or x11)";
        return false;
      }
      return true;
    case OptionId::kDesktopFixture:
      options->desktop_fixture = value;
      return true;
    case OptionId::kAnswers: options->answers = value; return true;
    case OptionId::kTrace: options->trace = value; return true;
    case OptionId::kWaitLimit:
      return ParseWaitLimit(value, &options->wait_limit, error);
    default: return true;
  }
}

void ApplyFlag(OptionId id, CommandLineOptions* options) {
  switch (id) {
    case OptionId::kHelp: options->help = true; break;
    case OptionId::kVersion: options->version = true; break;
    case OptionId::kHeadless: options->headless = true; break;
    case OptionId::kStrict: options->strict = true; break;
    case OptionId::kEdit: options->edit = true; break;
    default: break;
  }
}

// Reads the option at args[*index], advancing *index past it.
bool ParseOption(std::span<const std::string> args, size_t* index,
                 CommandLineOptions* options, std::string* error) {
  const std::string& word = args[*index];
  // The first "=" splits the word, so "--answers=a=b" has the value "a=b". Without one, `equals`
  // is npos and substr takes the whole word as the name.
  size_t equals = word.find('=');
  std::string_view name = std::string_view(word).substr(0, equals);
  const OptionRow* row = FindOption(name);
  if (row == nullptr) {
    *error = UnknownOptionMessage(name);
    return false;
  }
  ++*index;
  if (row->value.empty()) {
    if (equals != std::string::npos) {
      *error = "option '" + std::string(name) + "' takes no value";
      return false;
    }
    ApplyFlag(row->id, options);
    return true;
  }
  // Values only after "=": taking the next word would let "--trace job.bsq"
  // overwrite the script it was meant to run.
  if (equals == std::string::npos) {
    *error = "option '" + std::string(name) +
             "' needs a value: " + std::string(name) + "=" +
             std::string(row->value);
    return false;
  }
  return ApplyValue(row->id, name, word.substr(equals + 1), options, error);
}

// A lone "-" is no option and becomes the script. The size test also keeps an empty word from
// being indexed.
bool IsOptionWord(const std::string& word) {
  return word.size() > 1 && word[0] == '-';
}

// Options that make sense alone but contradict each other.
bool CheckCombination(const CommandLineOptions& options, std::string* error) {
  // Names just the first conflict in the order below. A fixture, answers, a trace and
  // "--desktop=sim" may go with --edit. A wait_limit of 0 can only mean the option is absent,
  // since ParseWaitLimit refuses 0.
  if (options.edit) {
    // What only a run on the terminal means.
    const char* other = options.headless                       ? "--headless"
                        : options.desktop == DesktopKind::kX11 ? "--desktop=x11"
                        : options.strict                       ? "--strict"
                        : options.wait_limit != 0              ? "--wait-limit"
                                                               : nullptr;
    if (other != nullptr) {
      *error = "'--edit' opens the editor; it cannot be used with '" +
               std::string(other) + "'";
      return false;
    }
  }
  // Just an explicit "--desktop=x11" can clash with the options below; for kDefault, ChooseDesktop
  // settles on the built-in desktop when either is given.
  if (options.desktop != DesktopKind::kX11) return true;
  if (options.headless) {
    *error = "'--headless' and '--desktop=x11' cannot be used together";
    return false;
  }
  if (!options.desktop_fixture.empty()) {
    *error =
        "'--desktop-fixture' describes the built-in desktop; it cannot be "
        "used with '--desktop=x11'";
    return false;
  }
  return true;
}

}  // namespace

// Nothing is quoted, so the parameter "two words" reads the same as two parameters. With --edit
// the text is empty, as has_script stays false.
std::string CommandLineOptions::CommandLineText() const {
  if (!has_script) return {};
  std::string text = script;
  for (const std::string& parameter : parameters) {
    text += ' ';
    text += parameter;
  }
  return text;
}

std::vector<std::string_view> OptionNames() {
  std::vector<std::string_view> names;
  for (const OptionRow& row : kOptions) names.push_back(row.name);
  return names;
}

// An explicit choice is returned even when `display` is false, which leaves the failure to open it
// to the caller.
DesktopKind ChooseDesktop(const CommandLineOptions& options, bool display) {
  if (options.desktop != DesktopKind::kDefault) return options.desktop;
  bool x11 = display && !options.headless && options.desktop_fixture.empty();
  return x11 ? DesktopKind::kX11 : DesktopKind::kSim;
}

// Options come first, then the editor's file or the script with its parameters, and last the
// checks across options. After a failure `options` may be partly filled and must not be used.
bool ParseCommandLine(std::span<const std::string> args,
                      CommandLineOptions* options, std::string* error) {
  *options = CommandLineOptions();
  size_t index = 0;
  while (index < args.size() && IsOptionWord(args[index])) {
    // Must come before ParseOption, which would report "--" as an unknown option.
    if (args[index] == "--") {
      ++index;
      break;
    }
    if (!ParseOption(args, &index, options, error)) return false;
  }
  // Taking the file here moves `index` to the end, so the script branch below is skipped.
  if (options->edit && index < args.size()) {
    options->edit_file = args[index++];
    if (index < args.size()) {
      *error = "'--edit' opens one file; parameters are for a run";
      return false;
    }
  }
  if (index < args.size()) {
    options->has_script = true;
    options->script = args[index++];
    // `index` is already past the script; for the single word "job" both iterators are equal and
    // the list is empty.
    options->parameters.assign(args.begin() + static_cast<long>(index),
                               args.end());
  }
  // Checked after all words are read, so the order in which two clashing options were given does
  // not matter.
  return CheckCombination(*options, error);
}

}  // namespace brisquel
