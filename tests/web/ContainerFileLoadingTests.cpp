// Files into containers: what each kind of file becomes, the JPEG rendering
// beside pictures other than JPEG, GIF and PNG, and the damaged and
// unusable files refused with no streams left behind.

#include "ContainerPictures.h"
#include "basekit/StreamTypes.h"

#include "basekit/PictureHeader.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBBinaryData.h"
#include "testing/TemporaryFolder.h"
#include "web/ContainerFileLoading.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace StreamTypes = Quarn::StreamTypes;

using Quarn::DBBinaryData;
using Quarn::QuadChar;
using Quarn::UniversalPath;
namespace Loading = ContainerFileLoading;
namespace Pictures = ContainerPictures;

namespace {

std::vector<QuadChar> StoredTypes(const DBBinaryData& data) {
    std::vector<QuadChar> types;
    for (const DBBinaryData::Stream& stream : data.GetStreams()) types.push_back(stream.type);
    return types;
}

class ContainerFileLoadingTest : public testing::Test {
protected:
    UniversalPath File(const std::string& name, const std::vector<uint8_t>& bytes) const {
        Pictures::Write(mFolder.Append(name), bytes);
        return UniversalPath::FromPlatform(mFolder.Append(name));
    }
    UniversalPath File(const std::string& name, const std::string& text) const {
        return File(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

    Testing::TemporaryFolder mFolder;
};

} // namespace

TEST_F(ContainerFileLoadingTest, EachFileBecomesItsStreams) {
    const std::string notes(4000, 'a');
    const std::vector<uint8_t> tiff = Pictures::Read(Pictures::SamplePath("portrait.tif"));
    const std::vector<uint8_t> png = Pictures::Square()->EncodePNG();
    ASSERT_FALSE(tiff.empty());
    struct Case {
        const char* name;
        UniversalPath path;
        int32_t kind;
        bool compress;
        bool detect;
        int32_t error;
        std::vector<QuadChar> types;
        int32_t width;
    };
    const Case cases[] = {
        // A text file is no picture; as a file it is compressed when allowed, unless empty.
        {"text as picture", File("notes.txt", notes), Loading::kInsertPicture, true, true, 734, {}, 0},
        {"text compressed", File("notes.txt", notes), Loading::kInsertFile, true, false, 0, {QuadChar::kType_ZLIB}, 0},
        {"text plain", File("notes.txt", notes), Loading::kInsertFile, false, false, 0, {QuadChar::kType_FILE}, 0},
        {"empty", File("empty.txt", std::string()), Loading::kInsertFile, true, false, 0, {QuadChar::kType_FILE}, 0},
        {"zip", File("a.zip", notes), Loading::kInsertFile, true, false, 0, {QuadChar::kType_FILE}, 0},
        // TIFF gets its JPEG beside it; PNG stays alone; kind 6 makes no JPEG.
        {"tiff", File("p.tif", tiff), Loading::kInsertPicture, false, false, 0,
         {StreamTypes::kType_TIFF, QuadChar::kType_JPEG}, 48},
        {"png", File("p.png", png), Loading::kInsertPicture, false, false, 0, {QuadChar::kType_PNG}, 6},
        {"tiff unchanged", File("p.tif", tiff), Loading::kInsertPictureUnchanged, false, false, 0,
         {StreamTypes::kType_TIFF}, 0},
        {"bmp", File("p.bmp", PictureCodecs::EncodeBMP(*Pictures::Square())), Loading::kInsertPicture, false, false,
         0, {StreamTypes::kType_BMP, QuadChar::kType_JPEG}, 6},
        // EXIF content without a known extension is a JPEG only when detection is on.
        {"exif detected", File("photo.dat", Pictures::ExifJpeg()), Loading::kInsertPicture, false, true, 0,
         {QuadChar::kType_JPEG}, 6},
        {"exif by extension", File("photo.dat", Pictures::ExifJpeg()), Loading::kInsertPicture, false, false, 734,
         {}, 0},
        // EPS: without its header unusable; a TIFF preview gives a JPEG; a
        // WMF-only preview nothing decodes gives none and no error.
        {"eps plain", File("a.eps", std::string("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 6 4\n")), Loading::kInsertPicture, false, false,
         734, {}, 0},
        {"eps tiff", File("b.eps", Pictures::Eps({}, tiff)), Loading::kInsertPicture, false, false, 0,
         {QuadChar::kType_JPEG, QuadChar::kType_EPS}, 48},
        {"eps wmf", File("c.eps", Pictures::Eps(Pictures::Wmf(), {})), Loading::kInsertPicture, false, false, 0,
         {QuadChar::kType_EPS}, 0},
        // A PDF stays a PDF though no JPEG can be made from it.
        {"pdf", File("a.pdf", std::string("%PDF-1.4\n%%EOF\n")), Loading::kInsertDocument, false, false, 0,
         {QuadChar::kType_PDF}, 0},
        // A picture that does not decode is no usable picture.
        {"damaged tiff", File("d.tif", std::vector<uint8_t>(tiff.begin(), tiff.begin() + 200)),
         Loading::kInsertPicture, false, false, Loading::kDamagedPicture, {}, 0},
        {"folder", UniversalPath::FromPlatform(mFolder.GetPath()), Loading::kInsertFile, true, false, 732, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBBinaryData data;
        EXPECT_EQ(Loading::LoadContainerFileData(data, c.path, c.kind, c.compress, c.detect, nullptr).GetError(),
                  c.error);
        EXPECT_EQ(StoredTypes(data), c.types);
        EXPECT_EQ(data.GetDimensions().width, c.width);
        if (c.error != 0) continue;
        // The file's own bytes come back whole, and its name is kept.
        std::vector<uint8_t> bytes;
        const int32_t own = c.types.front() == QuadChar::kType_JPEG && c.types.size() > 1 ? 1 : 0;
        if (c.types[size_t(own)] == QuadChar::kType_ZLIB || c.types[size_t(own)] == QuadChar::kType_FILE)
            ASSERT_FALSE(data.GetFileContents(bytes).IsError());
        else
            bytes = data.GetStream(own).bytes;
        EXPECT_EQ(bytes, Pictures::Read(c.path.GetPlatformFormat()));
        EXPECT_EQ(data.GetFileName(), (c.kind == Loading::kInsertFile ? u"file:" : u"image:") + c.path.GetName());
        // The JPEG rendering shows the picture.
        if (const int32_t jpeg = data.FindStream(QuadChar::kType_JPEG); jpeg >= 0) {
            EXPECT_TRUE(PictureCodecs::Decode(data.GetStream(jpeg).bytes));
        }
    }
}

TEST_F(ContainerFileLoadingTest, DamagedEpsSectionsAndFailedEncodingsAreErrorsNotAllocations) {
    // A section the header places beyond the file: read error 1, with no
    // buffer of the header's size; as a picture, 734 and no streams.
    std::vector<uint8_t> eps = Pictures::Eps({}, Pictures::Read(Pictures::SamplePath("portrait.tif")));
    for (int i = 0; i < 4; ++i) eps[24 + i] = 0xFF; // the TIFF length
    const UniversalPath beyond = File("beyond.eps", eps);
    DBBinaryData data;
    EXPECT_EQ(Loading::ExtractEpsPreview(data, beyond).GetError(), Loading::kFileReadError);
    EXPECT_EQ(Loading::LoadContainerFileData(data, beyond, Loading::kInsertPicture, false, false, nullptr).GetError(),
              734);
    EXPECT_TRUE(data.IsEmpty());
    // Fewer than 28 bytes: no preview, and the short read itself is no error.
    EXPECT_FALSE(Loading::ExtractEpsPreview(data, File("short.eps", std::string("\xC5\xD0\xD3\xC6"))).IsError());
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_EQ(Loading::ExtractEpsPreview(data, UniversalPath::FromPlatform(mFolder.Append("none.eps"))).GetError(),
              Loading::kFileReadError);

    // An image that cannot be encoded is reported, not stored as success.
    EXPECT_EQ(Loading::AddJpegStreamFromImage(data, *IImage::CreateWithSize(0, 0), true).GetError(),
              Loading::kNoJpegEncoder);
    EXPECT_TRUE(data.IsEmpty());
}

TEST_F(ContainerFileLoadingTest, TypesAndInsertKindsComeFromExtensionsAndContent) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        QuadChar detected;
        int32_t kind;
    };
    const Case cases[] = {
        {"a.png", Pictures::Square()->EncodePNG(), QuadChar::kType_PNG, Loading::kInsertPicture},
        {"a.bin", Pictures::Square()->EncodePNG(), QuadChar::kType_PNG, Loading::kInsertFile},
        {"a.bin", Pictures::ExifJpeg(), QuadChar::kType_JPEG, Loading::kInsertFile},
        {"a.bin", {'h', 'e', 'l', 'l', 'o'}, QuadChar::kType_FILE, Loading::kInsertFile},
        {"a.pdf", {'%', 'P', 'D', 'F'}, QuadChar::kType_PDF, Loading::kInsertDocument},
        {"a.mp3", {0, 0, 0}, QuadChar::kType_MP3, Loading::kInsertMedia},
        {"a.psd", {0, 0, 0}, StreamTypes::kType_PSD, Loading::kInsertFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UniversalPath path = File(c.name, c.bytes);
        EXPECT_EQ(Loading::DetectContainerFileType(path), c.detected);
        EXPECT_EQ(Loading::GetInsertKindForFile(path), c.kind);
    }
    DBBinaryData data;
    data.AddStream(QuadChar::kType_JPEG, {1});
    data.AddStream(StreamTypes::kType_TIFF, {2});
    QuadChar type;
    int32_t index = 0;
    Loading::FindPrintableStream(data, type, index);
    EXPECT_EQ(type, StreamTypes::kType_TIFF);
    EXPECT_EQ(index, 1);
    Loading::FindPrintableStream(DBBinaryData(), type, index);
    EXPECT_EQ(index, -1);
}

// Pictures as they are meant to be seen: inks turned into colours, the
// orientation mark applied, and a file cut short refused with the error whose
// alert says it could not be read. Each JPEG is 24 by 16 pixels of 8 by 8
// blocks: the top left block in the first colour, the rest in the second.
TEST_F(ContainerFileLoadingTest, PicturesShowTheirColoursUprightOrAreReportedUnreadable) {
    using Pictures::JpegInks;
    using Ink = std::array<uint8_t, 4>;
    const Ink redInks{0, 255, 255, 0}, greyInks{0, 0, 0, 128};
    const Ink red{255, 0, 0, 0}, blue{0, 0, 255, 0};
    const auto jpeg = [](JpegInks inks, Ink corner, Ink rest, int orientation = 0) {
        return Pictures::MakeJpeg(24, 16, inks, [=](int x, int y) { return x < 8 && y < 8 ? corner : rest; },
                                  orientation);
    };
    constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGrey = 0xFF7F7F7Fu;
    const std::vector<uint8_t> png = Pictures::Square()->EncodePNG();
    const std::vector<uint8_t> whole = jpeg(JpegInks::kRGB, red, blue);
    enum Corner { kTopLeft, kTopRight, kBottomRight, kBottomLeft };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* file;
        int32_t error;
        int width, height;
        Corner corner;
        uint32_t inCorner, elsewhere;
    };
    const Case cases[] = {
        {"cmyk, inverted inks", jpeg(JpegInks::kInvertedCMYK, redInks, greyInks), "a.jpg", 0, 24, 16, kTopLeft, kRed,
         kGrey},
        {"cmyk, plain inks", jpeg(JpegInks::kPlainCMYK, redInks, greyInks), "b.jpg", 0, 24, 16, kTopLeft, kRed, kGrey},
        {"ycck", jpeg(JpegInks::kInvertedYCCK, redInks, greyInks), "c.jpg", 0, 24, 16, kTopLeft, kRed, kGrey},
        {"upright", jpeg(JpegInks::kRGB, red, blue, 1), "o1.jpg", 0, 24, 16, kTopLeft, kRed, kBlue},
        {"mirrored", jpeg(JpegInks::kRGB, red, blue, 2), "o2.jpg", 0, 24, 16, kTopRight, kRed, kBlue},
        {"half turn", jpeg(JpegInks::kRGB, red, blue, 3), "o3.jpg", 0, 24, 16, kBottomRight, kRed, kBlue},
        {"flipped", jpeg(JpegInks::kRGB, red, blue, 4), "o4.jpg", 0, 24, 16, kBottomLeft, kRed, kBlue},
        {"transposed", jpeg(JpegInks::kRGB, red, blue, 5), "o5.jpg", 0, 16, 24, kTopLeft, kRed, kBlue},
        {"quarter clockwise", jpeg(JpegInks::kRGB, red, blue, 6), "o6.jpg", 0, 16, 24, kTopRight, kRed, kBlue},
        {"transverse", jpeg(JpegInks::kRGB, red, blue, 7), "o7.jpg", 0, 16, 24, kBottomRight, kRed, kBlue},
        {"quarter anticlockwise", jpeg(JpegInks::kRGB, red, blue, 8), "o8.jpg", 0, 16, 24, kBottomLeft, kRed, kBlue},
        {"truncated jpeg", std::vector<uint8_t>(whole.begin(), whole.begin() + ptrdiff_t(whole.size() * 2 / 3)),
         "cut.jpg", Loading::kDamagedPicture, 0, 0, kTopLeft, 0, 0},
        {"truncated png", std::vector<uint8_t>(png.begin(), png.begin() + ptrdiff_t(png.size() / 2)), "cut.png",
         Loading::kDamagedPicture, 0, 0, kTopLeft, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBBinaryData data;
        EXPECT_EQ(
            Loading::LoadContainerFileData(data, File(c.file, c.bytes), Loading::kInsertPicture, false, false, nullptr)
                .GetError(),
            c.error);
        if (c.error != 0) {
            // Nothing is left behind; the callers store the file as a file.
            EXPECT_TRUE(data.IsEmpty());
            DBBinaryData asFile;
            EXPECT_FALSE(Loading::LoadContainerFileData(asFile, File(c.file, c.bytes), Loading::kInsertFile, false,
                                                        false, nullptr)
                             .IsError());
            continue;
        }
        // The file is kept as it came, and its size is the size it shows at.
        ASSERT_EQ(StoredTypes(data), std::vector<QuadChar>{QuadChar::kType_JPEG});
        EXPECT_EQ(data.GetStream(0).bytes, c.bytes);
        EXPECT_EQ(data.GetDimensions().width, c.width);
        EXPECT_EQ(data.GetDimensions().height, c.height);
        const IImage::Ptr image = PictureCodecs::Decode(data.GetStream(0).bytes);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->GetWidth(), c.width);
        ASSERT_EQ(image->GetHeight(), c.height);
        // The middle of each corner block.
        const int left = 4, right = c.width - 4, top = 4, bottom = c.height - 4;
        const int cx[] = {left, right, right, left}, cy[] = {top, top, bottom, bottom};
        for (int corner = 0; corner < 4; ++corner) {
            const uint32_t expected = corner == c.corner ? c.inCorner : c.elsewhere;
            const uint32_t got = image->GetPixel(cx[corner], cy[corner]);
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_NEAR(int((got >> shift) & 0xFF), int((expected >> shift) & 0xFF), 12)
                    << "corner " << corner << " " << std::hex << got;
        }
    }
}
