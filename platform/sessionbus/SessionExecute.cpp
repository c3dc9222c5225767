/*
 * Sends one text command to another program over D-Bus and turns whatever happens into an
 * ExecuteResult. SendExecute checks its arguments, opens a private connection, makes a blocking
 * call and closes the connection again, while ResultOf and Fail translate and release the GError.
 * ObjectPathForTopic prepares the object path beforehand and touches no bus.
 */
#include "sessionbus/SessionExecute.h"

#include <gio/gio.h>

#include <cstdlib>

namespace SessionBus {

namespace {

// Takes ownership of `failure`, which may be null; the error text is then set to empty, so no old
// message stays in it.
ExecuteResult Fail(GError* failure, ExecuteResult result, std::string* error) {
    if (error) *error = failure && failure->message ? failure->message : "";
    if (failure) g_error_free(failure);
    return result;
}

// Sorts by error code and not by message. A timeout can come from GIO's own waiting limit or as an
// error reply, so both domains are tested; an error that fits no group counts as a refusal.
ExecuteResult ResultOf(const GError* failure) {
    if (g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
        g_error_matches(failure, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
        g_error_matches(failure, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
        g_error_matches(failure, G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT))
        return ExecuteResult::kTimedOut;
    if (g_error_matches(failure, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(failure, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
        return ExecuteResult::kNoService;
    if (g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_CLOSED) ||
        g_error_matches(failure, G_DBUS_ERROR, G_DBUS_ERROR_DISCONNECTED))
        return ExecuteResult::kNoBus;
    return ExecuteResult::kRefused;
}

} // namespace

ExecuteResult SendExecute(const std::string& busName, const std::string& objectPath, const std::string& command,
                          int timeoutMilliseconds, std::string* error) {
    // Checked first because GLib treats malformed names and strings that are not UTF-8 as
    // programming errors, not as failures reported through GError. Passing the length also rejects
    // a command with a zero byte inside, which c_str() would cut short.
    if (!g_dbus_is_name(busName.c_str()) || !g_variant_is_object_path(objectPath.c_str()) ||
        !g_utf8_validate(command.data(), gssize(command.size()), nullptr))
        return Fail(nullptr, ExecuteResult::kBadName, error);
    // Only the bus the session names: none is ever started for the call.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) return Fail(nullptr, ExecuteResult::kNoBus, error);
    GError* failure = nullptr;
    // A connection of the call's own: no state of an earlier command reaches this one.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &failure);
    if (!connection) return Fail(failure, ExecuteResult::kNoBus, error);
    // The call consumes the floating variant made for the argument, so only the reply needs an
    // unref.
    GVariant* reply = g_dbus_connection_call_sync(connection, busName.c_str(), objectPath.c_str(), kExecuteInterface,
                                                  kExecuteMethod, g_variant_new("(s)", command.c_str()), nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, timeoutMilliseconds, nullptr,
                                                  &failure);
    ExecuteResult result = ExecuteResult::kDone;
    if (reply)
        g_variant_unref(reply);
    else
        result = ResultOf(failure);
    (void)g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return result == ExecuteResult::kDone ? result : Fail(failure, result, error);
}

std::string ObjectPathForTopic(const std::string& topic) {
    if (g_variant_is_object_path(topic.c_str())) return topic;
    std::string path;
    // For "a b/c" the parts are "a b" and "c", giving "/a_20b/c"; start then becomes 6, past the
    // size of 5, and the loop ends.
    for (size_t start = 0; start <= topic.size();) {
        size_t end = topic.find('/', start);
        if (end == std::string::npos) end = topic.size();
        // Empty parts are skipped, since an object path may not hold two slashes in a row or end
        // with one: "a//b/" gives "/a/b".
        if (end > start) {
            gchar* part = g_dbus_escape_object_path(topic.substr(start, end - start).c_str());
            path += "/";
            path += part;
            g_free(part);
        }
        start = end + 1;
    }
    return path.empty() ? "/" : path;
}

} // namespace SessionBus
