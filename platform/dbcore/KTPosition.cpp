/*
 * Addresses nodes of a file's key tree relative to an anchor, a path from the root that each
 * position carries. A position is anchored first; after that, a call joins its key to the anchor
 * path, mostly through MakePath, or hands the file the anchor path and the keys separately, and
 * the KTFile does the reading or writing. Get and Step also move a second path, the current one,
 * to the node they found, while writes leave it alone. Without an anchor, calls fail or return 0.
 */
#include "dbcore/KTPosition.h"

#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"

namespace Quarn {

// The state comes from the assignment operator, so a field added to the class has to be copied
// there for both kinds of copy to carry it.
KTPosition::KTPosition(const KTPosition& other) {
    mTree.SetFile(other.GetFilePtr());
    *this = other;
}

// SetAnchor's error cannot be returned from here. When the node is missing, the position keeps the
// file but has no anchor.
KTPosition::KTPosition(const KTPosition& position, const KTAbstractKey& key) {
    mTree.SetFile(position.GetFilePtr());
    SetAnchor(position, key);
}

KTPosition& KTPosition::operator=(const KTPosition& other) {
    // The local identifier names this position object, so it stays.
    if (this == &other) return *this;
    mTree = other.mTree;
    mSlot = other.mSlot;
    mAnchorSlot = other.mAnchorSlot;
    mAnchorPageNum = other.mAnchorPageNum;
    mCurrentPageNum = other.mCurrentPageNum;
    mAnchorSlotLevel = other.mAnchorSlotLevel;
    mAnchorSlotIndex = other.mAnchorSlotIndex;
    mCurrentSlotLevel = other.mCurrentSlotLevel;
    mCurrentSlotIndex = other.mCurrentSlotIndex;
    mModCount = other.mModCount;
    mFrameHint = other.mFrameHint;
    mAnchorPath = other.mAnchorPath;
    mCurrentPath = other.mCurrentPath;
    mKTType = other.mKTType;
    mAnchored = other.mAnchored;
    return *this;
}

// Joins the key to the anchor path: anchor [1][65] and key [1][68] give [1][65][1][68]. An empty
// key is well formed and gives the anchor itself. A joined path of more than 255 bytes is refused,
// and path then still holds the bare anchor path, so callers must look at the error before using
// it.
DBError KTPosition::MakePath(const KTAbstractKey& key, KTKey<255>& path) const {
    KTFile* file = GetFilePtr();
    if (!file) return DBError(DBError::kInvalidRequest);
    if (!mAnchored || !file->IsOpen() || !key.IsWellFormed()) return file->FailWith(DBError::kInvalidRequest);
    path = mAnchorPath;
    if (!path.Append(key)) return file->FailWith(DBError::kInvalidRequest);
    return {};
}

// Checks nothing itself: callers first make sure that the node is there, or clear mAnchored again
// as SetAnchorToRoot does. The current path starts out equal to the anchor path.
void KTPosition::AnchorAt(KTFile& file, const KTKey<255>& path) {
    mTree.SetFile(&file);
    mKTType = file.GetType();
    mAnchorPath = path;
    mCurrentPath = path;
    mModCount = file.GetModCount();
    mAnchored = true;
}

// The root is the empty path, so no node is looked up. With a closed file the position still
// remembers the file but ends up unanchored; both paths are already empty, so clearing the flag is
// enough.
DBError KTPosition::SetAnchorToRoot(KTFile& file) {
    AnchorAt(file, KTKey<255>());
    if (file.IsOpen()) return {};
    mAnchored = false;
    return file.FailWith(DBError::kInvalidRequest);
}

// The path and the file are taken from the other position before this one changes, so a position
// can be passed to its own SetAnchor to move further down. Any failure costs this position its old
// anchor.
DBError KTPosition::SetAnchor(const KTPosition& position, const KTAbstractKey& key) {
    KTKey<255> path;
    DBError error = position.MakePath(key, path);
    KTFile* file = position.GetFilePtr();
    if (!error.IsError()) {
        // Only the returned state matters here, so the node's data goes to a proxy that is not
        // read afterwards. A state of 0 counts as a missing node.
        NullBlobProxy none;
        if (file->ReadNode(path, none) == 0) error = file->FailWith(DBError::kDataMissing);
    }
    if (error.IsError()) {
        if (file) {
            mTree.SetFile(file);
            mKTType = file->GetType();
        }
        Invalidate();
        return error;
    }
    AnchorAt(*file, path);
    return {};
}

// A failed lookup is an ordinary answer here: unlike SetAnchor, this does not call FailWith
// itself. The position is tied to the file either way, but loses its old anchor when the result is
// false.
bool KTPosition::GetAnchor(KTFile& file, const KTAbstractKey& key) {
    KTKey<255> path;
    NullBlobProxy none;
    // Looked up from the root, without anchoring there first: a record's
    // table is looked up this way several times for each record changed.
    if (!file.IsOpen() || !key.IsWellFormed() || !path.Append(key) || file.ReadNode(path, none) == 0) {
        mTree.SetFile(&file);
        mKTType = file.GetType();
        mModCount = file.GetModCount();
        Invalidate();
        return false;
    }
    AnchorAt(file, path);
    return true;
}

// Has the file ensure the node instead of demanding that it exists. On failure this position is
// untouched and keeps its former anchor, which SetAnchor does not do.
DBError KTPosition::PutAnchor(const KTPosition& position, const KTAbstractKey& key) {
    KTKey<255> path;
    DBError error = position.MakePath(key, path);
    KTFile* file = position.GetFilePtr();
    if (!error.IsError()) error = file->EnsureNode(path);
    if (error.IsError()) return error;
    AnchorAt(*file, path);
    return {};
}

// The file pointer stays, so that later calls on the unanchored position can still report through
// the file's FailWith.
void KTPosition::Invalidate() {
    mAnchored = false;
    mAnchorPath.Clear();
    mCurrentPath.Clear();
}

// Returns 0 both for an unusable key and for a node that was not found; the current path moves
// only when the state is not 0.
int32_t KTPosition::Get(const KTAbstractKey& key) {
    KTKey<255> path;
    if (MakePath(key, path).IsError()) return 0;
    NullBlobProxy none;
    int32_t state = GetFilePtr()->ReadNode(path, none);
    if (state) mCurrentPath = path;
    return state;
}

int32_t KTPosition::Get(const KTAbstractKey& key, void* buffer, uint32_t& length, uint32_t width) {
    length = 0;
    KTKey<255> path;
    if (MakePath(key, path).IsError()) return 0;
    BufferBlobProxy proxy(buffer, width);
    int32_t state = GetFilePtr()->ReadNode(path, proxy);
    if (state) {
        // This is the proxy's full size and is not limited to width here, so callers should
        // compare the two before walking the buffer by length.
        length = proxy.GetFullSize();
        mCurrentPath = path;
    }
    return state;
}

// Lets the file fill the caller's vector through a small proxy that holds it by reference. The
// vector is cleared first, so a failed call leaves it empty rather than with old bytes.
int32_t KTPosition::Get(const KTAbstractKey& key, std::vector<uint8_t>& bytes) {
    class VectorProxy final : public BlobProxy {
    public:
        explicit VectorProxy(std::vector<uint8_t>& bytes) : mBytes(bytes) {}
        void SetData(const uint8_t* data, uint32_t size) override { mBytes.assign(data, data + size); }
        const uint8_t* GetData() const override { return mBytes.data(); }
        uint32_t GetSize() const override { return static_cast<uint32_t>(mBytes.size()); }

    private:
        std::vector<uint8_t>& mBytes;
    };
    bytes.clear();
    KTKey<255> path;
    if (MakePath(key, path).IsError()) return 0;
    VectorProxy proxy(bytes);
    int32_t state = GetFilePtr()->ReadNode(path, proxy);
    if (state) mCurrentPath = path;
    return state;
}

// The final false is the append flag, so the data is not added to what the node holds.
DBError KTPosition::Put(const KTAbstractKey& key, const void* data, uint32_t length) {
    KTKey<255> path;
    DBError error = MakePath(key, path);
    if (error.IsError()) return error;
    return GetFilePtr()->WriteNode(path, static_cast<const uint8_t*>(data), length, false);
}

DBError KTPosition::Rewrite(const KTAbstractKey& key, const void* data, uint32_t length) {
    KTKey<255> path;
    DBError error = MakePath(key, path);
    if (error.IsError()) return error;
    return GetFilePtr()->RewriteNode(path, static_cast<const uint8_t*>(data), length);
}

DBError KTPosition::PutChildren(const KTAbstractKey& key, std::span<const ChildData> children) {
    KTKey<255> path;
    DBError error = MakePath(key, path);
    if (error.IsError()) return error;
    return GetFilePtr()->WriteChildren(path, children);
}

DBError KTPosition::Put(const KTAbstractKey& key, const BlobProxy& source, bool append, int32_t maxLength) {
    KTKey<255> path;
    DBError error = MakePath(key, path);
    if (error.IsError()) return error;
    // Must come before the cast below: -1 would turn into 4294967295 and lift the limit. With a
    // limit of 40, a source of 100 bytes gives 40; a source with null data gives 0.
    if (maxLength < 0) return GetFilePtr()->FailWith(DBError::kInvalidRequest);
    const uint8_t* data = source.GetData();
    uint32_t size = data ? std::min(source.GetSize(), static_cast<uint32_t>(maxLength)) : 0;
    return GetFilePtr()->WriteNode(path, data, size, append);
}

DBError KTPosition::Delete(const KTAbstractKey& key) {
    KTKey<255> path;
    DBError error = MakePath(key, path);
    if (error.IsError()) return error;
    return GetFilePtr()->DeleteNode(path);
}

// For the key [1][65][1][68] the loop leaves level at 2, so the move happens among the children of
// anchor + [1][65], starting from [1][68]. An empty key gives level 0 and an empty starting point
// directly below the anchor. If the file finds no sibling, the current path is left on the parent.
int32_t KTPosition::Step(const KTAbstractKey& key, bool forward, BlobProxy& proxy, size_t& level,
                         Bytes& child) {
    // The key's last group is the sibling to move from; the groups before it
    // name the level to move in.
    KTFile* file = GetFilePtr();
    if (!file || !mAnchored || !file->IsOpen() || !key.IsWellFormed()) return 0;
    size_t offset = 0;
    KTKeyGroup group;
    level = 0;
    while (key.NextGroup(offset, group))
        level = group.offset;
    // Only the groups before the last are joined to the anchor, so only they count: an anchor of
    // 250 bytes takes a level of 4 but not of 6. This ensures that the AppendContent below fits.
    if (mAnchorPath.GetLength() + level > KTAbstractKey::kMaxLength) return 0;
    mCurrentPath.Assign(mAnchorPath);
    mCurrentPath.AppendContent(key.GetContent(), level);
    const Bytes parent(mCurrentPath.GetContent(), mCurrentPath.GetLength());
    const Bytes from(key.GetContent() + level, key.GetLength() - level);
    const int32_t state = file->StepChild(parent, from, forward, proxy, child);
    if (state != 0) mCurrentPath.AppendContent(child.data(), child.size());
    return state;
}

DBError KTPosition::ReadAhead(const KTAbstractKey& key) {
    KTKey<255> path;
    DBError error = MakePath(key, path);
    return error.IsError() ? error : GetFilePtr()->ReadAhead(path);
}

DBError KTPosition::ReadAheadChildren(const KTAbstractKey& first, const KTAbstractKey& last,
                                      std::span<const KTSerialKey<9>> names) {
    KTFile* file = GetFilePtr();
    if (!file) return DBError(DBError::kInvalidRequest);
    // The root is refused as an anchor here. Either bound may be empty, since an empty key is well
    // formed.
    if (!mAnchored || mAnchorPath.IsEmpty() || !first.IsWellFormed() || !last.IsWellFormed())
        return file->FailWith(DBError::kInvalidRequest);
    std::vector<Bytes> named;
    for (const KTSerialKey<9>& name : names)
        named.emplace_back(name.GetContent(), name.GetLength());
    return file->ReadAheadNamed(mAnchorPath, {first.GetContent(), first.GetLength()},
                                {last.GetContent(), last.GetLength()}, named);
}

DBError KTPosition::ForEachNamedOf(std::span<const KTSerialKey<9>> children, const KTAbstractKey& name,
                                   const std::function<void(size_t, Bytes)>& visit) {
    KTFile* file = GetFilePtr();
    if (!file) return DBError(DBError::kInvalidRequest);
    // IsWellFormed accepts an empty key, so a missing name needs its own test.
    if (!mAnchored || !name.IsWellFormed() || name.IsEmpty()) return file->FailWith(DBError::kInvalidRequest);
    // Holds one entry for each child in the caller's order, duplicates included, so an index into
    // keys is also an index into children.
    std::vector<Bytes> keys;
    keys.reserve(children.size());
    for (const KTSerialKey<9>& child : children)
        keys.emplace_back(child.GetContent(), child.GetLength());
    return file->VisitNamedOfChildren(mAnchorPath, keys, {name.GetContent(), name.GetLength()}, visit);
}

DBError KTPosition::ForEachChildOf(std::span<const KTSerialKey<9>> children,
                                   const std::function<void(size_t, Bytes)>& visit) {
    KTFile* file = GetFilePtr();
    if (!file) return DBError(DBError::kInvalidRequest);
    if (!mAnchored) return file->FailWith(DBError::kInvalidRequest);
    std::vector<Bytes> keys;
    keys.reserve(children.size());
    for (const KTSerialKey<9>& child : children)
        keys.emplace_back(child.GetContent(), child.GetLength());
    return file->VisitChildrenOf(mAnchorPath, keys, visit);
}

DBError KTPosition::ForEachBelowChildrenBetween(const KTAbstractKey& first, const KTAbstractKey& last,
                                                const std::function<bool(Bytes, Bytes, Bytes)>& visit) {
    KTFile* file = GetFilePtr();
    if (!file) return DBError(DBError::kInvalidRequest);
    if (!mAnchored || !first.IsWellFormed() || !last.IsWellFormed()) return file->FailWith(DBError::kInvalidRequest);
    return file->VisitBelowChildrenBetween(mAnchorPath, {first.GetContent(), first.GetLength()},
                                           {last.GetContent(), last.GetLength()}, visit);
}

// The order of the && matters: the file pointer is used only once MakePath has shown that there is
// a file. An unusable key answers false.
bool KTPosition::IsKept(const KTAbstractKey& key) const {
    KTKey<255> path;
    return !MakePath(key, path).IsError() && GetFilePtr()->IsKept(path);
}

DBError KTPosition::ForEachGrandchildNamed(const KTAbstractKey& name,
                                           const std::function<bool(Bytes, Bytes)>& visit) {
    KTFile* file = GetFilePtr();
    if (!file) return DBError(DBError::kInvalidRequest);
    if (!mAnchored || !name.IsWellFormed() || name.IsEmpty()) return file->FailWith(DBError::kInvalidRequest);
    return file->VisitGrandchildrenNamed(mAnchorPath, {name.GetContent(), name.GetLength()}, visit);
}

// An empty key visits the children of the anchor itself.
DBError KTPosition::ForEachChild(const KTAbstractKey& key, const std::function<bool(Bytes, Bytes)>& visit) {
    KTKey<255> path;
    DBError error = MakePath(key, path);
    return error.IsError() ? error : GetFilePtr()->VisitChildren(path, visit);
}

DBError KTPosition::ForEachBelowChildren(const KTAbstractKey& key,
                                         const std::function<bool(Bytes, Bytes, Bytes)>& visit) {
    KTKey<255> path;
    DBError error = MakePath(key, path);
    return error.IsError() ? error : GetFilePtr()->VisitBelowChildren(path, visit);
}

// Splits each bound into its level and its last group: first [1][65][1][68] and last
// [1][65][1][72] give level [1][65], from [1][68] and to [1][72]. The same level is then looked up
// below both anchors, the source's and this one's.
DBError KTPosition::CopyFrom(const KTPosition& source, const KTAbstractKey& first, const KTAbstractKey& last,
                             int32_t mode, Task* task) {
    KTFile* file = GetFilePtr();
    if (!file || !source.GetFilePtr()) return DBError(DBError::kInvalidRequest);
    if (mode != kCopyMerge && mode != kCopyReplace) return file->FailWith(DBError::kInvalidRequest);
    KTKey<255> firstLevel(first);
    KTKey<255> lastLevel(last);
    firstLevel.RemoveLastGroup();
    lastLevel.RemoveLastGroup();
    // Levels are compared only when both bounds are given, because an empty bound has an empty
    // level that would not match a deeper one. The level then comes from the bound that is
    // present.
    if (!first.IsEmpty() && !last.IsEmpty() && !(firstLevel == lastLevel))
        return file->FailWith(DBError::kInvalidRequest);
    const KTKey<255>& level = first.IsEmpty() ? lastLevel : firstLevel;
    KTKey<255> from = KTKey<255>::FromContent(first.GetContent() + firstLevel.GetLength(),
                                              first.GetLength() - firstLevel.GetLength());
    KTKey<255> to = KTKey<255>::FromContent(last.GetContent() + lastLevel.GetLength(),
                                            last.GetLength() - lastLevel.GetLength());
    KTKey<255> sourceParent;
    KTKey<255> parent;
    DBError error = source.MakePath(level, sourceParent);
    if (!error.IsError()) error = MakePath(level, parent);
    // MakePath has checked only the level, so the last groups are covered by testing the whole
    // keys here.
    if (!error.IsError() && !(first.IsWellFormed() && last.IsWellFormed()))
        error = file->FailWith(DBError::kInvalidRequest);
    if (error.IsError()) return error;
    return file->CopyChildren(*source.GetFilePtr(), sourceParent, parent, from, to, mode, task);
}

// Two empty bounds stand for everything directly below the anchors.
DBError KTPosition::CopyFrom(const KTPosition& source, int32_t mode, Task* task) {
    return CopyFrom(source, KNull, KNull, mode, task);
}

DBError KTPosition::GenerateSerialNumber(uint64_t& value, uint32_t step) {
    KTFile* file = GetFilePtr();
    if (!file) return DBError(DBError::kInvalidRequest);
    if (!mAnchored) return file->FailWith(DBError::kInvalidRequest);
    return file->GenerateSerial(mAnchorPath, step, value);
}

// Reports nothing: without a file or an anchor the call has no effect.
void KTPosition::TakeBackSerialNumber(uint64_t value, uint32_t step) {
    if (KTFile* file = GetFilePtr(); file && mAnchored) file->TakeBackSerial(mAnchorPath, step, value);
}

} // namespace Quarn
