#include "LayoutModeFixture.h"

#include "commands/CommandEnabling.h"
#include "commands/CommandHandlers.h"
#include "commands/TextFormatCommands.h"
#include "constants/ColourPalette.h"
#include "constants/FontSizes.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "docwindow/controllers/DocViewController.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/commands/ColorLineCommands.h"
#include "layoutmode/inspector/PropApply.h"
#include "layoutmode/inspector/PropFormatter.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "platkit/XColorPalette.h"
#include "platkit/XMenu.h"
#include "ui/dialogs/ColourPicker.h"
#include "win/AfxWin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Quarn::LayoutObject;
using Quarn::OVStyle;

const OVStyle::Color kRed{1, 0, 0, 1};
const OVStyle::Color kYellow{1, 1, 0.2F, 1};

class PropApplyTest : public LayoutModeFixture {
protected:
    SelectionPropMgr& Props() const { return Window()->GetSelectionPropMgr(); }
    Prop& PropFor(const Quarn::unistring& key) const { return *Props().GetProp(key); }

    LayoutObject& FieldNamed(const Quarn::unistring& name) const {
        for (const auto& object : Layout()->GetObjectStore())
            if (object->GetType() == LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(Window()->GetFileUser()) == name)
                return *object;
        ADD_FAILURE() << "no field";
        return FirstObject();
    }
    void SelectOnly(std::initializer_list<LayoutObject*> objects) const {
        for (const auto& object : Layout()->GetObjectStore()) object->Select(false);
        for (LayoutObject* object : objects) object->Select(true);
        Props().SetDirty(false);
    }
    static const OVStyle::Value* Own(const LayoutObject& object, OVStyle::Property property) {
        return object.GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, property);
    }
    static const OVStyle::Value* Own(const OVStyle& style, OVStyle::Property property) {
        return style.Find(OVStyle::kSelf, OVStyle::kNormal, property);
    }
};

// Where an edit goes: with nothing selected, data formats become defaults for
// new objects without an undo step, and the layout's own keys change the
// layout under one; otherwise the selected objects change under one step.
TEST_F(PropApplyTest, EachKeyGoesWhereItBelongs) {
    SelectOnly({});
    const size_t steps = Manager().GetUndoCount();
    PropFor(PropKeys::NumFormatTypeCombined).SetUShort(3);
    EXPECT_EQ(Manager().GetUndoCount(), steps) << "a default takes no step";
    EXPECT_TRUE(HasStoredDefaultObjectAttrs(Window()->GetFileUser()));

    PropFor(PropKeys::FillColor).SetColor(kRed);
    ASSERT_NE(Own(Layout()->GetBackgroundStyle(), OVStyle::kBackgroundColor), nullptr);
    EXPECT_EQ(std::get<OVStyle::Color>(*Own(Layout()->GetBackgroundStyle(), OVStyle::kBackgroundColor)), kRed);
    EXPECT_EQ(Manager().GetUndoKind(), Quarn::kUndoFormat);
    for (const auto& object : Layout()->GetObjectStore())
        EXPECT_EQ(Own(*object, OVStyle::kBackgroundColor), nullptr) << "no object takes the background";
    // The background is part of the layout's step: undone and done again with it.
    ASSERT_FALSE(Manager().Undo().IsError());
    EXPECT_EQ(Own(Layout()->GetBackgroundStyle(), OVStyle::kBackgroundColor), nullptr);
    ASSERT_FALSE(Manager().Redo().IsError());
    ASSERT_NE(Own(Layout()->GetBackgroundStyle(), OVStyle::kBackgroundColor), nullptr);

    // The base width, from inches, within what the width handle allows.
    Window()->SetRulerUnits(Quarn::OVWindowModel::kInches);
    const struct {
        float inches;
        double points;
    } widths[] = {{5, 360}, {0.01F, 10}, {1000, 32000}};
    for (const auto& w : widths) {
        PropFor(PropKeys::ObjectSizeW).SetFloat(w.inches);
        EXPECT_DOUBLE_EQ(Layout()->GetBaseWidth().Value(), w.points) << w.inches;
        EXPECT_EQ(Manager().GetUndoKind(), Quarn::kUndoResize);
    }

    LayoutObject& company = FieldNamed(u"Company");
    LayoutObject& lastName = FieldNamed(u"Last Name");
    SelectOnly({&company, &lastName});
    const size_t before = Manager().GetUndoCount();
    PropFor(PropKeys::TextColor).SetColor(kRed);
    EXPECT_EQ(Manager().GetUndoCount(), before + 1) << "one step for all of them";
    for (const LayoutObject* object : {&company, &lastName}) {
        ASSERT_NE(Own(*object, OVStyle::kTextColor), nullptr);
        EXPECT_EQ(std::get<OVStyle::Color>(*Own(*object, OVStyle::kTextColor)), kRed);
    }
    EXPECT_EQ(GetLastTextColor(), 0x0000FFu) << "red in the lowest byte";
    ASSERT_FALSE(Manager().Undo().IsError());
    EXPECT_EQ(Own(FieldNamed(u"Company"), OVStyle::kTextColor), nullptr);

    // A font by its number; a number no face has changes nothing.
    LayoutObject& named = FieldNamed(u"Company");
    SelectOnly({&named});
    for (const int16_t font : {int16_t(2), int16_t(9)}) PropFor(PropKeys::TextFont).SetShort(font);
    ASSERT_NE(Own(named, OVStyle::kFontId), nullptr);
    EXPECT_EQ(std::get<int32_t>(*Own(named, OVStyle::kFontId)), 2);
}

// While a layout text is being edited every edit goes to it: its characters
// take a text prop, nothing takes any other, and the selection is left alone.
TEST_F(PropApplyTest, TheTextBeingEditedTakesEveryEdit) {
    LayoutObject& company = FieldNamed(u"Company");
    LayoutObject* text = Layout()->AddObject(LayoutObject::kTextObject, {20, 400, 120, 20});
    ASSERT_NE(text, nullptr);
    text->SetText(u"Note");
    Window()->GetDocViewController()->SetNeedsUpdate(0);
    Window()->GetDocViewController()->UpdateIfNeeded();
    ProLayoutViewController& controller = *Window()->GetDocViewController()->GetLayoutViewController();
    LayoutObjectView* view = controller.GetLayoutView()->FindViewForObjectKey(text->GetKey(), 1, false);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(controller.GetTextEditor().Begin(*view, nullptr));
    company.Select(true);
    Props().SetDirty(false);

    // A change of the text ends its editing, as any layout change does: the
    // edit that changes nothing comes first.
    PropFor(PropKeys::FillColor).SetColor(kYellow);
    PropFor(PropKeys::TextSize).SetShort(30);
    ASSERT_NE(Own(*text, OVStyle::kFontSize), nullptr);
    EXPECT_EQ(std::get<OVStyle::Length>(*Own(*text, OVStyle::kFontSize)).value, 30);
    EXPECT_EQ(Own(*text, OVStyle::kBackgroundColor), nullptr);
    EXPECT_EQ(Own(company, OVStyle::kFontSize), nullptr);
    EXPECT_EQ(Own(company, OVStyle::kBackgroundColor), nullptr);
    controller.GetTextEditor().End();
}

// A selected part takes its height, the objects below its bottom moving with
// it, the state picked for it, and a fill of its own or of the body's
// alternate rows, never the layout's behind it.
TEST_F(PropApplyTest, ASelectedPartTakesItsHeightAndItsStateChoice) {
    Quarn::LayoutPartList& parts = Layout()->GetPartList();
    const int32_t body = parts.FindPart(Quarn::LayoutPart::kBodyPart);
    ASSERT_GE(body, 0);
    const double top = double(parts.GetPart(body)->GetTop());
    const double height = double(parts.GetPart(body)->GetHeight());
    double lowestInside = top;
    std::vector<std::pair<LayoutObject*, double>> below;
    for (const auto& object : Layout()->GetObjectStore()) {
        const double y = double(object->GetBounds().y);
        if (y >= top + height)
            below.emplace_back(object.get(), y);
        else if (y >= top)
            lowestInside = std::max(lowestInside, y);
    }
    ASSERT_FALSE(below.empty()) << "the sample's footer lies below the body";
    Window()->SetRulerUnits(Quarn::OVWindowModel::kInches);
    SelectOnly({});
    Window()->SetSelectedPartIndex(int16_t(body));
    Props().Update(LayoutObject::kNoObjectKey, true);
    const size_t steps = Manager().GetUndoCount();

    struct Case {
        const Quarn::unistring* key;
        float by; // inches, from the value shown
        double height;
    };
    const Case cases[] = {
        {&PropKeys::ObjectSizeH, 1, height + 72},
        {&PropKeys::ObjectPositionBottom, -0.5F, height + 36},
        {&PropKeys::ObjectSizeH, -1000, lowestInside - top + 1}, // never above its objects' tops
    };
    for (const Case& c : cases) {
        Props().Update(LayoutObject::kNoObjectKey, true);
        Prop& prop = PropFor(*c.key);
        const double was = double(parts.GetPart(body)->GetHeight());
        prop.SetFloat(prop.GetFloat() + c.by);
        EXPECT_DOUBLE_EQ(double(parts.GetPart(body)->GetHeight()), c.height) << c.by;
        EXPECT_EQ(Manager().GetUndoKind(), Quarn::kUndoResize);
        for (const auto& [object, y] : below)
            EXPECT_DOUBLE_EQ(double(object->GetBounds().y), y + c.height - height) << c.by;
        EXPECT_GT(std::abs(was - c.height), 0) << c.by;
    }
    EXPECT_EQ(Manager().GetUndoCount(), steps + 3) << "one step each";
    for (int i = 0; i < 3; ++i) ASSERT_FALSE(Manager().Undo().IsError());
    EXPECT_DOUBLE_EQ(double(parts.GetPart(body)->GetHeight()), height);

    Props().Update(LayoutObject::kNoObjectKey, true);
    const size_t kept = Manager().GetUndoCount();
    const Quarn::LayoutPart& part = *parts.GetPart(body);
    const OVStyle::Color kGreen{0, 1, 0, 1};
    const auto fill = [](const OVStyle& style) {
        const OVStyle::Value* value = style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor);
        return value ? std::get<OVStyle::Color>(*value) : OVStyle::kNoColor;
    };
    PropFor(PropKeys::FillColor).SetColor(kRed);
    EXPECT_EQ(fill(part.GetStyle()), kRed);
    EXPECT_EQ(Own(Layout()->GetBackgroundStyle(), OVStyle::kBackgroundColor), nullptr);
    EXPECT_EQ(Manager().GetUndoCount(), kept + 1);
    PropFor(PropKeys::FillColor).SetColor(kRed);
    EXPECT_EQ(Manager().GetUndoCount(), kept + 1) << "the same fill again is no step";

    // The body's alternate rows take their own fill and start showing it;
    // then an index its list does not have.
    SelectionViewManager& views = *Window()->GetSelectionViewManager();
    Props().Update(LayoutObject::kNoObjectKey, true);
    ASSERT_EQ(PropFor(PropKeys::StateStrings).GetUnistringKeyVector().size(), 2u);
    PropFor(PropKeys::ObjectStateType).SetInt(1);
    EXPECT_EQ(views.GetObjectStateType(), 1);
    ASSERT_FALSE(part.UseAltStyling());
    PropFor(PropKeys::FillColor).SetColor(kGreen);
    EXPECT_EQ(fill(part.GetAlternateStyle()), kGreen);
    EXPECT_EQ(fill(part.GetStyle()), kRed);
    EXPECT_TRUE(part.UseAltStyling());
    EXPECT_EQ(Manager().GetUndoCount(), kept + 2);
    PropFor(PropKeys::ObjectStateType).SetInt(9);
    EXPECT_EQ(views.GetObjectStateType(), 0);
    EXPECT_EQ(PropFor(PropKeys::ObjectState).GetState(), OVStyle::kNormal) << "the body's first state";
    EXPECT_EQ(Manager().GetUndoCount(), kept + 2);

    // Each fill was one step, and undoing it brings back the part as it was.
    ASSERT_FALSE(Manager().Undo().IsError());
    const Quarn::LayoutPart& undone = *Layout()->GetPartList().GetPart(body);
    EXPECT_EQ(fill(undone.GetAlternateStyle()), OVStyle::kNoColor);
    EXPECT_FALSE(undone.UseAltStyling());
    EXPECT_EQ(fill(undone.GetStyle()), kRed);
    ASSERT_FALSE(Manager().Undo().IsError());
    EXPECT_EQ(fill(Layout()->GetPartList().GetPart(body)->GetStyle()), OVStyle::kNoColor);
}

TEST_F(PropApplyTest, InspectorStateChoicesCostNoStepAndLockedObjectsKeepTheirs) {
    LayoutObject& company = FieldNamed(u"Company");
    SelectOnly({&company});
    SelectionViewManager* views = Window()->GetSelectionViewManager();
    ASSERT_NE(views, nullptr);
    const size_t steps = Manager().GetUndoCount();
    PropFor(PropKeys::StateStrings).SetUnistringKeyVector({{0, u"Normal"}, {1, u"Hover"}});
    PropFor(PropKeys::ObjectStateType).SetInt(1);
    EXPECT_EQ(views->GetObjectStateType(), 1);
    EXPECT_EQ(views->GetStyleState(), OVStyle::kHover);

    PropFor(PropKeys::LockedInLayout).StoreBool(true, true);
    PropFor(PropKeys::ObjectStateType).SetInt(0);
    EXPECT_EQ(views->GetObjectStateType(), 1) << "locked";
    PropFor(PropKeys::LockedInLayout).StoreBool(false, true);
    PropFor(PropKeys::ObjectStateType).SetInt(5);
    EXPECT_EQ(views->GetObjectStateType(), 0) << "outside the list";
    EXPECT_EQ(views->GetStyleState(), OVStyle::kNormal);
    PropFor(PropKeys::ObjectStateType).SetInt(1);
    // A sub-type index outside its list picks the first entry.
    PropFor(PropKeys::ObjectSubTypeSelectedIndex).SetInt(-1);
    EXPECT_EQ(views->GetObjectSubTypeSelectedIndex(), 0);
    PropFor(PropKeys::ObjectSubTypeSelectedIndex).SetInt(7);
    EXPECT_EQ(views->GetObjectSubTypeSelectedIndex(), 0);
    EXPECT_EQ(Manager().GetUndoCount(), steps);

    // The fill goes into the state the Inspector picked.
    ASSERT_EQ(views->GetStyleState(), OVStyle::kHover);
    PropFor(PropKeys::FillColor).SetColor(kYellow);
    const OVStyle::Value* hover = company.GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kHover, OVStyle::kBackgroundColor);
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(std::get<OVStyle::Color>(*hover), kYellow);
}

TEST_F(PropApplyTest, APanelWhosePanelsLookAlikeChangesThemAll) {
    auto& store = Layout()->GetObjectStore();
    LayoutObject& control = store.Add(Quarn::LayoutObjectFactory::Create(LayoutObject::kTabControlObject));
    std::vector<LayoutObject*> panels;
    for (int i = 0; i < 3; ++i) {
        LayoutObject& panel = store.Add(Quarn::LayoutObjectFactory::Create(LayoutObject::kTabPanelObject));
        panel.SetParentKey(control.GetKey());
        panel.SetBounds({300, 300, 100, 60});
        panels.push_back(&panel);
    }
    SelectOnly({panels[0]});
    PropFor(PropKeys::FillColor).SetColor(kRed);
    for (const LayoutObject* panel : panels) EXPECT_NE(Own(*panel, OVStyle::kBackgroundColor), nullptr);

    // Text takes the same road; once the panels differ, a panel changes alone.
    SelectOnly({panels[1]});
    PropFor(PropKeys::TextSize).SetShort(20);
    for (const LayoutObject* panel : panels) EXPECT_NE(Own(*panel, OVStyle::kFontSize), nullptr);
    panels[1]->EditOwnStyle().Set(OVStyle::kTextAlign, int32_t(OVStyle::kAlignRight));
    SelectOnly({panels[2]});
    PropFor(PropKeys::FillColor).SetColor(kYellow);
    EXPECT_EQ(std::get<OVStyle::Color>(*Own(*panels[2], OVStyle::kBackgroundColor)), kYellow);
    EXPECT_EQ(std::get<OVStyle::Color>(*Own(*panels[0], OVStyle::kBackgroundColor)), kRed);
}

// Anchors, sliding and quick find are flags of the objects: a panel's anchors
// are its control's and all its panels', sliding belongs to a slide panel's
// control; each edit is one step that undo takes back.
TEST_F(PropApplyTest, AnchorsSlidingAndQuickFindSetTheirObjectsFlags) {
    auto& store = Layout()->GetObjectStore();
    LayoutObject& tabs = store.Add(Quarn::LayoutObjectFactory::Create(LayoutObject::kTabControlObject));
    std::vector<LayoutObject*> panels;
    for (int i = 0; i < 2; ++i) {
        LayoutObject& panel = store.Add(Quarn::LayoutObjectFactory::Create(LayoutObject::kTabPanelObject));
        panel.SetParentKey(tabs.GetKey());
        panel.SetBounds({300, 300, 100, 60});
        panels.push_back(&panel);
    }
    LayoutObject& slides = store.Add(Quarn::LayoutObjectFactory::Create(LayoutObject::kSlideControlObject));
    LayoutObject& slide = store.Add(Quarn::LayoutObjectFactory::Create(LayoutObject::kSlidePanelObject));
    slide.SetParentKey(slides.GetKey());
    LayoutObject& text = store.Add(Quarn::LayoutObjectFactory::Create(LayoutObject::kTextObject));
    text.SetBounds({20, 20, 80, 20});
    text.SetText(u"<<Company>>");
    ASSERT_TRUE(text.SupportsQuickFind());
    text.SetQuickFind(true);
    LayoutObject& company = FieldNamed(u"Company");
    company.SetFlag(0x8000, true);

    const auto edit = [this](const Quarn::unistring& key, bool value) {
        Prop& prop = PropFor(key);
        prop.StoreBool(!value, true);
        prop.SetBool(value);
    };
    const size_t steps = Manager().GetUndoCount();
    SelectOnly({panels[0], panels[1]});
    edit(PropKeys::AnchorRight, true);
    for (const LayoutObject* o : {&tabs, panels[0], panels[1]})
        EXPECT_NE(o->GetConstrainedAutoresizingFlags() & LayoutObject::kAnchorRight, 0u);
    EXPECT_EQ(Manager().GetUndoCount(), steps + 1);

    SelectOnly({&company});
    edit(PropKeys::SlideUpCheckAllAbove, true);
    EXPECT_FALSE(company.HasFlag(0x8000)) << "the flag says: only what lies directly above";
    edit(PropKeys::SlideLeft, true);
    EXPECT_TRUE(company.HasFlag(0x20));

    SelectOnly({&text});
    edit(PropKeys::FieldQuickFind, false);
    EXPECT_FALSE(text.IsQuickFindEnabled());
    EXPECT_EQ(Manager().GetUndoCount(), steps + 4) << "one step each";

    // A slide panel hands the edit to its control.
    Prop& nonPrinting = PropFor(PropKeys::NonPrinting);
    nonPrinting.StoreBool(true, true);
    PropFormatter& sliding = *GetPropSlidingFormatter();
    sliding.Reset();
    EXPECT_TRUE(sliding.ApplyToObject(nonPrinting, &slide, Window()));
    EXPECT_TRUE(slides.HasFlag(0x200));
    EXPECT_FALSE(slide.HasFlag(0x200));

    // Undo brings back the flags of the sample's own field as they were.
    ASSERT_FALSE(Manager().Undo().IsError()); // quick find
    EXPECT_TRUE(FieldNamed(u"Company").HasFlag(0x20));
    ASSERT_FALSE(Manager().Undo().IsError()); // sliding left
    EXPECT_FALSE(FieldNamed(u"Company").HasFlag(0x20));
    EXPECT_FALSE(FieldNamed(u"Company").HasFlag(0x8000));
    ASSERT_FALSE(Manager().Undo().IsError()); // sliding up
    EXPECT_TRUE(FieldNamed(u"Company").HasFlag(0x8000));
}

TEST_F(PropApplyTest, TheFirstLineNeverStartsLeftOfTheLeftIndent) {
    SelectOnly({&FieldNamed(u"Company")});
    struct Case {
        float first;
        float expected;
    };
    for (const Case& c : {Case{-30, -20}, Case{-10, -10}}) {
        PropFor(PropKeys::PgfIndentFirst).StoreFloat(c.first, true);
        PropFor(PropKeys::PgfIndentLeft).SetFloat(c.first == -30 ? 20.0F : 21.0F);
        EXPECT_FLOAT_EQ(PropFor(PropKeys::PgfIndentFirst).GetFloat(), c.expected) << c.first;
    }
}

// The props are the Inspector's only guard: whatever a client stores, a
// layout that may not change keeps its look, a value that is no number is
// refused, and an edit that changes nothing takes no step and keeps redo.
TEST_F(PropApplyTest, RefusedAndEmptyEditsLeaveTheLayoutAndItsStepsAlone) {
    SelectOnly({&FieldNamed(u"Company")});
    PropFor(PropKeys::FillColor).SetColor(kRed);
    ASSERT_FALSE(Manager().Undo().IsError());
    ASSERT_TRUE(Manager().CanRedo());
    // The undo brought back the layout's objects as they were: new ones.
    LayoutObject& company = FieldNamed(u"Company");
    SelectOnly({&company});
    const size_t steps = Manager().GetUndoCount();

    PropFor(PropKeys::FillColor).SetColor({std::numeric_limits<float>::quiet_NaN(), 0, 0, 1});
    PropFor(PropKeys::TextSize).SetShort(0);
    PropFor(PropKeys::TextStylePlain).SetBool(false);
    EXPECT_EQ(Own(company, OVStyle::kBackgroundColor), nullptr);
    EXPECT_EQ(Own(company, OVStyle::kFontSize), nullptr);
    EXPECT_EQ(Manager().GetUndoCount(), steps);
    EXPECT_TRUE(Manager().CanRedo()) << "an edit that changed nothing keeps redo";

    Layout()->SetAccess({Quarn::kViewOnlyAccess, Quarn::kModifyAccess});
    PropFor(PropKeys::FillColor).SetColor(kYellow);
    EXPECT_EQ(Own(company, OVStyle::kBackgroundColor), nullptr);
    EXPECT_EQ(Manager().GetUndoCount(), steps);
    Layout()->SetAccess({Quarn::kModifyAccess, Quarn::kModifyAccess});

    ASSERT_FALSE(Window()->SetUserMode(Quarn::DataEntryView::kBrowseMode).IsError());
    company.Select(true);
    PropFor(PropKeys::TextSize).SetShort(30);
    EXPECT_EQ(Own(company, OVStyle::kFontSize), nullptr) << "outside layout mode";
}

TEST_F(PropApplyTest, SizeStyleAndColourCommandsSetTheSelectionsText) {
    const struct {
        uint32_t command;
        int32_t current;
        int32_t size;
    } sizes[] = {{49175, 499, 500}, {49175, 500, 500}, {49176, 1, 1},  {49176, 2, 1},
                 {49177, 72, 72},   {49177, 13, 14},   {49178, 8, 8},  {49178, 13, 12},
                 {49187, 40, 11},   {49225, 0, 12},    {49194, 0, 72}, {49195, 12, 0}};
    for (const auto& c : sizes)
        EXPECT_EQ(FontSizeForCommand(c.command, c.current), c.size) << c.command << " at " << c.current;
    EXPECT_TRUE(IsListedFontSize(14));
    EXPECT_FALSE(IsListedFontSize(13));

    LayoutObject& company = FieldNamed(u"Company");
    SelectOnly({&company});
    DoFontSizeCommand(Window(), FontSizeCommandForSlot(6));
    ASSERT_NE(Own(company, OVStyle::kFontSize), nullptr);
    EXPECT_EQ(std::get<OVStyle::Length>(*Own(company, OVStyle::kFontSize)).value, 14);

    // A bold that some of the selection has is set on all of it.
    Props().Update(LayoutObject::kNoObjectKey, true);
    Prop& bold = PropFor(PropKeys::TextStyleBold);
    bold.StoreBool(true, true);
    bold.SetMixed(true);
    DoTextStyleCommand(Window(), 49198);
    EXPECT_TRUE(bold.GetBool());
    ASSERT_NE(Own(company, OVStyle::kFontWeight), nullptr);
    EXPECT_EQ(std::get<int32_t>(*Own(company, OVStyle::kFontWeight)), OVStyle::kWeightBold);

    const int yellow = SwatchIndexOfColorRef(0x33FFFF);
    ASSERT_GT(yellow, 0);
    EXPECT_EQ(XColorPalette::ColorTitle(SwatchColorRef(yellow)), u"#FFFF33");
    PerformColorLineCommand(*Window(), 0xA100 + uint32_t(yellow));
    ASSERT_NE(Own(company, OVStyle::kBackgroundColor), nullptr);
    EXPECT_EQ(StyleColorToColorRef(std::get<OVStyle::Color>(*Own(company, OVStyle::kBackgroundColor))), 0x33FFFFu);
}

// Format/Align sets where the selected text's lines sit, across and up and
// down, one step each, and marks the item of what the selection has; so do
// the Font menu's faces; the size and colour dialogs' choices become the
// text's, and a cancelled dialog keeps it.
TEST_F(PropApplyTest, AlignmentFontOtherSizeAndOtherColourCommandsSetTheSelectionsText) {
    LayoutObject& company = FieldNamed(u"Company");
    SelectOnly({&company});
    const struct {
        uint32_t command;
        OVStyle::Property property;
        int32_t value;
    } aligns[] = {{49214, OVStyle::kTextAlign, OVStyle::kAlignRight},
                  {49213, OVStyle::kTextAlign, OVStyle::kAlignCenter},
                  {49215, OVStyle::kTextAlign, OVStyle::kAlignJustify},
                  {49212, OVStyle::kTextAlign, OVStyle::kAlignLeft},
                  {49218, OVStyle::kVerticalAlign, 2},
                  {49217, OVStyle::kVerticalAlign, 1},
                  {49216, OVStyle::kVerticalAlign, 0}};
    for (const auto& c : aligns) {
        SCOPED_TRACE(c.command);
        const size_t steps = Window()->GetLayoutUndoManager().GetUndoCount();
        DoTextAlignCommand(Window(), c.command);
        ASSERT_NE(Own(company, c.property), nullptr);
        EXPECT_EQ(std::get<int32_t>(*Own(company, c.property)), c.value);
        EXPECT_EQ(Window()->GetLayoutUndoManager().GetUndoCount(), steps + 1);
        // Read back from the object: the item of its alignment is marked.
        Props().SetDirty(false);
        CWinTestCmdUI ui(c.command);
        UpdateTextFormatUI(Window(), ui, c.command);
        EXPECT_TRUE(ui.IsEnabled());
        EXPECT_EQ(ui.m_nCheck, 1);
    }

    // The Font menu's face is the text's; a face the program lacks changes nothing.
    DoFontMenuCommand(Window(), 0xB401);
    ASSERT_NE(Own(company, OVStyle::kFontId), nullptr);
    EXPECT_EQ(std::get<int32_t>(*Own(company, OVStyle::kFontId)), 1);
    DoFontMenuCommand(Window(), 0xB407);
    EXPECT_EQ(std::get<int32_t>(*Own(company, OVStyle::kFontId)), 1);
    Props().SetDirty(false);
    for (const uint32_t face : {0xB401u, 0xB402u, 0xB407u}) {
        CWinTestCmdUI ui(face);
        UpdateTextFormatUI(Window(), ui, face);
        EXPECT_EQ(ui.IsEnabled(), face != 0xB407u) << face;
        EXPECT_EQ(ui.m_nCheck, face == 0xB401u ? 1 : 0) << face;
    }

    // Other size: a size no item lists becomes the custom size, which the
    // custom item then shows, marked; a listed one leaves the custom size be;
    // Cancel changes nothing.
    const auto sizeOf = [&] { return std::get<OVStyle::Length>(*Own(company, OVStyle::kFontSize)).value; };
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(100, u"37"));
    DoFontSizeCommand(Window(), 49195);
    ASSERT_NE(Own(company, OVStyle::kFontSize), nullptr);
    EXPECT_EQ(sizeOf(), 37);
    EXPECT_EQ(GetCustomTextSize(), 37);
    Props().SetDirty(false);
    CWinTestCmdUI custom(49196);
    UpdateTextFormatUI(Window(), custom, 49196);
    EXPECT_TRUE(custom.IsEnabled());
    EXPECT_EQ(custom.m_nCheck, 1);
    EXPECT_EQ(Quarn::unistring(custom.m_strText), u"37 pt");
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(100, u"14"));
    DoFontSizeCommand(Window(), 49195);
    EXPECT_EQ(sizeOf(), 14);
    EXPECT_EQ(GetCustomTextSize(), 37);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    DoFontSizeCommand(Window(), 49195);
    EXPECT_EQ(sizeOf(), 14);
    // A size past the bounds is refused with an alert that names both bounds;
    // the size stays as it was (the scripted dialog then ends as cancelled).
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(100, u"0"));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    DoFontSizeCommand(Window(), 49195);
    EXPECT_EQ(sizeOf(), 14);
    ASSERT_FALSE(Testing::ScriptedUser::GetTranscript().empty());
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.text, u"Please enter a number from 1 to 500.");
    DoFontSizeCommand(Window(), 49196);
    EXPECT_EQ(sizeOf(), 37);
    SetCustomTextSize(16); // the program's start value, for the tests after this one

    // Text Color...: the picker's Other Colour, then the colour dialog; the picker then takes its OK.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(CColourPickerDlog::kOtherItem));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1)
                                     .SetItem(100, int64_t(0x33))
                                     .SetItem(101, int64_t(0x66))
                                     .SetItem(102, int64_t(0x99)));
    DoOtherTextColorCommand(Window());
    ASSERT_NE(Own(company, OVStyle::kTextColor), nullptr);
    EXPECT_EQ(StyleColorToColorRef(std::get<OVStyle::Color>(*Own(company, OVStyle::kTextColor))), 0x996633u);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    DoOtherTextColorCommand(Window());
    EXPECT_EQ(StyleColorToColorRef(std::get<OVStyle::Color>(*Own(company, OVStyle::kTextColor))), 0x996633u);
}

// Choosing a line colour shows a line of width 1 that had no pattern; a fill
// colour leaves the pattern alone.
TEST_F(PropApplyTest, ALineColourMakesTheLineVisibleAFillColourNever) {
    SelectOnly({&FieldNamed(u"Company")});
    for (const uint32_t block : {0xA100u, 0xA200u}) {
        Props().Update(LayoutObject::kNoObjectKey, true);
        PropFor(PropKeys::LineThickness).StoreDouble(1, true);
        PropFor(PropKeys::LineStyle).StoreInt(0, true);
        PropFor(PropKeys::LineColor).Store<PropKind::kColor>(OVStyle::kNoColor, true);
        PerformColorLineCommand(*Window(), block + 40);
        EXPECT_EQ(PropFor(PropKeys::LineStyle).GetInt(), block == 0xA200 ? 1 : 0) << std::hex << block;
    }
    // Fill Color... and Line Color... pick in the colour picker, whose
    // transparent swatch (row 0) is no fill, and takes a line's colour away.
    struct PickCase {
        uint32_t command;
        int64_t row;
        const Quarn::unistring& key;
        uint32_t argb;
        int32_t lineStyle;
    };
    const PickCase kPickCases[] = {
        {0xA1FF, 40, PropKeys::FillColor, StyleColorToARGB(SwatchColor(40)), 0},
        {0xA1FF, 0, PropKeys::FillColor, 0x00FFFFFF, 0},
        {0xA2FF, 40, PropKeys::LineColor, StyleColorToARGB(SwatchColor(40)), 1},
        {0xA2FF, 0, PropKeys::LineColor, 0, 0},
    };
    for (const PickCase& c : kPickCases) {
        Props().Update(LayoutObject::kNoObjectKey, true);
        PropFor(PropKeys::LineThickness).StoreDouble(1, true);
        PropFor(PropKeys::LineStyle).StoreInt(0, true);
        PropFor(PropKeys::LineColor).Store<PropKind::kColor>(OVStyle::kNoColor, true);
        Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(CColourPickerDlog::kSwatchItem, c.row));
        PerformColorLineCommand(*Window(), c.command);
        EXPECT_EQ(StyleColorToARGB(PropFor(c.key).GetColor()), c.argb) << std::hex << c.command << " " << c.row;
        EXPECT_EQ(PropFor(PropKeys::LineStyle).GetInt(), c.lineStyle) << std::hex << c.command << " " << c.row;
    }
    EXPECT_EQ(UndoKindForPropertyKey(PropKeys::ObjectSizeH), Quarn::kUndoResize);
    EXPECT_EQ(UndoKindForPropertyKey(PropKeys::ObjectPositionTop), Quarn::kUndoMove);
    EXPECT_EQ(UndoKindForPropertyKey(PropKeys::CustomStyleSelectedIndex), Quarn::kUndoStyle);
    EXPECT_EQ(UndoKindForPropertyKey(PropKeys::FillColor), Quarn::kUndoFormat);
    EXPECT_EQ(GetFirstSelectedObjectKey(*Window()), FieldNamed(u"Company").GetKey());
}


// A line edit reaches the edges that draw a line, or all four where none
// does; an edit that changes nothing takes no step; a width given to an object
// without a line shows a solid one in the same step.
TEST_F(PropApplyTest, LineEditsReachTheDrawnEdgesAndCountOnlyWhatChanged) {
    // Undo puts the layout's objects back as new ones: Company is looked up each time.
    const auto company = [this]() -> LayoutObject& { return FieldNamed(u"Company"); };
    // Line Width, Line Style and Line Color… wait for a selection that draws lines.
    const auto offered = [this](uint32_t command) {
        CCmdUI ui;
        ui.m_nID = command;
        UpdateCommandUI(Window(), &ui, 0);
        return bool(ui.m_bEnabled);
    };
    SelectOnly({});
    for (const uint32_t command : {0xA004u, 0xA402u, 0xA2FFu}) EXPECT_FALSE(offered(command)) << std::hex << command;
    SelectOnly({&company()});
    for (const uint32_t command : {0xA004u, 0xA402u, 0xA2FFu}) EXPECT_TRUE(offered(command)) << std::hex << command;
    const auto edge = [&company](OVStyle::Property property) { return Own(company(), property); };
    const OVStyle::Property styles[] = {OVStyle::kBorderTopStyle, OVStyle::kBorderRightStyle,
                                        OVStyle::kBorderBottomStyle, OVStyle::kBorderLeftStyle};
    const OVStyle::Property widths[] = {OVStyle::kBorderTopWidth, OVStyle::kBorderRightWidth,
                                        OVStyle::kBorderBottomWidth, OVStyle::kBorderLeftWidth};
    const OVStyle::Property colours[] = {OVStyle::kBorderTopColor, OVStyle::kBorderRightColor,
                                         OVStyle::kBorderBottomColor, OVStyle::kBorderLeftColor};
    const auto expectAll = [&](const OVStyle::Property (&properties)[4], const OVStyle::Value& value,
                               const char* what) {
        for (OVStyle::Property property : properties) {
            ASSERT_NE(edge(property), nullptr) << what << " " << property;
            EXPECT_EQ(*edge(property), value) << what << " " << property;
        }
    };
    size_t steps = Manager().GetUndoCount();
    PropFor(PropKeys::LineStyle).SetInt(2);
    expectAll(styles, int32_t(OVStyle::kBorderDashed), "dashed");
    EXPECT_EQ(Manager().GetUndoCount(), ++steps);
    PropFor(PropKeys::LineThickness).SetDouble(3);
    expectAll(widths, OVStyle::Length{3, OVStyle::kUnitPoints, OVStyle::kLengthSet}, "3 points");
    PropFor(PropKeys::LineColor).SetColor(kRed);
    expectAll(colours, kRed, "red");
    steps += 2;
    EXPECT_EQ(Manager().GetUndoCount(), steps);
    Props().Update(LayoutObject::kNoObjectKey, true);
    EXPECT_EQ(PropFor(PropKeys::LineStyle).GetInt(), 2) << "read back";
    EXPECT_EQ(PropFor(PropKeys::LineThickness).GetDouble(), 3);
    EXPECT_EQ(PropFor(PropKeys::LineColor).GetColor(), kRed);

    // The same value again changes nothing: no step, and what could be redone stays.
    ASSERT_FALSE(Manager().Undo().IsError());
    SelectOnly({&company()});
    const size_t redo = Manager().GetRedoCount();
    PropFor(PropKeys::LineStyle).StoreInt(0, true);
    PropFor(PropKeys::LineStyle).SetInt(2);
    EXPECT_EQ(Manager().GetUndoCount(), steps - 1);
    EXPECT_EQ(Manager().GetRedoCount(), redo);

    // Three edges drawn: no line takes exactly those three away, and a style
    // then given draws all four.
    company().EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderTopStyle,
                                 int32_t(OVStyle::kBorderNone));
    Props().SetDirty(false);
    PropFor(PropKeys::LineStyle).SetInt(0);
    expectAll(styles, int32_t(OVStyle::kBorderNone), "none");
    PropFor(PropKeys::LineStyle).SetInt(1);
    expectAll(styles, int32_t(OVStyle::kBorderSolid), "solid on all four");

    // Line Width/6 pt on an object without a line: width and solid style, one step.
    PropFor(PropKeys::LineStyle).SetInt(0);
    Props().Update(LayoutObject::kNoObjectKey, true);
    steps = Manager().GetUndoCount();
    PerformColorLineCommand(*Window(), 0xA006);
    expectAll(widths, OVStyle::Length{6, OVStyle::kUnitPoints, OVStyle::kLengthSet}, "6 points");
    expectAll(styles, int32_t(OVStyle::kBorderSolid), "shown solid");
    EXPECT_EQ(Manager().GetUndoCount(), steps + 1);
    ASSERT_FALSE(Manager().Undo().IsError());
    expectAll(styles, int32_t(OVStyle::kBorderNone), "undone at once");
}

// A shadow switched off and on again comes back as it was.
TEST_F(PropApplyTest, AShadowSwitchedOffAndOnKeepsItsSettings) {
    LayoutObject& company = FieldNamed(u"Company");
    SelectOnly({&company});
    PropFor(PropKeys::OuterShadow).SetBool(true);
    PropFor(PropKeys::OuterShadowHOffset).SetShort(4);
    PropFor(PropKeys::OuterShadowBlur).SetShort(7);
    const auto shadow = [&company]() -> OVStyle::Shadow {
        const OVStyle::Value* value = Own(company, OVStyle::kBoxShadow);
        const auto* list = value ? std::get_if<std::vector<OVStyle::Shadow>>(value) : nullptr;
        return list && !list->empty() ? list->front() : OVStyle::Shadow{};
    };
    const OVStyle::Shadow before = shadow();
    EXPECT_EQ(before.type, OVStyle::kShadowOn);
    EXPECT_EQ(before.offsetX.value, 4);
    EXPECT_EQ(before.blur.value, 7);
    PropFor(PropKeys::OuterShadow).SetBool(false);
    EXPECT_EQ(shadow().type, OVStyle::kNoShadow);
    PropFor(PropKeys::OuterShadow).SetBool(true);
    EXPECT_EQ(shadow(), before);
}

} // namespace
