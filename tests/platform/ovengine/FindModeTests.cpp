// Find mode keeps its requests as rows: criteria typed into fields go into the
// current request, never into a record, and performing the requests finds.
#include "EntrySession.h"
#include "SolutionFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVWindowModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace OVTest;

/// A window whose user answers the find alert with one answer (0: shows none).
class AnsweringWindow : public EntryWindow<ActiveObjectBase> {
public:
    using EntryWindow::EntryWindow;
    // The error is both input and output. Its code is recorded first and then replaced by the
    // answer. With an answer of 0 it stays as it was, so the caller sees the find's own error.
    void ConfirmQueryResult(DBError& error) override {
        asked.push_back(error.GetError());
        if (answer) error = DBError(answer);
    }
    int32_t answer{0};
    // Codes pile up over the life of the window, so a test that performs several finds has to
    // clear the list in between.
    std::vector<int32_t> asked;
};

// Needed because EntrySession would create a plain EntryWindow, and the cast in the fixture's
// SetUp would then give null.
class AnsweringSession : public OVSession {
public:
    OVWindowModel* CreateWindowObject(OVFileUser& fileUser, const KTAbstractKey& layoutKey,
                                      const unistring* windowName, const CoordRect* rect, uint32_t windowId,
                                      uint32_t flags) override {
        return new AnsweringWindow(fileUser, layoutKey, windowName, rect, windowId, flags);
    }
};

class FindModeTest : public SolutionTest<AnsweringSession> {
protected:
    // The base class goes first, since the window is opened on its file user. A failed ASSERT here
    // keeps the test body from running, so tests can use the window without checking it.
    void SetUp() override {
        SolutionTest::SetUp();
        window = dynamic_cast<AnsweringWindow*>(session.OpenWindow(*fileUser, false, true));
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->GotoLayout(keys.formLayout).IsError());
    }
    // Returns the first object in the layout's store that shows the field, or kNoObjectKey if the
    // layout has none.
    KTSerialKey<9> FieldObject(const KTAbstractKey& field) const {
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetFieldKey() == field)
                return object->GetKey();
        return LayoutObject::kNoObjectKey;
    }
    // Enters the field and sets its text without committing. Where the text ends up depends on the
    // window's mode: the current request in find mode, the current record in browse mode. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    void Type(const KTAbstractKey& field, const unistring& text) {
        ASSERT_FALSE(window->GotoObject(FieldObject(field)).IsError());
        ASSERT_FALSE(window->GetActiveObject()->SetText(text).IsError());
    }
    DBFieldSpec Spec(const KTAbstractKey& field) const { return DBFieldSpec(keys.occurrence, field); }
    /// What the field draws in the current request (or record).
    unistring Drawn(const KTAbstractKey& field) const {
        DBData data;
        // The object is dereferenced below, so the field must be on the form layout.
        const LayoutObject* object = window->GetLayout()->GetObjectStore().Get(FieldObject(field));
        (void)GetFieldData(*window, DrawParams(*window), window->GetCursor(), *object, Spec(field), -1, data);
        return data.GetAsText();
    }
    // Lists first names in the order of the found set, reading them from the records and not from
    // what the window draws. Returning true makes the walk continue.
    std::vector<unistring> FoundNames() const {
        std::vector<unistring> names;
        window->GetRowSet()->ForEachRow([&](uint64_t serial) {
            DBData value;
            (void)DBRecord(*fileUser, keys.table, KTSerialKey<9>(serial)).GetFieldData(keys.firstName, value);
            names.push_back(value.GetAsText());
            return true;
        });
        return names;
    }

    AnsweringWindow* window{nullptr};
};

TEST_F(FindModeTest, RequestsAreRowsWhoseCriteriaAreTypedDrawnAndPerformed) {
    ASSERT_FALSE(window->EnterFindMode(true).IsError());
    EXPECT_EQ(window->GetUserMode(), DataEntryView::kFindMode);
    EXPECT_EQ(window->GetRequestCount(), 1u);
    Type(keys.firstName, u"Bruno");

    // A new request is the next row; going back shows the first one's criterion.
    ASSERT_FALSE(window->CreateRow(false, false, false, true).IsError());
    // Requests are numbered from 1, and the new one becomes current.
    EXPECT_EQ(window->GetCurrentRequest(), 2u);
    EXPECT_EQ(Drawn(keys.firstName), u"");
    Type(keys.firstName, u"Ada");
    ASSERT_FALSE(window->SelectRow(1).IsError());
    EXPECT_EQ(Drawn(keys.firstName), u"Bruno");
    // Reads request 2 while request 1 stays current.
    EXPECT_EQ(window->GetCriterion(Spec(keys.firstName), 2), u"Ada");
    // A duplicate copies the request, and deleting it leaves the others.
    ASSERT_FALSE(window->CreateRow(false, true, false, true).IsError());
    EXPECT_EQ(Drawn(keys.firstName), u"Bruno");
    ASSERT_FALSE(window->DeleteRow(true).IsError());
    EXPECT_EQ(window->GetRequestCount(), 2u);

    ASSERT_FALSE(window->FindRecords(false, false).IsError());
    EXPECT_EQ(window->GetUserMode(), DataEntryView::kBrowseMode);
    // A record is found if it meets either request. Ada comes first although her request was the
    // second, so the order is not that of the requests.
    EXPECT_EQ(FoundNames(), (std::vector<unistring>{u"Ada", u"Bruno"}));
    EXPECT_EQ(window->GetCursor()->GetRowOffset(), 1u);
    // A find that succeeds does not ask the user anything.
    EXPECT_TRUE(window->asked.empty());
    EXPECT_EQ(Drawn(keys.firstName), u"Ada") << "browse mode draws the record again";

    // Modify Last Find brings the requests back; Find Mode starts afresh.
    ASSERT_FALSE(window->EnterFindMode(false).IsError());
    EXPECT_EQ(window->GetRequestCount(), 2u);
    // The first request is the current one again.
    EXPECT_EQ(Drawn(keys.firstName), u"Bruno");
    ASSERT_FALSE(window->EnterFindMode(true).IsError());
    EXPECT_EQ(window->GetRequestCount(), 1u);
    EXPECT_EQ(Drawn(keys.firstName), u"");
}

TEST_F(FindModeTest, ACriterionNeverReachesTheRecord) {
    ASSERT_FALSE(window->EnterFindMode(true).IsError());
    Type(keys.city, u"Rome");
    // Leaves find mode without performing the find, while the typed criterion is still in the
    // field.
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kBrowseMode).IsError());
    // The city is empty in all the fixture's records, so a criterion written to any of them would
    // show.
    for (const KTSerialKey<9>& record : keys.records) {
        DBData city;
        ASSERT_FALSE(DBRecord(*fileUser, keys.table, record).GetFieldData(keys.city, city).IsError());
        EXPECT_TRUE(city.IsEmpty());
    }
}

TEST_F(FindModeTest, TheAlertsAnswerIsActedOn) {
    struct Case {
        const char* what;
        const char16_t* criterion; // none: no criterion at all
        int32_t answer;
        int32_t expected;
        int32_t mode;
    };
    // Answer 16 stays in find mode and 1 goes back to browse mode, and either code is also what
    // FindRecords returns. With no answer the original error comes back and find mode stays.
    const Case cases[] = {
        {"no record, modify the find", u"Zed", 16, 16, DataEntryView::kFindMode},
        {"no record, cancel", u"Zed", 1, 1, DataEntryView::kBrowseMode},
        {"no criteria, modify the find", nullptr, 16, 16, DataEntryView::kFindMode},
        {"no record, unanswered", u"Zed", 0, DBError::kNoRecordsMatch, DataEntryView::kFindMode},
    };
    for (const Case& c : cases) {
        // A found set of its own, to see that it is kept.
        ASSERT_FALSE(window->EnterFindMode(true).IsError()) << c.what;
        Type(keys.firstName, u"Chiara");
        ASSERT_FALSE(window->FindRecords(false, false).IsError()) << c.what;

        ASSERT_FALSE(window->EnterFindMode(true).IsError()) << c.what;
        if (c.criterion) Type(keys.firstName, c.criterion);
        window->answer = c.answer;
        window->asked.clear();
        EXPECT_EQ(window->FindRecords(false, false).GetError(), c.expected) << c.what;
        // Code 401 means that no record matched and 400 that there were no criteria. A single
        // entry shows that the user was asked once.
        EXPECT_EQ(window->asked, (std::vector<int32_t>{c.criterion ? 401 : 400})) << c.what;
        EXPECT_EQ(window->GetUserMode(), c.mode) << c.what;
        EXPECT_EQ(FoundNames(), std::vector<unistring>{u"Chiara"}) << c.what;
        if (c.mode == DataEntryView::kFindMode && c.criterion) {
            EXPECT_EQ(Drawn(keys.firstName), c.criterion) << c.what << ": the requests stay";
        }
        // Puts the window back in browse mode, so each case starts from the same mode.
        ASSERT_FALSE(window->SetUserMode(DataEntryView::kBrowseMode).IsError()) << c.what;
    }
}

TEST_F(FindModeTest, ConstrainNarrowsAndExtendWidensTheFoundSet) {
    // Each call starts from a fresh request, so criteria do not add up between finds. An ASSERT
    // that fails in here leaves just the lambda.
    const auto find = [&](const char16_t* criterion, bool constrain, bool extend) {
        ASSERT_FALSE(window->EnterFindMode(true).IsError());
        Type(keys.firstName, criterion);
        ASSERT_FALSE(window->FindRecords(constrain, extend).IsError()) << unistring(criterion).ToUTF8();
    };
    find(u"Ada", false, false);
    EXPECT_EQ(FoundNames(), std::vector<unistring>{u"Ada"});
    find(u"Chiara", false, true);
    EXPECT_EQ(FoundNames(), (std::vector<unistring>{u"Ada", u"Chiara"}));
    // "*r*" matches both Bruno and Chiara, but the found set holds Ada and Chiara at this point,
    // so narrowing it leaves Chiara.
    find(u"*r*", true, false);
    EXPECT_EQ(FoundNames(), std::vector<unistring>{u"Chiara"}) << "Bruno is not in the found set";
    // Nothing of the found set meets it: 401, and the found set stays.
    ASSERT_FALSE(window->EnterFindMode(true).IsError());
    Type(keys.firstName, u"Bruno");
    EXPECT_EQ(window->FindRecords(true, false).GetError(), DBError::kNoRecordsMatch);
    EXPECT_EQ(FoundNames(), std::vector<unistring>{u"Chiara"});
}

TEST_F(FindModeTest, FindMatchingTakesTheEnteredValueWholeAndLiterally) {
    // Operators typed in the value are its characters: "*a*" is no name here.
    Type(keys.firstName, u"*a*");
    // The answer is still 0, so the error reaches the caller unchanged. Unlike a failed
    // FindRecords, this leaves the window in browse mode.
    EXPECT_EQ(window->FindMatchingRecords(false, false).GetError(), DBError::kNoRecordsMatch);
    EXPECT_EQ(window->asked, std::vector<int32_t>{401});
    EXPECT_EQ(window->GetUserMode(), DataEntryView::kBrowseMode);
    EXPECT_EQ(FoundNames().size(), 3u) << "the found set stays";
    // The whole value, letter case aside: "ADA" is Ada's record, which keeps what was typed.
    ASSERT_FALSE(window->GetActiveObject()->SetText(u"ADA").IsError());
    // The field is still entered after the failed find, so the new text needs no second
    // GotoObject. The record matches its own typed value, which is why the name reads "ADA" below.
    ASSERT_FALSE(window->FindMatchingRecords(false, false).IsError());
    EXPECT_EQ(FoundNames(), std::vector<unistring>{u"ADA"});
    // Only with a field entered in browse mode.
    ASSERT_FALSE(window->CommitRecord().IsError());
    // Committing leaves no field entered, so there is no value to match.
    EXPECT_EQ(window->FindMatchingRecords(false, false).GetError(), DBError::kInvalidRequest);
    ASSERT_FALSE(window->EnterFindMode(true).IsError());
    Type(keys.firstName, u"Ada");
    // Refused in find mode even though a field is entered.
    EXPECT_EQ(window->FindMatchingRecords(false, false).GetError(), DBError::kInvalidRequest);
}

} // namespace
