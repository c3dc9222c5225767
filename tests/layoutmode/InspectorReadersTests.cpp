/*
 * Exercises the readers that turn the current selection in layout mode into inspector properties,
 * along with the builders of the custom style list. The fixture tests change layout objects,
 * select them, have the window's SelectionPropMgr read the selection again, and then compare the
 * resulting Prop values. Tests of the style list's builders work on hand-made sheets and need no
 * window. A second fixture first rewrites the solution's accounts so that the program opens with
 * one field hidden, then reads the same properties. Within a fixture test the layout is shared
 * state, so selecting and analyzing must come between a change and the check of it.
 */
#include "LayoutModeFixture.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBLibrary.h"
#include "dbcore/DBResource.h"
#include "layoutmode/inspector/CustomStyleList.h"
#include "layoutmode/inspector/FormatReaders.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/StyleReaders.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/SegmentedBarLayoutObject.h"
#include "ovengine/ThemeDef.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Quarn::LayoutObject;
using Quarn::OVStyle;
using SubObjects = OVStyle::SubObjectTypes;

// Gives the cases short ways to add objects, select them and read properties. Nothing here removes
// an object again, so what one case adds is still in the layout when the next one of the same test
// runs.
class InspectorReaders : public LayoutModeFixture {
protected:
    SelectionPropMgr& Manager() const { return Window()->GetSelectionPropMgr(); }
    // The property is looked up at each use, so a check sees what the latest Analyze left there.
    Prop& P(const Quarn::unistring& key) const { return *Manager().GetProp(key); }

    // The object store takes the new object and the caller works on it by reference. Objects added
    // here share one rectangle, so they lie on top of each other; selection is therefore made by
    // object and not by place. Pass a parent's key for objects that live inside another, as a tab
    // panel does.
    LayoutObject& Add(int32_t type, const Quarn::KTAbstractKey& parent = LayoutObject::kNoObjectKey) const {
        LayoutObject& object = Layout()->GetObjectStore().Add(Quarn::LayoutObjectFactory::Create(type));
        object.SetBounds({400, 300, 60, 20});
        object.SetParentKey(parent);
        return object;
    }
    // Makes the given objects the whole selection and reads them at once. Changes made to an
    // object or its style show in the properties only after this has run again.
    void Analyze(std::initializer_list<LayoutObject*> objects) const {
        // Without this the objects of an earlier case would stay selected and be merged into the
        // values.
        for (const auto& object : Layout()->GetObjectStore()) object->Select(false);
        for (LayoutObject* object : objects) object->Select(true);
        Manager().SetDirty(false);
        Manager().Update(LayoutObject::kNoObjectKey, false);
    }
    /// Picks the sub-type of the id in the selection's list and reads the selection again.
    void PickSubTypeAndAnalyze(int32_t id, std::initializer_list<LayoutObject*> objects) const {
        // The list holds pairs of id and text, while the view manager and the property manager
        // take a position in it, so the id is first turned into an index. The list depends on the
        // selection: call Analyze on the same objects beforehand, or the id is searched for in
        // another selection's list.
        const PropKeyedStringList& list = P(PropKeys::ObjectSubTypeStrings).GetUnistringKeyVector();
        int32_t index = -1;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].first == id) index = static_cast<int32_t>(i);
        // A failed ASSERT leaves only this helper. The calling case goes on, and its checks then
        // run against whatever sub-type was read before.
        ASSERT_GE(index, 0) << "sub-type " << id << " is offered";
        // Both managers are given the same index before the selection is read again, since the
        // reading that follows is for the sub-type picked here.
        Window()->GetSelectionViewManager()->SetObjectSubTypeSelectedIndex(index);
        Manager().SetSubTypeIndex(index);
        Analyze(objects);
        ASSERT_TRUE(Manager().IsSelectedSubType(id));
    }
    /// A field object on a new field of the contacts' table.
    Quarn::FieldLayoutObject& NewField(const char16_t* name, int32_t dataType) const {
        // The Company field only lends its table: its catalog receives the new field, and its
        // table alias goes into the new object's field spec.
        const Quarn::DBFieldSpec& company = Field(u"Company")->GetFieldSpec();
        Quarn::DBFieldCatalog* fields = company.GetFieldCatalog(Window()->GetFileUser());
        Quarn::KTSerialKey<9> key;
        // EXPECT is used because gtest's ASSERT macros return without a value and so do not
        // compile in a function that returns a reference.
        EXPECT_FALSE(fields->CreateField(name, dataType, key).IsError());
        auto& field = static_cast<Quarn::FieldLayoutObject&>(Add(LayoutObject::kFieldObject));
        // A spec names a field by alias and field key together; the key was filled in by
        // CreateField above.
        field.SetFieldSpec(Quarn::DBFieldSpec(company.GetTableAliasKey(), key));
        return field;
    }
    /// The sub-object component the inspector reads for a sub-type.
    static OVStyle::Component ComponentOf(int32_t subType) {
        // The mapping writes both through references. The state is dropped, because the callers
        // set their values on kNormal themselves.
        OVStyle::Component component = OVStyle::kSelf;
        OVStyle::State state = OVStyle::kNormal;
        SubObjects::MapToComponentAndState(subType, SubObjects::kNormalFlag, component, state);
        return component;
    }
};

// Runs a table of small cases in one fixture. They share one layout and one contacts' table, so
// each case adds its own objects and the fields they create have different names. An ASSERT that
// fails inside a case's lambda ends that case alone, and the loop goes on to the next.
TEST_F(InspectorReaders, EachReaderShowsWhatTheObjectKeeps) {
    using Length = OVStyle::Length;
    // The lambdas capture the test's locals and the fixture by reference, so they may only run
    // while the test body does.
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"four border widths make the thickness mixed",
         [&] {
             LayoutObject& box = Add(LayoutObject::kRectangleObject);
             OVStyle& own = box.EditOwnStyle();
             // The two arrays run in the same order, left, top, right, bottom, so that one index
             // picks the style and width of the same edge.
             const OVStyle::Property styles[] = {OVStyle::kBorderLeftStyle, OVStyle::kBorderTopStyle,
                                                 OVStyle::kBorderRightStyle, OVStyle::kBorderBottomStyle};
             const OVStyle::Property widths[] = {OVStyle::kBorderLeftWidth, OVStyle::kBorderTopWidth,
                                                 OVStyle::kBorderRightWidth, OVStyle::kBorderBottomWidth};
             // The widths become 1, 2, 3 and 4 points, with the left edge at 1.
             for (int i = 0; i < 4; ++i) {
                 own.Set(styles[i], int32_t(OVStyle::kBorderSolid));
                 own.Set(widths[i], Length{double(i + 1), OVStyle::kUnitPoints});
             }
             Analyze({&box});
             // A mixed property still holds a number, so the mixed mark has to be asked for
             // separately.
             EXPECT_TRUE(P(PropKeys::LineThickness).IsMixed());
             EXPECT_DOUBLE_EQ(P(PropKeys::LineThickness).GetDouble(), 1) << "the left edge is read first";
             // The left edge has had 1 point from the start, so setting the other three to 1 makes
             // all four agree.
             for (int i = 1; i < 4; ++i) own.Set(widths[i], Length{1, OVStyle::kUnitPoints});
             Analyze({&box});
             EXPECT_FALSE(P(PropKeys::LineThickness).IsMixed());
         }},
        {"a drop-down's icon reads its left border alone and hides the effects",
         [&] {
             auto& list = static_cast<Quarn::FieldLayoutObject&>(Add(LayoutObject::kFieldObject));
             list.SetFieldSpec(Field(u"Company")->GetFieldSpec());
             list.SetDisplayType(Quarn::FieldLayoutObject::kDropDownList);
             // The border is kept on the icon's component and not on the field itself, so the test
             // asks the same mapping for the component that the sub-type stands for.
             const OVStyle::Component icon = ComponentOf(SubObjects::kDropDownIcon);
             OVStyle& own = list.EditOwnStyle();
             own.Set(icon, OVStyle::kNormal, OVStyle::kBorderLeftStyle, int32_t(OVStyle::kBorderSolid));
             // The left edge gets 2 points and the top edge 5. A reader that merged the edges
             // would report a mixed thickness; 2 and not mixed shows that the top edge was left
             // out.
             own.Set(icon, OVStyle::kNormal, OVStyle::kBorderLeftWidth, Length{2, OVStyle::kUnitPoints});
             own.Set(icon, OVStyle::kNormal, OVStyle::kBorderTopStyle, int32_t(OVStyle::kBorderSolid));
             own.Set(icon, OVStyle::kNormal, OVStyle::kBorderTopWidth, Length{5, OVStyle::kUnitPoints});
             own.Set(icon, OVStyle::kNormal, OVStyle::kFillEffect, int32_t(1));
             // This first reading fills the sub-type list for the drop-down, which the next call
             // searches for the icon's id.
             Analyze({&list});
             PickSubTypeAndAnalyze(SubObjects::kDropDownIcon, {&list});
             EXPECT_FALSE(P(PropKeys::LineThickness).IsMixed());
             EXPECT_DOUBLE_EQ(P(PropKeys::LineThickness).GetDouble(), 2);
             for (const Quarn::unistring* key : {&PropKeys::LineStyleHideEmbossed, &PropKeys::LineStyleHideEngraved,
                                                 &PropKeys::LineStyleHideShadow})
                 EXPECT_TRUE(P(*key).GetBool()) << key->ToUTF8();
         }},
        {"a gradient at 359.6 degrees reads 0",
         [&] {
             LayoutObject& box = Add(LayoutObject::kRectangleObject);
             OVStyle::Image layer;
             layer.type = OVStyle::kGradientImage;
             // The angle is shown as a whole number of degrees. 359.6 rounds to 360, which is the
             // same direction as 0 and must read as 0; cutting off the fraction would give 359.
             layer.gradient = OVStyle::Gradient::Linear(359.6, {{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}});
             box.EditOwnStyle().Set(OVStyle::kBackgroundImage, std::vector<OVStyle::Image>{layer});
             Analyze({&box});
             EXPECT_EQ(P(PropKeys::GraphicFillGradientAngle).GetInt(), 0);
             EXPECT_TRUE(P(PropKeys::GraphicFillGradientIsLinear).GetBool());
         }},
        {"an icon that is no SVG offers no fill; an SVG icon does",
         [&] {
             Quarn::KTFile& file = Layout()->GetParentCatalog().GetFile();
             // This is just the PNG signature with no image after it, which is enough for content
             // that is not SVG.
             const std::string png = "\x89PNG\r\n\x1a\n";
             const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>";
             // The same steps run for both contents with a new library member and a new button
             // each time, so the bytes are the only thing that differs between the two readings.
             for (const std::string& bytes : {png, svg}) {
                 Quarn::KTSerialKey<9> picture;
                 ASSERT_FALSE(
                     Quarn::DBLibraryMember::Create(file, std::vector<uint8_t>(bytes.begin(), bytes.end()), picture)
                         .IsError());
                 auto& button = static_cast<Quarn::ButtonLayoutObject&>(Add(LayoutObject::kButtonObject));
                 button.SetIconPosition(Quarn::ButtonLayoutObject::kIconOnly);
                 button.SetIconLibraryKey(picture);
                 Analyze({&button});
                 PickSubTypeAndAnalyze(SubObjects::kButtonIcon, {&button});
                 const bool isSVG = bytes == svg;
                 EXPECT_EQ(P(PropKeys::GraphicFillType).IsEnabled(), isSVG) << bytes;
                 EXPECT_EQ(P(PropKeys::FillColor).IsEnabled(), isSVG) << bytes;
             }
         }},
        {"a tab reads its top corners from the tab radii",
         [&] {
             LayoutObject& control = Add(LayoutObject::kTabControlObject);
             // The panel is made a child of the tab control through its parent key.
             LayoutObject& panel = Add(LayoutObject::kTabPanelObject, control.GetKey());
             panel.EditOwnStyle().Set(OVStyle::kTabTopLeftRadius,
                                      OVStyle::Radius{Length{6, OVStyle::kUnitPoints}, Length{6, OVStyle::kUnitPoints}});
             // The tab's own top right radius is 0 while the box's radius for that corner is 9.
             // Reading the wrong property would turn the top right corner on, so the two values
             // tell the sources apart.
             panel.EditOwnStyle().Set(OVStyle::kTabTopRightRadius,
                                      OVStyle::Radius{Length{0, OVStyle::kUnitPoints}, Length{0, OVStyle::kUnitPoints}});
             panel.EditOwnStyle().Set(OVStyle::kBorderTopRightRadius,
                                      OVStyle::Radius{Length{9, OVStyle::kUnitPoints}, Length{9, OVStyle::kUnitPoints}});
             Analyze({&panel});
             // The radius comes from the top left corner, 6 points, and the flags tell which
             // corners are rounded.
             EXPECT_EQ(P(PropKeys::LineCornerRadius).GetShort(), 6);
             EXPECT_TRUE(P(PropKeys::LineCornerRadiusTopLeft).GetBool());
             EXPECT_FALSE(P(PropKeys::LineCornerRadiusTopRight).GetBool()) << "a tab's own radius, not the box's";
         }},
        {"a horizontal bar's dividers show their paddings as top and bottom",
         [&] {
             LayoutObject& bar = Add(LayoutObject::kButtonBarObject);
             OVStyle& own = bar.EditOwnStyle();
             // The style keeps the paddings as left and right whichever way the bar runs. On a
             // horizontal bar the left padding of 3 is shown as the top one and the right padding
             // of 5 as the bottom one.
             own.Set(OVStyle::kButtonBarDividers, OVStyle::kNormal, OVStyle::kPaddingLeft, Length{3, OVStyle::kUnitPoints});
             own.Set(OVStyle::kButtonBarDividers, OVStyle::kNormal, OVStyle::kPaddingRight, Length{5, OVStyle::kUnitPoints});
             Analyze({&bar});
             PickSubTypeAndAnalyze(SubObjects::kBarDividers, {&bar});
             EXPECT_DOUBLE_EQ(P(PropKeys::PaddingTop).GetDouble(), 3);
             EXPECT_DOUBLE_EQ(P(PropKeys::PaddingBottom).GetDouble(), 5);
             EXPECT_FALSE(P(PropKeys::PaddingLeft).IsEnabled());
             // Setting this flag makes the bar vertical. The stored paddings stay as they are, and
             // only the properties that show them change.
             static_cast<Quarn::SegmentedBarLayoutObject&>(bar).SetSegmentedBarFlag(1, true);
             // The sub-type is not picked again: the checks below count on the dividers still
             // being the chosen part after the bar is read once more.
             Analyze({&bar});
             EXPECT_DOUBLE_EQ(P(PropKeys::PaddingLeft).GetDouble(), 3) << "a vertical bar's run across";
             EXPECT_DOUBLE_EQ(P(PropKeys::PaddingRight).GetDouble(), 5);
         }},
        {"a face that is not the same over the whole text reads no bold, both case bits title case",
         [&] {
             // The reader is called directly with a hand-made style, so no object or selection
             // takes part. Disabling kFace marks the face as not valid for the whole text while
             // its value 0x100 stays in the style.
             Quarn::CharacterStyle partly;
             partly.SetFace(0x100);
             partly.Enable(Quarn::CharacterStyle::kFace, false);
             Manager().GetGroup().BeginUpdate(nullptr);
             ReadCharacterStyleProps(Manager().GetGroup(), partly);
             EXPECT_FALSE(P(PropKeys::TextStyleBold).GetBool());
             EXPECT_EQ(P(PropKeys::TextStyleBits).GetUShort(), 0x100) << "the face word is still shown";
             Quarn::CharacterStyle cased;
             // 0x30 is 0x10 and 0x20 together. Both bits set mean title case, and neither upper
             // nor lower case may be reported beside it.
             cased.SetFace(0x30);
             Manager().GetGroup().BeginUpdate(nullptr);
             ReadCharacterStyleProps(Manager().GetGroup(), cased);
             EXPECT_TRUE(P(PropKeys::TextStyleTitleCase).GetBool());
             EXPECT_FALSE(P(PropKeys::TextStyleUpperCase).GetBool());
             EXPECT_FALSE(P(PropKeys::TextStyleLowerCase).GetBool());
             Manager().GetGroup().EndUpdate(nullptr);
         }},
        {"spacing units 3 and 7",
         [&] {
             LayoutObject& text = Add(LayoutObject::kTextObject);
             text.SetText(u"Notes");
             // Unit 3 has a text and unit 7 has none. The number is passed on unchanged in both
             // cases, and an unknown unit gives an empty text instead of a failure.
             for (const auto& [units, shown] : {std::pair<int32_t, Quarn::unistring>{3, u"in"}, {7, u""}}) {
                 Quarn::ParagraphStyle paragraph;
                 paragraph.SetLeadingUnits(units);
                 text.SetParagraphStyle(paragraph);
                 Analyze({&text});
                 EXPECT_EQ(P(PropKeys::PgfLeadingUnits).GetInt(), units);
                 EXPECT_EQ(P(PropKeys::PgfLeadingUnitsString).GetUnistring(), shown);
             }
             // The text of a unit comes from the string resources, so this compares with the
             // resource instead of a literal.
             EXPECT_EQ(GetLeadingUnitsText(3), Quarn::DBResource::GetResourceString(129, 1250));
         }},
        {"a time field shows its decimals but no format type",
         [&] {
             // Number and time properties are read from the same field: the decimals are enabled
             // for a time, while the combined number type is disabled and left at 0.
             Quarn::FieldLayoutObject& alarm = NewField(u"Alarm", Quarn::DBField::kDataTime);
             Analyze({&alarm});
             EXPECT_FALSE(P(PropKeys::NumFormatTypeCombined).IsEnabled());
             EXPECT_EQ(P(PropKeys::NumFormatTypeCombined).GetUShort(), 0);
             EXPECT_TRUE(P(PropKeys::NumDecimalDigits).IsEnabled());
             EXPECT_TRUE(P(PropKeys::FormatTimeEnabled).GetBool());
             EXPECT_FALSE(P(PropKeys::FormatDateEnabled).IsEnabled()) << "never merged";
         }},
        {"\"#\" with the locale's currency is a plain number",
         [&] {
             Quarn::TLayoutBaseObjectAttrs::NumberFormat format;
             // The type 0x200 alone does not decide the result. Together with the symbol "#" it is
             // shown as type 0, and the symbol itself still reaches its own property.
             format.formatType = 0x200;
             format.currencySymbol = u"#";
             Manager().GetGroup().BeginUpdate(nullptr);
             ReadNumberFormatProps(Manager(), format, false);
             EXPECT_EQ(P(PropKeys::NumFormatTypeCombined).GetUShort(), 0);
             EXPECT_EQ(P(PropKeys::NumCurrencySymbol).GetUnistring(), u"#");
             // The format sets neither separator, so both characters are filled in by the reader.
             EXPECT_EQ(P(PropKeys::NumDecimalPtChar).GetUShort(), u'.') << "as the locale writes it";
             EXPECT_EQ(P(PropKeys::NumThousandsSepChar).GetUShort(), u',');
             Manager().GetGroup().EndUpdate(nullptr);
         }},
        {"date forms that print alike are offered once",
         [&] {
             // Forms 1 and 5 both print the sample date as 1/5/2024 in en_US, so the later one, 5,
             // is dropped. With the entry of id 0 in front, the list holds 0, 1 and 2. A kept form
             // retains its own id and its place in the order given.
             const auto list = BuildDateFormatTypeList("en_US", {{1, u"yMd"}, {5, u"Mdy"}, {2, u"yMMMMd"}});
             ASSERT_EQ(list.size(), 3u);
             EXPECT_EQ(list[0].first, 0);
             EXPECT_EQ(list[1], (std::pair<int32_t, Quarn::unistring>{1, u"1/5/2024"}));
             EXPECT_EQ(list[2], (std::pair<int32_t, Quarn::unistring>{2, u"January 5, 2024"}));
         }},
        {"a repeating container shows no interactive content",
         [&] {
             Quarn::FieldLayoutObject& photo = NewField(u"Snapshot", Quarn::DBField::kDataContainer);
             // The flag stays set on the field for the whole case, so the change seen below comes
             // from the number of repetitions alone.
             photo.SetFieldFlags(Quarn::FieldLayoutObject::kInteractiveContainerFlag);
             Analyze({&photo});
             EXPECT_TRUE(P(PropKeys::GraphicUseWebViewer).GetBool());
             EXPECT_TRUE(P(PropKeys::GraphicUseWebViewer).IsEnabled());
             // With two repetitions the property is both off and disabled, although the field
             // still carries the flag.
             photo.SetRepetitionsShown(2);
             Analyze({&photo});
             EXPECT_FALSE(P(PropKeys::GraphicUseWebViewer).GetBool());
             EXPECT_FALSE(P(PropKeys::GraphicUseWebViewer).IsEnabled());
             EXPECT_FALSE(P(PropKeys::FieldVScrollBar).IsEnabled()) << "a container has no scroll bar to offer";
         }},
        {"a date edit box offers no completion; a date drop-down does",
         [&] {
             Quarn::FieldLayoutObject& born = NewField(u"Born", Quarn::DBField::kDataDate);
             // The flag is set before the first reading, so the disabled state is owed to the date
             // edit box and not to a missing flag. Once the field is a drop-down, the same flag
             // shows as on.
             born.SetFieldFlags(Quarn::FieldLayoutObject::kAutoCompleteFlag);
             Analyze({&born});
             EXPECT_FALSE(P(PropKeys::FieldAutoComplete).IsEnabled());
             born.SetDisplayType(Quarn::FieldLayoutObject::kDropDownList);
             Analyze({&born});
             EXPECT_TRUE(P(PropKeys::FieldAutoComplete).IsEnabled());
             EXPECT_TRUE(P(PropKeys::FieldAutoComplete).GetBool());
         }},
    };
    for (const Case& c : cases) {
        // Adds the case's description to the message of a check that fails inside it.
        SCOPED_TRACE(c.what);
        c.run();
    }
}

// Update is given a key that no object is expected to have. The reading must go on with the real
// selection: one object counted, its field name shown and its key among the selected ones.
TEST_F(InspectorReaders, AKeyThatNamesNoObjectOfTheLayoutIsSkipped) {
    LayoutObject* company = const_cast<LayoutObject*>(Field(u"Company"));
    ASSERT_NE(company, nullptr);
    // The steps of Analyze are repeated by hand here, because it passes kNoObjectKey to Update and
    // this test needs another key.
    for (const auto& object : Layout()->GetObjectStore()) object->Select(false);
    company->Select(true);
    Manager().SetDirty(false);
    Manager().Update(Quarn::KTSerialKey<9>(987654), true);
    EXPECT_EQ(P(PropKeys::VisibleSelectionCount).GetUInt(), 1u);
    EXPECT_EQ(P(PropKeys::FieldName).GetUnistring(), u"Company");
    EXPECT_EQ(Manager().GetAnalysisState().selectedKeys.count(company->GetKey().GetValue()), 1u);
}

// For an object without a named style the list has two entries, the header at 0 and the default
// style at 1, and the default is checked. Setting the index to 7 is past the end, so the index
// goes back to 1.
TEST_F(InspectorReaders, TheStyleListOffersTheDefaultStyleCheckedAtOne) {
    LayoutObject* company = const_cast<LayoutObject*>(Field(u"Company"));
    Analyze({company});
    const PropCustomStyleList& list = P(PropKeys::CustomStyleCommandMap).GetCustomStyleModel();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].isSeparator);
    EXPECT_TRUE(list[1].isDefault);
    EXPECT_TRUE(list[1].isChecked);
    EXPECT_EQ(list[1].command, kDefaultStyleCommand);
    EXPECT_EQ(P(PropKeys::CustomStyleSelectedIndex).GetUInt(), 1u);
    // Choosing the header or past the list changes nothing and shows the style the selection has.
    P(PropKeys::CustomStyleSelectedIndex).SetUInt(7);
    EXPECT_EQ(P(PropKeys::CustomStyleSelectedIndex).GetUInt(), 1u);
}

// The layout's named styles of the selection's kind follow its default style,
// by name; a choice applies its entry's style, as one step to undo, and the
// list then checks it; the default style's entry takes it off again.
TEST_F(InspectorReaders, TheStyleListOffersTheLayoutsNamedStylesAndAChoiceAppliesIt) {
    LayoutObject* company = const_cast<LayoutObject*>(Field(u"Company"));
    ASSERT_NE(company, nullptr);
    Quarn::ThemeDef styles;
    // The layout's own theme is read first and the new styles are added to it before it is written
    // back.
    ASSERT_FALSE(Quarn::ThemeDef::ReadLayoutTheme(*Layout(), styles).IsError());
    OVStyle filled;
    filled.Set(OVStyle::kBackgroundColor, OVStyle::Color{0, 0, 1, 1});
    // Zeta is added before Alpha to show that the list is sorted by name and not by the order of
    // adding. Label belongs to text boxes, so it must not be offered for a field.
    styles.SetCustomStyle(OVStyle::kField, u"Zeta", filled);
    styles.SetCustomStyle(OVStyle::kField, u"Alpha", filled);
    styles.SetCustomStyle(OVStyle::kTextBox, u"Label", filled);
    ASSERT_FALSE(Quarn::ThemeDef::WriteLayoutTheme(*Layout(), styles).IsError());

    Analyze({company});
    // Reads the model anew at each call and leaves out the header and the default entry, so only
    // named styles are compared.
    const auto titles = [&] {
        std::vector<Quarn::unistring> shown;
        for (const CustomStyleCommand& entry : P(PropKeys::CustomStyleCommandMap).GetCustomStyleModel())
            if (!entry.isSeparator && !entry.isDefault) shown.push_back(entry.title);
        return shown;
    };
    EXPECT_EQ(titles(), (std::vector<Quarn::unistring>{u"Alpha", u"Zeta"}));
    const size_t steps = Window()->GetLayoutUndoManager().GetUndoCount();
    // The entries are the header at 0, the default at 1, Alpha at 2 and Zeta at 3. Setting the
    // property is what applies the style to the selection, and no Analyze is needed before the
    // checks.
    P(PropKeys::CustomStyleSelectedIndex).SetUInt(3);
    EXPECT_EQ(company->GetStyleName(), u"Zeta");
    EXPECT_EQ(Window()->GetLayoutUndoManager().GetUndoCount(), steps + 1);
    EXPECT_EQ(P(PropKeys::CustomStyleSelectedIndex).GetUInt(), 3u);
    EXPECT_TRUE(P(PropKeys::CustomStyleCommandMap).GetCustomStyleModel()[3].isChecked);
    EXPECT_TRUE(P(PropKeys::SelectionContainsNamedStyles).GetBool());

    // Index 1 is the default style, which clears the object's style name instead of storing one.
    P(PropKeys::CustomStyleSelectedIndex).SetUInt(1);
    EXPECT_TRUE(company->GetStyleName().empty());
    EXPECT_EQ(P(PropKeys::CustomStyleSelectedIndex).GetUInt(), 1u);
}

/// Custom styles of one type named as given, in a sheet.
CustomStyleSheet SheetOf(int32_t type, std::initializer_list<const char16_t*> names) {
    // The sheet keeps pointers to styles and does not own them. One static style serves all names,
    // so it outlives the returned sheet. A name given twice ends up as one entry.
    static const OVStyle style;
    CustomStyleSheet sheet;
    for (const char16_t* name : names) sheet.byType[type][{name, {}}] = &style;
    return sheet;
}

// Two orders meet here. The sheet is ordered with capitals first, Beta, alpha, beta, which gives
// the commands 0x9C00, 0x9C01 and 0x9C02. The list is then sorted by the locale to alpha, beta,
// Beta, and each entry takes its command along, so commands do not rise with the position.
TEST(CustomStyleList, NamesAreOrderedByTheLocaleAndCommandsBySheetOrder) {
    const CustomStyleSheet theme = SheetOf(OVStyle::kField, {u"beta", u"Beta", u"alpha"});
    CustomStyleListRequest request;
    request.type = OVStyle::kField;
    request.currentName = u"Beta";
    request.hasNamedStyle = true;
    request.itemCount = 1;
    request.theme = &theme;
    request.locale = "en_US";
    const CustomStyleList list = BuildCustomStyleList(request);
    ASSERT_EQ(list.commands.size(), 5u);
    const std::pair<const char16_t*, int32_t> expected[] = {
        {u"alpha", 0x9C01}, {u"beta", 0x9C02}, {u"Beta", 0x9C00}};
    // The first two entries are the header and the default style, so named styles start at index
    // 2.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list.commands[i + 2].title, expected[i].first);
        EXPECT_EQ(list.commands[i + 2].command, expected[i].second);
    }
    EXPECT_TRUE(list.found);
    EXPECT_EQ(list.index, 4) << "the current style's place after the sort";
    EXPECT_TRUE(list.commands[4].isChecked);
    EXPECT_FALSE(list.commands[1].isChecked) << "a named style is met: the default is not the current one";
}

// Command numbers for named styles run out at the 256th, so the later entries share the last one.
// An entry then has to be told apart by its own style name and not by its command.
TEST(CustomStyleList, StylesPastThe256thShareTheLastNumberAndDeletedOnesAreGone) {
    std::vector<std::u16string> names;
    for (int i = 0; i < 300; ++i) {
        std::u16string name = u"Style 000";
        // Writes i as three digits over positions 6 to 8: for 137 they are 1, 3 and 7. The leading
        // zeros make the order by name the same as the order by number, which puts Style 299 last.
        name[6] = char16_t(u'0' + i / 100), name[7] = char16_t(u'0' + i / 10 % 10), name[8] = char16_t(u'0' + i % 10);
        names.push_back(name);
    }
    static const OVStyle style;
    CustomStyleSheet theme;
    for (const auto& name : names) theme.byType[OVStyle::kField][{Quarn::unistring(name), {}}] = &style;
    CustomStyleSheet local;
    // The deletion stands in the layout's own sheet while the style itself is in the theme; the
    // name is matched and the theme's entry is left out.
    local.deleted.insert({u"Style 004", {}});
    CustomStyleListRequest request;
    request.type = OVStyle::kField;
    request.currentName = u"Style 299";
    request.hasNamedStyle = true;
    request.local = &local;
    request.theme = &theme;
    request.locale = "en_US";
    const CustomStyleList list = BuildCustomStyleList(request);
    // The header and the default, plus 300 styles less the deleted one, make 301 entries, so the
    // current style is at index 300.
    ASSERT_EQ(list.commands.size(), 2u + 299u);
    EXPECT_EQ(list.commands.back().title, u"Style 299");
    EXPECT_EQ(list.commands.back().command, kLastCustomStyleCommand);
    EXPECT_EQ(list.commands.back().subtitle, u"Style 299") << "the entry keeps its own style to apply";
    EXPECT_EQ(list.index, int32_t(list.commands.size() - 1));
    for (const CustomStyleCommand& entry : list.commands) EXPECT_NE(entry.title, u"Style 004");

    // With every type shown and no sheet of the layout's own, only the selection's type is listed.
    CustomStyleListRequest all = request;
    all.local = nullptr;
    // The copied request still names Style 299. With this flag off the default entry is the
    // checked one, at index 1.
    all.hasNamedStyle = false;
    const CustomStyleList shown = BuildAllCustomStyleList(all);
    ASSERT_EQ(shown.commands.size(), 2u);
    EXPECT_TRUE(shown.commands[1].isChecked);
    EXPECT_EQ(shown.index, 1);
}

} // namespace

#include "dbcore/DBAuthenticationInfo.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "dbcore/DBFieldPrivileges.h"

namespace {

/// The program opened by an account whose privilege set hides the Company field.
class HiddenFieldReaders : public EntryFixture {
protected:
    // Prepares the file in a session of its own, closes it, and only then starts the program on
    // it. The account changes have to be finished and the file closed before StartProgram, since
    // the program is to open it as the Clerk.
    void SetUp() override {
        EntryFixture::SetUp();
        const std::string path = PlaceSolution();
        // As the Clerk account of the app tests, with the Company field hidden.
        using namespace Quarn;
        OVSession session;
        DBError error;
        RefCountedObjPtr<DBFileUser> opened;
        session.OpenFileUser(error, opened, UniversalPath::FromPlatform(path), nullptr, DBAuthenticationInfo(), 0);
        ASSERT_FALSE(error.IsError()) << error.GetError();
        auto& file = static_cast<OVFileUser&>(*opened);
        KTSerialKey<9> clerks, clerk, layoutKey;
        ASSERT_FALSE(file.GetPrivilegesCatalog().CreateMember(u"Clerks", clerks).IsError());
        DBFieldPrivileges set(file.GetPrivilegesCatalog(), clerks);
        // The set includes the privilege to manage layouts because the end of this method switches
        // the window to layout mode.
        ASSERT_FALSE(set.SetAccessBits(DBPrivileges::kNormalMenusPrivilege | DBPrivileges::kPrintPrivilege |
                                       DBPrivileges::kManageLayoutsPrivilege | DBPrivileges::kEditPrivilege)
                         .IsError());
        ASSERT_FALSE(set.SetLayoutAccess(KUnknown, {}).IsError());
        ASSERT_TRUE(file.GetLayoutCatalog().GetLayoutKey(1, layoutKey));
        {
            // The inner block ends the layout's life before the file it was opened from is closed
            // below.
            OVLayout layout(file.GetLayoutCatalog(), layoutKey);
            ASSERT_FALSE(layout.Open().IsError());
            for (const auto& object : layout.GetObjectStore())
                if (object->GetType() == LayoutObject::kFieldObject &&
                    object->GetFieldSpec().GetName(file) == u"Company") {
                    // A field object names its field through a table alias, while access is given
                    // by base table and field. The catalog behind the spec supplies the base
                    // table's key.
                    DBFieldCatalog* fields = object->GetFieldSpec().GetFieldCatalog(file);
                    ASSERT_NE(fields, nullptr);
                    ASSERT_FALSE(set.SetFieldAccess(fields->GetBaseTableKey(), object->GetFieldSpec().GetFieldKey(),
                                                    kNoAccess)
                                     .IsError());
                }
        }
        DBUserAccountCatalog& accounts = file.GetUserAccountCatalog();
        // Automatic login moves from the account that is open now to the Clerk, so the program
        // started below logs in as the Clerk.
        ASSERT_FALSE(DBUserAccount(accounts, file.GetUserAccountKey()).SetAutoLogin(false).IsError());
        ASSERT_FALSE(accounts.CreateAccount(u"Clerk", u"", clerks, clerk).IsError());
        ASSERT_FALSE(DBUserAccount(accounts, clerk).SetAutoLogin(true).IsError());
        ASSERT_FALSE(session.CloseFileUser(error, opened.get()).IsError());
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        ASSERT_FALSE(Window()->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError());
        ShowWindow();
    }
};

// The hidden field must show a text from the string resources in place of its name. A second
// field, which the account may see, goes through the same steps and must show its real name, so a
// reader that hid all names would fail too.
TEST_F(HiddenFieldReaders, AFieldTheAccountMayNotSeeIsNotNamed) {
    SelectionPropMgr& manager = Window()->GetSelectionPropMgr();
    LayoutObject* company = const_cast<LayoutObject*>(Field(u"Company"));
    LayoutObject* city = nullptr;
    // There is no break, so this keeps the last field object in the store that is not Company. Any
    // of them would do for the comparison.
    for (const auto& object : Window()->GetLayout()->GetObjectStore())
        if (object->GetType() == LayoutObject::kFieldObject && object.get() != company) city = object.get();
    ASSERT_TRUE(company && city);
    for (LayoutObject* shown : {company, city}) {
        for (const auto& object : Window()->GetLayout()->GetObjectStore()) object->Select(false);
        shown->Select(true);
        manager.SetDirty(false);
        manager.Update(LayoutObject::kNoObjectKey, true);
        const Quarn::unistring name = manager.GetProp(PropKeys::FieldName)->GetUnistring();
        // The EXPECT macros of gtest are built to stand in an if and else without braces, so the
        // else belongs to this if.
        if (shown == company)
            EXPECT_EQ(name, Quarn::DBResource::GetResourceString(129, 55));
        else
            EXPECT_EQ(name, shown->GetFieldSpec().GetName(Window()->GetFileUser()));
    }
}

} // namespace
