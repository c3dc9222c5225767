#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <map>

namespace Quarn {

class KTPosition;

/// Named texts a layout keeps beside its styles, such as the colour picker's
/// custom swatches. Stored at KMetadataDefs of the layout member: a version
/// byte (1), a 2-byte count, then each name and its text.
class ThemeMetadata {
public:
    const std::map<unistring, unistring>& GetEntries() const { return mEntries; }
    /// Empty when there is no such entry.
    unistring Get(const unistring& name) const;
    /// An empty text removes the entry.
    void Set(const unistring& name, const unistring& text);
    bool IsEmpty() const { return mEntries.empty(); }

    bool operator==(const ThemeMetadata&) const = default;

    /// Empty metadata leaves no record.
    DBError Save(KTPosition& layoutMember) const;
    /// Empty when there is no record; kFileDamaged, and left as it was, when
    /// the record cannot be read.
    DBError Load(KTPosition& layoutMember);

private:
    std::map<unistring, unistring> mEntries;
};

} // namespace Quarn
