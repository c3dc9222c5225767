// Commands sent to another program on the session bus, as Send DDE Execute
// sends them. Each test runs a bus of its own and, on it, a small service.
#include "DocWindowFixture.h"
#include "PrivateSessionBus.h"

#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "ovengine/ScriptStep.h"
#include "scripting/DDEExecute.h"
#include "scripting/ScriptRuntime.h"
#include "sessionbus/SessionExecute.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Quarn::unistring;

// A program on the bus that owns a name and takes Execute calls: it keeps
// each (who sent it, to which object, what command) and answers as told.
// Calls are seen on GDBus's own thread, so the test's thread may wait in its
// call meanwhile.
class ExecuteService {
public:
    enum class Answer { kTake, kRefuse, kNone };

    ExecuteService(const std::string& address, const std::string& name, Answer answer) : mAnswer(answer) {
        mConnection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!mConnection) return;
        mFilter = g_dbus_connection_add_filter(mConnection, &ExecuteService::Filter, this, nullptr);
        GVariant* owned = g_dbus_connection_call_sync(
            mConnection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", name.c_str(), 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (owned) {
            guint32 reply = 0;
            g_variant_get(owned, "(u)", &reply);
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
        if (body && g_variant_is_of_type(body, G_VARIANT_TYPE("(s)"))) g_variant_get(body, "(&s)", &command);
        {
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

constexpr const char* kTool = "org.orvel.Test.Tool";

class SendExecuteTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        // The program started without a bus; this one is for the commands only.
        bus = std::make_unique<PrivateSessionBus>();
        ASSERT_TRUE(bus->IsRunning());
    }
    void TearDown() override {
        bus.reset();
        DocWindowFixture::TearDown();
    }
    std::unique_ptr<ExecuteService> Service(ExecuteService::Answer answer, const char* name = kTool) {
        auto service = std::make_unique<ExecuteService>(bus->GetAddress(), name, answer);
        EXPECT_TRUE(service->IsOwned());
        return service;
    }

    std::unique_ptr<PrivateSessionBus> bus;
};

TEST_F(SendExecuteTest, EachCommandArrivesOnceOverAConnectionOfItsOwn) {
    const auto tool = Service(ExecuteService::Answer::kTake);
    EXPECT_EQ(SendDDEExecute(u"org.orvel.Test.Tool", u"System", {}, u"open \"a b\"; $(id)"), 0);
    EXPECT_EQ(SendDDEExecute(u"org.orvel.Test.Tool", {},
                             Quarn::UniversalPath::FromPlatform(std::string("/tmp/My File.txt")), u"Grüße"),
              0);
    const std::vector<ExecuteService::Heard> calls = tool->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].path, "/System");
    EXPECT_EQ(calls[0].command, "open \"a b\"; $(id)");
    EXPECT_EQ(calls[1].path, "/tmp/My_20File_2etxt");
    EXPECT_EQ(calls[1].command, "Grüße");
    EXPECT_NE(calls[0].sender, calls[1].sender);
}

TEST_F(SendExecuteTest, WhatWentWrongIsTheAnswer) {
    const auto refusing = Service(ExecuteService::Answer::kRefuse, "org.orvel.Test.Refusing");
    const auto silent = Service(ExecuteService::Answer::kNone, "org.orvel.Test.Silent");
    struct Case {
        const char16_t* service;
        int32_t answer;
    };
    const Case cases[] = {
        {u"org.orvel.Test.Nobody", kExecuteNoConversation},
        {u"org.orvel.Test.Refusing", kExecuteNotProcessed},
        {u"org.orvel.Test.Silent", kExecuteTimedOut},
        {u"not a bus name", kExecuteBadName},
        {u"", kExecuteBadName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendDDEExecute(c.service, u"System", {}, u"go", 300), c.answer) << unistring(c.service).ToUTF8();
    EXPECT_EQ(refusing->Calls().size(), 1u);
    EXPECT_EQ(silent->Calls().size(), 1u);

    // Without a bus nothing is started to carry the command.
    const std::string address = bus->GetAddress();
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(SendDDEExecute(u"org.orvel.Test.Refusing", u"System", {}, u"go"), kExecuteNoBus);
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

TEST(SessionExecute, ATopicBecomesAnObjectPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"/org/orvel/Tool", "/org/orvel/Tool"}, {"System", "/System"},     {"/home/a/My File.txt", "/home/a/My_20File_2etxt"},
        {"a//b/", "/a/b"},                      {"", "/"},                 {"//", "/"},
        {"/x-y/ü", "/x_2dy/_c3_bc"},
    };
    for (const auto& [topic, path] : cases)
        EXPECT_EQ(SessionBus::ObjectPathForTopic(topic), path) << topic;
}

TEST_F(SendExecuteTest, TheStepSendsItsCalculationsAndFailsWith3) {
    const auto tool = Service(ExecuteService::Answer::kTake);
    Quarn::OVFileUser& file = window->GetFileUser();
    struct Case {
        const char16_t* service;
        int32_t error;
    };
    int n = 0;
    for (const Case c : {Case{u"\"org.orvel.Test.Tool\"", 0}, Case{u"\"org.orvel.Test.Nobody\"", 3}}) {
        Quarn::OVScript::Step step;
        step.step = Quarn::ScriptStep(64);
        step.step.SetStepValue(1);
        step.text = c.service;
        step.options.calcs = {u"\"Sheet\"", u"\"Call \" & First Name"};
        Quarn::OVScript script(file.GetScriptCatalog());
        ASSERT_FALSE(script.Create(u"Notify " + unistring::FromUTF8(std::to_string(++n))).IsError());
        script.AddStep(step.step, step.text, step.options);
        ASSERT_FALSE(script.Commit().IsError());
        runtime->SetCaptureErrors(true);
        EXPECT_FALSE(runtime->CallScript(window, file, script.GetKey(), Quarn::DBData()).IsError());
        EXPECT_EQ(runtime->GetLastError(), c.error);
    }
    const std::vector<ExecuteService::Heard> calls = tool->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, "/Sheet");
    EXPECT_EQ(calls[0].command, "Call Ada");
}

} // namespace
