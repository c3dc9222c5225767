#pragma once

#include "dbcore/KTKey.h"

#include <cstdint>
#include <cstdlib>

namespace Quarn {

/// One step of a script, as a plain record.
class ScriptStep {
public:
    /// State flag: the step changed since it was stored.
    static constexpr uint32_t kDirtyState = 1;

    ScriptStep() = default;
    explicit ScriptStep(int16_t stepId) : mStepId(stepId) {}

    /// Readers take the stored id without its sign.
    int16_t GetStepID() const { return static_cast<int16_t>(std::abs(mStepId)); }
    void SetStepID(int16_t id) {
        mStepId = id;
        SetDirty(true);
    }
    uint16_t GetStepValue() const { return mStepValue; }
    void SetStepValue(uint16_t value) {
        mStepValue = value;
        SetDirty(true);
    }

    uint32_t GetFlags() const { return mFlags; }
    bool HasFlag(uint32_t bits) const { return (mFlags & bits) != 0; }
    void SetFlags(uint32_t flags) {
        mFlags = flags;
        SetDirty(true);
    }

    /// The key below which the step's further data is kept; empty when it has none.
    const KTKey<5>& GetDataKey() const { return mDataKey; }
    bool HasData() const { return !mDataKey.IsEmpty(); }
    void SetDataKey(const KTAbstractKey& key) {
        mDataKey = key;
        SetDirty(true);
    }
    void ClearDataKey() {
        mDataKey.Clear();
        SetDirty(true);
    }

    /// The object the step refers to: a layout, a script, a menu set, ...
    const KTKey<13>& GetKey() const { return mTargetKey; }
    KTSerialKey<9> GetLayoutKey() const { return KTSerialKey<9>(mTargetKey); }
    KTSerialKey<9> GetScriptKey() const { return KTSerialKey<9>(mTargetKey); }
    void SetKey(const KTAbstractKey& key) { mTargetKey = key; }

    uint32_t GetStateFlags() const { return mStateFlags; }
    bool HasStateFlag(uint32_t bits) const { return (mStateFlags & bits) != 0; }
    void SetStateFlags(uint32_t flags) { mStateFlags = flags; }
    bool IsDirty() const { return HasStateFlag(kDirtyState); }
    void SetDirty(bool on) { mStateFlags = on ? (mStateFlags | kDirtyState) : (mStateFlags & ~kDirtyState); }

private:
    KTKey<5> mDataKey;
    KTKey<13> mTargetKey;
    int16_t mStepId{0};
    uint16_t mStepValue{0};
    uint32_t mFlags{0};
    uint32_t mStateFlags{0};
};

} // namespace Quarn
