/*
 * Stores a catalog of members below one root key of a KTFile, with a node per member, two stored
 * orders that list member keys from 1 upwards, and a name list that leads from a folded name to a
 * key. The catalog's writing methods keep these structures in step, mostly inside a transaction,
 * and then report through NoteChange. A member object either writes straight through or, while
 * open, holds its edits back until Commit. The iterator caches an ordered and filtered list of
 * keys and reads it again once the files' modification counts have moved.
 */
#include "dbcore/DBCatalog.h"

#include "basekit/Unicode.h"
#include "dbcore/DBUniqueName.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"

#include "dbcore/DBFileUser.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>

namespace Quarn {

namespace {

// A member with either bit set is a folder marker. Markers stay out of the name list, so two
// folders may share a name and GetKeyByName does not find them.
constexpr uint64_t kFolderMarkers = DBCatalog::kFolderBegin | DBCatalog::kFolderEnd;

/// The stored orders every member has a place in.
const KTAbstractKey* const kMemberOrders[] = {&KList, &KCustomList};

// The length counts UTF-16 units, not characters. This is the whole check for folder names; other
// names must also yield a name key.
bool ValidNameLength(const unistring& name) {
    return !name.empty() && name.size() <= DBCatalog::kMaxNameLength;
}

/// The name-list key of a name: its case folding in UTF-8, so that names
/// differing only in letter case meet. False when the name cannot be one.
bool MakeNameKey(const unistring& name, KTKey<255>& key) {
    if (!ValidNameLength(name)) return false;
    UErrorCode status = U_ZERO_ERROR;
    // This call only measures: with no buffer, ICU reports an overflow and returns the length
    // needed, so that one error is expected. Folding can lengthen a name: "ß" (one unit) becomes
    // "ss" (two).
    int32_t length = u_strFoldCase(nullptr, 0, name.data(), static_cast<int32_t>(name.size()),
                                   U_FOLD_CASE_DEFAULT, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
    unistring folded(static_cast<size_t>(length), u'\0');
    // ICU functions do nothing when handed a failed status, so the overflow from measuring must be
    // cleared before the real call.
    status = U_ZERO_ERROR;
    u_strFoldCase(folded.data(), length, name.data(), static_cast<int32_t>(name.size()), U_FOLD_CASE_DEFAULT,
                  &status);
    // The buffer has no room for a terminator, which ICU reports as a warning. U_FAILURE lets
    // warnings pass, so a full buffer is fine here.
    if (U_FAILURE(status)) return false;
    std::string bytes = folded.ToUTF8();
    key = KNameList;
    // The result is passed on: a folded name that AppendGroup refuses is not usable as a member
    // name.
    return key.AppendGroup(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The first byte holds the content length, so the total must be exactly one more. Bytes 02 01 05
// with length 3 decode (2 + 1 = 3); the same bytes with length 4 are refused. Ten bytes is the
// most, for a content of nine.
bool DecodeStoredKey(const uint8_t* bytes, size_t length, KTSerialKey<9>& key) {
    if (length == 0 || length > 10 || bytes[0] + 1u != length) return false;
    key = KTKey<9>::FromContent(bytes + 1, bytes[0]);
    return true;
}

/// A key stored as a value: its length byte and content.
bool ReadStoredKey(KTPosition& position, const KTAbstractKey& at, KTSerialKey<9>& key) {
    uint8_t bytes[10]{};
    uint32_t length = 0;
    // A reported length above the buffer size means the value is no stored key, and it is refused
    // before the bytes are decoded.
    if (position.Get(at, bytes, length, sizeof bytes) == 0 || length > sizeof bytes) return false;
    return DecodeStoredKey(bytes, length, key);
}

// Writes the length byte together with the content, hence the extra 1. DecodeStoredKey expects
// this form.
DBError PutStoredKey(KTPosition& position, const KTAbstractKey& at, const KTAbstractKey& key) {
    return position.Put(at, key.GetBytes(), key.GetLength() + 1u);
}

// Without a field the path names the member's own node, which MemberExists tests and DeleteMember
// removes as a whole.
KTKey<255> ItemPath(const KTAbstractKey& member, const KTAbstractKey& field = KNull) {
    KTKey<255> path(KItems);
    path.Append(member);
    path.Append(field);
    return path;
}

/// Where a stored order lives below the root.
KTKey<255> OrderPath(const KTAbstractKey& ordering) {
    // The custom order sits directly below the root, while other orders sit below KIndex. Readers
    // and writers must both come through here to meet at the same place.
    if (ordering == KCustomList) return KTKey<255>(KCustomList);
    KTKey<255> path(KIndex);
    path.Append(ordering);
    return path;
}

// The content without its length byte serves as the map key for pending edits;
// DBCatalogMember::Commit turns it back into a key with FromContent.
std::vector<uint8_t> ContentOf(const KTAbstractKey& key) {
    return {key.GetContent(), key.GetContent() + key.GetLength()};
}

} // namespace

// The file is held by pointer and must outlive the catalog.
DBCatalog::DBCatalog(KTFile& file, const KTAbstractKey& rootKey) : mFile(&file), mRootKey(rootKey) {}

DBCatalog::~DBCatalog() {
    // An open catalog that nobody committed keeps nothing.
    mTransaction.reset();
}

// Used by the reading methods. It fails when the root is not there, whereas the writing methods
// use PutAnchor.
bool DBCatalog::AnchorAtRoot(KTPosition& position) const {
    return position.GetAnchor(*mFile, mRootKey);
}

bool DBCatalog::Exists() const {
    KTPosition position;
    return AnchorAtRoot(position);
}

// Silent while a transaction is running on the file, because its changes may still be dropped.
// Edits made between DBCatalog::Open and Commit are therefore not reported one by one; Commit
// reports them together with KNull.
void DBCatalog::NoteChange(const KTAbstractKey& memberKey) const {
    if (mChangeCallback && mFile->GetTransactionDepth() == 0) mChangeCallback(mRootKey, memberKey);
}

uint32_t DBCatalog::GetOrderCount(const KTAbstractKey& ordering) const {
    KTPosition position;
    if (!AnchorAtRoot(position) || position.GetAnchor(position, OrderPath(ordering)).IsError()) return 0;
    // The order's keys are 1, 2, 3, ...: the last one is the count.
    KTInt32Key last;
    // Stepping back from a cleared key lands on the last entry. This is right as a count only
    // while the numbers have no gaps, which WriteOrder ensures by renumbering.
    last.Clear();
    return position.GetPrev(last) ? last.GetValue() : 0;
}

std::vector<KTSerialKey<9>> DBCatalog::GetOrder(const KTAbstractKey& ordering) const {
    std::vector<KTSerialKey<9>> keys;
    KTPosition position;
    if (!AnchorAtRoot(position) || position.GetAnchor(position, OrderPath(ordering)).IsError()) return keys;
    KTInt32Key entry;
    entry.Clear();
    uint8_t bytes[10]{};
    BufferBlobProxy proxy(bytes, sizeof bytes);
    while (position.GetNext(entry, proxy) == 1) {
        KTSerialKey<9> key;
        // Entries that do not decode are skipped, so the list can be shorter than GetOrderCount
        // says.
        if (proxy.GetFullSize() <= sizeof bytes && DecodeStoredKey(bytes, proxy.GetFullSize(), key))
            keys.push_back(key);
    }
    return keys;
}

// Replaces a stored order as a whole, in one transaction, so that a failure between deleting and
// rewriting does not cost the old order.
DBError DBCatalog::WriteOrder(const KTAbstractKey& ordering, const std::vector<KTSerialKey<9>>& keys) {
    KTTransaction transaction(*mFile);
    if (transaction.GetError().IsError()) return transaction.GetError();
    KTPosition root;
    DBError error = root.PutAnchor(*mFile, mRootKey);
    KTKey<255> path = OrderPath(ordering);
    // The old entries go first, or a shorter list would leave a tail behind. Taking b out of a, b,
    // c writes 1 = a and 2 = c; without the delete, 3 = c would remain and the count would still
    // be 3.
    if (!error.IsError() && root.NodeExists(path)) error = root.Delete(path);
    for (uint32_t i = 0; i < keys.size() && !error.IsError(); ++i) {
        KTKey<255> entry(path);
        entry.Append(KTInt32Key(i + 1));
        error = PutStoredKey(root, entry, keys[i]);
    }
    if (!error.IsError()) error = transaction.Commit();
    return error;
}

uint32_t DBCatalog::GetMemberCount() const {
    return GetOrderCount(KList);
}

DBError DBCatalog::CheckName(const unistring& name, const KTAbstractKey& key) const {
    KTKey<255> nameKey;
    if (!MakeNameKey(name, nameKey)) return DBError(DBError::kInvalidRequest);
    KTSerialKey<9> existing;
    // A name already held by this same member is accepted, so a member can change just the letter
    // case of its name. With KUnknown as key, any holder is a conflict.
    if (GetKeyByName(name, existing) && !(existing == key)) return DBError(DBError::kNameInUse);
    return {};
}

// Writes the member's node, its place in both orders and its name-list entry as one transaction.
// The caller's key is set only after the commit and is untouched on failure.
DBError DBCatalog::CreateMember(const unistring& name, KTSerialKey<9>& key, int32_t type, uint64_t flags) {
    bool folder = flags & kFolderMarkers;
    KTKey<255> nameKey;
    // A folder name needs just a valid length, since no name-list entry is made for it.
    if (folder ? !ValidNameLength(name) : !MakeNameKey(name, nameKey))
        return DBError(DBError::kInvalidRequest);
    KTTransaction transaction(*mFile);
    if (transaction.GetError().IsError()) return transaction.GetError();
    KTPosition root;
    DBError error = folder ? DBError() : CheckName(name, KUnknown);
    if (!error.IsError()) error = root.PutAnchor(*mFile, mRootKey);
    KTSerialKey<9> made;
    if (!error.IsError()) error = root.GenerateSerialKey(made);
    std::string stored = Unicode::CompressSCSU(name);
    const uint64_t noFlags = 0;
    if (!error.IsError())
        error = root.Put(ItemPath(made, KName), stored.data(), static_cast<uint32_t>(stored.size()));
    if (!error.IsError()) error = root.PutSwapped(ItemPath(made, KType), type);
    if (!error.IsError()) error = root.PutSwapped(ItemPath(made, KMemberFlags), flags);
    if (!error.IsError()) error = root.PutSwapped(ItemPath(made, KPrivateMemberFlags), noFlags);
    for (const KTAbstractKey* ordering : kMemberOrders) {
        if (error.IsError()) break;
        KTKey<255> entry = OrderPath(*ordering);
        // The new member goes to the end of each order: with three members stored, it becomes
        // entry 4 in both.
        entry.Append(KTInt32Key(GetOrderCount(*ordering) + 1));
        error = PutStoredKey(root, entry, made);
    }
    if (!error.IsError() && !folder) error = PutStoredKey(root, nameKey, made);
    // Must follow the appending above, because the shift applies only to a member that is last in
    // the custom order.
    if (!error.IsError()) error = ApplyNewItemShift(made);
    if (!error.IsError()) error = transaction.Commit();
    if (error.IsError()) return error;
    key = made;
    NoteChange(made);
    return {};
}

// Moves a member just added to the custom order up from the end by the requested number of places.
// The request is used up even when nothing moves, so it cannot affect a later member.
DBError DBCatalog::ApplyNewItemShift(const KTAbstractKey& key) {
    uint32_t shift = std::exchange(mNewItemShift, 0);
    if (shift == 0) return {};
    std::vector<KTSerialKey<9>> order = GetOrder(KCustomList);
    if (order.empty() || !(order.back() == key)) return {};
    // With five entries and a shift of 2, the target is 4 - 2 = 2: after the new key is popped and
    // inserted at index 2, two entries follow it. A shift of 9 exceeds 4 and gives index 0, the
    // front.
    size_t target = order.size() - 1 >= shift ? order.size() - 1 - shift : 0;
    order.pop_back();
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(target), KTSerialKey<9>(key));
    return WriteOrder(KCustomList, order);
}

DBError DBCatalog::RenameMember(const KTAbstractKey& key, const unistring& name) {
    if (!MemberExists(key)) return DBError(DBError::kDataMissing);
    bool folder = GetMemberFlags(key) & kFolderMarkers;
    KTKey<255> nameKey;
    KTKey<255> oldNameKey;
    if (folder ? !ValidNameLength(name) : !MakeNameKey(name, nameKey))
        return DBError(DBError::kInvalidRequest);
    DBError error = folder ? DBError() : CheckName(name, key);
    if (error.IsError()) return error;
    KTTransaction transaction(*mFile);
    if (transaction.GetError().IsError()) return transaction.GetError();
    KTPosition root;
    error = root.PutAnchor(*mFile, mRootKey);
    // The old entry is removed before the name is overwritten, because its key is computed from
    // the stored name. It must also go before the new entry is written: when only letter case
    // changes, both keys are equal and a later delete would remove the new entry.
    if (!error.IsError() && !folder && MakeNameKey(GetMemberName(key), oldNameKey) &&
        root.NodeExists(oldNameKey))
        error = root.Delete(oldNameKey);
    std::string stored = Unicode::CompressSCSU(name);
    if (!error.IsError())
        error = root.Put(ItemPath(key, KName), stored.data(), static_cast<uint32_t>(stored.size()));
    if (!error.IsError() && !folder) error = PutStoredKey(root, nameKey, key);
    if (!error.IsError()) error = transaction.Commit();
    if (!error.IsError()) NoteChange(key);
    return error;
}

DBError DBCatalog::DeleteMember(const KTAbstractKey& key) {
    if (!MemberExists(key)) return DBError(DBError::kDataMissing);
    KTTransaction transaction(*mFile);
    if (transaction.GetError().IsError()) return transaction.GetError();
    // The hook runs inside the transaction while the member is still complete, and an error from
    // it stops the deletion.
    DBError error = OnDeleteMember(key);
    KTPosition root;
    if (!error.IsError()) error = root.PutAnchor(*mFile, mRootKey);
    KTKey<255> nameKey;
    // Flags and name are read from the member's node, so the name-list entry has to go before the
    // node does.
    if (!error.IsError() && !(GetMemberFlags(key) & kFolderMarkers) &&
        MakeNameKey(GetMemberName(key), nameKey) && root.NodeExists(nameKey))
        error = root.Delete(nameKey);
    for (const KTAbstractKey* ordering : kMemberOrders) {
        if (error.IsError()) break;
        std::vector<KTSerialKey<9>> order = GetOrder(*ordering);
        // Rewriting the filtered list closes the gap the member leaves, which keeps the last
        // number equal to the count.
        std::erase_if(order, [&key](const KTSerialKey<9>& entry) { return entry == key; });
        error = WriteOrder(*ordering, order);
    }
    if (!error.IsError()) error = root.Delete(ItemPath(key));
    if (!error.IsError()) error = transaction.Commit();
    if (!error.IsError()) NoteChange(key);
    return error;
}

// Finds a name regardless of letter case, since the name is folded before the lookup. Returns
// false for a name that cannot be a key as well as for one not in the list.
bool DBCatalog::GetKeyByName(const unistring& name, KTSerialKey<9>& key) const {
    KTKey<255> nameKey;
    KTPosition position;
    return MakeNameKey(name, nameKey) && AnchorAtRoot(position) && ReadStoredKey(position, nameKey, key);
}

bool DBCatalog::MemberExists(const KTAbstractKey& key) const {
    KTPosition position;
    // An empty key or KUnknown stands for no member and is turned away before a path is built from
    // it.
    return !key.IsEmpty() && !(key == KUnknown) && AnchorAtRoot(position) &&
           position.NodeExists(ItemPath(key));
}

unistring DBCatalog::GetMemberName(const KTAbstractKey& key) const {
    KTPosition position;
    std::vector<uint8_t> stored;
    // A missing member gives an empty name. Stored names are never empty, as CreateMember and
    // RenameMember refuse them.
    if (!AnchorAtRoot(position) || position.Get(ItemPath(key, KName), stored) != 1) return {};
    unistring name;
    Unicode::ExpandSCSU(std::string(stored.begin(), stored.end()), name);
    return name;
}

// Returns 0 both for a stored type of 0 and for a missing member; callers that must tell them
// apart need MemberExists.
int32_t DBCatalog::GetMemberType(const KTAbstractKey& key) const {
    KTPosition position;
    int32_t type = 0;
    if (!AnchorAtRoot(position) || !position.GetSwapped(ItemPath(key, KType), type)) return 0;
    return type;
}

uint64_t DBCatalog::GetMemberFlags(const KTAbstractKey& key) const {
    KTPosition position;
    uint64_t flags = 0;
    // A missing member reads as having no flags, and so looks like a plain list member rather than
    // a folder.
    if (!AnchorAtRoot(position) || !position.GetSwapped(ItemPath(key, KMemberFlags), flags)) return 0;
    return flags;
}

// Replaces the whole flag word. To change one bit, read the flags first and pass the rest back, as
// SetFolderState does.
DBError DBCatalog::SetMemberFlags(const KTAbstractKey& key, uint64_t flags) {
    if (!MemberExists(key)) return DBError(DBError::kDataMissing);
    KTPosition root;
    DBError error = root.PutAnchor(*mFile, mRootKey);
    if (!error.IsError()) error = root.PutSwapped(ItemPath(key, KMemberFlags), flags);
    if (!error.IsError()) NoteChange(key);
    return error;
}

bool DBCatalog::GetKeyByIndex(const KTAbstractKey& ordering, uint32_t position, KTSerialKey<9>& key) const {
    KTPosition root;
    // Positions start at 1, matching the numbers WriteOrder stores.
    if (position == 0 || !AnchorAtRoot(root)) return false;
    KTKey<255> entry = OrderPath(ordering);
    entry.Append(KTInt32Key(position));
    return ReadStoredKey(root, entry, key);
}

KTSerialKey<9> DBCatalog::GetModCount() const {
    return KTSerialKey<9>(GetModValue());
}

// Adds the count of the local store, because folder states may be written there while the main
// file stays unchanged. Iterators compare this sum to decide whether to read again.
uint64_t DBCatalog::GetModValue() const {
    KTFile* local = GetLocalStore();
    return mFile->GetModCount() + (local ? local->GetModCount() : 0);
}

bool DBCatalog::IsDirty() const {
    // Compares the count of the whole file, so a write made elsewhere in the file since opening
    // also counts as a change. A closed catalog is never dirty.
    return mOpen && mFile->GetModCount() != mModCountAtOpen;
}

// Starts a transaction that lasts until Commit or Revert. It is refused when the file already has
// one running.
DBError DBCatalog::Open() {
    if (mOpen || mFile->GetTransactionDepth() > 0) return DBError(DBError::kInvalidRequest);
    auto transaction = std::make_unique<KTTransaction>(*mFile);
    if (transaction->GetError().IsError()) return transaction->GetError();
    mTransaction = std::move(transaction);
    mOpen = true;
    // Taken after the transaction has begun, so that starting it cannot make the catalog look
    // changed.
    mModCountAtOpen = mFile->GetModCount();
    return {};
}

// Opens without a transaction: edits take effect as they are made, Commit merely closes and
// reports, and Revert cannot take them back.
DBError DBCatalog::OpenForAutoCommit() {
    if (mOpen) return DBError(DBError::kInvalidRequest);
    mOpen = true;
    mModCountAtOpen = mFile->GetModCount();
    return {};
}

DBError DBCatalog::Commit() {
    if (!mOpen) return DBError(DBError::kInvalidRequest);
    // Must be read before mOpen is cleared, since IsDirty returns false for a closed catalog.
    bool changed = IsDirty();
    DBError error;
    if (mTransaction) error = mTransaction->Commit();
    // The transaction is released before NoteChange, which stays silent while the file has one.
    // The catalog is closed even if the commit failed, so the caller must open it again to retry.
    mTransaction.reset();
    mOpen = false;
    if (!error.IsError() && changed) NoteChange(KNull);
    return error;
}

void DBCatalog::Revert() {
    // Without a transaction nothing is dropped, so nothing is reported.
    bool changed = IsDirty() && mTransaction;
    mTransaction.reset();
    mOpen = false;
    // Lists that read the dropped changes read again.
    if (changed) NoteChange(KNull);
}

DBError DBCatalog::SetDefaultOrdering(int32_t ordering, bool ascending) {
    if (ordering < kOrderByCreation || ordering > kOrderByTypeName) return DBError(DBError::kInvalidRequest);
    uint8_t bytes[5];
    // The value is five bytes: the order as four big-endian bytes, then 1 for ascending or 0 for
    // descending. An order numbered 3, descending, is stored as 00 00 00 03 00.
    KTByteOrder::ToBigEndian(ordering, bytes);
    bytes[4] = ascending ? 1 : 0;
    KTPosition root;
    DBError error = root.PutAnchor(*mFile, mRootKey);
    if (!error.IsError()) error = root.Put(KDefaults, bytes, sizeof bytes);
    if (!error.IsError()) NoteChange(KNull);
    return error;
}

void DBCatalog::GetDefaultOrdering(int32_t& ordering, bool& ascending) const {
    // The defaults are set first, so each early return below leaves the caller a usable answer
    // when the value is missing, has another size or is out of range.
    ordering = kOrderByCreation;
    ascending = true;
    KTPosition root;
    std::vector<uint8_t> bytes;
    if (!AnchorAtRoot(root) || root.Get(KDefaults, bytes) != 1 || bytes.size() != 5) return;
    int32_t stored = 0;
    // Copied rather than read through a cast pointer, because the byte vector does not hold an
    // int32_t object.
    std::memcpy(&stored, bytes.data(), 4);
    KTByteOrder::FromBigEndianInPlace(stored);
    if (stored < kOrderByCreation || stored > kOrderByTypeName) return;
    ordering = stored;
    ascending = bytes[4] != 0;
}

namespace {

struct CollatorCloser {
    // unique_ptr calls this only for a non-null collator, so a failed ucol_open needs no case of
    // its own.
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

/// The sort keys of names in the root collation; a name the collator cannot
/// take sorts by its code units.
std::vector<std::vector<uint8_t>> SortKeys(const std::vector<unistring>& names) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, CollatorCloser> collator(ucol_open("", &status));
    std::vector<std::vector<uint8_t>> keys;
    keys.reserve(names.size());
    for (const unistring& name : names) {
        std::vector<uint8_t> key;
        // The collator is opened once for the whole list, so either each name gets a collation key
        // or each gets code units. The two kinds are not comparable and never mix in one sort.
        if (collator && U_SUCCESS(status)) {
            int32_t length = static_cast<int32_t>(name.size());
            // The first call only measures; the second fills the key.
            int32_t needed = ucol_getSortKey(collator.get(), name.data(), length, nullptr, 0);
            key.resize(static_cast<size_t>(std::max(needed, 0)));
            if (needed > 0) ucol_getSortKey(collator.get(), name.data(), length, key.data(), needed);
        } else {
            for (char16_t unit : name) {
                // High byte first makes bytewise comparison follow code unit order: U+00FF becomes
                // 00 FF and sorts before U+0100, 01 00. Low byte first would reverse those two.
                key.push_back(static_cast<uint8_t>(unit >> 8));
                key.push_back(static_cast<uint8_t>(unit));
            }
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

} // namespace

std::vector<KTSerialKey<9>> DBCatalog::GetOrdered(int32_t ordering) const {
    if (ordering == kOrderCustom) return GetOrder(KCustomList);
    std::vector<KTSerialKey<9>> keys = GetOrder(KList);
    // An order not handled here falls back to creation order.
    if (ordering != kOrderByName && ordering != kOrderByType && ordering != kOrderByTypeName) return keys;
    std::vector<unistring> names;
    std::vector<int32_t> types;
    for (const auto& key : keys) {
        // The criterion that plays no part gets the same value for each member, so a single
        // comparison serves the three sorted orders and needless reads are avoided.
        names.push_back(ordering == kOrderByType ? unistring() : GetMemberName(key));
        types.push_back(ordering == kOrderByName ? 0 : GetMemberType(key));
    }
    std::vector<std::vector<uint8_t>> sortKeys = SortKeys(names);
    // Indexes are sorted instead of keys, so types and sortKeys stay aligned with keys during the
    // sort.
    std::vector<size_t> at(keys.size());
    for (size_t i = 0; i < at.size(); ++i)
        at[i] = i;
    // Stable: members that compare equal stay in creation order.
    std::stable_sort(at.begin(), at.end(), [&](size_t a, size_t b) {
        // Type decides first, name second. With (2, B), (1, C), (1, A) ordered by type and name,
        // the indexes come out as 2, 1, 0.
        if (types[a] != types[b]) return types[a] < types[b];
        return sortKeys[a] < sortKeys[b];
    });
    std::vector<KTSerialKey<9>> ordered;
    ordered.reserve(keys.size());
    for (size_t i : at)
        ordered.push_back(keys[i]);
    return ordered;
}

std::unique_ptr<DBCatalog::DBMemberIterator> DBCatalog::MakeIterator(int32_t ordering) {
    // Starts at position 0, before the first member, so the first Move(1) lands on member 1.
    return std::make_unique<DBMemberIterator>(*this, MakeMember(KUnknown), 0, ordering);
}

std::unique_ptr<DBCatalogMember> DBCatalog::MakeMember(const KTAbstractKey& key) {
    return std::make_unique<DBCatalogMember>(*this, key);
}

KTFile* DBCatalog::GetLocalStore() const {
    return mFileUser ? mFileUser->GetTempFile() : nullptr;
}

bool DBCatalog::IsLocalStateMode() const {
    if (!GetLocalStore()) return false;
    // GetLocalStore returns null without a file user, so mFileUser is set by the time it is used
    // here.
    return mLocalStateMode || mFileUser->IsReadOnly() || mFileUser->IsShareable();
}

namespace {

// The root key comes first, which keeps states of catalogs with different roots apart in the
// shared local store.
KTKey<255> LocalStatePath(const KTAbstractKey& root, const KTAbstractKey& member) {
    KTKey<255> path(root);
    path.Append(KState);
    path.Append(member);
    return path;
}

} // namespace

bool DBCatalog::GetFolderState(const KTAbstractKey& key) const {
    // A state kept for this user alone outlives the mode that kept it: a
    // folder opened in a folder the user may only view stays open.
    if (GetLocalStore()) {
        KTPosition local;
        uint8_t state = 0;
        uint32_t length = 0;
        if (local.SetAnchorToRoot(*GetLocalStore()).IsError()) return false;
        // A local entry outranks the member's flag; only when there is none does the flag below
        // decide.
        if (local.Get(LocalStatePath(mRootKey, key), &state, length, 1) == 1 && length == 1) return state != 0;
    }
    return GetMemberFlags(key) & kFolderCollapsed;
}

DBError DBCatalog::SetFolderState(const KTAbstractKey& key, bool collapsed) {
    if (!MemberIsFolderBegin(key)) return DBError(DBError::kInvalidRequest);
    // In this mode the state goes to the local store and the catalog's own file is not written.
    if (IsLocalStateMode()) {
        KTPosition local;
        DBError error = local.SetAnchorToRoot(*GetLocalStore());
        uint8_t state = collapsed ? 1 : 0;
        if (!error.IsError()) error = local.Put(LocalStatePath(mRootKey, key), &state, 1);
        if (!error.IsError()) NoteChange(key);
        return error;
    }
    uint64_t flags = GetMemberFlags(key);
    // The constant is widened before it is inverted, so the upper flag bits survive whatever type
    // the constant has.
    DBError error = SetMemberFlags(key, collapsed ? flags | kFolderCollapsed : flags & ~uint64_t{kFolderCollapsed});
    // The stored state is the user's again.
    KTPosition local;
    if (!error.IsError() && GetLocalStore() && !local.SetAnchorToRoot(*GetLocalStore()).IsError())
        local.Delete(LocalStatePath(mRootKey, key));
    return error;
}

// Anchors the position at the member's node, so sub-nodes can be addressed below it. For a missing
// member the position is left untouched.
bool DBCatalog::GetDataPos(const KTAbstractKey& key, KTPosition& position) const {
    if (!MemberExists(key)) return false;
    KTPosition root;
    if (!AnchorAtRoot(root)) return false;
    KTKey<255> path = ItemPath(key);
    // The node is there: anchoring at it writes nothing (no write lock, and
    // what was read stays known).
    if (!root.NodeExists(path)) return false;
    return !position.SetAnchor(root, path).IsError();
}

DBError DBCatalog::DuplicateMember(const KTAbstractKey& sourceKey, const unistring& name, KTSerialKey<9>& key) {
    if (!MemberExists(sourceKey)) return DBError(DBError::kDataMissing);
    KTTransaction transaction(*mFile);
    if (transaction.GetError().IsError()) return transaction.GetError();
    KTSerialKey<9> source(sourceKey);
    // Set aside because CreateMember would use the shift up itself. It is restored below and
    // applied once the contents are copied, when the new member is still last in the custom order.
    uint32_t shift = std::exchange(mNewItemShift, 0);
    KTSerialKey<9> made;
    // This runs inside the outer transaction. It supplies the new member's own name, type and
    // flags, and private flags of 0, which is why those nodes are not copied.
    DBError error = CreateMember(name, made, GetMemberType(source), GetMemberFlags(source));
    KTPosition from;
    KTPosition to;
    if (!error.IsError() && (!AnchorAtRoot(from) || from.SetAnchor(from, ItemPath(source)).IsError()))
        error = DBError(DBError::kDataMissing);
    if (!error.IsError()) error = to.PutAnchor(*mFile, mRootKey);
    if (!error.IsError()) error = to.SetAnchor(to, ItemPath(made));
    // Everything of the source but the nodes that say which member it is.
    KTKey<255> keep[] = {KTKey<255>(KName), KTKey<255>(KType), KTKey<255>(KMemberFlags),
                         KTKey<255>(KPrivateMemberFlags)};
    std::vector<KTKey<255>> children;
    if (!error.IsError())
        error = from.ForEachChild(KNull, [&](KTPosition::Bytes child, KTPosition::Bytes) {
            // The children are collected first and copied afterwards, so the file is not written
            // while it is being enumerated.
            children.push_back(KTKey<255>::FromContent(child.data(), child.size()));
            return true;
        });
    for (const auto& child : children) {
        if (error.IsError()) break;
        if (std::find(std::begin(keep), std::end(keep), child) != std::end(keep)) continue;
        error = to.CopyFrom(from, child, KTPosition::kCopyReplace, nullptr);
    }
    mNewItemShift = shift;
    if (!error.IsError()) error = ApplyNewItemShift(made);
    // On failure ApplyNewItemShift is not reached, and the restored shift would otherwise act on
    // the next member created.
    mNewItemShift = 0;
    if (!error.IsError()) error = transaction.Commit();
    if (error.IsError()) return error;
    key = made;
    NoteChange(made);
    return {};
}

// Returns an empty string when no name could be made, so the result must be checked. An empty name
// starts from "Copy".
unistring DBCatalog::MakeUniqueName(const unistring& name, const KTAbstractKey& key, size_t maxLength) const {
    unistring made = name.empty() ? unistring(u"Copy") : name;
    // The limit is capped at kMaxNameLength before it is narrowed to 16 bits.
    DBCatalogUniqueName namer(static_cast<uint16_t>(std::min(maxLength, kMaxNameLength)), *this, key);
    return namer.MakeName(made, false) ? made : unistring();
}

DBCatalog::DBNameFilter::DBNameFilter(const DBCatalog& catalog, const unistring& text)
    : mCatalog(catalog), mFolded(FoldCase(text)) {}

bool DBCatalog::DBNameFilter::MemberSatisfiesFilter(const KTAbstractKey& key) const {
    // Passes when the text occurs anywhere in the name, whatever the case: "ANN" matches "Joanna".
    // An empty text is found in any name.
    return FoldCase(mCatalog.GetMemberName(key)).find(mFolded) != unistring::npos;
}

bool DBTypeFilter::MemberSatisfiesFilter(const KTAbstractKey& key) const {
    uint64_t flags = mCatalog.GetMemberFlags(key);
    // Only the begin marker counts as the folder, so a folder is not listed a second time through
    // its end marker.
    if (mType == kFolders) return flags & DBCatalog::kFolderBegin;
    if (mType == kListMembers) return !(flags & kFolderMarkers);
    return true;
}

DBCatalogMember::~DBCatalogMember() {
    // A member made by Create but not committed is deleted from the catalog here.
    DBCatalogMember::Abort();
}

DBCatalogMember& DBCatalogMember::operator=(const DBCatalogMember& other) {
    if (this == &other) return *this;
    // Abort must come before the key changes, because it may have to delete the member held so
    // far. Pending edits of the other object are not taken over, and this object ends up closed.
    DBCatalogMember::Abort();
    mCatalog = other.mCatalog;
    mKey = other.mKey;
    return *this;
}

void DBCatalogMember::SetKey(const KTAbstractKey& key) {
    // Pending edits belong to the old key and must not reach the new one. Unlike Abort, this
    // leaves a member made by Create in the catalog.
    DropChanges();
    mKey = key;
}

void DBCatalogMember::DropChanges() {
    mOpen = false;
    mMarkedDirty = false;
    mCreatedHere = false;
    mPendingName.reset();
    mPending.clear();
}

unistring DBCatalogMember::GetName() const {
    // A name set while open is visible through this object before it is stored.
    return mPendingName ? *mPendingName : mCatalog->GetMemberName(mKey);
}

DBError DBCatalogMember::Create(const unistring& name, int32_t type) {
    // Only an object that stands for no member yet can create one.
    if (!(mKey == KUnknown)) return DBError(DBError::kInvalidRequest);
    KTSerialKey<9> made;
    DBError error = mCatalog->CreateMember(name, made, type);
    if (error.IsError()) return error;
    // DropChanges clears the flags, so it has to run before they are set. The member is already
    // stored at this point; mCreatedHere lets Abort remove it again.
    DropChanges();
    mKey = made;
    mOpen = true;
    mCreatedHere = true;
    return {};
}

DBError DBCatalogMember::Open() {
    // Opening twice succeeds and keeps the edits already pending.
    if (mOpen) return {};
    if (!Exists()) return DBError(DBError::kDataMissing);
    mOpen = true;
    return {};
}

// Writes the pending name and items in one transaction. On failure the object stays open with its
// edits, so the caller can try again or abort.
DBError DBCatalogMember::Commit() {
    if (!mOpen) return DBError(DBError::kInvalidRequest);
    KTFile& file = mCatalog->GetFile();
    KTTransaction transaction(file);
    DBError error = transaction.GetError();
    if (!error.IsError() && mPendingName) error = mCatalog->RenameMember(mKey, *mPendingName);
    KTPosition item;
    if (!error.IsError()) error = item.PutAnchor(file, mCatalog->GetRootKey());
    KTKey<255> node = ItemPath(mKey);
    for (const auto& [subKey, bytes] : mPending) {
        if (error.IsError()) break;
        KTKey<255> path(node);
        path.Append(KTKey<255>::FromContent(subKey.data(), subKey.size()));
        // An entry without bytes is a deletion recorded by RemoveItem, and it is skipped if the
        // node does not exist.
        if (bytes)
            error = item.Put(path, bytes->data(), static_cast<uint32_t>(bytes->size()));
        else if (item.NodeExists(path))
            error = item.Delete(path);
    }
    if (!error.IsError()) error = transaction.Commit();
    if (error.IsError()) return error;
    // Also clears mCreatedHere, so the destructor does not delete a member that has been
    // committed.
    DropChanges();
    mCatalog->NoteChange(mKey);
    return {};
}

void DBCatalogMember::Abort() {
    // Must run before DropChanges, which clears both flags tested here.
    if (mOpen && mCreatedHere) {
        mCatalog->DeleteMember(mKey);
        mKey = KUnknown;
    }
    DropChanges();
}

DBError DBCatalogMember::SetName(const unistring& name) {
    DBError error = mCatalog->CheckName(name, mKey);
    // Folder markers may share a name, so that one error is ignored for them; an invalid name is
    // refused for any member.
    if (error.IsError() && !(IsFolderEntry() && error == DBError::kNameInUse)) return error;
    // A closed member is renamed at once. An open one only remembers the name, and RenameMember
    // checks it again at Commit.
    if (!mOpen) return mCatalog->RenameMember(mKey, name);
    mPendingName = name;
    return {};
}

DBError DBCatalogMember::Delete() {
    // Forgetting mCreatedHere first keeps a later Abort from deleting the member a second time.
    // Pending edits are lost even if the deletion fails.
    DropChanges();
    DBError error = mCatalog->DeleteMember(mKey);
    if (!error.IsError()) mKey = KUnknown;
    return error;
}

DBError DBCatalogMember::Duplicate(const DBCatalogMember& source, const unistring& name) {
    DBCatalog& catalog = source.GetParentCatalog();
    unistring copyName = name;
    // Folder markers need no unique name; list members get one.
    if (copyName.empty())
        copyName = source.IsFolderEntry() ? source.GetName() : catalog.MakeUniqueName(source.GetName(), KUnknown);
    KTSerialKey<9> made;
    DBError error = catalog.DuplicateMember(source.GetKey(), copyName, made);
    if (error.IsError()) return error;
    // This object now stands for the copy, in the source's catalog. The copy is already stored and
    // the object is closed, so Abort does not remove it.
    DropChanges();
    mCatalog = &catalog;
    mKey = made;
    return {};
}

bool DBCatalogMember::ReadItem(const KTAbstractKey& subKey, std::vector<uint8_t>& bytes) const {
    // Pending edits win over the file: a written item returns its new bytes, and a removed one
    // reads as missing although it is still stored.
    if (auto pending = mPending.find(ContentOf(subKey)); pending != mPending.end()) {
        if (!pending->second) return false;
        bytes = *pending->second;
        return true;
    }
    KTPosition root;
    if (mKey == KUnknown || !root.GetAnchor(mCatalog->GetFile(), mCatalog->GetRootKey())) return false;
    KTKey<255> path = ItemPath(mKey);
    return path.Append(subKey) && root.Get(path, bytes) != 0;
}

DBError DBCatalogMember::WriteItem(const KTAbstractKey& subKey, std::span<const uint8_t> bytes) {
    // While open, the bytes are copied into mPending and the file is not touched; the last write
    // to a sub-key wins. A closed member is written immediately.
    if (mOpen) {
        mPending[ContentOf(subKey)] = std::vector<uint8_t>(bytes.begin(), bytes.end());
        return {};
    }
    if (!Exists()) return DBError(DBError::kDataMissing);
    KTPosition root;
    DBError error = root.SetAnchor(mCatalog->GetFile(), mCatalog->GetRootKey());
    KTKey<255> path = ItemPath(mKey);
    if (!error.IsError() && !path.Append(subKey)) error = DBError(DBError::kInvalidRequest);
    if (!error.IsError()) error = root.Put(path, bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (!error.IsError()) mCatalog->NoteChange(mKey);
    return error;
}

DBError DBCatalogMember::RemoveItem(const KTAbstractKey& subKey) {
    if (mOpen) {
        // The empty optional records the deletion, so that ReadItem hides the item and Commit
        // removes it.
        mPending[ContentOf(subKey)] = std::nullopt;
        return {};
    }
    KTPosition root;
    KTKey<255> path = ItemPath(mKey);
    if (!root.GetAnchor(mCatalog->GetFile(), mCatalog->GetRootKey()) || !path.Append(subKey) ||
        !root.NodeExists(path))
        return {};
    DBError error = root.Delete(path);
    if (!error.IsError()) mCatalog->NoteChange(mKey);
    return error;
}

unistring DBCatalogMember::ReadTextItem(const KTAbstractKey& subKey) const {
    std::vector<uint8_t> bytes;
    unistring text;
    if (ReadItem(subKey, bytes)) Unicode::ExpandSCSU(std::string(bytes.begin(), bytes.end()), text);
    return text;
}

DBError DBCatalogMember::WriteTextItem(const KTAbstractKey& subKey, const unistring& text) {
    std::string stored = Unicode::CompressSCSU(text);
    return WriteItem(subKey, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(stored.data()), stored.size()));
}

std::vector<unistring> DBCatalogMember::ReadTextList(const KTAbstractKey& subKey) const {
    std::vector<unistring> texts;
    unistring all = ReadTextItem(subKey);
    // An empty string gives an empty list, so a list holding one empty text reads back as having
    // none.
    if (all.empty()) return texts;
    size_t start = 0;
    for (;;) {
        size_t end = all.find(u'\r', start);
        // Empty texts between separators are kept: "a", CR, CR, "b" reads as "a", "" and "b".
        texts.emplace_back(all.substr(start, end == unistring::npos ? unistring::npos : end - start));
        if (end == unistring::npos) break;
        start = end + 1;
    }
    return texts;
}

DBError DBCatalogMember::WriteTextList(const KTAbstractKey& subKey, const std::vector<unistring>& texts) {
    unistring all;
    for (size_t i = 0; i < texts.size(); ++i) {
        // A CR inside a text would split it in two when read back.
        if (texts[i].find(u'\r') != unistring::npos) return DBError(DBError::kInvalidRequest);
        // Separators go between texts, not after the last, so reading back does not add an empty
        // one.
        if (i > 0) all.push_back(u'\r');
        all += texts[i];
    }
    return WriteTextItem(subKey, all);
}

bool DBCatalogMember::ReadKeyItem(const KTAbstractKey& subKey, KTSerialKey<9>& key) const {
    std::vector<uint8_t> bytes;
    return ReadItem(subKey, bytes) && DecodeStoredKey(bytes.data(), bytes.size(), key);
}

DBError DBCatalogMember::WriteKeyItem(const KTAbstractKey& subKey, const KTAbstractKey& key) {
    // Longer content would be stored but refused by DecodeStoredKey, which takes at most nine
    // bytes.
    if (key.GetLength() > 9) return DBError(DBError::kInvalidRequest);
    return WriteItem(subKey, std::span<const uint8_t>(key.GetBytes(), key.GetLength() + 1u));
}

DBCatalog::DBMemberIterator::DBMemberIterator(DBCatalog& catalog, std::unique_ptr<DBCatalogMember> member,
                                              int32_t position, const KTAbstractKey& orderingKey)
    : DBMemberIterator(catalog, std::move(member), position,
                       orderingKey == KCustomList ? kOrderCustom : kOrderByCreation) {}

DBCatalog::DBMemberIterator::DBMemberIterator(DBCatalog& catalog, std::unique_ptr<DBCatalogMember> member,
                                              int32_t position, int32_t ordering)
    : mCatalog(catalog), mMember(std::move(member)), mOrdering(ordering) {
    // Reset points mMember at a key when the position is on the list, so the member must be handed
    // over non-null.
    Reset(position);
}

DBCatalog::DBMemberIterator::~DBMemberIterator() = default;

bool DBCatalog::DBMemberIterator::IsValidPosition() const {
    return mRead && mReadAt == mCatalog.GetModValue();
}

// Rebuilds the cache when it is out of date. mAll holds the keys in order, and mPassing holds
// zero-based indexes into mAll of those that satisfy each filter. With no filters, all pass.
void DBCatalog::DBMemberIterator::Refresh() {
    if (IsValidPosition()) return;
    mAll = mCatalog.GetOrdered(mOrdering);
    mPassing.clear();
    for (uint32_t i = 0; i < mAll.size(); ++i) {
        bool passes = std::all_of(mFilters.begin(), mFilters.end(),
                                  [&](const auto& filter) { return filter->MemberSatisfiesFilter(mAll[i]); });
        if (passes) mPassing.push_back(i);
    }
    mReadAt = mCatalog.GetModValue();
    mRead = true;
}

void DBCatalog::DBMemberIterator::AddFilter(std::unique_ptr<DBMemberFilter> filter) {
    if (!filter) return;
    mFilters.push_back(std::move(filter));
    // The files have not changed, so the cache must be marked unread by hand for the new filter to
    // take effect.
    mRead = false;
    Reset(0);
}

int32_t DBCatalog::DBMemberIterator::GetCount() {
    Refresh();
    return static_cast<int32_t>(mPassing.size());
}

void DBCatalog::DBMemberIterator::Reset(int32_t position) {
    int32_t count = GetCount();
    // Position 0 is before the first member and count + 1 after the last. With five members, 9
    // becomes 6, so a following Move(-1) lands on 5.
    mIndex = position < 0 ? 0 : (position > count ? count + 1 : position);
    mOnMember = false;
    if (mIndex < 1 || mIndex > count) return;
    // SetKey drops any edits pending on the member. Off the list, the member keeps its former key
    // and mOnMember tells that it is not current.
    mMember->SetKey(mAll[mPassing[static_cast<size_t>(mIndex - 1)]]);
    mOnMember = true;
}

bool DBCatalog::DBMemberIterator::Move(int32_t delta) {
    // Moves by position, not by key: if the list has changed since, the step counts from the same
    // number in the new list.
    Reset(mIndex + delta);
    return mOnMember;
}

bool DBCatalog::DBMemberIterator::GetIndexByKey(const KTAbstractKey& key, int32_t& position) {
    Refresh();
    for (size_t i = 0; i < mPassing.size(); ++i) {
        // The position found is one-based and counts only members that pass the filters. It is
        // left unchanged when the key is absent.
        if (mAll[mPassing[i]] == key) {
            position = static_cast<int32_t>(i + 1);
            return true;
        }
    }
    return false;
}

bool DBCatalog::DBMemberIterator::GetKeyByIndex(int32_t position, KTSerialKey<9>& key) {
    int32_t count = GetCount();
    if (position < 1 || position > count) return false;
    key = mAll[mPassing[static_cast<size_t>(position - 1)]];
    return true;
}

int32_t DBCatalog::DBMemberIterator::GetTrueIndexFromIndex(int32_t position) {
    int32_t count = GetCount();
    if (position < 1 || position > count) return 0;
    // Turns a filtered position into one in the unfiltered list. If mPassing holds 0 and 3,
    // position 2 gives 3 + 1 = 4; a result of 0 means no such position.
    return static_cast<int32_t>(mPassing[static_cast<size_t>(position - 1)] + 1);
}

} // namespace Quarn
