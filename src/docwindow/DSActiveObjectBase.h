#pragma once

#include "ovengine/ActiveObjectBase.h"

struct ViewEvent;

/// The shared client tier's active object, over the engine's: what every
/// platform's active object answers the window.
class DSActiveObjectBase : public Quarn::ActiveObjectBase {
public:
    /// Entry states: 0 nothing entered; 7 an entry that no view stands for.
    static constexpr int32_t kNoEntry = 0;
    static constexpr int32_t kViewlessEntry = 7;

    using Quarn::ActiveObjectBase::ActiveObjectBase;

    virtual int32_t GetEntryState() const { return IsActive() ? 1 : kNoEntry; }
    /// The portal row being edited; the null key when the entry is not in a portal.
    const Quarn::KTSerialKey<9>& GetActiveRowKey() const { return mActiveRowKey; }
    void SetActiveRowKey(const Quarn::KTAbstractKey& rowKey) { mActiveRowKey = rowKey; }
    /// Puts the active object back into its view after the views were laid out again.
    virtual void ReenterView() {}
    /// Brings what its view shows of the entry (focus, selection) up to date.
    virtual void RefreshViewState() {}
    /// The keys of data entry; false when the key is not the entry's.
    virtual bool HandleKey(const ViewEvent& /*event*/) { return false; }
    /// Scrolls its own content (a portal, a text) by lines at the wheel's point;
    /// false when it has nothing to scroll.
    virtual bool ScrollSelf(int32_t /*lines*/) { return false; }
    virtual void SetFocused(bool focused) { mFocused = focused; }
    bool IsFocused() const { return mFocused; }

private:
    Quarn::KTSerialKey<9> mActiveRowKey;
    bool mFocused{false};
};
