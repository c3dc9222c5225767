#pragma once

#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <cstdint>

namespace Quarn {

class OVWindowModel;

/// The object of a window that has the focus for data entry: a field, a
/// button, a portal row, ... The window makes it through CreateActiveObject
/// and owns it; the program's active object derives from this one.
class ActiveObjectBase {
public:
    /// The kind of what is active is its layout object's type (1 a field);
    /// 0 when nothing is.
    static constexpr int32_t kNoObject = 0;

    explicit ActiveObjectBase(OVWindowModel& owner) : mOwner(&owner) {}
    virtual ~ActiveObjectBase() = default;
    ActiveObjectBase(const ActiveObjectBase&) = delete;
    ActiveObjectBase& operator=(const ActiveObjectBase&) = delete;

    OVWindowModel& GetWindow() const { return *mOwner; }
    /// Who handles the keys: 0 none, 1 data entry in browse or find mode, 2 layout
    /// editing, 3 the window itself (preview, escape), 6 table-view editing.
    enum Owner : int32_t {
        kNoOwner = 0,
        kDataEntryOwner = 1,
        kLayoutOwner = 2,
        kWindowOwner = 3,
        kTableViewOwner = 6
    };
    int32_t GetOwner() const { return mOwnerKind; }
    void SetOwner(int32_t owner) { mOwnerKind = owner; }
    /// Flags of the entry: 0x100 a list is being read, 0x40000 its pop-up is open.
    static constexpr uint32_t kReadingListFlag = 0x100;
    static constexpr uint32_t kPopupOpenFlag = 0x40000;
    bool HasFlag(uint32_t bits) const { return (mFlags & bits) != 0; }
    void SetFlag(uint32_t bits, bool on) { mFlags = on ? (mFlags | bits) : (mFlags & ~bits); }
    int32_t GetKind() const { return mKind; }
    bool IsActive() const { return mKind != kNoObject; }
    /// The entered object may not be changed (a field without entry, a file opened read-only).
    bool IsReadOnly() const { return mReadOnly; }
    void SetReadOnly(bool on) { mReadOnly = on; }
    /// The layout object that is active; kUnknown when none is.
    const KTSerialKey<9>& GetObjKey() const { return mObjKey; }

    /// Makes the object active. The base only remembers it.
    virtual DBError Enter(int32_t kind, const KTAbstractKey& objectKey) {
        mKind = kind;
        mObjKey = objectKey;
        return DBError();
    }
    /// Leaves the object; commit says whether its changes are kept.
    virtual DBError Exit(bool /*commit*/) {
        mKind = kNoObject;
        mObjKey = KTSerialKey<9>();
        return DBError();
    }
    /// Leaves any editing that is not data entry (a text selection on a
    /// layout, a pop-up state); the base has none.
    virtual DBError ExitNonDataEntry() { return DBError(); }

private:
    OVWindowModel* mOwner;
    int32_t mOwnerKind{kNoOwner};
    uint32_t mFlags{0};
    int32_t mKind{kNoObject};
    KTSerialKey<9> mObjKey;
    bool mReadOnly{false};
};

} // namespace Quarn
