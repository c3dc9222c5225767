#pragma once

#include "dbcore/KTKey.h"

#include "basekit/unistring.h"

#include <cstdint>
#include <cstdlib>

namespace Quarn {

struct ScriptStepOptions;

/// The ids of the steps the engine performs itself (the program may take
/// any of them first through DispatchStep). The first group are the shared
/// step ids; the engine's own data steps lie above every step the program
/// dispatches, so that the two never meet.
namespace ScriptStepID {
inline constexpr int16_t kPerformScript = 1;
inline constexpr int16_t kGoToLayout = 6;
inline constexpr int16_t kDeleteAllRecords = 10;
inline constexpr int16_t kGoToRecord = 16;
inline constexpr int16_t kUnsortRecords = 21;
inline constexpr int16_t kShowAllRecords = 23;
inline constexpr int16_t kSortRecords = 39;
inline constexpr int16_t kPauseResume = 62;
inline constexpr int16_t kIf = 68;
inline constexpr int16_t kElse = 69;
inline constexpr int16_t kEndIf = 70;
inline constexpr int16_t kLoop = 71;
inline constexpr int16_t kExitLoopIf = 72;
inline constexpr int16_t kEndLoop = 73;
inline constexpr int16_t kShowCustomDialog = 87;
inline constexpr int16_t kGoToPortalRow = 99;
inline constexpr int16_t kExecuteSQL = 117;
inline constexpr int16_t kElseIf = 125;
inline constexpr int16_t kSetVariable = 141;
/// Finds the records whose value in a field is the current record's. Its value
/// says what becomes of the found set; its field, when it names one, is gone
/// to first, else the field being edited is matched.
inline constexpr int16_t kFindMatchingRecords = 155;

inline constexpr int16_t kGoToField = 200;
inline constexpr int16_t kNewRecord = 201;
inline constexpr int16_t kDeleteRecord = 202;
inline constexpr int16_t kCommitRecord = 203;
inline constexpr int16_t kSetField = 204;
inline constexpr int16_t kEnterBrowseMode = 205;
inline constexpr int16_t kEnterFindMode = 206;
inline constexpr int16_t kPerformFind = 207;
inline constexpr int16_t kOmitRecord = 208;
inline constexpr int16_t kExitScript = 209;
inline constexpr int16_t kSetErrorCapture = 210;
inline constexpr int16_t kAllowUserAbort = 211;
inline constexpr int16_t kNewWindow = 212;
/// Step value 1: the object's related records are read again first.
inline constexpr int16_t kRefreshObject = 213;
/// The found set becomes the table's records it did not hold.
inline constexpr int16_t kShowOmittedOnly = 214;
} // namespace ScriptStepID

/// One step of a script, as a plain record.
class ScriptStep {
public:
    /// State flag: the step changed since it was stored.
    static constexpr uint32_t kDirtyState = 1;
    /// Step flag: perform without dialog (no confirmation either).
    static constexpr uint32_t kNoDialog = 0x80;
    /// Step flag: the step performs with the options stored with it (a Print
    /// step's print settings and print type).
    static constexpr uint32_t kOwnOptions = 0x2000000;
    /// Step flag of Go to Record/Request/Page: next or previous past the end
    /// leaves the enclosing loop instead of failing.
    static constexpr uint32_t kExitAfterLast = 0x100;
    /// Step values of Go to Record/Request/Page.
    enum : uint16_t { kGotoFirst = 1, kGotoLast = 2, kGotoPrevious = 3, kGotoNext = 4, kGotoByCalculation = 5 };
    /// Step values of Go to Layout: the layout the script started on, the
    /// step's layout key, calculation 0 as a layout name or number.
    enum : uint16_t { kLayoutOriginal = 1, kLayoutByName = 2, kLayoutByNumber = 3, kLayoutByKey = 5 };
    /// Step values of Find Matching Records: the matches replace the found
    /// set, narrow it, or are added to it. 0 is taken as a replacing find.
    enum : uint16_t { kMatchReplace = 1, kMatchConstrain = 2, kMatchExtend = 3 };
    /// New Window keeps the kind of window it opens under this option value:
    /// a document window, or a card over the script's window.
    static constexpr uint16_t kWindowStyleValue = 1;
    enum : int32_t { kDocumentWindowStyle = 0, kCardWindowStyle = 1 };

    ScriptStep() = default;
    explicit ScriptStep(int16_t stepId) : mStepId(stepId) {}

    /// Readers take the stored id without its sign.
    int16_t GetStepID() const { return static_cast<int16_t>(std::abs(mStepId)); }
    void SetStepID(int16_t id) {
        mStepId = id;
        SetDirty(true);
    }
    /// A disabled step is stored with its id negated and is passed over.
    bool IsEnabled() const { return mStepId > 0; }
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

    /// The small option value the step keeps under the sub-key in its stored
    /// options, as one byte or as 16 bits. `value` is 0 first, and stays 0 for
    /// a sub-key the options do not hold; false when the step keeps no data.
    /// Only the low byte or bits are read: the options the readers are for
    /// hold yes/no values and choices of a menu.
    bool GetDataByte(const ScriptStepOptions& list, uint8_t& value, uint16_t subKey) const;
    bool GetDataInt16(const ScriptStepOptions& list, int16_t& value, uint16_t subKey) const;

    /// The object the step refers to: a layout, a script, a menu set, a
    /// privilege set, ... one place read under the kind of key the step wants.
    const KTKey<13>& GetKey() const { return mTargetKey; }
    KTSerialKey<9> GetLayoutKey() const { return KTSerialKey<9>(mTargetKey); }
    KTSerialKey<9> GetScriptKey() const { return KTSerialKey<9>(mTargetKey); }
    KTSerialKey<9> GetMenuSetKey() const { return KTSerialKey<9>(mTargetKey); }
    KTSerialKey<9> GetPrivilegeKey() const { return KTSerialKey<9>(mTargetKey); }
    void SetKey(const KTAbstractKey& key) { mTargetKey = key; }

    /// A further key the step carries, copied with it.
    const KTKey<13>& GetSecondKey() const { return mSecondKey; }
    void SetSecondKey(const KTAbstractKey& key) { mSecondKey = key; }

    /// The step's name as the script editor and a failing step's alert show
    /// it, from its id without the sign.
    unistring GetName() const { return GetName(GetStepID()); }
    /// The name of a step id; one the engine does not know is named by its number.
    static unistring GetName(int16_t stepId);

    uint32_t GetStateFlags() const { return mStateFlags; }
    bool HasStateFlag(uint32_t bits) const { return (mStateFlags & bits) != 0; }
    void SetStateFlags(uint32_t flags) { mStateFlags = flags; }
    bool IsDirty() const { return HasStateFlag(kDirtyState); }

    /// State flag: the block check linked the step (its branch target is set).
    static constexpr uint32_t kLinkedState = 2;
    /// Where execution goes on from a block step, as the block check linked it.
    uint16_t GetBranchTarget() const { return mBranchTarget; }
    void SetBranchTarget(uint16_t index) {
        mBranchTarget = index;
        mStateFlags |= kLinkedState;
    }
    /// Parameter 0 of Else If and the Go to steps: the step index the check
    /// gave (an End If, an End Loop), -1 for none.
    int32_t GetBlockParameter() const { return mBlockParameter; }
    void SetBlockParameter(int32_t index) { mBlockParameter = index; }
    void SetDirty(bool on) { mStateFlags = on ? (mStateFlags | kDirtyState) : (mStateFlags & ~kDirtyState); }

private:
    KTKey<5> mDataKey;
    KTKey<13> mTargetKey;
    int16_t mStepId{0};
    uint16_t mStepValue{0};
    uint32_t mFlags{0};
    uint32_t mStateFlags{0};
    KTKey<13> mSecondKey;
    uint16_t mBranchTarget{0};
    int32_t mBlockParameter{-1};
};

} // namespace Quarn
