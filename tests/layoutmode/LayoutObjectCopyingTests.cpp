// Duplicating, copying and pasting layout objects, and where the copies go.
#include "LayoutModeFixture.h"

#include "definitions/SpecifyFieldDialog.h"
#include "headless/ScriptedUser.h"

#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "layoutmode/commands/ClipboardObjects.h"
#include "layoutmode/commands/LayoutObjectCopying.h"
#include "layoutmode/views/PastePlacement.h"
#include "ovengine/LayoutObjectsXML.h"
#include "platkit/XScrap.h"
#include "viewkit/IImage.h"
#include "viewkit/PictureCodecs.h"

#include <cmath>
#include <set>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

// One placement goes through the whole test, so the order of calls matters: the paste series at
// the top leaves the state that the later series replace. An expected offset is what is added to
// the copied corner, not the place where the copy lands.
TEST(PastePlacement, PastesStepByNineDuplicatesRepeatTheirMoveAndNothingLandsAboveOrLeftOfTheLayout) {
    PastePlacement placement;
    const CoordRect copied{100, 50, 40, 20};
    // The reference is the copied rectangle itself, as if the originals were still selected. That
    // is what makes the first offset (0, 0) instead of a centring on the click.
    placement.SetSelectionReferenceRect(copied);
    // Each paste leaves its objects selected: the series goes on.
    const CoordPoint first = placement.ComputePasteOffset(copied, {});
    // The same call with the same arguments gives another answer each time, because the placement
    // counts its series on by (9, 9) with each paste.
    const CoordPoint second = placement.ComputePasteOffset(copied, {});
    const CoordPoint third = placement.ComputePasteOffset(copied, {});
    EXPECT_EQ(first, (CoordPoint{0, 0})) << "the first series starts where the objects came from";
    EXPECT_EQ(second, (CoordPoint{9, 9}));
    EXPECT_EQ(third, (CoordPoint{18, 18}));

    // A new series after the selection was emptied is centred on the click,
    // and never lies beyond the layout's top or left.
    placement.SelectionCleared();
    placement.SetSelectionReferenceRect({});
    // The copy is 40 by 20, so centring puts its left edge at 300 - 20 = 280 and its top at 10 -
    // 10 = 0. Taking off the copied corner (100, 50) leaves the offset (180, -50).
    EXPECT_EQ(placement.ComputePasteOffset(copied, {300, 10}), (CoordPoint{300 - 20 - 100, 0 - 50}));

    // Other objects pasted are centred on the click by their own size, and a
    // context menu's Paste on its click even while the copies are selected.
    const CoordRect other{20, 200, 100, 30};
    // Centred by its own size, this rectangle lands at (300 - 50, 100 - 15) = (250, 85), which is
    // an offset of (230, -115) from its corner (20, 200).
    EXPECT_EQ(placement.ComputePasteOffset(other, {300, 100}), (CoordPoint{300 - 50 - 20, 100 - 15 - 200}));
    // This is just where the last paste landed, so the selection now looks like a series that goes
    // on. Only the next call makes the following paste take its click.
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
    // Each offset is expected for its selection given the rectangle recorded before it. For the
    // second row that is the source at (10, 10): the selection is now at (69, 19), so the offset
    // is (59, 9), the first step of 9 plus the user's move of 50.
    const Step steps[] = {
        {source, {9, 9}},                      // the first duplicate
        {{10 + 9 + 50, 10 + 9, 30, 30}, {59, 9}}, // the duplicate moved by (50, 0), duplicated
        {{0, 0, 60, 60}, {9, 9}},              // another size starts again
    };
    for (const Step& step : steps) {
        EXPECT_EQ(placement.ComputeDuplicateOffset(step.selection), step.offset);
        // Only the first row meets both conditions, so the source stays the recorded rectangle for
        // the two rows after it. The second row fails on its offset (59, 9), the third on its
        // width of 60.
        if (step.selection.width == 30 && step.offset == (CoordPoint{9, 9})) placement.SetDuplicateRect(step.selection);
    }
}

// Tests drive the window by command number: 49182 duplicates, 57634 copies, 57635 cuts and 57637
// pastes. Offered asks whether a command is enabled, Run carries it out, and Selected then finds
// the result, because new copies are left selected.
class LayoutObjectCopying : public LayoutModeFixture {
protected:
    void SetUp() override {
        LayoutModeFixture::SetUp();
        // The commands work on the selection and Selected reports it, so a test starts with none.
        // The checks that nothing can be duplicated or copied yet depend on this.
        for (const auto& object : Layout()->GetObjectStore())
            object->Select(false);
    }
    // Enabling is read the way a menu would ask for it: the command's number goes in through the
    // CCmdUI and the answer comes back in its m_bEnabled.
    bool Offered(uint32_t command) {
        CCmdUI ui;
        ui.m_nID = command;
        UpdateCommandUI(Window(), &ui, 0);
        return bool(ui.m_bEnabled);
    }
    // For commands that must succeed. A failed ASSERT_TRUE leaves only this helper, not the test
    // that called it, so the test goes on to its own checks. Where a refusal is expected, tests
    // call ExecuteCommand and PlayUser themselves and ignore the result.
    void Run(uint32_t command) {
        ASSERT_TRUE(ExecuteCommand(Window(), command, 0)) << command;
        PlayUser();
    }
    // The objects come in store order, which lets tests compare the copies of two pastes by index.
    // The pointers belong to the store and must not be used after an undo, which reads the layout
    // back.
    std::vector<LayoutObject*> Selected() const {
        std::vector<LayoutObject*> selected;
        for (const auto& object : Layout()->GetObjectStore())
            if (object->IsSelected()) selected.push_back(object.get());
        return selected;
    }
    LayoutObject& FirstField() const {
        for (const auto& object : Layout()->GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject) return *object;
        // ADD_FAILURE marks the test as failed but does not stop it, so a reference still has to
        // be returned.
        ADD_FAILURE() << "the sample's layout has a field";
        return FirstObject();
    }
    static CoordPoint Corner(const LayoutObject& object) { return {object.GetBounds().x, object.GetBounds().y}; }
};

TEST(PastePlacement, APasteNeverLandsOutsideTheLayoutWhateverItStartsFrom) {
    // The click and the restored position are inputs, while landed is the corner where the copy
    // must end up, in layout coordinates.
    struct Case {
        const char* name;
        CoordPoint click;
        CoordPoint restored; // a next position an undo brought back; (-1, -1) none
        CoordPoint landed;
    };
    const double nan = std::nan("");
    const CoordRect copied{100, 50, 40, 20};
    // The copy is 40 by 20, so a click at (220, 110) lands it at (200, 100). A click at (10, 5)
    // would give (-10, -5) and is held at 0, while (40000, 90000) is held at 32000 on both axes. A
    // coordinate that is no number becomes 0 on its own axis only: the fourth row still gets 110 -
    // 10 = 100 for y.
    const Case cases[] = {
        {"centred on a click", {220, 110}, {-1, -1}, {200, 100}},
        {"a click near the corner", {10, 5}, {-1, -1}, {0, 0}},
        {"a click beyond the layout", {40000, 90000}, {-1, -1}, {32000, 32000}},
        {"a click that is no number", {nan, 110}, {-1, -1}, {0, 100}},
        {"a restored position beyond the layout", {220, 110}, {50000, 20}, {32000, 20}},
        {"a restored position that is no number", {220, 110}, {nan, nan}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PastePlacement placement;
        placement.StartSeriesAtClick();
        placement.SetSelectionReferenceRect(copied);
        (void)placement.ComputePasteOffset(copied, c.click);
        // Comparing with -1 is false only for the rows without a restored position. A NaN compares
        // unequal to everything, so the last row takes this branch as it should.
        if (double(c.restored.x) != -1) {
            // The next paste of the same series goes where the undo put it back.
            placement.SetNextPastePosition(c.restored);
            const CoordPoint offset = placement.ComputePasteOffset(copied, c.click);
            // The offset is relative to the copied corner (100, 50), so adding that corner back
            // gives the landing place to compare.
            EXPECT_EQ((CoordPoint{double(offset.x) + 100, double(offset.y) + 50}), c.landed);
            continue;
        }
        // A placement with no paste behind it and no selection reference shows that the click
        // alone decides the first landing.
        PastePlacement fresh;
        fresh.StartSeriesAtClick();
        const CoordPoint offset = fresh.ComputePasteOffset(copied, c.click);
        EXPECT_EQ((CoordPoint{double(offset.x) + 100, double(offset.y) + 50}), c.landed);
    }
}

TEST(PastePlacement, PastesFollowTheMoveOfWhatWasJustPasted) {
    // The copy has landed at (100, 50) when an object is dragged from moveStart to moved; next is
    // the position the following paste must then take.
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
        // The first paste has to come before the move is learned: it sets the landing at (100, 50)
        // that the move is measured against.
        ASSERT_EQ(placement.ComputePasteOffset(copied, {}), (CoordPoint{0, 0}));
        placement.LearnPasteOffset(c.moveStart, c.moved);
        EXPECT_EQ(placement.GetNextPastePosition(), c.next);
        const CoordPoint offset = placement.ComputePasteOffset(copied, {});
        // The next position is absolute and the offset is relative to the copied corner. For the
        // first row (169, 59) becomes (69, 9).
        EXPECT_EQ(offset, (CoordPoint{double(c.next.x) - 100, double(c.next.y) - 50}));
    }
}

TEST_F(LayoutObjectCopying, DuplicateCopiesTheSelectionWithItsContentsBesideItAsOneStep) {
    EXPECT_FALSE(Offered(49182)) << "nothing to duplicate";
    LayoutObject& group = *Layout()->AddObject(LayoutObject::kGroupObject, {500, 10, 50, 50});
    LayoutObject& member = *Layout()->AddObject(LayoutObject::kTextObject, {505, 15, 20, 20});
    member.SetText(u"Inside");
    // Only the group and the field get selected below. The text is reached through its parent key
    // alone, which is how three copies come from two selected objects.
    member.SetParentKey(group.GetKey());
    LayoutObject& field = FirstField();
    group.Select(true);
    field.Select(true);
    const auto fieldKey = field.GetKey(), groupKey = group.GetKey();
    // The bounds and the field are copied out before the command runs, so the copies are compared
    // with values from before the duplicate.
    const CoordRect fieldBounds = field.GetBounds();
    const Quarn::DBFieldSpec fieldSpec = field.GetFieldSpec();
    const size_t before = Layout()->GetObjectStore().GetCount();
    ASSERT_TRUE(Offered(49182));

    Run(49182);
    const Quarn::LayoutObjectStore& store = Layout()->GetObjectStore();
    ASSERT_EQ(store.GetCount(), before + 3);
    const std::vector<LayoutObject*> copies = Selected();
    ASSERT_EQ(copies.size(), 3u) << "the copies, and only they, are selected";
    // The original is looked up by its key, and its selection must have passed to the copy.
    EXPECT_FALSE(store.Get(fieldKey)->IsSelected());
    const LayoutObject* fieldCopy = nullptr;
    const LayoutObject* groupCopy = nullptr;
    const LayoutObject* memberCopy = nullptr;
    // The three originals are of three different types, so the type is enough to tell which copy
    // is which.
    for (const LayoutObject* copy : copies) {
        if (copy->GetType() == LayoutObject::kFieldObject) fieldCopy = copy;
        if (copy->GetType() == LayoutObject::kGroupObject) groupCopy = copy;
        if (copy->GetType() == LayoutObject::kTextObject) memberCopy = copy;
    }
    ASSERT_TRUE(fieldCopy && groupCopy && memberCopy);
    EXPECT_EQ(fieldCopy->GetFieldSpec(), fieldSpec);
    EXPECT_EQ(Corner(*fieldCopy), (CoordPoint{double(fieldBounds.x) + 9, double(fieldBounds.y) + 9}));
    EXPECT_EQ(memberCopy->GetText(), u"Inside");
    // The copy's parent must be the new group's key. A parent key taken over unchanged would leave
    // the copied text inside the original group.
    EXPECT_EQ(memberCopy->GetParentKey(), groupCopy->GetKey()) << "the member lies in the copied group";
    EXPECT_EQ(Corner(*memberCopy), (CoordPoint{505 + 9, 15 + 9}));
    EXPECT_EQ(Manager().GetUndoKind(), Quarn::kUndoDuplicate);

    ASSERT_FALSE(Window()->DoUndo().IsError());
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), before);
    EXPECT_NE(Layout()->GetObjectStore().Get(groupKey), nullptr);
    // This also relies on the set-up above leaving no steps: objects added and changed directly on
    // the layout are not recorded for undo, so one undo empties the history.
    EXPECT_FALSE(Manager().CanUndo()) << "the duplicate was one step";
}

TEST_F(LayoutObjectCopying, CopyKeepsTheObjectsForPasteAndEachPasteIsOneStepNineAfterTheLast) {
    EXPECT_FALSE(Offered(57634)) << "nothing to copy";
    LayoutObject& a = FirstObject();
    // The test needs a layout with at least two objects, because the second one is taken without a
    // check.
    LayoutObject& b = *Layout()->GetObjectStore().GetAt(1);
    a.Select(true);
    b.Select(true);
    const size_t before = Layout()->GetObjectStore().GetCount();
    ASSERT_TRUE(Offered(57634));
    Run(57634);
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), before);
    EXPECT_FALSE(Manager().CanUndo()) << "a copy changes nothing";
    // Copying must leave neither an undo step nor an unsaved change on the layout.
    EXPECT_FALSE(Layout()->IsDirty());
    ASSERT_TRUE(Offered(57637));

    Run(57637);
    ASSERT_EQ(Layout()->GetObjectStore().GetCount(), before + 2);
    const std::vector<LayoutObject*> first = Selected();
    ASSERT_EQ(first.size(), 2u);
    // Layout objects pasted from the clipboard are recorded under the same undo kind as a pasted
    // picture.
    EXPECT_EQ(Manager().GetUndoKind(), Quarn::kUndoPastePicture);
    Run(57637);
    const std::vector<LayoutObject*> second = Selected();
    ASSERT_EQ(second.size(), 2u);
    // The comparison has to stand before the undos below, as it still reads through the pointers
    // of both pastes.
    EXPECT_EQ(Corner(*second[0]),
              (CoordPoint{double(first[0]->GetBounds().x) + 9, double(first[0]->GetBounds().y) + 9}));
    EXPECT_EQ(second[0]->GetFieldSpec(), first[0]->GetFieldSpec());

    // Two pastes need exactly two undos to get back to the first count. A paste recorded as
    // several steps would leave copies behind here.
    ASSERT_FALSE(Window()->DoUndo().IsError());
    ASSERT_FALSE(Window()->DoUndo().IsError());
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), before);

    // Another program's text is pasted as a text object; content layout
    // mode takes nothing of is not offered.
    XScrap::ClearScrap();
    // The clipboard is emptied before each new content. Otherwise the layout objects copied
    // earlier could still be what makes Paste available.
    XScrap::PutText(u"plain text");
    EXPECT_TRUE(Offered(57637));
    XScrap::ClearScrap();
    XScrap::PutScrap(Quarn::QuadChar::kType_snd, {1, 2, 3});
    EXPECT_FALSE(Offered(57637));
}

TEST_F(LayoutObjectCopying, CutTakesTheObjectsOutAsOneStepAndPasteBringsThemBack) {
    LayoutObject& a = FirstObject();
    a.Select(true);
    // The field is copied by value because the cut takes the object out of the store, and the
    // reference must not be used after that.
    const Quarn::DBFieldSpec field = a.GetFieldSpec();
    const size_t before = Layout()->GetObjectStore().GetCount();
    Run(57635);
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), before - 1);
    EXPECT_EQ(Manager().GetUndoCount(), 1u);
    Run(57637);
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), before);
    ASSERT_EQ(Selected().size(), 1u);
    // The pasted object is a new one, so it is recognised by the field it shows and not by its
    // pointer.
    EXPECT_EQ(Selected()[0]->GetFieldSpec(), field);
}

// A single field duplicated asks which field its copy shows: OK gives the
// copy the field chosen (without a label when the box is cleared), Cancel
// leaves no copy and no step. A copy is unlocked, takes a name of its own and
// shows the copy of its label when the label was copied with it.
TEST_F(LayoutObjectCopying, DuplicateAFieldAsksForItsFieldAndCopiesAreUnlockedNamedAndLabelled) {
    // The flag kept tells whether the answer leaves a copy; when it is false, neither the object
    // count nor the undo count may change.
    struct Case {
        const char* what;
        Testing::Answer answer;
        bool kept;
    };
    // The first answer picks another entry of the field list and clears the box, so exactly one
    // object is added. With a label the count would rise by two.
    const std::vector<Case> cases{
        {"another field, no label",
         Testing::Answer::Button(IDOK).SetItem(CSpecifyFieldDialog::kFieldList, 2).SetItem(CSpecifyFieldDialog::kCheckBox, 0),
         true},
        {"Cancel", Testing::Answer::Button(IDCANCEL), false},
    };
    // A key stays valid when undo replaces the objects, while a reference held from here would
    // not.
    const Quarn::KTSerialKey<9> fieldKey = FirstField().GetKey();
    // Undo reads the layout back: the field is looked up anew each time.
    const auto Field = [&]() -> LayoutObject& { return *Layout()->GetObjectStore().Get(fieldKey); };
    // The lock and the numbered name are put on the original so that the copy can be seen to drop
    // the one and change the other: Entry 7 must give Entry 8.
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
        // The answer has to be queued before the command runs, because the command brings up the
        // dialog that uses it.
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
        // This check holds only while the chosen list entry is a different field from the one the
        // original shows.
        EXPECT_FALSE(copy.GetFieldSpec() == source);
        EXPECT_FALSE(copy.IsLocked());
        EXPECT_EQ(copy.GetObjectName(), u"Entry 8");
        EXPECT_EQ(Corner(copy), (CoordPoint{double(bounds.x) + 9, double(bounds.y) + 9}));
        // Undoing the kept copy gives the next case the same layout to start from.
        ASSERT_FALSE(Window()->DoUndo().IsError());
    }
    // Two objects, a field and its label: no question, and the copies pair up.
    LayoutObject& label = *Layout()->AddObject(LayoutObject::kTextObject, {10, 500, 60, 16});
    Field().SetLabelKey(label.GetKey());
    for (const auto& object : Layout()->GetObjectStore()) object->Select(false);
    Field().Select(true);
    label.Select(true);
    // Resetting forgets the dialogs shown in the cases above. Without it the last of them would
    // still be reported by LastShownId below.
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
    // The copied field must name the copied label. A label key taken over unchanged would point to
    // the original text object.
    EXPECT_EQ(fieldCopy->GetLabelKey(), labelCopy->GetKey());
}

// The clipboard's layout XML carries every attribute an object keeps: each
// object of the sample's layout, read back from it, writes the same record
// as its original once given the original's file-bound keys.
TEST_F(LayoutObjectCopying, EveryObjectOfTheSampleReadsBackFromTheClipboardAsItWas) {
    // Everything is selected, so parents and labels are in the clipboard together with the objects
    // that refer to them.
    for (const auto& object : Layout()->GetObjectStore())
        object->Select(true);
    Run(57634);
    std::vector<uint8_t> xml;
    ASSERT_TRUE(XScrap::GetScrap(XScrap::kType_XMLO2, xml));
    Quarn::DBFileUser& file = Window()->GetFileUser();
    Quarn::KTPosition root = Window()->GetFileUser().GetTempFilePos();
    Quarn::KTKey<255> scratch;
    // The 8 is the length of the text without its terminating 0. This scratch key is handed to the
    // reading above all and again to both writings below.
    scratch.AppendGroup(reinterpret_cast<const uint8_t*>("xml test"), 8);
    std::vector<Quarn::ReadLayoutObject> read;
    std::string message;
    ASSERT_FALSE(Quarn::ReadLayoutObjectsXML(file, root, scratch, reinterpret_cast<const char*>(xml.data()),
                                             xml.size(), read, message)
                     .IsError())
        << message;
    // The originals are collected in the order in which the clipboard lists them, so read[i] pairs
    // with originals[i], and the parent and label indexes count in the same list.
    const std::vector<const LayoutObject*> originals = CollectObjectsToCopy(*Layout());
    ASSERT_EQ(read.size(), originals.size());
    std::set<int32_t> types;
    for (size_t i = 0; i < read.size(); ++i) {
        const LayoutObject& original = *originals[i];
        LayoutObject& copy = *read[i].object;
        types.insert(original.GetType());
        SCOPED_TRACE(original.GetType());
        EXPECT_EQ(copy.GetFieldSpec(), original.GetFieldSpec()) << "the field found again by its names";
        // A negative index means no parent, and the original must then have none either. A label
        // is compared only when an index was read for it.
        const LayoutObject* parent = read[i].parentIndex < 0 ? nullptr : originals[size_t(read[i].parentIndex)];
        EXPECT_EQ(parent ? parent->GetKey() : LayoutObject::kNoObjectKey, original.GetParentKey());
        const LayoutObject* label = read[i].labelIndex < 0 ? nullptr : originals[size_t(read[i].labelIndex)];
        if (label) { EXPECT_EQ(label->GetKey(), original.GetLabelKey()); }
        // The keys are assigned only after the indexes have been checked above, or those checks
        // would prove nothing. The parent, the label and the selection are set alike so that the
        // records written below can differ only in what the XML failed to carry.
        copy.SetParentKey(original.GetParentKey());
        copy.SetLabelKey(original.GetLabelKey());
        copy.Select(original.IsSelected());
        std::string a, b;
        // Original and copy are each written alone with the same scratch key, so comparing the two
        // strings compares the whole records, including attributes this test does not name.
        ASSERT_FALSE(Quarn::WriteLayoutObjectsXML(file, root, scratch, {&original}, a).IsError());
        ASSERT_FALSE(Quarn::WriteLayoutObjectsXML(file, root, scratch, {&copy}, b).IsError());
        EXPECT_EQ(a, b);
    }
    // Guards the strength of the test: a sample with one or two kinds of object would pass the
    // loop while checking little.
    EXPECT_GE(types.size(), 3u) << "the sample's layout shows several kinds of object";
}

// Clipboard XML may come from any program: what does not read as layout
// objects is refused whole, and a paste of it changes nothing.
TEST_F(LayoutObjectCopying, LayoutXMLThatDoesNotReadIsRefusedWholeAndPastesNothing) {
    // A small well-formed record, so that a refused case fails for the one thing its row names and
    // not for its contents.
    const std::string node = R"(<node key="0101" data=""/>)";
    const auto object = [&](const std::string& attributes) {
        return "<object " + attributes + ">" + node + "</object>";
    };
    const auto document = [](const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><layout-objects version=\"1\">" + body + "</layout-objects>";
    };
    struct Case {
        const char* what;
        std::string xml;
        Quarn::LayoutObjectsXMLLimits limits;
    };
    // Each of these tightens a single limit and leaves the others at their defaults. A limit of 64
    // bytes is passed by the XML declaration and the opening tag alone, which take 38 + 28 = 66,
    // and a depth of 2 by the node, which lies third inside the document and its object.
    Quarn::LayoutObjectsXMLLimits fewObjects, fewBytes, shallow;
    fewObjects.maxObjects = 1;
    fewBytes.maxBytes = 64;
    shallow.maxDepth = 2;
    // Most rows wrap an object that would read well and spoil one thing. The two objects of type 8
    // name each other as parent, so neither could be placed first.
    const std::vector<Case> cases{
        {"not XML", "layout", {}},
        {"a document type", "<!DOCTYPE d [<!ENTITY e \"x\">]>" + document(object(R"(type="2" id="1")")), {}},
        {"another document", "<layout version=\"1\"/>", {}},
        {"an unknown type", document(object(R"(type="99" id="1")")), {}},
        {"a type that is no number", document(object(R"(type="2x" id="1")")), {}},
        {"no id", document(object(R"(type="2")")), {}},
        {"two of one id", document(object(R"(type="2" id="1")") + object(R"(type="2" id="1")")), {}},
        {"a parent not there", document(object(R"(type="2" id="1" parent="7")")), {}},
        {"objects in one another",
         document(object(R"(type="8" id="1" parent="2")") + object(R"(type="8" id="2" parent="1")")), {}},
        {"a record that is no hex", document(R"(<object type="2" id="1"><node key="0G" data=""/></object>)"), {}},
        {"an unknown element", document(R"(<picture/>)"), {}},
        {"too many objects", document(object(R"(type="2" id="1")") + object(R"(type="2" id="2")")), fewObjects},
        {"too many bytes", document(object(R"(type="2" id="1")")), fewBytes},
        {"too deep", document(object(R"(type="2" id="1")")), shallow},
        {"no objects", document(""), {}},
    };
    Quarn::DBFileUser& file = Window()->GetFileUser();
    Quarn::KTPosition root = Window()->GetFileUser().GetTempFilePos();
    Quarn::KTKey<255> scratch;
    scratch.AppendGroup(reinterpret_cast<const uint8_t*>("xml test"), 8);
    const size_t before = Layout()->GetObjectStore().GetCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Quarn::ReadLayoutObject> read;
        std::string message;
        EXPECT_TRUE(
            Quarn::ReadLayoutObjectsXML(file, root, scratch, c.xml.data(), c.xml.size(), read, message, c.limits)
                .IsError());
        // Refused whole means that objects read before the fault are dropped too, as with the
        // first of the two objects sharing an id.
        EXPECT_TRUE(read.empty());
        EXPECT_FALSE(message.empty());
        // The limits can be passed only to the direct call. The Paste command takes none from
        // here, so the rows with limits of their own end before the paste.
        if (c.limits.maxObjects != Quarn::LayoutObjectsXMLLimits{}.maxObjects ||
            c.limits.maxBytes != Quarn::LayoutObjectsXMLLimits{}.maxBytes ||
            c.limits.maxDepth != Quarn::LayoutObjectsXMLLimits{}.maxDepth)
            continue;
        XScrap::ClearScrap();
        XScrap::PutScrap(XScrap::kType_XMLO2, std::vector<uint8_t>(c.xml.begin(), c.xml.end()));
        (void)ExecuteCommand(Window(), 57637, 0);
        PlayUser();
        EXPECT_EQ(Layout()->GetObjectStore().GetCount(), before);
        // No row may leave a step, so the undo history stays empty through the whole loop, not
        // just within one case.
        EXPECT_FALSE(Manager().CanUndo());
    }

    // A field of an occurrence this file does not have is kept, showing no
    // field; a label is found among the objects read, never by a key.
    for (const auto& object : Layout()->GetObjectStore())
        object->Select(false);
    LayoutObject& labelled = FirstField();
    LayoutObject& caption = *Layout()->AddObject(LayoutObject::kTextObject, {10, 500, 60, 16});
    labelled.SetLabelKey(caption.GetKey());
    labelled.Select(true);
    // The caption is selected as well, so it is among the objects read and the field can be paired
    // with its copy.
    caption.Select(true);
    Run(57634);
    std::vector<uint8_t> copied;
    ASSERT_TRUE(XScrap::GetScrap(XScrap::kType_XMLO2, copied));
    std::string elsewhere(copied.begin(), copied.end());
    // Only the first occurrence attribute in the text is replaced. The 12 used below is the length
    // of the searched text, so the search for the closing quote starts inside the value.
    const size_t at = elsewhere.find("occurrence=\"");
    ASSERT_NE(at, std::string::npos);
    const size_t end = elsewhere.find('"', at + 12);
    // The range runs from the attribute's name up to and including its closing quote, hence end +
    // 1 - at characters.
    elsewhere.replace(at, end + 1 - at, "occurrence=\"Nowhere\"");
    XScrap::ClearScrap();
    XScrap::PutScrap(XScrap::kType_XMLO2, std::vector<uint8_t>(elsewhere.begin(), elsewhere.end()));
    Run(57637);
    ASSERT_EQ(Selected().size(), 2u);
    // The two are told apart by type, so the test does not depend on the order in which they were
    // pasted.
    const LayoutObject* field = Selected()[0]->GetType() == LayoutObject::kFieldObject ? Selected()[0] : Selected()[1];
    const LayoutObject* label = field == Selected()[0] ? Selected()[1] : Selected()[0];
    // A field that cannot be found leaves the object with a default field specification, while the
    // object itself and its label survive.
    EXPECT_EQ(field->GetFieldSpec(), Quarn::DBFieldSpec());
    EXPECT_EQ(field->GetLabelKey(), label->GetKey());
}

// Text on the clipboard: UTF-16 data of n bytes gives n / 2 units with one
// final 0 dropped, CR LF pairs become CRs, and each paste makes one text
// object, as one step, unless the text is too long.
TEST(ClipboardText, UTF16ClipboardDataGivesItsUnitsWithoutOneFinalZero) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::u16string text;
    };
    // Four zero bytes are two units, of which one is dropped and one stays. The expected string is
    // built with a count because a literal holding only a 0 would be read as empty.
    const std::vector<Case> cases{
        {{'a', 0, 'b', 0, 0, 0}, u"ab"},
        {{'a', 0, 'b', 0}, u"ab"},     // no terminator: nothing lost
        {{'a', 0, 'b'}, u"a"},         // an odd byte is no unit
        {{0, 0, 0, 0}, std::u16string(1, u'\0')},
        {{'x'}, u""},
        {{}, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFromUTF16Clipboard(c.bytes), Quarn::unistring(c.text)) << c.bytes.size();
    // Only the pair CR LF is shortened. The two CRs in a row and the single LF after the c stay as
    // they are, so ten characters become eight.
    EXPECT_EQ(ReduceCRLFToCR(u"a\r\nb\r\rc\n\r\n"), Quarn::unistring(u"a\rb\r\rc\n\r"));
}

TEST_F(LayoutObjectCopying, PastedTextBecomesOneTextObjectOfItsTextAsOneStep) {
    struct Case {
        const char* what;
        std::vector<uint8_t> utxt;
        std::u16string text;
    };
    // The second row holds the four units 1, CR, LF and 2, without a terminator, and gives three
    // once the pair is reduced.
    const std::vector<Case> cases{
        {"UTF-16 with its 0", {'a', 0, 'b', 0, 0, 0}, u"ab"},
        {"lines", {'1', 0, '\r', 0, '\n', 0, '2', 0}, u"1\r2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XScrap::ClearScrap();
        XScrap::PutScrap(XScrap::kType_utxt, c.utxt);
        const size_t before = Layout()->GetObjectStore().GetCount(), steps = Manager().GetUndoCount();
        ASSERT_TRUE(Offered(57637));
        Run(57637);
        ASSERT_EQ(Layout()->GetObjectStore().GetCount(), before + 1);
        ASSERT_EQ(Selected().size(), 1u);
        EXPECT_EQ(Selected()[0]->GetType(), LayoutObject::kTextObject);
        EXPECT_EQ(Selected()[0]->GetText(), Quarn::unistring(c.text));
        EXPECT_EQ(Manager().GetUndoCount(), steps + 1);
        // The undo takes the text object out again, so each case counts from the same layout.
        ASSERT_FALSE(Window()->DoUndo().IsError());
        EXPECT_EQ(Layout()->GetObjectStore().GetCount(), before);
    }
    // Over the text object's limit: refused with the alert, nothing made.
    XScrap::ClearScrap();
    // One character more than the limit is the smallest text that must be refused.
    XScrap::PutText(Quarn::unistring(std::u16string(kMaxPastedTextLength + 1, u'x')));
    const size_t before = Layout()->GetObjectStore().GetCount(), steps = Manager().GetUndoCount();
    Testing::ScriptedUser::Reset();
    // The alert needs an answer waiting before the command runs. The result of the command is not
    // checked, since this paste is meant to fail.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    (void)ExecuteCommand(Window(), 57637, 0);
    PlayUser();
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), before);
    EXPECT_EQ(Manager().GetUndoCount(), steps);
    EXPECT_NE(LastShownId(), 0) << "the user hears why";
}

/// The PNG of an image of the size, stating its resolution when given one.
std::vector<uint8_t> PictureOfSize(int width, int height, uint32_t pixelsPerMetre) {
    const IImage::Ptr image = IImage::CreateWithSize(width, height);
    const std::vector<uint8_t> encoded = image->EncodePNG();
    // With 0 the encoded picture is returned as it is, which gives a PNG without the added
    // resolution.
    if (!pixelsPerMetre) return encoded;
    // The chunk starts with its data length, 9: four bytes for each of two axes and one for the
    // unit. The type follows, then the data.
    std::vector<uint8_t> chunk{0, 0, 0, 9, 'p', 'H', 'Y', 's'};
    // Both axes get the same value, highest byte first, as PNG stores its numbers.
    for (int axis = 0; axis < 2; ++axis)
        for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(uint8_t(pixelsPerMetre >> shift));
    chunk.push_back(1); // per metre
    uint32_t crc = 0xFFFFFFFF;
    // The checksum covers the type and the data but not the length, so it starts at byte 4. It
    // must be taken before its own four bytes are appended.
    for (size_t i = 4; i < chunk.size(); ++i) {
        crc ^= chunk[i];
        // The mask is all ones when the lowest bit is set and 0 otherwise, so the polynomial is
        // applied only in the first case, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFF;
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(uint8_t(crc >> shift));
    // After the signature (8 bytes) and the header chunk (25).
    std::vector<uint8_t> png(encoded.begin(), encoded.begin() + 33);
    // The resolution has to stand before the image data, and the end of the header chunk is the
    // first place where it may go.
    png.insert(png.end(), chunk.begin(), chunk.end());
    png.insert(png.end(), encoded.begin() + 33, encoded.end());
    return png;
}

/// A JPEG of an image of the size whose JFIF segment states the density in
/// the unit (0 none, 1 per inch, 2 per centimetre).
std::vector<uint8_t> JPEGOfSize(int width, int height, uint8_t unit, uint16_t density) {
    const IImage::Ptr image = IImage::CreateWithSize(width, height);
    std::vector<uint8_t> jpeg = PictureCodecs::EncodeJPEG(*image);
    // SOI, APP0 marker and length, "JFIF\0", version: then unit and densities.
    constexpr size_t kUnitAt = 13;
    // The last byte written is at 13 + 4 = 17, so the data must be longer than that. A file whose
    // first segment is not APP0 (0xE0) comes back unchanged.
    if (jpeg.size() > kUnitAt + 4 && jpeg[3] == 0xE0) {
        jpeg[kUnitAt] = unit;
        // The unit is followed by two densities of two bytes each, highest byte first: the first
        // at 14 and 15, the second at 16 and 17. A density of 300 is written as 1 and 44.
        for (size_t axis : {0u, 2u}) {
            jpeg[kUnitAt + 1 + axis] = uint8_t(density >> 8);
            jpeg[kUnitAt + 2 + axis] = uint8_t(density);
        }
    }
    return jpeg;
}

// A pasted picture is sized by its pixels at its resolution; a resolution of
// 0 or one no picture has counts as 72.
TEST_F(LayoutObjectCopying, PastedPicturesBecomePictureObjectsSizedByTheirResolution) {
    struct Case {
        const char* what;
        Quarn::QuadChar type;
        std::vector<uint8_t> bytes;
        // The expected width and height of the object, in points of 1/72 inch.
        double points[2];
    };
    // 11811 pixels per metre are 299.9994 per inch and must count as 300, so 600 pixels give 600 *
    // 72 / 300 = 144 points. 100 per centimetre are 254 per inch, so 254 pixels give 72. Unit 0
    // states only the shape of a pixel, so its density of 3 must not be used as a resolution.
    const std::vector<Case> cases{
        {"300 dpi", Quarn::QuadChar::kType_PNG, PictureOfSize(600, 300, 11811), {144, 72}},
        {"no resolution stated", Quarn::QuadChar::kType_PNG, PictureOfSize(60, 30, 0), {60, 30}},
        {"a JPEG at 300 dpi", Quarn::QuadChar::kType_JPEG, JPEGOfSize(600, 300, 1, 300), {144, 72}},
        {"a JPEG at 100 per centimetre", Quarn::QuadChar::kType_JPEG, JPEGOfSize(254, 127, 2, 100), {72, 36}},
        {"a JPEG stating an aspect only", Quarn::QuadChar::kType_JPEG, JPEGOfSize(60, 30, 0, 3), {60, 30}},
        {"a JPEG stating 0 dpi", Quarn::QuadChar::kType_JPEG, JPEGOfSize(60, 30, 1, 0), {60, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XScrap::ClearScrap();
        XScrap::PutScrap(c.type, c.bytes);
        const size_t before = Layout()->GetObjectStore().GetCount();
        ASSERT_TRUE(Offered(57637));
        Run(57637);
        ASSERT_EQ(Layout()->GetObjectStore().GetCount(), before + 1);
        ASSERT_EQ(Selected().size(), 1u);
        // The picture's type and bytes are reached only through the graphic object's own class,
        // and a null result shows that another kind of object was made.
        const auto* picture = dynamic_cast<const Quarn::GraphicLayoutObject*>(Selected()[0]);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(double(picture->GetBounds().width), c.points[0]);
        EXPECT_EQ(double(picture->GetBounds().height), c.points[1]);
        // The type on the clipboard must be kept: a JPEG stays a JPEG in the object.
        EXPECT_EQ(picture->GetPictureType(), c.type);
        EXPECT_FALSE(picture->GetPictureBytes().empty());
        ASSERT_FALSE(Window()->DoUndo().IsError());
    }
    struct Resolution {
        double dpi;
        double points;
    };
    // 600 pixels at 300 are 144 points. Each of the other values falls back to 72, where a pixel
    // is a point and 600 stays 600; NaN needs its own row because it fails every ordered
    // comparison.
    for (const Resolution& r : {Resolution{300, 144}, Resolution{0, 600}, Resolution{-5, 600}, Resolution{1e12, 600},
                                Resolution{std::nan(""), 600}})
        EXPECT_EQ(PicturePoints(600, r.dpi), r.points) << r.dpi;

    // Bytes that are no picture paste nothing.
    for (const Quarn::QuadChar type : {Quarn::QuadChar::kType_PNG, Quarn::QuadChar::kType_JPEG}) {
        XScrap::ClearScrap();
        // Both start like a real picture of their type and then break off, so a look at the first
        // bytes is not enough to refuse them.
        XScrap::PutScrap(type, type == Quarn::QuadChar::kType_PNG ? std::vector<uint8_t>{0x89, 'P', 'N', 'G', 1, 2}
                                                                   : std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 1});
        const size_t before = Layout()->GetObjectStore().GetCount(), steps = Manager().GetUndoCount();
        (void)ExecuteCommand(Window(), 57637, 0);
        PlayUser();
        // Neither an empty picture object nor an undo step may remain from a paste that failed.
        EXPECT_EQ(Layout()->GetObjectStore().GetCount(), before);
        EXPECT_EQ(Manager().GetUndoCount(), steps);
    }
}

} // namespace

