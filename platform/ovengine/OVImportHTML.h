#pragma once

#include "ovengine/OVImportManager.h"

#include <string>

namespace Quarn {

/// Reads an HTML page's first table as tab text: each row of the table a
/// record, each cell (header or data) a value, in the order they stand. A
/// cell's text is its words with their white space made single blanks; a
/// table inside a cell belongs to that cell. A page without a table gives
/// no column. The page is parsed by libxml2's forgiving HTML parser, which
/// fetches nothing and loads no document type.
class OVImportHTML : public OVImportTranslator {
public:
    /// The largest page read.
    static constexpr uint64_t kMaxBytes = uint64_t(256) << 20;

    OVImportHTML();
    DBError OpenTranslator(const UniversalPath& path) override;

    /// The first table of the page as tab text (UTF-8, quoted where a value
    /// needs it); false when the bytes are no page libxml2 reads.
    static bool TableAsTabText(const std::string& page, std::string& text);
};

} // namespace Quarn
