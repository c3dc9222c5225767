/*
 * Stores the objects of a layout as versioned binary records and keeps them in one owning list,
 * with their order, nesting and lookup by key. WriteRecord puts the shared values in a fixed
 * sequence, with three points at which the object's kind adds its own data; ReadRecord walks the
 * same sequence and passes over what the record's version did not have yet. Loading a layout
 * follows the stored list of keys, learns each record's type, has LayoutObjectFactory make the
 * matching class and lets that object read itself. Parents are held as keys, not pointers, so both
 * Load and Save check that keys are unique and that parent chains end.
 */
#include "ovengine/LayoutObject.h"

#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/DotLayoutObject.h"
#include "ovengine/PopoverLayoutObject.h"
#include "ovengine/SegmentedBarLayoutObject.h"
#include "ovengine/FieldDrawing.h"

#include "dbcore/DBData.h"
#include "dbcore/DBRelatedSet.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/NodeRecord.h"
#include "ovengine/OwnStyleRecord.h"
#include "ovengine/TabLayoutObject.h"
#include "ovengine/ThemeDef.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace Quarn {

namespace {

// Version 2 added the anchors and the parent key; version 1 records read with
// the defaults (anchored left and top, on the layout itself). Version 3 added
// the repetitions shown; older records show the first one only. Version 4
// added the conditional formats; older records have none. Version 5 added
// what a kind of object keeps of its own (a field's display type and flags);
// older records take the kind's defaults. Version 6 added the object's own
// style values; older records show their theme's. Version 7 added quick
// find, the script triggers and the tooltip calculation, at the record's end;
// older records have none of them. Version 8 added a portal's occurrence and
// rows; version 9 a button's library icon; older ones have none. Version 10
// added a portal's flags, a button's icon placement and size, its own icon
// and its script step; older ones take the defaults. Version 11 added a
// group's script step, older groups performing nothing, and the value list a
// field offers, older fields offering none. Version 12 added a graphic's
// picture; older graphics have none. Version 13 added, after everything else,
// a tab control's strip height and its panels' tab places and flags; older
// ones are laid out again when shown. Version 14 added an external object's
// type and flags; older ones are of no known type. Version 15 added a
// button bar's chosen segment and the calculation that may choose it; older
// bars have none. Version 16 added a popover's edge and option flags and a
// slide control's dot flags and slide order; older ones take the defaults.
// Version 17 added what a chart shows (its kind, title and calculations);
// older charts are bars of nothing until set up. Version 18 added, at the
// record's very end, a text's paragraph settings (indents, line spacing, tab
// stops); older texts have none and are laid out as before. Version 19 added,
// after them, the key of a field's label; older fields have none. Version 20
// added a portal's sort order and filter formula, and a tab control's tab
// width rule, tab flags and default panel; older portals list their related
// records unsorted and unfiltered, older controls show their first panel first.
// Version 21 added, after the label's key, an object's hide condition and
// whether it is worked out in find mode; older objects have none. Version 22
// added, after them, the accessibility title and help calculations and what a
// kind keeps last (a field's date separator, clock and AM/PM texts); older
// objects have none and show dates and times as before. Version 23 added,
// at the end, the object's turn (tenths of a degree); older objects stand
// upright. Version 24 added, after it, the name of the object's named style
// (empty for none); older objects use their kind's style.
constexpr uint8_t kObjectRecordVersion = 24;
// Each of these names the first version whose records hold that part, and ReadRecord compares with
// >=. A new part needs a new constant and a higher kObjectRecordVersion; changing one of these
// would make existing records be read out of step.
constexpr uint8_t kAccessibilityVersion = 22;
constexpr uint8_t kRotationVersion = 23;
constexpr uint8_t kStyleNameVersion = 24;
constexpr uint8_t kPortalOrderVersion = 20;
constexpr uint8_t kHideConditionVersion = 21;
constexpr uint8_t kParagraphStyleVersion = 18;
constexpr uint8_t kLabelKeyVersion = 19;
constexpr uint8_t kChartDataVersion = 17;
// ReadLateKindData is given no version, unlike ReadKindData, so this test in ReadRecord is the one
// thing that decides whether late data is expected.
constexpr uint8_t kLateKindDataVersion = 13;
// The least a stored trigger takes: its event, the script name and the file reference, four bytes
// each. A stored count of 100 therefore needs at least 1200 bytes left in the record.
constexpr size_t kMinTriggerBytes = 4 + 4 + 4;

// The least bytes a stored conditional format and one of its colours take, so
// that a count is checked against what is left of the record before anything
// is made for it.
constexpr size_t kMinFormatBytes = 4 + 1 + 4 + 2;
// One stored colour is 28 bytes: component, state and property at four bytes each, then the four
// float channels.
constexpr size_t kFormatColorBytes = 3 * 4 + 4 * 4;

// The types that can hold other objects. Each one listed also has a class of its own in
// LayoutObjectFactory::Create, so a type added here needs a decision there too.
constexpr int32_t kContainerTypes[] = {
    LayoutObject::kGroupObject,      LayoutObject::kPortalObject,    LayoutObject::kTabControlObject,
    LayoutObject::kTabPanelObject,   LayoutObject::kPopoverObject,   LayoutObject::kSlideControlObject,
    LayoutObject::kSlidePanelObject, LayoutObject::kButtonBarObject,
};

// The order alias, field, repetition is the stored form, and ReadFieldSpec must follow it exactly.
void WriteFieldSpec(NodeRecordWriter& writer, const DBFieldSpec& field) {
    writer.PutKey(field.GetTableAliasKey());
    writer.PutKey(field.GetFieldKey());
    writer.Stream().Put(field.GetRepetition());
}

// Reads into locals and assigns `field` only when all three parts came through, so a failed read
// leaves the caller's value as it was.
bool ReadFieldSpec(NodeRecordReader& reader, DBFieldSpec& field) {
    KTSerialKey<9> tableAlias;
    KTSerialKey<9> fieldKey;
    uint16_t repetition = 0;
    reader.GetKey(tableAlias);
    reader.GetKey(fieldKey);
    reader.Stream().Get(repetition);
    if (!reader.IsGood()) return false;
    field = DBFieldSpec(tableAlias, fieldKey, repetition);
    return true;
}

/// The value of a date, time, timestamp or number as one comparable number.
double ComparableValue(const DBData& data) {
    switch (data.GetDataType()) {
    case DBData::kTypeDate:
        return data.GetAsDate();
    case DBData::kTypeTime:
        return static_cast<double>(data.GetAsTime());
    case DBData::kTypeTimestamp:
        return static_cast<double>(data.GetAsTimestamp());
    default:
        return data.GetAsNumber();
    }
}

// Leans on DBData numbering its types so that number, date, time and timestamp lie between these
// two bounds. An empty value never compares by value; Compare then goes by its text.
bool ComparesByValue(const DBData& data) {
    const int32_t type = data.GetDataType();
    return !data.IsEmpty() && type >= DBData::kTypeNumber && type <= DBData::kTypeTimestamp;
}

/// -1, 0 or 1; nullopt when the constant is not in the value's form.
std::optional<int> Compare(const DBData& value, const unistring& constant) {
    // By value, the number 10 is greater than the constant 9; as texts "10" would sort before "9".
    // The constant is converted to the value's own type, so a date is compared with a date and not
    // with a plain number.
    if (ComparesByValue(value)) {
        DBData other;
        if (other.SetAsText(constant, value.GetDataType()).IsError() || other.IsEmpty()) return std::nullopt;
        const double a = ComparableValue(value), b = ComparableValue(other);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // Texts, empty values and the remaining types are compared as text; the result is brought down
    // to -1, 0 or 1 because compare promises only a sign.
    const int order = value.GetAsText().compare(constant);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Only colours are stored: a conditional format changes colours and nothing else.
void WriteConditionalFormat(SwapOStream& out, const ConditionalFormat& format) {
    out.Put(format.flags);
    out.Put(format.test);
    out.Put(format.constant);
    // The colours are collected first because their count is stored ahead of them and values other
    // than colours must not be counted.
    std::vector<std::tuple<int32_t, int32_t, int32_t, OVStyle::Color>> colors;
    format.style.ForEachValue([&](OVStyle::Component component, OVStyle::State state,
                                  OVStyle::Property property, const OVStyle::Value& value) {
        if (const auto* color = std::get_if<OVStyle::Color>(&value))
            colors.emplace_back(component, state.value, property, *color);
    });
    out.Put(static_cast<uint16_t>(colors.size()));
    for (const auto& [component, state, property, color] : colors) {
        out.Put(component);
        out.Put(state);
        out.Put(property);
        for (float channel : {color.red, color.green, color.blue, color.alpha})
            out.Put(channel);
    }
}

// Reads what WriteConditionalFormat wrote, in the same order. The result is whether the stream is
// still good, so a format cut short is reported even though some of its colours may already be
// set.
bool ReadConditionalFormat(SwapIStream& in, ConditionalFormat& format) {
    uint16_t count = 0;
    in.Get(format.flags);
    in.Get(format.test);
    in.Get(format.constant);
    in.GetCount(count, kFormatColorBytes);
    // The stream is tested on each round, so a record that ends early stops the loop.
    for (uint16_t i = 0; i < count && in->good(); ++i) {
        int32_t component = 0, state = 0, property = 0;
        OVStyle::Color color;
        in.Get(component);
        in.Get(state);
        in.Get(property);
        ReadStoredColor(in, color);
        format.style.Set(OVStyle::Component(component), OVStyle::State{state}, OVStyle::Property(property),
                         color);
    }
    return in->good();
}


// The path from a layout's position to one object: the items' entry, then the object's key. With
// it a single SetAnchor reaches the object without standing on the items first.
KTKey<255> ItemEntry(const KTAbstractKey& objectKey) {
    KTKey<255> entry(KItems);
    entry.Append(objectKey);
    return entry;
}

} // namespace

// The merge field flag follows from the text, so the two are set together; assigning mText alone
// would leave the flag speaking of the old text.
void LayoutObject::SetText(const unistring& text) {
    mText = text;
    SetTextFlag(kMergeFieldsTextFlag, !FindMergeFields(mText).empty());
}

// The record is built whole in memory and then put as one value under KType, the entry that Read
// and LoadObjects look for.
DBError LayoutObject::Write(KTPosition& objectPosition) const {
    NodeRecordWriter record;
    WriteRecord(record);
    return record.PutAt(objectPosition, KType);
}

// Gives the same bytes that Write would store, with no file involved. The object's own key is not
// among them, only its parent's and its label's.
std::string LayoutObject::GetRecordBytes() const {
    NodeRecordWriter record;
    WriteRecord(record);
    return record.GetBytes();
}

// The object must already be of the type in the bytes, since ReadRecord refuses any other. Its own
// key stays as it was.
DBError LayoutObject::SetFromRecordBytes(const std::string& bytes) {
    NodeRecordReader record;
    record.SetBytes(bytes);
    return ReadRecord(record);
}

// The sequence of Puts is the file format. A part cannot be moved or dropped without breaking the
// records already stored, and a new one goes at the end with a higher version, mirrored in
// ReadRecord.
void LayoutObject::WriteRecord(NodeRecordWriter& record) const {
    record.Stream().Put(kObjectRecordVersion);
    record.Stream().Put(static_cast<int16_t>(mType));
    record.Stream().Put(mFlags);
    for (Coord value : {mBounds.x, mBounds.y, mBounds.width, mBounds.height})
        record.Stream().Put(value.Value());
    record.Stream().Put(mName);
    record.Stream().Put(mText);
    WriteFieldSpec(record, mFieldSpec);
    record.Stream().Put(mAnchors);
    record.PutKey(mParentKey);
    record.Stream().Put(mFirstRepetition);
    record.Stream().Put(mRepetitionsShown);
    record.Stream().Put(static_cast<uint16_t>(mConditionalFormats.size()));
    for (const ConditionalFormat& format : mConditionalFormats)
        WriteConditionalFormat(record.Stream(), format);
    // The own style stands before the kind's data although it came a version later, so ReadRecord
    // tests for version 6 first and then for version 5. A version 5 record simply has the kind's
    // data in this place.
    WriteOwnStyle(record.Stream(), mOwnStyle);
    WriteKindData(record.Stream());
    record.Stream().Put(static_cast<uint8_t>(mQuickFind ? 1 : 0));
    record.Stream().Put(static_cast<uint16_t>(mScriptTriggers.size()));
    for (const ScriptTrigger& trigger : mScriptTriggers) {
        record.Stream().Put(trigger.event);
        record.Stream().Put(trigger.scriptName);
        record.Stream().Put(trigger.fileReference);
    }
    record.Stream().Put(mTooltipCalc);
    WriteLateKindData(record.Stream());
    // Most of the work is saved when no paragraph setting is enabled: a single 0 byte is stored. A
    // 1 says that the settings follow.
    const bool paragraphs = mParagraphStyle.GetEnableMask() != 0;
    record.Stream().Put(static_cast<uint8_t>(paragraphs ? 1 : 0));
    if (paragraphs) mParagraphStyle.Write(record.Stream());
    record.PutKey(mLabelKey);
    record.Stream().Put(mHideCondition);
    record.Stream().Put(static_cast<uint8_t>(mEvaluateHideConditionInFindMode ? 1 : 0));
    record.Stream().Put(mAccTitleCalc);
    record.Stream().Put(mAccHelpCalc);
    WriteLastKindData(record.Stream());
    record.Stream().Put(mRotation);
    record.Stream().Put(mStyleName);
}

DBError LayoutObject::Read(KTPosition& objectPosition) {
    NodeRecordReader record;
    if (!record.ReadFrom(objectPosition, KType)) return DBError(DBError::kFileDamaged);
    return ReadRecord(record);
}

// Much of the record is read into locals and taken over only after the last check, but the flags,
// name, text, field, anchors, parent, repetitions and the kind's data are set while reading. An
// object whose read failed is therefore a mixture and must be thrown away, as LoadObjects does by
// returning at once.
DBError LayoutObject::ReadRecord(NodeRecordReader& record) {
    uint8_t version = 0;
    int16_t type = 0;
    double bounds[4]{};
    record.Stream().Get(version);
    record.Stream().Get(type);
    record.Stream().Get(mFlags);
    for (double& value : bounds)
        record.Stream().GetInRange(value, -Coord::kMaximum, Coord::kMaximum);
    record.Stream().Get(mName);
    record.Stream().Get(mText);
    // The text was read straight into the member, which passes SetText by; it is called now, on a
    // copy, so that the merge field flag is worked out from the text just read.
    SetText(unistring(mText));
    // Version 0 and versions above kObjectRecordVersion are refused: the layout of a newer record
    // is not known, so nothing after this point could be read from it. The type must match too,
    // because the kind's data below is read by this object's class.
    if (!ReadFieldSpec(record, mFieldSpec) || version < 1 || version > kObjectRecordVersion || type != mType)
        return DBError(DBError::kFileDamaged);
    if (version >= 2) {
        record.Stream().Get(mAnchors);
        // Bits that are not anchors are dropped, so that a stored value cannot bring in unknown
        // ones.
        mAnchors &= kAnchorMask;
        KTSerialKey<9> parent;
        if (!record.GetKey(parent)) return DBError(DBError::kFileDamaged);
        mParentKey = parent;
    }
    if (version >= 3) {
        record.Stream().Get(mFirstRepetition);
        record.Stream().Get(mRepetitionsShown);
    }
    std::vector<ConditionalFormat> formats;
    if (version >= 4) {
        uint16_t count = 0;
        record.Stream().GetCount(count, kMinFormatBytes);
        // The list is sized at once, which is acceptable because the count was first held against
        // the bytes left at kMinFormatBytes apiece.
        formats.resize(count);
        for (ConditionalFormat& format : formats)
            if (!ReadConditionalFormat(record.Stream(), format)) return DBError(DBError::kFileDamaged);
    }
    OVStyle ownStyle;
    if (version >= 6 && !ReadOwnStyle(record.Stream(), ownStyle)) return DBError(DBError::kFileDamaged);
    if (version >= 5 && !ReadKindData(record.Stream(), version)) return DBError(DBError::kFileDamaged);
    uint8_t quickFind = 0;
    std::vector<ScriptTrigger> triggers;
    unistring tooltip;
    if (version >= 7) {
        record.Stream().Get(quickFind);
        uint16_t count = 0;
        record.Stream().GetCount(count, kMinTriggerBytes);
        triggers.resize(count);
        for (ScriptTrigger& trigger : triggers) {
            record.Stream().Get(trigger.event);
            record.Stream().Get(trigger.scriptName);
            record.Stream().Get(trigger.fileReference);
        }
        record.Stream().Get(tooltip);
    }
    if (version >= kLateKindDataVersion && !ReadLateKindData(record.Stream())) return DBError(DBError::kFileDamaged);
    ParagraphStyle paragraphs;
    if (version >= kParagraphStyleVersion) {
        uint8_t present = 0;
        record.Stream().Get(present);
        // The presence byte can be only 0 or 1. Any other value means the reading has lost its
        // place or the record is damaged.
        if (present > 1 || (present == 1 && !paragraphs.Read(record.Stream()))) return DBError(DBError::kFileDamaged);
    }
    KTSerialKey<9> label;
    if (version >= kLabelKeyVersion && !record.GetKey(label)) return DBError(DBError::kFileDamaged);
    unistring hideCondition;
    uint8_t hideInFind = 0;
    if (version >= kHideConditionVersion) {
        record.Stream().Get(hideCondition);
        record.Stream().Get(hideInFind);
        if (hideInFind > 1) return DBError(DBError::kFileDamaged);
    }
    unistring accTitle, accHelp;
    if (version >= kAccessibilityVersion) {
        record.Stream().Get(accTitle);
        record.Stream().Get(accHelp);
        // The kind's last data shares the version test of the accessibility texts, since both came
        // with version 22.
        if (!ReadLastKindData(record.Stream())) return DBError(DBError::kFileDamaged);
    }
    int32_t rotation = 0;
    if (version >= kRotationVersion) {
        record.Stream().Get(rotation);
        // Only whole quarter turns are made and drawn: any other value is
        // taken as the nearest one.
        const int64_t quarters = (std::llround(double(rotation) / 900.0) % 4 + 4) % 4;
        // For example, -900 is -1 quarter, which becomes 3 and is kept as 2700; 1300 is nearest to
        // 1 quarter and becomes 900; 3600 is 4 quarters and comes back to 0. Adding 4 before the
        // second remainder is needed because C++ gives a negative remainder for a negative number.
        rotation = int32_t(quarters * 900);
    }
    unistring styleName;
    if (version >= kStyleNameVersion) {
        record.Stream().Get(styleName);
        if (styleName.size() > ThemeDef::kMaxStyleNameLength) return DBError(DBError::kFileDamaged);
    }
    // The plain Gets above report nothing by themselves, so a record that ended too soon is caught
    // here, before the locals are taken over.
    if (!record.IsGood()) return DBError(DBError::kFileDamaged);
    mAccTitleCalc = std::move(accTitle);
    mAccHelpCalc = std::move(accHelp);
    mRotation = rotation;
    mStyleName = std::move(styleName);
    mLabelKey = label;
    mHideCondition = std::move(hideCondition);
    mEvaluateHideConditionInFindMode = hideInFind != 0;
    mParagraphStyle = std::move(paragraphs);
    mQuickFind = quickFind != 0;
    mScriptTriggers.clear();
    // Going through the setter keeps its rules for stored data as well: of two triggers for one
    // event the later wins, and one without a script name is dropped.
    for (const ScriptTrigger& trigger : triggers)
        SetScriptTrigger(trigger);
    mTooltipCalc = std::move(tooltip); // the flags read above say whether it is shown
    // This also sets the conditional formatting flag from the list, so a record that holds no
    // formats ends up with the flag off whatever its stored flags said.
    SetConditionalFormats(std::move(formats));
    mOwnStyle = std::move(ownStyle);
    mBounds = {bounds[0], bounds[1], bounds[2], bounds[3]};
    return DBError();
}

namespace {
// Held in a function's static variable so that it is constructed by the time it is first asked
// for, even if an evaluator is registered while other statics are still being initialised.
LayoutObject::HideConditionEvaluator& HideEvaluator() {
    static LayoutObject::HideConditionEvaluator evaluator;
    return evaluator;
}
} // namespace

// One evaluator serves every object in the program; setting an empty one brings back the simple
// reading of the condition in IsObjectVisibleBasedOnHideCondition.
void LayoutObject::SetHideConditionEvaluator(HideConditionEvaluator evaluator) {
    HideEvaluator() = std::move(evaluator);
}

bool LayoutObject::IsObjectVisibleBasedOnHideCondition(const OVWindowModel* window) const {
    if (!HasHideCondition()) return true;
    // The evaluator answers whether to hide the object, so its result is turned round here.
    if (HideEvaluator()) return !HideEvaluator()(*this, window);
    // With no evaluator set, only a number at the start of the text counts. "1" hides the object,
    // while "0" or a text that starts with a name leaves it visible, because strtod either gives
    // zero or consumes nothing.
    const std::string text = mHideCondition.ToUTF8();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() || value == 0;
}

// The tests for empty and for contained text need no ordering and are answered first. The others
// share one comparison, and a test number outside the list matches nothing.
bool ConditionalFormat::Matches(const DBData& value) const {
    if (test == kEmpty) return value.IsEmpty();
    if (test == kContains) return value.GetAsText().find(constant) != unistring::npos;
    const std::optional<int> order = Compare(value, constant);
    // A constant that cannot be read in the value's type has no order to it, but it is certainly
    // not equal. The number 5 against "abc" thus matches "not equals" and none of the other
    // comparisons.
    if (!order) return test == kNotEquals;
    switch (test) {
    case kEquals:
        return *order == 0;
    case kNotEquals:
        return *order != 0;
    case kLess:
        return *order < 0;
    case kGreater:
        return *order > 0;
    default:
        return false;
    }
}

// Object events have the low numbers, layout events start at 101 and window events at 201. The
// numbering has gaps, and a number with no entry, such as 108 or 203, gives the unknown text.
unistring ScriptTrigger::GetEventNameStr(int32_t event) {
    static constexpr std::pair<int32_t, const char16_t*> kNames[] = {
        {1, u"Object entered"},   {2, u"Key pressed in object"}, {3, u"Object changed"},
        {4, u"Object saved"},     {5, u"Object left"},           {6, u"Object checked"},
        {7, u"Panel switched"},   {101, u"Layout entered"},      {102, u"Layout left"},
        {103, u"Record loaded"},  {104, u"Record committed"},    {105, u"Record reverted"},
        {106, u"Key pressed in layout"}, {107, u"Mode entered"}, {109, u"Mode left"},
        {110, u"View switched"},  {111, u"Window resized"},      {112, u"Gesture on layout"},
        {113, u"External event"},  {201, u"First window opened"}, {202, u"Last window closing"},
        {204, u"Window opened"},   {205, u"Window closing"},      {206, u"Window brought to front"},
    };
    for (const auto& [number, name] : kNames)
        if (number == event) return name;
    return u"Unknown event";
}

std::vector<CFCondition> LayoutObject::GetCFConditions() const {
    // The stored tests as comparison operators: equal 3, not equal 4,
    // greater 5, less 7, contains 9, empty 13.
    static constexpr uint16_t kOperatorOfTest[] = {0, 3, 4, 7, 5, 9, 13};
    // One condition is made for each format, in the same order, so that an index into the result
    // is also an index into the formats.
    std::vector<CFCondition> conditions;
    for (const ConditionalFormat& format : mConditionalFormats) {
        CFCondition condition;
        // A test outside the list never matches: it is shown as the empty formula.
        if (format.test >= ConditionalFormat::kEquals && format.test <= ConditionalFormat::kEmpty) {
            // The table is indexed by the test's own number, so a new test needs its operator at
            // the matching place and the bounds above widened. The bounds are what keeps a stored
            // test number from reaching past the table.
            condition.op = kOperatorOfTest[format.test];
            if (format.test != ConditionalFormat::kEmpty) condition.firstValue = format.constant;
        }
        conditions.push_back(std::move(condition));
    }
    return conditions;
}

std::vector<int32_t> LayoutObject::GetScriptTriggerIDs() const {
    std::vector<int32_t> events;
    for (const ScriptTrigger& trigger : mScriptTriggers)
        events.push_back(trigger.event);
    return events;
}

// The pointer leads into the trigger list and holds only until SetScriptTrigger changes that list.
const ScriptTrigger* LayoutObject::GetScriptTrigger(int32_t event) const {
    for (const ScriptTrigger& trigger : mScriptTriggers)
        if (trigger.event == event) return &trigger;
    return nullptr;
}

// Keeps at most one trigger for an event: the old one is erased and the new one goes to the end. A
// trigger with an empty script name only erases, which is how a trigger is removed.
void LayoutObject::SetScriptTrigger(const ScriptTrigger& trigger) {
    std::erase_if(mScriptTriggers, [&](const ScriptTrigger& t) { return t.event == trigger.event; });
    if (!trigger.scriptName.empty()) mScriptTriggers.push_back(trigger);
}

bool LayoutObject::IsTooltipCalcTextConstant() const {
    const unistring& text = mTooltipCalc;
    // The shortest constant is the two quotes around an empty text. A lone quote is both first and
    // last character, so the length has to be tested before the ends.
    if (text.size() < 2 || text.front() != u'"' || text.back() != u'"') return false;
    // A quote inside ends the text early unless doubled or escaped: then it is an expression.
    for (size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] == u'"') return false;
    return true;
}

// The flag is what says that a tooltip is shown, so it is set with the text; an empty calculation
// turns it off.
void LayoutObject::SetTooltipCalcText(const unistring& calculation) {
    mTooltipCalc = calculation;
    SetFlag(kTooltipFlag, !calculation.empty());
}

// Takes the whole list over and sets the flag to match, so the flag and the presence of formats
// cannot disagree after this call.
void LayoutObject::SetConditionalFormats(std::vector<ConditionalFormat> formats) {
    mConditionalFormats = std::move(formats);
    SetFlag(kConditionalFormattingFlag, !mConditionalFormats.empty());
}

// Tests an oval and a line by their shape and everything else by its box. The box is passed in and
// not taken from the object, so the caller can test the object where it is currently shown.
bool LayoutObject::PtInObject(const CoordRect& box, CoordPoint point, Coord strokeWidth) const {
    if (mType == kOvalObject) {
        // An oval with no width or height has no inside, and going on would divide by a zero
        // radius.
        if (box.width <= 0 || box.height <= 0) return false;
        const double rx = box.width / 2, ry = box.height / 2;
        // The distances from the centre are measured in radii, so a point is inside when their
        // squares add up to at most 1. In a box 100 by 50 at the origin, the centre gives 0 and
        // the corner (0, 0) gives 1 + 1 = 2, which is outside.
        const double dx = (point.x - (box.x + rx)) / rx, dy = (point.y - (box.y + ry)) / ry;
        return dx * dx + dy * dy <= 1;
    }
    if (mType == kLineObject) {
        // Half the stroke on either side counts, but never less than 2, so a hairline can still be
        // hit: a width of 10 reaches 5, a width of 1 reaches 2.
        const double reach = std::max<double>(strokeWidth / 2, 2);
        const double x0 = box.x, y0 = box.y, x1 = box.x + box.width, y1 = box.y + box.height;
        const double length = std::hypot(x1 - x0, y1 - y0);
        // A line without length is a single point; the projection below would divide by zero.
        if (length == 0) return std::hypot(point.x - x0, point.y - y0) <= reach;
        // How far along the segment the nearest place to the point lies, from 0 to 1. The clamp
        // makes a point beyond an end be measured to that end and not to the endless line.
        const double t = std::clamp(
            ((point.x - x0) * (x1 - x0) + (point.y - y0) * (y1 - y0)) / (length * length), 0.0, 1.0);
        return std::hypot(point.x - (x0 + t * (x1 - x0)), point.y - (y0 + t * (y1 - y0))) <= reach;
    }
    // The left and top edges belong to the box, the right and bottom ones do not. Of two boxes
    // that touch, a point on the common edge is then in one only.
    return point.x >= box.x && point.x < box.x + box.width && point.y >= box.y &&
           point.y < box.y + box.height;
}

bool ContainerLayoutObject::IsContainerType(int32_t type) {
    return std::ranges::find(kContainerTypes, type) != std::end(kContainerTypes);
}

// The class chosen here decides which data the object reads and writes for its kind, so giving a
// type another class changes how its stored records are understood. An invalid type gives null,
// which LoadObjects treats as a damaged file.
std::unique_ptr<LayoutObject> LayoutObjectFactory::Create(int32_t type) {
    if (!LayoutObject::IsValidType(type)) return nullptr;
    if (type == LayoutObject::kPortalObject) return std::make_unique<PortalLayoutObject>();
    if (type == LayoutObject::kGroupObject) return std::make_unique<GroupLayoutObject>();
    if (type == LayoutObject::kTabControlObject) return std::make_unique<TabLayoutObject>();
    if (type == LayoutObject::kTabPanelObject) return std::make_unique<TabLayoutObject::Panel>();
    if (type == LayoutObject::kButtonBarObject) return std::make_unique<SegmentedBarLayoutObject>();
    if (type == LayoutObject::kPopoverObject) return std::make_unique<PopoverLayoutObject>();
    if (type == LayoutObject::kSlideControlObject) return std::make_unique<DotLayoutObject>();
    if (type == LayoutObject::kSlidePanelObject) return std::make_unique<DotLayoutObject::Panel>();
    // The special classes must be asked for before this line, because their types are container
    // types as well and would otherwise become plain containers that lose their kind's data.
    if (ContainerLayoutObject::IsContainerType(type)) return std::make_unique<ContainerLayoutObject>(type);
    if (type == LayoutObject::kFieldObject) return std::make_unique<FieldLayoutObject>();
    if (type == LayoutObject::kButtonObject) return std::make_unique<ScriptStepButtonLayoutObject>();
    // A popover button shares a button's icon and label data but has no script step stored after
    // it, so it gets the base class and not the one above.
    if (type == LayoutObject::kPopoverButtonObject) return std::make_unique<ButtonLayoutObject>(type);
    if (ShapeLayoutObject::IsShapeType(type)) return std::make_unique<ShapeLayoutObject>(type);
    if (type == LayoutObject::kGraphicObject) return std::make_unique<GraphicLayoutObject>();
    if (type == LayoutObject::kExternalObject) return std::make_unique<ExternalLayoutObject>();
    return std::make_unique<LayoutObject>(type);
}

// Accepts only a panel whose parent is this control, and returns false without changing anything
// otherwise.
bool LayoutObjectStore::SetVisiblePanel(const LayoutObject& control, const LayoutObject& panel) {
    const bool panelOfControl = (control.GetType() == LayoutObject::kTabControlObject ||
                                 control.GetType() == LayoutObject::kSlideControlObject) &&
                                (panel.GetType() == LayoutObject::kTabPanelObject ||
                                 panel.GetType() == LayoutObject::kSlidePanelObject) &&
                                panel.GetParentKey() == control.GetKey();
    if (!panelOfControl) return false;
    // Keys are remembered and not pointers, so when the panel has since been removed
    // GetVisiblePanel merely finds no match and falls back to its default.
    mVisiblePanels[control.GetKey().GetValue()] = panel.GetKey().GetValue();
    return true;
}

// Chooses in three steps: the panel last set with SetVisiblePanel if it still exists, then a tab
// control's default panel, then the first panel in the list. Null comes back only for a control
// that has no panels.
LayoutObject* LayoutObjectStore::GetVisiblePanel(const LayoutObject& control) const {
    std::vector<LayoutObject*> panels;
    for (LayoutObject* child : GetChildren(control.GetKey()))
        if (child->GetType() == LayoutObject::kTabPanelObject || child->GetType() == LayoutObject::kSlidePanelObject)
            panels.push_back(child);
    if (panels.empty()) return nullptr;
    const auto shown = mVisiblePanels.find(control.GetKey().GetValue());
    if (shown != mVisiblePanels.end())
        for (LayoutObject* panel : panels)
            if (panel->GetKey().GetValue() == shown->second) return panel;
    // Until the window shows another, a tab control shows its default panel.
    if (const auto* tabs = dynamic_cast<const TabLayoutObject*>(&control))
        if (LayoutObject* first = tabs->GetDefaultPanel(*this)) return first;
    return panels.front();
}

// Finds the direct children only, in the order of the object list. It scans every object on each
// call, since no index by parent is kept.
std::vector<LayoutObject*> LayoutObjectStore::GetChildren(const KTAbstractKey& parentKey) const {
    std::vector<LayoutObject*> children;
    for (const auto& object : mObjects)
        if (object->GetParentKey() == parentKey) children.push_back(object.get());
    return children;
}

// Gives the nearest parent first and ends at a parent key that finds no object.
std::vector<LayoutObject*> LayoutObjectStore::GetAncestors(const LayoutObject& object) const {
    std::vector<LayoutObject*> ancestors;
    // Chains are checked on loading and saving but may be changed in between, so the walk guards
    // itself: it stops on coming back to the object, on meeting a parent twice and at
    // kMaxNestingDepth.
    for (LayoutObject* up = Get(object.GetParentKey()); up && up != &object; up = Get(up->GetParentKey())) {
        if (ancestors.size() == kMaxNestingDepth || std::ranges::find(ancestors, up) != ancestors.end())
            break;
        ancestors.push_back(up);
    }
    return ancestors;
}

// Children keep their bounds in the same coordinates as their container, not relative to it, so
// moving a container means moving everything beneath it by the same amount.
void LayoutObjectStore::Offset(LayoutObject& object, Coord dx, Coord dy) const {
    if (dx == 0 && dy == 0) return;
    std::vector<LayoutObject*> pending{&object};
    std::unordered_set<const LayoutObject*> moved;
    while (!pending.empty()) {
        LayoutObject* next = pending.back();
        pending.pop_back();
        // An object already moved is passed over, so a loop of parents neither runs for ever nor
        // moves anything twice.
        if (!moved.insert(next).second) continue;
        CoordRect bounds = next->GetBounds();
        bounds.x += dx;
        bounds.y += dy;
        next->SetBounds(bounds);
        for (LayoutObject* child : GetChildren(next->GetKey()))
            pending.push_back(child);
    }
}

// Fits the group round its direct members and tells whether its bounds changed. With groups inside
// groups the inner ones must be brought up to date first, because only their present bounds are
// looked at here. An empty group keeps the bounds it has.
bool GroupLayoutObject::UpdateBoundsBasedOnChildren(const LayoutObjectStore& store) {
    const std::vector<LayoutObject*> members = store.GetChildren(GetKey());
    if (members.empty()) return false;
    // Starting from infinities lets the first member set all four sides. Members at (10, 10) sized
    // 20 by 20 and at (40, 5) sized 10 by 50 give left 10, top 5, right 50 and bottom 55, so the
    // group becomes 40 by 50 at (10, 5).
    double left = std::numeric_limits<double>::infinity(), top = left;
    double right = -left, bottom = -left;
    for (const LayoutObject* member : members) {
        const CoordRect bounds = member->GetBounds();
        left = std::min<double>(left, bounds.x);
        top = std::min<double>(top, bounds.y);
        right = std::max<double>(right, bounds.Right());
        bottom = std::max<double>(bottom, bounds.Bottom());
    }
    const CoordRect around{left, top, right - left, bottom - top};
    if (around == GetBounds()) return false;
    SetBounds(around);
    return true;
}

LayoutObject* LayoutObjectStore::Get(const KTAbstractKey& key) const {
    const KTSerialKey<9> serial(key);
    // Only a key that fits a serial key and is one can be in the index. A serial that is not found
    // there gives null at once, without the scan below, so the index must be kept in step wherever
    // objects are added or removed.
    if (key.GetLength() <= serial.GetCapacity() && serial.IsSerial()) {
        const auto found = mByKey.find(serial.GetValue());
        return found != mByKey.end() ? found->second : nullptr;
    }
    // Only a damaged layout has objects without serial keys; they are not indexed.
    for (const auto& object : mObjects) {
        if (object->GetKey() == key) return object.get();
    }
    return nullptr;
}

// One counter serves all stores, so no two changes share a stamp, not even in different stores,
// and 0 is never given out.
uint64_t LayoutObjectStore::NextStamp() {
    static uint64_t last = 0;
    return ++last;
}

// Builds the index anew from the list after a bulk change. The list owns the objects and the index
// holds bare pointers into it; of two objects with the same key the earlier one is indexed.
void LayoutObjectStore::IndexObjects() {
    mStamp = NextStamp();
    mByKey.clear();
    for (const auto& object : mObjects)
        if (object->GetKey().IsSerial()) mByKey.emplace(object->GetKey().GetValue(), object.get());
}

LayoutObject* LayoutObjectStore::FindObjectByName(const unistring& name) const {
    // Unnamed objects have an empty name, so without this test a search for an empty name would
    // return the first of them. Where a name occurs twice, the first object in the list is found.
    if (name.empty()) return nullptr;
    for (const auto& object : mObjects) {
        if (object->GetObjectName() == name) return object.get();
    }
    return nullptr;
}

// Takes ownership and gives the object a new key, whatever key it had before. The reference
// returned stays good when the list grows, since the list holds pointers; it ends when the object
// is removed.
LayoutObject& LayoutObjectStore::Add(std::unique_ptr<LayoutObject> object) {
    object->mKey = KTSerialKey<9>(++mLastSerial);
    mByKey[mLastSerial] = object.get();
    mObjects.push_back(std::move(object));
    mStamp = NextStamp();
    return *mObjects.back();
}

// Removes this one object and leaves its children in place. They must be removed or given another
// parent as well, because Save refuses a layout in which a parent key finds nothing.
bool LayoutObjectStore::Remove(const KTAbstractKey& key) {
    auto found = std::find_if(mObjects.begin(), mObjects.end(),
                              [&key](const auto& object) { return object->GetKey() == key; });
    if (found == mObjects.end()) return false;
    // The index entry goes while the object still exists, as its key is read from the object, and
    // so that the index is not left with a pointer to a deleted one.
    if ((*found)->GetKey().IsSerial()) mByKey.erase((*found)->GetKey().GetValue());
    mObjects.erase(found);
    mStamp = NextStamp();
    return true;
}

// Moves the object to just before or just after the target in the list, which is the order that
// Save writes and Load restores. Fails when either key is missing or both are the same.
bool LayoutObjectStore::Reorder(const KTAbstractKey& object, const KTAbstractKey& target, bool before) {
    const auto at = [this](const KTAbstractKey& key) {
        return std::find_if(mObjects.begin(), mObjects.end(), [&key](const auto& o) { return o->GetKey() == key; });
    };
    auto moving = at(object);
    if (moving == mObjects.end() || at(target) == mObjects.end() || object == target) return false;
    std::unique_ptr<LayoutObject> taken = std::move(*moving);
    mObjects.erase(moving);
    // The target is looked up again because erasing has shifted the list and made earlier
    // iterators invalid. In A B C D, moving A before C gives B C D after the erase, and A is then
    // put in front of C: B A C D.
    auto place = at(target);
    if (!before) ++place;
    mObjects.insert(place, std::move(taken));
    return true;
}

void LayoutObjectStore::RemoveAll() {
    // Keys are never handed out twice, so the serial stays.
    mObjects.clear();
    mByKey.clear();
    mStamp = NextStamp();
}

// The last serials change places together with the objects, so each store goes on numbering above
// the keys it now holds.
void LayoutObjectStore::Swap(LayoutObjectStore& other) noexcept {
    mObjects.swap(other.mObjects);
    mByKey.swap(other.mByKey);
    std::swap(mLastSerial, other.mLastSerial);
    std::swap(mActivePopoverKey, other.mActivePopoverKey);
    // Both stores get fresh stamps and do not swap their old ones, since the content of each has
    // changed.
    mStamp = NextStamp();
    other.mStamp = NextStamp();
}

DBError LayoutObjectStore::Load(KTPosition& position) {
    DBError error = LoadObjects(position);
    // A layout that cannot be read whole has no objects at all.
    if (error.IsError()) mObjects.clear();
    // The index is rebuilt after a failure too: the objects are gone by then, and the old entries
    // would point at nothing.
    IndexObjects();
    return error;
}

// The layout's items entry holds the last serial and one entry for each object, and its list entry
// holds numbered records that carry only keys. The list gives the order, so the objects are read
// by following it.
DBError LayoutObjectStore::LoadObjects(KTPosition& position) {
    mObjects.clear();
    mLastSerial = 0;
    KTPosition items;
    if (!items.SetAnchor(position, KItems).IsError()) {
        uint32_t last = 0;
        items.GetSwapped(KSerNum, last);
        mLastSerial = last;
    }
    KTPosition order;
    // A layout without a list has no objects, which is not an error.
    if (order.SetAnchor(position, KList).IsError()) return DBError();
    KTInt32Key number;
    // Starting from a cleared number makes the first GetNext give the first entry; each following
    // call goes on from the number it left there.
    number.Clear();
    NullBlobProxy none;
    while (order.GetNext(number, none)) {
        NodeRecordReader entry;
        KTSerialKey<9> key;
        if (!entry.ReadFrom(order, number) || !entry.GetKey(key)) return DBError(DBError::kFileDamaged);
        KTPosition objectPosition;
        // This record is opened only to learn the type, which is needed before an object can be
        // made. The object then opens the same record again and reads it from the start, version
        // and type included.
        NodeRecordReader record;
        int16_t type = 0;
        uint8_t version = 0;
        if (objectPosition.SetAnchor(position, ItemEntry(key)).IsError() ||
            !record.ReadFrom(objectPosition, KType))
            return DBError(DBError::kFileDamaged);
        record.Stream().Get(version);
        record.Stream().Get(type);
        std::unique_ptr<LayoutObject> object = LayoutObjectFactory::Create(type);
        if (!object) return DBError(DBError::kFileDamaged);
        DBError error = object->Read(objectPosition);
        if (error.IsError()) return error;
        object->mKey = key;
        // A damaged serial must never make Add hand out a key that is taken.
        mLastSerial = std::max(mLastSerial, key.GetValue());
        mObjects.push_back(std::move(object));
    }
    return CheckKeysAndParents();
}

// Demands that each object has a key of its own and that its chain of parents ends at kNoObjectKey
// through objects of this layout within kMaxNestingDepth steps.
DBError LayoutObjectStore::CheckKeysAndParents() const {
    // A map of its own is needed because LoadObjects calls this before Load has rebuilt the
    // store's index. A second object with the same key shows up as an emplace that inserts
    // nothing.
    std::unordered_map<uint64_t, const LayoutObject*> byKey;
    for (const auto& object : mObjects)
        if (object->GetKey() == LayoutObject::kNoObjectKey ||
            !byKey.emplace(object->GetKey().GetValue(), object.get()).second)
            return DBError(DBError::kFileDamaged);
    for (const auto& object : mObjects) {
        size_t depth = 0;
        for (KTSerialKey<9> up = object->GetParentKey(); up != LayoutObject::kNoObjectKey;) {
            const auto parent = byKey.find(up.GetValue());
            // A loop of parents goes deeper for ever, so the depth catches it too.
            if (parent == byKey.end() || ++depth > kMaxNestingDepth) return DBError(DBError::kFileDamaged);
            up = parent->second->GetParentKey();
        }
    }
    return DBError();
}

DBError LayoutObjectStore::Save(KTPosition& position) const {
    // What Load would refuse is never written.
    if (CheckKeysAndParents().IsError()) return DBError(DBError::kInvalidRequest);
    // Both trees are deleted first so that objects removed since the last save do not stay behind.
    // From here until the end an error leaves the layout partly written, so the caller must not
    // keep the result of a failed Save.
    position.Delete(KItems);
    position.Delete(KList);
    KTPosition items;
    KTPosition order;
    DBError error = items.PutAnchor(position, KItems);
    // The last serial is stored even when its object is gone, so that after loading Add does not
    // give a removed object's key to a new one.
    if (!error.IsError()) error = items.PutSwapped(KSerNum, static_cast<uint32_t>(mLastSerial));
    if (!error.IsError()) error = order.PutAnchor(position, KList);
    for (size_t i = 0; i < mObjects.size() && !error.IsError(); ++i) {
        const LayoutObject& object = *mObjects[i];
        KTPosition objectPosition;
        error = objectPosition.PutAnchor(items, object.GetKey());
        if (!error.IsError()) error = object.Write(objectPosition);
        if (error.IsError()) break;
        NodeRecordWriter entry;
        entry.PutKey(object.GetKey());
        // The list entries are numbered from 1 in list order and hold nothing but the object's
        // key, so a new order changes only these and not the objects' records.
        error = entry.PutAt(order, KTInt32Key(static_cast<uint32_t>(i + 1)));
    }
    return error;
}

} // namespace Quarn

namespace Quarn {

namespace {

// Reads a key stored as a length byte and that many bytes. A length above 9 would not fit the
// buffer and is refused before anything is copied; `key` changes only on success.
bool ReadKindKey(SwapIStream& in, KTKey<9>& key) {
    unsigned char length = 0;
    in.Get(length);
    if (in->fail() || length > 9) return false;
    uint8_t content[9]{};
    for (unsigned char i = 0; i < length; ++i) in.Get(content[i]);
    if (in->fail()) return false;
    key.SetContent(content, length);
    return true;
}

} // namespace

namespace {

// The least bytes one stored sort level takes: five empty keys, the
// repetitions, the direction, the options, the empty locale and the flags.
constexpr size_t kMinSortLevelBytes = 5 + 2 + 2 + 1 + 4 + 4 + 4;

// Writes the levels in order of precedence, each with the same fixed sequence of parts that
// ReadSortSpec expects. The locale is turned from UTF-8 into the text form of the stream and back
// again on reading.
void WriteSortSpec(SwapOStream& out, const DBSortSpec& sortSpec) {
    out.Put(sortSpec.GetFlags());
    const auto& levels = sortSpec.GetEntryVector();
    out.Put(static_cast<uint16_t>(levels.size()));
    for (const DBSortSpec::Entry& level : levels) {
        out.Put(level.field.GetTableAliasKey().GetBytes());
        out.Put(level.field.GetFieldKey().GetBytes());
        out.Put(level.field.GetRepetition());
        out.Put(static_cast<uint8_t>(level.ascending ? 1 : 0));
        out.Put(level.valueListKey.GetBytes());
        out.Put(level.options);
        out.Put(level.summaryField.GetTableAliasKey().GetBytes());
        out.Put(level.summaryField.GetFieldKey().GetBytes());
        out.Put(level.summaryField.GetRepetition());
        out.Put(unistring::FromUTF8(level.locale));
        out.Put(level.applicationFlags);
    }
}

bool ReadSortSpec(SwapIStream& in, DBSortSpec& sortSpec) {
    uint32_t flags = 0;
    uint16_t count = 0;
    in.Get(flags);
    in.GetCount(count, kMinSortLevelBytes);
    // The levels are gathered in a separate spec that replaces the caller's only at the end, so a
    // portal keeps its old sort order when the data turns out to be damaged.
    DBSortSpec read;
    read.SetFlags(flags);
    for (uint16_t i = 0; i < count && !in->fail(); ++i) {
        KTKey<9> alias, field, list, summaryAlias, summaryField;
        uint16_t repetition = 1, summaryRepetition = 1;
        uint8_t ascending = 1;
        DBSortSpec::Entry level;
        unistring locale;
        if (!ReadKindKey(in, alias) || !ReadKindKey(in, field)) return false;
        in.Get(repetition);
        in.Get(ascending);
        if (!ReadKindKey(in, list)) return false;
        in.Get(level.options);
        if (!ReadKindKey(in, summaryAlias) || !ReadKindKey(in, summaryField)) return false;
        in.Get(summaryRepetition);
        in.Get(locale);
        in.Get(level.applicationFlags);
        if (ascending > 1) return false;
        level.field = DBFieldSpec(alias, field, repetition);
        level.ascending = ascending == 1;
        level.valueListKey = list;
        level.summaryField = DBFieldSpec(summaryAlias, summaryField, summaryRepetition);
        level.locale = locale.ToUTF8();
        read.AddEntry(level);
    }
    if (in->fail()) return false;
    sortSpec = std::move(read);
    return true;
}

} // namespace

// The parts stand in the order in which versions brought them: occurrence and rows, then the
// flags, then sort order and filter. This data lies in the middle of the object's record, so the
// reader must consume exactly these bytes or everything after them is read out of step.
void PortalLayoutObject::WriteKindData(SwapOStream& out) const {
    out.Put(mTableAliasKey.GetBytes());
    out.Put(mFirstRow);
    out.Put(mRowCount);
    out.Put(mPortalFlags);
    out.Put(mSecondFlags);
    out.Put(mFlagByte);
    WriteSortSpec(out, mSortSpec);
    out.Put(mFilterContextKey.GetBytes());
    out.Put(mFilterText);
    out.Put(mFilterLocale);
}

bool PortalLayoutObject::ReadKindData(SwapIStream& in, uint8_t version) {
    // Portals kept nothing of their own before version 8.
    if (version < 8) return true;
    if (!ReadKindKey(in, mTableAliasKey)) return false;
    in.Get(mFirstRow);
    in.Get(mRowCount);
    // Versions 8 and 9 hold only the occurrence and the rows; the flags then keep the values the
    // object was made with.
    if (version >= 10) {
        in.Get(mPortalFlags);
        in.Get(mSecondFlags);
        in.Get(mFlagByte);
    }
    if (version >= kPortalOrderVersion) {
        if (!ReadSortSpec(in, mSortSpec) || !ReadKindKey(in, mFilterContextKey)) return false;
        in.Get(mFilterText);
        Locale::Type locale = Locale::kDefault;
        in.Get(locale);
        mFilterLocale = locale;
    }
    return !in->fail();
}

// Gives the frame of `rows` rows starting at `row`, counted from 1, with smaller numbers taken as
// 1. In a portal at y 100 with rows 20 high, row 3 with 2 rows gives y 140 and height 40. The
// result is not cut off at the portal's bottom edge.
CoordRect PortalLayoutObject::CalcPortalFrame(int64_t row, int64_t rows) const {
    const Coord height = GetRowHeight();
    CoordRect frame = GetBounds();
    frame.y = frame.y + height * double((row < 1 ? 1 : row) - 1);
    frame.height = height * double(rows < 1 ? 1 : rows);
    return frame;
}

// Uses the object's own style when none is passed. A bottom border whose style is none or hidden
// takes no height even if a width is set, and a missing or negative width counts as 0.
Coord PortalLayoutObject::CalcRowBorderHeight(const OVStyle* style) const {
    const OVStyle& rowStyle = style ? *style : GetOwnStyle();
    if (const OVStyle::Value* border = rowStyle.Find(OVStyle::kPortalRow, OVStyle::kNormal, OVStyle::kBorderBottomStyle)) {
        if (const int32_t* kind = std::get_if<int32_t>(border);
            kind && (*kind == OVStyle::kBorderNone || *kind == OVStyle::kBorderHidden))
            return 0;
    }
    const OVStyle::Value* width = rowStyle.Find(OVStyle::kPortalRow, OVStyle::kNormal, OVStyle::kBorderBottomWidth);
    if (!width) return 0;
    if (const auto* length = std::get_if<OVStyle::Length>(width)) return length->value > 0 ? length->value : 0;
    if (const auto* number = std::get_if<double>(width)) return *number > 0 ? *number : 0;
    return 0;
}

void PortalLayoutObject::ApplyRowCount(int16_t count) {
    if (count < 1) count = 1;
    // The height of a row is taken before the bounds and the count change, so it is the present
    // height that is kept: rows 20 high with a count of 5 make the portal 100 high.
    const Coord height = GetRowHeight();
    CoordRect bounds = GetBounds();
    bounds.height = height * double(count);
    SetBounds(bounds);
    mRowCount = count;
}

// The counterpart of ApplyRowCount: here the number of rows stays and the bounds grow or shrink
// with the row height. A negative height is taken as 0.
void PortalLayoutObject::ApplyRowHeight(Coord height) {
    if (height < 0) height = 0;
    CoordRect bounds = GetBounds();
    bounds.height = height * double(GetRowCount());
    SetBounds(bounds);
}

namespace {

// The portal flags its set-up ticks to sort and to filter the rows; without
// them the sort order and the formula are kept but not used.
constexpr uint32_t kSortRowsFlag = 0x8, kFilterRowsFlag = 0x80;

} // namespace

// The rows are listed in the portal's sort order and through its filter
// where its flags ask for them, so that every user of the rows (drawing,
// counting, scrolling, entering a row) gets the same records in one order.
DBError PortalLayoutObject::SetupRelatedSet(DBFileUser& fileUser, const DBCursor& recordCursor,
                                            std::unique_ptr<DBRelatedSet>& set) const {
    // A portal with no occurrence has no related records to list. The set is released as well, so
    // that the caller does not go on with one from an earlier call.
    if (mTableAliasKey.IsEmpty()) {
        set.reset();
        return DBError(DBError::kInvalidRequest);
    }
    DBRelatedSet::Listing listing;
    if (HasPortalFlag(kSortRowsFlag)) listing.sortSpec = mSortSpec;
    if (HasPortalFlag(kFilterRowsFlag)) {
        listing.filterText = mFilterText;
        listing.filterContextKey = mFilterContextKey;
    }
    return DBRelatedSet::Setup(fileUser, recordCursor, mTableAliasKey, set, listing);
}

// Scroll positions are kept for each record separately, by the value of its key, and are not part
// of what WriteKindData stores. When there is none for the record, `settings` is left untouched.
bool PortalLayoutObject::GetScrollSettings(const KTAbstractKey& recordKey, ScrollSettings& settings) const {
    const auto found = mScrollSettings.find(KTSerialKey<9>(recordKey).GetValue());
    if (found == mScrollSettings.end()) return false;
    settings = found->second;
    return true;
}

void PortalLayoutObject::SetScrollSettings(Coord position, int64_t firstVisibleRow, Coord offset,
                                           const KTAbstractKey& recordKey) {
    mScrollSettings[KTSerialKey<9>(recordKey).GetValue()] = ScrollSettings{position, firstVisibleRow, offset};
}

void PortalLayoutObject::ResetScrollSettings(const KTAbstractKey& recordKey) {
    mScrollSettings.erase(KTSerialKey<9>(recordKey).GetValue());
}

bool PortalLayoutObject::HasScrollSettingsForRow(const KTAbstractKey& recordKey) const {
    return mScrollSettings.count(KTSerialKey<9>(recordKey).GetValue()) != 0;
}

// Turns a scroll distance into the first visible row, counted from 1, and how far that row is
// shifted up, as zero or a negative offset.
void PortalLayoutObject::RememberScrollPosition(Coord y, Coord rowHeight, const KTAbstractKey& recordKey) {
    // A position at the very top is the starting state, so it is forgotten and not stored. A row
    // height of 0 would make the division below meaningless.
    if (y < 1.0 || rowHeight <= 0) {
        ResetScrollSettings(recordKey);
        return;
    }
    int64_t row = static_cast<int64_t>(std::trunc(double(y) / double(rowHeight)));
    // With y 50 and rows 20 high, 50 / 20 gives 2 whole rows and an offset of 40 - 50 = -10, so
    // row 3 is the first visible one, shifted up by 10. The offset can come out positive only when
    // rounding carried the quotient up to the next whole number; the row is then already the right
    // one and only the offset needs a row taken off.
    double offset = double(row) * rowHeight - y;
    if (offset > 0)
        offset -= rowHeight;
    else
        ++row;
    SetScrollSettings(y, row, offset, recordKey);
}

void ButtonLayoutObject::WriteKindData(SwapOStream& out) const {
    out.Put(mIconLibraryKey.GetBytes());
    out.Put(mIconPosition);
    out.Put(mGlyphSize);
    // One byte: the segment bit, then the calculated label's (files written
    // before the label could be a calculation hold 0 or 1).
    out.Put(static_cast<uint8_t>((mSegment ? 1 : 0) | (mCalculatedLabel ? 2 : 0)));
    out.Put(mIconName);
}

bool ButtonLayoutObject::ReadKindData(SwapIStream& in, uint8_t version) {
    if (version < 9) return true;
    if (!ReadKindKey(in, mIconLibraryKey)) return false;
    if (version >= 10) {
        uint8_t position = 0, segment = 0;
        uint16_t glyph = 16;
        in.Get(position);
        in.Get(glyph);
        in.Get(segment);
        in.Get(mIconName);
        // The icon placement, size, bits and name are taken over together once all have been read.
        // A version 9 button stops before them, having only the library key.
        if (in->fail()) return false;
        SetIconPosition(position);
        SetGlyphSize(glyph);
        // The two bits are independent: 3 means a segment whose label is a calculation.
        mSegment = (segment & 1) != 0;
        mCalculatedLabel = (segment & 2) != 0;
    }
    return true;
}

// Refuses a picture above kMaxPictureBytes and keeps the old one. ReadKindData applies the same
// limit, so a picture accepted here can also be read back.
bool GraphicLayoutObject::SetPicture(QuadChar type, std::vector<uint8_t> bytes, const unistring& name) {
    if (bytes.size() > kMaxPictureBytes) return false;
    mPictureType = type;
    mPicture = std::move(bytes);
    mPictureName = name;
    return true;
}

void GraphicLayoutObject::WriteKindData(SwapOStream& out) const {
    out.Put(mPictureType);
    out.Put(mPictureName);
    out.Put(uint32_t(mPicture.size()));
    out->write(reinterpret_cast<const char*>(mPicture.data()), std::streamsize(mPicture.size()));
}

bool GraphicLayoutObject::ReadKindData(SwapIStream& in, uint8_t version) {
    // Graphics kept their pictures from version 12.
    if (version < 12) return true;
    QuadChar type;
    unistring name;
    uint32_t size = 0;
    in.Get(type);
    in.Get(name);
    in.Get(size);
    // The size is checked before the buffer is made, so a damaged size cannot ask for a huge one.
    if (in->fail() || size > kMaxPictureBytes) return false;
    std::vector<uint8_t> bytes(size);
    in->read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    if (in->fail()) return false;
    mPictureType = type;
    mPicture = std::move(bytes);
    mPictureName = name;
    return true;
}

namespace {

void WriteStep(SwapOStream& out, const ScriptStep& step) {
    out.Put(step.GetStepID());
    out.Put(step.GetStepValue());
    out.Put(step.GetFlags());
    out.Put(step.GetKey().GetBytes());
}

// A step's key may have up to 13 bytes, more than ReadKindKey takes, so its length and content are
// read here. `out` is replaced only when the whole step could be read.
bool ReadStep(SwapIStream& in, ScriptStep& out) {
    int16_t id = 0;
    uint16_t value = 0;
    uint32_t flags = 0;
    in.Get(id);
    in.Get(value);
    in.Get(flags);
    unsigned char length = 0;
    in.Get(length);
    if (in->fail() || length > 13) return false;
    uint8_t content[13]{};
    for (unsigned char i = 0; i < length; ++i) in.Get(content[i]);
    if (in->fail()) return false;
    ScriptStep step(id);
    step.SetStepValue(value);
    step.SetFlags(flags);
    KTKey<13> key;
    key.SetContent(content, length);
    step.SetKey(key);
    // The step was just filled from the file and holds no change to be saved, so its mark is
    // cleared before it is handed out.
    step.SetDirty(false);
    out = step;
    return true;
}

} // namespace

void ExternalLayoutObject::WriteKindData(SwapOStream& out) const {
    out.Put(mExternalType);
    out.Put(mExternalFlags);
    out.Put(mChart.kind);
    out.Put(mChart.title);
    // A web viewer has no use for a chart's category, so its address is stored in that place.
    // ReadKindData sorts the two out again by the type, which is stored ahead of them.
    out.Put(IsWebViewer() ? mWebAddressCalc : mChart.categoryCalc);
    out.Put(mChart.valueCalc);
}

bool ExternalLayoutObject::ReadKindData(SwapIStream& in, uint8_t version) {
    if (version < 14) return true;
    QuadChar type;
    uint32_t flags = 0;
    in.Get(type);
    in.Get(flags);
    // Records of versions 14 to 16 stop after the flags, and the object then gets this chart with
    // its defaults.
    Chart chart;
    if (version >= kChartDataVersion) {
        in.Get(chart.kind);
        in.Get(chart.title);
        in.Get(chart.categoryCalc);
        in.Get(chart.valueCalc);
    }
    if (in->fail()) return false;
    mExternalType = type;
    mExternalFlags = flags;
    if (type == kWebViewerType) {
        mWebAddressCalc = chart.categoryCalc;
        // The text was the web viewer's address; it is cleared so that it does not also appear as
        // a chart's category.
        chart.categoryCalc.clear();
    }
    mChart = chart;
    return true;
}

// The base class writes first and the step follows, and ReadKindData takes them in the same order.
// Anything new in ButtonLayoutObject's data therefore shifts the step in this class's records.
void ScriptStepButtonLayoutObject::WriteKindData(SwapOStream& out) const {
    ButtonLayoutObject::WriteKindData(out);
    WriteStep(out, mStep);
}

bool ScriptStepButtonLayoutObject::ReadKindData(SwapIStream& in, uint8_t version) {
    if (!ButtonLayoutObject::ReadKindData(in, version)) return false;
    return version < 10 || ReadStep(in, mStep);
}

void GroupLayoutObject::WriteKindData(SwapOStream& out) const {
    WriteStep(out, mStep);
}

// The step came to groups a version later than to buttons, so the tests differ. An older group
// keeps the step it was made with.
bool GroupLayoutObject::ReadKindData(SwapIStream& in, uint8_t version) {
    return version < 11 || ReadStep(in, mStep);
}

// Gives the step to perform on a click, or null when the object is no button of this sort. A group
// holds a step in any case, so it counts only when the group is set up as a button. The pointer
// belongs to the object.
const ScriptStep* GetButtonScriptStep(const LayoutObject& object) {
    if (const auto* button = dynamic_cast<const ScriptStepButtonLayoutObject*>(&object)) return &button->GetScriptStep();
    const auto* group = dynamic_cast<const GroupLayoutObject*>(&object);
    return group && group->IsButton() ? &group->GetScriptStep() : nullptr;
}

// The y axis runs downwards, so a positive slope goes from the lower left to the upper right
// corner. In a frame 100 by 50 at the origin that is from (0, 50) to (100, 0); otherwise the line
// runs from (0, 0) to (100, 50).
void ShapeLayoutObject::GetLineStrokePoints(const CoordRect& frame, CoordPoint& from, CoordPoint& to) const {
    if (IsLineSlopePositive(GetFlags())) {
        from = CoordPoint{frame.x, frame.Bottom()};
        to = CoordPoint{frame.Right(), frame.y};
    } else {
        from = CoordPoint{frame.x, frame.y};
        to = CoordPoint{frame.Right(), frame.Bottom()};
    }
}

} // namespace Quarn

namespace Quarn {

// An object's own style keeps whole numbers, numbers, lengths, colours,
// corner radii, shadows and pictures of the layout's theme; what else a style
// can hold is its theme's.
namespace {

// These numbers are stored in front of each value and tell ReadOwnStyle how many bytes follow and
// in what form. New kinds go at the end, and the existing numbers must not change.
enum OwnValueKind : uint8_t {
    kOwnInt = 1,
    kOwnDouble,
    kOwnLength,
    kOwnColor,
    kOwnRadius,
    kOwnShadows,
    kOwnPictures,
    // A fill of the object's own that holds a gradient: each layer's kind,
    // then a gradient's kind, angle, two points and stops, or a picture's key.
    kOwnImages,
};
// The least a layer of kOwnImages takes: its kind and a picture's key.
constexpr size_t kMinOwnImageBytes = 4 + 8;
// A gradient stop: its colour and offset.
constexpr size_t kOwnStopBytes = 4 * 4 + 8;
constexpr size_t kMinOwnValueBytes = 3 * 4 + 1 + 4;
// A shadow: its kind, inset flag, colour and four lengths.
constexpr size_t kOwnShadowBytes = 4 + 1 + 4 * 4 + 4 * (8 + 4 + 4);

void WriteOwnLength(SwapOStream& out, const OVStyle::Length& length) {
    out.Put(length.value);
    out.Put(length.unit);
    out.Put(length.autoValue);
}

void WriteOwnColor(SwapOStream& out, const OVStyle::Color& color) {
    for (float channel : {color.red, color.green, color.blue, color.alpha})
        out.Put(channel);
}

/// Pictures of the layout's theme, named by their keys: an old patterned
/// fill is kept so. Gradients are the theme's.
bool IsLayoutPictureList(const OVStyle::Value& value) {
    const auto* images = std::get_if<std::vector<OVStyle::Image>>(&value);
    return images && !images->empty() &&
           std::all_of(images->begin(), images->end(),
                       [](const OVStyle::Image& image) { return image.type == OVStyle::kLibraryPicture; });
}

/// Layers that hold a gradient, the object's own (the Inspector's fill, the
/// gradient knobs), beside pictures of the theme.
bool IsOwnImageList(const OVStyle::Value& value) {
    // True only when at least one layer is a gradient, since a list of pictures alone is ruled out
    // here and stored in its shorter form. One layer of any other kind makes the whole list the
    // theme's.
    const auto* images = std::get_if<std::vector<OVStyle::Image>>(&value);
    return images && !images->empty() && !IsLayoutPictureList(value) &&
           std::all_of(images->begin(), images->end(), [](const OVStyle::Image& image) {
               return image.type == OVStyle::kLibraryPicture || image.type == OVStyle::kGradientImage;
           });
}

// Decides what WriteOwnStyle counts and writes. A value let through here without a branch there
// would be counted and given its three numbers but no content, and the reader would lose its
// place.
bool IsKeptOwnValue(const OVStyle::Value& value) {
    return IsLayoutPictureList(value) || IsOwnImageList(value) || std::holds_alternative<int32_t>(value) || std::holds_alternative<double>(value) ||
           std::holds_alternative<OVStyle::Length>(value) || std::holds_alternative<OVStyle::Color>(value) ||
           std::holds_alternative<OVStyle::Radius>(value) || std::holds_alternative<std::vector<OVStyle::Shadow>>(value);
}

} // namespace

void WriteOwnStyle(SwapOStream& out, const OVStyle& style) {
    // The values to keep are picked out first because their count is stored ahead of them. The
    // tuples point into the style, which does not change during the call.
    std::vector<std::tuple<int32_t, int32_t, int32_t, const OVStyle::Value*>> values;
    style.ForEachValue([&](OVStyle::Component component, OVStyle::State state, OVStyle::Property property,
                           const OVStyle::Value& value) {
        if (IsKeptOwnValue(value)) values.emplace_back(component, state.value, property, &value);
    });
    out.Put(static_cast<uint16_t>(values.size()));
    for (const auto& [component, state, property, value] : values) {
        out.Put(component);
        out.Put(state);
        out.Put(property);
        if (const auto* number = std::get_if<int32_t>(value)) {
            out.Put(uint8_t(kOwnInt));
            out.Put(*number);
        } else if (const auto* real = std::get_if<double>(value)) {
            out.Put(uint8_t(kOwnDouble));
            out.Put(*real);
        } else if (const auto* length = std::get_if<OVStyle::Length>(value)) {
            out.Put(uint8_t(kOwnLength));
            WriteOwnLength(out, *length);
        } else if (const auto* color = std::get_if<OVStyle::Color>(value)) {
            out.Put(uint8_t(kOwnColor));
            WriteOwnColor(out, *color);
        } else if (const auto* radius = std::get_if<OVStyle::Radius>(value)) {
            out.Put(uint8_t(kOwnRadius));
            WriteOwnLength(out, radius->horizontal);
            WriteOwnLength(out, radius->vertical);
        } else if (const auto* shadows = std::get_if<std::vector<OVStyle::Shadow>>(value)) {
            out.Put(uint8_t(kOwnShadows));
            out.Put(static_cast<uint16_t>(shadows->size()));
            for (const OVStyle::Shadow& shadow : *shadows) {
                out.Put(shadow.type);
                out.Put(uint8_t(shadow.inset ? 1 : 0));
                WriteOwnColor(out, shadow.color);
                for (const OVStyle::Length* l : {&shadow.offsetX, &shadow.offsetY, &shadow.blur, &shadow.spread})
                    WriteOwnLength(out, *l);
            }
        } else if (IsOwnImageList(*value)) {
            const auto& images = std::get<std::vector<OVStyle::Image>>(*value);
            out.Put(uint8_t(kOwnImages));
            out.Put(static_cast<uint16_t>(images.size()));
            for (const OVStyle::Image& image : images) {
                out.Put(image.type);
                // In a list of this kind whatever is not a gradient is a picture of the theme, and
                // its key is all that is needed.
                if (image.type != OVStyle::kGradientImage) {
                    out.Put(image.pictureKey);
                    continue;
                }
                const OVStyle::Gradient& gradient = image.gradient;
                out.Put(gradient.type);
                out.Put(gradient.angle);
                for (const OVStyle::Length* l : {&gradient.startX, &gradient.startY, &gradient.endX, &gradient.endY})
                    WriteOwnLength(out, *l);
                out.Put(static_cast<uint16_t>(gradient.stops.size()));
                for (const OVStyle::GradientStop& stop : gradient.stops) {
                    WriteOwnColor(out, stop.color);
                    out.Put(stop.offset);
                }
            }
        } else if (const auto* images = std::get_if<std::vector<OVStyle::Image>>(value)) {
            // Only lists made up wholly of the theme's pictures get as far as this branch, because
            // those with a gradient were taken by the one before. The type is therefore left out,
            // and the reader sets it back to kLibraryPicture.
            out.Put(uint8_t(kOwnPictures));
            out.Put(static_cast<uint16_t>(images->size()));
            for (const OVStyle::Image& image : *images) out.Put(image.pictureKey);
        }
    }
}

// Values are set in `style` as they are read, so it may be partly filled when the result is false.
// ReadRecord hands in a local and takes it over only when everything succeeded.
bool ReadOwnStyle(SwapIStream& in, OVStyle& style) {
    uint16_t count = 0;
    in.GetCount(count, kMinOwnValueBytes);
    for (uint16_t i = 0; i < count && in->good(); ++i) {
        int32_t component = 0, state = 0, property = 0;
        uint8_t kind = 0;
        in.Get(component);
        in.Get(state);
        in.Get(property);
        in.Get(kind);
        OVStyle::Value value;
        switch (kind) {
        case kOwnInt: {
            int32_t number = 0;
            in.Get(number);
            value = number;
            break;
        }
        case kOwnDouble: {
            double real = 0;
            in.GetInRange(real, -Coord::kMaximum, Coord::kMaximum);
            value = real;
            break;
        }
        case kOwnLength: {
            OVStyle::Length length;
            ReadStoredLength(in, length);
            value = length;
            break;
        }
        case kOwnColor: {
            OVStyle::Color color;
            ReadStoredColor(in, color);
            value = color;
            break;
        }
        case kOwnRadius: {
            OVStyle::Radius radius;
            ReadStoredLength(in, radius.horizontal);
            ReadStoredLength(in, radius.vertical);
            value = radius;
            break;
        }
        case kOwnShadows: {
            uint16_t shadowCount = 0;
            in.GetCount(shadowCount, kOwnShadowBytes);
            std::vector<OVStyle::Shadow> shadows(shadowCount);
            for (OVStyle::Shadow& shadow : shadows) {
                uint8_t inset = 0;
                in.Get(shadow.type);
                in.Get(inset);
                shadow.inset = inset != 0;
                ReadStoredColor(in, shadow.color);
                for (OVStyle::Length* l : {&shadow.offsetX, &shadow.offsetY, &shadow.blur, &shadow.spread})
                    ReadStoredLength(in, *l);
            }
            value = std::move(shadows);
            break;
        }
        case kOwnPictures: {
            uint16_t pictureCount = 0;
            in.GetCount(pictureCount, sizeof(uint64_t));
            std::vector<OVStyle::Image> images(pictureCount);
            for (OVStyle::Image& image : images) {
                // The stored form holds only keys, so the type has to be supplied; without it
                // WriteOwnStyle would not recognise the list as pictures of the theme.
                image.type = OVStyle::kLibraryPicture;
                in.Get(image.pictureKey);
            }
            value = std::move(images);
            break;
        }
        case kOwnImages: {
            uint16_t imageCount = 0;
            in.GetCount(imageCount, kMinOwnImageBytes);
            std::vector<OVStyle::Image> images(imageCount);
            for (OVStyle::Image& image : images) {
                in.Get(image.type);
                if (image.type == OVStyle::kLibraryPicture) {
                    in.Get(image.pictureKey);
                    continue;
                }
                // The content that follows depends on the type, so with an unknown one there is no
                // telling where the next layer starts.
                if (image.type != OVStyle::kGradientImage) return false;
                OVStyle::Gradient& gradient = image.gradient;
                in.Get(gradient.type);
                if (gradient.type != OVStyle::kLinearGradient && gradient.type != OVStyle::kRadialGradient)
                    return false;
                in.GetInRange(gradient.angle, -360.0, 720.0);
                for (OVStyle::Length* l : {&gradient.startX, &gradient.startY, &gradient.endX, &gradient.endY})
                    ReadStoredLength(in, *l);
                uint16_t stopCount = 0;
                in.GetCount(stopCount, kOwnStopBytes);
                // Each stop takes 24 bytes, four float channels and a double offset, and the count
                // was held against that before the list is sized.
                gradient.stops.resize(stopCount);
                for (OVStyle::GradientStop& stop : gradient.stops) {
                    ReadStoredColor(in, stop.color);
                    in.GetInRange(stop.offset, 0.0, 1.0);
                }
            }
            value = std::move(images);
            break;
        }
        default:
            // The length of a value of unknown kind cannot be known either, so the values after
            // it, and the rest of the object's record, could not be found.
            return false;
        }
        style.Set(OVStyle::Component(component), OVStyle::State{state}, OVStyle::Property(property),
                  std::move(value));
    }
    return in->good();
}

} // namespace Quarn
