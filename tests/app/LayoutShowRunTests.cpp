// Layouts as a user meets them on every road: the form left and shown again
// by the menu, a button's script, the Scripts menu and the layout bar, the
// list's header under the theme's logo, a table previewed, and a field's
// conditional colour over a find criterion. Only the written pictures are
// read.
#include "AppFixture.h"

#include "app/WindowPictures.h"
#include "headless/ScriptedUser.h"
#include "viewkit/IImage.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

/// Text is drawn in near black; the theme's boxes, shadows and backgrounds
/// are all lighter (its darkest blue, #2B4F7A, is not ink either).
bool IsInk(uint32_t pixel) {
    const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return red + green + blue < 120;
}

int InkIn(const IImage& image, int left, int right, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += IsInk(image.GetPixel(x, y)) ? 1 : 0;
    return count;
}

bool Near(uint32_t pixel, uint32_t rgb, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

/// The pixels of a drop-down arrow (the theme's #2B4F7A) in a rectangle.
int ArrowIn(const IImage& image, int left, int right, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += Near(image.GetPixel(x, y), 0x2B4F7A, 40) ? 1 : 0;
    return count;
}

/// Whether two pictures hold the same pixels over a rectangle.
bool Same(const IImage& a, const IImage& b, int left, int right, int top, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if ((a.GetPixel(x, y) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF)) return false;
    return true;
}

// The logo's white card and orange lines (samples/contacts/logo.svg).
constexpr uint32_t kCard = 0xFFFFFF, kOrange = 0xF2A541;
// The form's Orders field: its box at 140,290 (100 by 20), its value right-aligned.
constexpr int kOrdersTop = 293, kOrdersBottom = 307;
constexpr uint32_t kOrdersColoured = 0xFFE3A8;

using LayoutShowRuns = SampleRunFixture;

// The list's column titles stand clear of the header's logo: no pixel of the
// logo lies among them, each title is inked, and the logo shows right of them.
// The form shown again by each road is placed as when it was first opened.
TEST_F(LayoutShowRuns, TheFormShownAgainByEveryRoadIsAnchoredAndTheListsTitlesAreClearOfTheLogo) {
    ASSERT_EQ(Play("layout-switch.txt"), 0);
    const IImage::Ptr first = Picture("layout-switch-1-form.png");
    const IImage::Ptr list = Picture("layout-switch-2-list.png");
    const IImage::Ptr menu = Picture("layout-switch-3-form.png");
    const IImage::Ptr script = Picture("layout-switch-4-script.png");
    const IImage::Ptr bar = Picture("layout-switch-5-bar.png");
    ASSERT_TRUE(first && list && menu && script && bar);

    // The list lies 3 pixels right of the picture's edge, beside its row marker.
    constexpr int kList = 3;
    struct Title {
        const char* name;
        int left, right;
    };
    const Title kTitles[] = {{"Last Name", 20, 140}, {"First Name", 150, 270}, {"Company", 280, 430},
                             {"City", 440, 550},     {"Phone", 560, 640}};
    for (const Title& title : kTitles) {
        EXPECT_GT(InkIn(*list, kList + title.left, kList + title.left + 40, 20, 40), 0) << title.name;
        for (int y = 2; y < 48; ++y)
            for (int x = kList + title.left; x < kList + title.right; ++x)
                ASSERT_FALSE(Near(list->GetPixel(x, y), kCard, 16) || Near(list->GetPixel(x, y), kOrange, 16))
                    << "the logo at " << x << "," << y << " among " << title.name;
    }
    // Where the logo stood before, over "First Name": the title's own ink.
    EXPECT_GT(InkIn(*list, kList + 150, kList + 175, 20, 40), 0);
    EXPECT_TRUE(Near(list->GetPixel(kList + 685, 17), kCard, 16)) << "the logo's card right of the titles";

    // Fields anchored left and right stretch to x = 1166, Photo and the
    // buttons keep their distance to the right edge (Photo's box at 1206),
    // the portal shows its calls and Other Phones its three values: the same
    // pixels by every road. The first contact is shown by the menu's road,
    // the new prospect by the script's and the layout bar's.
    const int width = first->GetWidth();
    EXPECT_TRUE(Same(*first, *menu, 0, width, 0, 560)) << "Layouts/Contacts";
    EXPECT_TRUE(Same(*script, *bar, 0, width, 0, 560)) << "the layout bar";
    for (const IImage* form : {first.get(), menu.get(), script.get(), bar.get()}) {
        EXPECT_GT(ArrowIn(*form, 1147, 1165, 262, 278), 0) << "Category's arrow at its stretched right";
        EXPECT_EQ(ArrowIn(*form, 380, 420, 262, 278), 0) << "no arrow where the stored box ends";
        EXPECT_TRUE(Near(form->GetPixel(1206, 190), 0x8AA4C8, 24)) << "Photo's box at the right";
        EXPECT_GT(InkIn(*form, 1240, 1340, 395, 415), 0) << "the Contact List button at the right";
        EXPECT_GT(InkIn(*form, 1240, 1340, 442, 462), 0) << "New Prospect at the right";
    }
    // The script's road shows the new record's values in the stretched boxes.
    EXPECT_GT(InkIn(*script, 141, 200, 82, 98), 0) << "New";
    EXPECT_GT(InkIn(*script, 141, 200, 262, 278), 0) << "Prospect";
}

// The Contact Table previewed: column titles along the header's foot and a
// record a row below them, every row inked, on the page's first lines.
TEST_F(LayoutShowRuns, ATablePreviewedShowsItsRecordsUnderTheColumnTitles) {
    ASSERT_EQ(Play("layout-switch.txt"), 0);
    const IImage::Ptr preview = Picture("layout-switch-6-preview.png");
    ASSERT_TRUE(preview);
    // The page's printable area begins at 36,36; the header's 30 points end
    // in the titles' row, the rows are 22 points each.
    EXPECT_GT(InkIn(*preview, 40, 150, 48, 64), 0) << "Last Name's title";
    EXPECT_GT(InkIn(*preview, 160, 260, 48, 64), 0) << "First Name's title";
    // Whole rows in the picture, down to the printable area's foot (the
    // sample's Letter page is turned: 540 points of it print).
    constexpr int kPrintableBottom = 36 + 540;
    const int rows = std::min(preview->GetHeight() - 66, kPrintableBottom - 66) / 22 - 1;
    ASSERT_GE(rows, 20);
    for (int row = 0; row < rows; ++row) {
        const int top = 66 + 22 * row;
        EXPECT_GT(InkIn(*preview, 37, 150, top + 3, top + 19), 0) << "Last Name of row " << row;
        EXPECT_GT(InkIn(*preview, 157, 260, top + 3, top + 19), 0) << "First Name of row " << row;
    }
}

// Orders is coloured while its value is above 1000: a criterion of 5000 in
// find mode draws on the plain white field, a value of 42000 in browse mode
// on the colour.
TEST_F(LayoutShowRuns, AFindCriterionIsDrawnPlainWhereAValueWouldBeColoured) {
    ASSERT_EQ(Play("find-format.txt"), 0);
    const IImage::Ptr find = Picture("find-format-1-find.png");
    const IImage::Ptr browse = Picture("find-format-2-browse.png");
    ASSERT_TRUE(find && browse);
    EXPECT_GT(InkIn(*find, 200, 239, kOrdersTop, kOrdersBottom), 0) << "the criterion";
    EXPECT_GT(InkIn(*browse, 200, 239, kOrdersTop, kOrdersBottom), 0) << "the value";
    // Right of the find glass at the box's left, left of the text.
    for (int x = 160; x < 200; x += 6) {
        EXPECT_TRUE(Near(find->GetPixel(x, 300), 0xFFFFFF, 4)) << std::hex << find->GetPixel(x, 300);
        EXPECT_TRUE(Near(browse->GetPixel(x, 300), kOrdersColoured, 8)) << std::hex << browse->GetPixel(x, 300);
    }
}

// samples/runs/layout-shows.txt: in layout mode every field reads its name
// (Email too, which has a placeholder); the grid crosses the empty layout but
// no field; Format/Align/Right moves Company's name to its right end.
TEST_F(LayoutShowRuns, LayoutModeShowsNamesTheGridBeneathAndTheAlignmentChosen) {
    ASSERT_EQ(Play("layout-shows.txt"), 0);
    const IImage::Ptr grid = Picture("layout-shows-grid.png");
    const IImage::Ptr aligned = Picture("layout-shows-align.png");
    ASSERT_TRUE(grid && aligned);
    // A major grid line, as drawn over the body part's fill.
    constexpr uint32_t kGridLine = 0xC4C5C7;
    for (int x : {208, 312}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(Near(grid->GetPixel(x, 70), kGridLine, 16)) << "the line crosses the empty layout";
        // The fields First Name to Category and Full Name, 140 to 400 wide.
        for (int top : {80, 110, 140, 170, 200, 230, 260, 350})
            for (int y = top + 4; y < top + 16; ++y)
                EXPECT_FALSE(Near(grid->GetPixel(x, y), kGridLine, 16)) << "over the field at " << top;
    }
    // Email reads its name, a short word: no address of a record's length.
    EXPECT_GT(InkIn(*grid, 142, 190, 172, 188), 30);
    EXPECT_EQ(InkIn(*grid, 190, 385, 172, 188), 0);
    // Company's name moved from the field's left end to its right end.
    EXPECT_GT(InkIn(*grid, 146, 200, 142, 158), 30);
    EXPECT_EQ(InkIn(*aligned, 146, 300, 144, 156), 0) << "the knobs aside";
    EXPECT_GT(InkIn(*aligned, 300, 386, 142, 158), 30);
}

// samples/runs/preview-menu.txt: the right click lands on the grey right of
// the paper; the menu it opens prints the page to the file the run names.
TEST_F(LayoutShowRuns, ThePreviewsMenuOpensOnTheGreyBesideThePaper) {
    ASSERT_EQ(Play("preview-menu.txt"), 0);
    const std::string pdf = FileBytes(mFiles.Append("build/preview-menu.pdf"));
    ASSERT_FALSE(pdf.empty()) << "the menu's Print was chosen";
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
}

} // namespace
