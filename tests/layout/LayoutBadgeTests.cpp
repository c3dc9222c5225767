/*
 * These tests build layout objects in a document window, let the view factory make their views,
 * and check the badges that layout mode draws at an object's lower right corner. The object's own
 * properties and the window's badge flags together decide which badges a view gets, so a test sets
 * mode, flags and object first and creates the view afterwards. From the view the tests reach its
 * badge view, and from that the badge set, which answers for bits, counts, rectangles, image names
 * and tooltip texts. Sentences for conditions and the badge images are also checked directly,
 * without a view.
 */
#include "ObjectViewFixture.h"

#include "docwindow/OVDocWindow.h"
#include "layout/objects/GroupLayoutObjectView.h"
#include "layout/objects/LayoutObjectViewFactory.h"
#include "layout/objects/ProLayoutObjectRenderProxyManager.h"
#include "layout/objects/behaviors/DesignLayoutObjectBehavior.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/views/LayoutBadgeSet.h"
#include "layoutmode/views/ConditionDescriptions.h"
#include "layoutmode/views/LayoutObjectBadgeView.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::DataEntryView;
using Quarn::LayoutObject;
using Quarn::unistring;

namespace {

class LayoutBadgeTest : public ObjectViewFixture {
protected:
    void SetUp() override {
        ObjectViewFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before root is used.
        if (HasFatalFailure()) return;
        root->SetFrame({0, 0, 400, 400}); // the anchors below are measured in it
    }
    Quarn::OVLayout& Layout() { return *window->GetLayout(); }
    LayoutObject& Add(int32_t type, const CoordRect& bounds) { return *Layout().AddObject(type, bounds); }
    // Builds the field by hand so that flags, display type and repetitions are set before the
    // store takes ownership. It borrows the field spec of the store's first object, so the
    // fixture's layout must begin with a field. The 120 x 20 bounds are what the anchor figures
    // further down are worked from.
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
        // This gives up the creator's reference. The view is still used afterwards, so it must
        // already be in a parent that keeps it alive.
        view->Release();
        // The frame is taken from the object only once the view has its parent.
        view->SyncFrameWithObject();
        return view;
    }
    // One default condition is enough to earn the conditional formatting badge; any formats set
    // earlier are replaced.
    static void WithConditionalFormat(LayoutObject& object) {
        object.SetConditionalFormats({Quarn::ConditionalFormat{}});
    }
    /// The badge view the factory gives the object's view in layout mode; none without badges.
    LayoutObjectBadgeView* BadgeOf(const LayoutObject& object, int16_t repetition = 1) {
        // Unlike Show, this takes a repetition and always places the view in root. A null result
        // can mean no badges or no view at all, which callers cannot tell apart.
        LayoutObjectView* view = factory.CreateView(*window, *root, object, nullptr, repetition, false, &manager);
        if (!view) return nullptr;
        root->AddChild(view);
        view->Release();
        view->SyncFrameWithObject();
        return view->GetBadgeView();
    }
    /// Sets exactly these of the window's badge flags.
    void BadgeFlags(uint32_t flags) {
        // The flags have two polarities: some kinds appear only when their show flag is set,
        // others appear unless their hide flag is set. Passing 0 therefore turns off buttons,
        // slides, non-printing, tooltips and popovers, but leaves script triggers, hide
        // conditions, quick find, conditional formatting and placeholders on.
        constexpr uint32_t kAll = LayoutBadgeSet::kShowButtonBadgesFlag | LayoutBadgeSet::kShowSlideBadgesFlag |
                                  LayoutBadgeSet::kShowNoPrintBadgesFlag | LayoutBadgeSet::kShowTooltipBadgesFlag |
                                  LayoutBadgeSet::kHideScriptTriggerBadgesFlag |
                                  LayoutBadgeSet::kHideHideConditionBadgesFlag |
                                  LayoutBadgeSet::kShowPopoverBadgesFlag | LayoutBadgeSet::kHideQuickFindBadgesFlag |
                                  LayoutBadgeSet::kHideConditionalFormattingBadgesFlag |
                                  LayoutBadgeSet::kHidePlaceholderBadgesFlag;
        // Everything is cleared first, so flags left by an earlier case cannot leak into the next
        // one.
        window->SetFlag(kAll, false);
        window->SetFlag(flags, true);
    }
    static Quarn::CoordPoint Centre(const CoordRect& rect) {
        return {rect.x + rect.width / 2, rect.y + rect.height / 2};
    }

    ProLayoutObjectViewFactory factory;
};

TEST_F(LayoutBadgeTest, LayoutModeGivesDesignBehavioursAndBadgeViewsToObjectsWithBadges) {
    // Tooltip badges have to be switched on, whereas conditional formatting badges show without
    // any flag; the two objects cover one kind of each.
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
        // The mode is set before the view is created, because the factory picks the behaviour and
        // the badges for the mode the window is in.
        ASSERT_FALSE(window->SetUserMode(c.mode).IsError());
        LayoutObjectView* view = Show(*c.object);
        ASSERT_NE(view, nullptr);
        const bool design = dynamic_cast<DesignLayoutObjectBehavior*>(view->GetBehavior().get()) != nullptr;
        EXPECT_EQ(design, c.mode == DataEntryView::kLayoutMode);
        LayoutObjectBadgeView* badge = view->GetBadgeView();
        ASSERT_EQ(badge != nullptr, c.badges != 0);
        if (!badge) continue;
        EXPECT_EQ(badge->GetBadgeSet()->GetBits(), c.badges);
        // The frame is in the object view's own coordinates. For the 80 x 30 object it starts at
        // -10, -10 and measures 80 + 10 by 30 + 10, so its right and bottom edges still meet the
        // object's.
        EXPECT_EQ(badge->GetFrame(), (CoordRect{-10, -10, 90, 40}))
            << "the bounds and 10 beyond left and top";
        view->BuildSubviews();
        EXPECT_EQ(view->GetChildren().back(), badge) << "later children go behind the badges";
        // Resizing the object view alone must carry the badge view along: 100 x 50 becomes 110 x
        // 60, with no rebuild in between.
        view->SetFrame({0, 0, 100, 50});
        EXPECT_EQ(badge->GetFrame(), (CoordRect{-10, -10, 110, 60}));
    }

    // The View menu's flags hide each kind.
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    // The two kinds are hidden in opposite ways, one by clearing its show flag and the other by
    // setting its hide flag. Show makes a new view each time, so the changed flags are taken into
    // account.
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
    // With bounds of 120 x 20 a plain edit box anchors at (118, 18), and something at the right
    // edge moves that 18 further left, to (100, 18). Two repetitions share the height, so the
    // first is 10 high and anchors at (118, 8); there the scroll bar flag brings no shift. A count
    // of -1 behaves like a single repetition.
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
    // Root was given a 400 x 400 frame in SetUp, hence 400 - 2 in both directions.
    EXPECT_EQ(GetViewBadgeCorner(*root), (CoordPoint{398, 398})) << "any other view: its corner less 2";
}

TEST_F(LayoutBadgeTest, NestedGroupsWhoseAnchorsMeetStackTheirBadgeCounts) {
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    window->SetFlag(LayoutBadgeSet::kShowTooltipBadgesFlag, true);
    LayoutObject& outer = Add(LayoutObject::kGroupObject, {0, 0, 100, 100});
    outer.SetFlag(LayoutBadgeSet::kTooltipObjectFlag, true);
    // The outer group now carries two badges, a tooltip and a conditional format, while each inner
    // group gets one.
    WithConditionalFormat(outer);
    struct Case {
        const char* name;
        CoordRect bounds;
        int32_t stacked;
    };
    // The first inner group ends at (100, 100), exactly where the outer one ends, so its own badge
    // is stacked on the outer two and the count is 3. The second ends at (90, 90), meets nothing
    // and counts only its own.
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
        // The inner view is placed inside the outer one, not in root, so the view tree matches the
        // parent key set on the object.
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

using Badges = LayoutBadgeSet;

TEST_F(LayoutBadgeTest, EachKindIsCollectedWhenTheObjectCarriesItAndTheWindowShowsIt) {
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    // An empty setUp means that the object's type alone should earn the badge. When bits is 0, the
    // factory is expected to give no badge view at all, not an empty one.
    struct Case {
        const char* name;
        int32_t type;
        std::function<void(LayoutObject&)> setUp;
        uint32_t windowFlags;
        uint32_t bits;
        int32_t slides{0};
    };
    // The returned function copies the bits, since it runs long after the call that made it has
    // ended.
    const auto flag = [](uint32_t bits) { return [bits](LayoutObject& o) { o.SetFlag(bits, true); }; };
    const auto trigger = [](LayoutObject& o) { o.SetScriptTrigger({1, u"Greet", {}}); };
    const Case cases[] = {
        {"a popover button shows as a popover, never as a button", LayoutObject::kPopoverButtonObject, nullptr,
         Badges::kShowButtonBadgesFlag | Badges::kShowPopoverBadgesFlag, Badges::kBadgePopover},
        {"a popover button while popovers are not shown", LayoutObject::kPopoverButtonObject, nullptr,
         Badges::kShowButtonBadgesFlag, 0},
        {"a button", LayoutObject::kButtonObject, nullptr, Badges::kShowButtonBadgesFlag, Badges::kBadgeButton},
        {"a non-printing group is not marked", LayoutObject::kGroupObject, flag(Badges::kNoPrintObjectFlag),
         Badges::kShowNoPrintBadgesFlag, 0},
        {"a non-printing rectangle", LayoutObject::kRectangleObject, flag(Badges::kNoPrintObjectFlag),
         Badges::kShowNoPrintBadgesFlag, Badges::kBadgeNoPrint},
        {"script triggers", LayoutObject::kRectangleObject, trigger, 0, Badges::kBadgeScriptTrigger},
        {"script triggers hidden", LayoutObject::kRectangleObject, trigger, Badges::kHideScriptTriggerBadgesFlag, 0},
        {"quick find on a field", LayoutObject::kFieldObject, [](LayoutObject& o) { o.SetQuickFind(true); }, 0,
         Badges::kBadgeQuickFind},
        {"quick find hidden", LayoutObject::kFieldObject, [](LayoutObject& o) { o.SetQuickFind(true); },
         Badges::kHideQuickFindBadgesFlag, 0},
        {"quick find on a text without merge fields", LayoutObject::kTextObject,
         [](LayoutObject& o) { o.SetQuickFind(true); }, 0, 0},
        {"quick find on a text that merges a field", LayoutObject::kTextObject,
         [](LayoutObject& o) {
             // The merged field is what makes the difference: the row before turns quick find on
             // for a text without one and expects no badge.
             o.SetText(u"<<City>>");
             o.SetQuickFind(true);
         },
         0, Badges::kBadgeQuickFind},
        {"a hide condition", LayoutObject::kRectangleObject, [](LayoutObject& o) { o.SetHideCondition(u"1"); }, 0,
         Badges::kBadgeHideCondition},
        {"both slides", LayoutObject::kRectangleObject,
         flag(Badges::kSlidesUpObjectFlag | Badges::kSlidesLeftObjectFlag), Badges::kShowSlideBadgesFlag,
         Badges::kBadgeSlideUp | Badges::kBadgeSlideLeft, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BadgeFlags(c.windowFlags);
        LayoutObject* object = Layout().AddObject(c.type, {10, 10, 100, 30});
        ASSERT_NE(object, nullptr);
        // An object added by type alone has no field behind it yet, so a field borrows the spec of
        // the store's first object before its setUp runs.
        if (c.type == LayoutObject::kFieldObject)
            object->SetFieldSpec(Layout().GetObjectStore().GetAt(0)->GetFieldSpec());
        if (c.setUp) c.setUp(*object);
        LayoutObjectBadgeView* badge = BadgeOf(*object);
        ASSERT_EQ(badge != nullptr, c.bits != 0);
        if (!badge) continue;
        EXPECT_EQ(badge->GetBadgeSet()->GetBits(), c.bits);
        EXPECT_EQ(badge->GetBadgeSet()->GetSlideCount(), c.slides);
        // Slides are counted apart from the other badges: an object with both slides reports 2
        // slides and a count of 0, while every other badged row reports one badge and no slides.
        EXPECT_EQ(badge->GetBadgeSet()->GetCount(), c.bits && !c.slides ? 1 : 0);
    }
    BadgeFlags(0);
}

// Both limits are strict and both must be passed: 71 x 14 gets 12-unit badges, but 71 x 13 and 70
// x 14 stay at 7.
TEST_F(LayoutBadgeTest, ObjectsOver70By13GetLargeBadgesAndOnlyTheLastRepetitionCarriesThem) {
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    struct Case {
        double width, height, side;
    };
    for (const Case& c : {Case{70, 13, 7}, Case{71, 14, 12}, Case{71, 13, 7}, Case{70, 14, 7}}) {
        SCOPED_TRACE(std::to_string(int(c.width)) + "x" + std::to_string(int(c.height)));
        LayoutObject& object = Add(LayoutObject::kRectangleObject, {10, 10, c.width, c.height});
        WithConditionalFormat(object);
        LayoutObjectBadgeView* badge = BadgeOf(object);
        ASSERT_NE(badge, nullptr);
        const CoordRect rect = badge->GetBadgeSet()->GetBadgeRect(Badges::kBadgeConditionalFormatting);
        // For 71 x 14 this is x = 71 - 2 - 12 + 10 = 67 and y = 14 - 2 - 12 + 10 = 10; for 70 x 13
        // it is 70 - 2 - 7 + 10 = 71 and 13 - 2 - 7 + 10 = 14.
        EXPECT_EQ(rect, (CoordRect{c.width - 2 - c.side + 10, c.height - 2 - c.side + 10, c.side, c.side}))
            << "at the corner inset by 2, in the badge view that starts 10 out";
        // The image has to match the side of the rectangle, or it would be drawn scaled or cut
        // off.
        const std::string size = c.side == 12 ? "_12x12" : "_7x7";
        EXPECT_EQ(badge->GetBadgeSet()->GetBadgeImageName(Badges::kBadgeConditionalFormatting, false),
                  "LayoutBadge_ConditionalFormatting" + size);
    }

    LayoutObject& field = AddField(0, Quarn::FieldLayoutObject::kEditBox, 3);
    WithConditionalFormat(field);
    // Each repetition has a view of its own. Marking just the last keeps a repeating field from
    // showing the same badge three times.
    for (int16_t repetition : {1, 2, 3}) {
        SCOPED_TRACE(repetition);
        EXPECT_EQ(BadgeOf(field, repetition) != nullptr, repetition == 3);
    }
}

TEST_F(LayoutBadgeTest, TheStripRunsLeftInItsOrderAndEachBadgeExplainsItself) {
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    // Only tooltips need a flag here; the other three kinds show by default.
    BadgeFlags(Badges::kShowTooltipBadgesFlag);
    LayoutObject& field = AddField(0, Quarn::FieldLayoutObject::kEditBox, 1);
    // The new bounds are over 70 by 13, which gives the 12-unit badges that the figures below
    // count on.
    field.SetBounds({20, 100, 200, 20});
    field.SetQuickFind(true);
    field.SetScriptTrigger({1, u"Greet", {}});
    // The "^1" here and the "^2" in the condition look like placeholders for inserted values. The
    // expected texts show them untouched, so user text must not be run through the substitution
    // again. The double space also stays, because the calculation is a text constant.
    field.SetTooltipCalcText(u"\"Ask  ^1 first\"");
    field.SetConditionalFormats({Quarn::ConditionalFormat{0, Quarn::ConditionalFormat::kGreater, u"^2 10", {}}});
    LayoutObjectBadgeView* badge = BadgeOf(field);
    ASSERT_NE(badge, nullptr);
    const LayoutBadgeSet& set = *badge->GetBadgeSet();
    ASSERT_EQ(set.GetCount(), 4);
    // Right to left: quick find, conditional formatting, tooltip, script triggers;
    // 12-unit badges 2 apart from the corner (198, 18) of the 200 x 20 view.
    struct Case {
        uint32_t bit;
        double x;
        const char16_t* text;
    };
    const Case cases[] = {
        {Badges::kBadgeQuickFind, 198 - 12, u"Quick find is on"},
        {Badges::kBadgeConditionalFormatting, 198 - 12 - 14,
         u"Conditional formatting (1):\n1) Value is greater than \"^2 10\""},
        {Badges::kBadgeTooltip, 198 - 12 - 28, u"Tooltip:\n\"Ask  ^1 first\""},
        {Badges::kBadgeScriptTrigger, 198 - 12 - 42, u"Script triggers (1):\n1) Object entered : Greet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        const CoordRect rect = set.GetBadgeRect(c.bit);
        // The x values in the table are in the object view's coordinates. Adding 10 turns them
        // into the badge view's: quick find lies at x = 186 + 10 = 196 and every badge at y = 18 -
        // 12 + 10 = 16.
        EXPECT_EQ(rect, (CoordRect{c.x + 10, 18 - 12 + 10, 12, 12}));
        EXPECT_EQ(badge->GetToolTipUnistring(Centre(rect)), unistring(c.text));
    }
    // The strip spans from the leftmost badge at 154 to the corner: four badges of 12 and three
    // gaps of 2 make 54.
    EXPECT_EQ(set.GetStripRect(), (CoordRect{198 - 12 - 42 + 10, 18 - 12 + 10, 12 + 42, 12}));
    EXPECT_EQ(badge->GetToolTipUnistring({5, 5}), u"") << "no badge there";
    // The view reports a tooltip as a whole even though a point beside the strip yields an empty
    // text.
    EXPECT_TRUE(badge->HasToolTip());

    // A calculation that is not a text constant loses its spaces and returns.
    field.SetTooltipCalcText(u"If ( City = \"\" ;\r\"none\" ; City )");
    EXPECT_EQ(BadgeOf(field)->GetBadgeSet()->GetTooltipBadgeText(), u"Tooltip:\nIf(City=\"\";\"none\";City)");
    BadgeFlags(0);
}

TEST_F(LayoutBadgeTest, TriggersAreListedInEventOrderWithTheirScriptsFilesAsTheyAre) {
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    LayoutObject& object = Add(LayoutObject::kRectangleObject, {10, 10, 100, 30});
    const unistring ownFile = window->GetFileUser().GetBaseName();
    // The events are set out of order on purpose, so that the list can only come out right by
    // being sorted.
    for (int32_t event : {7, 2, 4, 99, 6, 3, 5, 1})
        object.SetScriptTrigger({event, u"Script " + unistring::FromNumber(event), {}});
    // Setting a trigger for an event that already has one replaces it, so the list still holds
    // eight. These two also name a file: the first names the window's own, which is shown all the
    // same, and the second one that is not open, where a message takes the place of the script's
    // name.
    object.SetScriptTrigger({3, u"Tidy", ownFile});
    object.SetScriptTrigger({6, u"Check", u"Other ^1 file"});
    LayoutObjectBadgeView* badge = BadgeOf(object);
    ASSERT_NE(badge, nullptr);
    // 99 is no object event: it sorts with the first, in the order the triggers were set.
    EXPECT_EQ(badge->GetBadgeSet()->GetObjectTriggerBadgeText(),
              u"Script triggers (8):\n"
              u"1) Unknown event : Script 99\n"
              u"2) Object entered : Script 1\n"
              u"3) Object left : Script 5\n"
              u"4) Object changed : Tidy in \"" + ownFile + u"\"\n"
              u"5) Object checked : Script in a file that is not open: \"Other ^1 file\"\n"
              u"6) Object saved : Script 4\n"
              u"7) Key pressed in object : Script 2\n"
              u"8) Panel switched : Script 7");
}

TEST_F(LayoutBadgeTest, BadgesAreHitOnlyWhileTheLayoutMayBeEdited) {
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    LayoutObject& object = Add(LayoutObject::kRectangleObject, {10, 10, 100, 30});
    WithConditionalFormat(object);
    // The layout is shared by the rest of the test, so its access levels are kept here and put
    // back at the end.
    const Quarn::DBPrivileges::LayoutAccess saved{Quarn::DBAccessLevel(Layout().GetLayoutAccess()),
                                                  Quarn::DBAccessLevel(Layout().GetLayoutDataAccess())};
    for (Quarn::DBAccessLevel access : {Quarn::kNoAccess, Quarn::DBAccessLevel(2), Quarn::kModifyAccess}) {
        SCOPED_TRACE(access);
        // Only the layout access varies; data access stays at modify, so a changed result can come
        // only from the first value.
        Layout().SetAccess({access, Quarn::kModifyAccess});
        LayoutObjectBadgeView* badge = BadgeOf(object);
        ASSERT_NE(badge, nullptr) << "drawn at every access";
        // For the 100 x 30 object the badge covers 12 x 12 from (96, 26) in the badge view, so its
        // centre is (102, 32). The point (20, 20) below lies over the object but off the badge.
        const CoordPoint onBadge = Centre(badge->GetBadgeSet()->GetBadgeRect(Badges::kBadgeConditionalFormatting));
        EXPECT_EQ(badge->HitTest(onBadge), access == Quarn::kModifyAccess ? badge : nullptr);
        EXPECT_EQ(badge->HitTest({20, 20}), nullptr) << "the object itself is not the badge's";
    }
    Layout().SetAccess(saved);
}

TEST_F(LayoutBadgeTest, ConditionsReadAsSentencesWithTheirValuesWrittenAsCalculationsWriteThem) {
    using Quarn::CFCondition;
    struct Case {
        uint16_t op;
        const char16_t* first;
        const char16_t* second;
        const char16_t* formula;
        const char16_t* sentence;
    };
    // Values that read as numbers, dates, times or timestamps are written as such, with dates as
    // month, day, year and outer spaces dropped; others are quoted. In a range both ends must be
    // of such a kind, so 3 and "many" are both quoted. The text operators 9 and 10 quote whatever
    // they get, even 7 or a value already in quotes, which operator 3 leaves alone. An operator
    // outside the known ones, here 21, gives an empty sentence.
    const Case cases[] = {
        {0, u"", u"", u"", u"Formula: \"\""},
        {0, u"", u"", u"Orders > 10", u"Formula: Orders > 10"},
        {1, u"3", u"12.5", u"", u"Value is between 3 and 12.5"},
        {1, u"3", u"many", u"", u"Value is between \"3\" and \"many\""},
        {1, u"", u"", u"", u"Value is between \"\" and \"\""},
        {2, u" 2020-01-02", u"2020-02-03 ", u"", u"Value is not between Date(1;2;2020) and Date(2;3;2020)"},
        {3, u"42", u"", u"", u"Value is equal to 42"},
        {3, u"word", u"", u"", u"Value is equal to \"word\""},
        {3, u"\"quoted\"", u"", u"", u"Value is equal to \"quoted\""},
        {5, u"2020-01-02 03:04:05", u"", u"",
         u"Value is greater than Timestamp(Date(1;2;2020); Time(3;4;5))"},
        {8, u"13:30:00", u"", u"", u"Value is less than or equal to Time(13;30;0)"},
        {9, u"\"quoted\"", u"", u"", u"Text contains \"\"quoted\"\""},
        {10, u"7", u"", u"", u"Text does not contain \"7\""},
        {13, u"ignored ^1", u"", u"", u"Value is empty"},
        {17, u"2021-12-31", u"", u"", u"Date is before Date(12;31;2021)"},
        {21, u"x", u"", u"", u""},
        // A value holding a marker is shown as it is, never filled in turn.
        {1, u"^2", u"b", u"", u"Value is between \"^2\" and \"b\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Quarn::ToUTF8(c.sentence));
        // A default condition is put in front so that index 1 is asked for; code that ignored the
        // index and read the first entry would fail.
        const std::vector<CFCondition> conditions{CFCondition{}, CFCondition{true, c.op, c.first, c.second, c.formula}};
        EXPECT_EQ(DescribeCFCondition(conditions, 1), unistring(c.sentence));
    }
    // An index beyond the end of the list gives an empty text.
    EXPECT_EQ(DescribeCFCondition({}, 0), u"");

    // The badge's heading counts the conditions; none gives the heading alone.
    ASSERT_FALSE(window->SetUserMode(DataEntryView::kLayoutMode).IsError());
    LayoutObject& object = Add(LayoutObject::kRectangleObject, {10, 10, 100, 30});
    object.SetConditionalFormats({Quarn::ConditionalFormat{0, Quarn::ConditionalFormat::kEmpty, u"", {}},
                                  Quarn::ConditionalFormat{0, Quarn::ConditionalFormat::kContains, u"^1", {}}});
    LayoutObjectBadgeView* badge = BadgeOf(object);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->GetBadgeSet()->GetConditionalFormattingBadgeText(),
              u"Conditional formatting (2):\n1) Value is empty\n2) Text contains \"^1\"");
    // A formula condition without any formula still counts and is listed, with a pair of quotes in
    // place of the formula.
    object.SetConditionalFormats({Quarn::ConditionalFormat{0, 0, u"", {}}});
    EXPECT_EQ(BadgeOf(object)->GetBadgeSet()->GetConditionalFormattingBadgeText(),
              u"Conditional formatting (1):\n1) Formula: \"\"");
}

TEST_F(LayoutBadgeTest, TheModuleHoldsEveryBadgeImageAtItsSize) {
    // Each of these eleven stems comes in 7 and 12 units, the two sides a badge can have, which
    // makes 22 images; the four slide images exist only at 9, for 26 in all.
    const char* const kStems[] = {"Tooltip",         "ScriptTrigger",     "QuickFind_Grey",
                                  "QuickFind_Green", "QuickFind_Yellow",  "ConditionalFormatting",
                                  "NoPrint",         "Button",            "Popover",
                                  "Placeholder",     "ProgrammaticObjectAppearance"};
    std::vector<std::pair<std::string, int>> images;
    for (const char* stem : kStems)
        for (int side : {7, 12})
            images.emplace_back("LayoutBadge_" + std::string(stem) + "_" + std::to_string(side) + "x" +
                                    std::to_string(side),
                                side);
    for (const char* slide : {"SlideLeft", "SlideRight", "SlideUp", "SlideDown"})
        images.emplace_back("LayoutBadge_" + std::string(slide) + "_9x9", 9);
    ASSERT_EQ(images.size(), 26u);
    for (const auto& [name, side] : images) {
        SCOPED_TRACE(name);
        const IImage* image = GetCachedBadgeImage(name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), side);
        EXPECT_EQ(image->GetHeight(), side);
        // The top byte of a pixel is its alpha. The integer halves 3, 4 and 6 fall in the middle
        // of the 7, 9 and 12 unit images, so a blank image of the right size would still fail.
        EXPECT_NE(image->GetPixel(side / 2, side / 2) >> 24, 0u) << "drawn, not clear, in the middle";
    }
    // An unknown name gives null instead of a substitute image, which is what makes the null
    // checks above meaningful.
    EXPECT_EQ(GetCachedBadgeImage("LayoutBadge_Nothing_7x7"), nullptr);
}

} // namespace
