// Fields placed on a layout as a labelled column or as a list row, and the
// layouts Layouts > New Layout... makes with them, on a copy of the bundled
// solution given a table of its own.
#include "LayoutModeFixture.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "layoutmode/commands/LayoutFieldPlacer.h"
#include "layoutmode/commands/NewLayoutCommand.h"
#include "layoutmode/commands/SpecifyFieldCommand.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/ThemeDef.h"

#include <map>
#include <tuple>

namespace {

using Quarn::DBField;
using Quarn::KTSerialKey;
using Quarn::LayoutObject;
using Quarn::LayoutPart;
using Quarn::unistring;

// Runs the field placing commands on real layouts of a copied solution and compares positions,
// sizes, parts and repetitions with values worked out by hand. A test first calls MakeTable, which
// fills mTable, mOccurrence and mFields; NewLayout then ties a fresh layout to that occurrence, so
// the order matters. After a placer has run, FieldObjects and Label read the result back from the
// layout's object store. The later tests go through PlaceFieldsOnNewLayout, CreateNewLayout and
// ApplySpecifiedField instead, and cover start keys, stored layouts, refused input and the
// changing of one existing field object.
class FieldPlacement : public LayoutModeFixture {
protected:
    // Leaving out the third value gives an ordinary field of one repetition, so most definitions
    // need just a name and a type.
    struct FieldDef {
        unistring name;
        int32_t type;
        int32_t repetitions{1};
    };

    /// A table and its occurrence with the fields, in this order of creation.
    void MakeTable(const unistring& name, const std::vector<FieldDef>& defs) {
        Quarn::OVFileUser& file = Window()->GetFileUser();
        ASSERT_FALSE(file.GetTableCatalog().CreateTable(name, mTable).IsError());
        // The occurrence is made from the table's key, so the table has to exist first.
        ASSERT_FALSE(file.GetTableAliasCatalog().CreateTableAlias(name, mTable, mOccurrence).IsError());
        Quarn::DBFieldCatalog* fields = file.GetFieldCatalog(mTable);
        ASSERT_NE(fields, nullptr);
        // Emptying the list keeps its indexes in step with defs, so mFields[i] is the key of
        // defs[i]. Pointers to its elements, such as the start keys of one test, do not outlive
        // another call.
        mFields.clear();
        for (const FieldDef& def : defs) {
            KTSerialKey<9> key;
            ASSERT_FALSE(fields->CreateField(def.name, def.type, key).IsError());
            if (def.repetitions != 1) {
                DBField field(*fields, key);
                ASSERT_FALSE(field.SetMaxRepetitions(def.repetitions).IsError());
            }
            mFields.push_back(key);
        }
    }

    /// A new open layout of the table with a body of the height between a
    /// header and a footer (no parts at all for a height of 0).
    std::unique_ptr<Quarn::OVLayout> NewLayout(double header, double body, double footer) {
        // Failures here are reported with EXPECT, since a function that returns a value cannot use
        // ASSERT.
        auto layout = std::make_unique<Quarn::OVLayout>(Window()->GetFileUser().GetLayoutCatalog());
        EXPECT_FALSE(layout->Create(u"Placed").IsError());
        layout->SetTableAliasKey(mOccurrence);
        // Each height is judged by itself: (40, 0, 30) gives a header directly followed by a
        // footer, and (0, 0, 0) a layout without parts. Adding them from top to bottom makes the
        // body start at the header's height.
        if (header > 0) (void)layout->GetPartList().AddPart(LayoutPart::kHeaderPart, header);
        if (body > 0) (void)layout->GetPartList().AddPart(LayoutPart::kBodyPart, body);
        if (footer > 0) (void)layout->GetPartList().AddPart(LayoutPart::kFooterPart, footer);
        return layout;
    }

    // A label offset of 0 puts each label's top on its field's top, so the tests can compare both
    // with one number. Whatever is not set here keeps the struct's default until a test overrides
    // it, as with the insets and the bottom padding.
    static FieldPlacementMetrics Metrics(double fieldHeight, double spacing) {
        FieldPlacementMetrics metrics;
        metrics.fieldHeight = fieldHeight;
        metrics.verticalSpacing = spacing;
        metrics.labelTopOffset = 0;
        return metrics;
    }

    /// The field objects by field key, and the labels by text.
    static std::map<uint64_t, const LayoutObject*> FieldObjects(const Quarn::OVLayout& layout) {
        // Keyed by field, two objects of the same field would count once, so the size is the
        // number of different fields placed. The pointers belong to the layout and are good only
        // while it lives.
        std::map<uint64_t, const LayoutObject*> found;
        for (const auto& object : layout.GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject)
                found[object->GetFieldSpec().GetFieldKey().GetValue()] = object.get();
        return found;
    }
    // Returns the first text object whose whole text matches, or null, so callers check the result
    // before reading its bounds.
    static const LayoutObject* Label(const Quarn::OVLayout& layout, const unistring& text) {
        for (const auto& object : layout.GetObjectStore())
            if (object->GetType() == LayoutObject::kTextObject && object->GetText() == text) return object.get();
        return nullptr;
    }

    KTSerialKey<9> mTable, mOccurrence;
    // Field keys in order of creation, the order in which the placer is given them and the rows
    // are expected.
    std::vector<KTSerialKey<9>> mFields;
};

// Covers each kind of default size in one column. The body runs from 40 to 640 and the last row
// ends at 323, so no growth disturbs the numbers.
TEST_F(FieldPlacement, ColumnSizesFieldsByTypeWithRightAlignedLabels) {
    MakeTable(u"Things", {{u"Name", DBField::kDataText},
                          {u"Count", DBField::kDataNumber},
                          {u"Born", DBField::kDataDate},
                          {u"Photo", DBField::kDataContainer},
                          {u"Scores", DBField::kDataText, 12},
                          {u"Marks", DBField::kDataNumber, 150}});
    auto layout = NewLayout(40, 600, 30);
    LayoutFieldPlacer(Window()->GetFileUser(), *layout, mFields, Metrics(22, 8), false)
        .Run(LayoutFieldPlacer::kFormColumn);
    const auto fields = FieldObjects(*layout);
    ASSERT_EQ(fields.size(), mFields.size());
    // A negative repetitions value means they are shown across. Marks has 150 but shows 100, the
    // most expected here. Scores is text like Name, yet 79 wide instead of 253, because the width
    // expected of a repeating field is the narrow one.
    struct Row {
        unistring name;
        double top, width, height;
        int16_t repetitions;
    };
    // The body starts at 40: the first row 8 below it, rows 30 apart, the
    // container 125 high and followed by the spacing.
    const Row rows[] = {{u"Name", 48, 253, 22, 1},   {u"Count", 78, 79, 22, 1},      {u"Born", 108, 121, 22, 1},
                        {u"Photo", 138, 253, 125, 1}, {u"Scores", 271, 79, 22, -12}, {u"Marks", 301, 79, 22, -100}};
    for (size_t index = 0; index < std::size(rows); ++index) {
        const Row& row = rows[index];
        SCOPED_TRACE(row.name.ToUTF8());
        const LayoutObject& field = *fields.at(mFields[index].GetValue());
        EXPECT_EQ(double(field.GetBounds().x), 138);
        EXPECT_EQ(double(field.GetBounds().y), row.top);
        EXPECT_EQ(double(field.GetBounds().width), row.width);
        EXPECT_EQ(double(field.GetBounds().height), row.height);
        EXPECT_EQ(field.GetRepetitionsShown(), row.repetitions);
        const LayoutObject* label = Label(*layout, row.name);
        ASSERT_NE(label, nullptr);
        // Labels differ in width, so the right edge is what they share: 127, which is 11 left of
        // the fields at 138.
        EXPECT_EQ(double(label->GetBounds().x) + double(label->GetBounds().width), 127);
        EXPECT_EQ(double(label->GetBounds().y), row.top);
        EXPECT_EQ(field.GetLabelKey(), label->GetKey());
    }
}

// The first row starts one spacing below the lowest object in the body, not at the body's top: 80
// + 5 = 85, and the third at 85 + 2 x 25 = 135.
TEST_F(FieldPlacement, ColumnGoesBelowObjectsAndGrowsTheBodyMovingWhatLiesBelow) {
    MakeTable(u"Stock", {{u"Item", DBField::kDataText}, {u"Qty", DBField::kDataNumber}, {u"Price", DBField::kDataNumber}});
    // A body from 40 to 100 holding an object down to 80, and a footer text at 110.
    auto layout = NewLayout(40, 60, 30);
    layout->AddTextObject(u"Kept", {10, 50, 100, 30});
    // The reference stays usable while the placer adds objects, because the store holds each
    // object through a pointer.
    LayoutObject& footerText = layout->AddTextObject(u"Footer", {10, 110, 100, 14});
    FieldPlacementMetrics metrics = Metrics(20, 5);
    metrics.bodyPaddingBottom = 10;
    LayoutFieldPlacer(Window()->GetFileUser(), *layout, mFields, metrics, false).Run(LayoutFieldPlacer::kFormColumn);
    const auto fields = FieldObjects(*layout);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(double(fields.at(mFields[0].GetValue())->GetBounds().y), 85);
    EXPECT_EQ(double(fields.at(mFields[2].GetValue())->GetBounds().y), 135);
    // Needed 3 x 20 + 2 x 5 = 70 with 10 below, 15 available: the body grows by 65.
    const LayoutPart* body = layout->GetPartList().GetPart(layout->GetPartList().FindPart(LayoutPart::kBodyPart));
    ASSERT_NE(body, nullptr);
    // The third field ends at 155; with 10 of padding the body ends at 165, and 165 - 40 = 125.
    // The footer text moves by the same 65, from 110 to 175.
    EXPECT_EQ(double(body->GetHeight()), 125);
    EXPECT_EQ(double(footerText.GetBounds().y), 175);
}

// Covers a body that cannot grow and a body that is not there; in both the layout's height has to
// stay as it was.
TEST_F(FieldPlacement, ColumnEdges) {
    MakeTable(u"Edges", {{u"One", DBField::kDataText}, {u"Two", DBField::kDataText}, {u"Three", DBField::kDataText}});
    struct Case {
        const char* what;
        double header, body, footer;
        size_t placed;
    };
    // At the tallest layout no part grows and only the rows the body holds
    // are placed; without a body nothing is.
    const Case cases[] = {{"the tallest layout", 31900, 60, 40, 2}, {"no body part", 40, 0, 30, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto layout = NewLayout(c.header, c.body, c.footer);
        const double height = double(layout->GetLayoutHeight());
        LayoutFieldPlacer(Window()->GetFileUser(), *layout, mFields, Metrics(20, 5), false)
            .Run(LayoutFieldPlacer::kFormColumn);
        EXPECT_EQ(FieldObjects(*layout).size(), c.placed);
        EXPECT_EQ(double(layout->GetLayoutHeight()), height);
        layout->Abort();
    }
}

// Starts from a layout without parts, so the header, body and footer found afterwards were all
// made by the placer.
TEST_F(FieldPlacement, ListRowPutsLabelsInTheHeaderOverOneRowOfFields) {
    MakeTable(u"Parts", {{u"Name", DBField::kDataText}, {u"Qty", DBField::kDataNumber}, {u"Photo", DBField::kDataContainer}});
    auto layout = NewLayout(0, 0, 0);
    layout->SetBaseWidth(100);
    FieldPlacementMetrics metrics = Metrics(20, 6);
    metrics.leftInset = 4;
    metrics.rightInset = 7;
    LayoutFieldPlacer(Window()->GetFileUser(), *layout, mFields, metrics, true).Run(LayoutFieldPlacer::kListRow);
    const Quarn::LayoutPartList& parts = layout->GetPartList();
    ASSERT_EQ(parts.GetCount(), 3u);
    // The header ends 5 below the label row (36 + 26); the body row starts
    // 6 below it and advances 26 + 47 for the Photo's 67.
    EXPECT_EQ(parts.GetPart(0)->GetType(), LayoutPart::kHeaderPart);
    EXPECT_EQ(double(parts.GetPart(0)->GetHeight()), 67);
    EXPECT_EQ(parts.GetPart(1)->GetType(), LayoutPart::kBodyPart);
    EXPECT_EQ(double(parts.GetPart(1)->GetHeight()), 6 + 73);
    EXPECT_EQ(parts.GetPart(2)->GetType(), LayoutPart::kFooterPart);
    const auto fields = FieldObjects(*layout);
    ASSERT_EQ(fields.size(), 3u);
    // Walks along the row from the left inset, each field starting 1 after the previous one's
    // right edge. The widths are read back rather than fixed; they only have to be multiples of 6.
    double x = 4;
    for (size_t index = 0; index < mFields.size(); ++index) {
        const LayoutObject& field = *fields.at(mFields[index].GetValue());
        SCOPED_TRACE(index);
        EXPECT_EQ(double(field.GetBounds().x), x);
        EXPECT_EQ(double(field.GetBounds().y), 73);
        EXPECT_EQ(int(field.GetBounds().width) % 6, 0);
        EXPECT_EQ(double(field.GetBounds().height), index == 2 ? 67 : 20);
        x += double(field.GetBounds().width) + 1;
    }
    for (const unistring name : {u"Name", u"Qty", u"Photo"}) {
        const LayoutObject* label = Label(*layout, name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(double(label->GetBounds().y), 36);
    }
    // Needs no null check, since the loop above has already ended the test if this label is
    // absent.
    EXPECT_EQ(double(Label(*layout, u"Name")->GetBounds().x), 4);
    // The base width reaches the last column's right edge and the right inset.
    EXPECT_EQ(double(layout->GetBaseWidth()), x - 1 + 7);
}

// The start key is exclusive: starting at the first of three fields places two, and starting at
// the last places none. KBegin lies before all of them, and KNull selects nothing.
TEST_F(FieldPlacement, StartKeyPlacesOnlyTheFieldsMadeAfterIt) {
    MakeTable(u"Later", {{u"Old", DBField::kDataText}, {u"New", DBField::kDataText}, {u"Newer", DBField::kDataNumber}});
    for (const auto& [what, start, placed] :
         {std::tuple<const char*, const Quarn::KTAbstractKey*, size_t>{"from the first", &Quarn::KBegin, 3},
          {"after the first", &mFields[0], 2},
          {"after the last", &mFields[2], 0},
          {"none", &Quarn::KNull, 0}}) {
        SCOPED_TRACE(what);
        auto layout = NewLayout(40, 200, 30);
        const bool had = PlaceFieldsOnNewLayout(Window()->GetFileUser(), *layout, LayoutFieldPlacer::kFormColumn,
                                                false, false, false, *start);
        // The return value tells whether there was a field to place, so it has to agree with the
        // count.
        EXPECT_EQ(had, placed > 0);
        EXPECT_EQ(FieldObjects(*layout).size(), placed);
        layout->Abort();
    }
}

// Reads each new layout back through the catalog by its key, so what is checked is what was stored
// and not an object still in memory.
TEST_F(FieldPlacement, NewLayoutOfEachKindIsStoredAndBadInputMakesNone) {
    MakeTable(u"Visits", {{u"Guest", DBField::kDataText}, {u"Day", DBField::kDataDate}});
    Quarn::OVFileUser& file = Window()->GetFileUser();
    struct Case {
        NewLayoutKind kind;
        size_t fields;
        int32_t viewStyle;
    };
    for (const Case& c : {Case{NewLayoutKind::kBlank, 0, Quarn::OVLayout::kFormView},
                          Case{NewLayoutKind::kForm, 2, Quarn::OVLayout::kFormView},
                          Case{NewLayoutKind::kList, 2, Quarn::OVLayout::kListView}}) {
        SCOPED_TRACE(int(c.kind));
        KTSerialKey<9> key;
        // The same name is asked for three times and each call has to succeed, so a taken name is
        // no error.
        ASSERT_FALSE(CreateNewLayout(file, u"Quick Entry", mOccurrence, c.kind, key).IsError());
        Quarn::OVLayout stored(file.GetLayoutCatalog(), key);
        ASSERT_FALSE(stored.Open().IsError());
        EXPECT_EQ(stored.GetTableAliasKey(), mOccurrence);
        EXPECT_EQ(stored.GetViewStyle(), c.viewStyle);
        EXPECT_EQ(FieldObjects(stored).size(), c.fields);
        // The blank kind gets three parts as well, one of them a body; only its fields are left
        // out.
        EXPECT_EQ(stored.GetPartList().GetCount(), 3u);
        EXPECT_NE(stored.GetPartList().FindPart(LayoutPart::kBodyPart), -1);
    }
    // Made after the window's layout, a form takes its theme and is measured by it.
    KTSerialKey<9> themed;
    ASSERT_FALSE(CreateNewLayout(file, u"Themed", mOccurrence, NewLayoutKind::kForm, themed, Layout()).IsError());
    Quarn::OVLayout stored(file.GetLayoutCatalog(), themed);
    ASSERT_FALSE(stored.Open().IsError());
    Quarn::ThemeDef model, copied;
    ASSERT_FALSE(Quarn::ThemeDef::ReadLayoutTheme(*Layout(), model).IsError());
    ASSERT_FALSE(Quarn::ThemeDef::ReadLayoutTheme(stored, copied).IsError());
    EXPECT_EQ(copied.IsEmpty(), model.IsEmpty());
    EXPECT_EQ(stored.GetThemeKey(), Layout()->GetThemeKey());
    // The map is a temporary, but the object it points to belongs to stored, so the reference
    // holds after the map is gone.
    const LayoutObject& guest = *FieldObjects(stored).at(mFields[0].GetValue());
    EXPECT_EQ(double(guest.GetBounds().height), double(ReadFieldPlacementMetrics(*Layout()).fieldHeight));
    // The second and third took names of their own.
    KTSerialKey<9> found;
    EXPECT_TRUE(file.GetLayoutCatalog().GetKeyByName(u"Quick Entry", found));
    // Counted after the successful creations, so that an empty name, a name of 101 characters and
    // an unknown occurrence can each be shown to leave no layout behind.
    const size_t before = file.GetLayoutCatalog().GetLayoutKeys().size();
    KTSerialKey<9> key;
    EXPECT_TRUE(CreateNewLayout(file, u"", mOccurrence, NewLayoutKind::kForm, key).IsError());
    EXPECT_TRUE(CreateNewLayout(file, unistring(101, u'x'), mOccurrence, NewLayoutKind::kForm, key).IsError());
    EXPECT_TRUE(CreateNewLayout(file, u"Nowhere", KTSerialKey<9>(999999), NewLayoutKind::kForm, key).IsError());
    EXPECT_EQ(file.GetLayoutCatalog().GetLayoutKeys().size(), before);
}

// Points existing field objects at another field and checks how repetition, display type and label
// are adapted to it.
TEST_F(FieldPlacement, SpecifiedFieldEdges) {
    MakeTable(u"Chosen", {{u"Tags", DBField::kDataText, 3}, {u"Photo", DBField::kDataContainer}});
    struct Case {
        const char* what;
        size_t field;
        uint16_t repetition;
        int16_t shownBefore;
        double left;
        int32_t displayBefore;
        uint16_t repetitionAfter;
        int16_t shownAfter;
        int32_t displayAfter;
        // A label edge of -1 means that the case does not check that edge.
        double labelLeft;
        double labelRight;
    };
    using F = Quarn::FieldLayoutObject;
    // Repetition 5 of 3 is the third, showing the one left; a container is
    // an edit box; a label that would start left of the layout starts at 0.
    const Case cases[] = {
        {"repetition beyond the last", 0, 5, 3, 200, F::kPopUpMenu, 3, 1, F::kPopUpMenu, -1, 189},
        {"repetitions across", 0, 2, -3, 200, F::kEditBox, 2, -2, F::kEditBox, -1, 189},
        {"a container shown as a pop-up", 1, 1, 1, 200, F::kPopUpMenu, 1, 1, F::kEditBox, -1, 189},
        {"a field at the left edge", 1, 1, 1, 5, F::kEditBox, 1, 1, F::kEditBox, 0, -1},
    };
    auto layout = NewLayout(40, 300, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case adds its own object to the one layout, where earlier labels remain. Photo is
        // labelled twice, so the checks use the returned label and not a search by text.
        LayoutObject& object = layout->AddFieldObject({}, {c.left, 100, 150, 20});
        // Casting to a reference throws if the object is of another class, so a wrong type fails
        // the test here.
        auto& field = dynamic_cast<F&>(object);
        field.SetDisplayType(F::DisplayType(c.displayBefore));
        field.SetRepetitionsShown(c.shownBefore);
        const LayoutObject* label = ApplySpecifiedField(Window()->GetFileUser(), *layout, field,
                                                        Quarn::DBFieldSpec(mOccurrence, mFields[c.field], c.repetition),
                                                        true, Metrics(20, 0));
        EXPECT_EQ(field.GetFieldSpec().GetFieldKey(), mFields[c.field]);
        EXPECT_EQ(field.GetFieldSpec().GetRepetition(), c.repetitionAfter);
        EXPECT_EQ(field.GetRepetitionsShown(), c.shownAfter);
        EXPECT_EQ(field.GetDisplayType(), c.displayAfter);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(field.GetLabelKey(), label->GetKey());
        if (c.labelLeft >= 0) { EXPECT_EQ(double(label->GetBounds().x), c.labelLeft); }
        if (c.labelRight >= 0) { EXPECT_EQ(double(label->GetBounds().Right()), c.labelRight); }
    }
    // Without the label choice, or for a field that is not there, no label.
    LayoutObject& plain = layout->AddFieldObject({}, {200, 200, 150, 20});
    EXPECT_EQ(ApplySpecifiedField(Window()->GetFileUser(), *layout, plain, Quarn::DBFieldSpec(mOccurrence, mFields[0]),
                                  false, Metrics(20, 0)),
              nullptr);
    EXPECT_EQ(ApplySpecifiedField(Window()->GetFileUser(), *layout, plain,
                                  Quarn::DBFieldSpec(mOccurrence, KTSerialKey<9>(999999)), true, Metrics(20, 0)),
              nullptr);
    layout->Abort();
}

} // namespace
