#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "dbcore/KTPosition.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Quarn {

class DBCatalogMember;
class KTFile;

/// The named members of one kind, kept below a root key of a file:
///   <root>/KItems/<member key>/KName, KType, KMemberFlags, KPrivateMemberFlags
///                              and below that whatever the member kind keeps
///   <root>/KIndex/KList/<KTInt32Key 1, 2, ...>   the member keys in order of creation
///   <root>/KCustomList/<KTInt32Key 1, 2, ...>    the member keys in the custom order
///   <root>/KNameList/<case-folded name, UTF-8>   the member key, for lookups by name
///   <root>/KSerNum                               the last member serial handed out
/// Names are stored SCSU-coded, numbers big-endian (KType 4 bytes, the flags
/// 8 bytes), member keys as stored keys (length byte and content). Every
/// member is in both orders; a new one goes to the end of each. Folder
/// markers (member flags kFolderBegin, kFolderEnd) are members without an
/// entry in the name list, so their names need not be unique.
///
/// Each change is written in one transaction of its own (or of the caller's,
/// when one is open) and then reported to the change callback, with the
/// catalog's root key and the member's key (KNull when the change is not one
/// member's).
class DBCatalog {
public:
    class DBMemberIterator;
    using ChangeCallback =
        std::function<void(const KTAbstractKey& catalogKey, const KTAbstractKey& memberKey)>;

    /// Bits of the member flags.
    enum : uint64_t { kFolderBegin = 0x1, kFolderEnd = 0x2, kFolderCollapsed = 0x4 };

    static constexpr size_t kMaxNameLength = 100;

    DBCatalog(KTFile& file, const KTAbstractKey& rootKey);
    DBCatalog(const DBCatalog&) = delete;
    DBCatalog& operator=(const DBCatalog&) = delete;
    virtual ~DBCatalog() = default;

    KTFile& GetFile() const { return *mFile; }
    const KTKey<255>& GetRootKey() const { return mRootKey; }
    bool IsCatalogKey(const KTAbstractKey& key) const { return key == mRootKey; }
    /// False until the first member was made.
    bool Exists() const;

    /// Adds a member at the end of both orders. An empty name, one longer than
    /// kMaxNameLength, and one that another member has (in any letter case)
    /// are refused; folder markers need only a name of a valid length.
    DBError CreateMember(const unistring& name, KTSerialKey<9>& key, int32_t type = 0, uint64_t flags = 0);
    /// The same rules as CreateMember; the member keeps its key.
    DBError RenameMember(const KTAbstractKey& key, const unistring& name);
    /// Removes the member, everything below its node and its places in the orders.
    DBError DeleteMember(const KTAbstractKey& key);
    /// 0 when the name may be given to the member (KUnknown for a new one):
    /// kInvalidRequest for a bad length, kNameInUse when another member has it.
    DBError CheckName(const unistring& name, const KTAbstractKey& key) const;

    uint32_t GetMemberCount() const;
    bool GetKeyByName(const unistring& name, KTSerialKey<9>& key) const;
    bool MemberExists(const KTAbstractKey& key) const;
    unistring GetMemberName(const KTAbstractKey& key) const;
    int32_t GetMemberType(const KTAbstractKey& key) const;
    virtual uint64_t GetMemberFlags(const KTAbstractKey& key) const;
    DBError SetMemberFlags(const KTAbstractKey& key, uint64_t flags);
    bool MemberIsFolderBegin(const KTAbstractKey& key) const { return GetMemberFlags(key) & kFolderBegin; }
    bool MemberIsFolderEnd(const KTAbstractKey& key) const { return GetMemberFlags(key) & kFolderEnd; }

    /// The key at a position (from 1) of a stored order: KList (creation) or
    /// KCustomList (the custom order).
    bool GetKeyByIndex(const KTAbstractKey& ordering, uint32_t position, KTSerialKey<9>& key) const;
    uint32_t GetOrderCount(const KTAbstractKey& ordering) const;
    /// Every key of a stored order, first to last.
    std::vector<KTSerialKey<9>> GetOrder(const KTAbstractKey& ordering) const;
    /// Changes with every change of the file.
    KTSerialKey<9> GetModCount() const;

    void SetChangeCallback(ChangeCallback callback) { mChangeCallback = std::move(callback); }
    /// Reports a change to the callback once no transaction of the file is open
    /// any more; changes inside a caller's transaction are the caller's to report.
    void NoteChange(const KTAbstractKey& memberKey) const;

protected:
    friend class M_DBCustomList;

    /// Runs inside the delete's transaction before the member's nodes go, for
    /// catalogs that keep data of a member elsewhere in the file.
    virtual DBError OnDeleteMember(const KTAbstractKey&) { return {}; }
    /// Replaces a stored order by the keys given.
    DBError WriteOrder(const KTAbstractKey& ordering, const std::vector<KTSerialKey<9>>& keys);

private:
    bool AnchorAtRoot(KTPosition& position) const;

    KTFile* mFile;
    KTKey<255> mRootKey;
    ChangeCallback mChangeCallback;
};

/// One member of a catalog, addressed by its key. A member that is not open
/// writes each change at once; an open member (Open, or Create) keeps its
/// changes until Commit writes them in one transaction, or Abort drops them.
/// Its reads see its own open changes.
class DBCatalogMember {
public:
    DBCatalogMember(DBCatalog& catalog, const KTAbstractKey& key) : mCatalog(&catalog), mKey(key) {}
    /// A copy stands on the same member but shares none of its open changes.
    DBCatalogMember(const DBCatalogMember& other) : mCatalog(other.mCatalog), mKey(other.mKey) {}
    DBCatalogMember& operator=(const DBCatalogMember& other);
    /// Drops open changes as this class's Abort does.
    virtual ~DBCatalogMember();

    const KTSerialKey<9>& GetKey() const { return mKey; }
    /// Stands on another member; open changes are dropped.
    void SetKey(const KTAbstractKey& key);
    DBCatalog& GetParentCatalog() const { return *mCatalog; }

    bool Exists() const { return mCatalog->MemberExists(mKey); }
    unistring GetName() const;
    int32_t GetType() const { return mCatalog->GetMemberType(mKey); }
    uint64_t GetMemberFlags() const { return mCatalog->GetMemberFlags(mKey); }
    bool IsFolderBegin() const { return GetMemberFlags() & DBCatalog::kFolderBegin; }
    bool IsFolderEnd() const { return GetMemberFlags() & DBCatalog::kFolderEnd; }
    bool IsFolderEntry() const {
        return GetMemberFlags() & (DBCatalog::kFolderBegin | DBCatalog::kFolderEnd);
    }

    /// Makes a new member for an object that stands on KUnknown and leaves it
    /// open: what is set before Commit goes in with it, and Abort removes it again.
    DBError Create(const unistring& name, int32_t type = 0);
    /// kDataMissing when the member is not there.
    virtual DBError Open();
    /// kInvalidRequest when not open. A failed commit writes nothing and leaves
    /// the member open with its changes.
    virtual DBError Commit();
    virtual void Abort();
    bool IsOpen() const { return mOpen; }
    bool IsDirty() const { return mPendingName.has_value() || !mPending.empty(); }

    DBError SetName(const unistring& name);
    /// Removes the member; the object then stands on KUnknown.
    DBError Delete();

protected:
    /// The member's own data at a key below its node. Reads see open changes.
    bool ReadItem(const KTAbstractKey& subKey, std::vector<uint8_t>& bytes) const;
    DBError WriteItem(const KTAbstractKey& subKey, std::span<const uint8_t> bytes);
    DBError RemoveItem(const KTAbstractKey& subKey);
    template <KTSwappable T> bool ReadSwapped(const KTAbstractKey& subKey, T& value) const {
        std::vector<uint8_t> bytes;
        if (!ReadItem(subKey, bytes) || bytes.size() != sizeof(T)) return false;
        std::memcpy(&value, bytes.data(), sizeof(T));
        KTByteOrder::FromBigEndianInPlace(value);
        return true;
    }
    template <KTSwappable T> DBError WriteSwapped(const KTAbstractKey& subKey, T value) {
        uint8_t bytes[sizeof(T)];
        KTByteOrder::ToBigEndian(value, bytes);
        return WriteItem(subKey, bytes);
    }
    /// A key kept as a value: its length byte and content.
    bool ReadKeyItem(const KTAbstractKey& subKey, KTSerialKey<9>& key) const;
    DBError WriteKeyItem(const KTAbstractKey& subKey, const KTAbstractKey& key);

private:
    void DropChanges();

    DBCatalog* mCatalog;
    KTSerialKey<9> mKey;
    bool mOpen{false};
    bool mCreatedHere{false};
    std::optional<unistring> mPendingName;
    /// By the content bytes of the sub-key; no value means a removal.
    std::map<std::vector<uint8_t>, std::optional<std::vector<uint8_t>>> mPending;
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
    /// KUnknown when the iterator stands on no member.
    KTSerialKey<9> CurrentKey() const { return mOnMember ? mMember->GetKey() : KTSerialKey<9>(); }
    int32_t CurrentIndex() const { return mIndex; }
    /// Moves to the position and gives the member there.
    DBCatalogMember* operator[](int32_t position) {
        Reset(position);
        return Current();
    }
    int32_t GetCount() const;
    DBCatalog& GetCatalog() const { return mCatalog; }

private:
    bool Move(int32_t delta);

    DBCatalog& mCatalog;
    std::unique_ptr<DBCatalogMember> mMember;
    KTKey<255> mOrdering;
    int32_t mIndex{0};
    bool mOnMember{false};
};

} // namespace Quarn
