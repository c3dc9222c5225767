// samples/runs/other-programs.txt: the sample's scripts that send a command on
// the session bus, hand a web address to the desktop and start a program.
#include "AppFixture.h"
#include "ExecuteService.h"
#include "PrivateSessionBus.h"

#include "testing/TemporaryFolder.h"
#include "viewkit/IImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

std::string HeardText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Programs of the test on the PATH: the desktop's address handler and the
// sample's contact tool, each writing its arguments, one a line, to a file.
void PlaceListeningTool(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    std::ofstream tool(path);
    tool << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << path << ".heard'\n";
    tool.close();
    chmod(path.c_str(), 0755);
}

using OtherProgramsRun = SampleRunFixture;

TEST_F(OtherProgramsRun, TheContactReachesTheBusTheBrowserAndTheTool) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.IsRunning());
    ExecuteService notify(bus.GetAddress(), "org.orvel.Notify", ExecuteService::Answer::kTake);
    ASSERT_TRUE(notify.IsOwned());
    Testing::TemporaryFolder tools;
    PlaceListeningTool(tools.GetPath(), "xdg-open");
    PlaceListeningTool(tools.GetPath(), "orvel-contact-tool");
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    setenv("PATH", (tools.GetPath() + ":" + saved).c_str(), 1);
    const int exit = Play("other-programs.txt");
    setenv("PATH", saved.c_str(), 1);
    ASSERT_EQ(exit, 0);

    const std::vector<ExecuteService::Heard> calls = notify.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, "/Contacts");
    EXPECT_EQ(calls[0].command, "Contact: Ada Quillfeather");
    EXPECT_EQ(HeardText(tools.Append("xdg-open.heard")), "https://lumenforge.example\n");
    // The tool was started, not waited for.
    const std::string heard = tools.Append("orvel-contact-tool.heard");
    for (int i = 0; i < 250 && HeardText(heard).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(HeardText(heard), "Ada Quillfeather\nada.quillfeather@lumenforge.example\n");
    EXPECT_TRUE(Picture("other-programs.png"));
    EXPECT_TRUE(Picture("other-programs-url.png"));
}

} // namespace
