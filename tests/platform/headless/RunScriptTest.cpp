/*
 * Gives run scripts as text to ScriptedUser and checks the steps, answers and flags read from
 * them, or the problem reported. Some tests write the script to a file and load it with
 * LoadRunScript, which fills a queue shared by the process that TakeInput empties from the front;
 * the fixture resets that state around each test. The others call ParseRunScript, often through
 * Parse, which fills a RunScript of the caller's and leaves the queue alone. A refused script has
 * to give nothing, even when its earlier lines were good.
 */
#include "headless/ScriptedUser.h"
#include "main/PeakMemory.h"
#include "testing/TemporaryFolder.h"
#include "testing/Testing.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

namespace {

using Testing::Input;
using Testing::InputKind;
using Testing::ScriptedUser;

class RunScript : public ::testing::Test {
protected:
    void SetUp() override { Testing::ResetAll(); }
    // Runs even when an ASSERT ends the test early. The picture writer is shared by the process,
    // so one left in place would answer for later tests.
    void TearDown() override {
        ScriptedUser::SetPictureWriter(nullptr);
        Testing::ResetAll();
    }
    // Writes the text to the same run.txt each time, replacing the script before it, and returns
    // its path. The unnamed stream closes at the end of its statement, so the loader finds the
    // whole text.
    std::string Script(const std::string& text) {
        const std::string path = folder.GetPath() + "/run.txt";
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
    // The script lies in the temporary folder, yet its relative path is joined to the working
    // folder of the process: where the script is stored has no say.
    EXPECT_EQ(input.path, (std::filesystem::current_path() / "shots/w.png").string());
    ASSERT_TRUE(ScriptedUser::TakeInput(input));
    EXPECT_EQ(input.kind, InputKind::kCloseFrontWindow);

    // Static, so that the lambda can reach it without a capture.
    static std::string written;
    ScriptedUser::SetPictureWriter([](void*, const std::string& path, std::string&) {
        written = path;
        return true;
    });
    // The address of any object does for a window here: this writer ignores its first argument,
    // and WritePicture is only shown to tell null from not null.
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
    EXPECT_EQ(ScriptedUser::GetPendingInputCount(), 0u);
}

TEST_F(RunScript, TheUsersClicksTypingAndKeys) {
    std::string error;
    ASSERT_TRUE(ScriptedUser::LoadRunScript(
        Script("click 270 95\ntype Ada Lovelace\nkey tab after 20\npan 300 420 -5 46\n"
               "accessible-focus Last Name after 30\n"), error))
        << error;
    // TakeInput hands the steps over in script order and refills the same Input each time. The
    // checks after each call therefore look at the fields that kind of step uses.
    Input input;
    ASSERT_TRUE(ScriptedUser::TakeInput(input));
    EXPECT_EQ(input.kind, InputKind::kClick);
    EXPECT_EQ(input.x, 270);
    EXPECT_EQ(input.y, 95);
    ASSERT_TRUE(ScriptedUser::TakeInput(input));
    EXPECT_EQ(input.kind, InputKind::kType);
    EXPECT_EQ(input.text, u"Ada Lovelace");
    ASSERT_TRUE(ScriptedUser::TakeInput(input));
    EXPECT_EQ(input.kind, InputKind::kKey);
    EXPECT_EQ(input.virtualKey, 0x09u);
    EXPECT_EQ(input.afterMs, 20);
    ASSERT_TRUE(ScriptedUser::TakeInput(input));
    EXPECT_EQ(input.kind, InputKind::kPan);
    EXPECT_EQ(input.x, 300);
    EXPECT_EQ(input.y, 420);
    EXPECT_EQ(input.dx, -5);
    EXPECT_EQ(input.dy, 46);
    ASSERT_TRUE(ScriptedUser::TakeInput(input));
    EXPECT_EQ(input.kind, InputKind::kAccessibleFocus);
    // The title runs to the end of the line less the pause, so it may hold blanks without quotes:
    // "Last Name after 30" gives the title "Last Name" and 30 milliseconds.
    EXPECT_EQ(input.text, u"Last Name");
    EXPECT_EQ(input.afterMs, 30);

    struct Bad {
        const char* line;
        const char* problem;
    };
    // In a key step the last word after a "+" is the key and those before it are modifiers. So
    // "ctrl+" names an empty key, "ctrl+ll" an unknown key "ll", and "cmd+tab" fails on its
    // modifier although tab is known. A click's message offers "right" and a drag's does not,
    // since a drag takes no such word.
    for (const Bad& bad :
         {Bad{"click 10", "expected the point's x and y"}, Bad{"key pgup", "unknown key \"pgup\""},
          Bad{"type", "expected the text to type"}, Bad{"key cmd+tab", "unknown modifier \"cmd\""},
          Bad{"key ctrl+", "unknown key \"\""}, Bad{"key ctrl+ctrl+tab", "modifier \"ctrl\" given twice"},
          Bad{"key ctrl+ll", "unknown key \"ll\""},
          Bad{"click 10 20 meta", "expected right, shift, ctrl, alt or \"after <milliseconds>\""},
          Bad{"drag 1 2 3 4 right", "expected shift, ctrl, alt or \"after <milliseconds>\""},
          Bad{"pan 300 420 46", "expected the point's x and y and the move's dx and dy"},
          Bad{"pan 300 420 0 46 later", "expected \"after <milliseconds>\""},
          Bad{"accessible-focus after 20", "expected the title of the view to focus"}}) {
        const std::string path = Script(std::string(bad.line) + "\n");
        EXPECT_FALSE(ScriptedUser::LoadRunScript(path, error)) << bad.line;
        EXPECT_EQ(error, path + ":1: " + bad.problem);
    }
    // The five good steps were all taken above, so anything still pending could only have come
    // from a refused script.
    EXPECT_EQ(ScriptedUser::GetPendingInputCount(), 0u);
}

TEST_F(RunScript, KeysNameThePageKeysAndTheModifiersHeldAroundThem) {
    struct Case {
        const char* word;
        uint32_t virtualKey;
        std::vector<uint32_t> held;
    };
    // Held keys are listed in the order they are written, not sorted: "alt+shift+ctrl+left" gives
    // 0x12, 0x10, 0x11. A letter gives the code of its capital whichever way it is written, and
    // its case adds no Shift: "ctrl+l" is 'L' with only 0x11 held.
    const Case cases[] = {
        {"page-up", 0x21, {}},
        {"page-down", 0x22, {}},
        {"ctrl+page-down", 0x22, {0x11}},
        {"ctrl+shift+tab", 0x09, {0x11, 0x10}},
        {"alt+shift+ctrl+left", 0x25, {0x12, 0x10, 0x11}},
        {"ctrl+l", 'L', {0x11}},
        {"shift+Z", 'Z', {0x10}},
        {"7", '7', {}},
    };
    for (const Case& c : cases) {
        Testing::RunScript script;
        std::string error;
        ASSERT_TRUE(
            ScriptedUser::ParseRunScript(std::string("key ") + c.word + " after 5\n", "run", script, error))
            << error;
        // ASSERT and not EXPECT: the checks below index the first step, which would be out of
        // range in an empty list.
        ASSERT_EQ(script.inputs.size(), 1u);
        EXPECT_EQ(script.inputs[0].virtualKey, c.virtualKey) << c.word;
        EXPECT_EQ(script.inputs[0].heldKeys, c.held) << c.word;
        EXPECT_EQ(script.inputs[0].afterMs, 5);
    }
}

TEST_F(RunScript, ClicksHoldTheModifiersNamedAfterTheirPoint) {
    struct Case {
        const char* line;
        std::vector<uint32_t> held;
        int64_t afterMs;
        bool right;
    };
    // "right" may stand before or after the modifiers and sets a flag of its own instead of
    // joining the held keys: "shift right after 9" gives {0x10}, the right button and 9
    // milliseconds. Without a pause afterMs is 0.
    const Case cases[] = {
        {"click 200 150", {}, 0, false},
        {"click 200 150 shift", {0x10}, 0, false},
        {"click 200 150 ctrl alt after 40", {0x11, 0x12}, 40, false},
        {"click 200 150 right", {}, 0, true},
        {"click 200 150 shift right after 9", {0x10}, 9, true},
    };
    for (const Case& c : cases) {
        Testing::RunScript script;
        std::string error;
        ASSERT_TRUE(ScriptedUser::ParseRunScript(std::string(c.line) + "\n", "run", script, error)) << error;
        ASSERT_EQ(script.inputs.size(), 1u);
        EXPECT_EQ(script.inputs[0].kind, InputKind::kClick) << c.line;
        EXPECT_EQ(script.inputs[0].x, 200);
        EXPECT_EQ(script.inputs[0].heldKeys, c.held) << c.line;
        EXPECT_EQ(script.inputs[0].afterMs, c.afterMs) << c.line;
        EXPECT_EQ(script.inputs[0].rightButton, c.right) << c.line;
    }
}

} // namespace

namespace {

// Reads a script that is expected to be good. ASSERT cannot be used in a function that returns a
// value, so a refusal is recorded as a failure and the script comes back all the same. Callers
// that index into it check the size first or use at(), or a refusal would turn into a read past
// the end.
Testing::RunScript Parse(const std::string& text) {
    Testing::RunScript script;
    std::string error;
    EXPECT_TRUE(ScriptedUser::ParseRunScript(text, "run.txt", script, error)) << text << ": " << error;
    return script;
}

TEST(RunScriptLines, MenuStepsTakeTheirPathAndTheirPauseApart) {
    const Testing::RunScript script = Parse("menu Records/Go to Record...\n"
                                            "menu  View / Zoom In  after 250\n"
                                            "menu Layouts/After Hours after 5\n");
    ASSERT_EQ(script.inputs.size(), 3u);
    using Path = std::vector<Quarn::unistring>;
    EXPECT_EQ(script.inputs[0].kind, Testing::InputKind::kMenu);
    // The path is split at "/". Blanks around a name are dropped while those inside it stay, so
    // the second line's "View / Zoom In" gives "View" and "Zoom In".
    EXPECT_EQ(script.inputs[0].menuPath, (Path{u"Records", u"Go to Record..."}));
    EXPECT_EQ(script.inputs[0].afterMs, 0);
    EXPECT_EQ(script.inputs[1].menuPath, (Path{u"View", u"Zoom In"}));
    EXPECT_EQ(script.inputs[1].afterMs, 250);
    // A word "after" inside an item's name is the name's.
    EXPECT_EQ(script.inputs[2].menuPath, (Path{u"Layouts", u"After Hours"}));
    // The text form joins the names with a bare "/" and leaves out the pause.
    EXPECT_EQ(script.inputs[2].GetMenuPathText(), "Layouts/After Hours");
}

TEST(RunScriptLines, MenuTextsMatchAsTheUserReadsThem) {
    struct Case {
        const char16_t* shown;
        const char16_t* given;
        bool matches;
    };
    // What the user does not read as part of the name is ignored: a single "&", the shortcut after
    // a tab, blanks in front (the no-break space too), and an ending "..." or its one-character
    // form. "&&" counts as one "&". Case still matters, and two dots are no ellipsis, so "Go to
    // Record.." does not match "Go to Record".
    const Case cases[] = {
        {u"&Next Record", u"Next Record", true},
        {u"&Next Record\tCtrl+Down", u"Next Record", true},
        {u"Go to Record...", u"Go to Record", true},
        {u"Go to Record\u2026", u"Go to Record...", true},
        {u"  \u00A0Indented", u"Indented", true},
        {u"Marsk && Tallow", u"Marsk & Tallow", true},
        {u"Zoom &In", u"Zoom Out", false},
        {u"Next Record", u"next record", false},
        {u"Go to Record..", u"Go to Record", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Testing::Input::MenuTextMatches(c.shown, c.given), c.matches)
            << Quarn::unistring(c.shown).ToUTF8() << " / " << Quarn::unistring(c.given).ToUTF8();
}

TEST(RunScriptLines, TypeTakesItsTextAndItsPauseApart) {
    struct Case {
        const char* line;
        const char16_t* typed;
        int64_t afterMs;
    };
    // A pause is taken off only when the line ends in the separate word "after" and a number. So
    // "after after 5" types "after" with a pause of 5, while "3 after" and "Ada after5" are typed
    // whole. Quotes and escapes count only when the text opens with a quote: say "hi" keeps its
    // quotes as typed. Outer blanks and a carriage return at the end are dropped unless quoted.
    const Case cases[] = {
        {"type Ada after 500", u"Ada", 500},
        {"type \"after 500\"", u"after 500", 0},
        {"type \"after 500\" after 20", u"after 500", 20},
        {"type after after 5", u"after", 5},
        {"type 3 after", u"3 after", 0},
        {"type Ada after5", u"Ada after5", 0},
        {"type a#b", u"a#b", 0},
        {"type #42", u"#42", 0},
        {"  type   Ada Lovelace  \r", u"Ada Lovelace", 0},
        {"type Ada\tafter\t7", u"Ada", 7},
        {"type say \"hi\"", u"say \"hi\"", 0},
        {"type \"  blanks kept \"", u"  blanks kept ", 0},
        {R"(type "a \"b\" \\ c\nd\te")", u"a \"b\" \\ c\nd\te", 0},
        {R"(type "#" after 1)", u"#", 1},
    };
    for (const Case& c : cases) {
        const Testing::RunScript script = Parse(c.line);
        ASSERT_EQ(script.inputs.size(), 1u) << c.line;
        EXPECT_EQ(script.inputs[0].kind, InputKind::kType) << c.line;
        EXPECT_EQ(script.inputs[0].text, c.typed) << c.line;
        EXPECT_EQ(script.inputs[0].afterMs, c.afterMs) << c.line;
        EXPECT_FALSE(script.keep);
    }
}

TEST(RunScriptLines, CommentsStartALineAndKeepComesFirst) {
    Testing::RunScript script = Parse("# a restart check\n\n  keep\n   # the value typed before\nkey tab\n");
    // "keep" sets a flag and is no step, so the key is the only input. Blank lines, comments and
    // blanks in front of a word may come before it.
    EXPECT_TRUE(script.keep);
    ASSERT_EQ(script.inputs.size(), 1u);
    EXPECT_EQ(script.inputs[0].kind, InputKind::kKey);

    script = Parse("# keep\n\t# quit\nclose-window after 10\n");
    // A commented "keep" or "quit" has no effect, also behind a tab. Parse returns a new script
    // each time, so the flag set by the script above cannot linger here.
    EXPECT_FALSE(script.keep);
    ASSERT_EQ(script.inputs.size(), 1u);
    EXPECT_EQ(script.inputs[0].kind, InputKind::kCloseFrontWindow);
    EXPECT_EQ(script.inputs[0].afterMs, 10);

    script = Parse("# a login\nprotected\nclose-window\n");
    EXPECT_TRUE(script.protectedCopy);
    EXPECT_FALSE(script.keep);

    script = Parse("kiosk\nquit\n");
    EXPECT_TRUE(script.kioskCopy);
    EXPECT_FALSE(script.protectedCopy);

    // An answer's text is the rest of its line, "#" and all.
    script = Parse("answer 1 text Room #4\n");
    ASSERT_EQ(script.answers.size(), 1u);
    EXPECT_EQ(script.answers[0].text, u"Room #4");
    // So is the pop-up item chosen, without the blanks around it.
    script = Parse("choose  Contact List #2 \n");
    ASSERT_EQ(script.answers.size(), 1u);
    EXPECT_EQ(script.answers[0].choice, u"Contact List #2");
    // An answer may name the window it is meant for; the rest reads as without.
    script = Parse("answer 2 for 5060\nanswer 1 for 1538 item 1040 1\nanswer 1\n");
    ASSERT_EQ(script.answers.size(), 3u);
    EXPECT_EQ(script.answers[0].forId, 5060);
    EXPECT_EQ(script.answers[0].button, 2);
    EXPECT_EQ(script.answers[1].forId, 1538);
    ASSERT_EQ(script.answers[1].items.size(), 1u);
    EXPECT_EQ(script.answers[1].items[0].item, 1040);
    // 0 marks an answer that names no window.
    EXPECT_EQ(script.answers[2].forId, 0);
}

TEST(RunScriptLines, AnAnswerSetsItemValuesBeforeItsButton) {
    using Value = std::variant<Quarn::unistring, int64_t>;
    struct Item {
        int id;
        Value value;
    };
    struct Case {
        const char* line;
        int button;
        std::vector<Item> items;
    };
    // An unquoted whole number becomes an integer and anything else a text. Quotes make "12" a
    // text, and 007 stays one because as a number it would lose its zeros. A row dragged is kept
    // as a text too, and "move 0 2" is turned into the same form as "drag": the reader of the
    // value has one spelling to deal with.
    const Case cases[] = {
        {"answer 1 item 102 Admin item 103 \"s3cret pass\"", 1, {{102, u"Admin"}, {103, u"s3cret pass"}}},
        {"answer 2 item 107 1", 2, {{107, int64_t{1}}}},
        {"answer 1\titem 5 -3   item 6 007 item 7 \"12\"", 1, {{5, int64_t{-3}}, {6, u"007"}, {7, u"12"}}},
        {"answer 1 item 9 \"a \\\"q\\\" #\"", 1, {{9, u"a \"q\" #"}}},
        {"answer 1 item 9 \"\"", 1, {{9, u""}}},
        // Several rows of a list, and a row dragged to another place.
        {"answer 143 item 130 0,2 item 130 drag 2 0", 143, {{130, u"0,2"}, {130, u"drag 2 0"}}},
        {"answer 1 item 118 move 0 2", 1, {{118, u"drag 0 2"}}},
    };
    for (const Case& c : cases) {
        const Testing::RunScript script = Parse(c.line);
        ASSERT_EQ(script.answers.size(), 1u) << c.line;
        EXPECT_EQ(script.answers[0].button, c.button) << c.line;
        ASSERT_EQ(script.answers[0].items.size(), c.items.size()) << c.line;
        // The items keep the order of the line, and one id may come twice, as 130 does: they form
        // a list and not a map by id.
        for (size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(script.answers[0].items[i].item, c.items[i].id) << c.line;
            // Variants are equal only if they hold the same kind of value, so this also fails when
            // the text "12" is read as the number 12.
            EXPECT_EQ(script.answers[0].items[i].value, c.items[i].value) << c.line;
        }
    }
}

TEST(RunScriptLines, AFileDialogsAnswerTakesItsPathsTypeAndBoxes) {
    struct Case {
        const char* line;
        std::string path;
        std::vector<std::string> morePaths;
        int typeIndex;
        size_t items;
        bool replace{false};
    };
    // An unquoted path runs up to the next keyword standing as a whole word, so it may hold
    // blanks, and "replaced" or "replacement.csv" does not end it. Quotes are needed when the path
    // itself holds such a word: "/tmp/a type 2" followed by type 3 keeps its name and gives entry
    // 3. The first path goes to path and further ones to morePaths. Without a type the index is 0,
    // which no line can ask for, as entries count from 1.
    const Case cases[] = {
        {"answer 1 path /tmp/My Files/a b.csv", "/tmp/My Files/a b.csv", {}, 0, 0},
        {"answer 1 path /tmp/a.csv type 4 item 1054 1", "/tmp/a.csv", {}, 4, 1},
        {"answer 1 path /tmp/a.ovp12 path /tmp/b.ovp12", "/tmp/a.ovp12", {"/tmp/b.ovp12"}, 0, 0},
        {"answer 1 path \"/tmp/a type 2\" type 3", "/tmp/a type 2", {}, 3, 0},
        {"answer 1 type 10", "", {}, 10, 0},
        {"answer 1 path /tmp/a.csv replace", "/tmp/a.csv", {}, 0, 0, true},
        {"answer 1 path /tmp/a.tab type 2 replace item 1054 1", "/tmp/a.tab", {}, 2, 1, true},
        {"answer 1 path /tmp/replaced files/a.csv replace type 3", "/tmp/replaced files/a.csv", {}, 3, 0, true},
        {"answer 1 path /tmp/a replacement.csv", "/tmp/a replacement.csv", {}, 0, 0},
    };
    for (const Case& c : cases) {
        const Testing::RunScript script = Parse(c.line);
        ASSERT_EQ(script.answers.size(), 1u) << c.line;
        EXPECT_EQ(script.answers[0].path, c.path) << c.line;
        EXPECT_EQ(script.answers[0].morePaths, c.morePaths) << c.line;
        EXPECT_EQ(script.answers[0].typeIndex, c.typeIndex) << c.line;
        EXPECT_EQ(script.answers[0].items.size(), c.items) << c.line;
        EXPECT_EQ(script.answers[0].replace, c.replace) << c.line;
    }
}

// A window's border drags up to the screen with the border around it; a larger
// screen lets it go further.
TEST(RunScriptLines, AWindowIsResizedUpToTheLargestTheScreenAllows) {
    // The limit is the screen's size plus 8 on each axis: 1920 by 1080 allows 1928 by 1088, and
    // 2560 by 1440 allows 2568 by 1448. The screen is shared by the process, so it is reset here,
    // in case an earlier test changed it, and again at the end for those that follow.
    Testing::Screen::Reset();
    Testing::RunScript script = Parse("resize-window 1928 1088 after 300\n");
    ASSERT_EQ(script.inputs.size(), 1u);
    EXPECT_EQ(script.inputs[0].kind, InputKind::kResizeWindow);
    EXPECT_EQ(script.inputs[0].width, 1928);
    EXPECT_EQ(script.inputs[0].height, 1088);
    Testing::Screen::SetSize(2560, 1440);
    EXPECT_EQ(Parse("resize-window 2568 1448").inputs.at(0).width, 2568);
    Testing::Screen::Reset();
}

// The input method's steps and a drag held down until its release.
TEST(RunScriptLines, InputMethodStepsAndAHeldDragTakeTheirTextsPointsAndPauses) {
    const Testing::RunScript script = Parse("layouts us,jp,kr after 5\n"
                                            "compose \u306b\u307b after 20\n"
                                            "commit \"\u65e5 \u672c\"\n"
                                            "reconvert after 3\n"
                                            "drag 10 20 110 70 hold shift after 7\n"
                                            "write-picture marks.png\n"
                                            "release after 9\n");
    const std::vector<Input>& inputs = script.inputs;
    // The first four lines give inputs 0 to 3. The held drag gives a press and four moves, 4 to 8,
    // then come the picture at 9 and the release at 10. The picture is therefore taken with the
    // button still down.
    ASSERT_EQ(inputs.size(), 11u);
    EXPECT_EQ(inputs[0].kind, InputKind::kLayouts);
    EXPECT_EQ(inputs[0].text, u"us,jp,kr");
    EXPECT_EQ(inputs[0].afterMs, 5);
    EXPECT_EQ(inputs[1].kind, InputKind::kCompose);
    EXPECT_EQ(inputs[1].text, u"\u306B\u307B");
    EXPECT_EQ(inputs[1].afterMs, 20);
    EXPECT_EQ(inputs[2].kind, InputKind::kCommit);
    EXPECT_EQ(inputs[2].text, u"\u65E5 \u672C");
    EXPECT_EQ(inputs[3].kind, InputKind::kReconvert);
    EXPECT_EQ(inputs[3].afterMs, 3);
    // The press and its moves; the picture; then the release where the drag ended.
    EXPECT_EQ(inputs[4].kind, InputKind::kPress);
    EXPECT_EQ(inputs[4].afterMs, 7);
    EXPECT_EQ(inputs[8].kind, InputKind::kMove);
    EXPECT_EQ(inputs[8].x, 110);
    EXPECT_EQ(inputs[9].kind, InputKind::kWritePicture);
    EXPECT_EQ(inputs[10].kind, InputKind::kRelease);
    // The "release" line gives no more than its pause. The point and the held Shift are carried
    // over from the drag, so the release happens where the last move ended and under the same
    // keys.
    EXPECT_EQ(inputs[10].x, 110);
    EXPECT_EQ(inputs[10].y, 70);
    EXPECT_EQ(inputs[10].heldKeys, (std::vector<uint32_t>{0x10}));
    EXPECT_EQ(inputs[10].afterMs, 9);

    struct Bad {
        const char* text;
        const char* problem;
    };
    const Bad cases[] = {
        {"compose", "run.txt:1: expected the composition's text"},
        {"commit \"\"", "run.txt:1: expected the text to commit"},
        {"layouts", "run.txt:1: expected the layouts' names, \"us,jp,kr\""},
        {"release", "run.txt:1: no drag is held: \"release\" follows \"drag ... hold\""},
        {"drag 1 2 3 4 hold\ndrag 1 2 3 4", "run.txt:2: a drag held by \"hold\" ends with \"release\" first"},
        {"drag 1 2 3 4 hold", "run.txt: a drag held by \"hold\" is never released"},
    };
    for (const Bad& bad : cases) {
        Testing::RunScript refused;
        std::string error;
        EXPECT_FALSE(ScriptedUser::ParseRunScript(bad.text, "run.txt", refused, error)) << bad.text;
        EXPECT_EQ(error, bad.problem) << bad.text;
        // In the last two rows the first drag is read without a problem and its press and moves
        // are still not given out.
        EXPECT_TRUE(refused.inputs.empty()) << bad.text;
    }
}

TEST(RunScriptLines, ALineNotUnderstoodNamesItsPlaceAndTheScriptGivesNothing) {
    // Window sizes are judged on the screen of 1920 by 1080.
    Testing::Screen::Reset();
    struct Bad {
        const char* text;
        const char* problem;
    };
    const Bad cases[] = {
        {"type after 500", "1: expected the text to type"},
        {"type \"\"", "1: expected the text to type"},
        {"type \"open", "1: expected the closing quote"},
        {"type \"ends in \\", "1: expected the closing quote"},
        {R"(type "a\qb")", R"(1: unknown escape "\q")"},
        {"type \"a\" b", "1: expected \"after <milliseconds>\""},
        {"type \"a\" after 5 more", "1: unexpected \"more\""},
        {"type \"a\" after -5", "1: expected \"after <milliseconds>\""},
        {"close-window # bye", "1: expected \"after <milliseconds>\""},
        {"keep now", "1: unexpected \"now\""},
        {"type x\nkeep", "2: \"keep\" comes once, before the first step, and not with \"protected\" or \"kiosk\""},
        {"keep\nkeep", "2: \"keep\" comes once, before the first step, and not with \"protected\" or \"kiosk\""},
        {"answer 1\nkeep", "2: \"keep\" comes once, before the first step, and not with \"protected\" or \"kiosk\""},
        {"protected\nkeep", "2: \"keep\" comes once, before the first step, and not with \"protected\" or \"kiosk\""},
        {"keep\nprotected", "2: \"protected\" comes once, before the first step, and not with \"keep\" or \"kiosk\""},
        {"type x\nprotected", "2: \"protected\" comes once, before the first step, and not with \"keep\" or \"kiosk\""},
        {"protected\nkiosk", "2: \"kiosk\" comes once, before the first step, and not with \"keep\" or \"protected\""},
        {"answer 1 button 2", "1: expected \"text\", \"path\", \"type\" or \"item\""},
        {"answer 2 for", "1: expected the number of the window the answer is for"},
        {"answer 2 for dialog", "1: expected the number of the window the answer is for"},
        {"answer 1 type 0", "1: expected the type menu's entry, from 1"},
        {"answer 1 path a type 2 b", "1: expected \"path\", \"type\", \"replace\" or \"item\""},
        {"answer 1 path \"a", "1: expected the closing quote"},
        {"answer 1 item", "1: expected the item's number"},
        {"answer 1 item x 1", "1: expected the item's number"},
        {"answer 1 item 102", "1: expected the value of item 102"},
        {"answer 1 item 102 a b", "1: expected \"item <id> <value>\""},
        {"answer 1 item 102 a item", "1: expected the item's number"},
        {"answer 1 item 102 \"a\"b", "1: expected a blank after the quoted value of item 102"},
        {"answer 1 item 102 \"open", "1: expected the closing quote"},
        {"answer 1 item 130 drag 2", "1: expected \"drag <row> <to>\" as the value of item 130"},
        {"answer 1 item 118 move x 2", "1: expected \"move <row> <to>\" as the value of item 118"},
        {"choose  ", "1: expected the item's text"},
        {"resize-window 900", "1: expected the window's width and height"},
        {"resize-window 0 400", "1: expected the window's width and height"},
        {"resize-window 900 -1", "1: expected the window's width and height"},
        {"resize-window 99999999999 400", "1: expected the window's width and height"},
        {"resize-window 1929 400", "1: a window's border drags to at most 1928 by 1088 on this screen, not 1929 by 400"},
        {"resize-window 900 2147483647",
         "1: a window's border drags to at most 1928 by 1088 on this screen, not 900 by 2147483647"},
        {"drag-thumb", "1: expected the thumb's position, 0 or more"},
        {"drag-thumb -40", "1: expected the thumb's position, 0 or more"},
        {"drag-thumb 40 later", "1: expected \"after <milliseconds>\""},
        {"menu", "1: expected \"<Menu>/<Item>\" with no empty name"},
        {"menu Records", "1: expected \"<Menu>/<Item>\""},
        {"menu Records/ /Next", "1: expected \"<Menu>/<Item>\" with no empty name"},
        {"menu Records/Next Record/", "1: expected \"<Menu>/<Item>\" with no empty name"},
    };
    for (const Bad& bad : cases) {
        Testing::RunScript script;
        std::string error;
        EXPECT_FALSE(ScriptedUser::ParseRunScript(bad.text, "run.txt", script, error)) << bad.text;
        EXPECT_EQ(error, std::string("run.txt:") + bad.problem) << bad.text;
        EXPECT_TRUE(script.inputs.empty() && script.answers.empty() && !script.keep) << bad.text;
    }
}

// Run scripts built to hurt the reader or the program it feeds: endless
// steps and lines, numbers that would overflow on their way to a message or
// the clock, bytes that are no text. Each is read or refused with its line's
// problem, in a child of its own whose memory peak stays within a fixed
// amount and a multiple of the script (every step read is kept).
TEST(RunScriptLines, HostileScriptsAreReadOrRefusedWithinBoundedMemory) {
    using namespace Testing;
    // Tests of window sizes share this screen and may have changed it.
    Screen::Reset();
    // Repeats one line, its own line break included, so 50000 times "quit" makes 250000 bytes and
    // 50000 steps.
    const auto lines = [](const std::string& line, size_t times) {
        std::string text;
        for (size_t i = 0; i < times; ++i) text += line;
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        // Only the start of what the run must report, since a refusal may go on to quote input
        // that is a megabyte long.
        std::string outcome;
    };
    // Limits are tried at the last value allowed and just past it: 32767 is read and 32768
    // refused, a pause of 86400000 is read and 86400001 refused. The row of the largest values
    // counts 9 steps: one click, six for the drag (a press, four moves, a release), one pan and
    // one wheel. A thumb's position is judged as the y of a point whose x is 0, hence "0 by
    // 2147483647". The row of bytes gives its length of 10 because its first byte is zero and
    // would otherwise end the string at once.
    const Case cases[] = {
        {"fifty thousand steps", lines("quit\n", 50000), "read 50000 steps, 0 answers"},
        {"fifty thousand answers", lines("answer 1 item 102 \"x\"\n", 50000), "read 0 steps, 50000 answers"},
        {"a megabyte typed", "type \"" + std::string(1 << 20, 'x') + "\"\n", "read 1 steps, 0 answers"},
        {"a megabyte of one unknown word", std::string(1 << 20, 'x'), "refused: run.txt:1: unknown action \"xxxx"},
        {"a line of a megabyte of blanks", std::string(1 << 20, ' ') + "\nquit", "read 1 steps, 0 answers"},
        {"a wheel of 2^31 - 1 notches", "wheel 2147483647",
         "refused: run.txt:1: a wheel turns at most 273 notches at once, not 2147483647"},
        {"a wheel of -274 notches at a point", "wheel -274 at 1 1",
         "refused: run.txt:1: a wheel turns at most 273 notches at once, not -274"},
        {"a drag from -2^31 + 1 to 2^31 - 1", "drag -2147483647 0 2147483647 0",
         "refused: run.txt:1: a point or move lies within -32767 and 32767 pixels a side, not -2147483647 by 0"},
        {"a click at 32768", "click 32768 1",
         "refused: run.txt:1: a point or move lies within -32767 and 32767 pixels a side, not 32768 by 1"},
        {"a pan of 2^31 - 1", "pan 1 1 2147483647 0",
         "refused: run.txt:1: a point or move lies within -32767 and 32767 pixels a side, not 2147483647 by 0"},
        {"a thumb dragged to 2^31 - 1", "drag-thumb 2147483647",
         "refused: run.txt:1: a point or move lies within -32767 and 32767 pixels a side, not 0 by 2147483647"},
        {"a pause of 2^63 - 1 milliseconds", "close-window after 9223372036854775807",
         "refused: run.txt:1: expected \"after <milliseconds>\""},
        {"a pause of a day and a millisecond", "quit after 86400001",
         "refused: run.txt:1: expected \"after <milliseconds>\""},
        {"the largest points, moves and turns", "click -32767 32767\ndrag 32767 -32767 -32767 32767\n"
         "pan 32767 32767 -32767 -32767\nwheel -273 at 32767 32767 after 86400000",
         "read 9 steps, 0 answers"},
        {"bytes that are no text", std::string("\x00\xFF\xFE\x80\n\x01quit", 10), "refused: run.txt:1: unknown action"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script is parsed in the child, so the test cannot look at it afterwards. The lambda
        // sums it up as text, the counts or the problem, and that text is what comes back as the
        // outcome.
        const MeasuredRun run = RunMeasured([&c] {
            Testing::RunScript script;
            std::string error;
            if (!ScriptedUser::ParseRunScript(c.text, "run.txt", script, error)) return "refused: " + error;
            return "read " + std::to_string(script.inputs.size()) + " steps, " + std::to_string(script.answers.size()) +
                   " answers";
        });
        // Messages are cut to 200 characters, as an outcome may quote a megabyte of input.
        ASSERT_TRUE(run.finished) << run.outcome.substr(0, 200);
        EXPECT_EQ(run.outcome.substr(0, c.outcome.size()), c.outcome) << run.outcome.substr(0, 200);
        // A step of a few bytes is kept as a step of a few hundred.
        EXPECT_LE(run.peakGrowth, AllowedPeak(24_MB + 64 * c.text.size())) << "bytes " << c.text.size();
    }
}

} // namespace

namespace {

// A test hands a run what it made for it through ${OV_TEST_...}; no other
// name of the environment is read, and one that is not set stops the script.
TEST(RunScriptLines, TestValuesComeFromTheEnvironment) {
    setenv("OV_TEST_RUN_HOST", "/tmp/pg sock", 1);
    const Testing::RunScript script = Parse("answer 1 text ovnet:/${OV_TEST_RUN_HOST}/Contacts ${HOME}\n");
    ASSERT_EQ(script.answers.size(), 1u);
    EXPECT_EQ(script.answers[0].text, u"ovnet://tmp/pg sock/Contacts ${HOME}");
    // Makes the same name fail in the parse below, and keeps the value from reaching later tests.
    unsetenv("OV_TEST_RUN_HOST");
    Testing::RunScript failed;
    std::string error;
    EXPECT_FALSE(ScriptedUser::ParseRunScript("answer 1 text ${OV_TEST_RUN_HOST}\n", "run.txt", failed, error));
    // Looks for the part that names the variable, so the place given in front of it may change
    // without breaking the test.
    EXPECT_NE(error.find("OV_TEST_RUN_HOST is not set"), std::string::npos) << error;
}

// The clipboard filled by another program: a text as typed, or a file's path,
// each with its pause; anything else is refused.
TEST(RunScriptLines, ClipboardStepsTakeATextOrAFile) {
    const Testing::RunScript script = Parse("clipboard text \"Call \\\"me\\\" back\" after 30\n"
                                            "clipboard text plain words after 4\n"
                                            "clipboard file pictures/logo.png after 6\n");
    ASSERT_EQ(script.inputs.size(), 3u);
    EXPECT_EQ(script.inputs[0].kind, InputKind::kClipboard);
    EXPECT_EQ(script.inputs[0].text, u"Call \"me\" back");
    // A text step leaves path empty and a file step fills it, which tells the two apart, as both
    // have the same kind.
    EXPECT_TRUE(script.inputs[0].path.empty());
    EXPECT_EQ(script.inputs[0].afterMs, 30);
    EXPECT_EQ(script.inputs[1].text, u"plain words");
    EXPECT_EQ(script.inputs[1].afterMs, 4);
    // Parsing leaves this path as written, relative to nothing yet, unlike the files of a "drop"
    // step, which are made absolute while they are read.
    EXPECT_EQ(script.inputs[2].path, "pictures/logo.png");
    EXPECT_EQ(script.inputs[2].afterMs, 6);
    // Each line lacks its kind or what the kind needs, or names an unknown kind. Only a refusal
    // with some message is asked for, so the wording is free to change.
    for (const char* bad : {"clipboard\n", "clipboard picture x.png\n", "clipboard text\n", "clipboard file\n"}) {
        Testing::RunScript refused;
        std::string error;
        EXPECT_FALSE(ScriptedUser::ParseRunScript(bad, "run.txt", refused, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// A drag let go in another window: its press and first step stay in the
// front window, the rest of its way and its release go to the window named.
TEST(RunScriptLines, ADragToAWindowSendsItsWayAndReleaseThere) {
    const Testing::RunScript script = Parse("drag 1 2 41 82 ctrl to \"Orvel Sample\" after 5\n"
                                            "drag 1 2 3 4 to Other\n");
    // Each drag becomes six inputs: a press, four moves and a release. The second drag therefore
    // starts at index 6 and its release is at 11.
    ASSERT_EQ(script.inputs.size(), 12u);
    EXPECT_EQ(script.inputs[0].kind, InputKind::kPress);
    EXPECT_EQ(script.inputs[0].afterMs, 5);
    EXPECT_EQ(script.inputs[0].heldKeys, (std::vector<uint32_t>{0x11}));
    // The empty name stands for the front window. Inputs 0 and 1, the press and the first move,
    // have it, and 2 to 5 carry the target's title without its quotes.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(script.inputs[i].window, i < 2 ? "" : "Orvel Sample") << i;
    EXPECT_EQ(script.inputs[5].kind, InputKind::kRelease);
    EXPECT_EQ(script.inputs[11].window, "Other");
    // An unquoted title is a single word, so the "B" after "to A" is left over and refused. A
    // title with blanks needs quotes, as in the first script.
    for (const char* bad : {"drag 1 2 3 4 to\n", "drag 1 2 3 4 to \"Open\n", "drag 1 2 3 4 to A B\n"}) {
        Testing::RunScript refused;
        std::string error;
        EXPECT_FALSE(ScriptedUser::ParseRunScript(bad, "run.txt", refused, error)) << bad;
    }
}

// Drops from another program: files (quoted or words, made absolute, in
// drop order), one file after "file", or a quoted text; anything else is refused.
TEST(RunScriptLines, DropStepsTakeFilesOrAText) {
    // The relative names are expected below this folder, so the test holds wherever it is started.
    const std::string here = std::filesystem::current_path().string();
    const Testing::RunScript script = Parse("drop 10 20 a.png \"my photos/b c.jpg\" after 7\n"
                                            "drop 5 6 file /tmp/x.url\n"
                                            "drop 1 2 text \"Call \\\"me\\\"\" after 3\n");
    ASSERT_EQ(script.inputs.size(), 3u);
    EXPECT_EQ(script.inputs[0].kind, InputKind::kDrop);
    EXPECT_EQ(script.inputs[0].x, 10);
    EXPECT_EQ(script.inputs[0].y, 20);
    // Each name is made absolute by itself and the order is kept. Blanks part the names unless
    // they are quoted, so "my photos/b c.jpg" is one file.
    EXPECT_EQ(script.inputs[0].paths, (std::vector<std::string>{here + "/a.png", here + "/my photos/b c.jpg"}));
    EXPECT_EQ(script.inputs[0].afterMs, 7);
    EXPECT_FALSE(script.inputs[0].dropText);
    EXPECT_EQ(script.inputs[1].paths, (std::vector<std::string>{"/tmp/x.url"}));
    // The flag decides how the step is read: with it set the text is dropped and paths stays
    // empty.
    EXPECT_TRUE(script.inputs[2].dropText);
    EXPECT_TRUE(script.inputs[2].paths.empty());
    EXPECT_EQ(script.inputs[2].text, u"Call \"me\"");
    EXPECT_EQ(script.inputs[2].afterMs, 3);
    // The pause is taken off before the files are counted, so "drop 1 2 after 5" has none and is
    // refused. "file" takes exactly one name, and a text has to be quoted: "text plain" fails
    // although "clipboard text plain words" is read.
    for (const char* bad : {"drop\n", "drop 1 2\n", "drop 1 2 after 5\n", "drop 1 2 file\n", "drop 1 2 file a b\n",
                            "drop 1 2 text\n", "drop 1 2 text plain\n", "drop 1 2 \"open.png\n"}) {
        Testing::RunScript refused;
        std::string error;
        EXPECT_FALSE(ScriptedUser::ParseRunScript(bad, "run.txt", refused, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

} // namespace

namespace {

// An inspector step names a row, and may give the value typed into it: the
// rest of the line, blanks in it kept, its pause taken off the end.
TEST(RunScriptLines, InspectStepsTakeARowAndAValue) {
    const Testing::RunScript script = Parse("inspect DateFormatType\n"
                                            "inspect HideCondition Orders > 1000 after 20\n"
                                            "inspect LineColor #CC0000\n");
    ASSERT_EQ(script.inputs.size(), 3u);
    EXPECT_EQ(script.inputs[0].kind, InputKind::kInspect);
    EXPECT_EQ(script.inputs[0].text, u"DateFormatType");
    // A flag tells a step that names only its row from one that types a value.
    EXPECT_FALSE(script.inputs[0].hasValue);
    EXPECT_EQ(script.inputs[1].text, u"HideCondition");
    EXPECT_TRUE(script.inputs[1].hasValue);
    // The value travels in path, as text already holds the row's name. It is the rest of the line
    // less the pause: "Orders > 1000 after 20" gives "Orders > 1000" and 20.
    EXPECT_EQ(script.inputs[1].path, "Orders > 1000");
    EXPECT_EQ(script.inputs[1].afterMs, 20);
    // A "#" starts a comment only at the beginning of a line, so a colour needs no quotes.
    EXPECT_EQ(script.inputs[2].path, "#CC0000");
    Testing::RunScript refused;
    std::string error;
    EXPECT_FALSE(ScriptedUser::ParseRunScript("inspect\n", "run.txt", refused, error));
    EXPECT_FALSE(error.empty());
}

// Another user's steps: what it does, the field by name (a word or quoted)
// and its value; a step without them is refused.
TEST(RunScriptLines, OtherUserStepsTakeTheirActionFieldAndValue) {
    const Testing::RunScript script = Parse("other-user hold\n"
                                            "other-user set \"Last Name\" Pat after 20\n"
                                            "other-user edit City \"Porto \\\"Old\\\"\"\n"
                                            "other-user write City Faro\n"
                                            "other-user let-go after 5\n");
    ASSERT_EQ(script.inputs.size(), 5u);
    using Step = Testing::OtherUserStep;
    // Listed in the order of the script's lines, as the loop below compares them by index.
    const Step::Action actions[] = {Step::kHold, Step::kSet, Step::kEdit, Step::kWrite, Step::kLetGo};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(script.inputs[i].kind, InputKind::kOtherUser);
        EXPECT_EQ(script.inputs[i].otherUser.action, actions[i]) << i;
    }
    // A field of two words has to be quoted, since the first word after the action is otherwise
    // the whole name and the rest would count as the value.
    EXPECT_EQ(script.inputs[1].otherUser.field, "Last Name");
    EXPECT_EQ(script.inputs[1].otherUser.value, u"Pat");
    EXPECT_EQ(script.inputs[1].afterMs, 20);
    EXPECT_EQ(script.inputs[2].otherUser.field, "City");
    EXPECT_EQ(script.inputs[2].otherUser.value, u"Porto \"Old\"");
    EXPECT_EQ(script.inputs[4].afterMs, 5);
    // "set City after 5" is refused because the pause comes off first and leaves no value for the
    // field. "hold now" is refused because holding takes neither field nor value, so a stray word
    // is not passed over in silence.
    for (const char* bad : {"other-user\n", "other-user take\n", "other-user set\n", "other-user set City\n",
                            "other-user set City after 5\n", "other-user edit \"City\n", "other-user hold now\n"}) {
        Testing::RunScript refused;
        std::string error;
        EXPECT_FALSE(ScriptedUser::ParseRunScript(bad, "run.txt", refused, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

} // namespace
