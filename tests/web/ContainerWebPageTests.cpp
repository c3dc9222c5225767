// The page a container shown interactively loads, and the cache files it
// refers to.
#include "ContainerPictures.h"
#include "basekit/StreamTypes.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBData.h"
#include "dbcore/DBResource.h"
#include "testing/TemporaryFolder.h"
#include "web/ContainerWebPage.h"
#include "web/WebContainerDrop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using Quarn::DBBinaryData;
using Quarn::DBData;
using Quarn::QuadChar;
using Quarn::unistring;
using Quarn::UniversalPath;
namespace Page = ContainerWebPage;

namespace {

/// Points the shared cache folder at a folder of the test's own.
class CacheFolder {
public:
    // The earlier path is read before it is replaced, and the destructor puts it back before
    // mFolder is destroyed, so the shared path does not outlive the folder it points into. Keep
    // one of these alive for as long as a test builds pages.
    CacheFolder() : mBefore(DBBinaryData::GetSharedCachePath()) {
        DBBinaryData::SetSharedCachePath(UniversalPath::FromPlatform(mFolder.Append("cache")));
    }
    ~CacheFolder() { DBBinaryData::SetSharedCachePath(mBefore); }
    std::filesystem::path Path() const { return mFolder.Append("cache"); }
    std::string Base() const { return mFolder.GetPath(); }
    // A folder that does not exist counts as 0 files: with an error code the iterator becomes the
    // end iterator instead of throwing. The test that deletes the cache folder relies on this.
    size_t CountFiles() const {
        size_t count = 0;
        std::error_code code;
        for (auto it = std::filesystem::recursive_directory_iterator(Path(), code);
             it != std::filesystem::recursive_directory_iterator(); ++it)
            count += it->is_regular_file() ? 1 : 0;
        return count;
    }

private:
    Testing::TemporaryFolder mFolder;
    UniversalPath mBefore;
};

// Makes a field value holding one stream and a file name. This helper creates nothing under /x/;
// the path only supplies the name, which the pages show and the cached files may carry.
DBData Stored(QuadChar type, std::vector<uint8_t> bytes, const char* name) {
    DBBinaryData data;
    data.AddStream(type, std::move(bytes));
    (void)data.GenerateFNAM(UniversalPath::FromPlatform(std::string("/x/") + name), u"file");
    DBData value;
    data.StoreInto(value);
    return value;
}

DBData Text(const std::u16string& text) {
    DBData value;
    EXPECT_FALSE(value.SetAsText(unistring(text)).IsError());
    return value;
}

// The content area starts at 0, 0, so expected offsets can be read straight from the sizes.
// contentWidth is set once here and does not follow later changes to content: the zero width case
// still has a contentWidth of 160.
Page::ViewFacts Facts(double width = 160, double height = 160) {
    Page::ViewFacts view;
    view.content = {0, 0, width, height};
    view.contentWidth = width;
    return view;
}

// An output the caller leaves out goes to a local that is thrown away. Without an item each call
// therefore starts with an empty CacheItem, and nothing is remembered from one build to the next;
// pass the same item twice to test reuse.
std::string Build(const Page::ViewFacts& view, const DBData& value, Page::Attributes* attributes = nullptr,
                  Page::CacheItem* item = nullptr, const std::string& previous = {}) {
    Page::Attributes ownAttributes;
    Page::CacheItem ownItem;
    return Page::BuildContainerWebPage(view, value, unistring::FromUTF8(previous), item ? *item : ownItem,
                                       attributes ? *attributes : ownAttributes)
        .ToUTF8();
}

bool Has(const std::string& page, const std::string& part) {
    return page.find(part) != std::string::npos;
}

std::vector<uint8_t> Png(int width, int height) {
    IImage::Ptr image = IImage::CreateWithSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image->SetPixel(x, y, 0xFF3366CCu);
    return image->EncodePNG();
}

} // namespace

TEST(ContainerWebPage, PagesForTheValues) {
    CacheFolder cache;
    using F = Page::ViewFacts;
    // Flags left out at the end of a case are false, so a case that names none of them also checks
    // that none is set.
    struct Case {
        const char* what;
        DBData value;
        std::function<void(F&)> adjust;
        std::vector<std::string> has, hasNot;
        bool notFound, pdf, interactive;
    };
    const auto none = [](F&) {};
    // With both bits set the page has to settle on one side, and the choice depends on the
    // content: text goes right, the icon of a file in a small view goes left.
    const auto bothSides = [](F& v) { v.graphicFormat = 0x08 | 0x20; };
    const auto small = [](F& v) {
        v.graphicFormat = 0x08 | 0x20;
        v.smallView = true;
        v.content.height = 40;
    };
    // A carriage return in the text becomes a line break element, while the characters around it
    // are escaped. A picture that fits is centred at its own size: 80 by 40 in a view of 160 by
    // 160 leaves (160 - 40) / 2 = 60 above and (160 - 80) / 2 = 40 to the left.
    const Case cases[] = {
        {"empty", DBData(), none, {"<body style=\"border:0\"/></html>"}, {"transform"}},
        {"zero width", Text(u"abc"), [](F& v) { v.content.width = 0; }, {"border:0\"/></html>"}, {"abc"}},
        {"placeholder", DBData(), [](F& v) { v.placeholder = unistring(u"Drop a photo"); }, {"Drop a photo"}, {}},
        {"text lines escaped", Text(u"a<b\r&c"), none,
         {"a&lt;b<br/>&amp;c", "vertical-align: middle; text-align: center;", "transform: scale(1);"}, {"a<b"}},
        {"text both sides aligns right", Text(u"x"), bothSides, {"text-align: right;"}, {"text-align: left"}},
        {"missing reference", Text(u"image:gone.png"), none,
         {Quarn::DBResource::GetResourceString(129, 1213).ToUTF8() + "gone.png", "vertical-align: middle"}, {}, true},
        {"pdf as its icon", Stored(QuadChar::kType_PDF, {'%', 'P', 'D', 'F'}, "Report.pdf"), none,
         {"<img src=\"file://", "Report.pdf</span>"}, {"data:,file:"}, false, true},
        {"file icon small both sides aligns left", Stored(QuadChar::kType_FILE, {1, 2}, "a\"b.xyz"), small,
         {"<td align=\"left\" valign=\"middle\">", "a&quot;b.xyz</span>"}, {"a\"b"}},
        {"movie", Stored(QuadChar::kType_MP4, {0, 0, 0, 1}, "clip.mp4"), [](F& v) { v.autoStart = true; },
         {"<video id=\"Player\"", " autoplay src=\"file://", "clip.mp4\"></video>"}, {}, false, false, true},
        {"sound file", Stored(QuadChar::kType_MP3, {0xFF, 0xFB}, "song.mp3"), none,
         {"<audio id=\"Player\"", "controls src=\"file://"}, {"autoplay"}, false, false, true},
        {"the object's look: its font, colour and background; a family cannot end the attribute",
         Text(u"x"),
         [](F& v) {
             // Quotes, the semicolon, angle brackets and the hash are dropped from the family and
             // its letters stay, which gives DejaVub; a family with nothing left falls back to
             // sans-serif, as the next case shows. Colour parts are scaled to 255 and rounded:
             // 0.549 gives 139.995, so 140, and 0.678 gives 172.89, so 173. Alpha stays a
             // fraction.
             v.textCss = Page::GetContainerTextCss(14, u"Deja\"Vu;<b>'#", Page::GetCompatibleCSS(0.549, 0.6, 0.678, 1));
             v.backgroundColor = Page::GetCompatibleCSS(1, 0.5, 0, 0.5);
         },
         {"text-align: center; font-size: 14px; font-family: 'DejaVub'; color: rgba(140,153,173,1);\">x</div>",
          "<style>body {background-color:rgba(255,128,0,0.5);}</style>"},
         {"Deja\"", "<b>"}},
        {"a font without a name", Text(u"x"),
         [](F& v) { v.textCss = Page::GetContainerTextCss(9.5, u"\"", Page::GetCompatibleCSS(0, 0, 0, 1)); },
         {"font-size: 9.5px; font-family: 'sans-serif'; color: rgba(0,0,0,1);"}, {}},
        {"picture", Stored(QuadChar::kType_PNG, Png(80, 40), "photo.png"), none,
         {"<img src=\"file://", "width=\"80\" height=\"40\" style=\"position:absolute; top:60px; left:40px;\""}, {}},
    };
    for (const Case& c : cases) {
        F view = Facts();
        // References are looked up from the test's own folder, where no gone.png is ever written,
        // so that case is sure to find nothing.
        view.databaseFolder = UniversalPath::FromPlatform(cache.Base());
        // Runs after the defaults are in place, so a case can override any of them.
        c.adjust(view);
        Page::Attributes attributes;
        const std::string page = Build(view, c.value, &attributes);
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(page.rfind("data:,<html><head>", 0), 0u) << c.what << ": " << page;
        for (const std::string& part : c.has) EXPECT_TRUE(Has(page, part)) << c.what << ": " << part << "\n" << page;
        for (const std::string& part : c.hasNot) EXPECT_FALSE(Has(page, part)) << c.what << ": " << part;
        EXPECT_EQ(attributes.fileNotFound, c.notFound) << c.what;
        EXPECT_EQ(attributes.pdf, c.pdf) << c.what;
        EXPECT_EQ(attributes.interactive, c.interactive) << c.what;
    }
}

// Which file a page uses is told from its name: the stream itself is cached under the container's
// file name, a thumbnail under a name that ends in its size.
TEST(ContainerWebPage, PicturesShowTheirOwnStreamOnlyAtTheirSizeUpright) {
    CacheFolder cache;
    const std::vector<uint8_t> png = Png(80, 40);
    Page::ViewFacts exact = Facts();
    // The picture is 80 by 40, so fitting it into 40 by 40 halves it to 40 by 20, the size
    // expected both in the file name and in the attributes.
    Page::ViewFacts reduced = Facts(40, 40);
    reduced.graphicFormat = 1; // reduce to fit
    const std::string own = Build(exact, Stored(QuadChar::kType_PNG, png, "photo.png"));
    EXPECT_TRUE(Has(own, "/photo.png\"")) << own;
    const std::string thumb = Build(reduced, Stored(QuadChar::kType_PNG, png, "photo.png"));
    EXPECT_TRUE(Has(thumb, "_40x20.png\"")) << thumb;
    EXPECT_TRUE(Has(thumb, "width=\"40\" height=\"20\"")) << thumb;
    // A photo turned by its orientation mark is never shown from its own stream.
    const std::vector<uint8_t> turned = ContainerPictures::MakeJpeg(
        16, 8, ContainerPictures::JpegInks::kRGB, [](int, int) { return std::array<uint8_t, 4>{200, 40, 40, 0}; }, 6);
    DBBinaryData probe;
    probe.AddStream(QuadChar::kType_JPEG, turned);
    // Guards the test itself: if the mark were not read, the checks below would say nothing about
    // turned photos.
    ASSERT_GT(probe.GetOrientation(QuadChar::kType_JPEG), 1);
    // The view takes the size read from the header, so there is no reduction that could explain
    // the use of another file; what remains is the orientation.
    const auto size = Quarn::PictureHeader::ReadDimensions(turned);
    const std::string photo = Build(Facts(size.width, size.height), Stored(QuadChar::kType_JPEG, turned, "t.jpg"));
    EXPECT_FALSE(Has(photo, "/t.jpg\"")) << photo;
    // The source is a JPEG, so a PNG address shows that the picture was rendered anew.
    EXPECT_TRUE(Has(photo, ".png\"")) << photo;
}

// A large picture's thumbnail is made in the background: the page shows the
// deferred icon at once, and built again once the thumbnail is done, the
// thumbnail.
TEST(ContainerWebPage, ALargePictureWaitsBehindTheDeferredIconForItsThumbnail) {
    CacheFolder cache;
    Page::ViewFacts view = Facts(120, 100);
    view.graphicFormat = 1; // reduce to fit
    // Only the deferred icon is supplied; any other name gets an empty buffer.
    view.namedIcon = [](const std::string& name) { return name == "deferred" ? Png(4, 4) : std::vector<uint8_t>(); };
    // 1200 by 1000 fits into 120 by 100 at exactly one tenth, so no rounding enters the size
    // expected at the end.
    const DBData value = Stored(QuadChar::kType_PNG, Png(1200, 1000), "large.png");
    Page::Attributes attributes;
    Page::CacheItem item;
    const std::string waiting = Build(view, value, &attributes, &item);
    EXPECT_TRUE(attributes.thumbnailPending);
    EXPECT_TRUE(Has(waiting, "_deferred.png\"")) << waiting;
    // Asked again while it is being made: still waiting, nothing made twice.
    EXPECT_TRUE(Has(Build(view, value), "_deferred.png\""));
    // The limit turns a thumbnail that never finishes into a failure at the assertion below
    // instead of a test that hangs.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Page::IsThumbnailPending() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(Page::IsThumbnailPending());
    // The item from the waiting build is passed in again on purpose: a page that showed the
    // deferred icon must not be taken as final for the record.
    const std::string shown = Build(view, value, &attributes, &item);
    EXPECT_FALSE(attributes.thumbnailPending);
    EXPECT_TRUE(Has(shown, "_120x100.png\"")) << shown;
    EXPECT_TRUE(Has(shown, "width=\"120\" height=\"100\"")) << shown;
}

TEST(ContainerWebPage, IconsAreSharedAndAnUnchangedRecordLeavesTheCacheAlone) {
    CacheFolder cache;
    const std::string first = Build(Facts(), Stored(QuadChar::kType_FILE, {1}, "one.xyz"));
    const std::string second = Build(Facts(), Stored(QuadChar::kType_FILE, {2, 2}, "two.xyz"));
    // The 10 is the length of the searched text, which moves the position to the first character
    // of the address. On a page without an image the sum would wrap round to 9, so the first page
    // is checked for one before this is used.
    const auto source = [](const std::string& page) {
        const size_t at = page.find("<img src=\"") + 10;
        return page.substr(at, page.find('"', at) - at);
    };
    ASSERT_TRUE(Has(first, "<img src=\"file://")) << first;
    EXPECT_EQ(source(first), source(second)) << "one icon file for one kind of file";
    // The two files differ in name and bytes, so a count of 1 also shows that their own contents
    // were not written to the cache.
    EXPECT_EQ(cache.CountFiles(), 1u);

    Page::CacheItem item;
    const DBData movie = Stored(QuadChar::kType_MP4, {0, 0, 0, 1}, "clip.mp4");
    const std::string built = Build(Facts(), movie, nullptr, &item);
    // With the folder gone, any write by the next build would show up in the count. The same item
    // is handed over, and the page must come from it unchanged.
    std::filesystem::remove_all(cache.Path());
    EXPECT_EQ(Build(Facts(), movie, nullptr, &item), built);
    EXPECT_EQ(cache.CountFiles(), 0u) << "a second build for the record writes nothing";

    // With the page it shows, only the background is renewed; a movie keeps its page whole.
    Page::ViewFacts red = Facts();
    red.backgroundColor = "rgb(255,0,0)";
    const std::string text = Build(Facts(), Text(u"hello"));
    // No item is passed here, only the previous page, so the reuse rests on that text alone.
    const std::string restyled = Build(red, Text(u"hello"), nullptr, nullptr, text);
    EXPECT_TRUE(Has(restyled, "background-color:rgb(255,0,0);")) << restyled;
    // The new colour has 12 characters and the default one 19, so the page must be exactly 7
    // shorter; any other change in length would show.
    EXPECT_EQ(restyled.size(), text.size() + std::string("rgb(255,0,0)").size() -
                                   std::string("rgba(255,255,255,0)").size());
    EXPECT_EQ(Build(red, movie, nullptr, nullptr, built), built);
}

// A local file's address made a path: only local files, decoded, never
// fetched; what is no file, or too large for a container, is refused.
TEST(ContainerWebDrops, LocalFileAddressesAndWhatADropStores) {
    CacheFolder cache;
    const std::string base = cache.Base();
    // The name holds a space and a percent sign, so its address needs both escapes. It must be
    // decoded just once: a second pass would meet the bare percent sign in "a b%.png".
    ContainerPictures::Write(base + "/a b%.png", std::string("png"));
    std::filesystem::create_directories(base + "/folder");
    struct Case {
        std::string address;
        int32_t error;
        std::string path;
    };
    // The scheme is matched without regard to case, localhost counts as this machine, and the part
    // after the hash is dropped. "%2" is an escape cut short, and "%00" would put a null character
    // into the path, where system calls end a name. /dev/zero exists but is no regular file.
    const Case cases[] = {
        {"file://" + base + "/a%20b%25.png", 0, base + "/a b%.png"},
        {"FILE://localhost" + base + "/a%20b%25.png#top", 0, base + "/a b%.png"},
        {"file://otherhost" + base + "/a%20b%25.png", WebContainerDrop::kNotLocalFile, ""},
        {"http://127.0.0.1/a.png", WebContainerDrop::kNotLocalFile, ""},
        {"file://" + base + "/a%2", WebContainerDrop::kNotLocalFile, ""},
        {"file://" + base + "/a%00b.png", WebContainerDrop::kNotLocalFile, ""},
        {"file://" + base + "/folder", WebContainerDrop::kNotLocalFile, ""},
        {"file://" + base + "/gone.png", WebContainerDrop::kNotLocalFile, ""},
        {"file:///dev/zero", WebContainerDrop::kNotLocalFile, ""},
    };
    for (const Case& c : cases) {
        // A new path for each case, so the empty path expected with an error cannot be hidden by
        // an earlier result.
        UniversalPath path;
        EXPECT_EQ(WebContainerDrop::ResolveLocalFile(c.address, path).GetError(), c.error) << c.address;
        EXPECT_EQ(path.GetPlatformFormat(), c.path) << c.address;
    }
    // A file beyond what a container holds is refused with its own error.
    const std::string large = base + "/large.bin";
    // The file has to exist before it can be resized; it then ends up one byte over the limit.
    ContainerPictures::Write(large, std::string("x"));
    // Sparse: no disk is taken by its size.
    std::filesystem::resize_file(large, WebContainerDrop::kMaxFileBytes + 1);
    UniversalPath path;
    EXPECT_EQ(WebContainerDrop::ResolveLocalFile("file://" + large, path).GetError(), WebContainerDrop::kFileTooLarge);

    // The cache's own files (the container's content dragged back) and folders store nothing.
    Page::ViewFacts view;
    view.namedIcon = [](const std::string&) { return std::vector<uint8_t>{1, 2, 3}; };
    std::string address;
    ASSERT_FALSE(Page::WriteNamedIconToCache(view, "sound", address).IsError());
    // Takes the first entry of the cache folder, which must not be empty here; the assertion above
    // makes sure that the icon was written.
    const std::string cached = (cache.Path() / std::filesystem::directory_iterator(cache.Path())->path().filename()).string();
    EXPECT_FALSE(WebContainerDrop::IsStorableDrop(unistring::FromUTF8(cached)));
    EXPECT_FALSE(WebContainerDrop::IsStorableDrop(unistring::FromUTF8(base + "/folder")));
    // A drop is given as a plain path, not an address, so the space and the percent sign stand
    // unescaped.
    EXPECT_TRUE(WebContainerDrop::IsStorableDrop(unistring::FromUTF8(base + "/a b%.png")));
}
