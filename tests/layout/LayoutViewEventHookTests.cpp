// The layout view sees the events of its views before they do: in layout mode
// a change first opens the layout for editing, in browse mode a right-button
// press needs the account's access, and a layout the account may not see is
// built as a message alone.
#include "AppFixture.h"
#include "ClerkAccount.h"

#include "app/OVAppSession.h"
#include "dbcore/DBResource.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/controllers/DocViewController.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/TextView.h"
#include "layout/render/LayoutBackgroundView.h"
#include "layout/render/LayoutMsgView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/ViewTreeLookups.h"
#include "ovengine/OVLayout.h"
#include "viewkit/BaseView.h"
#include "viewkit/CVScrollableContent.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

#include <algorithm>

using Quarn::DataEntryView;
using Kind = ViewEvent::Kind;

namespace {

/// A view of the layout that counts the events that reach it.
class Probe : public BaseView {
public:
    bool OnMouseDown(const ViewEvent&) override { return Reached(); }
    bool OnMouseUp(const ViewEvent&) override { return Reached(); }
    bool OnMouseMove(const ViewEvent&) override { return Reached(); }
    bool OnScrollWheel(const ViewEvent&) override { return Reached(); }
    bool OnKeyDown(const ViewEvent&) override { return Reached(); }
    // Tests compare this before and after a dispatch, so it is never reset.
    int reached{0};

private:
    // Each handler above ends here and returns true, so a probe claims whatever event it is given
    // and the count alone tells whether the layout view let it through.
    bool Reached() {
        ++reached;
        return true;
    }
};

/// The program on the bundled solution, as Admin or as the Clerk, who may not
/// see "Contact List" and lacks the access bits 0x6000.
class LayoutViewEventHookTest : public AppFixture {
protected:
    // Must run first in each test, because it fills in the window that the other helpers work on.
    // The cast yields null both when there is no front window and when the front window is of
    // another kind, so one check covers both.
    void Start(bool asClerk) {
        const std::string solution = PlaceSolution();
        // The account has to be in the solution before StartProgram opens it.
        if (asClerk) AddClerkAccount(solution, u"Contact List");
        StartProgram();
        window = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
        ASSERT_NE(window, nullptr);
    }
    // Expects a window that already has its layout view controller and layout view; neither
    // pointer is checked.
    static LayoutView& ViewOf(OVDocWindow& shown) {
        return *shown.GetLayoutViewController()->GetLayoutView();
    }
    // Marks the document views as out of date and updates them at once, so a test can look at the
    // new view tree without waiting for a later update pass.
    static void Rebuild(OVDocWindow& shown) {
        shown.GetDocViewController()->SetNeedsUpdate(0);
        shown.GetDocViewController()->UpdateIfNeeded();
    }
    // The rebuild at the end drops the probes added before the switch, so a test that changes a
    // window's mode has to add a new probe to that window afterwards.
    static void EnterMode(OVDocWindow& shown, int32_t mode) {
        ASSERT_FALSE(shown.SetUserMode(mode).IsError());
        Rebuild(shown);
    }
    /// A probe in the window's layout view; the next rebuild takes it away.
    static Probe* AddProbe(OVDocWindow& shown) {
        auto* probe = new Probe;
        // The creation reference goes to the auto-release pool, so tests never release the probe
        // themselves.
        Viewkit::AutoReleaseView(probe);
        probe->SetFrame({0, 0, 20, 20});
        ViewOf(shown).AddChild(probe);
        return probe;
    }
    /// Whether an event aimed at the probe got to it.
    static bool Reaches(Probe& probe, Kind kind, uint8_t button = ViewEvent::kLeftButton) {
        // The answer comes from the probe's own count and not from the result of the dispatch,
        // since that result would not tell which view took the event. The location (5, 5) lies
        // inside the probe's 20 by 20 frame.
        const int before = probe.reached;
        ViewEvent event{.kind = kind, .button = button, .location = {5, 5}};
        // Only presses and releases are clicks; moves, wheel turns and keys keep the default
        // count.
        if (kind == Kind::MouseDown || kind == Kind::MouseUp) event.clickCount = 1;
        Viewkit::DispatchEvent(&probe, event);
        return probe.reached > before;
    }
    // Counts over the whole transcript, so a test that expects one alert and later still finds one
    // has shown that nothing was raised in between.
    static size_t AlertsShown() {
        return size_t(std::ranges::count_if(Testing::ScriptedUser::GetTranscript(), [](const auto& entry) {
            return entry.shown.kind == Testing::ShownKind::kAlert;
        }));
    }

    OVDocWindow* window{nullptr};
};

} // namespace

TEST_F(LayoutViewEventHookTest, EventsGoOnAsTheModeAndTheLayoutsEditingAllow) {
    Start(false);
    struct Step {
        const char* what;
        int32_t mode;
        Kind kind;
        uint8_t button;
        bool reaches;
        bool openAfter;
    };
    // The order matters, since the layout's editing state carries over from step to step. In
    // layout mode a move and a release are held back while the layout is closed, the wheel passes
    // without opening it, and the press opens it. The same kind of move then gets through. The key
    // press comes last, when the layout is already open.
    const Step steps[] = {
        {"browse: a press", DataEntryView::kBrowseMode, Kind::MouseDown, 0, true, false},
        {"browse: a right press with access", DataEntryView::kBrowseMode, Kind::MouseDown, 1, true, false},
        {"find: a move", DataEntryView::kFindMode, Kind::MouseMove, 0, true, false},
        {"layout: a move before any change", DataEntryView::kLayoutMode, Kind::MouseMove, 0, false, false},
        {"layout: a release before any change", DataEntryView::kLayoutMode, Kind::MouseUp, 0, false, false},
        {"layout: the wheel", DataEntryView::kLayoutMode, Kind::ScrollWheel, 0, true, false},
        {"layout: a press opens the layout", DataEntryView::kLayoutMode, Kind::MouseDown, 0, true, true},
        {"layout: a move once open", DataEntryView::kLayoutMode, Kind::MouseMove, 0, true, true},
        {"layout: a key press", DataEntryView::kLayoutMode, Kind::KeyDown, 0, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The mode is switched only where it differs, so the layout steps share one stay in layout
        // mode and the opening done by the press is still in force for the steps after it.
        if (window->GetUserMode() != step.mode) EnterMode(*window, step.mode);
        Probe* probe = AddProbe(*window);
        EXPECT_EQ(Reaches(*probe, step.kind, step.button), step.reaches);
        EXPECT_EQ(window->IsLayoutOpenForEditing(), step.openAfter);
    }
    // Opening a layout that no other window is editing raises no message.
    EXPECT_EQ(AlertsShown(), 0u);
}

TEST_F(LayoutViewEventHookTest, ARightPressInBrowseModeNeedsTheAccountsAccess) {
    Start(true);
    // The premise of the test: if the Clerk had this access, the refused press below would have
    // another cause.
    ASSERT_FALSE(window->GetFileUser().HasAccess(LayoutView::kRightClickAccess));
    Probe* probe = AddProbe(*window);
    EXPECT_FALSE(Reaches(*probe, Kind::MouseDown, ViewEvent::kRightButton));
    EXPECT_TRUE(Reaches(*probe, Kind::MouseDown, ViewEvent::kLeftButton));
    EXPECT_TRUE(Reaches(*probe, Kind::MouseUp, ViewEvent::kRightButton)) << "only the press is judged";
    // Find mode does not ask for the access, so the press that browse mode refused gets through
    // for the same account. The mode switch took the old probe away, hence the new one.
    EnterMode(*window, DataEntryView::kFindMode);
    EXPECT_TRUE(Reaches(*AddProbe(*window), Kind::MouseDown, ViewEvent::kRightButton));
}

TEST_F(LayoutViewEventHookTest, ALayoutOpenInAnotherWindowIsReportedAndItsChangesRefused) {
    Start(false);
    // The second window uses the same file user and layout key, so both windows show one layout
    // and compete for its editing.
    OVDocWindow* other = dynamic_cast<OVDocWindow*>(mApp->GetSession()->OpenWindow(
        window->GetFileUser(), nullptr, nullptr, nullptr, false, true, window->GetLayoutKey(), 0));
    ASSERT_NE(other, nullptr);
    EnterMode(*window, DataEntryView::kLayoutMode);

    // The other window's events are its own layout view's to judge.
    Probe* otherProbe = AddProbe(*other);
    // The other window is still in browse mode, so a move passes there although the first window
    // is in layout mode with its layout unopened, where a move would be dropped.
    EXPECT_TRUE(Reaches(*otherProbe, Kind::MouseMove));

    EnterMode(*other, DataEntryView::kLayoutMode);
    // This press opens the layout in the first window, which must happen before the other window
    // tries the same.
    ASSERT_TRUE(Reaches(*AddProbe(*window), Kind::MouseDown));
    // The switch to layout mode rebuilt the other window's views, so the earlier probe is no
    // longer among them.
    otherProbe = AddProbe(*other);
    EXPECT_FALSE(Reaches(*otherProbe, Kind::MouseDown));
    ASSERT_EQ(AlertsShown(), 1u);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.text,
              Quarn::DBResource::GetResourceString(329, 549))
        << "the layout is being changed in another window of the user's";
    EXPECT_FALSE(other->IsLayoutOpenForEditing());
    // The refused press left the layout closed here, so a move is dropped as before any change. It
    // raises no further alert, as the last count shows.
    EXPECT_FALSE(Reaches(*otherProbe, Kind::MouseMove));

    // Once the first window is done with it the other may change it.
    EnterMode(*window, DataEntryView::kBrowseMode);
    // The other window was not rebuilt in the meantime, so the same probe serves, and the press
    // that was refused before now opens the layout.
    EXPECT_TRUE(Reaches(*otherProbe, Kind::MouseDown));
    EXPECT_TRUE(other->IsLayoutOpenForEditing());
    EXPECT_EQ(AlertsShown(), 1u);
}

TEST_F(LayoutViewEventHookTest, ABarredLayoutIsBuiltAsTheMessageAloneInEveryView) {
    Start(false);
    struct Case {
        const char* what;
        int32_t mode;
        int32_t viewStyle;
    };
    const Case cases[] = {
        {"form", DataEntryView::kBrowseMode, DataEntryView::kFormView},
        {"list", DataEntryView::kBrowseMode, DataEntryView::kListView},
        {"layout mode", DataEntryView::kLayoutMode, DataEntryView::kFormView},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(window->SetViewStyle(c.viewStyle).IsError());
        ASSERT_FALSE(window->SetUserMode(c.mode).IsError());
        // Access is taken away after both switches and before the rebuild, so the switches run on
        // a permitted layout and the rebuild meets the barred one.
        window->GetLayout()->SetAccess({Quarn::kNoAccess, Quarn::kNoAccess});
        Rebuild(*window);
        LayoutView& view = ViewOf(*window);
        EXPECT_EQ(view.GetPartsView(), nullptr);
        std::vector<LayoutObjectView*> objects;
        CollectLayoutObjectViews(&view, objects, false);
        EXPECT_TRUE(objects.empty());
        // Besides the window's active object view, which waits there hidden.
        std::vector<IView*> children = view.GetChildren();
        // Takes the hidden active object view out of the copied list, so that what remains must be
        // the message view alone.
        std::erase(children, view.GetActiveObjectView());
        ASSERT_EQ(children.size(), 1u);
        // The backdrop lies behind the layout view, in what shows the document.
        ASSERT_NE(view.GetBackgroundView(), nullptr);
        ASSERT_NE(view.GetEnclosingScrollView(), nullptr);
        EXPECT_EQ(view.GetBackgroundView()->GetParent(), view.GetEnclosingScrollView()->GetContentView());
        auto* message = dynamic_cast<LayoutMsgView*>(children[0]);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->GetFrame(), view.GetBounds()) << "the veil covers the layout view";
        ASSERT_NE(message->GetTextView(), nullptr);
        Quarn::unistring text;
        message->GetTextView()->GetString(text);
        EXPECT_EQ(text, u"<No access>");
        const Quarn::CoordRect frame = message->GetMessageFrame();
        EXPECT_EQ(frame.x, 100);
        EXPECT_EQ(frame.y, 100);
        // The width is only required to be positive, while the position and the height are fixed.
        EXPECT_GT(frame.width, 0);
        EXPECT_EQ(frame.height, 12);

        // Not even the line where the layout ends is drawn for it.
        RecordingGraphics graphics;
        view.DrawView(graphics, view.GetBounds());
        EXPECT_TRUE(std::ranges::none_of(graphics.GetCalls(), [](const RecordingGraphics::Call& call) {
            return call.op == RecordingGraphics::Op::Line;
        }));
        // Gives the access back and returns to browse mode, so the next case does not start from a
        // barred layout.
        window->GetLayout()->SetAccess({});
        ASSERT_FALSE(window->SetUserMode(DataEntryView::kBrowseMode).IsError());
    }
}
