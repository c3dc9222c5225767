#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/KTKeyConstants.h"

namespace Quarn {

/// The named themes of a file, below KThemeCatalog, that layouts may be
/// given; a layout keeps a copy of its theme's definition with itself.
class OVThemeCatalog : public DBCatalog {
public:
    explicit OVThemeCatalog(KTFile& file) : DBCatalog(file, KThemeCatalog) {}
};

} // namespace Quarn
