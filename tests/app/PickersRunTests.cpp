// Layouts and scripts in folders reached through the menus' submenus, as a
// user plays samples/runs/pickers.txt. Only the written pictures are read.
#include "AppFixture.h"

#include "viewkit/IImage.h"

#include <cstdlib>

namespace {

// The sample's Contact List: a 50 high header, then rows 30 high; the theme
// tints the current row #FFF1B8.
constexpr int kListTop = 50, kListRow = 30;

bool IsCurrentTint(uint32_t pixel) {
    const auto near = [](uint32_t channel, int value) { return std::abs(int(channel & 0xFF) - value) <= 3; };
    return near(pixel >> 16, 0xFF) && near(pixel >> 8, 0xF1) && near(pixel, 0xB8);
}

/// The row of the list whose band shows the current-row tint most; -1 when none does.
int TintedRow(const IImage& picture) {
    int best = -1, most = 0;
    for (int row = 0; kListTop + (row + 1) * kListRow <= picture.GetHeight() && row < 10; ++row) {
        int count = 0;
        for (int y = kListTop + row * kListRow; y < kListTop + (row + 1) * kListRow; ++y)
            for (int x = 0; x < picture.GetWidth(); ++x) count += IsCurrentTint(picture.GetPixel(x, y)) ? 1 : 0;
        if (count > most) most = count, best = row;
    }
    return best;
}

class PickersRun : public SampleRunFixture {};

TEST_F(PickersRun, TheMenusFoldersLeadToTheListLayoutAndTheScriptInsideTwoFolders) {
    ASSERT_EQ(Play("pickers.txt"), 0);
    const IImage::Ptr list = Picture("pickers-menu.png");
    const IImage::Ptr moved = Picture("pickers-script.png");
    ASSERT_TRUE(list && moved);
    // The list's window, wider than the form's, with its first row current.
    EXPECT_GT(list->GetWidth(), 700);
    EXPECT_EQ(TintedRow(*list), 0);
    // The script in the inner folder went to the next contact.
    EXPECT_EQ(TintedRow(*moved), 1);
}

} // namespace
