// The program started on the bundled solution draws its layouts: the form's
// fields and the list's rows reach the window's picture.
#include "DocWindowFixture.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/MultiRowViewBuilder.h"
#include "layout/render/rows/PartsView.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "viewkit/BaseView.h"
#include "viewkit/ScrollView.h"
#include "viewkit/WindowPicture.h"
#include "win/WinGdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using Quarn::CoordRect;

namespace {

constexpr double kListBodyHeight = 30; // the sample's list layout

class EndToEndDrawingTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        host = window->GetWindowController()->GetTopLevelView();
        ASSERT_NE(host, nullptr);
        top = host->GetTopLevelView();
    }

    // Render passes of the whole window. Object views that first show build
    // their boxes while a pass draws, and the redraw they ask for is not kept
    // past that pass, so the whole window is asked for again each time.
    Win::WindowSurface Draw() {
        for (int pass = 0; pass < 3; ++pass) {
            top->NeedsDisplay();
            top->DisplayIfNeeded();
        }
        Win::WindowSurface surface;
        EXPECT_TRUE(Win::ReadWindowSurface(host->GetSafeHwnd(), surface));
        return surface;
    }
    LayoutView* GetLayoutView() const { return window->GetLayoutViewController()->GetLayoutView(); }
    // A view's rectangle in the picture (96 dots per inch: one unit, one pixel).
    CoordRect InPicture(const IView& view, const CoordRect& rect) const {
        return view.GetBoundingRectOfRectInTermsOfView(rect, top);
    }
    // Blank: one colour all over (or nothing of it in the picture).
    static bool IsBlank(const Win::WindowSurface& surface, const CoordRect& rect) {
        const int left = std::max(0, int(rect.x)), right = std::min(surface.width, int(rect.Right()));
        const int upper = std::max(0, int(rect.y)), lower = std::min(surface.height, int(rect.Bottom()));
        if (left >= right || upper >= lower) return true;
        const uint32_t first = surface.At(left, upper);
        for (int y = upper; y < lower; ++y)
            for (int x = left; x < right; ++x)
                if (surface.At(x, y) != first) return false;
        return true;
    }

    CTopLevelView* host{nullptr};
    TopLevelViewWin32* top{nullptr};
};

TEST_F(EndToEndDrawingTest, TheFormsFieldsAndTheListsRowsAreDrawn) {
    // Form view: every field of the current record shows in the picture.
    Win::WindowSurface form = Draw();
    PartsView* parts = GetLayoutView()->GetPartsView();
    ASSERT_NE(parts, nullptr);
    int fields = 0;
    for (IView* child : parts->GetChildren()) {
        const auto* object = dynamic_cast<LayoutObjectView*>(child);
        const Quarn::LayoutObject* field = object ? object->GetLayoutObject() : nullptr;
        if (!field || field->GetType() != Quarn::LayoutObject::kFieldObject) continue;
        const CoordRect where = InPicture(*parts, child->GetFrame());
        if (where.Bottom() > form.height) continue; // below the window's edge
        ++fields;
        EXPECT_FALSE(IsBlank(form, where)) << "field at " << where.x << "," << where.y;
    }
    EXPECT_GT(fields, 0);
    // The first record's values drawn in its fields are checked here once field
    // values are drawn as text.

    const std::string path = mFiles.GetPath() + "/form.png";
    ASSERT_FALSE(
        WriteWindowPicturePNG(host->GetSafeHwnd(), Quarn::UniversalPath::FromPlatform(path)).IsError());
    EXPECT_GT(std::filesystem::file_size(path), 0u);

    // List view: a row per record that fits, drawn in the body area.
    Quarn::KTSerialKey<9> list;
    ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list));
    ASSERT_FALSE(window->GotoLayout(list).IsError());
    // The layout is made for list view, which the window shows it in.
    ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
    ASSERT_TRUE(window->IsListView());
    Win::WindowSurface rows = Draw();

    MultiRowViewBuilder* builder = window->GetLayoutViewController()->GetMultiRowViewBuilder();
    ASSERT_NE(builder, nullptr);
    ASSERT_NE(builder->GetRowStack(), nullptr);
    const ScrollView* scrollView = GetLayoutView()->GetEnclosingScrollView();
    ASSERT_NE(scrollView, nullptr);
    const CoordRect visible = scrollView->GetVisibleDocumentRect();
    size_t drawnRows = 0;
    for (IView* row : builder->GetRowStack()->GetHostView()->GetChildren())
        if (row->IsVisible() && row->GetFrame().DoesIntersect(visible)) ++drawnRows;
    const auto fitting = size_t(std::ceil(visible.height / kListBodyHeight));
    EXPECT_EQ(drawnRows, std::min<size_t>(fitting, window->GetRowSet()->GetRowCount()));

    const CoordRect body = InPicture(*builder->GetRowStack()->GetHostView(), visible);
    EXPECT_FALSE(IsBlank(rows, body));
    // The first row's first field, as in the form.
    const auto* firstRow = dynamic_cast<PartsView*>(builder->GetRowStack()->GetLoadedViews().front());
    ASSERT_NE(firstRow, nullptr);
    for (IView* child : firstRow->GetChildren()) {
        if (!dynamic_cast<LayoutObjectView*>(child)) continue;
        EXPECT_FALSE(IsBlank(rows, InPicture(*firstRow, child->GetFrame())));
        break;
    }
}

} // namespace
