#pragma once

#include "print/DSDocPageArranger.h"

/// The program's arranger: an arrangement that failed is reported to the
/// user, unless its pages were complete before the failure.
class ProDocPageArranger : public DSDocPageArranger {
public:
    using DSDocPageArranger::DSDocPageArranger;

protected:
    void EndArrangement(const Quarn::CoordRect& pageRect, int32_t limit) override;
    void ReportError(const Quarn::DBError& error) override;
};
