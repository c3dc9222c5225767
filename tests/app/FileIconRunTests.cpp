// samples/runs/file-icon.txt: File Options' Icon page makes the file's
// thumbnails from one of the sample's portraits and shows them on the page;
// confirmed, the file keeps the picture and its thumbnails. Its Text page
// keeps a line-breaking option and the system's formats.
#include "AppFixture.h"

#include "dbcore/DBError.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

uint32_t Rgb(uint32_t pixel) { return pixel & 0xFFFFFF; }

IImage::Ptr Decoded(const std::vector<uint8_t>& png) {
    return png.empty() ? IImage::Ptr() : IImage::CreateFromEncodedRawBits(png.data(), png.size());
}

class FileIconRun : public SampleRunFixture {};

TEST_F(FileIconRun, TheIconPageMakesTheThumbnailsOfAPortraitAndTheFileKeepsThem) {
    std::filesystem::create_directories(mFiles.Append("samples/contacts/images"));
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    const std::filesystem::path portrait =
        std::filesystem::path(runs ? runs : "samples/runs") / "../contacts/images/ada-quillfeather.png";
    std::filesystem::copy_file(portrait, mFiles.Append("samples/contacts/images/ada-quillfeather.png"));
    ASSERT_EQ(Play("file-icon.txt"), 0);

    // The page's three previews, 48 pixels square one below the other: the
    // portrait's light disc in the middle, its blue ground in the corner.
    constexpr uint32_t kGround = 0x466EA0, kDisc = 0x96BEF0;
    const IImage::Ptr page = Picture("file-icon-page.png");
    ASSERT_TRUE(page);
    for (int top : {196, 252, 308}) {
        SCOPED_TRACE(top);
        EXPECT_EQ(Rgb(page->GetPixel(557, top + 24)), kDisc);
        EXPECT_EQ(Rgb(page->GetPixel(536, top + 3)), kGround);
    }
    EXPECT_TRUE(Picture("file-text-page.png"));

    // What the file keeps, opened on its own as a restart opens it.
    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(Copy()), nullptr, {}, 0);
    ASSERT_FALSE(error.IsError());
    auto& file = static_cast<Quarn::OVFileUser&>(*opened);
    EXPECT_EQ(file.GetIconChoice().icon, 999);
    EXPECT_EQ(file.GetIconChoice().scaling, 1);
    const std::pair<int, int> kSizes[] = {{Quarn::DBFileUser::kLargeThumbnail, 288},
                                          {Quarn::DBFileUser::kSmallThumbnail, 192},
                                          {Quarn::DBFileUser::kMiniThumbnail, 96}};
    for (const auto& [size, side] : kSizes) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> png;
        ASSERT_TRUE(file.GetDocumentThumbnail(size, png));
        const IImage::Ptr thumbnail = Decoded(png);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->GetWidth(), side);
        EXPECT_EQ(thumbnail->GetHeight(), side);
        EXPECT_EQ(Rgb(thumbnail->GetPixel(side / 2, side / 2)), kDisc);
    }
    // The picture itself, whole.
    std::vector<uint8_t> source;
    ASSERT_TRUE(file.GetThumbnailSource(source));
    const IImage::Ptr picture = Decoded(source);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetWidth(), 24);
    EXPECT_EQ(Rgb(picture->GetPixel(0, 0)), kGround);
    // The Text page: lines broken between whole words, the system's formats always.
    const uint32_t preferences = file.GetDocumentPreferences();
    EXPECT_EQ(preferences & 0x603, 0x401u);
}

} // namespace
