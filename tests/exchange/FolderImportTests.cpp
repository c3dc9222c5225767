// A folder's files imported as records, one a file: which files are taken,
// what each record holds, and what the user is told of the files left out.
#include "exchange/import/OVImportBatch.h"
#include "exchange/import/OVImportManagerUI.h"

#include "FreshFile.h"
#include "main/EnglishModule.h"

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"
#include "testing/TemporaryFolder.h"
#include "viewkit/IImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace Quarn;
using Dialog = CBatchFileImportOptionsDialog;

// A picture of two by two pixels.
const std::string kPng(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x02\x00\x00"
    "\x00\xFD\xD4\x9A\x73\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9C\x63\xF8\xCF\xC0\xC0\x00\xC2\x20\xEA\x3F\x00\x18\xF5"
    "\x03\xFD\xDF\x4C\xB1\xEE\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
    74);

class FolderImport : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::ScriptedUser::Reset();
        UseEnglishModule();
        // The folder: a picture, a PDF named in capitals, a text, a ".pic"
        // that is no picture, a sound, a file of no kind; below it a picture
        // and a text, a folder further down, and a link back up.
        Write("a.png", kPng);
        Write("b.PDF", "%PDF-1.4\n%%EOF\n");
        Write("c.txt", "Notes\nof the day");
        Write("d.pic", "not a picture");
        Write("e.wav", "RIFF....WAVE");
        Write("f.xyz", "nothing");
        std::filesystem::create_directories(folder.Append("inner/deeper"));
        Write("inner/g.png", kPng);
        Write("inner/h.txt", "Inside");
        Write("inner/deeper/i.txt", "Deepest");
        std::filesystem::create_directory_symlink(folder.GetPath(), folder.Append("inner/back"));
    }
    void TearDown() override {
        Testing::ScriptedUser::Reset();
        ResourceModule::SetCurrent(nullptr);
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder.Append(name), std::ios::binary) << bytes;
    }
    // The options as the user leaves them, then OK.
    static void Answer(bool enclosed, bool pictures, bool reference) {
        Testing::ScriptedUser::Queue(Testing::Answer::Button(1)
                                         .SetItem(Dialog::kEnclosedFolders, int64_t(enclosed))
                                         .SetItem(Dialog::kPicturesRadio, int64_t(pictures))
                                         .SetItem(Dialog::kTextRadio, int64_t(!pictures))
                                         .SetItem(Dialog::kByReference, int64_t(reference)));
    }
    UniversalPath Folder() const { return UniversalPath::FromPlatform(folder.GetPath()); }

    Testing::TemporaryFolder folder;
};

TEST_F(FolderImport, TheFilesTakenAreThoseOfTheKindChosenAsDeepAsAsked) {
    using K = OVImportBatch::FileKind;
    const struct {
        bool enclosed, pictures;
        std::vector<unistring> names;
        std::vector<K> kinds;
        int64_t refused;
    } cases[] = {
        // ".PDF" is a PDF in any case; the ".pic" and the unknown file are refused.
        {false, true, {u"a.png", u"b.PDF", u"e.wav"}, {K::kPicture, K::kPDF, K::kMovie}, 3},
        // The link back up is not walked again.
        {true, true, {u"a.png", u"b.PDF", u"e.wav", u"g.png"}, {K::kPicture, K::kPDF, K::kMovie, K::kPicture}, 5},
        {false, false, {u"c.txt"}, {K::kText}, 5},
        {true, false, {u"c.txt", u"i.txt", u"h.txt"}, {K::kText, K::kText, K::kText}, 6},
    };
    for (const auto& c : cases) {
        Answer(c.enclosed, c.pictures, false);
        OVImportBatch batch(OVBatchFileProfile(), true, nullptr);
        ASSERT_FALSE(batch.OpenTranslator(Folder()).IsError()) << c.enclosed << c.pictures;
        std::vector<unistring> names;
        for (const UniversalPath& path : batch.GetTakenFiles())
            names.push_back(path.GetName());
        EXPECT_EQ(names, c.names) << c.enclosed << c.pictures;
        EXPECT_EQ(batch.GetKinds(), c.kinds) << c.enclosed << c.pictures;
        EXPECT_EQ(batch.GetRefusedCount(), c.refused) << c.enclosed << c.pictures;
        // Pictures have a thumbnail column besides.
        EXPECT_EQ(batch.GetColumnCount(), c.pictures ? 4 : 3);
        EXPECT_EQ(batch.GetHeaderNames().front(), c.pictures ? u"Picture" : u"Text");
    }
}

TEST_F(FolderImport, AFolderWithoutAFileOfTheKindOrACancelImportsNothing) {
    std::filesystem::create_directory(folder.Append("empty"));
    std::ofstream(folder.Append("empty/only.xyz")) << "x";
    const UniversalPath empty = UniversalPath::FromPlatform(folder.Append("empty"));
    Answer(false, true, false);
    OVImportBatch batch(OVBatchFileProfile(), true, nullptr);
    EXPECT_EQ(batch.OpenTranslator(empty).GetError(), OVImportBatch::kNoFileTaken);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    OVImportBatch cancelled(OVBatchFileProfile(), true, nullptr);
    EXPECT_EQ(cancelled.OpenTranslator(Folder()).GetError(), DBError::kUserCancel);
    EXPECT_TRUE(cancelled.GetTakenFiles().empty());
    // Without asking, a folder that is not there is a missing file.
    OVImportBatch quiet(OVBatchFileProfile(), false, nullptr);
    EXPECT_EQ(quiet.OpenTranslator(UniversalPath::FromPlatform(folder.Append("gone"))).GetError(),
              DBError::kFileNotFound);
}

TEST_F(FolderImport, ARecordHoldsTheFilesContentsNameAndPath) {
    Answer(false, true, false);
    OVImportBatch batch(OVBatchFileProfile(), true, nullptr);
    ASSERT_FALSE(batch.OpenTranslator(Folder()).IsError());
    ASSERT_FALSE(batch.RestartFile(true).IsError());
    // While the mapping dialog is up the contents are named, not read.
    batch.SetMappingDialogUp(true);
    DelimitedRow row;
    ASSERT_EQ(batch.GetNextRecord(row), OVImportTranslator::Next::kRecord);
    EXPECT_EQ(row.values[0].front(), u"(the file's picture, PDF, movie or sound)");
    EXPECT_EQ(row.values[1].front(), u"a.png");
    EXPECT_EQ(row.values[3].front(), u"(a small picture of the file)");
    EXPECT_TRUE(row.data.empty());
    batch.SetMappingDialogUp(false);
    ASSERT_FALSE(batch.RestartFile(true).IsError());
    ASSERT_EQ(batch.GetNextRecord(row), OVImportTranslator::Next::kRecord);
    const std::string whole = std::filesystem::canonical(folder.Append("a.png")).string();
    EXPECT_EQ(row.values[2].front(), u"file://" + unistring::FromUTF8(whole).substr(1));
    ASSERT_EQ(row.data.size(), 2u);
    EXPECT_EQ(row.data[0].first, 0u);
    EXPECT_EQ(row.data[0].second.GetDataType(), DBData::kTypeContainer);
    EXPECT_FALSE(row.data[0].second.GetContainerBytes().empty());
    // The thumbnail of a picture smaller than its box is the picture's size.
    EXPECT_EQ(row.data[1].first, 3u);
    EXPECT_EQ(row.data[1].second.GetContainerType(), QuadChar::kType_PNG);
    const std::vector<uint8_t>& png = row.data[1].second.GetContainerBytes();
    const IImage::Ptr thumbnail = IImage::CreateFromEncodedRawBits(png.data(), png.size());
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->GetWidth(), 2);
    EXPECT_EQ(thumbnail->GetHeight(), 2);
    EXPECT_EQ(thumbnail->GetPixel(0, 0) & 0xFFFFFF, 0xFF0000u);

    // A text file's text, whatever its byte order; a text longer than a field
    // holds is cut and said to be.
    const struct {
        std::string bytes;
        unistring text;
    } texts[] = {
        {"Plain \xC3\xA9t\xC3\xA9", u"Plain \u00E9t\u00E9"},
        {std::string("\xFF\xFE" "A\0b\0", 6), u"Ab"},
        {std::string("\xFE\xFF\0A\0b", 6), u"Ab"},
    };
    for (const auto& t : texts) {
        Write("t.txt", t.bytes);
        unistring text;
        int64_t cut = -1;
        ASSERT_FALSE(OVImportBatch::ReadTextFile(UniversalPath::FromPlatform(folder.Append("t.txt")), text, cut)
                         .IsError());
        EXPECT_EQ(text, t.text);
        EXPECT_EQ(cut, 0);
    }
}

// Through the import: a new table whose records are the folder's files, the
// pictures kept in a container field; the files left out are told after.
TEST_F(FolderImport, TheImportMakesARecordForEachFile) {
    // The database lies elsewhere: it is no file of the folder.
    Testing::TemporaryFolder elsewhere;
    OVSession session;
    DBError error;
    auto* file = CreateFreshFile(session, elsewhere.Append("Fresh.ovp12"));
    ASSERT_NE(file, nullptr);
    OVWindowModel* window = session.OpenWindow(*file, true, false);
    ASSERT_NE(window, nullptr);
    for (const bool reference : {false, true}) {
        Testing::ScriptedUser::Reset();
        Answer(false, true, reference);
        OVImportManagerUI importer(*window);
        ASSERT_FALSE(importer.SetupImport(Folder(), true, false).IsError());
        ASSERT_FALSE(importer.PerformImport(OVTranslationData::FTBatchFile).IsError());
        const KTSerialKey<9> made = importer.GetOptions().GetTableAliasKey();
        const KTSerialKey<9> table = file->GetTableAliasCatalog().GetBaseTableKey(made);
        DBFieldCatalog* fields = file->GetFieldCatalog(table);
        ASSERT_NE(fields, nullptr);
        const std::vector<KTSerialKey<9>> order = fields->GetOrder(KList);
        ASSERT_EQ(order.size(), 4u);
        RefCountedObjPtr<DBRowSet> all;
        ASSERT_FALSE(file->FindAll(made, all).IsError());
        ASSERT_EQ(all->GetRowCount(), 3u) << reference;
        std::vector<unistring> names;
        for (uint64_t offset = 1; offset <= all->GetRowCount(); ++offset) {
            DBRecord record(*file, table, all->GetRowKey(offset));
            DBData content, name, thumbnail;
            ASSERT_FALSE(record.GetFieldData(order[0], content).IsError());
            ASSERT_FALSE(record.GetFieldData(order[1], name).IsError());
            ASSERT_FALSE(record.GetFieldData(order[3], thumbnail).IsError());
            names.push_back(name.GetAsText());
            // A sound has no thumbnail; the picture has one.
            if (name.GetAsText() == u"e.wav") {
                EXPECT_TRUE(thumbnail.IsEmpty());
            }
            if (name.GetAsText() == u"a.png") {
                EXPECT_FALSE(thumbnail.IsEmpty());
            }
            EXPECT_FALSE(content.IsEmpty()) << reference;
            // By reference the field names the file; else it holds its bytes.
            const std::string file = name.GetAsText().ToUTF8();
            if (reference) {
                EXPECT_NE(content.GetAsText().find(name.GetAsText()), unistring::npos) << file;
                continue;
            }
            EXPECT_EQ(content.GetDataType(), DBData::kTypeContainer) << file;
            const std::vector<uint8_t>& bytes = content.GetContainerBytes();
            const std::string held(bytes.begin(), bytes.end());
            std::ifstream in(folder.Append(file), std::ios::binary);
            const std::string own((std::istreambuf_iterator<char>(in)), {});
            EXPECT_NE(held.find(own), std::string::npos) << file;
        }
        EXPECT_EQ(names, (std::vector<unistring>{u"a.png", u"b.PDF", u"e.wav"}));
        // The three files left out are told, with the folder's name.
        bool told = false;
        for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
            told = told || (entry.shown.kind == Testing::ShownKind::kAlert &&
                            entry.shown.text.find(u"3 files in the folder") != unistring::npos);
        EXPECT_TRUE(told) << reference;
    }
    (void)session.CloseFileUser(error, file);
}

} // namespace
