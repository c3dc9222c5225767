#pragma once

#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <vector>

class NewLayoutSettings;

namespace Quarn {
class OVFileUser;
class OVLayout;
class OVWindowModel;
} // namespace Quarn

/// Notes the table occurrences of a file before its schema changes; after the
/// change UpdateLayouts gives every occurrence that came with it a layout of
/// its own, so that a new table can be seen at once.
class SchemaChangeLayoutUpdater {
public:
    explicit SchemaChangeLayoutUpdater(Quarn::OVFileUser& file);

    /// The new occurrences' layouts, made in the window's file and named like them.
    Quarn::DBError UpdateLayouts(Quarn::OVWindowModel& window);

private:
    Quarn::OVFileUser& mFile;
    std::vector<Quarn::KTSerialKey<9>> mOccurrences;
};

/// Builds a new layout as the choices of `settings` say: its parts, only the
/// fields chosen there (a value other than 0), the header and footer items as texts, the band's
/// picture where an item asks for it, and a new script under the name given
/// there, when one is. A picture that cannot be read, is too large or is of no
/// type the program knows is left out; the layout is built without it.
Quarn::DBError PlaceFieldsOnNewLayout(Quarn::OVFileUser& file, Quarn::OVLayout& layout,
                                      const NewLayoutSettings& settings);
