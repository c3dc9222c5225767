/*
 * Builds and compares the find entries: each keeps its typed values as untyped pointers in a map,
 * and each subclass creates them in its constructor and frees them through its own
 * RemoveAttribute. UpdateId hashes description, name and key into the 64-bit id; the setters leave
 * the id alone, so it has to be called after the last change. The free functions turn a request
 * set into readable text and gather the table occurrences of requests and layouts.
 * FindAppliesToLayout compares those two sets to decide whether a find belongs on a layout.
 */
#include "find/ClientUserData.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBResource.h"
#include "basekit/Unicode.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"

#include <unicode/ustring.h>

#include <memory>
#include <string>
#include <vector>

using namespace Quarn;

namespace {

template <typename T> T* As(void* value) {
    return static_cast<T*>(value);
}

// Splitting by value rather than copying memory gives the same bytes on any machine, so the ids
// hashed from them agree: u'A' (0x0041) becomes 41 00.
std::vector<uint8_t> UnitsLowFirst(const unistring& text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

unistring Upper(const unistring& text) {
    UErrorCode status = U_ZERO_ERROR;
    // With no buffer, ICU only measures, and reports the overflow error as its normal answer. The
    // length is needed because upper case can be longer than the text, as "ß" becomes "SS".
    int32_t length = u_strToUpper(nullptr, 0, text.data(), static_cast<int32_t>(text.size()), "", &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return text;
    unistring upper(static_cast<size_t>(length), u'\0');
    // ICU functions return at once when the status already holds a failure, so the overflow from
    // measuring has to be cleared before the real call.
    status = U_ZERO_ERROR;
    u_strToUpper(upper.data(), length, text.data(), static_cast<int32_t>(text.size()), "", &status);
    return U_FAILURE(status) ? text : upper;
}

unistring Label(int32_t id, bool detailed) {
    unistring text = DBResource::GetResourceString(329, id);
    return detailed ? Upper(text) : text;
}

} // namespace

// The result stays below 2^28: whatever reaches the top four bits is folded into bits 4 to 7 and
// then cleared. From h = 0x0FFFFFFF and byte 0, the shift gives 0xFFFFFFF0, the fold 0xFFFFFF00
// and the mask 0x0FFFFF00.
uint32_t ElfHash(std::span<const uint8_t> bytes, uint32_t h) {
    for (uint8_t byte : bytes) {
        h = (h << 4) + byte;
        uint32_t g = h & 0xF0000000u;
        if (g != 0) h = (h ^ (g >> 24)) & ~0xF0000000u;
    }
    return h;
}

// The state carries both halves from call to call, so hashing two pieces in turn equals hashing
// them joined. From {0, 0}, byte 41 makes both halves 0x41; a following 00 makes high 0x410 and
// low 0x41 ^ (0x820 + 0x10) = 0x871.
uint64_t HashBytes64(std::pair<uint32_t, uint32_t>& state, std::span<const uint8_t> bytes) {
    auto& [low, high] = state;
    high = ElfHash(bytes, high);
    for (uint8_t byte : bytes)
        low = low ^ ((low << 5) + byte + (low >> 2));
    return (uint64_t{high} << 32) + low;
}

// The order description, name, key is part of the identity, since the hash depends on the order of
// its bytes. The name counts only when the named flag is set, so renaming an unnamed find leaves
// its id as it was.
void ClientUserDataObject::UpdateId() {
    std::pair<uint32_t, uint32_t> state{0, 0};
    HashBytes64(state, UnitsLowFirst(mDescription));
    auto* named = As<uint8_t>(GetAttribute(NamedAttribute()));
    if (named && *named) HashBytes64(state, UnitsLowFirst(mName));
    if (auto* key = As<KTSerialKey<5>>(GetAttribute(KeyAttribute()))) {
        uint64_t serial = key->GetValue();
        uint8_t bytes[8];
        // The serial goes in as eight bytes, lowest first, whatever its size: 0x0102 gives 02 01
        // and six zeros.
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<uint8_t>(serial >> (8 * i));
        HashBytes64(state, bytes);
    }
    SetId(state.first, state.second);
}

void* ClientUserDataObject::GetAttribute(uint32_t id) const {
    auto found = mAttributes.find(id);
    return found == mAttributes.end() ? nullptr : found->second.second;
}

// On false the map has not taken the pointer, so the value still belongs to the caller.
bool ClientUserDataObject::SetAttribute(uint32_t id, void* value, uint32_t length) {
    return mAttributes.emplace(id, std::pair{length, value}).second;
}

// The subclass destructors have to call this: by the time the base destructor runs, the overrides
// of RemoveAttribute that know the types are gone.
void ClientUserDataObject::FreeAll() {
    while (!mAttributes.empty()) {
        uint32_t id = mAttributes.begin()->first;
        // RemoveAttribute refuses an id it has no type for; taking the entry out here lets the
        // loop end. Its value is not deleted.
        if (!RemoveAttribute(id)) mAttributes.erase(id);
    }
}

// The values are created up front because the setters only write into an existing attribute and do
// nothing when it is absent.
RecentFindObject::RecentFindObject() {
    SetAttribute(kKey, new KTSerialKey<5>());
    SetAttribute(kTime, new double(0));
    SetAttribute(kNamed, new uint8_t(0));
    SetAttribute(kTableSet, new FindTableSet());
}

RecentFindObject::~RecentFindObject() {
    FreeAll();
}

// Each case casts back to the type the constructor allocated, since a void pointer can't be
// deleted with the right destructor. A new attribute needs a case here as well. After a removal
// the getters fall back to an empty key, 0, false or a null table set.
bool RecentFindObject::RemoveAttribute(uint32_t id) {
    auto found = mAttributes.find(id);
    if (found == mAttributes.end()) return false;
    void* value = found->second.second;
    switch (id) {
    case kKey: delete As<KTSerialKey<5>>(value); break;
    case kTime: delete As<double>(value); break;
    case kTableSet: delete As<FindTableSet>(value); break;
    case kNamed: delete As<uint8_t>(value); break;
    default: return false;
    }
    mAttributes.erase(found);
    return true;
}

KTSerialKey<5> RecentFindObject::GetKey() const {
    auto* key = As<KTSerialKey<5>>(GetAttribute(kKey));
    return key ? *key : KTSerialKey<5>();
}

void RecentFindObject::SetKey(const KTAbstractKey& key) {
    if (auto* stored = As<KTSerialKey<5>>(GetAttribute(kKey))) *stored = KTSerialKey<5>(key);
}

bool RecentFindObject::IsNamed() const {
    auto* named = As<uint8_t>(GetAttribute(kNamed));
    return named && *named;
}

void RecentFindObject::SetNamed(bool named) {
    if (auto* stored = As<uint8_t>(GetAttribute(kNamed))) *stored = named ? 1 : 0;
}

double RecentFindObject::GetTime() const {
    auto* time = As<double>(GetAttribute(kTime));
    return time ? *time : 0;
}

void RecentFindObject::SetTime(double seconds) {
    if (auto* time = As<double>(GetAttribute(kTime))) *time = seconds;
}

// Values are copied into this object's own attributes, never the pointers, so each object goes on
// freeing only what it allocated. The id is taken over as it stands, not recomputed.
RecentFindObject& RecentFindObject::operator=(const RecentFindObject& other) {
    if (this == &other) return *this;
    // SetId takes two halves, so the id is split and joined again: the initial -1 gives 0xFFFFFFFF
    // twice and comes back as -1.
    SetId(static_cast<uint32_t>(other.GetId()), static_cast<uint32_t>(static_cast<uint64_t>(other.GetId()) >> 32));
    SetName(other.GetName());
    SetDescription(other.GetDescription());
    SetKey(other.GetKey());
    SetTime(other.GetTime());
    SetNamed(other.IsNamed());
    FindTableSet* mine = GetTableSet();
    FindTableSet* theirs = other.GetTableSet();
    if (mine && theirs && mine != theirs) *mine = *theirs;
    return *this;
}

// The reference starts as an entry that is present but null, and it is the one attribute here that
// is not allocated.
SavedFindObject::SavedFindObject() {
    SetAttribute(kKey, new KTSerialKey<5>());
    SetAttribute(kReference, nullptr);
    SetAttribute(kTableSet, new FindTableSet());
    SetAttribute(kNamed, new uint8_t(0));
}

SavedFindObject::~SavedFindObject() {
    FreeAll();
}

bool SavedFindObject::RemoveAttribute(uint32_t id) {
    auto found = mAttributes.find(id);
    if (found == mAttributes.end()) return false;
    void* value = found->second.second;
    switch (id) {
    case kKey: delete As<KTSerialKey<5>>(value); break;
    case kTableSet: delete As<FindTableSet>(value); break;
    // DropReference erases the entry itself, so `found` is no longer valid and the shared erase
    // below must not be reached.
    case kReference: DropReference(); return true;
    case kNamed: delete As<uint8_t>(value); break;
    default: return false;
    }
    mAttributes.erase(found);
    return true;
}

void SavedFindObject::DropReference() {
    // What the reference points at is not this object's to free.
    mAttributes.erase(kReference);
}

KTSerialKey<5> SavedFindObject::GetKey() const {
    auto* key = As<KTSerialKey<5>>(GetAttribute(kKey));
    return key ? *key : KTSerialKey<5>();
}

void SavedFindObject::SetKey(const KTAbstractKey& key) {
    if (auto* stored = As<KTSerialKey<5>>(GetAttribute(kKey))) *stored = KTSerialKey<5>(key);
}

bool SavedFindObject::IsNamed() const {
    auto* named = As<uint8_t>(GetAttribute(kNamed));
    return named && *named;
}

void SavedFindObject::SetNamed(bool named) {
    if (auto* stored = As<uint8_t>(GetAttribute(kNamed))) *stored = named ? 1 : 0;
}

// Assigns through the map because SetAttribute would keep the null entry made by the constructor.
// The object pointed at has to outlive its use through this find.
void SavedFindObject::ShareReference(void* object) {
    mAttributes[kReference] = {0, object};
}

SavedFindObject& SavedFindObject::operator=(const SavedFindObject& other) {
    if (this == &other) return *this;
    SetId(static_cast<uint32_t>(other.GetId()), static_cast<uint32_t>(static_cast<uint64_t>(other.GetId()) >> 32));
    SetName(other.GetName());
    SetDescription(other.GetDescription());
    SetKey(other.GetKey());
    SetNamed(other.IsNamed());
    // Both finds now point at the same object, while key, flag and table set stay separate copies.
    ShareReference(other.GetReference());
    FindTableSet* mine = GetTableSet();
    FindTableSet* theirs = other.GetTableSet();
    if (mine && theirs && mine != theirs) *mine = *theirs;
    return *this;
}

// Builds text such as "Orders::Total[2]". Without a file user the result is empty; without a field
// catalog it ends after the qualifier, if one was asked for.
unistring DescribeFindField(DBFileUser* fileUser, const DBFieldSpec& field, bool qualify) {
    unistring text;
    if (!fileUser) return text;
    DBTableAliasCatalog& aliases = fileUser->GetTableAliasCatalog();
    if (qualify) {
        text += aliases.GetMemberName(field.GetTableAliasKey());
        text += u"::";
    }
    DBFieldCatalog* fields = fileUser->GetFieldCatalog(aliases.GetBaseTableKey(field.GetTableAliasKey()));
    if (!fields) return text;
    DBField fieldMember(*fields, field.GetFieldKey());
    text += fieldMember.GetName();
    if (field.GetRepetition() != 1) {
        text += u"[";
        // A field with three repetitions asked for its fifth reads "[?]".
        if (field.GetRepetition() > fieldMember.GetMaxRepetitions())
            text += u"?";
        else
            text += unistring::FromUTF8(std::to_string(field.GetRepetition()));
        text += u"]";
    }
    return text;
}

// Joins the requests with "; " and a label, 2707 for an omit request and 2706 for others, and the
// criteria within a request with label 2705. A leading find request gets no label, but a leading
// omit request does, as it would otherwise read like a find.
unistring DescribeRequestSet(DBFileUser* fileUser, const DBRequestSet* requests, bool detailed,
                             int32_t graphemeLimit) {
    unistring out;
    if (!requests || requests->IsEmpty()) return out;
    DBRequestCursor cursor(*requests);
    KTSerialKey<9> previousAlias = KUnknown;
    bool first = true;
    while (cursor.Next()) {
        const bool omit = cursor.IsOmitRequest();
        if (!out.empty()) {
            out += u"; ";
            out += Label(omit ? 2707 : 2706, detailed);
            out += u" ";
        } else if (omit) {
            out = Label(2707, detailed);
            out += u" ";
        }
        bool firstCriterion = true;
        for (const DBRequestSet::Criterion& criterion : *cursor.Current()) {
            if (!firstCriterion) {
                out += u" ";
                out += Label(2705, detailed);
                out += u" ";
            }
            firstCriterion = false;
            if (detailed) {
                // The occurrence is written only where it changes, also across requests: criteria
                // on Orders, Orders, Customers are qualified at the first and third. `first`
                // forces it at the start, whatever the first key is.
                const bool qualify = first || !(criterion.field.GetTableAliasKey() == previousAlias);
                out += DescribeFindField(fileUser, criterion.field, qualify);
                out += u": [ ";
            }
            first = false;
            previousAlias = criterion.field.GetTableAliasKey();
            // Works on a copy, since carriage returns become spaces to keep the description on one
            // line while the criterion stays unchanged.
            unistring value = criterion.text;
            for (char16_t& unit : value)
                if (unit == u'\r') unit = u' ';
            out += value;
            if (detailed) out += u" ]";
        }
    }
    // The cut comes last and counts labels and brackets too, so a detailed text can end inside a
    // criterion.
    if (graphemeLimit > 0) out = Unicode::TruncateGraphemes(out, size_t(graphemeLimit));
    return out;
}

unistring DefaultFindName(DBFileUser* fileUser, const DBRequestSet* requests) {
    unistring name = DescribeRequestSet(fileUser, requests, false, 32);
    return name.empty() ? DBResource::GetResourceString(329, 2687) : name;
}

void CollectRequestTables(const DBRequestSet& requests, FindTableSet& tables) {
    tables.clear();
    for (const auto& request : requests.GetRequests())
        for (const auto& criterion : request)
            tables.insert(criterion.field.GetTableAliasKey());
}

void CollectLayoutTables(const OVLayout* layout, FindTableSet& tables) {
    tables.clear();
    if (!layout || !layout->Exists()) return;
    DBFileUser* fileUser = layout->GetFileUser();
    const KTSerialKey<9>& reference = layout->GetTableAliasKey();
    const LayoutObjectStore& objects = layout->GetObjectStore();
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        const LayoutObject* object = objects.GetAt(i);
        if (!object || object->GetType() != LayoutObject::kFieldObject) continue;
        const KTSerialKey<9>& alias = object->GetFieldSpec().GetTableAliasKey();
        // Without a file user no relation can be looked up, and only fields of the layout's own
        // occurrence count.
        if (alias == reference || (fileUser && fileUser->GetTableAliasCatalog().IsRelated(reference, alias)))
            tables.insert(alias);
    }
}

bool FindAppliesToLayout(const OVWindowModel* window, const FindTableSet* findTables,
                         const FindTableSet* layoutTables) {
    if (!window || !findTables || findTables->empty()) return false;
    FindTableSet own;
    // A caller testing many finds against one layout can pass its set and spare the walk over the
    // objects. A set that is passed but empty means false; it does not fall back to the window's
    // layout.
    if (!layoutTables) {
        CollectLayoutTables(window->GetLayout(), own);
        layoutTables = &own;
    }
    if (layoutTables->empty()) return false;
    return TablesRelated(window->GetFileUser(), *layoutTables, *findTables);
}

bool TablesRelated(DBFileUser& fileUser, const FindTableSet& layoutTables, const FindTableSet& findTables) {
    if (layoutTables.empty() || findTables.empty()) return false;
    DBTableAliasCatalog& aliases = fileUser.GetTableAliasCatalog();
    // One matching pair is enough. Equality is tested first, so the relation lookup runs only for
    // differing occurrences.
    for (const auto& layout : layoutTables)
        for (const auto& find : findTables)
            if (layout == find || aliases.IsRelated(layout, find)) return true;
    return false;
}
