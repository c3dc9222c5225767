#pragma once

#include "dbcore/BlobProxy.h"
#include "dbcore/DBError.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKey.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <type_traits>
#include <vector>

namespace Quarn {

class KTFile;
class Task;
class HFrame;

/// The tree a position walks. The SQLite store needs no more of it than the file.
class KTPlusTree {
public:
    KTFile* GetFile() const { return mFile; }
    void SetFile(KTFile* file) { mFile = file; }

private:
    KTFile* mFile{nullptr};
};

/// Page and slot places of a paged tree. The SQLite store has neither, so
/// they stay 0; they are kept for callers that read or log them.
struct KTRESlot {
    uint32_t page{0};
    uint16_t index{0};
};
struct HSlotPos {
    uint32_t page{0};
    uint16_t level{0};
    uint16_t index{0};
};

namespace KTByteOrder {
template <typename T> void ToBigEndian(T value, uint8_t* out) {
    std::memcpy(out, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::little) std::reverse(out, out + sizeof(T));
}
template <typename T> void FromBigEndianInPlace(T& value) {
    if constexpr (std::endian::native == std::endian::little) {
        auto* bytes = reinterpret_cast<uint8_t*>(&value);
        std::reverse(bytes, bytes + sizeof(T));
    }
}
} // namespace KTByteOrder

/// The numbers whose bytes the Swapped family moves.
template <typename T>
concept KTSwappable = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

/// A place in a file's key tree: anchored at a node, it reads, writes and
/// walks the nodes below it. Keys given to it are paths relative to the
/// anchor, one tree level per group.
///
/// Node states of reads and moves: 0 no node; 1 a node whose data went to
/// the caller; 2 a node that is there but whose data was not transferred.
class KTPosition {
public:
    /// Modes of CopyFrom: merge keeps nodes of the destination that the
    /// source lacks; replace first empties each copied node's subtree.
    enum CopyMode : int32_t { kCopyMerge = 0, kCopyReplace = 1 };

    KTPosition() = default;
    KTPosition(const KTPosition& other);
    KTPosition(const KTPosition& position, const KTAbstractKey& key);
    KTPosition& operator=(const KTPosition& other);
    virtual ~KTPosition() = default;

    uint32_t GetAnchorPageNum() const { return mAnchorPageNum; }
    uint32_t GetCurrentPageNum() const { return mCurrentPageNum; }
    const HSlotPos& GetAnchorSlot() const { return mAnchorSlot; }
    uint16_t GetAnchorSlotLevel() const { return mAnchorSlotLevel; }
    uint16_t GetAnchorSlotIndex() const { return mAnchorSlotIndex; }
    uint16_t GetCurrentSlotLevel() const { return mCurrentSlotLevel; }
    uint16_t GetCurrentSlotIndex() const { return mCurrentSlotIndex; }
    /// The file's modification count when the position was anchored.
    uint64_t GetModCount() const { return mModCount; }
    HFrame* GetFrameHint() const { return mFrameHint; }
    const KTRESlot& GetSlot() const { return mSlot; }
    /// The anchor's full path from the root.
    const KTKey<255>& GetAnchorPath() const { return mAnchorPath; }
    /// The full path of the node last read or moved to (after a move that
    /// found nothing, the path of the level it moved in).
    const KTKey<255>& GetCurrentPath() const { return mCurrentPath; }
    uint64_t GetLocalId() const { return mLocalId; }
    int32_t GetKTType() const { return mKTType; }
    KTFile* GetFilePtr() const { return mTree.GetFile(); }

    bool IsAssociated() const { return mKTType > 0; }
    bool IsLocalFile() const { return mKTType >= 5; }
    bool IsRemoteFile() const { return mKTType == 3; }
    bool IsAnchored() const { return mAnchored; }

    /// Anchors at the root of the file.
    DBError SetAnchorToRoot(KTFile& file);
    /// Anchors at the node key below the other position's anchor (which may
    /// be this one's); kDataMissing, and the position invalid, when it is not there.
    DBError SetAnchor(const KTPosition& position, const KTAbstractKey& key);
    DBError GetAnchor(const KTPosition& position, const KTAbstractKey& key) {
        return SetAnchor(position, key);
    }
    /// Anchors at the node key below the other position's anchor, making it
    /// and its missing ancestors.
    DBError PutAnchor(const KTPosition& position, const KTAbstractKey& key);
    /// Forgets the anchor; the position stays with its file.
    void Invalidate();

    /// Whether the node is there, anchored at it if so; a node not there
    /// is an answer here, not an error (none is made).
    bool GetAnchor(KTFile& file, const KTAbstractKey& key);
    DBError SetAnchor(KTFile& file, const KTAbstractKey& key) {
        SetAnchorToRoot(file);
        return SetAnchor(*this, key);
    }
    DBError PutAnchor(KTFile& file, const KTAbstractKey& key) {
        SetAnchorToRoot(file);
        return PutAnchor(*this, key);
    }

    /// The node's state, without transferring its data.
    int32_t Get(const KTAbstractKey& key);
    /// Reads at most width bytes of the node's data into buffer; length gets
    /// the node's full data size, which may exceed width.
    int32_t Get(const KTAbstractKey& key, void* buffer, uint32_t& length, uint32_t width);
    /// Reads all of the node's data into bytes (emptied first).
    int32_t Get(const KTAbstractKey& key, std::vector<uint8_t>& bytes);
    bool NodeExists(const KTAbstractKey& key) { return Get(key) != 0; }

    /// Stores the data at the node, making it and its missing ancestors.
    DBError Put(const KTAbstractKey& key, const void* data, uint32_t length);
    /// As Put, for a node the caller read in the transaction open now: the
    /// write may wait to go with those of the node's next siblings, in one
    /// statement. Reads of the file see it at once.
    DBError Rewrite(const KTAbstractKey& key, const void* data, uint32_t length);
    /// Stores at most maxLength bytes of the proxy's data, after the node's
    /// present data when append is set.
    DBError Put(const KTAbstractKey& key, const BlobProxy& source, bool append, int32_t maxLength);
    using ChildData = KTChildData;
    /// Stores the data of children of the node (which must be there), as Put
    /// would one by one, all or none; many children cost one statement.
    DBError PutChildren(const KTAbstractKey& key, std::span<const ChildData> children);
    /// Makes the node with no data.
    DBError Put(const KTAbstractKey& key) {
        NullBlobProxy none;
        return Put(key, none, false, 2147483647);
    }
    /// Removes the node and everything below it; kDataMissing when it is not there.
    DBError Delete(const KTAbstractKey& key);

    /// Moves to the next (previous) sibling of the node key names, or from an
    /// empty key to the anchor's first (last) child. The key becomes the node
    /// moved to; a node whose key would not fit the caller's key counts as none.
    template <size_t N> int32_t GetNext(KTKey<N>& key, BlobProxy& proxy) { return Move(key, true, proxy); }
    template <size_t N> int32_t GetPrev(KTKey<N>& key, BlobProxy& proxy) { return Move(key, false, proxy); }
    template <size_t N> int32_t GetNext(KTKey<N>& key) {
        NullBlobProxy none;
        return GetNext(key, none);
    }
    template <size_t N> int32_t GetPrev(KTKey<N>& key) {
        NullBlobProxy none;
        return GetPrev(key, none);
    }

    /// Reads everything below the node key names in one query, so that the
    /// reads below it that follow, up to the file's next write, are answered
    /// from memory. A subtree too big to keep is read node by node as before.
    DBError ReadAhead(const KTAbstractKey& key);
    /// The same for the anchor's children from first to last (keys of one
    /// group, both included), with only the nodes right below each that the
    /// names name (keys of one group): a query for the children, one a name.
    DBError ReadAheadChildren(const KTAbstractKey& first, const KTAbstractKey& last,
                              std::span<const KTSerialKey<9>> names);
    /// Calls visit with the data of the node `name` right below each of the
    /// anchor's children that has one (children as keys of one group), in
    /// queries of many children each.
    DBError ForEachNamedOf(std::span<const KTSerialKey<9>> children, const KTAbstractKey& name,
                           const std::function<void(size_t child, std::span<const uint8_t> data)>& visit);
    /// Calls visit with the data of each of the anchor's children named that
    /// is there (keys of one group), in queries of many children each.
    DBError ForEachChildOf(std::span<const KTSerialKey<9>> children,
                           const std::function<void(size_t child, std::span<const uint8_t> data)>& visit);
    /// Whether a read of the node would be answered without a query.
    bool IsKept(const KTAbstractKey& key) const;
    using Bytes = std::span<const uint8_t>;
    /// Calls visit with each child of the node key names (KNull: the anchor),
    /// in key order, with its key's content and its data, until visit answers
    /// false: one query for all of them. Visit must not write to the file.
    DBError ForEachChild(const KTAbstractKey& key, const std::function<bool(Bytes child, Bytes data)>& visit);
    /// Calls visit with every node two or more levels below the node key
    /// names, in key order, with the content of the path from the child down
    /// to the node's parent, the node's own key and its data, until visit
    /// answers false: one query for all of them. Visit must not write to the file.
    DBError ForEachBelowChildren(const KTAbstractKey& key,
                                 const std::function<bool(Bytes between, Bytes node, Bytes data)>& visit);
    /// As ForEachBelowChildren of the anchor, for its children from first to
    /// last only (keys of one group, both included).
    DBError ForEachBelowChildrenBetween(const KTAbstractKey& first, const KTAbstractKey& last,
                                        const std::function<bool(Bytes between, Bytes node, Bytes data)>& visit);
    /// Calls visit with the node named `name` right below each child of the
    /// anchor that has one, in key order, with the child's key content and
    /// the node's data, until visit answers false: one query, which hands
    /// over only those nodes. Visit must not write to the file.
    DBError ForEachGrandchildNamed(const KTAbstractKey& name, const std::function<bool(Bytes child, Bytes data)>& visit);

    /// Copies the source's children from first to last (both included, with
    /// their subtrees) to the same keys below this position. Both keys KNull
    /// means every child; keys of several groups must share all but their last
    /// group. The task may stop the copy (kUserCancel); nothing is then copied.
    DBError CopyFrom(const KTPosition& source, const KTAbstractKey& first, const KTAbstractKey& last,
                     int32_t mode, Task* task);
    DBError CopyFrom(const KTPosition& source, const KTAbstractKey& key, int32_t mode, Task* task) {
        return CopyFrom(source, key, key, mode, task);
    }
    DBError CopyFrom(const KTPosition& source, int32_t mode, Task* task);

    /// Counts the anchor's KSerNum (a 32-bit number, 0 when missing) up by
    /// step, stores it and gives its serial key.
    template <size_t N> DBError GenerateSerialKey(KTSerialKey<N>& key, uint32_t step = 1) {
        uint64_t value = 0;
        DBError error = GenerateSerialNumber(value, step);
        if (!error.IsError()) key.SetValue(value);
        return error;
    }

    /// Takes back a key GenerateSerialKey just gave in the transaction open
    /// now, whose node could not be written.
    template <size_t N> void TakeBackSerialKey(const KTSerialKey<N>& key, uint32_t step = 1) {
        TakeBackSerialNumber(key.GetValue(), step);
    }

    /// Reads a number stored most significant byte first; true only when the
    /// node holds exactly the number's width.
    template <KTSwappable T> bool GetSwapped(const KTAbstractKey& key, T& value) {
        uint32_t length = 0;
        int32_t state = Get(key, &value, length, sizeof(T));
        if (state == 0 || length != sizeof(T)) return false;
        KTByteOrder::FromBigEndianInPlace(value);
        return true;
    }
    template <size_t N, KTSwappable T> bool GetNextSwapped(KTKey<N>& key, T& value) {
        return MoveSwapped(key, true, value);
    }
    template <size_t N, KTSwappable T> bool GetPrevSwapped(KTKey<N>& key, T& value) {
        return MoveSwapped(key, false, value);
    }
    template <KTSwappable T> DBError PutSwapped(const KTAbstractKey& key, T value) {
        uint8_t bytes[sizeof(T)];
        KTByteOrder::ToBigEndian(value, bytes);
        return Put(key, bytes, sizeof(T));
    }

protected:
    /// For positions on files that are not opened through KTFile (hosted files).
    void SetKTType(int32_t type) { mKTType = type; }

private:
    DBError MakePath(const KTAbstractKey& key, KTKey<255>& path) const;
    void AnchorAt(KTFile& file, const KTKey<255>& path);
    /// Steps from the key's last group within the level its other groups
    /// name; `level` gets their length and `child` the content of the key
    /// moved to, valid until the file's next step.
    int32_t Step(const KTAbstractKey& key, bool forward, BlobProxy& proxy, size_t& level, Bytes& child);
    DBError GenerateSerialNumber(uint64_t& value, uint32_t step);
    void TakeBackSerialNumber(uint64_t value, uint32_t step);

    // The key is changed in place: a step copies no key but the child it finds.
    template <size_t N> int32_t Move(KTKey<N>& key, bool forward, BlobProxy& proxy) {
        size_t level = 0;
        Bytes child;
        int32_t state = Step(key, forward, proxy, level, child);
        if (state == 0 || level + child.size() > N) return 0;
        uint8_t content[N];
        std::memcpy(content, key.GetContent(), level);
        std::memcpy(content + level, child.data(), child.size());
        key.SetContent(content, level + child.size());
        return state;
    }
    template <size_t N, typename T> bool MoveSwapped(KTKey<N>& key, bool forward, T& value) {
        BufferBlobProxy proxy(&value, sizeof(T));
        if (Move(key, forward, proxy) != 1 || proxy.GetFullSize() != sizeof(T)) return false;
        KTByteOrder::FromBigEndianInPlace(value);
        return true;
    }

    KTPlusTree mTree;
    KTRESlot mSlot;
    HSlotPos mAnchorSlot;
    uint32_t mAnchorPageNum{0};
    uint32_t mCurrentPageNum{0};
    uint16_t mAnchorSlotLevel{0};
    uint16_t mAnchorSlotIndex{0};
    uint16_t mCurrentSlotLevel{0};
    uint16_t mCurrentSlotIndex{0};
    uint64_t mModCount{0};
    HFrame* mFrameHint{nullptr};
    KTKey<255> mAnchorPath;
    KTKey<255> mCurrentPath;
    uint64_t mLocalId{1};
    int32_t mKTType{0};
    bool mAnchored{false};
};

/// A position that carries a key of its own.
class KTTempPosition : public KTPosition {
public:
    KTTempPosition() = default;
    KTTempPosition(const KTTempPosition& other) = default;
    KTTempPosition& operator=(const KTTempPosition& other) {
        KTPosition::operator=(other);
        mKey = other.mKey;
        return *this;
    }

    const KTKey<255>& GetKey() const { return mKey; }
    void SetKey(const KTAbstractKey& key) { mKey = key; }

private:
    KTKey<255> mKey;
};

} // namespace Quarn
