// Bringing a portal's row into sight: the portal scrolls first, then the
// window it lies in, each by the least that shows the row.
#include "DocWindowFixture.h"
#include "PortalFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "layout/objects/PortalLayoutObjectView.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "viewkit/BaseView.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/ScrollView.h"
#include "viewkit/Viewkit.h"
#include "win/WinUser.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Quarn::CoordRect;

class PortalRevealTest : public PortalFixture {};

// Asked to show itself, a portal shows the part of it its active row takes,
// wherever the row stands in the portal; with no row entered, its first row.
TEST_F(PortalRevealTest, APortalAskedToShowItselfShowsItsActiveRow) {
    const Quarn::unistring email = CurrentEmail();
    std::vector<Quarn::KTSerialKey<9>> calls;
    for (const char16_t* note : {u"c1", u"c2", u"c3", u"c4", u"c5"})
        calls.push_back(AddCall(email, note));
    Quarn::PortalLayoutObject& portal = AddPortal(4, true);
    // The window's document: the portal (200 to 280) shown down to 215.
    auto* outer = new ScrollView;
    root->AddChild(outer);
    outer->Release();
    outer->SetFrame({0, 0, 800, 215});
    auto* document = new BaseBackedView;
    document->SetFrame({0, 0, 800, 800});
    outer->SetDocumentView(document);
    document->Release();
    outer->SetDocumentBounds({0, 0, 800, 800});
    PortalLayoutObjectView* view = ShowPortal(portal, true);
    Viewkit::RetainView(view);
    view->RemoveFromParent();
    document->AddChild(view);
    view->Release();
    view->SyncFrameWithObject();

    view->ScrollRectToVisible(view->GetBounds(), false);
    EXPECT_EQ(double(outer->GetCurScrollPos().y), 5) << "the first row, 200 to 220";

    ASSERT_FALSE(window
                     ->Quarn::DataEntryView::GotoObject(NoteObject(portal), 1, calls[2], nullptr, nullptr,
                                                        Quarn::OVStyle::kNormal.value)
                     .IsError());
    outer->ScrollTo({0, 0});
    view->ScrollRectToVisible(view->GetBounds(), false);
    EXPECT_EQ(double(outer->GetCurScrollPos().y), 45) << "the third row, 240 to 260";
    EXPECT_EQ(double(view->GetScrollY()), 0) << "the portal itself stays";

    // Scrolled in the portal, the row shows higher in it.
    view->ScrollToY(30);
    outer->ScrollTo({0, 0});
    view->ScrollRectToVisible(view->GetBounds(), false);
    EXPECT_EQ(double(outer->GetCurScrollPos().y), 15) << "the third row, 210 to 230";
}

/// The sample's form on its first contact, whose Calls portal holds six calls.
class PortalRevealInWindowTest : public DocWindowFixture {
protected:
    template <class View> static View* Find(IView* from) {
        if (auto* view = dynamic_cast<View*>(from)) return view;
        for (IView* child : from->GetChildren())
            if (View* found = Find<View>(child)) return found;
        return nullptr;
    }
};

// Entering a field of a row that the portal shows in part, in a portal the
// window shows in part: the portal scrolls the least that shows the row
// whole, then the window the least that shows the row.
TEST_F(PortalRevealInWindowTest, EnteringARowShownInPartScrollsThePortalThenTheWindow) {
    window->UpdateViewsIfNeeded();
    IView* top = window->GetWindowController()->GetTopLevelView()->GetTopLevelView();
    PortalLayoutObjectView* portal = Find<PortalLayoutObjectView>(top);
    ASSERT_NE(portal, nullptr);
    ASSERT_GT(portal->GetRows(), 5);
    ScrollView& scroller = *window->GetScrollerViewController()->GetScrollView();
    const double row = double(portal->GetRowHeight());
    const double shown = double(portal->GetContentsRect().height);
    ASSERT_GT(row, 0);
    // The fifth call's row shows its top 6 pixels at the portal's foot.
    portal->ScrollToY(4 * row + 6 - shown);
    const double portalBefore = double(portal->GetScrollY());
    // The window ends 3 pixels above the portal's foot: the row shows 3
    // pixels of itself.
    IView* content = scroller.GetContentView();
    const CoordRect contents = portal->GetBoundingRectOfRectInTermsOfView(portal->GetContentsRect(), content);
    const double cut = double(contents.y) + shown - 3;
    RECT frame{};
    ::GetWindowRect(window->GetPlatformWindow(), &frame);
    const double excess = double(scroller.GetVisibleDocumentRect().Bottom()) - cut;
    ASSERT_GT(excess, 0);
    ::MoveWindow(window->GetPlatformWindow(), frame.left, frame.top, frame.right - frame.left,
                 int(frame.bottom - frame.top - std::lround(excess)), TRUE);
    window->RelayoutWindow();
    window->UpdateViewsIfNeeded();
    ASSERT_EQ(double(scroller.GetCurScrollPos().y), 0);
    ASSERT_EQ(double(portal->GetScrollY()), portalBefore);

    const PortalLayoutObjectView::Row fifth = portal->GetRowForIndex(4);
    ASSERT_FALSE(fifth.cells.empty());
    ASSERT_FALSE(window
                     ->Quarn::DataEntryView::GotoObject(fifth.cells.front().objectKey, 1, fifth.recordKey,
                                                        nullptr, nullptr, Quarn::OVStyle::kNormal.value)
                     .IsError());
    window->UpdateViewsIfNeeded();
    ASSERT_NE(window->GetActiveObject(), nullptr);
    window->GetActiveObject()->RevealActiveObject(true, true);

    EXPECT_DOUBLE_EQ(double(portal->GetScrollY()), 5 * row - shown) << "the row at the portal's foot";
    const CoordRect inPortal = portal->GetContentsRect();
    const CoordRect rowInWindow = portal->GetBoundingRectOfRectInTermsOfView(
        {inPortal.x, inPortal.y + shown - row, inPortal.width, row}, content);
    EXPECT_GT(double(scroller.GetCurScrollPos().y), 0);
    EXPECT_NEAR(double(scroller.GetVisibleDocumentRect().Bottom()), double(rowInWindow.Bottom()), 1)
        << "the window shows down to the row's foot";
}

} // namespace
