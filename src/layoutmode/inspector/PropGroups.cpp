/*
 * Keeps inspector props by key and gives typed access to them. A PropGroup builds real props from
 * a descriptor table; a PropGroupProxy builds one forwarding PropProxy per entry and can be
 * pointed at one group after another, so observers of the proxies stay registered through the
 * switch. Reading a key the group lacks gives a default, and writing to it does nothing.
 */
#include "layoutmode/inspector/PropGroups.h"

#include <algorithm>

PropGroupBase::~PropGroupBase() {
    // The props go in key order, each telling its observers it is gone.
    for (auto& entry : mProps) entry.second.reset();
}

// A duplicate key keeps the first prop and the new one is destroyed, so pointers handed out by
// GetProp stay valid.
void PropGroupBase::Add(const Quarn::unistring& key, std::unique_ptr<PropBase> prop) {
    mProps.emplace(key, std::move(prop));
}

PropBase* PropGroupBase::GetProp(const Quarn::unistring& key) const {
    auto found = mProps.find(key);
    return found == mProps.end() ? nullptr : found->second.get();
}

bool PropGroupBase::IsMixed(const Quarn::unistring& key) const {
    const PropBase* prop = GetProp(key);
    return prop && prop->IsMixed();
}

void PropGroupBase::SetMixed(const Quarn::unistring& key, bool mixed) {
    if (PropBase* prop = GetProp(key)) prop->SetMixed(mixed);
}

bool PropGroupBase::IsEnabled(const Quarn::unistring& key) const {
    const PropBase* prop = GetProp(key);
    return prop && prop->IsEnabled();
}

void PropGroupBase::SetEnabled(const Quarn::unistring& key, bool enabled) {
    if (PropBase* prop = GetProp(key)) prop->SetEnabled(enabled);
}

// Writes a getter and a setter for one value type. A missing key yields Type{}, so GetInt returns
// 0, which a caller cannot tell from a stored 0; GetProp tells the two apart.
#define OV_GROUP_ACCESSORS(Name, Type)                                                                                 \
    Type PropGroupBase::Get##Name(const Quarn::unistring& key) const {                                                \
        const PropBase* prop = GetProp(key);                                                                           \
        return prop ? prop->Get##Name() : Type{};                                                                      \
    }                                                                                                                  \
    void PropGroupBase::Set##Name(const Quarn::unistring& key, Type value) {                                          \
        if (PropBase* prop = GetProp(key)) prop->Set##Name(value);                                                     \
    }
OV_GROUP_ACCESSORS(Bool, bool)
OV_GROUP_ACCESSORS(Char, int8_t)
OV_GROUP_ACCESSORS(Short, int16_t)
OV_GROUP_ACCESSORS(UShort, uint16_t)
OV_GROUP_ACCESSORS(Int, int32_t)
OV_GROUP_ACCESSORS(UInt, uint32_t)
OV_GROUP_ACCESSORS(Float, float)
OV_GROUP_ACCESSORS(Double, double)
#undef OV_GROUP_ACCESSORS

Quarn::unistring PropGroupBase::GetUnistring(const Quarn::unistring& key) const {
    const PropBase* prop = GetProp(key);
    return prop ? prop->GetUnistring() : Quarn::unistring();
}

void PropGroupBase::SetUnistring(const Quarn::unistring& key, const Quarn::unistring& value) {
    if (PropBase* prop = GetProp(key)) prop->SetUnistring(value);
}

void PropGroupBase::RegisterObserver(Quarn::NotificationObserver& observer) {
    for (auto& entry : mProps) entry.second->AddObserver(observer);
}

void PropGroupBase::UnregisterObserver(Quarn::NotificationObserver& observer) {
    for (auto& entry : mProps) entry.second->RemoveObserver(observer);
}

namespace {

// The type number in the table picks the class. The table's min and max reach kinds 3 to 10, bar
// one key of kind 5, and kind 12; the others ignore them.
std::unique_ptr<Prop> MakeProp(const PropDescriptor& d, const Quarn::OVWindowModel* window) {
    const Quarn::unistring& key = *d.key;
    PropFormatter* f = d.formatter;
    switch (d.type) {
    case 1: return std::make_unique<PropBool>(key, f, 0, 0, false);
    case 2: return std::make_unique<PropEnablement>(key, f, 0, 0, false);
    case 3: return std::make_unique<PropChar>(key, f, d.min, d.max);
    case 4: return std::make_unique<PropUChar>(key, f, d.min, d.max);
    case 5:
        // This key shares kind 5 with the plain shorts but has its own class and gets 0, 0, so a
        // range in its table entry has no effect.
        if (key == PropKeys::FieldRepetitionsMax) return std::make_unique<PropFieldRepetitionsMax>(key, f, 0, 0);
        return std::make_unique<PropShort>(key, f, d.min, d.max);
    case 6: return std::make_unique<PropUShort>(key, f, d.min, d.max);
    case 7: return std::make_unique<PropInt>(key, f, d.min, d.max);
    case 8: return std::make_unique<PropUInt>(key, f, d.min, d.max);
    case 9: return std::make_unique<PropFloat>(key, f, d.min, d.max);
    case 10: return std::make_unique<PropDouble>(key, f, d.min, d.max);
    case 11: return std::make_unique<PropUnistring>(key, f);
    case 12: return std::make_unique<PropTabInfo>(key, f, d.min, d.max, window);
    case 13: return std::make_unique<PropUnistringVector>(key, f);
    case 14: return std::make_unique<PropUnistringKeyVector>(key, f);
    case 15: return std::make_unique<PropCatalogMemberVector>(key, f);
    case 16: return std::make_unique<PropFieldSpec>(key, f);
    case 17: return std::make_unique<PropValueListKey>(key, f, 0, 0, Quarn::KTKey<5>(Quarn::KUnknown));
    case 18: return std::make_unique<PropOldColor>(key, f);
    case 19: return std::make_unique<PropColor>(key, f);
    case 20: return std::make_unique<PropCoord>(key, f);
    case 21: return std::make_unique<PropGradient>(key, f);
    case 22: return std::make_unique<PropImage>(key, f);
    case 23: return std::make_unique<PropState>(key, f, 0, 0, Quarn::OVStyle::kNormal);
    case 24: return std::make_unique<PropBorderImageInfo>(key, f);
    case 25: return std::make_unique<PropUnichar>(key, f);
    case 26: return std::make_unique<PropCalcValidatorModel>(key, f);
    case 27: return std::make_unique<PropCustomStyleModel>(key, f);
    case 28: return std::make_unique<PropComponent>(key, f, 0, 0, Quarn::OVStyle::kSelf);
    default: return nullptr; // the tables hold no other kinds
    }
}

bool IsExcluded(const std::vector<Prop*>* excluded, const Prop* prop) {
    return excluded && std::find(excluded->begin(), excluded->end(), prop) != excluded->end();
}

} // namespace

PropGroup::PropGroup(const PropDescriptorTable& table, const Quarn::OVWindowModel* window) {
    for (const PropDescriptor* descriptor : table) {
        std::unique_ptr<Prop> prop = MakeProp(*descriptor, window);
        if (!prop) continue;
        prop->SetNeverMixed(descriptor->neverMixed);
        prop->SetDefault(descriptor->defaultValue);
        // Add takes the pointer away, so the settings above have to be made before it.
        Add(*descriptor->key, std::move(prop));
    }
}

void PropGroup::BeginUpdate(const std::vector<Prop*>* excluded) {
    ForEachProp([&](PropBase& base) {
        // The cast holds because the constructor adds only Prop objects; an entry of another
        // PropBase type would break it here and in EndUpdate.
        auto& prop = static_cast<Prop&>(base);
        if (!IsExcluded(excluded, &prop)) prop.BeginUpdate();
    });
}

// Needs the same exclusion list as the matching BeginUpdate, or some prop gets one call without
// the other.
void PropGroup::EndUpdate(const std::vector<Prop*>* excluded) {
    ForEachProp([&](PropBase& base) {
        auto& prop = static_cast<Prop&>(base);
        if (!IsExcluded(excluded, &prop)) prop.EndUpdate();
    });
}

PropProxy::~PropProxy() {
    if (mTarget) {
        mTarget->RemoveObserver(*this);
        // Cleared before the notice, so an observer that reads the proxy now finds no value. A
        // proxy without a target sends nothing here.
        mTarget = nullptr;
        Notify(kPropChangedMessage);
    }
}

void PropProxy::SetTarget(Prop* target) {
    Prop* old = mTarget;
    if (old) old->RemoveObserver(*this);
    if (target) target->AddObserver(*this);
    mTarget = target;
    // Gaining or losing a target is announced, and so is a move between props that differ. Going
    // from null to null, or between props that do not differ, is silent. The old prop must still
    // exist, as it is asked here.
    const bool announce = (old == nullptr) != (target == nullptr) || (old && target && old->DiffersFrom(*target));
    if (announce) Notify(kPropChangedMessage);
}

const void* PropProxy::ValueOf(PropKind kind) const {
    return mTarget ? static_cast<const PropBase*>(mTarget)->ValueOf(kind) : nullptr;
}

void PropProxy::ClientStore(PropKind kind, const void* value) {
    // A value set on a detached proxy goes nowhere.
    if (mTarget) static_cast<PropBase*>(mTarget)->ClientStore(kind, value);
}

PropGroupProxy::PropGroupProxy(const PropDescriptorTable& table) {
    for (const PropDescriptor* descriptor : table) Add(*descriptor->key, std::make_unique<PropProxy>());
}

void PropGroupProxy::SetTarget(PropGroupBase* group) {
    // Pointing at the same group again does nothing, so props added to it since are not picked up.
    if (group == mTarget) return;
    // Proxies move one at a time and may notify at once, so an observer reading another key can
    // still get the old group's value. The old group must outlive this loop, because each proxy
    // calls into its old prop.
    ForEachKeyedProp([&](const Quarn::unistring& key, PropBase& proxy) {
        PropBase* target = group ? group->GetProp(key) : nullptr;
        // A key the group lacks, or an entry that is not a Prop, gives null and detaches the
        // proxy.
        static_cast<PropProxy&>(proxy).SetTarget(dynamic_cast<Prop*>(target));
    });
    mTarget = group;
}

// Built on first use and not deleted, so observers can still unregister while the process shuts
// down.
PropGroupProxy& GetSelectionPropGroupProxy() {
    static auto* proxy = new PropGroupProxy(GetSelectionPropDescriptors());
    return *proxy;
}

PropGroupProxy& GetDocWindowPropGroupProxy() {
    static auto* proxy = new PropGroupProxy(GetDocWindowPropDescriptors());
    return *proxy;
}
