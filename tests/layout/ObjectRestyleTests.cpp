// Restyling an object: the views that should show it are made first (an
// enclosing view may lack them), then each of them takes the object's style
// again.
#include "DocWindowFixture.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/MultiRowViewBuilder.h"
#include "layout/render/ViewTreeLookups.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layout/render/rows/PartsView.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "scripting/ScriptRuntime.h"
#include "viewkit/ScrollView.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

#include <functional>

using Quarn::KTSerialKey;
using Quarn::LayoutObject;

namespace {

// Checks that restyling through the render-proxy manager catches the views up with a change they
// have missed: a popover opened after the build, and a field entered while the window was frozen.
// Each test rebuilds the views, changes the state behind them, confirms that they still show the
// old state, then restyles and delivers posted messages before looking again. The accessors ask
// the window on each call instead of keeping pointers, so they stay usable across rebuilds.
class ObjectRestyleTest : public DocWindowFixture {
protected:
    LayoutView& View() { return *window->GetLayoutViewController()->GetLayoutView(); }
    Quarn::OVLayout& Layout() { return *window->GetLayout(); }
    LayoutObjectRenderProxyManager& Manager() { return *window->GetRenderProxyManager(); }
    KTSerialKey<9> CurrentRecord() const { return KTSerialKey<9>(window->GetCursor()->GetRowKey()); }
    void Rebuild() {
        window->GetDocViewController()->SetNeedsUpdate(0);
        window->GetDocViewController()->UpdateIfNeeded();
    }
};

TEST_F(ObjectRestyleTest, APopoverOpenedAfterItsButtonWasBuiltShowsOnceRestyledForTheRecordShown) {
    LayoutObject* button = Layout().AddObject(LayoutObject::kPopoverButtonObject, {20, 130, 60, 20});
    LayoutObject* popover = Layout().AddObject(LayoutObject::kPopoverObject, {20, 150, 200, 100});
    // The text hangs from the popover and the popover from the button, so making the popover's
    // view has to bring the text's view with it.
    popover->SetParentKey(button->GetKey());
    LayoutObject& inside = Layout().AddTextObject(u"In the popover", {30, 160, 100, 20});
    inside.SetParentKey(popover->GetKey());
    const KTSerialKey<9> popoverKey = popover->GetKey();
    const KTSerialKey<9> insideKey = inside.GetKey();
    ASSERT_GE(window->GetRowSet()->GetRowCount(), 2u);
    // Rows count from 1 here, so two rows are enough for row 2 to exist; the next check makes sure
    // it is not the record on display, or the first case would test nothing.
    const KTSerialKey<9> otherRecord(window->GetRowSet()->GetRowKey(2));
    ASSERT_NE(otherRecord, CurrentRecord());

    struct Case {
        const char* name;
        std::function<void()> restyle;
        bool shown;
    };
    // The lambdas run inside the loop, so CurrentRecord() is read after that case's rebuild and
    // not when the table is filled.
    const Case cases[] = {
        {"for a record not shown", [&] { Manager().RestyleObjectForRecord(popoverKey, otherRecord); }, false},
        {"for the record shown", [&] { Manager().RestyleObjectForRecord(popoverKey, CurrentRecord()); },
         true},
        {"in every record, at once", [&] { Manager().RestyleObject(popoverKey, true); }, true},
        {"in every record, later", [&] { Manager().RestyleObject(popoverKey, false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closed before the rebuild and opened after it, so that a view made by the previous case
        // is gone and each case starts without one.
        Layout().GetObjectStore().SetActivePopover(LayoutObject::kNoObjectKey);
        Rebuild();
        Layout().GetObjectStore().SetActivePopover(popoverKey);
        ASSERT_EQ(View().GetActivePopoverView(), nullptr) << "the build saw the popover closed";

        c.restyle();
        // The deferred restyle does its work only here; for the record not shown, it also gives a
        // late view the chance to appear and fail the case.
        Viewkit::DeliverPostedMessages();

        PopoverLayoutObjectView* shown = View().GetActivePopoverView();
        ASSERT_EQ(shown != nullptr, c.shown);
        if (!shown) continue;
        EXPECT_TRUE(shown->IsVisible());
        EXPECT_EQ(shown->GetParent(), &View());
        std::vector<LayoutObjectView*> contents;
        // The popover's own view is collected ahead of what it holds, hence two entries with the
        // text last.
        CollectLayoutObjectViews(shown, contents, false);
        ASSERT_EQ(contents.size(), 2u) << "the popover and the text it holds";
        EXPECT_EQ(contents.back()->GetLayoutObjectKey(), insideKey);
        // Comparing with a one-element list also catches a second view of the popover for the same
        // record.
        EXPECT_EQ(Manager().CollectViewIDsOfObject(popoverKey, CurrentRecord()),
                  std::vector<uint64_t>{shown->ID()})
            << "made once";
    }
    Layout().GetObjectStore().SetActivePopover(LayoutObject::kNoObjectKey);
}

TEST_F(ObjectRestyleTest, TheFieldBeingEditedTakesTheFocusLookWhenRestyled) {
    const LayoutObject* field = nullptr;
    for (const auto& object : Layout().GetObjectStore())
        if (object->GetType() == LayoutObject::kFieldObject) {
            field = object.get();
            break;
        }
    ASSERT_NE(field, nullptr);
    Rebuild();
    // A script holding the window still: entering leaves the restyle for later.
    runtime->SetRunning(true);
    runtime->SetWindowFrozen(true);
    ASSERT_FALSE(window->GotoObject(field->GetKey()).IsError());
    // No messages are delivered between entering the field and the check below, so the view still
    // has the look it was built with.
    runtime->SetWindowFrozen(false);
    runtime->SetRunning(false);
    std::vector<LayoutObjectView*> views;
    CollectLayoutObjectViews(View().GetPartsView(), views, false);
    LayoutObjectView* view = nullptr;
    for (LayoutObjectView* candidate : views)
        if (candidate->GetLayoutObjectKey() == field->GetKey()) view = candidate;
    ASSERT_NE(view, nullptr);
    // Without this check, a focus look already taken on entering would let the test pass with no
    // restyle at all.
    EXPECT_EQ(view->GetBlockState(), Quarn::OVStyle::kNormal);

    Manager().RestyleObjectForRecord(field->GetKey(), CurrentRecord());
    Viewkit::DeliverPostedMessages();
    EXPECT_EQ(view->GetBlockState(), Quarn::OVStyle::kFocus);
}

} // namespace
