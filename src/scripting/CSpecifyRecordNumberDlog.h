#pragma once

#include <cstdint>

class OVDocWindow;

/// Asks for the number of the record, request or page to go to. The number
/// typed is kept within 1 and the maximum, as the field keeps it.
class CSpecifyRecordNumberDlog {
public:
    static constexpr uint16_t kGoToTemplate = 1499;
    static constexpr int kNumberItem = 100;
    static constexpr int kPromptItem = 101;
    static constexpr int kCountItem = 102;

    /// `number` is shown first and takes the answer; `maximum` is the count
    /// (the last-page marker while a preview is still paginating).
    CSpecifyRecordNumberDlog(OVDocWindow& window, int64_t& number, int64_t maximum)
        : mWindow(window), mNumber(number), mMaximum(maximum) {}

    /// 1 for OK, 2 for Cancel; -1 when the dialog cannot be made.
    int DoModal();

private:
    OVDocWindow& mWindow;
    int64_t& mNumber;
    int64_t mMaximum;
};
