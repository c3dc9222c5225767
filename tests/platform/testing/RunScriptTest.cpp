/*
 * Writes small run scripts into a temporary folder, loads them through ScriptedUser and checks the
 * inputs it queues, or the error when a script is refused. A test loads a script first and then
 * takes the inputs one by one, in script order. The queue and the picture writer are reached
 * through static calls and so outlive a single test, which is why the fixture resets them before
 * and after.
 */
#include "testing/ScriptedUser.h"
#include "testing/TemporaryFolder.h"
#include "testing/Testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Testing::Input;
using Testing::InputKind;
using Testing::ScriptedUser;

class RunScript : public ::testing::Test {
protected:
    void SetUp() override { Testing::ResetAll(); }
    void TearDown() override {
        ScriptedUser::SetPictureWriter(nullptr);
        Testing::ResetAll();
    }
    std::string Script(const std::string& text) {
        const std::string path = folder.GetPath() + "/run.txt";
        // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
        // the file closed before the path is handed back. A second call in the same test
        // overwrites the file.
        std::ofstream(path) << text;
        return path;
    }
    Testing::TemporaryFolder folder;
};

TEST_F(RunScript, APictureStepTakesItsPathFromTheWorkingFolderAndIsWrittenByTheProgramsWriter) {
    std::string error;
    ASSERT_TRUE(
        ScriptedUser::LoadRunScript(Script("write-picture shots/w.png after 5\nclose-window\n"), error))
        << error;
    Input input;
    ASSERT_TRUE(ScriptedUser::TakeInput(input));
    EXPECT_EQ(input.kind, InputKind::kWritePicture);
    EXPECT_EQ(input.afterMs, 5);
    EXPECT_EQ(input.path, (std::filesystem::current_path() / "shots/w.png").string());
    ASSERT_TRUE(ScriptedUser::TakeInput(input));
    EXPECT_EQ(input.kind, InputKind::kCloseFrontWindow);

    // Static, so that the writer below can set it without capturing anything.
    static std::string written;
    ScriptedUser::SetPictureWriter([](void*, const std::string& path, std::string&) {
        written = path;
        return true;
    });
    // The writer above ignores its first argument, so the address of an int will do as the window.
    int window = 0;
    EXPECT_TRUE(ScriptedUser::WritePicture(&window, "/pictures/w.png"));
    EXPECT_EQ(written, "/pictures/w.png");
    // No window, or no writer: nothing is written.
    EXPECT_FALSE(ScriptedUser::WritePicture(nullptr, "/pictures/x.png"));
    ScriptedUser::SetPictureWriter(nullptr);
    EXPECT_FALSE(ScriptedUser::WritePicture(&window, "/pictures/y.png"));
}

TEST_F(RunScript, APictureStepWithoutAPathIsRefusedWithItsLineAndQueuesNothing) {
    std::string error;
    const std::string path = Script("close-window after 10\nwrite-picture\n");
    EXPECT_FALSE(ScriptedUser::LoadRunScript(path, error));
    EXPECT_EQ(error, path + ":2: expected the picture's path");
    // The valid first line must not stay queued when the second one fails.
    EXPECT_EQ(ScriptedUser::GetPendingInputCount(), 0u);
}

TEST_F(RunScript, TheUsersClicksTypingAndKeys) {
    std::string error;
    ASSERT_TRUE(
        ScriptedUser::LoadRunScript(Script("click 270 95\ntype Ada Lovelace\nkey tab after 20\n"), error))
        << error;
    Input input;
    ASSERT_TRUE(ScriptedUser::TakeInput(input));
    EXPECT_EQ(input.kind, InputKind::kClick);
    EXPECT_EQ(input.x, 270);
    EXPECT_EQ(input.y, 95);
    ASSERT_TRUE(ScriptedUser::TakeInput(input));
    EXPECT_EQ(input.kind, InputKind::kType);
    // The text runs to the end of the line, its space included.
    EXPECT_EQ(input.text, u"Ada Lovelace");
    ASSERT_TRUE(ScriptedUser::TakeInput(input));
    EXPECT_EQ(input.kind, InputKind::kKey);
    EXPECT_EQ(input.virtualKey, 0x09u);
    EXPECT_EQ(input.afterMs, 20);

    struct Bad {
        const char* line;
        const char* problem;
    };
    for (const Bad& bad :
         {Bad{"click 10", "expected the point's x and y"}, Bad{"key pgup", "unknown key \"pgup\""},
          Bad{"type", "expected the text to type"}}) {
        const std::string path = Script(std::string(bad.line) + "\n");
        EXPECT_FALSE(ScriptedUser::LoadRunScript(path, error)) << bad.line;
        EXPECT_EQ(error, path + ":1: " + bad.problem);
    }
    // The three good inputs were taken above, so anything left here would come from a refused
    // line.
    EXPECT_EQ(ScriptedUser::GetPendingInputCount(), 0u);
}

} // namespace
