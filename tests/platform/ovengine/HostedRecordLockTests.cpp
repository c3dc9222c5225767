// Two users of one hosted file type into the same record: the second one is
// refused while the first edits it, told who holds it, and may edit it once
// the first has left the field.
#include "SolutionFixture.h"

#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTHost.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ReplaceSettings.h"

#include "testing/PostgresServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace OVTest;

class LockingWindow : public OVWindowModel {
public:
    using OVWindowModel::OVWindowModel;
    /// A replace puts the current record's value into the others.
    void SpecifyReplace(DBError& error, ReplaceSettings& settings, const DBData&, DBField&) override {
        settings.SetReplaceAction(ReplaceSettings::kCurrentContents);
        error = DBError();
    }
    bool ConfirmRelookup(const DBField&) override { return true; }

protected:
    ActiveObjectBase* CreateActiveObject() override { return new ActiveObjectBase(*this); }
};

class LockingSession : public OVSession {
public:
    OVWindowModel* CreateWindowObject(OVFileUser& fileUser, const KTAbstractKey& layoutKey, const unistring* name,
                                      const CoordRect* rect, uint32_t windowId, uint32_t flags) override {
        return new LockingWindow(fileUser, layoutKey, name, rect, windowId, flags);
    }
};

/// One user: a session named after them with the hosted file open and a
/// form window on its first record, the city field entered.
struct HostedUser {
    /// A field's value in each record as this user's copy of the file has it.
    std::vector<unistring> Values(const ContactsFile& keys, const KTSerialKey<9>& fieldKey) {
        std::vector<unistring> values;
        for (const auto& key : keys.records) {
            DBData value;
            EXPECT_FALSE(DBRecord(*fileUser, keys.table, key).GetFieldData(fieldKey, value).IsError());
            values.push_back(value.GetAsText());
        }
        return values;
    }
    std::vector<unistring> Cities(const ContactsFile& keys) { return Values(keys, keys.city); }
    /// The form's object of the field.
    KTSerialKey<9> ObjectOf(const KTAbstractKey& fieldKey) const {
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject && object->GetFieldSpec().GetFieldKey() == fieldKey)
                return object->GetKey();
        return LayoutObject::kNoObjectKey;
    }

    LockingSession session;
    RefCountedObjPtr<OVFileUser> fileUser;
    OVWindowModel* window{nullptr};
    KTSerialKey<9> cityObject = LayoutObject::kNoObjectKey;

    void Open(const char16_t* name, const UniversalPath& path, const ContactsFile& keys) {
        session.SetSessionName(name);
        fileUser = OpenContactsFile(session, path);
        ASSERT_TRUE(fileUser);
        window = session.OpenWindow(*fileUser, false, true);
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->GotoLayout(keys.formLayout).IsError());
        const DBError selected = window->SelectRow(1);
        ASSERT_FALSE(selected.IsError());
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject && object->GetFieldSpec().GetFieldKey() == keys.city)
                cityObject = object->GetKey();
        ASSERT_FALSE(window->GotoObject(cityObject).IsError());
    }
    void Close() {
        DBError error;
        if (fileUser) (void)session.CloseFileUser(error, fileUser.get());
        fileUser = nullptr;
    }
};

/// The sample contacts put on the server as "Contacts"; its hosted path.
/// With `home`, the contacts get a field "Home" that looks up the first name
/// of the contact of the same first name (through a second occurrence).
UniversalPath HostContacts(const Testing::PostgresServer& server, const Testing::TemporaryFolder& folder,
                           ContactsFile& keys, KTSerialKey<9>* home = nullptr) {
    HostAddress host;
    host.host = server.GetSocketFolder();
    LockingSession uploader;
    const UniversalPath local = UniversalPath::FromPlatform(folder.Append("Contacts.ovp12"));
    BuildContactsFile(uploader, local, keys);
    RefCountedObjPtr<OVFileUser> file = OpenContactsFile(uploader, local);
    EXPECT_TRUE(file);
    if (!file) return {};
    if (home) {
        KTSerialKey<9> same;
        DBTableAliasCatalog& aliases = file->GetTableAliasCatalog();
        EXPECT_FALSE(aliases.CreateTableAlias(u"Same Name", keys.table, same).IsError());
        EXPECT_FALSE(aliases.CreateRelationship(keys.occurrence, keys.firstName, same, keys.firstName).IsError());
        DBFieldCatalog* fields = file->GetFieldCatalog(keys.table);
        EXPECT_FALSE(fields->CreateField(u"Home", DBField::kDataText, *home).IsError());
        DBField field(*fields, *home);
        DBField::LookupDef lookup;
        lookup.context = keys.occurrence;
        lookup.source = DBFieldSpec(same, keys.firstName);
        EXPECT_FALSE(field.SetOptions(field.GetOptions() | DBField::kOptionLookup).IsError());
        EXPECT_FALSE(field.SetLookupDef(lookup).IsError());
    }
    EXPECT_FALSE(file->GetMainFile()->HostInto(host, "Contacts", {}, "uploader").IsError());
    DBError error;
    EXPECT_FALSE(uploader.CloseFileUser(error, file.get()).IsError());
    return MakeHostedPath(host, "Contacts");
}

/// A server of the test's own hosting the contacts, open as Anna and as Ben.
class HostedRecordLocks : public testing::Test {
protected:
    /// Skips the test without a server; with `home`, the contacts get the Home lookup.
    void Start(KTSerialKey<9>* home = nullptr) {
        if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
        hosted = HostContacts(server, folder, keys, home);
        ASSERT_FALSE(HasFailure());
        anna.Open(u"Anna", hosted, keys);
        ben.Open(u"Ben", hosted, keys);
    }
    void TearDown() override {
        ben.Close();
        anna.Close();
    }

    Testing::PostgresServer server;
    Testing::TemporaryFolder folder;
    ContactsFile keys;
    UniversalPath hosted;
    HostedUser anna;
    HostedUser ben;
};

} // namespace

TEST_F(HostedRecordLocks, TheSecondEditorOfARecordIsToldWhoHoldsIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    if (IsSkipped()) return;

    ASSERT_FALSE(anna.window->GetActiveObject()->SetText(u"Lisbon").IsError());
    const DBError refused = ben.window->GetActiveObject()->SetText(u"Porto");
    EXPECT_EQ(refused.GetError(), DBLockMgr::kRecordInUse);
    const DBLockError* holder = DBLockError::Retrieve(refused);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetConflictNameList().ToUTF8(), Testing::PostgresServer::ClientName("Anna"));
    EXPECT_FALSE(ben.window->GetActiveObject()->IsDirty());

    // Anna leaves the field, saving: the record is Ben's to change now, and
    // Anna is the one refused.
    ASSERT_FALSE(anna.window->GetActiveObject()->Exit(true).IsError());
    EXPECT_FALSE(ben.window->GetActiveObject()->SetText(u"Porto").IsError());
    ASSERT_FALSE(anna.window->GotoObject(anna.cityObject).IsError());
    const DBError again = anna.window->GetActiveObject()->SetText(u"Faro");
    EXPECT_EQ(again.GetError(), DBLockMgr::kRecordInUse);
    ASSERT_NE(DBLockError::Retrieve(again), nullptr);
    EXPECT_EQ(DBLockError::Retrieve(again)->GetConflictNameList().ToUTF8(),
              Testing::PostgresServer::ClientName("Ben"));
}

// A replace over the found set while another client edits one of its
// records: that record is passed over and counted, the others are written
// under their locks, which the replace lets go of when it is done.
TEST_F(HostedRecordLocks, AReplacePassesOverARecordAnotherClientEdits) {
    ASSERT_NO_FATAL_FAILURE(Start());
    if (IsSkipped()) return;

    ASSERT_FALSE(anna.window->GetActiveObject()->SetText(u"Lisbon").IsError());
    ASSERT_FALSE(ben.window->SelectRow(2).IsError());
    ASSERT_FALSE(ben.window->GotoObject(ben.cityObject).IsError());
    ASSERT_FALSE(ben.window->GetActiveObject()->SetText(u"Porto").IsError());
    const DBError replaced = ben.window->ReplaceRecords();
    EXPECT_EQ(replaced.GetError(), DataEntryView::kRecordsLocked);
    const auto counts = ErrorCount::Retrieve(replaced);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->GetCount(), 1);
    EXPECT_EQ(counts->GetCount2(), 3);
    const std::vector<unistring> before = ben.Cities(keys);
    EXPECT_NE(before[0], u"Porto");
    EXPECT_EQ(before[1], u"Porto");
    EXPECT_EQ(before[2], u"Porto");

    // Anna's edit is hers to keep; the replaced records reached the host,
    // and none of their locks is left behind.
    ASSERT_FALSE(anna.window->GetActiveObject()->Exit(true).IsError());
    ASSERT_FALSE(anna.fileUser->GetMainFile()->Refresh().IsError());
    EXPECT_EQ(anna.Cities(keys), (std::vector<unistring>{u"Lisbon", u"Porto", u"Porto"}));
    ASSERT_FALSE(anna.window->SelectRow(3).IsError());
    ASSERT_FALSE(anna.window->GotoObject(anna.cityObject).IsError());
    EXPECT_FALSE(anna.window->GetActiveObject()->SetText(u"Faro").IsError());
    ASSERT_FALSE(anna.window->GetActiveObject()->Exit(true).IsError());
}

// A relookup over the found set while another client edits one of its
// records: that record is passed over and counted, the others take their
// looked-up values.
TEST_F(HostedRecordLocks, ARelookupPassesOverARecordAnotherClientEdits) {
    KTSerialKey<9> home;
    ASSERT_NO_FATAL_FAILURE(Start(&home));
    if (IsSkipped()) return;

    ASSERT_FALSE(anna.window->GetActiveObject()->SetText(u"Lisbon").IsError());
    ASSERT_FALSE(ben.window->SelectRow(2).IsError());
    ASSERT_FALSE(ben.window->GotoObject(ben.ObjectOf(keys.firstName)).IsError());
    const DBError relooked = ben.window->RelookupRecords();
    EXPECT_EQ(relooked.GetError(), DataEntryView::kRecordsLocked);
    const auto counts = ErrorCount::Retrieve(relooked);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->GetCount(), 1);
    EXPECT_EQ(counts->GetCount2(), 3);
    EXPECT_EQ(ben.Values(keys, home), (std::vector<unistring>{u"", u"Bruno", u"Chiara"}));
    ASSERT_FALSE(anna.window->GetActiveObject()->Exit(true).IsError());
    ASSERT_FALSE(anna.fileUser->GetMainFile()->Refresh().IsError());
    EXPECT_EQ(anna.Values(keys, home), (std::vector<unistring>{u"", u"Bruno", u"Chiara"}));
    EXPECT_EQ(anna.Cities(keys)[0], u"Lisbon");
}

// Two users of one hosted file lose no edit of each other's.
// Anna has clicked into a field, Ben changes the record and commits: Anna's
// first keystroke starts from Ben's text. While Anna edits, a client that
// takes no lock commits the record: Anna's save is refused with the
// record-changed error, her typed text kept, the other's value on the host;
// saved again, knowingly, hers goes in. Once Anna lets go, Ben, who was
// refused, reads her commit from its notice and his entry shows it.
TEST_F(HostedRecordLocks, TwoUsersOfOneRecordLoseNoEdit) {
    ASSERT_NO_FATAL_FAILURE(Start());
    if (IsSkipped()) return;
    HostedUser carl;
    ASSERT_NO_FATAL_FAILURE(carl.Open(u"Carl", hosted, keys));
    ActiveObjectBase& annas = *anna.window->GetActiveObject();
    ActiveObjectBase& bens = *ben.window->GetActiveObject();
    ASSERT_FALSE(annas.SetText(u"Berlin").IsError());
    ASSERT_FALSE(annas.Exit(true).IsError());
    ASSERT_FALSE(anna.window->GotoObject(anna.cityObject).IsError());
    ASSERT_FALSE(annas.DoSetSelection(6, 6).IsError());

    ASSERT_FALSE(ben.fileUser->GetMainFile()->Refresh().IsError());
    ASSERT_FALSE(ben.window->GotoObject(ben.cityObject).IsError());
    ASSERT_FALSE(bens.SetText(u"Porto").IsError());
    ASSERT_FALSE(bens.Exit(true).IsError());
    ASSERT_FALSE(annas.InsertData(u"!").IsError());
    EXPECT_EQ(annas.GetTextObj(), u"Porto!");

    // Carl's client writes the record without asking for its lock.
    {
        DBRecord record(*carl.fileUser, keys.table, keys.records[0]);
        DBData value;
        ASSERT_FALSE(value.SetAsText(u"Faro").IsError());
        ASSERT_FALSE(record.SetFieldData(keys.city, value).IsError());
        ASSERT_FALSE(record.Commit().IsError());
    }
    EXPECT_EQ(annas.Exit(true).GetError(), kHostChangedMeanwhile);
    EXPECT_TRUE(annas.IsDirty());
    EXPECT_EQ(annas.GetTextObj(), u"Porto!");
    ASSERT_FALSE(carl.fileUser->GetMainFile()->Refresh().IsError());
    EXPECT_EQ(carl.Cities(keys)[0], u"Faro");
    // Ben meets Anna's lock meanwhile.
    ASSERT_FALSE(ben.window->GotoObject(ben.cityObject).IsError());
    EXPECT_EQ(bens.SetText(u"Braga").GetError(), DBLockMgr::kRecordInUse);

    ASSERT_FALSE(annas.Exit(true).IsError());
    ASSERT_FALSE(carl.fileUser->GetMainFile()->Refresh().IsError());
    EXPECT_EQ(carl.Cities(keys)[0], u"Porto!");
    // Ben's client hears of Anna's commit; his entry, unchanged, shows it.
    std::vector<HostNotice> notices;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ben.fileUser->GetMainFile()->HasHostChanges() && std::chrono::steady_clock::now() < deadline)
        ASSERT_FALSE(ben.fileUser->GetMainFile()->ReadHostNotices(notices).IsError());
    ASSERT_FALSE(bens.ReloadFromHost().IsError());
    EXPECT_EQ(bens.GetTextObj(), u"Porto!");
    EXPECT_EQ(ben.Cities(keys)[0], u"Porto!");
    EXPECT_FALSE(bens.SetText(u"Braga").IsError());
    ASSERT_FALSE(bens.Exit(true).IsError());
    carl.Close();
}

// A layout one client has open for change is not another's to change: the
// second is told who has it, and has it once the first has let go, as that
// one left it.
TEST_F(HostedRecordLocks, ALayoutIsChangedByOneClientAtATime) {
    ASSERT_NO_FATAL_FAILURE(Start());
    if (IsSkipped()) return;
    ASSERT_FALSE(anna.window->SetUserMode(OVWindowModel::kLayoutMode, true, false).IsError());
    ASSERT_FALSE(ben.window->SetUserMode(OVWindowModel::kLayoutMode, true, false).IsError());
    ASSERT_FALSE(anna.window->OpenLayoutForEditing().IsError());
    const DBError refused = ben.window->OpenLayoutForEditing();
    EXPECT_EQ(refused.GetError(), DBError::kDefinitionInUse);
    ASSERT_NE(DBLockError::Retrieve(refused), nullptr);
    EXPECT_EQ(DBLockError::Retrieve(refused)->GetConflictNameList().ToUTF8(),
              Testing::PostgresServer::ClientName("Anna"));
    EXPECT_FALSE(ben.window->IsLayoutOpenForEditing());

    anna.window->GetLayout()->SetColumns(3, 200);
    ASSERT_FALSE(anna.window->GetLayout()->Commit().IsError());
    ASSERT_FALSE(anna.window->SetUserMode(OVWindowModel::kBrowseMode, true, false).IsError());
    ASSERT_FALSE(ben.window->OpenLayoutForEditing().IsError());
    EXPECT_EQ(ben.window->GetLayout()->GetColumnCount(), 3);
    EXPECT_EQ(anna.window->OpenLayoutForEditing().GetError(), DBError::kDefinitionInUse);
}
