// samples/runs/data-viewer.txt: the Data Viewer opened from the Tools menu
// shows the current record's values over the window, and closes again.
#include "AppFixture.h"

#include "viewkit/IImage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using DataViewerRun = SampleRunFixture;

TEST_F(DataViewerRun, TheViewerShowsOverTheWindowAndCloses) {
    ASSERT_EQ(Play("data-viewer.txt"), 0);
    const IImage::Ptr shown = Picture("data-viewer.png"), closed = Picture("data-viewer-closed.png");
    ASSERT_TRUE(shown && closed);
    // The viewer's picture is not the window's: its list of values stands
    // where the window shows the record.
    int differing = 0;
    const int width = std::min(shown->GetWidth(), closed->GetWidth());
    const int height = std::min(shown->GetHeight(), closed->GetHeight());
    for (int y = 0; y < height; y += 2)
        for (int x = 0; x < width; x += 2)
            if (shown->GetPixel(x, y) != closed->GetPixel(x, y)) ++differing;
    EXPECT_TRUE(shown->GetWidth() != closed->GetWidth() || differing > 100) << differing;
}

} // namespace
