// The headless program's runs: each run script's user works on a copy of the
// solution of its own, made afresh from the one beside the program unless the
// script keeps the copy of the run before.
#include "AppFixture.h"

#include "app/AppUIState.h"
#include "app/StartupFiles.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class ScriptedRun : public AppFixture {
protected:
    // One start of the headless program with OV_RUN_SCRIPT naming the script.
    int Run(const std::string& script) {
        const std::string path = mFiles.Append("run.txt");
        std::ofstream(path) << script;
        return RunWithScript(path);
    }
    std::string Copy() const { return ProgramFolder() + "/runs/Orvel Sample.ovp12"; }
};

// The user clicks into the first record's first name (the sample's form
// places it at 140,80, 260 by 20), adds a letter at its end and leaves the
// field, which commits the record. The click, right of the text, puts the caret after it.
constexpr const char* kAddZ = "click 270 90 after 1000\ntype Z\nkey tab\nquit after 100\n";

TEST_F(ScriptedRun, EveryRunStartsFromTheSampleUnlessItKeepsThePreviousRunsCopy) {
    const std::string beside = PlaceSolution();
    const std::string asBuilt = FileBytes(beside);
    ASSERT_EQ(ContactText(beside, u"First Name"), u"Ada");

    EXPECT_EQ(Run(kAddZ), 0);
    EXPECT_EQ(ContactText(Copy(), u"First Name"), u"AdaZ");
    EXPECT_EQ(Run(kAddZ), 0);
    EXPECT_EQ(ContactText(Copy(), u"First Name"), u"AdaZ");
    EXPECT_EQ(Run(std::string("# the same user, after a restart\nkeep\n") + kAddZ), 0);
    EXPECT_EQ(ContactText(Copy(), u"First Name"), u"AdaZZ");
    EXPECT_EQ(Testing::ScriptedUser::GetPendingInputCount(), 0u);

    EXPECT_EQ(FileBytes(beside), asBuilt);
}

TEST_F(ScriptedRun, KeepingACopyNoRunLeftOpensNothing) {
    PlaceSolution();
    EXPECT_EQ(Run("keep\nquit after 100\n"), 0);
    EXPECT_TRUE(IsQuitPending());
    EXPECT_FALSE(IsSolutionOpened());
    // Nothing was shown: no alert of a missing solution, no open dialog.
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());
    EXPECT_FALSE(std::filesystem::exists(Copy()));
}

} // namespace
