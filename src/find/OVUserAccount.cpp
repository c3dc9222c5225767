/*
 * Stores and reads an account's saved finds as paths below its data node, each find split between
 * a branch for its requests and a branch for its name and place in the order, joined by one find
 * key. Adding turns the identity into a branch key, lets StoreFindRequests generate the find key,
 * then writes the name and order entry under it. Reading goes the other way: the request branch
 * says which finds exist, and ReadSavedFind fills in name and description. Between Open and Commit
 * or Abort, one transaction on the file is held around these writes.
 */
#include "find/OVUserAccount.h"

#include "dbcore/DBFileUser.h"
#include "dbcore/DBRequestSet.h"
#include "dbcore/DBResource.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"
#include "dbcore/DBFile.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <string>

using namespace Quarn;

namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// Runs ICU twice: the first call, with no buffer, reports only the length, so its overflow error
// is the expected answer. Lower-casing can change the length, which is why the size of the text is
// not reused. The second call fills the buffer exactly, leaving no room for a terminator; ICU
// gives a warning for that, not a failure. If ICU fails, the text comes back unchanged.
unistring Lower(const unistring& text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strToLower(nullptr, 0, text.data(), static_cast<int32_t>(text.size()), "", &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return text;
    unistring lower(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strToLower(lower.data(), length, text.data(), static_cast<int32_t>(text.size()), "", &status);
    return U_FAILURE(status) ? text : lower;
}

KTKey<255> Path(std::initializer_list<const KTAbstractKey*> parts) {
    KTKey<255> path;
    for (const KTAbstractKey* part : parts)
        path.Append(*part);
    return path;
}

// Leaves value untouched on failure, so callers can set a fallback first. The bytes 00 00 01 02
// read as 258.
bool ReadNumber(KTPosition& position, const KTAbstractKey& at, uint32_t& value) {
    std::vector<uint8_t> bytes;
    if (position.Get(at, bytes) != 1 || bytes.size() != 4) return false;
    value = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
    return true;
}

// Splits the number by shifts, highest byte first, so the stored form does not depend on the
// machine's byte order. It must stay the mirror of ReadNumber: 258 is written as 00 00 01 02.
DBError WriteNumber(KTPosition& position, const KTAbstractKey& at, uint32_t value) {
    const uint8_t bytes[]{uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return position.Put(at, bytes, sizeof bytes);
}

// A missing value and a stored empty string can both give empty text; present tells them apart.
unistring ReadString(KTPosition& position, const KTAbstractKey& at, bool& present) {
    std::vector<uint8_t> bytes;
    present = position.Get(at, bytes) == 1;
    return unistring::FromUTF8(std::string(bytes.begin(), bytes.end()));
}

DBError WriteString(KTPosition& position, const KTAbstractKey& at, const unistring& text) {
    std::string bytes = text.ToUTF8();
    return position.Put(at, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

/// The serial find keys below a node, but its KSerNum, in key order.
std::vector<KTSerialKey<5>> ChildFindKeys(KTPosition& position, const KTAbstractKey& node) {
    std::vector<KTSerialKey<5>> keys;
    if (!position.NodeExists(node)) return keys;
    position.ForEachChild(node, [&](KTPosition::Bytes child, KTPosition::Bytes) {
        // A longer child is cut to 9 bytes just to build a key for the comparison; the size test
        // on the next line then rejects whatever is over 5 bytes.
        KTKey<9> key = KTKey<9>::FromContent(child.data(), std::min<size_t>(child.size(), 9));
        if (child.size() <= 5 && !(key == KSerNum)) keys.push_back(KTSerialKey<5>(key));
        return true;
    });
    return keys;
}

} // namespace

OVUserAccount::OVUserAccount(DBFileUser& fileUser)
    : DBUserAccount(fileUser.GetUserAccountCatalog(), fileUser.GetUserAccountKey()), mFileUser(fileUser) {}

OVUserAccount::OVUserAccount(DBFileUser& fileUser, const KTAbstractKey& accountKey)
    : DBUserAccount(fileUser.GetUserAccountCatalog(), accountKey), mFileUser(fileUser) {}

// Defined here because the header only forward-declares KTTransaction, and the unique_ptr needs
// the whole type to delete it.
OVUserAccount::~OVUserAccount() = default;

// Opens the base account first and then starts the transaction. If the transaction cannot start,
// the base is aborted again, so a failed Open leaves nothing half open. A second Open returns at
// once and keeps the running transaction.
DBError OVUserAccount::Open() {
    if (IsOpen()) return {};
    DBError error = DBUserAccount::Open();
    if (error.IsError()) return error;
    auto transaction = std::make_unique<KTTransaction>(GetParentCatalog().GetFile());
    if (transaction->GetError().IsError()) {
        error = transaction->GetError();
        DBUserAccount::Abort();
        return error;
    }
    mTransaction = std::move(transaction);
    return {};
}

// The base commits first, as its failure must stop the finds from being committed. The first error
// of the two is returned, after Abort has dropped the transaction.
DBError OVUserAccount::Commit() {
    DBError error = DBUserAccount::Commit();
    if (!error.IsError() && mTransaction) error = mTransaction->Commit();
    // A failed commit keeps nothing of what was written meanwhile.
    if (error.IsError()) Abort();
    mTransaction.reset();
    return error;
}

void OVUserAccount::Abort() {
    DBUserAccount::Abort();
    // Going, the transaction rolls back what the finds wrote.
    mTransaction.reset();
}

// An account with key value 5 gives "account 5"; an account that does not exist gives empty text.
unistring OVUserAccount::GetClientUserDataIdentity() const {
    if (!Exists()) return {};
    // The account's key: the same for every login to the account, known
    // without anything the user typed, and no secret.
    return Lower(unistring::FromUTF8("account " + std::to_string(GetKey().GetValue())));
}

// Turns an identity into the key of its branch. Every stored path contains this key, so a change
// to the lower-casing, the collator or the length limit would make existing finds unreachable.
// Identities whose sort keys agree in the first 104 bytes share a branch. Without a collator or a
// sort key the result is KUnknown.
KTKey<255> OVUserAccount::MakeClientUserDataKey(const unistring& identity) {
    KTKey<255> key;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, CollatorCloser> collator(ucol_open("", &status));
    std::vector<uint8_t> sortKey;
    if (collator && U_SUCCESS(status)) {
        const unistring lower = Lower(identity);
        int32_t length = static_cast<int32_t>(lower.size());
        // Asks for the size alone; ICU counts the terminating zero in it. With 200 needed, 199
        // bytes remain once the zero is dropped, and the limit then cuts them to 104.
        int32_t needed = ucol_getSortKey(collator.get(), lower.data(), length, nullptr, 0);
        sortKey.resize(static_cast<size_t>(std::max(needed, 0)));
        if (needed > 0) ucol_getSortKey(collator.get(), lower.data(), length, sortKey.data(), needed);
        // The terminating zero is no part of the key.
        if (!sortKey.empty() && sortKey.back() == 0) sortKey.pop_back();
    }
    if (sortKey.size() > kIdentityKeyLength) sortKey.resize(kIdentityKeyLength);
    if (sortKey.empty()) return KTKey<255>(KUnknown);
    key.AppendGroup(sortKey.data(), sortKey.size());
    return key;
}

// Positions at the account's own data node, the root that both KClientUserData and
// KClientUserDataRequests paths start from.
bool OVUserAccount::DataPos(KTPosition& position) const {
    return GetParentCatalog().GetDataPos(GetKey(), position);
}

// Safe to repeat on an existing branch: the description is written anew, but the three nodes are
// put only where missing, so stored names and order survive. After the first error nothing more is
// written. The description is this account's identity, whatever key is passed.
DBError OVUserAccount::CreateClientUserData(const KTAbstractKey& key, KTPosition& data) {
    DBError error = WriteString(data, Path({&KClientUserData, &key, &KDescription}), GetClientUserDataIdentity());
    for (const KTAbstractKey* node : {&KCustomList, &KNameList, &KDefaults}) {
        KTKey<255> path = Path({&KClientUserData, &key, &KSavedFinds, node});
        if (!error.IsError() && !data.NodeExists(path)) error = data.Put(path);
    }
    return error;
}

// With create set, the nodes are made first and then tested like any others; without it nothing is
// written.
bool OVUserAccount::HasSavedFinds(const KTAbstractKey& key, bool create) {
    KTPosition data;
    if (!DataPos(data)) return false;
    if (create && CreateClientUserData(key, data).IsError()) return false;
    return data.NodeExists(KClientUserData) && data.NodeExists(Path({&KClientUserData, &key, &KSavedFinds}));
}

// On success the position is anchored at KSavedFinds, so callers use paths relative to it, such as
// KNameList and a find key. The node is tested first, and an absent one leaves the position
// untouched.
bool OVUserAccount::PositionAtSavedFinds(const KTAbstractKey& key, KTPosition& position) const {
    KTPosition data;
    if (!DataPos(data)) return false;
    KTKey<255> path = Path({&KClientUserData, &key, &KSavedFinds});
    return data.NodeExists(path) && !position.SetAnchor(data, path).IsError();
}

unistring OVUserAccount::GetClientUserDataDescription(const KTAbstractKey& key, bool noDefault) const {
    KTPosition data;
    bool present = false;
    unistring text;
    if (DataPos(data)) text = ReadString(data, Path({&KClientUserData, &key, &KDescription}), present);
    if (text.empty() && !noDefault) text = DBResource::GetResourceString(329, 370);
    return text;
}

void OVUserAccount::Describe(const DBRequestSet& requests, SavedFindObject& find) {
    find.SetDescription(DescribeRequestSet(&mFileUser, &requests, true, -1));
    find.UpdateId();
    if (FindTableSet* tables = find.GetTableSet()) CollectRequestTables(requests, *tables);
}

// The requests go first because storing them generates the find key that the name and the order
// entry need. The find receives its key only after all writes succeed. A result of -1 can follow
// some of the writes; Abort takes those back while the account is open.
int32_t OVUserAccount::AddSavedFind(const unistring& identity, const DBRequestSet& requests, SavedFindObject& find) {
    const KTKey<255> key = MakeClientUserDataKey(identity);
    if (!HasSavedFinds(key, true)) return -1;
    KTSerialKey<5> findKey;
    if (StoreFindRequests(key, requests, findKey, true).IsError()) return -1;
    KTPosition saved;
    if (!PositionAtSavedFinds(key, saved)) return -1;
    // An unnamed find stores an empty name, which ReadSavedFind takes as the sign to build a
    // default one.
    DBError error = WriteString(saved, Path({&KNameList, &findKey}), find.IsNamed() ? find.GetName() : unistring());
    KTPosition custom;
    if (!error.IsError()) error = custom.SetAnchor(saved, KCustomList);
    KTSerialKey<5> entry;
    if (!error.IsError()) error = custom.GenerateSerialKey(entry);
    // Stores the key with its length byte in front, hence the extra 1: a key of 2 bytes becomes a
    // value of 3. GetCustomFindOrder checks for exactly this form.
    if (!error.IsError()) error = custom.Put(entry, findKey.GetBytes(), findKey.GetLength() + 1u);
    if (error.IsError()) return -1;
    find.SetKey(findKey);
    Describe(requests, find);
    find.UpdateId();
    return 0;
}

// Overwrites requests and name under the existing find key. The custom order refers to finds by
// key, so the find keeps its place there.
int32_t OVUserAccount::UpdateSavedFind(const KTAbstractKey& key, const DBRequestSet& requests,
                                       const KTAbstractKey& findKey, SavedFindObject& find) {
    KTPosition saved;
    if (!PositionAtSavedFinds(key, saved)) return -1;
    // A copy, as StoreFindRequests takes a changeable key; with generate false it is used as
    // given.
    KTSerialKey<5> same(findKey);
    if (StoreFindRequests(key, requests, same, false).IsError()) return -1;
    if (WriteString(saved, Path({&KNameList, &findKey}), find.IsNamed() ? find.GetName() : unistring()).IsError())
        return -1;
    find.SetKey(findKey);
    Describe(requests, find);
    return 0;
}

// Leaves the find's entry in the custom order; FindKeysToIndexes later passes over keys that match
// no find.
int32_t OVUserAccount::DeleteSavedFind(const KTAbstractKey& key, const KTAbstractKey& findKey) {
    KTPosition saved;
    if (!PositionAtSavedFinds(key, saved)) return -1;
    DeleteFindRequests(key, findKey);
    KTKey<255> name = Path({&KNameList, &findKey});
    if (saved.NodeExists(name)) saved.Delete(name);
    uint32_t count = 0;
    if (GetSavedFindCount(key, count).IsError()) {
        // No count to lower: store how many finds there are now.
        KTPosition data;
        if (!DataPos(data)) return -1;
        // Counted after the removal, so with 3 finds before and no stored count, 2 is stored.
        count = static_cast<uint32_t>(ChildFindKeys(data, Path({&KClientUserDataRequests, &key})).size());
    } else if (count > 0) {
        --count;
    }
    return SetSavedFindCount(key, count);
}

// Reads the find and adds it again under a new key, then appends the copy to the list only if it
// was stored. A failed read returns the error number from ReadSavedFind, a failed add -1.
int32_t OVUserAccount::DuplicateSavedFind(const KTAbstractKey& key, const KTAbstractKey& findKey,
                                          SavedFindList& finds) {
    KTPosition saved;
    if (!PositionAtSavedFinds(key, saved)) return -1;
    DBRequestSet requests;
    SavedFindObject scratch;
    int32_t result = ReadSavedFind(key, findKey, requests, scratch);
    if (result != 0) return result;
    auto copy = std::make_unique<SavedFindObject>();
    *copy = scratch;
    // AddSavedFind makes the branch key from this text, so the default wording must not stand in
    // for a missing identity: it would lead to another branch.
    result = AddSavedFind(GetClientUserDataDescription(key, true), requests, *copy);
    if (result != 0) return result;
    copy->UpdateId();
    finds.push_back(std::move(copy));
    return 0;
}

// Appends to the list without clearing it. An account with no saved finds node is no error: the
// result is 0 and the list stays as it was.
int32_t OVUserAccount::LoadSavedFinds(const KTAbstractKey& key, SavedFindList& finds) {
    KTPosition saved;
    if (!PositionAtSavedFinds(key, saved)) return 0;
    KTPosition data;
    if (!DataPos(data)) return -1;
    // Walks the request branch rather than the names, so a find without a stored name is still
    // loaded.
    for (const auto& findKey : ChildFindKeys(data, Path({&KClientUserDataRequests, &key}))) {
        auto find = std::make_unique<SavedFindObject>();
        DBRequestSet requests;
        // A find whose requests cannot be read is left out, not shown half.
        if (ReadSavedFind(key, findKey, requests, *find) == 0) finds.push_back(std::move(find));
    }
    return 0;
}

int32_t OVUserAccount::LoadSavedFind(const KTAbstractKey& key, const KTAbstractKey& findKey, DBRequestSet& requests,
                                     SavedFindObject& find) {
    KTPosition saved;
    if (!PositionAtSavedFinds(key, saved)) return -1;
    return ReadSavedFind(key, findKey, requests, find);
}

// Fills requests and find from both branches. Only the requests are essential: a missing or empty
// name makes the find unnamed and gives it a name built from its requests. Failure returns the
// error's own number, so callers test for 0 and not for -1.
int32_t OVUserAccount::ReadSavedFind(const KTAbstractKey& key, const KTAbstractKey& findKey,
                                     DBRequestSet& requests, SavedFindObject& find) {
    DBError error = LoadFindRequests(key, findKey, requests);
    if (error.IsError()) return error.GetError();
    if (FindTableSet* tables = find.GetTableSet()) CollectRequestTables(requests, *tables);
    find.SetDescription(DescribeRequestSet(&mFileUser, &requests, true, -1));
    KTPosition saved;
    bool present = false;
    unistring name;
    if (PositionAtSavedFinds(key, saved)) name = ReadString(saved, Path({&KNameList, &findKey}), present);
    find.SetNamed(!name.empty());
    find.SetName(name.empty() ? DefaultFindName(&mFileUser, &requests) : name);
    find.SetKey(findKey);
    find.UpdateId();
    return 0;
}

DBError OVUserAccount::GetSavedFindCount(const KTAbstractKey& key, uint32_t& count) const {
    count = 0xFFFFFFFF;
    KTPosition saved;
    if (!PositionAtSavedFinds(key, saved) || !ReadNumber(saved, KCount, count)) {
        count = 0xFFFFFFFF;
        return DBError(DBError::kDataMissing);
    }
    return {};
}

int32_t OVUserAccount::SetSavedFindCount(const KTAbstractKey& key, uint32_t count) {
    KTPosition data;
    if (!DataPos(data)) return -1;
    return WriteNumber(data, Path({&KClientUserData, &key, &KSavedFinds, &KCount}), count).IsError() ? -1 : 0;
}

// Returns the stored keys in the order of their entries, for the branch of this account. Keys of
// finds since deleted may be among them.
std::vector<KTSerialKey<5>> OVUserAccount::GetCustomFindOrder() const {
    std::vector<KTSerialKey<5>> keys;
    KTPosition saved;
    if (!PositionAtSavedFinds(GetClientUserDataKey(), saved) || !saved.NodeExists(KCustomList)) return keys;
    saved.ForEachChild(KCustomList, [&](KTPosition::Bytes child, KTPosition::Bytes value) {
        KTKey<9> entry = KTKey<9>::FromContent(child.data(), std::min<size_t>(child.size(), 9));
        // A value that is not one whole stored key is left out.
        if (entry == KSerNum || value.empty() || value[0] > 5 || value[0] + 1u != value.size()) return true;
        keys.push_back(KTSerialKey<5>(KTKey<9>::FromContent(value.data() + 1, value[0])));
        return true;
    });
    return keys;
}

// Replaces the whole order: the list node is deleted, made again and filled with one fresh serial
// entry per key. The anchor is set after that, on the new node. The first error stops further
// writes and is returned.
DBError OVUserAccount::SetCustomFindOrder(const std::vector<KTSerialKey<5>>& keys) {
    const KTKey<255> key = GetClientUserDataKey();
    KTPosition saved;
    if (!PositionAtSavedFinds(key, saved)) return DBError(DBError::kDataMissing);
    DBError error = saved.NodeExists(KCustomList) ? saved.Delete(KCustomList) : DBError();
    if (!error.IsError()) error = saved.Put(KCustomList);
    KTPosition custom;
    if (!error.IsError()) error = custom.SetAnchor(saved, KCustomList);
    for (const auto& findKey : keys) {
        KTSerialKey<5> entry;
        if (!error.IsError()) error = custom.GenerateSerialKey(entry);
        if (!error.IsError()) error = custom.Put(entry, findKey.GetBytes(), findKey.GetLength() + 1u);
    }
    return error;
}

// Keeps the order of the indexes and drops those out of range or whose find has no key yet. With 3
// stored finds, 2, 0, 7 gives the keys of finds 2 and 0.
std::vector<KTSerialKey<5>> OVUserAccount::FindIndexesToKeys(const SavedFindList& finds,
                                                             const std::vector<size_t>& indexes) {
    std::vector<KTSerialKey<5>> keys;
    for (size_t index : indexes) {
        if (index >= finds.size()) continue;
        KTSerialKey<5> key = finds[index]->GetKey();
        if (!(key == KUnknown)) keys.push_back(key);
    }
    return keys;
}

// The reverse of FindIndexesToKeys. Keys with no find in the list are dropped, and finds with no
// key in the order are not added, so the result can be shorter than the list.
std::vector<size_t> OVUserAccount::FindKeysToIndexes(const SavedFindList& finds,
                                                     const std::vector<KTSerialKey<5>>& keys) {
    std::vector<size_t> indexes;
    for (const auto& key : keys) {
        auto found = std::find_if(finds.begin(), finds.end(), [&](const auto& find) { return find->GetKey() == key; });
        if (found != finds.end()) indexes.push_back(static_cast<size_t>(found - finds.begin()));
    }
    return indexes;
}

int32_t OVUserAccount::GetSavedFindOrder(const SavedFindList& finds, uint32_t& mode,
                                         std::vector<size_t>& indexes) const {
    mode = kOrderByCreation;
    indexes.clear();
    KTPosition data;
    if (!DataPos(data)) return -1;
    KTPosition saved;
    uint32_t stored = 0;
    // A stored mode above 2 is ignored as if none were stored: 5 leaves the mode at 1.
    if (PositionAtSavedFinds(GetClientUserDataKey(), saved) && ReadNumber(saved, Path({&KDefaults, &KDefaults}), stored) &&
        stored <= kOrderCustom)
        mode = stored;
    if (mode == kOrderCustom) indexes = FindKeysToIndexes(finds, GetCustomFindOrder());
    return 0;
}

// The custom order is replaced only for mode 2 with indexes given. Another mode, or null indexes,
// leaves the stored order in place for a later return to mode 2.
int32_t OVUserAccount::SetSavedFindOrder(const SavedFindList& finds, uint32_t mode, const std::vector<size_t>* indexes) {
    const KTKey<255> key = GetClientUserDataKey();
    KTPosition data;
    if (!DataPos(data)) return -1;
    if (WriteNumber(data, Path({&KClientUserData, &key, &KSavedFinds, &KDefaults, &KDefaults}), mode).IsError())
        return -1;
    if (mode == kOrderCustom && indexes && SetCustomFindOrder(FindIndexesToKeys(finds, *indexes)).IsError()) return -1;
    return 0;
}

// With generate set, findKey is an output, made unique among the keys of this branch; otherwise it
// is the input naming the find to overwrite.
DBError OVUserAccount::StoreFindRequests(const KTAbstractKey& key, const DBRequestSet& requests,
                                         KTSerialKey<5>& findKey, bool generate) {
    KTPosition data;
    if (!DataPos(data)) return DBError(DBError::kDataMissing);
    KTPosition node;
    DBError error = node.PutAnchor(data, Path({&KClientUserDataRequests, &key}));
    if (!error.IsError() && generate) error = node.GenerateSerialKey(findKey);
    if (!error.IsError()) error = requests.Save(node, findKey);
    return error;
}

// A branch that cannot be reached is reported as kDataMissing, while an error from loading the
// requests themselves is passed on.
DBError OVUserAccount::LoadFindRequests(const KTAbstractKey& key, const KTAbstractKey& findKey,
                                        DBRequestSet& requests) const {
    KTPosition data;
    if (!DataPos(data)) return DBError(DBError::kDataMissing);
    KTPosition node;
    if (node.SetAnchor(data, Path({&KClientUserDataRequests, &key})).IsError()) return DBError(DBError::kDataMissing);
    return requests.Load(node, findKey);
}

// Removes the requests alone; DeleteSavedFind takes care of the name and the count.
DBError OVUserAccount::DeleteFindRequests(const KTAbstractKey& key, const KTAbstractKey& findKey) {
    KTPosition data;
    if (!DataPos(data)) return DBError(DBError::kDataMissing);
    KTKey<255> path = Path({&KClientUserDataRequests, &key, &findKey});
    return data.NodeExists(path) ? data.Delete(path) : DBError(DBError::kDataMissing);
}
