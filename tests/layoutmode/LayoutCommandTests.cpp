// The layout command family and its dispatcher: kinds, the button action on
// a locked button, which ids do what, and when the enablers allow them.
#include "LayoutModeFixture.h"

#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "layout/render/tableview/TableViewFieldEditing.h"
#include "layoutmode/commands/LayoutCommandDispatcher.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/commands/LayoutOperations.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/ThemeDef.h"
#include "win/AfxWin.h"

#include <map>
#include <string>
#include <utility>

using Quarn::DBError;

namespace {

using LayoutCommands = LayoutModeFixture;

// A command answers its kind straight from construction: nothing here is executed, so the layout
// keeps its state. The kind is what the undo manager later reports for a step, as the tests below
// read it through GetUndoKind.
TEST_F(LayoutCommands, CommandsTellTheirKinds) {
    struct Case {
        uint32_t command;
        int32_t kind;
    };
    // The kind depends on the id passed in. 51286, 51289 and 51291 give 16, while 51292 and 51293
    // give 17; these last two are also the ids for which GetAlignDistributeCodes answers a 4.
    for (const Case& c : {Case{51286, 16}, Case{51289, 16}, Case{51291, 16}, Case{51292, 17}, Case{51293, 17}}) {
        EXPECT_EQ(LMU_AlignDistributeCommand(*Window(), c.command).GetKind(), c.kind) << c.command;
    }
    LMU_FormattingCommand formatting(*Window(), 25, 1, nullptr, 1);
    // SetKind does not win here: after being told kUndoMove the formatting command still answers
    // kUndoFormat, so a caller cannot relabel its step this way.
    formatting.SetKind(Quarn::kUndoMove);
    EXPECT_EQ(formatting.GetKind(), Quarn::kUndoFormat);
    // The flag alone picks the kind: false makes the same class an unlock, where true would stand
    // for locking.
    EXPECT_EQ(LMU_LockSelectionCommand(*Window(), false).GetKind(), Quarn::kUndoUnlock);
    EXPECT_EQ(LMU_LAY_GroupSelectionCommand(*Window(), true, 1, 1, nullptr).GetKind(), Quarn::kUndoGroup);
}

// RunButtonActionCommand must refuse as a whole: one message that mentions the lock, an error
// returned, no undo step and no dirty mark. The object must also survive the roll-back with its
// locked flag still set.
TEST_F(LayoutCommands, ClearingTheActionOfALockedButtonIsReportedAndChangesNothing) {
    // Objects may already be selected when the test starts, so the selection is emptied first. The
    // button is then the sole target of the command.
    for (const auto& object : Layout()->GetObjectStore())
        object->Select(false);
    Quarn::LayoutObject* button = Layout()->AddObject(Quarn::LayoutObject::kButtonObject, {10, 10, 80, 20});
    ASSERT_NE(button, nullptr);
    button->SetFlag(LayoutObjectView::kLockedObjectFlag, true);
    button->Select(true);
    // Only the key is kept for later, because the pointer in button may not outlive the command's
    // roll-back.
    const Quarn::KTSerialKey<9> key = button->GetKey();
    // Adding and flagging the button may have marked the layout changed. Clearing the mark here
    // makes the IsDirty check at the end speak about the command alone.
    Layout()->SetDirty(false);
    // The transcript is cumulative, so messages are counted from this point: exactly one more
    // entry means the user was told once.
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();

    EXPECT_TRUE(RunButtonActionCommand(*Window(), 51438).IsError());
    ASSERT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + 1);
    EXPECT_NE(Testing::ScriptedUser::GetTranscript().back().shown.text.find(u"locked"), std::u16string::npos)
        << Testing::ScriptedUser::GetTranscript().back().shown.text.ToUTF8();
    EXPECT_FALSE(Manager().CanUndo());
    EXPECT_FALSE(Layout()->IsDirty());
    // The roll-back reads the layout back, so the button is found anew.
    ASSERT_NE(Layout()->GetObjectStore().Get(key), nullptr);
    EXPECT_TRUE(Layout()->GetObjectStore().Get(key)->HasFlag(LayoutObjectView::kLockedObjectFlag));
}

// The first code of each pair counts up over 51286 to 51288 and the second over 51289 to 51291.
// 51292 and 51293 then put a 4 in the first and in the second place. 51294 lies just past the
// range and yields {0, 0}, the answer for an id that neither aligns nor distributes.
TEST(LayoutCommandDispatcher, AlignAndDistributeCommandsPassTheirCodes) {
    struct Case {
        uint32_t command;
        AlignDistributeCodes codes;
    };
    const Case cases[] = {{51286, {1, 0}}, {51287, {2, 0}}, {51288, {3, 0}}, {51289, {0, 1}}, {51290, {0, 2}},
                          {51291, {0, 3}}, {51292, {4, 0}}, {51293, {0, 4}}, {51294, {0, 0}}};
    for (const Case& c : cases)
        EXPECT_EQ(GetAlignDistributeCodes(c.command), c.codes) << c.command;
}

// An object is selected so that a command which did have work would find a target. Each id must
// then leave messages, undo steps, the dirty mark and the object's bounds as they were; 51416 and
// 51417 differ only by asking the view for an update.
TEST_F(LayoutCommands, IdsWithoutWorkChangeNothingAndTheRefreshesOnlyRefresh) {
    FirstObject().Select(true);
    for (uint32_t command : {51180u, 51186u, 51250u, 51285u, 51300u, 51350u, 51404u, 51410u, 51411u, 51421u,
                             51425u, 51416u, 51417u}) {
        // NeedsUpdate is expected to be false after most of these ids, so each round has to begin
        // with no update pending. This matters most for 51417, which follows 51416 and would
        // otherwise inherit its request.
        ShowWindow();
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        // The rectangle is copied by value before the command runs. A reference would follow the
        // object and compare its bounds with themselves.
        const Quarn::CoordRect bounds = FirstObject().GetBounds();
        PerformLayoutStyleCommand(Window(), command, true);
        EXPECT_EQ(Window()->GetDocViewController()->NeedsUpdate(), command == 51416 || command == 51417) << command;
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown) << command;
        EXPECT_FALSE(Manager().CanUndo()) << command;
        EXPECT_FALSE(Layout()->IsDirty()) << command;
        EXPECT_EQ(FirstObject().GetBounds(), bounds) << command;
    }
}

// The enablers are asked through the same UpdateCommandUI route with no selection, with two
// objects selected, and after leaving layout mode. Since just the selection or the mode changes
// between the questions, a different answer for one id can be traced to that change.
TEST_F(LayoutCommands, TheMenusOfferArrangeCommandsByTheSelection) {
    // Each question builds a new CCmdUI, so the enabled state left by one id cannot leak into the
    // answer for the next.
    const auto offered = [&](uint32_t command) {
        CCmdUI ui;
        ui.m_nID = command;
        UpdateCommandUI(Window(), &ui, 0);
        return bool(ui.m_bEnabled);
    };
    for (const auto& object : Layout()->GetObjectStore())
        object->Select(false);
    EXPECT_FALSE(offered(51286)) << "nothing to align";
    EXPECT_FALSE(offered(51178)) << "nothing to lock";
    // The two backmost entries of the store serve as the selection, so the fixture's layout must
    // hold at least two objects. The answers below also need both to be unlocked and without a
    // style of their own.
    Layout()->GetObjectStore().GetAt(0)->Select(true);
    Layout()->GetObjectStore().GetAt(1)->Select(true);
    EXPECT_TRUE(offered(49182)) << "two to duplicate";
    EXPECT_TRUE(offered(57632)) << "two to clear";
    EXPECT_TRUE(offered(51176)) << "two to group";
    EXPECT_TRUE(offered(51286)) << "two to align";
    EXPECT_TRUE(offered(51293)) << "two to distribute";
    EXPECT_TRUE(offered(51294)) << "two to size alike";
    EXPECT_TRUE(offered(51182)) << "two to send backward";
    EXPECT_TRUE(offered(51178)) << "two to lock";
    EXPECT_FALSE(offered(51179)) << "nothing locked";
    EXPECT_FALSE(offered(51418)) << "no local styles";
    // 49182 was offered a few lines above in layout mode. Asking for the same id after the switch
    // shows that the mode alone is enough to withdraw it.
    ASSERT_FALSE(Window()->SetUserMode(Quarn::DataEntryView::kBrowseMode).IsError());
    EXPECT_FALSE(offered(49182)) << "outside layout mode";
}

// Clear is followed from the menu's enabler through ExecuteCommand to the undo step. It must take
// the group and its unselected member, pass over the locked rectangle, and put everything back
// with one undo.
TEST_F(LayoutCommands, ClearDeletesTheSelectionWithWhatLiesInItButNotLockedObjectsAndUndoBringsThemBack) {
    const auto offered = [&](uint32_t command) {
        CCmdUI ui;
        ui.m_nID = command;
        UpdateCommandUI(Window(), &ui, 0);
        return bool(ui.m_bEnabled);
    };
    using Quarn::LayoutObject;
    for (const auto& object : Layout()->GetObjectStore())
        object->Select(false);
    EXPECT_FALSE(offered(57632)) << "nothing to clear";
    LayoutObject& group = *Layout()->AddObject(LayoutObject::kGroupObject, {500, 10, 50, 50});
    LayoutObject& member = *Layout()->AddObject(LayoutObject::kTextObject, {505, 15, 20, 20});
    // Membership comes from the parent key, not from the member lying inside the group's bounds.
    // The member is never selected itself, so it can only be deleted by following that key.
    member.SetParentKey(group.GetKey());
    LayoutObject& locked = *Layout()->AddObject(LayoutObject::kRectangleObject, {560, 10, 20, 20});
    locked.SetFlag(LayoutObject::kLockedFlag, true);
    // The keys are read while all the objects still exist. Once the command has run, the
    // references above may point at deleted objects and must not be used.
    const auto groupKey = group.GetKey(), memberKey = member.GetKey(), lockedKey = locked.GetKey();
    const auto firstKey = FirstObject().GetKey();
    for (LayoutObject* object : {&group, &locked, &FirstObject()})
        object->Select(true);
    // Three objects are expected to go: the group, its member and the first object. The count
    // includes the locked rectangle, which is selected but stays, hence before - 3 and not before
    // - 4.
    const size_t before = Layout()->GetObjectStore().GetCount();
    EXPECT_TRUE(offered(57632));
    EXPECT_TRUE(offered(49182));
    EXPECT_FALSE(offered(57637)) << "no objects copied to paste";

    ASSERT_TRUE(ExecuteCommand(Window(), 57632, 0));
    PlayUser();
    const Quarn::LayoutObjectStore& store = Layout()->GetObjectStore();
    EXPECT_EQ(store.GetCount(), before - 3);
    EXPECT_EQ(store.Get(groupKey), nullptr);
    EXPECT_EQ(store.Get(memberKey), nullptr) << "a group's members go with it";
    EXPECT_EQ(store.Get(firstKey), nullptr);
    EXPECT_NE(store.Get(lockedKey), nullptr) << "a locked object stays";
    EXPECT_EQ(Manager().GetUndoKind(), Quarn::kUndoDelete);
    EXPECT_TRUE(Layout()->IsDirty());

    // Undo has to restore the member as well as the objects that were selected, so both the full
    // count and the member's key are checked. The store is asked for again from the layout, not
    // through the reference taken before the undo.
    ASSERT_FALSE(Window()->DoUndo().IsError());
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), before);
    EXPECT_NE(Layout()->GetObjectStore().Get(memberKey), nullptr);
}

// The style commands are judged by what the inspector's analysis of the
// selection found: an object with a look of its own has local styles.
TEST_F(LayoutCommands, TheStyleEnablersReadWhatTheSelectionsPropsFound) {
    using Quarn::LayoutObject;
    LayoutObject& plain = *Layout()->AddObject(LayoutObject::kTextObject, {500, 10, 50, 20});
    LayoutObject& styled = *Layout()->AddObject(LayoutObject::kTextObject, {500, 40, 50, 20});
    // A single property set on the object itself is enough to count as a local style. The plain
    // text gets none, which is the only difference between the two apart from their position.
    styled.EditOwnStyle().Set(Quarn::OVStyle::kBackgroundColor, Quarn::OVStyle::Color{1, 1, 0.2F, 1});
    // The third case mixes both texts and expects true: one styled object suffices for the whole
    // selection. The pointers can be kept across the cases because the loop only selects and
    // reads, and never undoes or deletes.
    const struct {
        const char* what;
        std::vector<LayoutObject*> selected;
        bool localStyles;
    } cases[] = {{"a plain text", {&plain}, false}, {"a text with a fill", {&styled}, true},
                 {"both", {&plain, &styled}, true}};
    for (const auto& c : cases) {
        for (const auto& object : Layout()->GetObjectStore())
            object->Select(false);
        for (LayoutObject* object : c.selected)
            object->Select(true);
        // Select was called on the objects directly, so the property manager is marked stale by
        // hand. Without this GetLayoutCommandState could still answer from the analysis of the
        // previous case.
        Window()->GetSelectionPropMgr().SetDirty();
        const LayoutCommandState state = GetLayoutCommandState(*Window());
        EXPECT_EQ(state.selectionHasLocalStyles, c.localStyles) << c.what;
        EXPECT_EQ(state.singleItem, c.selected.size() == 1) << c.what;
    }
}

// The commands that would make or rename a named style refuse: no step, no change.
TEST_F(LayoutCommands, MakingOrRenamingANamedStyleRefusesAndChangesNothing) {
    FirstObject().Select(true);
    // The target is a selected object, and that decides the outcome: when a part or the background
    // is the target and a name is given, creating succeeds, as the next test shows.
    EXPECT_TRUE(RunCreateStyleCommand(*Window()).IsError());
    EXPECT_TRUE(RunRenameStyleCommand(*Window(), u"Emphasis").IsError());
    EXPECT_FALSE(Manager().CanUndo());
    EXPECT_FALSE(Layout()->IsDirty());
}

// A style made from the selected body names the body and its alternate rows
// and keeps a look of that name for both, as one step that Undo takes back;
// deleting it deletes both looks and the body uses its kind's default again.
// With nothing selected the background takes the style commands.
TEST_F(LayoutCommands, APartsAndTheBackgroundsNamedStylesAreMadeUndoneAndDeleted) {
    using Quarn::OVStyle;
    for (const auto& object : Layout()->GetObjectStore()) object->Select(false);
    // FindPart answers an index, negative when the layout has no such part. The check after it has
    // to stop the test, since names dereferences GetPart(body) without asking again.
    const int32_t body = Layout()->GetPartList().FindPart(Quarn::LayoutPart::kBodyPart);
    ASSERT_GE(body, 0);
    // The theme is read from the layout at every call, so each expectation sees the state after
    // the latest command, undo or redo. The check inside is an EXPECT because a fatal ASSERT can
    // only be used in a function that returns void.
    const auto styles = [this] {
        Quarn::ThemeDef read;
        EXPECT_FALSE(Quarn::ThemeDef::ReadLayoutTheme(*Layout(), read).IsError());
        return read;
    };
    // The part is fetched anew each time and its two names are returned by value, so no pointer to
    // a part is held across an undo or redo.
    const auto names = [&] {
        const Quarn::LayoutPart& part = *Layout()->GetPartList().GetPart(body);
        return std::make_pair(part.GetStyleName(), part.GetAlternateStyleName());
    };
    Window()->SetSelectedPartIndex(int16_t(body));
    ASSERT_FALSE(RunCreateStyleCommand(*Window(), u"Band").IsError());
    EXPECT_EQ(names(), std::make_pair(Quarn::unistring(u"Band"), Quarn::unistring(u"Band")));
    EXPECT_TRUE(styles().HasCustomStyle(OVStyle::kBodyPart, u"Band"));
    EXPECT_TRUE(styles().HasCustomStyle(OVStyle::kAlternateBodyPart, u"Band"));

    ASSERT_FALSE(Manager().Undo().IsError());
    EXPECT_EQ(names(), std::make_pair(Quarn::unistring(), Quarn::unistring()));
    EXPECT_FALSE(styles().HasCustomStyle(OVStyle::kBodyPart, u"Band"));
    ASSERT_FALSE(Manager().Redo().IsError());
    EXPECT_EQ(names().first, u"Band");

    // The body is chosen again after the undo and redo, so the delete has its target whatever
    // those two left selected.
    Window()->SetSelectedPartIndex(int16_t(body));
    // Neither a name nor an object type is given, so the style to delete follows from the selected
    // part: it is the Band that the body uses. Both of its looks go, the one for the body and the
    // one for alternate rows.
    ASSERT_FALSE(RunDeleteStyleCommand(*Window(), {}, OVStyle::kNoObjectType).IsError());
    EXPECT_EQ(names(), std::make_pair(Quarn::unistring(), Quarn::unistring()));
    EXPECT_FALSE(styles().HasCustomStyle(OVStyle::kBodyPart, u"Band"));
    EXPECT_FALSE(styles().HasCustomStyle(OVStyle::kAlternateBodyPart, u"Band"));
    // Deleting leaves a trace: the look is no longer found by HasCustomStyle, yet IsDeleted still
    // knows its name. Absence and deletion are therefore separate states of a theme.
    EXPECT_TRUE(styles().IsDeleted(OVStyle::kAlternateBodyPart, u"Band"));

    // An index of -1 means that no part is selected. With the objects deselected at the start as
    // well, the background is what the following commands work on.
    Window()->SetSelectedPartIndex(-1);
    ASSERT_FALSE(RunCreateStyleCommand(*Window(), u"Backdrop").IsError());
    EXPECT_EQ(Layout()->GetBackgroundStyleName(), u"Backdrop");
    EXPECT_TRUE(styles().HasCustomStyle(OVStyle::kLayoutBackground, u"Backdrop"));
    ASSERT_FALSE(RunRenameStyleCommand(*Window(), u"Canvas").IsError());
    EXPECT_EQ(Layout()->GetBackgroundStyleName(), u"Canvas");
    EXPECT_FALSE(styles().HasCustomStyle(OVStyle::kLayoutBackground, u"Backdrop"));
    // Names are compared without regard to case, so canvas collides with the existing Canvas. The
    // refusal must also leave the background with the name it had.
    EXPECT_NE(RunCreateStyleCommand(*Window(), u"canvas").GetError(), 0) << "a taken name is refused";
    EXPECT_EQ(Layout()->GetBackgroundStyleName(), u"Canvas");
}

// Group makes the selected objects the members of a new group over them,
// which becomes the selection, as one step to undo.
TEST_F(LayoutCommands, GroupMakesOneObjectOfTheSelection) {
    for (const auto& object : Layout()->GetObjectStore()) object->Select(false);
    Quarn::LayoutObject* a = Layout()->AddObject(Quarn::LayoutObject::kTextObject, {10, 10, 50, 20});
    Quarn::LayoutObject* b = Layout()->AddObject(Quarn::LayoutObject::kTextObject, {100, 60, 40, 20});
    a->Select(true);
    b->Select(true);
    const size_t count = Layout()->GetObjectStore().GetCount();
    Quarn::LayoutObject* made = nullptr;
    // The command hands the new group back through its last argument, which spares the test a
    // search for it. The pointer is used only up to the undo below, which removes the group again.
    ASSERT_FALSE(RunGroupCommand(*Window(), true, 1, 1, &made).IsError());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), Quarn::LayoutObject::kGroupObject);
    // The bounds are the union of both objects. Across, 10 to 60 and 100 to 140 give a width of
    // 130 from 10; down, 10 to 30 and 60 to 80 give a height of 70 from 10.
    EXPECT_EQ(made->GetBounds(), (Quarn::CoordRect{10, 10, 130, 70}));
    EXPECT_TRUE(made->IsSelected());
    const std::vector<Quarn::LayoutObject*> members = Layout()->GetObjectStore().GetChildren(made->GetKey());
    // Pointers are compared, so the members must be the very same objects, not copies, and in
    // their order from back to front: a was added before b.
    EXPECT_EQ(members, (std::vector<Quarn::LayoutObject*>{a, b}));
    EXPECT_FALSE(a->IsSelected() || b->IsSelected());
    EXPECT_EQ(Manager().GetUndoKind(), Quarn::kUndoGroup);
    ASSERT_FALSE(Manager().Undo().IsError());
    // The count was taken before grouping, so equality means that undo removed the group object
    // and kept both members.
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), count);
}

// The launchers are called directly, past the menus, and must check the state for themselves. Two
// objects are selected, enough to align and to lock, so it is browse mode that makes those two
// answer error 3.
TEST_F(LayoutCommands, LaunchersRefuseWhereTheEnablersWould) {
    FirstObject().Select(true);
    Layout()->AddObject(Quarn::LayoutObject::kTextObject, {0, 0, 5, 5})->Select(true);
    ASSERT_FALSE(Window()->SetUserMode(Quarn::DataEntryView::kBrowseMode).IsError());
    EXPECT_EQ(RunAlignDistributeCommand(*Window(), 51286).GetError(), 3);
    EXPECT_EQ(RunLockCommand(*Window(), true).GetError(), 3);
    EXPECT_EQ(RunCreateStyleCommand(*Window()).GetError(), 3);
}

// The enabling rules are plain functions of a LayoutCommandState, so they are tested here without
// a window. The variants are copies of one state with a few fields changed, which ties each
// differing answer to those fields.
TEST(LayoutCommandEnabling, TheSelectionDecidesAndAReadOnlyFileOrLimitedAccessDisablesEveryId) {
    LayoutCommandState twoUnlocked;
    twoUnlocked.writable = true;
    twoUnlocked.layoutAccess = 3;
    twoUnlocked.layoutMode = true;
    twoUnlocked.commandsAllowed = true;
    twoUnlocked.selectedObjects = 2;
    // Shifts bind tighter than the or, so this sets bits 1 and 2, giving 6. The group state below
    // has bit 8 alone, 256. These bits decide that 51181 is enabled for the first and 51177 for
    // the second.
    twoUnlocked.kindFlags = 1u << 1 | 1u << 2;
    twoUnlocked.containsUnlocked = true;
    LayoutCommandState group = twoUnlocked;
    group.selectedObjects = 1;
    group.kindFlags = 1u << 8;
    group.singleItem = true;
    LayoutCommandState apart = twoUnlocked;
    // Only this field differs from twoUnlocked, which leaves it at its default. As grouping is
    // enabled there, that default must be true.
    apart.topSelectionInOneContainer = false;
    LayoutCommandState none = twoUnlocked;
    none.selectedObjects = 0;
    none.kindFlags = 0;
    none.containsUnlocked = false;
    LayoutCommandState background = none;
    // Nothing is selected in this state, yet 51412 is enabled in it: a part or background that can
    // be styled stands in for a selected object.
    background.partOrBackgroundStyled = true;

    struct Case {
        const char* what;
        // The cases refer to the states above without copying them, so those must live as long as
        // the table. The loop copies a state before it changes anything in it.
        const LayoutCommandState& state;
        uint32_t command;
        // Chooses which of the two functions is asked: IsLayoutArrangeCommandEnabled when true,
        // IsLayoutStyleCommandEnabled when false.
        bool arrange;
        bool enabled;
    };
    const Case cases[] = {
        {"group two", twoUnlocked, 51176, true, true},        {"group one", group, 51176, true, false},
        {"group two containers' objects", apart, 51176, true, false},
        {"ungroup a group", group, 51177, true, true},         {"ungroup no group", twoUnlocked, 51177, true, false},
        {"lock unlocked", twoUnlocked, 51178, true, true},     {"unlock unlocked", twoUnlocked, 51179, true, false},
        {"rotate a field", twoUnlocked, 51181, true, true},    {"rotate a group", group, 51181, true, false},
        {"order", twoUnlocked, 51182, true, true},             {"order nothing", none, 51185, true, false},
        {"align two", twoUnlocked, 51286, true, true},         {"align one", group, 51290, true, false},
        {"resize two", twoUnlocked, 51299, true, true},        {"duplicate", twoUnlocked, 49182, false, true},
        {"delete nothing", none, 57632, false, false},         {"select all", none, 49168, false, true},
        {"create style of one", group, 51412, false, true},    {"named style", twoUnlocked, 0x9C05, false, true},
        {"create style of two", twoUnlocked, 51412, false, false},
        {"create style of the background", background, 51412, false, true},
        {"no local styles", twoUnlocked, 51418, false, false},
    };
    for (const Case& c : cases) {
        const bool enabled = c.arrange ? IsLayoutArrangeCommandEnabled(c.state, c.command)
                                       : IsLayoutStyleCommandEnabled(c.state, c.command);
        EXPECT_EQ(enabled, c.enabled) << c.what;
        // Each refusal is tried alone: first a file that is not writable with access still 3, then
        // a writable file with access lowered to 2. Both functions are asked about every id,
        // including ids the table assigns to the other one.
        for (bool readOnly : {true, false}) {
            LayoutCommandState refused = c.state;
            if (readOnly)
                refused.writable = false;
            else
                refused.layoutAccess = 2;
            EXPECT_FALSE(IsLayoutArrangeCommandEnabled(refused, c.command)) << c.what;
            EXPECT_FALSE(IsLayoutStyleCommandEnabled(refused, c.command)) << c.what;
        }
    }
}

// The Arrange menu's order items move the selected objects among the objects
// that lie in the same place, each one step that undo takes back; a locked
// object keeps its place.
TEST_F(LayoutCommands, OrderItemsMoveTheSelectionAmongItsSiblingsAsOneStep) {
    using Quarn::LayoutObject;
    for (const auto& object : Layout()->GetObjectStore())
        object->Select(false);
    // A spans 600 to 640 across and 10 to 50 down, B 620 to 660 and 20 to 60, so they overlap. D,
    // at 615 to 625 and 25 to 35, touches both. C starts at 700 and overlaps none of them. The
    // expected orders below depend on this placement.
    LayoutObject* a = Layout()->AddObject(LayoutObject::kRectangleObject, {600, 10, 40, 40});
    LayoutObject* b = Layout()->AddObject(LayoutObject::kRectangleObject, {620, 20, 40, 40});
    LayoutObject* c = Layout()->AddObject(LayoutObject::kRectangleObject, {700, 10, 20, 20});
    LayoutObject* d = Layout()->AddObject(LayoutObject::kRectangleObject, {615, 25, 10, 10});
    // Both tables go by key and not by pointer, because every case that moves something is undone
    // and the objects have to be found again afterwards.
    const std::map<uint64_t, char> names = {{a->GetKey().GetValue(), 'A'}, {b->GetKey().GetValue(), 'B'},
                                            {c->GetKey().GetValue(), 'C'}, {d->GetKey().GetValue(), 'D'}};
    const std::map<char, Quarn::KTSerialKey<9>> keys = {
        {'A', a->GetKey()}, {'B', b->GetKey()}, {'C', c->GetKey()}, {'D', d->GetKey()}};
    // The four from back to front; '<' first when the first of them lies behind every other object.
    const auto order = [&] {
        std::string seen;
        const std::vector<LayoutObject*> top = Layout()->GetObjectStore().GetChildren(LayoutObject::kNoObjectKey);
        for (const LayoutObject* object : top)
            if (const auto found = names.find(object->GetKey().GetValue()); found != names.end())
                seen += found->second;
        // Other objects of the layout are left out of the string, so without this mark D in front
        // of them and D behind them would read alike. It is what tells 51184, to the back of
        // everything, from a move behind A only.
        if (!top.empty() && names.contains(top.front()->GetKey().GetValue())) seen = "<" + seen;
        return seen;
    };
    // The cases compare with this starting order. The missing '<' also shows that some other
    // object lies behind the four, without which the back case would have nothing to pass.
    ASSERT_EQ(order(), "ABCD");
    Layout()->SetDirty(false);
    struct Case {
        const char* selected;
        uint32_t command;
        const char* after;
    };
    // In the first case D skips C, which it does not overlap, and stops just behind B: ADBC. In
    // the fourth, A and B move together past D, the nearest object in front that they overlap, and
    // land as CDAB with A still behind B.
    const Case cases[] = {
        {"D", 51182, "ADBC"},  // backward: just behind the nearest object it overlaps
        {"C", 51182, "ACBD"},  // overlapping nothing: one step back
        {"A", 51183, "BACD"},  // forward: just in front of the nearest it overlaps
        {"AB", 51183, "CDAB"}, // several: their order among themselves kept
        {"D", 51184, "<DABC"}, // to the back of everything
        {"A", 51185, "BCDA"},  // to the front
        {"", 51185, "ABCD"},   // nothing selected: nothing
        {"L", 51185, "ABCD"},  // locked: left where it is
    };
    for (const Case& t : cases) {
        for (const auto& object : Layout()->GetObjectStore())
            object->Select(false);
        // L names no object: it stands for A selected while locked. The empty string selects
        // nothing, since the loop below ends at once.
        const bool locked = std::string(t.selected) == "L";
        for (const char* name = locked ? "A" : t.selected; *name; ++name)
            Layout()->GetObjectStore().Get(keys.at(*name))->Select(true);
        Layout()->GetObjectStore().Get(keys.at('A'))->SetFlag(LayoutObject::kLockedFlag, locked);
        const size_t steps = Manager().GetUndoCount();
        PerformLayoutStyleCommand(Window(), t.command, true);
        EXPECT_EQ(order(), t.after) << t.selected << " " << t.command;
        // A case that expects the starting order must add no undo step. Undoing after it would not
        // belong to this case, so the undo below is skipped as well.
        const bool moved = std::string(t.after) != "ABCD";
        EXPECT_EQ(Manager().GetUndoCount(), steps + (moved ? 1 : 0)) << t.selected << " " << t.command;
        if (moved) {
            EXPECT_EQ(Manager().GetUndoKind(), Quarn::kUndoArrange);
            ASSERT_FALSE(Window()->DoUndo().IsError());
        }
        // The lock was set on the object directly and not through a command, so it is cleared the
        // same way before the next case.
        Layout()->GetObjectStore().Get(keys.at('A'))->SetFlag(LayoutObject::kLockedFlag, false);
        EXPECT_EQ(order(), "ABCD") << "undone: " << t.selected << " " << t.command;
    }
}

// Resize To gives the selection the smallest or largest width, height or
// both of its objects; a flat line keeps its flatness, a text its lines, a
// locked object its size.
TEST_F(LayoutCommands, ResizeToGivesTheSelectionItsSmallestOrLargestSize) {
    using Quarn::LayoutObject;
    using Quarn::CoordRect;
    using Key = Quarn::KTSerialKey<9>;
    // Undo reads the layout back: objects are found by key.
    const auto object = [&](const Key& key) { return Layout()->GetObjectStore().Get(key); };
    const auto selectOnly = [&](std::vector<Key> keys) {
        for (const auto& each : Layout()->GetObjectStore())
            each->Select(false);
        for (const Key& key : keys)
            object(key)->Select(true);
    };
    const Key small = Layout()->AddObject(LayoutObject::kRectangleObject, {600, 10, 40, 10})->GetKey();
    const Key wide = Layout()->AddObject(LayoutObject::kRectangleObject, {600, 60, 80, 20})->GetKey();
    const Key line = Layout()->AddObject(LayoutObject::kLineObject, {600, 100, 50, 0})->GetKey();
    LayoutObject* made = Layout()->AddObject(LayoutObject::kTextObject, {700, 10, 60, 60});
    made->SetText(u"One\rTwo\rThree");
    const Key text = made->GetKey();
    std::vector<CoordRect> had;
    // The order small, wide, line fixes the indexes of had, and Case::after uses the same order.
    for (const Key& key : {small, wide, line})
        had.push_back(object(key)->GetBounds());
    struct Case {
        const char* what;
        std::vector<Key> selected;
        uint32_t command;
        std::vector<CoordRect> after; // small, wide, line
    };
    // Worked through: the smallest of 40 and 80 narrows wide to 40. With the line included, the
    // largest width is 80 and the largest height 20, but the line keeps height 0. For wide and
    // line the smallest width is 50, while the height stays 20 because the line's 0 is not
    // counted.
    const Case cases[] = {
        {"smallest width", {small, wide}, 51294, {{600, 10, 40, 10}, {600, 60, 40, 20}, had[2]}},
        {"largest height", {small, wide}, 51298, {{600, 10, 40, 20}, had[1], had[2]}},
        {"largest both, a flat line stays flat", {small, wide, line}, 51299,
         {{600, 10, 80, 20}, had[1], {600, 100, 80, 0}}},
        {"smallest both, the line counts only across", {wide, line}, 51296, {had[0], {600, 60, 50, 20}, had[2]}},
        {"one object alone", {wide}, 51297, {had[0], had[1], had[2]}},
    };
    for (const Case& c : cases) {
        selectOnly(c.selected);
        const size_t steps = Manager().GetUndoCount();
        PerformLayoutStyleCommand(Window(), c.command, true);
        EXPECT_EQ(object(small)->GetBounds(), c.after[0]) << c.what;
        EXPECT_EQ(object(wide)->GetBounds(), c.after[1]) << c.what;
        EXPECT_EQ(object(line)->GetBounds(), c.after[2]) << c.what;
        // A single object has nothing to be matched to and leaves no step, so undo runs only when
        // the count has grown. Each case thus starts again from the original sizes.
        if (Manager().GetUndoCount() > steps) {
            EXPECT_EQ(Manager().GetUndoKind(), Quarn::kUndoResize) << c.what;
            ASSERT_FALSE(Window()->DoUndo().IsError());
        }
        EXPECT_EQ(object(small)->GetBounds(), had[0]) << "undone: " << c.what;
    }
    // The smallest height would cut the text's three lines: it keeps them.
    object(wide)->SetFlag(LayoutObject::kLockedFlag, true);
    // The smallest height in this selection is the 10 of small. The text shrinks from 60 but stops
    // above 30, which its three lines need, and wide keeps its 20 because it is locked.
    selectOnly({small, text, wide});
    PerformLayoutStyleCommand(Window(), 51295, true);
    EXPECT_EQ(object(small)->GetBounds(), had[0]) << "already the lowest";
    EXPECT_GT(double(object(text)->GetBounds().height), 3 * 10.0) << "three lines stay";
    EXPECT_LT(double(object(text)->GetBounds().height), 60.0);
    EXPECT_EQ(object(wide)->GetBounds(), had[1]) << "locked";
}

// Lock and Unlock are one step each; a locked object then refuses the
// arrange items, and a tab control whose panels hold objects is deleted only
// once the user agrees (3417).
TEST_F(LayoutCommands, LockUnlockAndTheQuestionBeforeDeletingAFilledControl) {
    using Quarn::LayoutObject;
    const auto offered = [&](uint32_t command) {
        CCmdUI ui;
        ui.m_nID = command;
        UpdateCommandUI(Window(), &ui, 0);
        return bool(ui.m_bEnabled);
    };
    for (const auto& object : Layout()->GetObjectStore())
        object->Select(false);
    LayoutObject* a = Layout()->AddObject(LayoutObject::kRectangleObject, {600, 10, 40, 40});
    LayoutObject* b = Layout()->AddObject(LayoutObject::kTextObject, {600, 60, 40, 20});
    const auto aKey = a->GetKey(), bKey = b->GetKey();
    a->Select(true);
    b->Select(true);
    ASSERT_TRUE(ExecuteCommand(Window(), 51178, 0));
    PlayUser();
    const Quarn::LayoutObjectStore& store = Layout()->GetObjectStore();
    EXPECT_TRUE(store.Get(aKey)->IsLocked() && store.Get(bKey)->IsLocked());
    EXPECT_EQ(Manager().GetUndoKind(), Quarn::kUndoLock);
    // With the whole selection locked there is nothing left to lock, so the two items swap: 51178
    // is withdrawn and 51179 is offered.
    EXPECT_FALSE(offered(51178));
    EXPECT_TRUE(offered(51179));
    ASSERT_TRUE(ExecuteCommand(Window(), 51179, 0));
    PlayUser();
    EXPECT_FALSE(store.Get(aKey)->IsLocked() || store.Get(bKey)->IsLocked());
    EXPECT_EQ(Manager().GetUndoKind(), Quarn::kUndoUnlock);
    ASSERT_FALSE(Window()->DoUndo().IsError());
    EXPECT_TRUE(Layout()->GetObjectStore().Get(aKey)->IsLocked()) << "undo locks again";

    for (const auto& object : Layout()->GetObjectStore())
        object->Select(false);
    LayoutObject* control = Layout()->AddObject(LayoutObject::kTabControlObject, {600, 200, 200, 100});
    LayoutObject* panel = Layout()->AddObject(LayoutObject::kTabPanelObject, {600, 220, 200, 80});
    // The text hangs from the panel and the panel from the tab control, so it is two levels below
    // the selected object. The question must come from looking into the panels, and the deletion
    // must reach just as deep.
    panel->SetParentKey(control->GetKey());
    LayoutObject* inside = Layout()->AddObject(LayoutObject::kTextObject, {610, 230, 50, 20});
    inside->SetParentKey(panel->GetKey());
    const auto controlKey = control->GetKey(), insideKey = inside->GetKey();
    control->Select(true);
    // Answer 2 declines and answer 1 agrees. Declining comes first because the control is gone
    // after agreeing. The control is selected only once, so the declined round also has to leave
    // it selected for the second.
    for (int answer : {2, 1}) {
        const size_t steps = Manager().GetUndoCount();
        // The answer is queued before the command starts, since the question comes up while it is
        // being carried out.
        Testing::ScriptedUser::Queue(Testing::Answer::Button(answer));
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        ASSERT_TRUE(ExecuteCommand(Window(), 57632, 0));
        PlayUser();
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + 1) << "asked first";
        const bool deleted = answer == 1;
        EXPECT_EQ(Layout()->GetObjectStore().Get(controlKey) == nullptr, deleted) << answer;
        EXPECT_EQ(Layout()->GetObjectStore().Get(insideKey) == nullptr, deleted) << answer;
        EXPECT_EQ(Manager().GetUndoCount(), steps + (deleted ? 1 : 0)) << answer;
    }
    // No answer is left over, so each round really used the one queued for it.
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
}

// The layout bar's tools: each chooses its tool in layout mode; a second
// click on the tool in use keeps it after each object drawn, and it shows in
// the locked style (check state 2).
TEST_F(LayoutCommands, TheLayoutToolsChooseTheToolForTheNextObject) {
    // Answers whether the tool is offered together with its check state: 0 for a tool not in use,
    // 1 for the chosen one, 2 for one that is kept.
    const auto ui = [&](uint32_t command) {
        CCmdUI state;
        state.m_nID = command;
        UpdateCommandUI(Window(), &state, 0);
        return std::pair<bool, int>(bool(state.m_bEnabled), state.m_nCheck);
    };
    struct Case {
        uint32_t command;
        int32_t tool;
    };
    // The tool numbers do not follow the ids: 51249 gives 10, while 51348 gives 8 and 51312 gives
    // 9. The row ends with 51240, the pointer, so the line tool chosen after the loop gets a first
    // click, not a second one.
    const Case cases[] = {{51241, 2}, {51242, 3}, {51243, 4}, {51246, 5},
                          {51247, 6}, {51248, 7}, {51249, 10}, {51348, 8}, {51312, 9}, {51240, 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(ExecuteCommand(Window(), c.command, 0)) << c.command;
        PlayUser();
        EXPECT_EQ(Window()->GetCurrentTool(), c.tool) << c.command;
        EXPECT_EQ(ui(c.command), std::pair(true, 1)) << c.command;
    }
    ASSERT_TRUE(ExecuteCommand(Window(), 51242, 0));
    EXPECT_FALSE(Window()->GetOperations().IsToolSticky()) << "one line, then the pointer";
    EXPECT_EQ(ui(51242), std::pair(true, 1));
    // The command is the same as before; what makes the tool stick is that it is already the
    // current one.
    ASSERT_TRUE(ExecuteCommand(Window(), 51242, 0));
    EXPECT_TRUE(Window()->GetOperations().IsToolSticky()) << "chosen again: kept";
    EXPECT_EQ(ui(51242), std::pair(true, 2)) << "shown locked";
    EXPECT_EQ(ui(51240), std::pair(true, 0));
    ASSERT_FALSE(Window()->SetUserMode(Quarn::DataEntryView::kBrowseMode).IsError());
    EXPECT_FALSE(ui(51242).first) << "outside layout mode";
}

// Copy Style takes one source's style: an object's, a part's, or with nothing
// selected the background's; Paste Style gives it to unlocked objects (one
// step, 3312 once for the locked), to the part, or to the background, which
// takes only its fill.
TEST_F(LayoutCommands, CopiedStylesGoFromOneSourceToTheSelectionAPartOrTheBackground) {
    using Quarn::LayoutObject;
    using Quarn::OVStyle;
    using Key = Quarn::KTSerialKey<9>;
    // A command that changes nothing reads the layout back: objects are found by key.
    const auto object = [&](const Key& key) { return Layout()->GetObjectStore().Get(key); };
    const auto selectOnly = [&](std::vector<Key> keys) {
        for (const auto& each : Layout()->GetObjectStore())
            each->Select(false);
        for (const Key& key : keys)
            object(key)->Select(true);
    };
    LayoutObject* made = Layout()->AddObject(LayoutObject::kRectangleObject, {600, 10, 40, 40});
    made->EditOwnStyle().Set(OVStyle::kBackgroundColor, OVStyle::Color{1, 0.8F, 0.2F, 1});
    made->EditOwnStyle().Set(OVStyle::kBorderTopWidth, OVStyle::Length{3});
    // A copy by value, so the later comparisons do not depend on the source object still being
    // there.
    const OVStyle copied = made->GetOwnStyle();
    const Key source = made->GetKey();
    const Key plain = Layout()->AddObject(LayoutObject::kRectangleObject, {600, 60, 40, 40})->GetKey();
    made = Layout()->AddObject(LayoutObject::kRectangleObject, {600, 110, 40, 40});
    made->SetFlag(LayoutObject::kLockedFlag, true);
    const Key locked = made->GetKey();
    // Both styles are recorded before any paste: one to show that the locked object was passed
    // over, the other to show what undo restores.
    const OVStyle lockedHad = object(locked)->GetOwnStyle(), plainHad = object(plain)->GetOwnStyle();
    Window()->SetSelectedPartIndex(-1);

    // With two objects selected it would be unclear whose style to take, so nothing is copied. The
    // paste that follows then has no style to give and must leave no undo step.
    selectOnly({source, plain});
    PerformLayoutStyleCommand(Window(), 51407, true);
    EXPECT_FALSE(HasCopiedObjectStyle()) << "two objects are no one source";
    const size_t steps = Manager().GetUndoCount();
    PerformLayoutStyleCommand(Window(), 51408, true);
    EXPECT_EQ(Manager().GetUndoCount(), steps) << "nothing to paste";

    selectOnly({source});
    PerformLayoutStyleCommand(Window(), 51407, true);
    ASSERT_TRUE(HasCopiedObjectStyle());
    // A mixed selection is not refused as a whole: the unlocked rectangle takes the style in one
    // step, and the locked one keeps its own and is reported to the user.
    selectOnly({plain, locked});
    PerformLayoutStyleCommand(Window(), 51408, true);
    EXPECT_EQ(object(plain)->GetOwnStyle(), copied);
    EXPECT_EQ(object(locked)->GetOwnStyle(), lockedHad) << "locked";
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.text.find(u"locked") != std::u16string::npos, true);
    EXPECT_EQ(Manager().GetUndoCount(), steps + 1);
    ASSERT_FALSE(Window()->DoUndo().IsError());
    EXPECT_EQ(object(plain)->GetOwnStyle(), plainHad) << "undone";

    // Nothing selected: the background takes the fill, not the border.
    selectOnly({});
    PerformLayoutStyleCommand(Window(), 51408, true);
    const OVStyle& background = Layout()->GetBackgroundStyle();
    // The copied style holds both a background colour and a top border width. Finding the first
    // and not the second shows that the background filters what it takes.
    EXPECT_NE(background.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor), nullptr);
    EXPECT_EQ(background.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderTopWidth), nullptr);

    // A selected part gives and takes a style whole.
    Window()->SetSelectedPartIndex(0);
    // No object is selected at this point, so the part is the target. It takes the border along
    // with the fill, hence the comparison with the whole copied style.
    PerformLayoutStyleCommand(Window(), 51408, true);
    EXPECT_EQ(Layout()->GetPartList().GetPart(0)->GetStyle(), copied);
    Window()->SetSelectedPartIndex(-1);
}

// A field renamed from a column title is one schema commit; the labels it
// renames on the window's layout are one layout step that undo takes back,
// and a rename no label of the layout reads leaves no step.
TEST_F(LayoutCommands, ARenameFromATitleIsOneLayoutStepOnlyWhenTheLayoutChanged) {
    using Quarn::LayoutObject;
    // The layout names a table alias, while fields belong to the base table behind it. The alias
    // key is therefore resolved first, and the catalog is fetched for the base table.
    Quarn::OVFileUser& file = Window()->GetFileUser();
    Quarn::DBFieldCatalog* catalog =
        file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(Layout()->GetTableAliasKey()));
    ASSERT_NE(catalog, nullptr);
    // The result holds the alias and field keys, not the name used to look it up. That is why
    // city, made before the rename, answers Town afterwards.
    const auto field = [&](const char16_t* name) {
        Quarn::KTSerialKey<9> key;
        EXPECT_TRUE(catalog->GetKeyByName(name, key)) << Quarn::unistring(name).ToUTF8();
        return Quarn::DBFieldSpec(Layout()->GetTableAliasKey(), key);
    };
    // Counts text objects whose whole text equals the name; the condition is a bool and adds 0 or
    // 1.
    const auto labels = [&](const char16_t* text) {
        size_t count = 0;
        for (const auto& object : Layout()->GetObjectStore())
            count += object->GetType() == LayoutObject::kTextObject && object->GetText() == text;
        return count;
    };
    // Without a label reading City to begin with, finding none after the rename would prove
    // nothing.
    ASSERT_GT(labels(u"City"), 0u);
    const Quarn::DBFieldSpec city = field(u"City");
    const size_t steps = Manager().GetUndoCount();
    ASSERT_FALSE(CommitColumnHeaderFieldRename(*Window(), city, u"Town", true).IsError());
    EXPECT_EQ(city.GetName(file), u"Town");
    EXPECT_EQ(labels(u"City"), 0u);
    EXPECT_GT(labels(u"Town"), 0u);
    EXPECT_EQ(Manager().GetUndoCount(), steps + 1);
    EXPECT_EQ(Manager().GetUndoKind(), Quarn::kUndoOutsideChange);
    // Undo is checked on the labels alone: it takes back the layout step, and they read City
    // again.
    ASSERT_FALSE(Window()->DoUndo().IsError());
    EXPECT_GT(labels(u"City"), 0u) << "the labels read as before";

    // A field no layout shows: nothing to take back.
    const Quarn::DBFieldSpec note = field(u"Opening Note");
    // The counterpart of the check on City: no label may show this name, or the rename would
    // rightly change the layout and leave a step. The field itself is still renamed, only without
    // an undo step.
    ASSERT_EQ(labels(u"Opening Note"), 0u);
    const size_t before = Manager().GetUndoCount();
    ASSERT_FALSE(CommitColumnHeaderFieldRename(*Window(), note, u"First Note", true).IsError());
    EXPECT_EQ(note.GetName(file), u"First Note");
    EXPECT_EQ(Manager().GetUndoCount(), before);
}

} // namespace

namespace {

// OfferedExportName takes a stored name and a fallback, here Picture.png. The fallback is offered
// when nothing usable is left of the stored name, so a caller gets a plain file name even for an
// empty one.
TEST(LayoutExportNames, AStoredNameOffersOnlyItsLastComponentAndNeverADevice) {
    struct Case {
        const char16_t* stored;
        const char16_t* offered;
    };
    const Case cases[] = {
        {u"photo.png", u"photo.png"},       {u"../../etc/passwd", u"passwd"},
        {u"C:\\Windows\\win.ini", u"win.ini"}, {u"folder/", u"Picture.png"},
        {u"..", u"Picture.png"},            {u"CON", u"Picture.png"},
        {u"nul.txt", u"Picture.png"},       {u"com3.png", u"Picture.png"},
        {u"LPT1 .jpg", u"Picture.png"},     {u"CON.", u"Picture.png"},
        {u"console.png", u"console.png"},   {u"COM10.png", u"COM10.png"},
        {u"", u"Picture.png"},              {u"a\u0001b.png", u"Picture.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OfferedExportName(c.stored, u"Picture.png"), Quarn::unistring(c.offered))
            << Quarn::unistring(c.stored).ToUTF8();
}

} // namespace
