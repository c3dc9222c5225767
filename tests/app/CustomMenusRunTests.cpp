// The custom menu set of the sample, as a user meets it: chosen from
// Tools/Custom Menus, its submenu's shortcut running a script, its title for
// Copy in a field's menu, and the window's own menu, by the key, by a click
// beside the fields and by one on the grey below the layout; then a
// container's menu exporting its picture. Only the
// run's copy of the file and the files the run wrote are read.
#include "AppFixture.h"

#include "dbcore/DBBinaryData.h"
#include "viewkit/IImage.h"

#include <string>
#include <vector>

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
    ASSERT_GT(last, 3u);
    // The window's menu, opened by a click beside the fields and then by one
    // on the grey below the layout, made two empty records last.
    for (const uint64_t record : {last - 1, last}) {
        EXPECT_EQ(ContactText(Copy(), u"First Name", record), u"") << record;
        EXPECT_EQ(ContactText(Copy(), u"Last Name", record), u"") << record;
    }
    // New Prospect made the record before them; Copy Text copied its First Name, pasted into Company.
    const uint64_t made = last - 2;
    EXPECT_EQ(ContactText(Copy(), u"First Name", made), u"New");
    EXPECT_EQ(ContactText(Copy(), u"Last Name", made), u"Prospect");
    EXPECT_EQ(ContactText(Copy(), u"Category", made), u"Prospect");
    EXPECT_EQ(ContactText(Copy(), u"Company", made), u"New");
    const IImage::Ptr shown = Picture("menus-1.png"), pasted = Picture("menus-2.png"), empty = Picture("menus-3.png");
    ASSERT_TRUE(shown && pasted && empty);
    // First Name shows "New" on the new record; Company is empty, then shows it too;
    // the empty record shows neither.
    constexpr int kLeft = 142, kRight = 398;
    EXPECT_GT(InkIn(*shown, kLeft, 82, kRight, 98), 20);
    EXPECT_EQ(InkIn(*shown, kLeft, 142, kRight, 158), 0);
    EXPECT_GT(InkIn(*pasted, kLeft, 142, kRight, 158), 20);
    EXPECT_EQ(InkIn(*empty, kLeft, 82, kRight, 98), 0);
    EXPECT_EQ(InkIn(*empty, kLeft, 142, kRight, 158), 0);

    // The first contact's Photo, exported from its menu, is the file it holds.
    const Quarn::DBBinaryData photo = Quarn::DBBinaryData::FromValue(ContactData(Copy(), u"Photo", 1));
    std::vector<uint8_t> held;
    ASSERT_FALSE(photo.GetFileContents(held).IsError());
    ASSERT_FALSE(held.empty());
    const std::string exported = FileBytes(mFiles.Append("build/menus-photo.jpg"));
    EXPECT_EQ(exported, std::string(held.begin(), held.end()));
}

} // namespace
