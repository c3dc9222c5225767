// The headless program's runs: each run script's user works on a copy of the
// solution of its own, made afresh from the one beside the program unless the
// script keeps the copy of the run before.
#include "AppFixture.h"

#include "app/StartupFiles.h"
#include "ui/dialogs/AppUIState.h"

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

// The protected copy answered wrongly until the engine refuses: its message,
// and the program ends without a window of the file.
TEST_F(ScriptedRun, WrongPasswordsUntilTheEngineRefusesEndWithItsErrorAndNoWindow) {
    PlaceSolution();
    PlaceProtectedSolution();
    std::string script = "protected\n";
    for (int attempt = 1; attempt <= 5; ++attempt) {
        script += "answer 1 item 102 Admin item 103 guess" + std::to_string(attempt) + "\n";
        script += "answer 1\n"; // the message after it
    }
    const std::string picture = mFiles.Append("window.png");
    script += "write-picture " + picture + " after 1000\n";
    EXPECT_EQ(Run(script), 0);

    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 11u);
    for (size_t i = 0; i < 8; i += 2) {
        EXPECT_EQ(transcript[i].shown.id, 1523);
        EXPECT_EQ(transcript[i + 1].shown.text, u"The account name or password you entered is not correct.");
    }
    EXPECT_EQ(transcript[8].shown.id, 1523);
    EXPECT_EQ(transcript[9].shown.text, u"Too many attempts to log in. The file will now close.");
    // As when the solution does not open at all, the user may choose another
    // file; declining it ends the program.
    EXPECT_EQ(transcript[10].shown.kind, Testing::ShownKind::kOpenFile);
    for (const Testing::TranscriptEntry& entry : transcript)
        EXPECT_EQ(Testing::ScriptedUser::FormatLine(entry).find("guess"), std::string::npos);
    EXPECT_TRUE(IsQuitPending());
    EXPECT_FALSE(std::filesystem::exists(picture)) << "no window was there to take a picture of";
}

} // namespace

namespace {

// The menu bar's items are chosen as a user chooses them: a greyed item and a
// name the menu does not show are refused and said so; an enabled one runs.
TEST_F(ScriptedRun, MenuStepsChooseEnabledItemsAndSayWhyOthersAreRefused) {
    PlaceSolution();
    Testing::ScriptedUser::SetEcho(true);
    testing::internal::CaptureStdout();
    const int code = Run("menu Records/Previous Record after 1000\n"
                         "menu Records/Nowhere\n"
                         "menu Records/Next Record...\n"
                         "click 270 90 after 1000\ntype Z\nkey tab\nquit after 100\n");
    const std::string printed = testing::internal::GetCapturedStdout();
    Testing::ScriptedUser::SetEcho(false);
    EXPECT_EQ(code, 0);
    EXPECT_NE(printed.find("menu Records/Previous Record refused: the item is disabled"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("menu Records/Nowhere refused: \"Nowhere\" is not in the menu"), std::string::npos)
        << printed;
    // Next Record went on to the second record, whose first name got the letter.
    EXPECT_EQ(ContactText(Copy(), u"First Name", 2), u"BramZ");
    EXPECT_EQ(ContactText(Copy(), u"First Name", 1), u"Ada");
}

// Find mode keeps no requests yet: what the user types there never reaches
// the record shown before.
TEST_F(ScriptedRun, TypingInFindModeLeavesTheRecordAlone) {
    PlaceSolution();
    EXPECT_EQ(Run("menu View/Find Mode after 1000\nclick 270 90 after 1000\ntype Q\nkey tab\n"
                  "menu View/Browse Mode\nquit after 100\n"),
              0);
    EXPECT_EQ(ContactText(Copy(), u"First Name", 1), u"Ada");
}

} // namespace
