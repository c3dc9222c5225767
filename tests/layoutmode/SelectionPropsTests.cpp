/*
 * Checks the state behind the layout inspector: the properties of the selection, the choices kept
 * by the view manager and the default attributes for objects. The property tests put edits, stale
 * marks, bounds or counts into a SelectionPropMgr and read its answers back, with a subclass that
 * records applies where their order matters. The default attribute tests work on the window's
 * file, where the records lie under the KStatus key. They delete or damage those records, let the
 * window load or update, then compare the defaults in memory and, in places, the store. A test
 * that needs an empty store has to delete first, because the fixture's window has already written
 * the records.
 */
#include "LayoutModeFixture.h"

#include "basekit/StringSwapStream.h"
#include "dbcore/DBFontManager.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "ovengine/ThemeDef.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

namespace {

using Quarn::OVStyle;

/// A manager whose apply runs what the test gives it, in place of writing
/// into the layout.
class ScriptedApplyMgr : public SelectionPropMgr {
public:
    using SelectionPropMgr::SelectionPropMgr;
    // May stay empty, in which case an apply is only recorded.
    std::function<void(Prop&)> onApply;
    std::vector<Quarn::unistring> applied;

protected:
    void ApplyToSelection(Prop& prop) override {
        // The key is noted before the callback runs, so an apply is on record even while its
        // callback makes further edits.
        applied.push_back(prop.GetKey());
        if (onApply) onApply(prop);
    }
};

class SelectionPropMgrTest : public LayoutModeFixture {};

TEST_F(SelectionPropMgrTest, EditsMadeDuringAnApplyWaitTheirTurn) {
    // A manager of the test's own, so that its applies go to the recorder and not into the layout.
    ScriptedApplyMgr manager(*Window());
    Prop& name = *manager.GetProp(PropKeys::ObjectName);
    Prop& tooltip = *manager.GetProp(PropKeys::ObjectTooltip);
    Prop& condition = *manager.GetProp(PropKeys::HideCondition);
    manager.onApply = [&](Prop& prop) {
        // Only the apply of the name makes further edits; the applies of the other two props are
        // just recorded, which lets the chain end.
        if (&prop != &name) return;
        name.SetUnistring(u"Again");
        tooltip.SetUnistring(u"Tip");
        condition.SetUnistring(u"1");
        // A refresh meanwhile keeps what the waiting edits entered.
        manager.Update(Quarn::LayoutObject::kNoObjectKey, true);
    };
    // This one call sets off all three applies and returns when they are done. The name is listed
    // once although it was set again during its own apply, while the tooltip and the condition
    // follow in the order they were edited.
    name.SetUnistring(u"Name");
    const std::vector<Quarn::unistring> order{PropKeys::ObjectName, PropKeys::ObjectTooltip, PropKeys::HideCondition};
    EXPECT_EQ(manager.applied, order);
    EXPECT_EQ(tooltip.GetUnistring(), u"Tip");
    EXPECT_EQ(condition.GetUnistring(), u"1");
    // Once the waiting edits are worked off, no prop is left marked as the one being applied.
    EXPECT_EQ(manager.GetCurrentProp(), nullptr);

    // What a refresh announces is never applied.
    manager.applied.clear();
    // The same forced refresh as inside the callback, but no edit is waiting now, so the tooltip
    // entered before is no longer kept.
    manager.Update(Quarn::LayoutObject::kNoObjectKey, true);
    EXPECT_TRUE(manager.applied.empty());
    EXPECT_EQ(tooltip.GetUnistring(), u"");
}

TEST_F(SelectionPropMgrTest, StaleStateFollowsTheMarks) {
    struct Case {
        std::vector<bool> marks; // geometryOnly of each SetDirty after a refresh
        int32_t state;
    };
    // 0 is fresh, 1 is stale in geometry only, 2 is stale in more than that. The state never falls
    // between refreshes: a geometry mark after a full one leaves 2, and a full mark after a
    // geometry one raises 1 to 2.
    const Case cases[] = {{{}, 0}, {{true}, 1}, {{false}, 2}, {{false, true}, 2}, {{true, false}, 2}};
    SelectionPropMgr& manager = Window()->GetSelectionPropMgr();
    for (const Case& c : cases) {
        // The forced refresh takes the state back to 0, so no case inherits the marks of the one
        // before; the case without marks checks just this.
        manager.Update(Quarn::LayoutObject::kNoObjectKey, true);
        for (bool geometryOnly : c.marks) manager.SetDirty(geometryOnly);
        EXPECT_EQ(manager.GetDirtyState(), c.state) << c.marks.size();
    }
    // A refresh that is not forced and not due changes nothing.
    manager.Update(Quarn::LayoutObject::kNoObjectKey, true);
    Prop& left = *manager.GetProp(PropKeys::ObjectPositionLeft);
    // A marker value that a real refresh would replace. Finding 5 afterwards shows that the
    // unforced call left the props alone.
    left.StoreFloat(5, true);
    manager.Update(Quarn::LayoutObject::kNoObjectKey, false);
    EXPECT_EQ(left.GetFloat(), 5);
}

TEST_F(SelectionPropMgrTest, DraggedBoundsShowInTheGeometryProps) {
    struct Case {
        Quarn::CoordRect bounds;
        int32_t units;
        float left, top, width, height;
    };
    // Bounds come in points. Fractions of a point are cut, not rounded: 10.7 gives 10 and 30.9
    // gives 30. A left edge of -1 turns all four values to 0, replacing the 10, 100 and 50 of the
    // case before, while 0.00005 still counts as a valid edge. In inches 72 points give 1 and 36
    // give 0.5, so the converted value keeps its fraction.
    const Case cases[] = {
        {{0.00005, 10, 100, 50}, Quarn::OVWindowModel::kPoints, 0, 10, 100, 50},
        {{-1, 10, 100, 50}, Quarn::OVWindowModel::kPoints, 0, 0, 0, 0},
        {{10.7, 20.2, 30.9, 40.5}, Quarn::OVWindowModel::kPoints, 10, 20, 30, 40},
        {{72, 36, 144, 72}, Quarn::OVWindowModel::kInches, 1, 0.5F, 2, 1},
    };
    SelectionPropMgr& manager = Window()->GetSelectionPropMgr();
    for (const Case& c : cases) {
        // Set before the bounds, because the props hold numbers already converted to the ruler's
        // units.
        Window()->SetRulerUnits(c.units);
        manager.SetObjectBoundsProps(c.bounds);
        EXPECT_FLOAT_EQ(manager.GetProp(PropKeys::ObjectPositionLeft)->GetFloat(), c.left);
        EXPECT_FLOAT_EQ(manager.GetProp(PropKeys::ObjectPositionTop)->GetFloat(), c.top);
        EXPECT_FLOAT_EQ(manager.GetProp(PropKeys::ObjectSizeW)->GetFloat(), c.width);
        EXPECT_FLOAT_EQ(manager.GetProp(PropKeys::ObjectSizeH)->GetFloat(), c.height);
        EXPECT_TRUE(manager.GetProp(PropKeys::ObjectSizeW)->IsFromModel());
    }
}

TEST_F(SelectionPropMgrTest, QueriesOfTheSelection) {
    SelectionPropMgr& manager = Window()->GetSelectionPropMgr();
    struct GroupCase {
        int32_t topLevel, segments, bars;
        bool canGroup;
    };
    // One object is too few and two plain ones are enough. Two with one segment and one bar are
    // refused, yet three with two segments and one bar pass, so having segments in the selection
    // does not by itself rule out grouping.
    const GroupCase groupCases[] = {{1, 0, 0, false}, {2, 0, 0, true}, {2, 1, 1, false}, {3, 2, 1, true}};
    for (const GroupCase& c : groupCases) {
        // The summary is handed out for writing, so the counts are set directly and no matching
        // objects have to be selected.
        manager.GetSummary().topLevelCount = c.topLevel;
        manager.GetSummary().segmentCount = c.segments;
        manager.GetSummary().buttonBarCount = c.bars;
        EXPECT_EQ(manager.CanGroupSelection(), c.canGroup) << c.topLevel << c.segments << c.bars;
    }

    // Asked before this test stores any state strings: id 0 must not pass for selected just
    // because it is zero.
    EXPECT_FALSE(manager.IsSelectedState(0));
    // Each entry pairs an id with its label. The selected index is a position in this list and not
    // an id, so the ids 7 and 9 are chosen to differ from every index used below.
    const PropKeyedStringList list{{7, u"Normal"}, {9, u"Hover"}};
    manager.GetProp(PropKeys::StateStrings)->Store<PropKind::kUnistringKeyVector>(list, true);
    manager.GetProp(PropKeys::ObjectSubTypeStrings)->Store<PropKind::kUnistringKeyVector>(list, true);
    struct IndexCase {
        int32_t index;
        int32_t id;
        bool selected;
    };
    // Index 1 leads to the second entry, whose id is 9. Index 0 leads to id 7, which does not
    // match, and -1 and 2 fall outside the two entries and must give false without reading past
    // the list.
    const IndexCase indexCases[] = {{1, 9, true}, {0, 9, false}, {-1, 9, false}, {2, 9, false}};
    for (const IndexCase& c : indexCases) {
        manager.GetProp(PropKeys::ObjectStateType)->StoreInt(c.index, true);
        manager.GetProp(PropKeys::ObjectSubTypeSelectedIndex)->StoreInt(c.index, true);
        EXPECT_EQ(manager.IsSelectedState(c.id), c.selected) << c.index;
        EXPECT_EQ(manager.IsSelectedSubType(c.id), c.selected) << c.index;
    }
}

TEST(SelectionInspectorStateTest, ChoicesStartNeutralAndCheckedShowsOnlyOnCheckables) {
    SelectionViewManager views;
    EXPECT_EQ(views.GetObjectStateType(), 0);
    EXPECT_EQ(views.GetObjectSubTypeSelectedIndex(), 0);
    // Here "none" is -1, unlike the zeros around it.
    EXPECT_EQ(views.GetObjectState(), -1);
    EXPECT_EQ(views.GetSelectedObjectTypeID(), 0);
    EXPECT_EQ(views.GetObjectSubComponent(), OVStyle::kSelf);
    EXPECT_EQ(views.GetStyleState(), OVStyle::kNormal);

    // The choice is stored as it is and only narrowed when asked for a given object. Text and
    // slider fall back to normal, the check box set and the tab panel keep checked, and without an
    // object the choice comes back unchanged.
    views.SetStyleState(OVStyle::kChecked);
    Quarn::LayoutObject text(Quarn::LayoutObject::kTextObject);
    Quarn::FieldLayoutObject checkboxes;
    checkboxes.SetDisplayType(Quarn::FieldLayoutObject::kCheckBoxSet);
    Quarn::LayoutObject panel(Quarn::LayoutObject::kTabPanelObject);
    Quarn::LayoutObject slider(Quarn::LayoutObject::kSlideControlObject);
    EXPECT_EQ(views.GetEffectiveStyleState(&text), OVStyle::kNormal);
    EXPECT_EQ(views.GetEffectiveStyleState(&checkboxes), OVStyle::kChecked);
    EXPECT_EQ(views.GetEffectiveStyleState(&panel), OVStyle::kChecked);
    EXPECT_EQ(views.GetEffectiveStyleState(&slider), OVStyle::kNormal);
    EXPECT_EQ(views.GetEffectiveStyleState(nullptr), OVStyle::kChecked);

    views.SetObjectSubComponent(OVStyle::kText);
    views.SetObjectSubTypeSelectedIndex(3);
    // Clearing puts the sub component back to the object itself but leaves the sub type index at
    // 3, so the two must not be reset together.
    views.ClearSelection();
    EXPECT_EQ(views.GetObjectSubComponent(), OVStyle::kSelf);
    EXPECT_EQ(views.GetObjectSubTypeSelectedIndex(), 3);
}

class DefaultObjectAttrsTest : public LayoutModeFixture {
protected:
    Quarn::DBFileUser& File() const { return Window()->GetFileUser(); }
    TSelectionAttrs& Defaults() const { return Window()->GetSelectionPropMgr().GetDefaultAttrs(); }
    // Equal arguments give equal styles, so tests can build the expected value afresh in place of
    // keeping the one they stored.
    static Quarn::CharacterStyle TextStyle(int16_t font, int16_t size) {
        Quarn::CharacterStyle style;
        style.SetFont(font);
        style.SetSize(size);
        style.SetColor(0x0000FF);
        return style;
    }
};

TEST_F(DefaultObjectAttrsTest, AFileWithoutStoredDefaultsGetsItsThemesTextSize) {
    // The first window stored both records.
    EXPECT_TRUE(HasStoredDefaultObjectAttrs(File()));

    struct Case {
        double themeSize;
        int16_t size;
    };
    // A theme that gives no usable size leaves the document's.
    const Case cases[] = {{17, 17}, {0, Quarn::DBFontManager::DocumentFontSize}};
    for (const Case& c : cases) {
        Quarn::ThemeDef theme;
        ASSERT_FALSE(Quarn::ThemeDef::ReadLayoutTheme(*Layout(), theme).IsError());
        theme.EditStyle(OVStyle::kTextBox).Set(OVStyle::kFontSize, OVStyle::Length{c.themeSize, OVStyle::kUnitPoints});
        // The theme has to be in the layout before the load below, which takes the text size from
        // there.
        ASSERT_FALSE(Quarn::ThemeDef::WriteLayoutTheme(*Layout(), theme).IsError());
        Quarn::KTPosition root = File().GetTempFilePos();
        // Each round needs its own delete: the fixture's window and the load of the previous round
        // have both stored records, and a stored record would be used in place of the theme.
        ASSERT_FALSE(root.Delete(Quarn::KStatus).IsError());
        Window()->LoadDefaultObjectAttrs();
        EXPECT_EQ(Defaults().GetTextStyle(OVStyle::kNormal).GetSize(), c.size) << c.themeSize;
        // The defaults must be a full style with every attribute enabled, not just the size taken
        // from the theme.
        EXPECT_EQ(Defaults().GetTextStyle(OVStyle::kNormal).GetEnableMask(), Quarn::CharacterStyle::kAllAttributes);
        // Loading is not read-only: when it finds no records it also writes the ones it made.
        EXPECT_TRUE(HasStoredDefaultObjectAttrs(File()));
    }
}

TEST_F(DefaultObjectAttrsTest, RecordsReadBackAsWritten) {
    TSelectionAttrs attrs;
    // Set for hover, yet found under pressed here and under normal after reading back, so the
    // states share this text style.
    attrs.SetTextStyle(TextStyle(3, 14), OVStyle::kHover, false);
    EXPECT_EQ(attrs.GetTextStyle(OVStyle::kPressed), TextStyle(3, 14));
    Quarn::ParagraphStyle paragraph;
    paragraph.SetAlignment(2);
    paragraph.SetTabs({{36, 1, u'.'}});
    attrs.SetParaStyle(paragraph, OVStyle::kNormal);
    attrs.GetFieldObject().SetDisplayType(Quarn::FieldLayoutObject::kPopUpMenu);
    attrs.GetFieldObject().SetKeyboardType(4);
    attrs.GetPortalObject().SetRowCount(6);
    Quarn::TLayoutBaseObjectAttrs::NumberFormat number;
    number.decimalDigits = 3;
    attrs.SetNumberFormat(number);

    // The attributes are split over two records, and Write and Read take both streams in the same
    // order.
    std::stringstream mainBytes, extendedBytes;
    Quarn::SwapOStream mainOut(mainBytes), extendedOut(extendedBytes);
    ASSERT_TRUE(attrs.Write(mainOut, extendedOut));
    TSelectionAttrs read;
    Quarn::SwapIStream mainIn(mainBytes), extendedIn(extendedBytes);
    ASSERT_TRUE(read.Read(mainIn, extendedIn));
    EXPECT_EQ(read.GetTextStyle(OVStyle::kNormal), TextStyle(3, 14));
    EXPECT_EQ(read.GetParaStyle(OVStyle::kNormal), paragraph);
    EXPECT_EQ(read.GetFieldObject().GetDisplayType(), Quarn::FieldLayoutObject::kPopUpMenu);
    EXPECT_EQ(read.GetFieldObject().GetKeyboardType(), 4);
    EXPECT_EQ(read.GetPortalObject().GetRowCount(), 6);
    // Never set on the source, so the unknown key has to survive the round trip as well.
    EXPECT_EQ(read.GetPortalObject().GetTableAliasKey(), Quarn::KUnknown);
    EXPECT_EQ(read.GetNumberFormat(), number);

    // A store with the main record alone: the keyboard type is 1.
    std::stringstream noExtended;
    Quarn::SwapIStream mainAgain(mainBytes), emptyIn(noExtended);
    // The first read used up the main bytes. Clearing the stream's flags and going back to the
    // start lets the same record be read a second time.
    mainBytes.clear();
    mainBytes.seekg(0);
    TSelectionAttrs older;
    ASSERT_TRUE(older.Read(mainAgain, emptyIn));
    // The source was written with 4, so this value travels in the extended record, and a missing
    // one is no failure of Read.
    EXPECT_EQ(older.GetFieldObject().GetKeyboardType(), 1);

    // A copy has its own default objects.
    TSelectionAttrs copy(attrs);
    copy.GetPortalObject().SetRowCount(9);
    EXPECT_EQ(attrs.GetPortalObject().GetRowCount(), 6);
}

TEST_F(DefaultObjectAttrsTest, AnUpdateThatCannotReadTheStoreKeepsTheDefaults) {
    TSelectionAttrs source;
    source.SetTextStyle(TextStyle(2, 30), OVStyle::kNormal, false);
    ASSERT_FALSE(Window()->UpdateDefaultObjectAttrs(&source, OVDocWindow::kCharacterStyleAttrs).IsError());
    EXPECT_EQ(Defaults().GetTextStyle(OVStyle::kNormal), TextStyle(2, 30));
    // Loading again reads the store, so size 30 after it shows that the update wrote the file and
    // did not just change the defaults in memory.
    Window()->LoadDefaultObjectAttrs();
    EXPECT_EQ(Defaults().GetTextStyle(OVStyle::kNormal).GetSize(), 30);

    // A damaged main record: the edit is refused and reported, nothing half-read stays.
    const Quarn::CharacterStyle before = Defaults().GetTextStyle(OVStyle::kNormal);
    // The main record lies below KStatus, which is why deleting KStatus in the other tests removes
    // it too.
    const Quarn::KTKey<255> mainKey = Quarn::KTAbstractKey::Concat(Quarn::KStatus, Quarn::KProfile);
    Quarn::KTPosition root = File().GetTempFilePos();
    const char damaged[] = "\x01\x00\x01garbage";
    ASSERT_FALSE(root.Put(mainKey, damaged, sizeof damaged).IsError());
    source.SetTextStyle(TextStyle(5, 40), OVStyle::kNormal, false);
    // The update has to read the stored record before changing one group in it. As that read
    // fails, the defaults keep font 2 and size 30 and take nothing of the 5 and 40 offered.
    EXPECT_TRUE(Window()->UpdateDefaultObjectAttrs(&source, OVDocWindow::kCharacterStyleAttrs).IsError());
    EXPECT_EQ(Defaults().GetTextStyle(OVStyle::kNormal), before);
}

TEST_F(DefaultObjectAttrsTest, AGroupCopiesItsOwnSettingsOnlyAndAStoreWithNothingRefreshesTheBarAlone) {
    // Field settings: the field and its value list come along, the look does not.
    TSelectionAttrs source;
    Quarn::FieldLayoutObject& field = source.GetFieldObject();
    const Quarn::DBFieldSpec fieldRef(Quarn::KTSerialKey<5>(2), Quarn::KTSerialKey<5>(7));
    field.SetFieldSpec(fieldRef);
    field.SetValueListKey(Quarn::KTSerialKey<5>(3));
    // Put on the source only to be left behind: a font size belongs to the look, which this group
    // does not carry.
    field.EditOwnStyle().Set(OVStyle::kFontSize, OVStyle::Length{31, OVStyle::kUnitPoints});
    ASSERT_FALSE(Window()->UpdateDefaultObjectAttrs(&source, OVDocWindow::kFieldSettingsAttrs).IsError());
    TSelectionAttrs stored;
    ASSERT_TRUE(ReadDefaultObjectAttrs(File(), stored));
    // Checks the defaults in memory and the stored record alike, as the update must keep the two
    // in step.
    for (const TSelectionAttrs* attrs : {&Defaults(), &stored}) {
        EXPECT_EQ(attrs->GetFieldObject().GetFieldSpec().GetFieldKey(), fieldRef.GetFieldKey());
        EXPECT_EQ(attrs->GetFieldObject().GetValueListKey(), Quarn::KTSerialKey<5>(3));
        EXPECT_EQ(attrs->GetFieldObject().GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFontSize),
                  nullptr);
    }

    // Nothing stored: a paragraph style applied stores nothing, is no fault,
    // and only the formatting bar is to show the selection again.
    Quarn::KTPosition root = File().GetTempFilePos();
    ASSERT_FALSE(root.Delete(Quarn::KStatus).IsError());
    // Works off updates left from the earlier steps, so that the formatting bar's bit starts clear
    // and finding it set at the end can be put down to the update below.
    Window()->FlushPendingUpdates();
    ASSERT_EQ(Window()->GetPendingUpdates() & OVDocWindow::kPendingFormattingBar, 0u);
    Quarn::ParagraphStyle paragraph;
    paragraph.SetAlignment(2);
    source.SetParaStyle(paragraph, OVStyle::kNormal);
    EXPECT_FALSE(Window()->UpdateDefaultObjectAttrs(&source, OVDocWindow::kParagraphStyleAttrs).IsError());
    EXPECT_FALSE(HasStoredDefaultObjectAttrs(File()));
    // The defaults in memory do not take the alignment either, so they never hold a setting that
    // the store lacks.
    EXPECT_NE(Defaults().GetParaStyle(OVStyle::kNormal).GetAlignment(), 2);
    EXPECT_NE(Window()->GetPendingUpdates() & OVDocWindow::kPendingFormattingBar, 0u);
}

} // namespace
