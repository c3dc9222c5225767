// Text objects fitting their text, fields growing with their font, and a
// part's bottom boundary moved within the layout's limits, each undone.
#include "LayoutModeFixture.h"

#include "headless/ScriptedUser.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/commands/LayoutPartOperations.h"
#include "layoutmode/commands/LayoutTextEditContext.h"
#include "layoutmode/inspector/PropApply.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/SelectionAttrs.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::OVStyle;

std::string Describe(const CoordRect& r) {
    return std::to_string(r.x.Value()) + "," + std::to_string(r.y.Value()) + " " + std::to_string(r.width.Value()) +
           "x" + std::to_string(r.height.Value());
}

// A text kept on the layout moves, never changes size, and its top left
// corner wins where it cannot be kept whole.
TEST(LayoutTextPlacement, KeptOnTheLayoutByMovingTopLeftFirst) {
    const struct {
        const char* what;
        CoordRect rect;
        CoordRect expected;
    } cases[] = {
        {"inside stays", {10, 10, 50, 20}, {10, 10, 50, 20}},
        {"left of 0 moves right", {-15, 10, 50, 20}, {0, 10, 50, 20}},
        {"past the extent moves left", {31990, 10, 50, 20}, {31950, 10, 50, 20}},
        {"below the layout moves up", {10, 390, 50, 20}, {10, 380, 50, 20}},
        {"taller than the layout keeps its top at 0", {10, 100, 50, 600}, {10, 0, 50, 600}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(KeepRectInLayout(c.rect, 400)), Describe(c.expected)) << c.what;

    CoordPoint point{-3, 500};
    EXPECT_TRUE(ClampPointToLayout(400, point));
    EXPECT_EQ(point, (CoordPoint{0, 400}));
    point = {32000, 400};
    EXPECT_FALSE(ClampPointToLayout(400, point)) << "the edges themselves are on the layout";
}

// A turned text keeps the edges its turn and justification name.
TEST(LayoutTextPlacement, TurnedTextKeepsTheEdgesItsJustificationNames) {
    const CoordRect initial{100, 100, 20, 60};
    const CoordRect grown{0, 0, 30, 80};
    const struct {
        int32_t rotation;
        int32_t justification;
        CoordRect expected;
    } cases[] = {
        {900, 3, {100, 100, 30, 80}},  {900, 2, {100, 90, 30, 80}},   {900, 1, {100, 80, 30, 80}},
        {1800, 3, {100, 80, 30, 80}},  {1800, 2, {0, 80, 30, 80}},    {1800, 1, {90, 80, 30, 80}},
        {2700, 3, {90, 80, 30, 80}},   {2700, 2, {90, 90, 30, 80}},   {2700, 4, {90, 100, 30, 80}},
        {0, 1, grown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(AnchorTurnedText(grown, initial, c.rotation, c.justification)), Describe(c.expected))
            << c.rotation << " " << c.justification;
    EXPECT_EQ(Describe(RotatedBoundsOf({0, 0, 40, 10}, 90)), Describe({15, -15, 10, 40}));
    EXPECT_EQ(Describe(RotatedBoundsOf({0, 0, 40, 10}, 180)), Describe({0, 0, 40, 10}));
}

class LayoutFit : public LayoutModeFixture {
protected:
    SelectionPropMgr& Props() const { return Window()->GetSelectionPropMgr(); }
    LayoutObject& FieldNamed(const Quarn::unistring& name) const {
        for (const auto& object : Layout()->GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(Window()->GetFileUser()) == name)
                return *object;
        ADD_FAILURE() << "no field";
        return FirstObject();
    }
    void SelectOnly(std::initializer_list<LayoutObject*> objects) const {
        for (const auto& object : Layout()->GetObjectStore())
            object->Select(false);
        for (LayoutObject* object : objects)
            object->Select(true);
        Props().SetDirty(false);
    }
    LayoutObject& Text(const Quarn::unistring& text, CoordRect bounds) const {
        LayoutObject* object = Layout()->AddObject(LayoutObject::kTextObject, bounds);
        EXPECT_NE(object, nullptr);
        object->SetText(text);
        return *object;
    }
};

// A text widens to its longest line when its frame may grow, and otherwise
// wraps and takes the height of its lines; the groups around it, nested,
// take the bounds of their members, the innermost first.
TEST_F(LayoutFit, ATextFitsItsLinesAndItsGroupsFollow) {
    const Quarn::unistring longText = u"A title much longer than the frame it was drawn in";
    LayoutObject& grown = Text(longText, {20, 640, 40, 20});
    LayoutTextEditContext growing(*Layout(), grown, OVStyle::kNormal);
    ASSERT_TRUE(growing.ApplyBounds(true, true, true, false));
    EXPECT_GT(grown.GetBounds().width, 200) << Describe(grown.GetBounds());
    EXPECT_EQ(grown.GetBounds().x, 20);
    EXPECT_EQ(grown.GetBounds().Bottom(), Layout()->GetLayoutHeight()) << "moved up onto the layout";
    EXPECT_LT(grown.GetBounds().height, 40) << "one line";

    // An object across from it stops the widening: the text wraps there.
    LayoutObject& stopped = Text(longText, {20, 1000, 40, 20});
    (void)Layout()->AddObject(LayoutObject::kRectangleObject, {150, 1010, 50, 50});
    LayoutTextEditContext beside(*Layout(), stopped, OVStyle::kNormal);
    ASSERT_TRUE(beside.ApplyBounds(true, true, true, false));
    EXPECT_EQ(stopped.GetBounds().Right(), 150) << Describe(stopped.GetBounds());
    EXPECT_GT(stopped.GetBounds().height, 40) << "several lines";

    LayoutObject& wrapped = Text(longText, {20, 900, 80, 20});
    LayoutTextEditContext fixed(*Layout(), wrapped, OVStyle::kNormal);
    ASSERT_TRUE(fixed.ApplyBounds(false, false, false, false));
    EXPECT_EQ(wrapped.GetBounds().width, 80);
    EXPECT_GT(wrapped.GetBounds().height, 40) << "several lines";

    // Nested groups: the inner around the text and a box, the outer around it.
    LayoutObject& inner = *Layout()->AddObject(LayoutObject::kGroupObject, {20, 700, 100, 30});
    LayoutObject& outer = *Layout()->AddObject(LayoutObject::kGroupObject, {20, 700, 100, 30});
    LayoutObject& member = Text(longText, {20, 700, 40, 20});
    LayoutObject& box = *Layout()->AddObject(LayoutObject::kRectangleObject, {60, 710, 60, 20});
    inner.SetParentKey(outer.GetKey());
    member.SetParentKey(inner.GetKey());
    box.SetParentKey(inner.GetKey());
    LayoutTextEditContext nested(*Layout(), member, OVStyle::kNormal);
    ASSERT_TRUE(nested.ApplyBounds(true, true, false, false));
    EXPECT_EQ(Describe(inner.GetBounds()), Describe(member.GetBounds().Union(box.GetBounds())));
    EXPECT_EQ(Describe(outer.GetBounds()), Describe(inner.GetBounds()));

    // An object with no text to flow is left as it is.
    LayoutObject& empty = Text(u"", {20, 1100, 40, 20});
    LayoutTextEditContext none(*Layout(), empty, OVStyle::kNormal);
    EXPECT_FALSE(none.ApplyBounds(true, true, true, false));
    EXPECT_EQ(Describe(empty.GetBounds()), Describe({20, 1100, 40, 20}));
}

// A bigger size grows a one-line field by its new line height and widens a
// text; a field of several lines keeps its size; one undo step takes the
// sizes and the frames back together.
TEST_F(LayoutFit, TheFontSizeGrowsOneLineFieldsAndTextsInOneStep) {
    LayoutObject& oneLine = FieldNamed(u"First Name");
    LayoutObject& tall = FieldNamed(u"Company");
    CoordRect tallBounds = tall.GetBounds();
    tallBounds.height = 120;
    tall.SetBounds(tallBounds);
    LayoutObject& text = Text(u"Contact", {20, 500, 60, 20});
    const std::map<const LayoutObject*, CoordRect> before{
        {&oneLine, oneLine.GetBounds()}, {&tall, tall.GetBounds()}, {&text, text.GetBounds()}};
    SelectOnly({&oneLine, &tall, &text});
    const size_t steps = Manager().GetUndoCount();
    Props().GetProp(PropKeys::TextSize)->SetShort(24);
    EXPECT_EQ(Manager().GetUndoCount(), steps + 1);

    EXPECT_GT(oneLine.GetBounds().height, before.at(&oneLine).height + 8) << Describe(oneLine.GetBounds());
    EXPECT_EQ(oneLine.GetBounds().width, before.at(&oneLine).width);
    EXPECT_EQ(Describe(tall.GetBounds()), Describe(before.at(&tall)));
    EXPECT_GT(text.GetBounds().width, before.at(&text).width);
    EXPECT_GE(text.GetBounds().height, 24);

    // The undo brings the objects back anew: they are found by their keys.
    std::map<uint64_t, CoordRect> fields;
    for (const LayoutObject* field : {&oneLine, &tall}) fields[field->GetKey().GetValue()] = before.at(field);
    ASSERT_FALSE(Manager().Undo().IsError());
    for (const auto& [key, bounds] : fields) {
        const LayoutObject* now = Layout()->GetObjectStore().Get(Quarn::KTSerialKey<9>(key));
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(Describe(now->GetBounds()), Describe(bounds));
        EXPECT_EQ(now->GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFontSize), nullptr);
    }
}

// A part's bottom boundary moves by what was asked, within the limits, the
// objects below moving along, as one step that undo takes back.
TEST_F(LayoutFit, APartBoundaryMovesWithinTheLimits) {
    const auto parts = [&]() -> Quarn::LayoutPartList& { return Layout()->GetPartList(); };
    ASSERT_GE(parts().GetCount(), 2u);
    const int32_t last = int32_t(parts().GetCount()) - 1;
    std::vector<double> heights;
    for (int32_t i = 0; i <= last; ++i) heights.push_back(parts().GetPart(i)->GetHeight());
    const double lastTop = parts().GetPart(last)->GetTop();
    const struct {
        const char* what;
        int32_t part;
        double partHeight;
        double amount;
        std::optional<double> objectBottomBelowTop; // an object in the part ending there
        double expectedHeight;
    } cases[] = {
        {"a part that is not the last keeps a point", 0, 50, -80, {}, 1},
        {"the last part stops at its objects", last, 100, -90, 30, 30},
        {"the last part shrinks freely above nothing", last, 100, -90, {}, 10},
        {"growing stops at 32000", last, 31990 - lastTop, 20, {}, 32000 - lastTop},
        {"growing", 0, 50, 40, {}, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t i = 0; i <= last; ++i) parts().SetPartHeight(i, heights[size_t(i)]);
        parts().SetPartHeight(c.part, c.partHeight);
        // Only the case's own object counts.
        std::vector<Quarn::KTSerialKey<9>> keys;
        for (const auto& object : Layout()->GetObjectStore())
            keys.push_back(Quarn::KTSerialKey<9>(object->GetKey()));
        for (const auto& key : keys)
            (void)Layout()->GetObjectStore().Remove(key);
        const double top = parts().GetPart(c.part)->GetTop();
        if (c.objectBottomBelowTop)
            (void)Layout()->AddObject(LayoutObject::kRectangleObject, {10, top + 5, 20, *c.objectBottomBelowTop - 5});
        LayoutObject* below =
            c.part == last ? nullptr : Layout()->AddObject(LayoutObject::kRectangleObject, {10, top + c.partHeight + 4, 20, 10});
        const size_t steps = Manager().GetUndoCount();
        EXPECT_TRUE(ResizeLayoutPartByDelta(*Window(), *Layout(), c.part, c.amount, true));
        EXPECT_EQ(parts().GetPart(c.part)->GetHeight(), c.expectedHeight);
        EXPECT_EQ(Manager().GetUndoCount(), steps + 1);
        const double moved = c.expectedHeight - c.partHeight;
        if (below) {
            EXPECT_EQ(below->GetBounds().y, top + c.partHeight + 4 + moved) << "the objects below move along";
        }
        ASSERT_FALSE(Manager().Undo().IsError());
        EXPECT_EQ(Layout()->GetPartList().GetPart(c.part)->GetHeight(), c.partHeight);
    }
    // Nothing to move leaves no step.
    const size_t steps = Manager().GetUndoCount();
    EXPECT_FALSE(ResizeLayoutPartByDelta(*Window(), *Layout(), 0, 0, true));
    EXPECT_FALSE(ResizeLayoutPartByDelta(*Window(), *Layout(), 99, 10, true));
    EXPECT_EQ(Manager().GetUndoCount(), steps);
}

// Deleting a part's objects takes what lies in the part with everything inside it, and
// nothing of the other parts.
TEST_F(LayoutFit, APartsObjectsGoWithTheirContents) {
    Quarn::LayoutPartList& parts = Layout()->GetPartList();
    ASSERT_GE(parts.GetCount(), 2u);
    std::vector<Quarn::KTSerialKey<9>> keys;
    for (const auto& object : Layout()->GetObjectStore()) keys.push_back(Quarn::KTSerialKey<9>(object->GetKey()));
    for (const auto& key : keys) (void)Layout()->GetObjectStore().Remove(key);
    const double secondTop = parts.GetPart(1)->GetTop();
    LayoutObject* group = Layout()->AddObject(LayoutObject::kGroupObject, {10, 2, 40, secondTop + 8});
    LayoutObject* member = Layout()->AddObject(LayoutObject::kRectangleObject, {10, secondTop + 2, 20, 8});
    member->SetParentKey(group->GetKey());
    LayoutObject* kept = Layout()->AddObject(LayoutObject::kRectangleObject, {60, secondTop + 2, 20, 8});
    const Quarn::KTSerialKey<9> keptKey(kept->GetKey());
    DeleteObjectsInPart(*Layout(), 99);
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), 3u) << "a part that is not there holds nothing";
    DeleteObjectsInPart(*Layout(), 0);
    ASSERT_EQ(Layout()->GetObjectStore().GetCount(), 1u);
    EXPECT_EQ(Layout()->GetObjectStore().GetAt(0)->GetKey(), keptKey);
    DeleteObjectsInPart(*Layout(), 1);
    EXPECT_EQ(Layout()->GetObjectStore().GetCount(), 0u);
}

// The sliding and printing flags reach every selected object that is not
// locked; the locked ones are reported once. Repetitions are no more than
// the field is defined with, in the direction asked for.
TEST_F(LayoutFit, FlagAndRepetitionFormatsFollowTheSelectionAttributes) {
    TSelectionAttrs& attrs = Props().GetDefaultAttrs();
    // The objects added below the sample's objects lie on the layout: a format run
    // ends by keeping its selection there.
    Quarn::LayoutPartList& parts = Layout()->GetPartList();
    parts.SetPartHeight(parts.FindPart(Quarn::LayoutPart::kBodyPart), 800);
    LayoutObject& open = *Layout()->AddObject(LayoutObject::kRectangleObject, {10, 600, 40, 20});
    LayoutObject& locked = *Layout()->AddObject(LayoutObject::kRectangleObject, {60, 600, 40, 20});
    open.SetFlag(0x8000 | 0x1, true);
    locked.SetFlag(LayoutObject::kLockedFlag, true);
    SelectOnly({&open, &locked});
    const uint32_t openHad = open.GetFlags(), lockedHad = locked.GetFlags();
    attrs.SetObjectFlagValue(0x0270 | 0x4);
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    const size_t steps = Manager().GetUndoCount();
    EXPECT_FALSE(RunFormattingCommand(*Window(), 38, 0, nullptr, 0).IsError());
    EXPECT_EQ(open.GetFlags(), (openHad & ~0x8270u) | 0x0270u) << "the mask's flags as asked, others kept";
    EXPECT_EQ(locked.GetFlags(), lockedHad);
    EXPECT_EQ(Manager().GetUndoCount(), steps + 1);
    // One alert for the locked object, whatever else was selected.
    ASSERT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown + 1);
    EXPECT_NE(Testing::ScriptedUser::FormatLine(Testing::ScriptedUser::GetTranscript().back()).find("locked"),
              std::string::npos)
        << Testing::ScriptedUser::FormatLine(Testing::ScriptedUser::GetTranscript().back());
    // Nothing left to change leaves no step.
    EXPECT_FALSE(RunFormattingCommand(*Window(), 38, 0, nullptr, 0).GetError() == 0);
    EXPECT_EQ(Manager().GetUndoCount(), steps + 1);

    LayoutObject& phones = FieldNamed(u"Other Phones");
    ASSERT_EQ(phones.GetRepetitionsShown(), 3) << "defined with three";
    const CoordRect three = phones.GetBounds();
    phones.SetRepetitionsShown(1);
    phones.SetBounds({three.x, three.y, three.width, three.height / 3});
    SelectOnly({&phones});
    const struct {
        int16_t asked;
        int16_t shown;
    } cases[] = {{5, 3}, {-5, -3}, {2, 2}};
    for (const auto& c : cases) {
        attrs.GetFieldObject().SetRepetitionsShown(c.asked);
        EXPECT_FALSE(RunFormattingCommand(*Window(), 5, 0, nullptr, 0).IsError());
        EXPECT_EQ(phones.GetRepetitionsShown(), c.shown) << c.asked;
        EXPECT_EQ(phones.GetBounds().height, three.height / 3 * std::abs(c.shown)) << c.asked;
    }
}

} // namespace
