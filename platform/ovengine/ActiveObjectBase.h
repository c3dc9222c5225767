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

    OVWindowModel& GetOwner() const { return *mOwner; }
    int32_t GetKind() const { return mKind; }
    bool IsActive() const { return mKind != kNoObject; }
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
    int32_t mKind{kNoObject};
    KTSerialKey<9> mObjKey;
};

} // namespace Quarn
