// The wheel tilted sideways, as samples/runs/wheel-sideways.txt turns it over
// the Contact Table and the Contact List: the columns and their headers move
// across by one and the same distance, the table's gutter stays, and the turn
// back leaves the table as it was.
#include "AppFixture.h"

#include "viewkit/IImage.h"

namespace {

class WheelSidewaysRun : public SampleRunFixture {};

// The distance, in pixels, by which the band [left, right) x [top, bottom) of
// `before` shows moved to the left in `after`: the smallest with every pixel
// alike, -1 when none up to half the band's width is.
int LeftShift(const IImage& before, const IImage& after, int left, int right, int top, int bottom) {
    for (int shift = 0; shift < (right - left) / 2; ++shift) {
        bool alike = true;
        for (int y = top; alike && y < bottom; ++y)
            for (int x = left; alike && x + shift < right; ++x)
                alike = (before.GetPixel(x + shift, y) & 0xFFFFFF) == (after.GetPixel(x, y) & 0xFFFFFF);
        if (alike) return shift;
    }
    return -1;
}

bool Same(const IImage& a, const IImage& b, int left, int right, int top, int bottom) {
    return LeftShift(a, b, left, right, top, bottom) == 0;
}

TEST_F(WheelSidewaysRun, TheColumnsAndTheirHeadersGoAcrossTogether) {
    ASSERT_EQ(Play("wheel-sideways.txt"), 0);
    const IImage::Ptr table = Picture("wheel-sideways.png"), right = Picture("wheel-sideways-right.png"),
                      back = Picture("wheel-sideways-back.png"), list = Picture("wheel-sideways-list.png"),
                      listRight = Picture("wheel-sideways-list-right.png");
    ASSERT_TRUE(table && right && back && list && listRight);
    // The table's gutter at the left, the vertical scroll bar at the right,
    // the column headers under the header part's band, the rows below them.
    constexpr int kGutter = 23, kBar = 17, kHeadersTop = 10, kRowsTop = 34;
    const int width = int(table->GetWidth());
    const int headers = LeftShift(*table, *right, kGutter, width - kBar, kHeadersTop, kRowsTop - 4);
    const int rows = LeftShift(*table, *right, kGutter, width - kBar, kRowsTop, 200);
    EXPECT_GT(headers, 0) << "the headers went across";
    EXPECT_EQ(headers, rows) << "the headers and the columns went the same way";
    EXPECT_TRUE(Same(*table, *right, 0, kGutter, 0, 200)) << "the gutter and its corner stay";
    EXPECT_TRUE(Same(*table, *back, 0, width - kBar, 0, 200)) << "tilted back, it is as it was";

    // The list: right of its narrow gutter, the header part's titles above its rows.
    constexpr int kListGutter = 4, kListRowsTop = 52;
    const int listWidth = int(list->GetWidth());
    const int listHeader = LeftShift(*list, *listRight, kListGutter, listWidth - kBar, 0, kListRowsTop - 4);
    const int listRows = LeftShift(*list, *listRight, kListGutter, listWidth - kBar, kListRowsTop, 200);
    EXPECT_GT(listHeader, 0) << "the list's header went across";
    EXPECT_EQ(listHeader, listRows);
}

} // namespace
