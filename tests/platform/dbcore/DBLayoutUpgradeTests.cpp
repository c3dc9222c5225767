// Files written before a record's values were packed into its own node: the
// fixture was made by the engine of that layout (a table Items with Title,
// Count and Notes of three repetitions; record 3 deleted; record 2's first
// Notes 3,000 characters long).
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileConverter.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTFile.h"

#include "main/WithoutFileRightOverride.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Quarn;
namespace fs = std::filesystem;

namespace {

// The folder comes from the build as a macro. The tests only copy this file and never open it in
// place, since opening a copy upgrades it and the fixture must keep its old layout.
const std::string kFixture = std::string(OV_DBCORE_FIXTURES) + "/records-before-packing.ovk";

// Opened as binary so that no byte is translated and two files can be compared exactly. A file
// that can't be opened gives an empty string.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted because a directory iterator gives its entries in no fixed order. Subfolders are listed
// by name but not entered.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Ten characters repeated 300 times make the 3,000 characters that the fixture holds in record 2.
std::u16string LongNotes() {
    std::u16string text;
    for (int i = 0; i < 300; ++i)
        text += u"long text ";
    return text;
}

DBData Text(const std::u16string& text) {
    DBData data;
    data.SetAsText(text);
    return data;
}

/// The fixture's table opened through a session, its keys found by name.
struct OpenedItems {
    // Returns early when the file does not open or has no Items, leaving found false. Tests
    // therefore check opened first and then found before they use any key.
    explicit OpenedItems(const std::string& path) {
        DBError error;
        opened = session.OpenFileUser(error, user, UniversalPath::FromPlatform(path), nullptr, {}, 0);
        if (opened.IsError()) return;
        DBTableAliasCatalog& aliases = user->GetTableAliasCatalog();
        if (!aliases.GetKeyByName(u"Items", alias)) return;
        table = aliases.GetBaseTableKey(alias);
        DBFieldCatalog* fields = user->GetFieldCatalog(table);
        found = fields && fields->GetKeyByName(u"Title", title) && fields->GetKeyByName(u"Count", count) &&
                fields->GetKeyByName(u"Notes", notes);
    }
    // Closes the file while the session still exists, as members are destroyed only after this
    // body. A test can thus end a block to have the file closed and then look at it on disk.
    ~OpenedItems() {
        DBError error;
        if (user) session.CloseFileUser(error, user.get());
    }
    // Repetitions count from 1. An empty value gives an empty string, so a cleared repetition and
    // one never filled read alike.
    std::u16string Read(uint64_t record, const KTSerialKey<9>& field, uint16_t repetition = 1) {
        DBRecord values(*user, table, KTSerialKey<9>(record));
        DBData data;
        EXPECT_FALSE(values.GetFieldData(field, data, repetition).IsError());
        return data.IsEmpty() ? std::u16string() : std::u16string(data.GetAsText());
    }
    // Without sorting, the rows stay in the order that FindAll gives them. With it, the same row
    // set is sorted in place by Title, ascending.
    std::vector<uint64_t> Rows(bool sortedByTitle) {
        RefCountedObjPtr<DBRowSet> rows;
        EXPECT_FALSE(user->FindAll(alias, rows).IsError());
        if (sortedByTitle) {
            DBSortSpec order;
            order.AddEntry({DBFieldSpec(alias, title), true, {}, 0});
            EXPECT_FALSE(user->SortRecords(*rows, order).IsError());
        }
        std::vector<uint64_t> serials;
        for (const auto& key : rows->GetRows())
            serials.push_back(key.GetValue());
        return serials;
    }

    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
    DBError opened;
    bool found{false};
    KTSerialKey<9> alias, table, title, count, notes;
};

/// A file that fails its upgrade after the records were packed in the copy.
class FailingUpgradeFile : public DBFile {
protected:
    // The real upgrade runs first and an error of its own is passed on unchanged, so kDiskFull
    // means that the packing succeeded and only what follows it was cut short.
    DBError UpgradeLayout(int32_t fromFormat) override {
        if (DBError error = DBFile::UpgradeLayout(fromFormat); error.IsError()) return error;
        return DBError(DBError::kDiskFull);
    }
};

} // namespace

// Opened in place, or converted into a new file: every value reads as written,
// long ones whole, the deleted record stays deleted, and the file is of the
// packed layout, written and read again after its upgrade.
TEST(DBLayoutUpgrade, AFileOfTheLayoutBeforePackingKeepsEveryValue) {
    // Each way starts from a new folder and a new copy of the fixture, and both must end with the
    // same values.
    for (const bool converted : {false, true}) {
        SCOPED_TRACE(converted ? "converted into a new file" : "opened in place");
        Testing::TemporaryFolder folder;
        const std::string old = folder.Append("items.ovk");
        fs::copy_file(kFixture, old);
        std::string path = old;
        if (converted) {
            // Only a file of an older version converts: the fixture as the
            // version before the current one stamped it.
            {
                KTFile stamped;
                ASSERT_FALSE(stamped.Open(UniversalPath::FromPlatform(old), true).IsError());
                ASSERT_FALSE(stamped.SetFormatVersion(KTFile::kCurrentFileVersion - 1).IsError());
                ASSERT_FALSE(stamped.Close().IsError());
            }
            // Taken after the stamping, because the source to compare with is the stamped file and
            // no longer equals the fixture.
            const std::string before = ReadWhole(old);
            path = folder.Append("items new.ovk");
            ASSERT_FALSE(DBFileConverter(UniversalPath::FromPlatform(old), UniversalPath::FromPlatform(path), {})
                             .Run()
                             .IsError());
            EXPECT_EQ(ReadWhole(old), before) << "the converted file stays as it was";
        }
        {
            // The block closes the file at its end, so the reads after it come from what was
            // written to disk.
            OpenedItems items(path);
            ASSERT_FALSE(items.opened.IsError());
            ASSERT_TRUE(items.found);
            EXPECT_EQ(items.user->GetMainFile()->GetStoreFormat(), KTFile::kFormatVersion);
            // Record 3 is left out because it was deleted. The empty entries matter as much as the
            // filled ones: repetition 2 of record 1 lies between two filled ones and must not take
            // the value of either neighbour.
            const struct {
                uint64_t record;
                KTSerialKey<9> field;
                uint16_t repetition;
                std::u16string text;
            } values[] = {
                {1, items.title, 1, u"Ada"},     {1, items.count, 1, u"3"},       {1, items.notes, 1, u"first"},
                {1, items.notes, 2, u""},        {1, items.notes, 3, u"third"},   {2, items.title, 1, u"Grace"},
                {2, items.notes, 1, LongNotes()}, {2, items.count, 1, u""},       {4, items.title, 1, u"\u00c9mile"},
                {4, items.count, 1, u"7"},       {4, items.notes, 1, u""},        {4, items.notes, 3, u"\u4e2d\u6587"},
            };
            for (const auto& value : values)
                EXPECT_EQ(items.Read(value.record, value.field, value.repetition), value.text)
                    << value.record << " / " << value.field.GetValue() << " / " << value.repetition;
            EXPECT_EQ(items.Rows(false), (std::vector<uint64_t>{1, 2, 4}));
            // The titles are Ada, Émile and Grace for records 1, 4 and 2. By code point É would
            // come after G and give 1, 2, 4, so this order also shows that the sort collates.
            EXPECT_EQ(items.Rows(true), (std::vector<uint64_t>{1, 4, 2}));

            // The long value comes in from apart, another goes out to it.
            DBRecord grace(*items.user, items.table, KTSerialKey<9>(uint64_t{2}));
            ASSERT_FALSE(grace.SetFieldData(items.notes, Text(u"short")).IsError());
            ASSERT_FALSE(grace.Commit().IsError());
            DBRecord ada(*items.user, items.table, KTSerialKey<9>(uint64_t{1}));
            // One commit carries two changes to the same field: repetition 2 grows from nothing to
            // 3,001 characters, and repetition 3 is cleared by an empty value. Repetition 1 is not
            // touched and must survive, as the second opening checks.
            ASSERT_FALSE(ada.SetFieldData(items.notes, Text(LongNotes() + u"!"), 2).IsError());
            ASSERT_FALSE(ada.SetFieldData(items.notes, DBData(), 3).IsError());
            ASSERT_FALSE(ada.Commit().IsError());
        }
        OpenedItems again(path);
        ASSERT_FALSE(again.opened.IsError());
        EXPECT_EQ(again.Read(2, again.notes), u"short");
        EXPECT_EQ(again.Read(1, again.notes, 1), u"first");
        EXPECT_EQ(again.Read(1, again.notes, 2), LongNotes() + u"!");
        EXPECT_EQ(again.Read(1, again.notes, 3), u"");
        // Nothing of the upgrade is left beside the file.
        for (const std::string& name : NamesIn(folder.GetPath()))
            EXPECT_NE(name[0], '.') << name;
    }
}

TEST(DBLayoutUpgrade, AFailedUpgradeLeavesTheFileAsItWas) {
    Testing::TemporaryFolder folder;
    const std::string path = folder.Append("items.ovk");
    fs::copy_file(kFixture, path);
    {
        RefCountedObjPtr<DBFile> file(new FailingUpgradeFile);
        // The error of the upgrade must come out of Open unchanged, and the file must not be left
        // half open.
        EXPECT_EQ(file->Open(UniversalPath::FromPlatform(path)).GetError(), DBError::kDiskFull);
        EXPECT_FALSE(file->IsOpen());
    }
    // The file object is gone by now, so this compares what is really on disk. Equal bytes mean
    // that the failed upgrade never wrote to the original.
    EXPECT_EQ(ReadWhole(path), ReadWhole(kFixture));
    // The folder holds just the one file, so the copy that was being upgraded has been removed
    // too.
    EXPECT_EQ(NamesIn(folder.GetPath()), std::vector<std::string>{"items.ovk"});
    // The next open upgrades it.
    OpenedItems items(path);
    // This opening goes through a session, where nothing forces a failure, and shows that the
    // earlier attempt did not spoil the file for later use.
    ASSERT_FALSE(items.opened.IsError());
    EXPECT_EQ(items.user->GetMainFile()->GetStoreFormat(), KTFile::kFormatVersion);
    EXPECT_EQ(items.Read(1, items.notes, 3), u"third");
}

// A file that may not be written reads upgraded in memory and stays as it was.
TEST(DBLayoutUpgrade, AFileThatMayNotBeWrittenReadsUpgradedAndStaysAsItWas) {
    Testing::TemporaryFolder folder;
    const std::string path = folder.Append("items.ovk");
    fs::copy_file(kFixture, path);
    // Set after the copy is made, so the file can be read but not written when it is opened.
    fs::permissions(path, fs::perms::owner_read);
    {
        // Declared before the file is opened and destroyed after it is closed, so it is in effect
        // for the whole use of the file.
        WithoutFileRightOverride ordinary;
        OpenedItems items(path);
        ASSERT_FALSE(items.opened.IsError());
        ASSERT_TRUE(items.found);
        EXPECT_TRUE(items.user->IsReadOnly());
        EXPECT_EQ(items.Read(2, items.notes), LongNotes());
        EXPECT_EQ(items.Rows(true), (std::vector<uint64_t>{1, 4, 2}));
        DBRecord ada(*items.user, items.table, KTSerialKey<9>(uint64_t{1}));
        // The change is refused as soon as the value is set, before any commit.
        EXPECT_TRUE(ada.SetFieldData(items.title, Text(u"Changed")).IsError());
    }
    EXPECT_EQ(ReadWhole(path), ReadWhole(kFixture));
    EXPECT_EQ(NamesIn(folder.GetPath()), std::vector<std::string>{"items.ovk"});
    // Write permission is given back before the folder is removed, since some platforms refuse to
    // delete a read-only file.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}
