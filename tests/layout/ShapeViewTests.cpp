// Lines, rectangles, rounded rectangles and ovals: a line strokes its own
// frame corner to corner and paints beyond it, the others are their boxes.
#include "ObjectViewFixture.h"

#include "dbcore/DBRowSet.h"
#include "layout/objects/ShapeLayoutObjectView.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/ScriptStep.h"
#include "viewkit/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::ShapeLayoutObject;

namespace {

/// A shape whose style gives its stroke the width a test asks (0: no style).
class StyledShapeView : public ShapeLayoutObjectView {
public:
    using ShapeLayoutObjectView::ShapeLayoutObjectView;
    // A null result stands for no style, and then a shadow is not reported either. Otherwise the
    // one box member is refilled and its address returned, so a later call overwrites what an
    // earlier caller was given. Only the top border is written here. hasShadow is set every time,
    // so emptying the optional takes effect too.
    const StyleImagedBox* GetStyleBox(const CoordRect& rect, Component, State) override {
        if (width <= 0) return nullptr;
        box.rect = rect;
        box.borders.top.width = width;
        box.borders.top.style = Quarn::OVStyle::kBorderSolid;
        box.hasShadow = shadow.has_value();
        if (shadow) box.shadow = *shadow;
        return &box;
    }
    // This and shadow are read on each style lookup, so a test can change them on a view that is
    // already shown.
    double width{0};
    std::optional<BoxShadow> shadow;
    StyleImagedBox box;
};

class ShapeViewTest : public ObjectViewFixture {
protected:
    LayoutObject& AddShape(int32_t type, const CoordRect& bounds) {
        return *window->GetLayout()->AddObject(type, bounds);
    }
    // The view is tied to its object by key. The width is set before InitWithBehavior, so a style
    // lookup during set-up already sees it. Release gives up the creating reference once root
    // holds the view; from then on root keeps it alive, and the pointer should not be used after
    // RemoveFromParent.
    StyledShapeView* Show(const LayoutObject& object, double width = 0) {
        auto* view = new StyledShapeView(*window, object.GetKey(), Quarn::KTSerialKey<9>(), 1);
        view->width = width;
        root->AddChild(view);
        view->Release();
        view->InitWithBehavior(nullptr, nullptr, &manager);
        view->SyncFrameWithObject();
        return view;
    }
    // Expected rectangles contain fractions of the square root of two, and sums made in another
    // order can differ in the last digits, so exact equality would be too strict.
    static bool Near(const CoordRect& a, const CoordRect& b) {
        return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6 && std::abs(a.width - b.width) < 1e-6 &&
               std::abs(a.height - b.height) < 1e-6;
    }
};

TEST_F(ShapeViewTest, ALinePaintsHalfItsWidthAcrossAThinFrameAndADiagonalWidthAllRound) {
    const double root2 = std::sqrt(2.0);
    struct Case {
        const char* name;
        CoordRect bounds;
        double width;
        CoordRect display;
    };
    // Display rectangles are in the view's own coordinates. For width 4, {0, -3, 100, 6} grown by
    // about 2.83 on each side gives {-2.83, -5.83, 105.66, 11.66}.
    const Case cases[] = {
        // 4 / 2 + 1 = 3 across, then 4 / sqrt(2) all round.
        {"horizontal, 4 wide", {10, 10, 100, 0}, 4,
         CoordRect{0, -3, 100, 6}.Outset(4 / root2, 4 / root2)},
        // A style without a width counts 1: 1 / 2 + 1 = 1 across.
        {"horizontal, width 0", {10, 10, 100, 0}, 0, CoordRect{0, -1, 100, 2}.Outset(1 / root2, 1 / root2)},
    };
    for (const Case& c : cases) {
        StyledShapeView* view = Show(AddShape(LayoutObject::kLineObject, c.bounds), c.width);
        // The second case passes 0, so GetStyleBox returns null and the line falls back to a width
        // of 1.
        EXPECT_EQ(view->GetLineWidth(), c.width > 0 ? int32_t(c.width) : 1) << c.name;
        EXPECT_TRUE(Near(view->GetDisplayRect(), c.display)) << c.name;
        // The invalidated area reaches 2 further, in the layout view.
        const CoordRect outset = c.display.Outset(2, 2);
        // The layout view's coordinates add the origin of the bounds: for width 4, x is -2.83 - 2
        // + 10 = 5.17 and y is -5.83 - 2 + 10 = 2.17.
        EXPECT_TRUE(Near(view->GetInvalidationRect(),
                         {outset.x + c.bounds.x, outset.y + c.bounds.y, outset.width, outset.height}))
            << c.name;
        // Takes the view off root so that the next case starts without it.
        view->RemoveFromParent();
    }
    // Has the flat bounds and stroke of the first line case, so the different result comes from
    // the object type alone.
    StyledShapeView* rectangle = Show(AddShape(LayoutObject::kRectangleObject, {10, 10, 100, 0}), 4);
    EXPECT_EQ(rectangle->GetDisplayRect(), (CoordRect{0, 0, 100, 0})) << "only a line paints beyond its frame";
}

TEST_F(ShapeViewTest, ALinesDisplayRectangleReachesTheOuterShadowOfItsStyle) {
    const double root2 = std::sqrt(2.0);
    // 2 wide over a flat frame: 2 / 2 + 1 = 2 across, then sqrt(2) all round.
    const CoordRect stroke = CoordRect{0, -2, 100, 4}.Outset(root2, root2);
    // A blur of 4 needs 6 of padding, the spread adds 1; then the offset.
    const CoordRect cast{stroke.x - 7 + 5, stroke.y - 7 - 3, stroke.width + 14, stroke.height + 14};
    // The shadow reaches 6 + 1 = 7 beyond the stroke on each side, hence 14 more in width and
    // height, and then moves by 5 and -3. The stroke starts at about {-1.41, -3.41}, the shadow at
    // {-3.41, -13.41}. Both offsets are smaller than 7, so the shadow covers the stroke and the
    // union equals cast.
    struct Case {
        const char* name;
        bool inset;
        CoordRect display;
    } const cases[] = {
        {"outer shadow", false, stroke.Union(cast)},
        {"inset shadow stays inside", true, stroke},
    };
    for (const Case& c : cases) {
        StyledShapeView* view = Show(AddShape(LayoutObject::kLineObject, {10, 10, 100, 0}), 2);
        // Set after Show has synced the frame, so the rectangles checked below have to follow the
        // style as it is when they are asked for.
        view->shadow = BoxShadow{igColor::kBlack, 5, -3, 4, 1, c.inset};
        EXPECT_TRUE(Near(view->GetDisplayRect(), c.display)) << c.name;
        const CoordRect outset = c.display.Outset(2, 2);
        EXPECT_TRUE(Near(view->GetInvalidationRect(), {outset.x + 10, outset.y + 10, outset.width, outset.height}))
            << c.name << ": redrawn as far";
        view->RemoveFromParent();
    }
}

TEST_F(ShapeViewTest, MirroringALineTurnsItsSlopeAndItIsDrawnRisingOrFalling) {
    LayoutObject& line = AddShape(LayoutObject::kLineObject, {0, 0, 100, 40});
    StyledShapeView* view = Show(line, 2);
    // Draws the view into a recorder and returns the end points of the first line recorded.
    // Without a line it returns two zero points, which match neither expectation below.
    const auto drawn = [&] {
        RecordingGraphics graphics;
        view->DrawView(graphics, view->GetBounds());
        const auto call = std::ranges::find(graphics.GetCalls(), RecordingGraphics::Op::Line,
                                            &RecordingGraphics::Call::op);
        return call == graphics.GetCalls().end() ? std::pair<CoordPoint, CoordPoint>{}
                                                 : std::pair{call->from, call->to};
    };
    EXPECT_FALSE(view->IsLineSlopePositive());
    EXPECT_EQ(drawn(), (std::pair<CoordPoint, CoordPoint>{{0, 0}, {100, 40}})) << "falls from the top left";

    // The bounds passed are the line's own, so its size stays and only the mirroring acts. y grows
    // downwards, so a rising line runs from {0, 40} to {100, 0}.
    view->ResizeObjectBy(line.GetBounds(), 1, 0, false, false);
    EXPECT_TRUE(line.HasFlag(ShapeLayoutObject::kLineMirroredAcross));
    EXPECT_TRUE(view->IsLineSlopePositive());
    EXPECT_EQ(drawn(), (std::pair<CoordPoint, CoordPoint>{{0, 40}, {100, 0}})) << "rises from the bottom left";

    // The second mirroring cancels the first in the slope, which is positive only while the line
    // is mirrored in just one direction.
    view->ResizeObjectBy(line.GetBounds(), 0, 1, false, false);
    EXPECT_FALSE(view->IsLineSlopePositive()) << "mirrored both ways it falls again";
    // Mirrors both ways in one call. The flags toggle rather than being set, so both end up clear
    // and the line falls as it did at the start.
    view->ResizeObjectBy(line.GetBounds(), 1, 1, false, false);
    EXPECT_FALSE(line.HasFlag(ShapeLayoutObject::kLineMirroredAcross)) << "mirrored across twice: bit restored";
    EXPECT_FALSE(line.HasFlag(ShapeLayoutObject::kLineMirroredDown));
    EXPECT_FALSE(view->IsLineSlopePositive());

    // A line's frame follows its bounds at once, never a cached copy.
    line.SetBounds({5, 5, 60, 10});
    EXPECT_EQ(view->GetCachedFrame(), (CoordRect{5, 5, 60, 10}));
}

TEST_F(ShapeViewTest, OnlyBoxedShapesBuildBlockViewsAndOnlyRectanglesCacheTheirPictures) {
    // The two columns are independent: an oval has a block view and yet offers no picture to
    // cache.
    struct Case {
        int32_t type;
        bool blocks, cached;
    } const cases[] = {
        {LayoutObject::kLineObject, false, false},
        {LayoutObject::kRectangleObject, true, true},
        {LayoutObject::kRoundedRectangleObject, true, true},
        {LayoutObject::kOvalObject, true, false},
    };
    for (const Case& c : cases) {
        StyledShapeView* view = Show(AddShape(c.type, {0, 0, 80, 30}), 1);
        // The answer depends on the block views, so it is asked before and after the build: a
        // rectangle goes from no delegate to having one.
        EXPECT_EQ(view->CreateImageCacheEntryDelegate() != nullptr, false) << c.type << ": no block views yet";
        view->BuildSubviewsIfNeeded();
        // The flag records that the build has run, not that it made something; a line sets it too
        // while its block view stays null.
        EXPECT_TRUE(view->HasViewFlag(LayoutObjectView::kBlockViewsBuiltFlag)) << c.type;
        EXPECT_EQ(view->GetSelfBlockView() != nullptr, c.blocks) << c.type;
        EXPECT_EQ(view->CreateImageCacheEntryDelegate() != nullptr, c.cached) << c.type;
        // The layout flag has to clear for a line as well, although it has no block view to lay
        // out.
        view->LayoutIfNeeded(true);
        EXPECT_FALSE(view->HasViewFlag(LayoutObjectView::kNeedsBlockLayoutFlag)) << c.type;
        view->RemoveFromParent();
    }
}

TEST_F(ShapeViewTest, AssistiveToolsHearAShapeByItsKindOrAsTheButtonItIsPartOf) {
    struct Case {
        int32_t type;
        const char* title;
    } const cases[] = {
        {LayoutObject::kLineObject, "Line"},
        {LayoutObject::kRectangleObject, "Rectangle"},
        {LayoutObject::kRoundedRectangleObject, "Rounded Rectangle"},
        {LayoutObject::kOvalObject, "Oval"},
    };
    // These shapes belong to no button group, so they are announced but neither take the keyboard
    // focus nor do anything when invoked.
    for (const Case& c : cases) {
        StyledShapeView* view = Show(AddShape(c.type, {0, 0, 80, 30}));
        EXPECT_EQ(view->Automation_GetViewType(), ShapeLayoutObjectView::kShapeViewType) << c.title;
        EXPECT_FALSE(view->Automation_IsIgnored()) << c.title;
        EXPECT_FALSE(view->Automation_CanReceiveKeyboardFocus()) << c.title;
        EXPECT_EQ(view->Automation_GetMeaningfulTitleForUserAsUTF8String(), c.title);
        EXPECT_EQ(view->Automation_GetAutomationDescriptionAsUTF8String(), c.title);
        EXPECT_EQ(view->Automation_GetAutomationIdentificationAsUTF8String(), "Shape: " + std::to_string(view->ID()));
        EXPECT_FALSE(view->Automation_Invoke()) << c.title;
        view->RemoveFromParent();
    }

    // Inside a group that acts as one button the shape is part of that button.
    LayoutObject& group = AddShape(LayoutObject::kGroupObject, {0, 0, 200, 100});
    // The oval is nested in inner and inner in group through parent keys. Only the outermost
    // carries the button flag, so the search for the owner has to climb two levels.
    group.SetFlag(LayoutObject::kButtonGroupFlag, true);
    LayoutObject& inner = AddShape(LayoutObject::kGroupObject, {0, 0, 100, 50});
    inner.SetParentKey(group.GetKey());
    LayoutObject& oval = AddShape(LayoutObject::kOvalObject, {0, 0, 40, 40});
    oval.SetParentKey(inner.GetKey());
    StyledShapeView* view = Show(oval);
    EXPECT_EQ(view->GetOwningGroupButton(), &group) << "the nearest button group, through a plain group";
    EXPECT_EQ(view->Automation_GetViewType(), ShapeLayoutObjectView::kButtonViewType);
    EXPECT_TRUE(view->Automation_CanReceiveKeyboardFocus());
    EXPECT_TRUE(view->Automation_CanClickToFocus());
    // The view reports itself as a focusable button and yet as ignored, with an empty title; only
    // the description still names the kind of shape.
    EXPECT_TRUE(view->Automation_IsIgnored());
    EXPECT_EQ(view->Automation_GetMeaningfulTitleForUserAsUTF8String(), "");
    EXPECT_EQ(view->Automation_GetAutomationDescriptionAsUTF8String(), "Oval");

    // Invoked, it performs its button; a locked one is left alone in browse
    // mode as well.
    Quarn::KTSerialKey<9> script;
    // An assertion rather than an expectation, because the steps below need the key that this
    // lookup fills in.
    ASSERT_TRUE(window->GetFileUser().GetScriptCatalog().GetKeyByName(u"New Prospect", script));
    Quarn::ScriptStep step(Quarn::ScriptStepID::kPerformScript);
    step.SetKey(script);
    // A cast to a reference throws if the object is no group, so the test cannot go on with a
    // button that has no step.
    dynamic_cast<Quarn::GroupLayoutObject&>(group).SetScriptStep(step);
    // The script's effect is observed through the row count: performing it once adds one row.
    const uint64_t before = window->GetRowSet()->GetRowCount();
    // The lock sits on the oval and not on the group that owns the step, and it still stops the
    // button. Clearing it and invoking again shows that nothing else held the step back.
    oval.SetFlag(LayoutObject::kLockedFlag, true);
    EXPECT_FALSE(view->Automation_Invoke());
    EXPECT_EQ(window->GetRowSet()->GetRowCount(), before);
    oval.SetFlag(LayoutObject::kLockedFlag, false);
    EXPECT_TRUE(view->Automation_Invoke());
    EXPECT_EQ(window->GetRowSet()->GetRowCount(), before + 1);
}

} // namespace
