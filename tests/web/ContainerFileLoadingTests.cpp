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
         Loading::kInsertPicture, false, false, 734, {}, 0},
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
