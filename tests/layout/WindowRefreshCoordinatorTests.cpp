// The window's refresh coordinator collects what is to be refreshed and does it
// at its flush: the idle pass's, or the render pass's before it draws.
#include "DocWindowFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "layout/objects/FieldTextView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/ViewTreeLookups.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "win/WinGdi.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using Quarn::CoordRect;
using Request = WindowRefreshCoordinator::Request;

namespace {

class WindowRefreshCoordinatorTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        host = window->GetWindowController()->GetTopLevelView();
        ASSERT_NE(host, nullptr);
        top = host->GetTopLevelView();
    }

    WindowRefreshCoordinator& Coordinator() { return window->GetRefreshCoordinator(); }
    /// The render passes the program's ticks run while something asks to be drawn.
    void RenderAsAsked() {
        for (int pass = 0; pass < 5 && top->HasScheduledRects(); ++pass)
            top->DisplayIfNeeded();
        EXPECT_FALSE(top->HasScheduledRects()) << "the window keeps asking to be drawn";
    }
    Win::WindowSurface Picture() {
        Win::WindowSurface surface;
        EXPECT_TRUE(Win::ReadWindowSurface(host->GetSafeHwnd(), surface));
        return surface;
    }
    /// The view of the First Name field that shows the current record.
    FieldTextView* FirstNameView() {
        std::vector<LayoutObjectView*> views;
        CollectLayoutObjectViews(window->GetLayoutViewController()->GetLayoutView(), views, false);
        const Quarn::KTSerialKey<9> record(window->GetCursor()->GetRowKey());
        for (LayoutObjectView* view : views) {
            auto* field = dynamic_cast<FieldTextView*>(view);
            const Quarn::LayoutObject* object = view->GetLayoutObject();
            if (field && field->IsVisible() && field->GetRecordKey() == record &&
                object->GetFieldSpec().GetName(window->GetFileUser()) == u"First Name")
                return field;
        }
        ADD_FAILURE() << "no view shows the current record's First Name";
        return nullptr;
    }
    /// The current record's value of the field, written to the file without
    /// the window hearing of it.
    void ChangeBehindTheViews(const Quarn::LayoutObject& field, const char16_t* value) {
        Quarn::OVFileUser& file = window->GetFileUser();
        const Quarn::DBFieldSpec& spec = field.GetFieldSpec();
        const auto table =
            file.GetTableAliasCatalog().GetBaseTableKey(window->GetLayout()->GetTableAliasKey());
        Quarn::DBRecord record(file, table, window->GetCursor()->GetRowKey());
        Quarn::DBData data;
        ASSERT_FALSE(data.SetAsText(value).IsError());
        ASSERT_FALSE(record.SetFieldData(spec.GetFieldKey(), data).IsError());
        ASSERT_FALSE(record.Commit().IsError());
    }
    /// Text: some pixel much darker than the field's white.
    static bool HasDarkPixels(const Win::WindowSurface& surface, const CoordRect& rect) {
        for (int y = int(rect.y); y < int(rect.Bottom()); ++y)
            for (int x = int(rect.x); x < int(rect.Right()); ++x) {
                const uint32_t pixel = surface.At(x, y);
                if (((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 96) return true;
            }
        return false;
    }

    CTopLevelView* host{nullptr};
    TopLevelViewWin32* top{nullptr};
};

TEST_F(WindowRefreshCoordinatorTest, AFlushedRefreshDrawsWhatTheRecordNowHolds) {
    struct Case {
        const char* name;
        bool list;
        std::function<void(WindowRefreshCoordinator&)> request;
    };
    const Case cases[] = {
        {"a full refresh of the form", false, [](WindowRefreshCoordinator& c) { c.RequestFullRefresh(); }},
        {"a full refresh of the list", true, [](WindowRefreshCoordinator& c) { c.RequestFullRefresh(); }},
        {"the list's current row", true,
         [](WindowRefreshCoordinator& c) { c.Note(Request::kCurrentRowRefresh); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.list && !window->IsListView()) {
            Quarn::KTSerialKey<9> list;
            ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list));
            ASSERT_FALSE(window->GotoLayout(list).IsError());
            ASSERT_FALSE(window->SetViewStyle(Quarn::DataEntryView::kListView).IsError());
        }
        window->UpdateViewsIfNeeded();
        Coordinator().Flush(false);
        top->NeedsDisplay();
        RenderAsAsked();
        FieldTextView* field = FirstNameView();
        ASSERT_NE(field, nullptr);
        const IView* text = field->GetTextView();
        ASSERT_NE(text, nullptr);
        // Past the end of the short value the field shows, within the longer one.
        const CoordRect shown = text->GetBoundingRectOfRectInTermsOfView(text->GetBounds(), top);
        const CoordRect tail{shown.x + 40, shown.y, 40, shown.height};
        ASSERT_FALSE(HasDarkPixels(Picture(), tail));
        ChangeBehindTheViews(*field->GetLayoutObject(), u"Zebulon Wexford");

        // Nothing asked for: a flush leaves every view as it is.
        Coordinator().Flush(false);
        window->OnIdle(false);
        EXPECT_FALSE(top->HasScheduledRects());

        c.request(Coordinator());
        window->OnIdle(false);
        RenderAsAsked();
        EXPECT_TRUE(HasDarkPixels(Picture(), tail));
        EXPECT_FALSE(Coordinator().HasFullRefreshRequest());
        EXPECT_TRUE(Coordinator().GetRequests().empty());
        EXPECT_FALSE(Coordinator().IsWorkPending());
        ChangeBehindTheViews(*field->GetLayoutObject(), u"Ada");
    }
}

TEST_F(WindowRefreshCoordinatorTest, RequestsWaitForThePendingRebuildWhichDropsWhatItMadeMoot) {
    Coordinator().RequestFullRefresh();
    Coordinator().Note(Request::kCurrentRowRefresh);
    Coordinator().Note(Request::kAuxiliaryViewsRefresh);
    window->GetDocViewController()->SetNeedsUpdate(0);
    Coordinator().Flush(false);
    EXPECT_TRUE(Coordinator().HasFullRefreshRequest());
    EXPECT_EQ(Coordinator().GetRequests(),
              (std::vector<Request>{Request::kCurrentRowRefresh, Request::kAuxiliaryViewsRefresh}));

    window->GetDocViewController()->UpdateIfNeeded();
    EXPECT_FALSE(Coordinator().HasFullRefreshRequest()) << "the new views show the data as it is";
    EXPECT_EQ(Coordinator().GetRequests(), std::vector<Request>{Request::kCurrentRowRefresh});
    EXPECT_TRUE(Coordinator().IsWorkPending());
}

} // namespace
