// The sharing listener: a program of its own beside this one, started when the
// registry says sharing is on and stopped with its stop line.
#include "AppFixture.h"

#include "app/SharingListener.h"
#include "platkit/XRegistry.h"

#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

class SharingListenerTest : public AppFixture {
protected:
    // A listener that keeps whatever it is sent in a file beside itself.
    void InstallListener() {
        const fs::path listener = fs::path(ProgramFolder()) / "ovxdbc_listener";
        std::ofstream(listener) << "#!/bin/sh\ncat > \"$0.received\"\n";
        fs::permissions(listener, fs::perms::owner_all);
    }
    std::string Received() const { return FileBytes(ProgramFolder() + "/ovxdbc_listener.received"); }
    static void SetSharing(int32_t on) {
        ASSERT_TRUE(XGetAppRegistry().Write(u"XDBCSharing", u"Enabled", on));
        // The setting is read once a run: the next start reads it again.
        StopSharingListener();
    }
};

TEST_F(SharingListenerTest, AnEnabledListenerIsStartedAndStoppedWithOneStopLine) {
    PlaceSolution();
    StartProgram();
    InstallListener();
    SetSharing(1);
    ASSERT_TRUE(StartSharingListener());
    StopSharingListener();
    StopSharingListener();
    // The listener ends once its input closes; this process is its parent.
    int status = 0;
    ASSERT_GT(waitpid(-1, &status, 0), 0);
    EXPECT_EQ(Received(), "stop\n");
}

TEST_F(SharingListenerTest, NothingStartsWhenSharingIsOffOrTheListenerIsMissing) {
    PlaceSolution();
    StartProgram();
    SetSharing(1);
    EXPECT_FALSE(IsSharingListenerInstalled());
    EXPECT_FALSE(StartSharingListener());
    InstallListener();
    SetSharing(0);
    EXPECT_FALSE(StartSharingListener());
    StopSharingListener();
    EXPECT_FALSE(fs::exists(ProgramFolder() + "/ovxdbc_listener.received"));
}

} // namespace
