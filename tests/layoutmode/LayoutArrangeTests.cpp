// Aligning, distributing and selecting by type on the sample's form layout,
// each run as the menus run it and taken back with Edit/Undo.
#include "LayoutModeFixture.h"

#include "commands/CommandEnabling.h"
#include "headless/ScriptedUser.h"
#include "layoutmode/commands/LayoutCommandDispatcher.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/commands/LayoutOperations.h"
#include "ovengine/LayoutPart.h"
#include "win/AfxWin.h"

#include <functional>
#include <map>

namespace {

using Quarn::CoordRect;
using Quarn::LayoutObject;

// Each test adds its own objects to the sample's layout, runs a command on the selection and
// compares bounds in layout coordinates. Objects are tracked by their serial key, so a comparison
// before and after a command doesn't rest on their order in the store.
class LayoutArrange : public LayoutModeFixture {
protected:
    // The base fixture runs first because it provides the layout. Deselecting the sample's own
    // objects then leaves the commands nothing to act on except what a test adds as selected.
    void SetUp() override {
        LayoutModeFixture::SetUp();
        for (const auto& object : Layout()->GetObjectStore())
            object->Select(false);
    }
    // The selection state is set both ways, so a test never depends on how a newly added object
    // starts out. The reference stays usable for later calls such as SetParentKey, which the tests
    // use to nest objects.
    LayoutObject& Add(int32_t type, CoordRect bounds, bool selected = true) {
        LayoutObject* object = Layout()->AddObject(type, bounds);
        EXPECT_NE(object, nullptr);
        object->Select(selected);
        return *object;
    }
    // Comparing two of these maps finds more than moved objects: an object added or removed in
    // between changes the set of keys, so the maps differ then too.
    std::map<uint64_t, CoordRect> AllBounds() const {
        std::map<uint64_t, CoordRect> bounds;
        for (const auto& object : Layout()->GetObjectStore())
            bounds[object->GetKey().GetValue()] = object->GetBounds();
        return bounds;
    }
    // Looks the object up anew on each call, so the answer is what the store holds after the
    // command. The key must be in the store, since the result is used without a check.
    CoordRect BoundsOf(uint64_t key) const {
        return Layout()->GetObjectStore().Get(Quarn::KTSerialKey<9>(key))->GetBounds();
    }
};

// Each command moves what it should, as one undo step that puts every object back.
TEST_F(LayoutArrange, AlignAndDistributeMoveTheSelectionAsOneStep) {
    // Rectangles are x, y, width and height. `expected` runs parallel to `objects`, and a case
    // whose two lists are equal is one in which the command must refuse.
    struct Case {
        const char* what;
        uint32_t command;
        std::vector<CoordRect> objects; // all selected; the last is locked when `lastLocked`
        bool lastLocked;
        std::vector<CoordRect> expected;
    };
    // In the first case the widths take 60 of the 200 points, which leaves 140 for two gaps of 70,
    // so the middle object starts at 10 + 70 = 80. The locked case counts the locked height as
    // well: 200 - 80 leaves gaps of 60 and the middle goes to 70. For centres, the middle of 0..15
    // is 7.5, and a width of 10 would start at 2.5, which becomes 3. Bottom edges meet at 60, not
    // at the locked object's 100.
    const Case cases[] = {
        {"widths 10, 20, 30 over 0..200 get equal gaps",
         51292,
         {{0, 500, 10, 5}, {40, 520, 20, 5}, {170, 540, 30, 5}},
         false,
         {{0, 500, 10, 5}, {80, 520, 20, 5}, {170, 540, 30, 5}}},
        {"same left edges are taken in list order",
         51292,
         {{0, 500, 10, 5}, {0, 520, 20, 5}, {170, 540, 30, 5}},
         false,
         {{0, 500, 10, 5}, {80, 520, 20, 5}, {170, 540, 30, 5}}},
        {"a locked object keeps its place and its slot",
         51293,
         {{600, 0, 10, 10}, {620, 90, 10, 20}, {640, 150, 10, 50}},
         true,
         {{600, 0, 10, 10}, {620, 70, 10, 20}, {640, 150, 10, 50}}},
        {"two objects stay where they are",
         51293,
         {{600, 0, 10, 10}, {620, 150, 10, 50}},
         false,
         {{600, 0, 10, 10}, {620, 150, 10, 50}}},
        {"left edges", 51286, {{30, 500, 10, 5}, {70, 520, 20, 5}}, false, {{30, 500, 10, 5}, {30, 520, 20, 5}}},
        {"right edges", 51288, {{30, 500, 10, 5}, {70, 520, 20, 5}}, false, {{80, 500, 10, 5}, {70, 520, 20, 5}}},
        {"centres move by whole points",
         51287,
         {{0, 500, 10, 5}, {0, 520, 15, 5}},
         false,
         {{3, 500, 10, 5}, {0, 520, 15, 5}}},
        {"bottom edges skip a locked object",
         51291,
         {{600, 0, 10, 10}, {620, 40, 10, 20}, {640, 0, 10, 100}},
         true,
         {{600, 50, 10, 10}, {620, 40, 10, 20}, {640, 0, 10, 100}}},
        {"aligned on an object left of the layout, all come back onto it",
         51286,
         {{-20, 500, 10, 5}, {40, 520, 20, 5}},
         false,
         {{0, 500, 10, 5}, {0, 520, 20, 5}}},
    };
    // Objects of earlier cases stay in the layout, because Undo takes back only the command.
    // Deselecting everything at the start of each round keeps them out of the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& object : Layout()->GetObjectStore())
            object->Select(false);
        std::vector<uint64_t> keys;
        for (size_t i = 0; i < c.objects.size(); ++i) {
            LayoutObject& object = Add(LayoutObject::kRectangleObject, c.objects[i]);
            // The flag is written for each object, so only the last one of a case that asks for it
            // ends up locked.
            object.SetFlag(LayoutObject::kLockedFlag, c.lastLocked && i + 1 == c.objects.size());
            keys.push_back(object.GetKey().GetValue());
        }
        // Anything recorded while the objects were set up is dropped here. CanUndo below then
        // answers for the command alone, and one Undo can't take the added objects away.
        Manager().Clear(true);
        const std::map<uint64_t, CoordRect> before = AllBounds();
        const bool moves = c.objects != c.expected;
        // A command that finds nothing to move returns 1, not 0, and the check of CanUndo below
        // expects it to leave no step behind.
        EXPECT_EQ(RunAlignDistributeCommand(*Window(), c.command).GetError(), moves ? 0 : 1);
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(BoundsOf(keys[i]), c.expected[i]) << i;
        ASSERT_EQ(Manager().CanUndo(), moves);
        if (!moves) continue;
        ASSERT_FALSE(Manager().Undo().IsError());
        // The whole layout is compared, not just the objects of the case, so a command that also
        // moved a bystander without restoring it would fail here.
        EXPECT_EQ(AllBounds(), before);
    }
}

// What lies in a moved object moves with it, and a portal's selected fields
// line up on the portal's frame, not on the whole selection.
TEST_F(LayoutArrange, ContentsMoveWithTheirContainerAndAlignInsideIt) {
    // Nested objects keep their bounds in layout coordinates, not relative to their container.
    // That is why moving a container has to change the bounds of its contents as well. The member
    // is left unselected, so it can move only by following its group.
    LayoutObject& group = Add(LayoutObject::kGroupObject, {100, 600, 50, 50});
    LayoutObject& member = Add(LayoutObject::kTextObject, {110, 610, 10, 10}, false);
    member.SetParentKey(group.GetKey());
    LayoutObject& portal = Add(LayoutObject::kPortalObject, {300, 600, 200, 100});
    LayoutObject& field = Add(LayoutObject::kFieldObject, {400, 610, 20, 10});
    field.SetParentKey(portal.GetKey());
    // The outer objects meet at the group's left edge, 100, which takes the portal 200 points to
    // the left. The selected field ends on the left edge of the portal's new place.
    ASSERT_FALSE(RunAlignDistributeCommand(*Window(), 51286).IsError());
    EXPECT_EQ(group.GetBounds(), (CoordRect{100, 600, 50, 50}));
    EXPECT_EQ(portal.GetBounds(), (CoordRect{100, 600, 200, 100}));
    EXPECT_EQ(field.GetBounds().x, 100) << "on the portal's left edge";
    // The portal now ends at 300 and the group at 150, so the group moves right by 150 and its
    // member goes from 110 to 260. The field is 20 wide and starts at 300 - 20 = 280.
    ASSERT_FALSE(RunAlignDistributeCommand(*Window(), 51288).IsError());
    EXPECT_EQ(group.GetBounds(), (CoordRect{250, 600, 50, 50}));
    EXPECT_EQ(member.GetBounds(), (CoordRect{260, 610, 10, 10})) << "the member goes with its group";
    EXPECT_EQ(field.GetBounds().x, 280) << "on the portal's right edge";
}

// Some objects start selected and some don't, so the first case has to both add to the selection
// and remove from it. Two containers are present because they behave differently: a field inside a
// group isn't taken by its type, while a segment inside a button bar is.
TEST_F(LayoutArrange, SelectByTypeTakesTheMaskedKindsAndDropsTheRest) {
    LayoutObject& text = Add(LayoutObject::kTextObject, {0, 700, 10, 10}, false);
    LayoutObject& field = Add(LayoutObject::kFieldObject, {20, 700, 10, 10}, true);
    LayoutObject& group = Add(LayoutObject::kGroupObject, {40, 700, 30, 30}, true);
    LayoutObject& grouped = Add(LayoutObject::kFieldObject, {45, 705, 10, 10}, false);
    grouped.SetParentKey(group.GetKey());
    LayoutObject& bar = Add(LayoutObject::kButtonBarObject, {100, 700, 60, 20}, true);
    LayoutObject& segment = Add(LayoutObject::kButtonObject, {100, 700, 30, 20}, false);
    segment.SetParentKey(bar.GetKey());
    // A type no mask bit can name, as a damaged file may bring.
    LayoutObject& odd = Layout()->GetObjectStore().Add(std::make_unique<LayoutObject>(40));
    // Selected at the start, so the first case must actively drop it although its type has no bit
    // in the mask.
    odd.Select(true);
    struct Case {
        const char* what;
        uint32_t mask;
        std::vector<LayoutObject*> selected;
        std::vector<LayoutObject*> unselected;
    };
    // A type's bit is 1 shifted left by the type number, which leaves room for types 0 to 31. Mask
    // 0 is a special value that means no filter, so it reaches grouped objects and the type 40
    // object too. Objects that a case puts in neither list are not checked.
    const Case cases[] = {
        {"fields leave grouped fields and drop the group", 1u << LayoutObject::kFieldObject, {&field},
         {&text, &group, &grouped, &odd}},
        {"a taken segment keeps its bar", 1u << LayoutObject::kButtonObject, {&segment, &bar}, {&field, &text}},
        {"the group bit is dropped from the mask", 1u << LayoutObject::kGroupObject | 1u << LayoutObject::kTextObject,
         {&text}, {&group, &field}},
        {"a type past 31 matches no bit", ~0u, {&field, &text, &bar}, {&odd, &group, &grouped}},
        {"mask 0 takes everything", 0, {&text, &field, &group, &grouped, &bar, &segment, &odd}, {}},
    };
    // The selection is not reset between cases: each one starts from what the one before it left,
    // as repeated use of the command would.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectObjectsByType(*Window(), true, false, c.mask, nullptr);
        for (LayoutObject* object : c.selected)
            EXPECT_TRUE(object->IsSelected()) << object->GetType();
        for (LayoutObject* object : c.unselected)
            EXPECT_FALSE(object->IsSelected()) << object->GetType();
    }
    // The key is copied first because `odd` refers to an object held by the store and must not be
    // used once that object is removed.
    const Quarn::KTSerialKey<9> oddKey(odd.GetKey());
    Layout()->GetObjectStore().Remove(oddKey);
    // Edit/Select All in layout mode selects every object.
    for (const auto& object : Layout()->GetObjectStore())
        object->Select(false);
    CCmdUI ui;
    ui.m_nID = 57642;
    // The command's enabled state is asked for with nothing selected, since selecting all must be
    // possible from an empty selection.
    UpdateCommandUI(Window(), &ui, 0);
    EXPECT_TRUE(ui.m_bEnabled);
    PerformLayoutStyleCommand(Window(), 57642, true);
    // Objects inside the group and the button bar are included in this check, unlike with a
    // selection by type.
    for (const auto& object : Layout()->GetObjectStore())
        EXPECT_TRUE(object->IsSelected()) << object->GetType();
}

// Grouping and ungrouping: what each selection gives, what the store holds
// after the command, and whether a step was left to undo.
TEST_F(LayoutArrange, GroupAndUngroupKeepPlacesAndLeaveAStepOnlyForAChange) {
    // `result` is the error code the command must return and `step` says whether it must leave
    // something to undo. In these cases a code other than 0 goes with no step.
    struct Case {
        const char* what;
        bool group;
        int32_t result;
        bool step;
    };
    using Build = std::function<void()>;
    // The builders below capture these two by reference and fill them in, so they have to be
    // declared before the table and outlive it.
    LayoutObject* subject = nullptr;
    LayoutObject* other = nullptr;
    // Each builder runs only when its case comes up. Adding all the objects while the table is
    // built would put every case's selection into the first command.
    const std::vector<std::pair<Case, Build>> cases = {
        {{"one object makes a group of one", true, 0, true},
         [&] { subject = &Add(LayoutObject::kTextObject, {10, 600, 40, 0}); }},
        {{"a group alone is not wrapped again", true, 1, false},
         [&] { subject = &Add(LayoutObject::kGroupObject, {10, 600, 40, 20}); }},
        {{"objects of two containers cannot be grouped", true, 3418, false},
         [&] {
             // The portal is unselected, so the selection is just the field and the text. Their
             // parents differ, one being the portal and the other the layout itself, which gives
             // 3418.
             LayoutObject& portal = Add(LayoutObject::kPortalObject, {100, 600, 100, 50}, false);
             subject = &Add(LayoutObject::kFieldObject, {100, 600, 40, 20});
             subject->SetParentKey(portal.GetKey());
             other = &Add(LayoutObject::kTextObject, {300, 600, 40, 20});
         }},
        {{"a locked group is left alone", false, 3312, false},
         [&] {
             subject = &Add(LayoutObject::kGroupObject, {10, 600, 40, 20});
             subject->SetFlag(LayoutObject::kLockedFlag, true);
             Add(LayoutObject::kTextObject, {10, 600, 40, 20}, false).SetParentKey(subject->GetKey());
         }},
        {{"a hidden group whose question is declined stays", false, 1, false},
         [&] {
             subject = &Add(LayoutObject::kGroupObject, {10, 600, 40, 20});
             subject->SetHideCondition(u"1");
             Add(LayoutObject::kTextObject, {10, 600, 40, 20}, false).SetParentKey(subject->GetKey());
             // The answer must be queued before the command runs, because the command asks its
             // question during the call. Button 2 declines it.
             Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
         }},
        {{"a flat member leaves its group a point high, a line stays flat", false, 0, true},
         [&] {
             // The text and the line both have height 0 inside the group. Only the text is to be
             // given height 1 when it leaves; the line is kept in `other` so the check can tell
             // them apart.
             subject = &Add(LayoutObject::kGroupObject, {10, 600, 40, 20});
             Add(LayoutObject::kTextObject, {10, 600, 40, 0}, false).SetParentKey(subject->GetKey());
             other = &Add(LayoutObject::kLineObject, {10, 620, 40, 0}, false);
             other->SetParentKey(subject->GetKey());
         }},
    };
    for (const auto& [c, build] : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& object : Layout()->GetObjectStore())
            object->Select(false);
        // Cleared so that a case which sets only `subject` can't see a pointer left by an earlier
        // case.
        subject = other = nullptr;
        build();
        Manager().Clear(true);
        const size_t count = Layout()->GetObjectStore().GetCount();
        const std::map<uint64_t, CoordRect> before = AllBounds();
        LayoutObject* made = nullptr;
        // The new group is asked for only when grouping. Ungrouping makes no object to hand back,
        // so it gets a null pointer.
        EXPECT_EQ(RunGroupCommand(*Window(), c.group, 1, 1, c.group ? &made : nullptr).GetError(), c.result);
        ASSERT_EQ(Manager().CanUndo(), c.step);
        if (!c.step) {
            // A refused command must leave the set of objects as it was too, since the maps are
            // compared by key.
            EXPECT_EQ(AllBounds(), before) << "nothing changed";
            continue;
        }
        if (c.group) {
            ASSERT_NE(made, nullptr);
            // The group takes its only member's bounds exactly, even the height of 0.
            EXPECT_EQ(made->GetBounds(), (CoordRect{10, 600, 40, 0}));
            EXPECT_EQ(Layout()->GetObjectStore().GetChildren(made->GetKey()), std::vector<LayoutObject*>{subject});
        } else {
            EXPECT_EQ(Layout()->GetObjectStore().GetCount(), count - 1) << "the group is gone";
            for (const auto& object : Layout()->GetObjectStore()) {
                // Everything was deselected before the case was built, so the objects selected now
                // are the former members, which ungrouping leaves selected. The rest of the layout
                // is skipped.
                if (!object->IsSelected()) continue;
                EXPECT_EQ(object->GetParentKey(), LayoutObject::kNoObjectKey);
                EXPECT_EQ(object->GetBounds().height, object.get() == other ? 0 : 1);
            }
        }
        ASSERT_FALSE(Manager().Undo().IsError());
        // For ungrouping this needs the group back under its old key and the text back at height
        // 0.
        EXPECT_EQ(AllBounds(), before);
    }
}

// A group stretches as far as its members, across or down, when any does.
TEST_F(LayoutArrange, AGroupTakesItsMembersAnchors) {
    struct Case {
        uint32_t first, second, group;
    };
    const uint32_t left = LayoutObject::kAnchorLeft, top = LayoutObject::kAnchorTop,
                   right = LayoutObject::kAnchorRight, bottom = LayoutObject::kAnchorBottom;
    // Across, a left anchor on one member and none on the other gives the group both left and
    // right. When both members have left, it stays left. Down, top with bottom on one member is
    // enough for the group to have both, while members with no anchor down give it none.
    for (const Case& c : {Case{left, 0, left | right}, Case{left | top, left | top, left | top},
                          Case{top | bottom, left | top, left | right | top | bottom}}) {
        for (const auto& object : Layout()->GetObjectStore())
            object->Select(false);
        Add(LayoutObject::kTextObject, {10, 600, 40, 20}).SetAnchors(c.first);
        Add(LayoutObject::kTextObject, {10, 630, 40, 20}).SetAnchors(c.second);
        LayoutObject* made = nullptr;
        ASSERT_FALSE(RunGroupCommand(*Window(), true, 1, 1, &made).IsError());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetConstrainedAutoresizingFlags(), c.group) << std::hex << c.first << " " << c.second;
    }
}

// The turns by format code: the object's rotation and its bounds turned about
// their centre, kept on the layout and inside a portal; a line changes its
// direction instead, a group turns the places of its members.
TEST_F(LayoutArrange, TurnsRotateObjectsAndKeepThemInPlace) {
    // Angles are in tenths of a degree and stay below 3600: a quarter turn adds 900, so 2700
    // becomes 0.
    constexpr uint8_t k270 = 25, k180 = 26, k90 = 27;
    // The objects added below the sample's objects lie on the layout: a turn ends by
    // keeping its selection there.
    Quarn::LayoutPartList& parts = Layout()->GetPartList();
    parts.SetPartHeight(parts.FindPart(Quarn::LayoutPart::kBodyPart), 800);
    struct Case {
        const char* what;
        int32_t type;
        CoordRect bounds;
        int32_t rotation;
        uint8_t code;
        CoordRect turned;
        int32_t rotationAfter;
    };
    // The first case turns about the centre (320, 610), so 40 by 20 becomes 20 by 40 at (310,
    // 590). In the last one the centre is (10, 5), which would put the turned object at y = -5; it
    // is moved down to 0 and keeps x = 5.
    const Case cases[] = {
        {"2700 and a quarter make 0", LayoutObject::kTextObject, {300, 600, 40, 20}, 2700, k90, {310, 590, 20, 40}, 0},
        {"a half turn keeps the bounds", LayoutObject::kRectangleObject, {300, 600, 40, 20}, 900, k180,
         {300, 600, 40, 20}, 2700},
        {"pulled back onto the layout", LayoutObject::kRectangleObject, {0, 0, 20, 10}, 0, k270, {5, 0, 10, 20}, 2700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& object : Layout()->GetObjectStore())
            object->Select(false);
        LayoutObject& object = Add(c.type, c.bounds);
        object.SetRotation(c.rotation);
        ASSERT_FALSE(RunFormattingCommand(*Window(), c.code, 1, nullptr, 1).IsError());
        EXPECT_EQ(object.GetBounds(), c.turned);
        EXPECT_EQ(object.GetRotation(), c.rotationAfter);
    }

    for (const auto& object : Layout()->GetObjectStore())
        object->Select(false);
    // Turned about (175, 640), the field would run from 615 to 665, past the portal's bottom at
    // 650. It is moved up to 600, where its height of 50 just fits.
    LayoutObject& portal = Add(LayoutObject::kPortalObject, {100, 600, 100, 50}, false);
    LayoutObject& field = Add(LayoutObject::kFieldObject, {150, 630, 50, 20});
    field.SetParentKey(portal.GetKey());
    LayoutObject& locked = Add(LayoutObject::kTextObject, {400, 600, 40, 20});
    locked.SetFlag(LayoutObject::kLockedFlag, true);
    // The transcript keeps growing through the test, so the one new message is found by comparing
    // with the length before the command.
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    // A locked object in the selection doesn't make the command fail: the others are turned and
    // the locked one is only reported.
    ASSERT_FALSE(RunFormattingCommand(*Window(), k90, 1, nullptr, 1).IsError());
    EXPECT_EQ(field.GetBounds(), (CoordRect{165, 600, 20, 50})) << "inside the portal's bottom";
    EXPECT_EQ(locked.GetBounds(), (CoordRect{400, 600, 40, 20}));
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + 1) << "locked objects reported once";

    // Lines: neither, across, both, down, round again.
    for (const auto& object : Layout()->GetObjectStore())
        object->Select(false);
    LayoutObject& line = Add(LayoutObject::kLineObject, {300, 700, 40, 0});
    // Just the two mirror flags are compared, so other flags on the line can't disturb the checks.
    const auto direction = [&] {
        return line.GetFlags() & (Quarn::ShapeLayoutObject::kLineMirroredAcross | Quarn::ShapeLayoutObject::kLineMirroredDown);
    };
    ASSERT_FALSE(RunFormattingCommand(*Window(), k270, 1, nullptr, 1).IsError());
    EXPECT_EQ(direction(), Quarn::ShapeLayoutObject::kLineMirroredAcross);
    // Code 27 steps back through the order that code 25 steps forward: from across to neither,
    // then to down.
    ASSERT_FALSE(RunFormattingCommand(*Window(), k90, 1, nullptr, 1).IsError());
    ASSERT_FALSE(RunFormattingCommand(*Window(), k90, 1, nullptr, 1).IsError());
    EXPECT_EQ(direction(), Quarn::ShapeLayoutObject::kLineMirroredDown);
    for (int turn = 0; turn < 4; ++turn)
        ASSERT_FALSE(RunFormattingCommand(*Window(), k270, 1, nullptr, 1).IsError());
    EXPECT_EQ(direction(), Quarn::ShapeLayoutObject::kLineMirroredDown) << "four turns come round";
    EXPECT_EQ(line.GetRotation(), 0);

    // The group turns as one piece, a quarter clockwise even for a half
    // turn: a 40 by 10 member at its top left stands upright at its top
    // right, the 10 by 10 corner piece at its bottom right goes to its
    // bottom left.
    for (const auto& object : Layout()->GetObjectStore())
        object->Select(false);
    // The centre (250, 625) stays, so 100 by 50 becomes 50 by 100 at (225, 575). A member's
    // distance from the old top becomes its distance from the new right edge: the first member
    // gets x = 225 + 50 - 0 - 10 = 265, and the corner piece, 40 down, gets x = 225 + 50 - 40 - 10
    // = 225. The distance from the old left becomes the distance from the top, so the corner's y
    // is 575 + 90 = 665.
    LayoutObject& group = Add(LayoutObject::kGroupObject, {200, 600, 100, 50});
    LayoutObject& member = Add(LayoutObject::kTextObject, {200, 600, 40, 10}, false);
    member.SetParentKey(group.GetKey());
    LayoutObject& corner = Add(LayoutObject::kTextObject, {290, 640, 10, 10}, false);
    corner.SetParentKey(group.GetKey());
    Manager().Clear(true);
    const std::map<uint64_t, CoordRect> before = AllBounds();
    ASSERT_FALSE(RunFormattingCommand(*Window(), k180, 1, nullptr, 1).IsError());
    EXPECT_EQ(group.GetBounds(), (CoordRect{225, 575, 50, 100}));
    EXPECT_EQ(member.GetBounds(), (CoordRect{265, 575, 10, 40}));
    EXPECT_EQ(corner.GetBounds(), (CoordRect{225, 665, 10, 10}));
    // The members are rotated themselves as well as moved, and by 900 although the half turn was
    // asked for.
    EXPECT_EQ(member.GetRotation(), 900);
    EXPECT_EQ(corner.GetRotation(), 900);
    ASSERT_FALSE(Manager().Undo().IsError());
    // One Undo has to bring back the group and both members together.
    EXPECT_EQ(AllBounds(), before);
}

} // namespace
