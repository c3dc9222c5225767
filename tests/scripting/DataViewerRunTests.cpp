// samples/runs/data-viewer.txt: the Data Viewer opened from the Tools menu
// stands beside the window, follows a script that moves to the next record,
// and goes when the menu item is chosen again.
#include "AppFixture.h"

#include "viewkit/IImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using DataViewerRun = SampleRunFixture;

// The title strip across the top of a window drawn over the document window.
bool IsViewerTitleStrip(uint32_t pixel) {
    const auto channel = [pixel](int shift) { return int((pixel >> shift) & 0xFF); };
    return std::abs(channel(16) - 214) <= 2 && std::abs(channel(8) - 219) <= 2 && std::abs(channel(0) - 230) <= 2;
}

struct ViewerStrip {
    int left{0}, right{0}, top{0};
    int Width() const { return right - left; }
};

// The viewer's title strip in the right half of the picture; none when it is away.
ViewerStrip FindViewer(const IImage& image) {
    for (int y = 0; y < image.GetHeight(); ++y) {
        int right = image.GetWidth() - 1;
        while (right > image.GetWidth() / 2 && !IsViewerTitleStrip(image.GetPixel(right, y))) --right;
        if (right <= image.GetWidth() / 2) continue;
        int left = right;
        while (left > 0 && IsViewerTitleStrip(image.GetPixel(left - 1, y))) --left;
        if (right - left > 100) return {left, right + 1, y};
    }
    return {};
}

// How many pixels of the viewer's face differ between two pictures.
int ViewerDifference(const IImage& a, const IImage& b, const ViewerStrip& strip) {
    int differing = 0;
    for (int y = strip.top + 20; y < std::min({strip.top + 200, a.GetHeight(), b.GetHeight()}); ++y)
        for (int x = strip.left; x < strip.right; ++x)
            differing += (a.GetPixel(x, y) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF) ? 1 : 0;
    return differing;
}

TEST_F(DataViewerRun, TheViewerStaysBesideTheWindowAndFollowsAScript) {
    ASSERT_EQ(Play("data-viewer.txt"), 0);
    const IImage::Ptr shown = Picture("data-viewer.png"), next = Picture("data-viewer-next.png"),
                      closed = Picture("data-viewer-closed.png");
    ASSERT_TRUE(shown && next && closed);
    const ViewerStrip strip = FindViewer(*shown);
    ASSERT_GT(strip.Width(), 200);
    // Still up after the script, at the same place; its values changed with the record.
    const ViewerStrip after = FindViewer(*next);
    EXPECT_EQ(after.left, strip.left);
    EXPECT_EQ(after.top, strip.top);
    EXPECT_GT(ViewerDifference(*shown, *next, strip), 50);
    EXPECT_EQ(FindViewer(*closed).Width(), 0);
}

} // namespace
