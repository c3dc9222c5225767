#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <memory>

namespace Quarn {

class DBCatalogMember;
class KTFile;
class KTPosition;

/// The named members of one kind, kept below a root key of a file:
///   <root>/KItems/<member key>/KName, KType, KMemberFlags, KPrivateMemberFlags
///   <root>/KIndex/KList/<KTInt32Key 1, 2, ...>   the member keys in order of creation
///   <root>/KNameList/<case-folded name, UTF-8>   the member key, for lookups by name
///   <root>/KSerNum                               the last member serial handed out
/// Names are stored SCSU-coded, numbers big-endian (KType 4 bytes, the flags
/// 8 bytes), member keys as stored keys (length byte and content).
class DBCatalog {
public:
    class DBMemberIterator;

    static constexpr size_t kMaxNameLength = 100;

    DBCatalog(KTFile& file, const KTAbstractKey& rootKey);
    virtual ~DBCatalog() = default;

    KTFile& GetFile() const { return *mFile; }
    const KTKey<255>& GetRootKey() const { return mRootKey; }

    /// Adds a member at the end of the order. An empty name, one longer than
    /// kMaxNameLength, and one that another member has (in any letter case)
    /// are refused.
    DBError CreateMember(const unistring& name, KTSerialKey<9>& key, int32_t type = 0);
    uint32_t GetMemberCount() const;
    bool GetKeyByName(const unistring& name, KTSerialKey<9>& key) const;
    bool MemberExists(const KTAbstractKey& key) const;
    unistring GetMemberName(const KTAbstractKey& key) const;
    int32_t GetMemberType(const KTAbstractKey& key) const;
    /// The key at a position (from 1) of the order stored under KIndex / ordering.
    bool GetKeyByIndex(const KTAbstractKey& ordering, uint32_t position, KTSerialKey<9>& key) const;
    /// Changes with every change of the file.
    KTSerialKey<9> GetModCount() const;

private:
    bool AnchorAtRoot(KTPosition& position) const;
    uint32_t GetOrderCount(const KTAbstractKey& ordering) const;

    KTFile* mFile;
    KTKey<255> mRootKey;
};

/// One member of a catalog, addressed by its key.
class DBCatalogMember {
public:
    DBCatalogMember(DBCatalog& catalog, const KTAbstractKey& key) : mCatalog(&catalog), mKey(key) {}
    virtual ~DBCatalogMember() = default;

    const KTSerialKey<9>& GetKey() const { return mKey; }
    void SetKey(const KTAbstractKey& key) { mKey = key; }
    DBCatalog& GetParentCatalog() const { return *mCatalog; }

    bool Exists() const { return mCatalog->MemberExists(mKey); }
    unistring GetName() const { return mCatalog->GetMemberName(mKey); }
    int32_t GetType() const { return mCatalog->GetMemberType(mKey); }

private:
    DBCatalog* mCatalog;
    KTSerialKey<9> mKey;
};

/// Walks a catalog's members in a stored order through one member object
/// that it owns and points at the member it stands on. Positions count from
/// 1; 0 stands before the first member and GetCount() + 1 after the last.
class DBCatalog::DBMemberIterator {
public:
    DBMemberIterator(DBCatalog& catalog, std::unique_ptr<DBCatalogMember> member, int32_t position,
                     const KTAbstractKey& orderingKey);
    virtual ~DBMemberIterator();
    DBMemberIterator(const DBMemberIterator&) = delete;
    DBMemberIterator& operator=(const DBMemberIterator&) = delete;

    void Reset(int32_t position);
    /// True when the iterator stands on a member afterwards.
    bool Next(int32_t count = 1) { return Move(count); }
    bool Prev(int32_t count = 1) { return Move(-count); }
    /// The member stood on; none before the first and after the last.
    DBCatalogMember* Current() const { return mOnMember ? mMember.get() : nullptr; }
    int32_t CurrentIndex() const { return mIndex; }
    /// Moves to the position and gives the member there.
    DBCatalogMember* operator[](int32_t position) {
        Reset(position);
        return Current();
    }
    int32_t GetCount() const;

private:
    bool Move(int32_t delta);

    DBCatalog& mCatalog;
    std::unique_ptr<DBCatalogMember> mMember;
    KTKey<255> mOrdering;
    int32_t mIndex{0};
    bool mOnMember{false};
};

} // namespace Quarn
