// Clicks while an object is active: the event hook's rules, the clicks made
// again after a trigger's script, and saved go-tos.
#include "DocWindowFixture.h"

#include "dbcore/DBCursor.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "entry/ActiveObject.h"
#include "entry/ActiveObjectView.h"
#include "entry/ClickRouting.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "scripting/ScriptRuntime.h"
#include "viewkit/EventSystem.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <vector>

namespace {

using Quarn::ActiveObjectBase;
using Quarn::CoordPoint;
using Target = IEventHookContext::Target;
using Kind = ViewEvent::Kind;

/// A window whose answers the test sets, and which counts what the hook asks of it.
struct FakeContext : IEventHookContext {
    // One flag answers both HasActiveView and IsActiveObjectViewShown, so this fake cannot
    // describe an active object whose view is hidden. A successful ExitActiveObject clears it, and
    // the tests read it afterwards to see whether the object was left.
    bool activeView{true};
    bool layoutMode{false};
    bool tableView{false};
    bool editingLayoutText{false};
    bool popover{false};
    bool insidePopover{false};
    bool outsideLayoutViews{false};
    // Left at its defaults it stands for empty background, which is how the form and table cases
    // use it.
    Target target;
    // Zero lets the exit succeed; any other value is handed back as the error and keeps the object
    // active.
    int32_t exitError{0};
    int32_t closeError{0};
    int exits{0}, closes{0}, captured{0}, replayed{0}, menus{0};

    bool HasActiveView() const override { return activeView; }
    bool IsActiveObjectViewShown() const override { return activeView; }
    bool IsLayoutMode() const override { return layoutMode; }
    bool IsTableView() const override { return tableView; }
    bool IsEditingLayoutText() const override { return editingLayoutText; }
    bool IsPopoverShown() const override { return popover; }
    Target FindTarget(const ViewEvent&) override { return target; }
    bool IsInsidePopover(const ViewEvent&) override { return insidePopover; }
    bool IsOutsideLayoutViews(const ViewEvent&) override { return outsideLayoutViews; }
    // The attempt is counted before its outcome is known, so a refused exit counts too: the
    // refused case expects one exit and an object that is still active.
    int32_t ExitActiveObject() override {
        ++exits;
        if (exitError == 0) activeView = false;
        return exitError;
    }
    // A successful close does not clear the popover flag, so a button-up routed afterwards still
    // finds a popover shown in this fake.
    int32_t ClosePopover() override {
        ++closes;
        return closeError;
    }
    // A null trigger is enough here, because Capture and ReplayNow only count their calls and do
    // not look at what they are given.
    std::unique_ptr<MouseEventTrigger> MakeTrigger(const ViewEvent&) override { return nullptr; }
    void Capture(std::unique_ptr<MouseEventTrigger>) override { ++captured; }
    void ReplayNow(std::unique_ptr<MouseEventTrigger>) override { ++replayed; }
    void ShowWindowMenuLater(const ViewEvent&) override { ++menus; }
};

// The button is left at its default; a step that wants a secondary click sets it on the returned
// event.
ViewEvent Mouse(Kind kind) {
    ViewEvent event{kind};
    event.clickCount = 1;
    return event;
}

// Each case sends a sequence of events through one hook and compares what Route returned for each
// event, then what the hook asked of the window in total.
TEST(EventHookTest, AClickThatNeedsTheObjectCommittedFirst) {
    struct Step {
        Kind kind;
        // The result expected of Route: true lets the event go on to its view, false swallows it.
        bool goesOn;
        bool secondary{false};
    };
    struct Case {
        const char* what;
        FakeContext context;
        std::vector<Step> steps;
        int exits, captured, replayed;
        bool activeAfter;
        // Kept last and with a default, so that cases which expect no menu can leave it out.
        int menus{0}; // the window's menus shown once the click is over
    };
    FakeContext form;
    FakeContext table;
    table.tableView = true;
    FakeContext otherField; // a view that goes to its object itself
    otherField.target.takesEvents = true;
    FakeContext ownField;
    ownField.target.belongsToActiveObject = true;
    FakeContext script; // an exit script trigger runs first
    // Being nonzero, this keeps the fake's object active, but unlike a plain error it must make
    // the hook capture the click for later.
    script.exitError = ActiveObjectBase::kTriggerTookEvent;
    FakeContext refused; // validation keeps the object
    // An ordinary error: the click is swallowed and neither captured nor replayed, so it is lost
    // while the object stays.
    refused.exitError = 509;
    FakeContext nothingActive;
    nothingActive.activeView = false;
    FakeContext windowControl; // the zoom buttons and mode pop-up below the layout
    windowControl.outsideLayoutViews = true;
    FakeContext layoutText; // another text object while a text is edited in place
    layoutText.layoutMode = true;
    layoutText.editingLayoutText = true;
    // These values go by position, so a change in the order of Target's members would silently
    // change this case.
    layoutText.target = {true, false, true, false};

    // In the form case the press exits once and clears activeView, yet the drag and the release
    // are still swallowed, so the hook has to remember the press; the later move goes on. In the
    // table case the press is swallowed but replayed, and the release goes on to complete the
    // replayed press.
    const Case cases[] = {
        {"background of a form: committed, the click and its drags swallowed",
         form,
         {{Kind::MouseDown, false},
          {Kind::MouseDrag, false},
          {Kind::MouseUp, false},
          {Kind::MouseMove, true}},
         1,
         0,
         0,
         false},
        {"background of a table: committed and made again",
         table,
         {{Kind::MouseDown, false}, {Kind::MouseUp, true}},
         1,
         0,
         1,
         false},
        {"a secondary click on the background of a form: committed and swallowed, the window's menu to come",
         form,
         {{Kind::MouseDown, false, true}, {Kind::MouseUp, false, true}},
         1,
         0,
         0,
         false,
         1},
        {"a control of the window outside the layout: committed and made again for it",
         windowControl,
         {{Kind::MouseDown, false}, {Kind::MouseUp, true}},
         1,
         0,
         1,
         false},
        {"another field goes to its object itself", otherField, {{Kind::MouseDown, true}}, 0, 0, 0, true},
        {"the active field itself",
         ownField,
         {{Kind::MouseDown, true}, {Kind::MouseUp, true}},
         0,
         0,
         0,
         true},
        {"a script runs first: the click waits for it",
         script,
         {{Kind::MouseDown, false}, {Kind::MouseUp, false}},
         1,
         1,
         0,
         true},
        {"refused: the object stays",
         refused,
         {{Kind::MouseDown, false}, {Kind::MouseDrag, false}, {Kind::MouseUp, false}},
         1,
         0,
         0,
         true},
        {"nothing active", nothingActive, {{Kind::MouseDown, true}, {Kind::MouseUp, true}}, 0, 0, 0, false},
        {"layout text: another text object commits it",
         layoutText,
         {{Kind::MouseDown, true}},
         1,
         0,
         0,
         false},
    };
    for (const Case& c : cases) {
        // The hook changes the context through its calls, so each case works on a copy, with its
        // counters at zero.
        FakeContext context = c.context;
        // A hook carries state from a press to its release, so a fresh one keeps one case from
        // affecting the next.
        ActiveObjectEventHook hook;
        for (const Step& step : c.steps) {
            ViewEvent event = Mouse(step.kind);
            if (step.secondary) event.button = ViewEvent::kRightButton;
            EXPECT_EQ(hook.Route(context, event), step.goesOn) << c.what << ", event " << int(step.kind);
        }
        // The totals are read after the whole sequence. One exit in the refused case, where the
        // object is still active during the drag and the release, shows that only the press asks
        // for an exit.
        EXPECT_EQ(context.exits, c.exits) << c.what;
        EXPECT_EQ(context.captured, c.captured) << c.what;
        EXPECT_EQ(context.replayed, c.replayed) << c.what;
        EXPECT_EQ(context.activeView, c.activeAfter) << c.what;
        EXPECT_EQ(context.menus, c.menus) << c.what;
        // Whatever the outcome, a refusal included, the hook must be left ready for the next
        // click.
        EXPECT_TRUE(hook.IsArmed()) << c.what;
    }
}

TEST(EventHookTest, AnOpenPopover) {
    struct Case {
        const char* what;
        bool inside, outsideLayouts, onItsButton;
        int32_t closeError;
        // Expected for the press and again for its release, since the two must share the same
        // fate.
        bool goesOn;
        int closes, captured;
    };
    const Case cases[] = {
        {"a click inside it", true, false, false, 0, true, 0, 0},
        {"a click on the status area", false, true, false, 0, true, 0, 0},
        {"a click elsewhere in the layout closes it first", false, false, false, 0, true, 1, 0},
        {"a click on its own button closes it and is swallowed", false, false, true, 0, false, 1, 0},
        {"a close that is refused swallows the click", false, false, false, 509, false, 1, 0},
        {"a close script runs first", false, false, false, ActiveObjectBase::kTriggerTookEvent, false, 1, 1},
    };
    for (const Case& c : cases) {
        FakeContext context;
        // With nothing active, the rules for leaving an object stay out of the way and only those
        // for the popover are tested.
        context.activeView = false;
        context.popover = true;
        context.insidePopover = c.inside;
        context.outsideLayoutViews = c.outsideLayouts;
        context.target.isPopoverButton = c.onItsButton;
        // The view under the pointer accepts events, so a swallowed click is due to the popover
        // and not to a lack of a target.
        context.target.takesEvents = true;
        context.closeError = c.closeError;
        ActiveObjectEventHook hook;
        EXPECT_EQ(hook.Route(context, Mouse(Kind::MouseDown)), c.goesOn) << c.what;
        // The counts are checked before the release is sent, so they belong to the press alone.
        EXPECT_EQ(context.closes, c.closes) << c.what;
        EXPECT_EQ(context.captured, c.captured) << c.what;
        // A swallowed click's button-up is swallowed too.
        EXPECT_EQ(hook.Route(context, Mouse(Kind::MouseUp)), c.goesOn) << c.what;
    }
    // Layout mode leaves the popover alone.
    FakeContext layout;
    layout.activeView = false;
    layout.popover = true;
    layout.layoutMode = true;
    ActiveObjectEventHook hook;
    EXPECT_TRUE(hook.Route(layout, Mouse(Kind::MouseDown)));
    EXPECT_EQ(layout.closes, 0);
}

// Runs real clicks and triggers against a document window. The three view pointers are borrowed
// from the window and are set anew for each test.
class ClickRoutingTest : public DocWindowFixture {
protected:
    // The base class has to run first, since the window comes from it. A failed assertion here
    // keeps the test body from running on null views.
    void SetUp() override {
        DocWindowFixture::SetUp();
        ASSERT_NE(window, nullptr);
        top = window->GetWindowController()->GetTopLevelView()->GetTopLevelView();
        // Object views build their boxes as they first show.
        for (int pass = 0; pass < 3; ++pass) {
            // Marked again in every pass, so that each of the three passes has something to
            // display.
            top->NeedsDisplay();
            top->DisplayIfNeeded();
        }
        layoutView = window->GetLayoutViewController()->GetLayoutView();
        activeObjectView = window->GetDocViewController()->GetActiveObjectView();
        ASSERT_NE(layoutView, nullptr);
        ASSERT_NE(activeObjectView, nullptr);
    }
    // The window must have its active object, which exists even while nothing is entered; IsActive
    // tells the two states apart. A cast to an object of another type would throw.
    ActiveObject& Active() const {
        return dynamic_cast<ActiveObject&>(*window->Quarn::OVWindowModel::GetActiveObject());
    }
    const Quarn::LayoutObject* Field(const char16_t* name) const {
        // Searches the layout shown at the time of the call and returns the first field with that
        // name. IsIn and TargetOf use the result unchecked, so they need a name that is on that
        // layout.
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(window->GetFileUser()) == name)
                return object.get();
        return nullptr;
    }
    /// The centre of the field's view in the top-level view.
    CoordPoint CentreOf(const char16_t* name) const {
        const Quarn::LayoutObject* field = Field(name);
        // A depth-first walk with an explicit stack: the last child pushed is visited first, and
        // the first view that shows the field ends the search.
        std::vector<IView*> views{layoutView};
        while (!views.empty()) {
            IView* view = views.back();
            views.pop_back();
            auto* objectView = dynamic_cast<LayoutObjectView*>(view);
            if (objectView && objectView->GetLayoutObject() == field) {
                // Clicks are given relative to the top-level view, so the bounds are converted to
                // its coordinates. A rectangle at 100, 40 that is 80 wide and 20 high gives the
                // point 140, 50.
                const Quarn::CoordRect rect =
                    view->GetBoundingRectOfRectInTermsOfView(view->GetBounds(), top);
                return {rect.x + rect.width / 2, rect.y + rect.height / 2};
            }
            for (IView* child : view->GetChildren())
                views.push_back(child);
        }
        ADD_FAILURE() << "no view of the field";
        // The failure is already recorded, but it does not stop the test, which goes on with the
        // point 0, 0.
        return {};
    }
    // Press and release arrive at the same point with no move between them, through the same
    // top-level view whose events the window hooks.
    void Click(CoordPoint point) {
        EventSystem::SystemEventRelativeToView_MouseDown(top, point, 0, 0, 1, false);
        EventSystem::SystemEventRelativeToView_MouseUp(top, point, 0, 0, 1);
    }
    bool IsIn(const char16_t* name) const {
        // IsActive is asked first, so a key left from an earlier entry cannot count as being in
        // the field.
        return Active().IsActive() && Active().GetObjKey() == Field(name)->GetKey();
    }
    /// A go-to's target: the field in the current record's row.
    Quarn::ViewTargetDescriptor TargetOf(const char16_t* name) const {
        Quarn::ViewTargetDescriptor target(*window);
        target.objectKey = Field(name)->GetKey();
        target.objectKind = Quarn::LayoutObject::kFieldObject;
        // The row is read when the target is made; a later change of record does not alter it.
        target.row = int64_t(window->GetCursor()->GetRowOffset());
        target.rowIsCurrent = true;
        return target;
    }

    TopLevelViewWin32* top{nullptr};
    LayoutView* layoutView{nullptr};
    ActiveObjectView* activeObjectView{nullptr};
};

TEST_F(ClickRoutingTest, ABackgroundClickInAFormCommitsTheFieldAndDoesNothingElse) {
    // The window's active object view hooks its events.
    Click(CentreOf(u"City"));
    ASSERT_TRUE(IsIn(u"City"));
    // The entered field's views settle: restyling them does not enter it again.
    for (int round = 0; round < 10; ++round)
        Viewkit::DeliverPostedMessages();
    // After ten rounds the queue must be empty. Views that kept restyling one another would still
    // be posting messages here.
    EXPECT_EQ(Viewkit::DeliverPostedMessages(), 0u);
    // The new text is not committed here; only the background click below can do that.
    ASSERT_FALSE(Active().SetText(u"Lyon").IsError());

    // The footer's empty background, below every object.
    const CoordPoint background = layoutView->ConvertPointToView({600, 380}, top);
    // The point is given in the layout's coordinates and converted, because Click expects those of
    // the top-level view.
    Click(background);
    EXPECT_FALSE(Active().IsActive());
    // Entering the field again and finding the new text shows that the click committed the edit
    // and did not drop it.
    ASSERT_FALSE(window->GotoObject(Field(u"City")->GetKey()).IsError());
    EXPECT_EQ(Active().GetTextObj(), u"Lyon");
}

TEST_F(ClickRoutingTest, AClickTakenByAScriptIsMadeAgainAfterIt) {
    // The click is kept while the script runs, and then goes to the field under it.
    const CoordPoint point = CentreOf(u"Email");
    // Only a press is built, with no release: the replayed press alone is enough to enter the
    // field.
    ViewEvent down{Kind::MouseDown};
    down.location = point;
    runtime->CaptureTriggerAction(std::make_unique<MouseEventTrigger>(*top, down), false);
    // Capturing must not deliver the click; the field is entered only once the captured actions
    // are performed.
    EXPECT_FALSE(Active().IsActive());
    runtime->PerformCapturedActions(*window);
    EXPECT_TRUE(IsIn(u"Email"));
    // The performed action has to leave the queue, or the same click would be made again the next
    // time.
    EXPECT_EQ(runtime->GetCapturedActionCount(), 0u);
}

TEST_F(ClickRoutingTest, ASavedGoToReplaysTheClickOnlyOnTheLayoutItWasMadeIn) {
    const CoordPoint point = CentreOf(u"Phone");
    // All three triggers share this press over Phone; what differs is the saved target and the
    // layout shown when the trigger is performed.
    ViewEvent down{Kind::MouseDown};
    down.location = point;
    const Quarn::KTSerialKey<9> layout = window->GetLayoutKey();

    // The same object under the point: the click is made again and enters it.
    AOGotoObjectTrigger same(*window, TargetOf(u"Phone"), top, &down);
    same.PerformAction(*window);
    EXPECT_TRUE(IsIn(u"Phone"));
    // Leaves the field, so that the next part starts with nothing entered and its result cannot
    // come from this one.
    ASSERT_FALSE(window->CommitRecord().IsError());

    // Another object under the point: the saved object is entered.
    AOGotoObjectTrigger other(*window, TargetOf(u"City"), top, &down);
    other.PerformAction(*window);
    // The press lies over Phone while the target names City, so ending in City shows that the
    // click was not replayed.
    EXPECT_TRUE(IsIn(u"City"));
    ASSERT_FALSE(window->CommitRecord().IsError());

    // The window shows another layout by then: nothing happens.
    Quarn::KTSerialKey<9> list;
    ASSERT_TRUE(window->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list));
    // If the catalog gave the layout already shown, the switch below would change nothing and the
    // last check would prove nothing.
    ASSERT_NE(list, layout);
    // Built before the switch, while the window still shows the layout that Phone belongs to;
    // TargetOf also needs that layout in order to find the field.
    AOGotoObjectTrigger stale(*window, TargetOf(u"Phone"), top, &down);
    ASSERT_FALSE(window->GotoLayout(list).IsError());
    stale.PerformAction(*window);
    EXPECT_FALSE(Active().IsActive());
}

} // namespace
