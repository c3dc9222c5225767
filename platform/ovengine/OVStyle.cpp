/*
 * Describes which parts and states of a layout object can be styled, and stores and looks up style
 * values by component, state and property. A static table gives an object type its parts and their
 * state masks; the display functions turn these into lists of id and text, and
 * MapToComponentAndState turns a chosen pair back into the component and state that Set, Remove
 * and Find take as keys. Transition keeps state bits and reduces them to one current state by
 * kStatePriority, the order Find also follows when it falls back through combined states.
 * ObjectStyle puts an object's own values before its theme's. The gradient builders and the
 * stored-value readers work on their own.
 */
#include "ovengine/OVStyle.h"
#include "ovengine/StyleStateSet.h"

#include "basekit/Coord.h"
#include "basekit/SwapStream.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <numbers>

namespace Quarn {

namespace {

// The states the style shows first, before those below them.
// Drop target (6, set by the fields that take drops) over pressed over hover
// over focus over placeholder.
constexpr OVStyleState kStatePriority[] = {{6}, {2}, {1}, {3}, {4}};

using SubObjects = OVStyle::SubObjectTypes;

constexpr uint32_t kBasicStates = SubObjects::kNormalFlag | SubObjects::kHoverFlag | SubObjects::kPressedFlag;
constexpr uint32_t kControlStates = kBasicStates | SubObjects::kFocusFlag;
// Unlike kControlStates this has a placeholder state and no pressed one; the drop-down icon of a
// pop-up menu takes kControlStates instead, so it can look pressed while its field does not.
constexpr uint32_t kEntryStates =
    SubObjects::kNormalFlag | SubObjects::kHoverFlag | SubObjects::kFocusFlag | SubObjects::kPlaceholderFlag;
// What is chosen among its siblings (a tab, a segment, a dot) shows unchecked and checked.
constexpr uint32_t kChoiceStates =
    SubObjects::kUncheckedFlag | SubObjects::kCheckedFlag | SubObjects::kHoverFlag | SubObjects::kPressedFlag;

// The id is what MapToComponentAndState switches on, while the entry's place in its list is what
// GetSubObjectStates takes. The two differ, so neither can stand in for the other.
struct SubObjectEntry {
    int32_t id;
    const char16_t* text;
    uint32_t states;
};

// The order of the entries is part of the meaning: the first is the whole object, which serves as
// the fallback for a bad index and as the sole entry of a classic list.
struct SubObjectKind {
    int32_t objectType;
    std::vector<SubObjectEntry> entries;
};

// Built on the first call and kept for the life of the program, so the references
// SubObjectEntriesOf hands out stay valid. A new object type needs at least one entry here,
// because GetSubObjectStates falls back to index 0 without checking for an empty list.
const std::vector<SubObjectKind>& SubObjectKinds() {
    using O = OVStyle;
    static const std::vector<SubObjectKind> kinds{
        {O::kField, {{SubObjects::kWholeObject, u"Field", kEntryStates}}},
        {O::kFieldPopUpMenu,
         {{SubObjects::kWholeObject, u"Pop-up Menu", kEntryStates},
          {SubObjects::kDropDownIcon, u"Drop-down Icon", kControlStates}}},
        {O::kFieldOptions,
         {{SubObjects::kWholeObject, u"Options", kEntryStates},
          {SubObjects::kButtonIcon, u"Check Icon", SubObjects::kNormalFlag | SubObjects::kCheckedFlag}}},
        {O::kTextBox, {{SubObjects::kWholeObject, u"Text", kBasicStates}}},
        {O::kGraphic, {{SubObjects::kWholeObject, u"Graphic", kBasicStates}}},
        {O::kLine, {{SubObjects::kWholeObject, u"Line", kBasicStates}}},
        {O::kRectangle, {{SubObjects::kWholeObject, u"Rectangle", kBasicStates}}},
        {O::kRoundedRectangle, {{SubObjects::kWholeObject, u"Rounded Rectangle", kBasicStates}}},
        {O::kOval, {{SubObjects::kWholeObject, u"Oval", kBasicStates}}},
        {O::kGroup, {{SubObjects::kWholeObject, u"Group", SubObjects::kNormalFlag}}},
        {O::kPortal,
         {{SubObjects::kWholeObject, u"Portal", kBasicStates},
          {SubObjects::kPortalRows, u"Rows",
           SubObjects::kRowFlag | SubObjects::kAlternateRowFlag | SubObjects::kCheckedFlag | SubObjects::kHoverFlag}}},
        {O::kButton,
         {{SubObjects::kWholeObject, u"Button", kControlStates}, {SubObjects::kButtonIcon, u"Icon", kControlStates}}},
        {O::kTabControl,
         {{SubObjects::kWholeObject, u"Tab Control", SubObjects::kNormalFlag}, {SubObjects::kTab, u"Tabs", kChoiceStates}}},
        {O::kTabPanel,
         {{SubObjects::kWholeObject, u"Tab Panel", SubObjects::kNormalFlag | SubObjects::kCheckedFlag}}},
        {O::kExternal, {{SubObjects::kWholeObject, u"External Object", SubObjects::kNormalFlag}}},
        {O::kPopoverButton,
         {{SubObjects::kWholeObject, u"Popover Button", kControlStates},
          {SubObjects::kButtonIcon, u"Icon", kControlStates}}},
        {O::kPopover,
         {{SubObjects::kWholeObject, u"Popover", SubObjects::kNormalFlag},
          {SubObjects::kPopoverContents, u"Contents", SubObjects::kNormalFlag}}},
        {O::kSlideControl,
         {{SubObjects::kWholeObject, u"Slide Control", SubObjects::kNormalFlag},
          {SubObjects::kSlideDots, u"Dots", kChoiceStates}}},
        {O::kSlidePanel,
         {{SubObjects::kWholeObject, u"Slide Panel", SubObjects::kNormalFlag | SubObjects::kCheckedFlag}}},
        // The segments come third: a selection that adds segments to their bar shows them.
        {O::kButtonBar,
         {{SubObjects::kWholeObject, u"Button Bar", SubObjects::kNormalFlag},
          {SubObjects::kBarOutline, u"Bar Outline", SubObjects::kNormalFlag},
          {SubObjects::kBarSegment, u"Segments", kChoiceStates | SubObjects::kFocusFlag},
          {SubObjects::kBarDividers, u"Dividers", SubObjects::kNormalFlag},
          {SubObjects::kSegmentIcon, u"Segment Icons", kChoiceStates}}},
        {O::kLayoutBackground, {{SubObjects::kWholeObject, u"Layout Background", SubObjects::kNormalFlag}}},
        {O::kTitleHeaderPart, {{SubObjects::kWholeObject, u"Title Header", SubObjects::kNormalFlag}}},
        {O::kHeaderPart, {{SubObjects::kWholeObject, u"Header", SubObjects::kNormalFlag}}},
        {O::kFirstPart + 2, {{SubObjects::kWholeObject, u"Leading Grand Summary", SubObjects::kNormalFlag}}},
        {O::kFirstPart + 3, {{SubObjects::kWholeObject, u"Sub-summary", SubObjects::kNormalFlag}}},
        {O::kBodyPart,
         {{SubObjects::kWholeObject, u"Body", SubObjects::kNormalFlag | SubObjects::kAlternateRowFlag}}},
        {O::kFirstPart + 5, {{SubObjects::kWholeObject, u"Sub-summary", SubObjects::kNormalFlag}}},
        {O::kFirstPart + 6, {{SubObjects::kWholeObject, u"Trailing Grand Summary", SubObjects::kNormalFlag}}},
        {O::kFooterPart, {{SubObjects::kWholeObject, u"Footer", SubObjects::kNormalFlag}}},
        {O::kTitleFooterPart, {{SubObjects::kWholeObject, u"Title Footer", SubObjects::kNormalFlag}}},
        {O::kTopNavPart, {{SubObjects::kWholeObject, u"Top Navigation", SubObjects::kNormalFlag}}},
        {O::kBottomNavPart, {{SubObjects::kWholeObject, u"Bottom Navigation", SubObjects::kNormalFlag}}},
        {O::kAlternateBodyPart, {{SubObjects::kWholeObject, u"Body", SubObjects::kNormalFlag}}},
    };
    return kinds;
}

// A type missing from the table gets one plain "Object" entry with the normal state, so callers
// need no check for an unknown type. The search is linear and the first match wins.
const std::vector<SubObjectEntry>& SubObjectEntriesOf(int32_t objectType) {
    static const std::vector<SubObjectEntry> kOther{{SubObjects::kWholeObject, u"Object", SubObjects::kNormalFlag}};
    for (const SubObjectKind& kind : SubObjectKinds())
        if (kind.objectType == objectType) return kind.entries;
    return kOther;
}

struct StateListEntry {
    uint32_t flag;
    const char16_t* text;
};

// The order here is the order in which states are listed, whatever the order of the bits. Normal
// and unchecked share the text "Normal"; no entry of the table sets both flags, otherwise the list
// would show the word twice.
constexpr StateListEntry kStateList[] = {
    {SubObjects::kNormalFlag, u"Normal"},      {SubObjects::kUncheckedFlag, u"Normal"},
    {SubObjects::kRowFlag, u"Rows"},           {SubObjects::kAlternateRowFlag, u"Alternate Rows"},
    {SubObjects::kCheckedFlag, u"Active"},     {SubObjects::kHoverFlag, u"Hover"},
    {SubObjects::kPressedFlag, u"Pressed"},    {SubObjects::kFocusFlag, u"In Focus"},
    {SubObjects::kPlaceholderFlag, u"Placeholder"},
};

// States by flag as most sub-objects map them.
OVStyle::State CommonStateOf(int32_t flag, bool placeholder) {
    // Flags without a case of their own, such as unchecked and the two row flags, come out as
    // kNormal. The placeholder flag does so too unless the caller allows it.
    switch (flag) {
    case SubObjects::kHoverFlag:
        return OVStyle::kHover;
    case SubObjects::kPressedFlag:
        return OVStyle::kPressed;
    case SubObjects::kFocusFlag:
        return OVStyle::kFocus;
    case SubObjects::kCheckedFlag:
        return OVStyle::kChecked;
    case SubObjects::kPlaceholderFlag:
        return placeholder ? OVStyle::kPlaceholder : OVStyle::kNormal;
    default:
        return OVStyle::kNormal;
    }
}

} // namespace

// Rounded rectangles and ovals share the style type of the rectangle; other types stand for
// themselves. GetSubObjectDisplayStrings does not apply this mapping, so there the three keep
// their own texts.
int32_t OVStyle::GetStylableType(int32_t objectType) {
    if (objectType == kRoundedRectangle || objectType == kOval) return kRectangle;
    return objectType;
}

OVStyle::SubObjectTypes::DisplayList OVStyle::SubObjectTypes::GetSubObjectDisplayStrings(int32_t objectType,
                                                                                        bool classic) {
    DisplayList list;
    for (const SubObjectEntry& entry : SubObjectEntriesOf(objectType)) {
        list.emplace_back(entry.id, unistring(entry.text));
        // A classic list ends after the first entry, the whole object.
        if (classic) break;
    }
    return list;
}

// Takes a position in the list from GetSubObjectDisplayStrings, not a sub-object id: for a button
// bar, 2 gives the states of its segments. A negative or too large index, such as -1 or 5 for the
// button bar's five entries, gives the states of the whole object.
uint32_t OVStyle::SubObjectTypes::GetSubObjectStates(int32_t objectType, int32_t subTypeIndex) {
    const std::vector<SubObjectEntry>& entries = SubObjectEntriesOf(objectType);
    if (subTypeIndex < 0 || static_cast<size_t>(subTypeIndex) >= entries.size()) subTypeIndex = 0;
    return entries[static_cast<size_t>(subTypeIndex)].states;
}

OVStyle::SubObjectTypes::DisplayList OVStyle::SubObjectTypes::GetSubObjectStatesDisplayStrings(uint32_t stateMask,
                                                                                              int32_t) {
    DisplayList list;
    // For example, kChoiceStates yields Normal, Active, Hover, Pressed, each paired with its flag,
    // which MapToComponentAndState accepts as stateFlag. An empty mask yields an empty list.
    for (const StateListEntry& entry : kStateList)
        if ((stateMask & entry.flag) != 0) list.emplace_back(static_cast<int32_t>(entry.flag), unistring(entry.text));
    return list;
}

void OVStyle::SubObjectTypes::MapToComponentAndState(int32_t subTypeId, int32_t stateFlag, Component& component,
                                                     State& state) {
    // Both results are set before the switch, so a branch that finds nothing to change still
    // leaves a usable pair, the object itself in its normal state.
    component = kSelf;
    state = kNormal;
    switch (subTypeId) {
    // Here the checked flag alone has a state of its own; hover, pressed or focus give kNormal.
    case 3:
        if (stateFlag == kCheckedFlag) state = kChecked;
        break;
    // For rows, hover and pressed are states of kPortalRow, but alternate and checked rows are
    // separate components that keep kNormal. A value for an active row is therefore stored under
    // kActivePortalRow, not under kPortalRow with kChecked.
    case kPortalRows:
        switch (stateFlag) {
        case kHoverFlag:
            component = kPortalRow, state = kHover;
            break;
        case kPressedFlag:
            component = kPortalRow, state = kPressed;
            break;
        case kRowFlag:
            component = kPortalRow;
            break;
        case kAlternateRowFlag:
            component = kAltPortalRow;
            break;
        case kCheckedFlag:
            component = kActivePortalRow;
            break;
        default:
            break;
        }
        break;
    // Contents have one look: the flag is ignored and the state stays kNormal.
    case kPopoverContents:
    case 19:
        component = kContents;
        break;
    case kSlideDots:
        component = kDot;
        state = CommonStateOf(stateFlag, false);
        break;
    // Tabs and segments stay on kSelf and differ by state alone, while dots and icons, handled
    // apart, have components of their own.
    case kTab:
    case kBarSegment:
        state = CommonStateOf(stateFlag, false);
        break;
    case kButtonIcon:
    case kDropDownIcon:
    case kSegmentIcon:
        component = kIcon;
        state = CommonStateOf(stateFlag, false);
        break;
    case kBarDividers:
        component = kButtonBarDividers;
        break;
    // The whole object lands here, and this is the one branch where the placeholder flag becomes
    // kPlaceholder.
    default:
        state = CommonStateOf(stateFlag, true);
        break;
    }
}

bool OVStyleState::Transition::SetState(OVStyleState state, bool on) {
    // State 0 has no bit, since it is what remains when no other applies, and shifting a 32-bit
    // value by 32 or more is undefined.
    if (state.value <= 0 || state.value >= 32) return false;
    const OVStyleState before = GetCurrentState();
    const uint32_t bit = 1u << state.value;
    mStates = on ? (mStates | bit) : (mStates & ~bit);
    // Tells whether the state shown has changed, not whether the bit has. With 2 already on,
    // turning 1 on stores the bit but returns false, because 2 still outranks it. A bit outside
    // kStatePriority, such as 5, never changes the result.
    return GetCurrentState() != before;
}

bool OVStyleState::Transition::HasState(OVStyleState state) const {
    // State 0 counts as present whatever bits are set; negative values and those from 32 up count
    // as absent.
    if (state.value == 0) return true;
    return state.value > 0 && state.value < 32 && (mStates & (1u << state.value)) != 0;
}

OVStyleState OVStyleState::Transition::GetCurrentState() const {
    // The first state of kStatePriority that is on wins: with 1 and 3 both on the result is 1.
    // When none of them is on, the default state is returned.
    for (OVStyleState state : kStatePriority)
        if (HasState(state)) return state;
    return {};
}

// The start and end lie opposite each other around the centre (50, 50), at a distance of 50 in
// percent units. The line is not lengthened to reach the corners at slanting angles: 45 degrees
// runs from about (14.6, 85.4) to (85.4, 14.6).
OVStyle::Gradient OVStyle::Gradient::Linear(double angle, std::vector<GradientStop> stops) {
    Gradient gradient;
    gradient.type = kLinearGradient;
    gradient.angle = angle;
    // CSS angles run clockwise from "to top".
    const double radians = angle * std::numbers::pi / 180;
    // Rounded so that the right angles give exact edges.
    const auto snap = [](double v) { return std::round(v * 1e9) / 1e9; };
    // The cosine is negated because y grows downwards. Angle 0 gives dx 0 and dy -50, a line from
    // (50, 100) up to (50, 0); angle 90 gives dx 50 and dy 0, from (0, 50) to (100, 50).
    const double dx = snap(std::sin(radians) * 50), dy = snap(-std::cos(radians) * 50);
    gradient.startX = Length::Percent(50 - dx);
    gradient.startY = Length::Percent(50 - dy);
    gradient.endX = Length::Percent(50 + dx);
    gradient.endY = Length::Percent(50 + dy);
    gradient.stops = std::move(stops);
    return gradient;
}

// The start is the centre and the end is the middle of the right edge, so the two points span half
// the width.
OVStyle::Gradient OVStyle::Gradient::Radial(std::vector<GradientStop> stops) {
    Gradient gradient;
    gradient.type = kRadialGradient;
    gradient.startX = Length::Percent(50);
    gradient.startY = Length::Percent(50);
    gradient.endX = Length::Percent(100);
    gradient.endY = Length::Percent(50);
    gradient.stops = std::move(stops);
    return gradient;
}

namespace {
// Binary search, which works only while mValues stays sorted by its Where key. It returns the
// first entry not less than the key, possibly a different one or the end, so callers must compare
// the key before using it. As a template it serves both const and changeable values.
template <typename Values, typename Where> auto LowerBound(Values& values, Where where) {
    return std::lower_bound(values.begin(), values.end(), where,
                            [](const auto& entry, const Where& w) { return entry.first < w; });
}
} // namespace

void OVStyle::Set(Component component, State state, Property property, Value value) {
    const Where where{component, state.value, property};
    // The position found is where the key is or belongs: an existing value is replaced, and a new
    // one is inserted there, which keeps the order the search needs and leaves no duplicate keys.
    auto it = LowerBound(mValues, where);
    if (it != mValues.end() && it->first == where)
        it->second = std::move(value);
    else
        mValues.emplace(it, where, std::move(value));
}

bool OVStyle::Remove(Component component, State state, Property property) {
    const Where where{component, state.value, property};
    auto it = LowerBound(mValues, where);
    if (it == mValues.end() || it->first != where) return false;
    mValues.erase(it);
    return true;
}

// An exact match with no fallback to other states. The pointer leads into mValues itself, so it
// must not be kept once that entry is removed.
const OVStyle::Value* OVStyle::At(Where where) const {
    auto it = LowerBound(mValues, where);
    return it != mValues.end() && it->first == where ? &it->second : nullptr;
}

const OVStyle::Value* OVStyle::Find(Component component, State state, Property property) const {
    // Most objects have no values of their own, and their style is asked
    // first for every value a box reads.
    if (mValues.empty()) return nullptr;
    // A combined state is first looked up as the one state it shows. If that is pressed and hover
    // lies beneath it, the search goes pressed, hover, then checked if the state has it, then
    // normal, and stops at the first value found.
    const OVStyleState shown = StyleStateSet::Shown(state);
    const Value* found = At({component, shown.value, property});
    // Nearly every look-up is of a state with nothing beneath it.
    if (StyleStateSet::Beneath(state) == 0)
        return found || state == kNormal ? found : At({component, kNormal.value, property});
    // The states beneath, most telling first, then the checked state.
    for (OVStyleState beneath : kStatePriority)
        if (!found && beneath != shown && StyleStateSet::Has(state, beneath))
            found = At({component, beneath.value, property});
    if (!found && shown != kChecked && StyleStateSet::Has(state, kChecked))
        found = At({component, kChecked.value, property});
    // The normal value is the last resort for other states; null means the style has no value for
    // this component and property in any state tried.
    if (!found && state != kNormal) found = At({component, kNormal.value, property});
    return found;
}

const OVStyle::Value* ObjectStyle::FindValue(OVStyle::Component component, OVStyle::State state,
                                             OVStyle::Property property) const {
    // The own style goes through its whole fallback, down to the normal state, before the theme is
    // asked. An object's own normal value therefore hides the theme's hover value for the same
    // property. Without a theme style the result may be null.
    if (const OVStyle::Value* own = mOwn.Find(component, state, property)) return own;
    return mThemeStyle ? mThemeStyle->Find(component, state, property) : nullptr;
}

// The order of the reads is the stored order: red, green, blue, alpha. The result is tested once,
// after the last read. When it is false, channels read earlier may already have changed, so the
// colour should not be used.
bool ReadStoredColor(SwapIStream& in, OVStyle::Color& color) {
    for (float* channel : {&color.red, &color.green, &color.blue})
        in.GetInRange(*channel, 0.0f, 1.0f);
    return !in.GetInRange(color.alpha, -1.0f, 1.0f).fail();
}

// Reads value, unit and the automatic mark in stored order, with the value held to Coord's range
// on both sides of zero. As with colours, false can leave the length partly filled.
bool ReadStoredLength(SwapIStream& in, OVStyle::Length& length) {
    in.GetInRange(length.value, -Coord::kMaximum, Coord::kMaximum);
    in.Get(length.unit);
    return !in.Get(length.autoValue).fail();
}

} // namespace Quarn
