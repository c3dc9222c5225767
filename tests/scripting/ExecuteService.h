/*
 * Answers calls on a message bus from a connection filter, with no object registered, so a call to
 * whatever path is heard. The constructor connects, installs the filter and then requests the
 * name; a failed connection or request shows only as IsOwned() being false, so a test checks that
 * first. GDBus's thread appends to the list of calls while the test's thread reads it, and a mutex
 * guards both sides.
 */
#pragma once

#include "sessionbus/SessionExecute.h"

#include <gio/gio.h>

#include <mutex>
#include <string>
#include <vector>

// A program on the bus that owns a name and takes Execute calls: it keeps
// each (who sent it, to which object, what command) and answers as told.
// Calls are seen on GDBus's own thread, so the test's thread may wait in its
// call meanwhile.
class ExecuteService {
public:
    // With kNone the call is recorded but gets no reply, so the caller waits until its own
    // timeout.
    enum class Answer { kTake, kRefuse, kNone };

    ExecuteService(const std::string& address, const std::string& name, Answer answer) : mAnswer(answer) {
        mConnection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!mConnection) return;
        // The filter goes in before the name is requested, so that no call sent to the name can
        // arrive unheard.
        mFilter = g_dbus_connection_add_filter(mConnection, &ExecuteService::Filter, this, nullptr);
        GVariant* owned = g_dbus_connection_call_sync(
            mConnection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", name.c_str(), 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (owned) {
            guint32 reply = 0;
            g_variant_get(owned, "(u)", &reply);
            // Reply 1 means this connection is now the primary owner. A name already taken gives
            // 3, because flag 4 declines a place in the queue.
            mOwned = reply == 1;
            g_variant_unref(owned);
        }
    }
    ~ExecuteService() {
        if (!mConnection) return;
        g_dbus_connection_remove_filter(mConnection, mFilter);
        (void)g_dbus_connection_close_sync(mConnection, nullptr, nullptr);
        g_object_unref(mConnection);
    }
    ExecuteService(const ExecuteService&) = delete;
    ExecuteService& operator=(const ExecuteService&) = delete;

    bool IsOwned() const { return mOwned; }

    struct Heard {
        std::string sender, path, command;
    };
    std::vector<Heard> Calls() {
        std::lock_guard lock(mMutex);
        return mCalls;
    }

private:
    static GDBusMessage* Filter(GDBusConnection* connection, GDBusMessage* message, gboolean incoming,
                                gpointer data) {
        auto* self = static_cast<ExecuteService*>(data);
        if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL ||
            g_strcmp0(g_dbus_message_get_interface(message), SessionBus::kExecuteInterface) != 0)
            return message;
        const gchar* command = "";
        GVariant* body = g_dbus_message_get_body(message);
        // The &s format borrows the text from the message body, so it must be copied before the
        // message is released. Another body type leaves the command empty.
        if (body && g_variant_is_of_type(body, G_VARIANT_TYPE("(s)"))) g_variant_get(body, "(&s)", &command);
        {
            // Recorded before the reply goes out, so a caller that has its answer finds its call
            // in Calls().
            std::lock_guard lock(self->mMutex);
            self->mCalls.push_back({g_dbus_message_get_sender(message), g_dbus_message_get_path(message), command});
        }
        GDBusMessage* reply = nullptr;
        if (self->mAnswer == Answer::kTake)
            reply = g_dbus_message_new_method_reply(message);
        else if (self->mAnswer == Answer::kRefuse)
            reply = g_dbus_message_new_method_error(message, "org.orvel.Test.Refused", "not today");
        if (reply) {
            g_dbus_connection_send_message(connection, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
            g_object_unref(reply);
        }
        // A filter owns the message it is given: returning null consumes it, so the reference is
        // dropped here, after the reply was built from it.
        g_object_unref(message);
        return nullptr;
    }

    GDBusConnection* mConnection{nullptr};
    guint mFilter{0};
    bool mOwned{false};
    Answer mAnswer;
    std::mutex mMutex;
    std::vector<Heard> mCalls;
};
