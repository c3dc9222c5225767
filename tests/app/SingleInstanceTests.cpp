#include "AppFixture.h"
#include "PrivateSessionBus.h"

#include "app/OVAppSession.h"
#include "basekit/UniversalPath.h"
#include "ovengine/OVFileUser.h"
#include "win/AfxWin.h"
#include "win/WinUser.h"

#include <glib.h>

#include <filesystem>

namespace {

struct ChildEnd {
    bool ended{false};
    int status{0};
};

void OnChildEnded(GPid, gint status, gpointer data) {
    auto* end = static_cast<ChildEnd*>(data);
    end->ended = true;
    end->status = status;
}

} // namespace

class SingleInstanceTest : public AppFixture {
protected:
    // Starts the built program as a second start would, in `folder`, with these
    // arguments, and serves this process's bus objects until it ends; its exit
    // status as waitpid gives it.
    int StartSecondInstance(const std::string& folder, const std::vector<std::string>& arguments) {
        const std::string program = std::string(std::getenv("OV_TEST_BIN_DIR")) + "/orvel";
        const std::string config = mFiles.GetPath() + "/second-config";
        std::filesystem::create_directories(config);
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(folder.c_str()) != 0) _exit(126);
            unsetenv("OV_RUN_SCRIPT");
            unsetenv("DISPLAY");
            setenv("OV_CONFIG_HOME", config.c_str(), 1);
            std::vector<const char*> argv{program.c_str(), "--headless"};
            for (const std::string& a : arguments)
                argv.push_back(a.c_str());
            argv.push_back(nullptr);
            execv(program.c_str(), const_cast<char**>(argv.data()));
            _exit(127);
        }
        ChildEnd end;
        g_child_watch_add(child, OnChildEnded, &end);
        // The second start waits in its call for this instance's answer; the
        // call arrives here as the program's own pump would take it.
        while (!end.ended)
            g_main_context_iteration(nullptr, TRUE);
        return end.status;
    }

    void PumpMessages() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    bool IsOpen(const std::string& path) {
        for (const auto& file : mApp->GetSession()->GetFileUserList().AtomicCopy()) {
            Quarn::unistring platform;
            if (file->GetPath().MakePlatformSpec(platform) && platform.ToUTF8() == path) return true;
        }
        return false;
    }

    PrivateSessionBus mBus;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsFilesOverAndEndsWithSuccess) {
    ASSERT_TRUE(mBus.IsRunning()) << "dbus-daemon did not start";
    PlaceSolution();
    StartProgram();
    PumpMessages();
    const std::string handed = CopyOfSample("Handed Over.ovp12");
    ASSERT_FALSE(IsOpen(handed));

    // Named relative to the second start's folder: the first reads it in full.
    const int status = StartSecondInstance(mFiles.GetPath(), {"Handed Over.ovp12"});
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    PumpMessages();
    EXPECT_TRUE(IsOpen(handed));
}

TEST_F(SingleInstanceTest, ASecondStartWithoutArgumentsOnlyBringsTheFirstForward) {
    ASSERT_TRUE(mBus.IsRunning()) << "dbus-daemon did not start";
    PlaceSolution();
    StartProgram();
    PumpMessages();
    const size_t before = mApp->GetSession()->GetFileUserList().AtomicCountOfItems();

    const int status = StartSecondInstance(mFiles.GetPath(), {});
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0x5F4, 0x5F4, PM_NOREMOVE));
    PumpMessages();
    EXPECT_EQ(mApp->GetSession()->GetFileUserList().AtomicCountOfItems(), before);
}

TEST(SingleInstanceBus, WithoutASessionBusEveryStartIsTheOnlyOne) {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::string error;
    EXPECT_FALSE(SessionBus::Connect(error));
    EXPECT_FALSE(error.empty());
}
