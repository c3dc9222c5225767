// Undo steps of layout editing: whole-layout snapshots in the file's
// temporary store, taken before an edit, brought back by undo and redo, and
// restored when the edit fails.
#include "LayoutModeFixture.h"

#include "dbcore/DBLibrary.h"
#include "dbcore/KTPosition.h"
#include "ovengine/ThemeDef.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/views/SelectionViewManager.h"

using Quarn::CoordRect;
using Quarn::DBError;
using Quarn::KTSerialKey;

// The snapshot is pushed before the bounds change, so undo has the old place to go back to. If the
// push fails, ASSERT leaves this method and the object stays where it was. Callers use dx as a
// trace: after MoveFirstObject(5), one undo takes 5 points off x again.
void LayoutModeFixture::MoveFirstObject(double dx) const {
    ASSERT_FALSE(PushLayoutUndoSnapshot(*Window(), Quarn::kUndoMove).IsError());
    CoordRect bounds = FirstObject().GetBounds();
    bounds.x += dx;
    FirstObject().SetBounds(bounds);
}

namespace {

/// An edit that changes every part of the layout a snapshot holds, then
/// reports the result it was given.
class ChangeEverything : public LMU_Command {
public:
    // The 5 is the operation number of this edit. The tests read it back through GetUndoOperation
    // and GetRedoOperation to tell this step from a kUndoMove step.
    ChangeEverything(OVDocWindow& window, DBError result) : LMU_Command(window, 5, 0, true, true), mResult(result) {}
    // Makes every change first and returns the given result last, so a run that reports a failure
    // has a fully altered layout to put back, not an untouched one.
    DBError Perform() override {
        Quarn::OVLayout& layout = *GetOpenLayout();
        layout.AddTextObject(u"added", {1, 1, 10, 10});
        CoordRect bounds = layout.GetObjectStore().GetAt(0)->GetBounds();
        bounds.x += 33;
        layout.GetObjectStore().GetAt(0)->SetBounds(bounds);
        layout.GetPartList().SetPartHeight(0, 321);
        // Flipping the bit, not setting it, makes the flags differ from the earlier state
        // whichever way the layout had them.
        layout.SetLayoutFlags(layout.GetLayoutFlags() ^ Quarn::OVLayout::kTextRulerFlag);
        layout.SetThemeKey(KTSerialKey<9>(uint64_t{7}));
        layout.GetGuides().Add({true, 120, false});
        // Global guides are reached through the window and not the layout, so a restore has to
        // cover both places.
        GetWindow().GetGlobalGuides().Add({false, 60, true});
        Quarn::ThemeMetadata metadata;
        metadata.Set(u"swatches", u"#102030");
        layout.SetMetadata(metadata);
        Quarn::ThemeDef styles;
        styles.EditStyle(Quarn::OVStyle::kTextBox)
            .Set(Quarn::OVStyle::kFontSize, Quarn::OVStyle::Length{31, Quarn::OVStyle::kUnitPoints});
        Quarn::ThemeDef::WriteLayoutTheme(layout, styles);
        return mResult;
    }

private:
    // Handed back unchanged by Perform; a default DBError makes the edit a success.
    DBError mResult;
};

/// What a snapshot holds of the layout, to compare.
struct LayoutState {
    size_t objects;
    // Bounds of the object at index 0 alone, the one that ChangeEverything and MoveFirstObject
    // shift.
    CoordRect firstBounds;
    Quarn::Coord firstPartHeight;
    uint64_t flags;
    KTSerialKey<9> theme;
    bool dirty;
    Quarn::GuideList guides;
    Quarn::GuideList globalGuides;
    Quarn::ThemeMetadata metadata;
    // Tells only whether a local text box style exists, not what it holds.
    bool localStyles;
    // The defaulted comparison takes in every field, so a field added here is compared by all the
    // tests without further work, provided its type has operator== too.
    bool operator==(const LayoutState&) const = default;
};

// Gathers the state into values of its own, so a state taken earlier can be compared after the
// layout has changed. The layout must have at least one object and one part, because index 0 of
// both is read without a check.
LayoutState UndoStateOf(OVDocWindow& window) {
    const Quarn::OVLayout& layout = *window.GetLayout();
    Quarn::ThemeDef styles;
    Quarn::ThemeDef::ReadLayoutTheme(layout, styles);
    // The values are matched to the fields of LayoutState by position, so a new field needs its
    // value at the same place here.
    return {layout.GetObjectStore().GetCount(),
            layout.GetObjectStore().GetAt(0)->GetBounds(),
            layout.GetPartList().GetPart(0)->GetHeight(),
            layout.GetLayoutFlags(),
            layout.GetThemeKey(),
            layout.IsDirty(),
            layout.GetGuides(),
            window.GetGlobalGuides(),
            layout.GetMetadata(),
            styles.GetStyle(Quarn::OVStyle::kTextBox) != nullptr};
}

using LayoutUndo = LayoutModeFixture;

// Runs the same full edit with an error code, with 1 and with -1. Each round begins with the
// layout the round before put back, so a restore that left it dirty would also stop the next round
// at its first assertion.
TEST_F(LayoutUndo, AnEditThatFailsOrDoesNothingLeavesTheLayoutAsItWasAndRecordsNoStep) {
    for (int32_t result : {int32_t(DBError::kFileDamaged), 1, -1}) {
        const LayoutState before = UndoStateOf(*Window());
        ASSERT_FALSE(before.dirty);
        EXPECT_EQ(RunLayoutCommand(*Window(), new ChangeEverything(*Window(), DBError(result))).GetError(), result);
        EXPECT_TRUE(UndoStateOf(*Window()) == before) << result;
        EXPECT_FALSE(Manager().CanUndo()) << result;
        EXPECT_TRUE(Manager().IsSnapshotEnabled()) << "the switch comes back after a failure";
    }
    // A snapshot that is dropped leaves nothing behind in the temporary store.
    Quarn::KTPosition root = Window()->GetFileUser().GetTempFilePos();
    // Snapshot nodes are named by layout key and snapshot id together; the check is for id 1 of
    // this layout.
    EXPECT_FALSE(root.NodeExists(LMU_Command::SnapshotNodeKey(Layout()->GetKey(), 1)));
}

// One step is taken through undo, redo and undo again, with the full state compared after the
// first undo and the redo. The paste location is set to (12, 34) before the edit and (56, 78)
// after it, so finding (12, 34) after the undo shows that it came from the snapshot.
TEST_F(LayoutUndo, UndoAndRedoBringBackTheWholeLayoutTheirDirtyStateAndThePasteLocation) {
    SelectionViewManager* selection = Window()->GetSelectionViewManager();
    ASSERT_NE(selection, nullptr);
    selection->SetPasteLocation({12, 34});
    const LayoutState before = UndoStateOf(*Window());
    ASSERT_FALSE(RunLayoutCommand(*Window(), new ChangeEverything(*Window(), DBError())).IsError());
    const LayoutState after = UndoStateOf(*Window());
    EXPECT_TRUE(after.dirty);
    EXPECT_EQ(after.objects, before.objects + 1);
    EXPECT_EQ(after.guides.GetCount(), 1u);
    EXPECT_EQ(after.metadata.Get(u"swatches"), u"#102030");
    EXPECT_TRUE(after.localStyles);
    EXPECT_EQ(Window()->GetUndoOperation(), 5);
    selection->SetPasteLocation({56, 78});

    ASSERT_FALSE(Window()->DoUndo().IsError());
    EXPECT_TRUE(UndoStateOf(*Window()) == before) << "the whole layout, and clean as it was";
    EXPECT_EQ(Window()->GetSelectionViewManager()->GetPasteLocation(), (Quarn::CoordPoint{12, 34}));
    // With the single step undone, nothing is left to undo, which is reported as -1; the 5 has
    // moved to the redo side.
    EXPECT_EQ(Window()->GetUndoOperation(), -1);
    EXPECT_EQ(Window()->GetRedoOperation(), 5);

    ASSERT_FALSE(Window()->DoRedo().IsError());
    EXPECT_TRUE(UndoStateOf(*Window()) == after);
    EXPECT_EQ(Window()->GetUndoOperation(), 5);
    EXPECT_EQ(Window()->GetRedoOperation(), -1);

    // A new step drops what could be redone.
    ASSERT_FALSE(Window()->DoUndo().IsError());
    // The undo just before has left operation 5 waiting to be redone. Pushing a move now must
    // discard it, as its snapshot no longer follows from the layout's state.
    MoveFirstObject(5);
    EXPECT_FALSE(Manager().CanRedo());
    EXPECT_EQ(Window()->GetUndoOperation(), Quarn::kUndoMove);
}

TEST_F(LayoutUndo, ASnapshotOfALayoutWithoutThemeTakesASetThemeAway) {
    // The sample's layouts name their theme: this one is made to name none.
    Layout()->SetThemeKey(Quarn::KUnknown);
    // Taken while no theme is named. Undo therefore has to clear key 9 and not merely skip a
    // missing value, and redo has to bring back the 9 that was set only after this snapshot.
    ASSERT_FALSE(PushLayoutUndoSnapshot(*Window(), Quarn::kUndoTheme).IsError());
    Layout()->SetThemeKey(KTSerialKey<9>(uint64_t{9}));
    ASSERT_FALSE(Window()->DoUndo().IsError());
    EXPECT_TRUE(Layout()->GetThemeKey() == Quarn::KUnknown);
    ASSERT_FALSE(Window()->DoRedo().IsError());
    EXPECT_EQ(KTSerialKey<9>(Layout()->GetThemeKey()).GetValue(), 9u);
}

TEST_F(LayoutUndo, AThemeChangePointListsTheThemeLeftForAsLongAsTheStepLasts) {
    const KTSerialKey<9> previous = Layout()->GetThemeKey();
    const KTSerialKey<9> next(uint64_t{4});
    // The new theme key is passed in while the layout still names the previous one, so the call
    // has to come before SetThemeKey.
    ASSERT_FALSE(PushThemeChangeUndoSnapshot(*Window(), next).IsError());
    Layout()->SetThemeKey(next);
    EXPECT_EQ(Window()->GetUndoOperation(), Quarn::kUndoTheme);
    EXPECT_TRUE(Manager().GetThemeKey() == next);
    // AddThemeKeyToList answers false for a key that is already listed, which shows that pushing
    // the change point listed the previous theme.
    EXPECT_FALSE(Manager().AddThemeKeyToList(previous)) << "listed while the step lasts";
    ASSERT_FALSE(Window()->DoUndo().IsError());
    EXPECT_TRUE(Layout()->GetThemeKey() == previous);
    // After the undo the step is still held for redo. Clearing the manager drops it, and only then
    // can the previous key be added as new.
    Manager().Clear(true);
    EXPECT_TRUE(Manager().AddThemeKeyToList(previous)) << "the dropped step took its listing";
}

TEST_F(LayoutUndo, SnapshotsSwitchedOffRecordNoStepAndADroppedPointTakesItsSnapshot) {
    Manager().SetEnableSnapshot(false);
    // With snapshots off the push still reports success, so callers need no special case, but no
    // step appears.
    ASSERT_FALSE(PushLayoutUndoSnapshot(*Window(), Quarn::kUndoMove).IsError());
    EXPECT_FALSE(Manager().CanUndo());
    Manager().SetEnableSnapshot(true);

    MoveFirstObject(5);
    ASSERT_TRUE(Manager().CanUndo());
    // The id is read before the step is deleted, because the command is gone afterwards and its
    // node could no longer be named.
    const int32_t id = Manager().GetLastUndoCommand()->GetSnapshotId();
    Quarn::KTPosition root = Window()->GetFileUser().GetTempFilePos();
    ASSERT_TRUE(root.NodeExists(LMU_Command::SnapshotNodeKey(Layout()->GetKey(), id)));
    Manager().DeleteLastCommand(true, true);
    EXPECT_FALSE(Manager().CanUndo());
    EXPECT_FALSE(root.NodeExists(LMU_Command::SnapshotNodeKey(Layout()->GetKey(), id)));
}

// The save point is a position among the kept steps. It is set with one step below it; the first
// step past the depth takes that one away and leaves 0, and the next takes away the saved state
// itself, giving SIZE_MAX.
TEST_F(LayoutUndo, TheOldestStepsGoWithTheirSnapshotsPastTheDepthAndTheSavePointWithThem) {
    constexpr size_t kDepth = Quarn::CommandManager::kMaxUndoSteps;
    MoveFirstObject(1);
    const int32_t oldest = Manager().GetLastUndoCommand()->GetSnapshotId();
    Manager().UpdateSavePoint(); // saved after the first step
    // Starts at 1 because one step has been made already, so the count ends at exactly kDepth with
    // nothing dropped yet.
    for (size_t i = 1; i < kDepth; ++i)
        MoveFirstObject(1);
    ASSERT_EQ(Manager().GetUndoCount(), kDepth);
    Quarn::KTPosition root = Window()->GetFileUser().GetTempFilePos();
    ASSERT_TRUE(root.NodeExists(LMU_Command::SnapshotNodeKey(Layout()->GetKey(), oldest)));
    MoveFirstObject(1);
    EXPECT_EQ(Manager().GetUndoCount(), kDepth) << "the oldest step goes";
    EXPECT_FALSE(root.NodeExists(LMU_Command::SnapshotNodeKey(Layout()->GetKey(), oldest)));
    EXPECT_EQ(Manager().GetSavePoint(), 0u) << "the saved state is now the first one kept";
    MoveFirstObject(1);
    EXPECT_EQ(Manager().GetSavePoint(), SIZE_MAX) << "and then out of reach";
    const double x = FirstObject().GetBounds().x;
    // There were kDepth + 2 moves of 1 point and kDepth steps are kept, so undoing them all takes
    // x back by kDepth and leaves the object 2 points right of where it started.
    for (size_t i = 0; i < kDepth; ++i)
        ASSERT_FALSE(Manager().Undo().IsError());
    EXPECT_FALSE(Manager().CanUndo());
    EXPECT_EQ(FirstObject().GetBounds().x, x - double(kDepth)) << "every kept step undoes";
}

TEST_F(LayoutUndo, TwoLayoutsOfOneFileUseTheSameSnapshotIdApart) {
    const Quarn::KTSerialKey<9> form = Layout()->GetKey();
    const size_t formObjects = Layout()->GetObjectStore().GetCount();
    // The point is used directly and not run through the manager, so the test can choose the
    // snapshot id itself.
    LMU_Command formPoint(*Window(), Quarn::kUndoFormat, 0, true, true);
    formPoint.SaveSnapshot(1);

    Quarn::KTSerialKey<9> list;
    ASSERT_TRUE(Window()->GetFileUser().GetLayoutCatalog().GetLayoutKey(2, list));
    ASSERT_FALSE(Window()->GotoLayout(list).IsError());
    // The two layouts must differ in object count, or a snapshot of the one overwriting that of
    // the other would go unseen in the final check.
    ASSERT_NE(Layout()->GetObjectStore().GetCount(), formObjects);
    LMU_Command listPoint(*Window(), Quarn::kUndoFormat, 0, true, true);
    listPoint.SaveSnapshot(1);

    ASSERT_FALSE(Window()->GotoLayout(form).IsError());
    // Raises the count to formObjects + 1, so the restore has something to take back.
    Layout()->AddTextObject(u"extra", {0, 0, 5, 5});
    formPoint.RestoreSnapshot(1);
    EXPECT_FALSE(formPoint.GetRestoreError().IsError());
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), formObjects);
}

// Each case saves a good snapshot, spoils one entry of its stored node and then restores it. The
// layout must keep the object and flags it had just before the restore, so a bad entry has to be
// found before these are replaced.
TEST_F(LayoutUndo, ADamagedSnapshotRestoresNothingAndIsReported) {
    struct Damage {
        const char* what;
        // A plain function pointer, so the lambdas in the table can capture nothing and work on
        // the node alone.
        void (*apply)(Quarn::KTPosition& node);
    };
    const Damage damages[] = {
        {"no layout flags", [](Quarn::KTPosition& node) { node.Delete(Quarn::KPrivateMemberFlags); }},
        {"flags of 3 bytes",
         [](Quarn::KTPosition& node) {
             // The flags are a 64-bit value, as the next case writes them, so 3 bytes are too
             // short to hold them.
             const uint8_t bytes[3] = {1, 2, 3};
             node.Put(Quarn::KPrivateMemberFlags, bytes, 3);
         }},
        {"flags unlike the definition's",
         [](Quarn::KTPosition& node) { node.PutSwapped(Quarn::KPrivateMemberFlags, uint64_t{0xFFFF}); }},
        {"an unreadable definition",
         [](Quarn::KTPosition& node) {
             const uint8_t bytes[2] = {9, 9};
             node.Put(Quarn::KType, bytes, 2);
         }},
        {"unreadable guides",
         [](Quarn::KTPosition& node) {
             const uint8_t bytes[2] = {9, 9};
             node.Put(Quarn::KGuides, bytes, 2);
         }},
        {"unreadable global guides",
         [](Quarn::KTPosition& node) {
             const uint8_t bytes[2] = {1, 9};
             node.Put(Quarn::KGlobalGuides, bytes, 2);
         }},
        {"unreadable local styles",
         [](Quarn::KTPosition& node) {
             const uint8_t bytes[2] = {1, 0};
             node.Put(Quarn::KLayoutStyleDefs, bytes, 2);
         }},
        {"an object order naming no object",
         [](Quarn::KTPosition& node) {
             // Deletes the first object's own entry but leaves the stored order alone, which then
             // names an object that is not there. Keys that are not serial are passed over, and
             // the assertion ends the search if no serial key turns up.
             Quarn::KTPosition items;
             ASSERT_FALSE(items.SetAnchor(node, Quarn::KItems).IsError());
             Quarn::KTSerialKey<9> first;
             do {
                 ASSERT_TRUE(items.GetNext(first));
             } while (!first.IsSerial());
             items.Delete(first);
         }},
    };
    // Raised before each use, so the eight cases take ids 101 to 108 and no case meets a node
    // damaged by another.
    int32_t id = 100;
    for (const Damage& damage : damages) {
        LMU_Command point(*Window(), Quarn::kUndoFormat, 0, true, true);
        point.SaveSnapshot(++id);
        Layout()->AddTextObject(u"after the snapshot", {0, 0, 5, 5});
        // Taken after the extra object is added. As no restore succeeds, that object stays and the
        // count grows by one with each case.
        const LayoutState changed = UndoStateOf(*Window());
        Quarn::KTPosition root = Window()->GetFileUser().GetTempFilePos();
        Quarn::KTPosition node;
        ASSERT_FALSE(node.SetAnchor(root, LMU_Command::SnapshotNodeKey(Layout()->GetKey(), id)).IsError());
        damage.apply(node);
        // Counting the alerts before the restore lets the last check demand exactly one more,
        // neither silence nor a repeated report.
        const size_t shown = Testing::ScriptedUser::GetTranscript().size();

        point.RestoreSnapshot(id);
        EXPECT_TRUE(point.GetRestoreError().IsError()) << damage.what;
        EXPECT_EQ(UndoStateOf(*Window()).objects, changed.objects) << damage.what;
        EXPECT_EQ(UndoStateOf(*Window()).flags, changed.flags) << damage.what;
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + 1) << damage.what << ": reported";
    }
}

// The second panel is the one shown when the snapshot is taken. The first shows by default, so
// finding the second after the undo proves that the choice was restored and not just reset.
TEST_F(LayoutUndo, UndoBringsBackTheShownPanels) {
    using Quarn::LayoutObject;
    Quarn::LayoutObjectStore& store = Layout()->GetObjectStore();
    LayoutObject* tabs = Layout()->AddObject(LayoutObject::kTabControlObject, {300, 20, 100, 80});
    LayoutObject* first = Layout()->AddObject(LayoutObject::kTabPanelObject, {300, 40, 100, 60});
    LayoutObject* second = Layout()->AddObject(LayoutObject::kTabPanelObject, {300, 40, 100, 60});
    first->SetParentKey(tabs->GetKey());
    second->SetParentKey(tabs->GetKey());
    // The keys are kept because the objects are looked up afresh after the undo; the pointers
    // taken above are not relied on past it.
    const KTSerialKey<9> tabsKey = tabs->GetKey(), secondKey = second->GetKey();
    EXPECT_EQ(store.GetVisiblePanel(*tabs), first) << "the first panel shows until another is chosen";
    EXPECT_FALSE(store.SetVisiblePanel(*tabs, FirstObject())) << "not one of its panels";
    ASSERT_TRUE(store.SetVisiblePanel(*tabs, *second));

    ASSERT_FALSE(PushLayoutUndoSnapshot(*Window(), Quarn::kUndoFormat).IsError());
    store.SetVisiblePanel(*tabs, *first);
    ASSERT_FALSE(Window()->DoUndo().IsError());
    const LayoutObject* shown = store.GetVisiblePanel(*store.Get(tabsKey));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->GetKey() == secondKey);
}

// Snapshot 201 has neither button and 202 has both. Going to 201 takes the icon's count from 1 to
// 0, going to 202 brings it to 1, and restoring 202 again finds no difference and leaves it at 1.
TEST_F(LayoutUndo, RestoringMovesTheLibraryCountsOfTheIconsItTakesAwayOrBrings) {
    Quarn::KTFile& file = Layout()->GetParentCatalog().GetFile();
    KTSerialKey<9> icon, removed;
    ASSERT_FALSE(Quarn::DBLibraryMember::Create(file, {1, 2, 3}, icon).IsError());
    ASSERT_FALSE(Quarn::DBLibraryMember::Create(file, {4, 5}, removed).IsError());
    Quarn::DBLibraryMember member(file, icon);

    LMU_Command without(*Window(), Quarn::kUndoNewObject, 0, true, true);
    without.SaveSnapshot(201);
    // A button with the icon comes, counted by whoever placed it.
    auto* button = static_cast<Quarn::ButtonLayoutObject*>(
        Layout()->AddObject(Quarn::LayoutObject::kButtonObject, {10, 10, 40, 20}));
    button->SetIconLibraryKey(icon);
    // Setting the key on a button does not count the use, so the test adds the reference itself,
    // as placing the button would.
    ASSERT_FALSE(member.AdjustReferenceCount(1).IsError());
    auto* other = static_cast<Quarn::ButtonLayoutObject*>(
        Layout()->AddObject(Quarn::LayoutObject::kButtonObject, {10, 40, 40, 20}));
    other->SetIconLibraryKey(removed);
    LMU_Command with(*Window(), Quarn::kUndoNewObject, 0, true, true);
    with.SaveSnapshot(202);
    EXPECT_EQ(Manager().GetLibraryReferenceCount(icon), 1) << "the snapshot with the button records its icon";
    // A member the library loses meanwhile is skipped.
    Quarn::KTPosition library;
    ASSERT_FALSE(library.SetAnchor(file, Quarn::KLibraryCatalog).IsError());
    // Snapshot 202 still names this member through the second button. Both restores must succeed
    // without it and must not create it again, as the Exists check confirms.
    ASSERT_FALSE(library.Delete(removed).IsError());

    without.RestoreSnapshot(201);
    ASSERT_FALSE(without.GetRestoreError().IsError());
    EXPECT_EQ(member.GetReferenceCount(), 0) << "the button went";
    with.RestoreSnapshot(202);
    ASSERT_FALSE(with.GetRestoreError().IsError());
    EXPECT_EQ(member.GetReferenceCount(), 1) << "the button came back";
    with.RestoreSnapshot(202);
    EXPECT_EQ(member.GetReferenceCount(), 1) << "nothing changed, nothing counted";
    EXPECT_FALSE(Quarn::DBLibraryMember(file, removed).Exists());

    LMU_Command moved(*Window(), Quarn::kUndoMove, 0, true, true);
    moved.SaveSnapshot(203);
    // The button is back in the layout at this point, so a recording snapshot would have raised
    // the manager's count to 2.
    EXPECT_EQ(Manager().GetLibraryReferenceCount(icon), 1) << "a move records no references";
}

// An id of -2 records whatever the kind and flag. Otherwise the flag must be set and the kind must
// not be one of resize, move, arrange, group, ungroup, lock or unlock; align is not among these,
// so it records.
TEST(LayoutUndoReferences, OnlyEditsThatAddOrChangeObjectsRecordLibraryReferencesUnlessTheIdSaysSo) {
    // The rule needs no window: the kinds, the id and the command's own flag.
    struct Case {
        int32_t kind;
        int32_t id;
        bool keep;
        bool records;
    };
    const Case cases[] = {
        {Quarn::kUndoNewObject, 1, true, true},  {Quarn::kUndoFormat, 1, true, true},
        {Quarn::kUndoResize, 1, true, false},    {Quarn::kUndoMove, 1, true, false},
        {Quarn::kUndoArrange, 1, true, false},   {Quarn::kUndoGroup, 1, true, false},
        {Quarn::kUndoUngroup, 1, true, false},   {Quarn::kUndoLock, 1, true, false},
        {Quarn::kUndoUnlock, 1, true, false},    {Quarn::kUndoAlign, 1, true, true},
        {Quarn::kUndoMove, -2, true, true},      {Quarn::kUndoResize, -2, false, true},
        {Quarn::kUndoNewObject, 1, false, false},
    };
    for (const Case& c : cases) {
        // The kind, id and flag are printed because the rows have no labels, and together they
        // identify the one that failed.
        EXPECT_EQ(LMU_Command::RecordsLibraryReferences(c.kind, c.id, c.keep), c.records)
            << c.kind << " " << c.id << " " << c.keep;
    }
}

} // namespace
