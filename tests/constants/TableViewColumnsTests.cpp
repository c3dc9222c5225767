/*
 * Checks who owns what in the table view's column list and in its field editing state. A column
 * copies the field it is given, and the list holds the last reference to that copy. An edit owns a
 * schema with an open transaction, which Reset has to give up.
 */
#include "constants/TableViewColumns.h"
#include "dbcore/DBSchema.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"

#include <gtest/gtest.h>

namespace {

TEST(TableViewColumns, AColumnKeepsAPrivateCopyOfItsFieldOrNone) {
    Quarn::DBFieldSpec field(Quarn::KTSerialKey<9>(uint64_t{5}), Quarn::KTSerialKey<9>(uint64_t{7}), 2);
    TableViewColumnList list;
    list.Append(std::make_unique<TableViewColumn>(&field, Quarn::CoordRect{1, 2, 3, 4}, u"Name", u"", Quarn::KUnknown,
                                                  uint8_t{1}, 0));
    list.Append(std::make_unique<TableViewColumn>(nullptr, Quarn::CoordRect{}, u"", u"", Quarn::KUnknown, uint8_t{0}, 1));
    field.SetRepetition(9);
    ASSERT_EQ(list.GetCount(), 2u);
    ASSERT_NE(list.GetAt(0)->field, nullptr);
    EXPECT_EQ(list.GetAt(0)->field->GetRepetition(), 2);
    EXPECT_EQ(list.GetAt(1)->field, nullptr);

    // A weak pointer does not keep the copy alive, so its expiry after Clear shows that nothing
    // else held it.
    std::weak_ptr<const Quarn::DBFieldSpec> copy = list.GetAt(0)->field;
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_TRUE(copy.expired());
}

TEST(TableViewColumns, ResettingAnEditGivesItsSchemaChangeUp) {
    Quarn::KTFile file;
    ASSERT_FALSE(file.CreateTemporary().IsError());

    FieldEditState state;
    state.Reset();  // without a schema only the fields are reset
    EXPECT_EQ(state.columnIndex, -1);
    EXPECT_EQ(state.schema, nullptr);

    state.schema = std::make_unique<Quarn::DBSchema>(file);
    ASSERT_FALSE(state.schema->Begin().IsError());
    state.editOpen = true;
    state.columnIndex = 3;
    // Begin has raised the depth to 1; Reset must bring it back to 0, or the file would stay
    // inside an abandoned transaction.
    ASSERT_EQ(file.GetTransactionDepth(), 1);
    state.Reset();
    EXPECT_EQ(file.GetTransactionDepth(), 0);
    EXPECT_EQ(state.schema, nullptr);
    EXPECT_FALSE(state.editOpen);
    EXPECT_EQ(state.columnIndex, -1);
    EXPECT_EQ(state.field.GetTableAliasKey(), Quarn::KUnknown);
}

} // namespace
