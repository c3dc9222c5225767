// Layouts following a change of the schema, on a copy of the bundled
// solution given tables of its own: a new table's layout, layouts renamed
// with their occurrence, and field objects and labels of deleted, renamed and
// narrowed fields.
#include "LayoutModeFixture.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "layoutmode/commands/SchemaChangeLayoutUpdater.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"

namespace {

using Quarn::DBField;
using Quarn::KTSerialKey;
using Quarn::LayoutObject;
using Quarn::LayoutPart;
using Quarn::unistring;

// Every helper works on the file of the fixture's window. Those that return a key check with
// EXPECT, because gtest's ASSERT macros can only be used in functions returning void.
class SchemaLayoutUpdate : public LayoutModeFixture {
protected:
    Quarn::OVFileUser& File() const { return Window()->GetFileUser(); }
    // Makes a table and one occurrence under the same name. Two keys come out of it and are not
    // interchangeable: the returned table key leads to the fields, while layouts are tied to the
    // occurrence handed back through the last parameter.
    KTSerialKey<9> MakeTable(const unistring& name, std::vector<std::pair<unistring, int32_t>> fields,
                             KTSerialKey<9>& occurrence) {
        KTSerialKey<9> table;
        EXPECT_FALSE(File().GetTableCatalog().CreateTable(name, table).IsError());
        EXPECT_FALSE(File().GetTableAliasCatalog().CreateTableAlias(name, table, occurrence).IsError());
        for (const auto& [fieldName, repetitions] : fields) AddField(table, fieldName, repetitions);
        return table;
    }
    KTSerialKey<9> AddField(const KTSerialKey<9>& table, const unistring& name, int32_t repetitions = 1) {
        KTSerialKey<9> key;
        Quarn::DBFieldCatalog* catalog = File().GetFieldCatalog(table);
        EXPECT_NE(catalog, nullptr);
        EXPECT_FALSE(catalog->CreateField(name, DBField::kDataText, key).IsError());
        // A count of 1 is taken as the state of a newly created field, so only other counts open
        // the field to change it.
        if (repetitions != 1) {
            DBField field(*catalog, key);
            EXPECT_FALSE(field.SetMaxRepetitions(repetitions).IsError());
        }
        return key;
    }
    size_t LayoutsShowing(const KTSerialKey<9>& occurrence) const {
        size_t count = 0;
        for (const KTSerialKey<9>& key : File().GetLayoutCatalog().GetLayoutKeys()) {
            Quarn::OVLayout layout(File().GetLayoutCatalog(), key);
            // A layout that does not open is passed over, so it lowers the count and does not fail
            // the test by itself.
            if (!layout.Open().IsError() && layout.GetTableAliasKey() == occurrence) ++count;
        }
        return count;
    }
    // Creates and commits a layout with a single body part. The filling function runs between the
    // two steps, so the objects it adds are stored along with the layout; without one the body
    // stays empty.
    KTSerialKey<9> StoreLayout(const unistring& name, const KTSerialKey<9>& occurrence,
                               const std::function<void(Quarn::OVLayout&)>& fill = {}) {
        Quarn::OVLayout layout(File().GetLayoutCatalog());
        EXPECT_FALSE(layout.Create(name).IsError());
        layout.SetTableAliasKey(occurrence);
        (void)layout.GetPartList().AddPart(LayoutPart::kBodyPart, 400);
        if (fill) fill(layout);
        EXPECT_FALSE(layout.Commit().IsError());
        return layout.GetKey();
    }
};

TEST_F(SchemaLayoutUpdate, ANewTableWithFieldsGetsOneLayoutAndOnlyOnce) {
    // The updater is made before the tables and asked for the update after them. The tests that
    // call UpdateLayouts keep this order: updater, schema change, update.
    SchemaChangeLayoutUpdater first(File());
    KTSerialKey<9> filled, empty;
    MakeTable(u"Visits", {{u"Guest", 1}, {u"Day", 1}}, filled);
    MakeTable(u"Empty", {}, empty);
    ASSERT_FALSE(first.UpdateLayouts(*Window()).IsError());
    EXPECT_EQ(LayoutsShowing(filled), 1u);
    EXPECT_EQ(LayoutsShowing(empty), 0u) << "a table without fields gets none";
    KTSerialKey<9> made;
    // The layout made for the table is found by name, so it must be called Visits like the table
    // and its occurrence.
    ASSERT_TRUE(File().GetLayoutCatalog().GetKeyByName(u"Visits", made));
    Quarn::OVLayout layout(File().GetLayoutCatalog(), made);
    ASSERT_FALSE(layout.Open().IsError());
    size_t fields = 0;
    // Each comparison adds 0 or 1, which leaves the number of field objects: one for Guest and one
    // for Day.
    for (const auto& object : layout.GetObjectStore()) fields += object->GetType() == LayoutObject::kFieldObject;
    EXPECT_EQ(fields, 2u);

    SchemaChangeLayoutUpdater second(File());
    // The table already existed when the second updater was made. A field added to it later is no
    // new table, so the count of layouts stays at 1.
    AddField(File().GetTableAliasCatalog().GetBaseTableKey(filled), u"Note");
    ASSERT_FALSE(second.UpdateLayouts(*Window()).IsError());
    EXPECT_EQ(LayoutsShowing(filled), 1u);
}

TEST_F(SchemaLayoutUpdate, ARenamedOccurrenceRenamesOnlyItsEqualNamedLayouts) {
    KTSerialKey<9> orders, other;
    MakeTable(u"Orders", {{u"Number", 1}}, orders);
    MakeTable(u"Others", {{u"Thing", 1}}, other);
    // Both layouts show the renamed occurrence and differ only in name. The one called Orders
    // follows the rename to Purchases, while Order Form keeps the name it was given.
    const KTSerialKey<9> same = StoreLayout(u"Orders", orders);
    const KTSerialKey<9> differentName = StoreLayout(u"Order Form", orders);
    Quarn::OVLayoutCatalog& layouts = File().GetLayoutCatalog();
    SchemaChangeLayoutUpdater updater(File());
    ASSERT_FALSE(File().GetTableAliasCatalog().RenameMember(orders, u"Purchases").IsError());
    ASSERT_FALSE(updater.UpdateLayouts(*Window()).IsError());
    EXPECT_EQ(layouts.GetMemberName(same), u"Purchases");
    EXPECT_EQ(layouts.GetMemberName(differentName), u"Order Form");
    // A layout named like a renamed occurrence but showing another keeps its name.
    const KTSerialKey<9> namedLikeOther = StoreLayout(u"Others", orders);
    // Made after the first rename and after the new layout, this updater sees only the second
    // rename between its making and its update. Name and occurrence must both match for a layout
    // to be renamed, and here only the name does.
    SchemaChangeLayoutUpdater again(File());
    ASSERT_FALSE(File().GetTableAliasCatalog().RenameMember(other, u"Elsewhere").IsError());
    ASSERT_FALSE(again.UpdateLayouts(*Window()).IsError());
    EXPECT_EQ(layouts.GetMemberName(namedLikeOther), u"Others");
}

TEST_F(SchemaLayoutUpdate, FieldChangesReachObjectsAndTheirLabels) {
    KTSerialKey<9> occurrence;
    const KTSerialKey<9> table = MakeTable(u"Ledger", {{u"Amount", 10}, {u"Kept", 1}}, occurrence);
    Quarn::DBFieldCatalog& catalog = *File().GetFieldCatalog(table);
    const std::vector<KTSerialKey<9>> keys = catalog.GetOrder(Quarn::KList);
    ASSERT_EQ(keys.size(), 2u);
    // The keys are taken in the order MakeTable created the fields, Amount first and Kept second.
    const KTSerialKey<9> amount = keys[0], kept = keys[1];
    using Change = SchemaChangeLayoutUpdater;
    struct Case {
        const char* what;
        uint32_t flags;
        std::vector<unistring> textsAfter;
        size_t fieldsAfter;
        std::vector<int16_t> repetitionsAfter;
    };
    // The label beside the field reads the field's name whole; "Amount:"
    // beside it and "Amount" far away are no labels of it.
    const Case cases[] = {
        {"renamed", Change::kFieldRenamed, {u"Total", u"Amount:", u"Amount", u"Kept"}, 3, {10, 8, 1}},
        {"deleted", Change::kFieldDeleted, {u"Amount:", u"Amount", u"Kept"}, 1, {1}},
        {"narrowed", Change::kFieldOptionsChanged, {u"Amount", u"Amount:", u"Amount", u"Kept"}, 3, {4, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two Amount fields are placed: the first shows ten repetitions from the first on, the
        // other eight from the third on, which is 3 to 10. The Amount text at the first field's
        // height is its label, and the other texts test what must be left alone.
        const KTSerialKey<9> key = StoreLayout(u"Ledger Form", occurrence, [&](Quarn::OVLayout& layout) {
            layout.AddTextObject(u"Amount", {20, 20, 100, 16});
            layout.AddFieldObject({occurrence, amount}, {140, 20, 200, 20}).SetRepetitionsShown(10);
            layout.AddTextObject(u"Amount:", {20, 44, 100, 16});
            layout.AddFieldObject({occurrence, amount, 3}, {140, 60, 200, 20}).SetRepetitionsShown(8);
            layout.AddTextObject(u"Amount", {600, 300, 100, 16});
            layout.AddTextObject(u"Kept", {20, 120, 100, 16});
            layout.AddFieldObject({occurrence, kept}, {140, 120, 200, 20});
        });
        DBField field(catalog, amount);
        // The rename and the narrowing are really carried out in the catalog. The deletion is only
        // reported through the flag, so the field is still there for the case that follows.
        if (c.flags == Change::kFieldRenamed) { ASSERT_FALSE(field.SetFieldName(u"Total").IsError()); }
        // With four repetitions left, the field starting at 1 can show 4 and the one starting at 3
        // can show 4 - 3 + 1 = 2. That is where the expected 4, 2, 1 comes from; Kept stays at its
        // single one.
        if (c.flags == Change::kFieldOptionsChanged) { ASSERT_FALSE(field.SetMaxRepetitions(4).IsError()); }
        SchemaChangeLayoutUpdater updater(File());
        Quarn::OVLayout layout(File().GetLayoutCatalog(), key);
        // The change carries the old name, because in the rename case the catalog already says
        // Total while the label still reads Amount. A true result means that the layout was
        // changed.
        EXPECT_TRUE(updater.UpdateLayoutForChangedFields(layout, {table, {{amount, c.flags, u"Amount"}}}));
        // A second OVLayout opened by key reads what is stored in the catalog, so a change left
        // only in the updated object would not pass.
        Quarn::OVLayout stored(File().GetLayoutCatalog(), key);
        ASSERT_FALSE(stored.Open().IsError());
        std::vector<unistring> texts;
        std::vector<int16_t> repetitions;
        // Texts and repetitions are collected in the order of the object store. The expected lists
        // follow the order in which the objects were added above.
        for (const auto& object : stored.GetObjectStore()) {
            if (object->GetType() == LayoutObject::kTextObject) texts.push_back(object->GetText());
            if (object->GetType() == LayoutObject::kFieldObject) repetitions.push_back(object->GetRepetitionsShown());
        }
        EXPECT_EQ(texts, c.textsAfter);
        EXPECT_EQ(repetitions.size(), c.fieldsAfter);
        EXPECT_EQ(repetitions, c.repetitionsAfter);
        // Put back for the next case.
        if (c.flags == Change::kFieldRenamed) { ASSERT_FALSE(field.SetFieldName(u"Amount").IsError()); }
        if (c.flags == Change::kFieldOptionsChanged) { ASSERT_FALSE(field.SetMaxRepetitions(10).IsError()); }
        // Each case stores its own Ledger Form, so the old one is removed before the next is
        // created.
        ASSERT_FALSE(File().GetLayoutCatalog().DeleteMember(key).IsError());
    }
    // A layout without a field of the table is not changed.
    const KTSerialKey<9> plain = StoreLayout(u"Plain", occurrence, [&](Quarn::OVLayout& layout) {
        layout.AddTextObject(u"Amount", {20, 20, 100, 16});
    });
    SchemaChangeLayoutUpdater updater(File());
    Quarn::OVLayout layout(File().GetLayoutCatalog(), plain);
    // The text reads just like the deleted field's name, but without a field object of the table
    // it is no label. The result is false and the layout is not left open.
    EXPECT_FALSE(updater.UpdateLayoutForChangedFields(layout, {table, {{amount, Change::kFieldDeleted, u"Amount"}}}));
    EXPECT_FALSE(layout.IsOpen());
}

} // namespace
