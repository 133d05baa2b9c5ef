// The three transactions as bus calls, and their trace records.
#include "host/dbus/bus_channel.h"

#include <gio/gio.h>

#include <memory>
#include <vector>

#include "base/text.h"
#include "host/dbus/typed_text.h"
#include "host/trace_records.h"

namespace brisquel {
namespace {

// Maps execute, request and poke onto D-Bus method calls and leaves one trace record for each
// transaction. Open connects and introspects the object; SplitMember and FindInterface then settle
// which interface is meant, the declared signatures steer the conversion of the script's text, and
// Send makes the call. Whatever goes wrong before the introspection is accepted answers as
// unopened; later refusals and bus errors still count as an opened conversation, without data. A
// Conversation lives for one transaction, and the interface pointers found in it end with it.
constexpr std::string_view kSystemPrefix = "system:";
constexpr char kIntrospectable[] = "org.freedesktop.DBus.Introspectable";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
// Replies can be long (a whole introspection); the trace keeps a script
// text's worth of each.
constexpr size_t kTraceValueBytes = 255;

struct NodeInfoRelease {
  void operator()(GDBusNodeInfo* node) const { g_dbus_node_info_unref(node); }
};

std::string TraceText(std::string_view text) {
  // Cutting comes before quoting, so the limit counts the text's own bytes and not quotes or
  // escapes. A text of 300 bytes comes out as its first 255 at most, then " (300 bytes)".
  std::string_view cut = CutUtf8(text, kTraceValueBytes);
  std::string quoted = QuoteForTrace(cut);
  if (cut.size() < text.size()) {
    quoted += " (" + std::to_string(text.size()) + " bytes)";
  }
  return quoted;
}

// "a.b.Name" is the member Name of interface a.b; without a dot there is no
// interface.
void SplitMember(std::string_view text, std::string* interface,
                 std::string* member) {
  // Interface names contain dots themselves, so the last one divides: org.example.Editor.Title
  // gives org.example.Editor and Title.
  size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) {
    interface->clear();
    *member = std::string(text);
    return;
  }
  *interface = std::string(text.substr(0, dot));
  *member = std::string(text.substr(dot + 1));
}

enum class MemberKind { kMethod, kProperty };

bool HasMember(GDBusInterfaceInfo* info, const std::string& member,
               MemberKind kind) {
  return kind == MemberKind::kMethod
             ? g_dbus_interface_info_lookup_method(info, member.c_str()) !=
                   nullptr
             : g_dbus_interface_info_lookup_property(info, member.c_str()) !=
                   nullptr;
}

// The interface of the object that has `member`: the one named, or the only
// one with a member of that name.
GDBusInterfaceInfo* FindInterface(GDBusNodeInfo* node,
                                  const std::string& interface,
                                  const std::string& member, MemberKind kind,
                                  std::string* why) {
  const std::string what =
      kind == MemberKind::kMethod ? "no method " : "no property ";
  // A named interface is binding: if it lacks the member, the answer is null even when another
  // interface has it.
  if (!interface.empty()) {
    GDBusInterfaceInfo* info =
        g_dbus_node_info_lookup_interface(node, interface.c_str());
    if (info == nullptr) {
      *why = "no interface " + interface;
    } else if (!HasMember(info, member, kind)) {
      *why = what + interface + "." + member;
      info = nullptr;
    }
    return info;
  }
  std::vector<GDBusInterfaceInfo*> found;
  for (GDBusInterfaceInfo** info = node->interfaces; *info != nullptr; ++info) {
    if (HasMember(*info, member, kind)) found.push_back(*info);
  }
  // A bare name must fit exactly one interface. Picking the first of several would make the result
  // hang on the order of the introspection, so the candidates are listed in `why` instead.
  if (found.size() == 1) return found[0];
  if (found.empty()) {
    *why = what + member;
  } else {
    *why = member + " is in more than one interface:";
    for (GDBusInterfaceInfo* info : found)
      *why += std::string(" ") + info->name;
  }
  return nullptr;
}

std::string Quoted(std::string_view text) {
  return QuoteForTrace(text);
}

}  // namespace

// State of one transaction. `node` owns the interface descriptions that FindInterface returns, so
// it has to outlive their use.
struct BusChannel::Conversation {
  std::string destination;
  std::string path;
  std::unique_ptr<BusConnection> connection;
  std::unique_ptr<GDBusNodeInfo, NodeInfoRelease> node;
};

BusReply BusChannel::Send(Conversation& conversation, BusCall call) {
  // Address and time limit are filled in here; callers set interface, method and arguments. Open
  // must have made the connection.
  call.destination = conversation.destination;
  call.path = conversation.path;
  call.timeout_ms = timeout_ms_;
  return conversation.connection->Call(call);
}

std::string BusChannel::Outcome(const BusReply& reply) const {
  switch (reply.status) {
    case BusStatus::kReplied:
      return "reply " + TraceText(PrintTyped(reply.value.get()));
    case BusStatus::kError:
      return "error " + reply.error_name + " " + Quoted(reply.message);
    case BusStatus::kTimedOut:
      return "timed out after " + std::to_string(timeout_ms_) + " ms";
    case BusStatus::kInterrupted: return "broken off";
    case BusStatus::kFailed: return "failed " + Quoted(reply.message);
  }
  return "failed";
}

bool BusChannel::Open(std::string_view service, std::string_view topic,
                      Conversation* conversation, std::string* why) {
  BusKind bus = BusKind::kSession;
  // The prefix has to go before the name check, since a colon inside a bus name is not valid.
  if (StartsWithIgnoreCase(service, kSystemPrefix)) {
    bus = BusKind::kSystem;
    service.remove_prefix(kSystemPrefix.size());
  }
  conversation->destination = std::string(service);
  conversation->path = std::string(topic);
  if (!g_dbus_is_name(conversation->destination.c_str())) {
    *why = "not a bus name";
    return false;
  }
  if (!g_variant_is_object_path(conversation->path.c_str())) {
    *why = "not an object path";
    return false;
  }
  conversation->connection =
      transport_.Connect(bus, conversation->destination, why);
  if (!conversation->connection) return false;
  // Sending to the name starts its program when the bus knows how to.
  BusCall introspect;
  introspect.interface = kIntrospectable;
  introspect.method = "Introspect";
  BusReply reply = Send(*conversation, std::move(introspect));
  if (reply.status != BusStatus::kReplied) {
    *why = Outcome(reply);
    return false;
  }
  // g_variant_get requires its format to match the value's type, and the reply comes from another
  // program.
  if (!g_variant_is_of_type(reply.value.get(), G_VARIANT_TYPE("(s)"))) {
    *why = "the introspection is no text";
    return false;
  }
  const gchar* xml = nullptr;
  // The & in the format borrows the string: `xml` points into `reply`, which therefore has to live
  // until the parsing is done.
  g_variant_get(reply.value.get(), "(&s)", &xml);
  GError* error = nullptr;
  conversation->node.reset(g_dbus_node_info_new_for_xml(xml, &error));
  if (!conversation->node) {
    *why = "unreadable introspection: " + Quoted(error->message);
    g_error_free(error);
    return false;
  }
  // A node may list child nodes and no interfaces; such a path has no object to talk to. The check
  // also gives FindInterface an array it can walk.
  if (conversation->node->interfaces == nullptr ||
      conversation->node->interfaces[0] == nullptr) {
    *why = "no object at " + conversation->path;
    return false;
  }
  return true;
}

ChannelAnswer BusChannel::Execute(std::string_view service,
                                  std::string_view topic,
                                  std::string_view command) {
  std::string record = "exec " + Quoted(service) + " " + Quoted(topic) + " " +
                       Quoted(command) + " -> ";
  Conversation conversation;
  std::string why;
  if (!Open(service, topic, &conversation, &why)) {
    trace_.Record("dde", record + "no server: " + why);
    return {};
  }
  // "Goto 3 4" splits into "Goto" and " 3 4". Without a blank name_end is npos, substr takes the
  // whole command and the arguments are empty.
  size_t name_end = command.find_first_of(" \t");
  std::string interface, method;
  SplitMember(command.substr(0, name_end), &interface, &method);
  std::string_view arguments =
      name_end == std::string_view::npos ? "" : command.substr(name_end);
  GDBusInterfaceInfo* info = FindInterface(conversation.node.get(), interface,
                                           method, MemberKind::kMethod, &why);
  // Stays null both when no method was found and when the arguments do not convert; `why` then
  // holds the reason from whichever step failed.
  VariantRef values;
  if (info != nullptr) {
    std::vector<std::string> types;
    GDBusMethodInfo* method_info =
        g_dbus_interface_info_lookup_method(info, method.c_str());
    // A method without inputs may have a null in_args; the types are then empty, and
    // ParseArguments still has to yield a value for the call to go out.
    for (GDBusArgInfo** arg = method_info->in_args; arg && *arg; ++arg) {
      types.push_back((*arg)->signature);
    }
    values = ParseArguments(types, arguments, &why);
  }
  if (!values) {
    trace_.Record("dde", record + "not sent: " + why);
    return {true, std::nullopt};
  }
  BusCall call;
  call.interface = info->name;
  call.method = method;
  call.arguments = values;
  BusReply reply = Send(conversation, std::move(call));
  trace_.Record("dde", record + "call " + info->name + "." + method + " " +
                           PrintTyped(values.get()) + ": " + Outcome(reply));
  // The method's result goes to the trace alone; the answer says that the conversation opened, not
  // whether the call succeeded.
  return {true, std::nullopt};
}

ChannelAnswer BusChannel::Request(std::string_view service,
                                  std::string_view topic,
                                  std::string_view item) {
  std::string record = "peek " + Quoted(service) + " " + Quoted(topic) + " " +
                       Quoted(item) + " -> ";
  Conversation conversation;
  std::string why;
  if (!Open(service, topic, &conversation, &why)) {
    trace_.Record("dde", record + "no server: " + why);
    return {};
  }
  std::string interface, property;
  SplitMember(item, &interface, &property);
  GDBusInterfaceInfo* info =
      FindInterface(conversation.node.get(), interface, property,
                    MemberKind::kProperty, &why);
  if (info == nullptr) {
    trace_.Record("dde", record + "not sent: " + why);
    return {true, std::nullopt};
  }
  BusCall call;
  call.interface = kProperties;
  call.method = "Get";
  // This takes info->name and not `interface`, which is empty when the item was a bare property
  // name.
  call.arguments =
      VariantRef(g_variant_new("(ss)", info->name, property.c_str()));
  BusReply reply = Send(conversation, std::move(call));
  std::string what = "get " + std::string(info->name) + "." + property + ": ";
  // Get answers with a single variant. Another shape of reply is traced as it came and gives no
  // data; testing the status first keeps the type check to real replies.
  if (reply.status != BusStatus::kReplied ||
      !g_variant_is_of_type(reply.value.get(), G_VARIANT_TYPE("(v)"))) {
    trace_.Record("dde", record + what + Outcome(reply));
    return {true, std::nullopt};
  }
  VariantRef value(g_variant_get_child_value(reply.value.get(), 0));
  std::string text = ValueAsText(value.get());
  trace_.Record("dde", record + what + "reply " + TraceText(text));
  return {true, std::move(text)};
}

ChannelAnswer BusChannel::Poke(std::string_view service, std::string_view topic,
                               std::string_view item, std::string_view data) {
  std::string record = "poke " + Quoted(service) + " " + Quoted(topic) + " " +
                       Quoted(item) + " " + Quoted(data) + " -> ";
  Conversation conversation;
  std::string why;
  if (!Open(service, topic, &conversation, &why)) {
    trace_.Record("dde", record + "no server: " + why);
    return {};
  }
  std::string interface, property;
  SplitMember(item, &interface, &property);
  GDBusInterfaceInfo* info =
      FindInterface(conversation.node.get(), interface, property,
                    MemberKind::kProperty, &why);
  VariantRef value;
  if (info != nullptr) {
    GDBusPropertyInfo* property_info =
        g_dbus_interface_info_lookup_property(info, property.c_str());
    // The declared signature decides the conversion: "12" for a property of type u becomes uint32
    // 12, and "-1" is refused before anything is set.
    value = ParseValue(property_info->signature, data, &why);
  }
  if (!value) {
    trace_.Record("dde", record + "not sent: " + why);
    return {true, std::nullopt};
  }
  BusCall call;
  call.interface = kProperties;
  call.method = "Set";
  // The v in the format boxes the value as Set expects; `value` keeps its own reference and is
  // printed for the trace afterwards.
  call.arguments = VariantRef(
      g_variant_new("(ssv)", info->name, property.c_str(), value.get()));
  BusReply reply = Send(conversation, std::move(call));
  // A reply to Set carries nothing of use, so it is traced as "done"; the answer is the same after
  // a bus error.
  trace_.Record("dde",
                record + "set " + info->name + "." + property + " " +
                    PrintTyped(value.get()) + ": " +
                    (reply.status == BusStatus::kReplied ? std::string("done")
                                                         : Outcome(reply)));
  return {true, std::nullopt};
}

}  // namespace brisquel
