// The custom menu set of the sample, as a user meets it: chosen from
// Tools/Custom Menus, its submenu's shortcut running a script, its title for
// Copy in a field's menu, and the window's own menu. Only the run's copy of
// the file and the written pictures are read.
#include "AppFixture.h"

#include "viewkit/IImage.h"

#include <string>

namespace {

class CustomMenusRun : public SampleRunFixture {
protected:
    // The record the run made: the last of the table.
    uint64_t LastRecord() const {
        uint64_t offset = 1;
        while (ContactText(Copy(), u"First Name", offset + 1) != u"<no record>")
            ++offset;
        return offset;
    }
};

bool IsInk(uint32_t pixel) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return r + g + b < 200;
}

int InkIn(const IImage& image, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += IsInk(image.GetPixel(x, y)) ? 1 : 0;
    return count;
}

// samples/runs/menus.txt
TEST_F(CustomMenusRun, TheSetsShortcutRunsItsScriptAndTheFieldMenuCopiesUnderItsTitle) {
    ASSERT_EQ(Play("menus.txt"), 0);
    const uint64_t last = LastRecord();
    ASSERT_GT(last, 1u);
    // New Prospect made the record; Copy Text copied its First Name, pasted into Company.
    EXPECT_EQ(ContactText(Copy(), u"First Name", last), u"New");
    EXPECT_EQ(ContactText(Copy(), u"Last Name", last), u"Prospect");
    EXPECT_EQ(ContactText(Copy(), u"Category", last), u"Prospect");
    EXPECT_EQ(ContactText(Copy(), u"Company", last), u"New");
    const IImage::Ptr made = Picture("menus-1.png"), pasted = Picture("menus-2.png");
    ASSERT_TRUE(made && pasted);
    // First Name shows "New" on the new record; Company is empty, then shows it too.
    constexpr int kLeft = 142, kRight = 398;
    EXPECT_GT(InkIn(*made, kLeft, 82, kRight, 98), 20);
    EXPECT_EQ(InkIn(*made, kLeft, 142, kRight, 158), 0);
    EXPECT_GT(InkIn(*pasted, kLeft, 142, kRight, 158), 20);
}

} // namespace
