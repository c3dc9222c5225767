#pragma once

#include "dbcore/DBError.h"

namespace Quarn {

class DBCursor;
class DBData;
class DBField;
class DBFileUser;

/// The summary field's value over the cursor's set: a total, count, average,
/// minimum, maximum, standard deviation or list of the summarised field's
/// values in every row; a running total or count up to the cursor's row; the
/// cursor's row's fraction of the total. Empty values take no part. Values are
/// computed once for a set and kept until its rows or the file change.
/// kDataMissing for a summary without a definition or whose field is gone.
DBError ComputeSummaryValue(DBFileUser& fileUser, const DBField& field, const DBCursor& cursor, DBData& data);

} // namespace Quarn
