/*
 * Plays a second start of the built program against a first one running inside the test process,
 * with a private D-Bus session bus between them. The second runs as a real child process while
 * this one answers its bus calls, so its exit status is known before the first's state is looked
 * at. The tests then pump the message queue before comparing the first's open files. The last test
 * needs no running program: it checks that connecting fails with an error text when no bus address
 * is set.
 */
#include "AppFixture.h"
#include "PrivateSessionBus.h"

#include "app/OVAppSession.h"
#include "basekit/UniversalPath.h"
#include "ovengine/OVFileUser.h"
#include "win/AfxWin.h"
#include "win/WinUser.h"

#include <filesystem>

class SingleInstanceTest : public AppFixture {
protected:
    // Starts the built program as a second start would, in `folder`, with these
    // arguments, and serves this process's bus objects until it ends; its exit
    // status as waitpid gives it.
    int StartSecondInstance(const std::string& folder, const std::vector<std::string>& arguments) {
        const std::string program = std::string(std::getenv("OV_TEST_BIN_DIR")) + "/orvel";
        sSecondConfig = mFiles.GetPath() + "/second-config";
        std::filesystem::create_directories(sSecondConfig);
        std::vector<std::string> argv{program, "--headless"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return PrivateSessionBus::RunServing(argv, folder, [] {
                   unsetenv("OV_RUN_SCRIPT");
                   unsetenv("DISPLAY");
                   setenv("OV_CONFIG_HOME", sSecondConfig.c_str(), 1);
               }).status;
    }

    // Static because the lambda in StartSecondInstance captures nothing and could not reach an
    // ordinary member.
    static inline std::string sSecondConfig;

    void PumpMessages() {
        MSG message;
        // PeekMessageW returns at once on an empty queue, so this drains what is waiting and never
        // blocks.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    // The comparison is by exact text, so `path` must be the full platform path; a file whose path
    // does not convert is passed over.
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
    // Equal bounds limit the peek to message 0x5F4. It must come before PumpMessages, which would
    // remove such a message unseen.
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
