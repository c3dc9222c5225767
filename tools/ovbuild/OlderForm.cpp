#include "OlderForm.h"

#include "basekit/SwapStream.h"
#include "basekit/UniversalPath.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/LayoutObject.h"

#include <cstring>
#include <sstream>
#include <string>

namespace ovbuild {

using namespace Quarn;

bool IsOlderFormVersion(int32_t version) {
    return version == 7 || version == 11 || (version >= 1200 && version < KTFile::kCurrentFileVersion);
}

namespace {

/// Scripts before 1203 kept one 32-bit word: the low member flags as they
/// are, "shown in the menu" as 0x2000 and the private flag as 0x4000.
DBError WriteScriptFlagWords(KTFile& file) {
    KTPosition root = file.GetRootPosition();
    KTPosition items;
    if (items.SetAnchor(root, KTAbstractKey::Concat<4>(KScriptDefs, KItems)).IsError()) return {};
    KTKey<255> key;
    DBError error;
    while (!error.IsError() && items.GetNext(key) != 0) {
        KTPosition item;
        if (item.SetAnchor(items, key).IsError()) continue;
        uint64_t member = 0, own = 0;
        (void)item.GetSwapped(KMemberFlags, member);
        (void)item.GetSwapped(KPrivateMemberFlags, own);
        uint32_t word = static_cast<uint32_t>(member & 0x7);
        if (member & 0x8) word |= 0x2000;
        if (own & 0x1) word |= 0x4000;
        error = item.PutSwapped(KType, word);
        if (!error.IsError()) (void)item.Delete(KMemberFlags);
        if (!error.IsError()) (void)item.Delete(KPrivateMemberFlags);
    }
    return error;
}


/// Before 1205 a layout kept its objects as one flat list of fixed records,
/// back to front: groups between a start and an end record, tab controls and
/// their panels likewise, the members of a portal naming the portal's place
/// in the list. Each object's node keeps its own record as it is (its text,
/// name and looks, which the fixed records do not hold); the list replaces
/// the order and the parents. Kinds the old list has no record for are kept
/// as external records, their members following them.
class OldListWriter {
public:
    explicit OldListWriter(const LayoutObjectStore& store) : mStore(store), mOut(mStream) {}

    bool Write(std::string& bytes, std::string& problem) {
        Emit(LayoutObject::kNoObjectKey, -1);
        if (!mProblem.empty()) {
            problem = mProblem;
            return false;
        }
        std::ostringstream list;
        SwapOStream out(list);
        out.Put(static_cast<uint16_t>(mCount));
        bytes = list.str() + mStream.str();
        return true;
    }

private:
    void Raw(const uint8_t* bytes, size_t n) { mStream.write(reinterpret_cast<const char*>(bytes), std::streamsize(n)); }
    void Zeros(size_t n) { mStream << std::string(n, '\0'); }
    void Key(const KTAbstractKey& key) {
        if (key.GetLength() > 5) {
            mProblem = "a key too long for an old layout record";
            Zeros(6);
            return;
        }
        uint8_t raw[6]{};
        std::memcpy(raw, key.GetBytes(), key.GetLength() + 1u);
        Raw(raw, 6);
    }
    /// No pen, no fill: the objects' looks stay in their own records.
    void PenFill() {
        const uint8_t none[12] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
        Raw(none, 12);
    }
    void Common(uint8_t kind, uint8_t length, const LayoutObject* object, int16_t portal) {
        const CoordRect bounds = object ? object->GetBounds() : CoordRect{};
        mOut.Put(static_cast<float>(bounds.y.Value()));
        mOut.Put(static_cast<float>(bounds.x.Value()));
        mOut.Put(static_cast<float>(bounds.y.Value() + bounds.height.Value()));
        mOut.Put(static_cast<float>(bounds.x.Value() + bounds.width.Value()));
        mOut.Put(kind);
        mOut.Put(length);
        mOut.Put(static_cast<uint32_t>((object ? object->GetFlags() : 0u) ^ 0x30000000u));
        mOut.Put(portal);
        mOut.Put(static_cast<int16_t>(object ? object->GetRotation() : 0));
        if (object)
            Key(object->GetKey());
        else
            Zeros(6);
        ++mCount;
    }

    void Emit(const KTAbstractKey& parent, int16_t portal) {
        for (const LayoutObject* object : mStore.GetChildren(parent)) {
            switch (object->GetType()) {
            case LayoutObject::kFieldObject: {
                Common(0, 0, object, portal);
                Key(object->GetFieldSpec().GetTableAliasKey());
                Key(object->GetFieldSpec().GetFieldKey());
                mOut.Put(static_cast<uint16_t>(object->GetFieldSpec().GetRepetition()));
                Zeros(2 + 2 + 1 + 1 + 6);
                break;
            }
            case LayoutObject::kTextObject:
                Common(1, 0, object, portal);
                Zeros(2);
                PenFill();
                break;
            case LayoutObject::kGraphicObject:
                Common(2, 0, object, portal);
                Zeros(6 + 2 + 4);
                PenFill();
                break;
            case LayoutObject::kLineObject:
            case LayoutObject::kRectangleObject:
            case LayoutObject::kRoundedRectangleObject:
            case LayoutObject::kOvalObject:
                Common(object->GetType() == LayoutObject::kLineObject ? 3 : uint8_t(object->GetType()), 0, object,
                       portal);
                PenFill();
                break;
            case LayoutObject::kGroupObject:
                Common(9, 0, nullptr, portal);
                Zeros(2);
                Emit(object->GetKey(), portal);
                Common(8, 0, object, portal);
                Zeros(14 + 2 + 2 + 4 + 6 + 2);
                break;
            case LayoutObject::kPortalObject: {
                const auto& portalObject = static_cast<const PortalLayoutObject&>(*object);
                const int16_t index = static_cast<int16_t>(mCount);
                Common(11, 0, object, portal);
                Key(portalObject.GetTableAliasKey());
                mOut.Put(int16_t{0});
                mOut.Put(portalObject.GetRawRowCount());
                mOut.Put(portalObject.GetInitialRow());
                Zeros(6);
                PenFill();
                Emit(object->GetKey(), index);
                break;
            }
            case LayoutObject::kTabControlObject:
                Common(14, 18, object, portal);
                Zeros(6);
                PenFill();
                Emit(object->GetKey(), portal);
                Common(15, 0, nullptr, portal);
                break;
            case LayoutObject::kTabPanelObject:
                Common(16, 20, object, portal);
                Zeros(8);
                PenFill();
                Emit(object->GetKey(), portal);
                Common(17, 0, nullptr, portal);
                break;
            default:
                Common(18, 20, object, portal);
                Zeros(4 + 2 + 2);
                PenFill();
                Emit(object->GetKey(), portal);
                break;
            }
        }
    }

    const LayoutObjectStore& mStore;
    std::ostringstream mStream;
    SwapOStream mOut;
    size_t mCount{0};
    std::string mProblem;
};

DBError WriteOldObjectLists(KTFile& file, std::string& problem) {
    KTPosition root = file.GetRootPosition();
    KTPosition layouts;
    if (layouts.SetAnchor(root, KTAbstractKey::Concat<4>(KLayoutDefs, KItems)).IsError()) return {};
    KTKey<255> key;
    while (layouts.GetNext(key) != 0) {
        KTPosition member;
        if (member.SetAnchor(layouts, key).IsError()) continue;
        LayoutObjectStore store;
        DBError error = store.Load(member);
        if (error.IsError()) return error;
        if (store.GetCount() == 0) continue;
        std::string bytes;
        if (!OldListWriter(store).Write(bytes, problem)) return DBError(DBError::kInvalidRequest);
        error = member.Delete(KList);
        if (!error.IsError()) error = member.Put(KList, bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (error.IsError()) return error;
    }
    return {};
}

} // namespace

bool WriteOlderForm(const std::string& path, uint16_t version, std::string& problem) {
    if (!IsOlderFormVersion(version)) {
        problem = "no older form of version " + std::to_string(version);
        return false;
    }
    KTFile file;
    DBError error = file.Open(UniversalPath::FromPlatform(path), true);
    if (!error.IsError()) error = file.BeginTransaction();
    if (!error.IsError() && version < 1203) error = WriteScriptFlagWords(file);
    if (!error.IsError() && version < 1205) error = WriteOldObjectLists(file, problem);
    if (!error.IsError() && version < 1200) {
        KTPosition root = file.GetRootPosition();
        error = root.Put(KBaseDirectories);
    }
    if (!error.IsError()) error = file.SetFormatVersion(version);
    if (!error.IsError())
        error = file.CommitTransaction();
    else if (file.IsOpen())
        (void)file.AbortTransaction();
    const DBError closed = file.Close();
    if (!error.IsError()) error = closed;
    if (error.IsError() && problem.empty()) problem = "the older form could not be written (error " + std::to_string(error.GetError()) + ")";
    return !error.IsError();
}

} // namespace ovbuild
