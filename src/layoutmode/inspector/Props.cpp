/*
 * Tracks how the inspector's props change and what they fall back to. A refresh runs BeginUpdate,
 * then merges, then EndUpdate, which compares value and flags with the saved ones and announces a
 * difference once. Outside a cycle, SetMixed and SetEnabled announce for themselves. The template
 * members are defined here and not in the header, so a new pair of kind and code links only after
 * it gets an explicit instantiation below.
 */
#include "layoutmode/inspector/Props.h"

#include "ovengine/OVWindowModel.h"

#include <cmath>
#include <type_traits>

namespace {

template <PropKind K> PropValueOf<K> MakeDefault() {
    if constexpr (K == PropKind::kValueListKey)
        return Quarn::KTKey<5>(Quarn::KUnknown);
    else if constexpr (K == PropKind::kState)
        return Quarn::OVStyle::kNormal;
    else if constexpr (K == PropKind::kComponent)
        return Quarn::OVStyle::kSelf;
    else if constexpr (K == PropKind::kCalcValidatorModel)
        return CalcValidatorModel{nullptr, Quarn::KTKey<5>(Quarn::KNull), 8, 0};
    else
        return PropValueOf<K>{};
}

template <PropKind K> constexpr bool kIsScalarKind = std::is_arithmetic_v<PropValueOf<K>>;

} // namespace

// The value is built on first use and lives until the program ends, which lets Get and GetPrevious
// hand out references to it.
template <PropKind K> const PropValueOf<K>& PropDefaultOf() {
    static const PropValueOf<K> value = MakeDefault<K>();
    return value;
}

// Sends no message itself. The mark survives BeginUpdate, so a limit set outside a cycle is
// announced by the next EndUpdate.
void Prop::SetMin(double limit) {
    // A NaN limit never equals the old one.
    if (!(limit == mMin)) mChanged = true;
    mMin = limit;
}

void Prop::SetMax(double limit) {
    if (!(limit == mMax)) mChanged = true;
    mMax = limit;
}

void Prop::SetMixed(bool mixed) {
    const bool differs = mixed != mMixed;
    mMixed = mixed;
    if (differs && !mUpdating) Notify(kPropChangedMessage);
}

void Prop::SetEnabled(bool enabled) {
    const bool differs = enabled != mEnabled;
    mEnabled = enabled;
    if (differs && !mUpdating) Notify(kPropChangedMessage);
}

// Saves the flags before clearing them, because EndUpdate compares against the saved pair. A prop
// that nothing merges into or enables stays disabled.
void Prop::BeginUpdate() {
    mPreviousMixed = mMixed;
    mPreviousEnabled = mEnabled;
    mMixed = false;
    mEmpty = true;
    mEnabled = false;
    mUpdating = true;
}

// HasChanged must be asked before mChanged is cleared, as it reads that flag. Updating ends before
// the message goes out, so an observer that sets a flag gets its own announcement. Holding 5,
// resetting and merging 5 again announces nothing if the flags match too.
void Prop::EndUpdate() {
    const bool changed = HasChanged();
    mChanged = false;
    mUpdating = false;
    if (changed) {
        mFromModel = true;
        Notify(kPropChangedMessage);
    }
}

bool Prop::DiffersFrom(const Prop&) const {
    return true;
}

// SetDefault reaches only the arithmetic kinds; the others return to their kind's fixed default.
template <PropKind K, int32_t Code> typename PropOf<K, Code>::Value PropOf<K, Code>::ResetValue() const {
    if constexpr (K == PropKind::kBool)
        return GetDefault() != 0;
    else if constexpr (kIsScalarKind<K>)
        return static_cast<Value>(GetDefault());
    else
        return MakeDefault<K>();
}

template <PropKind K, int32_t Code> bool PropOf<K, Code>::DiffersFrom(const Prop& other) const {
    if constexpr (kIsScalarKind<K> || K == PropKind::kUnistring) {
        // A prop of another kind answers Get with K's default, so the comparison still has a value
        // to work on.
        return other.IsMixed() != RawMixed() || other.IsEnabled() != IsEnabled() || !(other.Get<K>() == mValue);
    } else {
        return true;
    }
}

// The kinds props are made of.
template class PropOf<PropKind::kBool, 1>;
template class PropOf<PropKind::kChar, 3>;
template class PropOf<PropKind::kUChar, 4>;
template class PropOf<PropKind::kShort, 5>;
template class PropOf<PropKind::kUShort, 6>;
template class PropOf<PropKind::kUShort, 25>;
template class PropOf<PropKind::kInt, 7>;
template class PropOf<PropKind::kUInt, 8>;
template class PropOf<PropKind::kUInt, 18>;
template class PropOf<PropKind::kFloat, 9>;
template class PropOf<PropKind::kDouble, 10>;
template class PropOf<PropKind::kUnistring, 11>;
template class PropOf<PropKind::kTabInfo, 12>;
template class PropOf<PropKind::kUnistringVector, 13>;
template class PropOf<PropKind::kUnistringKeyVector, 14>;
template class PropOf<PropKind::kCatalogMemberVector, 15>;
template class PropOf<PropKind::kFieldSpec, 16>;
template class PropOf<PropKind::kValueListKey, 17>;
template class PropOf<PropKind::kColor, 19>;
template class PropOf<PropKind::kCoord, 20>;
template class PropOf<PropKind::kGradient, 21>;
template class PropOf<PropKind::kImage, 22>;
template class PropOf<PropKind::kState, 23>;
template class PropOf<PropKind::kBorderImageInfo, 24>;
template class PropOf<PropKind::kCalcValidatorModel, 26>;
template class PropOf<PropKind::kCustomStyleModel, 27>;
template class PropOf<PropKind::kComponent, 28>;

#define OV_PROP_DEFAULT(kind) template const PropValueOf<PropKind::kind>& PropDefaultOf<PropKind::kind>();
OV_PROP_DEFAULT(kBool)
OV_PROP_DEFAULT(kChar)
OV_PROP_DEFAULT(kUChar)
OV_PROP_DEFAULT(kShort)
OV_PROP_DEFAULT(kUShort)
OV_PROP_DEFAULT(kInt)
OV_PROP_DEFAULT(kUInt)
OV_PROP_DEFAULT(kFloat)
OV_PROP_DEFAULT(kDouble)
OV_PROP_DEFAULT(kUnistring)
OV_PROP_DEFAULT(kColor)
OV_PROP_DEFAULT(kCoord)
OV_PROP_DEFAULT(kGradient)
OV_PROP_DEFAULT(kImage)
OV_PROP_DEFAULT(kState)
OV_PROP_DEFAULT(kComponent)
OV_PROP_DEFAULT(kBorderImageInfo)
OV_PROP_DEFAULT(kTabInfo)
OV_PROP_DEFAULT(kFieldSpec)
OV_PROP_DEFAULT(kValueListKey)
OV_PROP_DEFAULT(kUnistringVector)
OV_PROP_DEFAULT(kUnistringKeyVector)
OV_PROP_DEFAULT(kCatalogMemberVector)
OV_PROP_DEFAULT(kCalcValidatorModel)
OV_PROP_DEFAULT(kCustomStyleModel)
#undef OV_PROP_DEFAULT

void PropTabInfo::MergeTabInfo(const PropTabList& tabsInPoints) {
    // Works on a copy because the conversion is in place. Converting first lets Merge compare
    // stops in the same unit as mValue.
    PropTabList tabs = tabsInPoints;
    ConvertTabsToRulerUnits(tabs, mWindow);
    Merge<PropKind::kTabInfo>(tabs);
}

PropTabList PropTabInfo::GetTabInfoInPoints() const {
    PropTabList tabs = mValue;
    ConvertTabsToPoints(tabs, mWindow);
    return tabs;
}

PropCalcValidatorModel::PropCalcValidatorModel(Quarn::unistring key, PropFormatter* formatter)
    : PropOf(std::move(key), formatter, 0, 0, CalcValidatorModel{nullptr, Quarn::KTKey<5>(Quarn::KUnknown), 1, 17}) {}

// Writes mValue directly because this class ignores client stores. It announces even an unchanged
// pointer.
void PropCalcValidatorModel::SetFileUser(Quarn::OVFileUser* fileUser) {
    mValue.fileUser = fileUser;
    Notify(kPropChangedMessage);
}

// Without a window both conversions fall back to unit 2. The two fallbacks must match, or stops
// would read back in a different unit.
void ConvertTabsToPoints(PropTabList& tabs, const Quarn::OVWindowModel* window) {
    const int32_t units = window ? window->GetRulerUnits() : 2;
    for (auto& tab : tabs) tab.position = ConvertRulerUnitsToPoints(tab.position, units);
}

void ConvertTabsToRulerUnits(PropTabList& tabs, const Quarn::OVWindowModel* window) {
    const int32_t units = window ? window->GetRulerUnits() : 2;
    for (auto& tab : tabs) tab.position = ConvertPointsToRulerUnits(tab.position, units);
}
