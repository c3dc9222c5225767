/*
 * Builds the menus of table view's column headers and parts, decides which of their commands are
 * enabled and runs the chosen one. The builders number the items, UpdateTableViewCommandState
 * judges each number, and DispatchTableViewCommand judges it again before RunTableViewCommand
 * picks a handler. A command's target is not passed along: it is read from the window's field
 * selection or selected part index, which must be set before the menu's states are worked out.
 * Layout changes are made on the opened layout, then written by CommitTableLayout or dropped by
 * AbortTableLayout. Errors travel back to the dispatcher, which reports them.
 */
#include "layout/render/tableview/TableViewCommands.h"

#include "layout/render/tableview/MenusInForce.h"
#include "constants/ColourPalette.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldPrivileges.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBValueListCatalog.h"
#include "layout/window/DSActiveObjectBase.h"
#include "docwindow/OVDocWindow.h"
#include "layout/render/tableview/ColumnWidthDialog.h"
#include "layout/render/tableview/ModifyTableViewDialog.h"
#include "layout/render/tableview/TableColumnEdits.h"
#include "layout/render/tableview/TableViewFieldEditing.h"
#include "layout/render/BoxRendererCache.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layoutmode/commands/ColorLineCommands.h"
#include "layoutmode/commands/FieldTypeChange.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/TableLayoutBuilder.h"
#include "platkit/XMenu.h"
#include "ui/dialogs/RunningScript.h"
#include "ui/dialogs/ColourPicker.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/QuestionAlerts.h"
#include "ui/dialogs/TablePropertiesDialog.h"
#include "win/AfxCmdTarget.h"
#include "win/AfxApp.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

using Quarn::DBError;
using Quarn::DBField;
using Quarn::DBFieldSpec;
using Quarn::LayoutPart;
using Quarn::unistring;
namespace TV = TableViewCommand;

namespace {

constexpr int32_t kTexts = 329;
constexpr int32_t kColumnMenu = 136, kValueListMenu = 30, kTableViewMenu = 216;
constexpr int32_t kSortAscendingText = 1069, kSortDescendingText = 1070, kValueListText = 1071,
                  kNoValueListsText = 1047, kRemoveFieldsFromSortText = 1072, kRemoveFieldFromSortText = 1073,
                  kUnsortText = 1078, kTableViewText = 1080, kModifyText = 1081, kResetText = 1082,
                  kColumnWidthText = 1074, kHideColumnText = 1096, kNewFieldText = 983, kPropertiesText = 1083,
                  kAddColumnTitleText = 1086;
// A choice's text is 1114 plus its number: choice 8 reads text 1122, and 1120, the separator's
// place, is not read.
constexpr int32_t kFieldTypeMenu = 210, kFieldTypeText = 1113, kFirstFieldTypeChoiceText = 1114;
constexpr int32_t kFieldOptionsText = 1123;
/// The field-type menu's choices: 0 to 5 the data types, 6 a separator, 7 and 8 the computed types.
constexpr int32_t kFieldTypeChoices = 9, kFieldTypeSeparatorChoice = 6;
constexpr int32_t kLeadingSummaryMenu = 201, kTrailingSummaryMenu = 202;
// Function titles are read as 1102 plus the function's number, so functions 0 to 9 take 1102 to
// 1111, just before the heading at 1112. No other text can be given a number in that run.
constexpr int32_t kAddLeadingGroupText = 1089, kRemoveLeadingGroupText = 1090, kAddTrailingGroupText = 1091,
                  kRemoveTrailingGroupText = 1092, kLeadingSubtotalsText = 1094, kTrailingSubtotalsText = 1095,
                  kAddLeadingGrandText = 1098, kRemoveLeadingGrandText = 1099, kAddTrailingGrandText = 1100,
                  kRemoveTrailingGrandText = 1101, kFirstFunctionText = 1102, kOtherSummariesText = 1112,
                  kInUseText = 1125;
constexpr int32_t kPartMenu = 39;
constexpr int32_t kPartColorText = 1126, kPartColorGivenText = 1127, kAlternateColorText = 1128,
                  kAlternateColorChosenText = 1129, kAlternateRowsOffText = 1135,
                  kShowBreakFieldText = 1076, kHideBreakFieldText = 1077;
constexpr int32_t kLeadingGroupColorText = 1137, kTrailingGroupColorText = 1138;
// BuildColumnHeaderMenu leaves out its whole sorting section when the menus in force do not offer
// the first of these. The second enters the menu only after MapMenuCommandToBase has translated
// it.
constexpr uint32_t kSortCommand = 50196, kUnsortCommand = 50213;
constexpr int32_t kResetQuestion = 4695;
// What a handler answers when the user backs out of its dialog. DispatchTableViewCommand hands it
// back to its caller but does not report it, so backing out brings up no error message.
constexpr int32_t kCancelled = 1;
/// An indexed block holds this many items; the rest take its last number.
constexpr uint32_t kBlockItems = 256;
constexpr int32_t kNameQualified = DBFieldSpec::kNameQualified, kNameField = DBFieldSpec::kNameField;
/// Part options of a sub-summary: not in table view; a part of table view's own.
constexpr uint16_t kPartNotInTableView = LayoutPart::kNotInTableViewOption,
                   kTableViewPart = LayoutPart::kTableViewPartOption;
/// Part option: the sub-summary's break-field column is hidden.
constexpr uint16_t kBreakFieldHidden = 0x2000;

unistring Text(int32_t id, int32_t group = kTexts) {
    return Quarn::DBResource::GetResourceString(group, id);
}

// Replaces the first ^1 only, and gives back a text without one unchanged. "Hide ^1" with "City"
// becomes "Hide City". A parameter that holds ^1 itself is not expanded again.
unistring WithParam(unistring text, const unistring& param) {
    if (const size_t at = text.find(u"^1"); at != unistring::npos) text.replace(at, 2, param);
    return text;
}

bool InList(uint32_t command, std::initializer_list<uint32_t> list) {
    return std::ranges::find(list, command) != list.end();
}

// The high byte of an indexed command names its block and the low byte its item: 0x9305 gives
// block 0x9300, and callers take item 5 with a mask of 0xFF. Numbers outside 0x8000 to 0xBFFF,
// such as 50248 (0xC448), give 0, which callers read as "not an indexed command".
uint32_t BlockOf(uint32_t command) {
    return command >= 0x8000 && command <= 0xBFFF ? command & 0xFF00 : 0;
}

// The pointer leads into the window's own selection list and holds only while that list is
// unchanged, so a handler that goes on to open or commit the layout must copy the field first.
// With several columns selected, the first one stands for all of them in the rules that use this.
const DBFieldSpec* FirstSelectedField(OVDocWindow& window) {
    const auto& fields = window.GetTableViewFieldSelection().GetFields();
    return fields.empty() ? nullptr : &fields.front();
}

Quarn::KTSerialKey<9> BaseTableOf(OVDocWindow& window, const Quarn::KTAbstractKey& occurrence) {
    return window.GetFileUser().GetTableAliasCatalog().GetBaseTableKey(occurrence);
}

/// The field referred to as the file holds it; none when it is not there.
std::unique_ptr<DBField> OpenField(OVDocWindow& window, const DBFieldSpec& fieldRef) {
    // The table may have no catalogue in this file, and the catalogue may not hold the field. Both
    // are checked before the DBField is made, and callers must be ready for null.
    Quarn::DBFieldCatalog* catalog = window.GetFileUser().GetFieldCatalog(BaseTableOf(window, fieldRef.GetTableAliasKey()));
    if (!catalog || !catalog->MemberExists(fieldRef.GetFieldKey())) return nullptr;
    return std::make_unique<DBField>(*catalog, fieldRef.GetFieldKey());
}

/// A field that is neither a summary nor a container can order records.
bool IsSortableField(OVDocWindow& window, const DBFieldSpec& fieldRef) {
    const std::unique_ptr<DBField> field = OpenField(window, fieldRef);
    // A field that cannot be opened counts as not sortable; the null test has to stay first
    // because the type tests dereference the field.
    return field && field->GetFieldType() != DBField::kFieldTypeSummary &&
           field->GetDataType() != DBField::kDataContainer;
}

// Compares base tables rather than occurrences, so a field reached through a second occurrence of
// the layout's table still counts as its own. GetColumnHeaderFieldName compares the occurrences
// themselves, so the same field is still titled with its qualified name.
bool IsOwnTableField(OVDocWindow& window, const DBFieldSpec& fieldRef) {
    const Quarn::OVLayout* layout = window.GetLayout();
    return layout && BaseTableOf(window, fieldRef.GetTableAliasKey()) == BaseTableOf(window, layout->GetTableAliasKey());
}

// The rules for changing a layout compare this with 2, the lowest level they accept. kHideColumns
// and kAddFieldColumnBlock ask for that level alone, while CanChangeTableLayout also asks for the
// account's kTableViewEditAccess.
int32_t LayoutAccess(OVDocWindow& window) {
    return window.GetLayoutAccess();
}

/// Changing the table's layout from table view: the layout may be changed and
/// the account has the editing access that table view's changes need.
bool CanChangeTableLayout(OVDocWindow& window) {
    return window.IsTableView() && LayoutAccess(window) >= 2 &&
           window.GetFileUser().HasAccess(kTableViewEditAccess);
}

// Type and break field must both match, so a field's leading and trailing groups are told apart.
// The first match in part order is answered, as a pointer into the layout's own list, which
// PartIndexOf needs.
const LayoutPart* FindPartByField(const Quarn::OVLayout& layout, int32_t type, const DBFieldSpec& field) {
    for (const LayoutPart& part : layout.GetPartList())
        if (part.GetType() == type && part.GetBreakField() == field) return &part;
    return nullptr;
}

const LayoutPart* SelectedPart(OVDocWindow& window) {
    const Quarn::OVLayout* layout = window.GetLayout();
    return layout ? layout->GetPartList().GetPart(window.GetSelectedPartIndex()) : nullptr;
}

// Both tests are needed: row order 0 counts as unsorted even when the sort spec still names the
// field, and level 0 means that the spec does not hold it.
bool IsSortedByField(OVDocWindow& window, const DBFieldSpec& field) {
    const Quarn::DBRowSet* rows = window.GetRowSet();
    return rows && rows->GetRowOrder() != 0 && rows->GetSortSpec().FindEntryLevel(field) != 0;
}

// The colour rule of a sub-summary part by the selected field.
bool SubSummaryColorRule(OVDocWindow& window, uint32_t command, const DBFieldSpec& field) {
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || LayoutAccess(window) < 2) return false;
    const bool leading = command == TV::kLeadingSubSummaryColor || BlockOf(command) == TV::kLeadingSubSummaryPaletteBlock;
    const LayoutPart* part = FindPartByField(
        *layout, leading ? LayoutPart::kLeadingSubSummaryPart : LayoutPart::kTrailingSubSummaryPart, field);
    // Groups show only while the found set is sorted by their field, so a part that is in the
    // layout is still not offered for colouring when that sort is missing. The part must also be
    // table view's own and not one kept out of it.
    return part && !part->HasOptions(kPartNotInTableView) && part->HasOptions(kTableViewPart) &&
           IsSortedByField(window, field);
}

// Covers the picker command and the palette block of the leading group. ColorTargetPart takes a
// false answer to mean the trailing group, which is right only because it has already turned away
// commands that colour no sub-summary.
bool IsLeadingColorCommand(uint32_t command) {
    return command == TV::kLeadingSubSummaryColor || BlockOf(command) == TV::kLeadingSubSummaryPaletteBlock;
}

// Parts are compared by address, so the part must come from this layout's list; an equal copy
// would not be found. Null matches no entry and gives -1, which lets ColorTargetPart pass in the
// result of a search that found nothing.
int32_t PartIndexOf(const Quarn::OVLayout& layout, const LayoutPart* part) {
    int32_t index = 0;
    for (const LayoutPart& each : layout.GetPartList()) {
        if (&each == part) return index;
        ++index;
    }
    return -1;
}

/// The part a colour command colours: the selected field's group for the
/// sub-summary commands, else the selected part; -1 when there is none.
int32_t ColorTargetPart(OVDocWindow& window, uint32_t command) {
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return -1;
    const uint32_t block = BlockOf(command);
    const bool subSummary = command == TV::kLeadingSubSummaryColor || command == TV::kTrailingSubSummaryColor ||
                            block == TV::kLeadingSubSummaryPaletteBlock || block == TV::kTrailingSubSummaryPaletteBlock;
    // The remembered index can be the -1 that ShowTablePartMenu leaves behind, or lie outside the
    // present layout, so it is checked before it is used.
    if (!subSummary) return layout->GetPartList().IsValidIndex(window.GetSelectedPartIndex()) ? window.GetSelectedPartIndex() : -1;
    const DBFieldSpec* selected = FirstSelectedField(window);
    if (!selected) return -1;
    const int32_t type =
        IsLeadingColorCommand(command) ? LayoutPart::kLeadingSubSummaryPart : LayoutPart::kTrailingSubSummaryPart;
    return PartIndexOf(*layout, FindPartByField(*layout, type, *selected));
}

bool IsAlternateColorCommand(uint32_t command) {
    return command == TV::kPartAlternateColor || BlockOf(command) == TV::kPartAlternatePaletteBlock;
}

/// The colour a part shows: its own, else its theme's.
Quarn::OVStyle::Color ShownPartColor(OVDocWindow& window, int32_t partIndex, bool alternate) {
    const Quarn::OVLayout* layout = window.GetLayout();
    const LayoutPart* part = layout ? layout->GetPartList().GetPart(partIndex) : nullptr;
    if (!part) return Quarn::OVStyle::kNoColor;
    const Quarn::OVStyle::Color own = alternate ? part->GetAlternateBackgroundColor() : part->GetBackgroundColor();
    if (!own.IsNoColor()) return own;
    // The theme is asked only when the part has no colour of its own. A missing manager, style or
    // value ends in kNoColor and not in an error, so callers must expect "no colour" as an answer.
    LayoutObjectRenderProxyManager* manager = window.GetRenderProxyManager();
    const Quarn::IStyle* style = manager ? manager->GetBoxRendererCache().GetPartStyleAt(*layout, partIndex, alternate) : nullptr;
    const Quarn::OVStyle::Value* value =
        style ? style->FindValue(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kBackgroundColor) : nullptr;
    // A style value can hold other kinds than a colour; get_if then gives null, and the part is
    // taken to show none.
    const auto* colour = value ? std::get_if<Quarn::OVStyle::Color>(value) : nullptr;
    return colour ? *colour : Quarn::OVStyle::kNoColor;
}

/// The body's fill of its own, given it outside table view: table view's
/// colours then leave it alone.
bool DoesBodyPartHaveFillColor(const LayoutPart& body) {
    // A body with a fill but without kTableViewPart answers true, and PartColorRule then refuses
    // the plain colour commands for it. Once the option is set, the answer is false whatever the
    // fill.
    return !body.HasOptions(kTableViewPart) && !body.GetBackgroundColor().IsNoColor();
}

const LayoutPart* BodyPart(OVDocWindow& window) {
    const Quarn::OVLayout* layout = window.GetLayout();
    return layout ? layout->GetPartList().GetPart(layout->GetPartList().FindPart(LayoutPart::kBodyPart)) : nullptr;
}

/// The rule of the part colour commands (50248, 0x9500) and the alternate
/// row colour ones (50249, 0x9600), with their marks.
bool PartColorRule(OVDocWindow& window, CCmdUI& ui) {
    const uint32_t c = ui.m_nID;
    if (!CanChangeTableLayout(window)) return false;
    const int32_t index = ColorTargetPart(window, c);
    const LayoutPart* part = SelectedPart(window);
    // The index says whose colour is marked below, while the part carries the type and options
    // that are judged. An index of 0 or more also proves that the window has a layout, which the
    // later dereference relies on.
    if (index < 0 || !part) return false;
    const bool alternate = IsAlternateColorCommand(c);
    // An alternate colour is refused once the body has one, the very condition
    // kAlternateStylingOff asks for, so the two are not enabled together. The plain colour needs a
    // part with kTableViewPart or a body without a fill given outside table view; a grand summary
    // part without the option is refused.
    if (alternate) {
        // Alternate rows are the body's.
        if (part->GetType() != LayoutPart::kBodyPart || part->HasAlternateBackgroundColor()) return false;
    } else if (!part->HasOptions(kTableViewPart) &&
               (part->GetType() != LayoutPart::kBodyPart || DoesBodyPartHaveFillColor(*part))) {
        return false;
    }
    const Quarn::OVLayout* layout = window.GetLayout();
    // The mark follows the colour the part shows, its own or its theme's. If that colour is entry
    // 7, item 7 of the block is checked and the other items are cleared as each is updated in
    // turn.
    const int32_t marked = ColorToMenuIndex(ShownPartColor(window, index, alternate), layout, HasThemeSwatches(*layout));
    // The picker's item marks nothing: the picker shows the colour.
    if (BlockOf(c)) ui.SetCheck(int32_t(c & 0xFF) == marked ? 1 : 0);
    return true;
}

/// Gives the part the colour, as its background or its alternate rows'
/// (which turns alternate rows on), and keeps it with the layout.
DBError StorePartColor(OVDocWindow& window, int32_t partIndex, bool alternate, const Quarn::OVStyle::Color& colour) {
    // The layout is dereferenced without a test because RunColorCommand comes here only after
    // OpenTableLayout has succeeded. From here on the open layout is this function's to settle: a
    // missing part aborts, anything else commits.
    Quarn::OVLayout& layout = *window.GetLayout();
    LayoutPart* part = layout.GetPartList().GetPart(partIndex);
    if (!part) {
        AbortTableLayout(window);
        return DBError(DBError::kInvalidRequest);
    }
    if (alternate) {
        part->SetAlternateBackgroundColor(colour);
    } else {
        part->SetBackgroundColor(colour);
        // A body coloured here is table view's to colour again.
        part->SetOptions(uint16_t(part->GetOptions() | kTableViewPart));
    }
    layout.SetDirty(true);
    return CommitTableLayout(window);
}

/// The colour commands: the colour picker (50246-50249) or a palette entry
/// by number (blocks 0x9300-0x9600).
DBError RunColorCommand(OVDocWindow& window, uint32_t command) {
    // The target is kept as an index, not as a pointer, while the layout is opened; StorePartColor
    // looks the part up again afterwards. A command without a target does nothing and answers no
    // error.
    const int32_t index = ColorTargetPart(window, command);
    if (index < 0) return {};
    const bool alternate = IsAlternateColorCommand(command);
    Quarn::OVStyle::Color colour;
    if (BlockOf(command)) {
        const uint32_t entry = command & 0xFF;
        // Sub-summary palettes take their colours from the swatches and part palettes from the
        // layout's palette. The check marks set in IsSelectedFieldCommandEnabled and PartColorRule
        // use the same two numberings, so a change to one side alone would check one entry and
        // apply another.
        const bool subSummary = BlockOf(command) == TV::kLeadingSubSummaryPaletteBlock ||
                                BlockOf(command) == TV::kTrailingSubSummaryPaletteBlock;
        colour = subSummary ? ColorRefToStyleColor(SwatchColorRef(int(entry)))
                            : PaletteIndexToColor(entry, window.GetLayout());
        // An entry that names no colour; and alternate rows of no colour are none.
        const bool none = colour.IsNoColor() && (entry != 0 || alternate);
        // The refusal comes before the layout is opened, so there is nothing to abort. When entry
        // 0 is no colour, it passes for a plain part colour and stores kNoColor, which makes
        // ShownPartColor fall back on the theme; for alternate rows the same entry is refused.
        if (none) return DBError(DBError::kInvalidRequest);
        if (!OpenTableLayout(window)) return {};
        return StorePartColor(window, index, alternate, colour);
    }
    if (!OpenTableLayout(window)) return {};
    // The picker starts from the colour on show, the theme's included. The layout stays open while
    // the picker is up, so leaving it without a usable colour has to abort before returning.
    colour = ShownPartColor(window, index, alternate);
    // Alternate rows of no colour are none: the transparent swatch leaves them as they were.
    if (!RunColourPicker(colour, window.GetLayout(), {}) || (alternate && colour.alpha <= 0)) {
        AbortTableLayout(window);
        return DBError(kCancelled);
    }
    // The transparent swatch gives the part back its theme's colour.
    if (colour.alpha <= 0) colour = Quarn::OVStyle::kNoColor;
    return StorePartColor(window, index, alternate, colour);
}

/// The window's selected part in its layout opened for editing; none, with
/// nothing left open, when either is missing.
LayoutPart* OpenSelectedPart(OVDocWindow& window) {
    // The index is read before the layout is opened and the part looked up afterwards, so the
    // pointer belongs to the opened layout. When a part is answered, the layout is still open and
    // the caller must commit or abort it.
    const int32_t index = window.GetSelectedPartIndex();
    if (!OpenTableLayout(window)) return nullptr;
    LayoutPart* part = window.GetLayout()->GetPartList().GetPart(index);
    if (!part) AbortTableLayout(window);
    return part;
}

/// Alternate rows back to the body's own style.
DBError TurnAlternateStylingOff(OVDocWindow& window) {
    LayoutPart* part = OpenSelectedPart(window);
    if (!part) return {};
    // Clears this one bit and keeps the other options; the alternate colour itself is not touched.
    // The arithmetic is done in int, hence the cast back to 16 bits.
    part->SetOptions(uint16_t(part->GetOptions() & ~LayoutPart::kAltStylingOption));
    window.GetLayout()->SetDirty(true);
    return CommitTableLayout(window);
}

// Having no active object counts as success. Callers must stop on an error and pass it up: it can
// be kTriggerTookEvent, on which DispatchTableViewCommand has the command kept for later. They
// call this before opening the layout, so that stopping here leaves no change half made.
DBError LeaveActiveObject(OVDocWindow& window) {
    DSActiveObjectBase* active = window.GetActiveObject();
    return active && active->IsActive() ? active->Exit(true) : DBError();
}

DBError ShowColumnWidthDialog(OVDocWindow& window) {
    RestoreTableViewSelection(window);
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return {};
    int32_t count = 0;
    Quarn::Coord width;
    bool differ = false;
    for (const auto& object : layout->GetObjectStore()) {
        if (!object->IsSelected()) continue;
        // The first selected object gives the width the dialog starts with, and later ones only
        // show whether it is shared. Widths of 120, 120 and 80 give a count of 3, a width of 120
        // and differ set.
        if (count++ == 0)
            width = object->GetBounds().width;
        else if (object->GetBounds().width != width)
            differ = true;
    }
    if (count == 0) return {};
    CColumnWidthDialog dialog(window, width, count);
    if (dialog.DoModal() != IDOK) return DBError(kCancelled);
    // Confirming the width that all the columns already have writes nothing. When they differ, the
    // same number is still a change: with 120, 120 and 80, confirming 120 widens the third column.
    if (!differ && dialog.GetWidth() == width) return {};
    // The window says why a width it could not store was not taken.
    if (!window.ResizeTableViewColumns(dialog.GetWidth(), Quarn::LayoutObject::kNoObjectKey))
        return DBError(kCancelled);
    return {};
}

DBError HideSelectedColumns(OVDocWindow& window) {
    if (LayoutAccess(window) < 2) return {};
    if (DBError error = LeaveActiveObject(window); error.IsError()) return error;
    if (!OpenTableLayout(window)) return {};
    Quarn::OVLayout& layout = *window.GetLayout();
    bool hidden = false;
    for (const auto& object : layout.GetObjectStore()) {
        if (!object->IsSelected() || object->GetType() != Quarn::LayoutObject::kFieldObject) continue;
        // A hidden column must not stay selected. Its object is deselected here, and the window's
        // own list is emptied before the commit, because CommitTableLayout puts the selection back
        // afterwards.
        object->Select(false);
        object->SetFlag(OVDocWindow::kHiddenInTableViewFlag, true);
        hidden = true;
    }
    if (!hidden) return {};
    // The columns after a hidden one close up.
    layout.RebuildTableView(false);
    layout.SetDirty(true);
    window.GetTableViewFieldSelection().ClearList();
    return CommitTableLayout(window);
}

DBError ResetTableView(OVDocWindow& window) {
    // Kept, so that a reset not confirmed leaves the columns selected as they were.
    const Quarn::SelectedFieldList kept = window.GetTableViewFieldSelection();
    ClearTableViewSelection(window);
    // Only the answer 1 goes on. The question is asked before the layout is opened, so declining
    // has no layout to settle: the copied list is put back first, and RestoreTableViewSelection
    // then works from it.
    if (ShowCodeAlert(DBError(kResetQuestion)) != 1) {
        window.GetTableViewFieldSelection() = kept;
        RestoreTableViewSelection(window);
        return {};
    }
    if (!OpenTableLayout(window)) return {};
    // Every field of the body shows again as a column of its own.
    Quarn::OVLayout& layout = *window.GetLayout();
    for (const auto& object : layout.GetObjectStore())
        if (object->GetType() == Quarn::LayoutObject::kFieldObject)
            object->SetFlag(OVDocWindow::kHiddenInTableViewFlag, false);
    // The flags are cleared before the rebuild, so that the columns shown again are given their
    // places in the row before the layout is written.
    layout.RebuildTableView(false);
    layout.SetDirty(true);
    const DBError error = CommitTableLayout(window);
    if (!error.IsError()) ClearTableViewSelection(window);
    return error;
}

DBError ShowModifyTableView(OVDocWindow& window, bool openAdd) {
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || !layout->IsTableLayout()) return {};
    // The active object is left before the layout is opened and the dialog shown. If that fails,
    // the dialog does not come up and the column selection stays as it was.
    if (DBError error = LeaveActiveObject(window); error.IsError()) return error;
    if (!OpenTableLayout(window)) return {};
    ClearTableViewSelection(window);
    CModifyTableViewDlog dialog(window, openAdd);
    if (dialog.DoModal() == IDOK) return {};
    return DBError(kCancelled);
}

/// The layout's table-view properties: kept when the dialog is confirmed,
/// else the layout and the column selection as they were.
DBError ShowTableViewPropertiesDialog(OVDocWindow& window) {
    if (DBError error = LeaveActiveObject(window); error.IsError()) return error;
    if (!OpenTableLayout(window)) return {};
    Quarn::OVLayout& layout = *window.GetLayout();
    // The dialog is handed the opened layout itself, so backing out has to abort the layout and
    // not merely return.
    CTablePropertiesDlog dialog(window, layout);
    if (dialog.DoModal() != IDOK) {
        AbortTableLayout(window);
        RestoreTableViewSelection(window);
        window.InvalidateColumnHeaders();
        return DBError(kCancelled);
    }
    layout.SetDirty(true);
    return CommitTableLayout(window);
}

DBError SortByValueList(OVDocWindow& window, const Quarn::DBSortSpec& order, uint32_t item) {
    Quarn::KTSerialKey<9> list;
    // Menu items count from 0 and are looked up at item + 1: item 0 asks for index 1, item 2 for
    // index 3. The numbers come from the walk over GetOrder(KList) in BuildColumnHeaderMenu. If no
    // list is found at the index, nothing is sorted and no error is answered.
    if (!window.GetFileUser().GetValueListCatalog().GetKeyByIndex(Quarn::KList, item + 1, list)) return {};
    return SortBySelectedFields(window, order, false, 1, list);
}

DBError RemoveSelectedFieldsFromSortOrder(OVDocWindow& window, const Quarn::DBSortSpec& current) {
    Quarn::DBSortSpec order = current;
    const Quarn::SelectedFieldList& selection = window.GetTableViewFieldSelection();
    // Entries match by table occurrence and field key alone, whatever their direction or value
    // list. With the order City, State, Zip and State selected, City and Zip remain and the
    // records are sorted again by those two.
    std::erase_if(order.GetEntryVector(), [&](const Quarn::DBSortSpec::Entry& entry) {
        return std::ranges::any_of(selection.GetFields(), [&](const DBFieldSpec& field) {
            return field.GetTableAliasKey() == entry.field.GetTableAliasKey() &&
                   field.GetFieldKey() == entry.field.GetFieldKey();
        });
    });
    // When no entry is left, the records are unsorted instead of being sorted by an empty order.
    if (order.IsEmpty()) return window.UnsortRecords();
    return window.SortRecords(false, &order);
}

DBError AddFieldColumnByIndex(OVDocWindow& window, uint32_t item) {
    // The fields are collected afresh, so the item means the right field only as long as this list
    // has the order that BuildNewFieldColumnMenu numbered. An item past the end is ignored.
    const std::vector<DBFieldSpec> available = CollectAvailableFields(window);
    if (item >= available.size()) return {};
    if (!OpenTableLayout(window)) return {};
    DBError error = AddFieldColumns(window, {available[item]});
    // AddFieldColumns leaves the open layout to its caller, so its error has to be settled here
    // with an abort.
    if (error.IsError()) {
        AbortTableLayout(window);
        return error;
    }
    return CommitTableLayout(window);
}

// Any command other than the two leading ones answers the trailing type, so callers must pass in
// only the four sub-summary commands.
int32_t SubSummaryType(uint32_t command) {
    return command == TV::kAddLeadingSubSummary || command == TV::kRemoveLeadingSubSummary
               ? LayoutPart::kLeadingSubSummaryPart
               : LayoutPart::kTrailingSubSummaryPart;
}

// As with SubSummaryType, what is not a leading command is taken as trailing, so only the four
// grand summary commands belong here.
int32_t GrandSummaryType(uint32_t command) {
    return command == TV::kAddLeadingGrandSummary || command == TV::kRemoveLeadingGrandSummary
               ? LayoutPart::kLeadingGrandSummaryPart
               : LayoutPart::kTrailingGrandSummaryPart;
}

/// A sub-summary by the selected field, added (the found set then sorted by
/// the field, so that its groups show) or removed.
DBError AddOrRemoveSubSummaryPart(OVDocWindow& window, bool add, int32_t type, const Quarn::DBSortSpec& order) {
    const DBFieldSpec* selected = FirstSelectedField(window);
    if (!selected) {
        window.InvalidateColumnHeaders();
        return {};
    }
    // The field is copied because the pointer leads into the window's selection, which the steps
    // below work on when they open the layout and restore the selection.
    const DBFieldSpec field = *selected;
    if (!OpenTableLayout(window)) return {};
    Quarn::OVLayout& layout = *window.GetLayout();
    // AddPart answers an index, negative when it fails, while RemovePart answers whether it
    // removed something. A failed addition is an error; a removal that finds no part is not, since
    // the table is already as asked. In both cases the layout is aborted first.
    const bool changed = add ? Quarn::TableLayoutBuilder::AddPart(layout, type, field) >= 0
                             : Quarn::TableLayoutBuilder::RemovePart(layout, type, field);
    if (!changed) {
        AbortTableLayout(window);
        return add ? DBError(DBError::kInvalidRequest) : DBError();
    }
    layout.SetDirty(true);
    // Only an addition goes on to sort; a removal leaves the found set in the order it has.
    if (DBError error = CommitTableLayout(window); error.IsError() || !add) return error;
    const Quarn::DBRowSet* rows = window.GetRowSet();
    Quarn::DBSortSpec current = order;
    // With row order 0 or 3 the earlier order is dropped and the selected fields sort alone.
    // Otherwise edit action 0 puts them in front of it: order City with State selected becomes
    // State, City. If each selected field is in the order already, SortBySelectedFields runs no
    // sort at all.
    if (!rows || rows->GetRowOrder() == 0 || rows->GetRowOrder() == 3) current.GetEntryVector().clear();
    return SortBySelectedFields(window, current, false, 0, Quarn::KTSerialKey<9>());
}

/// A grand summary part above (type 2) or below (type 6) the rows, added or
/// removed with its summaries.
DBError AddOrRemoveTablePart(OVDocWindow& window, bool add, int32_t type) {
    if (!OpenTableLayout(window)) {
        window.InvalidateColumnHeaders();
        return {};
    }
    Quarn::OVLayout& layout = *window.GetLayout();
    // The builder's two answers differ in kind, an index for adding and a yes or no for removing,
    // and are brought to one flag here. Without a change the layout is aborted, and only the
    // failed addition is an error.
    const bool changed = add ? Quarn::TableLayoutBuilder::AddGrandSummaryPart(layout, type) >= 0
                             : Quarn::TableLayoutBuilder::RemovePart(layout, type);
    if (!changed) {
        AbortTableLayout(window);
        return add ? DBError(DBError::kInvalidRequest) : DBError();
    }
    layout.SetDirty(true);
    return CommitTableLayout(window);
}

/// Shows the selected sub-summary's break field as a column of its row, or
/// hides that column again.
DBError ShowOrHideBreakField(OVDocWindow& window, bool show) {
    const int32_t index = window.GetSelectedPartIndex();
    LayoutPart* part = OpenSelectedPart(window);
    if (!part) return {};
    Quarn::OVLayout& layout = *window.GetLayout();
    // The option bit remembers the choice in the part, and the builder call below adds or removes
    // the matching object. Both go into one commit, and if the builder fails, the abort drops the
    // bit as well, so the two stay in step.
    part->SetOptions(show ? uint16_t(part->GetOptions() & ~kBreakFieldHidden)
                          : uint16_t(part->GetOptions() | kBreakFieldHidden));
    // The break field's column looks as it does in the body, over the row's own background.
    Quarn::OVStyle attributes;
    // The body's column serves as the model even when it is hidden, since CopyBodyFieldAttributes
    // searches hidden columns too. The default look is for a break field the body does not hold.
    // When hiding, the attributes are not passed on.
    if (show && !CopyBodyFieldAttributes(layout, part->GetBreakField(), attributes))
        attributes = DefaultColumnAttributes(window);
    attributes.Set(Quarn::OVStyle::kBackgroundColor, Quarn::OVStyle::kNoColor);
    attributes.Set(Quarn::OVStyle::kBackgroundImage, std::vector<Quarn::OVStyle::Image>());
    // A hidden column is no object of the row: the row's menu then offers to show it.
    const bool changed = show ? Quarn::TableLayoutBuilder::AddBreakField(layout, index, &attributes) != nullptr
                              : Quarn::TableLayoutBuilder::RemoveBreakField(layout, index);
    if (!changed) {
        AbortTableLayout(window);
        return DBError(DBError::kInvalidRequest);
    }
    layout.SetDirty(true);
    return CommitTableLayout(window);
}

// The access rules belong to UpdateTableViewCommandState, so call this only for a command found
// enabled, as DispatchTableViewCommand does. Single commands are matched by their whole number
// first, then indexed ones by block, with the low byte as the item.
DBError RunTableViewCommand(OVDocWindow& window, uint32_t command) {
    // Every command works on the order the found set had when it began.
    const Quarn::DBRowSet* rows = window.GetRowSet();
    const Quarn::DBSortSpec order = rows ? rows->GetSortSpec() : Quarn::DBSortSpec();
    switch (command) {
    case TV::kColumnWidth:
        return ShowColumnWidthDialog(window);
    case TV::kSortAscending:
    case TV::kSortDescending:
        return SortBySelectedFields(window, order, command == TV::kSortDescending, 1, Quarn::KTSerialKey<9>());
    case TV::kRemoveFromSort:
        return RemoveSelectedFieldsFromSortOrder(window, order);
    case TV::kHideColumns:
        return HideSelectedColumns(window);
    case TV::kResetTableView:
        return ResetTableView(window);
    case TV::kModifyTableView:
        return ShowModifyTableView(window, false);
    case TV::kTableProperties:
        return ShowTableViewPropertiesDialog(window);
    case TV::kCreateField:
        return CreateFieldFromNewFieldColumn(window);
    case TV::kChangeFieldType:
        // No type is passed here, while a kFieldTypeBlock command further down passes its low
        // byte: the block's number plus 2 asks for choice 2. Either way the field is handed over
        // as a copy, which does not depend on the selection list.
        if (const DBFieldSpec* selected = FirstSelectedField(window))
            return ChangeFieldTypeInPlace(window, DBFieldSpec(*selected), std::nullopt);
        return {};
    case TV::kDeleteFields:
        return DeleteSelectedFieldsCommand(window);
    case TV::kAddLeadingSubSummary:
    case TV::kAddTrailingSubSummary:
        return AddOrRemoveSubSummaryPart(window, true, SubSummaryType(command), order);
    case TV::kRemoveLeadingSubSummary:
    case TV::kRemoveTrailingSubSummary:
        return AddOrRemoveSubSummaryPart(window, false, SubSummaryType(command), order);
    case TV::kAddLeadingGrandSummary:
    case TV::kAddTrailingGrandSummary:
        return AddOrRemoveTablePart(window, true, GrandSummaryType(command));
    case TV::kRemoveLeadingGrandSummary:
    case TV::kRemoveTrailingGrandSummary:
        return AddOrRemoveTablePart(window, false, GrandSummaryType(command));
    case TV::kShowBreakField:
    case TV::kHideBreakField:
        return ShowOrHideBreakField(window, command == TV::kShowBreakField);
    case TV::kLeadingSummaries:
    case TV::kTrailingSummaries:
        // The summary submenus' titles: nothing to do.
        return {};
    case TV::kLeadingSubSummaryColor:
    case TV::kTrailingSubSummaryColor:
    case TV::kPartColor:
    case TV::kPartAlternateColor:
        return RunColorCommand(window, command);
    case TV::kAlternateStylingOff:
        return TurnAlternateStylingOff(window);
    default:
        break;
    }
    // A number outside the indexed range gives block 0 here, matches no case and ends in the
    // refusal at the bottom.
    switch (BlockOf(command)) {
    case TV::kAddLeadingSummaryBlock:
    case TV::kAddTrailingSummaryBlock:
        // The item is the field's place in the list BuildSummaryFieldMenu numbered. Adding and
        // removing use the same places and differ only in the block.
        return AddSummaryToGrandSummary(window, BlockOf(command) == TV::kAddLeadingSummaryBlock, command & 0xFF);
    case TV::kRemoveLeadingSummaryBlock:
    case TV::kRemoveTrailingSummaryBlock:
        return RemoveSummaryFromGrandSummary(window, BlockOf(command) == TV::kRemoveLeadingSummaryBlock, command & 0xFF);
    case TV::kSortByValueListBlock:
        return SortByValueList(window, order, command & 0xFF);
    case TV::kFieldTypeBlock:
        if (const DBFieldSpec* selected = FirstSelectedField(window))
            return ChangeFieldTypeInPlace(window, DBFieldSpec(*selected), int32_t(command & 0xFF));
        return {};
    case TV::kAddFieldColumnBlock:
        return AddFieldColumnByIndex(window, command & 0xFF);
    case TV::kLeadingSubSummaryPaletteBlock:
    case TV::kTrailingSubSummaryPaletteBlock:
    case TV::kPartPaletteBlock:
    case TV::kPartAlternatePaletteBlock:
        return RunColorCommand(window, command);
    default:
        break;
    }
    // What is not built answers so, and changes nothing.
    return DBError(DBError::kInvalidRequest);
}

bool HasValueLists(OVDocWindow& window) {
    return window.GetFileUser().GetValueListCatalog().GetOrderCount(Quarn::KList) > 0;
}

void AddItem(XMenu& menu, uint32_t command, int32_t text) {
    menu.AppendItem(command, Text(text));
}

// A section can turn out empty, as the sorting one does when sorting is not offered. The two
// checks keep a separator from standing first in the menu or directly after another.
void AppendSeparatorIfNeeded(XMenu& menu) {
    const int count = menu.GetItemCount();
    if (count == 0) return;
    // A submenu's or a separator's place answers 0 as its command.
    if (menu.GetItemCommand(count - 1) == 0 && !menu.GetSubMenuAt(count - 1)) return;
    menu.AppendSeparator();
}

/// Each item's state as the command controller gives it now, as opening the
/// menu does: the precondition of every command, then its own rule.
void UpdateItemStates(XMenu& menu) {
    CWnd* target = AfxGetMainWnd();
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        // A submenu's items are updated but not the submenu's own state, so one that was appended
        // greyed, as the value lists can be, stays greyed.
        if (XMenu* sub = menu.GetSubMenuAt(i)) {
            UpdateItemStates(*sub);
            continue;
        }
        const UINT command = menu.GetItemCommand(i);
        // Titles stay as they were made.
        if (command == 0 || !menu.IsCommandEnabled(command)) continue;
        // Without a main window there is nothing that could take the command, so the item is
        // greyed.
        if (!target) {
            menu.EnableCommand(command, false);
            continue;
        }
        XMenuCmdUI ui(menu, command, i);
        // TRUE greys an item for which the target finds no handler, as MFC's DoUpdate does, so a
        // command that nothing handles cannot be chosen.
        ui.DoUpdate(target, TRUE);
    }
}

bool HasPartFor(const Quarn::OVLayout& layout, int32_t type, const DBFieldSpec& field) {
    return FindPartByField(layout, type, field) != nullptr;
}

/// An add or remove item for a part, titled with the field's name.
void AddPartToggleMenuItem(XMenu& menu, OVDocWindow& window, const DBFieldSpec& field, bool exists,
                           uint32_t addCommand, int32_t addText, uint32_t removeCommand, int32_t removeText) {
    // The name comes with its ampersands already doubled for menu text. One place in the menu
    // serves both ways: it removes the part where it exists and adds it where it does not.
    const unistring name = GetColumnHeaderFieldName(field, window);
    if (exists)
        menu.AppendItem(removeCommand, WithParam(Text(removeText), name));
    else
        menu.AppendItem(addCommand, WithParam(Text(addText), name));
}

/// Whether the table-view function may summarise a field of these types.
bool IsFunctionAvailable(int32_t function, int32_t fieldType, int32_t dataType) {
    // Fields of other kinds, summary fields among them, are refused for each function.
    if (fieldType != DBField::kFieldTypeData && fieldType != DBField::kFieldTypeCalculation) return false;
    // Functions 3 and 4 take any data type but 0. The others need a type from kDataNumber to
    // kDataTimestamp, a range test that depends on the order of those constants.
    if (function == 3 || function == 4) return dataType != 0;
    return dataType >= DBField::kDataNumber && dataType <= DBField::kDataTimestamp;
}

/// An item that stands for no command: shown, never chosen.
void AppendInertItem(XMenu& menu, uint32_t number, const unistring& title) {
    // The item needs a number because EnableCommand finds it by its command; that number must not
    // be used by another item of the menu. Since the item is disabled at once, UpdateItemStates
    // later passes over it and cannot enable it.
    menu.AppendItem(number, title);
    menu.EnableCommand(number, false);
}

/// The summaries offered for the field on one side: functions 0 to 9, then
/// the field's other summary fields.
std::unique_ptr<XMenu> BuildSummaryFieldMenu(OVDocWindow& window, const DBFieldSpec& field, bool leading) {
    auto menu = std::make_unique<XMenu>(leading ? kLeadingSummaryMenu : kTrailingSummaryMenu,
                                        Text(leading ? kLeadingSubtotalsText : kTrailingSubtotalsText));
    const Quarn::OVLayout* layout = window.GetLayout();
    const std::unique_ptr<DBField> source = OpenField(window, field);
    // The caller still gets a submenu, with its title but no items, so it can append the result
    // without a test.
    if (!layout || !source) return menu;
    const int32_t grandType = leading ? LayoutPart::kLeadingGrandSummaryPart : LayoutPart::kTrailingGrandSummaryPart;
    const int32_t subType = leading ? LayoutPart::kLeadingSubSummaryPart : LayoutPart::kTrailingSubSummaryPart;
    const uint32_t addBlock = leading ? TV::kAddLeadingSummaryBlock : TV::kAddTrailingSummaryBlock;
    const uint32_t removeBlock = leading ? TV::kRemoveLeadingSummaryBlock : TV::kRemoveTrailingSummaryBlock;
    // The places 0 to 9 belong to the functions, with a blank spec where the field has no summary
    // for one; later places hold other summary fields. The first loop reads its places without a
    // bounds check, so the list must have at least kSubTotalFunctionCount entries.
    const std::vector<DBFieldSpec> list = CollectSummaryFields(window, field);
    const bool globalAccess = window.GetFileUser().HasGlobalAccess();
    // Checked where the summary lies in the grand summary; in use where it
    // lies only in the side's sub-summary, which this menu does not change.
    const auto place = [&](XMenu& target, uint32_t item, unistring title, const DBFieldSpec& summary) {
        // The grand summary is asked first. A summary that lies in both parts counts as being in
        // the grand summary and gets the command that removes it from there.
        const bool inGrand = Quarn::TableLayoutBuilder::IsFieldInPart(*layout, summary, grandType);
        const bool inSub = !inGrand && Quarn::TableLayoutBuilder::IsFieldInPart(*layout, summary, subType);
        if (inSub) {
            AppendInertItem(target, addBlock + item, title + u" " + Text(kInUseText));
            target.CheckCommand(addBlock + item, true);
            return;
        }
        // The item keeps its number and only the block changes: summary 3 gets the add block plus
        // 3 while it is outside the grand summary and the remove block plus 3 once it is inside.
        // The handler finds the same field either way.
        const uint32_t command = inGrand ? removeBlock + item : addBlock + item;
        target.AppendItem(command, title);
        target.CheckCommand(command, inGrand);
    };
    for (int32_t i = 0; i < DBField::SummaryDef::kSubTotalFunctionCount; ++i) {
        unistring title = Text(kFirstFunctionText + i);
        const DBFieldSpec& summary = list[size_t(i)];
        const bool held = !(summary == DBFieldSpec());
        if (held) title += u"  (" + GetColumnHeaderFieldName(summary, window) + u")";
        // The order of these tests matters. A function that does not suit the field's type is
        // inert even where a summary is held; a held summary is placed by where it lies; a
        // function without one can be chosen only with global access.
        if (!IsFunctionAvailable(i, source->GetFieldType(), source->GetDataType()))
            AppendInertItem(*menu, addBlock + uint32_t(i), title);
        else if (held)
            place(*menu, uint32_t(i), title, summary);
        else if (globalAccess)
            menu->AppendItem(addBlock + uint32_t(i), title);
        else
            AppendInertItem(*menu, addBlock + uint32_t(i), title);
    }
    if (list.size() > kSummaryFieldPlaces) {
        menu->AppendSeparator();
        AppendInertItem(*menu, addBlock + kBlockItems - 1, Text(kOtherSummariesText));
        // The heading above has taken item 255, the block's last number, so fields can go up to
        // 254. Any beyond that have no number left and are not listed.
        for (size_t i = kSummaryFieldPlaces; i < list.size() && i < kBlockItems - 1; ++i) {
            // A blank entry names no field. It is skipped without closing the gap, since the items
            // after it must keep their places in the list as their numbers.
            if (list[i] == DBFieldSpec()) continue;
            place(*menu, uint32_t(i), u"  " + GetColumnHeaderFieldName(list[i], window), list[i]);
        }
    }
    return menu;
}

/// The types the selected field can be given, its own marked, and the
/// definition of the type it has.
std::unique_ptr<XMenu> BuildFieldTypeMenu(OVDocWindow& window, const DBFieldSpec& field) {
    auto menu = std::make_unique<XMenu>(kFieldTypeMenu, Text(kFieldTypeText));
    // The separator uses up number 6 without making an item, so the computed types keep the
    // numbers 7 and 8 that FieldTypesToMenuChoice and the command handler work with.
    for (int32_t choice = 0; choice < kFieldTypeChoices; ++choice) {
        if (choice == kFieldTypeSeparatorChoice)
            menu->AppendSeparator();
        else
            menu->AppendItem(TV::kFieldTypeBlock + uint32_t(choice), Text(kFirstFieldTypeChoiceText + choice));
    }
    menu->AppendSeparator();
    menu->AppendItem(TV::kChangeFieldType, Text(kFieldOptionsText));
    // A field that cannot be opened, or whose types match no choice (a negative answer), leaves
    // the menu without a check mark.
    if (const std::unique_ptr<DBField> source = OpenField(window, field))
        if (const int32_t current = FieldTypesToMenuChoice(source->GetFieldType(), source->GetDataType()); current >= 0)
            menu->CheckCommand(TV::kFieldTypeBlock + uint32_t(current), true);
    return menu;
}

/// A colour item: its command opens the colour picker on the part's colour.
void AppendColorItem(XMenu& menu, uint32_t command, const unistring& title) {
    menu.AppendItem(command, title + u"\u2026");
}

/// The parts the selected field can group and summarise the table by.
void AppendPartToggles(XMenu& menu, OVDocWindow& window, const DBFieldSpec& field) {
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return;
    const bool leadingGrand = layout->GetPartList().FindPart(LayoutPart::kLeadingGrandSummaryPart) >= 0;
    const bool trailingGrand = layout->GetPartList().FindPart(LayoutPart::kTrailingGrandSummaryPart) >= 0;
    // Puts one item in the menu whose command and text both turn on whether the part exists, so
    // the pair cannot get out of step.
    const auto grand = [&](bool exists, uint32_t add, int32_t addText, uint32_t remove, int32_t removeText) {
        menu.AppendItem(exists ? remove : add, Text(exists ? removeText : addText));
    };
    grand(leadingGrand, TV::kAddLeadingGrandSummary, kAddLeadingGrandText, TV::kRemoveLeadingGrandSummary,
          kRemoveLeadingGrandText);
    // A grand summary is looked up by type alone, but a group belongs to its break field: a group
    // by another field leaves this item as an addition.
    const bool leadingGroup = HasPartFor(*layout, LayoutPart::kLeadingSubSummaryPart, field);
    AddPartToggleMenuItem(menu, window, field, leadingGroup, TV::kAddLeadingSubSummary, kAddLeadingGroupText,
                          TV::kRemoveLeadingSubSummary, kRemoveLeadingGroupText);
    // The colour item is there only along with the group. Without the group ColorTargetPart would
    // answer -1 and the command would have no part to colour.
    if (leadingGroup)
        AppendColorItem(menu, TV::kLeadingSubSummaryColor, Text(kLeadingGroupColorText));
    menu.AppendSubMenu(BuildSummaryFieldMenu(window, field, true));
    grand(trailingGrand, TV::kAddTrailingGrandSummary, kAddTrailingGrandText, TV::kRemoveTrailingGrandSummary,
          kRemoveTrailingGrandText);
    const bool trailingGroup = HasPartFor(*layout, LayoutPart::kTrailingSubSummaryPart, field);
    AddPartToggleMenuItem(menu, window, field, trailingGroup, TV::kAddTrailingSubSummary, kAddTrailingGroupText,
                          TV::kRemoveTrailingSubSummary, kRemoveTrailingGroupText);
    if (trailingGroup)
        AppendColorItem(menu, TV::kTrailingSubSummaryColor, Text(kTrailingGroupColorText));
    menu.AppendSubMenu(BuildSummaryFieldMenu(window, field, false));
}

} // namespace

bool IsTableViewCommand(uint32_t command) {
    // These ranges depend on how the TableViewCommand numbers follow one another. A new command is
    // recognised only if its number falls within one of them; otherwise it needs a test of its own
    // here.
    if (command >= TV::kColumnWidth && command <= TV::kSortDescending) return true;
    if (command >= TV::kChangeFieldType && command <= TV::kRemoveFromSort) return true;
    if (command == TV::kModifyTableView || (command >= TV::kAddLeadingGrandSummary && command <= TV::kTableProperties))
        return true;
    const uint32_t block = BlockOf(command);
    return block == TV::kSortByValueListBlock || (block >= TV::kAddLeadingSummaryBlock && block <= TV::kAddFieldColumnBlock);
}

// One suitable field among those selected is enough, because SortBySelectedFields passes over the
// ones that cannot order records. Find mode and an empty found set rule out the sorting commands
// altogether.
bool CanSortBySelectedFields(OVDocWindow& window, uint32_t command) {
    const Quarn::DBRowSet* rows = window.GetRowSet();
    if (window.GetUserMode() == Quarn::DataEntryView::kFindMode || !rows || rows->IsEmpty()) return false;
    const auto& fields = window.GetTableViewFieldSelection().GetFields();
    // With no column selected, ascending and descending are allowed, and removing from the sort
    // only when the found set has a row order other than 0.
    if (fields.empty()) return command != TV::kRemoveFromSort || rows->GetRowOrder() != 0;
    return std::ranges::any_of(fields, [&](const DBFieldSpec& field) {
        return IsSortableField(window, field) &&
               (command != TV::kRemoveFromSort || rows->GetSortSpec().FindEntryLevel(field) != 0);
    });
}

// Judges the commands that work on the selected field, going by the first one selected. For
// palette items it also sets the check mark on the ui, but enabling is left to the caller.
bool IsSelectedFieldCommandEnabled(OVDocWindow& window, CCmdUI& ui) {
    const uint32_t c = ui.m_nID;
    const uint32_t block = BlockOf(c);
    const DBFieldSpec* selected = FirstSelectedField(window);
    if (!selected) return false;
    const std::unique_ptr<DBField> field = OpenField(window, *selected);
    // These commands change parts that are already in the layout and can be judged without the
    // field's definition, so a group whose field cannot be opened can still be removed or
    // coloured. For the others a missing field ends the matter here, which is why the rules below
    // may dereference it.
    const bool judgedWhenInvalid =
        InList(c, {TV::kRemoveLeadingSubSummary, TV::kRemoveTrailingSubSummary, TV::kLeadingSubSummaryColor,
                   TV::kTrailingSubSummaryColor, TV::kRemoveLeadingGrandSummary, TV::kRemoveTrailingGrandSummary}) ||
        block == TV::kLeadingSubSummaryPaletteBlock || block == TV::kTrailingSubSummaryPaletteBlock;
    if (!field && !judgedWhenInvalid) return false;
    const int32_t access = LayoutAccess(window);
    const int32_t fieldType = field ? field->GetFieldType() : 0;
    const int32_t dataType = field ? field->GetDataType() : 0;
    if (c == TV::kChangeFieldType || block == TV::kFieldTypeBlock) {
        const Quarn::OVLayout* layout = window.GetLayout();
        // Counts the layout's selected objects and not the window's field list. The type can be
        // changed with none or one selected, but not with several.
        const auto selectedObjects = layout ? std::ranges::count_if(layout->GetObjectStore(),
                                                                    [](const auto& o) { return o->IsSelected(); })
                                            : 0;
        return window.GetFileUser().HasGlobalAccess() && IsOwnTableField(window, *selected) && selectedObjects <= 1;
    }
    if (c == TV::kAddLeadingSubSummary || c == TV::kAddTrailingSubSummary)
        return access >= 2 && fieldType != 0 && fieldType != DBField::kFieldTypeSummary &&
               !field->HasAnyOfOptions(DBField::kOptionGlobal) && dataType != DBField::kDataContainer;
    if (c == TV::kDeleteFields) return window.GetFileUser().HasGlobalAccess() && IsOwnTableField(window, *selected);
    if (InList(c, {TV::kLeadingSubSummaryColor, TV::kTrailingSubSummaryColor}) ||
        block == TV::kLeadingSubSummaryPaletteBlock || block == TV::kTrailingSubSummaryPaletteBlock) {
        const bool enabled = SubSummaryColorRule(window, c, *selected) && CanChangeTableLayout(window);
        // Only palette items are checked. The picker commands have block 0 and show the colour in
        // the picker instead.
        if (enabled && block) {
            const int32_t marked =
                SwatchIndexOfColorRef(StyleColorToColorRef(ShownPartColor(window, ColorTargetPart(window, c), false)));
            ui.SetCheck(int32_t(c & 0xFF) == marked);
        }
        return enabled;
    }
    if (c == TV::kAddLeadingGrandSummary || c == TV::kAddTrailingGrandSummary) return access >= 2 && fieldType != 0;
    // Reached by the removals of groups and grand summaries and by indexed commands without a rule
    // of their own above: access to change the layout is enough.
    return access >= 2;
}

// Runs the menu's own rule on a CCmdUI that belongs to no menu and reads the result back. What the
// menu shows and what DispatchTableViewCommand accepts therefore come from the same code.
bool IsTableViewCommandEnabled(OVDocWindow& window, uint32_t command) {
    CCmdUI ui;
    ui.m_nID = command;
    UpdateTableViewCommandState(window, ui);
    return ui.m_bEnabled;
}

// Each path ends in one ui.Enable, and IsTableViewCommandEnabled depends on that to have an answer
// to read. The field rules come first, then the single commands, then the remaining blocks.
void UpdateTableViewCommandState(OVDocWindow& window, CCmdUI& ui) {
    const uint32_t c = ui.m_nID;
    const uint32_t block = BlockOf(c);
    const Quarn::OVLayout* layout = window.GetLayout();
    const bool selectedFieldRule =
        InList(c, {TV::kChangeFieldType, TV::kAddLeadingSubSummary, TV::kAddTrailingSubSummary,
                   TV::kRemoveLeadingSubSummary, TV::kRemoveTrailingSubSummary, TV::kDeleteFields,
                   TV::kLeadingSubSummaryColor, TV::kTrailingSubSummaryColor, TV::kAddLeadingGrandSummary,
                   TV::kAddTrailingGrandSummary, TV::kRemoveLeadingGrandSummary, TV::kRemoveTrailingGrandSummary}) ||
        (block >= TV::kAddLeadingSummaryBlock && block <= TV::kTrailingSubSummaryPaletteBlock);
    // This has to come before the selected-field rule, which looks at access and at the field but
    // not at which type is asked for.
    if (block == TV::kFieldTypeBlock && !IsFieldTypeChoiceAvailable(int32_t(c & 0xFF)))
        return ui.Enable(FALSE);
    // The ui is passed along as well because the palette commands also set their check mark in
    // there.
    if (selectedFieldRule) return ui.Enable(IsSelectedFieldCommandEnabled(window, ui));

    switch (c) {
    case TV::kColumnWidth:
        return ui.Enable(CanChangeTableLayout(window) && layout && layout->HasLayoutFlag(Quarn::OVLayout::kTableColumnsResizableFlag));
    case TV::kSortAscending:
    case TV::kSortDescending:
    case TV::kRemoveFromSort:
        return ui.Enable(CanSortBySelectedFields(window, c));
    case TV::kLeadingSummaries:
    case TV::kTrailingSummaries:
        return ui.Enable(FirstSelectedField(window) != nullptr);
    case TV::kHideColumns:
        return ui.Enable(window.IsTableView() && LayoutAccess(window) >= 2);
    case TV::kResetTableView:
    case TV::kModifyTableView:
    case TV::kTableProperties:
        return ui.Enable(CanChangeTableLayout(window));
    case TV::kShowBreakField:
    case TV::kHideBreakField: {
        const LayoutPart* part = SelectedPart(window);
        // The break field must still exist and the account must have access to it. A part whose
        // field cannot be opened gives null here, and neither showing nor hiding is offered.
        const std::unique_ptr<DBField> breakField = part ? OpenField(window, part->GetBreakField()) : nullptr;
        return ui.Enable(CanChangeTableLayout(window) && breakField &&
                         !Quarn::GetFieldAccessError(*breakField, window.GetFileUser()).IsError());
    }
    case TV::kCreateField:
        return ui.Enable(CanCreateFieldFromTableView(window) && CanEditTableViewFields(window));
    default:
        break;
    }
    if (block == TV::kSortByValueListBlock) {
        const Quarn::DBRowSet* rows = window.GetRowSet();
        return ui.Enable(window.GetUserMode() != Quarn::DataEntryView::kFindMode && rows && !rows->IsEmpty() &&
                         !(window.GetStateWord() & OVDocWindow::kValueListSortHeld) && window.GetStateByte() == 0);
    }
    if (block == TV::kAddFieldColumnBlock) return ui.Enable(LayoutAccess(window) >= 2);
    if (c == TV::kPartColor || c == TV::kPartAlternateColor || block == TV::kPartPaletteBlock ||
        block == TV::kPartAlternatePaletteBlock)
        return ui.Enable(PartColorRule(window, ui));
    if (c == TV::kAlternateStylingOff) {
        const LayoutPart* body = BodyPart(window);
        const LayoutPart* part = SelectedPart(window);
        // Comparing the two pointers alone would also succeed when both are null, so the body is
        // tested before it is used.
        return ui.Enable(CanChangeTableLayout(window) && part == body && body && body->HasAlternateBackgroundColor());
    }
    // A number without a rule is disabled, so DispatchTableViewCommand answers it with
    // kAccessDenied and does not run it. A new command needs a rule here as well as a case in
    // RunTableViewCommand.
    ui.Enable(FALSE);
}

DBError DispatchTableViewCommand(OVDocWindow& window, uint32_t command) {
    DBError error;
    // The state is worked out again here, whatever the menu showed, so a command that arrives
    // while its rule does not hold is refused before a handler runs.
    if (!IsTableViewCommandEnabled(window, command))
        error = DBError(DBError::kAccessDenied);
    else
        error = RunTableViewCommand(window, command);
    // This has to be caught before the report below, or the user would be shown an error for a
    // command that is only put off.
    if (error.GetError() == Quarn::ActiveObjectBase::kTriggerTookEvent) {
        // A script trigger took over while the active object was left: the
        // command comes again once the trigger's script is done.
        if (RunningScript* script = GetRunningScript()) script->CaptureCommandForTrigger(command);
        return error;
    }
    // Anything but a cancel goes to ReportError, including the DBError of a command that
    // succeeded.
    if (error.GetError() != kCancelled) ReportError(error);
    return error;
}

DBError SortBySelectedFields(OVDocWindow& window, const Quarn::DBSortSpec& current, bool descending,
                             int32_t editAction, const Quarn::KTAbstractKey& valueList) {
    Quarn::DBSortSpec order;
    // Edit action 0 builds on the current order and any other value starts from an empty one. With
    // the order A, B and the fields B, C selected, action 0 gives C, A, B, while action 1 gives B,
    // C.
    if (editAction == 0) order = current;
    std::vector<Quarn::DBSortSpec::Entry> added;
    for (const DBFieldSpec& field : window.GetTableViewFieldSelection().GetFields()) {
        if (!IsSortableField(window, field)) continue;
        Quarn::DBSortSpec::Entry entry(field, !descending, Quarn::KTSerialKey<9>(valueList));
        // A field that is already in the order keeps its level and direction and is not put in
        // twice.
        if (editAction == 0 && order.FindEntryLevel(field) != 0) continue;
        added.push_back(entry);
    }
    // With nothing to add, the found set keeps the order it has; an empty order is not sorted by.
    if (added.empty()) return {};
    auto& entries = order.GetEntryVector();
    // The new entries go in front, in the order of the selection, so the records are ordered by
    // them first and by the earlier fields within that.
    entries.insert(entries.begin(), added.begin(), added.end());
    DBError error = window.SortRecords(false, &order);
    // The headers are redrawn whether or not the sort succeeded.
    window.InvalidateColumnHeaders();
    return error;
}

// A field of the layout's own occurrence is named alone, one from any other occurrence with its
// qualifier. Ampersands are doubled because a menu takes a single one as the mark of a shortcut
// letter: "R&D" becomes "R&&D" and shows as "R&D". Callers must not double them again.
unistring GetColumnHeaderFieldName(const DBFieldSpec& field, OVDocWindow& window) {
    const Quarn::OVLayout* layout = window.GetLayout();
    const bool own = layout && field.GetTableAliasKey() == layout->GetTableAliasKey();
    return XDoubleAmpersands(field.GetName(window.GetFileUser(), own ? kNameField : kNameQualified));
}

// The menu follows the window's present selection, so the selection must be settled before this is
// called. Sections are appended with the separators put in as needed, and the states are worked
// out once at the end.
std::unique_ptr<XMenu> BuildColumnHeaderMenu(OVDocWindow& window) {
    auto menu = std::make_unique<XMenu>(kColumnMenu);
    const auto& fields = window.GetTableViewFieldSelection().GetFields();
    const DBFieldSpec* selected = FirstSelectedField(window);
    if (IsCommandOfferedByMenus(kSortCommand)) {
        AddItem(*menu, TV::kSortAscending, kSortAscendingText);
        AddItem(*menu, TV::kSortDescending, kSortDescendingText);
        auto lists = std::make_unique<XMenu>(kValueListMenu, Text(kValueListText));
        // Summaries and containers order no records: their value-list sorts are offered greyed.
        const bool sortable = !selected || IsSortableField(window, *selected);
        if (HasValueLists(window)) {
            Quarn::DBValueListCatalog& catalog = window.GetFileUser().GetValueListCatalog();
            uint32_t position = 0;
            for (const Quarn::KTSerialKey<9>& key : catalog.GetOrder(Quarn::KList)) {
                // Past the block's last number no item could name its list.
                if (position >= kBlockItems) break;
                lists->AppendItem(TV::kSortByValueListBlock + position++, XDoubleAmpersands(catalog.GetMemberName(key)));
            }
        } else {
            lists->AppendItem(TV::kSortByValueListBlock, Text(kNoValueListsText));
            lists->EnableCommand(TV::kSortByValueListBlock, false);
        }
        // The submenu's own state has to be given here, since UpdateItemStates changes only the
        // items inside it.
        menu->AppendSubMenu(std::move(lists), sortable);
        AppendSeparatorIfNeeded(*menu);
        // The text names the field only when exactly one is selected; with none or several it is
        // the general one.
        const unistring removeText = fields.size() > 1 || !selected
                                         ? Text(kRemoveFieldsFromSortText)
                                         : WithParam(Text(kRemoveFieldFromSortText), GetColumnHeaderFieldName(*selected, window));
        menu->AppendItem(TV::kRemoveFromSort, removeText);
        menu->AppendItem(MapMenuCommandToBase(&window, kUnsortCommand), Text(kUnsortText));
    }
    AppendSeparatorIfNeeded(*menu);
    // The part items need only a selected field, not one that can be opened, so a group whose
    // field is gone can still be removed. Hiding and the type menu do need the field's definition.
    if (selected) AppendPartToggles(*menu, window, *selected);
    if (selected && OpenField(window, *selected)) {
        AddItem(*menu, TV::kHideColumns, kHideColumnText);
        menu->AppendSubMenu(BuildFieldTypeMenu(window, *selected));
    }
    AppendSeparatorIfNeeded(*menu);
    auto tableView = std::make_unique<XMenu>(kTableViewMenu, Text(kTableViewText));
    constexpr uint32_t kStatusLockedFlag = 0x1000000, kStatusAreaFlag = 0x80;
    // The item is left out in one case only: the locked flag is set and the area flag is clear.
    // With both set, or with the locked flag clear, it is there.
    if (!(window.HasFlag(kStatusLockedFlag) && !window.HasFlag(kStatusAreaFlag)))
        AddItem(*tableView, TV::kModifyTableView, kModifyText);
    if (window.IsTableView()) AddItem(*tableView, TV::kResetTableView, kResetText);
    tableView->AppendSeparator();
    AddItem(*tableView, TV::kColumnWidth, kColumnWidthText);
    AddItem(*tableView, TV::kTableProperties, kPropertiesText);
    menu->AppendSubMenu(std::move(tableView));
    // This comes last because it walks the finished menu and enters the submenus already appended
    // to it; an item added afterwards would keep the state it was made with.
    UpdateItemStates(*menu);
    return menu;
}


std::unique_ptr<XMenu> BuildTablePartMenu(OVDocWindow& window, int32_t partIndex) {
    auto menu = std::make_unique<XMenu>(kPartMenu);
    // Outside table view or browse mode the menu stays empty, and ShowTablePartMenu then does not
    // bring it up.
    if (!window.IsTableView() || window.GetUserMode() != Quarn::DataEntryView::kBrowseMode) return menu;
    auto tableView = std::make_unique<XMenu>(kTableViewMenu, Text(kTableViewText));
    constexpr uint32_t kStatusLockedFlag = 0x1000000, kStatusAreaFlag = 0x80;
    if (!(window.HasFlag(kStatusLockedFlag) && !window.HasFlag(kStatusAreaFlag)))
        AddItem(*tableView, TV::kModifyTableView, kModifyText);
    AddItem(*tableView, TV::kResetTableView, kResetText);
    menu->AppendSubMenu(std::move(tableView));
    const Quarn::OVLayout* layout = window.GetLayout();
    const LayoutPart* part = layout ? layout->GetPartList().GetPart(partIndex) : nullptr;
    if (part) {
        menu->AppendSeparator();
        // The colour commands work on the part the menu was opened on.
        window.SetSelectedPartIndex(int16_t(partIndex));
        const bool body = part->GetType() == LayoutPart::kBodyPart;
        // The same condition PartColorRule uses for the plain colour, so the title agrees with the
        // item's state. A body with a fill of its own and without kTableViewPart gets the other
        // title and is greyed.
        const bool colourable = part->HasOptions(kTableViewPart) || (body && !DoesBodyPartHaveFillColor(*part));
        AppendColorItem(*menu, TV::kPartColor, Text(colourable ? kPartColorText : kPartColorGivenText));
        if (body) {
            AppendColorItem(*menu, TV::kPartAlternateColor,
                            Text(part->HasAlternateBackgroundColor() ? kAlternateColorChosenText : kAlternateColorText));
            AddItem(*menu, TV::kAlternateStylingOff, kAlternateRowsOffText);
        }
        if (part->GetType() == LayoutPart::kLeadingSubSummaryPart ||
            part->GetType() == LayoutPart::kTrailingSubSummaryPart) {
            // What the item offers goes by whether the row holds the break field's object, not by
            // the option bit that ShowOrHideBreakField sets.
            const bool shown = Quarn::TableLayoutBuilder::FindBreakField(*layout, partIndex) != nullptr;
            const bool own = part->GetBreakField().GetTableAliasKey() == layout->GetTableAliasKey();
            const unistring name = XDoubleAmpersands(
                part->GetBreakField().GetName(window.GetFileUser(), own ? kNameField : kNameQualified));
            menu->AppendItem(shown ? TV::kHideBreakField : TV::kShowBreakField,
                             WithParam(Text(shown ? kHideBreakFieldText : kShowBreakFieldText), name));
        }
    }
    // The states can be worked out only now that the selected part index is set, because the
    // colour and break-field rules read the part from the window.
    UpdateItemStates(*menu);
    return menu;
}

// The remembered part lives only as long as this call: it is cleared, set by BuildTablePartMenu,
// used by the chosen command and cleared again.
void ShowTablePartMenu(OVDocWindow& window, int32_t partIndex) {
    window.SetSelectedPartIndex(int16_t(-1));
    const std::unique_ptr<XMenu> menu = BuildTablePartMenu(window, partIndex);
    window.UpdateViewsNow(false);
    CWnd* main = AfxGetMainWnd();
    // Track answers the chosen command, and 0 stands for no choice. An empty menu, or having no
    // main window, is treated the same way.
    const UINT chosen = main && menu->GetItemCount() > 0 ? menu->Track(main->GetSafeHwnd()) : 0;
    // SendMessage returns only after the command has been handled, so the handler still finds the
    // part index. With a posted message the index would be back at -1 before the command ran.
    if (chosen && main) ::SendMessageW(main->GetSafeHwnd(), WM_COMMAND, chosen, 0);
    // The part is the menu's: once its command ran, no part is remembered.
    window.SetSelectedPartIndex(int16_t(-1));
}

// Offers to make a new field and then the fields that can be added as columns. The second section,
// its title included, is left out when there are none.
std::unique_ptr<XMenu> BuildNewFieldColumnMenu(OVDocWindow& window) {
    auto menu = std::make_unique<XMenu>(kColumnMenu);
    menu->AppendItem(TV::kCreateField, Text(kNewFieldText, 129));
    const std::vector<DBFieldSpec> available = CollectAvailableFields(window);
    if (!available.empty()) {
        menu->AppendSeparator();
        menu->AppendDisabledTitle(Text(kAddColumnTitleText));
        // The number is the field's place in the list, and AddFieldColumnByIndex looks it up again
        // in the same way. Item 255 is the last that fits: 256 would carry into the high byte and
        // name another block, so later fields are not listed.
        for (uint32_t i = 0; i < available.size() && i < kBlockItems; ++i)
            menu->AppendItem(TV::kAddFieldColumnBlock + i,
                             u"  " + XDoubleAmpersands(available[i].GetName(window.GetFileUser(), kNameField)));
    }
    UpdateItemStates(*menu);
    return menu;
}
