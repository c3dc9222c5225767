// The layout command family and its dispatcher: kinds, the button action on
// a locked button, which ids do what, and when the enablers allow them.
#include "LayoutModeFixture.h"

#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "layoutmode/commands/LayoutCommandDispatcher.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/commands/LayoutOperations.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "win/AfxWin.h"

using Quarn::DBError;

namespace {

using LayoutCommands = LayoutModeFixture;

TEST_F(LayoutCommands, CommandsTellTheirKinds) {
    struct Case {
        uint32_t command;
        int32_t kind;
    };
    for (const Case& c : {Case{51286, 16}, Case{51289, 16}, Case{51291, 16}, Case{51292, 17}, Case{51293, 17}}) {
        EXPECT_EQ(LMU_AlignDistributeCommand(*Window(), c.command).GetKind(), c.kind) << c.command;
    }
    LMU_FormattingCommand formatting(*Window(), 25, 1, nullptr, 1);
    formatting.SetKind(Quarn::kUndoMove);
    EXPECT_EQ(formatting.GetKind(), Quarn::kUndoFormat);
    EXPECT_EQ(LMU_LockSelectionCommand(*Window(), false).GetKind(), Quarn::kUndoUnlock);
    EXPECT_EQ(LMU_LAY_GroupSelectionCommand(*Window(), true, 1, 1, nullptr).GetKind(), Quarn::kUndoGroup);
}

TEST_F(LayoutCommands, ClearingTheActionOfALockedButtonIsReportedAndChangesNothing) {
    for (const auto& object : Layout()->GetObjectStore())
        object->Select(false);
    Quarn::LayoutObject* button = Layout()->AddObject(Quarn::LayoutObject::kButtonObject, {10, 10, 80, 20});
    ASSERT_NE(button, nullptr);
    button->SetFlag(LayoutObjectView::kLockedObjectFlag, true);
    button->Select(true);
    const Quarn::KTSerialKey<9> key = button->GetKey();
    Layout()->SetDirty(false);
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

TEST_F(LayoutCommands, IdsWithoutWorkChangeNothingAndTheRefreshesOnlyRefresh) {
    FirstObject().Select(true);
    for (uint32_t command : {51180u, 51186u, 51250u, 51285u, 51300u, 51350u, 51404u, 51410u, 51411u, 51421u,
                             51425u, 51416u, 51417u}) {
        ShowWindow();
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();
        const Quarn::CoordRect bounds = FirstObject().GetBounds();
        PerformLayoutStyleCommand(Window(), command, true);
        EXPECT_EQ(Window()->GetDocViewController()->NeedsUpdate(), command == 51416 || command == 51417) << command;
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown) << command;
        EXPECT_FALSE(Manager().CanUndo()) << command;
        EXPECT_FALSE(Layout()->IsDirty()) << command;
        EXPECT_EQ(FirstObject().GetBounds(), bounds) << command;
    }
}

TEST_F(LayoutCommands, TheMenusOfferArrangeCommandsByTheSelection) {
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
    Layout()->GetObjectStore().GetAt(0)->Select(true);
    Layout()->GetObjectStore().GetAt(1)->Select(true);
    EXPECT_TRUE(offered(49182)) << "two to duplicate";
    EXPECT_TRUE(offered(57632)) << "two to clear";
    EXPECT_TRUE(offered(51176)) << "two to group";
    EXPECT_TRUE(offered(51286)) << "two to align";
    EXPECT_TRUE(offered(51293)) << "two to distribute";
    EXPECT_FALSE(offered(51294)) << "resizing to one size is not carried out yet";
    // Locking is not carried out yet: a click on it would do nothing, so it
    // stays greyed whatever is selected.
    EXPECT_FALSE(offered(51178));
    EXPECT_FALSE(offered(51179)) << "nothing locked";
    EXPECT_FALSE(offered(51418)) << "no local styles";
    ASSERT_FALSE(Window()->SetUserMode(Quarn::DataEntryView::kBrowseMode).IsError());
    EXPECT_FALSE(offered(49182)) << "outside layout mode";
}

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
    member.SetParentKey(group.GetKey());
    LayoutObject& locked = *Layout()->AddObject(LayoutObject::kRectangleObject, {560, 10, 20, 20});
    locked.SetFlag(LayoutObject::kLockedFlag, true);
    const auto groupKey = group.GetKey(), memberKey = member.GetKey(), lockedKey = locked.GetKey();
    const auto firstKey = FirstObject().GetKey();
    for (LayoutObject* object : {&group, &locked, &FirstObject()})
        object->Select(true);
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
    styled.EditOwnStyle().Set(Quarn::OVStyle::kBackgroundColor, Quarn::OVStyle::Color{1, 1, 0.2F, 1});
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
        Window()->GetSelectionPropMgr().SetDirty();
        const LayoutCommandState state = GetLayoutCommandState(*Window());
        EXPECT_EQ(state.selectionHasLocalStyles, c.localStyles) << c.what;
        EXPECT_EQ(state.singleItem, c.selected.size() == 1) << c.what;
    }
}

// The commands that would make or rename a named style refuse: no step, no change.
TEST_F(LayoutCommands, MakingOrRenamingANamedStyleRefusesAndChangesNothing) {
    FirstObject().Select(true);
    EXPECT_TRUE(RunCreateStyleCommand(*Window()).IsError());
    EXPECT_TRUE(RunRenameStyleCommand(*Window(), u"Emphasis").IsError());
    EXPECT_FALSE(Manager().CanUndo());
    EXPECT_FALSE(Layout()->IsDirty());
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
    ASSERT_FALSE(RunGroupCommand(*Window(), true, 1, 1, &made).IsError());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), Quarn::LayoutObject::kGroupObject);
    EXPECT_EQ(made->GetBounds(), (Quarn::CoordRect{10, 10, 130, 70}));
    EXPECT_TRUE(made->IsSelected());
    const std::vector<Quarn::LayoutObject*> members = Layout()->GetObjectStore().GetChildren(made->GetKey());
    EXPECT_EQ(members, (std::vector<Quarn::LayoutObject*>{a, b}));
    EXPECT_FALSE(a->IsSelected() || b->IsSelected());
    EXPECT_EQ(Manager().GetUndoKind(), Quarn::kUndoGroup);
    ASSERT_FALSE(Manager().Undo().IsError());
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), count);
}

TEST_F(LayoutCommands, LaunchersRefuseWhereTheEnablersWould) {
    FirstObject().Select(true);
    Layout()->AddObject(Quarn::LayoutObject::kTextObject, {0, 0, 5, 5})->Select(true);
    ASSERT_FALSE(Window()->SetUserMode(Quarn::DataEntryView::kBrowseMode).IsError());
    EXPECT_EQ(RunAlignDistributeCommand(*Window(), 51286).GetError(), 3);
    EXPECT_EQ(RunLockCommand(*Window(), true).GetError(), 3);
    EXPECT_EQ(RunCreateStyleCommand(*Window()).GetError(), 3);
}

TEST(LayoutCommandEnabling, TheSelectionDecidesAndAReadOnlyFileOrLimitedAccessDisablesEveryId) {
    LayoutCommandState twoUnlocked;
    twoUnlocked.writable = true;
    twoUnlocked.layoutAccess = 3;
    twoUnlocked.layoutMode = true;
    twoUnlocked.commandsAllowed = true;
    twoUnlocked.selectedObjects = 2;
    twoUnlocked.kindFlags = 1u << 1 | 1u << 2;
    twoUnlocked.containsUnlocked = true;
    LayoutCommandState group = twoUnlocked;
    group.selectedObjects = 1;
    group.kindFlags = 1u << 8;
    group.singleItem = true;
    LayoutCommandState apart = twoUnlocked;
    apart.topSelectionInOneContainer = false;
    LayoutCommandState none = twoUnlocked;
    none.selectedObjects = 0;
    none.kindFlags = 0;
    none.containsUnlocked = false;

    struct Case {
        const char* what;
        const LayoutCommandState& state;
        uint32_t command;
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
        {"no local styles", twoUnlocked, 51418, false, false},
    };
    for (const Case& c : cases) {
        const bool enabled = c.arrange ? IsLayoutArrangeCommandEnabled(c.state, c.command)
                                       : IsLayoutStyleCommandEnabled(c.state, c.command);
        EXPECT_EQ(enabled, c.enabled) << c.what;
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

} // namespace

namespace {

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
