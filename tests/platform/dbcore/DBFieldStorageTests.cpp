// What a field's storage options do to the records: one value for every
// record, an index kept or not (and the finds and sorts right either way),
// containers kept in files beside the database file and never outside its
// folder.

#include "dbcore/DBBaseDirectoryCatalog.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBContainerStorage.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldIndex.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using namespace Quarn;
namespace fs = std::filesystem;

namespace {

DBData Text(const char16_t* text) {
    DBData data;
    data.SetAsText(text);
    return data;
}

/// A picture of several streams, with its file's name, as Insert Picture keeps it.
DBData Picture() {
    DBBinaryData streams;
    streams.AddStream(QuadChar::kType_PNG, {0x89, 'P', 'N', 'G', 1, 2, 3, 4});
    streams.AddStream(QuadChar::kType_JPEG, {0xFF, 0xD8, 5, 6});
    streams.SetDimensions({16, 9});
    (void)streams.GenerateFNAM(UniversalPath::FromPlatform(std::string("/pictures/portrait.png")), u"image");
    DBData value;
    streams.StoreInto(value);
    return value;
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Every regular file below the folder.
std::vector<fs::path> FilesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    return files;
}

/// People (Name, Photo) in base/db/s.ovk, four people; base/outside lies
/// beside the database file's folder.
class DBFieldStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::path(folder.Append(""));
        databaseFolder = base / "db";
        fs::create_directories(databaseFolder);
        path = UniversalPath::FromPlatform((databaseFolder / "s.ovk").string());
        Open(true);
        ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"People", people).IsError());
        ASSERT_FALSE(user->GetTableAliasCatalog().CreateTableAlias(u"People", people, alias).IsError());
        ASSERT_FALSE(Fields().CreateField(u"Name", DBData::kTypeText, name).IsError());
        ASSERT_FALSE(Fields().CreateField(u"Photo", DBData::kTypeContainer, photo).IsError());
        for (const char16_t* who : {u"Zorro", u"Ärlig", u"Adam", u"Bertil"})
            Add(who);
    }

    void Open(bool create) {
        DBError error;
        if (create) {
            ASSERT_FALSE(session.CreateFileUser(error, user, path, {}).IsError());
        } else {
            ASSERT_FALSE(user->Close().IsError());
            ASSERT_FALSE(session.OpenFileUser(error, user, path, nullptr, {}, 0).IsError());
        }
        ASSERT_TRUE(user);
    }

    DBFieldCatalog& Fields() { return *user->GetFieldCatalog(people); }

    void Add(const char16_t* who) {
        DBRecord record(*user, people);
        ASSERT_FALSE(record.SetFieldData(name, Text(who)).IsError());
        ASSERT_FALSE(record.Commit().IsError());
        keys.push_back(record.GetKey());
    }

    /// Changes the field's definition as the Options sheet does: opened,
    /// set, committed.
    DBError Define(const KTSerialKey<9>& field, const std::function<void(DBField&)>& set) {
        DBField member(Fields(), field);
        if (DBError error = member.Open(); error.IsError()) return error;
        set(member);
        DBError error = member.Commit();
        if (error.IsError()) member.Abort();
        return error;
    }

    bool NameIndexed(const std::string& language = "en") {
        return DBFieldIndex(*user->GetMainFile(), people, name, 1, DBData::kTypeText, language).Exists();
    }

    /// The names of the records a find for the text gives.
    std::vector<unistring> Find(const char16_t* criterion) {
        DBRequestSet requests(alias);
        requests.AddRequest({{DBFieldSpec(alias, name), criterion, DBRequestSet::kMatchCriterion}});
        RefCountedObjPtr<DBRowSet> rows;
        const DBError error = user->FindRecords(requests, rows);
        if (error.IsError() || !rows) return {};
        return NamesOf(*rows);
    }

    /// The names of the set's records, in its order.
    std::vector<unistring> NamesOf(const DBRowSet& rows) {
        std::vector<unistring> names;
        rows.ForEachRow([&](uint64_t serial) {
            DBData value;
            (void)DBRecord(*user, people, KTSerialKey<9>(serial)).GetFieldData(name, value);
            names.push_back(value.GetAsText());
            return true;
        });
        return names;
    }

    std::vector<unistring> SortedNames() {
        RefCountedObjPtr<DBRowSet> rows;
        EXPECT_FALSE(user->FindAll(alias, rows).IsError());
        DBSortSpec order;
        DBSortSpec::Entry entry;
        entry.field = DBFieldSpec(alias, name);
        order.AddEntry(entry);
        EXPECT_FALSE(user->SortRecords(*rows, order).IsError());
        return NamesOf(*rows);
    }

    DBError SetPhoto(size_t record, const DBData& value) {
        DBRecord row(*user, people, keys[record]);
        if (DBError error = row.SetFieldData(photo, value); error.IsError()) return error;
        return row.Commit();
    }

    DBData ReadPhoto(size_t record) {
        DBData value;
        EXPECT_FALSE(DBRecord(*user, people, keys[record]).GetFieldData(photo, value).IsError());
        return value;
    }

    Testing::TemporaryFolder folder;
    fs::path base;
    fs::path databaseFolder;
    UniversalPath path;
    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
    KTSerialKey<9> people, alias, name, photo;
    std::vector<KTSerialKey<9>> keys;
};

} // namespace

TEST_F(DBFieldStorageTest, AGlobalValueIsEveryRecordsAndStaysWithTheFile) {
    ASSERT_FALSE(
        Define(name, [](DBField& f) { f.SetOptions(f.GetOptions() | DBField::kOptionGlobal); }).IsError());
    DBRecord first(*user, people, keys[0]);
    ASSERT_FALSE(first.SetFieldData(name, Text(u"Everyone")).IsError());
    ASSERT_FALSE(first.Commit().IsError());
    Open(false);
    for (const KTSerialKey<9>& key : keys) {
        DBData value;
        ASSERT_FALSE(DBRecord(*user, people, key).GetFieldData(name, value).IsError());
        EXPECT_EQ(value.GetAsText(), u"Everyone");
    }
    EXPECT_EQ(Find(u"Everyone").size(), keys.size());
    EXPECT_TRUE(Find(u"Zorro").empty());
    // One value for every record has no index to keep.
    EXPECT_FALSE(NameIndexed());
}

TEST_F(DBFieldStorageTest, EachIndexingChoiceKeepsTheIndexOrNoneAndFindsAndSortsStayRight) {
    struct Case {
        const char* what;
        int32_t choice;
        bool automatic;
        bool indexedOnCommit;
        bool indexedAfterFind;
    };
    // In this order on one field: each case starts from the state the one
    // before left.
    const Case cases[] = {
        {"none, automatic off: no find makes one", 0, false, false, false},
        {"none, automatic: the first find makes it", 0, true, false, true},
        {"all: kept from the commit on", 2, true, true, true},
        {"turned off again: dropped", 0, false, false, false},
        {"minimal: made at once", 1, false, true, true},
        {"all, automatic box off: kept all the same", 2, false, true, true},
    };
    const unistring added[] = {u"Cesar", u"Dora", u"Emil", u"Fanny", u"Gustav", u"Hilda"};
    std::vector<unistring> expected = {u"Adam", u"Bertil", u"Zorro", u"Ärlig"};
    size_t next = 0;
    // Swedish orders Ä after Z; the index follows the language.
    ASSERT_FALSE(Define(name, [](DBField& f) { f.SetIndexLanguage("sv"); }).IsError());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(Define(name, [&](DBField& f) {
                         f.SetIndexingChoice(c.choice);
                         const uint32_t options = f.GetOptions();
                         f.SetOptions(c.automatic ? options & ~DBField::kOptionNoAutoIndex
                                                  : options | DBField::kOptionNoAutoIndex);
                     }).IsError());
        EXPECT_EQ(NameIndexed("sv"), c.indexedOnCommit);
        // A record written now is found through the index when there is one.
        Add(added[next].c_str());
        expected.insert(expected.end() - 1, added[next]);
        EXPECT_EQ(Find(added[next].c_str()), std::vector<unistring>{added[next]});
        EXPECT_EQ(Find(u"Adam"), std::vector<unistring>{u"Adam"});
        EXPECT_EQ(NameIndexed("sv"), c.indexedAfterFind);
        std::sort(expected.begin(), expected.end() - 1);
        EXPECT_EQ(SortedNames(), expected);
        ++next;
    }
    // The index kept goes with the file.
    Open(false);
    EXPECT_TRUE(NameIndexed("sv"));
    EXPECT_EQ(Find(u"Gustav"), std::vector<unistring>{u"Gustav"});
}

TEST_F(DBFieldStorageTest, ContainersStoredOutsideGoWhereTheFieldSaysAndReadBack) {
    DBBaseDirectoryCatalog directories(*user->GetMainFile());
    KTSerialKey<9> media;
    ASSERT_FALSE(directories.CreateBaseDirectory(u"Media", u"media/", media).IsError());
    struct Case {
        const char* what;
        bool secure;
        uint32_t directory;
        const char16_t* pathFormula;
        fs::path folder;
        bool namedAsTheFile;
    };
    const Case cases[] = {
        {"open storage, the field's folder by default", false, 0, nullptr, "db/Photo", true},
        {"open storage, the path formula's folder", false, 0, u"\"Pictures/\" & Name", "db/Pictures/Ärlig",
         true},
        {"open storage under a base directory", false, uint32_t(media.GetValue()), u"\"Photo/\"",
         "db/media/Photo", true},
        {"secure storage: an opaque name", true, uint32_t(media.GetValue()), nullptr, "db/media/Secure",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(
            Define(photo, [&](DBField& f) {
                uint32_t options = f.GetOptions() | DBField::kOptionStoredExternally;
                f.SetOptions(c.secure ? options & ~DBField::kOptionOpenStorage
                                      : options | DBField::kOptionOpenStorage);
                f.SetBaseDirectoryID(c.directory);
                if (c.pathFormula)
                    ASSERT_FALSE(
                        f.SetCalculation(DBField::kCalcStoragePath, alias, c.pathFormula, 0, "en").IsError());
                else
                    f.ClearCalculation(DBField::kCalcStoragePath);
            }).IsError());
        // Emptied first: the same value again would keep the file it has.
        ASSERT_FALSE(SetPhoto(1, DBData()).IsError());
        const std::vector<fs::path> before = FilesBelow(base / c.folder);
        ASSERT_FALSE(SetPhoto(1, Picture()).IsError());
        const std::vector<fs::path> after = FilesBelow(base / c.folder);
        ASSERT_EQ(after.size(), before.size() + 1);
        const fs::path written = after.size() == 1 ? after[0] : [&] {
            for (const fs::path& file : after)
                if (std::find(before.begin(), before.end(), file) == before.end()) return file;
            return fs::path();
        }();
        // The file holds the picture itself; the record, a reference.
        EXPECT_EQ(FileBytes(written), (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3, 4}));
        if (c.namedAsTheFile)
            EXPECT_EQ(written.filename(), "portrait.png");
        else
            EXPECT_EQ(written.filename().string().size(), 32u);
        EXPECT_LT(fs::file_size(path.GetPlatformFormat()), 1u << 20);
        EXPECT_EQ(ReadPhoto(1), Picture());
        // The same value set again (an edit left as it was) keeps its file.
        ASSERT_FALSE(SetPhoto(1, Picture()).IsError());
        EXPECT_EQ(FilesBelow(base / c.folder), after);
        Open(false);
        EXPECT_EQ(ReadPhoto(1), Picture());
    }
    // A new value takes the old one's place, its file going with it; an
    // emptied field leaves no file.
    const size_t files = FilesBelow(base).size();
    DBData other;
    other.SetAsContainer(QuadChar::kType_GIFf, {'G', 'I', 'F', '8'});
    ASSERT_FALSE(SetPhoto(1, other).IsError());
    EXPECT_EQ(FilesBelow(base).size(), files);
    EXPECT_EQ(ReadPhoto(1), other);
    ASSERT_FALSE(SetPhoto(1, DBData()).IsError());
    EXPECT_EQ(FilesBelow(base).size(), files - 1);
    EXPECT_TRUE(ReadPhoto(1).IsEmpty());

    // A file removed behind the program's back is reported, not shown as empty.
    ASSERT_FALSE(SetPhoto(2, other).IsError());
    for (const fs::path& file : FilesBelow(base / "db/media/Secure"))
        fs::remove(file);
    DBData gone;
    EXPECT_EQ(DBRecord(*user, people, keys[2]).GetFieldData(photo, gone).GetError(), DBError::kFileNotFound);

    // Turned off, the field keeps new containers in the file; those already
    // outside still read back.
    ASSERT_FALSE(SetPhoto(3, Picture()).IsError());
    ASSERT_FALSE(Define(photo, [](DBField& f) {
                     f.SetOptions(f.GetOptions() & ~DBField::kOptionStoredExternally);
                 }).IsError());
    const size_t kept = FilesBelow(base).size();
    ASSERT_FALSE(SetPhoto(0, Picture()).IsError());
    EXPECT_EQ(FilesBelow(base).size(), kept);
    EXPECT_EQ(ReadPhoto(0), Picture());
    EXPECT_EQ(ReadPhoto(3), Picture());
}

// A container field whose storage changes brings its records' containers
// along: into files of its folder, from one folder to another, back into
// the file. The new place is written and committed before the old one is
// let go of; a move cut short between batches leaves every record whole and
// goes on when run again.
TEST_F(DBFieldStorageTest, ContainersMoveWhereTheFieldsStorageNowKeepsThem) {
    // Enough people for more than one batch of a move.
    while (keys.size() < 70)
        Add(u"Someone");
    DBData gif;
    gif.SetAsContainer(QuadChar::kType_GIFf, {'G', 'I', 'F', '8'});
    for (size_t record = 0; record < keys.size(); ++record)
        ASSERT_FALSE(SetPhoto(record, record % 2 ? gif : Picture()).IsError());
    const auto expected = [&](size_t record) { return record % 2 ? gif : Picture(); };
    const auto storedAsReference = [&](size_t record) {
        KTPosition records;
        std::vector<uint8_t> stored;
        DBData raw;
        KTKey<255> table(KRecords);
        table.Append(people);
        return records.GetAnchor(*user->GetMainFile(), table) &&
               DBRecord::ReadStoredValue(records, keys[record], photo.GetValue(), 1, stored) &&
               !DBRecord::DecodeValue(stored, DBData::kTypeContainer, raw).IsError() &&
               DBContainerStorage::IsReference(raw);
    };
    const auto move = [&](const std::function<bool(uint64_t, uint64_t)>& proceed = {}) {
        uint64_t missing = 0;
        const DBError error = DBContainerStorage::MoveToStorage(*user, people, photo, {}, proceed, missing);
        EXPECT_EQ(missing, 0u);
        return error;
    };
    const auto pending = [&] {
        return DBField(Fields(), photo).HasAnyOfOptions(DBField::kOptionTransferPending);
    };
    // The containers' files: all below the database file's folder but its own.
    const auto outside = [&] {
        std::vector<fs::path> files = FilesBelow(databaseFolder);
        std::erase_if(files,
                      [](const fs::path& file) { return file.filename().string().starts_with("s.ovk"); });
        std::sort(files.begin(), files.end());
        return files;
    };
    struct Case {
        const char* what;
        bool external;
        bool secure;
        const char16_t* pathFormula;
        fs::path folder; // where every file lies afterwards; none: embedded
    };
    const Case cases[] = {
        {"embedded to open storage", true, false, nullptr, "db/Photo"},
        {"open storage to another folder", true, false, u"\"Pictures/\"", "db/Pictures"},
        {"open storage to secure storage", true, true, nullptr, "db/Secure"},
        {"back into the file", false, false, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(
            Define(photo, [&](DBField& f) {
                uint32_t options =
                    f.GetOptions() & ~(DBField::kOptionStoredExternally | DBField::kOptionOpenStorage);
                if (c.external) options |= DBField::kOptionStoredExternally;
                if (!c.secure) options |= DBField::kOptionOpenStorage;
                f.SetOptions(options | DBField::kOptionTransferPending);
                if (c.pathFormula) {
                    ASSERT_FALSE(
                        f.SetCalculation(DBField::kCalcStoragePath, alias, c.pathFormula, 0, "en").IsError());
                }
            }).IsError());
        const std::vector<fs::path> before = outside();
        // Cut short after the first batch: the records moved and those not
        // read back alike, and no file of theirs is gone.
        int batches = 0;
        EXPECT_EQ(move([&](uint64_t, uint64_t) { return ++batches < 2; }).GetError(), DBError::kUserCancel);
        EXPECT_TRUE(pending());
        for (size_t record = 0; record < keys.size(); ++record)
            ASSERT_EQ(ReadPhoto(record), expected(record)) << record;
        EXPECT_EQ(storedAsReference(0), c.external);
        EXPECT_EQ(storedAsReference(keys.size() - 1), !before.empty());
        if (!before.empty()) {
            EXPECT_EQ(std::ranges::count_if(before, [](const fs::path& file) { return fs::exists(file); }),
                      std::ptrdiff_t(keys.size() - 64));
        }
        // Run again, it goes on to the end.
        ASSERT_FALSE(move().IsError());
        EXPECT_FALSE(pending());
        const std::vector<fs::path> after = outside();
        if (c.external) {
            EXPECT_EQ(after.size(), keys.size());
            EXPECT_EQ(FilesBelow(base / c.folder).size(), keys.size());
        } else {
            EXPECT_TRUE(after.empty());
        }
        Open(false);
        for (size_t record = 0; record < keys.size(); ++record) {
            ASSERT_EQ(ReadPhoto(record), expected(record)) << record;
            EXPECT_EQ(storedAsReference(record), c.external) << record;
        }
        // Run once more, nothing moves.
        ASSERT_FALSE(move().IsError());
        EXPECT_EQ(outside(), after);
    }
}

// A deleted record's containers kept outside go with it once the delete is
// in the file: alone, or with the others of a Delete All; not when the
// delete is rolled back, and never a file another record names still.
TEST_F(DBFieldStorageTest, ADeletedRecordsFilesGoOnceTheDeleteIsCommitted) {
    ASSERT_FALSE(Define(photo, [](DBField& f) {
                     f.SetOptions(f.GetOptions() | DBField::kOptionStoredExternally |
                                  DBField::kOptionOpenStorage);
                 }).IsError());
    for (size_t record = 0; record < keys.size(); ++record)
        ASSERT_FALSE(SetPhoto(record, Picture()).IsError());
    ASSERT_EQ(FilesBelow(databaseFolder / "Photo").size(), keys.size());
    const auto fileOf = [&](size_t record) {
        KTPosition records;
        std::vector<uint8_t> stored;
        DBData reference;
        fs::path named;
        KTKey<255> table(KRecords);
        table.Append(people);
        EXPECT_TRUE(records.GetAnchor(*user->GetMainFile(), table));
        EXPECT_TRUE(DBRecord::ReadStoredValue(records, keys[record], photo.GetValue(), 1, stored));
        EXPECT_FALSE(DBRecord::DecodeValue(stored, DBData::kTypeContainer, reference).IsError());
        EXPECT_TRUE(DBContainerStorage::ReferencedFile(*user->GetMainFile(), reference, named));
        return std::pair{named, reference};
    };
    DBFile& file = *user->GetMainFile();

    // Rolled back: the record and its file stay.
    const fs::path first = fileOf(0).first;
    {
        KTTransaction transaction(file);
        ASSERT_FALSE(DBRecord(*user, people, keys[0]).Delete().IsError());
        EXPECT_TRUE(fs::exists(first));
    }
    EXPECT_TRUE(fs::exists(first));
    EXPECT_EQ(ReadPhoto(0), Picture());

    // Alone: its file goes.
    ASSERT_FALSE(DBRecord(*user, people, keys[0]).Delete().IsError());
    EXPECT_FALSE(fs::exists(first));

    // Another record is given the third one's reference as it is.
    const auto [third, reference] = fileOf(2);
    ASSERT_FALSE(SetPhoto(3, reference).IsError());
    EXPECT_EQ(fileOf(3).first, third);
    const fs::path second = fileOf(1).first;
    // Several in one transaction, as Delete All deletes them: their files
    // wait for its commit, and the one the fourth record names stays.
    {
        KTTransaction transaction(file);
        ASSERT_FALSE(DBRecord(*user, people, keys[1]).Delete().IsError());
        ASSERT_FALSE(DBRecord(*user, people, keys[2]).Delete().IsError());
        EXPECT_TRUE(fs::exists(second));
        ASSERT_FALSE(transaction.Commit().IsError());
    }
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::exists(third));
    EXPECT_EQ(ReadPhoto(3), Picture());
    ASSERT_FALSE(DBRecord(*user, people, keys[3]).Delete().IsError());
    EXPECT_TRUE(FilesBelow(databaseFolder / "Photo").empty());
}

TEST_F(DBFieldStorageTest, AFolderOutsideTheFilesOwnIsRefusedAndNothingIsWrittenThere) {
    fs::create_directories(base / "outside");
    fs::create_directory_symlink(base / "outside", databaseFolder / "link");
    DBBaseDirectoryCatalog directories(*user->GetMainFile());
    // Base directories are refused when they are set.
    for (const unistring& outside :
         {unistring(u"../outside/"), unistring(u"media/../../outside"),
          unistring::FromUTF8((base / "outside").string()), unistring(u"/tmp/"), unistring(u"link/")}) {
        SCOPED_TRACE(outside.ToUTF8());
        KTSerialKey<9> made;
        EXPECT_EQ(directories.CreateBaseDirectory(u"Out", outside, made).GetError(),
                  DBContainerStorage::kFolderOutsideFile);
    }
    KTSerialKey<9> inside;
    ASSERT_FALSE(
        directories.CreateBaseDirectory(u"In", unistring::FromUTF8((databaseFolder / "in").string()), inside)
            .IsError());
    ASSERT_FALSE(directories.CreateBaseDirectory(u"Nested", u"a/../b/", inside).IsError());

    // A path formula leading out is refused when the definition is checked,
    // and one that leads out only for some records, when a record is written.
    for (const char16_t* formula :
         {u"\"../outside/\"", u"\"link/\"", u"\"/tmp/\"", u"\"a/../../outside/\""}) {
        SCOPED_TRACE(ToUTF8(formula));
        DBField field(Fields(), photo);
        ASSERT_FALSE(field.Open().IsError());
        field.SetOptions(field.GetOptions() | DBField::kOptionStoredExternally | DBField::kOptionOpenStorage);
        ASSERT_FALSE(field.SetCalculation(DBField::kCalcStoragePath, alias, formula, 0, "en").IsError());
        EXPECT_EQ(field.Validate().GetError(), DBContainerStorage::kFolderOutsideFile);
        field.Abort();
    }
    ASSERT_FALSE(
        Define(photo, [&](DBField& f) {
            f.SetOptions(f.GetOptions() | DBField::kOptionStoredExternally | DBField::kOptionOpenStorage);
            ASSERT_FALSE(
                f.SetCalculation(DBField::kCalcStoragePath, alias, u"Name & \"/\"", 0, "en").IsError());
        }).IsError());
    DBRecord row(*user, people, keys[0]);
    ASSERT_FALSE(row.SetFieldData(name, Text(u"../outside")).IsError());
    ASSERT_FALSE(row.SetFieldData(photo, Picture()).IsError());
    EXPECT_EQ(row.Commit().GetError(), DBContainerStorage::kFolderOutsideFile);
    row.Abort();
    EXPECT_EQ(Find(u"Zorro"), std::vector<unistring>{u"Zorro"});
    // A link made inside to the folder outside is no way out either.
    ASSERT_FALSE(SetPhoto(1, DBData()).IsError());
    {
        DBRecord linked(*user, people, keys[1]);
        ASSERT_FALSE(linked.SetFieldData(name, Text(u"link")).IsError());
        ASSERT_FALSE(linked.SetFieldData(photo, Picture()).IsError());
        EXPECT_EQ(linked.Commit().GetError(), DBContainerStorage::kFolderOutsideFile);
    }
    EXPECT_TRUE(FilesBelow(base / "outside").empty());
    EXPECT_TRUE(FilesBelow(databaseFolder / "Zorro").empty());

    // A damaged reference naming a file outside is never read.
    std::ofstream(base / "outside" / "secret") << "secret";
    std::vector<uint8_t> bytes{1, 'P', 'N', 'G', 'f', 0, 0, 0, 17};
    for (char c : std::string("../outside/secret"))
        bytes.push_back(uint8_t(c));
    bytes.insert(bytes.end(), {0, 0, 0, 6});
    DBData forged;
    forged.SetAsContainer(DBContainerStorage::kReferenceCode, bytes);
    DBData read;
    EXPECT_EQ(DBContainerStorage::ReadBack(*user->GetMainFile(), forged, read).GetError(),
              DBError::kFileDamaged);
    EXPECT_TRUE(read.IsEmpty());
}

TEST_F(DBFieldStorageTest, AGlobalFieldCannotKeepItsContainersOutside) {
    DBField field(Fields(), photo);
    ASSERT_FALSE(field.Open().IsError());
    field.SetOptions(uint32_t(DBField::kOptionGlobal) | DBField::kOptionStoredExternally);
    EXPECT_EQ(field.Validate().GetError(), DBField::kGlobalStoredExternally);
    field.Abort();
}
