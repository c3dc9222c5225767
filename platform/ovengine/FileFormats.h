#pragma once

#include "basekit/Locale.h"
#include "dbcore/DBError.h"

namespace Quarn {

class OVFileUser;

/// The language whose formats (numbers, dates, times) a file was made with,
/// kept in the file; Locale::kDefault when it names none and takes the system's.
Locale::Type GetFileFormatsLocale(const OVFileUser& file);
DBError SetFileFormatsLocale(OVFileUser& file, Locale::Type type);
/// The file was made with formats other than this machine's.
bool HasForeignFormat(const OVFileUser& file);

} // namespace Quarn
