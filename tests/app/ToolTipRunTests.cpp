// The tip window as a user meets it: the pointer rests over a status bar's
// control or a layout badge, the tip shows that tool's text in the window's
// picture, and it goes again when the pointer leaves or a button is pressed.
#include "AppFixture.h"

#include "app/ToolTipMeasure.h"
#include "app/WindowPictures.h"
#include "headless/ScriptedUser.h"
#include "viewkit/IImage.h"
#include "win/WinToolTip.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The tip at the moment of each picture.
std::vector<Win::ToolTipWindow> sTips;

bool WritePictureNotingTheTip(void* window, const std::string& path, std::string& error) {
    sTips.push_back(Win::GetToolTipWindow());
    return WriteFrontWindowPicture(window, path, error);
}

// The tip's pale yellow face.
bool IsTipFace(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) > 0xF0 && ((pixel >> 8) & 0xFF) > 0xF0 && (pixel & 0xFF) < 0xF0 &&
           (pixel & 0xFF) > 0xC0;
}

int TipFacePixels(const IImage& image) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += IsTipFace(image.GetPixel(x, y)) ? 1 : 0;
    return count;
}

class ToolTipRuns : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        mWorking = std::filesystem::current_path();
        std::filesystem::create_directories(mFiles.Append("build"));
        std::filesystem::current_path(mFiles.GetPath());
        PlaceSolution();
        sTips.clear();
        Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheTip);
    }
    void TearDown() override {
        std::filesystem::current_path(mWorking);
        Testing::ScriptedUser::SetPictureWriter(nullptr);
        AppFixture::TearDown();
    }
    int Play(const std::string& steps) {
        const std::string path = mFiles.Append("tips.txt");
        std::ofstream(path) << steps;
        return RunWithScript(path);
    }
    IImage::Ptr Picture(const std::string& name) const {
        const std::string bytes = FileBytes(mFiles.Append("build/" + name));
        return IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size());
    }

    std::filesystem::path mWorking;
};

// The navigation bar's first paging button (greyed at the first record: the
// tip shows over a disabled control too). Resting shows its text under the
// pointer; leaving for the form hides it; resting again and pressing the
// button hides it as well. A move shorter than the rest shows nothing yet.
TEST_F(ToolTipRuns, RestingOverANavigationButtonShowsItsTextUntilThePointerLeavesOrPresses) {
    ASSERT_EQ(Play("menu View/Status Toolbar after 1000\n"
                   "hover 17 15 after 300\n"
                   "write-picture build/tip-early.png after 100\n"
                   "write-picture build/tip-shown.png after 1000\n"
                   "hover 400 300 after 200\n"
                   "write-picture build/tip-left.png after 1000\n"
                   "hover 17 15 after 200\n"
                   "click 17 15 after 1000\n"
                   "write-picture build/tip-pressed.png after 300\n"
                   "close-window after 300\n"),
              0);
    ASSERT_EQ(sTips.size(), 4u);
    EXPECT_FALSE(sTips[0].shown) << "the pointer has not rested long enough";
    ASSERT_TRUE(sTips[1].shown);
    EXPECT_EQ(sTips[1].text, u"Previous");
    EXPECT_FALSE(sTips[2].shown) << "the pointer left the button";
    EXPECT_FALSE(sTips[3].shown) << "the button was pressed";
    const IImage::Ptr early = Picture("tip-early.png"), shown = Picture("tip-shown.png"),
                      left = Picture("tip-left.png");
    ASSERT_TRUE(early && shown && left);
    EXPECT_EQ(TipFacePixels(*early), 0);
    EXPECT_GT(TipFacePixels(*shown), 200) << "the tip is drawn over the picture";
    EXPECT_EQ(TipFacePixels(*left), 0);
}

// In layout mode Last Name's quick-find badge (the green mark at its right
// end) shows the badge's text; the empty layout below shows none.
TEST_F(ToolTipRuns, RestingOverALayoutBadgeShowsTheBadgesText) {
    ASSERT_EQ(Play("key ctrl+l after 1000\n"
                   "hover 392 121 after 300\n"
                   "write-picture build/badge-shown.png after 1000\n"
                   "hover 300 600 after 200\n"
                   "write-picture build/badge-left.png after 1000\n"
                   "close-window after 300\n"),
              0);
    ASSERT_EQ(sTips.size(), 2u);
    ASSERT_TRUE(sTips[0].shown);
    EXPECT_EQ(sTips[0].text, u"Quick find is on");
    EXPECT_FALSE(sTips[1].shown);
    const IImage::Ptr shown = Picture("badge-shown.png");
    ASSERT_TRUE(shown);
    EXPECT_GT(TipFacePixels(*shown), 200);
}

// Orders' conditional formatting badge has a text of two lines: the tip has a
// row for each, as wide as the wider line is drawn, and its picture shows the
// tip's face that tall and that wide, with no line cut off at its right edge.
TEST_F(ToolTipRuns, ABadgesTipBreaksItsLinesAndFitsItsText) {
    ASSERT_EQ(Play("key ctrl+l after 1000\n"
                   "hover 236 301 after 300\n"
                   "write-picture build/badge-lines.png after 1000\n"
                   "close-window after 300\n"),
              0);
    ASSERT_EQ(sTips.size(), 1u);
    const Win::ToolTipWindow& tip = sTips[0];
    ASSERT_TRUE(tip.shown);
    const std::vector<std::u16string> lines = Win::ToolTipLines(tip.text);
    ASSERT_EQ(lines.size(), 2u);
    int widest = 0;
    for (const std::u16string& line : lines) {
        EXPECT_FALSE(line.empty());
        EXPECT_EQ(line.find_first_of(u"\r\n"), std::u16string::npos);
        widest = std::max(widest, MeasureToolTipLine(line));
    }
    EXPECT_EQ(tip.rect.bottom - tip.rect.top, 2 * Win::kToolTipRowHeight);
    EXPECT_EQ(tip.rect.right - tip.rect.left, widest + Win::kToolTipPadding);
    const IImage::Ptr picture = Picture("badge-lines.png");
    ASSERT_TRUE(picture);
    int top = picture->GetHeight(), bottom = -1, left = picture->GetWidth(), right = -1;
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x)
            if (IsTipFace(picture->GetPixel(x, y))) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    ASSERT_GE(bottom, top);
    EXPECT_GE(bottom - top + 1, 2 * Win::kToolTipRowHeight - 2);
    EXPECT_GE(right - left + 1, widest);
}

} // namespace
