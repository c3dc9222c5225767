// Format/Paragraph... and Format/Tabs... on a field being typed into: what
// the dialogs store reaches the text's lines and its value, bad margins and a
// taken tab position are refused with their alerts, and Cancel after Apply
// leaves the text as it was.
#include "EntryFixture.h"

#include "commands/CommandController.h"
#include "dbcore/DBResource.h"
#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "entry/ParagraphDialogs.h"
#include "headless/ScriptedUser.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the paragraph and tab dialogs by command number while City is being edited, and reads the
// outcome from the active object's text styles and its interactive text. The answers are queued
// before the command runs, because the dialogs take them while they are up. Alerts raised on the
// way are read back from the transcript, which is reset between runs. Lengths are typed in points
// and stored as hundredths of a point. One test without the fixture checks the spacing conversion
// and the margin rules directly.
constexpr uint32_t kParagraph = 49221, kTabs = 49227;

// Each test starts with City active, holding "Hello world", and with the set-up's own input
// cleared away, so what the transcript shows later comes from the dialogs.
class ParagraphDialogTest : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        ShowWindow();
        // Lengths are typed in points.
        Window()->SetRulerUnits(Quarn::OVWindowModel::kPoints);
        // The user's click into City lays its text out in the field's width.
        const Quarn::LayoutObject* city = Field(u"City");
        ASSERT_NE(city, nullptr);
        const Quarn::CoordPoint point = CentreOf(*city);
        Testing::ScriptedUser::QueueInput(Testing::Input::Click(int(point.x), int(point.y)));
        PlayUser();
        ASSERT_TRUE(Active().IsActive());
        ASSERT_FALSE(Active().SetText(u"Hello world").IsError());
        Testing::ScriptedUser::Reset();
    }
    // Queues one answer for each time a dialog or alert waits for the user, in the order given. In
    // "answer 1 item 107 36" the first number is the button pressed, and the pair puts 36 into
    // item 107 beforehand. Text that does not parse stops the helper with the parser's message.
    static void Answer(const std::string& lines) {
        Testing::RunScript script;
        std::string error;
        ASSERT_TRUE(Testing::ScriptedUser::ParseRunScript(lines, "paragraph.txt", script, error)) << error;
        for (const Testing::Answer& answer : script.answers)
            Testing::ScriptedUser::Queue(answer);
    }
    /// The alerts shown, by the number of their error's text.
    static std::vector<int> Alerts() {
        std::vector<int> alerts;
        for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript()) {
            if (entry.shown.kind != Testing::ShownKind::kAlert) continue;
            // An alert is recognised by comparing its text with the resource strings 3600 to 3603.
            // One that matches none is listed as 0, so an unexpected alert still makes the
            // comparison fail instead of going unnoticed.
            int number = 0;
            for (int error = 3600; error <= 3603; ++error)
                if (entry.shown.text == Quarn::DBResource::GetResourceString(129, error)) number = error;
            alerts.push_back(number);
        }
        return alerts;
    }
    static std::vector<int32_t> TabPositions(const Quarn::DBTextStyles& styles) {
        std::vector<int32_t> positions;
        for (const Quarn::DBTabStop& tab : styles.tabs)
            positions.push_back(tab.position);
        return positions;
    }
};

TEST(ParagraphDialogRules, SpacingUnitsAndMarginChecks) {
    // Spacing: a line counts as 16 points; each unit has its maximum.
    EXPECT_DOUBLE_EQ(ConvertSpacing(1.5, 0, 1), 24);
    // The maximum is applied in the unit typed, before converting: 600 points are cut to 500, and
    // 500 / 16 = 31.25 lines. Without it the result would be 37.5.
    EXPECT_DOUBLE_EQ(ConvertSpacing(600, 1, 0), 31.25);
    EXPECT_DOUBLE_EQ(ConvertSpacing(72, 1, 3), 1);
    // A negative spacing becomes 0 instead of being converted to -3 / 16 of a line.
    EXPECT_DOUBLE_EQ(ConvertSpacing(-3, 1, 0), 0);
    struct Case {
        double left, right, indent, width;
        int32_t alert;
    };
    // The left margin is first held against the width alone (201 > 200 gives 3600), then both
    // margins together (100 + 101 = 201 gives 3601). The first line may start at the field's edge
    // but not before it: 10 - 10 = 0 passes, while 10 - 20 = -10 gives 3602.
    const Case cases[] = {
        {36, 18, -18, 200, 0},  {201, 0, 0, 200, 3600},  {100, 101, 0, 200, 3601},
        {0, 201, 0, 200, 3601}, {10, 0, -20, 200, 3602}, {10, 0, -10, 200, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckMargins(c.left, c.right, c.indent, c.width), c.alert) << c.left << " " << c.right;
}

TEST_F(ParagraphDialogTest, TheParagraphDialogSetsTheLinesAndRefusesMarginsThatDoNotFit) {
    struct Case {
        const char* what;
        std::string answers;
        std::vector<int> alerts;
        int32_t left, right, first;
        uint8_t alignment;
        uint16_t spacing;
    };
    // A refused case needs three answers: OK with the bad value, 1 to close the alert, and 2 to
    // cancel the dialog, which stays open after a refusal. Its expected styles are therefore the
    // plain ones. Line spacing is stored in hundredths of a line, so 1.5 becomes 150, and it stays
    // 0 where the case does not touch it.
    const Case cases[] = {
        {"margins, a hanging indent, right alignment",
         "answer 1 item 107 36 item 108 18 item 109 -18 item 102 1",
         {},
         3600,
         1800,
         -1800,
         3,
         0},
        {"one and a half lines", "answer 1 item 110 1.5", {}, 0, 0, 0, 1, 150},
        {"two lines exactly", "answer 1 item 110 2", {}, 0, 0, 0, 1, 200},
        {"a left margin wider than the field",
         "answer 1 item 107 5000\nanswer 1\nanswer 2",
         {3600},
         0,
         0,
         0,
         1,
         0},
        {"a hanging indent past the left margin",
         "answer 1 item 107 10 item 109 -20\nanswer 1\nanswer 2",
         {3602},
         0,
         0,
         0,
         1,
         0},
    };
    for (const Case& c : cases) {
        // The same entry serves all the cases, so each begins by putting plain styles back.
        // Otherwise the margins set by the first case would still be there in the second.
        Quarn::DBTextStyles plain;
        plain.alignment = 1;
        ASSERT_FALSE(Active().ChangeTextStyles(plain).IsError()) << c.what;
        // Clears the alerts of the case before, so that Alerts() lists those of this one.
        Testing::ScriptedUser::Reset();
        Answer(c.answers);
        ASSERT_TRUE(ExecuteCommand(Window(), kParagraph, 0)) << c.what;
        EXPECT_EQ(Alerts(), c.alerts) << c.what;
        const Quarn::DBTextStyles& styles = Active().GetTextStyles();
        EXPECT_EQ(styles.leftIndent, c.left) << c.what;
        EXPECT_EQ(styles.rightIndent, c.right) << c.what;
        EXPECT_EQ(styles.firstIndent, c.first) << c.what;
        EXPECT_EQ(styles.alignment, c.alignment) << c.what;
        EXPECT_EQ(styles.lineSpacing, c.spacing) << c.what;
        // The text being typed into shows it at once.
        const XInteractiveText* text = Active().GetInteractiveText();
        ASSERT_NE(text, nullptr);
        // The interactive text measures in points and the styles in hundredths, so 3600 there must
        // read 36.0 here.
        EXPECT_DOUBLE_EQ(text->GetLeftIndent(), c.left / 100.0) << c.what;
        EXPECT_DOUBLE_EQ(text->GetFirstIndent(), c.first / 100.0) << c.what;
    }
}

// The first run is one dialog session: New (109) and Set (111) leave the dialog open for the next
// answer. The lone "answer 1" in the middle closes the alert about the repeated 72, and the last
// one is OK.
TEST_F(ParagraphDialogTest, TheTabDialogAddsSetsAndClearsTabStopsAndRefusesATakenPlace) {
    // New at 72, New at 72 again (refused), New at 144 decimal, then the
    // first row Set to its own place as a right tab, and OK.
    Answer("answer 109 item 106 72\n"
           "answer 109 item 106 72\n"
           "answer 1\n"
           "answer 109 item 106 144 item 104 1\n"
           "answer 111 item 100 0 item 106 72 item 103 1\n"
           "answer 1");
    ASSERT_TRUE(ExecuteCommand(Window(), kTabs, 0));
    EXPECT_EQ(Alerts(), (std::vector<int>{3603}));
    const Quarn::DBTextStyles& styles = Active().GetTextStyles();
    // The refused 72 appears once. Setting row 0 to the 72 it already holds changes its type and
    // does not count as a taken place.
    EXPECT_EQ(TabPositions(styles), (std::vector<int32_t>{7200, 14400}));
    ASSERT_EQ(styles.tabs.size(), 2u);
    EXPECT_EQ(styles.tabs[0].type, Quarn::DBTabStop::kRight);
    EXPECT_EQ(styles.tabs[1].type, Quarn::DBTabStop::kDecimal);
    ASSERT_NE(Active().GetInteractiveText(), nullptr);
    EXPECT_EQ(Active().GetInteractiveText()->GetTabStops().size(), 2u);

    // Clear the first; with no position New makes no tab.
    Testing::ScriptedUser::Reset();
    // Item 100 picks the row, counted from 0, so button 110 removes the stop at 72 and the one at
    // 144 remains.
    Answer("answer 110 item 100 0\nanswer 109 item 106 \"\"\nanswer 1");
    ASSERT_TRUE(ExecuteCommand(Window(), kTabs, 0));
    EXPECT_EQ(TabPositions(Active().GetTextStyles()), (std::vector<int32_t>{14400}));
}

TEST_F(ParagraphDialogTest, CancelAfterApplyLeavesTheTextAsItWasAndUndoTakesAChangeBack) {
    // Button 12321 applies the indent without closing the dialog, so a second answer is needed to
    // cancel it.
    Answer("answer 12321 item 107 48\nanswer 2");
    ASSERT_TRUE(ExecuteCommand(Window(), kParagraph, 0));
    EXPECT_EQ(Active().GetTextStyles().leftIndent, 0);
    ASSERT_NE(Active().GetInteractiveText(), nullptr);
    // Checked besides the styles, because a cancel that restored the styles alone would leave the
    // lines laid out with the 48 point indent.
    EXPECT_DOUBLE_EQ(Active().GetInteractiveText()->GetLeftIndent(), 0);
    EXPECT_EQ(Active().GetTextObj(), u"Hello world");

    Testing::ScriptedUser::Reset();
    Answer("answer 1 item 107 48");
    ASSERT_TRUE(ExecuteCommand(Window(), kParagraph, 0));
    EXPECT_EQ(Active().GetTextStyles().leftIndent, 4800);
    // One undo step covers the dialog's change and nothing before it: the indent goes from 4800
    // back to 0, while the text put in during set-up stays.
    ASSERT_FALSE(Active().DoUndo().IsError());
    EXPECT_EQ(Active().GetTextStyles().leftIndent, 0);
    EXPECT_EQ(Active().GetTextObj(), u"Hello world");
}

} // namespace
