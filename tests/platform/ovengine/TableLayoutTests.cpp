// Table layouts: the columns of the body, their order and widths, the summary
// parts under them, and the fields that table view makes, renames and deletes.
#include "SolutionFixture.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBSchema.h"
#include "dbcore/KTPosition.h"
#include "ovengine/FieldSchemaEdit.h"
#include "ovengine/OVSession.h"
#include "ovengine/TableLayoutBuilder.h"

namespace {

using namespace OVTest;

// Tests that work on a layout call MakeTable first, since layout is null until then. The tests of
// renaming, creating and deleting fields need no layout and act on the field catalog of fileUser
// instead.
class TableLayoutTest : public SolutionTest<OVSession> {
protected:
    /// A table layout with the given fields as columns of the given widths,
    /// placed out of order so that the builder has to lay them out.
    void MakeTable(const std::vector<std::pair<KTSerialKey<9>, double>>& columns) {
        layout = std::make_unique<OVLayout>(fileUser->GetLayoutCatalog());
        ASSERT_FALSE(layout->Create(u"Table").IsError());
        layout->SetTableAliasKey(keys.occurrence);
        layout->SetViewStyle(OVLayout::kTableView);
        ASSERT_FALSE(layout->GetPartList().AddPart(LayoutPart::kHeaderPart, 40).IsError());
        ASSERT_FALSE(layout->GetPartList().AddPart(LayoutPart::kBodyPart, 20).IsError());
        // Each column starts 150 left of the one before, so three columns get x 500, 350 and 200
        // and the last one given lies leftmost. The y of 45 puts them in the body, which starts at
        // 40 under the header, but not at its top.
        double x = 500;
        for (const auto& [field, width] : columns) {
            keysInOrder.push_back(layout->AddFieldObject(Spec(field), {x, 45, width, 18}).GetKey());
            x -= 150;
        }
        std::reverse(keysInOrder.begin(), keysInOrder.end());
        // The rebuild keeps the widths and closes the gaps from x 0 on. Widths of 100, 80 and 60
        // placed at 500, 350 and 200 end at 140, 60 and 0.
        layout->RebuildTableView(false);
    }
    DBFieldSpec Spec(const KTSerialKey<9>& field) const { return DBFieldSpec(keys.occurrence, field); }
    // Gives x and width of each column in the order of the column index list, so that one
    // comparison checks order, position and width together.
    std::vector<std::pair<double, double>> Columns() const {
        std::vector<std::pair<double, double>> spans;
        for (const LayoutObject* column : TableLayoutBuilder::BuildColumnIndexList(*layout))
            spans.emplace_back(column->GetBounds().x.Value(), column->GetBounds().width.Value());
        return spans;
    }
    // The check is an EXPECT because an ASSERT returns without a value and cannot stand in a
    // function that returns one. If the creation fails, the test is marked failed but still gets a
    // key back.
    KTSerialKey<9> NewField(const char16_t* name) {
        KTSerialKey<9> field;
        EXPECT_FALSE(fileUser->GetFieldCatalog(keys.table)->CreateField(name, DBField::kDataText, field).IsError());
        return field;
    }
    // Makes its DBField from the catalog on each call instead of keeping one, so a test can ask
    // again after a rename, a commit or an abort.
    unistring NameOf(const KTSerialKey<9>& field) const {
        return DBField(*fileUser->GetFieldCatalog(keys.table), field).GetName();
    }

    std::unique_ptr<OVLayout> layout;
    std::vector<KTSerialKey<9>> keysInOrder;
};

using Spans = std::vector<std::pair<double, double>>;

// The steps build on each other: each resize starts from the widths the one before left, and the
// moves at the end start from the last resize. Adding, dropping or reordering a case changes the
// numbers expected after it.
TEST_F(TableLayoutTest, ColumnsLieSideBySideAndMoveAndResizeAsAsked) {
    const KTSerialKey<9> phone = NewField(u"Phone");
    MakeTable({{keys.firstName, 100}, {keys.city, 80}, {phone, 60}});
    // Placed right to left, the first object made lies rightmost.
    EXPECT_EQ(Columns(), (Spans{{0, 60}, {60, 80}, {140, 100}}));
    // Still one object per field: the rebuild moved the field objects themselves and added none of
    // its own.
    ASSERT_EQ(layout->GetObjectStore().GetCount(), 3u);
    // The columns were made at y 45 and must now sit at the top of part 1, the body, which follows
    // the header at index 0.
    for (const LayoutObject* column : TableLayoutBuilder::BuildColumnIndexList(*layout))
        EXPECT_EQ(column->GetBounds().y, layout->GetPartList().GetPart(1)->GetTop());

    struct Case {
        const char* what;
        double width;
        bool selectFirst;
        bool keyed; // the last column's key, else every selected one
        Spans expected;
    };
    // From widths 60, 80 and 100, asking 5 for the last column gives the least width, 20. Next, 90
    // goes to the selected first column and pushes the others right, to 90 and 170. Last, 45 goes
    // to the keyed column although the first is still selected, so a key wins over the selection.
    const Case cases[] = {
        {"below the least width", 5, false, true, {{0, 60}, {60, 80}, {140, 20}}},
        {"the selected columns", 90, true, false, {{0, 90}, {90, 80}, {170, 20}}},
        {"one column by its key", 45, true, true, {{0, 90}, {90, 80}, {170, 45}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the selection anew for each case, clearing it in the first one, where only the key
        // may decide which column is resized.
        TableLayoutBuilder::BuildColumnIndexList(*layout).front()->Select(c.selectFirst);
        // kNoObjectKey is what makes the resize act on the selection. The key is looked up again
        // in each pass, from the columns as they then stand.
        const KTSerialKey<9> key =
            c.keyed ? TableLayoutBuilder::BuildColumnIndexList(*layout).back()->GetKey() : LayoutObject::kNoObjectKey;
        EXPECT_TRUE(layout->ResizeTableColumns(c.width, key));
        EXPECT_EQ(Columns(), c.expected);
    }
    // The first (selected) column moves after the last.
    const std::vector<LayoutObject*> before = TableLayoutBuilder::BuildColumnIndexList(*layout);
    // The key names the column to move next to, and false puts the selection after it. What moves
    // is the first column, still selected from the last case.
    layout->ReorderTableColumns(before.back()->GetKey(), false);
    const std::vector<LayoutObject*> after = TableLayoutBuilder::BuildColumnIndexList(*layout);
    // Comparing pointers shows that the same objects were moved, not replaced by new ones. Each
    // keeps its width, so 80, 45 and 90 now start at 0, 80 and 125.
    EXPECT_EQ(after, (std::vector<LayoutObject*>{before[1], before[2], before[0]}));
    EXPECT_EQ(Columns(), (Spans{{0, 80}, {80, 45}, {125, 90}}));
    // A column that only moves onto itself changes nothing.
    EXPECT_FALSE(TableLayoutBuilder::ReorderColumns(*layout, after.back()->GetKey(), true));
    // Index 2 holds the 90 wide column that was just moved to the end. Taking it to index 0
    // restores the order and positions from before the move.
    EXPECT_TRUE(TableLayoutBuilder::MoveColumn(*layout, 2, 0));
    EXPECT_EQ(Columns(), (Spans{{0, 90}, {90, 80}, {170, 45}}));
}

TEST_F(TableLayoutTest, HiddenNewFieldColumnAndColumnFlagsAreKeptWithTheLayout) {
    MakeTable({{keys.firstName, 100}, {keys.city, 80}});
    // The last column is First Name, because the first field given to MakeTable lies rightmost.
    // The flag takes it out of the column list, which leaves City as the only column.
    TableLayoutBuilder::BuildColumnIndexList(*layout).back()->SetFlag(TableLayoutBuilder::kNoColumnFlag, true);
    // With an empty field spec no object is made, hence the null result. The width is taken as the
    // layout's width for the new field column, and the reread layout below must still have it.
    EXPECT_EQ(TableLayoutBuilder::AddColumn(*layout, DBFieldSpec(), TableLayoutBuilder::kHiddenNewFieldColumnWidth),
              nullptr);
    // A field already shown gets no second column.
    EXPECT_EQ(TableLayoutBuilder::AddColumn(*layout, Spec(keys.city)),
              TableLayoutBuilder::BuildColumnIndexList(*layout).front());
    ASSERT_FALSE(layout->Commit().IsError());

    // A second object opened by key has only what the commit stored, so the checks below cannot
    // pass on state left in the first one.
    OVLayout reread(fileUser->GetLayoutCatalog(), layout->GetKey());
    ASSERT_FALSE(reread.Open().IsError());
    EXPECT_EQ(reread.GetCreateNewFieldColumnWidth(), TableLayoutBuilder::kHiddenNewFieldColumnWidth);
    const std::vector<LayoutObject*> columns = TableLayoutBuilder::BuildColumnIndexList(reread);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns.front()->GetFieldSpec(), Spec(keys.city));
    // A new field's column follows the last.
    const LayoutObject* added = TableLayoutBuilder::AddColumn(reread, Spec(NewField(u"Phone")), 70);
    ASSERT_NE(added, nullptr);
    // The list was built before the column was added, so its front is still City. Using it here
    // relies on AddColumn leaving the existing objects in place.
    EXPECT_EQ(added->GetBounds().x, columns.front()->GetBounds().Right());
    EXPECT_TRUE(added->HasFlag(TableLayoutBuilder::kUserAddedColumnFlag));
}

// Follows one summary part through its life: adding it pushes the body down, a field is placed in
// it under a column, and removing that field takes the part away and lets the body move back up.
TEST_F(TableLayoutTest, SummaryPartsHoldTheirFieldsUnderTheColumnsAndGoWithTheLast) {
    MakeTable({{keys.firstName, 100}, {keys.city, 80}});
    const double bodyTop = layout->GetPartList().GetPart(1)->GetTop().Value();
    // The leading summary part goes between header and body, so it takes index 1 and the body
    // moves to index 2. That is why the body's top is read before this call.
    const int32_t part = TableLayoutBuilder::AddGrandSummaryPart(*layout, LayoutPart::kLeadingGrandSummaryPart);
    ASSERT_EQ(part, 1);
    // The body is no grand summary part, so the request is refused with -1 instead of an index.
    EXPECT_EQ(TableLayoutBuilder::AddGrandSummaryPart(*layout, LayoutPart::kBodyPart), -1);
    // The body's columns moved down with their part.
    for (const LayoutObject* column : TableLayoutBuilder::BuildColumnIndexList(*layout))
        EXPECT_EQ(column->GetBounds().y.Value(), bodyTop + TableLayoutBuilder::kDefaultPartHeight.Value());

    const KTSerialKey<9> count = NewField(u"Count of City");
    // The first spec is the field to show, the second the one whose column it stands under. The
    // new object takes x and width from that City column.
    const LayoutObject* summary = TableLayoutBuilder::AddSummaryField(*layout, LayoutPart::kLeadingGrandSummaryPart,
                                                                      Spec(count), Spec(keys.city));
    ASSERT_NE(summary, nullptr);
    const LayoutObject* cityColumn = TableLayoutBuilder::BuildColumnIndexList(*layout).front();
    ASSERT_EQ(cityColumn->GetFieldSpec(), Spec(keys.city));
    EXPECT_EQ(summary->GetBounds().x, cityColumn->GetBounds().x);
    EXPECT_EQ(summary->GetBounds().width, cityColumn->GetBounds().width);
    EXPECT_EQ(layout->FindPart(*summary), part);
    EXPECT_TRUE(TableLayoutBuilder::IsFieldInPart(*layout, Spec(count), LayoutPart::kLeadingGrandSummaryPart));
    EXPECT_FALSE(TableLayoutBuilder::IsFieldInPart(*layout, Spec(count), LayoutPart::kTrailingGrandSummaryPart));

    // This was the only field in the part, so the part goes with it, and the columns return to the
    // top they had at the start.
    EXPECT_TRUE(TableLayoutBuilder::RemoveSummaryField(*layout, LayoutPart::kLeadingGrandSummaryPart, Spec(count)));
    EXPECT_EQ(layout->GetPartList().FindPart(LayoutPart::kLeadingGrandSummaryPart), -1);
    for (const LayoutObject* column : TableLayoutBuilder::BuildColumnIndexList(*layout))
        EXPECT_EQ(column->GetBounds().y.Value(), bodyTop);
    EXPECT_EQ(TableLayoutBuilder::BuildColumnIndexList(*layout).size(), 2u);

    TableLayoutBuilder::ClearTableLayout(*layout);
    EXPECT_TRUE(TableLayoutBuilder::BuildColumnIndexList(*layout).empty());
}

// The cases rename the same field one after another, so each starts from the name the one before
// left. The two refused names leave First Name as it was, which is why both expect it afterwards.
TEST_F(TableLayoutTest, RenamingAFieldInTheSchemaKeepsTakenAndWarnedNames) {
    struct Case {
        const char16_t* name;
        int32_t error;
        const char16_t* after;
    };
    // An error does not always mean that the name was refused. Given-Name comes back with
    // kFieldNameNeedsQuoting and is set all the same, so a caller has to tell this warning from
    // errors such as kFieldNameInUse.
    const Case cases[] = {
        {u"City", DBError::kFieldNameInUse, u"First Name"},
        {u"", DBError::kInvalidRequest, u"First Name"},
        {u"Given-Name", DBError::kFieldNameNeedsQuoting, u"Given-Name"},
        {u"Given Name", 0, u"Given Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.name));
        DBSchema schema(fileUser->GetFieldCatalog(keys.table)->GetFile());
        EXPECT_EQ(RenameFieldInSchema(schema, *fileUser, Spec(keys.firstName), c.name).GetError(), c.error);
        // The schema stays open whatever the rename returned, and ending the edit with Commit or
        // Abort is left to the caller.
        EXPECT_TRUE(schema.IsOpen());
        ASSERT_FALSE(schema.Commit().IsError());
        EXPECT_EQ(NameOf(keys.firstName), c.after);
    }
    // An edit given up takes the new name back.
    DBSchema schema(fileUser->GetFieldCatalog(keys.table)->GetFile());
    ASSERT_FALSE(RenameFieldInSchema(schema, *fileUser, Spec(keys.firstName), u"Forename").IsError());
    ASSERT_FALSE(schema.Abort().IsError());
    // Given Name is what the last case committed, so the abort undid only the edit made after it.
    EXPECT_EQ(NameOf(keys.firstName), u"Given Name");
    EXPECT_EQ(OpenSchemaForEdit(nullptr).GetError(), -1);
}

// Default names are the prefix followed by the field's serial. If the first field has serial 7, it
// is renamed to Field 8, and the next field, with serial 8, then finds its own default name in
// use.
TEST_F(TableLayoutTest, ADefaultNameTakenByAnotherFieldBecomesUnique) {
    DBFieldCatalog& fields = *fileUser->GetFieldCatalog(keys.table);
    KTSerialKey<9> first;
    ASSERT_FALSE(CreateFieldWithDefaultName(fields, u"Field ", first).IsError());
    const unistring name = NameOf(first);
    // The next serial's default name is taken beforehand.
    const std::string next = std::to_string(first.GetValue() + 1);
    // A name ending in a number is taken, with the warning that formulas quote it.
    const unistring taken = u"Field " + unistring::FromUTF8(next);
    EXPECT_EQ(DBField(fields, first).SetFieldName(taken).GetError(), DBError::kFieldNameNeedsQuoting);
    ASSERT_EQ(NameOf(first), taken);
    KTSerialKey<9> second;
    ASSERT_FALSE(CreateFieldWithDefaultName(fields, u"Field ", second).IsError());
    // The name taken above blocks the second field only if serials go up by one, so this check
    // guards the premise of the test.
    EXPECT_EQ(second.GetValue(), first.GetValue() + 1);
    EXPECT_NE(NameOf(second), NameOf(first));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // unique name is the taken one with something added after it.
    EXPECT_EQ(NameOf(second).rfind(taken, 0), 0u);
    EXPECT_EQ(DBField(fields, second).GetDataType(), DBField::kDataText);
    EXPECT_FALSE(name.empty());

    EXPECT_FALSE(ChangeFieldTypeInPlace(*fileUser, Spec(second), DBField::kDataNumber).IsError());
    EXPECT_EQ(DBField(fields, second).GetDataType(), DBField::kDataNumber);
    // A type that is refused must leave the field as it was, here with the number type set just
    // before.
    EXPECT_TRUE(ChangeFieldTypeInPlace(*fileUser, Spec(second), 9).IsError());
    EXPECT_EQ(DBField(fields, second).GetDataType(), DBField::kDataNumber);
}

TEST_F(TableLayoutTest, AFieldNeededByAnotherDeletedWithItGoesInASecondPass) {
    DBFieldCatalog& fields = *fileUser->GetFieldCatalog(keys.table);
    const KTSerialKey<9> greeting = NewField(u"Greeting");
    {
        // The calculation refers to First Name, and this is what blocks the deletion of that field
        // below. The field is made a calculation before it is given its formula.
        DBField calc(fields, greeting);
        ASSERT_FALSE(calc.SetFieldType(DBField::kFieldTypeCalculation).IsError());
        ASSERT_FALSE(calc.SetCalculation(DBField::kCalcFormula, keys.occurrence, u"\"Hello \" & First Name", 0, "en")
                         .IsError());
    }
    EXPECT_EQ(DBField(fields, keys.firstName).DeleteField().GetError(), DBError::kInUse);
    EXPECT_TRUE(DBField(fields, keys.firstName).Exists());

    // Needed field first: refused in the first pass, deleted in the second.
    std::vector<DBFieldSpec> doomed{Spec(keys.firstName), Spec(greeting)};
    // The first pass is refused First Name but deletes Greeting. With the formula gone, the second
    // pass can delete First Name, so the order in which the caller lists the fields does not
    // matter.
    EXPECT_FALSE(DeleteFieldsInPasses(*fileUser, doomed).IsError());
    // Deleted fields are taken off the caller's list, so an empty list means that none was left
    // over.
    EXPECT_TRUE(doomed.empty());
    EXPECT_FALSE(DBField(fields, keys.firstName).Exists());
    EXPECT_FALSE(DBField(fields, greeting).Exists());
}

TEST_F(TableLayoutTest, AFieldStillNeededByOneKeptStaysWithItsError) {
    DBFieldCatalog& fields = *fileUser->GetFieldCatalog(keys.table);
    const KTSerialKey<9> greeting = NewField(u"Greeting");
    DBField calc(fields, greeting);
    ASSERT_FALSE(calc.SetFieldType(DBField::kFieldTypeCalculation).IsError());
    // The formula uses both fields that are to be deleted, while Greeting itself is not on the
    // list. No pass can free either of them, so the call has to stop with the error instead of
    // trying on.
    ASSERT_FALSE(calc.SetCalculation(DBField::kCalcFormula, keys.occurrence, u"City & First Name", 0, "en").IsError());
    std::vector<DBFieldSpec> doomed{Spec(keys.firstName), Spec(keys.city)};
    EXPECT_EQ(DeleteFieldsInPasses(*fileUser, doomed).GetError(), DBError::kInUse);
    // Both specs are still on the list, which tells the caller which fields were not deleted.
    EXPECT_EQ(doomed.size(), 2u);
    EXPECT_TRUE(DBField(fields, keys.city).Exists());
}

} // namespace

// A form shown as a table: its table layout is made beside it from its body's
// fields, kept with it in the file, and loading it never moves the form.
class FormTableLayoutTest : public TableLayoutTest {
protected:
    /// A form: a header with its title, a 200-high body with labels, two
    /// fields (the city's of three repetitions) and a portal holding a field,
    /// a footer with a text.
    void MakeForm() {
        layout = std::make_unique<OVLayout>(fileUser->GetLayoutCatalog());
        ASSERT_FALSE(layout->Create(u"Form").IsError());
        layout->SetTableAliasKey(keys.occurrence);
        ASSERT_FALSE(layout->GetPartList().AddPart(LayoutPart::kHeaderPart, 40).IsError());
        ASSERT_FALSE(layout->GetPartList().AddPart(LayoutPart::kBodyPart, 200).IsError());
        ASSERT_FALSE(layout->GetPartList().AddPart(LayoutPart::kFooterPart, 30).IsError());
        layout->AddTextObject(u"Title", {10, 10, 200, 20});
        layout->AddTextObject(u"First", {10, 50, 100, 20});
        layout->AddFieldObject(Spec(keys.firstName), {120, 50, 260, 20});
        // The width of 10 lies below the least column width, so the column made from this field
        // shows whether it is widened to 20.
        LayoutObject& city = layout->AddFieldObject(Spec(keys.city), {120, 80, 10, 60});
        city.SetRepetitionsShown(3);
        LayoutObject* portal = layout->AddObject(LayoutObject::kPortalObject, {120, 150, 200, 80});
        // The parent key is what ties this field to the portal. It lies within the body too, and
        // without the key it would look like another of the form's own fields.
        layout->AddFieldObject(Spec(keys.firstName), {120, 150, 200, 20}).SetParentKey(portal->GetKey());
        layout->AddTextObject(u"Foot", {10, 245, 100, 20});
        ASSERT_FALSE(layout->Commit().IsError());
        // Opening again reads the form back from the file, so the copies the tests take for
        // comparison hold the stored state.
        ASSERT_FALSE(layout->Open().IsError());
    }
    /// Type and bounds of every object, in order: what the form is.
    std::vector<std::pair<int32_t, CoordRect>> Objects(const OVLayout& shown) const {
        std::vector<std::pair<int32_t, CoordRect>> objects;
        for (const auto& object : shown.GetObjectStore()) objects.emplace_back(object->GetType(), object->GetBounds());
        return objects;
    }
};

TEST_F(FormTableLayoutTest, TheTableLayoutLaysTheFormsFieldsSideBySideAndLeavesTheFormAlone) {
    MakeForm();
    const auto form = Objects(*layout);
    const Coord formWidth = layout->GetBaseWidth();
    EXPECT_FALSE(layout->HasTableLayout());
    EXPECT_FALSE(layout->IsTableLayout());

    // One OVLayout holds two sets of objects and parts, and this call chooses which of them its
    // methods work on. The table set stays empty until Rebuild fills it.
    layout->SetLoadTableLayout(true);
    EXPECT_TRUE(layout->IsTableLayout());
    EXPECT_EQ(layout->GetObjectStore().GetCount(), 0u) << "none made yet";
    TableLayoutBuilder::Rebuild(*layout);
    EXPECT_TRUE(layout->HasTableLayout());
    ASSERT_TRUE(layout->IsTableLayoutLoaded()) << "loaded as it was";
    // A column per field of the body in the form's order, the portal's aside,
    // as wide as its field (at least 20), a row of 20 under the 40 header.
    EXPECT_EQ(Columns(), (Spans{{0, 260}, {260, 20}}));
    const std::vector<LayoutObject*> columns = TableLayoutBuilder::BuildColumnIndexList(*layout);
    for (const LayoutObject* column : columns) {
        EXPECT_EQ(column->GetBounds().y.Value(), 40);
        EXPECT_EQ(column->GetBounds().height, TableLayoutBuilder::kDefaultPartHeight);
    }
    // The second column is City, whose three repetitions on the form become one in the table's
    // row.
    EXPECT_EQ(columns[1]->GetRepetitionsShown(), 1);
    EXPECT_EQ(layout->GetPartList().GetPartHeight(LayoutPart::kBodyPart), TableLayoutBuilder::kDefaultPartHeight);
    // The header's and footer's objects stay in their parts, the footer's
    // moved up with its part.
    std::vector<std::pair<unistring, double>> texts;
    for (const auto& object : layout->GetObjectStore())
        if (object->GetType() == LayoutObject::kTextObject)
            texts.emplace_back(object->GetText(), object->GetBounds().y.Value());
    // The body shrinks from 200 to 20, so the footer's text goes up by 180, from 245 to 65. The
    // label First stood in the body and is not carried over.
    EXPECT_EQ(texts, (std::vector<std::pair<unistring, double>>{{u"Title", 10}, {u"Foot", 65}}));
    EXPECT_EQ(layout->GetBaseWidth(), Coord(280) + layout->GetCreateNewFieldColumnWidth());

    // A column resized in the table layout; the form is as it was.
    ASSERT_TRUE(layout->ResizeTableColumns(100, columns[0]->GetKey()));
    // Back on the form's set, the objects, width and body height must match those taken before the
    // table layout was made and resized.
    layout->SetLoadTableLayout(false);
    EXPECT_EQ(Objects(*layout), form);
    EXPECT_EQ(layout->GetBaseWidth(), formWidth);
    EXPECT_EQ(layout->GetPartList().GetPartHeight(LayoutPart::kBodyPart).Value(), 200);

    // Stored with the table layout loaded, read back into a fresh object: the
    // form at the member, the table layout beside it.
    layout->SetLoadTableLayout(true);
    ASSERT_FALSE(layout->Commit().IsError());
    OVLayout reread(fileUser->GetLayoutCatalog(), layout->GetKey());
    ASSERT_FALSE(reread.Open().IsError());
    EXPECT_TRUE(reread.HasTableLayout());
    // Which set was loaded at the commit is not stored: a freshly opened layout starts on the
    // form.
    EXPECT_FALSE(reread.IsTableLayout());
    EXPECT_EQ(Objects(reread), form);
    reread.SetLoadTableLayout(true);
    EXPECT_EQ(TableLayoutBuilder::BuildColumnIndexList(reread).front()->GetBounds().width.Value(), 100);
    // Read again while loaded, it stays loaded.
    ASSERT_FALSE(reread.Open().IsError());
    EXPECT_TRUE(reread.IsTableLayoutLoaded());
    EXPECT_EQ(Objects(reread), Objects(*layout));
}

TEST_F(FormTableLayoutTest, ASnapshotTakesBothSetsBackWithTheLoadedOneLoaded) {
    MakeForm();
    const auto form = Objects(*layout);
    // Called with the form loaded, Rebuild still makes the table layout and then leaves the form
    // as the loaded set.
    TableLayoutBuilder::Rebuild(*layout);
    EXPECT_FALSE(layout->IsTableLayoutLoaded());
    KTPosition root = fileUser->GetTempFilePos();
    KTPosition node;
    ASSERT_FALSE(node.PutAnchor(root, KTKey<2>(uint8_t{77})).IsError());
    // The snapshot goes to a node in the temporary file. The table layout was made after the last
    // commit, so the snapshot alone carries it.
    ASSERT_FALSE(layout->WriteSnapshot(node).IsError());

    OVLayout other(fileUser->GetLayoutCatalog(), layout->GetKey());
    ASSERT_FALSE(other.Open().IsError());
    // The snapshot was written with the form loaded, while this object has its table set loaded.
    // Reading must keep the reader's own choice, and the two columns found afterwards can have
    // come only from the snapshot.
    other.SetLoadTableLayout(true);
    ASSERT_FALSE(other.ReadSnapshot(node).IsError());
    EXPECT_TRUE(other.IsTableLayoutLoaded());
    EXPECT_EQ(TableLayoutBuilder::BuildColumnIndexList(other).size(), 2u);
    other.SetLoadTableLayout(false);
    EXPECT_EQ(Objects(other), form);
}
