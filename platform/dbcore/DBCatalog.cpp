#include "dbcore/DBCatalog.h"

#include "basekit/Unicode.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>

namespace Quarn {

namespace {

constexpr uint64_t kFolderMarkers = DBCatalog::kFolderBegin | DBCatalog::kFolderEnd;

/// The stored orders every member has a place in.
const KTAbstractKey* const kMemberOrders[] = {&KList, &KCustomList};

bool ValidNameLength(const unistring& name) {
    return !name.empty() && name.size() <= DBCatalog::kMaxNameLength;
}

/// The name-list key of a name: its case folding in UTF-8, so that names
/// differing only in letter case meet. False when the name cannot be one.
bool MakeNameKey(const unistring& name, KTKey<255>& key) {
    if (!ValidNameLength(name)) return false;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strFoldCase(nullptr, 0, name.data(), static_cast<int32_t>(name.size()),
                                   U_FOLD_CASE_DEFAULT, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
    unistring folded(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFoldCase(folded.data(), length, name.data(), static_cast<int32_t>(name.size()), U_FOLD_CASE_DEFAULT,
                  &status);
    if (U_FAILURE(status)) return false;
    std::string bytes = folded.ToUTF8();
    key = KNameList;
    return key.AppendGroup(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool DecodeStoredKey(const uint8_t* bytes, size_t length, KTSerialKey<9>& key) {
    if (length == 0 || length > 10 || bytes[0] + 1u != length) return false;
    key = KTKey<9>::FromContent(bytes + 1, bytes[0]);
    return true;
}

/// A key stored as a value: its length byte and content.
bool ReadStoredKey(KTPosition& position, const KTAbstractKey& at, KTSerialKey<9>& key) {
    uint8_t bytes[10]{};
    uint32_t length = 0;
    if (position.Get(at, bytes, length, sizeof bytes) == 0 || length > sizeof bytes) return false;
    return DecodeStoredKey(bytes, length, key);
}

DBError PutStoredKey(KTPosition& position, const KTAbstractKey& at, const KTAbstractKey& key) {
    return position.Put(at, key.GetBytes(), key.GetLength() + 1u);
}

KTKey<255> ItemPath(const KTAbstractKey& member, const KTAbstractKey& field = KNull) {
    KTKey<255> path(KItems);
    path.Append(member);
    path.Append(field);
    return path;
}

/// Where a stored order lives below the root.
KTKey<255> OrderPath(const KTAbstractKey& ordering) {
    if (ordering == KCustomList) return KTKey<255>(KCustomList);
    KTKey<255> path(KIndex);
    path.Append(ordering);
    return path;
}

std::vector<uint8_t> ContentOf(const KTAbstractKey& key) {
    return {key.GetContent(), key.GetContent() + key.GetLength()};
}

} // namespace

DBCatalog::DBCatalog(KTFile& file, const KTAbstractKey& rootKey) : mFile(&file), mRootKey(rootKey) {}

bool DBCatalog::AnchorAtRoot(KTPosition& position) const {
    return position.GetAnchor(*mFile, mRootKey);
}

bool DBCatalog::Exists() const {
    KTPosition position;
    return AnchorAtRoot(position);
}

void DBCatalog::NoteChange(const KTAbstractKey& memberKey) const {
    if (mChangeCallback && mFile->GetTransactionDepth() == 0) mChangeCallback(mRootKey, memberKey);
}

uint32_t DBCatalog::GetOrderCount(const KTAbstractKey& ordering) const {
    KTPosition position;
    if (!AnchorAtRoot(position) || position.GetAnchor(position, OrderPath(ordering)).IsError()) return 0;
    // The order's keys are 1, 2, 3, ...: the last one is the count.
    KTInt32Key last;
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
        if (proxy.GetFullSize() <= sizeof bytes && DecodeStoredKey(bytes, proxy.GetFullSize(), key))
            keys.push_back(key);
    }
    return keys;
}

DBError DBCatalog::WriteOrder(const KTAbstractKey& ordering, const std::vector<KTSerialKey<9>>& keys) {
    KTTransaction transaction(*mFile);
    if (transaction.GetError().IsError()) return transaction.GetError();
    KTPosition root;
    DBError error = root.PutAnchor(*mFile, mRootKey);
    KTKey<255> path = OrderPath(ordering);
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
    if (GetKeyByName(name, existing) && !(existing == key)) return DBError(DBError::kNameInUse);
    return {};
}

DBError DBCatalog::CreateMember(const unistring& name, KTSerialKey<9>& key, int32_t type, uint64_t flags) {
    bool folder = flags & kFolderMarkers;
    KTKey<255> nameKey;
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
        entry.Append(KTInt32Key(GetOrderCount(*ordering) + 1));
        error = PutStoredKey(root, entry, made);
    }
    if (!error.IsError() && !folder) error = PutStoredKey(root, nameKey, made);
    if (!error.IsError()) error = transaction.Commit();
    if (error.IsError()) return error;
    key = made;
    NoteChange(made);
    return {};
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
    DBError error = OnDeleteMember(key);
    KTPosition root;
    if (!error.IsError()) error = root.PutAnchor(*mFile, mRootKey);
    KTKey<255> nameKey;
    if (!error.IsError() && !(GetMemberFlags(key) & kFolderMarkers) &&
        MakeNameKey(GetMemberName(key), nameKey) && root.NodeExists(nameKey))
        error = root.Delete(nameKey);
    for (const KTAbstractKey* ordering : kMemberOrders) {
        if (error.IsError()) break;
        std::vector<KTSerialKey<9>> order = GetOrder(*ordering);
        std::erase_if(order, [&key](const KTSerialKey<9>& entry) { return entry == key; });
        error = WriteOrder(*ordering, order);
    }
    if (!error.IsError()) error = root.Delete(ItemPath(key));
    if (!error.IsError()) error = transaction.Commit();
    if (!error.IsError()) NoteChange(key);
    return error;
}

bool DBCatalog::GetKeyByName(const unistring& name, KTSerialKey<9>& key) const {
    KTKey<255> nameKey;
    KTPosition position;
    return MakeNameKey(name, nameKey) && AnchorAtRoot(position) && ReadStoredKey(position, nameKey, key);
}

bool DBCatalog::MemberExists(const KTAbstractKey& key) const {
    KTPosition position;
    return !key.IsEmpty() && !(key == KUnknown) && AnchorAtRoot(position) &&
           position.NodeExists(ItemPath(key));
}

unistring DBCatalog::GetMemberName(const KTAbstractKey& key) const {
    KTPosition position;
    std::vector<uint8_t> stored;
    if (!AnchorAtRoot(position) || position.Get(ItemPath(key, KName), stored) != 1) return {};
    unistring name;
    Unicode::ExpandSCSU(std::string(stored.begin(), stored.end()), name);
    return name;
}

int32_t DBCatalog::GetMemberType(const KTAbstractKey& key) const {
    KTPosition position;
    int32_t type = 0;
    if (!AnchorAtRoot(position) || !position.GetSwapped(ItemPath(key, KType), type)) return 0;
    return type;
}

uint64_t DBCatalog::GetMemberFlags(const KTAbstractKey& key) const {
    KTPosition position;
    uint64_t flags = 0;
    if (!AnchorAtRoot(position) || !position.GetSwapped(ItemPath(key, KMemberFlags), flags)) return 0;
    return flags;
}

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
    if (position == 0 || !AnchorAtRoot(root)) return false;
    KTKey<255> entry = OrderPath(ordering);
    entry.Append(KTInt32Key(position));
    return ReadStoredKey(root, entry, key);
}

KTSerialKey<9> DBCatalog::GetModCount() const {
    return KTSerialKey<9>(mFile->GetModCount());
}

DBCatalogMember::~DBCatalogMember() {
    DBCatalogMember::Abort();
}

DBCatalogMember& DBCatalogMember::operator=(const DBCatalogMember& other) {
    if (this == &other) return *this;
    DBCatalogMember::Abort();
    mCatalog = other.mCatalog;
    mKey = other.mKey;
    return *this;
}

void DBCatalogMember::SetKey(const KTAbstractKey& key) {
    DropChanges();
    mKey = key;
}

void DBCatalogMember::DropChanges() {
    mOpen = false;
    mCreatedHere = false;
    mPendingName.reset();
    mPending.clear();
}

unistring DBCatalogMember::GetName() const {
    return mPendingName ? *mPendingName : mCatalog->GetMemberName(mKey);
}

DBError DBCatalogMember::Create(const unistring& name, int32_t type) {
    if (!(mKey == KUnknown)) return DBError(DBError::kInvalidRequest);
    KTSerialKey<9> made;
    DBError error = mCatalog->CreateMember(name, made, type);
    if (error.IsError()) return error;
    DropChanges();
    mKey = made;
    mOpen = true;
    mCreatedHere = true;
    return {};
}

DBError DBCatalogMember::Open() {
    if (mOpen) return {};
    if (!Exists()) return DBError(DBError::kDataMissing);
    mOpen = true;
    return {};
}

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
        if (bytes)
            error = item.Put(path, bytes->data(), static_cast<uint32_t>(bytes->size()));
        else if (item.NodeExists(path))
            error = item.Delete(path);
    }
    if (!error.IsError()) error = transaction.Commit();
    if (error.IsError()) return error;
    DropChanges();
    mCatalog->NoteChange(mKey);
    return {};
}

void DBCatalogMember::Abort() {
    if (mOpen && mCreatedHere) {
        mCatalog->DeleteMember(mKey);
        mKey = KUnknown;
    }
    DropChanges();
}

DBError DBCatalogMember::SetName(const unistring& name) {
    DBError error = mCatalog->CheckName(name, mKey);
    if (error.IsError() && !(IsFolderEntry() && error == DBError::kNameInUse)) return error;
    if (!mOpen) return mCatalog->RenameMember(mKey, name);
    mPendingName = name;
    return {};
}

DBError DBCatalogMember::Delete() {
    DropChanges();
    DBError error = mCatalog->DeleteMember(mKey);
    if (!error.IsError()) mKey = KUnknown;
    return error;
}

bool DBCatalogMember::ReadItem(const KTAbstractKey& subKey, std::vector<uint8_t>& bytes) const {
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

bool DBCatalogMember::ReadKeyItem(const KTAbstractKey& subKey, KTSerialKey<9>& key) const {
    std::vector<uint8_t> bytes;
    return ReadItem(subKey, bytes) && DecodeStoredKey(bytes.data(), bytes.size(), key);
}

DBError DBCatalogMember::WriteKeyItem(const KTAbstractKey& subKey, const KTAbstractKey& key) {
    if (key.GetLength() > 9) return DBError(DBError::kInvalidRequest);
    return WriteItem(subKey, std::span<const uint8_t>(key.GetBytes(), key.GetLength() + 1u));
}

DBCatalog::DBMemberIterator::DBMemberIterator(DBCatalog& catalog, std::unique_ptr<DBCatalogMember> member,
                                              int32_t position, const KTAbstractKey& orderingKey)
    : mCatalog(catalog), mMember(std::move(member)), mOrdering(orderingKey) {
    Reset(position);
}

DBCatalog::DBMemberIterator::~DBMemberIterator() = default;

int32_t DBCatalog::DBMemberIterator::GetCount() const {
    return static_cast<int32_t>(mCatalog.GetOrderCount(mOrdering));
}

void DBCatalog::DBMemberIterator::Reset(int32_t position) {
    int32_t count = GetCount();
    mIndex = position < 0 ? 0 : (position > count ? count + 1 : position);
    mOnMember = false;
    if (mIndex < 1 || mIndex > count) return;
    KTSerialKey<9> key;
    if (!mCatalog.GetKeyByIndex(mOrdering, static_cast<uint32_t>(mIndex), key)) return;
    mMember->SetKey(key);
    mOnMember = true;
}

bool DBCatalog::DBMemberIterator::Move(int32_t delta) {
    Reset(mIndex + delta);
    return mOnMember;
}

} // namespace Quarn
