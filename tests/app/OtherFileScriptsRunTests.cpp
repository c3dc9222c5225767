// Another file's script, as a user plays samples/runs/other-file-scripts.txt:
// a data source naming the other file, the script picker listing that file's
// scripts, and the window event performing the chosen script in that file.
// The run's copies of both files are read.
#include "AppFixture.h"

#include "basekit/UniversalPath.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using OtherFileScriptsRun = SampleRunFixture;
using namespace Quarn;

TEST_F(OtherFileScriptsRun, TheEventPerformsTheScriptChosenInTheOtherFileThere) {
    const std::string transfer = ProgramFolder() + "/transfer/Transfer Source.ovp12";
    std::filesystem::create_directories(ProgramFolder() + "/transfer");
    std::filesystem::copy_file(OV_TRANSFER_SOURCE_FILE, transfer);
    ASSERT_EQ(Play("other-file-scripts.txt"), 0);
    EXPECT_TRUE(Picture("other-file-scripts.png"));
    EXPECT_TRUE(Picture("other-file-order.png"));

    // The other file's script made its order there, named by the parameter.
    EXPECT_EQ(TableText(transfer, u"Orders", u"Item", 4), u"From the sample");
    EXPECT_EQ(TableText(transfer, u"Orders", u"Item", 5), u"<no record>");
    // The sample has no Orders table of its own to have taken it.
    EXPECT_NE(TableText(Copy(), u"Orders", u"Item", 1), u"From the sample");

    // The sample keeps the event with the script's name in that file and the data source's name.
    OVSession session;
    DBError error;
    RefCountedObjPtr<DBFileUser> opened;
    session.OpenFileUser(error, opened, UniversalPath::FromPlatform(Copy()), nullptr, {}, 0);
    ASSERT_FALSE(error.IsError());
    bool found = false;
    for (const OVFileUser::FileTrigger& stored : dynamic_cast<OVFileUser&>(*opened).GetWindowTriggers())
        if (stored.trigger.event == 204) {
            found = true;
            EXPECT_EQ(stored.trigger.scriptName, u"Record Order");
            EXPECT_EQ(stored.trigger.fileReference, u"Transfer");
            EXPECT_EQ(stored.trigger.parameter, u"\"From the sample\"");
            EXPECT_TRUE(stored.enabled);
        }
    EXPECT_TRUE(found);
}

} // namespace
