#pragma once

#include "docwindow/DSActiveObjectBase.h"

/// The program's active object: the field, button or row of a window that has
/// the focus for data entry. Field editing comes with the field views; until
/// then it enters and leaves objects as the engine asks.
class ActiveObject : public DSActiveObjectBase {
public:
    using DSActiveObjectBase::DSActiveObjectBase;

    /// The text engine's line-break option (0-3) for the text being edited.
    void SetLineBreakOption(int32_t option) { mLineBreakOption = option; }
    int32_t GetLineBreakOption() const { return mLineBreakOption; }
    /// Closes the open drop-down list or calendar: its pop-up flag is cleared;
    /// a list still being read only notes that it must close.
    void ClosePopupWindow(bool clearTypeAhead, bool clearSubset);
    /// The repetition (from 1) of the field that is active.
    int16_t GetRepetition() const { return mRepetition; }
    void SetRepetition(int16_t repetition) { mRepetition = repetition; }

private:
    int32_t mLineBreakOption{0};
    int16_t mRepetition{1};
};
