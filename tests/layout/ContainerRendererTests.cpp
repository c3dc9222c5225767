#include "basekit/PictureHeader.h"
#include "basekit/ResourceModule.h"
#include "dbcore/DBSession.h"
#include "layout/render/ContainerRenderer.h"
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
    auto put16 = [&](uint32_t v) { tiff.push_back(uint8_t(v)), tiff.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    put16(1); // IFD0: the orientation
    put16(0x0112), put16(3), put32(1), put16(orientation), put16(0);
    put32(26); // IFD1 follows
    put16(2);
    put16(0x0201), put16(4), put32(1), put32(56);
    put16(0x0202), put16(4), put32(1), put32(uint32_t(thumbnail.size()));
    put32(0);
    tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());
    const size_t length = 2 + 6 + tiff.size();
    std::vector<uint8_t> photo = {0xFF, 0xD8, 0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
    photo.insert(photo.end(), tiff.begin(), tiff.end());
    photo.insert(photo.end(), whole.begin() + 2, whole.end());
    return photo;
}

// The renderer of the platform, reading what a test lays out in place of a window.
class TestRenderer : public ProContainerRenderer {
public:
    TestRenderer() : ProContainerRenderer(nullptr) {}
    Source source;

protected:
    void ReadSource(Source& out, bool) override { out = source; }
};

TEST(PhotoThumbnails, TheExifBlockIsReadWithinItsBytes) {
    const std::vector<uint8_t> thumbnail = Solid(8, 6, 0xFF00FF00);
    std::vector<uint8_t> photo = Photo(Solid(32, 24, 0xFFFF0000), thumbnail, 6);
    Quarn::PictureHeader::ExifInfo info = Quarn::PictureHeader::ReadExif(photo);
    EXPECT_EQ(info.orientation, 6);
    ASSERT_EQ(info.thumbnailLength, thumbnail.size());
    EXPECT_TRUE(std::equal(thumbnail.begin(), thumbnail.end(), photo.begin() + long(info.thumbnailOffset)));
    // Cut anywhere, the block never points past the bytes there are.
    for (size_t cut = 0; cut < photo.size(); cut += 5) {
        const std::span<const uint8_t> part(photo.data(), cut);
        info = Quarn::PictureHeader::ReadExif(part);
        EXPECT_LE(info.thumbnailOffset + info.thumbnailLength, cut) << cut;
    }
    // IFD0 linking to itself is no second IFD: no thumbnail, no endless walk.
    photo[12 + 22] = 8, photo[12 + 23] = photo[12 + 24] = photo[12 + 25] = 0;
    info = Quarn::PictureHeader::ReadExif(photo);
    EXPECT_EQ(info.orientation, 6);
    EXPECT_EQ(info.thumbnailLength, 0u);
}

class ContainerRendererTest : public testing::Test {
protected:
    void SetUp() override {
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
    ContainerRenderer::FrameInput tall = twoCaptions, wide = twoCaptions, waiting, textOnly;
    tall.objectRect = {0, 0, 60, 100};
    wide.objectRect = {0, 0, 200, 40};
    waiting.iconLayout = waiting.smallIcon = true;
    waiting.objectRect = {0, 0, 100, 100};
    textOnly.caption1 = textOnly.caption2 = true;
    textOnly.objectRect = {0, 0, 100, 30};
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
        {"40 units: the recorded drawing", 40, &drawing, 60},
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
        EXPECT_LE(images[0].rect.height, c.height) << c.what;
    }
}

TEST_F(ContainerRendererTest, DataStillComingFromAnotherHostShowsTheWaitingIconAndAsksOnce) {
    Quarn::DBSession session;
    Quarn::DBBinaryData data;
    data.AddStream(QuadChar::kType_JPEG, Solid(40, 40, 0xFF0000FF));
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
    ASSERT_EQ(session.GetScheduledJobs().size(), 1u);
    const std::vector<Quarn::JobNotifier> notified{{42, 3, 5, 1}};
    EXPECT_EQ(session.GetScheduledJobs()[0]->GetNotifiers(), notified);

    // The window's own file delivering: waiting, but nothing to notify across files.
    renderer.source.data.SetDeliveryPending(1);
    renderer.Reset();
    EXPECT_EQ(renderer.GetContentKind(), ContainerRenderer::kWaitingIcon);
    EXPECT_EQ(session.GetScheduledJobs().size(), 1u);
}

TEST_F(ContainerRendererTest, AHugePhotoInASmallFieldDecodesItsThumbnailOnly) {
    const std::vector<uint8_t> photo = Photo(Solid(1600, 1200, 0xFFFF0000), Solid(160, 120, 0xFF00FF00), 1);
    ASSERT_EQ(Quarn::PictureHeader::ReadDimensions(photo), (Quarn::PictureHeader::Dimensions{1600, 1200}));
    struct Case {
        double width, height, scale;
        int decodedWidth;
    };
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
    std::ofstream(folder.Append("ada.png"), std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                     std::streamsize(png.size()));
    renderer.source.databaseFolder = Quarn::UniversalPath::FromPlatform(folder.GetPath());
    renderer.source.objectRect = {0, 0, 100, 100};
    struct Case {
        const char* text;
        ContainerRenderer::ContentKind kind;
        std::u16string caption;
    };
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
    }
}

TEST_F(ContainerRendererTest, NamedImagesAreSearchedByTypeInOrder) {
    const std::vector<ResourceModule::Entry> entries = {
        {ResourceModule::Kind::kImage, ResourceModule::kGIF, 0, "Logo", "gif"},
        {ResourceModule::Kind::kImage, ResourceModule::kBMP, 0, "Logo", "bmp"},
        {ResourceModule::Kind::kImage, ResourceModule::kTIFF, 0, "Seal", "tiff"},
        {ResourceModule::Kind::kImage, ResourceModule::kJPEG, 0, "Seal", "jpeg"},
    };
    ResourceModule::SetCurrent(ResourceModule::FromBytes(ResourceModule::Encode(entries)));
    ASSERT_TRUE(ContainerRenderer::FindResourceModuleImage("Logo"));
    EXPECT_EQ(*ContainerRenderer::FindResourceModuleImage("Logo"), "bmp");
    EXPECT_EQ(*ContainerRenderer::FindResourceModuleImage("Seal"), "jpeg");
    EXPECT_FALSE(ContainerRenderer::FindResourceModuleImage("Missing"));
    EXPECT_TRUE(ContainerRenderer::LoadDataFromResourceModule("Missing").empty());
    EXPECT_EQ(AsString(ContainerRenderer::LoadDataFromResourceModule("Logo")), "bmp");
}

} // namespace
