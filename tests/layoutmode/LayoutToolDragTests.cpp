// The layout bar's field and part tools dragged onto the layout: the loop
// reads the pointer from the window's queue until the button is let go; the
// field follows the pointer as a moved field does, snapping; let go on the
// layout, the field or part stays as one undo step, anywhere else nothing
// is left. Where a new part may go is one table.
#include "LayoutModeFixture.h"

#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "headless/HostState.h"
#include "layout/render/LayoutView.h"
#include "layout/render/rows/PartsView.h"
#include "layoutmode/views/LayoutSnapper.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "win/WinKeyState.h"
#include "win/WinUser.h"

#include <string>
#include <vector>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::LayoutObject;
using Quarn::LayoutPart;
using Quarn::LayoutPartList;
using P = Quarn::LayoutPart;

namespace {

// One row of the placement table: the parts to build, where the new part is let go, and what the
// resolver must answer. An index of -1 in a placed row means the part goes after the last one; in
// a refused row the index and size are only fillers and are not compared.
struct PlacementCase {
    const char* what;
    std::vector<std::pair<int32_t, double>> parts; // type, height, stacked from 0
    double boundary;
    bool placed;
    int32_t index;
    double size;
};

} // namespace

// Calls the resolver directly on part lists built here, so no window, message queue or dialog is
// involved. Each row gets a fresh list, and its text is added to failures so that a broken row can
// be told from the others.
TEST(NewPartPlacement, WhereALetGoPartGoesAndWhereItIsRefused) {
    // Stacked from 0, these heights put the header at 0-60, the body at 60-400 and the footer at
    // 400-440. A boundary of 200 therefore falls in the body and gives 200 - 60 = 140, while 470
    // lies past the end and gives 470 - 440 = 30.
    const std::vector<std::pair<int32_t, double>> form = {{P::kHeaderPart, 60}, {P::kBodyPart, 340}, {P::kFooterPart, 40}};
    const PlacementCase cases[] = {
        {"inside the body: above the line, the body giving up its top", form, 200, true, 1, 140},
        {"within a point of the body's bottom", form, 399.6, false, -1, 0},
        {"on the header's bottom, which is the body's top", form, 60, false, -1, 0},
        {"below every part: after the last, as high as the gap", form, 470, true, -1, 30},
        {"below every part with a bottom navigation part", {{P::kBodyPart, 100}, {P::kBottomNavPart, 20}}, 300, false, -1, 0},
        {"in a header when a title header exists", {{P::kTitleHeaderPart, 20}, {P::kHeaderPart, 60}, {P::kBodyPart, 100}}, 50, false, -1, 0},
        {"in a header without a title header", form, 30, true, 0, 30},
        {"in a footer when a trailing grand summary exists", {{P::kBodyPart, 100}, {P::kTrailingGrandSummaryPart, 30}, {P::kFooterPart, 40}}, 150, false, -1, 0},
        {"in a top navigation part, never", {{P::kTopNavPart, 40}, {P::kBodyPart, 100}}, 20, false, -1, 0},
        {"in an empty list: as high as where it was let go", {}, 90, true, -1, 90},
    };
    for (const PlacementCase& c : cases) {
        LayoutPartList parts;
        for (const auto& [type, height] : c.parts) ASSERT_FALSE(parts.AddPart(type, Coord(height)).IsError()) << c.what;
        // Both results start at 7, a value no placed row expects, so a placement that returns true
        // without writing them fails the row.
        int32_t index = 7;
        Coord size = 7;
        EXPECT_EQ(ProLayoutViewController::ResolveNewPartPlacement(parts, Coord(c.boundary), index, size), c.placed)
            << c.what;
        if (!c.placed) continue;
        EXPECT_EQ(index, c.index) << c.what;
        EXPECT_EQ(double(size), c.size) << c.what;
    }
    // A hidden part is passed over: the place lies below every shown part.
    LayoutPartList hidden;
    ASSERT_FALSE(hidden.AddPart(P::kBodyPart, Coord(100)).IsError());
    // Were the hidden footer counted, it would cover 100-150 and 120 would find index 1.
    ASSERT_FALSE(hidden.AddPart(P::kFooterPart, Coord(50), P::kHiddenPartOption).IsError());
    EXPECT_EQ(ProLayoutViewController::FindPartIndexAtY(hidden, Coord(120)), -1);
    EXPECT_EQ(ProLayoutViewController::FindPartIndexAtY(hidden, Coord(100)), 0) << "a part's bottom is its own";
}

class LayoutToolDrags : public LayoutModeFixture {
public:
    // The base fixture must run first, since the layout and window used here come from it. Its
    // parts are then replaced so that the tests can rely on fixed boundaries.
    void SetUp() override {
        LayoutModeFixture::SetUp();
        // Header 0-60, body 60-120, footer 120-180: the layout ends at 180.
        LayoutPartList& parts = Layout()->GetPartList();
        parts.RemoveAll();
        for (int32_t type : {P::kHeaderPart, P::kBodyPart, P::kFooterPart})
            ASSERT_FALSE(parts.AddPart(type, Coord(60)).IsError());
        // The tests turn layout points into screen points through the views, so the views are
        // brought up to date with the new parts before any point is converted.
        if (DocViewController* controller = Window()->GetDocViewController()) controller->SetNeedsUpdate(1);
        Window()->UpdateViewsNow(false);
    }
    ProLayoutViewController& Controller() const { return *Window()->GetDocViewController()->GetLayoutViewController(); }
    HWND Host() const { return Window()->GetWindowController()->GetTopLevelView()->GetSafeHwnd(); }
    // Queues the replies for the dialogs a drag will open. It has to be called before the tracking
    // call, which opens them and returns only once they are answered. A line that fails to parse
    // records a failure but only leaves this helper, not the test that called it.
    static void Answer(const std::string& line) {
        Testing::RunScript script;
        std::string error;
        ASSERT_TRUE(Testing::ScriptedUser::ParseRunScript(line, "tools.txt", script, error)) << error;
        for (const Testing::Answer& answer : script.answers) Testing::ScriptedUser::Queue(answer);
    }
    /// A point of the layout (its own points) on the screen, and in the host's pixels.
    CoordPoint Screen(CoordPoint inLayout) const {
        LayoutView* layoutView = Controller().GetLayoutView();
        const auto* root = dynamic_cast<const TopLevelViewWin32*>(layoutView->GetTopLevelView());
        // Two conversions: from the parts view, whose points are the layout's own, to the top
        // level view, and from there to the screen.
        return root->GetScreenCoordinatesFromLocal(layoutView->GetPartsView()->ConvertPointToView(inLayout, root));
    }
    // Packs the point as mouse messages carry it: x in the low 16 bits, y in the high 16. Going
    // through uint16_t keeps a negative coordinate inside its own half; a client x of -300 becomes
    // 0xFED4 and leaves y untouched.
    LPARAM Client(CoordPoint inLayout) const {
        const CoordPoint screen = Screen(inLayout);
        POINT at{LONG(screen.x), LONG(screen.y)};
        ::ScreenToClient(Host(), &at);
        return LPARAM((uint32_t(uint16_t(at.y)) << 16) | uint16_t(at.x));
    }
    // Posted rather than sent, so the message waits in the queue until the tracking loop reads it.
    // The buttons travel in the message itself, which lets a test pass 0 to show a pointer moving
    // with the button already up.
    void Move(CoordPoint inLayout, WPARAM buttons = MK_LBUTTON) const {
        ::PostMessageW(Host(), WM_MOUSEMOVE, buttons, Client(inLayout));
    }
    void Release(CoordPoint inLayout) const { ::PostMessageW(Host(), WM_LBUTTONUP, 0, Client(inLayout)); }
    size_t ObjectCount() const { return Layout()->GetObjectStore().GetCount(); }
    /// What the drag left in the queue: a close it put off, the fixture's window staying.
    void Drain() const {
        MSG left{};
        // Messages are removed without being dispatched, so a waiting WM_CLOSE never reaches the
        // window procedure.
        while (::PeekMessageW(&left, Host(), 0, 0, PM_REMOVE)) {
        }
    }
};

TEST_F(LayoutToolDrags, AFieldLetGoOnTheLayoutIsMadeThereAsOneStepWhateverKeysArePressed) {
    // Counts are taken before the drag and compared as differences, so the test does not depend on
    // what the fixture already holds.
    const size_t objects = ObjectCount(), steps = Manager().GetUndoCount();
    Answer("answer 1 item 100 1 item 102 0");
    ::PostMessageW(Host(), WM_KEYDOWN, VK_ESCAPE, 1);
    ::PostMessageW(Host(), WM_KEYUP, VK_ESCAPE, 1);
    // The whole gesture is queued before tracking starts, because the tracking call does not
    // return until the drag is over. The Escape key messages come first, so the drag has to
    // outlast them to reach the release.
    Move({200, 80});
    Release({240, 90});
    ASSERT_TRUE(Controller().TrackNewField(Screen({40, 30})));
    ASSERT_EQ(ObjectCount(), objects + 1);
    // The new object is taken from the end of the store. The reference points into the store, so
    // it is read only before the undo below removes the field.
    const LayoutObject& field = *Layout()->GetObjectStore().GetAt(ObjectCount() - 1);
    EXPECT_EQ(field.GetType(), LayoutObject::kFieldObject);
    // The field lands at the release point, 240, 90, not at the last move, 200, 80.
    EXPECT_EQ(double(field.GetBounds().x), 240);
    EXPECT_EQ(double(field.GetBounds().y), 90);
    EXPECT_EQ(Manager().GetUndoCount(), steps + 1);
    EXPECT_TRUE(Layout()->IsDirty());
    ASSERT_FALSE(Manager().Undo().IsError());
    EXPECT_EQ(ObjectCount(), objects);
}

TEST_F(LayoutToolDrags, AFieldHeldNearAnotherObjectSnapsToItsEdgeAsAMovedFieldDoes) {
    // Snapping to the grid off and to other objects on: a field let go 3
    // points left of and below a rectangle's top left corner lines up with
    // it; with Alt held, it stays where it was let go.
    Window()->SetGridFlag(LayoutSnapper::kGridSnapFlag, false);
    Window()->SetGuideFlag(LayoutSnapper::kDynamicGuidesFlag, true);
    ASSERT_NE(Layout()->AddObject(LayoutObject::kRectangleObject, {300, 70, 60, 45}), nullptr);
    if (DocViewController* controller = Window()->GetDocViewController()) controller->SetNeedsUpdate(1);
    Window()->UpdateViewsNow(false);
    struct Case {
        const char* what;
        bool alt;
        double x, y;
    };
    // Both rounds let go at 297, 73. Snapping moves that by 3 each way to 300, 70. The first
    // round's field stays in the layout, so in the second round Alt has to hold off its corner as
    // well as the rectangle's.
    for (const Case& c : {Case{"snapped", false, 300, 70}, Case{"Alt held", true, 297, 73}}) {
        const size_t objects = ObjectCount();
        Answer("answer 1 item 100 1 item 102 0");
        Move({150, 90});
        Release({297, 73});
        // Alt is set in the simulated key state, since the posted mouse messages do not carry it.
        Testing::KeyState::SetDown(VK_MENU, c.alt);
        const bool made = Controller().TrackNewField(Screen({40, 30}));
        // Alt is let up before the first assertion, so a failure that leaves the test cannot leave
        // the key down for later ones.
        Testing::KeyState::SetDown(VK_MENU, false);
        ASSERT_TRUE(made) << c.what;
        ASSERT_EQ(ObjectCount(), objects + 1) << c.what;
        const LayoutObject& field = *Layout()->GetObjectStore().GetAt(ObjectCount() - 1);
        EXPECT_EQ(double(field.GetBounds().x), c.x) << c.what;
        EXPECT_EQ(double(field.GetBounds().y), c.y) << c.what;
        EXPECT_TRUE(Controller().GetSelectionViewManager()->GetGuideMarks().empty()) << "the marks go with the drag";
    }
}

TEST_F(LayoutToolDrags, AFieldWhoseSpecifyFieldIsCancelledGoesWithItsStep) {
    const size_t objects = ObjectCount(), steps = Manager().GetUndoCount();
    const bool dirty = Layout()->IsDirty();
    Answer("answer 2");
    // The release point is one where a field can be made, so the cancelled dialog alone is what
    // undoes it.
    Release({240, 90});
    EXPECT_FALSE(Controller().TrackNewField(Screen({40, 30})));
    EXPECT_EQ(ObjectCount(), objects);
    EXPECT_EQ(Manager().GetUndoCount(), steps);
    EXPECT_EQ(Layout()->IsDirty(), dirty) << "nothing to save";
}

TEST_F(LayoutToolDrags, ADragEndedOffTheLayoutOrWithoutAReleaseMakesNothingAndLeavesNoStep) {
    struct Ending {
        const char* what;
        // A plain function pointer, which a lambda converts to only if it captures nothing; that
        // is why the fixture is passed in as an argument.
        void (*post)(const LayoutToolDrags&);
    };
    const Ending endings[] = {
        {"let go below the layout's end", [](const LayoutToolDrags& t) { t.Release({100, 2000}); }},
        {"let go left of the layout", [](const LayoutToolDrags& t) { t.Release({-300, 50}); }},
        {"the button went up unseen", [](const LayoutToolDrags& t) { t.Move({100, 50}, 0); }},
        {"the window is closed", [](const LayoutToolDrags& t) { ::PostMessageW(t.Host(), WM_CLOSE, 0, 0); }},
    };
    for (const Ending& ending : endings) {
        const size_t objects = ObjectCount(), steps = Manager().GetUndoCount(), parts = Layout()->GetPartList().GetCount();
        const bool dirty = Layout()->IsDirty();
        // The pointer is first brought over the layout, so it is the ending, not a drag that never
        // arrived, that leaves nothing behind.
        Move({100, 50});
        ending.post(*this);
        EXPECT_FALSE(Controller().TrackNewField(Screen({40, 30}))) << ending.what;
        // Emptied between the two drags, or a message left by the field's drag, such as the close,
        // could end the part's drag before its own messages are read.
        Drain();
        Move({100, 100});
        ending.post(*this);
        EXPECT_FALSE(Controller().TrackNewPart(Screen({40, 30}))) << ending.what;
        Drain();
        EXPECT_EQ(ObjectCount(), objects) << ending.what;
        EXPECT_EQ(Layout()->GetPartList().GetCount(), parts) << ending.what;
        EXPECT_EQ(Manager().GetUndoCount(), steps) << ending.what;
        EXPECT_EQ(Layout()->IsDirty(), dirty) << ending.what;
        // A drag that ends without a release must still give up the mouse capture.
        EXPECT_NE(::GetCapture(), Host()) << ending.what;
    }
}

TEST_F(LayoutToolDrags, APartLetGoInTheBodyTakesItsTopAndOneAtABoundaryIsRefused) {
    const size_t steps = Manager().GetUndoCount();
    const bool dirty = Layout()->IsDirty();
    // Part Setup cancelled: nothing added, no step, nothing to save.
    Answer("answer 2");
    // 200 lies 20 below the footer's end at 180, a place the table accepts, so the drag gets as
    // far as Part Setup.
    Release({100, 200});
    EXPECT_FALSE(Controller().TrackNewPart(Screen({40, 30})));
    EXPECT_EQ(Layout()->GetPartList().GetCount(), 3u);
    EXPECT_EQ(Manager().GetUndoCount(), steps);
    EXPECT_EQ(Layout()->IsDirty(), dirty);
    // Within a point of the body's bottom: refused with its alert, nothing added.
    Answer("answer 1");
    // 120 is the body's bottom and the footer's top, as the body runs from 60 to 120.
    Release({100, 120});
    EXPECT_FALSE(Controller().TrackNewPart(Screen({40, 30})));
    EXPECT_EQ(Layout()->GetPartList().GetCount(), 3u);
    EXPECT_EQ(Manager().GetUndoCount(), steps);
    // In the body at 100: a leading grand summary 40 high, the body 20 below it.
    Answer("answer 1 item 103 1");
    Move({100, 90});
    Release({100, 100});
    ASSERT_TRUE(Controller().TrackNewPart(Screen({40, 30})));
    const LayoutPartList& parts = Layout()->GetPartList();
    // Stops the test here if the part is missing, since the lines below index up to part 2.
    ASSERT_EQ(parts.GetCount(), 4u);
    EXPECT_EQ(parts.GetPart(1)->GetType(), P::kLeadingGrandSummaryPart);
    // Let go at 100 in a body starting at 60, the new part takes 100 - 60 = 40, and the body keeps
    // 120 - 100 = 20.
    EXPECT_EQ(double(parts.GetPart(1)->GetHeight()), 40);
    EXPECT_EQ(double(parts.GetPart(2)->GetTop()), 100);
    EXPECT_EQ(double(parts.GetPart(2)->GetHeight()), 20);
    EXPECT_EQ(double(parts.GetTotalHeight()), 180) << "nothing below moved";
    // Counted from before the two failed tries, so this also shows that neither of them left a
    // step.
    EXPECT_EQ(Manager().GetUndoCount(), steps + 1);
}
