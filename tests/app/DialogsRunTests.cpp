// Dialogs as a user meets them: samples/runs/dialogs.txt exports through the
// save dialog with a file type picked from its menu, pictures the field order
// dialog and Sort Records made larger; dialogs-kept.txt, the next start,
// pictures Sort Records again at the size it was left at; played again, the
// run replaces its export. inspector.txt pictures the inspector palette beside
// the window as the selection changes; table-modify.txt pictures Modify Table
// View with its image buttons, table-grid-colour.txt Table View Properties
// with the grid colour's button. The written file and pictures are read.
#include "AppFixture.h"

#include "viewkit/IImage.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The title strip across the top of a dialog drawn over the window.
bool IsTitleStrip(uint32_t pixel) {
    const auto channel = [pixel](int shift) { return int((pixel >> shift) & 0xFF); };
    return std::abs(channel(16) - 214) <= 2 && std::abs(channel(8) - 219) <= 2 && std::abs(channel(0) - 230) <= 2;
}

// The width of the widest run of title strip on any row.
int DialogWidth(const IImage& image) {
    int widest = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
        int run = 0;
        for (int x = 0; x < image.GetWidth(); ++x) {
            run = IsTitleStrip(image.GetPixel(x, y)) ? run + 1 : 0;
            widest = std::max(widest, run);
        }
    }
    return widest;
}

// The dialog's height: from the title strip's top row down its left edge,
// as long as the column stays on the dialog (not the window's own white).
int DialogHeight(const IImage& image) {
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x + 8 < image.GetWidth(); ++x) {
            if (!IsTitleStrip(image.GetPixel(x, y)) || !IsTitleStrip(image.GetPixel(x + 8, y))) continue;
            int bottom = y;
            while (bottom + 1 < image.GetHeight() && (image.GetPixel(x, bottom + 1) & 0xFFFFFF) != 0xFFFFFF)
                ++bottom;
            return bottom - y + 1;
        }
    return 0;
}

class DialogsRun : public SampleRunFixture {};

// The export's file: a line for each of the 50 records, tab-separated.
void ExpectTabbedRecords(const std::string& exported) {
    ASSERT_FALSE(exported.empty());
    EXPECT_NE(exported.find('\t'), std::string::npos);
    std::istringstream lines(exported);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.empty() ? 0 : 1;
    EXPECT_EQ(count, 50);
}

TEST_F(DialogsRun, ExportTakesTheChosenTypeAndSortRecordsReopensAtTheSizeItWasLeftAt) {
    ASSERT_EQ(Play("dialogs.txt"), 0);
    // The type picked gave the name its extension and the file its tabs.
    ExpectTabbedRecords(FileBytes("build/dialogs-export.tab"));
    // The second export was cancelled under its field order dialog.
    EXPECT_TRUE(FileBytes("build/dialogs-export-again.tab").empty());

    const IImage::Ptr exportPicture = Picture("dialogs-export.png");
    ASSERT_TRUE(exportPicture);
    EXPECT_GT(DialogWidth(*exportPicture), 500);

    const IImage::Ptr sort = Picture("dialogs-sort.png");
    ASSERT_TRUE(sort);
    // The strip lies inside the dialog's border.
    EXPECT_NEAR(DialogWidth(*sort), 700, 2);
    const int height = DialogHeight(*sort);
    EXPECT_GT(height, 400);

    ASSERT_EQ(Play("dialogs-kept.txt"), 0);
    const IImage::Ptr kept = Picture("dialogs-sort-kept.png");
    ASSERT_TRUE(kept);
    EXPECT_NEAR(DialogWidth(*kept), 700, 2);
    EXPECT_EQ(DialogHeight(*kept), height);
}

// Played again over what the first play left, the run says yes to replacing
// its export when asked, so every later answer still reaches its own dialog.
TEST_F(DialogsRun, PlaysAgainOverTheFilesItSavedBefore) {
    ASSERT_EQ(Play("dialogs.txt"), 0);
    {
        std::ofstream stale(mFiles.Append("build/dialogs-export.tab"), std::ios::trunc);
        stale << "left from before\n";
    }
    for (const char* picture : {"dialogs-export.png", "dialogs-sort.png"})
        std::filesystem::remove(mFiles.Append(std::string("build/") + picture));
    ASSERT_EQ(Play("dialogs.txt"), 0);
    ExpectTabbedRecords(FileBytes("build/dialogs-export.tab"));
    const IImage::Ptr exportPicture = Picture("dialogs-export.png");
    ASSERT_TRUE(exportPicture);
    EXPECT_GT(DialogWidth(*exportPicture), 500);
    const IImage::Ptr sort = Picture("dialogs-sort.png");
    ASSERT_TRUE(sort);
    EXPECT_NEAR(DialogWidth(*sort), 700, 2);
}

// The palette at a picture's right edge: the title strip's run nearest the
// right edge, its left and right ends and its top row; none found: width 0.
struct PaletteStrip {
    int left{0};
    int right{0};
    int top{0};
    int Width() const { return right - left; }
};

PaletteStrip FindPalette(const IImage& image) {
    for (int y = 0; y < image.GetHeight(); ++y) {
        int right = image.GetWidth() - 1;
        while (right > image.GetWidth() / 2 && !IsTitleStrip(image.GetPixel(right, y))) --right;
        if (right <= image.GetWidth() / 2) continue;
        int left = right;
        while (left > 0 && IsTitleStrip(image.GetPixel(left - 1, y))) --left;
        if (right - left > 100) return PaletteStrip{left, right + 1, y};
    }
    return {};
}

// How many pixels of the palette's face, from its strip down (or of the band
// of rows from `from` to `to` below it), differ.
int PaletteDifference(const IImage& a, const IImage& b, const PaletteStrip& strip, int from = 0, int to = 300) {
    int differing = 0;
    for (int y = strip.top + from; y < std::min({strip.top + to, a.GetHeight(), b.GetHeight()}); ++y)
        for (int x = strip.left; x < strip.right; ++x)
            differing += (a.GetPixel(x, y) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF) ? 1 : 0;
    return differing;
}

// The inspector stands at the window's right edge while the user works in
// the window, and follows the layout selection: its face changes with it.
TEST_F(DialogsRun, TheInspectorStandsBesideTheWindowAndFollowsTheSelection) {
    ASSERT_EQ(Play("inspector.txt"), 0);
    const IImage::Ptr browse = Picture("inspector-browse.png");
    const IImage::Ptr one = Picture("inspector-one.png");
    const IImage::Ptr two = Picture("inspector-two.png");
    const IImage::Ptr hidden = Picture("inspector-hidden.png");
    const IImage::Ptr date = Picture("inspector-date.png");
    const IImage::Ptr grid = Picture("inspector-grid.png");
    ASSERT_TRUE(browse && one && two && hidden && date && grid);
    const PaletteStrip strip = FindPalette(*browse);
    ASSERT_GT(strip.Width(), 200);
    EXPECT_NEAR(strip.right, browse->GetWidth() - 8, 2);
    // The same place in layout mode, whatever is selected.
    const PaletteStrip layoutStrip = FindPalette(*one);
    EXPECT_EQ(layoutStrip.left, strip.left);
    EXPECT_EQ(layoutStrip.top, strip.top);
    EXPECT_EQ(FindPalette(*two).left, strip.left);
    // Nothing to inspect, one object with its place, two without a shared one.
    EXPECT_GT(PaletteDifference(*browse, *one, strip), 100);
    EXPECT_GT(PaletteDifference(*one, *two, strip), 100);
    // A date field alone: its line and its date format change the rows.
    EXPECT_GT(PaletteDifference(*two, *date, strip, 0, 460), 100);
    // The grid shown: lines cross the layout where there were none.
    int gridLines = 0;
    for (int y = 70; y < 560; ++y)
        for (int x = 0; x < 640; ++x)
            gridLines += (date->GetPixel(x, y) & 0xFFFFFF) != (grid->GetPixel(x, y) & 0xFFFFFF) ? 1 : 0;
    EXPECT_GT(gridLines, 2000);
    // Put away, it is gone from the picture.
    EXPECT_EQ(FindPalette(*hidden).Width(), 0);
}

// Where the picture holds a sign of two-pixel bars in the colour: its left end
// of a bar 8 long across, and, for a plus, one as long down through its middle.
struct Sign {
    int x{-1}, y{-1};
};
Sign FindSign(const IImage& image, uint32_t ink, bool plus) {
    const auto is = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight() &&
               (image.GetPixel(x, y) & 0xFFFFFF) == ink;
    };
    for (int y = 0; y + 1 < image.GetHeight(); ++y)
        for (int x = 0; x + 8 < image.GetWidth(); ++x) {
            bool bar = !is(x - 1, y);
            for (int i = 0; i < 8 && bar; ++i)
                bar = is(x + i, y) && is(x + i, y + 1);
            if (!bar) continue;
            bool down = true;
            for (int j = -3; j < 5 && down; ++j)
                down = is(x + 3, y + j) && is(x + 4, y + j);
            if (down == plus) return {x, y};
        }
    return {};
}

// From the sign up and down its column: the face, then the raised frame's
// light top edge above and its shadow and dark edge below.
void ExpectRaisedFace(const IImage& image, Sign sign) {
    const auto at = [&](int x, int y) { return image.GetPixel(x, y) & 0xFFFFFF; };
    constexpr uint32_t kFace = 0xF0F0F0;
    int top = sign.y - 1;
    while (top > 0 && at(sign.x, top) == kFace)
        --top;
    EXPECT_EQ(at(sign.x, top), 0xFFFFFFu) << "the light top edge";
    EXPECT_LT(sign.y - top, 16);
    int bottom = sign.y + 2;
    while (bottom + 1 < image.GetHeight() && at(sign.x, bottom) == kFace)
        ++bottom;
    EXPECT_EQ(at(sign.x, bottom), 0xA0A0A0u) << "the shadow";
    EXPECT_EQ(at(sign.x, bottom + 1), 0x646464u) << "the dark bottom edge";
}

// Modify Table View's add and remove buttons show a plus and a minus on raised
// faces; remove stands greyed, its minus halfway to white.
TEST_F(DialogsRun, ModifyTableViewShowsItsAddAndRemoveButtonsAsPicturesOnRaisedFaces) {
    ASSERT_EQ(Play("table-modify.txt"), 0);
    const IImage::Ptr picture = Picture("table-modify.png");
    ASSERT_TRUE(picture);
    constexpr uint32_t kInk = 0x3A3A3A, kGreyedInk = 0x9C9C9C;
    const Sign plus = FindSign(*picture, kInk, true);
    const Sign minus = FindSign(*picture, kGreyedInk, false);
    ASSERT_GE(plus.x, 0) << "the plus";
    ASSERT_GE(minus.x, 0) << "the greyed minus";
    EXPECT_LT(FindSign(*picture, kInk, false).x, 0) << "no minus in full ink";
    // Side by side, remove right of add.
    EXPECT_EQ(minus.y, plus.y);
    EXPECT_GT(minus.x, plus.x + 20);
    ExpectRaisedFace(*picture, plus);
    ExpectRaisedFace(*picture, minus);
}

// The table's grid colour chosen through its button in Table View Properties:
// OK draws the lines between the rows in it, and the dialog opened again
// shows it on the button, beside the button's drop arrow.
TEST_F(DialogsRun, TheGridColoursButtonShowsTheColourChosenAndKept) {
    ASSERT_EQ(Play("table-grid-colour.txt"), 0);
    const IImage::Ptr lines = Picture("table-grid-yellow.png"), dialog = Picture("table-grid-colour.png");
    ASSERT_TRUE(lines && dialog);
    constexpr uint32_t kYellow = 0xFFFF33;
    int yellowish = 0;
    for (int y = 0; y < lines->GetHeight(); ++y)
        for (int x = 0; x < lines->GetWidth(); ++x) {
            const uint32_t p = lines->GetPixel(x, y);
            yellowish += ((p >> 16) & 0xFF) > 235 && ((p >> 8) & 0xFF) > 235 && (p & 0xFF) < 160 ? 1 : 0;
        }
    EXPECT_GT(yellowish, 1000) << "the lines between the rows";
    // The button's colour: the one block of the yellow (the grid's lines are one pixel high).
    const auto at = [&](int x, int y) { return dialog->GetPixel(x, y) & 0xFFFFFF; };
    int left = -1, top = -1;
    for (int y = 1; y < dialog->GetHeight() && left < 0; ++y)
        for (int x = 1; x + 30 < dialog->GetWidth(); ++x)
            if (at(x, y) == kYellow && at(x - 1, y) != kYellow && at(x, y - 1) != kYellow && at(x + 30, y) == kYellow &&
                y + 8 < dialog->GetHeight() && at(x, y + 8) == kYellow && at(x + 30, y + 8) == kYellow) {
                left = x, top = y;
                break;
            }
    ASSERT_GE(left, 0) << "the button's yellow";
    int width = 0, height = 0;
    while (at(left + width, top) == kYellow)
        ++width;
    while (at(left, top + height) == kYellow)
        ++height;
    EXPECT_GT(height, 10);
    // 3 in from the button's raised top-left corner; the drop arrow's widest row
    // 10 left of the button's right edge (15 right of the colour) and 10 up from its bottom.
    EXPECT_EQ(at(left - 3, top - 3), 0xFFFFFFu);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(left + width + 5 + i, top + height - 7), 0x000000u) << i;
}

} // namespace
