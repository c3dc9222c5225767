// Copies of an open file in each kind Save a Copy writes, and damaged files
// recovered: each copy and each recovered file is opened on its own and its
// records, layouts and container fields read; the damaged fixture is a copy of
// the sample with one page of records zeroed and its tail cut off. And the
// sample in the stored form of an older version, converted on opening.
#include "AppFixture.h"
#include "FullDisk.h"

#include "basekit/Task.h"
#include "dbcore/DBContainerStorage.h"
#include "dbcore/DBDamagedFile.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBLogger.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSchema.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "files/FileRecover.h"
#include "files/SaveCopy.h"
#include "files/conversion/LayoutModelConversion.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "platkit/XResource.h"
#include "ui/dialogs/RecoverySummaries.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using Quarn::DBError;
using Quarn::DBField;

// What a file opened on its own shows: whether it opened, its contacts, its
// layouts and the options of its container fields.
struct Contents {
    bool opened{false};
    uint64_t contacts{0};
    uint32_t layouts{0};
    std::vector<uint32_t> containerOptions;
};

Contents Read(const std::string& path) {
    Contents contents;
    Quarn::OVSession session;
    DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
    if (error.IsError()) return contents;
    contents.opened = true;
    auto& file = static_cast<Quarn::OVFileUser&>(*opened);
    Quarn::KTSerialKey<9> contacts;
    Quarn::RefCountedObjPtr<Quarn::DBRowSet> rows;
    if (file.GetTableAliasCatalog().GetKeyByName(u"Contacts", contacts) &&
        !file.FindAll(contacts, rows).IsError())
        contents.contacts = rows->GetRowCount();
    contents.layouts = file.GetLayoutCatalog().GetOrderCount(Quarn::KList);
    for (const auto& table : file.GetTableCatalog().GetOrder(Quarn::KList))
        if (Quarn::DBFieldCatalog* fields = file.GetFieldCatalog(table))
            for (const auto& key : fields->GetOrder(Quarn::KList))
                if (DBField field(*fields, key); field.GetDataType() == DBField::kDataContainer)
                    contents.containerOptions.push_back(field.GetOptions());
    (void)session.CloseFileUser(error, opened.get());
    return contents;
}

// Makes the file's container fields stored outside it, as the field options
// would.
void StoreContainersOutside(Quarn::OVFileUser& file) {
    Quarn::DBSchema schema(*file.GetMainFile());
    ASSERT_FALSE(schema.Begin().IsError());
    for (const auto& table : file.GetTableCatalog().GetOrder(Quarn::KList))
        if (Quarn::DBFieldCatalog* fields = file.GetFieldCatalog(table))
            for (const auto& key : fields->GetOrder(Quarn::KList)) {
                DBField field(*fields, key);
                if (field.GetDataType() != DBField::kDataContainer) continue;
                ASSERT_FALSE(field.Open().IsError());
                ASSERT_FALSE(field.SetOptions(field.GetOptions() | DBField::kOptionStoredExternally |
                                              DBField::kOptionOpenStorage).IsError());
                ASSERT_FALSE(field.Commit().IsError());
            }
    ASSERT_FALSE(schema.Commit().IsError());
}

// The sample damaged: the last page that holds contacts' records zeroed, and
// the file's last page cut in half.
void Damage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ASSERT_GT(bytes.size(), 8192u);
    const size_t page = (static_cast<uint8_t>(bytes[16]) << 8) | static_cast<uint8_t>(bytes[17]);
    ASSERT_EQ(bytes.size() % page, 0u);
    // A record's node: below KRecords (0x7A) and the first table's serial key.
    const std::string recordParent("\x01\x7A\x04\x00\x00\x00\x01\x04", 8);
    size_t zeroed = 0;
    for (size_t at = page; at < bytes.size(); at += page)
        if (std::string_view(bytes).substr(at, page).find(recordParent) != std::string_view::npos) zeroed = at;
    ASSERT_NE(zeroed, 0u) << "no page of records";
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(zeroed),
              bytes.begin() + static_cast<std::ptrdiff_t>(zeroed + page), '\0');
    bytes.resize(bytes.size() - page / 2);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The key tree's rows as SQLite reads them: (parent, key) to the value, its
// type first so that a NULL differs from an empty blob.
using Rows = std::map<std::pair<std::string, std::string>, std::string>;

std::string ColumnString(sqlite3_stmt* stmt, int column) {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    return std::to_string(sqlite3_column_type(stmt, column)) + ":" +
           (data ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                 : std::string());
}

Rows KeyTreeRows(const std::string& path) {
    Rows rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* read = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT parent, key, value FROM kt", -1, &read, nullptr) == SQLITE_OK)
        while (sqlite3_step(read) == SQLITE_ROW)
            rows[{ColumnString(read, 0), ColumnString(read, 1)}] = ColumnString(read, 2);
    sqlite3_finalize(read);
    sqlite3_close(db);
    return rows;
}

// One integer SQLite answers about a file.
int64_t AskFile(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_stmt* ask = nullptr;
    int64_t answer = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &ask, nullptr) == SQLITE_OK &&
        sqlite3_step(ask) == SQLITE_ROW)
        answer = sqlite3_column_int64(ask, 0);
    sqlite3_finalize(ask);
    sqlite3_close(db);
    return answer;
}

// Bytes no page of SQLite's starts with: its first one is no page type.
std::string Garbage(size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = static_cast<char>(state >> 16);
    }
    bytes[0] = '\x6B';
    return bytes;
}

class CopyAndRecover : public AppFixture {
protected:
    /// The file at the path, opened on its own in the session, its container
    /// fields set to store outside it.
    Quarn::OVFileUser* OpenStoringOutside(Quarn::OVSession& session, const std::string& path,
                                          Quarn::RefCountedObjPtr<Quarn::DBFileUser>& opened) {
        DBError error;
        session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
        EXPECT_FALSE(error.IsError()) << error.GetError();
        if (error.IsError()) return nullptr;
        auto* file = static_cast<Quarn::OVFileUser*>(opened.get());
        StoreContainersOutside(*file);
        return file;
    }
};

TEST_F(CopyAndRecover, EachKindOfCopyOpensWithWhatItKeeps) {
    const std::string source = CopyOfSample("Source.ovp12");
    const Contents original = Read(source);
    ASSERT_TRUE(original.opened);
    ASSERT_GT(original.contacts, 0u);
    ASSERT_GT(original.layouts, 0u);
    ASSERT_FALSE(original.containerOptions.empty()) << "the sample has a container field";

    Quarn::OVSession session;
    DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    Quarn::OVFileUser* sourceFile = OpenStoringOutside(session, source, opened);
    ASSERT_NE(sourceFile, nullptr);
    auto& file = *sourceFile;
    const std::string sourceBytes = FileBytes(source);

    struct Case {
        int32_t kind;
        const char* name;
        bool records;
    };
    for (const Case& c : {Case{kCopyAsIs, "As Is.ovp12", true}, Case{kCopyCompacted, "Compacted.ovp12", true},
                          Case{kCopyClone, "Clone.ovp12", false},
                          Case{kCopySelfContained, "Self-contained.ovp12", true}}) {
        SCOPED_TRACE(c.name);
        Quarn::UniversalPath destination = Quarn::UniversalPath::FromPlatform(mFiles.Append(c.name));
        int32_t kind = c.kind;
        ASSERT_FALSE(SaveCopyOfFile(file, destination, kind, kSaveCopyPerform).IsError());
        const Contents copy = Read(destination.GetPlatformFormat());
        ASSERT_TRUE(copy.opened);
        EXPECT_EQ(copy.contacts, c.records ? original.contacts : 0u);
        EXPECT_EQ(copy.layouts, original.layouts);
        ASSERT_EQ(copy.containerOptions.size(), original.containerOptions.size());
        for (const uint32_t options : copy.containerOptions) {
            // Only the self-contained copy embeds them, its transfer done.
            EXPECT_EQ((options & DBField::kOptionStoredExternally) != 0, c.kind != kCopySelfContained);
            EXPECT_EQ(options & DBField::kOptionTransferPending, 0u);
        }
        if (c.kind == kCopyCompacted || c.kind == kCopyClone) {
            EXPECT_LE(fs::file_size(destination.GetPlatformFormat()), sourceBytes.size());
        }
        // Nothing but the copy is left beside it.
        for (const auto& entry : fs::directory_iterator(mFiles.GetPath()))
            EXPECT_EQ(entry.path().filename().string().find(".building"), std::string::npos) << entry.path();
    }

    // Kinds that are not there, and the file itself, write nothing.
    for (const int32_t badKind : {-1, 4}) {
        Quarn::UniversalPath destination = Quarn::UniversalPath::FromPlatform(mFiles.Append("Bad Kind.ovp12"));
        int32_t kind = badKind;
        EXPECT_EQ(SaveCopyOfFile(file, destination, kind, kSaveCopyPerform).GetError(), DBError::kInvalidRequest);
        EXPECT_FALSE(fs::exists(destination.GetPlatformFormat()));
    }
    for (int32_t kind = kCopyAsIs; kind <= kCopySelfContained; ++kind) {
        Quarn::UniversalPath itself = Quarn::UniversalPath::FromPlatform(source);
        EXPECT_EQ(SaveCopyOfFile(file, itself, kind, kSaveCopyPerform).GetError(), DBError::kFileExists) << kind;
    }
    (void)session.CloseFileUser(error, opened.get());
    EXPECT_TRUE(Read(source).opened);
}

// Containers kept outside the file reach every copy with records: a copy
// elsewhere finds them beside it, copied there, and a self-contained copy
// holds them itself, in its own folder or the original's, the original's
// files staying where they are.
TEST_F(CopyAndRecover, ACopyCarriesOrHoldsTheContainersKeptOutside) {
    const std::string source = CopyOfSample("Source.ovp12");
    Quarn::OVSession session;
    DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    Quarn::OVFileUser* sourceFile = OpenStoringOutside(session, source, opened);
    ASSERT_NE(sourceFile, nullptr);
    auto& file = *sourceFile;
    // The first contact's first container field, given a picture that goes out.
    Quarn::KTSerialKey<9> occurrence, table, field;
    ASSERT_TRUE(file.GetTableAliasCatalog().GetKeyByName(u"Contacts", occurrence));
    table = file.GetTableAliasCatalog().GetBaseTableKey(occurrence);
    for (const auto& key : file.GetFieldCatalog(table)->GetOrder(Quarn::KList))
        if (DBField(*file.GetFieldCatalog(table), key).GetDataType() == DBField::kDataContainer) {
            field = key;
            break;
        }
    Quarn::RefCountedObjPtr<Quarn::DBRowSet> rows;
    ASSERT_FALSE(file.FindAll(occurrence, rows).IsError());
    const Quarn::KTSerialKey<9> record = rows->GetRowKey(1);
    Quarn::DBData picture;
    picture.SetAsContainer(Quarn::QuadChar::kType_GIFf, {'G', 'I', 'F', '8', '9', 'a'});
    {
        Quarn::DBRecord row(file, table, record);
        ASSERT_FALSE(row.SetFieldData(field, picture).IsError());
        ASSERT_FALSE(row.Commit().IsError());
    }
    // The one file a record names outside the file.
    std::set<fs::path> named;
    ASSERT_FALSE(Quarn::DBContainerStorage::NamedFiles(*file.GetMainFile(), named).IsError());
    ASSERT_EQ(named.size(), 1u);
    const fs::path original = *named.begin();
    const fs::path sourceFolder = fs::path(source).parent_path();
    const fs::path relative = original.lexically_relative(sourceFolder);
    const auto stored = [&](const std::string& path, bool& reference) {
        Quarn::OVSession reading;
        DBError failed;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> copy;
        reading.OpenFileUser(failed, copy, Quarn::UniversalPath::FromPlatform(path), nullptr, {}, 0);
        Quarn::DBData value;
        EXPECT_TRUE(copy);
        if (!copy) return value;
        EXPECT_FALSE(Quarn::DBRecord(*copy, table, record).GetFieldData(field, value).IsError());
        // The record's own bytes: a reference, or the value itself.
        Quarn::DBData raw;
        std::vector<uint8_t> bytes;
        Quarn::KTPosition records;
        Quarn::KTKey<255> tablePath(Quarn::KRecords);
        tablePath.Append(table);
        reference = records.GetAnchor(*copy->GetMainFile(), tablePath) &&
                    Quarn::DBRecord::ReadStoredValue(records, record, field.GetValue(), 1, bytes) &&
                    !Quarn::DBRecord::DecodeValue(bytes, DBField::kDataContainer, raw).IsError() &&
                    Quarn::DBContainerStorage::IsReference(raw);
        (void)reading.CloseFileUser(failed, copy.get());
        return value;
    };
    struct Case {
        int32_t kind;
        const char* folder;
        bool reference;
    };
    for (const Case& c :
         {Case{kCopyAsIs, "elsewhere", true}, Case{kCopyCompacted, "compacted", true},
          Case{kCopySelfContained, "contained", false}, Case{kCopySelfContained, "", false}}) {
        SCOPED_TRACE(std::to_string(c.kind) + " in '" + c.folder + "'");
        const fs::path folder = *c.folder ? fs::path(mFiles.Append(c.folder)) : sourceFolder;
        fs::create_directories(folder);
        Quarn::UniversalPath destination = Quarn::UniversalPath::FromPlatform(
            (folder / (std::string("Copy ") + std::to_string(c.kind) + ".ovp12")).string());
        int32_t kind = c.kind;
        ASSERT_FALSE(SaveCopyOfFile(file, destination, kind, kSaveCopyPerform).IsError());
        bool reference = false;
        EXPECT_EQ(stored(destination.GetPlatformFormat(), reference), picture);
        EXPECT_EQ(reference, c.reference);
        if (*c.folder) EXPECT_EQ(fs::exists(folder / relative), c.reference);
        // The original's file is still there, and its record reads it.
        EXPECT_TRUE(fs::exists(original));
        Quarn::DBData value;
        EXPECT_FALSE(Quarn::DBRecord(file, table, record).GetFieldData(field, value).IsError());
        EXPECT_EQ(value, picture);
    }
    (void)session.CloseFileUser(error, opened.get());
}

// The dialog's kind list renames a proposal the user left as it was between
// the copy's and the clone's names; its two boxes have the copy mailed and
// opened once it is written, as the step's flags do without the dialog.
TEST_F(CopyAndRecover, TheDialogNamesTheProposalByItsKindAndItsBoxesFollowTheCopyUp) {
    StartProgram(); // the suffixes' texts
    const std::string source = CopyOfSample("Source.ovp12");
    Quarn::OVSession session;
    DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(source), nullptr, {}, 0);
    ASSERT_FALSE(error.IsError()) << error.GetError();
    std::vector<std::string> followed;
    SetSaveCopyFollowUp({[&](const Quarn::UniversalPath& copy) {
                             followed.push_back("mail " + copy.GetName().ToUTF8());
                             return DBError();
                         },
                         [&](const Quarn::UniversalPath& copy) {
                             followed.push_back("open " + copy.GetName().ToUTF8());
                             return DBError();
                         }});
    const auto answer = [&](const char* name, int64_t kind, int64_t open, int64_t mail) {
        Testing::Answer chosen = Testing::Answer::Path(mFiles.Append(name));
        chosen.items = {{kSaveCopyKindList, kind}, {kSaveCopyOpenBox, open}, {kSaveCopyMailBox, mail}};
        return chosen;
    };
    struct Case {
        const char* name;
        Testing::Answer answer;
        uint32_t flags;
        const char* written;
        std::vector<std::string> followed;
    };
    const Case cases[] = {
        {"the proposal taken onto the clone is the clone's", answer("Source Copy.ovp12", 2, 1, 1),
         kSaveCopyAsk | kSaveCopyPerform, "Source Clone.ovp12", {"mail Source Clone.ovp12", "open Source Clone.ovp12"}},
        {"a name of the user's own stays", answer("Mine.ovp12", 2, 0, 1), kSaveCopyAsk | kSaveCopyPerform,
         "Mine.ovp12", {"mail Mine.ovp12"}},
        {"the boxes decide over the flags", answer("Boxes.ovp12", 0, 0, 0),
         kSaveCopyAsk | kSaveCopyPerform | kSaveCopyOpenAfterwards, "Boxes.ovp12", {}},
        {"without the dialog the flags decide", Testing::Answer::Button(2),
         kSaveCopyPerform | kSaveCopyOpenAfterwards, "Flags.ovp12", {"open Flags.ovp12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::ScriptedUser::Reset();
        followed.clear();
        Quarn::UniversalPath path = Quarn::UniversalPath::FromPlatform(
            c.flags & kSaveCopyAsk ? source : mFiles.Append(c.written));
        if (c.flags & kSaveCopyAsk) Testing::ScriptedUser::Queue(c.answer);
        int32_t kind = kCopyAsIs;
        ASSERT_FALSE(SaveCopyOfFile(*opened, path, kind, c.flags).IsError());
        EXPECT_EQ(path.GetName().ToUTF8(), c.written);
        EXPECT_TRUE(fs::exists(mFiles.Append(c.written)));
        EXPECT_EQ(followed, c.followed);
        EXPECT_EQ(GetSaveCopyMemory().lastCopyKind, kind);
    }
    // Back and forth: a proposal never edited follows the kind each time.
    SaveCopyMemory& memory = GetSaveCopyMemory();
    memory.copyBasePath = Quarn::UniversalPath::FromPlatform(mFiles.Append("Base.ovp12"));
    memory.lastProposedName = u"Base Copy.ovp12";
    Quarn::unistring name = memory.lastProposedName;
    EXPECT_FALSE(RenameCopyProposal(kCopyAsIs, kCopyCompacted, name, memory));
    EXPECT_TRUE(RenameCopyProposal(kCopyCompacted, kCopyClone, name, memory));
    EXPECT_EQ(name, u"Base Clone.ovp12");
    EXPECT_TRUE(RenameCopyProposal(kCopyClone, kCopySelfContained, name, memory));
    EXPECT_EQ(name, u"Base Copy.ovp12");
    name = u"Edited.ovp12";
    EXPECT_FALSE(RenameCopyProposal(kCopySelfContained, kCopyClone, name, memory));
    EXPECT_EQ(name, u"Edited.ovp12");
    SetSaveCopyFollowUp({});
    (void)session.CloseFileUser(error, opened.get());
}

// The dialog as it opens: its list of the four kinds, the kind last chosen selected.
class OpenedSaveACopyDlg : public CSaveACopyDlg {
public:
    using CSaveACopyDlg::CSaveACopyDlg;
    std::vector<std::u16string> rows;
    int selected{-1};
    Quarn::unistring proposal;

protected:
    BOOL OnInitDialog() override {
        const BOOL result = CSaveACopyDlg::OnInitDialog();
        rows = GetItemRows(kSaveCopyKindList);
        selected = GetItemSelection(kSaveCopyKindList);
        proposal = GetDlgItemText(kFileNameItem);
        return result;
    }
};

TEST_F(CopyAndRecover, TheSaveACopyDialogOffersTheKindsFromTheLastOneChosen) {
    StartProgram(); // the texts
    SaveCopyMemory& memory = GetSaveCopyMemory();
    for (const int32_t last : {kCopyAsIs, kCopyClone, kCopySelfContained}) {
        SCOPED_TRACE(last);
        memory = {};
        memory.lastCopyKind = last;
        Testing::ScriptedUser::Reset();
        Testing::ScriptedUser::Queue(Testing::Answer::Path(mFiles.Append("Chosen.ovp12")));
        Quarn::UniversalPath folder = Quarn::UniversalPath::FromPlatform(mFiles.GetPath());
        OpenedSaveACopyDlg dialog(u"Save a Copy As", u"Proposal.ovp12", folder);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.rows, (std::vector<std::u16string>{u"copy of current file", u"compacted copy (smaller)",
                                                            u"clone (no records)",
                                                            u"self-contained copy (single file)"}));
        EXPECT_EQ(dialog.selected, last);
        EXPECT_EQ(dialog.proposal, u"Proposal.ovp12");
        EXPECT_EQ(dialog.GetKind(), last);
        EXPECT_EQ(folder.GetName(), u"Chosen.ovp12");
        const auto& shown = Testing::ScriptedUser::GetTranscript();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front().shown.id, kSaveCopyDialog);
        EXPECT_EQ(shown.front().shown.kind, Testing::ShownKind::kSaveFile);
    }
    // A cancel gives no path.
    Testing::ScriptedUser::Reset();
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    Quarn::UniversalPath folder = Quarn::UniversalPath::FromPlatform(mFiles.GetPath());
    CSaveACopyDlg cancelled(u"Save a Copy As", u"Proposal.ovp12", folder);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_TRUE(folder.IsEmpty());
    memory = {};
}

TEST_F(CopyAndRecover, TooLittleRoomAsksBeforeTheCopy) {
    StartProgram(); // the question's text
    struct Case {
        uint64_t available, needed;
        int answer; // 0: no question
        int32_t result;
        bool captured{false};
    };
    for (const Case& c : {Case{1000, 1000, 0, 0}, Case{999, 1000, 2, DBError::kUserCancel},
                          Case{999, 1000, 1, 0}, Case{0, 1, 2, DBError::kUserCancel},
                          Case{999, 1000, 0, kNotEnoughRoomForCopy, true}, Case{1000, 1000, 0, 0, true}}) {
        SCOPED_TRACE(std::to_string(c.available) + " for " + std::to_string(c.needed) +
                     (c.captured ? " in a script that captures errors" : ""));
        Testing::ScriptedUser::Reset();
        if (c.answer) Testing::ScriptedUser::Queue(Testing::Answer::Button(c.answer));
        EXPECT_EQ(CheckFreeSpace(c.available, c.needed, c.captured).GetError(), c.result);
        const auto& shown = Testing::ScriptedUser::GetTranscript();
        ASSERT_EQ(shown.size(), c.answer ? 1u : 0u);
        if (c.answer) { EXPECT_EQ(shown.front().shown.text, u"There is not enough room on the disk for this file. Go on anyway?"); }
    }
}

TEST_F(CopyAndRecover, ADamagedFileIsCheckedAndRecoveredIntoOneThatOpens) {
    StartProgram(); // the names' suffixes
    const std::string clean = CopyOfSample("Clean.ovp12");
    const Contents original = Read(clean);
    Quarn::HVerifyStats verified;
    EXPECT_FALSE(Quarn::DBDamagedFile(Quarn::UniversalPath::FromPlatform(clean)).Verify(verified, nullptr).IsError());
    EXPECT_EQ(verified.problems, 0u);
    EXPECT_GT(verified.nodesRead, 0u);

    const std::string damaged = CopyOfSample("Contacts.ovp12");
    Damage(damaged);
    const std::string damagedBytes = FileBytes(damaged);
    const auto path = Quarn::UniversalPath::FromPlatform(damaged);
    EXPECT_EQ(Quarn::DBDamagedFile(path).Verify(verified, nullptr).GetError(), Quarn::DBDamagedFile::kProblemsFound);
    EXPECT_GT(verified.problems + verified.walkFailures, 0u);

    // Neither a file that is not a database nor one that is not there is read.
    const std::string text = mFiles.Append("notes.ovp12");
    std::ofstream(text) << std::string(8192, 'x');
    for (const std::string& bad : {text, mFiles.Append("missing.ovp12")}) {
        Quarn::HRecoverStats stats;
        const auto to = Quarn::UniversalPath::FromPlatform(mFiles.Append("from bad.ovp12"));
        EXPECT_TRUE(Quarn::DBDamagedFile(Quarn::UniversalPath::FromPlatform(bad)).Recover(to, stats, nullptr, nullptr)
                        .IsError()) << bad;
        EXPECT_FALSE(fs::exists(to.GetPlatformFormat()));
    }

    CFileRecover recover;
    {
        // Stopped while it reads: no new file, the damaged one as it was, and the log says so.
        Quarn::TaskHandler stopping;
        stopping.SetAborted(true);
        Quarn::TaskHandler* const before = Quarn::TaskHandler::GetCurrent();
        Quarn::TaskHandler::SetDefault(&stopping);
        const DBError stopped = recover.RecoverFile(path, false);
        Quarn::TaskHandler::SetDefault(before);
        EXPECT_EQ(stopped.GetError(), DBError::kUserCancel);
        EXPECT_TRUE(FileBytes(damaged) == damagedBytes);
        EXPECT_FALSE(fs::exists(mFiles.Append("Contacts Recovered.ovp12")));
        EXPECT_FALSE(fs::exists(mFiles.Append("Contacts Damaged.ovp12")));
        EXPECT_NE(FileBytes(recover.GetLogPath().GetPlatformFormat()).find("was cancelled"), std::string::npos);
    }
    ASSERT_FALSE(recover.RecoverFile(path, false).IsError());
    // The user's name holds the recovered file; the damaged file is kept as it was.
    const Contents recovered = Read(damaged);
    ASSERT_TRUE(recovered.opened);
    EXPECT_GT(recovered.contacts, 0u);
    EXPECT_LE(recovered.contacts, original.contacts);
    EXPECT_EQ(recovered.layouts, original.layouts);
    EXPECT_EQ(ContactText(damaged, u"City", 1), ContactText(clean, u"City", 1));
    EXPECT_GT(recover.GetStats().damagedPlaces, 0u);
    // The zeroed page is lost and counted; nothing else is made up.
    EXPECT_GT(recover.GetStats().pagesLost, 0u);
    const Rows cleanRows = KeyTreeRows(clean), recoveredRows = KeyTreeRows(damaged);
    EXPECT_LT(recoveredRows.size(), cleanRows.size());
    for (const auto& [at, value] : recoveredRows) {
        const auto was = cleanRows.find(at);
        EXPECT_TRUE(was != cleanRows.end() && was->second == value) << "a node the sample does not hold";
    }
    const std::string kept = recover.GetKeptDamagedPath().GetPlatformFormat();
    EXPECT_EQ(fs::path(kept).filename(), "Contacts Damaged.ovp12");
    EXPECT_TRUE(FileBytes(kept) == damagedBytes);
    EXPECT_FALSE(FileBytes(recover.GetLogPath().GetPlatformFormat()).empty());
    EXPECT_FALSE(fs::exists(mFiles.Append("Contacts Recovered.ovp12")));

    // A second recovery keeps the first damaged file and names the next one apart.
    fs::copy_file(kept, damaged, fs::copy_options::overwrite_existing);
    ASSERT_FALSE(recover.RecoverFile(path, false).IsError());
    EXPECT_TRUE(FileBytes(kept) == damagedBytes);
    EXPECT_NE(recover.GetKeptDamagedPath().GetPlatformFormat(), kept);
}

// Bytes of SQLite's own header overwritten: the file is read with its
// header made again from its pages, so nothing else of it is lost.
void Overwrite(const std::string& path, size_t at, const std::string& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(at));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(CopyAndRecover, AFileWhoseHeaderDisagreesWithItsPagesIsRecoveredWhole) {
    StartProgram(); // the names' suffixes
    const Contents original = Read(CopyOfSample("Clean.ovp12"));
    struct Case {
        const char* name;
        size_t at;
        std::string bytes;
    };
    const Case cases[] = {
        {"Too Many Pages", 28, std::string("\x7F\xFF\xFF\xFF", 4)},
        {"Too Few Pages", 28, std::string("\x00\x00\x00\x02", 4)},
        {"No Magic", 0, std::string(16, '\0')},
        {"No Page Size", 16, std::string(2, '\0')},
        {"Bad Encoding", 56, std::string("\x00\x00\x00\x09", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string damaged = CopyOfSample(std::string(c.name) + ".ovp12");
        Overwrite(damaged, c.at, c.bytes);
        const std::string damagedBytes = FileBytes(damaged);
        const auto path = Quarn::UniversalPath::FromPlatform(damaged);
        Quarn::HVerifyStats verified;
        EXPECT_EQ(Quarn::DBDamagedFile(path).Verify(verified, nullptr).GetError(),
                  Quarn::DBDamagedFile::kProblemsFound);
        EXPECT_GT(verified.nodesRead, 0u);
        CFileRecover recover;
        ASSERT_FALSE(recover.RecoverFile(path, false).IsError());
        const Contents recovered = Read(damaged);
        ASSERT_TRUE(recovered.opened);
        EXPECT_EQ(recovered.contacts, original.contacts);
        EXPECT_EQ(recovered.layouts, original.layouts);
        EXPECT_EQ(ContactText(damaged, u"City", 1), ContactText(mFiles.Append("Clean.ovp12"), u"City", 1));
        EXPECT_TRUE(FileBytes(recover.GetKeptDamagedPath().GetPlatformFormat()) == damagedBytes);
        EXPECT_NE(FileBytes(recover.GetLogPath().GetPlatformFormat()).find("was made again from them"),
                  std::string::npos);
    }
    for (const auto& entry : fs::directory_iterator(mFiles.GetPath()))
        EXPECT_EQ(entry.path().filename().string().find(".building"), std::string::npos) << entry.path();

    // The last writes still in the log beside the file are read with it.
    const std::string live = CopyOfSample("Live.ovp12");
    const std::string logged = mFiles.Append("Logged.ovp12");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(live.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                           "INSERT INTO kt(parent, key, value) VALUES(x'FF', x'01', 'logged')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    fs::copy_file(live, logged);
    fs::copy_file(live + "-wal", logged + "-wal");
    sqlite3_close(db);
    Overwrite(logged, 0, std::string(16, '\0'));
    const std::string recovered = mFiles.Append("Logged Recovered.ovp12");
    Quarn::HRecoverStats stats;
    ASSERT_FALSE(Quarn::DBDamagedFile(Quarn::UniversalPath::FromPlatform(logged))
                     .Recover(Quarn::UniversalPath::FromPlatform(recovered), stats, nullptr, nullptr)
                     .IsError());
    ASSERT_EQ(sqlite3_open_v2(recovered.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* read = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM kt WHERE parent = x'FF'", -1, &read, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)), "logged");
    sqlite3_finalize(read);
    sqlite3_close(db);
}

// The first leaf page of nodes below the first table's records: contacts.
size_t FirstPageOfContacts(const std::string& bytes, size_t page) {
    const std::string recordParent("\x01\x7A\x04\x00\x00\x00\x01\x04", 8);
    for (size_t at = page; at + page <= bytes.size(); at += page)
        if (bytes[at] == '\x0A' &&
            std::string_view(bytes).substr(at, page).find(recordParent) != std::string_view::npos)
            return at;
    return 0;
}

// Recovers `path` and gives the key tree the recovered file holds.
Rows RecoveredRows(const std::string& path, CFileRecover& recover) {
    EXPECT_FALSE(recover.RecoverFile(Quarn::UniversalPath::FromPlatform(path), false).IsError());
    return KeyTreeRows(path);
}

// Damage anywhere in the file's first page, the list of its tables included,
// leaves its other pages to be read one by one; damage to a page of nodes,
// the tree's root too, loses that page's nodes and no more. The recovered
// file holds what a recovery of the undamaged sample holds, with the same
// stored values, less the nodes of the damaged page, and nothing else.
TEST_F(CopyAndRecover, AFileWhoseFirstPageOrAPageOfNodesIsDamagedIsRecoveredWithWhatItsPagesHold) {
    StartProgram(); // the names' suffixes
    const std::string clean = CopyOfSample("Clean.ovp12");
    const Contents original = Read(clean);
    const size_t page = static_cast<size_t>(AskFile(clean, "PRAGMA page_size"));
    const int64_t root = AskFile(clean, "SELECT rootpage FROM sqlite_schema WHERE name = 'kt'");
    const size_t contacts = FirstPageOfContacts(FileBytes(clean), page);
    ASSERT_GT(contacts / page + 1, static_cast<size_t>(root));
    const auto cellsOf = [&](size_t number) {
        return static_cast<size_t>(
            AskFile(clean, "SELECT ncell FROM dbstat WHERE pageno = " + std::to_string(number)));
    };
    // The runs of deleted records each table keeps, which a recovery drops.
    const std::string runsOfTables =
        "SELECT count(*) FROM kt WHERE key = x'017E' AND substr(parent, 1, 2) = x'017A'";
    const int64_t tablesWithRuns = AskFile(clean, runsOfTables);
    ASSERT_GT(tablesWithRuns, 1);
    CFileRecover intact;
    const Rows wanted = RecoveredRows(CopyOfSample("Intact.ovp12"), intact);
    ASSERT_GT(wanted.size(), 1000u);
    struct Case {
        const char* name;
        size_t at;
        std::string bytes;
        // The nodes that page held, which are lost with it.
        size_t lost;
        // Whether the nodes are read from the pages one by one: SQLite reads
        // no list of tables, or no walk gets below the root.
        bool fromPages;
    };
    const Case cases[] = {
        {"Page One Past Its Header", 100, Garbage(page - 100), 0, true},
        {"Page One Zeroed", 0, std::string(page, '\0'), 0, true},
        {"Page Count", 28, std::string("\x00\x00\x10\x00", 4), 0, false},
        {"Page Of Contacts", contacts, Garbage(page), cellsOf(contacts / page + 1), false},
        {"Root Page", (static_cast<size_t>(root) - 1) * page, Garbage(page),
         cellsOf(static_cast<size_t>(root)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string damaged = CopyOfSample(std::string(c.name) + ".ovp12");
        Overwrite(damaged, c.at, c.bytes);
        const std::string damagedBytes = FileBytes(damaged);
        Quarn::HVerifyStats verified;
        EXPECT_EQ(Quarn::DBDamagedFile(Quarn::UniversalPath::FromPlatform(damaged))
                      .Verify(verified, nullptr)
                      .GetError(),
                  Quarn::DBDamagedFile::kProblemsFound);
        CFileRecover recover;
        const Rows rows = RecoveredRows(damaged, recover);
        EXPECT_TRUE(FileBytes(recover.GetKeptDamagedPath().GetPlatformFormat()) == damagedBytes);
        size_t changed = 0;
        for (const auto& [at, value] : rows) {
            const auto was = wanted.find(at);
            changed += was == wanted.end() || was->second != value ? 1 : 0;
        }
        EXPECT_EQ(changed, 0u) << "nodes the sample does not hold";
        // No runs of deleted records are left, those of a table whose own node was lost too.
        EXPECT_EQ(AskFile(damaged, runsOfTables), 0);
        EXPECT_EQ(recover.GetStats().nodesRecovered == 0, c.fromPages);
        EXPECT_EQ(recover.GetStats().nodesFromPages > 0, c.fromPages);
        const Contents recovered = Read(damaged);
        ASSERT_TRUE(recovered.opened);
        const Quarn::HRecoverStats& stats = recover.GetStats();
        const CFileRecover::Summary summary = CFileRecover::MakeSummary(stats, recover.GetInfo());
        EXPECT_EQ(summary.kind, 2) << "damage found";
        if (c.lost == 0) {
            EXPECT_EQ(rows.size(), wanted.size());
            EXPECT_EQ(stats.bookkeepingDropped, static_cast<uint32_t>(tablesWithRuns));
            EXPECT_EQ(recovered.contacts, original.contacts);
            EXPECT_EQ(recovered.layouts, original.layouts);
            for (const uint64_t offset : {1, 7, 20})
                for (const char16_t* field : {u"City", u"Last Name"})
                    EXPECT_EQ(ContactText(damaged, field, offset), ContactText(clean, field, offset));
            EXPECT_EQ(summary.text.ToUTF8().find("could not be read"), std::string::npos);
        } else {
            // The page's nodes are lost, one of them perhaps runs that go anyway.
            EXPECT_LT(rows.size(), wanted.size());
            EXPECT_GE(rows.size() + c.lost, wanted.size());
            EXPECT_GE(stats.pagesLost, 1u);
            EXPECT_NE(summary.text.ToUTF8().find("Pages that could not be read: "), std::string::npos);
        }
    }

    // The log beside a file whose first page is zeroed: its committed writes
    // are read with the pages, an added node and a removed one alike, as
    // SQLite reads them in the undamaged file.
    const std::string live = CopyOfSample("Live Log.ovp12");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(live.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                     "INSERT INTO kt(parent, key, value) VALUES(x'FF', x'01', 'logged'); "
                     "DELETE FROM kt WHERE (parent, key) = (SELECT parent, key FROM kt ORDER BY parent, key "
                     "LIMIT 1 OFFSET 5)",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    for (const char* copy : {"Intact Log.ovp12", "Zeroed Log.ovp12"}) {
        fs::copy_file(live, mFiles.Append(copy));
        fs::copy_file(live + "-wal", mFiles.Append(copy) + "-wal");
    }
    sqlite3_close(db);
    Overwrite(mFiles.Append("Zeroed Log.ovp12"), 0, std::string(page, '\0'));
    CFileRecover fromLog;
    const Rows withLog = RecoveredRows(mFiles.Append("Intact Log.ovp12"), fromLog);
    ASSERT_EQ(withLog.count({"4:\xFF", "4:\x01"}), 1u);
    CFileRecover fromPages;
    EXPECT_TRUE(RecoveredRows(mFiles.Append("Zeroed Log.ovp12"), fromPages) == withLog);
    EXPECT_EQ(fromPages.GetStats().nodesRecovered, 0u) << "read by SQLite, not from its pages";
}

// The lines a log holds, without their time and file name.
std::vector<std::string> LogLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(line.rfind('\t') + 1));
    return lines;
}

// The engine's text of a log line up to its first parameter.
std::string LogTextStart(int32_t id) {
    const std::string text = Quarn::DBResource::GetResourceString(Quarn::DBLogger::kTextGroup, id).ToUTF8();
    return text.substr(0, text.find('^'));
}

TEST_F(CopyAndRecover, RecoveryErrorsNameTheFileAndTheLogClosesWithWhatWasFound) {
    StartProgram(); // the texts
    const auto path = Quarn::UniversalPath::FromPlatform(mFiles.Append("Contacts.ovp12"));
    struct Mapped {
        int32_t in, out, fileError;
    };
    for (const Mapped& m : {Mapped{805, 807, 807}, Mapped{824, 807, 807}, Mapped{20302, 100, 100},
                            Mapped{20403, 100, 100}, Mapped{20405, 100, 100}, Mapped{20410, 100, 100},
                            Mapped{20402, 300, 300}, Mapped{20404, 300, 300}, Mapped{20406, 300, 300},
                            Mapped{20407, 300, 300}, Mapped{20414, 20414, 802}, Mapped{412, 412, 0},
                            Mapped{0, 0, 0}}) {
        SCOPED_TRACE(m.in);
        const DBError error = CFileRecover::MapRecoverError(DBError(m.in), path);
        EXPECT_EQ(error.GetError(), m.out);
        EXPECT_EQ(error.GetFileError(), m.fileError);
        EXPECT_EQ(error.HasFileName(), m.fileError != 0);
        if (m.fileError) { EXPECT_EQ(error.GetFileName(), u"Contacts.ovp12"); }
    }

    using Info = Quarn::RecoverInfo;
    struct Closing {
        const char* name;
        uint32_t options;
        Quarn::HRecoverStats stats;
        int64_t sqliteProblems, walkProblems, rebuilt;
        std::vector<int32_t> lines;
        int kind;
    };
    const Quarn::HRecoverStats clean{0, 100, 0, 0};
    const Quarn::HRecoverStats damaged{2, 90, 5, 0};
    const uint32_t defaults = Info().options;
    const Closing closings[] = {
        {"nothing found, checked and rebuilt", defaults, clean, 0, 0, 0, {132, 133, 134, 141, 146, 147}, 1},
        {"damage skipped, bookkeeping made again", defaults, damaged, 0, 0, 1,
         {129, 134, 136, 140, 142, 144, 145, 146, 147}, 2},
        {"nothing found, nothing asked", 0, clean, 0, 0, 0, {131, 130, 134, 147}, 1},
        {"a plain copy counts no nodes", Info::kPlainCopy | defaults, clean, 0, 0, 0, {131, 130, 141, 146, 147}, 1},
        {"the structure check found problems", 0x1, clean, 3, 0, 0, {129, 130, 134, 142, 144, 145, 147}, 2},
    };
    for (const Closing& c : closings) {
        SCOPED_TRACE(c.name);
        Info info;
        info.options = c.options;
        info.sqliteProblems = c.sqliteProblems;
        info.walkProblems = c.walkProblems;
        info.rebuilt = c.rebuilt;
        info.newFileSize = 4096;
        const std::string logPath = mFiles.Append("closing.txt");
        fs::remove(logPath);
        {
            Quarn::DBLogger logger(Quarn::UniversalPath::FromPlatform(logPath));
            CFileRecover::LogRecoverySummary(c.stats, info, logger);
        }
        const std::vector<std::string> lines = LogLines(logPath);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].rfind(LogTextStart(c.lines[i]), 0), 0u) << lines[i] << " for " << c.lines[i];
        EXPECT_NE(lines.back().find("4096"), std::string::npos);
        const CFileRecover::Summary summary = CFileRecover::MakeSummary(c.stats, info);
        EXPECT_EQ(summary.kind, c.kind);
        EXPECT_EQ(summary.headline, XGetResString(329, c.kind == 1 ? 844 : 848));
    }
    const CFileRecover::Summary summary = CFileRecover::MakeSummary(damaged, [] {
        Info info;
        info.sqliteProblems = 2;
        info.walkProblems = 1;
        info.rebuilt = 4;
        return info;
    }());
    EXPECT_EQ(summary.text.ToUTF8(),
              "Nodes recovered: 95. Places of damage skipped: 2.\n"
              "Problems found by the check of the recovered file: 3.\n"
              "Tables whose records are counted again: 4.\n\n"
              "The damaged file was kept under a new name. Check the records of the recovered file before you use "
              "it.");

    // A recovery: a hosted tag does not come along to the recovered file
    // (the kept one keeps it), and the log closes with the counters and the
    // recovered file's size.
    const std::string file = CopyOfSample("Hosted.ovp12");
    {
        Quarn::KTFile hosted;
        ASSERT_FALSE(hosted.Open(Quarn::UniversalPath::FromPlatform(file)).IsError());
        Quarn::KTPosition root = hosted.GetRootPosition();
        ASSERT_FALSE(root.Put(Quarn::KTAbstractKey::Concat(Quarn::KStatus, Quarn::KHostedTag), "host", 4).IsError());
        ASSERT_FALSE(hosted.Close().IsError());
    }
    CFileRecover recover;
    ASSERT_FALSE(recover.RecoverFile(Quarn::UniversalPath::FromPlatform(file), false).IsError());
    {
        Quarn::KTFile recovered;
        ASSERT_FALSE(recovered.Open(Quarn::UniversalPath::FromPlatform(file)).IsError());
        Quarn::KTPosition root = recovered.GetRootPosition();
        EXPECT_FALSE(root.NodeExists(Quarn::KTAbstractKey::Concat(Quarn::KStatus, Quarn::KHostedTag)));
        (void)recovered.Close();
        Quarn::KTFile kept;
        ASSERT_FALSE(kept.Open(recover.GetKeptDamagedPath(), false, true).IsError());
        root = kept.GetRootPosition();
        EXPECT_TRUE(root.NodeExists(Quarn::KTAbstractKey::Concat(Quarn::KStatus, Quarn::KHostedTag)));
    }
    EXPECT_EQ(recover.GetInfo().newFileSize, static_cast<int64_t>(fs::file_size(file)));
    EXPECT_EQ(recover.GetInfo().sqliteProblems + recover.GetInfo().walkProblems, 0);
    EXPECT_EQ(recover.GetStats().damagedPlaces, 0u);
    const std::vector<std::string> lines = LogLines(recover.GetLogPath().GetPlatformFormat());
    const auto logged = [&](int32_t id) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(LogTextStart(id), 0) == 0; });
    };
    for (const int32_t id : {134, 146, 147, 4, 148}) EXPECT_TRUE(logged(id)) << id;
    EXPECT_FALSE(logged(136));
}

using CopyAndRecoverRun = SampleRunFixture;

// Pixels of the layout's blue header band: none in a window without a layout.
int HeaderPixels(const IImage& image) {
    int count = 0;
    for (int y = 0; y < std::min(60, image.GetHeight()); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const uint32_t pixel = image.GetPixel(x, y);
            const int red = (pixel >> 16) & 0xFF, blue = pixel & 0xFF;
            count += blue > red + 40 ? 1 : 0;
        }
    return count;
}

// Whether the run showed the recovery summary that opens with its headline
// for damage found.
bool ShowedDamageSummary() {
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    return std::any_of(transcript.begin(), transcript.end(), [](const Testing::TranscriptEntry& entry) {
        return entry.shown.id == CRecoverSummaryDlg::kTemplate && entry.shown.text == XGetResString(329, 848);
    });
}

TEST_F(CopyAndRecoverRun, CopiesSavedAndADamagedFileRecoveredFromTheFileMenu) {
    const std::string sample = CopyOfSample("Sample.ovp12");
    const Contents original = Read(sample);
    Damage(CopyOfSample("build/damaged.ovp12"));
    // Its header counts more pages than it holds, which alone kept SQLite from reading it.
    Overwrite("build/damaged.ovp12", 28, std::string("\x7F\xFF\xFF\xFF", 4));
    const std::string damagedBytes = FileBytes("build/damaged.ovp12");
    ASSERT_EQ(Play("recover.txt"), 0);
    EXPECT_TRUE(ShowedDamageSummary());
    const Contents recovered = Read("build/damaged.ovp12");
    ASSERT_TRUE(recovered.opened);
    EXPECT_GT(recovered.contacts, 0u);
    EXPECT_LE(recovered.contacts, original.contacts);
    EXPECT_LT(KeyTreeRows("build/damaged.ovp12").size(), KeyTreeRows(sample).size());
    EXPECT_EQ(recovered.layouts, original.layouts);
    EXPECT_EQ(ContactText("build/damaged.ovp12", u"City", 1), ContactText(sample, u"City", 1));
    EXPECT_TRUE(FileBytes("build/damaged Damaged.ovp12") == damagedBytes);
    const std::string log = FileBytes("build/Recovery Log.txt");
    // The log closes with what the recovery found: damage skipped, the new file checked, its size.
    for (const char* line : {"Problems were found and mended", "Places where the file reported damage: ",
                             "Pages that could not be read: ", "Size of the recovered file: "})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    const IImage::Ptr list = Picture("recovered-list.png");
    ASSERT_TRUE(list);
    EXPECT_GT(HeaderPixels(*list), 1000);

    ASSERT_EQ(Play("save-copy.txt"), 0);
    const Contents clone = Read("build/Clone.ovp12");
    const Contents compacted = Read("build/Compacted.ovp12");
    ASSERT_TRUE(clone.opened);
    ASSERT_TRUE(compacted.opened);
    EXPECT_EQ(clone.contacts, 0u);
    EXPECT_EQ(clone.layouts, original.layouts);
    EXPECT_EQ(compacted.contacts, original.contacts);
    EXPECT_EQ(compacted.layouts, original.layouts);
    EXPECT_EQ(ContactText("build/Compacted.ovp12", u"City", 1), ContactText(sample, u"City", 1));
    const IImage::Ptr clonePicture = Picture("clone.png");
    ASSERT_TRUE(clonePicture);
    EXPECT_GT(HeaderPixels(*clonePicture), 1000);
}

// A file whose first page is zeroed, which SQLite cannot read at all, is
// recovered from the File menu with every contact of the sample.
TEST_F(CopyAndRecoverRun, AFileWhoseFirstPageIsZeroedIsRecoveredFromTheFileMenu) {
    const std::string sample = CopyOfSample("Sample.ovp12");
    const Contents original = Read(sample);
    const std::string damaged = CopyOfSample("build/first-page.ovp12");
    Overwrite(damaged, 0, std::string(static_cast<size_t>(AskFile(sample, "PRAGMA page_size")), '\0'));
    EXPECT_FALSE(Read(damaged).opened);
    ASSERT_EQ(Play("recover-first-page.txt"), 0);
    EXPECT_TRUE(ShowedDamageSummary());
    const Contents recovered = Read(damaged);
    ASSERT_TRUE(recovered.opened);
    EXPECT_EQ(recovered.contacts, original.contacts);
    EXPECT_EQ(recovered.layouts, original.layouts);
    EXPECT_EQ(ContactText(damaged, u"Last Name", 3), ContactText(sample, u"Last Name", 3));
    EXPECT_NE(FileBytes("build/Recovery Log.txt").find("its pages are read one by one"), std::string::npos);
    const IImage::Ptr list = Picture("first-page-list.png");
    ASSERT_TRUE(list);
    EXPECT_GT(HeaderPixels(*list), 1000);
}

// A file the program has open is refused by File/Recover..., named in the
// alert: had its name gone to a recovered copy, the window would have gone on
// writing into the damaged one. The edit made after it is in the file.
TEST_F(CopyAndRecoverRun, AFileTheProgramHasOpenIsNotRecovered) {
    const std::string file = CopyOfSample("build/in-use.ovp12");
    const Quarn::unistring lastName = ContactText(file, u"Last Name", 1);
    ASSERT_EQ(Play("recover-open.txt"), 0);
    bool told = false;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        told = told || entry.shown.text == u"The file \"in-use.ovp12\" is open. Close it, then recover it.";
    EXPECT_TRUE(told);
    for (const auto& entry : fs::directory_iterator("build"))
        EXPECT_EQ(entry.path().filename().string().find("in-use "), std::string::npos) << entry.path();
    EXPECT_EQ(ContactText(file, u"Last Name", 1), lastName + u"-Kept");
}

// Save a Copy As refused over the open file itself and failed on a full
// disk: each alert names the file it is about, the copy in the second.
TEST_F(CopyAndRecoverRun, ARefusedOrFailedCopyNamesItsFile) {
    const std::string source = CopyOfSample("build/copy-source.ovp12");
    const Contents original = Read(source);
    fs::create_directories("build/full");
    {
        const FullDiskUnder full(fs::canonical("build/full").string());
        ASSERT_EQ(Play("save-copy-refused.txt"), 0);
    }
    std::vector<Quarn::unistring> alerts;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        if (entry.shown.kind == Testing::ShownKind::kAlert) alerts.push_back(entry.shown.text);
    for (const char16_t* told :
         {u"A file with the name \"copy-source.ovp12\" already exists.",
          u"The file \"Full Copy.ovp12\" could not be opened or written. The disk may be "
          u"full or not available."})
        EXPECT_NE(std::find(alerts.begin(), alerts.end(), Quarn::unistring(told)), alerts.end())
            << Quarn::unistring(told).ToUTF8();
    EXPECT_TRUE(fs::is_empty("build/full"));
    EXPECT_EQ(Read(source).contacts, original.contacts);
}

// The sample as version 1204 stored it, opened from the File menu: the
// conversion dialog and the save dialog answered, the converted file opens
// with every record and layout and the current version's stamp, the old file
// is left as it was, and a clone saved of the converted file keeps its layouts.
TEST_F(CopyAndRecoverRun, AnOlderFileOpenedFromTheFileMenuIsConvertedIntoANewOne) {
    const std::string sample = CopyOfSample("Sample.ovp12");
    const Contents original = Read(sample);
    fs::create_directories("build/legacy");
    fs::copy_file(OV_LEGACY_SAMPLE_FILE, "build/legacy/Contacts 1204.ovp");
    const std::string legacyBytes = FileBytes("build/legacy/Contacts 1204.ovp");
    ASSERT_FALSE(Read("build/legacy/Contacts 1204.ovp").opened) << "an older file opens only converted";
    {
        // Its layouts with objects are the flat lists of old records that version kept.
        Quarn::KTFile legacy;
        ASSERT_FALSE(legacy.Open(Quarn::UniversalPath::FromPlatform("build/legacy/Contacts 1204.ovp"), true).IsError());
        Quarn::KTPosition root = legacy.GetRootPosition();
        Quarn::KTPosition layouts;
        ASSERT_FALSE(
            layouts.SetAnchor(root, Quarn::KTAbstractKey::Concat<4>(Quarn::KLayoutDefs, Quarn::KItems)).IsError());
        Quarn::KTKey<255> key;
        int oldLists = 0;
        while (layouts.GetNext(key) != 0) {
            Quarn::KTPosition member;
            if (!member.SetAnchor(layouts, key).IsError() && OldLayout::HasOldObjectList(member)) ++oldLists;
        }
        EXPECT_GT(oldLists, 0);
    }

    ASSERT_EQ(Play("convert-old.txt"), 0);

    EXPECT_TRUE(FileBytes("build/legacy/Contacts 1204.ovp") == legacyBytes);
    const Contents converted = Read("build/Converted.ovp12");
    ASSERT_TRUE(converted.opened);
    EXPECT_EQ(converted.contacts, original.contacts);
    EXPECT_EQ(converted.layouts, original.layouts);
    EXPECT_EQ(ContactText("build/Converted.ovp12", u"City", 1), ContactText(sample, u"City", 1));
    const Contents clone = Read("build/Clone.ovp12");
    ASSERT_TRUE(clone.opened);
    EXPECT_EQ(clone.contacts, 0u);
    EXPECT_EQ(clone.layouts, original.layouts);
    for (const char* path : {"build/Converted.ovp12", "build/Clone.ovp12"}) {
        Quarn::KTFile file;
        ASSERT_FALSE(file.Open(Quarn::UniversalPath::FromPlatform(path)).IsError()) << path;
        EXPECT_EQ(file.GetFormatVersion(), 1208) << path;
    }
    EXPECT_FALSE(FileBytes("build/Conversion Log.txt").empty());
    const IImage::Ptr picture = Picture("converted.png");
    ASSERT_TRUE(picture);
    EXPECT_GT(HeaderPixels(*picture), 1000);
    // The old file kept its layouts as flat lists of old records: converted,
    // the form draws as the sample's own does, pixel for pixel.
    const IImage::Ptr own = Picture("sample-form.png");
    ASSERT_TRUE(own);
    ASSERT_EQ(own->GetWidth(), picture->GetWidth());
    ASSERT_EQ(own->GetHeight(), picture->GetHeight());
    int differing = 0;
    for (int y = 0; y < own->GetHeight(); ++y)
        for (int x = 0; x < own->GetWidth(); ++x)
            differing += own->GetPixel(x, y) != picture->GetPixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

} // namespace
