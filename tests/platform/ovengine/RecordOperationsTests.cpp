// Records really change: new, duplicate, delete, delete all, revert and omit
// write the file and keep the found set and the current record following.
#include "EntrySession.h"
#include "SolutionFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVWindowModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace OVTest;

/// A session whose user gives one answer to every question, and which keeps
/// the questions it was asked.
class AnsweringSession : public EntrySession<ActiveObjectBase> {
public:
    // Notes the question's number, then gives the preset answer whatever was asked. With 1 the
    // tests go on, and with 2 the operation comes back with kUserCancel.
    int32_t ConfirmAction(const DBError& code) override {
        asked.push_back(code.GetError());
        return answer;
    }
    int32_t answer{1};
    // The questions in the order they came. Nothing empties the list within a test, so sizes and
    // contents checked later cover the earlier questions too.
    std::vector<int32_t> asked;
};

class RecordOperationsTest : public SolutionTest<AnsweringSession> {
protected:
    // The base goes first, because OpenWindow needs the file user and the keys it prepares.
    void SetUp() override {
        SolutionTest::SetUp();
        OpenWindow();
    }
    // Points the fixture at a newly opened window each time it is called. Its found set takes in
    // records that were committed without the previous window.
    void OpenWindow() {
        window = session.OpenWindow(*fileUser, false, true);
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->GotoLayout(keys.formLayout).IsError());
    }
    // Closes the file and opens it again from its path, so that later checks read what was written
    // to it. The old window was opened on the closed file user, so a new one has to take its place
    // before a test goes on.
    void Reopen() {
        DBError error;
        ASSERT_FALSE(session.CloseFileUser(error, fileUser.get()).IsError());
        fileUser = OpenContactsFile(session, path);
        ASSERT_TRUE(fileUser);
        OpenWindow();
    }
    // Turns a field's key into the key of the first object on the current layout that shows it,
    // since GotoObject takes layout objects and not fields.
    KTSerialKey<9> FieldObject(const KTAbstractKey& field) const {
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetFieldKey() == field)
                return object->GetKey();
        return LayoutObject::kNoObjectKey;
    }
    // Leaves the text in the active object without committing it. The operation called next has to
    // keep it or drop it, which several tests rely on.
    void Type(const KTAbstractKey& field, const unistring& text) {
        ASSERT_FALSE(window->GotoObject(FieldObject(field)).IsError());
        ASSERT_FALSE(window->GetActiveObject()->SetText(text).IsError());
    }
    // Reads through a DBRecord of its own instead of the window, so text still being typed in the
    // active object is not what it compares.
    unistring Value(const KTAbstractKey& record, const KTAbstractKey& field) const {
        DBData value;
        EXPECT_FALSE(DBRecord(*fileUser, keys.table, record).GetFieldData(field, value).IsError());
        return value.GetAsText();
    }
    uint64_t FoundCount() const { return window->GetRowSet()->GetRowCount(); }
    // Runs a new find over the whole table, independent of the window's found set. Comparing it
    // with FoundCount tells a deleted record from one that was only omitted.
    uint64_t TableCount() const {
        RefCountedObjPtr<DBRowSet> all;
        EXPECT_FALSE(fileUser->FindAll(keys.occurrence, all).IsError());
        return all->GetRowCount();
    }
    KTSerialKey<9> Current() const { return window->GetCursor()->GetRowKey(); }

    OVWindowModel* window{nullptr};
};

TEST_F(RecordOperationsTest, ANewRecordIsAddedCurrentAndStaysAfterReopening) {
    // The fixture's file starts with three records, so 47 more make 50. They are committed past
    // the window, which is why it is opened anew before counting.
    for (int i = 3; i < 50; ++i)
        ASSERT_FALSE(DBRecord(*fileUser, keys.table).Commit().IsError());
    OpenWindow();
    ASSERT_EQ(FoundCount(), 50u);
    // This text is still uncommitted when the new record is made. It must end up in the first
    // record, neither lost nor carried over into the new one.
    Type(keys.firstName, u"Adeline");

    ASSERT_FALSE(window->CreateRow(true, false, false, true).IsError());
    EXPECT_EQ(FoundCount(), 51u);
    // Row offsets count from one, so 51 is the last row of the 51 found.
    EXPECT_EQ(window->GetCursor()->GetRowOffset(), 51u);
    // The key is kept because it still names the record after the file is reopened, when the
    // window and its cursor are new.
    const KTSerialKey<9> created = Current();
    EXPECT_EQ(Value(keys.records[0], keys.firstName), u"Adeline");
    EXPECT_EQ(Value(created, keys.firstName), u"");
    EXPECT_TRUE(session.asked.empty());

    Reopen();
    EXPECT_EQ(FoundCount(), 51u);
    EXPECT_EQ(window->GetRowSet()->FindRow(created), 51u);
}

TEST_F(RecordOperationsTest, ADuplicateCopiesEveryValueOfTheCurrentRecord) {
    Type(keys.city, u"Marrowby");
    ASSERT_FALSE(window->SelectRow(1).IsError());
    ASSERT_FALSE(window->CreateRow(false, true, false, true).IsError());
    const KTSerialKey<9> copy = Current();
    // Without this the comparisons below could compare the original with itself.
    EXPECT_NE(copy, keys.records[0]);
    EXPECT_EQ(FoundCount(), 4u);
    for (const auto& field : {keys.firstName, keys.city})
        EXPECT_EQ(Value(copy, field), Value(keys.records[0], field));
    // The loop would also pass if the typed city were missing from both records, so the value
    // itself is checked as well.
    EXPECT_EQ(Value(copy, keys.city), u"Marrowby");
}

TEST_F(RecordOperationsTest, AConfirmedDeleteLeavesTheFileAndTheFoundSetADeclinedOneNothing) {
    // The second of three records has a neighbour on both sides, so the first delete can show that
    // the following one becomes current.
    ASSERT_FALSE(window->SelectRow(2).IsError());
    Type(keys.firstName, u"Typed");

    session.answer = 2;
    EXPECT_EQ(window->DeleteRow(true), DBError::kUserCancel);
    EXPECT_EQ(FoundCount(), 3u);
    // Declining leaves the typed text pending: it is neither committed nor reverted.
    EXPECT_TRUE(window->GetActiveObject()->IsDirty());

    session.answer = 1;
    ASSERT_FALSE(window->DeleteRow(true).IsError());
    EXPECT_EQ(session.asked, (std::vector<int32_t>{DataEntryView::kConfirmDeleteRecord,
                                                   DataEntryView::kConfirmDeleteRecord}));
    EXPECT_FALSE(DBRecord(*fileUser, keys.table, keys.records[1]).Exists());
    EXPECT_EQ(FoundCount(), 2u);
    EXPECT_EQ(TableCount(), 2u);
    // The record after it becomes current; the last one when it was last.
    EXPECT_EQ(Current(), keys.records[2]);
    // Passing false skips the question, so the count of questions stays at two. The record deleted
    // here is the last row, so the one before it becomes current.
    ASSERT_FALSE(window->DeleteRow(false).IsError());
    EXPECT_EQ(Current(), keys.records[0]);
    EXPECT_EQ(session.asked.size(), 2u);
}

TEST_F(RecordOperationsTest, DeleteAllDeletesTheFoundSetOnlyInOneGo) {
    // Three blank records bring the table to six. The current one is then omitted, and finding the
    // omitted records twice swaps the sets from 5 to 1 and back to 5.
    for (int i = 0; i < 3; ++i)
        ASSERT_FALSE(window->CreateRow(false, false, false, true).IsError());
    ASSERT_FALSE(window->OmitRecords(true, false).IsError()); // the last new one
    ASSERT_FALSE(window->FindOmittedRecords().IsError());
    ASSERT_EQ(FoundCount(), 1u);
    ASSERT_FALSE(window->FindOmittedRecords().IsError());
    ASSERT_EQ(FoundCount(), 5u);
    ASSERT_FALSE(window->OmitRecords(true, false).IsError());
    ASSERT_FALSE(window->OmitRecords(true, false).IsError());
    ASSERT_EQ(FoundCount(), 3u);
    // The keys are copied before the delete, because the row set is empty afterwards and could no
    // longer say which records it held.
    const std::vector<KTSerialKey<9>> doomed = window->GetRowSet()->GetRows();

    session.answer = 2;
    EXPECT_EQ(window->DeleteAllRows(true), DBError::kUserCancel);
    EXPECT_EQ(TableCount(), 6u);
    session.answer = 1;
    ASSERT_FALSE(window->DeleteAllRows(true).IsError());
    EXPECT_EQ(session.asked.back(), DataEntryView::kConfirmDeleteAll);
    EXPECT_EQ(FoundCount(), 0u);
    EXPECT_FALSE(window->GetCursor()->IsValid());
    // Six less the three found: the three omitted records survive.
    EXPECT_EQ(TableCount(), 3u);
    for (const auto& key : doomed)
        EXPECT_FALSE(DBRecord(*fileUser, keys.table, key).Exists());
    // An empty found set is reported as an error instead of passing as a delete of nothing.
    EXPECT_EQ(window->DeleteAllRows(false), DBError::kDataMissing);

    ASSERT_FALSE(window->ShowAllRecords().IsError());
    EXPECT_EQ(FoundCount(), 3u);
}

TEST_F(RecordOperationsTest, RevertDropsWhatWasTypedAfterAskingWhenAsked) {
    Type(keys.firstName, u"Typed");
    session.answer = 2;
    EXPECT_EQ(window->Abort(true), DBError::kUserCancel);
    // A declined revert keeps the text in the field, still dirty.
    EXPECT_TRUE(window->GetActiveObject()->IsDirty());
    session.answer = 1;
    ASSERT_FALSE(window->Abort(true).IsError());
    EXPECT_EQ(session.asked, (std::vector<int32_t>{DataEntryView::kConfirmRevertRecord,
                                                   DataEntryView::kConfirmRevertRecord}));
    EXPECT_FALSE(window->GetActiveObject()->IsActive());
    EXPECT_EQ(Value(keys.records[0], keys.firstName), u"Ada");
    // Nothing typed: nothing to ask.
    ASSERT_FALSE(window->Abort(true).IsError());
    EXPECT_EQ(session.asked.size(), 2u);
}

TEST_F(RecordOperationsTest, TheRecordAsTextIsTheLayoutsFieldsSeparatedByTabs) {
    Type(keys.city, u"Marrowby");
    ASSERT_FALSE(window->CommitRecord().IsError());
    unistring text;
    ASSERT_FALSE(window->GetRecordAsText(text).IsError());
    // First name and city are joined by one tab, with none at the end.
    EXPECT_EQ(text, u"Ada\tMarrowby");
}

TEST_F(RecordOperationsTest, WhatTheOperationsRefuse) {
    struct Case {
        const char* what;
        int32_t mode;
        int32_t expected;
    };
    const Case cases[] = {
        {"preview", DataEntryView::kPreviewMode, DBError::kInvalidRequest},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(window->SetUserMode(c.mode).IsError()) << c.what;
        EXPECT_EQ(window->CreateRow(false, false, false, true), c.expected) << c.what;
        EXPECT_EQ(window->DeleteRow(false), c.expected) << c.what;
        EXPECT_EQ(window->DeleteAllRows(false), c.expected) << c.what;
        // Back to browse mode, so that the refusals after the loop come from the requests
        // themselves and not from the mode.
        ASSERT_FALSE(window->SetUserMode(DataEntryView::kBrowseMode).IsError()) << c.what;
    }
    EXPECT_EQ(window->CreateRow(false, false, true, true), DBError::kInvalidRequest) << "a portal row";
    EXPECT_EQ(window->DeletePortalRow(false), DBError::kInvalidRequest);
    EXPECT_EQ(window->OmitRecords(false, true), DBError::kUserCancel) << "several to omit: no one gives the count";
    EXPECT_EQ(TableCount(), 3u);
    EXPECT_TRUE(session.asked.empty());
}

/// An account whose set lets it see the records but not change them.
TEST_F(RecordOperationsTest, AnAccountThatMayOnlyViewRecordsChangesNone) {
    KTSerialKey<9> viewers, account;
    // The set and its account are made before Reopen, since automatic login only takes effect when
    // the file is opened again.
    ASSERT_FALSE(fileUser->GetPrivilegesCatalog().CreateMember(u"Viewers", viewers).IsError());
    DBPrivileges set(fileUser->GetPrivilegesCatalog(), viewers);
    ASSERT_FALSE(set.SetLayoutAccess(keys.formLayout, {kViewOnlyAccess, kViewOnlyAccess}).IsError());
    DBUserAccountCatalog& accounts = fileUser->GetUserAccountCatalog();
    ASSERT_FALSE(accounts.CreateAccount(u"Viewer", u"", viewers, account).IsError());
    ASSERT_FALSE(DBUserAccount(accounts, account).SetAutoLogin(true).IsError());
    Reopen();
    // The refusals below mean something only if the file was really opened under the viewing
    // account.
    ASSERT_EQ(fileUser->GetUserAccountKey(), account);

    EXPECT_EQ(window->CreateRow(false, false, false, true), DBError::kAccessDenied);
    EXPECT_EQ(window->CreateRow(false, true, false, true), DBError::kAccessDenied);
    EXPECT_EQ(window->DeleteRow(true), DBError::kAccessDenied);
    EXPECT_EQ(window->DeleteAllRows(true), DBError::kAccessDenied);
    // Both deletes were called with confirmation on, so an empty list shows that access is checked
    // before the user is asked.
    EXPECT_TRUE(session.asked.empty());
    EXPECT_EQ(TableCount(), 3u);
    EXPECT_EQ(FoundCount(), 3u);
}

} // namespace
