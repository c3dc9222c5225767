#include "DesktopFixture.h"

namespace {

using namespace desktop_test;

TEST_F(DesktopFront, ClickTypeAndTabCommitTheTextWhereTheCaretWasPut) {
    StartProgram();
    ASSERT_LT(Screen().Darkest(kLastNameBox[0], kLastNameBox[1], kLastNameBox[2], kLastNameBox[3]), 100)
        << "the record's last name shows";
    Tool("xdotool mousemove " + std::to_string(kLastNameX) + " " + std::to_string(kLastNameY) + " click 1");
    Settle();
    Tool("xdotool type --delay 30 'Zoë'");
    Tool("xdotool key Tab");
    Settle();
    PressCloseBox();
    const std::optional<int> exit = WaitForExit();
    ASSERT_TRUE(exit.has_value()) << "the close box did not end the program";
    EXPECT_EQ(*exit, 0);
    // Nothing was pending after the Tab: closing asked nothing.
    EXPECT_EQ(Output().find("alert"), std::string::npos) << Output();
    EXPECT_EQ(ContactText(mSolution, u"Last Name").ToUTF8(), "ZoëQuillfeather");
}

TEST_F(DesktopFront, NewRecordFromTheMenuBarShowsAnEmptyRecord) {
    StartProgram();
    Tool("xdotool mousemove " + std::to_string(kRecordsMenuX) + " " + std::to_string(kMenuBarY) + " click 1");
    Settle();
    Tool("xdotool mousemove " + std::to_string(kNewRecordX) + " " + std::to_string(kNewRecordY));
    Settle();
    Tool("xdotool click 1");
    Settle();
    EXPECT_GT(Screen().Darkest(kLastNameBox[0] + 4, kLastNameBox[1] + 2, kLastNameBox[2] - 4, kLastNameBox[3] - 2), 200)
        << "the new record's last name is empty";
    PressCloseBox();
    ASSERT_TRUE(WaitForExit().has_value());
    // The sample's first record is still there, and a record after the last one was added.
    EXPECT_EQ(ContactText(mSolution, u"Last Name").ToUTF8(), "Quillfeather");
}

} // namespace
