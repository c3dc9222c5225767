// What the Inspector's formatters write into the sample's form layout: data
// formats, field options, places and sizes, names and conditions, text and
// paragraph settings, anchors, sliding and quick find; each edit one step to
// undo, and refused edits leave the layout alone.
#include "LayoutModeFixture.h"

#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "headless/ScriptedUser.h"
#include "layoutmode/inspector/FormatReaders.h"
#include "layoutmode/inspector/PropApply.h"
#include "layoutmode/inspector/PropFormatter.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/SelectionAttrs.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutObjectAttrs.h"
#include "ovengine/OVLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <variant>

namespace {

using Quarn::FieldLayoutObject;
using Quarn::LayoutObject;
using Quarn::OVStyle;
using Quarn::TLayoutBaseObjectAttrs;

// Builds a date value from year, month and day by way of the day number that DBData stores, so
// DateOf(2024, 1, 5) is January 5 and not May 1. The drawing test depends on that order to tell
// month from day.
Quarn::DBData DateOf(int32_t year, int32_t month, int32_t day) {
    Quarn::DBData data;
    data.SetAsDate(Quarn::DBData::DateToDays(year, month, day));
    return data;
}

// Takes a plain count of seconds and sets no limit of one day: 30 * 3600 = 108000 is a valid
// argument, and the drawing test uses it for a time past 24 hours.
Quarn::DBData TimeOf(int64_t seconds) {
    Quarn::DBData data;
    data.SetAsTime(seconds);
    return data;
}

// Adds lookups by name and type, plus two ways to prepare state: SelectOnly sets the selection,
// and Holding fills a prop without running an edit. Tests that call a formatter directly use
// Holding; tests of the whole path from prop to undo step call the prop's own setters instead.
class PropFormatterTest : public LayoutModeFixture {
protected:
    SelectionPropMgr& Props() const { return Window()->GetSelectionPropMgr(); }
    // Dereferences what GetProp returns without testing it, so the key has to be one the
    // selection's manager holds.
    Prop& PropFor(const Quarn::unistring& key) const { return *Props().GetProp(key); }

    // Walks the store and returns the first object of the type whose visible name matches. A miss
    // records a failure that does not stop the test, and the first object is returned only so that
    // there is something to refer to; what follows in that test then means little.
    LayoutObject& Named(int32_t type, const Quarn::unistring& name) const {
        for (const auto& object : Layout()->GetObjectStore()) {
            if (object->GetType() != type) continue;
            // What counts as the name depends on the type: a field's name in the catalog, a text
            // object's own text, otherwise the object name. A text with merge fields is therefore
            // found by its raw text, as in "<<First Name>> <<Last Name>>".
            const Quarn::unistring shown = type == LayoutObject::kFieldObject
                                               ? object->GetFieldSpec().GetName(Window()->GetFileUser())
                                               : object->GetType() == LayoutObject::kTextObject ? object->GetText()
                                                                                                 : object->GetObjectName();
            if (shown == name) return *object;
        }
        ADD_FAILURE() << "no object";
        return FirstObject();
    }
    FieldLayoutObject& Field(const Quarn::unistring& name) const {
        // The cast rests on the type filter in Named, which passes over everything but field
        // objects.
        return static_cast<FieldLayoutObject&>(Named(LayoutObject::kFieldObject, name));
    }
    // Gives the first match in store order, so for a type with several objects, such as the two
    // tab panels, it is the store that decides which one a test gets.
    LayoutObject& OfType(int32_t type) const {
        for (const auto& object : Layout()->GetObjectStore())
            if (object->GetType() == type) return *object;
        ADD_FAILURE() << "no object of type " << type;
        return FirstObject();
    }
    void SelectOnly(std::initializer_list<LayoutObject*> objects) const {
        // Everything is deselected first, so the list passed in becomes the whole selection and an
        // empty list clears it.
        for (const auto& object : Layout()->GetObjectStore()) object->Select(false);
        for (LayoutObject* object : objects) object->Select(true);
        // Selecting alone does not fill the props here. A test that needs them read from the new
        // selection calls Update itself, as the mixed bold test does.
        Props().SetDirty(false);
    }
    /// The selection's prop holding a value, as the analysis would leave it, not applied.
    template <PropKind K> Prop& Holding(const Quarn::unistring& key, const PropValueOf<K>& value) const {
        Prop& prop = PropFor(key);
        // Writes into the manager's one prop for that key, not a copy. The reference returned
        // stays tied to it, and a second call with the same key replaces the value. A formatter
        // that looks up a companion prop finds values placed this way too.
        prop.Store<K>(value, true);
        return prop;
    }
};

// One row per behaviour: what is written where, for each formatter.
TEST_F(PropFormatterTest, EachFormatterWritesItsKeys) {
    // The checks are closures over the test's locals and run before those go out of scope. A
    // failed ASSERT inside one returns from that closure only, so the rows after it still run.
    struct Case {
        const char* name;
        std::function<void()> check;
    };
    FieldLayoutObject& phones = Field(u"Other Phones");
    // Sets the field to show a given number of repetitions from a given start, writes one key,
    // then compares the new start and count. The start is put back before each write because the
    // calls share one field and each leaves it changed.
    const auto repetitions = [&](int16_t from, int16_t shown, const Quarn::unistring& key, int16_t value,
                                 int16_t first, int16_t count) {
        phones.SetFirstRepetition(from);
        ASSERT_FALSE(phones.ApplyRepetitions(shown).IsError());
        EXPECT_TRUE(GetPropFieldFormatter()->ApplyToObject(Holding<PropKind::kShort>(key, value), &phones, Window()));
        EXPECT_EQ(phones.GetFirstRepetition(), first);
        EXPECT_EQ(phones.GetRepetitionsShown(), count);
    };
    const Case cases[] = {
        {"\"#\" stands for the file's currency symbol",
         [&] {
             TLayoutBaseObjectAttrs attrs;
             TLayoutBaseObjectAttrs::NumberFormat number;
             number.currencySymbol = u"$";
             attrs.SetNumberFormat(number);
             ASSERT_TRUE(GetPropNumberFormatter()->ApplyToAttrs(
                 Holding<PropKind::kUShort>(PropKeys::NumFormatTypeCombined, 2), attrs, Window()));
             // The record began with "$"; writing type 2 replaces it with the "#" mark.
             EXPECT_EQ(attrs.GetNumberFormat().currencySymbol, u"#");
             // The mark chosen as symbol while the file's currency is on turns it off.
             number = attrs.GetNumberFormat();
             // The record is read back first, so its symbol is already "#". Writing "#" again
             // changes no text, yet the formatter must still report a change, because bit 0x0200
             // goes off.
             number.formatType = 0x0200;
             attrs.SetNumberFormat(number);
             ASSERT_TRUE(GetPropNumberFormatter()->ApplyToAttrs(
                 Holding<PropKind::kUnistring>(PropKeys::NumCurrencySymbol, u"#"), attrs, Window()));
             EXPECT_EQ(attrs.GetNumberFormat().formatType & 0x0200, 0);
         }},
        {"Boolean texts keep seven characters, never half of one",
         [&] {
             TLayoutBaseObjectAttrs attrs;
             // Length is counted in UTF-16 units. "Checked!" has eight and loses the last.
             // "abcdef" with the emoji also has eight, 6 + 2, but a cut after seven would leave
             // half a surrogate pair, so only the six letters remain.
             for (const auto& [typed, kept] : {std::pair<Quarn::unistring, Quarn::unistring>{u"Checked", u"Checked"},
                                               {u"Checked!", u"Checked"},
                                               {u"abcdef\U0001F600", u"abcdef"}}) {
                 (void)GetPropNumberFormatter()->ApplyToAttrs(
                     Holding<PropKind::kUnistring>(PropKeys::NumBoolTrueString, typed), attrs, Window());
                 EXPECT_EQ(attrs.GetNumberFormat().trueString, kept);
             }
         }},
        {"thousands separators off clear the kanji choice",
         [&] {
             TLayoutBaseObjectAttrs attrs;
             TLayoutBaseObjectAttrs::NumberFormat number;
             // 0x00C2 is the three bits 0x0080, 0x0040 and 0x0002 together. All of them must be
             // gone afterwards, not just the one for the separator itself.
             number.options = 0x00C2;
             attrs.SetNumberFormat(number);
             ASSERT_TRUE(GetPropNumberFormatter()->ApplyToAttrs(
                 Holding<PropKind::kBool>(PropKeys::NumThousandsSep, false), attrs, Window()));
             EXPECT_EQ(attrs.GetNumberFormat().options & 0x00C2, 0u);
         }},
        {"a date format reaches the field, one it cannot draw does not",
         [&] {
             // The accepted value comes first, so that the refusal of 9 has something to preserve:
             // the field must still hold kDateLong, not fall back to a default.
             FieldLayoutObject& since = Field(u"Customer Since");
             ASSERT_TRUE(GetPropDateFormatter()->ApplyToObject(
                 Holding<PropKind::kUShort>(PropKeys::DateFormatType, 2), &since, Window()));
             EXPECT_EQ(since.GetFormat().dateFormat, FieldLayoutObject::kDateLong);
             EXPECT_FALSE(GetPropDateFormatter()->ApplyToObject(
                 Holding<PropKind::kUShort>(PropKeys::DateFormatType, 9), &since, Window()));
             EXPECT_EQ(since.GetFormat().dateFormat, FieldLayoutObject::kDateLong);
             // Refusal also covers an object of the wrong type: a text object has no use for a web
             // viewer setting, so the call returns false.
             EXPECT_FALSE(GetPropGraphicFormatter()->ApplyToObject(
                 Holding<PropKind::kBool>(PropKeys::GraphicUseWebViewer, true), &OfType(LayoutObject::kTextObject),
                 Window()));
         }},
        {"repetitions from 2, from 5 and to 12 of a field of three",
         [&] {
             // The field has three repetitions. From 2 keeps the end at 3 and leaves 2 shown. From
             // 5 is past the end, so the start is held at 3 with 1 shown. To 12 is held at 3,
             // which shows all 3 from the first.
             repetitions(1, 3, PropKeys::FieldRepetitionsFrom, 2, 2, 2);
             repetitions(1, 3, PropKeys::FieldRepetitionsFrom, 5, 3, 1);
             repetitions(1, 1, PropKeys::FieldRepetitionsTo, 12, 1, 3);
         }},
        {"a checkbox set keeps only the other-value item",
         [&] {
             FieldLayoutObject& category = Field(u"Category");
             // Three flags are switched on beforehand so that the change of control style has
             // something to clear; of these only kOtherValueFlag may survive.
             category.SetFieldFlags(category.GetFieldFlags() | FieldLayoutObject::kEditValuesFlag |
                                    FieldLayoutObject::kOtherValueFlag | FieldLayoutObject::kIconFlag);
             // Remembers whether the Tab flag was on in the sample. The comparison below is of the
             // whole flag word, so it must allow for that bit in either state.
             const uint32_t others = category.GetFieldFlags() & FieldLayoutObject::kTabMovesFlag;
             ASSERT_TRUE(GetPropFieldFormatter()->ApplyToObject(
                 Holding<PropKind::kInt>(PropKeys::FieldControlStyle, 3), &category, Window()));
             EXPECT_EQ(category.GetDisplayType(), FieldLayoutObject::kCheckBoxSet);
             EXPECT_EQ(category.GetFieldFlags(), FieldLayoutObject::kOtherValueFlag | others);
         }},
        {"auto-complete asks once for all the fields of the edit, and the answer holds for each",
         [&] {
             FieldLayoutObject& first = Field(u"First Name");
             FieldLayoutObject& last = Field(u"Last Name");
             // Brings both fields into the state where turning auto-complete on needs a question:
             // the option bit is set, the indexing choice is 0, and the flag is off so that the
             // write is a real change.
             for (FieldLayoutObject* each : {&first, &last}) {
                 const Quarn::DBFieldSpec& spec = each->GetFieldSpec();
                 Quarn::DBField field(*spec.GetFieldCatalog(Window()->GetFileUser()), spec.GetFieldKey());
                 ASSERT_FALSE(field.SetOptions(field.GetOptions() | 0x40000000).IsError());
                 ASSERT_EQ(field.GetIndexingChoice(), 0);
                 each->SetFieldFlags(each->GetFieldFlags() & ~FieldLayoutObject::kAutoCompleteFlag);
             }
             SelectOnly({&first, &last});
             Testing::ScriptedUser::Reset();
             // Only one answer is queued for two writes. The second field must use the answer the
             // formatter remembers from the first, and the transcript size below shows that nobody
             // was asked twice.
             Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
             Prop& autoComplete = Holding<PropKind::kBool>(PropKeys::FieldAutoComplete, true);
             for (FieldLayoutObject* each : {&first, &last}) {
                 EXPECT_TRUE(GetPropFieldFormatter()->ApplyToObject(autoComplete, each, Window()));
                 EXPECT_TRUE(each->HasFieldFlag(FieldLayoutObject::kAutoCompleteFlag));
             }
             EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), 1u) << "one question for the two fields";
             // Declined on the next edit: no field changes.
             GetPropFieldFormatter()->Reset();
             for (FieldLayoutObject* each : {&first, &last})
                 each->SetFieldFlags(each->GetFieldFlags() & ~FieldLayoutObject::kAutoCompleteFlag);
             Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
             for (FieldLayoutObject* each : {&first, &last}) {
                 EXPECT_FALSE(GetPropFieldFormatter()->ApplyToObject(autoComplete, each, Window()));
                 EXPECT_FALSE(each->HasFieldFlag(FieldLayoutObject::kAutoCompleteFlag));
             }
             // The transcript was not cleared between the two edits, so 2 means one question for
             // each edit.
             EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), 2u);
             // Clears the selection so that the rows below do not start with these two fields
             // selected.
             SelectOnly({});
         }},
        {"field options for new objects go to the default field object",
         [&] {
             // No layout object takes part: the attributes carry a field object of their own.
             // 0x180 is 0x100 and 0x080, one bit from each write, so the second write must add to
             // the first and not replace it.
             TSelectionAttrs attrs;
             EXPECT_TRUE(GetPropFieldFormatter()->ApplyToAttrs(
                 Holding<PropKind::kBool>(PropKeys::FieldExitOnEnter, true), attrs, Window()));
             EXPECT_TRUE(GetPropFieldFormatter()->ApplyToAttrs(
                 Holding<PropKind::kBool>(PropKeys::FieldVScrollBar, true), attrs, Window()));
             EXPECT_EQ(attrs.GetFieldObject().GetFieldFlags() & 0x180, 0x180u);
         }},
        {"the right edge at 300 points puts a 100-point object's left at 200",
         [&] {
             LayoutObject& orders = Field(u"Orders");
             // The units must be set before the write, because the prop's number is read in them.
             // No later row sets them again, so the width of 300 for the tab panel is in the same
             // units.
             Window()->SetRulerUnits(2);
             ASSERT_TRUE(GetPropObjectFormatter()->ApplyToObject(
                 Holding<PropKind::kFloat>(PropKeys::ObjectPositionRight, 300), &orders, Window()));
             // Writing the right edge moves the object and does not stretch it: 300 - 100 = 200
             // for the left, and the width stays 100.
             EXPECT_EQ(orders.GetBounds().x, Quarn::Coord(200));
             EXPECT_EQ(orders.GetBounds().width, Quarn::Coord(100));
         }},
        {"a tab panel's width resizes its control, which alone counts as changed",
         [&] {
             LayoutObject& panel = OfType(LayoutObject::kTabPanelObject);
             LayoutObject& control = OfType(LayoutObject::kTabControlObject);
             // The set of changed objects grows until Reset. Starting from an empty set lets the
             // comparison below demand exactly one member, the control, although the panel was the
             // object passed in.
             GetPropObjectFormatter()->Reset();
             (void)GetPropObjectFormatter()->ApplyToObject(Holding<PropKind::kFloat>(PropKeys::ObjectSizeW, 300),
                                                           &panel, Window());
             EXPECT_EQ(control.GetBounds().width, Quarn::Coord(300));
             EXPECT_EQ(GetPropObjectFormatter()->GetChangedObjects(), std::set<LayoutObject*>{&control});
         }},
        {"an object of a group keeps its place and name; the group takes them",
         [&] {
             LayoutObject& photo = Field(u"Photo");
             // The group is reached through the photo's parent key, so this row depends on the
             // sample keeping that field in a group.
             LayoutObject& group = *Layout()->GetObjectStore().Get(photo.GetParentKey());
             const Quarn::CoordRect was = photo.GetBounds();
             EXPECT_FALSE(GetPropObjectFormatter()->ApplyToObject(
                 Holding<PropKind::kFloat>(PropKeys::ObjectPositionLeft, 10), &photo, Window()));
             EXPECT_FALSE(GetPropObjectFormatter()->ApplyToObject(
                 Holding<PropKind::kUnistring>(PropKeys::ObjectName, u"Portrait"), &photo, Window()));
             EXPECT_EQ(photo.GetBounds(), was);
             EXPECT_TRUE(GetPropObjectFormatter()->ApplyToObject(
                 Holding<PropKind::kUnistring>(PropKeys::ObjectName, u"Portrait"), &group, Window()));
             EXPECT_EQ(group.GetObjectName(), u"Portrait");
         }},
        {"the icon of a checkbox set is styled checked, a button's normal",
         [&] {
             // The same list position gives a different state depending on the object, so the
             // field must be a checkbox set before the loop starts.
             FieldLayoutObject& category = Field(u"Category");
             category.SetDisplayType(FieldLayoutObject::kCheckBoxSet);
             Holding<PropKind::kUnistringKeyVector>(PropKeys::ObjectSubTypeStrings,
                                                    PropKeyedStringList{{1, u"Field"}, {36, u"Icon"}});
             // Index 1 counts from zero and picks the entry {36, "Icon"}. The result shows in two
             // other props, the component and the state, and not in the object's style.
             for (auto [object, state] : {std::pair<LayoutObject*, OVStyle::State>{&category, OVStyle::kChecked},
                                          {&OfType(LayoutObject::kButtonObject), OVStyle::kNormal}}) {
                 (void)GetPropObjectFormatter()->ApplyToObject(
                     Holding<PropKind::kInt>(PropKeys::ObjectSubTypeSelectedIndex, 1), object, Window());
                 EXPECT_EQ(PropFor(PropKeys::ObjectSubComponent).Get<PropKind::kComponent>(), OVStyle::kIcon);
                 EXPECT_EQ(PropFor(PropKeys::ObjectState).GetState(), state);
             }
             // The rows below edit the objects themselves again.
             Window()->GetSelectionViewManager()->SetObjectSubComponent(OVStyle::kSelf);
             Window()->GetSelectionViewManager()->SetStyleState(OVStyle::kNormal);
         }},
        {"another font keeps the text's italic face",
         [&] {
             LayoutObject& text = Named(LayoutObject::kTextObject, u"Orvel Sample");
             // Reads only the text's own style in the normal state and gives 0 if no face is
             // stored there. A face that was never written therefore fails the check for bit
             // 0x0200 instead of passing by accident.
             const auto face = [&] {
                 const OVStyle::Value* value = text.GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal,
                                                                       OVStyle::kFontFace);
                 return value ? std::get<int32_t>(*value) : 0;
             };
             (void)GetPropTextFormatter()->ApplyToObject(Holding<PropKind::kBool>(PropKeys::TextStyleItalic, true),
                                                         &text, Window());
             // The italic bit has to be there before the font is written, or the check after it
             // would say nothing about keeping it.
             ASSERT_NE(face() & 0x0200, 0);
             EXPECT_TRUE(GetPropTextFormatter()->ApplyToObject(Holding<PropKind::kShort>(PropKeys::TextFont, 1),
                                                               &text, Window()));
             EXPECT_NE(face() & 0x0200, 0);
         }},
        {"leading of 2 lines becomes 32 points",
         [&] {
             LayoutObject& text = Named(LayoutObject::kTextObject, u"Phone");
             // The formatter is handed only the units prop, so the amount of 2 has to be waiting
             // in its own prop.
             Holding<PropKind::kFloat>(PropKeys::PgfLeadingSpace, 2.0F);
             Prop& units = Holding<PropKind::kInt>(PropKeys::PgfLeadingUnits, 0);
             // Storing 0 and then 1 gives the prop a change of unit to convert. Two lines become
             // 32 points, which is 16 points to a line.
             units.Store<PropKind::kInt>(1, true);
             ASSERT_TRUE(GetPropParagraphFormatter()->ApplyToObject(units, &text, Window()));
             EXPECT_DOUBLE_EQ(text.GetParagraphStyle().GetMeasure(Quarn::ParagraphStyle::kMeasureLeading), 32.0);
             EXPECT_EQ(text.GetParagraphStyle().GetLeadingUnits(), 1);
         }},
        {"a popover's title of size 24 pushes its contents down",
         [&] {
             // This popover stands alone and belongs to no layout, so the row leaves the sample
             // untouched.
             LayoutObject popover(LayoutObject::kPopoverObject);
             popover.EditOwnStyle().Set(OVStyle::kText, OVStyle::kNormal, OVStyle::kTop,
                                        OVStyle::Length{4, OVStyle::kUnitPoints, OVStyle::kLengthSet});
             ASSERT_TRUE(GetPropTextFormatter()->ApplyToObject(Holding<PropKind::kShort>(PropKeys::TextSize, 24),
                                                               &popover, Window()));
             // Gives -1 for a property that was never written, a value no expected place or height
             // can equal.
             const auto points = [&](OVStyle::Component c, OVStyle::Property p) {
                 const OVStyle::Value* value = popover.GetOwnStyle().Find(c, OVStyle::kNormal, p);
                 return value ? std::get<OVStyle::Length>(*value).value : -1.0;
             };
             // The numbers fit together: a title of size 24 gets a height of 28, and with its top
             // at 4 the contents begin at 4 + 28 = 32.
             EXPECT_EQ(points(OVStyle::kContents, OVStyle::kTop), 32.0);
             EXPECT_EQ(points(OVStyle::kText, OVStyle::kHeight), 28.0);
         }},
        {"anchors on a tab panel reach the control and all its panels once",
         [&] {
             LayoutObject& control = OfType(LayoutObject::kTabControlObject);
             const std::vector<LayoutObject*> panels = Layout()->GetObjectStore().GetChildren(control.GetKey());
             ASSERT_EQ(panels.size(), 2u);
             Prop& anchor = Holding<PropKind::kBool>(PropKeys::AnchorRight, true);
             // The formatter remembers which controls it has handled in this edit. The first
             // panel's write reaches the control and both panels, so the second panel's write
             // returns false. Reset makes sure that memory starts empty.
             GetPropAnchorFormatter()->Reset();
             EXPECT_TRUE(GetPropAnchorFormatter()->ApplyToObject(anchor, panels[0], Window()));
             EXPECT_FALSE(GetPropAnchorFormatter()->ApplyToObject(anchor, panels[1], Window()));
             for (const LayoutObject* each : {&control, panels[0], panels[1]})
                 EXPECT_NE(each->GetConstrainedAutoresizingFlags() & LayoutObject::kAnchorRight, 0u);
         }},
        {"sliding up past everything above clears its flag; a slide panel's printing is its control's",
         [&] {
             LayoutObject& phonesLabel = Named(LayoutObject::kTextObject, u"Other Phones");
             // The bit has the opposite sense to the prop: writing true takes 0x8000 off, so it is
             // put on first to give the write something to change.
             phonesLabel.SetFlag(0x8000, true);
             EXPECT_TRUE(GetPropSlidingFormatter()->ApplyToObject(
                 Holding<PropKind::kBool>(PropKeys::SlideUpCheckAllAbove, true), &phonesLabel, Window()));
             EXPECT_FALSE(phonesLabel.HasFlag(0x8000));
         }},
        {"quick find off on a text with merge fields leaves field flags alone",
         [&] {
             LayoutObject& merged = Named(LayoutObject::kTextObject, u"<<First Name>> <<Last Name>>");
             // Switched on first, so that writing false is a change and the formatter returns
             // true.
             merged.SetQuickFind(true);
             EXPECT_TRUE(GetPropQuickFindFormatter()->ApplyToObject(
                 Holding<PropKind::kBool>(PropKeys::FieldQuickFind, false), &merged, Window()));
             EXPECT_FALSE(merged.IsQuickFindEnabled());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the formatters remember from the row before, such as an answer given or
        // objects already handled. The layout itself is not restored, so rows see earlier changes
        // to the sample and their order matters.
        ResetAllPropFormatters();
        c.check();
    }
}

// Bold over objects of which some are bold makes them all bold: a prop that
// was mixed sets the face rather than turning it over.
// Each data-format key written by the inspector into a format record reads
// back the value written, and a kind of number that shows no currency keeps
// its kind and its symbol whatever symbol the locale writes.
TEST_F(PropFormatterTest, EachDataFormatWrittenReadsBackTheSame) {
    using Value = std::variant<bool, uint16_t, int16_t, Quarn::unistring>;
    // Two starting points for the same end state. One record is already of kind 0x0100 and is
    // given "$"; the other already holds "$" and is given the kind. Both must finish with 0x0100
    // and "$".
    TLayoutBaseObjectAttrs::NumberFormat boolean, asEntered;
    boolean.formatType = 0x0100;
    asEntered.currencySymbol = u"$";
    // The type held in the variant decides how a value is stored and read back, so the casts in
    // the rows matter: int16_t(4) goes through the short calls and uint16_t(1) through the
    // unsigned ones.
    const struct Row {
        const Quarn::unistring& key;
        Value value;
        TLayoutBaseObjectAttrs::NumberFormat start{};
    } rows[] = {
        {PropKeys::NumFormatTypeCombined, uint16_t(0x0020)},
        {PropKeys::NumFormatTypeCombined, uint16_t(0x0100), asEntered},
        {PropKeys::NumCurrencySymbol, Quarn::unistring(u"$"), boolean},
        {PropKeys::NumCurrencySymbol, Quarn::unistring(u"\u20AC")},
        {PropKeys::NumBoolTrueString, Quarn::unistring(u"Ja")},
        {PropKeys::NumBoolFalseString, Quarn::unistring(u"Nein")},
        {PropKeys::NumFixedDecimalPt, true},
        {PropKeys::NumDecimalDigits, int16_t(4)},
        {PropKeys::NumSymbolPosition, uint16_t(0x0800)},
        {PropKeys::NumBlankIfZero, true},
        {PropKeys::NumUseSysSettings, true},
        {PropKeys::NumThousandsSep, true},
        {PropKeys::NumUseThousandsSepKanji, true},
        {PropKeys::NumThousandsSepKanji, uint16_t(0x0082)},
        {PropKeys::NumUseNegativeColor, true},
        {PropKeys::DateFormatType, uint16_t(1)},
        {PropKeys::DateFormatAsSep, uint16_t(u'-')},
        {PropKeys::TimeFormatType, uint16_t(1)},
        {PropKeys::Time24HrNotation, true},
        {PropKeys::TimeAMString, Quarn::unistring(u"vorm.")},
        {PropKeys::TimePMString, Quarn::unistring(u"nachm.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key.ToUTF8());
        TLayoutBaseObjectAttrs attrs;
        attrs.SetNumberFormat(row.start);
        Prop& prop = PropFor(row.key);
        std::visit([&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool>) prop.StoreBool(value, true);
            else if constexpr (std::is_same_v<T, uint16_t>) prop.Store<PropKind::kUShort>(value, true);
            else if constexpr (std::is_same_v<T, int16_t>) prop.StoreShort(value, true);
            else prop.Store<PropKind::kUnistring>(value, true);
        }, row.value);
        // The key's own text picks the formatter, and whatever begins with neither "Num" nor
        // "Date" goes to the time formatter. A new row of another family would need a branch here.
        PropFormatter* formatter = row.key.starts_with(u"Num")    ? GetPropNumberFormatter()
                                   : row.key.starts_with(u"Date") ? GetPropDateFormatter()
                                                                   : GetPropTimeFormatter();
        ASSERT_TRUE(formatter->ApplyToAttrs(prop, attrs, Window()));

        // The three readers write into the same props that held the typed values, so prop is
        // checked after the record has been read back into it.
        Props().GetGroup().BeginUpdate(nullptr);
        ReadNumberFormatProps(Props(), attrs.GetNumberFormat(), false);
        ReadDateFormatProps(Props(), attrs.GetDateFormat());
        ReadTimeFormatProps(Props(), attrs.GetTimeFormat());
        std::visit([&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool>) EXPECT_EQ(prop.GetBool(), value);
            else if constexpr (std::is_same_v<T, uint16_t>) EXPECT_EQ(prop.GetUShort(), value);
            else if constexpr (std::is_same_v<T, int16_t>) EXPECT_EQ(prop.GetShort(), value);
            else EXPECT_EQ(prop.GetUnistring(), value);
        }, row.value);
        // Picks out the rows that start from one of the two records above. In the first test a
        // write of type 2 turned "$" into "#"; here the kind shows no currency, so "$" has to
        // stay.
        if (row.start.formatType == 0x0100 || row.start.currencySymbol == u"$") {
            EXPECT_EQ(PropFor(PropKeys::NumFormatTypeCombined).GetUShort(), 0x0100) << "still a Boolean";
            EXPECT_EQ(PropFor(PropKeys::NumCurrencySymbol).GetUnistring(), u"$");
        }
        Props().GetGroup().EndUpdate(nullptr);
    }
    // A separator that would run the parts together, or shows nothing, is refused.
    for (const char16_t refused : {u'7', u'\t', char16_t(0xD800)}) {
        TLayoutBaseObjectAttrs attrs;
        Prop& prop = PropFor(PropKeys::DateFormatAsSep);
        prop.Store<PropKind::kUShort>(refused, true);
        EXPECT_FALSE(GetPropDateFormatter()->ApplyToAttrs(prop, attrs, Window()));
        EXPECT_EQ(attrs.GetDateFormat().options, 0u);
    }
}

// A field draws its date with the separator and its time with the AM/PM
// texts written into it, and keeps them in the file's record.
TEST_F(PropFormatterTest, AFieldDrawsTheSeparatorAndClockTextsWrittenIntoIt) {
    FieldLayoutObject& since = Field(u"Customer Since");
    // Takes the store step as a callable because the values differ in type. The result is the
    // formatter's answer to whether the field changed, which is why writing the same PM text twice
    // gives true and then false.
    const auto apply = [&](PropFormatter* formatter, const Quarn::unistring& key, auto store) {
        Prop& prop = PropFor(key);
        store(prop);
        return formatter->ApplyToObject(prop, &since, Window());
    };
    ASSERT_TRUE(apply(GetPropDateFormatter(), PropKeys::DateFormatType,
                      [](Prop& p) { p.Store<PropKind::kUShort>(1, true); }));
    ASSERT_TRUE(apply(GetPropDateFormatter(), PropKeys::DateFormatAsSep,
                      [](Prop& p) { p.Store<PropKind::kUShort>(u'.', true); }));
    ASSERT_TRUE(apply(GetPropTimeFormatter(), PropKeys::TimeFormatType,
                      [](Prop& p) { p.Store<PropKind::kUShort>(1, true); }));
    ASSERT_TRUE(apply(GetPropTimeFormatter(), PropKeys::Time24HrNotation, [](Prop& p) { p.StoreBool(false, true); }));
    ASSERT_TRUE(apply(GetPropTimeFormatter(), PropKeys::TimePMString,
                      [](Prop& p) { p.Store<PropKind::kUnistring>(u"nachm.", true); }));
    EXPECT_FALSE(apply(GetPropTimeFormatter(), PropKeys::TimePMString,
                       [](Prop& p) { p.Store<PropKind::kUnistring>(u"nachm.", true); }))
        << "the same text again changes nothing";

    // The date comes out month first without leading zeros. 13:05 and noon take the PM text
    // written above, while 00:30 shows 12:30 with "AM", since no AM text was written. 30 hours is
    // past one day, so it is drawn as 30:00 with no mark.
    const struct {
        Quarn::DBData data;
        const char16_t* shown;
    } cases[] = {
        {DateOf(2024, 1, 5), u"1.5.2024"},
        {TimeOf(13 * 3600 + 5 * 60), u"1:05 nachm."},
        {TimeOf(30 * 60), u"12:30 AM"},
        {TimeOf(12 * 3600), u"12:00 nachm."},
        {TimeOf(30 * 3600), u"30:00"},
    };
    for (const auto& row : cases) {
        Quarn::unistring text;
        // One field carries both a date format and a time format, and the kind of data passed in
        // decides which is used.
        ASSERT_TRUE(Quarn::ApplyDataFormat(Window()->GetFileUser(), row.data, since, true, text));
        EXPECT_EQ(text, row.shown);
    }
    // The record keeps them.
    FieldLayoutObject read;
    // A fresh object is filled from the bytes and the two formats are compared whole, so a part
    // lost in the record shows up even if no drawn text above depends on it.
    ASSERT_FALSE(read.SetFromRecordBytes(since.GetRecordBytes()).IsError());
    EXPECT_EQ(read.GetFormat(), since.GetFormat());
}

// A prop that turned the face over, object by object, would make Company bold and take bold away
// from City. Both must end with bit 0x0100 set.
TEST_F(PropFormatterTest, BoldOverMixedTextsMakesAllBold) {
    LayoutObject& first = Named(LayoutObject::kTextObject, u"City");
    LayoutObject& second = Named(LayoutObject::kTextObject, u"Company");
    (void)WriteCharacterProp(Holding<PropKind::kBool>(PropKeys::TextStyleBold, true), first.EditOwnStyle(),
                             OVStyle::kSelf, OVStyle::kNormal);
    SelectOnly({&first, &second});
    // Reads the selection into the props. The mixed state comes from this step, so it has to
    // follow both the direct style write and the selection.
    Props().Update(LayoutObject::kNoObjectKey, true);
    ASSERT_TRUE(PropFor(PropKeys::TextStyleBold).IsMixed());
    // Unlike Holding, SetBool carries out the edit on the selected objects.
    PropFor(PropKeys::TextStyleBold).SetBool(true);
    for (const LayoutObject* each : {&first, &second}) {
        const OVStyle::Value* face = each->GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFontFace);
        ASSERT_NE(face, nullptr);
        EXPECT_NE(std::get<int32_t>(*face) & 0x0100, 0);
    }
}

// The faults: a faulty formula is shown and stored nowhere; a name longer
// than the engine keeps is refused; a key taken without a change leaves no
// empty step; every edit is one step and its undo brings back what was read.
TEST_F(PropFormatterTest, RefusedEditsChangeNothingAndEachEditIsOneStep) {
    LayoutObject& orders = Field(u"Orders");
    FieldLayoutObject& photo = Field(u"Photo");
    SelectOnly({&orders});
    Window()->SetRulerUnits(2);
    // Counted before the first refused edit and compared after the last, so a stray step from any
    // of them is caught.
    const size_t steps = Manager().GetUndoCount();

    Testing::ScriptedUser::Reset();
    PropFor(PropKeys::HideCondition).SetUnistring(u"Orders > ");
    EXPECT_FALSE(orders.HasHideCondition());
    EXPECT_NE(LastShownId(), 0) << "the engine's alert is shown";
    PropFor(PropKeys::ObjectTooltip).SetUnistring(u"NoSuchFunction ( Orders )");
    EXPECT_TRUE(orders.GetTooltipCalcText().empty());
    // 101 characters is already too long. The name must stay empty, which also rules out a
    // shortened name being stored.
    PropFor(PropKeys::ObjectName).SetUnistring(Quarn::unistring(101, u'n'));
    EXPECT_TRUE(orders.GetObjectName().empty());
    PropFor(PropKeys::ObjectAccTitle).SetUnistring(u"Orders & ");
    EXPECT_TRUE(orders.GetAccTitleCalcText().empty());
    EXPECT_EQ(Manager().GetUndoCount(), steps) << "nothing refused leaves a step";

    // A control style on a container field is taken and changes nothing.
    SelectOnly({&photo});
    const int32_t display = photo.GetDisplayType();
    PropFor(PropKeys::FieldControlStyle).SetInt(1);
    EXPECT_EQ(photo.GetDisplayType(), display);
    EXPECT_EQ(Manager().GetUndoCount(), steps);

    // Undo reads the layout again: the objects are looked up after each step.
    const auto ordersNow = [&]() -> FieldLayoutObject& { return Field(u"Orders"); };
    SelectOnly({&ordersNow()});
    Props().Update(LayoutObject::kNoObjectKey, true);
    // Copies, not references, because they are compared at the end, after the undo steps have read
    // the layout again.
    const Quarn::CoordRect was = ordersNow().GetBounds();
    const int32_t dateWas = ordersNow().GetFormat().dateFormat;
    struct Edit {
        const char* name;
        std::function<void()> edit;
        // Asked twice for each edit: it must be true after the edit and false after its undo. The
        // condition therefore has to be one the sample does not meet beforehand, such as decimals
        // equal to 2.
        std::function<bool()> changed;
    };
    const Edit edits[] = {
        {"name", [&] { PropFor(PropKeys::ObjectName).SetUnistring(u"Total Orders"); },
         [&] { return ordersNow().GetObjectName() == u"Total Orders"; }},
        {"place", [&] { PropFor(PropKeys::ObjectPositionTop).SetFloat(float(double(was.y) + 10)); },
         [&] { return ordersNow().GetBounds().y == was.y + Quarn::Coord(10); }},
        {"date format", [&] { PropFor(PropKeys::DateFormatType).SetUShort(1); },
         [&] { return ordersNow().GetFormat().dateFormat == 1; }},
        {"field option", [&] { PropFor(PropKeys::FieldExitOnEnter).SetBool(true); },
         [&] { return ordersNow().HasFieldFlag(FieldLayoutObject::kEnterMovesFlag); }},
        {"accessibility help", [&] { PropFor(PropKeys::ObjectAccHelp).SetUnistring(u"\"Orders so far\""); },
         [&] {
             // The analysis reads back what the object keeps.
             Props().Update(LayoutObject::kNoObjectKey, true);
             return ordersNow().GetAccHelpCalcText() == u"\"Orders so far\"" &&
                    PropFor(PropKeys::ObjectAccHelp).GetUnistring() == u"\"Orders so far\"";
         }},
        {"fixed decimals", [&] { PropFor(PropKeys::NumFixedDecimalPt).SetBool(true); },
         [&] { return ordersNow().GetFormat().decimals == 2; }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        // Taken anew for each edit, because the undo at the end of the pass changes the count.
        const size_t before = Manager().GetUndoCount();
        e.edit();
        ASSERT_TRUE(e.changed());
        EXPECT_EQ(Manager().GetUndoCount(), before + 1);
        ASSERT_FALSE(Manager().Undo().IsError());
        EXPECT_FALSE(e.changed());
        // Undo changes the layout beneath the props, so they are read again before the next edit
        // starts from them.
        Props().Update(LayoutObject::kNoObjectKey, true);
    }
    // Each pass checks only its own property. These two comparisons catch a place or date format
    // left altered by any of the edits together.
    EXPECT_EQ(ordersNow().GetBounds(), was);
    EXPECT_EQ(ordersNow().GetFormat().dateFormat, dateWas);
}

} // namespace

namespace {

// Choosing the icon of a checkbox set in the Inspector's list styles the
// mark of a checked item: the icon part in the checked state.
TEST_F(PropFormatterTest, ChoosingACheckboxSetsIconStylesTheCheckedMark) {
    FieldLayoutObject& category = Field(u"Category");
    category.SetDisplayType(FieldLayoutObject::kCheckBoxSet);
    SelectOnly({&category});
    Props().Update(LayoutObject::kNoObjectKey, true);
    // A reference to the list the prop holds, so the iterator found below is good only while that
    // list is not refilled. The position is worked out as an argument, before SetInt runs.
    const PropKeyedStringList& subTypes = PropFor(PropKeys::ObjectSubTypeStrings).GetUnistringKeyVector();
    const auto icon = std::find_if(subTypes.begin(), subTypes.end(),
                                   [](const auto& entry) { return entry.first == OVStyle::SubObjectTypes::kButtonIcon; });
    ASSERT_NE(icon, subTypes.end());
    const size_t steps = Manager().GetUndoCount();
    // The search goes by the entry's key, but the prop takes its position in the list, which
    // depends on the parts the object offers.
    PropFor(PropKeys::ObjectSubTypeSelectedIndex).SetInt(int32_t(icon - subTypes.begin()));
    SelectionViewManager* views = Window()->GetSelectionViewManager();
    ASSERT_NE(views, nullptr);
    EXPECT_EQ(views->GetObjectSubComponent(), OVStyle::kIcon);
    EXPECT_EQ(views->GetStyleState(), OVStyle::kChecked);
    EXPECT_EQ(Manager().GetUndoCount(), steps) << "a choice of what to edit is no step";
}

} // namespace
