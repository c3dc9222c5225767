// Reading a container rather than filling it: the file a reference names, its
// picture size, and writing the content out as Export Field Contents does.
#include "ContainerPictures.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBData.h"
#include "dbcore/DBErrorDetails.h"
#include "testing/TemporaryFolder.h"
#include "web/ContainerDataAccessor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using Quarn::DBData;
using Quarn::unistring;
using Quarn::UniversalPath;

namespace {

std::vector<uint8_t> ReadExported(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces are the end-of-stream iterator. A file that cannot be opened gives an empty
    // vector, not an error.
    return {std::istreambuf_iterator<char>(in), {}};
}

DBData TextValue(const std::u16string& text) {
    DBData value;
    // EXPECT is used because GoogleTest's ASSERT macros return without a value, which a function
    // returning DBData cannot do.
    EXPECT_FALSE(value.SetAsText(unistring(text)).IsError());
    return value;
}

} // namespace

TEST(ContainerExport, WritesTextStoredFilesAndReferencedFiles) {
    Testing::TemporaryFolder folder;
    // Relative references are looked up from this folder: "file:notes.txt" means the notes.txt in
    // it.
    const UniversalPath base = UniversalPath::FromPlatform(folder.GetPath());
    const UniversalPath target = UniversalPath::FromPlatform(folder.Append("out.bin"));

    DBData text = TextValue(u"abc");
    ASSERT_FALSE(ContainerDataAccessor(text, nullptr).ExportToFile(base, target).IsError());
    // Text is written as UTF-16, low byte first, behind the byte order mark FF FE: three
    // characters give 2 + 3 * 2 = 8 bytes.
    EXPECT_EQ(ReadExported(target.GetPlatformFormat()), (std::vector<uint8_t>{0xFF, 0xFE, 'a', 0, 'b', 0, 'c', 0}));

    // A stored file replaces the old export whole.
    const std::vector<uint8_t> stored{'%', 'P', 'D', 'F', 7, 0, 9};
    Quarn::DBBinaryData data;
    data.AddStream(Quarn::QuadChar::kType_FILE, stored);
    // The path only supplies a name and no file is there; later just its last part, report.pdf, is
    // suggested.
    ASSERT_FALSE(data.GenerateFNAM(UniversalPath::FromPlatform("/elsewhere/report.pdf"), u"file").IsError());
    DBData embedded;
    data.StoreInto(embedded);
    ContainerDataAccessor storedAccessor(embedded, nullptr);
    ASSERT_FALSE(storedAccessor.ExportToFile(base, target).IsError());
    EXPECT_EQ(ReadExported(target.GetPlatformFormat()), stored);
    EXPECT_EQ(storedAccessor.GetSuggestedFileName(base).GetName(), unistring(u"report.pdf"));

    // A reference copies its file; a gone one names the path it would have used.
    ContainerPictures::Write(folder.Append("notes.txt"), std::string("plain notes"));
    DBData present = TextValue(u"file:notes.txt");
    ASSERT_FALSE(ContainerDataAccessor(present, nullptr).ExportToFile(base, target).IsError());
    EXPECT_EQ(ReadExported(target.GetPlatformFormat()), ReadExported(folder.Append("notes.txt")));
    DBData gone = TextValue(u"file:gone.txt");
    const Quarn::DBError missing = ContainerDataAccessor(gone, nullptr).ExportToFile(base, target);
    EXPECT_EQ(missing.GetError(), ContainerDataAccessor::kFileMissing);
    const auto detail = Quarn::DBFileError::Retrieve(missing);
    ASSERT_TRUE(detail);
    // The detail carries the full path, resolved against the base folder, and not the bare name in
    // the reference.
    EXPECT_EQ(detail->GetMiscString(), unistring::FromUTF8(folder.Append("gone.txt")));
    EXPECT_EQ(ReadExported(target.GetPlatformFormat()), ReadExported(folder.Append("notes.txt")))
        << "a failed export keeps the old file";
}

TEST(ContainerExport, AFolderAtTheTargetIsRefusedAndKept) {
    Testing::TemporaryFolder folder;
    const std::string target = folder.Append("photo.png");
    // A folder despite its name, with a file inside that would be lost if the export cleared its
    // target first.
    std::filesystem::create_directory(target);
    ContainerPictures::Write(target + "/keep.txt", std::string("mine"));
    Quarn::DBBinaryData data;
    data.AddStream(Quarn::QuadChar::kType_FILE, {1, 2, 3});
    DBData embedded;
    data.StoreInto(embedded);
    DBData text = TextValue(u"abc");
    // Stored bytes and plain text are both tried, so neither kind of content may replace the
    // folder.
    for (DBData* value : {&embedded, &text}) {
        const Quarn::DBError error = ContainerDataAccessor(*value, nullptr)
                                         .ExportToFile(UniversalPath::FromPlatform(folder.GetPath()),
                                                       UniversalPath::FromPlatform(target));
        EXPECT_EQ(error.GetError(), ContainerDataAccessor::kExportNotWritten);
        const auto detail = Quarn::DBFileError::Retrieve(error);
        ASSERT_TRUE(detail);
        // The path reported is the target the caller asked for, not that of some working file.
        EXPECT_EQ(detail->GetMiscString(), unistring::FromUTF8(target));
        EXPECT_EQ(ReadExported(target + "/keep.txt"), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    }
    // Counts the entries directly in the folder: only photo.png may be there, so a failed export
    // leaves no partial file next to it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.GetPath()), {}), 1) << "nothing left beside";
}

TEST(ContainerExport, APictureReferenceWhoseFileIsGoneTakesItsSizeLine) {
    Testing::TemporaryFolder folder;
    const UniversalPath base = UniversalPath::FromPlatform(folder.GetPath());
    ContainerPictures::Write(folder.Append("here.png"), ContainerPictures::Square()->EncodePNG());
    struct Case {
        std::u16string reference;
        int32_t error;
        double width, height;
    };
    // The size line is read without regard to case or to blanks around the numbers. "4 3" lacks
    // its comma, so that line is passed over and 7,8 is used. A negative or far too large number
    // is refused, and the missing picture is then an error as if no size had been given.
    const Case cases[] = {
        {u"size:4,3\rimage:gone.png", 0, 4, 3},
        {u"SIZE: 5 , 6\rimage:gone.png", 0, 5, 6},
        {u"size:4 3\rsize:7,8\rimage:gone.png", 0, 7, 8},
        {u"size:-4,3\rimage:gone.png", ContainerDataAccessor::kReferenceNotResolved, 9, 9},
        {u"size:999999,3\rimage:gone.png", ContainerDataAccessor::kReferenceNotResolved, 9, 9},
        {u"image:gone.png", ContainerDataAccessor::kReferenceNotResolved, 9, 9},
    };
    for (const Case& c : cases) {
        DBData value = TextValue(c.reference);
        // Width and height start at 9, so a 9 afterwards shows that a failed call left the
        // caller's rectangle alone.
        Quarn::CoordRect bounds{Quarn::Coord(1), Quarn::Coord(1), Quarn::Coord(9), Quarn::Coord(9)};
        EXPECT_EQ(ContainerDataAccessor(value, nullptr).GetContentSize(base, bounds).GetError(), c.error)
            << unistring(c.reference).ToUTF8();
        EXPECT_EQ(double(bounds.width), c.width);
        EXPECT_EQ(double(bounds.height), c.height);
    }
    // The size line differs from the picture's own size, so a width of 4 would mean that the line
    // had been preferred to the file.
    DBData here = TextValue(u"size:4,3\rimage:here.png");
    Quarn::CoordRect bounds{};
    ASSERT_FALSE(ContainerDataAccessor(here, nullptr).GetContentSize(base, bounds).IsError());
    EXPECT_GT(double(bounds.width), 0) << "a present file gives its own size";
    EXPECT_NE(double(bounds.width), 4);
}
