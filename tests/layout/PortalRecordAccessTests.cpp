// A portal shows only the related records its account may see, whether its
// rows read for browsing (the default) or with the window cursor's own access.
#include "AppFixture.h"

#include "app/WindowList.h"
#include "dbcore/DBCursor.h"

#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "layout/objects/PortalRowView.h"
#include "layout/objects/ProLayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/Viewkit.h"
#include "win/WinUser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quarn;

namespace {

/// The bundled solution in which contact 5 has three calls, "Secret" among
/// them, and the account "Clerk", whose set sees every call but the secret
/// ones; the program then starts as Clerk or, with `asClerk` false, as the
/// full-access account it opens by itself.
class PortalRecordAccessTest : public AppFixture {
protected:
    void Start(bool asClerk) {
        const std::string path = PlaceSolution();
        {
            OVSession session;
            DBError error;
            RefCountedObjPtr<DBFileUser> opened;
            session.OpenFileUser(error, opened, UniversalPath::FromPlatform(path), nullptr, DBAuthenticationInfo(), 0);
            ASSERT_FALSE(error.IsError()) << error.GetError();
            auto& file = static_cast<OVFileUser&>(*opened);
            DBTableAliasCatalog& aliases = file.GetTableAliasCatalog();
            ASSERT_TRUE(aliases.GetKeyByName(u"Calls", callsAlias));
            ASSERT_TRUE(aliases.GetKeyByName(u"Contacts", contactsAlias));
            const KTSerialKey<9> callsTable = aliases.GetBaseTableKey(callsAlias);
            DBFieldCatalog& callFields = *DBFieldSpec(callsAlias, KTSerialKey<9>()).GetFieldCatalog(file);
            ASSERT_TRUE(callFields.GetKeyByName(u"Email", callEmail));
            ASSERT_TRUE(callFields.GetKeyByName(u"Note", callNote));
            KTSerialKey<9> contactEmail;
            ASSERT_TRUE(DBFieldSpec(contactsAlias, KTSerialKey<9>()).GetFieldCatalog(file)->GetKeyByName(u"Email",
                                                                                                        contactEmail));
            DBData email;
            ASSERT_FALSE(DBRecord(file, aliases.GetBaseTableKey(contactsAlias), KTSerialKey<9>(kContact))
                             .GetFieldData(contactEmail, email)
                             .IsError());
            ASSERT_FALSE(email.GetAsText().empty());
            for (const char16_t* note : {u"First call", u"Secret", u"Second call"}) {
                DBRecord call(file, callsTable);
                DBData data;
                ASSERT_FALSE(call.SetFieldData(callEmail, email).IsError());
                data.SetAsText(note);
                ASSERT_FALSE(call.SetFieldData(callNote, data).IsError());
                ASSERT_FALSE(call.Commit().IsError());
            }
            KTSerialKey<9> clerks, clerk;
            ASSERT_FALSE(file.GetPrivilegesCatalog().CreateMember(u"Clerks", clerks).IsError());
            DBPrivileges set(file.GetPrivilegesCatalog(), clerks);
            ASSERT_FALSE(set.SetAccessBits(DBPrivileges::kNormalMenusPrivilege).IsError());
            ASSERT_FALSE(set.SetLayoutAccess(KUnknown, {}).IsError());
            ASSERT_FALSE(set.SetRecordViewRule(callsTable, {callsAlias, u"Note <> \"Secret\""}).IsError());
            DBUserAccountCatalog& accounts = file.GetUserAccountCatalog();
            ASSERT_FALSE(accounts.CreateAccount(u"Clerk", u"", clerks, clerk).IsError());
            if (asClerk) {
                ASSERT_FALSE(DBUserAccount(accounts, file.GetUserAccountKey()).SetAutoLogin(false).IsError());
                ASSERT_FALSE(DBUserAccount(accounts, clerk).SetAutoLogin(true).IsError());
            }
            ASSERT_FALSE(session.CloseFileUser(error, opened.get()).IsError());
        }
        StartProgram();
        window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->GetFileUser().LimitsRecordView(window->GetFileUser().GetTableAliasCatalog().GetBaseTableKey(callsAlias)),
                  asClerk);
        window->GetDocViewController()->SetNeedsUpdate(0);
        window->GetDocViewController()->UpdateIfNeeded();
        root = new LayoutView;
        root->SetIsWindowRoot(true);
        root->SetFrame({0, 0, 800, 800});
        ASSERT_FALSE(window->GetCursor()->Get(kContact).IsError());
    }
    void TearDown() override {
        Viewkit::DeliverPostedMessages();
        if (root) root->Release();
        Viewkit::ForceFlushAutoReleasedViews();
        AppFixture::TearDown();
    }

    /// A portal of four rows over the calls showing the call's note, whose
    /// rows read with the window cursor's own access when `keepAccess` is set.
    PortalLayoutObjectView* ShowPortal(bool keepAccess) {
        auto made = std::make_unique<PortalLayoutObject>();
        made->SetBounds({300, 200, 200, 80});
        made->SetTableAliasKey(callsAlias);
        made->SetRowCount(4);
        made->SetPortalFlag(PortalLayoutObject::kKeepCursorAccessFlag, keepAccess);
        auto& portal = static_cast<PortalLayoutObject&>(window->GetLayout()->GetObjectStore().Add(std::move(made)));
        auto note = std::make_unique<FieldLayoutObject>();
        note->SetBounds({310, 200, 150, 20});
        note->SetFieldSpec(DBFieldSpec(callsAlias, callNote));
        note->SetParentKey(portal.GetKey());
        window->GetLayout()->GetObjectStore().Add(std::move(note));
        auto* view = new PortalLayoutObjectView(*window, portal.GetKey(), KTSerialKey<9>(), 1);
        root->AddChild(view);
        view->Release();
        view->InitWithBehavior(nullptr, nullptr, &manager);
        view->SyncFrameWithObject();
        view->BuildPortalRows();
        return view;
    }
    /// The text each row draws, in row order.
    static std::vector<std::string> DrawnRows(PortalLayoutObjectView& view) {
        std::vector<std::string> rows;
        for (int64_t slot = 0; slot < view.GetSlotCount(); ++slot) {
            RecordingGraphics graphics;
            PortalRowView* row = view.GetRowView(slot);
            row->DrawView(graphics, row->GetBounds());
            std::string text;
            for (const RecordingGraphics::Call& call : graphics.GetCalls())
                if (call.op == RecordingGraphics::Op::Text) text += std::string(call.text.begin(), call.text.end());
            rows.push_back(text);
        }
        return rows;
    }

    static constexpr uint64_t kContact = 5;
    OVDocWindow* window{nullptr};
    LayoutView* root{nullptr};
    ProLayoutObjectRenderProxyManager manager;
    KTSerialKey<9> callsAlias, contactsAlias, callEmail, callNote;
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
