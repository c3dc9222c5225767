// The toggle area at the window's bottom left as a user meets it, played from
// samples/runs/toggle-area.txt: the strip is painted, its buttons show their
// images and labels, and its clicks zoom the form in and back, show the status
// toolbar and put the window in find mode.
#include "AppFixture.h"

#include "app/WindowPictures.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "headless/ScriptedUser.h"
#include "viewkit/IImage.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
// The strip is as high as the classic scroll bars; its buttons from the left.
constexpr int kStrip = 17;
constexpr int kPercentage[] = {0, 26}, kZoomOut[] = {26, 46}, kZoomIn[] = {46, 66}, kStatus[] = {66, 86},
              kPopup[] = {86, 170};
// The status area's height over the form.
constexpr int kStatusArea = 55;

uint32_t Channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

bool Near(uint32_t pixel, uint32_t rgb, uint32_t slack) {
    for (int shift : {16, 8, 0})
        if (Channel(pixel, shift) + slack < Channel(rgb, shift) || Channel(pixel, shift) > Channel(rgb, shift) + slack)
            return false;
    return true;
}

// The buttons' separating lines, #B9B9B9.
bool IsEdge(uint32_t pixel) {
    return Near(pixel, 0xB9B9B9, 8);
}

bool IsInk(uint32_t pixel) {
    return Channel(pixel, 16) < 0x80 && Channel(pixel, 8) < 0x80 && Channel(pixel, 0) < 0x80;
}

// The fields' border, #8AA4C8.
bool IsFieldBorder(uint32_t pixel) {
    return Near(pixel, 0x8AA4C8, 12);
}

struct Moment {
    float zoom{0};
    int32_t mode{-1};
    bool statusShown{false};
};
std::vector<Moment> sMoments;

bool WritePictureNotingTheWindow(void* window, const std::string& path, std::string& error) {
    Moment moment;
    if (auto* front = dynamic_cast<OVDocWindow*>(GetFrontWindowModel())) {
        moment.zoom = front->GetOperations().GetZoom();
        moment.mode = front->GetUserMode();
        moment.statusShown = front->IsStatusAreaVisible();
    }
    sMoments.push_back(moment);
    return WriteFrontWindowPicture(window, path, error);
}

class ToggleAreaRuns : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        mWorking = std::filesystem::current_path();
        std::filesystem::create_directories(mFiles.Append("build"));
        std::filesystem::current_path(mFiles.GetPath());
        PlaceSolution();
        sMoments.clear();
        Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheWindow);
        const char* scripts = std::getenv("OV_TEST_RUN_SCRIPTS");
        const std::string path = std::string(scripts ? scripts : "samples/runs") + "/toggle-area.txt";
        ASSERT_FALSE(FileBytes(path).empty()) << "no run script " << path;
        ASSERT_EQ(RunWithScript(path), 0);
        for (const char* name : {"1-start", "2-zoom-in", "3-toggled", "4-status", "5-find"}) {
            const std::string bytes = FileBytes(mFiles.Append(std::string("build/toggle-area-") + name + ".png"));
            mPictures.push_back(IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size()));
            ASSERT_TRUE(mPictures.back()) << name;
        }
        ASSERT_EQ(sMoments.size(), mPictures.size());
    }
    void TearDown() override {
        std::filesystem::current_path(mWorking);
        Testing::ScriptedUser::SetPictureWriter(nullptr);
        AppFixture::TearDown();
    }

    std::filesystem::path mWorking;
    std::vector<IImage::Ptr> mPictures;
};

/// How many pixels of the button's face (below its top line, left of its
/// right one) are drawn in, as ink or in any colour other than white.
int DrawnIn(const IImage& picture, const int (&button)[2], bool inkOnly) {
    const int top = picture.GetHeight() - kStrip + 1;
    int count = 0;
    for (int y = top; y < picture.GetHeight(); ++y)
        for (int x = button[0]; x < button[1] - 1; ++x) {
            const uint32_t pixel = picture.GetPixel(x, y);
            count += (inkOnly ? IsInk(pixel) : pixel != kWhite) ? 1 : 0;
        }
    return count;
}

/// The columns of the label inked in the button, left to right.
std::vector<int> InkedColumns(const IImage& picture, const int (&button)[2]) {
    std::vector<int> columns;
    for (int x = button[0]; x < button[1] - 1; ++x)
        for (int y = picture.GetHeight() - kStrip + 1; y < picture.GetHeight(); ++y)
            if (IsInk(picture.GetPixel(x, y))) {
                columns.push_back(x);
                break;
            }
    return columns;
}

/// Where the label is inked: each inked pixel's row and column in the button.
std::vector<std::pair<int, int>> InkedPixels(const IImage& picture, const int (&button)[2]) {
    std::vector<std::pair<int, int>> pixels;
    for (int y = picture.GetHeight() - kStrip + 1; y < picture.GetHeight(); ++y)
        for (int x = button[0]; x < button[1] - 1; ++x)
            if (IsInk(picture.GetPixel(x, y))) pixels.emplace_back(y, x);
    return pixels;
}

/// The first field's box (First Name) along a column: the rows of its top
/// and bottom borders, found from `from` down.
std::pair<int, int> FieldRows(const IImage& picture, int x, int from) {
    int top = -1;
    for (int y = from; y < picture.GetHeight() && top < 0; ++y)
        if (IsFieldBorder(picture.GetPixel(x, y))) top = y;
    int bottom = -1;
    for (int y = top + 4; top >= 0 && y < picture.GetHeight() && bottom < 0; ++y)
        if (IsFieldBorder(picture.GetPixel(x, y))) bottom = y;
    return {top, bottom};
}

TEST_F(ToggleAreaRuns, TheStripIsPaintedWithItsButtonsImagesAndLabels) {
    for (size_t i = 0; i < mPictures.size(); ++i) {
        SCOPED_TRACE(i);
        const IImage& picture = *mPictures[i];
        const int top = picture.GetHeight() - kStrip;
        // A grey line runs along the strip's top, and one closes each button at its right.
        for (int x = 0; x < kPopup[1]; ++x)
            EXPECT_TRUE(IsEdge(picture.GetPixel(x, top))) << "x " << x;
        for (const auto* button : {&kPercentage, &kZoomOut, &kZoomIn, &kStatus, &kPopup})
            for (int y = top; y < picture.GetHeight(); ++y)
                EXPECT_TRUE(IsEdge(picture.GetPixel((*button)[1] - 1, y))) << "x " << (*button)[1] - 1 << " y " << y;
        // The images of zoom out, zoom in and the status toolbar; the
        // percentage and the mode's name in ink.
        for (const auto* button : {&kZoomOut, &kZoomIn, &kStatus})
            EXPECT_GT(DrawnIn(picture, *button, false), 40) << "button at " << (*button)[0];
        EXPECT_GT(DrawnIn(picture, kPercentage, true), 10);
        EXPECT_GT(DrawnIn(picture, kPopup, true), 10);
    }
}

TEST_F(ToggleAreaRuns, ItsClicksZoomShowTheStatusToolbarAndChangeTheMode) {
    const float zooms[] = {1.0f, 1.5f, 1.0f, 1.0f, 1.0f};
    const bool statusShown[] = {false, false, false, true, true};
    const int32_t modes[] = {0, 0, 0, 0, 1};
    for (size_t i = 0; i < sMoments.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(sMoments[i].zoom, zooms[i]);
        EXPECT_EQ(sMoments[i].statusShown, statusShown[i]);
        EXPECT_EQ(sMoments[i].mode, modes[i]);
    }
    const IImage &start = *mPictures[0], &zoomed = *mPictures[1], &toggled = *mPictures[2], &status = *mPictures[3],
                 &find = *mPictures[4];

    // First Name's box is 20 high from y = 80 at 100 %, half as much again at
    // 150 %, and lies below the status area once that shows.
    const auto [startTop, startBottom] = FieldRows(start, 600, 65);
    const auto [zoomedTop, zoomedBottom] = FieldRows(zoomed, 600, 100);
    const auto [statusTop, statusBottom] = FieldRows(status, 600, 65 + kStatusArea);
    EXPECT_NEAR(startTop, 80, 1);
    EXPECT_NEAR(startBottom - startTop, 19, 1);
    EXPECT_NEAR(zoomedTop, 120, 2);
    EXPECT_NEAR(zoomedBottom - zoomedTop, 29, 2);
    EXPECT_EQ(statusTop, startTop + kStatusArea);
    EXPECT_EQ(statusBottom - statusTop, startBottom - startTop);

    // The percentage reads 150 and then 100 again as at the start.
    EXPECT_EQ(InkedPixels(toggled, kPercentage), InkedPixels(start, kPercentage));
    EXPECT_NE(InkedPixels(zoomed, kPercentage), InkedPixels(start, kPercentage));

    // The status toolbar's grey face heads the window where the form's blue header was.
    const auto blueness = [](uint32_t pixel) { return int(Channel(pixel, 0)) - int(Channel(pixel, 16)); };
    EXPECT_GT(blueness(start.GetPixel(700, 2)), 40);
    EXPECT_LT(std::abs(blueness(status.GetPixel(700, 2))), 8);

    // The pop-up names Find, a shorter word than Browse, and the fields are
    // empty find requests, each with its badge at the box's left.
    const std::vector<int> browseName = InkedColumns(status, kPopup), findName = InkedColumns(find, kPopup);
    ASSERT_FALSE(browseName.empty());
    ASSERT_FALSE(findName.empty());
    EXPECT_LT(findName.back() - findName.front(), browseName.back() - browseName.front() - 10);
    int badge = 0, typed = 0;
    for (int y = statusTop + 2; y < statusBottom - 1; ++y) {
        for (int x = 141; x < 156; ++x) badge += IsInk(find.GetPixel(x, y)) ? 1 : 0;
        for (int x = 160; x < 400; ++x) typed += IsInk(find.GetPixel(x, y)) ? 1 : 0;
    }
    EXPECT_GT(badge, 0);
    EXPECT_EQ(typed, 0);
}

} // namespace
