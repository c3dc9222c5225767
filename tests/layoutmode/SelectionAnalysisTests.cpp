/*
 * Checks what the inspector's props show for a selection, on a layout open in a real window. A
 * test adds or finds objects, sets their selection flags, marks the manager dirty and lets it
 * update, then reads the props by key. The manager and the view manager remember the previous
 * selection and the picked sub-type or state between analyses, so the order of steps within a test
 * is part of what it tests. The last two tests need no window and check the tables of sub-types,
 * states and style components directly.
 */
#include "LayoutModeFixture.h"

#include "dbcore/DBFontManager.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/SelectionObjectReader.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVThemeCatalog.h"
#include "viewkit/ViewEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

using Quarn::LayoutObject;
using Quarn::OVStyle;
using SubObjects = OVStyle::SubObjectTypes;

/// Counts the announcements of one prop.
class Announcements : public Quarn::NotificationObserver {
public:
    explicit Announcements(Prop& prop) : mProp(prop) { prop.AddObserver(*this); }
    // The prop belongs to the window's manager and outlives this object, which is made anew for
    // every step of a loop. Without the removal the prop would go on notifying a destroyed
    // observer.
    ~Announcements() override { mProp.RemoveObserver(*this); }
    // Only a flag is kept, so two announcements within one step look the same as one.
    void HandleNotification(Quarn::NotificationSubject&, int32_t, const void*) override { raised = true; }
    bool raised{false};

private:
    Prop& mProp;
};

class SelectionAnalysis : public LayoutModeFixture {
protected:
    SelectionPropMgr& Manager() const { return Window()->GetSelectionPropMgr(); }
    SelectionViewManager& Views() const { return *Window()->GetSelectionViewManager(); }
    // The result is dereferenced straight away, so the key must be one the manager has a prop for.
    Prop& P(const Quarn::unistring& key) const { return *Manager().GetProp(key); }

    // Adds an object with fixed bounds of 60 by 20, so several added objects lie on top of each
    // other, and a test about geometry has to set bounds of its own. Without a parent key the
    // object stands directly on the layout.
    LayoutObject& Add(int32_t type, const Quarn::KTAbstractKey& parent = LayoutObject::kNoObjectKey) const {
        LayoutObject& object = Layout()->GetObjectStore().Add(Quarn::LayoutObjectFactory::Create(type));
        object.SetBounds({400, 300, 60, 20});
        object.SetParentKey(parent);
        return object;
    }
    // Selection is a flag on each object, so the flags of the whole store are cleared before the
    // wanted ones are set. The order of the list does not matter, and an empty list selects
    // nothing.
    void SelectOnly(std::initializer_list<LayoutObject*> objects) const {
        for (const auto& object : Layout()->GetObjectStore()) object->Select(false);
        for (LayoutObject* object : objects) object->Select(true);
    }
    /// Selects the objects and reads the selection as a client asks for it.
    void Analyze(std::initializer_list<LayoutObject*> objects, bool geometryOnly = false) const {
        SelectOnly(objects);
        // The objects were selected directly and not by a click, so the props are marked stale by
        // hand before the update reads them.
        Manager().SetDirty(geometryOnly);
        Manager().Update(LayoutObject::kNoObjectKey, false);
    }
    /// The field object of the field, or the text object with the text.
    LayoutObject* Named(const char16_t* name, int32_t type) const {
        // The lookup by field name hands out a const object, while the tests go on to change its
        // style, format or label. A text object is found by its exact text, and null comes back
        // when none matches.
        if (type == LayoutObject::kFieldObject) return const_cast<LayoutObject*>(Field(name));
        for (const auto& object : Layout()->GetObjectStore())
            if (object->GetType() == type && object->GetText() == name) return object.get();
        return nullptr;
    }
    /// The sub-type the inspector picks, as the object formatter stores it.
    void PickSubType(int32_t index) const {
        // The index is held in two places, by the view manager and by the property manager, and
        // both must be told. Neither call is given a checked index; one test passes -1 and 7 on
        // purpose.
        Views().SetObjectSubTypeSelectedIndex(index);
        Manager().SetSubTypeIndex(index);
    }
};

TEST_F(SelectionAnalysis, OneMoreObjectKeepsTheSubTypeAndANewSingleObjectResetsIt) {
    LayoutObject& first = Add(LayoutObject::kButtonObject);
    LayoutObject& second = Add(LayoutObject::kButtonObject);
    LayoutObject& third = Add(LayoutObject::kButtonObject);
    const PropKeyedStringList buttonTypes{{SubObjects::kWholeObject, u"Button"}, {SubObjects::kButtonIcon, u"Icon"}};

    Analyze({&first});
    EXPECT_EQ(P(PropKeys::ObjectSubTypeStrings).GetUnistringKeyVector(), buttonTypes);
    PickSubType(1);
    // The second button is of the same kind and joins a selection that was already there, so the
    // picked Icon entry at index 1 stays in force.
    Analyze({&first, &second});
    EXPECT_EQ(P(PropKeys::ObjectSubTypeSelectedIndex).GetInt(), 1);
    EXPECT_TRUE(Manager().IsSelectedSubType(SubObjects::kButtonIcon));
    EXPECT_EQ(Views().GetObjectSubComponent(), OVStyle::kIcon);

    Analyze({&first});
    PickSubType(1);
    // Here the selection is replaced by another single object. The picked index is dropped and the
    // inspector is back at the whole button.
    Analyze({&third});
    EXPECT_EQ(P(PropKeys::ObjectSubTypeSelectedIndex).GetInt(), 0);
    EXPECT_EQ(Views().GetObjectSubComponent(), OVStyle::kSelf);

    // An index that lies outside the kind's list reads its first entry.
    for (int32_t stale : {-1, 7}) {
        Analyze({&first});
        // A button's list has two entries, 0 and 1, so -1 and 7 lie on either side of it. The
        // grown selection would keep the picked index, but one outside the list falls back to 0.
        PickSubType(stale);
        Analyze({&first, &second});
        EXPECT_EQ(P(PropKeys::ObjectSubTypeSelectedIndex).GetInt(), 0) << stale;
        EXPECT_EQ(Views().GetObjectSubComponent(), OVStyle::kSelf) << stale;
    }
}

TEST_F(SelectionAnalysis, SegmentsAddedToTheirBarShowTheSegmentsSubType) {
    LayoutObject& bar = Add(LayoutObject::kButtonBarObject);
    // The bar's key as parent makes the button a segment of that bar and not a button of its own.
    LayoutObject& one = Add(LayoutObject::kButtonObject, bar.GetKey());
    LayoutObject& two = Add(LayoutObject::kButtonObject, bar.GetKey());
    struct Step {
        std::initializer_list<LayoutObject*> selection;
        int32_t index;
        bool multiple;
    };
    // The steps build on each other, each adding one object to the selection before. A bar with
    // one of its segments does not count as multiple items; it takes a second segment for that.
    const Step steps[] = {
        {{&bar}, 0, false},
        {{&bar, &one}, 2, false},
        {{&bar, &one, &two}, 2, true},
    };
    for (const Step& step : steps) {
        Analyze(step.selection);
        EXPECT_EQ(P(PropKeys::ObjectSubTypeSelectedIndex).GetInt(), step.index) << step.selection.size();
        EXPECT_EQ(P(PropKeys::SelectionContainsMultipleItems).GetBool(), step.multiple) << step.selection.size();
    }
    // Index 2 is the third entry of the button bar's list, which is the segment. The
    // SubObjectTypes test below shows the ids of that list in order.
    EXPECT_TRUE(Manager().IsSelectedSubType(SubObjects::kBarSegment));
    // The segments' list starts on their checked state's neighbour: normal, then active.
    EXPECT_EQ(P(PropKeys::StateStrings).GetUnistringKeyVector().at(1).first, int32_t(SubObjects::kCheckedFlag));
}

TEST_F(SelectionAnalysis, ObjectsOfDifferentKindsShowOneMixedSubType) {
    struct Case {
        const char* what;
        int32_t firstType;
        int32_t secondType;
        bool mixedType;
        const char16_t* styleName;
    };
    // Both pairs get the same one-entry list, but only text with button counts as a mixed type.
    // Rectangle and oval are different objects too, and still their style name reads No Style and
    // not Mixed Types.
    const Case cases[] = {
        {"text and button", LayoutObject::kTextObject, LayoutObject::kButtonObject, true, u"Mixed Types"},
        {"rectangle and oval", LayoutObject::kRectangleObject, LayoutObject::kOvalObject, false, u"No Style"},
    };
    for (const Case& c : cases) {
        LayoutObject& first = Add(c.firstType);
        LayoutObject& second = Add(c.secondType);
        Analyze({&first, &second});
        // The list has a single entry with the id -1, so index 0 is the one valid choice and names
        // no real sub-type.
        const PropKeyedStringList mixed{{-1, u"Mixed Objects"}};
        EXPECT_EQ(P(PropKeys::ObjectSubTypeStrings).GetUnistringKeyVector(), mixed) << c.what;
        EXPECT_EQ(P(PropKeys::ObjectSubTypeSelectedIndex).GetInt(), 0) << c.what;
        EXPECT_EQ(P(PropKeys::SelectionContainsMixedType).GetBool(), c.mixedType) << c.what;
        EXPECT_EQ(P(PropKeys::SelectionStyleName).GetUnistring(), c.styleName) << c.what;
    }
}

TEST_F(SelectionAnalysis, OnlyAFullAnalysisOfANewSelectionRaisesSelectionChanged) {
    LayoutObject& first = Add(LayoutObject::kRectangleObject);
    LayoutObject& second = Add(LayoutObject::kRectangleObject);
    // This first analysis makes the first rectangle the known selection, against which the steps
    // below count as new.
    Analyze({&first});
    struct Step {
        LayoutObject* selected;
        bool geometryOnly;
        bool raised;
    };
    // The second rectangle is read twice for geometry only, and neither reading announces the new
    // selection or uses it up. The full analysis after them still raises the change, and repeating
    // it with the same object does not.
    const Step steps[] = {{&second, true, false}, {&second, true, false}, {&second, false, true}, {&second, false, false}};
    for (const Step& step : steps) {
        // A new observer for each step starts with the flag down, and it has to be in place before
        // the analysis that may raise it.
        Announcements changed(P(PropKeys::SelectionChanged));
        Analyze({step.selected}, step.geometryOnly);
        EXPECT_EQ(changed.raised, step.raised) << step.geometryOnly;
    }
    // Geometry alone still follows the object.
    second.SetBounds({500, 300, 80, 20});
    // The width went from 60 to 80 points while the selection stayed the same. A geometry pass
    // must pick that up, and the prop shows it converted to the window's ruler units.
    Analyze({&second}, true);
    EXPECT_FLOAT_EQ(P(PropKeys::ObjectSizeW).GetFloat(),
                    static_cast<float>(ConvertPointsToRulerUnits(80, Window()->GetRulerUnits())));
}

TEST_F(SelectionAnalysis, ALayoutTheUserMayNotChangeDisablesEveryProp) {
    LayoutObject* company = Named(u"Company", LayoutObject::kTextObject);
    ASSERT_NE(company, nullptr);
    Analyze({company});
    // Makes sure that the prop is enabled while the layout may be changed. Otherwise the check
    // below would also pass for props that were disabled from the start.
    ASSERT_TRUE(P(PropKeys::TextSize).IsEnabled());
    // Only the first of the two access values is lowered to viewing; the second still allows
    // changes. The first alone is enough to disable the props.
    Layout()->SetAccess({Quarn::kViewOnlyAccess, Quarn::kModifyAccess});
    Analyze({company});
    bool anyEnabled = false;
    // The result is gathered over every prop of the group, so a single one left enabled fails the
    // test.
    Manager().GetGroup().ForEachProp([&](PropBase& prop) { anyEnabled = anyEnabled || prop.IsEnabled(); });
    EXPECT_FALSE(anyEnabled);
    EXPECT_EQ(P(PropKeys::TextSize).GetShort(), 12) << "the values are still shown";
}

TEST_F(SelectionAnalysis, FormatsAndPortalsMarkTheirGroupsMixed) {
    auto* orders = static_cast<Quarn::FieldLayoutObject*>(Named(u"Orders", LayoutObject::kFieldObject));
    ASSERT_NE(orders, nullptr);
    auto& copy = static_cast<Quarn::FieldLayoutObject&>(Add(LayoutObject::kFieldObject));
    // Both objects show the same field, so the format is the one thing that can set them apart.
    copy.SetFieldSpec(orders->GetFieldSpec());
    Quarn::FieldLayoutObject::Format format = orders->GetFormat();
    format.decimals = 2;
    orders->SetFormat(format);
    copy.SetFormat(format);
    const uint32_t numberGroup = SelectionObjectReader::kNumberFormatGroup;

    Analyze({orders, &copy});
    // The groups are bits in one mask. Only the number format's bit is looked at, as other groups
    // may well differ between the two objects.
    EXPECT_EQ(Manager().GetSummary().mixedGroups & numberGroup, 0U);
    EXPECT_FALSE(P(PropKeys::NumDecimalDigits).IsMixed());
    format.decimals = 3;
    // Only the original gets three decimals; the copy stays at two. The copy was added later and
    // lies in front, so the prop shows 2 and is marked mixed.
    orders->SetFormat(format);
    Analyze({orders, &copy});
    EXPECT_EQ(Manager().GetSummary().mixedGroups & numberGroup, numberGroup);
    EXPECT_TRUE(P(PropKeys::NumDecimalDigits).IsMixed());
    EXPECT_EQ(P(PropKeys::NumDecimalDigits).GetShort(), 2) << "the front object is read first and wins the value";

    // Two portals are never compared: even alike, their settings are mixed.
    LayoutObject& portal = Add(LayoutObject::kPortalObject);
    LayoutObject& twin = Add(LayoutObject::kPortalObject);
    const uint32_t portalGroup = SelectionObjectReader::kPortalGroup;
    Analyze({&portal});
    EXPECT_EQ(Manager().GetSummary().mixedGroups & portalGroup, 0U);
    // The portals were created in the same way and nothing was changed on either. The bit is set
    // because there are two of them, not because a difference was found.
    Analyze({&portal, &twin});
    EXPECT_EQ(Manager().GetSummary().mixedGroups & portalGroup, portalGroup);
}

TEST_F(SelectionAnalysis, ALabelThatIsGoneReadsAsNoLabel) {
    LayoutObject* company = Named(u"Company", LayoutObject::kFieldObject);
    LayoutObject* caption = Named(u"Company", LayoutObject::kTextObject);
    ASSERT_NE(company, nullptr);
    ASSERT_NE(caption, nullptr);
    // The text holds a carriage return and ends in a space. The label must come out on one line:
    // the return becomes a space beside the one already there, and the space at the end is
    // dropped.
    caption->SetText(u"Company\r name ");
    // No object of the layout has this key, as if the label had been deleted while the field still
    // pointed to it.
    const Quarn::KTSerialKey<9> gone(987654);
    struct Case {
        const char* what;
        Quarn::KTSerialKey<9> label;
        int32_t state;
        const char16_t* text;
    };
    const Case cases[] = {
        {"a label", caption->GetKey(), 2, u"Company  name"},
        {"a label that is gone", gone, 0, u"No Label"},
        {"no label", LayoutObject::kNoObjectKey, 0, u"No Label"},
    };
    for (const Case& c : cases) {
        company->SetLabelKey(c.label);
        Analyze({company});
        // State 2 goes with a label whose text is shown. A key that leads nowhere gives the same
        // state 0 and the same text as having no label at all.
        EXPECT_EQ(P(PropKeys::ObjectAccLabelState).GetInt(), c.state) << c.what;
        EXPECT_EQ(P(PropKeys::ObjectAccLabel).GetUnistring(), c.text) << c.what;
        EXPECT_TRUE(company->GetLabelKey() == c.label) << c.what << ": reading changes no object";
    }
    // With the field and its caption selected together there is no single label to show, so the
    // state is 3 and the label prop is disabled.
    Analyze({company, caption});
    EXPECT_EQ(P(PropKeys::ObjectAccLabelState).GetInt(), 3);
    EXPECT_FALSE(P(PropKeys::ObjectAccLabel).IsEnabled());
}

TEST_F(SelectionAnalysis, ASelectedObjectShowsItsOwnTextAndFillOverItsTheme) {
    LayoutObject* title = Named(u"Contacts", LayoutObject::kTextObject);
    LayoutObject* company = Named(u"Company", LayoutObject::kFieldObject);
    LayoutObject* caption = Named(u"Company", LayoutObject::kTextObject);
    ASSERT_TRUE(title && company && caption);
    const OVStyle::Color white{1, 1, 1, 1};
    const OVStyle::Color yellow{1, 1, 0.2F, 1};

    // A click on the title: the selection marks the props stale, and a client's next ask reads it.
    SelectOnly({});
    // The empty selection is read first, so the values checked after the click cannot be left over
    // from an earlier one.
    Manager().Update(LayoutObject::kNoObjectKey, true);
    LayoutView& layoutView = *Window()->GetDocViewController()->GetLayoutViewController()->GetLayoutView();
    LayoutObjectView* view = layoutView.FindViewForObjectKey(title->GetKey(), 1, false);
    ASSERT_NE(view, nullptr);
    const Quarn::CoordRect frame =
        view->GetParent()->GetBoundingRectOfRectInTermsOfView(view->GetFrame(), &layoutView);
    ViewEvent event;
    event.kind = ViewEvent::Kind::MouseDown;
    // The frame was converted from the parent's coordinates to those of the layout view. The point
    // three units inside its corner is now turned into the title view's own coordinates, which its
    // mouse handlers are called with.
    event.location = layoutView.ConvertPointToView({frame.x + 3, frame.y + 3}, view);
    // Start and location are the same point, so the press and release make a click and not a drag.
    event.startLocation = event.location;
    event.clickCount = 1;
    event.target = view->ID();
    view->OnMouseDown(event);
    event.kind = ViewEvent::Kind::MouseUp;
    view->OnMouseUp(event);
    ASSERT_TRUE(title->IsSelected());
    // Analyze is not used here: it would mark the props dirty itself and hide a click that failed
    // to do so.
    Manager().Update(LayoutObject::kNoObjectKey, false);
    EXPECT_EQ(P(PropKeys::TextSize).GetShort(), 18);
    EXPECT_TRUE(P(PropKeys::TextStyleBold).GetBool());
    EXPECT_FALSE(P(PropKeys::TextStylePlain).GetBool());
    EXPECT_EQ(P(PropKeys::SelectionStyleName).GetUnistring(), u"No Style*") << "its own size and face";
    // The sample's layouts name their theme in the file's theme catalog;
    // another theme named shows its name.
    EXPECT_EQ(P(PropKeys::ThemeName).GetUnistring(), u"Sample Blue");
    Quarn::KTSerialKey<9> theme;
    // The theme is only created in the catalog here. Its name shows once the layout carries its
    // key and the selection has been analysed again.
    ASSERT_FALSE(Window()->GetFileUser().GetThemeCatalog().CreateMember(u"Harbour", theme).IsError());
    Layout()->SetThemeKey(theme);
    Analyze({title});
    EXPECT_EQ(P(PropKeys::ThemeName).GetUnistring(), u"Harbour");
    EXPECT_FALSE(P(PropKeys::ThemeIsCustom).GetBool());

    // A font no face answers to reads as the document font, which draws it.
    title->EditOwnStyle().Set(OVStyle::kFontId, int32_t(40));
    Analyze({title});
    EXPECT_EQ(P(PropKeys::TextFont).GetShort(), Quarn::DBFontManager::DocumentFont);
    // An id that does have a face is shown as it is, so the fallback to the document font applies
    // only to ids that have none.
    title->EditOwnStyle().Set(OVStyle::kFontId, int32_t(1));
    Analyze({title});
    EXPECT_EQ(P(PropKeys::TextFont).GetShort(), 1);

    Analyze({company});
    EXPECT_EQ(P(PropKeys::TextSize).GetShort(), 12) << "the theme's field font";
    EXPECT_EQ(P(PropKeys::FillColor).GetColor(), white) << "the theme's field background";
    EXPECT_EQ(P(PropKeys::GraphicFillType).GetInt(), 1);

    // The object's own style wins over the theme attribute by attribute: 14 points replace the
    // theme's 12, and yellow replaces its white background.
    company->EditOwnStyle().Set(OVStyle::kFontSize, OVStyle::Length{14, OVStyle::kUnitPoints});
    company->EditOwnStyle().Set(OVStyle::kBackgroundColor, yellow);
    company->EditOwnStyle().Set(OVStyle::kTextColor, OVStyle::Color{1, 0, 0, 1});
    Analyze({company});
    EXPECT_EQ(P(PropKeys::TextSize).GetShort(), 14);
    EXPECT_EQ(P(PropKeys::FillColor).GetColor(), yellow);
    EXPECT_EQ(P(PropKeys::TextColor).GetColor(), (OVStyle::Color{1, 0, 0, 1}));

    Analyze({company, caption});
    // The field now has 14 points and yellow, which its caption does not share. Both props turn
    // mixed, and the size shown is the field's.
    EXPECT_TRUE(P(PropKeys::TextSize).IsMixed());
    EXPECT_EQ(P(PropKeys::TextSize).GetShort(), 14) << "the front object is read first";
    EXPECT_TRUE(P(PropKeys::FillColor).IsMixed());
}

TEST_F(SelectionAnalysis, ASelectedPartShowsItsBandAndTheBodyItsAlternateRows) {
    const Quarn::LayoutPartList& parts = Layout()->GetPartList();
    // The index stays at -1 if the layout has no body, and the check after the loop stops the test
    // before it is used to select a part.
    int16_t body = -1;
    for (size_t i = 0; i < parts.GetCount(); ++i)
        if (parts.GetPart(int32_t(i))->GetType() == Quarn::LayoutPart::kBodyPart) body = int16_t(i);
    ASSERT_GE(body, 0);
    // Whether the colour is the one of the theme, #RRGGBB.
    const auto isColor = [](const OVStyle::Color& color, int r, int g, int b) {
        // Channels run from 0 to 1, so each is scaled by 255 and must lie within half a step of
        // the byte. For 0xF4, which is 244, a channel of about 0.957 passes. Alpha must be exactly
        // 1.
        return std::abs(color.red * 255 - r) < 0.5 && std::abs(color.green * 255 - g) < 0.5 &&
               std::abs(color.blue * 255 - b) < 0.5 && color.alpha == 1;
    };
    const int32_t units = Window()->GetRulerUnits();

    // A part is selected by its index in the window and not by a flag. The analysis that follows
    // selects no object, so the part is what the props describe.
    Window()->SetSelectedPartIndex(body);
    Analyze({});
    const PropKeyedStringList bodyStates{{SubObjects::kNormalFlag, u"Normal"},
                                         {SubObjects::kAlternateRowFlag, u"Alternate Rows"}};
    EXPECT_EQ(P(PropKeys::StateStrings).GetUnistringKeyVector(), bodyStates);
    EXPECT_TRUE(isColor(P(PropKeys::FillColor).GetColor(), 0xF4, 0xF7, 0xFB));
    EXPECT_FALSE(P(PropKeys::FillColor).IsEnabled()) << "shown, not offered: a part keeps no fill of its own";
    EXPECT_FALSE(P(PropKeys::NoPartSelected).GetBool());
    // The body's height of 500 points can be edited, while its top is only shown.
    EXPECT_FALSE(P(PropKeys::ObjectPositionTop).IsEnabled());
    EXPECT_TRUE(P(PropKeys::ObjectSizeH).IsEnabled());
    EXPECT_FLOAT_EQ(P(PropKeys::ObjectSizeH).GetFloat(), static_cast<float>(ConvertPointsToRulerUnits(500, units)));

    // The alternate rows chosen in the inspector.
    Views().SetObjectStateType(1);
    Analyze({});
    // The 1 chosen above is the index of Alternate Rows in the list of states, and the analysis
    // keeps it. The fill now shows the colour of the alternate rows and not that of the normal
    // ones.
    EXPECT_EQ(P(PropKeys::ObjectStateType).GetInt(), 1);
    EXPECT_TRUE(isColor(P(PropKeys::FillColor).GetColor(), 0xE3, 0xEB, 0xF5));
}

TEST(SubObjectTypes, EveryKindListsItselfFirstAndIndexesOutsideTheListReadEntryZero) {
    struct Case {
        int32_t type;
        int32_t index;
        uint32_t states;
        std::vector<int32_t> ids;
    };
    const uint32_t unchecked = SubObjects::kUncheckedFlag, checked = SubObjects::kCheckedFlag;
    const uint32_t hover = SubObjects::kHoverFlag, pressed = SubObjects::kPressedFlag;
    // Index 9 lies beyond the bar's five entries and reads the states of entry 0, which has only
    // the normal state, while index 2 has five. For the button, -1 gives the same 0xF as index 1.
    // The ids depend on the type alone, so both bar rows expect the same list.
    const Case cases[] = {
        {OVStyle::kButton, 1, 0xF, {1, 36}},
        {OVStyle::kFieldPopUpMenu, 1, 0xF, {1, 37}},
        {OVStyle::kButtonBar, 2, unchecked | checked | hover | pressed | SubObjects::kFocusFlag, {1, 38, 40, 39, 41}},
        {OVStyle::kButtonBar, 9, SubObjects::kNormalFlag, {1, 38, 40, 39, 41}},
        {OVStyle::kButton, -1, 0xF, {1, 36}},
        {OVStyle::kBodyPart, 0, SubObjects::kNormalFlag | SubObjects::kAlternateRowFlag, {1}},
        {OVStyle::kUnknown, 0, SubObjects::kNormalFlag, {1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubObjects::GetSubObjectStates(c.type, c.index), c.states) << c.type << " " << c.index;
        std::vector<int32_t> ids;
        // Only the ids are collected, so the order of the entries is checked here and their
        // wording is not.
        for (const auto& [id, text] : SubObjects::GetSubObjectDisplayStrings(c.type, false)) ids.push_back(id);
        EXPECT_EQ(ids, c.ids) << c.type;
        EXPECT_EQ(SubObjects::GetSubObjectDisplayStrings(c.type, true).size(), 1U) << "classic: the object alone";
    }
    // States list normal first, then checked, then the pointer's.
    const auto states = SubObjects::GetSubObjectStatesDisplayStrings(unchecked | checked | hover, OVStyle::kButtonBar);
    // The size is asserted first, since reading the three entries of a shorter list would go out
    // of bounds. The normal state is listed under the unchecked flag.
    ASSERT_EQ(states.size(), 3U);
    EXPECT_EQ(states[0].first, int32_t(unchecked));
    EXPECT_EQ(states[1].first, int32_t(checked));
    EXPECT_EQ(states[2].first, int32_t(hover));
}

TEST(SubObjectTypes, ASubTypeAndAStateFlagNameAComponentAndAState) {
    struct Case {
        int32_t subType;
        int32_t flag;
        OVStyle::Component component;
        OVStyle::State state;
    };
    // A flag counts only where the sub-type has such a state: hover on the dividers and
    // placeholder on a segment both end in the normal state. Alternate portal rows go the other
    // way, as there the flag chooses a component of its own and the state stays normal.
    const Case cases[] = {
        {SubObjects::kWholeObject, SubObjects::kHoverFlag, OVStyle::kSelf, OVStyle::kHover},
        {SubObjects::kWholeObject, SubObjects::kPlaceholderFlag, OVStyle::kSelf, OVStyle::kPlaceholder},
        {SubObjects::kButtonIcon, SubObjects::kPressedFlag, OVStyle::kIcon, OVStyle::kPressed},
        {SubObjects::kBarSegment, SubObjects::kCheckedFlag, OVStyle::kSelf, OVStyle::kChecked},
        {SubObjects::kBarSegment, SubObjects::kPlaceholderFlag, OVStyle::kSelf, OVStyle::kNormal},
        {SubObjects::kBarDividers, SubObjects::kHoverFlag, OVStyle::kButtonBarDividers, OVStyle::kNormal},
        {SubObjects::kPortalRows, SubObjects::kAlternateRowFlag, OVStyle::kAltPortalRow, OVStyle::kNormal},
        {SubObjects::kSlideDots, SubObjects::kCheckedFlag, OVStyle::kDot, OVStyle::kChecked},
    };
    for (const Case& c : cases) {
        // The two results start with values that no case expects. A mapping that left one of them
        // unset would therefore fail and not pass by chance.
        OVStyle::Component component = OVStyle::kContents;
        OVStyle::State state = OVStyle::kFocus;
        SubObjects::MapToComponentAndState(c.subType, c.flag, component, state);
        EXPECT_EQ(component, c.component) << c.subType << " " << c.flag;
        EXPECT_EQ(state, c.state) << c.subType << " " << c.flag;
    }
}

} // namespace
