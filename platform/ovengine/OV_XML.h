#pragma once

#include "dbcore/DBError.h"

namespace Quarn {

/// The engine's XML service, used by XML import and export and by the
/// engine's XML requests. The program starts it once and shuts it down at exit.
class OV_XML {
public:
    DBError Startup() {
        mStarted = true;
        return DBError();
    }
    DBError Shutdown() {
        mStarted = false;
        return DBError();
    }
    bool IsStarted() const { return mStarted; }

private:
    bool mStarted{false};
};

} // namespace Quarn
