// Duplicating, copying and pasting layout objects, and where the copies go.
#include "LayoutModeFixture.h"

#include "definitions/SpecifyFieldDialog.h"
#include "testing/ScriptedUser.h"

#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "layoutmode/views/PastePlacement.h"
#include "platkit/XScrap.h"

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

TEST(PastePlacement, PastesStepByNineDuplicatesRepeatTheirMoveAndNothingLandsAboveOrLeftOfTheLayout) {
    PastePlacement placement;
    const CoordRect copied{100, 50, 40, 20};
    placement.SetSelectionReferenceRect(copied);
    // Each paste leaves its objects selected: the series goes on.
    const CoordPoint first = placement.ComputePasteOffset(copied, {});
    const CoordPoint second = placement.ComputePasteOffset(copied, {});
    const CoordPoint third = placement.ComputePasteOffset(copied, {});
    EXPECT_EQ(first, (CoordPoint{0, 0})) << "the first series starts where the objects came from";
    EXPECT_EQ(second, (CoordPoint{9, 9}));
    EXPECT_EQ(third, (CoordPoint{18, 18}));

    // A new series after the selection was emptied is centred on the click,
    // and never lies beyond the layout's top or left.
    placement.SelectionCleared();
    placement.SetSelectionReferenceRect({});
    EXPECT_EQ(placement.ComputePasteOffset(copied, {300, 10}), (CoordPoint{300 - 20 - 100, 0 - 50}));

    // Other objects pasted are centred on the click by their own size, and a
    // context menu's Paste on its click even while the copies are selected.
    const CoordRect other{20, 200, 100, 30};
    EXPECT_EQ(placement.ComputePasteOffset(other, {300, 100}), (CoordPoint{300 - 50 - 20, 100 - 15 - 200}));
    placement.SetSelectionReferenceRect({250, 85, 100, 30});
    placement.StartSeriesAtClick();
    EXPECT_EQ(placement.ComputePasteOffset(other, {400, 300}), (CoordPoint{400 - 50 - 20, 300 - 15 - 200}));

    // What one window pasted leaves another window's first paste where its
    // objects came from.
    PastePlacement elsewhere;
    elsewhere.SetSelectionReferenceRect(copied);
    EXPECT_EQ(elsewhere.ComputePasteOffset(copied, {}), (CoordPoint{0, 0}));

    struct Step {
        CoordRect selection;
        CoordPoint offset;
    };
    const CoordRect source{10, 10, 30, 30};
    const Step steps[] = {
        {source, {9, 9}},                      // the first duplicate
        {{10 + 9 + 50, 10 + 9, 30, 30}, {59, 9}}, // the duplicate moved by (50, 0), duplicated
        {{0, 0, 60, 60}, {9, 9}},              // another size starts again
    };
    for (const Step& step : steps) {
        EXPECT_EQ(placement.ComputeDuplicateOffset(step.selection), step.offset);
        if (step.selection.width == 30 && step.offset == (CoordPoint{9, 9})) placement.SetDuplicateRect(step.selection);
    }
}

class LayoutObjectCopying : public LayoutModeFixture {
protected:
    void SetUp() override {
        LayoutModeFixture::SetUp();
        for (const auto& object : Layout()->GetObjectStore())
            object->Select(false);
    }
    bool Offered(uint32_t command) {
        CCmdUI ui;
        ui.m_nID = command;
        UpdateCommandUI(Window(), &ui, 0);
        return bool(ui.m_bEnabled);
    }
    void Run(uint32_t command) {
        ASSERT_TRUE(ExecuteCommand(Window(), command, 0)) << command;
        PlayUser();
    }
    std::vector<LayoutObject*> Selected() const {
        std::vector<LayoutObject*> selected;
        for (const auto& object : Layout()->GetObjectStore())
            if (object->IsSelected()) selected.push_back(object.get());
        return selected;
    }
    LayoutObject& FirstField() const {
        for (const auto& object : Layout()->GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject) return *object;
        ADD_FAILURE() << "the sample's layout has a field";
        return FirstObject();
    }
    static CoordPoint Corner(const LayoutObject& object) { return {object.GetBounds().x, object.GetBounds().y}; }
};

TEST_F(LayoutObjectCopying, DuplicateCopiesTheSelectionWithItsContentsBesideItAsOneStep) {
    EXPECT_FALSE(Offered(49182)) << "nothing to duplicate";
    LayoutObject& group = *Layout()->AddObject(LayoutObject::kGroupObject, {500, 10, 50, 50});
    LayoutObject& member = *Layout()->AddObject(LayoutObject::kTextObject, {505, 15, 20, 20});
    member.SetText(u"Inside");
    member.SetParentKey(group.GetKey());
    LayoutObject& field = FirstField();
    group.Select(true);
    field.Select(true);
    const auto fieldKey = field.GetKey(), groupKey = group.GetKey();
    const CoordRect fieldBounds = field.GetBounds();
    const Quarn::DBFieldSpec fieldSpec = field.GetFieldSpec();
    const size_t before = Layout()->GetObjectStore().GetCount();
    ASSERT_TRUE(Offered(49182));

    Run(49182);
    const Quarn::LayoutObjectStore& store = Layout()->GetObjectStore();
    ASSERT_EQ(store.GetCount(), before + 3);
    const std::vector<LayoutObject*> copies = Selected();
    ASSERT_EQ(copies.size(), 3u) << "the copies, and only they, are selected";
    EXPECT_FALSE(store.Get(fieldKey)->IsSelected());
    const LayoutObject* fieldCopy = nullptr;
    const LayoutObject* groupCopy = nullptr;
    const LayoutObject* memberCopy = nullptr;
    for (const LayoutObject* copy : copies) {
        if (copy->GetType() == LayoutObject::kFieldObject) fieldCopy = copy;
        if (copy->GetType() == LayoutObject::kGroupObject) groupCopy = copy;
        if (copy->GetType() == LayoutObject::kTextObject) memberCopy = copy;
    }
    ASSERT_TRUE(fieldCopy && groupCopy && memberCopy);
    EXPECT_EQ(fieldCopy->GetFieldSpec(), fieldSpec);
    EXPECT_EQ(Corner(*fieldCopy), (CoordPoint{double(fieldBounds.x) + 9, double(fieldBounds.y) + 9}));
    EXPECT_EQ(memberCopy->GetText(), u"Inside");
    EXPECT_EQ(memberCopy->GetParentKey(), groupCopy->GetKey()) << "the member lies in the copied group";
    EXPECT_EQ(Corner(*memberCopy), (CoordPoint{505 + 9, 15 + 9}));
    EXPECT_EQ(Manager().GetUndoKind(), Quarn::kUndoDuplicate);

    ASSERT_FALSE(Window()->DoUndo().IsError());
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), before);
    EXPECT_NE(Layout()->GetObjectStore().Get(groupKey), nullptr);
    EXPECT_FALSE(Manager().CanUndo()) << "the duplicate was one step";
}

TEST_F(LayoutObjectCopying, CopyKeepsTheObjectsForPasteAndEachPasteIsOneStepNineAfterTheLast) {
    EXPECT_FALSE(Offered(57634)) << "nothing to copy";
    LayoutObject& a = FirstObject();
    LayoutObject& b = *Layout()->GetObjectStore().GetAt(1);
    a.Select(true);
    b.Select(true);
    const size_t before = Layout()->GetObjectStore().GetCount();
    ASSERT_TRUE(Offered(57634));
    Run(57634);
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), before);
    EXPECT_FALSE(Manager().CanUndo()) << "a copy changes nothing";
    EXPECT_FALSE(Layout()->IsDirty());
    ASSERT_TRUE(Offered(57637));

    Run(57637);
    ASSERT_EQ(Layout()->GetObjectStore().GetCount(), before + 2);
    const std::vector<LayoutObject*> first = Selected();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(Manager().GetUndoKind(), Quarn::kUndoPastePicture);
    Run(57637);
    const std::vector<LayoutObject*> second = Selected();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(Corner(*second[0]),
              (CoordPoint{double(first[0]->GetBounds().x) + 9, double(first[0]->GetBounds().y) + 9}));
    EXPECT_EQ(second[0]->GetFieldSpec(), first[0]->GetFieldSpec());

    ASSERT_FALSE(Window()->DoUndo().IsError());
    ASSERT_FALSE(Window()->DoUndo().IsError());
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), before);

    // Another program's clipboard content is not pasted as objects.
    XScrap::ClearScrap();
    XScrap::PutText(u"plain text");
    EXPECT_FALSE(Offered(57637));
}

TEST_F(LayoutObjectCopying, CutTakesTheObjectsOutAsOneStepAndPasteBringsThemBack) {
    LayoutObject& a = FirstObject();
    a.Select(true);
    const Quarn::DBFieldSpec field = a.GetFieldSpec();
    const size_t before = Layout()->GetObjectStore().GetCount();
    Run(57635);
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), before - 1);
    EXPECT_EQ(Manager().GetUndoCount(), 1u);
    Run(57637);
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), before);
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_EQ(Selected()[0]->GetFieldSpec(), field);
}

// A single field duplicated asks which field its copy shows: OK gives the
// copy the field chosen (without a label when the box is cleared), Cancel
// leaves no copy and no step. A copy is unlocked, takes a name of its own and
// shows the copy of its label when the label was copied with it.
TEST_F(LayoutObjectCopying, DuplicateAFieldAsksForItsFieldAndCopiesAreUnlockedNamedAndLabelled) {
    struct Case {
        const char* what;
        Testing::Answer answer;
        bool kept;
    };
    const std::vector<Case> cases{
        {"another field, no label",
         Testing::Answer::Button(IDOK).SetItem(CSpecifyFieldDialog::kFieldList, 2).SetItem(CSpecifyFieldDialog::kCheckBox, 0),
         true},
        {"Cancel", Testing::Answer::Button(IDCANCEL), false},
    };
    const Quarn::KTSerialKey<9> fieldKey = FirstField().GetKey();
    // Undo reads the layout back: the field is looked up anew each time.
    const auto Field = [&]() -> LayoutObject& { return *Layout()->GetObjectStore().Get(fieldKey); };
    Field().SetFlag(LayoutObject::kLockedFlag, true);
    Field().SetObjectName(u"Entry 7");
    const Quarn::DBFieldSpec source = Field().GetFieldSpec();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& object : Layout()->GetObjectStore()) object->Select(false);
        Field().Select(true);
        const CoordRect bounds = Field().GetBounds();
        const size_t before = Layout()->GetObjectStore().GetCount(), steps = Manager().GetUndoCount();
        Testing::ScriptedUser::Reset();
        Testing::ScriptedUser::Queue(c.answer);
        Run(49182);
        EXPECT_EQ(LastShownId(), int(CSpecifyFieldDialog::kTemplate));
        if (!c.kept) {
            EXPECT_EQ(Layout()->GetObjectStore().GetCount(), before);
            EXPECT_EQ(Manager().GetUndoCount(), steps);
            continue;
        }
        ASSERT_EQ(Layout()->GetObjectStore().GetCount(), before + 1);
        ASSERT_EQ(Selected().size(), 1u);
        const LayoutObject& copy = *Selected()[0];
        EXPECT_FALSE(copy.GetFieldSpec() == source);
        EXPECT_FALSE(copy.IsLocked());
        EXPECT_EQ(copy.GetObjectName(), u"Entry 8");
        EXPECT_EQ(Corner(copy), (CoordPoint{double(bounds.x) + 9, double(bounds.y) + 9}));
        ASSERT_FALSE(Window()->DoUndo().IsError());
    }
    // Two objects, a field and its label: no question, and the copies pair up.
    LayoutObject& label = *Layout()->AddObject(LayoutObject::kTextObject, {10, 500, 60, 16});
    Field().SetLabelKey(label.GetKey());
    for (const auto& object : Layout()->GetObjectStore()) object->Select(false);
    Field().Select(true);
    label.Select(true);
    Testing::ScriptedUser::Reset();
    Run(49182);
    EXPECT_NE(LastShownId(), int(CSpecifyFieldDialog::kTemplate));
    const LayoutObject* fieldCopy = nullptr;
    const LayoutObject* labelCopy = nullptr;
    for (const LayoutObject* copy : Selected()) {
        if (copy->GetType() == LayoutObject::kFieldObject) fieldCopy = copy;
        if (copy->GetType() == LayoutObject::kTextObject) labelCopy = copy;
    }
    ASSERT_TRUE(fieldCopy && labelCopy);
    EXPECT_EQ(fieldCopy->GetLabelKey(), labelCopy->GetKey());
}

} // namespace
