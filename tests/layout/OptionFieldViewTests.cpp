// Check-box and radio-button sets: items from the field's value list laid out
// in columns, and clicks on them writing the field's value through the
// active object as typing does.
#include "ObjectViewFixture.h"

#include "basekit/ResourceModule.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBValueListCatalog.h"
#include "layout/objects/OptionFieldLayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "dbcore/DBData.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "viewkit/EventSystem.h"
#include "viewkit/ViewEvent.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Quarn::CoordRect;
using Quarn::FieldLayoutObject;
using Quarn::LayoutObject;

namespace {

// Drives option sets inside a document window. AddSet stores a field in the window's layout,
// ViewOf builds the window's views and finds the controller for that field, and a click or toggle
// on an item changes text that is read back from the window's active object. Tests that write
// values enter the set first and exit it before the next case. Sets added within one test stay in
// the layout together.
class OptionFieldViewTest : public ObjectViewFixture {
protected:
    // The first field in store order whose name matches, or nullptr. AddSet dereferences the
    // result, so the fixture's layout must hold a Category field.
    LayoutObject* SampleField(const char16_t* name) const {
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(window->GetFileUser()) == name)
                return object.get();
        return nullptr;
    }
    /// The sample's Category field shown as `display` over a list of its own,
    /// or over none when `values` is empty and `noList` is set.
    FieldLayoutObject& AddSet(int32_t display, const std::vector<Quarn::unistring>& values, CoordRect bounds,
                              bool noList = false) {
        auto field = std::make_unique<FieldLayoutObject>();
        field->SetFieldSpec(SampleField(u"Category")->GetFieldSpec());
        field->SetDisplayType(display);
        // Only noList decides here: with it set, values is ignored and the field gets no list key,
        // while empty values without it still ask for a list.
        if (!noList) {
            Quarn::KTSerialKey<9> key;
            EXPECT_FALSE(window->GetFileUser()
                             .GetValueListCatalog()
                             .CreateValueList(u"Set " + Quarn::unistring::FromNumber(++mLists), values, key)
                             .IsError());
            field->SetValueListKey(key);
        }
        field->SetBounds(bounds);
        return static_cast<FieldLayoutObject&>(window->GetLayout()->GetObjectStore().Add(std::move(field)));
    }
    // Builds the window's views before searching, so that a set added just before can be found,
    // then has it make and place its items. Returns nullptr when no view matches.
    OptionFieldLayoutObjectView* ViewOf(const LayoutObject& object) {
        BuildWindowViews();
        auto* view = Find(window->GetDocViewController()->GetLayoutViewController()->GetLayoutView(), object);
        if (view) {
            view->BuildSubviewsIfNeeded();
            view->LayoutIfNeeded(true);
        }
        return view;
    }
    // Depth-first search on both type and object key, since several sets can be in the layout at
    // once. The starting view must not be null.
    static OptionFieldLayoutObjectView* Find(IView* view, const LayoutObject& object) {
        if (auto* set = dynamic_cast<OptionFieldLayoutObjectView*>(view);
            set && set->GetLayoutObjectKey() == object.GetKey())
            return set;
        for (IView* child : view->GetChildren())
            if (OptionFieldLayoutObjectView* found = Find(child, object)) return found;
        return nullptr;
    }
    /// A click in the middle of an item, Shift held when asked.
    void Click(OptionItemController& item, bool shift = false) {
        // Half the size without the origin, because the events go straight to the item in its own
        // coordinates. No hit testing takes place.
        const Quarn::CoordPoint at{item.GetBounds().width / 2, item.GetBounds().height / 2};
        ViewEvent down{ViewEvent::Kind::MouseDown};
        down.button = ViewEvent::kLeftButton;
        down.location = down.startLocation = at;
        down.clickCount = 1;
        down.modifiers = shift ? ViewEvent::kShift : 0;
        ViewEvent up = down;
        up.kind = ViewEvent::Kind::MouseUp;
        item.OnMouseDown(down);
        item.OnMouseUp(up);
        Viewkit::DeliverPostedMessages();
    }
    // Gives a marker text when nothing is entered, so a failed entry cannot pass for a set whose
    // text is empty.
    Quarn::unistring Entered() const {
        const Quarn::ActiveObjectBase* active = window->GetActiveObject();
        return active && active->IsActive() ? active->GetTextObj() : Quarn::unistring(u"(not entered)");
    }
    // Raised before each use, so the first list is "Set 1" and lists made in one test have
    // different names.
    int mLists{0};
};

struct ItemPlace {
    // Position in the value list with dividers counted, as GetItem expects: in A, -, B the item B
    // is 2, though the item count is two.
    int16_t index;
    int column; // 0-based
    int row;
};

// Each case is laid out twice: in a tall probe to learn the row height, then in a field sized to
// the wanted rows. With two rows per column, item 3 belongs in column 3 / 2 = 1 and row 3 % 2 = 1.
TEST_F(OptionFieldViewTest, ItemsTakeTheirRowsAndColumnsFromTheList) {
    struct Case {
        const char* what;
        int32_t display;
        std::vector<Quarn::unistring> values;
        double rows; // the field's height in rows (its content)
        std::vector<ItemPlace> places;
        int32_t rowsPerColumn, columns;
    };
    const Case cases[] = {
        {"a divider keeps its row and its index",
         FieldLayoutObject::kRadioButtonSet,
         {u"A", u"-", u"B"},
         4,
         {{0, 0, 0}, {2, 0, 2}},
         3,
         1},
        {"a new column once the box is full",
         FieldLayoutObject::kCheckBoxSet,
         {u"A", u"B", u"C", u"D", u"E"},
         2,
         {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 1, 1}, {4, 2, 0}},
         2,
         3},
        // Sticking out by less than a unit still fits the column.
        {"a row short of a unit fits",
         FieldLayoutObject::kCheckBoxSet,
         {u"A", u"B", u"C"},
         2.95,
         {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}},
         3,
         1},
    };
    for (const Case& c : cases) {
        // Measure the row once with a roomy field, then size the field to the case.
        FieldLayoutObject& probe = AddSet(c.display, c.values, {300, 20, 200, 400});
        OptionFieldLayoutObjectView* probeView = ViewOf(probe);
        ASSERT_NE(probeView, nullptr) << c.what;
        const double row = probeView->GetRowHeight();
        const CoordRect inner = probeView->GetItem(0)->GetFrame();
        // Height the field loses around its items, taking the gap above the first item to be
        // repeated at the bottom. A block 396 high with its first item 2 down has 392 of content,
        // which gives 8. The 400 is the probe's height and must change with it.
        const double chrome = 400 - (probeView->GetBlockRect().height - (inner.y - probeView->GetBlockRect().y) * 2);
        ASSERT_GT(row, 0) << c.what;

        FieldLayoutObject& set = AddSet(c.display, c.values, {20, 20, 360, 0});
        CoordRect bounds = set.GetBounds();
        bounds.height = std::ceil(row * c.rows) + chrome;
        set.SetBounds(bounds);
        OptionFieldLayoutObjectView* view = ViewOf(set);
        ASSERT_NE(view, nullptr) << c.what;
        EXPECT_EQ(view->GetItemCount(), c.places.size()) << c.what;
        const CoordRect first = view->GetItem(0)->GetFrame();
        // x of the latest column's first item. The places must be listed column by column, as each
        // column top only has to lie right of the one before.
        double lastColumnX = first.x;
        for (const ItemPlace& place : c.places) {
            OptionItemController* item = view->GetItem(place.index);
            ASSERT_NE(item, nullptr) << c.what << ": item " << place.index;
            EXPECT_EQ(item->GetFrame().y, first.y + row * place.row) << c.what << ": item " << place.index;
            if (place.column == 0) EXPECT_EQ(item->GetFrame().x, first.x) << c.what << ": item " << place.index;
            else if (place.row == 0) {
                EXPECT_GT(item->GetFrame().x, lastColumnX) << c.what << ": item " << place.index;
                lastColumnX = item->GetFrame().x;
            }
        }
        EXPECT_EQ(view->GetRowsPerColumn(), c.rowsPerColumn) << c.what;
        EXPECT_EQ(view->GetColumnCount(), c.columns) << c.what;
    }
}

// Making an item for each of the 5000 values would break the limit of 200 below. The tab is in
// value 0 because that one is sure to get an item.
TEST_F(OptionFieldViewTest, TabsShowAsBlanksAndALongListStopsAtTheBox) {
    std::vector<Quarn::unistring> many;
    for (int i = 0; i < 5000; ++i) many.push_back(u"Value " + Quarn::unistring::FromNumber(i));
    many[0] = u"One\tTwo";
    OptionFieldLayoutObjectView* view = ViewOf(AddSet(FieldLayoutObject::kCheckBoxSet, many, {20, 20, 200, 100}));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetItem(0)->GetText(), u"One Two");
    // Only what the box shows is made: a few columns of a few rows.
    EXPECT_GT(view->GetItemCount(), 0u);
    EXPECT_LE(view->GetItemCount(), size_t(view->GetRowsPerColumn() * view->GetColumnCount()));
    EXPECT_LT(view->GetItemCount(), 200u);
    // With no dividers in the list the indexes have no gaps. Only an item's left edge must lie
    // inside the block.
    for (int16_t i = 0; i < int16_t(view->GetItemCount()); ++i) {
        const CoordRect frame = view->GetItem(i)->GetFrame();
        EXPECT_LT(frame.x, view->GetBlockRect().Right()) << i;
    }
}

// Values held together are joined by a carriage return. For C, A, C with Shift on item 1, a radio
// set adds B, drops the second C and follows the list, giving A, B, C. A check-box set appends
// instead.
TEST_F(OptionFieldViewTest, ClicksWriteTheValueThroughTheActiveObject) {
    struct Case {
        const char* what;
        int32_t display;
        const char16_t* before;
        int16_t item;
        bool shift;
        const char16_t* after;
    };
    const Case cases[] = {
        {"a radio click leaves only its value", FieldLayoutObject::kRadioButtonSet, u"A", 1, false, u"B"},
        {"Shift adds a radio value", FieldLayoutObject::kRadioButtonSet, u"A", 1, true, u"A\rB"},
        // Values held together follow the list's order, each once.
        {"Shift adds in the list's order", FieldLayoutObject::kRadioButtonSet, u"C", 0, true, u"A\rC"},
        {"Shift on a held radio value takes it out", FieldLayoutObject::kRadioButtonSet, u"A\rC", 2, true, u"A"},
        {"values held out of order are put in order, once", FieldLayoutObject::kRadioButtonSet, u"C\rA\rC", 1,
         true, u"A\rB\rC"},
        // Check boxes keep the order they were chosen in.
        {"a check box adds after those held", FieldLayoutObject::kCheckBoxSet, u"C", 0, false, u"C\rA"},
        {"a checked box takes its value out", FieldLayoutObject::kCheckBoxSet, u"A\rC", 0, false, u"C"},
    };
    window->ShowWindow();
    for (const Case& c : cases) {
        FieldLayoutObject& set = AddSet(c.display, {u"A", u"B", u"C"}, {20, 20, 200, 80});
        OptionFieldLayoutObjectView* view = ViewOf(set);
        ASSERT_NE(view, nullptr) << c.what;
        bool entered = false;
        // The set is entered first so that SetText and the click act on the same active text.
        ASSERT_FALSE(window->GetActiveObject()
                         ->EnterObject(set.GetKey(), 1, view->GetRecordKey(), 0, nullptr, entered, 0)
                         .IsError());
        ASSERT_TRUE(entered) << c.what;
        ASSERT_FALSE(window->GetActiveObject()->SetText(c.before).IsError()) << c.what;
        OptionItemController* item = view->GetItem(c.item);
        ASSERT_NE(item, nullptr) << c.what;
        Click(*item, c.shift);
        EXPECT_EQ(Entered(), c.after) << c.what;
        // Undo takes the click back as it would typing.
        Quarn::ActiveObjectBase* active = window->GetActiveObject();
        // Wrapping one side in unistring makes this compare text; two bare pointers would compare
        // addresses. A click that changed nothing would leave nothing of its own to undo.
        if (Quarn::unistring(c.before) != c.after) {
            ASSERT_FALSE(active->DoUndo().IsError()) << c.what;
            // A single undo must bring back the exact earlier text, even C, A, C, which the click
            // had both reordered and cut down.
            EXPECT_EQ(Entered(), c.before) << c.what;
        }
        ASSERT_FALSE(active->ExitObject(false).IsError()) << c.what;
    }
}

// Nothing enters the set beforehand, so reading B at the end shows that one click both entered it
// and chose item 1. The press starts at the top-level view and has to find the item from there.
TEST_F(OptionFieldViewTest, AClickOnAnInactiveSetEntersItAndChooses) {
    window->ShowWindow();
    // Clear of the sample's objects, near the form's bottom.
    FieldLayoutObject& set = AddSet(FieldLayoutObject::kRadioButtonSet, {u"A", u"B"}, {440, 380, 160, 60});
    OptionFieldLayoutObjectView* view = ViewOf(set);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetItem(1), nullptr);
    TopLevelViewWin32* top = window->GetWindowController()->GetTopLevelView()->GetTopLevelView();
    for (int pass = 0; pass < 3; ++pass) {
        top->NeedsDisplay();
        top->DisplayIfNeeded();
    }
    // Looked up again so that the item comes from the view tree as it stands after the display
    // passes.
    view = Find(window->GetDocViewController()->GetLayoutViewController()->GetLayoutView(), set);
    ASSERT_NE(view, nullptr);
    OptionItemController* item = view->GetItem(1);
    ASSERT_NE(item, nullptr);
    const CoordRect rect = item->GetBoundingRectOfRectInTermsOfView(item->GetBounds(), top);
    const Quarn::CoordPoint at{rect.x + 6, rect.y + rect.height / 2};
    EventSystem::SystemEventRelativeToView_MouseDown(top, at, 0, 0, 1, false);
    EventSystem::SystemEventRelativeToView_MouseUp(top, at, 0, 0, 1);
    Viewkit::DeliverPostedMessages();
    EXPECT_EQ(Entered(), u"B");
}

// The field is still Category, so the record's value is there to be changed by mistake; it is read
// before entering and must be the same after the toggle.
TEST_F(OptionFieldViewTest, WithoutAListOneItemSaysSoAndTogglesNothing) {
    window->ShowWindow();
    FieldLayoutObject& set = AddSet(FieldLayoutObject::kCheckBoxSet, {}, {20, 20, 200, 80}, true);
    OptionFieldLayoutObjectView* view = ViewOf(set);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetItemCount(), 1u);
    OptionItemController* item = view->GetItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsFixedText());
    EXPECT_EQ(item->GetText(), Quarn::DBResource::GetResourceString(129, 64));
    const Quarn::unistring held = view->GetRenderProxy()->GetDisplayData().GetAsText();
    bool entered = false;
    ASSERT_FALSE(window->GetActiveObject()
                     ->EnterObject(set.GetKey(), 1, view->GetRecordKey(), 0, nullptr, entered, 0)
                     .IsError());
    // Called directly instead of through a click, so the set's own toggle has to refuse. Were the
    // set not entered, the next line would get the marker text and fail.
    view->ToggleItem(0, false);
    EXPECT_EQ(Entered(), held) << "toggles nothing";
    EXPECT_FALSE(view->IsItemChecked(0));
}

TEST_F(OptionFieldViewTest, LayoutModeChecksNothingAndClicksChangeNothing) {
    FieldLayoutObject& set = AddSet(FieldLayoutObject::kCheckBoxSet, {u"Customer", u"Partner"}, {20, 20, 200, 80});
    // The record's Category is one of the values in browse mode.
    OptionFieldLayoutObjectView* browse = ViewOf(set);
    ASSERT_NE(browse, nullptr);
    const Quarn::unistring held = browse->GetRenderProxy()->GetDisplayData().GetAsText();
    // -1 when the record's value is not in the list; the next assertion stops the test before it
    // can serve as an index.
    const int16_t heldIndex = held == u"Customer" ? 0 : held == u"Partner" ? 1 : -1;
    ASSERT_GE(heldIndex, 0) << "the sample's first record has a listed category";
    EXPECT_TRUE(browse->IsItemChecked(heldIndex));

    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    OptionFieldLayoutObjectView* view = ViewOf(set);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetItemCount(), 2u);
    EXPECT_FALSE(view->IsItemChecked(heldIndex));
    // The other of the two items, 1 - 0 = 1 or 1 - 1 = 0. It is the one not held, so a click that
    // got through would check it.
    Click(*view->GetItem(1 - heldIndex));
    EXPECT_FALSE(view->IsItemChecked(1 - heldIndex));
    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kBrowseMode).IsError());
    OptionFieldLayoutObjectView* after = ViewOf(set);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetRenderProxy()->GetDisplayData().GetAsText(), held) << "the record keeps its value";
}

// The description is read while the set is entered, so it must follow the text just set there. A
// radio set names its value, a check-box set counts: A and C give 2. With nothing held, only the
// kind of set is left.
TEST_F(OptionFieldViewTest, AssistiveToolsHearTheKindOfSetAndWhatItHolds) {
    struct Case {
        const char* what;
        int32_t display;
        const char16_t* held;
        int32_t viewType;
        const char* identification;
        std::string value;
    };
    const Case cases[] = {
        {"the radio button chosen", FieldLayoutObject::kRadioButtonSet, u"B", 11, "Radio Button Set: ",
         "Radio button set chosen: B"},
        {"none chosen", FieldLayoutObject::kRadioButtonSet, u"", 11, "Radio Button Set: ", "Radio button set"},
        {"boxes checked", FieldLayoutObject::kCheckBoxSet, u"A\rC", 9, "Check Box Set: ", "Check box set chosen: 2"},
    };
    window->ShowWindow();
    for (const Case& c : cases) {
        FieldLayoutObject& set = AddSet(c.display, {u"A", u"B", u"C"}, {20, 20, 200, 80});
        OptionFieldLayoutObjectView* view = ViewOf(set);
        ASSERT_NE(view, nullptr) << c.what;
        bool entered = false;
        ASSERT_FALSE(window->GetActiveObject()
                         ->EnterObject(set.GetKey(), 1, view->GetRecordKey(), 0, nullptr, entered, 0)
                         .IsError());
        ASSERT_FALSE(window->GetActiveObject()->SetText(c.held).IsError()) << c.what;
        EXPECT_EQ(view->Automation_GetViewType(), c.viewType) << c.what;
        EXPECT_EQ(view->Automation_GetAutomationIdentificationAsUTF8String(),
                  c.identification + std::string("Layout Object: ") + std::to_string(view->ID()))
            << c.what;
        EXPECT_EQ(view->Automation_GetAutomationDescriptionAsUTF8String(), c.value) << c.what;
        ASSERT_FALSE(window->GetActiveObject()->ExitObject(false).IsError()) << c.what;
    }
}

// The expected flags count rows down one column, so the field's height of 120 must hold all four.
// At 2.5 rows, A and B end above the break, C is cut by it and D lies below, so C and D go. At
// exactly 2, B ends on the break and stays.
TEST_F(OptionFieldViewTest, APageBreakMovesTheWholeSetOrOnlyTheItemsBelowIt) {
    struct Case {
        const char* what;
        double rowsDown; // where the break falls, in rows from the set's top
        bool nonPrinting;
        bool viewShown;
        std::vector<bool> itemsShown;
    };
    const Case cases[] = {
        {"above the set", -0.5, false, true, {true, true, true, true}},
        {"within the first row", 0.5, false, false, {true, true, true, true}},
        {"after two and a half rows", 2.5, false, true, {true, true, false, false}},
        {"after exactly two rows", 2, false, true, {true, true, false, false}},
        {"an object that is not printed", 0.5, true, true, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        FieldLayoutObject& set = AddSet(FieldLayoutObject::kCheckBoxSet, {u"A", u"B", u"C", u"D"}, {20, 20, 200, 120});
        set.SetFlag(0x200, c.nonPrinting);
        OptionFieldLayoutObjectView* view = ViewOf(set);
        ASSERT_NE(view, nullptr) << c.what;
        ASSERT_EQ(view->GetItemCount(), 4u) << c.what;
        IView* layout = window->GetDocViewController()->GetLayoutViewController()->GetLayoutView();
        // The break is measured from the first item and not the field's frame, so the space above
        // the items does not shift the row count.
        const double top = double(view->GetItem(0)->GetBoundingRectOfRectInTermsOfView(
                                                    view->GetItem(0)->GetBounds(), layout).y);
        view->AdjustForPageBreak(top + c.rowsDown * double(view->GetRowHeight()));
        EXPECT_EQ(view->IsVisible(), c.viewShown) << c.what;
        // An item's own visibility stays true when the whole set is hidden, as in the case within
        // the first row.
        for (int16_t i = 0; i < 4; ++i)
            EXPECT_EQ(view->GetItem(i)->IsVisible(), c.itemsShown[size_t(i)]) << c.what << ": item " << i;
    }
}

} // namespace
