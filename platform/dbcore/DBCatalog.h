#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTBytesLess.h"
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
class DBFileUser;
class KTFile;
class KTTransaction;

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
///
/// A catalog opened for change (Open) holds one transaction of the file until
/// Commit or Revert: every write to the file meanwhile, the catalog's and any
/// other, is kept or dropped with it, and changes are reported at the commit.
/// A catalog that prefers automatic commits is opened with OpenForAutoCommit,
/// which holds nothing: each change is stored at once.
///
///   <root>/KDefaults                  the default ordering (4 bytes) and direction (1 byte)
///   temporary store <root>/KState/<member key>   1 byte: the folder's collapsed state
///                                     kept in local state mode; it answers for
///                                     the folder until a stored change replaces it
/// Local state mode (asked for, or a read-only or shared file) keeps the
/// folder states of the one user in the temporary store, so opening and
/// closing folders never writes to the file itself.
class DBCatalog {
public:
    class DBMemberIterator;
    class DBMemberFilter;
    class DBNameFilter;

    /// Orderings of iterators, which the lists use as their sort columns.
    enum OrderingID : int32_t {
        kOrderByCreation = 1,
        kOrderByName = 2,     // ICU collation of the names, root locale
        kOrderByType = 3,     // member type, then creation
        kOrderCustom = 4,     // the custom order the user arranges
        kOrderByTypeName = 5, // member type, then name
    };
    using ChangeCallback =
        std::function<void(const KTAbstractKey& catalogKey, const KTAbstractKey& memberKey)>;

    /// Bits of the member flags.
    enum : uint64_t { kFolderBegin = 0x1, kFolderEnd = 0x2, kFolderCollapsed = 0x4 };

    static constexpr size_t kMaxNameLength = 100;

    DBCatalog(KTFile& file, const KTAbstractKey& rootKey);
    DBCatalog(const DBCatalog&) = delete;
    DBCatalog& operator=(const DBCatalog&) = delete;
    virtual ~DBCatalog();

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
    /// Changes with every change of the file, and of the catalog's local state.
    KTSerialKey<9> GetModCount() const;
    uint64_t GetModValue() const;

    void SetChangeCallback(ChangeCallback callback) { mChangeCallback = std::move(callback); }
    /// Reports a change to the callback once no transaction of the file is open
    /// any more; changes inside a caller's transaction are the caller's to report.
    void NoteChange(const KTAbstractKey& memberKey) const;

    /// The file user whose catalog this is; none for a catalog made on a bare file.
    virtual DBFileUser* GetFileUser() const { return mFileUser; }
    void SetFileUser(DBFileUser* fileUser) { mFileUser = fileUser; }

    /// Change of the catalog as a whole (see the class note).
    virtual bool PrefersAutoCommit() const { return false; }
    bool IsOpen() const { return mOpen; }
    /// Whether anything changed since Open.
    bool IsDirty() const;
    /// kInvalidRequest when open already or while a transaction of the file is open.
    DBError Open();
    virtual DBError OpenForAutoCommit();
    /// kInvalidRequest when not open.
    DBError Commit();
    /// Drops every change since Open.
    virtual void Revert();

    /// The ordering lists start with: kOrderByCreation ascending until one is stored;
    /// a stored value of any other length is left aside.
    DBError SetDefaultOrdering(int32_t ordering, bool ascending);
    virtual void GetDefaultOrdering(int32_t& ordering, bool& ascending) const;
    /// The members in an ordering (kInvalidRequest-free: an unknown ordering is creation order).
    std::vector<KTSerialKey<9>> GetOrdered(int32_t ordering) const;
    /// A new iterator before the first member of the ordering.
    virtual std::unique_ptr<DBMemberIterator> MakeIterator(int32_t ordering);
    /// A new member object of the catalog's member type on the key.
    virtual std::unique_ptr<DBCatalogMember> MakeMember(const KTAbstractKey& key);

    virtual void SetLocalStateMode(bool on) { mLocalStateMode = on; }
    bool IsLocalStateMode() const;
    /// Whether the folder begin marker is collapsed (flag kFolderCollapsed).
    bool GetFolderState(const KTAbstractKey& key) const;
    DBError SetFolderState(const KTAbstractKey& key, bool collapsed);

    /// Anchors the position at the member's own data node, reading only;
    /// false when the member is not there or the node cannot be had.
    /// ReleasePos lets go of it.
    bool GetDataPos(const KTAbstractKey& key, KTPosition& position) const;
    void ReleasePos(KTPosition& position) const { position.Invalidate(); }

    /// The name (cut to the length), or the name with a number after it, that no
    /// other member than the key's has; empty when none is found (DBUniqueName).
    unistring MakeUniqueName(const unistring& name, const KTAbstractKey& key,
                             size_t maxLength = kMaxNameLength) const;
    /// A new member with everything of the source but its name and place:
    /// at the end of both orders (then shifted as SetNewItemShiftCount asked).
    DBError DuplicateMember(const KTAbstractKey& sourceKey, const unistring& name, KTSerialKey<9>& key);

protected:
    friend class M_DBCustomList;

    /// Runs inside the delete's transaction before the member's nodes go, for
    /// catalogs that keep data of a member elsewhere in the file.
    virtual DBError OnDeleteMember(const KTAbstractKey&) { return {}; }
    /// Replaces a stored order by the keys given.
    DBError WriteOrder(const KTAbstractKey& ordering, const std::vector<KTSerialKey<9>>& keys);

private:
    bool AnchorAtRoot(KTPosition& position) const;
    KTFile* GetLocalStore() const;
    DBError ApplyNewItemShift(const KTAbstractKey& key);

    KTFile* mFile;
    KTKey<255> mRootKey;
    ChangeCallback mChangeCallback;
    DBFileUser* mFileUser{nullptr};
    std::unique_ptr<KTTransaction> mTransaction;
    bool mOpen{false};
    uint64_t mModCountAtOpen{0};
    bool mLocalStateMode{false};
    /// Places toward the front that the next new member moves in the custom order.
    uint32_t mNewItemShift{0};
};

/// Decides which members an iterator walks.
class DBCatalog::DBMemberFilter {
public:
    virtual ~DBMemberFilter() = default;
    virtual bool MemberSatisfiesFilter(const KTAbstractKey& key) const = 0;
};

/// Members whose name holds the text, letter case aside; the empty text lets all through.
class DBCatalog::DBNameFilter : public DBCatalog::DBMemberFilter {
public:
    DBNameFilter(const DBCatalog& catalog, const unistring& text);
    bool MemberSatisfiesFilter(const KTAbstractKey& key) const override;

private:
    const DBCatalog& mCatalog;
    unistring mFolded;
};

/// Folders only (their begin markers), or list members only (no folder markers).
class DBTypeFilter : public DBCatalog::DBMemberFilter {
public:
    enum : int32_t { kFolders = 1, kListMembers = 2 };
    DBTypeFilter(const DBCatalog& catalog, int32_t type) : mCatalog(catalog), mType(type) {}
    bool MemberSatisfiesFilter(const KTAbstractKey& key) const override;

private:
    const DBCatalog& mCatalog;
    int32_t mType;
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
    /// Open changes wait for Commit. A subclass that keeps its changes in
    /// memory of its own marks them with SetDirty; Commit and Abort clear it.
    bool IsDirty() const { return mMarkedDirty || mPendingName.has_value() || !mPending.empty(); }
    void SetDirty(bool on) { mMarkedDirty = on; }

    DBError SetName(const unistring& name);
    /// Removes the member; the object then stands on KUnknown.
    DBError Delete();
    /// Makes a new member as a copy of the source (under the name given, or
    /// the source's name made unique) and stands on it; the source's open
    /// changes are not copied.
    DBError Duplicate(const DBCatalogMember& source, const unistring& name = {});
    size_t GetMaxNameLen() const { return DBCatalog::kMaxNameLength; }
    bool GetFolderState() const { return mCatalog->GetFolderState(mKey); }
    DBError SetFolderState(bool collapsed) { return mCatalog->SetFolderState(mKey, collapsed); }
    DBFileUser* GetFileUser() const { return mCatalog->GetFileUser(); }
    bool GetDataPos(KTPosition& position) const { return mCatalog->GetDataPos(mKey, position); }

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
    /// A text kept SCSU-coded; empty when missing.
    unistring ReadTextItem(const KTAbstractKey& subKey) const;
    DBError WriteTextItem(const KTAbstractKey& subKey, const unistring& text);
    /// Texts kept as one text, CR (U+000D) between them.
    std::vector<unistring> ReadTextList(const KTAbstractKey& subKey) const;
    DBError WriteTextList(const KTAbstractKey& subKey, const std::vector<unistring>& texts);
    /// A key kept as a value: its length byte and content.
    bool ReadKeyItem(const KTAbstractKey& subKey, KTSerialKey<9>& key) const;
    DBError WriteKeyItem(const KTAbstractKey& subKey, const KTAbstractKey& key);

private:
    void DropChanges();

    DBCatalog* mCatalog;
    KTSerialKey<9> mKey;
    bool mOpen{false};
    bool mCreatedHere{false};
    bool mMarkedDirty{false};
    std::optional<unistring> mPendingName;
    /// By the content bytes of the sub-key; no value means a removal.
    std::map<std::vector<uint8_t>, std::optional<std::vector<uint8_t>>, KTBytesLess> mPending;
};

/// Walks a catalog's members in an ordering through one member object that
/// it owns and points at the member it stands on. Positions count from 1
/// among the members the filters let through; 0 stands before the first and
/// GetCount() + 1 after the last. The iterator reads the ordering once and
/// again after the catalog changed (IsValidPosition is false until then).
class DBCatalog::DBMemberIterator {
public:
    DBMemberIterator(DBCatalog& catalog, std::unique_ptr<DBCatalogMember> member, int32_t position,
                     const KTAbstractKey& orderingKey);
    DBMemberIterator(DBCatalog& catalog, std::unique_ptr<DBCatalogMember> member, int32_t position,
                     int32_t ordering);
    virtual ~DBMemberIterator();
    DBMemberIterator(const DBMemberIterator&) = delete;
    DBMemberIterator& operator=(const DBMemberIterator&) = delete;

    void Reset(int32_t position = 0);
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
    DBCatalogMember* Get(int32_t position) { return (*this)[position]; }
    /// Moves by the offset from where the iterator stands.
    DBCatalogMember* GetFromCurrent(int32_t offset) { return (*this)[mIndex + offset]; }
    bool GetIndexByKey(const KTAbstractKey& key, int32_t& position);
    bool GetKeyByIndex(int32_t position, KTSerialKey<9>& key);
    /// The position among all members of the ordering, filters aside; 0 when none.
    int32_t GetTrueIndexFromIndex(int32_t position);
    int32_t GetNumberAccessible() { return GetCount(); }
    int32_t GetCount();
    /// False once the catalog changed after the iterator read its ordering.
    bool IsValidPosition() const;
    void AddFilter(std::unique_ptr<DBMemberFilter> filter);
    int32_t GetOrdering() const { return mOrdering; }
    DBCatalog& GetCatalog() const { return mCatalog; }

private:
    bool Move(int32_t delta);
    void Refresh();

    DBCatalog& mCatalog;
    std::unique_ptr<DBCatalogMember> mMember;
    int32_t mOrdering;
    std::vector<std::unique_ptr<DBMemberFilter>> mFilters;
    std::vector<KTSerialKey<9>> mAll;
    /// Indexes into mAll of the members the filters let through.
    std::vector<uint32_t> mPassing;
    uint64_t mReadAt{0};
    bool mRead{false};
    int32_t mIndex{0};
    bool mOnMember{false};
};

} // namespace Quarn
