// The container accessor on the running program's window: what a value
// holds, paste and drop by the rules of what the source offers, copy and
// paste between containers, and references to files.

#include "ContainerPictures.h"
#include "basekit/StreamTypes.h"
#include "EntryFixture.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFile.h"
#include "docwindow/OVDocWindow.h"
#include "headless/ScriptedUser.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XDrag.h"
#include "platkit/XScrap.h"
#include "platkit/XSound.h"
#include "testing/TemporaryFolder.h"
#include "viewkit/XWinMetafileRecorder.h"
#include "web/ContainerDataAccessor.h"
#include "web/ContainerFileLoading.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <tuple>

namespace StreamTypes = Quarn::StreamTypes;

using Quarn::DBBinaryData;
using Quarn::DBData;
using Quarn::QuadChar;
using Quarn::unistring;
using Quarn::UniversalPath;
using Accessor = ContainerDataAccessor;
namespace Loading = ContainerFileLoading;
namespace Pictures = ContainerPictures;

namespace {

// Gives the type codes of a value's streams in stored order. A value that holds text gives an
// empty list, which is why the text cases in the tables below expect no streams.
std::vector<QuadChar> Types(const DBData& value) {
    std::vector<QuadChar> types;
    const DBBinaryData streams = DBBinaryData::FromValue(value);
    for (const DBBinaryData::Stream& stream : streams.GetStreams()) types.push_back(stream.type);
    return types;
}

// Copies the code units as they lie in memory. The vector starts zeroed, so the NUL is simply the
// last two bytes left untouched: u"ab" gives 6 bytes with it and 4 without.
std::vector<uint8_t> UTF16(std::u16string_view text, bool nul = true) {
    std::vector<uint8_t> bytes((text.size() + (nul ? 1 : 0)) * 2, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    return bytes;
}

/// A DROPFILES block naming one path, wide or 8-bit.
std::vector<uint8_t> DropFiles(const std::string& path, bool wide) {
    // The header of a DROPFILES block is 20 bytes long. Byte 0 holds the offset at which the names
    // begin, here right behind the header, and byte 16 says whether they are wide.
    std::vector<uint8_t> block(20, 0);
    block[0] = 20;
    block[16] = wide ? 1 : 0;
    if (wide) {
        const std::vector<uint8_t> units = UTF16(unistring::FromUTF8(path));
        block.insert(block.end(), units.begin(), units.end());
        // The name list ends with an empty name. UTF16 already closed the path with a NUL, so one
        // more wide NUL is enough here, while the 8-bit branch has to add both of its NULs itself.
        block.insert(block.end(), {0, 0});
    } else {
        block.insert(block.end(), path.begin(), path.end());
        block.insert(block.end(), {0, 0});
    }
    return block;
}

// A value that already holds one PNG stream. The tests paste and drop onto it so that the outcome
// shows: a refusal leaves exactly that PNG, and a success replaces it.
DBData Picture() {
    DBData value;
    value.SetAsContainer(QuadChar::kType_PNG, Pictures::Square(0xFF00AA00u)->EncodePNG());
    return value;
}

// Fixture that runs the program with a solution open, so that the accessor has a real window to
// work with. The clipboard and the shared cache path are reached through static calls and outlive
// a single test, so the fixture resets both.
class ContainerAccessorTest : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        // Flavors left by an earlier test in the same process would otherwise take part in a
        // paste.
        XScrap::ClearScrap();
    }
    void TearDown() override {
        // Some tests point the cache path at a temporary folder. It is cleared here so that the
        // setting does not reach the next test, where it would decide which files are refused.
        DBBinaryData::SetSharedCachePath({});
        EntryFixture::TearDown();
    }
    /// Drops the DROPFILES block on a value that holds a picture.
    Quarn::DBError Drop(const std::vector<uint8_t>& block, DBData& value, Quarn::OVWindowModel* window = nullptr) {
        XDragRef* drag = nullptr;
        // The checks in this helper are EXPECT, not ASSERT, because a fatal assertion can't be
        // used in a function that returns a value.
        EXPECT_EQ(XDrag::NewDrag(nullptr, &drag), 0);
        EXPECT_EQ(XDrag::AddDragItemFlavor(drag, 1, QuadChar::kType_HDrop.GetValue(), block.data(),
                                           int32_t(block.size()), 0),
                  0);
        // The null last argument means that no field definition is checked. The result is kept in
        // a local so that the drag can be disposed of before returning, whether or not the drop
        // was refused.
        const Quarn::DBError error =
            Accessor(value, nullptr).InsertFromDrop(window ? *window : *Window(), drag, nullptr);
        XDrag::DisposeDrag(drag);
        return error;
    }
    // Writes the bytes under the test's own folder and returns the full path, ready to be put in a
    // drop block or turned into a UniversalPath.
    std::string Place(const std::string& name, const std::vector<uint8_t>& bytes) const {
        Pictures::Write(mFiles.Append(name), bytes);
        return mFiles.Append(name);
    }

    // Holds the files a test drops or inserts. The paste test makes this same folder the shared
    // cache, while the drop test uses a second folder for that, so that files placed here stay
    // acceptable.
    Testing::TemporaryFolder mFiles;
};

} // namespace

// Storage and content are judged separately. Streams make a value embedded, and a line with a
// known prefix makes text a reference. The content kind isn't simply that of the first stream: a
// PNG followed by a PDF counts as a document, and a PNG behind a compressed stream counts as a
// file.
TEST_F(ContainerAccessorTest, WhatAValueHoldsIsReadFromItsStreamsOrItsText) {
    // A case sets either streams or text. With neither, the value is never touched and must read
    // as empty.
    struct Case {
        const char* name;
        std::vector<QuadChar> streams;
        const char16_t* text;
        int32_t storage;
        int32_t content;
    };
    // One unknown stream alone counts as a file, but two unknown streams count as nothing. For
    // references, lines without a known prefix are passed over and the prefix matches in any case,
    // so "no colon" followed by "FILE:notes.txt" is still a file reference.
    const Case cases[] = {
        {"empty", {}, nullptr, Accessor::kStorageEmpty, Accessor::kContentNone},
        {"png", {QuadChar::kType_PNG}, nullptr, Accessor::kStorageEmbedded, Accessor::kContentPicture},
        {"picture then pdf", {QuadChar::kType_PNG, QuadChar::kType_PDF}, nullptr, Accessor::kStorageEmbedded,
         Accessor::kContentDocument},
        {"compressed file", {QuadChar::kType_ZLIB, QuadChar::kType_PNG}, nullptr, Accessor::kStorageEmbedded,
         Accessor::kContentFile},
        {"sound", {QuadChar::kType_snd}, nullptr, Accessor::kStorageEmbedded, Accessor::kContentSound},
        {"unknown alone", {QuadChar("XYZW")}, nullptr, Accessor::kStorageEmbedded, Accessor::kContentFile},
        {"unknown two", {QuadChar("XYZW"), QuadChar("XYZV")}, nullptr, Accessor::kStorageEmbedded,
         Accessor::kContentNone},
        {"plain text", {}, u"just words", Accessor::kStorageText, Accessor::kContentNone},
        {"picture reference", {}, u"size:4,3\rimage:a.png\rimagelinux:/a.png", Accessor::kStorageReference,
         Accessor::kContentPicture},
        {"file reference any case", {}, u"no colon\rFILE:notes.txt", Accessor::kStorageReference,
         Accessor::kContentFile},
        {"movie reference", {}, u"movie:a.mov", Accessor::kStorageReference, Accessor::kContentMedia},
        // A remote container read first makes the whole text plain.
        {"remote first", {}, u"remote:abc\rfile:notes.txt", Accessor::kStorageText, Accessor::kContentNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBData value;
        if (c.text) {
            ASSERT_FALSE(value.SetAsText(c.text).IsError());
        }
        DBBinaryData streams;
        // A single byte is no valid picture, document or sound, so the expected kinds can come
        // only from the type codes and not from decoding the data.
        for (QuadChar type : c.streams) streams.AddStream(type, {1});
        if (!c.streams.empty()) streams.StoreInto(value);
        const Accessor accessor(value, nullptr);
        EXPECT_EQ(accessor.GetStorageKind(), c.storage);
        EXPECT_EQ(accessor.GetContentKind(), c.content);
    }
}

// Takes a picture, a reference and a sound through the clipboard in turn. The clipboard carries
// more than the value does, and these extras must not turn into streams when the value is pasted
// back.
TEST_F(ContainerAccessorTest, CopyThenPasteKeepsEveryStreamInOrderWithoutTheAddedBitmap) {
    DBBinaryData loaded;
    ASSERT_FALSE(Loading::LoadContainerFileData(loaded,
                                                UniversalPath::FromPlatform(Pictures::SamplePath("portrait.tif")),
                                                Loading::kInsertPicture, false, false, nullptr)
                     .IsError());
    DBData original;
    loaded.StoreInto(original);
    // Loading the TIFF adds a JPEG beside it, so there are two streams whose order the round trip
    // has to keep.
    ASSERT_EQ(Types(original), (std::vector<QuadChar>{StreamTypes::kType_TIFF, QuadChar::kType_JPEG}));
    ASSERT_FALSE(Accessor(original, nullptr).CopyToClipboard().IsError());
    // Each stream under its code, the list of codes, and a bitmap of the picture.
    EXPECT_EQ(XScrap::GetScrapTypes(), (std::vector<QuadChar>{StreamTypes::kType_TIFF, QuadChar::kType_JPEG,
                                                               QuadChar::kType_LIST, QuadChar::kType_DIB}));
    std::vector<uint8_t> dib;
    ASSERT_TRUE(XScrap::GetScrap(QuadChar::kType_DIB, dib));
    // A DIB on the clipboard lacks the file header that a decoder needs, so it is wrapped as a
    // bitmap file first. The width of 48 is that of the sample picture itself.
    const IImage::Ptr thumbnail = PictureCodecs::Decode(PictureCodecs::MakeBitmapFileFromDIB(dib));
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->GetWidth(), 48);

    DBData pasted = Picture();
    Accessor accessor(pasted, nullptr);
    ASSERT_FALSE(accessor.PasteFromClipboard(*Window(), nullptr).IsError());
    // Compares types, bytes and order at once. Neither the list of codes nor the bitmap may
    // appear, and the PNG the value held before must be gone.
    EXPECT_EQ(DBBinaryData::FromValue(pasted).GetStreams(), loaded.GetStreams());
    EXPECT_EQ(accessor.GetContentKind(), Accessor::kContentPicture);

    // A reference goes as its text in UTF-16 with a NUL, and comes back in browse mode as a reference.
    DBData reference;
    ASSERT_FALSE(reference.SetAsText(u"file:notes.txt").IsError());
    ASSERT_FALSE(Accessor(reference, nullptr).CopyToClipboard().IsError());
    std::vector<uint8_t> path;
    ASSERT_TRUE(XScrap::GetScrap(QuadChar::kType_FPth, path));
    EXPECT_EQ(path, UTF16(u"file:notes.txt"));
    DBData back = Picture();
    Accessor into(back, nullptr);
    ASSERT_FALSE(into.PasteFromClipboard(*Window(), nullptr).IsError());
    EXPECT_EQ(back.GetAsText(), u"file:notes.txt");

    // A sound goes as its stream and as a WAVE file of its samples; one
    // that does not convert goes without the WAVE.
    const std::vector<uint8_t> sound{0, 2, 0, 0, 0, 1, 0x80, 81, 0, 0, 0, 0, 0, 14, // one buffer command, header at 14
                                     0, 0, 0, 0, 0, 0, 0, 4, 0x2B, 0x11, 0, 0,          // 4 samples at 11025 Hz
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 60, 0x80, 0x90, 0x70, 0x80};
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "cut short");
        DBBinaryData streams;
        // Without its last byte the sound has three of the four samples its header counts, so it
        // can't be converted to a WAVE, yet the copy itself still succeeds.
        streams.AddStream(QuadChar::kType_snd, whole ? sound : std::vector<uint8_t>(sound.begin(), sound.end() - 1));
        DBData value;
        streams.StoreInto(value);
        ASSERT_FALSE(Accessor(value, nullptr).CopyToClipboard().IsError());
        EXPECT_TRUE(XScrap::TestScrap(QuadChar::kType_snd));
        std::vector<uint8_t> wave;
        // The whole sound runs first and leaves a WAVE on the clipboard. Finding none in the
        // second round therefore also shows that a copy clears what was there before.
        EXPECT_EQ(XScrap::GetScrap(QuadChar::kType_WAVE, wave), whole);
        if (whole) {
            EXPECT_EQ(wave, XSound::SndToWave(sound.data(), sound.size()));
        }
    }
}

// The rules are tried in a fixed order that doesn't depend on the order of the flavors. Some
// failures end the paste with an error, others let a later rule have its turn.
TEST_F(ContainerAccessorTest, PasteTakesTheFirstRuleTheClipboardMeetsAndARefusalKeepsTheValue) {
    const std::vector<uint8_t> dib = [] {
        // A clipboard DIB is a bitmap file without its 14-byte file header, so those bytes are cut
        // off the front.
        const std::vector<uint8_t> file = PictureCodecs::EncodeBMP(*Pictures::Square());
        return std::vector<uint8_t>(file.begin() + 14, file.end());
    }();
    XWinMetafileRecorder page(30, 20);
    page.SetFillColor({0, 0, 1, 1});
    page.FillRect({0, 0, 30, 20});
    // The test's folder becomes the cache. Nothing is written to cached.png: the text is refused
    // for the path it names, not for a file found there.
    DBBinaryData::SetSharedCachePath(UniversalPath::FromPlatform(mFiles.GetPath()));
    const std::string cached = mFiles.Append("cached.png");

    struct Flavor {
        QuadChar type;
        std::vector<uint8_t> bytes;
    };
    // The state expected after the paste. Cases with an error list the PNG, because the value must
    // still be the one from Picture; a null text is not compared.
    struct Case {
        const char* name;
        std::vector<Flavor> flavors;
        int32_t error;
        std::vector<QuadChar> streams;
        const char16_t* text;
        int32_t storage;
    };
    // Damage is not treated alike: a damaged metafile stops the paste with 734 and keeps the
    // value, while a damaged DIB gives way to the text beside it. The furl case reports no error
    // although the value ends up empty, so a zero error alone doesn't mean that something was
    // inserted.
    const Case cases[] = {
        // In browse mode a file path wins over the picture beside it.
        {"path and dib", {{QuadChar::kType_DIB, dib}, {QuadChar::kType_FPth, UTF16(u"file:notes.txt")}}, 0, {},
         u"file:notes.txt", Accessor::kStorageReference},
        // A movie is refused even beside a picture, and the value stays.
        {"movie and dib", {{QuadChar::kType_DIB, dib}, {StreamTypes::kType_moov, {1, 2}}}, 408, {QuadChar::kType_PNG},
         nullptr, Accessor::kStorageEmbedded},
        {"dib", {{QuadChar::kType_DIB, dib}}, 0, {StreamTypes::kType_BMP, QuadChar::kType_JPEG}, nullptr,
         Accessor::kStorageEmbedded},
        {"metafile", {{QuadChar::kType_META, page.GetBytes()}}, 0, {QuadChar::kType_META, QuadChar::kType_JPEG},
         nullptr, Accessor::kStorageEmbedded},
        {"damaged metafile", {{QuadChar::kType_META, {'O', 'V', 'M', 'F', 0}}}, 734, {QuadChar::kType_PNG}, nullptr,
         Accessor::kStorageEmbedded},
        {"damaged dib", {{QuadChar::kType_DIB, {40, 0, 0}}, {QuadChar::kType_WTXT, UTF16(u"words", false)}}, 0, {},
         u"words", Accessor::kStorageText},
        {"text", {{QuadChar::kType_WTXT, UTF16(u"words", false)}}, 0, {}, u"words", Accessor::kStorageText},
        // Unicode text is read as the clipboard's text; a path of the cache is refused.
        {"cache path",
         {{QuadChar::kType_utxt, UTF16(unistring::FromUTF8(cached))},
          {QuadChar::kType_WTXT, UTF16(unistring::FromUTF8(cached), false)}},
         408, {QuadChar::kType_PNG}, nullptr, Accessor::kStorageEmbedded},
        {"unicode text", {{QuadChar::kType_utxt, UTF16(u"ada")}, {QuadChar::kType_WTXT, UTF16(u"ada", false)}}, 0, {},
         u"ada", Accessor::kStorageText},
        {"furl", {{QuadChar::kType_furl, {1}}}, 0, {}, nullptr, Accessor::kStorageEmpty},
        {"nothing usable", {{QuadChar("ABCD"), {1}}}, 408, {QuadChar::kType_PNG}, nullptr,
         Accessor::kStorageEmbedded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XScrap::ClearScrap();
        // Flavors go on in table order. In the first case the DIB is put before the path and the
        // path still wins.
        for (const Flavor& f : c.flavors) XScrap::PutScrap(f.type, f.bytes);
        DBData value = Picture();
        const DBData before = value;
        Accessor accessor(value, nullptr);
        EXPECT_EQ(accessor.PasteFromClipboard(*Window(), nullptr).GetError(), c.error);
        EXPECT_EQ(Types(value), c.streams);
        if (c.text) {
            EXPECT_EQ(value.GetAsText(), c.text);
        }
        if (c.error != 0) {
            // The type list would miss changed bytes, so a refusal is checked against a full copy
            // taken before the paste.
            EXPECT_EQ(value, before);
        }
        // A new accessor reads the kind from the value itself, not from anything the pasting
        // accessor might remember.
        EXPECT_EQ(Accessor(value, nullptr).GetStorageKind(), c.storage);
    }
}

TEST_F(ContainerAccessorTest, DroppedFilesAreStoredByTheirKindAndCacheFilesRefused) {
    const std::string notes = Place("notes.txt", std::vector<uint8_t>(300, 'n'));
    const std::string broken = Place("broken.png", std::vector<uint8_t>(300, 'x'));
    const std::string tiff = Place("portrait.tif", Pictures::Read(Pictures::SamplePath("portrait.tif")));
    // A folder apart from mFiles, so that the refusal hits cached.txt and not the files dropped
    // from the test's own folder.
    Testing::TemporaryFolder cache;
    DBBinaryData::SetSharedCachePath(UniversalPath::FromPlatform(cache.GetPath()));
    Pictures::Write(cache.Append("cached.txt"), std::string("cached"));

    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        int32_t error;
        std::vector<QuadChar> streams;
        bool alert;
    };
    std::vector<uint8_t> offsetBeyond = DropFiles(notes, true);
    // Moves the start of the names from byte 20 to byte 240. A wide block for a path of n
    // characters is 24 + 2n bytes long, so this lies outside it for paths of up to 108 characters.
    offsetBeyond[0] = 0xF0;
    std::vector<uint8_t> unterminated = DropFiles(notes, false);
    // Removes both closing NULs of the 8-bit block, so the name runs to the very end of the data
    // with nothing to stop it.
    unterminated.resize(unterminated.size() - 2);
    // Failed drops keep the PNG, but a block that names no file gives no error and leaves the
    // value without streams. The undecodable picture isn't an error either: it is stored as a
    // file, and the user sees an alert.
    const Case cases[] = {
        {"text file", DropFiles(notes, true), 0, {QuadChar::kType_FILE}, false},
        {"8-bit path", DropFiles(tiff, false), 0, {StreamTypes::kType_TIFF, QuadChar::kType_JPEG}, false},
        // A picture that does not decode is reported and stored as a file.
        {"undecodable picture", DropFiles(broken, true), 0, {QuadChar::kType_FILE}, true},
        {"cache file", DropFiles(cache.Append("cached.txt"), true), 819, {QuadChar::kType_PNG}, false},
        // The cache folder itself is no file of it: it fails as a folder.
        {"cache folder", DropFiles(cache.GetPath(), true), 732, {QuadChar::kType_PNG}, false},
        {"missing file", DropFiles(mFiles.Append("gone.txt"), true), 10, {QuadChar::kType_PNG}, false},
        // Offsets and names that leave the block name no file.
        {"offset beyond", offsetBeyond, 0, {}, false},
        {"unterminated", unterminated, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The transcript keeps growing across the cases, so each one counts from the length it had
        // before its own drop.
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        DBData value = Picture();
        EXPECT_EQ(Drop(c.block, value).GetError(), c.error);
        EXPECT_EQ(Types(value), c.streams);
        const std::vector<Testing::TranscriptEntry>& transcript = Testing::ScriptedUser::GetTranscript();
        ASSERT_EQ(transcript.size(), shown + (c.alert ? 1 : 0));
        if (c.alert) {
            EXPECT_EQ(transcript.back().shown.kind, Testing::ShownKind::kAlert);
            EXPECT_NE(transcript.back().shown.text.find(u"It was inserted as a file."), unistring::npos)
                << transcript.back().shown.text.ToUTF8();
        }
    }

    // A window whose file is not open has no main file: a drop, even of a
    // cache file, gives no error and inserts nothing.
    Quarn::RefCountedObjPtr<Quarn::DBFile> closed(new Quarn::DBFile);
    Quarn::RefCountedObjPtr<Quarn::KTFile> temp(new Quarn::KTFile);
    // The user and the window model are built on the objects declared before them. Locals are
    // destroyed in reverse order, so keep these declarations in this sequence.
    Quarn::RefCountedObjPtr<Quarn::OVFileUser> user(
        new Quarn::OVFileUser(Window()->GetFileUser().GetSession(), *closed, *temp));
    ASSERT_EQ(user->GetMainFile(), nullptr);
    Quarn::OVWindowModel fileless(*user, Window()->GetLayoutKey(), nullptr, nullptr, 0x7778);
    // The cache file gave 819 on the program's window. Here it passes without error, like the
    // ordinary file, and in both cases the old picture is gone afterwards.
    for (const std::string& path : {cache.Append("cached.txt"), notes}) {
        DBData value = Picture();
        EXPECT_FALSE(Drop(DropFiles(path, true), value, &fileless).IsError()) << path;
        EXPECT_TRUE(Types(value).empty()) << path;
    }
}

TEST_F(ContainerAccessorTest, AReferenceNamesItsFileRelativeToTheDatabaseAndAbsolutely) {
    const UniversalPath database = Window()->GetFileUser().GetPath();
    const std::filesystem::path folder = std::filesystem::path(database.GetPlatformFormat()).parent_path();
    std::filesystem::create_directories(folder / "photos");
    std::filesystem::copy_file(Pictures::SamplePath("portrait.tif"), folder / "photos/ada.tif");
    const UniversalPath photo = UniversalPath::FromPlatform((folder / "photos/ada.tif").string());

    DBData value = Picture();
    Accessor accessor(value, nullptr);
    ASSERT_FALSE(accessor.InsertFile(Window()->GetFileUser(), photo, Loading::kInsertPicture).IsError());
    // The text has three lines parted by carriage returns: the size, the path relative to the
    // database's folder, and the absolute path under the platform's own prefix.
    EXPECT_EQ(value.GetAsText(), u"size:48,48\rimage:photos/ada.tif\rimagelinux:" +
                                     unistring::FromUTF8(photo.GetPlatformFormat()));
    EXPECT_EQ(accessor.GetStorageKind(), Accessor::kStorageReference);
    EXPECT_EQ(accessor.GetContentKind(), Accessor::kContentPicture);
    // It opens through the shell as the file it names.
    EXPECT_TRUE(accessor.IsOpenableFileReference(*Window()));

    // Errors leave the value: a folder, and a picture that is none.
    const DBData kept = value;
    EXPECT_EQ(accessor.InsertFile(Window()->GetFileUser(), UniversalPath::FromPlatform(folder.string()),
                                  Loading::kInsertFile)
                  .GetError(),
              732);
    const std::string text = Place("notes.txt", std::vector<uint8_t>(10, 'n'));
    EXPECT_EQ(accessor.InsertFile(Window()->GetFileUser(), UniversalPath::FromPlatform(text), Loading::kInsertPicture)
                  .GetError(),
              734);
    EXPECT_EQ(accessor.ReplaceWithFile(UniversalPath::FromPlatform(text), Loading::kInsertPicture, false, nullptr)
                  .GetError(),
              734);
    EXPECT_EQ(value, kept);
    // The same text file that failed with 734 as a picture is accepted as a plain file, so it was
    // the requested kind that made it fail.
    ASSERT_FALSE(accessor.InsertFile(Window()->GetFileUser(), UniversalPath::FromPlatform(text), Loading::kInsertFile)
                     .IsError());
    EXPECT_TRUE(accessor.IsFileReference());

    // On another volume only the file's name stays in the relative line.
    struct stat shm{}, here{};
    // Two paths lie on different volumes when their device numbers differ. Skipping leaves the
    // test body at once, so this part stays last, after the checks that can run on any machine.
    if (stat("/dev/shm", &shm) != 0 || stat(folder.c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second volume to place a file on";
    // The process id keeps test processes running at the same time from sharing one file.
    const std::string elsewhere = "/dev/shm/orvel-container-" + std::to_string(getpid()) + ".txt";
    Pictures::Write(elsewhere, std::string("far"));
    ASSERT_FALSE(accessor.InsertFile(Window()->GetFileUser(), UniversalPath::FromPlatform(elsewhere),
                                     Loading::kInsertFile)
                     .IsError());
    std::filesystem::remove(elsewhere);
    // The relative line shrinks to the bare name and the absolute line keeps the full path. A
    // plain file gets no size line. The file may already be deleted here, since the value holds
    // text and not its contents.
    EXPECT_EQ(value.GetAsText(), u"file:" + UniversalPath::FromPlatform(elsewhere).GetName() + u"\rfilelinux:" +
                                     unistring::FromUTF8(elsewhere));
}

// Checks the validation by itself first, then the same rule through a real drop with the field's
// definition passed along.
TEST_F(ContainerAccessorTest, AFileDroppedOnAFieldIsCheckedAgainstThatFieldsDefinition) {
    const std::string notes = Place("notes.txt", std::vector<uint8_t>(300, 'n'));
    Quarn::DBFileUser& user = Window()->GetFileUser();
    const Quarn::DBFieldSpec photo = Field(u"Photo")->GetFieldSpec();
    const Quarn::DBFieldSpec city = Field(u"City")->GetFieldSpec();
    struct Case {
        const char* name;
        Quarn::DBFieldSpec field;
        std::string path;
        int32_t error;
    };
    // The third case keeps the photo field's table but uses the field key 999, which stands for a
    // field that is gone. The folder case uses the container field, so its error comes from the
    // path and not from the field.
    const Case cases[] = {
        {"a container field takes a file", photo, notes, 0},
        {"a text field refuses it", city, notes, Accessor::kRefused},
        {"a field no longer defined refuses it", Quarn::DBFieldSpec(photo.GetTableAliasKey(), Quarn::KTSerialKey<9>(uint64_t{999})), notes,
         Accessor::kRefused},
        {"a folder is no file", photo, mFiles.GetPath(), DBBinaryData::kPathIsFolder},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Accessor::ValidateContainerFile(user, UniversalPath::FromPlatform(c.path), c.field).GetError(),
                  c.error)
            << c.name;

    // The drop itself: on the text field nothing changes, on the container the file lands.
    for (const auto& [field, error, streams] :
         {std::tuple{city, Accessor::kRefused, std::vector<QuadChar>{QuadChar::kType_PNG}},
          std::tuple{photo, 0, std::vector<QuadChar>{QuadChar::kType_FILE}}}) {
        // The fixture's Drop passes no field definition, so the drag is built by hand here.
        XDragRef* drag = nullptr;
        ASSERT_EQ(XDrag::NewDrag(nullptr, &drag), 0);
        const std::vector<uint8_t> block = DropFiles(notes, true);
        ASSERT_EQ(XDrag::AddDragItemFlavor(drag, 1, QuadChar::kType_HDrop.GetValue(), block.data(),
                                           int32_t(block.size()), 0),
                  0);
        DBData value = Picture();
        EXPECT_EQ(Accessor(value, nullptr).InsertFromDrop(*Window(), drag, &field).GetError(), error);
        EXPECT_EQ(Types(value), streams);
        XDrag::DisposeDrag(drag);
    }
}

// A container's picture placed on a layout as a picture object: only on a
// layout open for editing, only content that has a picture.
TEST_F(ContainerAccessorTest, ContentBecomesAPictureObjectOnAnOpenLayout) {
    Quarn::OVLayout layout(Window()->GetFileUser().GetLayoutCatalog());
    ASSERT_FALSE(layout.Create(u"Pictures").IsError());
    ASSERT_TRUE(layout.IsOpen());
    // Searches the layout's objects anew on each call, so a count always reflects the latest
    // attempt. The pointers belong to the layout and are meant for use on the spot.
    const auto pictures = [&] {
        std::vector<const Quarn::GraphicLayoutObject*> found;
        for (const auto& object : layout.GetObjectStore())
            if (auto* picture = dynamic_cast<const Quarn::GraphicLayoutObject*>(object.get())) found.push_back(picture);
        return found;
    };
    DBData picture = Picture();
    const Quarn::CoordRect bounds{10, 20, 30, 40};
    ASSERT_FALSE(Accessor(picture, nullptr).CreateGraphicObject(22, &layout, bounds).IsError());
    ASSERT_EQ(pictures().size(), 1u);
    EXPECT_EQ(pictures()[0]->GetBounds().x, 10);
    EXPECT_EQ(pictures()[0]->GetBounds().height, 40);
    EXPECT_TRUE(pictures()[0]->HasFlag(0x400000));
    EXPECT_EQ(pictures()[0]->GetPictureType(), QuadChar::kType_PNG);
    // The object carries the very bytes of the value's first stream, so the picture is not encoded
    // again on its way to the layout.
    EXPECT_EQ(pictures()[0]->GetPictureBytes(), DBBinaryData::FromValue(picture).GetStream(0).bytes);

    DBData text;
    ASSERT_FALSE(text.SetAsText(u"no picture").IsError());
    // The layout is open and the bounds are those that worked before; what fails here is the
    // content, which has no picture to take a size from.
    EXPECT_EQ(Accessor(text, nullptr).CreateGraphicObject(22, &layout, bounds).GetError(),
              ContainerDataAccessor::kNoPictureSize);
    // The reverse case: this picture was accepted above, but now there is no layout to place it
    // on, and the error is a different one.
    EXPECT_EQ(Accessor(picture, nullptr).CreateGraphicObject(7, nullptr, bounds).GetError(),
              Quarn::DBError::kInvalidRequest);
    EXPECT_EQ(pictures().size(), 1u) << "nothing else was placed";
}
