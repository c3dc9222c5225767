/*
 * Exercises the way container content becomes a picture, an icon or captions, from reading picture
 * headers and scaling frames up to what a renderer draws. The renderer tests fill the public
 * source of a TestRenderer, call Reset where content was loaded before, and then check the content
 * kind, the captions or the images recorded by a drawing pass. Their fixture makes a small
 * resource module the current one and puts the previous one back afterwards. Many pictures are
 * built in memory by helpers, with sizes that show which source a result came from.
 */
#include "basekit/PictureHeader.h"
#include "basekit/ResourceModule.h"
#include "dbcore/DBSession.h"
#include "basekit/StreamTypes.h"
#include "layout/render/ContainerRenderer.h"
#include "layout/render/PictureConversion.h"
#include "ovengine/ApplyFormat.h"
#include "ovengine/FieldDrawing.h"
#include "testing/TemporaryFolder.h"
#include "viewkit/PictureCodecs.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/XWinMetafileRecorder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Quarn::CoordRect;
using Quarn::QuadChar;
using Quarn::ResourceModule;
namespace ApplyFormat = Quarn::ApplyFormat;

// A picture of one colour, encoded.
std::vector<uint8_t> Solid(int width, int height, uint32_t argb, bool jpeg = true) {
    IImage::Ptr image = IImage::CreateWithSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image->SetPixel(x, y, argb);
    return jpeg ? PictureCodecs::EncodeJPEG(*image) : image->EncodePNG();
}

std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A camera's photo: the whole picture with an EXIF block that carries an
// orientation mark and a small JPEG thumbnail.
std::vector<uint8_t> Photo(const std::vector<uint8_t>& whole, const std::vector<uint8_t>& thumbnail,
                           uint16_t orientation) {
    std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    // Low byte first, as the II mark at the start of the block announces; put32 writes its low
    // half first for the same reason.
    auto put16 = [&](uint32_t v) { tiff.push_back(uint8_t(v)), tiff.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    // Offsets count from the start of tiff. IFD0 begins at 8 and takes 2 bytes of count, one
    // 12-byte entry and a 4-byte link, so the next directory begins at 8 + 2 + 12 + 4 = 26.
    put16(1); // IFD0: the orientation
    // An entry is tag, type, count and a 4-byte value field. The orientation is a 16-bit value, so
    // a zero pads the field to its full width.
    put16(0x0112), put16(3), put32(1), put16(orientation), put16(0);
    put32(26); // IFD1 follows
    put16(2);
    // The thumbnail's offset: IFD1 begins at 26 and holds a count, two entries and a link, which
    // makes 26 + 2 + 24 + 4 = 56, right where the thumbnail is appended below.
    put16(0x0201), put16(4), put32(1), put32(56);
    put16(0x0202), put16(4), put32(1), put32(uint32_t(thumbnail.size()));
    put32(0);
    tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());
    // The segment length counts its own two bytes and the six of the Exif mark, but not the FF E1
    // marker. It is a 16-bit field written high byte first, so the thumbnail may have at most
    // 65535 - 8 - 56 = 65471 bytes.
    const size_t length = 2 + 6 + tiff.size();
    std::vector<uint8_t> photo = {0xFF, 0xD8, 0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
    photo.insert(photo.end(), tiff.begin(), tiff.end());
    // The whole picture's own start marker is skipped, since the new one has already been written.
    photo.insert(photo.end(), whole.begin() + 2, whole.end());
    return photo;
}

// The renderer of the platform, reading what a test lays out in place of a window.
class TestRenderer : public ProContainerRenderer {
public:
    TestRenderer() : ProContainerRenderer(nullptr) {}
    Source source;

protected:
    // Hands over a full copy on each read, so a test may change source at any time and the change
    // counts from the next read on.
    void ReadSource(Source& out, bool) override { out = source; }
};

TEST(PhotoThumbnails, TheExifBlockIsReadWithinItsBytes) {
    const std::vector<uint8_t> thumbnail = Solid(8, 6, 0xFF00FF00);
    std::vector<uint8_t> photo = Photo(Solid(32, 24, 0xFFFF0000), thumbnail, 6);
    Quarn::PictureHeader::ExifInfo info = Quarn::PictureHeader::ReadExif(photo);
    EXPECT_EQ(info.orientation, 6);
    ASSERT_EQ(info.thumbnailLength, thumbnail.size());
    // The offset counts from the start of the file and not from the TIFF header: 12 bytes of
    // markers and Exif mark plus 56 make 68 here.
    EXPECT_TRUE(std::equal(thumbnail.begin(), thumbnail.end(), photo.begin() + long(info.thumbnailOffset)));
    // Cut anywhere, the block never points past the bytes there are.
    for (size_t cut = 0; cut < photo.size(); cut += 5) {
        // Only the span is shortened while the vector stays whole, so the offsets written in the
        // block still name bytes beyond the cut, and ReadExif has to measure them against the
        // span.
        const std::span<const uint8_t> part(photo.data(), cut);
        info = Quarn::PictureHeader::ReadExif(part);
        EXPECT_LE(info.thumbnailOffset + info.thumbnailLength, cut) << cut;
    }
    // IFD0 linking to itself is no second IFD: no thumbnail, no endless walk.
    photo[12 + 22] = 8, photo[12 + 23] = photo[12 + 24] = photo[12 + 25] = 0;
    // The TIFF data starts at byte 12 and IFD0's link at 22 within it, so bytes 34 to 37 now hold
    // 8, the offset of IFD0 itself.
    info = Quarn::PictureHeader::ReadExif(photo);
    EXPECT_EQ(info.orientation, 6);
    EXPECT_EQ(info.thumbnailLength, 0u);
}

// Gives each test a renderer for an empty field and a few named resources. Tests add data, a value
// or flags to renderer.source and set the object's frame there.
class ContainerRendererTest : public testing::Test {
protected:
    void SetUp() override {
        // Kept so that TearDown can restore it; the current module is shared state that would
        // otherwise carry over into other tests.
        mPrevious = ResourceModule::GetCurrent();
        const std::vector<ResourceModule::Entry> entries = {
            {ResourceModule::Kind::kString, 129, 1213, {}, "File not found: "},
            {ResourceModule::Kind::kImage, ResourceModule::kPNG, 0, "deferred_32x32", AsString(Solid(32, 32, 0xFF0000FF, false))},
            {ResourceModule::Kind::kImage, ResourceModule::kPNG, 0, "file_32x32", AsString(Solid(32, 32, 0xFF808080, false))},
            {ResourceModule::Kind::kImage, ResourceModule::kPNG, 0, "SampleData", AsString(Solid(30, 20, 0xFF00FF00, false))},
        };
        ResourceModule::SetCurrent(ResourceModule::FromBytes(ResourceModule::Encode(entries)));
        mObject = std::make_unique<Quarn::FieldLayoutObject>();
        renderer.source.object = mObject.get();
        renderer.source.isField = true;
        // Pictures shrink to fit the frame but are not enlarged, which the expected frame sizes
        // rely on.
        renderer.source.pictureFormat = ApplyFormat::kReduce;
    }
    void TearDown() override { ResourceModule::SetCurrent(mPrevious); }

    // Draws the renderer and answers the images it drew, with their frames.
    std::vector<RecordingGraphics::Call> DrawnImages() {
        RecordingGraphics graphics;
        renderer.Draw(graphics);
        std::vector<RecordingGraphics::Call> images;
        for (const RecordingGraphics::Call& call : graphics.GetCalls())
            if (call.op == RecordingGraphics::Op::Image) images.push_back(call);
        return images;
    }

    TestRenderer renderer;
    std::shared_ptr<const ResourceModule> mPrevious;
    std::unique_ptr<Quarn::LayoutObject> mObject;
};

TEST(PictureFrame, ScalesAndAlignsByTheFormatWord) {
    const CoordRect frame{10, 20, 100, 50};
    struct Case {
        uint16_t format;
        CoordRect picture;
        CoordRect expected;
    };
    // Without an alignment flag a picture is centred, even when cropped: 200 x 100 starts at 10 +
    // (100 - 200) / 2 = -40 and 20 + (50 - 100) / 2 = -5. Enlarging keeps the proportions, so 20 x
    // 20 grows by the smaller factor, 50 / 20 = 2.5, to 50 x 50 and starts at 10 + 25 = 35. A
    // picture without width gets an empty frame at the frame's corner.
    const Case cases[] = {
        {ApplyFormat::kCrop, {0, 0, 200, 100}, {-40, -5, 200, 100}},
        {ApplyFormat::kCrop | ApplyFormat::kAlignLeft | ApplyFormat::kAlignTop, {0, 0, 200, 100}, {10, 20, 200, 100}},
        {ApplyFormat::kReduce, {0, 0, 200, 100}, {10, 20, 100, 50}},
        {ApplyFormat::kReduce, {0, 0, 20, 10}, {50, 40, 20, 10}},
        {ApplyFormat::kReduceOrEnlarge, {0, 0, 20, 20}, {35, 20, 50, 50}},
        {ApplyFormat::kReduceOrEnlarge | ApplyFormat::kAlignRight | ApplyFormat::kAlignBottom, {0, 0, 20, 20},
         {60, 20, 50, 50}},
        {ApplyFormat::kStretch, {0, 0, 20, 20}, {10, 20, 100, 50}},
        {ApplyFormat::kReduce, {0, 0, 0, 20}, {10, 20, 0, 0}},
    };
    for (const Case& c : cases) {
        const CoordRect got = ApplyFormat::CalcPictFrame(c.picture, frame, c.format);
        EXPECT_EQ(got.x, c.expected.x) << c.format;
        EXPECT_EQ(got.y, c.expected.y) << c.format;
        EXPECT_EQ(got.width, c.expected.width) << c.format;
        EXPECT_EQ(got.height, c.expected.height) << c.format;
    }
}

TEST(ContainerFrames, IconAndCaptionsStackWhereTheyFitElseStandBeside) {
    struct Case {
        const char* what;
        ContainerRenderer::FrameInput input;
        bool beside;
        CoordRect icon, caption1, caption2;
    };
    ContainerRenderer::FrameInput twoCaptions;
    twoCaptions.iconLayout = twoCaptions.caption1 = twoCaptions.caption2 = true;
    twoCaptions.lineHeight = 12; // T = 28
    // Only tall and wide copy the two captions and the line height; waiting and textOnly start
    // from the defaults.
    ContainerRenderer::FrameInput tall = twoCaptions, wide = twoCaptions, waiting, textOnly;
    tall.objectRect = {0, 0, 60, 100};
    wide.objectRect = {0, 0, 200, 40};
    waiting.iconLayout = waiting.smallIcon = true;
    waiting.objectRect = {0, 0, 100, 100};
    textOnly.caption1 = textOnly.caption2 = true;
    textOnly.objectRect = {0, 0, 100, 30};
    // Stacked, the icon ends at 12 + 48 = 60, the first caption starts 2 below at 62 and the
    // second 14 further down at 76. Beside, the captions start at 1 + 38 + 2 = 41 with a gap of 2
    // between them: 41 + 98 + 2 = 141, and 141 + 59 reaches the right edge at 200.
    const Case cases[] = {
        // 28 + 33 <= 100: a 48-unit icon in a 50 x 77 block, centred, captions under it.
        {"stacked", tall, false, {6, 12, 48, 48}, {0, 62, 60, 12}, {0, 76, 60, 12}},
        // 61 > 40: the icon shrinks to 38 at the left, the captions share the rest.
        {"beside", wide, true, {1, 1, 38, 38}, {41, 0, 98, 40}, {141, 0, 59, 40}},
        {"waiting icon", waiting, false, {34, 34, 32, 32}, {0, 68, 100, 32}, {0, 70, 100, 0}},
        {"two texts", textOnly, false, {}, {0, 0, 100, 14}, {0, 0, 100, 30}},
    };
    for (const Case& c : cases) {
        ContainerRenderer::Frames frames;
        ContainerRenderer::LayoutFrames(c.input, frames);
        EXPECT_EQ(frames.captionsBeside, c.beside) << c.what;
        for (const auto& [got, expected] : {std::pair(frames.icon, c.icon), std::pair(frames.caption1, c.caption1),
                                            std::pair(frames.caption2, c.caption2)}) {
            EXPECT_EQ(got.x, expected.x) << c.what;
            EXPECT_EQ(got.y, expected.y) << c.what;
            EXPECT_EQ(got.width, expected.width) << c.what;
            EXPECT_EQ(got.height, expected.height) << c.what;
        }
    }
}

TEST_F(ContainerRendererTest, SmallObjectsTakeTheJPEGPreviewLargerOnesTheMetafileFirst) {
    // The drawing is 60 high and rendered at twice its size, while the preview is 100 high, so a
    // picture height of 120 or 100 tells which stream was used.
    XWinMetafileRecorder recorder(80, 60);
    recorder.SetFillColor(igColor{1, 0, 0, 1});
    recorder.FillRect({0, 0, 80, 60});
    const std::vector<uint8_t> drawing = recorder.GetBytes();
    const std::vector<uint8_t> windowsMetafile = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* what;
        double height;
        const std::vector<uint8_t>* metafile;
        int drawnHeight; // of the image drawn
    };
    const Case cases[] = {
        {"20 units: the 100-pixel preview as it is", 20, &drawing, 100},
        {"40 units: the recorded drawing, rendered at twice its size", 40, &drawing, 120},
        {"40 units, a metafile nothing decodes: the preview again", 40, &windowsMetafile, 100},
    };
    for (const Case& c : cases) {
        Quarn::DBBinaryData data;
        data.AddStream(QuadChar::kType_META, *c.metafile);
        data.AddStream(QuadChar::kType_JPEG, Solid(150, 100, 0xFF0000FF));
        renderer.source.data = data;
        renderer.source.objectRect = {0, 0, 200, c.height};
        renderer.Reset();
        EXPECT_EQ(renderer.GetContentKind(), ContainerRenderer::kPicture) << c.what;
        ASSERT_TRUE(renderer.GetPicture()) << c.what;
        EXPECT_EQ(renderer.GetPicture()->GetHeight(), c.drawnHeight) << c.what;
        const auto images = DrawnImages();
        ASSERT_EQ(images.size(), 1u) << c.what;
        // The decoded picture may be larger than the object, its drawn frame may not: 150 x 100 at
        // a height of 20 is scaled by 0.2 to 30 x 20.
        EXPECT_LE(images[0].rect.height, c.height) << c.what;
    }
}

TEST_F(ContainerRendererTest, DataStillComingFromAnotherHostShowsTheWaitingIconAndAsksOnce) {
    Quarn::DBSession session;
    Quarn::DBBinaryData data;
    data.AddStream(QuadChar::kType_JPEG, Solid(40, 40, 0xFF0000FF));
    // File 7 is to deliver the data while the source names file 1, which makes it a delivery
    // across files.
    data.SetDeliveryPending(7);
    renderer.source.data = data;
    renderer.source.objectRect = {0, 0, 100, 100};
    renderer.source.session = &session;
    renderer.source.fileID = 1;
    renderer.source.notifier = {42, 3, 5, 1};
    EXPECT_EQ(renderer.GetContentKind(), ContainerRenderer::kWaitingIcon);
    renderer.Refresh(); // loaded and not stale: no second load, no second job
    const auto images = DrawnImages();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].image, renderer.GetIcon());
    EXPECT_EQ(images[0].rect.width, 32);
    EXPECT_EQ(images[0].rect.height, 32);
    // Load, refresh and drawing together leave one job, which carries the source's notifier
    // unchanged.
    ASSERT_EQ(session.GetScheduledJobs().size(), 1u);
    const std::vector<Quarn::JobNotifier> notified{{42, 3, 5, 1}};
    EXPECT_EQ(session.GetScheduledJobs()[0]->GetNotifiers(), notified);

    // The window's own file delivering: waiting, but nothing to notify across files.
    renderer.source.data.SetDeliveryPending(1);
    renderer.Reset();
    EXPECT_EQ(renderer.GetContentKind(), ContainerRenderer::kWaitingIcon);
    // Still the one job from before: the reload has added none.
    EXPECT_EQ(session.GetScheduledJobs().size(), 1u);
}

TEST_F(ContainerRendererTest, AHugePhotoInASmallFieldDecodesItsThumbnailOnly) {
    // The photo is ten times as wide as its thumbnail, so the decoded width tells which was used.
    // Orientation 1 means upright, so width and height are not swapped.
    const std::vector<uint8_t> photo = Photo(Solid(1600, 1200, 0xFFFF0000), Solid(160, 120, 0xFF00FF00), 1);
    ASSERT_EQ(Quarn::PictureHeader::ReadDimensions(photo), (Quarn::PictureHeader::Dimensions{1600, 1200}));
    struct Case {
        double width, height, scale;
        int decodedWidth;
    };
    // The thumbnail is enough as long as it has the pixels the fitted picture needs. In a 160 x
    // 160 field the photo fits as 160 x 120, so it is; at scale 2 the same width needs 320 pixels
    // and the whole photo is decoded, as it is for a field 400 wide.
    const Case cases[] = {{160, 120, 1, 160}, {160, 160, 1, 160}, {160, 120, 2, 1600}, {400, 300, 1, 1600}};
    for (const Case& c : cases) {
        Quarn::DBBinaryData data;
        data.AddStream(QuadChar::kType_JPEG, photo);
        renderer.source.data = data;
        renderer.source.objectRect = {0, 0, c.width, c.height};
        renderer.source.pixelScale = c.scale;
        renderer.Reset();
        ASSERT_EQ(renderer.GetContentKind(), ContainerRenderer::kPicture) << c.width;
        EXPECT_EQ(renderer.GetPicture()->GetWidth(), c.decodedWidth) << c.width << " " << c.scale;
        const auto images = DrawnImages();
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].rect.width, std::min(c.width, c.height * 4 / 3)) << c.width;
    }
}

TEST_F(ContainerRendererTest, ReferencesResolveToFilesOrSayWhatIsMissing) {
    Testing::TemporaryFolder folder;
    const std::vector<uint8_t> png = Solid(20, 10, 0xFF0000FF, false);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // renderer reads it.
    std::ofstream(folder.Append("ada.png"), std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                     std::streamsize(png.size()));
    renderer.source.databaseFolder = Quarn::UniversalPath::FromPlatform(folder.GetPath());
    renderer.source.objectRect = {0, 0, 100, 100};
    struct Case {
        const char* text;
        ContainerRenderer::ContentKind kind;
        std::u16string caption;
    };
    // A path that resolves but has no file behind it gives the message with the full path. A
    // reference that is refused and a text that is no reference both show as they stand.
    const Case cases[] = {
        {"image:ada.png", ContainerRenderer::kPicture, u""},
        {"image:gone/ada.png", ContainerRenderer::kTextOnly,
         u"File not found: " + Quarn::unistring::FromUTF8(folder.Append("gone/ada.png"))},
        {"image:/dev/zero", ContainerRenderer::kTextOnly, u"image:/dev/zero"},
        {"just words", ContainerRenderer::kTextOnly, u"just words"},
    };
    for (const Case& c : cases) {
        renderer.source.value.SetAsText(Quarn::unistring::FromUTF8(c.text));
        renderer.Reset();
        EXPECT_EQ(renderer.GetContentKind(), c.kind) << c.text;
        EXPECT_EQ(renderer.GetCaptionLine1(), c.caption) << c.text;
    }
}

TEST_F(ContainerRendererTest, EmptyFieldsShowNamesPlaceholdersSampleDataOrNothing) {
    renderer.source.objectRect = {0, 0, 100, 50};
    renderer.source.fieldName = u"Photo";
    struct Case {
        const char* what;
        bool layoutMode, sampleData, placeholderAllowed;
        ContainerRenderer::ContentKind kind;
        std::u16string caption;
    };
    // Neither data nor value is set in this test, so each case shows what an empty field falls
    // back to. In layout mode sample data goes before the field's name; outside it the field stays
    // blank unless a placeholder is allowed.
    const Case cases[] = {
        {"layout mode", true, false, false, ContainerRenderer::kTextOnly, u"Photo"},
        {"layout mode, sample data", true, true, false, ContainerRenderer::kPicture, u""},
        {"browse, nothing", false, false, false, ContainerRenderer::kNothing, u""},
        {"browse, placeholder", false, false, true, ContainerRenderer::kTextOnly, u"Drop a photo"},
    };
    for (const Case& c : cases) {
        renderer.source.layoutMode = c.layoutMode;
        renderer.source.showSampleData = c.sampleData;
        renderer.source.placeholderAllowed = c.placeholderAllowed;
        renderer.source.placeholder = c.placeholderAllowed ? u"Drop a photo" : u"";
        renderer.Reset();
        EXPECT_EQ(renderer.GetContentKind(), c.kind) << c.what;
        EXPECT_EQ(renderer.GetCaptionLine1(), c.caption) << c.what;
        EXPECT_EQ(renderer.GetPlaceholderShown(), c.placeholderAllowed) << c.what;
        EXPECT_EQ(DrawnImages().size(), c.kind == ContainerRenderer::kPicture ? 1u : 0u) << c.what;
    }
    // The view leaving the placeholder state makes the loaded content stale.
    renderer.source.placeholderShownByView = false;
    EXPECT_TRUE(renderer.IsStale());
    renderer.source.placeholderShownByView = true;
    // Staleness is a comparison with the current source, not a mark that sticks: putting the flag
    // back makes the loaded content current again with no reload in between.
    EXPECT_FALSE(renderer.IsStale());
    renderer.source.objectRect = {0, 0, 100, 60};
    EXPECT_TRUE(renderer.IsStale());
}

TEST_F(ContainerRendererTest, DamagedOrUnknownDataShowsTheFileIconAndName) {
    renderer.source.objectRect = {0, 0, 60, 100};
    const std::vector<uint8_t> jpeg = Solid(40, 40, 0xFF0000FF);
    struct Case {
        const char* what;
        QuadChar type;
        std::vector<uint8_t> bytes;
    };
    // Forty bytes do not even hold a JPEG's tables, so nothing can be decoded. The other two carry
    // types that give no picture to show.
    const Case cases[] = {
        {"a picture cut short", QuadChar::kType_JPEG, std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 40)},
        {"a plain file", QuadChar::kType_FILE, {'P', 'K', 3, 4}},
        {"an old picture type without a preview", QuadChar::kType_PICT, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        Quarn::DBBinaryData data;
        data.AddStream(c.type, c.bytes);
        data.GenerateFNAM(Quarn::UniversalPath::FromPlatform(std::string("/home/ada/cv.zip")), u"file");
        renderer.source.data = data;
        renderer.Reset();
        EXPECT_EQ(renderer.GetContentKind(), ContainerRenderer::kFileIcon) << c.what;
        EXPECT_EQ(renderer.GetCaptionLine1(), u"cv.zip") << c.what;
        const auto images = DrawnImages();
        ASSERT_EQ(images.size(), 1u) << c.what;
        EXPECT_EQ(images[0].rect.width, 48) << c.what;
        ASSERT_TRUE(images[0].image) << c.what;
        // The module's file icon is stored 32 pixels wide, so 48 cannot be the stored picture
        // merely drawn larger.
        EXPECT_EQ(images[0].image->GetWidth(), 48) << c.what << ": the icon is made at the size it shows at";
    }
}

// A PNG whose header claims the size given and whose only pixel data is a
// few bytes: a decompression bomb, if anything believed the header.
std::vector<uint8_t> ClaimedPNG(uint32_t width, uint32_t height) {
    // A PNG starts with 8 signature bytes, then the header chunk: length at 8, type at 12, width
    // at 16, height at 20 and, behind 13 bytes of data, the checksum at 29. The numbers are stored
    // high byte first.
    std::vector<uint8_t> png = Solid(1, 1, 0xFF00FF00, false);
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = uint8_t(width >> (24 - 8 * i));
        png[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    // The header's checksum stays right, so that only the size can refuse it.
    uint32_t crc = 0xFFFFFFFFu;
    // The checksum covers the chunk's type and data, bytes 12 to 28, but not its length.
    for (size_t i = 12; i < 29; ++i) {
        crc ^= png[i];
        // One bit at a time, low bit first, with the reflected CRC-32 polynomial that PNG uses.
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

// Pictures in records come from anywhere: one too large or cut short is no
// picture, and the field shows the file's icon and name instead.
TEST_F(ContainerRendererTest, UntrustedPicturesBeyondTheLimitsOrCutShortShowTheFileIcon) {
    renderer.source.objectRect = {0, 0, 120, 120};
    const std::vector<uint8_t> jpeg = Solid(64, 64, 0xFF0000FF);
    struct Case {
        const char* what;
        QuadChar type;
        std::vector<uint8_t> bytes;
    };
    // The first two go just past one limit each: 8192 x 8193 is 2^26 + 8192 pixels with both sides
    // under 16384, and 16385 x 1 has few pixels but one side too long. The JPEG keeps its start
    // and loses the last third of its bytes, so its header alone would not give it away.
    const Case cases[] = {
        {"more than 2^26 pixels", QuadChar::kType_PNG, ClaimedPNG(8192, 8193)},
        {"a side over 16384", QuadChar::kType_PNG, ClaimedPNG(16385, 1)},
        {"a JPEG cut in its pixels", QuadChar::kType_JPEG, std::vector<uint8_t>(jpeg.begin(), jpeg.end() - jpeg.size() / 3)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(PictureCodecs::Decode(c.bytes)) << c.what;
        Quarn::DBBinaryData data;
        data.AddStream(c.type, c.bytes);
        data.GenerateFNAM(Quarn::UniversalPath::FromPlatform(std::string("/home/ada/photo.png")), u"image");
        renderer.source.data = data;
        renderer.Reset();
        EXPECT_EQ(renderer.GetContentKind(), ContainerRenderer::kFileIcon) << c.what;
        EXPECT_EQ(renderer.GetPicture(), nullptr) << c.what;
        EXPECT_EQ(DrawnImages().size(), 1u) << c.what;
    }
    // The same sizes within the limits decode: the limits, not the trick, refuse them.
    EXPECT_TRUE(PictureCodecs::Decode(Solid(1, 1, 0xFF00FF00, false)));
    EXPECT_TRUE(PictureCodecs::Decode(jpeg));
}

// A file's icon is chosen by a plain extension in the program's own table;
// anything else in the name (paths, long or odd extensions) gets the plain
// file's icon, and nothing is made on disk for it.
TEST(FileIcons, TheFamilyComesFromAPlainKnownExtensionOnly) {
    // The extension is what follows the last dot of the last path component, compared without
    // regard to case: .JPG counts as an image, while in dir.png/file the last component has no
    // dot. A space, too many letters or nothing after the dot give the plain icon.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"portrait.JPG", "FileIcon_image_32x32"},
        {u"/home/ada/notes.txt", "FileIcon_text_32x32"},
        {u"report.pdf", "FileIcon_document_32x32"},
        {u"song.mp3", "FileIcon_audio_32x32"},
        {u"clip.mov", "FileIcon_video_32x32"},
        {u"backup.tar", "FileIcon_archive_32x32"},
        {u"unknown.xyz", "file_32x32"},
        {u"no-extension", "file_32x32"},
        {u"dir.png/file", "file_32x32"},
        {u"evil.png/../../x", "file_32x32"},
        {u"a.p ng", "file_32x32"},
        {u"a.pngpngpng", "file_32x32"},
        {u"a.", "file_32x32"},
    };
    for (const auto& [path, icon] : cases)
        EXPECT_EQ(ProContainerRenderer::GetFileIconName(path), icon) << Quarn::unistring(path).ToUTF8();
}

// Converting picture bytes goes through the encoder of the MIME type that
// the picture type names; there is none for BMP and TIFF, none for types
// outside the table, and empty input converts to nothing.
TEST(PictureConversion, TypesConvertThroughTheirEncodersOrToNothing) {
    IImage::Ptr image = IImage::CreateWithSize(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) image->SetPixel(x, y, x < 3 ? 0xFFFF0000u : 0xFF0000FFu);
    const std::vector<uint8_t> png = image->EncodePNG();
    struct Case {
        QuadChar type;
        const char* mime;
        bool converts;
    };
    // A MIME type alone is not enough: BMP and TIFF have one but no encoder, while PDF already
    // fails at the name.
    const Case cases[] = {
        {QuadChar::kType_PNG, "image/png", true},
        {QuadChar::kType_JPEG, "image/jpeg", true},
        {QuadChar::kType_GIFf, "image/gif", true},
        {Quarn::StreamTypes::kType_BMP, "image/bmp", false},
        {Quarn::StreamTypes::kType_TIFF, "image/tiff", false},
        {QuadChar::kType_PDF, nullptr, false},
    };
    for (const Case& c : cases) {
        const std::string label = c.type.ToString();
        std::string mime;
        EXPECT_EQ(GetMimeTypeForPictureType(c.type, mime), c.mime != nullptr) << label;
        if (c.mime) {
            EXPECT_EQ(mime, c.mime) << label;
        }
        // A marker byte in the output shows whether a failed conversion has touched it.
        std::vector<uint8_t> out = {0xAA};
        EXPECT_EQ(ConvertPictureToType(c.type, png, out), c.converts) << label;
        if (!c.converts) {
            EXPECT_EQ(out, std::vector<uint8_t>{0xAA}) << label << ": the output is left alone";
            continue;
        }
        EXPECT_EQ(Quarn::PictureHeader::DetectType(out), c.type) << label;
        const IImage::Ptr back = PictureCodecs::Decode(out);
        ASSERT_TRUE(back) << label;
        ASSERT_EQ(back->GetWidth(), 6) << label;
        // Pixels are 0xAARRGGBB, so this reads the red channel and the next line the blue one. The
        // bound leaves room for JPEG's loss, and both corners lie away from the edge between the
        // colours.
        EXPECT_GT((back->GetPixel(0, 0) >> 16) & 0xFF, 0xD0u) << label;
        EXPECT_GT(back->GetPixel(5, 3) & 0xFF, 0xD0u) << label;
    }
    std::vector<uint8_t> out;
    EXPECT_FALSE(ConvertPictureBytes("image/png", {}, out));
    EXPECT_FALSE(ConvertPictureBytes("image/PNG", png, out)) << "MIME types match exactly";
    EXPECT_FALSE(ConvertPictureBytes("image/png", {1, 2, 3}, out)) << "bytes that are no picture";
    EXPECT_TRUE(out.empty());
}

// EPS and PDF pictures make no image: only the program's recorded drawings
// are rendered from picture bytes.
TEST_F(ContainerRendererTest, OnlyRecordedDrawingsMakeAnImageFromPictureBytes) {
    struct Probe : ProContainerRenderer {
        Probe() : ProContainerRenderer(nullptr) {}
        using ProContainerRenderer::CreateImageFromPicture;
    } probe;
    // The bytes are a valid PNG each time, so the refusal comes from the type given; even
    // kType_PNG is turned down here.
    for (QuadChar type : {QuadChar::kType_EPS, QuadChar::kType_PDF, QuadChar::kType_PNG})
        EXPECT_FALSE(probe.CreateImageFromPicture(Solid(4, 4, 0xFF00FF00, false), type, {4, 4})) << type.ToString();
}

// A recorded drawing is rendered at its size times the window's scale, into
// twice as many pixels, transparent where it draws nothing; a size beyond the
// thumbnail limit is reduced in proportion.
TEST_F(ContainerRendererTest, ARecordedDrawingIsRenderedAtTwiceItsScaledSize) {
    XWinMetafileRecorder recorder(100, 50);
    recorder.SetFillColor(igColor{1, 0, 0, 1});
    recorder.FillRect({0, 0, 50, 50});
    Quarn::DBBinaryData data;
    data.AddStream(QuadChar::kType_META, recorder.GetBytes());
    data.SetDimensions({100, 50});
    renderer.source.data = data;
    renderer.source.objectRect = {0, 0, 100, 50};
    renderer.source.pixelScale = 1.5;
    renderer.Reset();
    ASSERT_EQ(renderer.GetContentKind(), ContainerRenderer::kPicture);
    const IImage* picture = renderer.GetPicture();
    ASSERT_TRUE(picture);
    // 100 x 1.5 x 2 = 300 and 50 x 1.5 x 2 = 150. One drawing unit is three pixels, so pixel 10,
    // 10 lies in the red square, and 290, 140 is at about 97, 47, right of where the square ends
    // at 50.
    EXPECT_EQ(picture->GetWidth(), 300);
    EXPECT_EQ(picture->GetHeight(), 150);
    EXPECT_EQ(picture->GetPixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(picture->GetPixel(290, 140) >> 24, 0u) << "nothing drawn there";

    EXPECT_EQ(ConstrainThumbnailDimensions({150, 75}).width, 150);
    // The longer side is brought down to 1024, a factor of 8, and the other follows: 1024 / 8 =
    // 128.
    const Quarn::CoordSize reduced = ConstrainThumbnailDimensions({8192, 1024});
    EXPECT_EQ(reduced.width, 1024);
    EXPECT_EQ(reduced.height, 128);
    std::vector<uint8_t> png = {1};
    EXPECT_FALSE(RenderMetafileToPng({1, 2, 3}, png, 10, 10)) << "no metafile";
    EXPECT_FALSE(RenderMetafileToPng(recorder.GetBytes(), png, 0, 10)) << "no size";
    EXPECT_EQ(png, std::vector<uint8_t>{1});
}

// A picture file is read as container data and its picture decoded; an EPS
// file without a preview, or a missing file, makes none.
TEST_F(ContainerRendererTest, APictureFileIsDecodedByItsContent) {
    struct Probe : ProContainerRenderer {
        Probe() : ProContainerRenderer(nullptr) {}
        using ProContainerRenderer::LoadImageFromFile;
    } probe;
    Testing::TemporaryFolder folder;
    const std::string picture = folder.Append("scan.png");
    const std::vector<uint8_t> png = Solid(5, 3, 0xFF00FF00, false);
    std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    const std::string text = folder.Append("notes.eps");
    // Nothing but a PostScript header line, so there is no embedded preview to decode.
    std::ofstream(text) << "%!PS-Adobe-3.0 EPSF-3.0";
    const IImage::Ptr image = probe.LoadImageFromFile(Quarn::UniversalPath::FromPlatform(picture));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 5);
    EXPECT_FALSE(probe.LoadImageFromFile(Quarn::UniversalPath::FromPlatform(text)));
    EXPECT_FALSE(probe.LoadImageFromFile(Quarn::UniversalPath::FromPlatform(folder.Append("missing.eps"))));
}

TEST_F(ContainerRendererTest, NamedImagesAreSearchedByTypeInOrder) {
    // Each name is stored under two types, with the one that must win entered second, so the order
    // of types decides and not the order in the module. The payloads are plain words: the search
    // returns bytes and does not decode them.
    const std::vector<ResourceModule::Entry> entries = {
        {ResourceModule::Kind::kImage, ResourceModule::kGIF, 0, "Logo", "gif"},
        {ResourceModule::Kind::kImage, ResourceModule::kBMP, 0, "Logo", "bmp"},
        {ResourceModule::Kind::kImage, ResourceModule::kTIFF, 0, "Seal", "tiff"},
        {ResourceModule::Kind::kImage, ResourceModule::kJPEG, 0, "Seal", "jpeg"},
    };
    // Replaces the fixture's module. TearDown still restores the one from before the test, since
    // SetUp saved it first.
    ResourceModule::SetCurrent(ResourceModule::FromBytes(ResourceModule::Encode(entries)));
    ASSERT_TRUE(ContainerRenderer::FindResourceModuleImage("Logo"));
    EXPECT_EQ(*ContainerRenderer::FindResourceModuleImage("Logo"), "bmp");
    EXPECT_EQ(*ContainerRenderer::FindResourceModuleImage("Seal"), "jpeg");
    EXPECT_FALSE(ContainerRenderer::FindResourceModuleImage("Missing"));
    // For a missing name the search has no result to dereference, while the loader answers with an
    // empty buffer.
    EXPECT_TRUE(ContainerRenderer::LoadDataFromResourceModule("Missing").empty());
    EXPECT_EQ(AsString(ContainerRenderer::LoadDataFromResourceModule("Logo")), "bmp");
}

} // namespace
