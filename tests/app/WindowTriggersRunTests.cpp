// samples/runs/window-triggers.txt: the scripts a file keeps for its windows
// opening and closing run as a window opens and as each window closes.
#include "AppFixture.h"

#include "viewkit/IImage.h"

#include <algorithm>
#include <string>

namespace {

// The share of the pixels of the two pictures' common area that differ.
double DifferingShare(const IImage& a, const IImage& b) {
    const int width = std::min(a.GetWidth(), b.GetWidth()), height = std::min(a.GetHeight(), b.GetHeight());
    if (width <= 0 || height <= 0) return 1.0;
    long differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing += (a.GetPixel(x, y) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF) ? 1 : 0;
    return double(differing) / (double(width) * double(height));
}

using WindowTriggersRun = SampleRunFixture;

TEST_F(WindowTriggersRun, TheFilesScriptsRunAsAWindowOpensAndAsEachWindowCloses) {
    ASSERT_EQ(Play("window-triggers.txt"), 0);
    const IImage::Ptr list = Picture("window-triggers-list.png"), form = Picture("window-triggers-form.png"),
                      opened = Picture("window-triggers-opened.png");
    ASSERT_TRUE(list && form && opened);
    // The new window opened on the form and its script turned it to the list:
    // it shows what the menu's Contact List shows, not the form.
    EXPECT_GT(DifferingShare(*list, *form), 0.05);
    EXPECT_LT(DifferingShare(*opened, *list), 0.01);
    // Each window's close ran the closing script in it: two prospects, and
    // no more (the first window's own close ran once).
    for (const uint64_t offset : {51, 52}) {
        EXPECT_EQ(ContactText(Copy(), u"First Name", offset), u"New") << offset;
        EXPECT_EQ(ContactText(Copy(), u"Last Name", offset), u"Prospect") << offset;
    }
    EXPECT_EQ(ContactText(Copy(), u"Last Name", 53), u"<no record>");
}

} // namespace
