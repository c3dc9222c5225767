// The gradient knobs of layout mode over the selected object's gradient fill,
// and the selection's picture as a Windows metafile for other programs, read
// back with libwmf.
#include "LayoutModeFixture.h"

#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionLayer.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "main/WindowsMetafileReader.h"
#include "ovengine/LayoutObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

const OVStyle::Gradient kDown =
    OVStyle::Gradient::Linear(180, {{{0.95f, 0.76f, 0.31f, 1}, 0}, {{0.78f, 0.33f, 0.24f, 1}, 1}});

const OVStyle::Gradient* OwnGradient(const LayoutObject& object) {
    const OVStyle::Value* value = object.GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundImage);
    const auto* layers = value ? std::get_if<std::vector<OVStyle::Image>>(value) : nullptr;
    return layers && !layers->empty() && layers->front().type == OVStyle::kGradientImage ? &layers->front().gradient
                                                                                          : nullptr;
}

CoordPoint Centre(const CoordRect& r) {
    return {double(r.x) + double(r.width) / 2, double(r.y) + double(r.height) / 2};
}

} // namespace

class GradientKnobs : public LayoutModeFixture {
protected:
    void SetUp() override {
        LayoutModeFixture::SetUp();
        for (const auto& object : Layout()->GetObjectStore())
            object->Select(false);
    }
    SelectionViewManager& Selection() const { return *Window()->GetSelectionViewManager(); }
    LayoutView* View() const {
        return Window()->GetDocViewController()->GetLayoutViewController()->GetLayoutView();
    }
    /// The layout's views built again, its selected objects the selection.
    void Rebuild() const {
        Window()->GetDocViewController()->SetNeedsUpdate(1);
        Window()->GetDocViewController()->UpdateIfNeeded();
        ShowWindow();
    }
    LayoutObject& Add(int32_t type, CoordRect bounds, bool selected) {
        LayoutObject& object = *Layout()->AddObject(type, bounds);
        object.Select(selected);
        return object;
    }
    LayoutObject& AddFilled(CoordRect bounds, bool selected) {
        LayoutObject& object = Add(LayoutObject::kRectangleObject, bounds, selected);
        object.EditOwnStyle().Set(OVStyle::kBackgroundImage,
                                  std::vector<OVStyle::Image>{{OVStyle::kGradientImage, kDown, 0}});
        return object;
    }
    CoordRect Knob(bool start) const { return Selection().GetGradientKnobRect(start); }
};

// A group stands for its one object: its gradient shows knobs; a group of
// two has no one fill and shows none, nor does an object without a gradient.
TEST_F(GradientKnobs, AGroupOfOneRectangleShowsItsKnobsAGroupOfTwoNone) {
    LayoutObject& one = Add(LayoutObject::kGroupObject, {440, 90, 160, 110}, true);
    AddFilled({440, 90, 160, 110}, false).SetParentKey(one.GetKey());
    Rebuild();
    ASSERT_EQ(Selection().GetSelectedViews().size(), 1u);
    // Knobs on the middles of the top and bottom edges, of the resize knobs' size.
    EXPECT_EQ(Centre(Knob(true)), (CoordPoint{520, 90}));
    EXPECT_EQ(Centre(Knob(false)), (CoordPoint{520, 200}));
    EXPECT_EQ(Knob(true).width, SelectionViewManager::kKnobSize);
    GradientAngleKnobView* shown = Selection().GetSelectionLayer().GetGradientKnob(true);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetParent(), &Selection().GetSelectionLayer());

    one.Select(false);
    LayoutObject& two = Add(LayoutObject::kGroupObject, {440, 90, 160, 110}, true);
    AddFilled({440, 90, 80, 110}, false).SetParentKey(two.GetKey());
    AddFilled({520, 90, 80, 110}, false).SetParentKey(two.GetKey());
    Rebuild();
    EXPECT_TRUE(Knob(true).IsEmpty());
    EXPECT_TRUE(Knob(false).IsEmpty());
    EXPECT_EQ(shown->GetParent(), nullptr) << "the knob is taken away";

    two.Select(false);
    Add(LayoutObject::kRectangleObject, {440, 90, 160, 110}, true);
    Rebuild();
    EXPECT_TRUE(Knob(true).IsEmpty()) << "no gradient, no knobs";
}

// A knob dragged to the fill box's bottom-right corner sets the end to
// (100 %, 100 %), as one undo step; a press let go unmoved leaves no step.
TEST_F(GradientKnobs, AKnobDraggedToTheCornerSetsTheEndAsOneUndoStep) {
    LayoutObject& filled = AddFilled({440, 90, 160, 110}, true);
    const auto key = filled.GetKey();
    Rebuild();
    GradientAngleKnobView* end = Selection().GetSelectionLayer().GetGradientKnob(false);
    ASSERT_NE(end, nullptr);
    ASSERT_FALSE(Knob(false).IsEmpty());
    const size_t steps = Manager().GetUndoCount();

    Selection().OnGradientKnobPress(*end);
    Selection().OnGradientKnobRelease(*end);
    EXPECT_EQ(Manager().GetUndoCount(), steps) << "a press alone changes nothing";

    Selection().OnGradientKnobPress(*end);
    for (int step = 0; step < 4; ++step) Selection().OnGradientKnobDrag(*end, {20, 0});
    Selection().OnGradientKnobRelease(*end);
    const LayoutObject* object = Layout()->GetObjectStore().Get(key);
    ASSERT_NE(object, nullptr);
    const OVStyle::Gradient* gradient = OwnGradient(*object);
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->endX, OVStyle::Length::Percent(100));
    EXPECT_EQ(gradient->endY, OVStyle::Length::Percent(100));
    EXPECT_EQ(gradient->startX, kDown.startX) << "the start stays";
    EXPECT_EQ(gradient->stops, kDown.stops);
    EXPECT_EQ(Manager().GetUndoCount(), steps + 1) << "one step for the whole drag";
    EXPECT_EQ(Centre(Knob(false)), (CoordPoint{600, 200}));

    ASSERT_TRUE(ExecuteCommand(Window(), 57643, 0)); // Edit/Undo
    PlayUser();
    object = Layout()->GetObjectStore().Get(key);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(OwnGradient(*object), nullptr);
    EXPECT_EQ(OwnGradient(*object)->endX, kDown.endX);
    EXPECT_EQ(OwnGradient(*object)->endY, kDown.endY);
}

// A locked object's gradient stays where it is: the refusal is said once
// for the whole drag, and no undo step is left.
TEST_F(GradientKnobs, ALockedObjectsGradientStaysAndTheRefusalIsSaidOnce) {
    LayoutObject& filled = AddFilled({440, 90, 160, 110}, true);
    filled.SetFlag(LayoutObject::kLockedFlag, true);
    const auto key = filled.GetKey();
    Rebuild();
    ASSERT_EQ(Selection().GetSelectedViews().size(), 1u);
    GradientAngleKnobView* start = Selection().GetSelectionLayer().GetGradientKnob(true);
    ASSERT_NE(start, nullptr);
    const size_t steps = Manager().GetUndoCount();
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    Selection().OnGradientKnobPress(*start);
    for (int step = 0; step < 3; ++step) Selection().OnGradientKnobDrag(*start, {-20, 0});
    Selection().OnGradientKnobRelease(*start);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + 1) << "one alert for the drag";
    const LayoutObject* object = Layout()->GetObjectStore().Get(key);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(OwnGradient(*object), nullptr);
    EXPECT_EQ(*OwnGradient(*object), kDown);
    EXPECT_EQ(Manager().GetUndoCount(), steps);
}

// Where a knob's point lands in the gradient: a share of the fill box, in
// whole hundredths of a percent; no box, or no number, writes nothing.
TEST(GradientKnobPoint, APointOfTheFillBoxBecomesPercentagesOfIt) {
    const struct {
        const char* what;
        bool start;
        CoordPoint point;
        CoordRect fill;
        bool written;
        double x, y;
    } cases[] = {
        {"the bottom-right corner", false, {600, 200}, {440, 90, 160, 110}, true, 100, 100},
        {"the top-left corner", true, {440, 90}, {440, 90, 160, 110}, true, 0, 0},
        {"the middle", true, {520, 145}, {440, 90, 160, 110}, true, 50, 50},
        {"beyond the box", false, {760, 90}, {440, 90, 160, 110}, true, 200, 0},
        {"a third, to hundredths", true, {1, 0}, {0, 0, 3, 3}, true, 33.33, 0},
        {"an empty box", true, {10, 10}, {0, 0, 0, 40}, false, 0, 0},
        {"no number", true, {std::nan(""), 10}, {0, 0, 40, 40}, false, 0, 0},
    };
    for (const auto& c : cases) {
        OVStyle::Gradient gradient = kDown;
        EXPECT_EQ(SelectionViewManager::MoveGradientPoint(gradient, c.start, c.point, c.fill), c.written) << c.what;
        if (!c.written) {
            EXPECT_EQ(gradient, kDown) << c.what << ": unchanged";
            continue;
        }
        const OVStyle::Length& x = c.start ? gradient.startX : gradient.endX;
        const OVStyle::Length& y = c.start ? gradient.startY : gradient.endY;
        EXPECT_EQ(x.unit, OVStyle::kUnitPercent) << c.what;
        EXPECT_NEAR(x.value, c.x, 1e-9) << c.what;
        EXPECT_NEAR(y.value, c.y, 1e-9) << c.what;
        EXPECT_FALSE(x.IsAuto()) << c.what;
    }
    // The angle follows the points: top left to bottom right of a square runs at 135 degrees.
    OVStyle::Gradient diagonal = kDown;
    ASSERT_TRUE(SelectionViewManager::MoveGradientPoint(diagonal, true, {0, 0}, {0, 0, 10, 10}));
    ASSERT_TRUE(SelectionViewManager::MoveGradientPoint(diagonal, false, {10, 10}, {0, 0, 10, 10}));
    EXPECT_NEAR(diagonal.angle, 135, 1e-9);
}

// The selection's metafile holds the selected objects where they lie in
// its bounds, and nothing of the layout around them.
TEST_F(GradientKnobs, TheSelectionsMetafileShowsTheSelectedObjectsWhereTheyLie) {
    const auto filled = [this](CoordRect bounds, OVStyle::Color colour) {
        LayoutObject& object = Add(LayoutObject::kRectangleObject, bounds, true);
        object.EditOwnStyle().Set(OVStyle::kBackgroundColor, colour);
    };
    filled({450, 100, 60, 40}, {1, 0, 0, 1});
    filled({560, 200, 40, 30}, {0, 0, 1, 1});
    Rebuild();
    ASSERT_EQ(Selection().GetSelectedViews().size(), 2u);
    std::vector<uint8_t> wmf;
    ASSERT_TRUE(Selection().GetSelectionMetafile(wmf));
    // The bounds: (450, 100) to (600, 230).
    const IImage::Ptr picture = RenderWindowsMetafile(wmf, 150, 130);
    ASSERT_TRUE(picture);
    const auto rgb = [&](int x, int y) { return picture->GetPixel(x, y) & 0xFFFFFF; };
    const auto near = [](uint32_t pixel, uint32_t want) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((pixel >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 16) return false;
        return true;
    };
    EXPECT_TRUE(near(rgb(30, 20), 0xFF0000)) << std::hex << rgb(30, 20);
    EXPECT_TRUE(near(rgb(130, 115), 0x0000FF)) << std::hex << rgb(130, 115);
    // Between them the Contacts layout's own objects are not drawn.
    for (const CoordPoint p : {CoordPoint{130, 20}, CoordPoint{20, 115}, CoordPoint{80, 70}}) {
        const uint32_t pixel = rgb(int(p.x), int(p.y));
        EXPECT_FALSE(near(pixel, 0xFF0000) || near(pixel, 0x0000FF)) << p.x << "," << p.y;
        EXPECT_TRUE(near(pixel, 0xFFFFFF)) << p.x << "," << p.y << ": " << std::hex << pixel;
    }

    Selection().ClearSelection();
    Rebuild();
    EXPECT_FALSE(Selection().GetSelectionMetafile(wmf));
    EXPECT_TRUE(wmf.empty());
}
