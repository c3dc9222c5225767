// The desktop front's end and its agreement with the headless front: the X
// server going away under the program, and the same steps played on the
// desktop and as a run script leaving the same file.

#include "DesktopFixture.h"

#include <csignal>
#include <sys/wait.h>

namespace {

using namespace desktop_test;

// Files the database leaves beside itself while a write is unfinished.
std::vector<std::string> LeftoversBeside(const std::string& file) {
    std::vector<std::string> found;
    const fs::path path(file);
    for (const auto& entry : fs::directory_iterator(path.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name != path.filename().string() && name.rfind(path.filename().string(), 0) == 0) found.push_back(name);
    }
    return found;
}

TEST_F(DesktopFront, TheServerGoingAwayCommitsTheEditAndEndsWithAMessage) {
    StartProgram();
    Tool("xdotool mousemove " + std::to_string(kLastNameX) + " " + std::to_string(kLastNameY) + " click 1");
    Settle();
    // Typed and not yet committed: no Tab.
    Tool("xdotool type --delay 30 'Kept'");
    Settle();
    kill(mServer, SIGKILL);
    waitpid(mServer, nullptr, 0);
    mServer = 0;
    const std::optional<int> exit = WaitForExit();
    ASSERT_TRUE(exit.has_value()) << "the program did not end without its display";
    EXPECT_NE(*exit, 0) << "the end is an error";
    EXPECT_NE(Errors().find("the display went away"), std::string::npos) << Errors();
    EXPECT_TRUE(LeftoversBeside(mSolution).empty()) << "a journal was left beside the file";
    EXPECT_EQ(ContactText(mSolution, u"Last Name").ToUTF8(), "KeptQuillfeather");
}

// The same steps as the run script same-steps.txt: into Last Name at its left
// edge, "Zoë", Tab, "Acme" into Company, Tab, a new record with First Name
// "Neo", and the window closed.
TEST_F(DesktopFront, TheSameStepsOnTheDesktopAndHeadlessLeaveTheSameFile) {
    // Headless first: the run works on a copy beside the program.
    const fs::path program = mFolder / "program";
    MarkFirstStartDone((mFolder / "headless-config").string());
    const pid_t headless = fork();
    if (headless == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("OV_RUN_SCRIPT", (fs::path(std::getenv("OV_TEST_RUN_SCRIPTS")) / "same-steps.txt").c_str(), 1);
        setenv("OV_CONFIG_HOME", (mFolder / "headless-config").c_str(), 1);
        freopen((mFolder / "headless.txt").c_str(), "w", stdout);
        if (chdir(mFolder.c_str()) != 0) _exit(126);
        const std::string path = (program / "orvel").string();
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(headless, &status, 0), headless);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << FileText(mFolder / "headless.txt");
    const std::string played = (program / "runs" / "Orvel Sample.ovp12").string();

    StartProgram();
    Tool("xdotool mousemove " + std::to_string(kLastNameX) + " " + std::to_string(kLastNameY) + " click 1");
    Settle();
    Tool("xdotool type --delay 30 'Zoë'");
    Tool("xdotool key Tab");
    Tool("xdotool type --delay 30 'Acme'");
    Tool("xdotool key Tab ctrl+n");
    Settle();
    Tool("xdotool type --delay 30 'Neo'");
    Settle();
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value());

    const char16_t* fields[] = {u"First Name", u"Last Name", u"Company", u"Email", u"Phone", u"City", u"Category"};
    for (uint64_t record : {uint64_t(1), uint64_t(2), uint64_t(53), uint64_t(54), uint64_t(55)})
        for (const char16_t* field : fields)
            EXPECT_EQ(ContactText(mSolution, field, record).ToUTF8(), ContactText(played, field, record).ToUTF8())
                << "record " << record << ", " << Quarn::unistring(field).ToUTF8();
    EXPECT_EQ(ContactText(mSolution, u"Last Name").ToUTF8(), "ZoëQuillfeather") << "the steps were played";
}

// ./run.sh as a newcomer types it, in the tree this test was built in: on a
// desktop it opens the sample in a window; without a display it says so in one
// line and runs headless. It builds first, which after the tests' own build
// finds nothing to do. Only the tree ./test.sh builds (build/ beside run.sh) is
// the one run.sh runs.
TEST_F(DesktopFront, RunShOpensAWindowOnADesktopAndRunsHeadlessWithoutOne) {
    const fs::path source = fs::path(std::getenv("OV_TEST_RUN_SCRIPTS")).parent_path().parent_path();
    std::error_code error;
    if (!fs::equivalent(source / "build" / "bin", std::getenv("OV_TEST_BIN_DIR"), error))
        GTEST_SKIP() << "run.sh runs build/ beside it, and this is another tree";
    // run.sh builds before it runs: with sources changed since this build, that
    // would be a build inside a test.
    // (A dry run always lists the re-check of the source globs; only compiling,
    // linking or generating is work left.)
    const std::string pending = Tool("cmake --build '" + (source / "build").string() + "' -- -n");
    for (const char* work : {"Building ", "Linking ", "Generating "})
        if (pending.find(work) != std::string::npos) GTEST_SKIP() << "build/ is not up to date with its sources";
    const auto runSh = [&](bool desktop, const fs::path& output) {
        const pid_t child = fork();
        if (child == 0) {
            if (desktop)
                setenv("DISPLAY", mDisplay.c_str(), 1);
            else
                unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("OV_RUN_SCRIPT");
            unsetenv("OV_LOG_WINDOWS");
            setenv("OV_CONFIG_HOME", (mFolder / "config").c_str(), 1);
            freopen(output.c_str(), "w", stdout);
            freopen((output.string() + ".errors").c_str(), "w", stderr);
            const std::string script = (source / "run.sh").string();
            execl("/bin/bash", "bash", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return child;
    };

    // Headless: one line says so, and the default run script writes its picture.
    const fs::path picture = source / "build" / "window.png";
    fs::remove(picture);
    const pid_t headless = runSh(false, mFolder / "headless.txt");
    int status = 0;
    ASSERT_EQ(waitpid(headless, &status, 0), headless);
    const std::string said = FileText(mFolder / "headless.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said << FileText(mFolder / "headless.txt.errors");
    EXPECT_NE(said.find("run.sh: no display; running headless"), std::string::npos) << said;
    EXPECT_GT(fs::exists(picture) ? fs::file_size(picture) : 0, 10000u) << "the headless run wrote no picture";

    // On the desktop: the window shows the sample's form, and the close box ends it.
    mProgram = runSh(true, mFolder / "desktop.txt");
    ASSERT_TRUE(WaitForMainWindow()) << "run.sh showed no window; it wrote:\n"
                                     << FileText(mFolder / "desktop.txt.errors");
    ASSERT_TRUE(WaitFor([&] {
        return Screen().Darkest(kLastNameBox[0], kLastNameBox[1], kLastNameBox[2], kLastNameBox[3]) < 100;
    })) << "the form never showed";
    PressCloseBox();
    const std::optional<int> exit = WaitForExit();
    ASSERT_TRUE(exit.has_value()) << "the close box did not end the program";
    EXPECT_EQ(*exit, 0);
}

} // namespace
