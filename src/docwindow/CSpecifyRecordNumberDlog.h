#pragma once

#include <cstdint>

class OVDocWindow;

/// Asks for the number of the record, request or page to go to (kept within
/// 1 and the maximum, as the field keeps it), or for how many records to omit.
class CSpecifyRecordNumberDlog {
public:
    static constexpr uint16_t kGoToTemplate = 1499;
    static constexpr uint16_t kOmitTemplate = 1515;
    static constexpr int kNumberItem = 100;
    static constexpr int kPromptItem = 101;
    static constexpr int kCountItem = 102;

    /// `number` is shown first and takes the answer; `maximum` is the count
    /// (the last-page marker while a preview is still paginating).
    CSpecifyRecordNumberDlog(OVDocWindow& window, int64_t& number, int64_t maximum)
        : mWindow(window), mNumber(number), mMaximum(maximum) {}
    /// The omit count: `number` is shown first and takes the answer, from 0 to
    /// the records the window's found set has from its current one on; a
    /// larger count is refused with the most there are put in its place.
    CSpecifyRecordNumberDlog(OVDocWindow& window, int64_t& number);

    /// 1 for OK, 2 for Cancel; -1 when the dialog cannot be made.
    int DoModal();

private:
    int RunOmit();

    OVDocWindow& mWindow;
    int64_t& mNumber;
    int64_t mMaximum;
    bool mOmit{false};
};
