/*
 * Connects the program to the session bus, exports objects there, calls other services, watches
 * for system sleep and opens addresses with the desktop's handler. Connect comes first for names,
 * calls and exports; the sleep watch has a system bus connection of its own and can run without
 * it. Incoming calls and signals are delivered when the idle dispatcher turns GLib's default main
 * context, so handlers run inside that turn. Both connections need this dispatcher, and whichever
 * is dropped last removes it. Values cross between the program's variant type and GVariant in one
 * pair of converters.
 */
#include "sessionbus/SessionBus.h"
#include "sessionbus/DesktopLaunch.h"

#include "win/WinHost.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace SessionBus {

namespace {

constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kBusInterface = "org.freedesktop.DBus";

// Null until Connect succeeds. It holds one reference, which Disconnect gives back.
GDBusConnection* sConnection = nullptr;

// State of the one sleep watch. The inhibitor is a file descriptor whose being open holds the
// sleep back; -1 means none is held.
struct SleepWatch {
    GDBusConnection* system{nullptr};
    guint subscription{0};
    int inhibitor{-1};
    std::function<void(int)> beforeSleep;
};
SleepWatch sSleep;

// One exported object. Its address is given to GLib as callback data for each registration, so it
// must stay put and outlive them; the owning pointer lets it move into the map without changing
// that address.
struct Exported {
    GDBusNodeInfo* node{nullptr};
    std::vector<guint> registrations;
    MethodHandler methods;
    PropertyGetter properties;
};
std::map<unsigned, std::unique_ptr<Exported>> sExported;
// Counted up before use, so the first number is 1 and 0 is left to mean failure. Disconnect does
// not reset it, so an old number does not come to name a new object after reconnecting.
unsigned sLastExported = 0;

// The result is a floating reference, which the container, call or reply that receives it takes
// over. A caller that drops it instead must sink it first.
GVariant* ToVariant(const Value& value) {
    struct Visitor {
        GVariant* operator()(bool v) const { return g_variant_new_boolean(v); }
        GVariant* operator()(int32_t v) const { return g_variant_new_int32(v); }
        GVariant* operator()(uint32_t v) const { return g_variant_new_uint32(v); }
        GVariant* operator()(double v) const { return g_variant_new_double(v); }
        // With an explicit length the check also refuses an embedded zero byte, so c_str() cannot
        // cut an accepted text short.
        GVariant* operator()(const std::string& v) const {
            // Only valid UTF-8 may travel; anything else goes as an empty text.
            return g_variant_new_string(g_utf8_validate(v.data(), v.size(), nullptr) ? v.c_str() : "");
        }
        GVariant* operator()(const std::vector<std::string>& v) const {
            GVariantBuilder builder;
            // The array type is named up front, because an empty list has no element to infer it
            // from.
            g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
            for (const std::string& s : v)
                g_variant_builder_add_value(&builder, (*this)(s));
            return g_variant_builder_end(&builder);
        }
        GVariant* operator()(const ObjectPath& v) const {
            // GLib demands a well-formed path here; a malformed one is replaced by the root path.
            return g_variant_new_object_path(g_variant_is_object_path(v.path.c_str()) ? v.path.c_str() : "/");
        }
        GVariant* operator()(const std::vector<ObjectPath>& v) const {
            GVariantBuilder builder;
            g_variant_builder_init(&builder, G_VARIANT_TYPE("ao"));
            for (const ObjectPath& p : v)
                g_variant_builder_add_value(&builder, (*this)(p));
            return g_variant_builder_end(&builder);
        }
    };
    return std::visit(Visitor{}, value);
}

// Keeps the order of the values; an empty list gives the empty tuple "()", which a method without
// arguments expects.
GVariant* ToTuple(const std::vector<Value>& values) {
    std::vector<GVariant*> children;
    for (const Value& v : values)
        children.push_back(ToVariant(v));
    return g_variant_new_tuple(children.data(), children.size());
}

// The values the program understands; a value of another type is left out of
// the call, which the receiver's own argument check then refuses.
std::optional<Value> FromVariant(GVariant* v) {
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN)) return Value{bool(g_variant_get_boolean(v))};
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT32)) return Value{int32_t(g_variant_get_int32(v))};
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) return Value{uint32_t(g_variant_get_uint32(v))};
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) return Value{g_variant_get_double(v)};
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)) return Value{std::string(g_variant_get_string(v, nullptr))};
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_OBJECT_PATH))
        return Value{ObjectPath{g_variant_get_string(v, nullptr)}};
    if (g_variant_is_of_type(v, G_VARIANT_TYPE("as"))) {
        std::vector<std::string> list;
        GVariantIter iter;
        g_variant_iter_init(&iter, v);
        const gchar* s = nullptr;
        // "&s" lends a pointer into the variant instead of copying, so there is nothing to free,
        // but the text must be copied into the list while the variant lives.
        while (g_variant_iter_next(&iter, "&s", &s))
            list.emplace_back(s);
        return Value{list};
    }
    if (g_variant_is_of_type(v, G_VARIANT_TYPE("ao"))) {
        std::vector<ObjectPath> list;
        GVariantIter iter;
        g_variant_iter_init(&iter, v);
        const gchar* s = nullptr;
        while (g_variant_iter_next(&iter, "&o", &s))
            list.push_back(ObjectPath{s});
        return Value{list};
    }
    return std::nullopt;
}

// Unpacks arguments or a reply. Values that FromVariant does not know are skipped and the later
// ones move up: a tuple of int32, byte and string gives two values, the string at index 1. A null
// or non-container variant gives an empty list.
std::vector<Value> FromTuple(GVariant* tuple) {
    std::vector<Value> values;
    if (!tuple || !g_variant_is_container(tuple)) return values;
    const gsize n = g_variant_n_children(tuple);
    for (gsize i = 0; i < n; ++i) {
        GVariant* child = g_variant_get_child_value(tuple, i);
        if (std::optional<Value> value = FromVariant(child)) values.push_back(std::move(*value));
        // g_variant_get_child_value returns a reference of its own, which has to be released even
        // when the value was skipped.
        g_variant_unref(child);
    }
    return values;
}

// The caller's user, asked of the bus itself (it read the peer's credentials
// from the socket when the caller connected); none when the bus cannot say.
std::optional<uint32_t> CallerUser(GDBusConnection* connection, const gchar* sender) {
    // The sender can be null when a message did not come through a bus, and then there is nobody
    // to ask about.
    if (!sender) return std::nullopt;
    GError* error = nullptr;
    // Blocks until the bus answers or the default timeout (-1) runs out.
    GVariant* reply = g_dbus_connection_call_sync(connection, kBusName, kBusPath, kBusInterface,
                                                  "GetConnectionUnixUser", g_variant_new("(s)", sender),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        return std::nullopt;
    }
    guint32 uid = 0;
    g_variant_get(reply, "(u)", &uid);
    g_variant_unref(reply);
    return uid;
}

// Compares the caller's user with the real user of this process. An unknown user counts as a
// foreign one, so a failed lookup refuses the call.
bool IsOwnUser(GDBusConnection* connection, const gchar* sender) {
    const std::optional<uint32_t> uid = CallerUser(connection, sender);
    return uid && *uid == static_cast<uint32_t>(getuid());
}

// Serves method calls on exported objects: checks the caller, unpacks the arguments, runs the
// handler and checks its answer. Each path out must answer the invocation exactly once, because
// the answering functions consume it and the caller waits for a reply.
void OnMethodCall(GDBusConnection* connection, const gchar* sender, const gchar* objectPath,
                  const gchar* interfaceName, const gchar* member, GVariant* parameters,
                  GDBusMethodInvocation* invocation, gpointer data) {
    auto* exported = static_cast<Exported*>(data);
    if (!IsOwnUser(connection, sender)) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                   "only the session's own user may call the program");
        return;
    }
    Call call{objectPath, interfaceName, member, FromTuple(parameters)};
    // A handler may take its own object off the bus (a document that closes):
    // it runs from a copy, and the object's record is not touched after it.
    const MethodHandler handler = exported->methods;
    // An object exported without a method handler answers every call as an unknown method.
    Reply reply = handler ? handler(call)
                                    : Reply::Failure("org.freedesktop.DBus.Error.UnknownMethod", member);
    if (reply.IsError()) {
        // GLib needs a well-formed error name, so a handler's malformed one is replaced by the
        // general failure while its message is kept.
        const std::string name = g_dbus_is_error_name(reply.errorName.c_str()) ? reply.errorName
                                                                                  : "org.freedesktop.DBus.Error.Failed";
        g_dbus_method_invocation_return_dbus_error(invocation, name.c_str(), reply.errorMessage.c_str());
        return;
    }
    // The reply's values must have the types the interface declares for the
    // method's out arguments; a mismatch is the program's fault and is answered
    // as a failure rather than sent.
    GVariant* tuple = ToTuple(reply.values);
    const GDBusMethodInfo* info = g_dbus_method_invocation_get_method_info(invocation);
    // Joins the declared out types into a tuple type: arguments "s" and "u" give "(su)", and a
    // method with none gives "()", which an empty reply matches.
    std::string signature = "(";
    for (GDBusArgInfo** arg = info && info->out_args ? info->out_args : nullptr; arg && *arg; ++arg)
        signature += (*arg)->signature;
    signature += ")";
    if (!g_variant_is_of_type(tuple, G_VARIANT_TYPE(signature.c_str()))) {
        // The tuple is still floating and nobody has taken it, so it is sunk and then released to
        // free it.
        g_variant_unref(g_variant_ref_sink(tuple));
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                   "the answer did not have the declared types");
        return;
    }
    // Takes over the floating tuple along with the invocation.
    g_dbus_method_invocation_return_value(invocation, tuple);
}

// Answers property reads, with the same user check as method calls. GLib expects either a value or
// a null with the error set, so both refusals fill in the error.
GVariant* OnGetProperty(GDBusConnection* connection, const gchar* sender, const gchar* objectPath,
                        const gchar* interfaceName, const gchar* property, GError** error, gpointer data) {
    auto* exported = static_cast<Exported*>(data);
    if (!IsOwnUser(connection, sender)) {
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED, "only the session's own user may ask");
        return nullptr;
    }
    std::optional<Value> value;
    if (exported->properties) value = exported->properties(objectPath, interfaceName, property);
    // A missing getter and a getter that knows no such property end alike, as an unknown property.
    if (!value) {
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
        return nullptr;
    }
    return ToVariant(*value);
}

// Shared by all registrations; the callback data tells the objects apart. There is no setter, so
// properties are not written through it.
const GDBusInterfaceVTable kVTable = {OnMethodCall, OnGetProperty, nullptr, {nullptr}};

// Runs whatever is ready in the default context without waiting, and tells whether anything ran.
// This is where OnMethodCall, OnGetProperty and OnPrepareForSleep get their turn.
bool DispatchPending() {
    bool handled = false;
    while (g_main_context_iteration(nullptr, FALSE))
        handled = true;
    return handled;
}

} // namespace

bool Connect(std::string& error) {
    // A second call keeps the existing connection and leaves the error text alone.
    if (sConnection) return true;
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) {
        error = "no session bus is named (DBUS_SESSION_BUS_ADDRESS)";
        return false;
    }
    GError* failure = nullptr;
    // Opens a private connection rather than GLib's shared one, so that Disconnect may close it
    // without cutting off other users in the process. The message bus flag makes GLib register
    // with the bus, which gives the connection its unique name.
    sConnection = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &failure);
    if (!sConnection) {
        error = failure ? failure->message : "the session bus cannot be reached";
        g_clear_error(&failure);
        return false;
    }
    // A bus that goes away ends the program's use of it, never the program.
    g_dbus_connection_set_exit_on_close(sConnection, FALSE);
    // Without this, calls to exported objects would sit in the main context undelivered.
    Win::SetIdleDispatcher(DispatchPending);
    return true;
}

bool IsConnected() {
    // The pointer stays set after the bus has gone away, so the connection's own state has to be
    // asked as well.
    return sConnection && !g_dbus_connection_is_closed(sConnection);
}

// Takes everything off the bus and closes the connection; does nothing when there is none.
// Registrations go before the records they point to, and both go before the connection.
void Disconnect() {
    if (!sConnection) return;
    for (auto& [id, exported] : sExported) {
        for (guint r : exported->registrations)
            g_dbus_connection_unregister_object(sConnection, r);
        g_dbus_node_info_unref(exported->node);
    }
    sExported.clear();
    // A running sleep watch still needs the dispatcher, so it is then left in place;
    // StopWatchingSleep removes it later.
    if (!sSleep.system) Win::SetIdleDispatcher(nullptr);
    g_dbus_connection_close_sync(sConnection, nullptr, nullptr);
    g_object_unref(sConnection);
    sConnection = nullptr;
    // What the closing queued is dropped with the connection.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// Claims a well-known name and waits for the bus to answer. Unique names such as ":1.5" are
// refused beforehand, since the bus hands those out itself.
NameRequest RequestName(const std::string& name) {
    if (!IsConnected() || !g_dbus_is_name(name.c_str()) || g_dbus_is_unique_name(name.c_str()))
        return NameRequest::kFailed;
    // Without this flag the bus would put the program in line for a taken name, and it could
    // become the owner later without having asked again.
    constexpr guint32 kDoNotQueue = 4;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(sConnection, kBusName, kBusPath, kBusInterface, "RequestName",
                                                  g_variant_new("(su)", name.c_str(), kDoNotQueue),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        return NameRequest::kFailed;
    }
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    constexpr guint32 kPrimaryOwner = 1, kExists = 3, kAlreadyOwner = 4;
    // Already owning the name counts as success, so asking twice does no harm.
    if (result == kPrimaryOwner || result == kAlreadyOwner) return NameRequest::kOwned;
    return result == kExists ? NameRequest::kOwnedElsewhere : NameRequest::kFailed;
}

// False covers both a free name and a question that could not be asked or answered, so it does not
// prove that the name is free.
bool HasOwner(const std::string& name) {
    if (!IsConnected() || !g_dbus_is_name(name.c_str())) return false;
    GVariant* reply = g_dbus_connection_call_sync(sConnection, kBusName, kBusPath, kBusInterface, "NameHasOwner",
                                                  g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

// Calls a method of another service and blocks until the reply, an error or the timeout. Failures,
// local or remote, come back as a Reply with an error name, so callers check one thing.
Reply CallMethod(const std::string& busName, const std::string& objectPath, const std::string& interfaceName,
                 const std::string& member, const std::vector<Value>& args, int timeoutMs) {
    if (!IsConnected()) return Reply::Failure("org.freedesktop.DBus.Error.Disconnected", "no session bus");
    // GLib treats malformed names as a programming error and would return null without setting an
    // error, so they are turned away here, before the argument tuple is built.
    if (!g_dbus_is_name(busName.c_str()) || !g_variant_is_object_path(objectPath.c_str()) ||
        !g_dbus_is_interface_name(interfaceName.c_str()) || !g_dbus_is_member_name(member.c_str()))
        return Reply::Failure("org.freedesktop.DBus.Error.InvalidArgs", "not a valid address on the bus");
    GError* error = nullptr;
    // The call takes over the floating tuple. No reply type is demanded, so any answer is accepted
    // and FromTuple keeps the values it knows. The no-auto-start flag means a service that is not
    // running gives an error instead of being started.
    GVariant* reply =
        g_dbus_connection_call_sync(sConnection, busName.c_str(), objectPath.c_str(), interfaceName.c_str(),
                                    member.c_str(), ToTuple(args), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                    timeoutMs, nullptr, &error);
    if (!reply) {
        Reply failure;
        // Must be read before the strip below, which removes the remote name from the message. It
        // is null for local failures such as a timeout, and those get the general name.
        gchar* remote = error ? g_dbus_error_get_remote_error(error) : nullptr;
        failure.errorName = remote ? remote : "org.freedesktop.DBus.Error.Failed";
        if (error) {
            g_dbus_error_strip_remote_error(error);
            failure.errorMessage = error->message;
        }
        g_free(remote);
        g_clear_error(&error);
        return failure;
    }
    Reply answer;
    answer.values = FromTuple(reply);
    g_variant_unref(reply);
    return answer;
}

// Registers the listed interfaces of an object, all or none, and returns a number for
// UnexportObject, or 0 on failure. The XML must describe each listed interface.
unsigned ExportObject(const std::string& objectPath, const std::string& introspectionXml,
                      const std::vector<std::string>& interfaces, MethodHandler methods, PropertyGetter properties) {
    if (!IsConnected() || !g_variant_is_object_path(objectPath.c_str())) return 0;
    GError* error = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspectionXml.c_str(), &error);
    if (!node) {
        g_clear_error(&error);
        return 0;
    }
    // Built before registering, because its address goes to GLib with the first registration.
    auto exported = std::make_unique<Exported>();
    exported->node = node;
    exported->methods = std::move(methods);
    exported->properties = std::move(properties);
    for (const std::string& name : interfaces) {
        GDBusInterfaceInfo* iface = g_dbus_node_info_lookup_interface(node, name.c_str());
        const guint id = iface ? g_dbus_connection_register_object(sConnection, objectPath.c_str(), iface,
                                                                   &kVTable, exported.get(), nullptr, &error)
                               : 0;
        if (id == 0) {
            g_clear_error(&error);
            // Undoes the earlier interfaces: when the first of two registers and the second is not
            // in the XML, the first is taken off again before the record is freed.
            for (guint r : exported->registrations)
                g_dbus_connection_unregister_object(sConnection, r);
            g_dbus_node_info_unref(node);
            return 0;
        }
        exported->registrations.push_back(id);
    }
    const unsigned id = ++sLastExported;
    sExported[id] = std::move(exported);
    return id;
}

// Takes one object off the bus; an unknown number, 0 included, is ignored. A method handler may
// call this for its own object, as OnMethodCall does not use the record after the handler starts.
void UnexportObject(unsigned id) {
    auto it = sExported.find(id);
    if (it == sExported.end()) return;
    if (sConnection)
        for (guint r : it->second->registrations)
            g_dbus_connection_unregister_object(sConnection, r);
    // The registrations are gone by now, so the description and then the record can be released.
    g_dbus_node_info_unref(it->second->node);
    sExported.erase(it);
}

namespace {


// Asks logind for a delay lock on sleep and stores its descriptor in the watch. Sleep then waits
// until the descriptor is closed or logind's time limit passes. Needs the system connection to be
// open.
bool TakeInhibitor(std::string& error) {
    GUnixFDList* fds = nullptr;
    GError* failure = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        sSleep.system, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
        "Inhibit",
        g_variant_new("(ssss)", "sleep", "Orvel", "Files shared or on the network are closed before sleep",
                      "delay"),
        G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &fds, nullptr, &failure);
    if (!reply) {
        error = failure ? failure->message : "logind did not answer";
        g_clear_error(&failure);
        return false;
    }
    gint32 index = -1;
    g_variant_get(reply, "(h)", &index);
    g_variant_unref(reply);
    // The reply holds an index into the descriptor list that came with it, not a descriptor. The
    // list gives out a duplicate, so the list can be released while the lock stays held.
    sSleep.inhibitor = fds ? g_unix_fd_list_get(fds, index, nullptr) : -1;
    if (fds) g_object_unref(fds);
    return sSleep.inhibitor >= 0;
}

// How long logind waits for a delay inhibitor before the machine sleeps, in
// whole seconds; its own default when it cannot say.
int InhibitDelaySeconds() {
    constexpr int kLogindDefault = 5;
    GError* failure = nullptr;
    // Waits at most two seconds, since OnPrepareForSleep asks this while the delay is already
    // running.
    GVariant* reply = g_dbus_connection_call_sync(
        sSleep.system, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.freedesktop.login1.Manager", "InhibitDelayMaxUSec"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &failure);
    if (!reply) {
        g_clear_error(&failure);
        return kLogindDefault;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    int seconds = kLogindDefault;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT64)) {
        const guint64 microseconds = g_variant_get_uint64(value);
        // A day is more than anyone waits; logind's "infinity" is not a number of seconds.
        seconds = static_cast<int>(std::min<guint64>(microseconds / 1000000, 24 * 60 * 60));
    }
    g_variant_unref(value);
    g_variant_unref(reply);
    return seconds;
}

// Hears logind's signal twice per sleep: with true just before it and with false after waking.
void OnPrepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer) {
    gboolean going = FALSE;
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    g_variant_get(parameters, "(b)", &going);
    if (going) {
        // The callback must finish before the descriptor is closed, because closing it tells
        // logind that the program is ready and the machine may sleep.
        if (sSleep.beforeSleep) sSleep.beforeSleep(InhibitDelaySeconds());
        if (sSleep.inhibitor >= 0) close(sSleep.inhibitor);
        sSleep.inhibitor = -1;
        return;
    }
    std::string ignored;
    // The lock was given up for the last sleep, so the next one needs a new lock. If that fails
    // the watch goes on without one, and the callback may then have no time to finish.
    if (sSleep.inhibitor < 0) (void)TakeInhibitor(ignored);
}

} // namespace

// Starts the watch, replacing a running one. The callback gets the number of seconds logind allows
// before sleep. On failure nothing is left open and the error says why.
bool WatchSleep(std::function<void(int)> beforeSleep, std::string& error) {
    StopWatchingSleep();
    // A connection of the watch's own, not the process's shared one: stopping
    // closes it, and a later watch meets the system bus named then.
    GError* failure = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &failure);
    if (address)
        sSleep.system = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &failure);
    // g_free accepts null, so a failed address lookup passes through here and is reported below.
    g_free(address);
    if (!sSleep.system) {
        error = failure ? failure->message : "no system bus";
        g_clear_error(&failure);
        return false;
    }
    g_dbus_connection_set_exit_on_close(sSleep.system, FALSE);
    // Without the lock the callback would have no promised time to work in, so failing to get it
    // fails the whole watch.
    if (!TakeInhibitor(error)) {
        StopWatchingSleep();
        return false;
    }
    // Set only now, since StopWatchingSleep resets the whole record, and before the subscription,
    // so the first signal finds it.
    sSleep.beforeSleep = std::move(beforeSleep);
    Win::SetIdleDispatcher(DispatchPending);
    sSleep.subscription = g_dbus_connection_signal_subscribe(
        sSleep.system, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
        "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnPrepareForSleep, nullptr, nullptr);
    return true;
}

// Ends the watch in whatever state it is, also half started or not at all: each resource is tested
// before it is released. Closing the descriptor lets a waiting sleep go ahead.
void StopWatchingSleep() {
    if (sSleep.system && sSleep.subscription) g_dbus_connection_signal_unsubscribe(sSleep.system, sSleep.subscription);
    if (sSleep.inhibitor >= 0) close(sSleep.inhibitor);
    if (sSleep.system) {
        g_dbus_connection_close_sync(sSleep.system, nullptr, nullptr);
        g_object_unref(sSleep.system);
    }
    // Back to the empty state, with -1 for the descriptor, so a second call does not close
    // anything twice.
    sSleep = SleepWatch{};
    // The dispatcher stays while the session bus connection still needs it, the counterpart of the
    // test in Disconnect.
    if (!sConnection) Win::SetIdleDispatcher(nullptr);
}

// Accepts well-known names such as "org.example.App" and refuses unique ones such as ":1.5", the
// same rule RequestName applies.
bool IsValidBusName(const std::string& name) {
    return g_dbus_is_name(name.c_str()) && !g_dbus_is_unique_name(name.c_str());
}

bool IsValidObjectPath(const std::string& path) {
    return g_variant_is_object_path(path.c_str());
}

bool LaunchDefaultForURI(const std::string& uri, std::string* error) {
    GError* failure = nullptr;
    // Makes no check of the scheme itself; for addresses from records, OpenURLSafely does that
    // first.
    const gboolean launched = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &failure);
    if (failure) {
        // The caller's text is written only on failure, and a null pointer means the caller does
        // not want it.
        if (error) *error = failure->message ? failure->message : "";
        g_error_free(failure);
    }
    return launched != FALSE;
}

bool IsOpenableURL(const Quarn::unistring& url) {
    const size_t colon = url.find(u':');
    // An address without a colon, or with nothing before it, has no scheme to judge.
    if (colon == Quarn::unistring::npos || colon == 0) return false;
    // Control characters and blanks have no place in an address handed on.
    if (std::ranges::any_of(url, [](char16_t c) { return c <= 0x20 || c == 0x7F; })) return false;
    Quarn::unistring scheme = url.substr(0, colon);
    for (char16_t& c : scheme)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto" || scheme == u"file";
}

// A refused address returns false without a message; one that passed the test but found no handler
// is also reported on stderr.
bool OpenURLSafely(const Quarn::unistring& url) {
    if (!IsOpenableURL(url)) return false;
    std::string error;
    if (LaunchDefaultForURI(url.ToUTF8(), &error)) return true;
    std::fprintf(stderr, "orvel: %s was not opened: %s\n", url.ToUTF8().c_str(), error.c_str());
    return false;
}

} // namespace SessionBus
