// What an account may do with a layout comes from its privilege set: a window
// shows the layout with that access, nothing of a barred layout can be entered,
// and layout mode claims the layout it changes against the file's other windows.
#include "EntrySession.h"
#include "SolutionFixture.h"

#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "ovengine/LayoutObject.h"

#include <gtest/gtest.h>

namespace {

using namespace OVTest;

/// The contacts file opened as "Clerk", whose set lets it view the form
/// layout, change its records and not see the list layout at all, and
/// manage layouts.
class LayoutAccessTest : public SolutionTest<EntrySession<ActiveObjectBase>> {
protected:
    void SetUp() override {
        SolutionTest::SetUp();
        KTSerialKey<9> clerks, account;
        ASSERT_FALSE(fileUser->GetPrivilegesCatalog().CreateMember(u"Clerks", clerks).IsError());
        DBPrivileges set(fileUser->GetPrivilegesCatalog(), clerks);
        ASSERT_FALSE(set.SetAccessBits(DBPrivileges::kManageLayoutsPrivilege).IsError());
        ASSERT_FALSE(set.SetLayoutAccess(keys.formLayout, {kViewOnlyAccess, kModifyAccess}).IsError());
        ASSERT_FALSE(set.SetLayoutAccess(keys.listLayout, {kNoAccess, kNoAccess}).IsError());
        DBUserAccountCatalog& accounts = fileUser->GetUserAccountCatalog();
        ASSERT_FALSE(accounts.CreateAccount(u"Clerk", u"", clerks, account).IsError());
        ASSERT_FALSE(DBUserAccount(accounts, account).SetAutoLogin(true).IsError());
        DBError error;
        ASSERT_FALSE(session.CloseFileUser(error, fileUser.get()).IsError());
        fileUser = OpenContactsFile(session, path);
        ASSERT_TRUE(fileUser);
        ASSERT_EQ(fileUser->GetUserAccountKey(), account);
        mSet = clerks;
    }
    KTSerialKey<9> mSet;
    OVWindowModel* OpenWindow() { return session.OpenWindow(*fileUser, false, true); }
    static KTSerialKey<9> FirstField(const OVWindowModel& window) {
        for (const auto& object : window.GetLayout()->GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject) return object->GetKey();
        return LayoutObject::kNoObjectKey;
    }
};

TEST_F(LayoutAccessTest, TheWindowShowsEachLayoutWithTheAccessOfTheAccountsSet) {
    OVWindowModel* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    struct Case {
        KTSerialKey<9> layout;
        int32_t layoutAccess, dataAccess;
        bool enters;
    };
    const Case cases[] = {
        {keys.formLayout, kViewOnlyAccess, kModifyAccess, true},
        {keys.listLayout, kNoAccess, kNoAccess, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.GetValue());
        ASSERT_FALSE(window->GotoLayout(c.layout).IsError());
        EXPECT_EQ(window->GetLayoutAccess(), c.layoutAccess);
        EXPECT_EQ(window->GetLayoutDataAccess(), c.dataAccess);
        EXPECT_EQ(window->GetLayout()->GetNonOverrideLayoutAccess(), c.layoutAccess);
        const KTSerialKey<9> field = FirstField(*window);
        EXPECT_EQ(window->CanEnterObject(field), c.enters);
        EXPECT_EQ(window->GotoObject(field), c.enters ? DBError() : DBError(DBError::kAccessDenied));
        EXPECT_EQ(window->GetActiveObject()->IsActive(), c.enters);
        ASSERT_FALSE(window->CommitRecord().IsError());
    }
}

TEST_F(LayoutAccessTest, LayoutModeClaimsTheLayoutItChangesAgainstTheFilesOtherWindows) {
    OVWindowModel* first = OpenWindow();
    OVWindowModel* second = OpenWindow();
    ASSERT_TRUE(first && second);
    for (OVWindowModel* window : {first, second})
        ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());

    ASSERT_FALSE(first->OpenLayoutForEditing().IsError());
    EXPECT_TRUE(first->IsLayoutOpenForEditing());
    EXPECT_EQ(second->OpenLayoutForEditing(), DBError::kDefinitionInUse);
    EXPECT_FALSE(second->IsLayoutOpenForEditing());

    // Leaving layout mode ends the claim; so does showing another layout.
    ASSERT_FALSE(first->SetUserMode(DataEntryView::kBrowseMode).IsError());
    EXPECT_FALSE(first->IsLayoutOpenForEditing());
    ASSERT_FALSE(second->OpenLayoutForEditing().IsError());
    ASSERT_FALSE(second->GotoLayout(keys.listLayout).IsError());
    EXPECT_FALSE(second->IsLayoutOpenForEditing());
    ASSERT_FALSE(first->SetUserMode(DataEntryView::kLayoutMode).IsError());
    ASSERT_FALSE(first->OpenLayoutForEditing().IsError());

    // A window that closes lets its layout go.
    ASSERT_FALSE(second->GotoLayout(keys.formLayout).IsError());
    ASSERT_FALSE(session.CloseWindow(*first, true).IsError());
    EXPECT_FALSE(second->OpenLayoutForEditing().IsError());
}

// Without the right to manage layouts a window stays where it is, whoever
// asks for layout mode, and claims nothing.
TEST_F(LayoutAccessTest, LayoutModeNeedsTheRightToManageLayouts) {
    OVWindowModel* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(DBPrivileges(fileUser->GetPrivilegesCatalog(), mSet).SetAccessBits(0).IsError());
    EXPECT_EQ(window->SetUserMode(DataEntryView::kLayoutMode), DBError::kAccessDenied);
    EXPECT_EQ(window->GetUserMode(), DataEntryView::kBrowseMode);
    EXPECT_FALSE(window->IsLayoutOpenForEditing());
    // Other modes are not the right's business.
    EXPECT_FALSE(window->SetUserMode(DataEntryView::kFindMode).IsError());
    EXPECT_EQ(window->GetUserMode(), DataEntryView::kFindMode);
}

} // namespace
