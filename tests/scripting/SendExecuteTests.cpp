// Commands sent to another program on the session bus, as Send DDE Execute
// sends them. Each test runs a bus of its own and, on it, a small service.
#include "DocWindowFixture.h"
#include "ExecuteService.h"
#include "PrivateSessionBus.h"

#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "ovengine/ScriptStep.h"
#include "scripting/DDEExecute.h"
#include "scripting/ScriptRuntime.h"
#include "sessionbus/SessionExecute.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Quarn::unistring;

constexpr const char* kTool = "org.orvel.Test.Tool";

class SendExecuteTest : public DocWindowFixture {
protected:
    // A fatal assertion inside the base SetUp returns from that function alone, so the check here
    // keeps the bus from being started on a half-built fixture.
    void SetUp() override {
        DocWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        // The program started without a bus; this one is for the commands only.
        bus = std::make_unique<PrivateSessionBus>();
        ASSERT_TRUE(bus->IsRunning());
    }
    // The services are locals of the test bodies and are gone by now, so the bus outlives its
    // clients. It is stopped before the base fixture is taken down.
    void TearDown() override {
        bus.reset();
        DocWindowFixture::TearDown();
    }
    // Puts a service on the test's bus under the given name, kTool by default. Its ownership is
    // checked with EXPECT because a fatal assertion cannot stand in a function that returns a
    // value. The caller owns the service and keeps it alive for as long as it should answer.
    std::unique_ptr<ExecuteService> Service(ExecuteService::Answer answer, const char* name = kTool) {
        auto service = std::make_unique<ExecuteService>(bus->GetAddress(), name, answer);
        EXPECT_TRUE(service->IsOwned());
        return service;
    }

    std::unique_ptr<PrivateSessionBus> bus;
};

// The first command goes to a topic, the second to a file path with the topic left empty. Quotes,
// a semicolon and $(id) must arrive character for character, and non-ASCII text as UTF-8.
TEST_F(SendExecuteTest, EachCommandArrivesOnceOverAConnectionOfItsOwn) {
    const auto tool = Service(ExecuteService::Answer::kTake);
    EXPECT_EQ(SendDDEExecute(u"org.orvel.Test.Tool", u"System", {}, u"open \"a b\"; $(id)"), 0);
    EXPECT_EQ(SendDDEExecute(u"org.orvel.Test.Tool", {},
                             Quarn::UniversalPath::FromPlatform(std::string("/tmp/My File.txt")), u"Grüße"),
              0);
    const std::vector<ExecuteService::Heard> calls = tool->Calls();
    // Fatal, since the lines below index both entries.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].path, "/System");
    EXPECT_EQ(calls[0].command, "open \"a b\"; $(id)");
    // A D-Bus path element may hold only letters, digits and underscores, so the space (0x20)
    // becomes _20 and the dot (0x2e) becomes _2e, while the slashes stay as separators.
    EXPECT_EQ(calls[1].path, "/tmp/My_20File_2etxt");
    EXPECT_EQ(calls[1].command, "Grüße");
    // The bus gives each connection a unique name, so two different senders mean that the two
    // commands did not share a connection.
    EXPECT_NE(calls[0].sender, calls[1].sender);
}

TEST_F(SendExecuteTest, WhatWentWrongIsTheAnswer) {
    const auto refusing = Service(ExecuteService::Answer::kRefuse, "org.orvel.Test.Refusing");
    const auto silent = Service(ExecuteService::Answer::kNone, "org.orvel.Test.Silent");
    struct Case {
        const char16_t* service;
        int32_t answer;
    };
    // The first three rows have well-formed names and differ in what happens on the bus: no owner,
    // a refusal, no reply. The last two are turned down for the name itself.
    const Case cases[] = {
        {u"org.orvel.Test.Nobody", kExecuteNoConversation},
        {u"org.orvel.Test.Refusing", kExecuteNotProcessed},
        {u"org.orvel.Test.Silent", kExecuteTimedOut},
        {u"not a bus name", kExecuteBadName},
        {u"", kExecuteBadName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendDDEExecute(c.service, u"System", {}, u"go", 300), c.answer) << unistring(c.service).ToUTF8();
    // The command did reach both services, once each, so a refusal or a missing reply does not
    // lead to a second attempt.
    EXPECT_EQ(refusing->Calls().size(), 1u);
    EXPECT_EQ(silent->Calls().size(), 1u);

    // Without a bus nothing is started to carry the command.
    const std::string address = bus->GetAddress();
    // The refusing service is still running here, so kExecuteNoBus can come only from the missing
    // address. The address was copied first so that it can be put back for whatever runs
    // afterwards.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(SendDDEExecute(u"org.orvel.Test.Refusing", u"System", {}, u"go"), kExecuteNoBus);
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

TEST(SessionExecute, ATopicBecomesAnObjectPath) {
    // Besides the escapes, the rows cover the slashes: doubled and trailing ones are dropped, a
    // missing leading one is added, and an empty topic becomes the root path. Escaping works on
    // UTF-8 bytes, so the one letter ü gives _c3_bc.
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
    // The service name is itself a calculation, hence the quotes inside the literal. The same step
    // runs once against a name with an owner and once against one without.
    for (const Case c : {Case{u"\"org.orvel.Test.Tool\"", 0}, Case{u"\"org.orvel.Test.Nobody\"", 3}}) {
        Quarn::OVScript::Step step;
        step.step = Quarn::ScriptStep(64);
        step.step.SetStepValue(1);
        step.text = c.service;
        // The first calculation becomes the topic and the second the command; First Name is read
        // from the current record, which gives "Call Ada".
        step.options.calcs = {u"\"Sheet\"", u"\"Call \" & First Name"};
        Quarn::OVScript script(file.GetScriptCatalog());
        ASSERT_FALSE(script.Create(u"Notify " + unistring::FromUTF8(std::to_string(++n))).IsError());
        script.AddStep(step.step, step.text, step.options);
        ASSERT_FALSE(script.Commit().IsError());
        runtime->SetCaptureErrors(true);
        // The failure of the step is not an error of the script call. CallScript succeeds both
        // times, and the step's result has to be read from GetLastError.
        EXPECT_FALSE(runtime->CallScript(window, file, script.GetKey(), Quarn::DBData()).IsError());
        EXPECT_EQ(runtime->GetLastError(), c.error);
    }
    const std::vector<ExecuteService::Heard> calls = tool->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, "/Sheet");
    EXPECT_EQ(calls[0].command, "Call Ada");
}

} // namespace
