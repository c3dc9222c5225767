// A field that keeps several values shows each repetition in a frame of its
// own, stacked down its box or side by side, each with its own value.
#include "DocWindowFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/behaviors/FieldLayoutObjectBehaviors.h"
#include "layout/render/LayoutView.h"
#include "layout/render/ViewTreeLookups.h"
#include "layout/render/rows/PartsView.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Quarn::CoordRect;
using Quarn::KTSerialKey;

namespace {

// The bundled solution's window, whose table gets a field of three
// repetitions with a value in each for the current record.
class RepeatingFieldTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone. Without this check
        // the code below would go on with a window that may not be there.
        if (HasFatalFailure()) return;
        Quarn::OVFileUser& file = window->GetFileUser();
        // The layout names its table by an occurrence, while fields belong to the base table, so
        // the occurrence is resolved first. AddField later needs the occurrence again, together
        // with the field.
        mOccurrence = Layout().GetTableAliasKey();
        const KTSerialKey<9> table = file.GetTableAliasCatalog().GetBaseTableKey(mOccurrence);
        Quarn::DBFieldCatalog* fields = file.GetFieldCatalog(table);
        ASSERT_NE(fields, nullptr);
        ASSERT_FALSE(fields->CreateField(u"Extensions", Quarn::DBField::kDataText, mField).IsError());
        ASSERT_FALSE(Quarn::DBField(*fields, mField).SetMaxRepetitions(3).IsError());
        ASSERT_NE(window->GetCursor(), nullptr);
        // Opened on the row of the window's own cursor, so the values land in the record that the
        // window shows.
        Quarn::DBRecord record(file, table, window->GetCursor()->GetRowKey());
        // Repetitions count from 1, here and in the views.
        for (uint16_t repetition = 1; repetition <= 3; ++repetition) {
            Quarn::DBData value;
            ASSERT_FALSE(value.SetAsText(Value(repetition)).IsError());
            ASSERT_FALSE(record.SetFieldData(mField, value, repetition).IsError());
        }
        ASSERT_FALSE(record.Commit().IsError());
    }

    // Gives each repetition a text of its own, "x201" to "x203", so a frame that shows a
    // neighbour's value is noticed.
    static Quarn::unistring Value(int repetition) {
        return Quarn::unistring::FromUTF8("x" + std::to_string(200 + repetition));
    }
    Quarn::OVLayout& Layout() { return *window->GetLayout(); }
    // A positive count stacks the repetitions down the box and a negative one sets them side by
    // side. The object belongs to the layout; its views appear after Rebuild.
    Quarn::LayoutObject& AddField(const CoordRect& bounds, int16_t repetitions) {
        Quarn::LayoutObject& field = Layout().AddFieldObject(Quarn::DBFieldSpec(mOccurrence, mField), bounds);
        field.SetRepetitionsShown(repetitions);
        return field;
    }
    void Rebuild() {
        // Marks the form as out of date and updates it in the same call, so the views can be
        // looked up right after.
        window->GetDocViewController()->SetNeedsUpdate(0);
        window->GetDocViewController()->UpdateIfNeeded();
    }
    /// The object's views in the form, by repetition.
    std::vector<FieldTextView*> ViewsOf(const Quarn::LayoutObject& object) {
        std::vector<LayoutObjectView*> all;
        LayoutView* layoutView = window->GetDocViewController()->GetLayoutViewController()->GetLayoutView();
        CollectLayoutObjectViews(layoutView->GetPartsView(), all, false);
        std::vector<FieldTextView*> views;
        for (LayoutObjectView* view : all)
            if (view->GetLayoutObjectKey() == object.GetKey())
                if (auto* field = dynamic_cast<FieldTextView*>(view)) views.push_back(field);
        // Sorted so that index 0 is repetition 1, whatever order the tree gave them in.
        std::ranges::sort(views, {}, &LayoutObjectView::GetRepetition);
        return views;
    }

    KTSerialKey<9> mOccurrence;
    KTSerialKey<9> mField;
};

TEST_F(RepeatingFieldTest, ThreeRepetitionsShowTheirValuesDownOrAcrossTheirBox) {
    // The sample's theme draws no divider between repetitions: each after
    // the first gives up one point at its leading edge.
    struct Case {
        const char* name;
        CoordRect bounds;
        int16_t repetitions;
        CoordRect frames[3];
    };
    // Down: 60 / 3 gives 20 each. The second would start at 100 + 20 = 120, gives up one point and
    // so stands at 121 with a height of 19. Across: 300 / 3 gives 100 each, and the second starts
    // at 121 with a width of 99.
    const Case cases[] = {
        {"down", {20, 100, 90, 60}, 3, {{20, 100, 90, 20}, {20, 121, 90, 19}, {20, 141, 90, 19}}},
        {"across", {20, 200, 300, 20}, -3, {{20, 200, 100, 20}, {121, 200, 99, 20}, {221, 200, 99, 20}}},
    };
    std::vector<Quarn::LayoutObject*> objects;
    for (const Case& c : cases)
        objects.push_back(&AddField(c.bounds, c.repetitions));
    // One update for both fields; objects keeps the order of cases, so one index serves both.
    Rebuild();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::vector<FieldTextView*> views = ViewsOf(*objects[i]);
        // Must stop the test when it fails, as the loop below indexes three views.
        ASSERT_EQ(views.size(), 3u);
        for (int r = 0; r < 3; ++r) {
            FieldTextView& view = *views[size_t(r)];
            EXPECT_EQ(view.GetRepetition(), r + 1);
            EXPECT_EQ(view.GetFrame(), c.frames[r]) << "repetition " << r + 1;
            Quarn::unistring text;
            bool placeholder = false;
            view.GetDisplayText(text, placeholder);
            EXPECT_EQ(text, Value(r + 1)) << "repetition " << r + 1;
        }
    }
}

TEST_F(RepeatingFieldTest, ResizingTheFirstRepetitionLaysTheOthersOutFromIt) {
    auto& field = static_cast<Quarn::FieldLayoutObject&>(AddField({20, 100, 90, 60}, 3));
    Rebuild();
    LayoutObjectBehavior& first = *ViewsOf(field).front()->GetBehavior();
    // The new bounds are those of repetition 1. The object's box follows from them: three times 24
    // makes a height of 72, at the new origin and width.
    first.SetBounds({30, 110, 120, 24}, false);
    EXPECT_EQ(field.GetBounds(), (CoordRect{30, 110, 120, 72}));
    EXPECT_EQ(field.GetRepetitionsShown(), 3);

    // Turned across, the repetitions keep their size.
    ASSERT_FALSE(field.ApplyRepetitions(-3).IsError());
    // The repetition stays 120 by 24, so the box becomes 3 * 120 = 360 wide and 24 high.
    EXPECT_EQ(field.GetBounds(), (CoordRect{30, 110, 360, 24}));
    // The third starts at 30 + 2 * 120 = 270. This is the undivided share of the box, without the
    // point that the views give up at their leading edge.
    EXPECT_EQ(field.CalcFieldFrame(3), (CoordRect{270, 110, 120, 24}));
    EXPECT_EQ(field.CalcFieldFrame(4), CoordRect{}) << "no fourth repetition";
    for (int16_t refused : {int16_t(0), int16_t(-32001)})
        EXPECT_TRUE(field.ApplyRepetitions(refused).IsError()) << refused;
    EXPECT_EQ(field.GetRepetitionsShown(), -3) << "a refused count changes nothing";
}

} // namespace
