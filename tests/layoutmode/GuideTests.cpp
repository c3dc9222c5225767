// Guides in layout mode, used as the user uses them: their lines pressed,
// dragged and released through the view system, their menu answered; the
// marks a drag shows; the device outlines of the preference.
#include "LayoutModeFixture.h"

#include "app/Preferences.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/commands/LayoutContextMenu.h"
#include "layoutmode/views/DeviceGuides.h"
#include "layoutmode/views/DynamicGuideLayer.h"
#include "layoutmode/views/GuideViewManager.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/LayoutObject.h"
#include "platkit/XRegistry.h"
#include "viewkit/EventSystem.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/ViewEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutGuide;

class Guides : public LayoutModeFixture {
protected:
    void SetUp() override {
        LayoutModeFixture::SetUp();
        Window()->SetGuideFlag(GuideViewManager::kGuidesShownFlag, true);
    }
    LayoutView& LayoutViewOf() const {
        return *Window()->GetDocViewController()->GetLayoutViewController()->GetLayoutView();
    }
    GuideViewManager& Manager() const {
        return Window()->GetDocViewController()->GetSelectionViewManager()->GetGuideViewManager();
    }
    Quarn::GuideList& LayoutGuides() const { return Layout()->GetGuides(); }
    Quarn::GuideList& GlobalGuides() const { return Window()->GetGlobalGuides(); }
    void Rebuild() const {
        Window()->GetDocViewController()->SetNeedsUpdate(1);
        Window()->GetDocViewController()->UpdateIfNeeded();
        ShowWindow();
    }
    static std::vector<GuideView*> Views(const std::vector<ViewID>& ids) {
        std::vector<GuideView*> views;
        for (ViewID id : ids)
            if (auto* view = dynamic_cast<GuideView*>(IView::ViewByIDIfExists(id))) views.push_back(view);
        return views;
    }
    GuideView* LayoutGuideView(size_t index) const {
        const std::vector<GuideView*> views = Views(Manager().GetLayoutGuideViews());
        return index < views.size() ? views[index] : nullptr;
    }
    IView* Root() const { return LayoutViewOf().GetParent(); }
    CoordPoint InRoot(CoordPoint at) const { return LayoutViewOf().ConvertPointToView(at, Root()); }
    void Press(CoordPoint at, int button = ViewEvent::kLeftButton) const {
        EventSystem::SystemEventRelativeToView_MouseDown(Root(), InRoot(at), button, 0, 1, false, 0);
    }
    void Move(CoordPoint at) const {
        EventSystem::SystemEventRelativeToView_MouseMove(Root(), InRoot(at), 0, false, 0);
    }
    void Release(CoordPoint at, int button = ViewEvent::kLeftButton) const {
        EventSystem::SystemEventRelativeToView_MouseUp(Root(), InRoot(at), button, 0, 1, 0);
    }
    static void Answer(const char* line) {
        Testing::RunScript script;
        std::string error;
        ASSERT_TRUE(Testing::ScriptedUser::ParseRunScript(line, "guides.txt", script, error)) << error;
        for (const Testing::Answer& answer : script.answers)
            Testing::ScriptedUser::Queue(answer);
    }
    static std::u16string MenuShownSince(size_t from) {
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        for (size_t i = transcript.size(); i > from; --i)
            if (transcript[i - 1].shown.kind == Testing::ShownKind::kPopupMenu)
                return transcript[i - 1].shown.text;
        return {};
    }
};

// A horizontal guide at 200 points, across the layout, dragged along paths
// of the pointer's y.
TEST_F(Guides, DraggedGuidesMoveToWholeUnitsOrGoWhenLetGoOutside) {
    struct Case {
        const char* what;
        std::vector<double> path;
        std::vector<LayoutGuide> after;
        size_t steps;
        bool hiddenOnTheWay;
    };
    const Case cases[] = {
        {"dragged down", {210, 230, 250}, {{false, 250, false}}, 1, false},
        {"let go between units: a whole unit", {230, 250.4}, {{false, 250, false}}, 1, false},
        {"dragged out above the layout: gone while out, deleted there", {150, 60, -40}, {}, 1, true},
        {"out and back in before the release: it stays", {-40, 120}, {{false, 120, false}}, 1, true},
        {"back where it was pressed: not rewritten, no step", {260, 200}, {{false, 200, false}}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutGuides().RemoveAll();
        LayoutGuides().Add({false, 200, false});
        Rebuild();
        GuideView* view = LayoutGuideView(0);
        ASSERT_NE(view, nullptr);
        const size_t steps = Window()->GetLayoutUndoManager().GetUndoCount();
        Press({300, 200});
        bool hidden = false;
        for (double y : c.path) {
            Move({300, y});
            hidden = hidden || !view->IsVisible();
        }
        Release({300, c.path.back()});
        EXPECT_EQ(LayoutGuides().GetGuides(), c.after);
        EXPECT_EQ(Window()->GetLayoutUndoManager().GetUndoCount() - steps, c.steps);
        EXPECT_EQ(hidden, c.hiddenOnTheWay);
        if (c.steps) {
            EXPECT_EQ(Window()->GetLayoutUndoManager().GetUndoKind(), Quarn::kUndoGuides);
        }
    }
    // Undo brings the deleted guide back; the lines follow the lists.
    LayoutGuides().RemoveAll();
    LayoutGuides().Add({false, 200, false});
    Rebuild();
    Press({300, 200});
    Move({300, -40});
    Release({300, -40});
    ASSERT_TRUE(LayoutGuides().IsEmpty());
    ASSERT_FALSE(Window()->GetLayoutUndoManager().Undo().IsError());
    Rebuild();
    EXPECT_EQ(LayoutGuides().GetGuides(), (std::vector<LayoutGuide>{{false, 200, false}}));
    EXPECT_EQ(Views(Manager().GetLayoutGuideViews()).size(), 1u);
}

// A locked guide is grey in either list; a left click on it reaches the
// object below, a right click still opens the guide's menu, and its menu
// unlocks it: blue or pink again by its list.
TEST_F(Guides, LockedGuidesAreGreyLetClicksThroughAndKeepTheirMenu) {
    Quarn::LayoutObject& object = FirstObject();
    const CoordRect bounds = object.GetBounds();
    const double middle = double(bounds.y) + double(bounds.height) / 2;
    const CoordPoint onObject{double(bounds.x) + 5, middle};
    LayoutGuides().Add({false, middle, true});
    GlobalGuides().Add({true, 500, true});
    Rebuild();
    for (GuideView* view : Views(Manager().GetLayoutGuideViews()))
        EXPECT_EQ(view->GetColor(), GuideView::kLockedGuideColor);
    for (GuideView* view : Views(Manager().GetGlobalGuideViews()))
        EXPECT_EQ(view->GetColor(), GuideView::kLockedGuideColor);

    object.Select(false);
    Press(onObject);
    Release(onObject);
    EXPECT_TRUE(object.IsSelected()) << "the click went through the locked guide";
    EXPECT_EQ(LayoutGuides().GetGuides(), (std::vector<LayoutGuide>{{false, middle, true}}));

    // The click selected the object: the menu opens off its knobs, on the guide.
    const CoordPoint onGuide{double(bounds.Right()) + 20, middle};
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    Answer("choose Lock");
    Press(onGuide, ViewEvent::kRightButton);
    Release(onGuide, ViewEvent::kRightButton);
    const std::u16string menu = MenuShownSince(shown);
    EXPECT_NE(menu.find(u"Lock"), std::u16string::npos) << std::string(menu.begin(), menu.end());
    EXPECT_EQ(LayoutGuides().GetGuides(), (std::vector<LayoutGuide>{{false, middle, false}}));
    EXPECT_EQ(Window()->GetLayoutUndoManager().GetUndoKind(), Quarn::kUndoUnlock);
    Rebuild();
    EXPECT_EQ(LayoutGuideView(0)->GetColor(), GuideView::kLayoutGuideColor);
}

// Made global, a guide moves to the window's list, pink; the window's lines
// lie above the layout's, also after lines are added.
TEST_F(Guides, GlobalGuidesArePinkAndAboveTheLayoutsGuides) {
    LayoutGuides().Add({false, 100, false});
    LayoutGuides().Add({true, 450, false});
    Rebuild();
    Answer("choose Global");
    Press({300, 100}, ViewEvent::kRightButton);
    Release({300, 100}, ViewEvent::kRightButton);
    EXPECT_EQ(LayoutGuides().GetGuides(), (std::vector<LayoutGuide>{{true, 450, false}}));
    EXPECT_EQ(GlobalGuides().GetGuides(), (std::vector<LayoutGuide>{{false, 100, false}}));
    // A new guide from the vertical ruler joins the layout's, below the window's.
    Manager().DragNewGuide(true, LayoutViewOf().ConvertPointToView({200.4, 50}, nullptr));
    Manager().EndNewGuideDrag(true, LayoutViewOf().ConvertPointToView({200.4, 50}, nullptr));
    EXPECT_EQ(LayoutGuides().GetGuides(), (std::vector<LayoutGuide>{{true, 450, false}, {true, 200, false}}));
    const std::vector<GuideView*> global = Views(Manager().GetGlobalGuideViews());
    ASSERT_EQ(global.size(), 1u);
    EXPECT_EQ(global.front()->GetColor(), GuideView::kGlobalGuideColor);
    const auto& children = Manager().GetHost()->GetChildren();
    const auto at = [&](IView* view) {
        return std::find(children.begin(), children.end(), view) - children.begin();
    };
    for (GuideView* view : Views(Manager().GetLayoutGuideViews())) {
        EXPECT_EQ(view->GetColor(), GuideView::kLayoutGuideColor);
        EXPECT_LT(at(view), at(global.front()));
    }
}

// A guide dragged out of a ruler and let go outside the layout's visible
// area makes none, and no undo step.
TEST_F(Guides, ANewGuideLetGoOutsideTheLayoutIsNone) {
    const size_t steps = Window()->GetLayoutUndoManager().GetUndoCount();
    Manager().DragNewGuide(false, LayoutViewOf().ConvertPointToView({100, 80}, nullptr));
    ASSERT_NE(Manager().GetNewGuideView(), nullptr);
    Manager().DragNewGuide(false, LayoutViewOf().ConvertPointToView({100, -30}, nullptr));
    EXPECT_FALSE(Manager().GetNewGuideView()->IsVisible());
    Manager().EndNewGuideDrag(false, LayoutViewOf().ConvertPointToView({100, -30}, nullptr));
    EXPECT_TRUE(LayoutGuides().IsEmpty());
    EXPECT_EQ(Manager().GetNewGuideView(), nullptr);
    EXPECT_TRUE(Views(Manager().GetLayoutGuideViews()).empty());
    EXPECT_EQ(Window()->GetLayoutUndoManager().GetUndoCount(), steps);
}

// The menu acts on the guide pressed; once that guide is gone from where it
// was (an undo, another edit), a command reaches no other guide.
TEST_F(Guides, ACommandForAGuideNoLongerThereDoesNothing) {
    LayoutGuides().Add({false, 100, false});
    LayoutGuides().Add({false, 300, false});
    Rebuild();
    Answer("choose Lock");
    Press({300, 100}, ViewEvent::kRightButton);
    Release({300, 100}, ViewEvent::kRightButton);
    ASSERT_EQ(LayoutGuides().GetGuides(),
              (std::vector<LayoutGuide>{{false, 100, true}, {false, 300, false}}));
    // The guide pressed goes; the other now has its index.
    LayoutGuides().Remove(0);
    const size_t steps = Window()->GetLayoutUndoManager().GetUndoCount();
    for (uint32_t command : {kGuideLockCommand, kGuideGlobalCommand, kGuideDeleteCommand})
        Manager().DoGuideCommand(command);
    EXPECT_EQ(LayoutGuides().GetGuides(), (std::vector<LayoutGuide>{{false, 300, false}}));
    EXPECT_TRUE(GlobalGuides().IsEmpty());
    EXPECT_EQ(Window()->GetLayoutUndoManager().GetUndoCount(), steps);
}

// Snapping to guides pulls a moved edge within reach onto a guide of either list.
TEST_F(Guides, ObjectsSnapToGuides) {
    LayoutGuides().Add({true, 100, false});
    GlobalGuides().Add({false, 400, false});
    const LayoutSnapper& snapper = Window()->GetDocViewController()->GetSelectionViewManager()->GetSnapper();
    struct Case {
        const char* what;
        CoordRect rect;
        CoordPoint move;
        CoordPoint snapped;
    };
    const Case cases[] = {
        {"a left edge 3 before the layout's vertical guide", {97, 20, 40, 20}, {1, 0}, {3, 0}},
        {"a bottom edge 2 above the window's horizontal guide", {300, 358, 40, 40}, {0, 1}, {0, 2}},
        {"nothing within reach: the move as it was", {150, 150, 40, 20}, {1, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoordPoint out = c.move;
        (void)snapper.SnapToGuidesAndParts(*Window(), 0x3F, c.rect, c.move, false, out);
        EXPECT_EQ(out, c.snapped);
    }
}

// The stored preference as the layout bar's menu sets it: the outlines come
// only with the switch on, nested at the layout's corner; the custom size
// only when both its sides are positive.
TEST_F(Guides, DeviceOutlinesFollowThePreference) {
    constexpr uint32_t kShown = kDeviceGuidesShownBit, k640 = 1u << 30, k1024 = 1u << 29, kCustom = 1;
    struct Case {
        const char* what;
        DeviceGuidePrefs stored;
        std::vector<CoordRect> rects;
        bool customOffered;
    };
    const Case cases[] = {
        {"sizes checked, switch off: none", {k640 | k1024 | kCustom, 300, 200}, {}, true},
        {"two sizes: nested at (0, 0)",
         {kShown | k640 | k1024, -1, -1},
         {{0, 0, 640, 480}, {0, 0, 1024, 768}},
         false},
        {"custom size with a side of 0: none", {kShown | kCustom, 300, 0}, {}, false},
        {"custom size", {kShown | kCustom, 300, 200}, {{0, 0, 300, 200}}, true},
        {"custom size beyond any layout: the largest",
         {kShown | kCustom, 40000, 200},
         {{0, 0, 32000, 200}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored as another program might have: beyond the limits the menu keeps to.
        XRegistry& registry = XGetAppRegistry();
        ASSERT_TRUE(registry.Write(u"Settings", u"Device Guide Kind", int32_t(c.stored.mask)));
        ASSERT_TRUE(registry.Write(u"Settings", u"Device Guide Width", c.stored.customWidth));
        ASSERT_TRUE(registry.Write(u"Settings", u"Device Guide Height", c.stored.customHeight));
        EXPECT_EQ(DeviceGuideRects(ReadDeviceGuidePrefs()), c.rects);
        EXPECT_EQ(HasCustomDeviceGuideSize(), c.customOffered);
    }
    // Chosen from the menu, a size turns the outlines on and is drawn at the next build.
    ASSERT_TRUE(WriteDeviceGuidePrefs({}));
    ASSERT_TRUE(ToggleDeviceGuide(51393));
    EXPECT_TRUE(AreDeviceGuidesShown());
    EXPECT_TRUE(IsDeviceGuideChecked(51393));
    EXPECT_FALSE(IsDeviceGuideChecked(51392));
    Rebuild();
    std::vector<CoordRect> drawn;
    for (IView* child : Root()->GetChildren())
        if (dynamic_cast<DeviceGuideHost*>(child))
            for (IView* outline : child->GetChildren())
                drawn.push_back(outline->GetFrame());
    EXPECT_EQ(drawn, (std::vector<CoordRect>{{0, 0, 1024, 768}}));
}

// The marks of a drag, from targets as a drag collects them.
class GuideMarks : public ::testing::Test {
protected:
    GridView grid;
    LayoutSnapper snapper{grid};
    static size_t Count(const std::vector<GuideMark>& marks, int32_t kind) {
        return size_t(
            std::count_if(marks.begin(), marks.end(), [&](const GuideMark& m) { return m.kind == kind; }));
    }
};

TEST_F(GuideMarks, EqualGapsGiveTwoSpacingMarksBelowTheLowestBottom) {
    // A, the moved rectangle and C in a row, 50 apart; C the tallest.
    snapper.CollectDynamicGuideTargets({{0, 0, 50, 20}, {200, 0, 50, 30}}, {0x3F, 0x3F}, {});
    std::vector<GuideMark> marks;
    snapper.CollectGuideMarks(marks, 0x3F, false, {100, 5, 50, 20});
    ASSERT_EQ(Count(marks, 4), 2u);
    std::vector<GuideMark> spacing;
    std::copy_if(marks.begin(), marks.end(), std::back_inserter(spacing),
                 [](const GuideMark& m) { return m.kind == 4; });
    EXPECT_EQ(spacing[0].p1, (CoordPoint{50, 40}));
    EXPECT_EQ(spacing[0].p2, (CoordPoint{100, 40}));
    EXPECT_EQ(spacing[1].p1, (CoordPoint{150, 40}));
    EXPECT_EQ(spacing[1].p2, (CoordPoint{200, 40}));
    EXPECT_EQ(spacing[1].p4, (CoordPoint{200, 30}));
    // Gaps of 50 and 51: no spacing marks.
    marks.clear();
    snapper.CollectGuideMarks(marks, 0x3F, false, {100, 5, 49, 20});
    EXPECT_EQ(Count(marks, 4), 0u);
}

TEST_F(GuideMarks, ABaselineHidesTheHorizontalCentreAndEdgeLines) {
    // A target whose top, middle and baseline the moved text shares.
    snapper.CollectDynamicGuideTargets({{300, 10, 80, 20}}, {0x3F}, {}, {Quarn::Coord{25}});
    std::vector<GuideMark> marks;
    snapper.CollectGuideMarks(marks, 0x7F, false, {100, 10, 80, 20}, Quarn::Coord{25});
    ASSERT_EQ(Count(marks, 0), 1u);
    const auto line =
        std::find_if(marks.begin(), marks.end(), [](const GuideMark& m) { return m.kind == 0; });
    EXPECT_EQ(line->p1, (CoordPoint{90, 25}));
    EXPECT_EQ(line->p2, (CoordPoint{390, 25}));
    // Without the baseline the top, middle and bottom lines show.
    marks.clear();
    snapper.CollectGuideMarks(marks, 0x3F, false, {100, 10, 80, 20});
    EXPECT_GE(Count(marks, 0), 1u);
    for (const GuideMark& mark : marks)
        if (mark.kind == 0) {
            EXPECT_NE(double(mark.p1.y), 25);
        }
}

TEST_F(GuideMarks, AResizeToTwoObjectsWidthGivesThreeWidthMarksAndNoEdgeLines) {
    snapper.CollectDynamicGuideTargets({{0, 0, 60, 20}, {0, 100, 60, 20}, {200, 0, 90, 20}},
                                       {0x3F, 0x3F, 0x3F}, {});
    std::vector<GuideMark> marks;
    // The right edge dragged: 60 wide, its left edge on the others' left edges.
    snapper.CollectGuideMarks(marks, LayoutSnapper::kRightEdge, true, {0, 200, 60, 20});
    EXPECT_EQ(Count(marks, 2), 3u);
    EXPECT_EQ(Count(marks, 1), 0u) << "the width marks stand in for the edge lines";
    const auto own = std::find_if(marks.begin(), marks.end(),
                                  [](const GuideMark& m) { return m.kind == 2 && double(m.p1.y) == 230; });
    ASSERT_NE(own, marks.end());
    EXPECT_EQ(own->p2, (CoordPoint{60, 230}));
}

TEST_F(GuideMarks, ShortSizeAndSpacingMarksHaveNoArrowheads) {
    struct Case {
        int32_t kind;
        double length;
        size_t lines;
    };
    // Two bars or extension lines and the line; arrowheads add four.
    const Case cases[] = {{2, 14, 3}, {2, 15, 7}, {4, 14, 3}, {4, 15, 7}, {3, 14, 3}, {5, 15, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.length);
        GuideMark mark;
        mark.kind = c.kind;
        const bool across = c.kind == 2 || c.kind == 4;
        mark.p1 = {100, 100};
        mark.p2 = across ? CoordPoint{100 + c.length, 100} : CoordPoint{100, 100 + c.length};
        mark.p3 = {90, 90};
        mark.p4 = {90, 90};
        RecordingGraphics graphics;
        DynamicGuideLayer::DrawMark(graphics, mark, 1);
        const auto& calls = graphics.GetCalls();
        EXPECT_EQ(size_t(std::count_if(calls.begin(), calls.end(),
                                       [](const RecordingGraphics::Call& call) {
                                           return call.op == RecordingGraphics::Op::Line;
                                       })),
                  c.lines);
    }
}
