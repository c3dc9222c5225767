#pragma once

#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <vector>

namespace Quarn {
class OVThemeCatalog;
}

/// Themes carried between files, through the clipboard or from another file: the
/// records-in-and-out subsystem above layout mode does it, and the program
/// installs its answer at start-up. With none installed the clipboard holds no
/// themes, a copy puts nothing there, and an import or a paste is refused.
class ThemeTransfer {
public:
    virtual bool ClipboardHasThemes() = 0;
    /// Copies the catalog's themes of the keys to the clipboard.
    virtual void CopyThemesToClipboard(Quarn::OVThemeCatalog& catalog,
                                       const std::vector<Quarn::KTSerialKey<9>>& keys) = 0;
    /// Adds the clipboard's themes to the catalog; the keys added go to the sink.
    virtual Quarn::DBError PasteThemesFromClipboard(Quarn::OVThemeCatalog& catalog,
                                                    std::vector<Quarn::KTSerialKey<9>>* keySink) = 0;
    /// Asks for another file and adds the themes chosen from it to the catalog.
    virtual Quarn::DBError ImportThemesFromFile(Quarn::OVThemeCatalog& catalog,
                                                std::vector<Quarn::KTSerialKey<9>>* keySink) = 0;

protected:
    ~ThemeTransfer() = default;
};

ThemeTransfer* GetThemeTransfer();
void SetThemeTransfer(ThemeTransfer* transfer);
