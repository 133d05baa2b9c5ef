// The fixture's "dde" object: made-up services, by bus name, object path and
// interface. Names and values are checked where they are used
// (sim_dde.cc), which knows the bus's rules.
#include <limits>

#include "host/sim/sim_fixture_reader.h"

namespace brisquel {
namespace {

// Names here hold dots and slashes of their own, so brackets mark where each begins and ends:
// dde[org.example.App][/org/example] rather than a row of dots.
std::string Key(const std::string& path, const std::string& key) {
  return path + "[" + key + "]";
}

// A JSON value without a type of its own: its type follows from it.
bool ReadNativeValue(FixtureReader& reader, const FixtureJson& value,
                     const std::string& path, SimDdeProperty* property) {
  // A plain text is kept as it stands, and `literal` says so; the other branches leave it false
  // and store the text form that typed values use.
  if (value.is_string()) {
    property->type = "s";
    property->value = value.get<std::string>();
    property->literal = true;
  } else if (value.is_boolean()) {
    property->type = "b";
    property->value = value.get<bool>() ? "true" : "false";
  } else if (value.is_number_integer()) {
    // A number stored as unsigned can lie above the signed range, where get<int64_t>() would wrap
    // to a negative one. 9223372036854775807 passes, 9223372036854775808 is refused.
    bool fits = !value.is_number_unsigned() ||
                value.get<uint64_t>() <=
                    static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (!fits) return reader.Fail(path, "too large for a 64-bit integer");
    int64_t number = value.get<int64_t>();
    // The narrower type wins when the number fits it: 2147483647 becomes "i", 2147483648 becomes
    // "x".
    bool small = number >= std::numeric_limits<int32_t>::min() &&
                 number <= std::numeric_limits<int32_t>::max();
    property->type = small ? "i" : "x";
    property->value = std::to_string(number);
  } else if (value.is_number_float()) {
    property->type = "d";
    property->value = value.dump();
  } else {
    // Left over are null, arrays, and an object given as the "value" of the long form.
    return reader.Fail(path,
                       "expected a text, a number, true or false, or "
                       "{\"type\": ..., \"value\": ...}");
  }
  return true;
}

// Two forms are read: a bare value such as 5, or an object with a "value" and an optional "type"
// and "readonly". An object is therefore taken as the long form, and a property that is to be
// read-only needs that form.
bool ReadProperty(FixtureReader& reader, const FixtureJson& value,
                  const std::string& path, SimDdeProperty* property) {
  if (!value.is_object()) {
    return ReadNativeValue(reader, value, path, property);
  }
  if (!reader.Object(value, path, {"type", "value", "readonly"})) return false;
  const FixtureJson* type = FixtureMember(value, "type");
  const FixtureJson* text = FixtureMember(value, "value");
  if (text == nullptr) return reader.Fail(path, "has no \"value\"");
  std::string value_path = FixtureReader::Join(path, "value");
  if (type != nullptr) {
    // With a type named, the value is read as a string too and `literal` stays false, so a number
    // is written as {"type": "u", "value": "5"}. Without one, the type is derived just as in the
    // short form.
    if (!reader.String(*type, FixtureReader::Join(path, "type"),
                       &property->type) ||
        !reader.String(*text, value_path, &property->value)) {
      return false;
    }
  } else if (!ReadNativeValue(reader, *text, value_path, property)) {
    return false;
  }
  const FixtureJson* readonly = FixtureMember(value, "readonly");
  return !readonly ||
         reader.Bool(*readonly, FixtureReader::Join(path, "readonly"),
                     &property->readonly);
}

bool ReadMethod(FixtureReader& reader, const FixtureJson& value,
                const std::string& path, SimDdeMethod* method) {
  if (!reader.Object(value, path, {"in", "error", "message", "milliseconds"})) {
    return false;
  }
  // The three texts are read alike and independently of each other, so a "message" without an
  // "error" is accepted.
  const std::pair<const char*, std::string*> texts[] = {
      {"in", &method->in},
      {"error", &method->error},
      {"message", &method->message}};
  for (const auto& [key, out] : texts) {
    const FixtureJson* v = FixtureMember(value, key);
    if (v && !reader.String(*v, FixtureReader::Join(path, key), out)) {
      return false;
    }
  }
  const FixtureJson* v = FixtureMember(value, "milliseconds");
  return !v || reader.Ticks(*v, FixtureReader::Join(path, "milliseconds"),
                            &method->milliseconds);
}

bool ReadInterface(FixtureReader& reader, const FixtureJson& value,
                   const std::string& path, SimDdeInterface* interface) {
  if (!reader.Object(value, path, {"properties", "methods"})) return false;
  if (const FixtureJson* v = FixtureMember(value, "properties")) {
    std::string at = FixtureReader::Join(path, "properties");
    if (!v->is_object()) return reader.Fail(at, "expected an object");
    // Each property is built in a local and moved into the interface once it has been read in
    // full, so a failure adds no half-filled entry.
    for (const auto& [name, property_value] : v->items()) {
      SimDdeProperty property;
      property.name = name;
      if (!ReadProperty(reader, property_value, FixtureReader::Join(at, name),
                        &property)) {
        return false;
      }
      interface->properties.push_back(std::move(property));
    }
  }
  if (const FixtureJson* v = FixtureMember(value, "methods")) {
    std::string at = FixtureReader::Join(path, "methods");
    if (!v->is_object()) return reader.Fail(at, "expected an object");
    for (const auto& [name, method_value] : v->items()) {
      SimDdeMethod method;
      method.name = name;
      if (!ReadMethod(reader, method_value, FixtureReader::Join(at, name),
                      &method)) {
        return false;
      }
      interface->methods.push_back(std::move(method));
    }
  }
  return true;
}

}  // namespace

// Walks three levels of names, which are bus name, object path and interface, and leaves the
// members to ReadInterface. The type tests on the way down let an error name the level at fault.
bool ReadFixtureDde(FixtureReader& reader, const FixtureJson& value,
                    std::vector<SimDdeService>* services) {
  const std::string root = "dde";
  if (!value.is_object()) {
    return reader.Fail(root, "expected an object of bus names");
  }
  for (const auto& [name, objects] : value.items()) {
    SimDdeService service{name, {}};
    std::string service_path = Key(root, name);
    if (!objects.is_object()) {
      return reader.Fail(service_path, "expected an object of object paths");
    }
    for (const auto& [object_path, interfaces] : objects.items()) {
      SimDdeObject object{object_path, {}};
      std::string at = Key(service_path, object_path);
      if (!interfaces.is_object()) {
        return reader.Fail(at, "expected an object of interfaces");
      }
      for (const auto& [interface_name, members] : interfaces.items()) {
        SimDdeInterface interface;
        interface.name = interface_name;
        if (!ReadInterface(reader, members, Key(at, interface_name),
                           &interface)) {
          return false;
        }
        object.interfaces.push_back(std::move(interface));
      }
      service.objects.push_back(std::move(object));
    }
    // A service is moved in last, when its objects are complete. Services read before an error
    // stay in the vector, which fits a fixture that is unspecified on failure. An empty inner
    // object is accepted and gives a service without objects.
    services->push_back(std::move(service));
  }
  return true;
}

}  // namespace brisquel
