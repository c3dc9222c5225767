// Editing a request set through a cursor and a transaction: positions,
// created and deleted requests, the omit state, criteria set and read, values
// checked against the field's data type, and what Commit keeps and Abort undoes.
#include "platform/dbcore/DBSampleFile.h"

#include "basekit/InteractiveErrorHandler.h"
#include "dbcore/DBRequestSet.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quarn;
using namespace DBSample;

namespace {

/// Remembers the errors it was given; clears them when told to.
class RequestValueHandler : public InteractiveErrorHandler {
public:
    explicit RequestValueHandler(bool clear) : mClear(clear) {}
    // The code is noted before the error is cleared. SetData looks at the error after this
    // returns: one still standing refuses the value.
    void Process(Error& error) override {
        codes.push_back(error.GetError());
        if (mClear) error.Clear();
    }
    // One entry for each call, so the size also tells how often an error was reported.
    std::vector<int32_t> codes;

private:
    bool mClear;
};

// Makes requests a, b and c, with b omitted. The set counts requests from 0 here, so index 1 is
// the request that a cursor reaches with Position(2).
DBRequestSet ThreeEditedRequests() {
    const KTSerialKey<9> alias(uint64_t{1});
    DBRequestSet set(alias);
    for (const char16_t* text : {u"a", u"b", u"c"})
        set.AddRequest({{DBFieldSpec(alias, KTSerialKey<9>(uint64_t{2})), text, DBRequestSet::kMatchCriterion}});
    set.SetOmitRequest(1, true);
    return set;
}

// Takes the first criterion of each request, and an empty text for a request that has none.
std::vector<unistring> RequestTexts(const DBRequestSet& set) {
    std::vector<unistring> texts;
    for (const auto& request : set.GetRequests())
        texts.push_back(request.empty() ? u"" : request.front().text);
    return texts;
}

} // namespace

TEST(DBRequestEdit, CreateDeleteAndOmitThroughATransactionKeptByCommitUndoneByAbort) {
    DBRequestSet set = ThreeEditedRequests();
    DBTransaction transaction(set);
    DBRequestCursor cursor(set);
    // Positions run from 1 to the number of requests, so 0 and 4 both fail with three requests.
    EXPECT_FALSE(cursor.Position(0));
    EXPECT_FALSE(cursor.Position(4));
    EXPECT_EQ(cursor.GetPosition(), 0);
    ASSERT_TRUE(cursor.Position(2));
    EXPECT_TRUE(cursor.GetOmitState());

    // A copy takes criteria and omit state and stands last; a new one is empty.
    DBRequestCursor copy(set);
    // The source cursor stands on b, which is omitted, so the copy is an omitted b at position 4.
    // The cursor that created it moves there.
    ASSERT_FALSE(copy.Create(transaction, &cursor).IsError());
    EXPECT_EQ(copy.GetPosition(), 4);
    EXPECT_TRUE(copy.GetOmitState());
    ASSERT_FALSE(copy.Create(transaction).IsError());
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(RequestTexts(set), (std::vector<unistring>{u"a", u"b", u"c", u"b", u""}));
    EXPECT_TRUE(transaction.HasChanges());
    // From here on, these five requests are what Abort returns to, not the three the test began
    // with.
    transaction.Commit();
    EXPECT_FALSE(transaction.HasChanges());

    // Deleting stands on the request that followed; Abort brings back what Commit kept.
    ASSERT_TRUE(cursor.Position(1));
    // Takes out two requests from position 1, a and b. The cursor stays at position 1, where c now
    // stands.
    ASSERT_FALSE(cursor.Delete(transaction, 2).IsError());
    EXPECT_EQ(RequestTexts(set), (std::vector<unistring>{u"c", u"b", u""}));
    EXPECT_EQ(cursor.GetPosition(), 1);
    ASSERT_FALSE(cursor.SetOmitState(transaction, true).IsError());
    // Request c has moved to index 0, so the omit state shows up there.
    EXPECT_TRUE(set.IsOmitRequest(0));
    transaction.Abort();
    EXPECT_EQ(RequestTexts(set), (std::vector<unistring>{u"a", u"b", u"c", u"b", u""}));
    // Index 0 is a again after Abort, and a was not omitted when Commit ran.
    EXPECT_FALSE(set.IsOmitRequest(0));

    // Standing on nothing, or through another set's transaction, nothing changes.
    DBRequestSet other;
    DBTransaction elsewhere(other);
    // The cursor must stand on a request here, so that the foreign transaction is the reason for
    // the refusal.
    EXPECT_EQ(cursor.Delete(elsewhere).GetError(), DBError::kInvalidRequest);
    // A failed Position leaves the cursor on no request, which the next two calls then report as
    // missing data.
    EXPECT_FALSE(cursor.Position(9));
    EXPECT_EQ(cursor.Delete(transaction).GetError(), DBError::kDataMissing);
    EXPECT_EQ(cursor.SetOmitState(transaction, true).GetError(), DBError::kDataMissing);
    EXPECT_EQ(set.GetRequestCount(), 5u);
}

TEST(DBRequestEdit, TheRowDataIteratorWalksTheCriteriaOfTheCursorsRequest) {
    DBRequestSet set = ThreeEditedRequests();
    DBTransaction transaction(set);
    DBRequestCursor cursor(set);
    ASSERT_TRUE(cursor.Position(3));
    // The requests were made with field 2. This names field 3, so SetData adds a second criterion
    // and leaves c in place.
    const DBFieldSpec second(set.GetTableAliasKey(), KTSerialKey<9>(uint64_t{3}), 2);
    // No file user and no handler are given, and the text is taken as it stands.
    ASSERT_EQ(cursor.SetData(transaction, u"x", second, nullptr, nullptr), 0);
    DBRowDataIterator criteria;
    criteria.Reset(cursor);
    std::vector<unistring> seen;
    // Next has to come before the first Current, since Reset doesn't yet stand on a criterion.
    while (criteria.Next())
        seen.push_back(criteria.Current()->text);
    EXPECT_EQ(seen, (std::vector<unistring>{u"c", u"x"}));
    unistring text;
    ASSERT_FALSE(cursor.GetData(second, text).IsError());
    EXPECT_EQ(text, u"x");
    // An empty value takes the criterion out.
    ASSERT_EQ(cursor.SetData(transaction, u"", second, nullptr, nullptr), 0);
    // The iterator is reset after the edit to walk the request as it is now. Only c remains.
    criteria.Reset(cursor);
    EXPECT_EQ(criteria.GetCount(), 1u);
}

TEST(DBRequestEdit, AValueIsReadForTheFieldsTypeAndAnErrorLeftStandingRefusesIt) {
    Testing::TemporaryFolder folder;
    const UniversalPath path = UniversalPath::FromPlatform(folder.Append("r.ovk"));
    Keys keys;
    BuildFile(path, keys);
    DBSession session;
    DBError error;
    RefCountedObjPtr<DBFileUser> user;
    ASSERT_FALSE(session.OpenFileUser(error, user, path, nullptr, kAdmin, 0).IsError());

    DBRequestSet set(keys.contactsAlias);
    set.AddRequest({});
    DBTransaction transaction(set);
    DBRequestCursor cursor(set);
    ASSERT_TRUE(cursor.Position(1));
    const DBFieldSpec age(keys.contactsAlias, keys.age);
    // A range such as 12...20 suits the number field and raises no error. The word twelve raises
    // one, and the handler decides what becomes of it. The clearing case must stay last, because
    // the check after the loop expects its value to be stored.
    const struct {
        const char16_t* text;
        bool clears;
        int32_t result;
        size_t handled;
    } cases[] = {
        {u"12...20", false, 0, 0},
        {u"twelve", false, DBRequestCursor::kValueRefused, 1},
        // A handler that settles the error lets the value in.
        {u"twelve", true, 0, 1},
    };
    for (const auto& c : cases) {
        // A new handler for each case keeps the counts apart.
        RequestValueHandler handler(c.clears);
        EXPECT_EQ(cursor.SetData(transaction, c.text, age, user.get(), &handler), c.result) << unistring(c.text).ToUTF8();
        EXPECT_EQ(handler.codes.size(), c.handled) << unistring(c.text).ToUTF8();
        unistring stored;
        cursor.GetData(age, stored);
        // The stored text is compared only when the value was accepted.
        if (c.result == 0) { EXPECT_EQ(stored, c.text); }
    }
    unistring stored;
    cursor.GetData(age, stored);
    EXPECT_EQ(stored, u"twelve");
    ASSERT_FALSE(session.CloseFileUser(error, user.get()).IsError());
}
