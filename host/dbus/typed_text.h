// Script texts as typed D-Bus values and back. Values are written in the
// text form that GLib's GVariant parser reads ('text', 42, true, [1, 2],
// {'a': <1>}); where a string is expected a plain word needs no quotes, and
// where any value is expected (a variant) a value without a type takes the
// parser's guess and a word is a string.
#ifndef BRISQUEL_HOST_DBUS_TYPED_TEXT_H_
#define BRISQUEL_HOST_DBUS_TYPED_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "host/dbus/bus_transport.h"

namespace brisquel {

// The arguments of a call: one value for each of `types` (single complete
// types), in order, separated by white space. Returns a tuple, or an unset
// value with the reason in `error`.
VariantRef ParseArguments(const std::vector<std::string>& types,
                          std::string_view text, std::string* error);

// One value of `type` from the whole of `text`. For a string type a text
// that is not one quoted string is taken as it is, so "" is the empty
// string.
VariantRef ParseValue(const std::string& type, std::string_view text,
                      std::string* error);

// What a script reads: a string as it is, integers in decimal, booleans as
// true or false, anything else in the text form above. A variant is looked
// through to what it holds.
std::string ValueAsText(GVariant* value);

// The text form with the types that the form alone would leave open
// ("uint32 5"), for the trace.
std::string PrintTyped(GVariant* value);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_DBUS_TYPED_TEXT_H_
