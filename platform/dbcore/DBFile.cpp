#include "dbcore/DBFile.h"

#include "dbcore/DBRecord.h"

namespace Quarn {

DBError DBFile::UpgradeLayout(int32_t fromFormat) {
    // Layout 1 differs from the current one only in how records keep their values.
    if (fromFormat == 1) return DBRecord::PackValues(*this);
    return DBError(DBError::kNeedsConversion);
}

} // namespace Quarn
