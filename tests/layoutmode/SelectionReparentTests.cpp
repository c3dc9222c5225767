// Moved objects join the portal, shown panel or open popover they now lie
// in, and leave the one they stick out of.
#include "layoutmode/views/SelectionReparent.h"

#include "ovengine/LayoutObject.h"

#include <gtest/gtest.h>

#include <vector>

using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::LayoutObjectFactory;

namespace {

/// A layout of a portal of three 20-point rows at (100, 100), a tab control
/// at (300, 300) whose first panel shows and whose second lies hidden on
/// top of it, a group with a rectangle at (600, 100) and an open popover at
/// (50, 400).
class Containers : public ::testing::Test {
protected:
    LayoutObject& Add(int32_t type, CoordRect bounds, const LayoutObject* parent = nullptr) {
        LayoutObject& object = store.Add(LayoutObjectFactory::Create(type));
        object.SetBounds(bounds);
        if (parent) object.SetParentKey(parent->GetKey());
        return object;
    }
    void SetUp() override {
        portal = &Add(LayoutObject::kPortalObject, {100, 100, 200, 60});
        static_cast<Quarn::PortalLayoutObject*>(portal)->SetRowCount(3);
        const LayoutObject& tabs = Add(LayoutObject::kTabControlObject, {300, 300, 200, 150});
        shownPanel = &Add(LayoutObject::kTabPanelObject, {300, 320, 200, 130}, &tabs);
        hiddenPanel = &Add(LayoutObject::kTabPanelObject, {300, 320, 200, 130}, &tabs);
        group = &Add(LayoutObject::kGroupObject, {600, 100, 100, 100});
        Add(LayoutObject::kRectangleObject, {600, 100, 100, 100}, group);
        popover = &Add(LayoutObject::kPopoverObject, {50, 400, 150, 100});
        store.SetActivePopover(popover->GetKey());
    }

    Quarn::LayoutObjectStore store;
    LayoutObject* portal{nullptr};
    LayoutObject* shownPanel{nullptr};
    LayoutObject* hiddenPanel{nullptr};
    LayoutObject* group{nullptr};
    LayoutObject* popover{nullptr};
};

TEST_F(Containers, AnObjectJoinsWhatHoldsItWholeAndLeavesWhatItSticksOutOf) {
    struct Case {
        const char* what;
        CoordRect bounds;
        int start; // 0 the layout, 1 the portal
        int expected; // 0 the layout, 1 the portal, 2 the shown panel, 3 the popover
        bool changed;
    };
    const Case cases[] = {
        {"inside the portal's first row", {110, 102, 50, 15}, 0, 1, true},
        {"in the row's point of slack", {110, 102, 50, 19}, 1, 1, false},
        {"a point beyond the slack", {110, 102, 50, 20}, 1, 0, true},
        {"over the shown panel, the hidden one on top", {320, 340, 50, 20}, 0, 2, true},
        {"over a group's rectangle", {610, 110, 50, 20}, 0, 0, false},
        {"inside the open popover", {60, 410, 50, 20}, 0, 3, true},
        {"over nothing", {900, 900, 50, 20}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutObject& field = Add(LayoutObject::kFieldObject, c.bounds, c.start == 1 ? portal : nullptr);
        const ReparentOutcome outcome = ReparentObjects(store, {&field});
        const LayoutObject* const targets[] = {nullptr, portal, shownPanel, popover};
        const LayoutObject* expected = targets[c.expected];
        EXPECT_EQ(field.GetParentKey(), expected ? expected->GetKey() : LayoutObject::kNoObjectKey);
        EXPECT_EQ(outcome.changed, c.changed);
        EXPECT_TRUE(field.GetBounds() == c.bounds) << "bounds are the layout's: nothing moves";
        store.Remove(field.GetKey());
    }
}

TEST_F(Containers, APanelNotShownTakesNothingAndAnObjectLeavingHalfAPopoverMixesTheSelection) {
    // The hidden panel's contents lie hidden: they join nothing either.
    LayoutObject& inHidden = Add(LayoutObject::kFieldObject, {320, 340, 50, 20}, hiddenPanel);
    LayoutObject& other = Add(LayoutObject::kFieldObject, {110, 102, 50, 15});
    ReparentObjects(store, {&inHidden, &other});
    EXPECT_EQ(inHidden.GetParentKey(), hiddenPanel->GetKey());

    struct Case {
        const char* what;
        CoordRect first;
        bool mixed;
    };
    const Case cases[] = {
        {"one of two leaves", {900, 800, 20, 20}, true},
        {"both stay", {60, 410, 20, 20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutObject& first = Add(LayoutObject::kFieldObject, c.first, popover);
        LayoutObject& second = Add(LayoutObject::kFieldObject, {70, 440, 20, 20}, popover);
        const ReparentOutcome outcome = ReparentObjects(store, {&first, &second});
        EXPECT_EQ(outcome.mixedPopover, c.mixed);
        EXPECT_TRUE(outcome.stayedInPopover);
        store.Remove(first.GetKey());
        store.Remove(second.GetKey());
    }
    // Both leaving together is no mix.
    LayoutObject& a = Add(LayoutObject::kFieldObject, {900, 800, 20, 20}, popover);
    LayoutObject& b = Add(LayoutObject::kFieldObject, {900, 850, 20, 20}, popover);
    const ReparentOutcome both = ReparentObjects(store, {&a, &b});
    EXPECT_FALSE(both.mixedPopover);
    EXPECT_TRUE(both.changed);
}

} // namespace
