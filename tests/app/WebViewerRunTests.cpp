// The sample's Web layout as a user meets it: the web viewer shows the page
// its address calculation makes from the record, a click on the page's link
// and the mouse's back button move in it, layout mode shows the globe, and
// the printed page carries the page. The browser control renders on a
// display: without one the test starts an X server of its own (Xvfb).
#include "AppFixture.h"

#include "dbcore/DBBinaryData.h"
#include "testing/XvfbServer.h"
#include "viewkit/IImage.h"
#include "webkit/BrowserPage.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// The page's header and notes colours, as the sample's address draws them.
constexpr uint32_t kHeaderBlue = 0x2F5D8A;
constexpr uint32_t kNotesRed = 0xD64545;
/// The sample's photos of the first and second contacts: their squares' colour.
constexpr uint32_t kAdaPhoto = 0x466EA0;
constexpr uint32_t kBramPhoto = 0x965A3C;
/// The sample's photo of the fourth contact, dropped on the list's second row.
constexpr uint32_t kDelphinePhoto = 0x8C4682;
/// The sample theme's placeholder text colour of fields.
constexpr uint32_t kPlaceholderGrey = 0x8C99AD;
/// The face of the globe web viewers show in layout mode.
constexpr uint32_t kGlobeFace = 0xDBE8F7;

bool Near(uint32_t pixel, uint32_t colour) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 3) return false;
    return true;
}

int CountNear(const IImage& image, uint32_t colour, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) count += Near(image.GetPixel(x, y), colour) ? 1 : 0;
    return count;
}

std::string CommandText(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
        pclose(pipe);
    }
    return out;
}

class WebViewerRun : public SampleRunFixture {
protected:
    void SetUp() override {
        SampleRunFixture::SetUp();
        const char* named = std::getenv("DISPLAY");
        if (named && *named) return;
        std::string display;
        mServer = Testing::StartXvfb(display, true);
        if (mServer > 0) setenv("DISPLAY", display.c_str(), 1);
        mNamedHere = mServer > 0;
    }
    void TearDown() override {
        SampleRunFixture::TearDown();
        // The toolkit stays connected to the server for the rest of the
        // process, and the server ends with that connection; the tests after
        // this one see no display.
        if (!mNamedHere) return;
        // A server no client ever reached would not end: the toolkit reaches it now if it has not.
        (void)Browser::Available();
        unsetenv("DISPLAY");
    }
    pid_t mServer{0};
    bool mNamedHere{false};
};

// samples/runs/web-viewer.txt
TEST_F(WebViewerRun, ThePageFollowsItsLinkGoesBackShowsTheGlobeInLayoutModeAndPrints) {
    const char* named = std::getenv("DISPLAY");
    if (!named || !*named) GTEST_SKIP() << "no display for the browser control (Xvfb is not installed)";
    // The pictures the run drops on the photo, where the run looks for them;
    // of the two, the first is the one stored.
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    const std::filesystem::path images = std::filesystem::path(runs ? runs : "samples/runs") / "../contacts/images";
    std::filesystem::create_directories(mFiles.Append("samples/contacts/images"));
    for (const char* name : {"bram-oakhollow.png", "ada-quillfeather.png", "delphine-marsk.png"})
        std::filesystem::copy_file(images / name, mFiles.Append(std::string("samples/contacts/images/") + name));
    const std::string dropped = mFiles.Append("samples/contacts/images/bram-oakhollow.png");
    ASSERT_EQ(Play("web-viewer.txt"), 0);
    const IImage::Ptr page = Picture("web-viewer-1-page.png");
    const IImage::Ptr notes = Picture("web-viewer-2-notes.png");
    const IImage::Ptr back = Picture("web-viewer-3-back.png");
    const IImage::Ptr afterDrop = Picture("web-viewer-4-dropped.png");
    const IImage::Ptr layout = Picture("web-viewer-5-layout.png");
    const IImage::Ptr noPhoto = Picture("web-viewer-6-placeholder.png");
    const IImage::Ptr camera = Picture("web-viewer-7-camera.png");
    const IImage::Ptr listDrop = Picture("web-viewer-8-list-drop.png");
    ASSERT_TRUE(page && notes && back && afterDrop && layout && noPhoto && camera && listDrop);

    // The photo's page shows the first contact's picture; the dropped file takes its place.
    const auto photo = [](const IImage& image, uint32_t colour) { return CountNear(image, colour, 440, 90, 600, 250); };
    EXPECT_GT(photo(*page, kAdaPhoto), 200) << "the container's page shows its picture";
    EXPECT_EQ(photo(*page, kBramPhoto), 0);
    EXPECT_GT(photo(*afterDrop, kBramPhoto), 200) << "the first dropped picture is shown";
    EXPECT_EQ(photo(*afterDrop, kAdaPhoto), 0);
    // Stored in the record, and exported as it was stored.
    const std::string droppedBytes = FileBytes(dropped);
    std::vector<uint8_t> stored;
    ASSERT_FALSE(Quarn::DBBinaryData::FromValue(ContactData(Copy(), u"Photo", 1)).GetFileContents(stored).IsError());
    EXPECT_EQ(std::string(stored.begin(), stored.end()), droppedBytes);
    EXPECT_EQ(FileBytes(mFiles.Append("build/photo.png")), droppedBytes);
    // In the list, the second row's drop went into the second contact and
    // shows there; the first keeps what was dropped on it.
    std::vector<uint8_t> second;
    ASSERT_FALSE(Quarn::DBBinaryData::FromValue(ContactData(Copy(), u"Photo", 2)).GetFileContents(second).IsError());
    EXPECT_EQ(std::string(second.begin(), second.end()),
              FileBytes(mFiles.Append("samples/contacts/images/delphine-marsk.png")));
    EXPECT_GT(CountNear(*listDrop, kDelphinePhoto, 440, 50, 605, 700), 200) << "the row shows its new photo";
    EXPECT_GT(CountNear(*listDrop, kBramPhoto, 440, 50, 605, 700), 200) << "the first row keeps its photo";
    // The viewer lies at 20,60 and is 400 wide; the page's header is its top band.
    const auto header = [](const IImage& image, uint32_t colour) { return CountNear(image, colour, 20, 60, 420, 110); };
    EXPECT_GT(header(*page, kHeaderBlue), 10000);
    EXPECT_EQ(header(*page, kNotesRed), 0);
    EXPECT_GT(header(*notes, kNotesRed), 10000) << "the link goes down to the notes";
    EXPECT_GT(header(*back, kHeaderBlue), 10000) << "back shows the top again";
    EXPECT_EQ(header(*layout, kHeaderBlue), 0) << "layout mode loads no page";
    EXPECT_GT(CountNear(*layout, kGlobeFace, 20, 60, 420, 360), 5000) << "layout mode shows the globe";
    // Another record: both pages follow it. The empty photo's page reads
    // the placeholder in the field's placeholder colour, on the field's white.
    EXPECT_GT(header(*noPhoto, kHeaderBlue), 10000);
    EXPECT_GT(photo(*noPhoto, kPlaceholderGrey), 30) << "the placeholder in the field's look";
    EXPECT_EQ(photo(*noPhoto, 0x000000), 0) << "no text in the page's own black";
    EXPECT_EQ(photo(*noPhoto, kBramPhoto) + photo(*noPhoto, kAdaPhoto), 0) << "the first contact's photo is gone";
    EXPECT_GT(CountNear(*noPhoto, 0xFFFFFF, 450, 100, 590, 160), 7000) << "the field's own white behind the page";
    // The third contact's large camera photo, made small in the background,
    // shows once it is made: its blue sky fills the photo's top.
    int sky = 0;
    for (int y = 90; y < 170; ++y)
        for (int x = 440; x < 600; ++x) {
            const uint32_t p = camera->GetPixel(x, y);
            const int r = int((p >> 16) & 0xFF), b = int(p & 0xFF);
            sky += b > 170 && b > r + 50 ? 1 : 0;
        }
    EXPECT_GT(sky, 3000) << "the camera photo's thumbnail";
    // The status bar under the page tells what loaded: dark text on its line.
    EXPECT_GT(CountNear(*page, 0x333333, 20, 340, 420, 360), 20);

    const std::string pdf = "build/web-viewer.pdf";
    const std::string text = CommandText("pdftotext '" + pdf + "' - 2>&1");
    EXPECT_NE(text.find("Ada Quillfeather"), std::string::npos) << text;
}

} // namespace
