// The test service: a small program on the test's private bus, started by
// the bus itself when a test first calls its name (bus activation). One
// object, /org/brisquel/Test, with methods of several signatures, one that
// fails and one that answers late, and properties of several types. Every
// call and every property set is remembered in LastCall, so tests can read
// back what was sent. It ends when the bus goes away.
#include <gio/gio.h>

#include <string>

namespace {

// Serves two interfaces on one object path from a single GLib main loop, with the same three
// handlers for both. Calls and property sets overwrite one shared record, which a later property
// read returns. The property values live in a global state that main must fill before the loop
// runs, since the handlers use it without checks. Everything happens on the loop's thread, so the
// state needs no lock.
constexpr char kName[] = "org.brisquel.Test";
constexpr char kPath[] = "/org/brisquel/Test";

// GDBus checks calls against this description before the handlers run: arguments of another
// signature and writes to a read-only property are refused there. A new method or property needs
// its entry here as well as its branch below.
constexpr char kIntrospection[] = R"(<node>
  <interface name="org.brisquel.Test">
    <method name="Echo">
      <arg type="s" direction="in"/><arg type="s" direction="out"/>
    </method>
    <method name="Add">
      <arg type="i" direction="in"/><arg type="i" direction="in"/>
      <arg type="i" direction="out"/>
    </method>
    <method name="Store">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="b" direction="in"/><arg type="as" direction="in"/>
      <arg type="v" direction="in"/>
    </method>
    <method name="Nothing"/>
    <method name="Fail"/>
    <method name="Sleep"><arg type="u" direction="in"/></method>
    <property name="Title" type="s" access="readwrite"/>
    <property name="Count" type="u" access="readwrite"/>
    <property name="Enabled" type="b" access="readwrite"/>
    <property name="Ratio" type="d" access="read"/>
    <property name="Tags" type="as" access="readwrite"/>
    <property name="Path" type="o" access="read"/>
    <property name="Any" type="v" access="readwrite"/>
    <property name="Long" type="s" access="read"/>
    <property name="LastCall" type="s" access="read"/>
  </interface>
  <interface name="org.brisquel.Other">
    <method name="Echo">
      <arg type="s" direction="in"/><arg type="s" direction="out"/>
    </method>
    <property name="Title" type="s" access="read"/>
  </interface>
</node>)";

// Each pointer owns one reference, which SetProperty gives up when it replaces the value.
struct State {
  GVariant* title;
  GVariant* count;
  GVariant* enabled;
  GVariant* tags;
  GVariant* any;
  std::string last_call = "none";
};

State state;

// TRUE adds type names where the text alone would be ambiguous: a count of 7 prints as "uint32 7".
// The printed text is GLib's to allocate, hence the copy and g_free.
std::string Printed(GVariant* value) {
  gchar* text = g_variant_print(value, TRUE);
  std::string printed(text);
  g_free(text);
  return printed;
}

// 254 ASCII characters, then a two-byte character across the 255-byte
// mark, then more: 300 bytes in all.
std::string LongText() {
  // 254 + 2 = 256 bytes so far, so 44 times M follow. A cut after 255 bytes would split the
  // two-byte character.
  std::string text(254, 'L');
  text += "\xc3\xa9";
  text += std::string(300 - text.size(), 'M');
  return text;
}

void MethodCall(GDBusConnection*, const gchar*, const gchar*,
                const gchar* interface, const gchar* method,
                GVariant* parameters, GDBusMethodInvocation* invocation,
                gpointer) {
  // Recorded before the call is answered, so failing and late calls are remembered too. Add with 2
  // and 3 leaves "org.brisquel.Test.Add (2, 3)"; the interface name tells the two Echo methods
  // apart.
  state.last_call =
      std::string(interface) + "." + method + " " + Printed(parameters);
  std::string name = method;
  if (name == "Echo") {
    const gchar* text = nullptr;
    // The & borrows the text from parameters without a copy, so it is not freed here.
    g_variant_get(parameters, "(&s)", &text);
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(s)", text));
  } else if (name == "Add") {
    gint32 a = 0, b = 0;
    g_variant_get(parameters, "(ii)", &a, &b);
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(i)", a + b));
  } else if (name == "Fail") {
    g_dbus_method_invocation_return_dbus_error(
        invocation, "org.brisquel.Test.Error.Refused",
        "The test service refuses");
  } else if (name == "Sleep") {
    guint32 milliseconds = 0;
    g_variant_get(parameters, "(u)", &milliseconds);
    // The reply waits for a timer rather than blocking, so the loop goes on serving other calls
    // meanwhile. The invocation is kept for the timer, and the reply uses it up; the timer must
    // therefore fire only once.
    g_timeout_add(
        milliseconds,
        [](gpointer data) -> gboolean {
          g_dbus_method_invocation_return_value(
              static_cast<GDBusMethodInvocation*>(data), nullptr);
          return G_SOURCE_REMOVE;
        },
        invocation);
  } else {
    // Store and Nothing end here: a null value sends an empty reply.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

GVariant* GetProperty(GDBusConnection*, const gchar*, const gchar*,
                      const gchar* interface, const gchar* property, GError**,
                      gpointer) {
  std::string name = property;
  if (std::string(interface) == "org.brisquel.Other") {
    return g_variant_new_string("Other");
  }
  // GDBus takes over the reference it is given, so a stored value is returned with an extra one
  // and the state keeps its own.
  if (name == "Title") return g_variant_ref(state.title);
  if (name == "Count") return g_variant_ref(state.count);
  if (name == "Enabled") return g_variant_ref(state.enabled);
  if (name == "Ratio") return g_variant_new_double(2.5);
  if (name == "Tags") return g_variant_ref(state.tags);
  if (name == "Path") return g_variant_new_object_path(kPath);
  if (name == "Any") return g_variant_ref(state.any);
  if (name == "Long") return g_variant_new_string(LongText().c_str());
  // LastCall ends here. Reading a property records nothing, so the read does not disturb what it
  // reports.
  return g_variant_new_string(state.last_call.c_str());
}

gboolean SetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* property, GVariant* value, GError**,
                     gpointer) {
  std::string name = property;
  state.last_call = "Set " + name + " " + Printed(value);
  // Any is the last case; the introspection data lets no other writable property through.
  GVariant** slot = name == "Title"     ? &state.title
                    : name == "Count"   ? &state.count
                    : name == "Enabled" ? &state.enabled
                    : name == "Tags"    ? &state.tags
                                        : &state.any;
  g_variant_unref(*slot);
  *slot = g_variant_ref(value);
  return TRUE;
}

const GDBusInterfaceVTable kVTable = {MethodCall, GetProperty, SetProperty, {}};

struct Service {
  GDBusNodeInfo* node;
  GMainLoop* loop;
};

void OnBus(GDBusConnection* connection, const gchar*, gpointer data) {
  auto* service = static_cast<Service*>(data);
  // The interface list ends with a null pointer. Both interfaces go on the same path with the same
  // handlers.
  for (GDBusInterfaceInfo** info = service->node->interfaces; *info; ++info) {
    g_dbus_connection_register_object(connection, kPath, *info, &kVTable,
                                      nullptr, nullptr, nullptr);
  }
}

}  // namespace

int main() {
  // New variants start with a floating reference; sinking it makes the state the owner.
  state.title = g_variant_ref_sink(g_variant_new_string("Test service"));
  state.count = g_variant_ref_sink(g_variant_new_uint32(7));
  state.enabled = g_variant_ref_sink(g_variant_new_boolean(TRUE));
  const gchar* tags[] = {"a", "b"};
  state.tags = g_variant_ref_sink(g_variant_new_strv(tags, 2));
  // The property's type is v, so the value must itself be a variant, here one holding the int32
  // 42.
  state.any =
      g_variant_ref_sink(g_variant_new_variant(g_variant_new_int32(42)));
  Service service{g_dbus_node_info_new_for_xml(kIntrospection, nullptr),
                  g_main_loop_new(nullptr, FALSE)};
  // Started by the bus: DBUS_STARTER_ADDRESS names it. The shared
  // connection ends the program when the bus closes it.
  g_bus_own_name(
      G_BUS_TYPE_STARTER, kName, G_BUS_NAME_OWNER_FLAGS_NONE, OnBus, nullptr,
      [](GDBusConnection*, const gchar*, gpointer data) {
        g_main_loop_quit(static_cast<Service*>(data)->loop);
      },
      &service, nullptr);
  // OnBus runs before the name is requested, so the object is there when the first call arrives.
  // The loop quits only when the name is lost or cannot be had, hence the failure status.
  g_main_loop_run(service.loop);
  return 1;
}
