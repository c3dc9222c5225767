// samples/runs/window-triggers.txt: the scripts a file keeps for its windows
// opening, coming to the front and closing run as a window opens, as the
// Window menu brings another to the front and as each window closes, each
// given the parameter its trigger names.
#include "AppFixture.h"

#include "viewkit/IImage.h"

#include <algorithm>
#include <string>

namespace {

// The list layout's header and rows: right of them the windows show their own
// scroll bars, below them the footer and the status bar stay at the window's bottom.
constexpr int kListWidth = 720, kListRowsHeight = 600;

// The share of the pixels of the list's header and rows that differ where the
// two pictures overlap, the first moved up by `dy`.
double DifferingShare(const IImage& a, const IImage& b, int dy = 0) {
    const int width = std::min({a.GetWidth(), b.GetWidth(), kListWidth});
    const int height = std::min({a.GetHeight() - dy, b.GetHeight(), kListRowsHeight});
    if (width <= 0 || height <= 0) return 1.0;
    long differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing += (a.GetPixel(x, y + dy) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF) ? 1 : 0;
    return double(differing) / (double(width) * double(height));
}

// A second window draws its layout a little lower than the first: the least
// share over the offsets it may have.
double LeastDifferingShare(const IImage& a, const IImage& b) {
    double least = 1.0;
    for (int dy = 0; dy <= 40; ++dy)
        least = std::min(least, DifferingShare(a, b, dy));
    return least;
}

using WindowTriggersRun = SampleRunFixture;

TEST_F(WindowTriggersRun, TheFilesScriptsRunAsAWindowOpensComesToTheFrontAndCloses) {
    ASSERT_EQ(Play("window-triggers.txt"), 0);
    const IImage::Ptr list = Picture("window-triggers-list.png"), form = Picture("window-triggers-form.png"),
                      opened = Picture("window-triggers-opened.png"), front = Picture("window-triggers-front.png");
    ASSERT_TRUE(list && form && opened && front);
    // The new window opened on the form and its script turned it to the list:
    // it shows what the menu's Contact List shows, not the form.
    EXPECT_GT(LeastDifferingShare(*opened, *form), 0.05);
    EXPECT_LT(LeastDifferingShare(*opened, *list), 0.01);
    // The first window, left on the form, came back to the front and its
    // script turned it to the list too.
    EXPECT_GT(LeastDifferingShare(*front, *form), 0.05);
    EXPECT_LT(LeastDifferingShare(*front, *list), 0.01);
    // Each window's close ran the closing script in it: two prospects, and
    // no more (the first window's own close ran once), of the category the
    // trigger hands the script.
    for (const uint64_t offset : {51, 52}) {
        EXPECT_EQ(ContactText(Copy(), u"First Name", offset), u"New") << offset;
        EXPECT_EQ(ContactText(Copy(), u"Last Name", offset), u"Prospect") << offset;
        EXPECT_EQ(ContactText(Copy(), u"Category", offset), u"Lead") << offset;
    }
    EXPECT_EQ(ContactText(Copy(), u"Last Name", 53), u"<no record>");
}

} // namespace
