// A find made in the running program right after a new record: the click into
// City in find mode enters the find request's City, whatever record the window
// was left on, and Enter finds that city's contacts. And the form's objects
// stacked as the user moved them: in object order, over the theme's logo.
#include "AppFixture.h"

#include "app/WindowPictures.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "viewkit/IImage.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

/// The front window's state at each picture a run writes.
struct Moment {
    int32_t mode{-1};
    uint64_t found{0};
    Quarn::unistring recordText;
};
std::vector<Moment> sMoments;

bool NoteTheWindow(void* window, const std::string& path, std::string& error) {
    Moment moment;
    if (auto* front = dynamic_cast<OVDocWindow*>(GetFrontWindowModel())) {
        moment.mode = front->GetUserMode();
        moment.found = front->GetRowSet() ? front->GetRowSet()->GetRowCount() : 0;
        (void)front->GetRecordAsText(moment.recordText);
    }
    sMoments.push_back(moment);
    return WriteFrontWindowPicture(window, path, error);
}

/// Text is drawn in near black; the theme's boxes and backgrounds are lighter.
bool IsInk(uint32_t pixel) {
    const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return (pixel >> 24) > 0x80 && red < 0x80 && green < 0x80 && blue < 0x80;
}

/// The stamp's orange: much red, little blue.
bool IsStampOrange(uint32_t pixel) {
    const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return red > 0xD0 && green > 0x80 && green < 0xD0 && blue < 0x80;
}

bool IsWhite(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) > 0xE0 && ((pixel >> 8) & 0xFF) > 0xE0 && (pixel & 0xFF) > 0xE0;
}

/// Pixels of the band that are not the stamp's orange.
int NotOrangeIn(const IImage& image, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += IsStampOrange(image.GetPixel(x, y)) ? 0 : 1;
    return count;
}

int InkIn(const IImage& image, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += IsInk(image.GetPixel(x, y)) ? 1 : 0;
    return count;
}

class FindAfterNewRun : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The scripts write their pictures under build/ of the working folder.
        mWorking = std::filesystem::current_path();
        std::filesystem::create_directories(mFiles.Append("build"));
        std::filesystem::current_path(mFiles.GetPath());
        PlaceSolution();
        sMoments.clear();
        Testing::ScriptedUser::SetPictureWriter(NoteTheWindow);
    }
    void TearDown() override {
        std::filesystem::current_path(mWorking);
        Testing::ScriptedUser::SetPictureWriter(nullptr);
        AppFixture::TearDown();
    }
    int Play(const std::string& name) {
        const char* scripts = std::getenv("OV_TEST_RUN_SCRIPTS");
        const std::filesystem::path path =
            std::filesystem::path(scripts ? scripts : (mWorking / "samples/runs").string()) / name;
        return RunWithScript(path.string());
    }
    IImage::Ptr Picture(const std::string& name) const {
        const std::string bytes = FileBytes(mFiles.Append("build/" + name));
        return IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size());
    }

    std::filesystem::path mWorking;
};

} // namespace

TEST_F(FindAfterNewRun, AClickIntoCityInFindModeAfterANewRecordTakesTheCriterion) {
    ASSERT_EQ(Play("find-after-new.txt"), 0);
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty()) << "no key was refused, nothing was asked";
    ASSERT_EQ(sMoments.size(), 3u);
    EXPECT_EQ(sMoments[0].mode, 0);
    EXPECT_EQ(sMoments[0].found, 51u) << "the new record joined the found set";
    EXPECT_EQ(sMoments[1].mode, 1) << "find mode";
    EXPECT_EQ(sMoments[2].mode, 0) << "browse mode again";
    EXPECT_EQ(sMoments[2].found, 9u) << "Marrowby's contacts";
    EXPECT_NE(sMoments[2].recordText.find(u"\tMarrowby\t"), Quarn::unistring::npos)
        << sMoments[2].recordText.ToUTF8();

    // The criterion's ink lies in City's box (140,230, 260 by 20) of the request.
    IImage::Ptr request = Picture("find-after-new-request.png");
    ASSERT_TRUE(request);
    EXPECT_GT(InkIn(*request, 142, 231, 260, 249), 20) << "Marrowby typed into City";
}

// The stamp (at 240,562, 120 by 36, with dark squares 12 points in from its
// left) comes after the footer's text "Orvel Sample" (20,570) in object order.
TEST_F(FindAfterNewRun, AGraphicMovedOverTextCoversItAndLiesOverTheThemesLogo) {
    ASSERT_EQ(Play("stacking.txt"), 0);
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 2u) << "the layout saved twice";

    // Moved 180 left the stamp lies at 60..180 over "Sample": its orange band
    // left of its first square is whole, though the text's letters run there.
    IImage::Ptr text = Picture("stacking-text.png");
    ASSERT_TRUE(text);
    EXPECT_EQ(NotOrangeIn(*text, 61, 564, 71, 596), 0) << "the stamp covers the text";
    EXPECT_GT(InkIn(*text, 20, 570, 58, 590), 20) << "\"Orvel\" shows beside the stamp";
    EXPECT_EQ(InkIn(*text, 180, 562, 300, 598), 0) << "nothing left where the stamp was";

    // Moved into the header to 660,8 it lies over the theme's logo (652,14,
    // 40 by 32 here): its band is whole there, and the logo's white edge shows
    // left of it.
    IImage::Ptr logo = Picture("stacking-logo.png");
    ASSERT_TRUE(logo);
    EXPECT_EQ(NotOrangeIn(*logo, 661, 10, 671, 42), 0) << "the stamp lies over the logo";
    int white = 0;
    for (int y = 16; y < 44; ++y)
        for (int x = 653; x < 659; ++x)
            white += IsWhite(logo->GetPixel(x, y)) ? 1 : 0;
    EXPECT_GT(white, 40) << "the logo behind, beside the stamp";
}
