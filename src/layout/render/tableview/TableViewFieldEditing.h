#pragma once

// Table view's small operations on the window that the commands, the column
// headers and the dialogs share: the field selection of the columns, the
// rights that editing fields from table view needs, and the window's refresh
// after its layout changed.

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFieldSpec.h"

#include <vector>

class OVDocWindow;
struct ViewEvent;

/// The access bits that changing the table's fields and columns needs.
inline constexpr uint32_t kTableViewEditAccess = 0x6000;

/// Clears the layout's object selection; when something was selected, also
/// the table view's field selection, and the column headers are rebuilt.
void ClearTableViewSelection(OVDocWindow& window);
/// Puts the field selection back on the layout's objects and rebuilds the
/// column headers.
void RestoreTableViewSelection(OVDocWindow& window);
/// After the window's layout changed: the views are made anew from it, at the
/// scroll and zoom they had.
void RefreshTableViewWindow(OVDocWindow& window);

/// Browse mode, table view, the account's editing access and no kiosk.
bool CanEditTableViewFields(OVDocWindow& window);
/// Table view in browse mode, records that may be changed through the layout,
/// the menus in force offering New Record, and the account's normal menus.
bool CanCreateFieldFromTableView(OVDocWindow& window);
/// Whether the point (in the header row) lies on the strip around the right
/// edge of the column's header where a drag resizes it.
bool IsPointOnColumnHeaderEdge(OVDocWindow& window, Quarn::CoordPoint point, const Quarn::CoordRect& column);

/// The fields of the layout's table that no column shows, in the table's order.
std::vector<Quarn::DBFieldSpec> CollectAvailableFields(OVDocWindow& window);

/// Command 50253: a text field with a default name in the layout's table and
/// a column for it at the right end of the table, the column's title the
/// one to name next (the window's field editing state). Nothing while a
/// script runs or is paused.
Quarn::DBError CreateFieldFromNewFieldColumn(OVDocWindow& window);
/// Command 50245: the selected fields deleted after the user confirmed it.
Quarn::DBError DeleteSelectedFieldsCommand(OVDocWindow& window);
/// Deletes the fields in one schema edit, a field still needed by another
/// being deleted with it tried again once that one is gone; their columns go
/// from the layout. Asks first; a cancel answers 1.
Quarn::DBError DeleteFields(OVDocWindow& window, std::vector<Quarn::DBFieldSpec> fields);
/// Ends the editing of a column's title: with commit, a title (its outer
/// blanks removed) other than the field's name renames the field, an empty
/// one included, which the engine refuses; the refusal is reported and
/// answered, so that the title stays in editing. Without commit nothing is
/// renamed. After a rename every window of the file shows its layout anew.
Quarn::DBError CommitColumnHeaderFieldRename(OVDocWindow& window, const Quarn::DBFieldSpec& field,
                                             Quarn::unistring title, bool commit);
/// Starts naming the field of the column at `columnIndex` (of the window's
/// columns) by typing into its header: whatever the window's active object
/// holds is left first, keeping its changes, and the active object takes the
/// column's field object as a column title (owner 6), the field's name whole
/// selected; a title out of sight is scrolled into it, and the title holds
/// the keyboard. True when that title is being edited already. False when the
/// column has no field, the window lets no field change, or what was entered
/// could not be left.
bool BeginColumnTitleEdit(OVDocWindow& window, int32_t columnIndex);
/// What the active object does as it leaves a column title: with commit the
/// field takes the title as its name (see CommitColumnHeaderFieldRename);
/// done, the window's edit state is closed. A refused name answers its error
/// and keeps the title in editing.
Quarn::DBError RenameFieldFromColumnTitle(OVDocWindow& window, bool commit);
/// Ends the title being edited: the active object leaves it, with commit
/// naming the field. A refused name keeps the title in editing and answers the error.
Quarn::DBError EndColumnTitleEdit(OVDocWindow& window, bool commit);
/// The keys while a title is edited; true when taken. Escape ends it without
/// renaming, Enter and Return with it, Tab renames and goes on to the next
/// column's title (Shift: the one before); every other key goes to the title's
/// text as to a field's, and is swallowed.
bool HandleColumnHeaderKey(OVDocWindow& window, const ViewEvent& event);
/// Where the title editing goes from the column at `from` over the window's
/// columns (true: the entry is set and is passed over): the next empty entry
/// forwards, none past the last; backwards, before the first the walk goes on
/// at the last but one. -1 when no entry is empty: the walk makes one round.
int32_t FindAdjacentTitleColumn(const std::vector<bool>& entrySet, int32_t from, bool backwards);

/// The summary fields of the field's table that summarise the field: twelve
/// places first, place i (0 to 9) holding the one of summary function i;
/// another of a function already placed, or of no table-view function,
/// follows the twelve. Each names the field's occurrence.
std::vector<Quarn::DBFieldSpec> CollectSummaryFields(OVDocWindow& window, const Quarn::DBFieldSpec& field);
/// Places 0 to 11 of CollectSummaryFields' list; empty ones are default specs.
inline constexpr size_t kSummaryFieldPlaces = 12;
/// A summary field of the field's table with the kind and flags over the
/// field, named after the field and its function (a unique name when that
/// one is taken), made and committed inside the caller's schema edit.
Quarn::DBError CreateSummaryField(OVDocWindow& window, const Quarn::DBFieldSpec& field, int32_t function,
                                  Quarn::DBFieldSpec& created);
/// Adds the summary field at `place` of the field's list (for places 0 to 9
/// made when missing) to the leading (type 2) or trailing (type 6) grand
/// summary, under the field's column; or removes it.
Quarn::DBError AddSummaryToGrandSummary(OVDocWindow& window, bool leading, uint32_t place);
Quarn::DBError RemoveSummaryFromGrandSummary(OVDocWindow& window, bool leading, uint32_t place);
