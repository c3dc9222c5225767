// The text ruler, as a user works the Notes Sheet's notes with it: markers
// dragged to a hanging indent, two tabs set by the Tabs dialog and a line of
// tabbed columns typed. Only the written pictures and the file are read.
#include "AppFixture.h"
#include "PictureProbes.h"

#include "viewkit/IImage.h"

#include <algorithm>

namespace {

class RulerRun : public SampleRunFixture {};

// samples/runs/ruler.txt on the Notes Sheet, whose notes' text area starts at
// x 20 under a ruler in inches (72 pixels each).
TEST_F(RulerRun, TheMarkersSetAHangingIndentAndTabsThatTheLinesAndTheFileKeep) {
    ASSERT_EQ(Play("ruler.txt"), 0);
    const Quarn::DBData notes = ContactData(Copy(), u"Notes");
    const Quarn::unistring text = notes.GetAsText();
    EXPECT_EQ(text.substr(0, 30), u"Prefers calls in the morning. ");
    EXPECT_NE(text.find(u"agreed."), Quarn::unistring::npos);
    EXPECT_NE(text.find(u"\tDue\t1234.50"), Quarn::unistring::npos);
    const Quarn::DBTextStyles& styles = notes.GetTextStyles();
    // Half an inch of left margin; the first line a quarter inch left of it.
    EXPECT_EQ(styles.leftIndent, 3600);
    EXPECT_EQ(styles.firstIndent, -1800);
    // The right margin dragged in to x 348, an inch and some from the text's right edge.
    EXPECT_GT(styles.rightIndent, 6000);
    EXPECT_LT(styles.rightIndent, 8000);
    ASSERT_EQ(styles.tabs.size(), 2u);
    EXPECT_EQ(styles.tabs[0].position, 10800);
    EXPECT_EQ(styles.tabs[0].type, Quarn::DBTabStop::kLeft);
    EXPECT_EQ(styles.tabs[1].position, 25200);
    EXPECT_EQ(styles.tabs[1].type, Quarn::DBTabStop::kDecimal);

    for (const char* name : {"ruler.png", "ruler-kept.png"}) {
        const IImage::Ptr picture = Picture(name);
        ASSERT_TRUE(picture) << name;
        // The first line starts at 38, the wrapped ones at 56; "Due" at the
        // left tab (128), and the decimal point of 1234.50 on the decimal
        // tab (272), the digits before it.
        EXPECT_NEAR(FirstInk(*picture, 84, 96, 21, 200), 38, 2) << name;
        EXPECT_NEAR(FirstInk(*picture, 98, 110, 21, 200), 56, 2) << name;
        EXPECT_NEAR(FirstInk(*picture, 126, 138, 21, 200), 128, 2) << name;
        EXPECT_GT(InkIn(*picture, 240, 126, 271, 138), 20) << name << ": 1234 before the stop";
        EXPECT_GT(InkIn(*picture, 274, 126, 292, 138), 8) << name << ": 50 after it";
        EXPECT_EQ(InkIn(*picture, 160, 126, 236, 138), 0) << name << ": nothing between the columns";
        EXPECT_EQ(InkIn(*picture, 350, 84, 418, 124), 0) << name << ": the lines end at the right margin";
        EXPECT_EQ(InkIn(*picture, 347, 200, 350, 600), 0) << name << ": no drag line once let go";
    }
    // Held mid-drag, the right margin's line runs from the ruler down through the notes.
    const IImage::Ptr dragging = Picture("ruler-drag.png");
    ASSERT_TRUE(dragging);
    EXPECT_GE(InkIn(*dragging, 347, 200, 350, 600), 400) << "the drag line";
    EXPECT_EQ(InkIn(*dragging, 351, 200, 418, 600), 0) << "beside it the notes are blank";
    // While the notes are typed into, the ruler shows the markers where they
    // were put, above its baseline (row 18): the left margin's triangle at
    // 56, the first line's bar at 38, the left tab's foot running right from
    // 128 and the decimal tab's point beside its stem at 272.
    const IImage::Ptr ruler = Picture("ruler.png");
    ASSERT_TRUE(ruler);
    EXPECT_GT(InkIn(*ruler, 50, 13, 63, 18), 20) << "left margin";
    EXPECT_EQ(InkIn(*ruler, 14, 13, 19, 18), 0) << "no margin left at the text's edge";
    EXPECT_GT(InkIn(*ruler, 32, 8, 45, 10), 15) << "first line";
    EXPECT_GE(InkIn(*ruler, 130, 16, 134, 18), 6) << "the left tab's foot";
    EXPECT_EQ(InkIn(*ruler, 122, 16, 127, 18), 0) << "nothing left of a left tab's stem";
    EXPECT_GE(InkIn(*ruler, 274, 11, 277, 14), 4) << "the decimal tab's point";
}

} // namespace
