#pragma once

#include "basekit/unistring.h"

/// The print settings of a file; what printing needs of them comes with printing.
class PrintSettings {
public:
    void SetJobName(const Quarn::unistring& name) { mJobName = name; }
    const Quarn::unistring& GetJobName() const { return mJobName; }

private:
    Quarn::unistring mJobName;
};
