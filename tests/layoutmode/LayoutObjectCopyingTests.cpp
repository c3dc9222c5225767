// Duplicating, copying and pasting layout objects, and where the copies go.
#include "LayoutModeFixture.h"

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

TEST(PastePlacement, PastesFollowTheMoveOfWhatWasJustPasted) {
    struct Case {
        const char* name;
        CoordPoint moveStart, moved;
        CoordPoint next;
    };
    // The first copy lands at (100, 50), the series' step is (9, 9).
    const Case cases[] = {
        {"the copy moved 30 right", {100, 50}, {130, 50}, {130 + 39, 50 + 9}},
        {"the copy moved up and left", {100, 50}, {90, 40}, {90 - 1, 40 - 1}},
        {"other objects moved", {300, 300}, {320, 300}, {100 + 40 + 9, 50 + 0 + 9}},
        {"a move beyond the layout", {100, 50}, {40000, 50}, {109, 59}},
        {"a move from nowhere", {100, 50}, {std::nan(""), 50}, {109, 59}},
    };
    const CoordRect copied{100, 50, 40, 20};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PastePlacement placement;
        placement.SetSelectionReferenceRect(copied);
        ASSERT_EQ(placement.ComputePasteOffset(copied, {}), (CoordPoint{0, 0}));
        placement.LearnPasteOffset(c.moveStart, c.moved);
        EXPECT_EQ(placement.GetNextPastePosition(), c.next);
        const CoordPoint offset = placement.ComputePasteOffset(copied, {});
        EXPECT_EQ(offset, (CoordPoint{double(c.next.x) - 100, double(c.next.y) - 50}));
    }
}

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

} // namespace
