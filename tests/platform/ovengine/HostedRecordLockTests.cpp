// Two users of one hosted file type into the same record: the second one is
// refused while the first edits it, told who holds it, and may edit it once
// the first has left the field.
#include "SolutionFixture.h"

#include "dbcore/DBErrorDetails.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBLockMgr.h"
#include "dbcore/KTHost.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVWindowModel.h"

#include "testing/PostgresServer.h"

#include <gtest/gtest.h>

namespace {

using namespace OVTest;

class LockingWindow : public OVWindowModel {
public:
    using OVWindowModel::OVWindowModel;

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

} // namespace

TEST(HostedRecordLocks, TheSecondEditorOfARecordIsToldWhoHoldsIt) {
    Testing::PostgresServer server;
    if (!server.IsStarted()) GTEST_SKIP() << server.GetReason();
    Testing::TemporaryFolder folder;
    ContactsFile keys;
    HostAddress host;
    host.host = server.GetSocketFolder();
    {
        LockingSession uploader;
        const UniversalPath local = UniversalPath::FromPlatform(folder.Append("Contacts.ovp12"));
        BuildContactsFile(uploader, local, keys);
        RefCountedObjPtr<OVFileUser> file = OpenContactsFile(uploader, local);
        ASSERT_TRUE(file);
        ASSERT_FALSE(file->GetMainFile()->HostInto(host, "Contacts", {}, "uploader").IsError());
        DBError error;
        ASSERT_FALSE(uploader.CloseFileUser(error, file.get()).IsError());
    }
    const UniversalPath hosted = MakeHostedPath(host, "Contacts");
    HostedUser anna;
    HostedUser ben;
    anna.Open(u"Anna", hosted, keys);
    ben.Open(u"Ben", hosted, keys);
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    ASSERT_FALSE(anna.window->GetActiveObject()->SetText(u"Lisbon").IsError());
    const DBError refused = ben.window->GetActiveObject()->SetText(u"Porto");
    EXPECT_EQ(refused.GetError(), DBLockMgr::kRecordInUse);
    const DBLockError* holder = DBLockError::Retrieve(refused);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetConflictNameList(), u"Anna");
    EXPECT_FALSE(ben.window->GetActiveObject()->IsDirty());

    // Anna leaves the field, saving: the record is Ben's to change now, and
    // Anna is the one refused.
    ASSERT_FALSE(anna.window->GetActiveObject()->Exit(true).IsError());
    EXPECT_FALSE(ben.window->GetActiveObject()->SetText(u"Porto").IsError());
    ASSERT_FALSE(anna.window->GotoObject(anna.cityObject).IsError());
    const DBError again = anna.window->GetActiveObject()->SetText(u"Faro");
    EXPECT_EQ(again.GetError(), DBLockMgr::kRecordInUse);
    ASSERT_NE(DBLockError::Retrieve(again), nullptr);
    EXPECT_EQ(DBLockError::Retrieve(again)->GetConflictNameList(), u"Ben");
    ben.Close();
    anna.Close();
}
