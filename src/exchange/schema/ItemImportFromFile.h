#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <vector>

namespace Quarn {
class DBFileUser;
class DBTableCatalog;
class ItemImportEventLogger;
class OVThemeCatalog;
} // namespace Quarn

class DBCatalogMemberExList;

/// The end of a logged copy of items from another file: whether it was
/// cancelled, the items copied, the errors and the items renamed, and a
/// button that opens the log.
class CImportItemSummaryDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 4121;
    enum : int { kStatus = 102, kCopied = 103, kErrors = 104, kRenamed = 105, kOpenLog = 107 };

    explicit CImportItemSummaryDlog(Quarn::ItemImportEventLogger& logger) : COVDialog(kTemplate), mLogger(logger) {}
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    std::u16string GetMainText() const override;

private:
    Quarn::ItemImportEventLogger& mLogger;
};

/// Asks for a database file and the items to take from it; the failure, but
/// a cancel, is reported with the file named.
bool ChooseSourceFileAndItems(DBCatalogMemberExList& list);

/// Copies the source list's items into the destination; a logged copy writes
/// its header, its end and (with showSummary) shows the summary. Ends the
/// transfer's progress.
Quarn::DBError RunItemImport(DBCatalogMemberExList& source, DBCatalogMemberExList& destination, bool log,
                             bool showSummary);

/// Copies base tables with their fields from another file's catalog into the
/// destination's; the keys of the tables made go to the key sink.
Quarn::DBError ImportTablesFromFile(Quarn::DBTableCatalog& source, const std::vector<Quarn::KTSerialKey<9>>& keys,
                                    Quarn::DBTableCatalog& destination,
                                    std::vector<Quarn::KTSerialKey<9>>* keySink, bool log, bool showSummary);

/// Copies themes chosen from another file into the catalog.
Quarn::DBError ImportThemesFromFile(Quarn::OVThemeCatalog& catalog, std::vector<Quarn::KTSerialKey<9>>* keySink);

/// A line of the item-import log about a new table of the record import:
/// phase 0 before it is made, 1 after, any other when it stopped; with
/// extra, a pointer to the lines above.
void LogNewTableImportEvent(Quarn::DBFileUser& file, int32_t phase, bool extra);
