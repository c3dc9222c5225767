#pragma once

// The commands of table view: what the column headers' context menus and the
// table-view menu offer, when each is enabled, and what it does.

#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstdint>
#include <memory>

class CCmdUI;
class OVDocWindow;
class XMenu;
namespace Quarn {
class DBFieldSpec;
class DBSortSpec;
class KTAbstractKey;
} // namespace Quarn

namespace TableViewCommand {
enum : uint32_t {
    kColumnWidth = 50206,
    kSortAscending = 50207,
    kSortDescending = 50208,
    kChangeFieldType = 50237,
    kAddLeadingSubSummary = 50238,
    kAddTrailingSubSummary = 50239,
    kRemoveLeadingSubSummary = 50240,
    kRemoveTrailingSubSummary = 50241,
    kLeadingSummaries = 50242,
    kTrailingSummaries = 50243,
    kHideColumns = 50244,
    kDeleteFields = 50245,
    kLeadingSubSummaryColor = 50246,
    kTrailingSubSummaryColor = 50247,
    kPartColor = 50248,
    kPartAlternateColor = 50249,
    kResetTableView = 50250,
    kShowBreakField = 50251,
    kHideBreakField = 50252,
    kCreateField = 50253,
    kAlternateStylingOff = 50254,
    kRemoveFromSort = 50255,
    kModifyTableView = 50283,
    kAddLeadingGrandSummary = 50290,
    kAddTrailingGrandSummary = 50291,
    kRemoveLeadingGrandSummary = 50292,
    kRemoveTrailingGrandSummary = 50293,
    kTableProperties = 50294,
    // Indexed blocks: the low byte is the item.
    kSortByValueListBlock = 0x8400,
    kAddLeadingSummaryBlock = 0x8E00,
    kAddTrailingSummaryBlock = 0x8F00,
    kRemoveLeadingSummaryBlock = 0x9000,
    kRemoveTrailingSummaryBlock = 0x9100,
    kFieldTypeBlock = 0x9200,
    kLeadingSubSummaryPaletteBlock = 0x9300,
    kTrailingSubSummaryPaletteBlock = 0x9400,
    kPartPaletteBlock = 0x9500,
    kPartAlternatePaletteBlock = 0x9600,
    kAddFieldColumnBlock = 0x9700,
};
} // namespace TableViewCommand

/// Whether the command is one of table view's (the fixed numbers and the blocks).
bool IsTableViewCommand(uint32_t command);

/// Whether the window's selection may be sorted by (50207, 50208) or taken out
/// of the sort order (50255): never in find mode or over an empty found set;
/// with no field selected always; else when a selected field is neither a
/// summary nor a container, and for 50255 is also in the current order.
bool CanSortBySelectedFields(OVDocWindow& window, uint32_t command);

/// The rule of the commands about the selected field; sets the item's check
/// mark where the command has one.
bool IsSelectedFieldCommandEnabled(OVDocWindow& window, CCmdUI& ui);

/// Decides a table-view command's item once the command controller's common
/// precondition holds (the window, its found set, menu access, no paused
/// script): enables or disables it and sets its check mark.
void UpdateTableViewCommandState(OVDocWindow& window, CCmdUI& ui);
/// The same rule as a yes or no.
bool IsTableViewCommandEnabled(OVDocWindow& window, uint32_t command);

/// Runs the command, then reports its error (1 is a cancel and says nothing).
/// A command that its rule refuses does nothing and answers kAccessDenied:
/// the rule is asked again here, since a script or a stale menu may call it.
Quarn::DBError DispatchTableViewCommand(OVDocWindow& window, uint32_t command);

/// Sorts the found set by the selected fields: with edit action 1 they
/// replace the order, with 0 those not yet in it are put in front of it.
/// A value-list key sorts them in that list's order.
Quarn::DBError SortBySelectedFields(OVDocWindow& window, const Quarn::DBSortSpec& current, bool descending,
                                    int32_t editAction, const Quarn::KTAbstractKey& valueList);

/// The field's name for menu titles: qualified with its occurrence when that
/// is not the layout's own, ampersands doubled.
Quarn::unistring GetColumnHeaderFieldName(const Quarn::DBFieldSpec& field, OVDocWindow& window);

/// The context menu of a field column (menu 136) and of the column that makes
/// a new field, built for the window's current selection with each item's
/// state brought up to date.
std::unique_ptr<XMenu> BuildColumnHeaderMenu(OVDocWindow& window);
std::unique_ptr<XMenu> BuildNewFieldColumnMenu(OVDocWindow& window);

/// The menu of a part of a table view's rows in browse mode: the table view
/// submenu, then the part's colour (and for the body its alternate rows'
/// colour), each a colour submenu. Building it makes the part the window's
/// selected part, which the colour commands colour.
std::unique_ptr<XMenu> BuildTablePartMenu(OVDocWindow& window, int32_t partIndex);
/// Shows that menu and runs the command chosen; the window then has no
/// selected part again.
void ShowTablePartMenu(OVDocWindow& window, int32_t partIndex);
