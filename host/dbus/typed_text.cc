/*
 * Converts script text to GVariants and GVariants back to text. ParseArguments walks a line
 * holding several values and ParseValue takes one text as one value. Both check a type string
 * before handing text to ParseOne, which tries GLib's parser where it applies and otherwise takes
 * a plain word through StringOfType. A failure comes back as an unset VariantRef with the reason
 * in the error string, to which the two entry points add the argument or type concerned.
 * ValueAsText and PrintTyped go the other way, and nothing is kept between calls.
 */
#include "host/dbus/typed_text.h"

#include <cctype>

namespace brisquel {
namespace {

// Decides where an unquoted argument ends; a vertical tab or form feed is not in the set and so
// stays part of a word.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

const char* SkipBlanks(const char* at, const char* limit) {
  while (at < limit && IsBlank(*at)) ++at;
  return at;
}

bool IsStringType(std::string_view type) {
  return type == "s" || type == "o" || type == "g";
}

// GLib's messages begin with the byte range they concern ("0-5:unknown
// keyword"); scripts are short enough to go without it.
std::string ParserMessage(const GError* error) {
  std::string_view message = error->message;
  size_t colon = message.find(':');
  // The prefix is dropped when nothing but digits and dashes precedes the first colon, so a
  // message with a colon later in its wording stays whole.
  if (colon != std::string_view::npos &&
      message.find_first_not_of("0123456789-") == colon) {
    message.remove_prefix(colon + 1);
  }
  return std::string(message);
}

// A value of a string `type` holding `text` exactly.
VariantRef StringOfType(std::string_view type, const std::string& text,
                        std::string* error) {
  if (type == "o") {
    // The GVariant constructor requires a valid path, so bad script text has to be turned into an
    // error before reaching it; signatures below are handled alike.
    if (!g_variant_is_object_path(text.c_str())) {
      *error = "not an object path: " + text;
      return VariantRef();
    }
    return VariantRef(g_variant_new_object_path(text.c_str()));
  }
  if (type == "g") {
    if (!g_variant_is_signature(text.c_str())) {
      *error = "not a signature: " + text;
      return VariantRef();
    }
    return VariantRef(g_variant_new_signature(text.c_str()));
  }
  // Given an explicit length, the check also rejects embedded NUL bytes, so c_str() below yields
  // the whole text and not a shortened one.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()),
                       nullptr)) {
    *error = "not valid UTF-8";
    return VariantRef();
  }
  return VariantRef(g_variant_new_string(text.c_str()));
}

// The parser's reading of one value at `start`; `end` is set past it.
VariantRef Parse(const char* type, const char* start, const char* limit,
                 const char** end, std::string* error) {
  GError* failure = nullptr;
  // Because `end` is passed, the parser accepts text after the value and leaves it to the caller
  // to judge what follows.
  GVariant* value = g_variant_parse(type ? G_VARIANT_TYPE(type) : nullptr,
                                    start, limit, end, &failure);
  if (value == nullptr) {
    *error = ParserMessage(failure);
    g_error_free(failure);
    return VariantRef();
  }
  return VariantRef(value);
}

// One value of `type` at `start`. `whole`: the value is all the rest of the
// text (data of a poke); otherwise it ends at white space (an argument).
VariantRef ParseOne(const std::string& type, const char* start,
                    const char* limit, bool whole, const char** end,
                    std::string* error) {
  const char* parsed_end = start;
  std::string parse_error;
  VariantRef value;
  const bool quoted = start < limit && (*start == '\'' || *start == '"');
  const bool wants_string = IsStringType(type);
  // An unquoted text for a string type skips the parser, so 42 for type s stays the text '42'
  // instead of failing as a number.
  if (!wants_string || quoted) {
    const char* parse_type = type.c_str();
    // A variant written without its angle brackets: the value the text
    // alone gives, wrapped.
    const bool bare_variant = type == "v" && !(start < limit && *start == '<');
    // Without a type the parser infers one: 42 gives an int32, which is wrapped below as <42>.
    if (bare_variant) parse_type = nullptr;
    value = Parse(parse_type, start, limit, &parsed_end, &parse_error);
    // For 'x'y the parser stops after the second quote; y is neither blank nor the limit, so the
    // value is refused. Brackets and quotes may contain blanks, since the parser finds the end:
    // [1, 2] is one argument.
    bool ends_right = whole ? SkipBlanks(parsed_end, limit) == limit
                            : parsed_end == limit || IsBlank(*parsed_end);
    if (value && ends_right) {
      *end = whole ? limit : parsed_end;
      if (bare_variant) return VariantRef(g_variant_new_variant(value.get()));
      return value;
    }
    if (value) parse_error = "unexpected text after the value";
    value = VariantRef();
  }
  // A word (or the whole text) where a string may stand.
  if (wants_string || type == "v") {
    const char* word_end = start;
    if (whole) {
      word_end = limit;
    } else {
      while (word_end < limit && !IsBlank(*word_end)) ++word_end;
    }
    const bool bracketed = type == "v" && start < limit && *start == '<';
    // An argument that opens with a quote or bracket but does not parse is an error, not a word.
    // With `whole` it is still taken literally: 'it's' parses only as far as 'it', so the text is
    // kept with all its quotes.
    if (!(quoted || bracketed) || whole) {
      std::string text(start, word_end);
      *end = word_end;
      if (type == "v") {
        VariantRef inner = StringOfType("s", text, error);
        return inner ? VariantRef(g_variant_new_variant(inner.get()))
                     : VariantRef();
      }
      return StringOfType(type, text, error);
    }
  }
  *error = parse_error;
  return VariantRef();
}

// Validity is tested first because G_VARIANT_TYPE needs a well-formed string. Definite types
// exclude wildcards such as * or r, which name no single type.
bool IsCompleteType(const std::string& type) {
  return g_variant_type_string_is_valid(type.c_str()) &&
         g_variant_type_is_definite(G_VARIANT_TYPE(type.c_str()));
}

}  // namespace

VariantRef ParseArguments(const std::vector<std::string>& types,
                          std::string_view text, std::string* error) {
  std::string copy(text);
  const char* at = copy.c_str();
  const char* limit = at + copy.size();
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_TUPLE);
  for (size_t i = 0; i < types.size(); ++i) {
    std::string why;
    at = SkipBlanks(at, limit);
    VariantRef value;
    if (!IsCompleteType(types[i])) {
      why = "unknown type " + types[i];
    } else if (at == limit) {
      why = "missing";
    } else {
      // On success `at` moves past the value, so the next round continues from there.
      value = ParseOne(types[i], at, limit, false, &at, &why);
    }
    if (!value) {
      g_variant_builder_clear(&builder);
      *error =
          "argument " + std::to_string(i + 1) + " (" + types[i] + "): " + why;
      return VariantRef();
    }
    // The builder takes its own reference, as `value` holds one that is no longer floating and
    // releases it at the end of the round.
    g_variant_builder_add_value(&builder, value.get());
  }
  // With one type and the text "1 2", the 2 is left over here and the call is refused.
  if (SkipBlanks(at, limit) != limit) {
    g_variant_builder_clear(&builder);
    *error =
        "more arguments than the " + std::to_string(types.size()) + " it takes";
    return VariantRef();
  }
  return VariantRef(g_variant_builder_end(&builder));
}

VariantRef ParseValue(const std::string& type, std::string_view text,
                      std::string* error) {
  if (!IsCompleteType(type)) {
    *error = "unknown type " + type;
    return VariantRef();
  }
  std::string copy(text);
  const char* start = copy.c_str();
  const char* limit = start + copy.size();
  const char* end = nullptr;
  std::string why;
  VariantRef value;
  // Blanks are part of a string, so "two words " keeps its last one and an empty text is a valid
  // value. Other types skip leading blanks and need something after them.
  if (IsStringType(type) || type == "v") {
    value = ParseOne(type, start, limit, true, &end, &why);
  } else {
    const char* at = SkipBlanks(start, limit);
    value = at == limit ? VariantRef()
                        : ParseOne(type, at, limit, true, &end, &why);
    if (at == limit) why = "no value";
  }
  if (!value) *error = "not a value of type " + type + ": " + why;
  return value;
}

std::string ValueAsText(GVariant* value) {
  // VariantRef adopts a reference, so an extra one is taken here and the caller's own stays
  // untouched.
  VariantRef held(g_variant_ref(value));
  while (g_variant_is_of_type(held.get(), G_VARIANT_TYPE_VARIANT)) {
    // The inner value carries its own reference, so it survives when the assignment releases the
    // outer variant. <<'deep'>> goes round until the string is reached.
    held = VariantRef(g_variant_get_variant(held.get()));
  }
  GVariant* v = held.get();
  switch (g_variant_classify(v)) {
    case G_VARIANT_CLASS_STRING:
    case G_VARIANT_CLASS_OBJECT_PATH:
    case G_VARIANT_CLASS_SIGNATURE: return g_variant_get_string(v, nullptr);
    case G_VARIANT_CLASS_BOOLEAN:
      return g_variant_get_boolean(v) ? "true" : "false";
    // The byte is promoted to int, so 200 reads as "200" and not as a character.
    case G_VARIANT_CLASS_BYTE: return std::to_string(g_variant_get_byte(v));
    case G_VARIANT_CLASS_INT16: return std::to_string(g_variant_get_int16(v));
    case G_VARIANT_CLASS_UINT16: return std::to_string(g_variant_get_uint16(v));
    case G_VARIANT_CLASS_INT32: return std::to_string(g_variant_get_int32(v));
    case G_VARIANT_CLASS_UINT32: return std::to_string(g_variant_get_uint32(v));
    case G_VARIANT_CLASS_INT64: return std::to_string(g_variant_get_int64(v));
    case G_VARIANT_CLASS_UINT64: return std::to_string(g_variant_get_uint64(v));
    case G_VARIANT_CLASS_HANDLE: return std::to_string(g_variant_get_handle(v));
    default: {
      // Doubles and containers end up here, printed without type annotations; the returned buffer
      // must be freed with g_free.
      gchar* printed = g_variant_print(v, FALSE);
      std::string text(printed);
      g_free(printed);
      return text;
    }
  }
}

std::string PrintTyped(GVariant* value) {
  // TRUE asks for annotations, so an empty string array prints as @as [] and can be told from
  // other empty arrays.
  gchar* printed = g_variant_print(value, TRUE);
  std::string text(printed);
  g_free(printed);
  return text;
}

}  // namespace brisquel
