// samples/runs/current-row.txt played as a user plays it: whichever way the
// current record moves in a list (menu, click, Go to Record, a find),
// exactly one row shows the current-row tint, the current record's; a table
// tints none and marks the current row in its gutter alone; and the form's
// header follows an edit of the record shown as soon as the field is left.
#include "AppFixture.h"

#include "app/WindowPictures.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "viewkit/IImage.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

/// The front window's state at each picture the run writes, by picture.
struct Moment {
    uint64_t record{0};
    uint64_t found{0};
    double scrollY{0};
};
std::map<std::string, Moment> sMoments;

bool NoteTheWindow(void* window, const std::string& path, std::string& error) {
    Moment moment;
    if (auto* front = dynamic_cast<OVDocWindow*>(GetFrontWindowModel())) {
        moment.record = front->GetCursor() ? front->GetCursor()->GetRowOffset() : 0;
        moment.found = front->GetRowSet() ? front->GetRowSet()->GetRowCount() : 0;
        moment.scrollY = double(front->GetOperations().DocWindowGetScrollY());
    }
    sMoments[std::filesystem::path(path).filename().string()] = moment;
    return WriteFrontWindowPicture(window, path, error);
}

bool Near(uint32_t pixel, uint32_t rgb, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

bool Dark(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 240;
}

// The sample's Contact List: a 50 high header, then rows 30 high; the theme
// tints the current row #FFF1B8, other rows #F4F7FB and #E3EBF5 (alternate).
constexpr int kListTop = 50, kListRow = 30;
constexpr uint32_t kCurrentTint = 0xFFF1B8;
// The table's gutter: its cells' left halves grey #E1E1E1, the current
// row's darker, #BFBFBF.
constexpr uint32_t kGutterCell = 0xE1E1E1, kGutterCurrent = 0xBFBFBF;

class CurrentRowRun : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        mWorking = std::filesystem::current_path();
        std::filesystem::create_directories(mFiles.Append("build"));
        std::filesystem::current_path(mFiles.GetPath());
        PlaceSolution();
        sMoments.clear();
        Testing::ScriptedUser::SetPictureWriter(NoteTheWindow);
        const char* scripts = std::getenv("OV_TEST_RUN_SCRIPTS");
        mScript = std::string(scripts ? scripts : "samples/runs") + "/current-row.txt";
    }
    void TearDown() override {
        std::filesystem::current_path(mWorking);
        Testing::ScriptedUser::SetPictureWriter(nullptr);
        AppFixture::TearDown();
    }
    IImage::Ptr Picture(const std::string& name) const {
        const std::string bytes = FileBytes(mFiles.Append("build/" + name));
        return IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size());
    }
    /// The list rows, from 1, whose margin left of their first field shows
    /// the current-row tint.
    static std::vector<int> TintedListRows(const IImage& picture) {
        std::vector<int> tinted;
        for (int row = 1; kListTop + row * kListRow < int(picture.GetHeight()) - 40; ++row)
            if (Near(picture.GetPixel(10, kListTop + (row - 1) * kListRow + 3), kCurrentTint, 8))
                tinted.push_back(row);
        return tinted;
    }
    /// The runs of the table gutter's current-cell grey down its column.
    static std::vector<std::pair<int, int>> CurrentGutterCells(const IImage& picture) {
        std::vector<std::pair<int, int>> runs;
        for (int y = 0; y < int(picture.GetHeight()); ++y) {
            if (!Near(picture.GetPixel(3, y), kGutterCurrent, 4)) continue;
            if (!runs.empty() && runs.back().second == y)
                runs.back().second = y + 1;
            else
                runs.emplace_back(y, y + 1);
        }
        return runs;
    }

    std::filesystem::path mWorking;
    std::string mScript;
};

TEST_F(CurrentRowRun, OnlyTheCurrentRecordsRowShowsAsCurrentInAListAndATable) {
    ASSERT_EQ(RunWithScript(mScript), 0);

    // Each move in the list: the record it made current, and its row the only tinted one.
    const struct {
        const char* picture;
        uint64_t record;
        uint64_t found;
    } kList[] = {
        {"current-row-list-next.png", 3, 50},
        {"current-row-list-click.png", 6, 50},
        {"current-row-list-goto.png", 2, 50},
        {"current-row-list-found.png", 1, 9},
    };
    for (const auto& step : kList) {
        SCOPED_TRACE(step.picture);
        ASSERT_TRUE(sMoments.contains(step.picture));
        const Moment& moment = sMoments[step.picture];
        EXPECT_EQ(moment.record, step.record);
        EXPECT_EQ(moment.found, step.found);
        ASSERT_EQ(moment.scrollY, 0) << "the rows start at the top";
        const IImage::Ptr picture = Picture(step.picture);
        ASSERT_TRUE(picture);
        EXPECT_EQ(TintedListRows(*picture), std::vector<int>{int(step.record)});
    }

    // After the find each row shows its own found contact: nine different
    // last names, none left empty, and no row of the set before below them.
    {
        const IImage::Ptr found = Picture("current-row-list-found.png");
        ASSERT_TRUE(found);
        std::vector<std::vector<bool>> names;
        for (int row = 0; row < 9; ++row) {
            std::vector<bool> ink;
            for (int y = kListTop + row * kListRow + 6; y < kListTop + row * kListRow + 20; ++y)
                for (int x = 26; x < 138; ++x)
                    ink.push_back(Dark(found->GetPixel(x, y)));
            EXPECT_GT(std::count(ink.begin(), ink.end(), true), 20) << "row " << row + 1 << " shows a name";
            for (size_t other = 0; other < names.size(); ++other)
                EXPECT_NE(ink, names[other])
                    << "rows " << other + 1 << " and " << row + 1 << " show one name";
            names.push_back(std::move(ink));
        }
        EXPECT_TRUE(TintedListRows(*found).size() == 1);
        const int below = kListTop + 9 * kListRow + 15;
        for (int x = 26; x < 138; ++x)
            EXPECT_FALSE(Dark(found->GetPixel(x, below))) << "no tenth row";
    }

    // The table: no row tinted, one gutter cell marked, the current row's.
    const struct {
        const char* picture;
        uint64_t record;
    } kTable[] = {{"current-row-table-next.png", 3}, {"current-row-table-click.png", 6}};
    std::vector<std::pair<int, int>> marked;
    for (const auto& step : kTable) {
        SCOPED_TRACE(step.picture);
        const IImage::Ptr picture = Picture(step.picture);
        ASSERT_TRUE(picture);
        EXPECT_EQ(sMoments[step.picture].record, step.record);
        EXPECT_EQ(sMoments[step.picture].found, 50u) << "all records shown again";
        EXPECT_TRUE(TintedListRows(*picture).empty());
        const std::vector<std::pair<int, int>> cells = CurrentGutterCells(*picture);
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_GT(cells[0].second - cells[0].first, 10) << "a whole cell";
        EXPECT_TRUE(Near(picture->GetPixel(3, cells[0].second + 4), kGutterCell, 4))
            << "the cell below is plain";
        marked.push_back(cells[0]);
    }
    ASSERT_EQ(marked.size(), 2u);
    // Rows of one height, a cell and its line: the sixth row's cell lies three rows below the third's.
    const int rowHeight = marked[0].second - marked[0].first + 1;
    EXPECT_NEAR(marked[1].first - marked[0].first, 3 * rowHeight, 2);
}

TEST_F(CurrentRowRun, TheHeadersMergedNameFollowsAnEditOnceTheFieldIsLeft) {
    // The same run, then the record left and come back to: the header as a
    // fresh drawing of the edited record shows it.
    const std::string script = mFiles.Append("current-row-and-back.txt");
    std::string steps = FileBytes(mScript);
    ASSERT_FALSE(steps.empty());
    const std::string close = "close-window after 500\n";
    ASSERT_EQ(steps.rfind(close), steps.size() - close.size());
    steps.resize(steps.size() - close.size());
    // Ada's record in the form before it is edited.
    const std::string first =
        "menu Layouts/Contacts after 500\nmenu Records/Go to Record... after 300\nanswer 1 item 100 1\n";
    const size_t at = steps.find(first);
    ASSERT_NE(at, std::string::npos);
    steps.insert(at + first.size(), "write-picture build/header-before.png after 500\n");
    steps += "menu Records/Next Record after 300\nmenu Records/Previous Record after 300\n";
    steps += "write-picture build/header-redrawn.png after 500\n" + close;
    std::ofstream(script) << steps;
    ASSERT_EQ(RunWithScript(script), 0);
    EXPECT_EQ(ContactText(ProgramFolder() + "/runs/Orvel Sample.ovp12", u"First Name"), u"Zora")
        << "the edit was kept";

    const IImage::Ptr edited = Picture("current-row-header.png");
    const IImage::Ptr redrawn = Picture("header-redrawn.png");
    const IImage::Ptr before = Picture("header-before.png");
    ASSERT_TRUE(edited && redrawn && before);
    ASSERT_EQ(edited->GetWidth(), redrawn->GetWidth());
    EXPECT_EQ(sMoments["current-row-header.png"].record, 1u);
    EXPECT_EQ(sMoments["header-redrawn.png"].record, 1u);
    EXPECT_EQ(sMoments["header-before.png"].record, 1u);
    // The merged name is anchored to the header's right edge, so it stands
    // at the right of the window, right of the theme's logo and short of the
    // vertical scroll bar.
    const int left = 700, right = int(edited->GetWidth()) - 20;
    int inked = 0, differing = 0, changed = 0;
    for (int y = 18; y < 42; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t pixel = edited->GetPixel(x, y);
            if (((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 120) ++inked;
            if ((pixel & 0xFFFFFF) != (redrawn->GetPixel(x, y) & 0xFFFFFF)) ++differing;
            if ((pixel & 0xFFFFFF) != (before->GetPixel(x, y) & 0xFFFFFF)) ++changed;
        }
    EXPECT_GT(inked, 50) << "the name is shown";
    EXPECT_GT(changed, 20) << "Zora's name is not Ada's";
    EXPECT_EQ(differing, 0) << "the header shows what a fresh drawing of the record shows";
}

// Zoomed, a row left by the current record loses the tint everywhere, the
// rounded corners of its fields too: their pictures hold the row under them.
TEST_F(CurrentRowRun, AtZoomARowLeftIsPlainToItsFieldsCorners) {
    const std::string script =
        std::filesystem::path(mScript).replace_filename("current-row-zoom.txt").string();
    ASSERT_EQ(RunWithScript(script), 0);
    // Any pixel the tint reaches: yellow, or the tint blended into a field's
    // blue border or white face. The theme's rows and fields are all bluish.
    const auto tinted = [](uint32_t pixel) {
        const int red = int((pixel >> 16) & 0xFF), blue = int(pixel & 0xFF);
        return red >= 0xF0 && red - blue > 0x20;
    };
    const struct {
        const char* picture;
        double zoom;
        int current;
    } kSteps[] = {
        {"current-row-zoom-150.png", 1.5, 3},
        {"current-row-zoom-200.png", 2.0, 4},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.picture);
        ASSERT_EQ(sMoments[step.picture].record, uint64_t(step.current));
        ASSERT_EQ(sMoments[step.picture].scrollY, 0);
        const IImage::Ptr picture = Picture(step.picture);
        ASSERT_TRUE(picture);
        const int top = int(kListTop * step.zoom), row = int(kListRow * step.zoom);
        const int width = std::min(int(picture->GetWidth()), int(720 * step.zoom));
        const int currentTop = top + (step.current - 1) * row;
        int inCurrent = 0, elsewhere = 0;
        for (int y = top; y < top + 6 * row && y < int(picture->GetHeight()); ++y)
            for (int x = 0; x < width; ++x)
                if (tinted(picture->GetPixel(x, y)))
                    ++(y >= currentTop && y < currentTop + row ? inCurrent : elsewhere);
        EXPECT_GT(inCurrent, width * row / 5) << "the current row is tinted around its fields";
        EXPECT_EQ(elsewhere, 0) << "no other row keeps any of the tint";
    }
}

} // namespace
