/*
 * Merges a found name with a pattern part by part: both are split at their last dot, then base is
 * read against base and extension against extension. The bases go first because their result
 * decides whether there is an extension at all. The helpers pass views into the two arguments, and
 * the returned string holds its own copy.
 */
#include "commands/system/target_name.h"

#include <vector>

#include "base/text.h"

namespace brisquel {

namespace {

std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  for (size_t i = 0; i < CountUtf8Chars(text); ++i) {
    size_t start = Utf8Offset(text, i);
    characters.push_back(text.substr(start, Utf8Offset(text, i + 1) - start));
  }
  return characters;
}

struct NameParts {
  std::string_view base;
  std::string_view extension;
  // Tells README from README. with its empty extension: under *.BAK the first stays README, the
  // second becomes README.BAK.
  bool has_dot = false;
};

NameParts SplitAtLastDot(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}, false};
  return {name.substr(0, dot), name.substr(dot + 1), true};
}

// Appends one part of the result; false when the found name ended under a
// wildcard, which ends the result as well. `found_is_last` says the found
// name has no part after this one.
bool FillPart(std::string_view pattern, std::string_view found,
              bool found_is_last, std::string* out) {
  const auto wanted = Characters(pattern);
  const auto have = Characters(found);
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i] == "*") {
      for (size_t j = i; j < have.size(); ++j) out->append(have[j]);
      return !found_is_last;
    }
    if (wanted[i] != "?") {
      out->append(wanted[i]);
    } else if (i < have.size()) {
      out->append(have[i]);
    } else if (found_is_last) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string MakeTargetName(std::string_view found, std::string_view pattern) {
  if (pattern.empty()) return std::string(found);
  const NameParts from = SplitAtLastDot(found);
  const NameParts to = SplitAtLastDot(pattern);
  std::string name;
  if (!FillPart(to.base, from.base, !from.has_dot, &name) || !to.has_dot) {
    return name;
  }
  std::string extension;
  FillPart(to.extension, from.extension, true, &extension);
  if (!extension.empty()) name += "." + extension;
  return name;
}

}  // namespace brisquel
