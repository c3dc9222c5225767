#pragma once

#include "dbcore/KTKey.h"

namespace Quarn {

class DBRecordCursor;

/// The records related to one record through a relationship, as a window
/// keeps them for its portals and related fields.
class DBRelatedSet {
public:
    /// Whether a related set of the cursor's record holds the record of the
    /// table. No related sets are kept yet, so none holds any record: callers
    /// take the change as one they do not show.
    static bool IsCached(const DBRecordCursor& /*cursor*/, const KTAbstractKey& /*tableKey*/,
                         const KTAbstractKey& /*recordKey*/) {
        return false;
    }
};

} // namespace Quarn
