/*
 * Builds a small contacts file on disk and opens it again, so that engine tests start from stored
 * data and not from objects left over in memory. BuildContactsFile creates the tables, records,
 * layouts and script, notes their keys in a ContactsFile and closes the file; OpenContactsFile
 * then opens the same path through the same session. SolutionTest runs the two in that order
 * before each test and keeps the session, the keys and the open file for the test body. The
 * session type is a template parameter, so a test can bring its own kind.
 */
#pragma once

#include "basekit/UniversalPath.h"
#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace OVTest {

using namespace Quarn;

/// The keys of what the fixture file holds.
struct ContactsFile {
    KTSerialKey<9> table;
    KTSerialKey<9> occurrence;
    KTSerialKey<9> firstName;
    KTSerialKey<9> city;
    std::vector<KTSerialKey<9>> records;
    KTSerialKey<9> formLayout;
    KTSerialKey<9> listLayout;
    KTSerialKey<9> script;
};

/// Writes a file with one table of contacts (two text fields, three records),
/// a form layout (header, body, footer; field objects with text labels, a
/// title), a list layout and a script, then closes it.
inline void BuildContactsFile(OVSession& session, const UniversalPath& path, ContactsFile& keys) {
    // The ASSERT_ macros return from the function on failure and so need one that returns void;
    // the keys go out through a parameter for that reason.
    DBError error;
    RefCountedObjPtr<DBFileUser> created;
    ASSERT_FALSE(session.CreateFileUser(error, created, path, DBAuthenticationInfo()).IsError());
    // Borrowed from created, which keeps the file user alive until the function ends.
    auto* fileUser = dynamic_cast<OVFileUser*>(created.get());
    ASSERT_NE(fileUser, nullptr);

    // Each step needs the key the one before it filled in: the occurrence refers to the table, and
    // the layouts further down refer to the occurrence and the fields.
    ASSERT_FALSE(fileUser->GetTableCatalog().CreateTable(u"Contacts", keys.table).IsError());
    ASSERT_FALSE(fileUser->GetTableAliasCatalog()
                     .CreateTableAlias(u"Contacts", keys.table, keys.occurrence)
                     .IsError());
    DBFieldCatalog* fields = fileUser->GetFieldCatalog(keys.table);
    ASSERT_NE(fields, nullptr);
    ASSERT_FALSE(fields->CreateField(u"First Name", DBField::kDataText, keys.firstName).IsError());
    ASSERT_FALSE(fields->CreateField(u"City", DBField::kDataText, keys.city).IsError());
    // Only the first name is set; the city stays unset in all three records.
    for (const char16_t* name : {u"Ada", u"Bruno", u"Chiara"}) {
        DBRecord record(*fileUser, keys.table);
        DBData value;
        ASSERT_FALSE(value.SetAsText(name).IsError());
        ASSERT_FALSE(record.SetFieldData(keys.firstName, value).IsError());
        ASSERT_FALSE(record.Commit().IsError());
        keys.records.push_back(record.GetKey());
    }

    OVLayout form(fileUser->GetLayoutCatalog());
    ASSERT_FALSE(form.Create(u"Contact Details").IsError());
    form.SetTableAliasKey(keys.occurrence);
    form.SetBaseWidth(600);
    // The parts are added out of their order on the layout. The objects below are placed for
    // header, body, footer: the header covers 0 to 50 and holds the title at 10, the body covers
    // 50 to 250 and holds the rows at 70 and 100.
    ASSERT_FALSE(form.GetPartList().AddPart(LayoutPart::kBodyPart, 200).IsError());
    ASSERT_FALSE(form.GetPartList().AddPart(LayoutPart::kFooterPart, 30).IsError());
    ASSERT_FALSE(form.GetPartList().AddPart(LayoutPart::kHeaderPart, 50).IsError());
    form.AddTextObject(u"Contact Details", {20, 10, 300, 24}).SetObjectName(u"Title");
    form.AddTextObject(u"First Name", {20, 70, 100, 20});
    form.AddFieldObject(DBFieldSpec(keys.occurrence, keys.firstName), {130, 70, 200, 20});
    form.AddTextObject(u"City", {20, 100, 100, 20});
    form.AddFieldObject(DBFieldSpec(keys.occurrence, keys.city), {130, 100, 200, 20}).SetFlag(0x200, true);
    ASSERT_FALSE(form.Commit().IsError());
    keys.formLayout = form.GetKey();

    OVLayout list(fileUser->GetLayoutCatalog());
    ASSERT_FALSE(list.Create(u"Contact List").IsError());
    list.SetTableAliasKey(keys.occurrence);
    list.SetViewStyle(OVLayout::kListView);
    ASSERT_FALSE(list.GetPartList().AddPart(LayoutPart::kBodyPart, 24).IsError());
    list.AddFieldObject(DBFieldSpec(keys.occurrence, keys.firstName), {10, 2, 200, 20});
    ASSERT_FALSE(list.Commit().IsError());
    keys.listLayout = list.GetKey();

    OVScript script(fileUser->GetScriptCatalog());
    ASSERT_FALSE(script.Create(u"Show Contacts").IsError());
    script.AddStep(6, u"Contact List");
    script.AddStep(89);
    // The escapes keep the accented letters and the dash independent of the source file's
    // encoding, and give the script text beyond ASCII.
    script.AddStep(1, u"\u00c9t\u00e9 \u2014 sorted by city");
    ASSERT_FALSE(script.Commit().IsError());
    keys.script = script.GetKey();

    ASSERT_FALSE(session.CloseFileUser(error, fileUser).IsError());
}

/// The first object of the layout that shows the field; kNoObjectKey when none does.
inline KTSerialKey<9> FieldObjectOf(const OVLayout& layout, const KTAbstractKey& field) {
    // The type is tested first, so only field objects are asked for their field. The occurrence is
    // not compared: the same field shown through another occurrence matches too.
    for (const auto& object : layout.GetObjectStore())
        if (object->GetType() == LayoutObject::kFieldObject && object->GetFieldSpec().GetFieldKey() == field)
            return object->GetKey();
    return LayoutObject::kNoObjectKey;
}

/// The file reopened through the session's usual road.
inline RefCountedObjPtr<OVFileUser> OpenContactsFile(OVSession& session, const UniversalPath& path) {
    DBError error;
    RefCountedObjPtr<DBFileUser> opened;
    session.OpenFileUser(error, opened, path, nullptr, DBAuthenticationInfo(), 0);
    // ASSERT_ cannot be used in a function that returns a value, so a failure is recorded here and
    // the function carries on. The result is null when nothing was opened or the file user is of
    // another type, and the caller has to check it.
    EXPECT_FALSE(error.IsError()) << error.GetError();
    return RefCountedObjPtr<OVFileUser>(dynamic_cast<OVFileUser*>(opened.get()));
}

/// A session of the given kind with the contacts file built and open again.
template <typename Session> class SolutionTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildContactsFile(session, path, keys);
        fileUser = OpenContactsFile(session, path);
        ASSERT_TRUE(fileUser);
    }

    // The order of these members matters. The path is built from the folder, so the folder must be
    // declared first; destruction runs backwards, letting go of the file user before the session,
    // and of both before the folder.
    Testing::TemporaryFolder folder;
    UniversalPath path = UniversalPath::FromPlatform(folder.Append("Contacts.ovp12"));
    Session session;
    ContactsFile keys;
    RefCountedObjPtr<OVFileUser> fileUser;
};

} // namespace OVTest
