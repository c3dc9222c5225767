// Pictures whose headers lie, inserted into a container as a user would: the
// client goes on, says what cannot be read and stores it as a file, shows the
// file icon and name for what is no picture, shows
// the photo whose embedded thumbnail lies, and keeps each file's bytes. The
// written pictures and the run's copy of the file are read.
#include "AppFixture.h"

#include "basekit/StreamTypes.h"
#include "dbcore/DBBinaryData.h"
#include "viewkit/IImage.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The form's Photo: its box inside 1206,110 to 1366,270 and its white inside.
constexpr int kLeft = 1208, kRight = 1364, kTop = 112, kBottom = 268;

struct Count {
    int green = 0; // the file icon's band
    int blue = 0;  // the photo's figure
    int ink = 0;   // the caption
};

Count CountIn(const IImage& image) {
    Count count;
    for (int y = kTop; y < kBottom; ++y)
        for (int x = kLeft; x < kRight; ++x) {
            const uint32_t p = image.GetPixel(x, y);
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            if (g > 120 && g > r + 60 && g > b + 40) ++count.green;
            if (b > 140 && b > r + 80 && g < 120) ++count.blue;
            if (r + g + b < 150) ++count.ink;
        }
    return count;
}

using DamagedPictureRuns = SampleRunFixture;

TEST_F(DamagedPictureRuns, LyingPicturesShowTheFileIconOrThePhotoAndTheProgramGoesOn) {
    const char* runs = std::getenv("OV_TEST_RUN_SCRIPTS");
    const std::filesystem::path pictures = std::filesystem::path(runs ? runs : "samples/runs") / "../pictures";
    std::filesystem::create_directories(mFiles.Append("samples/pictures"));
    const char* files[] = {"damaged-offset.tif", "oversized-frame.gif", "damaged-thumbnail.jpg"};
    for (const char* name : files)
        std::filesystem::copy_file(pictures / name, mFiles.Append(std::string("samples/pictures/") + name));
    ASSERT_EQ(Play("damaged-pictures.txt"), 0);

    struct Shown {
        const char* picture;
        bool icon;
    };
    for (const Shown& shown : {Shown{"damaged-offset.png", true}, Shown{"oversized-frame.png", true},
                               Shown{"damaged-thumbnail.png", false}, Shown{"damaged-reopened.png", true}}) {
        SCOPED_TRACE(shown.picture);
        const IImage::Ptr image = Picture(shown.picture);
        ASSERT_TRUE(image);
        const Count count = CountIn(*image);
        if (shown.icon) {
            EXPECT_GT(count.green, 40) << "the file icon";
            EXPECT_GT(count.ink, 100) << "the file's name under it";
            EXPECT_EQ(count.blue, 0);
        } else {
            EXPECT_GT(count.blue, 300) << "the photo";
            EXPECT_EQ(count.green, 0);
        }
    }

    // Each file's bytes are kept whole: the TIFF and the GIF, which cannot be
    // read, as plain files, the photo as the picture it says it is.
    struct Stored {
        uint64_t record;
        const char* file;
        Quarn::QuadChar type;
    };
    for (const Stored& stored : {Stored{1, files[0], Quarn::QuadChar::kType_FILE},
                                 Stored{2, files[1], Quarn::QuadChar::kType_FILE},
                                 Stored{3, files[2], Quarn::QuadChar::kType_JPEG}}) {
        SCOPED_TRACE(stored.file);
        const Quarn::DBBinaryData data = Quarn::DBBinaryData::FromValue(ContactData(Copy(), u"Photo", stored.record));
        ASSERT_GE(data.CountStreams(), 1);
        EXPECT_EQ(data.GetStream(0).type, stored.type);
        std::vector<uint8_t> bytes;
        ASSERT_FALSE(data.GetFileContents(bytes).IsError());
        const std::string expected = FileBytes(mFiles.Append(std::string("samples/pictures/") + stored.file));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    }
}

} // namespace
