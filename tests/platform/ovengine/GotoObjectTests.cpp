// A go-to in a record row: the row's record becomes current, the record left
// keeps what was typed, and the entry reads and writes the record it entered.
#include "EntrySession.h"
#include "SolutionFixture.h"

#include "dbcore/DBCursor.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVWindowModel.h"

#include <gtest/gtest.h>

namespace {

using namespace OVTest;

/// Windows with the engine's own active object.
class GotoObjectTest : public SolutionTest<EntrySession<ActiveObjectBase>> {
protected:
    void SetUp() override {
        SolutionTest::SetUp();
        window = session.OpenWindow(*fileUser, false, true);
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->GotoLayout(keys.listLayout).IsError());
        // The loop runs on without a break, so the last field object in the store wins. The tests
        // compare its text with first names, so that object has to show keys.firstName.
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject) field = object->GetKey();
        ASSERT_NE(field, LayoutObject::kNoObjectKey);
    }
    ActiveObjectBase& Active() const { return *window->GetActiveObject(); }
    // Rows count from 1 while keys.records counts from 0: a go-to to row 3 enters the record that
    // Stored(2) reads.
    DBError GotoRow(const KTAbstractKey& key, int64_t row) {
        return window->GotoObject(key, 1, KTSerialKey<9>(), &row, nullptr, 0);
    }
    // Reads through a DBRecord of its own, not through the window, so text typed but not yet saved
    // does not show up here. The check is an EXPECT because a fatal assertion cannot be used in a
    // function that returns a value.
    unistring Stored(size_t record) const {
        DBData value;
        EXPECT_FALSE(DBRecord(*fileUser, keys.table, keys.records[record])
                         .GetFieldData(keys.firstName, value)
                         .IsError());
        return value.GetAsText();
    }
    uint64_t CurrentRow() const { return window->GetCursor()->GetRowOffset(); }

    OVWindowModel* window{nullptr};
    KTSerialKey<9> field;
};

TEST_F(GotoObjectTest, TheRowsRecordBecomesCurrentAndTheRecordLeftKeepsWhatWasTyped) {
    ASSERT_FALSE(GotoRow(field, 3).IsError());
    EXPECT_EQ(CurrentRow(), 3u);
    ASSERT_TRUE(Active().IsActive());
    EXPECT_EQ(Active().GetTextObj(), u"Chiara");
    ASSERT_FALSE(Active().SetText(u"Carla").IsError());

    ASSERT_FALSE(GotoRow(field, 1).IsError());
    EXPECT_EQ(CurrentRow(), 1u);
    EXPECT_EQ(Active().GetTextObj(), u"Ada");
    // Carla belongs to row 3, the one left; Ada in the next check shows that the typed text did
    // not land in the row entered.
    EXPECT_EQ(Stored(2), u"Carla");
    EXPECT_EQ(Stored(0), u"Ada");

    // No object: the row becomes current and the entry is left, saved.
    ASSERT_FALSE(Active().SetText(u"Adele").IsError());
    ASSERT_FALSE(GotoRow(LayoutObject::kNoObjectKey, 2).IsError());
    EXPECT_EQ(CurrentRow(), 2u);
    EXPECT_FALSE(Active().IsActive());
    EXPECT_EQ(Stored(0), u"Adele");
}

TEST_F(GotoObjectTest, ARefusedGoToLeavesTheRecordAndTheEntryAsTheyWere) {
    ASSERT_FALSE(GotoRow(field, 2).IsError());
    ASSERT_FALSE(Active().SetText(u"Bea").IsError());
    // Each case breaks one argument only: row 4 with a good object, then a good row 3 with an
    // unknown object. The second would show a cursor moved before the object was looked up.
    const struct {
        const char* what;
        KTSerialKey<9> key;
        int64_t row;
    } refused[] = {
        {"a row past the found set", field, 4},
        {"an object the layout lacks", KTSerialKey<9>(999), 3},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(GotoRow(c.key, c.row), DBError::kDataMissing) << c.what;
        EXPECT_EQ(CurrentRow(), 2u) << c.what;
        EXPECT_TRUE(Active().IsDirty()) << c.what;
    }
    // Bruno is still stored, so a refused go-to does not save the typed Bea either.
    EXPECT_EQ(Stored(1), u"Bruno");
}

TEST_F(GotoObjectTest, AnEntryWritesTheRecordItEnteredWhereverTheCursorWent) {
    ASSERT_FALSE(GotoRow(field, 2).IsError());
    ASSERT_FALSE(Active().SetText(u"Bea").IsError());
    // A move of the cursor that does not leave the entry first.
    ASSERT_FALSE(window->GetCursor()->Get(3).IsError());
    // The cursor is on row 3 but the entry came from row 2, so the commit has to go by the entry's
    // record.
    ASSERT_FALSE(window->CommitRecord().IsError());
    EXPECT_EQ(Stored(1), u"Bea");
    EXPECT_EQ(Stored(2), u"Chiara");
}

} // namespace
