/*
 * Plays D-Bus services described by a fixture, without any bus. Load checks each entry, turns
 * property values into GVariants and builds the introspection text of each object once. Connect
 * looks a service up by bus and name and hands out a connection that refers to it, or asks the
 * fallback. A connection's Call finds the object, then answers introspection, property access or a
 * listed method, with the D-Bus error names a caller would expect. Connections to one service
 * share its properties, so a value set through one is seen by the others and by PropertyText.
 */
#include "host/sim/sim_dde.h"

#include <gio/gio.h>

#include <string_view>

#include "base/text.h"
#include "host/dbus/typed_text.h"

namespace brisquel {

namespace {

constexpr std::string_view kSystemPrefix = "system:";
constexpr char kIntrospectable[] = "org.freedesktop.DBus.Introspectable";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

// The standard interfaces every object of the built-in services has.
constexpr char kStandardInterfaces[] =
    "<interface name=\"org.freedesktop.DBus.Introspectable\">"
    "<method name=\"Introspect\"><arg type=\"s\" direction=\"out\"/></method>"
    "</interface>"
    "<interface name=\"org.freedesktop.DBus.Properties\">"
    "<method name=\"Get\"><arg type=\"s\" direction=\"in\"/>"
    "<arg type=\"s\" direction=\"in\"/><arg type=\"v\" direction=\"out\"/>"
    "</method>"
    "<method name=\"Set\"><arg type=\"s\" direction=\"in\"/>"
    "<arg type=\"s\" direction=\"in\"/><arg type=\"v\" direction=\"in\"/>"
    "</method>"
    "</interface>";

// `value` has the type named in `type` from loading on: LoadProperty builds it that way and a Set
// of another type is refused.
struct Property {
  std::string name;
  std::string type;
  VariantRef value;
  bool readonly = false;
};

struct Method {
  SimDdeMethod entry;
  // Compared as text with the type string of a call's argument tuple, so it needs the parentheses.
  std::string arguments_type;  // "(" + in + ")"
  // The single types within the signature, one for each argument in the introspection text.
  std::vector<std::string> in_types;
};

struct Interface {
  std::string name;
  std::vector<Property> properties;
  std::vector<Method> methods;
};

struct Object {
  std::string path;
  std::vector<Interface> interfaces;
  std::string xml;  // its introspection
};

// Returns the first match in list order, or null. The pointer goes into the vector, so it holds
// only until the vector grows or is destroyed.
template <typename T>
T* FindNamed(std::vector<T>& list, std::string_view name) {
  for (T& entry : list) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Nested calls build the place shown in load errors, such as dde[a.b][/][a.b] for an interface of
// the object at "/".
std::string Key(const std::string& path, const std::string& key) {
  return path + "[" + key + "]";
}

// Cuts a signature into its complete types and appends them to `types`: "sa{sv}u" gives "s",
// "a{sv}" and "u". An empty signature is valid and adds nothing.
bool SplitSignature(const std::string& signature,
                    std::vector<std::string>* types) {
  if (!g_variant_is_signature(signature.c_str())) return false;
  const gchar* at = signature.c_str();
  while (*at != '\0') {
    const gchar* end = nullptr;
    if (!g_variant_type_string_scan(at, nullptr, &end)) return false;
    types->emplace_back(at, end);
    at = end;
  }
  return true;
}

// Refuses both the empty signature and a run such as "uu", since a property holds exactly one
// value.
bool IsSingleType(const std::string& type) {
  std::vector<std::string> types;
  return SplitSignature(type, &types) && types.size() == 1;
}

std::string Arguments(const std::vector<std::string>& types) {
  std::string xml;
  for (const std::string& type : types) {
    xml += "<arg type=\"" + type + "\" direction=\"in\"/>";
  }
  return xml;
}

// Needs all interfaces of the object to be in place. Names and types go in unescaped, which works
// because the loaders accept only D-Bus names and signatures, and these cannot hold characters
// that XML reserves. Values are left out, so a later Set does not make the text stale. Methods
// list no out arguments because a successful call replies with an empty tuple.
void BuildIntrospection(Object* object) {
  object->xml = "<node>";
  object->xml += kStandardInterfaces;
  for (const Interface& interface : object->interfaces) {
    object->xml += "<interface name=\"" + interface.name + "\">";
    for (const Method& method : interface.methods) {
      object->xml += "<method name=\"" + method.entry.name + "\">" +
                     Arguments(method.in_types) + "</method>";
    }
    for (const Property& property : interface.properties) {
      object->xml += "<property name=\"" + property.name + "\" type=\"" +
                     property.type + "\" access=\"" +
                     (property.readonly ? "read" : "readwrite") + "\"/>";
    }
    object->xml += "</interface>";
  }
  object->xml += "</node>";
}

bool LoadProperty(const SimDdeProperty& entry, const std::string& at,
                  Property* property, std::string* error) {
  if (!g_dbus_is_member_name(entry.name.c_str())) {
    *error = at + ": not a property name";
    return false;
  }
  if (!IsSingleType(entry.type)) {
    *error = at + ": not a single D-Bus type: " + entry.type;
    return false;
  }
  std::string why;
  // A literal text of type "s" is taken as it stands, after a UTF-8 check, while everything else
  // goes through ParseValue, which reads the text according to the type.
  property->value =
      entry.literal && entry.type == "s"
          ? (IsValidUtf8(entry.value)
                 ? VariantRef(g_variant_new_string(entry.value.c_str()))
                 : VariantRef())
          : ParseValue(entry.type, entry.value, &why);
  // The literal branch does not write `why`, so a null value with an empty `why` is reported as
  // bad UTF-8.
  if (!property->value) {
    *error = at + ": " + (why.empty() ? "not valid UTF-8" : why);
    return false;
  }
  property->name = entry.name;
  property->type = entry.type;
  property->readonly = entry.readonly;
  return true;
}

bool LoadMethod(const SimDdeMethod& entry, const std::string& at,
                Method* method, std::string* error) {
  if (!g_dbus_is_member_name(entry.name.c_str())) {
    *error = at + ": not a method name";
    return false;
  }
  if (!SplitSignature(entry.in, &method->in_types)) {
    *error = at + ".in: not a D-Bus signature: " + entry.in;
    return false;
  }
  // An empty error means that the method succeeds. D-Bus error names follow the rules of interface
  // names, so "Busy", which has no dot, is refused.
  if (!entry.error.empty() && !g_dbus_is_interface_name(entry.error.c_str())) {
    *error = at + ".error: not a D-Bus error name: " + entry.error;
    return false;
  }
  method->entry = entry;
  // "si" becomes "(si)", and an empty signature becomes "()", which is also what TypeOf gives for
  // a call without arguments.
  method->arguments_type = "(" + entry.in + ")";
  return true;
}

// Stops at the first bad entry, whose place is `at` followed by the section and the name, as in
// ".properties.P".
bool LoadInterface(const SimDdeInterface& entry, const std::string& at,
                   Interface* interface, std::string* error) {
  if (!g_dbus_is_interface_name(entry.name.c_str())) {
    *error = at + ": not an interface name";
    return false;
  }
  interface->name = entry.name;
  for (const SimDdeProperty& property_entry : entry.properties) {
    Property property;
    if (!LoadProperty(property_entry, at + ".properties." + property_entry.name,
                      &property, error)) {
      return false;
    }
    interface->properties.push_back(std::move(property));
  }
  for (const SimDdeMethod& method_entry : entry.methods) {
    Method method;
    if (!LoadMethod(method_entry, at + ".methods." + method_entry.name, &method,
                    error)) {
      return false;
    }
    interface->methods.push_back(std::move(method));
  }
  return true;
}

BusReply Error(const char* name, const std::string& message) {
  BusReply reply;
  reply.status = BusStatus::kError;
  reply.error_name = name;
  reply.message = message;
  return reply;
}

// `value` must be a tuple, as the body of a D-Bus reply is; the callers pass "(s)", "(v)" or an
// empty tuple.
BusReply Replied(GVariant* value) {
  BusReply reply;
  reply.status = BusStatus::kReplied;
  reply.value = VariantRef(value);
  return reply;
}

// A call may carry no arguments at all; it then counts as having the empty tuple, so it matches a
// method without parameters.
std::string TypeOf(const BusCall& call) {
  return call.arguments ? g_variant_get_type_string(call.arguments.get())
                        : "()";
}

}  // namespace

// Held by unique_ptr in services_, so the references kept by open connections stay good when that
// vector grows. They end with the SimDde, which therefore has to outlive its connections.
struct SimDde::Service {
  BusKind bus = BusKind::kSession;
  std::string name;
  std::vector<Object> objects;
};

namespace {

// A connection to one of the built-in services: each call is answered at
// once, or after its virtual time.
class SimConnection final : public BusConnection {
 public:
  SimConnection(SimDde::Service& service, SimClock& clock)
      : service_(service), clock_(clock) {}

  // The object is looked up first, so a wrong path is reported whatever the interface. Introspect
  // and the property calls are answered before the fixture's own interfaces are searched, because
  // each object has them without listing them.
  BusReply Call(const BusCall& call) override {
    Object* object = FindObject(call.path);
    if (object == nullptr) {
      return Error("org.freedesktop.DBus.Error.UnknownObject",
                   "No such object path '" + call.path + "'");
    }
    if (call.interface == kIntrospectable && call.method == "Introspect") {
      return Replied(g_variant_new("(s)", object->xml.c_str()));
    }
    if (call.interface == kProperties) return PropertyCall(*object, call);
    Interface* interface = FindNamed(object->interfaces, call.interface);
    if (interface == nullptr) {
      return Error("org.freedesktop.DBus.Error.UnknownInterface",
                   "No such interface '" + call.interface + "'");
    }
    for (Method& method : interface->methods) {
      if (method.entry.name == call.method) return MethodCall(method, call);
    }
    return Error("org.freedesktop.DBus.Error.UnknownMethod",
                 "No such method '" + call.method + "'");
  }

 private:
  Object* FindObject(const std::string& path) {
    for (Object& object : service_.objects) {
      if (object.path == path) return &object;
    }
    return nullptr;
  }

  BusReply MethodCall(const Method& method, const BusCall& call) {
    // Checked before the clock moves, so a call with the wrong arguments costs no virtual time.
    if (TypeOf(call) != method.arguments_type) {
      return Error("org.freedesktop.DBus.Error.InvalidArgs",
                   "Type of message, '" + TypeOf(call) +
                       "', does not match expected type '" +
                       method.arguments_type + "'");
    }
    // A method that needs exactly the timeout is already too late. With a timeout of 5000, one of
    // 5000 ms sleeps 5000 and times out, while one of 4999 ms sleeps 4999 and replies.
    if (method.entry.milliseconds >= call.timeout_ms) {
      clock_.Sleep(call.timeout_ms);
      BusReply reply;
      reply.status = BusStatus::kTimedOut;
      return reply;
    }
    // The time passes before the outcome is chosen, so a method set to fail takes its full time as
    // well.
    clock_.Sleep(method.entry.milliseconds);
    if (!method.entry.error.empty()) {
      return Error(method.entry.error.c_str(), method.entry.message);
    }
    return Replied(g_variant_new_tuple(nullptr, 0));
  }

  // Handles Get with "(ss)" and Set with "(ssv)". The argument type has to be compared before
  // unpacking, since g_variant_get requires a format that fits the value.
  BusReply PropertyCall(Object& object, const BusCall& call) {
    const bool get = call.method == "Get";
    if (!get && call.method != "Set") {
      return Error("org.freedesktop.DBus.Error.UnknownMethod",
                   "No such method '" + call.method + "'");
    }
    const char* expected = get ? "(ss)" : "(ssv)";
    if (TypeOf(call) != expected) {
      return Error("org.freedesktop.DBus.Error.InvalidArgs",
                   "Type of message, '" + TypeOf(call) +
                       "', does not match expected type '" + expected + "'");
    }
    // The "&s" formats lend pointers into the call's arguments, so both names are good only as
    // long as `call` is. For Get, `value` stays null.
    const gchar* interface_name = nullptr;
    const gchar* property_name = nullptr;
    GVariant* value = nullptr;
    if (get) {
      g_variant_get(call.arguments.get(), "(&s&s)", &interface_name,
                    &property_name);
    } else {
      g_variant_get(call.arguments.get(), "(&s&sv)", &interface_name,
                    &property_name, &value);
    }
    VariantRef new_value(value);
    Interface* interface = FindNamed(object.interfaces, interface_name);
    // An unknown interface and an unknown property end in the same UnknownProperty error.
    Property* property =
        interface ? FindNamed(interface->properties, property_name) : nullptr;
    if (property == nullptr) {
      return Error("org.freedesktop.DBus.Error.UnknownProperty",
                   std::string("No such property '") + property_name + "'");
    }
    if (get) {
      // Get's reply wraps the value in a variant, whatever its own type: a property of type "u"
      // also comes back as "(v)".
      return Replied(g_variant_new("(v)", property->value.get()));
    }
    // Comes before the type check, so a write of the wrong type to a read-only property is
    // reported as not writable.
    if (property->readonly) {
      return Error(
          "org.freedesktop.DBus.Error.PropertyReadOnly",
          std::string("Property '") + property_name + "' is not writable");
    }
    // No conversion is tried: the type strings must be equal, or the introspection text would no
    // longer match the value.
    if (property->type != g_variant_get_type_string(new_value.get())) {
      return Error("org.freedesktop.DBus.Error.InvalidArgs",
                   std::string("Property '") + property_name + "' has type '" +
                       property->type + "'");
    }
    property->value = new_value;
    return Replied(g_variant_new_tuple(nullptr, 0));
  }

  SimDde::Service& service_;
  SimClock& clock_;
};

}  // namespace

SimDde::SimDde(SimClock& clock) : clock_(clock) {}
// Defined here, where Service is complete; the header only declares it, and unique_ptr needs the
// full type to delete it.
SimDde::~SimDde() = default;

// Services are taken one at a time, each after all its objects have passed. On an error the ones
// before it are already in services_, and the one at fault is dropped.
bool SimDde::Load(const std::vector<SimDdeService>& services,
                  std::string* error) {
  for (const SimDdeService& entry : services) {
    auto service = std::make_unique<Service>();
    std::string_view name = entry.name;
    // "system:org.example.S" becomes the name "org.example.S" on the system bus; without the
    // prefix, in any letter case, a service is on the session bus.
    if (StartsWithIgnoreCase(name, kSystemPrefix)) {
      service->bus = BusKind::kSystem;
      name.remove_prefix(kSystemPrefix.size());
    }
    service->name = std::string(name);
    // Uses the name as the fixture has it, prefix included, so that an error can be matched to its
    // key.
    std::string at = Key("dde", entry.name);
    if (!g_dbus_is_name(service->name.c_str())) {
      *error = at + ": not a bus name";
      return false;
    }
    for (const SimDdeObject& object_entry : entry.objects) {
      Object object;
      object.path = object_entry.path;
      std::string object_at = Key(at, object_entry.path);
      if (!g_variant_is_object_path(object.path.c_str())) {
        *error = object_at + ": not an object path";
        return false;
      }
      for (const SimDdeInterface& interface_entry : object_entry.interfaces) {
        Interface interface;
        if (!LoadInterface(interface_entry,
                           Key(object_at, interface_entry.name), &interface,
                           error)) {
          return false;
        }
        object.interfaces.push_back(std::move(interface));
      }
      BuildIntrospection(&object);
      service->objects.push_back(std::move(object));
    }
    services_.push_back(std::move(service));
  }
  return true;
}

// Bus and name must both match, so one name may stand for different services on the two buses. The
// first one loaded wins.
SimDde::Service* SimDde::Find(BusKind bus, const std::string& name) const {
  for (const auto& service : services_) {
    if (service->bus == bus && service->name == name) return service.get();
  }
  return nullptr;
}

std::unique_ptr<BusConnection> SimDde::Connect(BusKind bus,
                                               const std::string& destination,
                                               std::string* why) {
  if (Service* service = Find(bus, destination)) {
    return std::make_unique<SimConnection>(*service, clock_);
  }
  // The fallback gets the request unchanged and gives its own reason in `why` when it fails.
  if (fallback_ != nullptr) return fallback_->Connect(bus, destination, why);
  *why = "the built-in desktop has no other services";
  return nullptr;
}

// `service` is written as in the fixture, with the optional "system:" prefix. Reads the stored
// value directly, so no connection is needed and no virtual time passes; nullopt means that some
// part of the path was not found.
std::optional<std::string> SimDde::PropertyText(const std::string& service,
                                                const std::string& path,
                                                const std::string& interface,
                                                const std::string& name) const {
  std::string_view bus_name = service;
  BusKind bus = BusKind::kSession;
  if (StartsWithIgnoreCase(bus_name, kSystemPrefix)) {
    bus = BusKind::kSystem;
    bus_name.remove_prefix(kSystemPrefix.size());
  }
  const Service* found = Find(bus, std::string(bus_name));
  if (found == nullptr) return std::nullopt;
  for (const Object& object : found->objects) {
    if (object.path != path) continue;
    for (const Interface& entry : object.interfaces) {
      if (entry.name != interface) continue;
      for (const Property& property : entry.properties) {
        if (property.name == name) return ValueAsText(property.value.get());
      }
    }
  }
  return std::nullopt;
}

}  // namespace brisquel
