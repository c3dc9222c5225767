#include "ObjectViewFixture.h"

#include "docwindow/OVDocWindow.h"
#include "layout/objects/GroupLayoutObjectView.h"
#include "layout/objects/LayoutObjectViewFactory.h"
#include "layout/objects/ProLayoutObjectRenderProxyManager.h"
#include "layout/objects/behaviors/DesignLayoutObjectBehavior.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/views/LayoutBadgeSet.h"
#include "layoutmode/views/LayoutObjectBadgeView.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVLayout.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::DataEntryView;
using Quarn::LayoutObject;

namespace {

class LayoutBadgeTest : public ObjectViewFixture {
protected:
    void SetUp() override {
        ObjectViewFixture::SetUp();
        if (HasFatalFailure()) return;
        root->SetFrame({0, 0, 400, 400}); // the anchors below are measured in it
    }
    Quarn::OVLayout& Layout() { return *window->GetLayout(); }
    LayoutObject& Add(int32_t type, const CoordRect& bounds) { return *Layout().AddObject(type, bounds); }
    LayoutObject& AddField(uint32_t fieldFlags, int32_t display, int16_t repetitions) {
        auto field = std::make_unique<Quarn::FieldLayoutObject>();
        field->SetFieldSpec(Layout().GetObjectStore().GetAt(0)->GetFieldSpec());
        field->SetBounds({20, 100, 120, 20});
        field->SetFieldFlags(fieldFlags);
        field->SetDisplayType(display);
        field->SetRepetitionsShown(repetitions);
        return Layout().GetObjectStore().Add(std::move(field));
    }
    /// The factory's view of the object, placed in `parent` (the layout view when none).
    LayoutObjectView* Show(const LayoutObject& object, IView* parent = nullptr) {
        LayoutObjectView* view = factory.CreateView(*window, *root, object, nullptr, 1, false, &manager);
        EXPECT_NE(view, nullptr);
        if (!view) return nullptr;
        (parent ? parent : root)->AddChild(view);
        view->Release();
        view->SyncFrameWithObject();
        return view;
    }
    static void WithConditionalFormat(LayoutObject& object) {
        object.SetConditionalFormats({Quarn::ConditionalFormat{}});
    }

    ProLayoutObjectViewFactory factory;
};

TEST_F(LayoutBadgeTest, LayoutModeGivesDesignBehavioursAndBadgeViewsToObjectsWithBadges) {
    window->SetFlag(LayoutBadgeSet::kShowTooltipBadgesFlag, true);
    LayoutObject& tooltip = Add(LayoutObject::kRectangleObject, {10, 10, 80, 30});
    tooltip.SetFlag(LayoutBadgeSet::kTooltipObjectFlag, true);
    LayoutObject& formatted = Add(LayoutObject::kTextObject, {10, 50, 80, 30});
    WithConditionalFormat(formatted);
    LayoutObject& plain = Add(LayoutObject::kRectangleObject, {10, 90, 80, 30});
    struct Case {
        const char* name;
        int32_t mode;
        LayoutObject* object;
        uint32_t badges;
    };
    const Case cases[] = {
        {"tooltip in layout mode", DataEntryView::kLayoutMode, &tooltip, LayoutBadgeSet::kBadgeTooltip},
        {"formats in layout mode", DataEntryView::kLayoutMode, &formatted,
         LayoutBadgeSet::kBadgeConditionalFormatting},
        {"nothing to show", DataEntryView::kLayoutMode, &plain, 0},
        {"tooltip in find mode", DataEntryView::kFindMode, &tooltip, 0},
        {"formats in find mode", DataEntryView::kFindMode, &formatted, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(window->SetUserMode(c.mode).IsError());
        LayoutObjectView* view = Show(*c.object);
        ASSERT_NE(view, nullptr);
        const bool design = dynamic_cast<DesignLayoutObjectBehavior*>(view->GetBehavior().get()) != nullptr;
        EXPECT_EQ(design, c.mode == DataEntryView::kLayoutMode);
        LayoutObjectBadgeView* badge = view->GetBadgeView();
        ASSERT_EQ(badge != nullptr, c.badges != 0);
        if (!badge) continue;
        EXPECT_EQ(badge->GetBadgeSet()->GetBits(), c.badges);
        EXPECT_EQ(badge->GetFrame(), (CoordRect{-10, -10, 90, 40}))
            << "the bounds and 10 beyond left and top";
        view->BuildSubviews();
        EXPECT_EQ(view->GetChildren().back(), badge) << "later children go behind the badges";
        view->SetFrame({0, 0, 100, 50});
        EXPECT_EQ(badge->GetFrame(), (CoordRect{-10, -10, 110, 60}));
    }

    // The View menu's flags hide each kind.
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    window->SetFlag(LayoutBadgeSet::kShowTooltipBadgesFlag, false);
    window->SetFlag(LayoutBadgeSet::kHideConditionalFormattingBadgesFlag, true);
    EXPECT_EQ(Show(tooltip)->GetBadgeView(), nullptr);
    EXPECT_EQ(Show(formatted)->GetBadgeView(), nullptr);
    window->SetFlag(LayoutBadgeSet::kHideConditionalFormattingBadgesFlag, false);
}

TEST_F(LayoutBadgeTest, FieldsThatShowSomethingAtTheirRightEdgeAnchorTheirBadgesFurtherLeft) {
    using Field = Quarn::FieldLayoutObject;
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t display;
        int16_t repetitions;
        double shift;
        double bottom{20}; // of the first repetition's frame
    };
    const Case cases[] = {
        {"plain edit box", 0, Field::kEditBox, 1, 0},
        {"themed vertical scroll bar", 0x100, Field::kEditBox, 1, 18},
        {"overlay scroll bar", 0x100 | 0x40000, Field::kEditBox, 1, 0},
        {"scroll bar on two repetitions", 0x100, Field::kEditBox, 2, 0, 10},
        {"scroll bar across one repetition", 0x100, Field::kEditBox, -1, 18},
        {"icon", 0x400, Field::kEditBox, 1, 18},
        {"pop-up menu", 0, Field::kPopUpMenu, 1, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutObjectView* view = Show(AddField(c.flags, c.display, c.repetitions));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetBadgeAnchorPoint(), (CoordPoint{120 - 2 - c.shift, c.bottom - 2}));
    }
    EXPECT_EQ(GetBadgeAnchorOf(*root), (CoordPoint{398, 398})) << "any other view: its corner less 2";
}

TEST_F(LayoutBadgeTest, NestedGroupsWhoseAnchorsMeetStackTheirBadgeCounts) {
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    window->SetFlag(LayoutBadgeSet::kShowTooltipBadgesFlag, true);
    LayoutObject& outer = Add(LayoutObject::kGroupObject, {0, 0, 100, 100});
    outer.SetFlag(LayoutBadgeSet::kTooltipObjectFlag, true);
    WithConditionalFormat(outer);
    struct Case {
        const char* name;
        CoordRect bounds;
        int32_t stacked;
    };
    const Case cases[] = {
        {"same corner", {50, 50, 50, 50}, 1 + 2},
        {"another corner", {50, 50, 40, 40}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutObject& inner = Add(LayoutObject::kGroupObject, c.bounds);
        inner.SetParentKey(outer.GetKey());
        WithConditionalFormat(inner);
        auto* outerView = dynamic_cast<GroupLayoutObjectView*>(Show(outer));
        ASSERT_NE(outerView, nullptr);
        auto* innerView = dynamic_cast<GroupLayoutObjectView*>(Show(inner, outerView));
        ASSERT_NE(innerView, nullptr);
        EXPECT_EQ(outerView->GetBadgeStackCount(), 2);
        EXPECT_EQ(innerView->GetBadgeStackCount(), c.stacked);
    }
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kFindMode).IsError());
    auto* findView = dynamic_cast<GroupLayoutObjectView*>(Show(outer));
    ASSERT_NE(findView, nullptr);
    EXPECT_EQ(findView->GetBadgeStackCount(), 0) << "no badges outside layout mode";
}

} // namespace
