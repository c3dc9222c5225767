#include "dbcore/DBCatalog.h"

#include "basekit/Unicode.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

namespace Quarn {

namespace {

/// The name-list key of a name: its case folding in UTF-8, so that names
/// differing only in letter case meet. False when the name cannot be one.
bool MakeNameKey(const unistring& name, KTKey<255>& key) {
    if (name.empty() || name.size() > DBCatalog::kMaxNameLength) return false;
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
    key.Clear();
    return key.AppendGroup(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

/// A key stored as a value: its length byte and content.
bool ReadStoredKey(KTPosition& position, const KTAbstractKey& at, KTSerialKey<9>& key) {
    uint8_t bytes[10]{};
    uint32_t length = 0;
    if (position.Get(at, bytes, length, sizeof bytes) == 0 || length == 0 || length > sizeof bytes ||
        bytes[0] + 1u != length)
        return false;
    key = KTKey<9>::FromContent(bytes + 1, bytes[0]);
    return true;
}

template <size_t N, size_t M> KTKey<255> Path(const KTKey<N>& first, const KTKey<M>& second) {
    return KTAbstractKey::Concat(first, second);
}

KTKey<255> ItemPath(const KTAbstractKey& member, const KTAbstractKey& field) {
    KTKey<255> path(KItems);
    path.Append(member);
    path.Append(field);
    return path;
}

} // namespace

DBCatalog::DBCatalog(KTFile& file, const KTAbstractKey& rootKey) : mFile(&file), mRootKey(rootKey) {}

bool DBCatalog::AnchorAtRoot(KTPosition& position) const {
    return position.GetAnchor(*mFile, mRootKey);
}

uint32_t DBCatalog::GetOrderCount(const KTAbstractKey& ordering) const {
    KTPosition position;
    if (!AnchorAtRoot(position)) return 0;
    KTKey<255> list(KIndex);
    list.Append(ordering);
    if (position.GetAnchor(position, list).IsError()) return 0;
    // The order's keys are 1, 2, 3, ...: the last one is the count.
    KTInt32Key last;
    last.Clear();
    return position.GetPrev(last) ? last.GetValue() : 0;
}

uint32_t DBCatalog::GetMemberCount() const {
    return GetOrderCount(KList);
}

DBError DBCatalog::CreateMember(const unistring& name, KTSerialKey<9>& key, int32_t type) {
    KTKey<255> nameKey;
    if (!MakeNameKey(name, nameKey)) return DBError(DBError::kInvalidRequest);
    DBError error = mFile->BeginTransaction();
    if (error.IsError()) return error;
    KTSerialKey<9> existing;
    if (GetKeyByName(name, existing)) {
        mFile->AbortTransaction();
        return DBError(DBError::kNameInUse);
    }
    KTPosition root;
    error = root.PutAnchor(*mFile, mRootKey);
    KTSerialKey<9> made;
    if (!error.IsError()) error = root.GenerateSerialKey(made);
    uint32_t ordinal = GetMemberCount() + 1;
    std::string stored = Unicode::CompressSCSU(name);
    const uint64_t noFlags = 0;
    if (!error.IsError())
        error = root.Put(ItemPath(made, KName), stored.data(), static_cast<uint32_t>(stored.size()));
    if (!error.IsError()) error = root.PutSwapped(ItemPath(made, KType), type);
    if (!error.IsError()) error = root.PutSwapped(ItemPath(made, KMemberFlags), noFlags);
    if (!error.IsError()) error = root.PutSwapped(ItemPath(made, KPrivateMemberFlags), noFlags);
    if (!error.IsError()) {
        KTKey<255> entry = Path(KIndex, KList);
        entry.Append(KTInt32Key(ordinal));
        error = root.Put(entry, made.GetBytes(), made.GetLength() + 1u);
    }
    if (!error.IsError()) {
        KTKey<255> entry(KNameList);
        if (!entry.Append(nameKey))
            error = DBError(DBError::kInvalidRequest);
        else
            error = root.Put(entry, made.GetBytes(), made.GetLength() + 1u);
    }
    if (error.IsError()) {
        mFile->AbortTransaction();
        return error;
    }
    error = mFile->CommitTransaction();
    if (!error.IsError()) key = made;
    return error;
}

bool DBCatalog::GetKeyByName(const unistring& name, KTSerialKey<9>& key) const {
    KTKey<255> nameKey;
    KTPosition position;
    if (!MakeNameKey(name, nameKey) || !AnchorAtRoot(position)) return false;
    KTKey<255> entry(KNameList);
    return entry.Append(nameKey) && ReadStoredKey(position, entry, key);
}

bool DBCatalog::MemberExists(const KTAbstractKey& key) const {
    KTPosition position;
    KTKey<255> item(KItems);
    return !key.IsEmpty() && item.Append(key) && AnchorAtRoot(position) && position.NodeExists(item);
}

unistring DBCatalog::GetMemberName(const KTAbstractKey& key) const {
    KTPosition position;
    if (!AnchorAtRoot(position)) return {};
    KTKey<255> path = ItemPath(key, KName);
    uint32_t length = 0;
    if (position.Get(path, nullptr, length, 0) != 1) return {};
    std::string stored(length, '\0');
    position.Get(path, stored.data(), length, length);
    unistring name;
    Unicode::ExpandSCSU(stored, name);
    return name;
}

int32_t DBCatalog::GetMemberType(const KTAbstractKey& key) const {
    KTPosition position;
    int32_t type = 0;
    if (!AnchorAtRoot(position) || !position.GetSwapped(ItemPath(key, KType), type)) return 0;
    return type;
}

bool DBCatalog::GetKeyByIndex(const KTAbstractKey& ordering, uint32_t position, KTSerialKey<9>& key) const {
    KTPosition root;
    if (position == 0 || !AnchorAtRoot(root)) return false;
    KTKey<255> entry(KIndex);
    entry.Append(ordering);
    entry.Append(KTInt32Key(position));
    return ReadStoredKey(root, entry, key);
}

KTSerialKey<9> DBCatalog::GetModCount() const {
    return KTSerialKey<9>(mFile->GetModCount());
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
