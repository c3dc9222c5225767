// The program's objects on the session bus, called as any other program of the
// user calls them: through gdbus, on a bus of the test's own.
#include "AppFixture.h"
#include "PrivateSessionBus.h"

#include "app/AppBus.h"
#include "app/OVAppSession.h"
#include "dbcore/KTEngine.h"
#include "headless/ScriptedUser.h"

#include <string>
#include <vector>

namespace {

class AutomationTest : public AppFixture {
protected:
    explicit AutomationTest(PrivateSessionBus::Users users = PrivateSessionBus::Users::kOwn) : mBus(users) {}

    /// The call made through gdbus; `as` is put before it to run it as someone else.
    PrivateSessionBus::ChildEnd Call(const std::string& path, const std::string& method,
                                     const std::vector<std::string>& args = {},
                                     const std::vector<std::string>& as = {}) {
        const std::string name =
            AppBus::InstanceName(COVProApp::kApplicationId, Quarn::KTEngine::GetDefaultExtension());
        std::vector<std::string> argv = as;
        for (const char* part : {"gdbus", "call", "--session", "--dest"}) argv.push_back(part);
        argv.insert(argv.end(), {name, "--object-path", path, "--method", method});
        argv.insert(argv.end(), args.begin(), args.end());
        return PrivateSessionBus::RunServing(argv);
    }

    size_t OpenFiles() { return mApp->GetSession()->GetFileUserList().AtomicCountOfItems(); }

    PrivateSessionBus mBus;
};

// On a bus that every user of the machine may join, as a system's shared
// bus might be configured.
class AutomationFromAnotherUserTest : public AutomationTest {
protected:
    AutomationFromAnotherUserTest() : AutomationTest(PrivateSessionBus::Users::kEveryone) {}
};

TEST_F(AutomationTest, AnotherProgramListsRunsSavesAndClosesTheOpenDocuments) {
    ASSERT_TRUE(mBus.IsRunning()) << "dbus-daemon did not start";
    PlaceSolution();
    StartProgram();
    ASSERT_EQ(OpenFiles(), 1u);
    // Count Contacts shows its count in a dialog of its own, which this answer closes.
    Testing::Answer ok;
    ok.button = 1;
    Testing::ScriptedUser::Queue(ok);

    const std::string documents = "/org/orvel/Orvel/Documents";
    const std::string first = documents + "/1";
    struct Step {
        std::string path;
        std::string method;
        std::vector<std::string> args;
        std::string output;      // what stdout holds on success
        std::string errorName;   // the D-Bus error, empty on success
    };
    const Step steps[] = {
        {documents, "org.orvel.Orvel.Documents.List", {}, "([objectpath '" + first + "'],)", ""},
        {documents, "org.freedesktop.DBus.Properties.Get", {"org.orvel.Orvel.Documents", "Count"}, "(<1>,)", ""},
        {documents, "org.orvel.Orvel.Documents.Item", {"1"}, "(objectpath '" + first + "',)", ""},
        {documents, "org.orvel.Orvel.Documents.Item", {"2"}, "", "org.orvel.Orvel.Error.InvalidIndex"},
        {documents, "org.orvel.Orvel.Documents.Item", {"0"}, "", "org.orvel.Orvel.Error.InvalidIndex"},
        {first, "org.freedesktop.DBus.Properties.Get", {"org.orvel.Orvel.Document", "Active"}, "(<true>,)", ""},
        {first, "org.orvel.Orvel.Document.DoScript", {"Count Contacts", "''"}, "()", ""},
        {first, "org.orvel.Orvel.Document.DoScript", {"No Such Script", "''"}, "",
         "org.orvel.Orvel.Error.ScriptNotFound"},
        {first, "org.orvel.Orvel.Document.Save", {}, "()", ""},
        {first, "org.orvel.Orvel.Document.Close", {}, "()", ""},
        {documents, "org.orvel.Orvel.Documents.List", {}, "(@ao [],)", ""},
        // The closed document's object is gone from the bus.
        {first, "org.orvel.Orvel.Document.Save", {}, "", "Object does not exist"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.method + " on " + step.path);
        const PrivateSessionBus::ChildEnd end = Call(step.path, step.method, step.args);
        ASSERT_TRUE(WIFEXITED(end.status));
        if (step.errorName.empty()) {
            EXPECT_EQ(WEXITSTATUS(end.status), 0) << end.errors;
            EXPECT_EQ(end.output, step.output + "\n");
        } else {
            EXPECT_NE(WEXITSTATUS(end.status), 0);
            EXPECT_NE(end.errors.find(step.errorName), std::string::npos) << end.errors;
        }
    }
    // The script ran: its dialog took the answer.
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
    // Closing the document closed its window and, with it, its file.
    EXPECT_EQ(OpenFiles(), 0u);
}

TEST_F(AutomationFromAnotherUserTest, AnotherUsersCallsAreRefusedAndChangeNothing) {
    ASSERT_TRUE(mBus.IsRunning()) << "dbus-daemon did not start";
    // Calling as another user takes the right to change one's user.
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "calls as another user need root and setpriv";
    PlaceSolution();
    StartProgram();
    ASSERT_EQ(OpenFiles(), 1u);
    const std::vector<std::string> nobody{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    const std::string documents = "/org/orvel/Orvel/Documents";
    const std::string first = documents + "/1";
    struct Step {
        std::string path;
        std::string method;
        std::vector<std::string> args;
    };
    const Step steps[] = {
        {documents, "org.orvel.Orvel.Documents.List", {}},
        {documents, "org.freedesktop.DBus.Properties.Get", {"org.orvel.Orvel.Documents", "Count"}},
        {first, "org.orvel.Orvel.Document.DoScript", {"Count Contacts", "''"}},
        {first, "org.orvel.Orvel.Document.Close", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.method);
        const PrivateSessionBus::ChildEnd end = Call(step.path, step.method, step.args, nobody);
        ASSERT_TRUE(WIFEXITED(end.status));
        EXPECT_NE(WEXITSTATUS(end.status), 0) << end.output;
        EXPECT_NE(end.errors.find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos) << end.errors;
    }
    // Nothing ran and nothing closed; the program's own user still gets in.
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), 0u);
    EXPECT_EQ(OpenFiles(), 1u);
    const PrivateSessionBus::ChildEnd own = Call(documents, "org.orvel.Orvel.Documents.List");
    ASSERT_TRUE(WIFEXITED(own.status));
    EXPECT_EQ(WEXITSTATUS(own.status), 0) << own.errors;
    EXPECT_EQ(own.output, "([objectpath '" + first + "'],)\n");
}

} // namespace
