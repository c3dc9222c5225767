// A portal shows only the related records its account may see, whether its
// rows read for browsing (the default) or with the window cursor's own access.
#include "PortalFixture.h"

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "ovengine/OVSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quarn;

namespace {

/// The bundled solution in which the portal tests' contact has three calls,
/// "Secret" among them, and the account "Clerk", whose set sees every call
/// but the secret ones; the program then starts as Clerk or, with `asClerk`
/// false, as the full-access account it opens by itself.
class PortalRecordAccessTest : public PortalFixture {
protected:
    // Each test starts the program itself, as the account it names.
    void SetUp() override {}
    void Start(bool asClerk) {
        mAsClerk = asClerk;
        PortalFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(window->GetFileUser().LimitsRecordView(callsTable), asClerk);
    }
    void PrepareSolution(const std::string& path) override {
        OVSession session;
        DBError error;
        RefCountedObjPtr<DBFileUser> opened;
        session.OpenFileUser(error, opened, UniversalPath::FromPlatform(path), nullptr, DBAuthenticationInfo(), 0);
        ASSERT_FALSE(error.IsError()) << error.GetError();
        auto& file = static_cast<OVFileUser&>(*opened);
        DBTableAliasCatalog& aliases = file.GetTableAliasCatalog();
        KTSerialKey<9> calls, contacts, email, note, contactEmail;
        ASSERT_TRUE(aliases.GetKeyByName(u"Calls", calls));
        ASSERT_TRUE(aliases.GetKeyByName(u"Contacts", contacts));
        const KTSerialKey<9> table = aliases.GetBaseTableKey(calls);
        DBFieldCatalog& callFields = *DBFieldSpec(calls, KTSerialKey<9>()).GetFieldCatalog(file);
        ASSERT_TRUE(callFields.GetKeyByName(u"Email", email));
        ASSERT_TRUE(callFields.GetKeyByName(u"Note", note));
        ASSERT_TRUE(
            DBFieldSpec(contacts, KTSerialKey<9>()).GetFieldCatalog(file)->GetKeyByName(u"Email", contactEmail));
        DBData address;
        ASSERT_FALSE(DBRecord(file, aliases.GetBaseTableKey(contacts), KTSerialKey<9>(kBareContact))
                         .GetFieldData(contactEmail, address)
                         .IsError());
        ASSERT_FALSE(address.GetAsText().empty());
        for (const char16_t* text : {u"First call", u"Secret", u"Second call"}) {
            DBRecord call(file, table);
            DBData data;
            ASSERT_FALSE(call.SetFieldData(email, address).IsError());
            data.SetAsText(text);
            ASSERT_FALSE(call.SetFieldData(note, data).IsError());
            ASSERT_FALSE(call.Commit().IsError());
        }
        KTSerialKey<9> clerks, clerk;
        ASSERT_FALSE(file.GetPrivilegesCatalog().CreateMember(u"Clerks", clerks).IsError());
        DBPrivileges set(file.GetPrivilegesCatalog(), clerks);
        ASSERT_FALSE(set.SetAccessBits(DBPrivileges::kNormalMenusPrivilege).IsError());
        ASSERT_FALSE(set.SetLayoutAccess(KUnknown, {}).IsError());
        ASSERT_FALSE(set.SetRecordViewRule(table, {calls, u"Note <> \"Secret\""}).IsError());
        DBUserAccountCatalog& accounts = file.GetUserAccountCatalog();
        ASSERT_FALSE(accounts.CreateAccount(u"Clerk", u"", clerks, clerk).IsError());
        if (mAsClerk) {
            ASSERT_FALSE(DBUserAccount(accounts, file.GetUserAccountKey()).SetAutoLogin(false).IsError());
            ASSERT_FALSE(DBUserAccount(accounts, clerk).SetAutoLogin(true).IsError());
        }
        ASSERT_FALSE(session.CloseFileUser(error, opened.get()).IsError());
    }

    /// A portal of four rows over the calls showing the call's note, whose
    /// rows read with the window cursor's own access when `keepAccess` is set.
    PortalLayoutObjectView* ShowPortal(bool keepAccess) {
        PortalLayoutObject& portal = AddPortal(4, false);
        portal.SetPortalFlag(PortalLayoutObject::kKeepCursorAccessFlag, keepAccess);
        return PortalFixture::ShowPortal(portal);
    }

    bool mAsClerk{false};
};

TEST_F(PortalRecordAccessTest, TheClerksPortalsLeaveOutTheCallsItMayNotSee) {
    Start(true);
    ASSERT_FALSE(HasFatalFailure());
    for (const bool keepAccess : {false, true}) {
        PortalLayoutObjectView* view = ShowPortal(keepAccess);
        EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"First call", "Second call", "", ""})) << keepAccess;
    }
}

TEST_F(PortalRecordAccessTest, TheFullAccessAccountsPortalsShowEveryCall) {
    Start(false);
    ASSERT_FALSE(HasFatalFailure());
    for (const bool keepAccess : {false, true}) {
        PortalLayoutObjectView* view = ShowPortal(keepAccess);
        EXPECT_EQ(DrawnRows(*view), (std::vector<std::string>{"First call", "Secret", "Second call", ""}))
            << keepAccess;
    }
}

} // namespace
