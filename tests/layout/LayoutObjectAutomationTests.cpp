// What assistive tools are told of any object's view: its label's text as
// its title, where it stands in a table (row, column), whether it is hidden
// from them, and where the focus is.
#include "ObjectViewFixture.h"

#include "docwindow/OVDocWindow.h"
#include "layout/objects/LayoutObjectAutomation.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/render/rows/PartsView.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"

#include <gtest/gtest.h>

#include <functional>

using Quarn::LayoutObject;

namespace {

class LayoutObjectAutomationTest : public ObjectViewFixture {
protected:
    LayoutView& WindowLayoutView() {
        return *window->GetDocViewController()->GetLayoutViewController()->GetLayoutView();
    }
    LayoutObject* Named(const char16_t* name, int32_t type) {
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == type &&
                (type == LayoutObject::kFieldObject ? object->GetFieldSpec().GetName(window->GetFileUser())
                                                    : object->GetText()) == name)
                return object.get();
        return nullptr;
    }
    /// The views of the object anywhere under the window's layout view.
    std::vector<LayoutObjectView*> ViewsOf(const LayoutObject& object) {
        std::vector<LayoutObjectView*> found;
        std::function<void(IView&)> walk = [&](IView& view) {
            if (auto* shown = dynamic_cast<LayoutObjectView*>(&view); shown && shown->GetObjectKey() == object.GetKey())
                found.push_back(shown);
            for (IView* child : view.GetChildren()) walk(*child);
        };
        walk(WindowLayoutView());
        return found;
    }
};

// A field whose label is the text beside it is called by that text; one
// without a label by its accessibility title, which no object keeps here.
TEST_F(LayoutObjectAutomationTest, AnObjectIsCalledByItsLabel) {
    LayoutObject* city = Named(u"City", LayoutObject::kFieldObject);
    LayoutObject* label = Named(u"City", LayoutObject::kTextObject);
    ASSERT_TRUE(city && label);
    std::vector<LayoutObjectView*> views = ViewsOf(*city);
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(LayoutObjectAutomation::GetLabelView(*views[0]), nullptr);
    EXPECT_EQ(LayoutObjectAutomation::GetTitle(*views[0]), "");
    city->SetLabelKey(label->GetKey());
    LayoutObjectView* labelView = LayoutObjectAutomation::GetLabelView(*views[0]);
    ASSERT_NE(labelView, nullptr);
    EXPECT_EQ(labelView->GetObjectKey(), label->GetKey());
    EXPECT_EQ(LayoutObjectAutomation::GetTitle(*views[0]), "City");
}

// In table view each body cell is a table item in its record's row and its
// object's column (the body's objects counted in order from 1); on a form
// there is no table, no row and no column.
TEST_F(LayoutObjectAutomationTest, TableCellsTellTheirRowAndColumn) {
    LayoutObject* city = Named(u"City", LayoutObject::kFieldObject);
    ASSERT_NE(city, nullptr);
    std::vector<LayoutObjectView*> form = ViewsOf(*city);
    ASSERT_FALSE(form.empty());
    EXPECT_FALSE(LayoutObjectAutomation::IsTableItem(*form[0]));

    ShowContactTable();
    BuildWindowViews();
    window->UpdateViewsIfNeeded();
    window->GetRefreshCoordinator().Flush(true);
    const struct {
        const char16_t* field;
        int32_t column;
    } cases[] = {{u"Last Name", 1}, {u"City", 4}, {u"Phone", 5}};
    for (const auto& c : cases) {
        LayoutObject* field = Named(c.field, LayoutObject::kFieldObject);
        ASSERT_NE(field, nullptr);
        std::vector<LayoutObjectView*> cells = ViewsOf(*field);
        ASSERT_GE(cells.size(), 2u) << "a cell per row shown";
        for (LayoutObjectView* cell : cells) {
            if (!cell->GetPartsView() || !cell->GetPartsView()->GetRecordID().GetValue()) continue;
            EXPECT_TRUE(LayoutObjectAutomation::IsTableItem(*cell));
            EXPECT_EQ(LayoutObjectAutomation::GetColumn(*cell), c.column);
            EXPECT_EQ(LayoutObjectAutomation::GetRow(*cell), cell->GetPartsView()->GetRecordID().GetValue());
        }
        EXPECT_NE(LayoutObjectAutomation::GetRow(*cells[0]), LayoutObjectAutomation::GetRow(*cells[1]));
    }
}

// An object kept from assistive tools is hidden to them; others are not.
// In layout mode focusing an object selects it alone.
TEST_F(LayoutObjectAutomationTest, HiddenObjectsAndFocusInLayoutMode) {
    LayoutObject* city = Named(u"City", LayoutObject::kFieldObject);
    LayoutObject* phone = Named(u"Phone", LayoutObject::kFieldObject);
    ASSERT_TRUE(city && phone);
    LayoutObjectView* view = ViewsOf(*city).at(0);
    EXPECT_FALSE(LayoutObjectAutomation::IsDynamicInvisible(*view));
    city->SetFlag(0x800000, true);
    EXPECT_TRUE(LayoutObjectAutomation::IsDynamicInvisible(*view));
    city->SetFlag(0x800000, false);

    ASSERT_FALSE(window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
    BuildWindowViews();
    phone->Select(true);
    LayoutObjectView* design = ViewsOf(*city).at(0);
    EXPECT_FALSE(LayoutObjectAutomation::HasFocus(*design));
    LayoutObjectAutomation::SetFocus(*design, true);
    EXPECT_TRUE(LayoutObjectAutomation::HasFocus(*design));
    EXPECT_TRUE(city->IsSelected());
    EXPECT_FALSE(phone->IsSelected()) << "the selection before is cleared";
}

} // namespace
