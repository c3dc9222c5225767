/*
 * Handles the mouse on a table view's column headers: selecting, sorting, resizing, moving,
 * renaming and the column menus. A press on a cell, or for a move the first drag, settles what the
 * gesture is and records it in the row as drag mode, range anchor and new-field flag. Drags then
 * move the guide, and the release applies the result through the window's column operations or a
 * table view command. Those calls may rebuild the headers, so a cell holds a reference to itself
 * around them. The pop-up button and the guide are remembered by view ID and looked up at each
 * use, so code here must expect null.
 */
#include "layout/render/tableview/ProColumnHeaderViews.h"

#include "constants/TableViewFlags.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "layout/window/ActiveObjectHost.h"
#include "ovengine/ActiveObjectBase.h"
#include "layout/objects/TextView.h"
#include "layout/render/tableview/ColumnWidthDialog.h"
#include "layout/render/tableview/TableColumnEdits.h"
#include "layout/render/tableview/TableViewCommands.h"
#include "layout/render/tableview/TableViewFieldEditing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMenu.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "ui/dialogs/RunningScript.h"
#include "viewkit/ITopLevelViewBackEnd.h"
#include "viewkit/UIAutomation.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"
#include "win/AfxApp.h"
#include "win/AfxWin.h"

#include <cmath>
#include <utility>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

constexpr igColor kGuideColor{0.2f, 0.4f, 0.9f, 1};
constexpr igColor kButtonSeparator{0.705f, 0.705f, 0.705f, 1};

/// The guide: a thin line over the header where a resize or a move ends.
class ColumnHeaderGuideView : public BaseBackedView {
public:
    ColumnHeaderGuideView() { SetDoesDrawContent(true); }
    void DrawView(IGraphics& graphics, const CoordRect&) override {
        graphics.SetFillColor(kGuideColor);
        graphics.FillRect(GetBounds());
    }
};

// The row is looked up from the parent each time, so a cell taken out of its row gets null and the
// callers give up.
ProColumnHeaderView* HeaderOf(const IView* cell) {
    return cell ? dynamic_cast<ProColumnHeaderView*>(cell->GetParent()) : nullptr;
}

bool AllowsColumnMenus(const OVDocWindow& window) {
    const Quarn::OVLayout* layout = window.GetLayout();
    return layout && layout->HasLayoutFlag(TableViewFlags::kColumnMenus);
}

/// A script running, waiting to run or paused keeps the user's clicks out.
bool ScriptBlocksInput(const OVDocWindow& window) {
    // Two separate reasons to block: the window itself refuses user actions, or the running
    // script's runtime is paused, which is asked for apart from the window.
    const Quarn::ScriptRuntimeBase* runtime = GetRunningScriptRuntime();
    return !window.CanUserAct() || (runtime && runtime->IsPaused());
}

/// Shows the view system's cursor of the kind over the window of the view.
void ShowCursor(IView& view, int32_t kind) {
    if (auto* backEnd = dynamic_cast<ITopLevelViewBackEnd*>(view.GetTopLevelView()))
        backEnd->SetCurrentVisibleCursor(kind);
}

} // namespace

// The pop-up button

ProColumnHeaderPopupView::ProColumnHeaderPopupView() {
    SetDoesDrawContent(true);
    // Hidden until the pointer enters the cell or a press lands on the button's place.
    SetVisible(false);
}

void ProColumnHeaderPopupView::DrawView(IGraphics& graphics, const CoordRect&) {
    CoordRect b = GetBounds();
    b.width = b.width - 0.5;
    // The lower half starts 0.5 early so that the two fills overlap and leave no seam: with a
    // height of 20 the upper one covers 0 to 10 and the lower one 9.5 to 20.
    const double half = b.height.Value() / 2;
    graphics.SetFillColor(ColumnHeaderColors::kHoveredTop);
    graphics.FillRect({b.x, b.y, b.width, half});
    graphics.SetFillColor(ColumnHeaderColors::kHoveredBottom);
    graphics.FillRect({b.x, b.y + half - 0.5, b.width, b.height - half + 0.5});
    const double cx = b.x + b.width / 2;
    const double cy = b.y + b.height / 2;
    graphics.SetFillColor(igColor::kBlack);
    graphics.BeginPath();
    graphics.MoveToPoint({cx - 3, cy - 1});
    graphics.AddLineToPoint({cx + 3, cy - 1});
    graphics.AddLineToPoint({cx, cy + 3});
    graphics.ClosePath();
    graphics.FillPath();
    graphics.SetStrokeColor(kButtonSeparator);
    graphics.SetStrokeWidth(0.75);
    graphics.StrokeLine({b.x, b.y}, {b.x, b.Bottom()});
}

// Answers false only in the resize zone, where the press belongs to the column's edge; every other
// press counts as handled, even when no menu may open.
bool ProColumnHeaderPopupView::OnMouseDown(const ViewEvent& event) {
    auto* cell = dynamic_cast<ProColumnHeaderCellView*>(GetParent());
    if (!cell || !cell->IsInActiveWindow() || !cell->CanInteract()) return true;
    const CoordPoint inCell = ConvertPointToView(event.location, cell);
    if (cell->IsInResizeZone(inCell)) return false;
    const bool modifiers = event.modifiers & (ProColumnHeaderCellView::kRangeModifier |
                                              ProColumnHeaderCellView::kToggleModifiers);
    const CoordRect bounds = cell->GetBounds();
    // The column becomes the sole selection only when it was unselected and no modifier is held,
    // so a menu opened on one of several selected columns leaves them all selected.
    cell->ShowCellMenu({bounds.Right(), bounds.Bottom()}, !modifiers && !cell->IsSelected());
    return true;
}

// Cells

ProColumnHeaderCellView::ProColumnHeaderCellView(std::unique_ptr<TableViewColumn> column)
    : CVColumnHeaderCellView(std::move(column)) {}

OVDocWindow* ProColumnHeaderCellView::GetWindow() const {
    return dynamic_cast<OVDocWindow*>(GetDataEntryView());
}

void ProColumnHeaderCellView::BuildSubviews() {
    CVColumnHeaderCellView::BuildSubviews();
    // Headers rebuilt while a title is typed: its new view takes the keys.
    if (CVColumnHeaderLayoutObjectView* title = GetTitleView(); title && title->IsEditing()) title->SetKeyboardCapture();
    // A column with neither field nor title gets no button, so GetPopupButton can answer null and
    // its callers check for that.
    if (!HasField() && GetTitle().empty()) return;
    auto* button = new ProColumnHeaderPopupView;
    Viewkit::AutoReleaseView(button);
    button->SetFrame(GetColumnHeaderButtonRect(GetBounds()));
    button->SetAutoresizingMask(IView::kMinXMargin);
    AddChild(button);
    mPopupID = button->ID();
}

ProColumnHeaderPopupView* ProColumnHeaderCellView::GetPopupButton() const {
    return dynamic_cast<ProColumnHeaderPopupView*>(IView::ViewByIDIfExists(mPopupID));
}

void ProColumnHeaderCellView::ShowPopupButton(bool show) {
    if (ProColumnHeaderPopupView* button = GetPopupButton()) {
        button->SetVisible(show);
        button->NeedsDisplay(true);
    }
}

bool ProColumnHeaderCellView::CanInteract() const {
    const OVDocWindow* window = GetWindow();
    // Without a document window there is no script to wait for, so interaction is allowed.
    // IsInActiveWindow answers the other way in that case.
    if (!window) return true;
    return !ScriptBlocksInput(*window);
}

bool ProColumnHeaderCellView::IsInActiveWindow() const {
    const OVDocWindow* window = GetWindow();
    return window && window->IsWindowActive();
}

bool ProColumnHeaderCellView::IsInResizeZone(CoordPoint point) const {
    OVDocWindow* window = GetWindow();
    const IView* header = GetParent();
    if (!window || !header) return false;
    // GetFrame is in the row's coordinates, so the point, given in the cell's, is converted to the
    // row before the two are compared.
    return IsPointOnColumnHeaderEdge(*window, ConvertPointToView(point, header), GetFrame());
}

// The order of the tests is the priority of the gestures: ending a title edit, the right button, a
// double-click, the new-field column, the resize edge, and only then selection, the pop-up button
// and a possible sort.
bool ProColumnHeaderCellView::OnMouseDown(const ViewEvent& event) {
    OVDocWindow* window = GetWindow();
    ProColumnHeaderView* header = HeaderOf(this);
    if (!header || (window && (!window->IsWindowActive() || !CanInteract()))) return true;
    // Cleared on each press that gets this far, since a flag left set would make the next drag and
    // release on the row do nothing.
    header->SetNewFieldClick(false);
    // A click on another header ends the title being typed, naming its field;
    // the headers are built anew, so the click does nothing more. The column
    // that makes a field names the edited one first itself.
    if (window && HasField() && window->GetFieldEditState().editOpen) {
        // Ending the edit rebuilds the headers, and this cell may be among those replaced.
        Quarn::RefCountedObjPtr<IView> hold(this);
        (void)EndColumnTitleEdit(*window, true);
        return true;
    }
    const bool range = event.modifiers & kRangeModifier;
    const bool toggle = event.modifiers & kToggleModifiers;
    const int32_t index = GetColumn().index;
    // Cleared before the branches below, so only a press that reaches the end of this method can
    // lead to a sort on release.
    mSortOnRelease = false;
    // A click on a column's title leaves the record's field being edited once
    // the cell has handled it, the menu included.
    Quarn::RefCountedObjPtr<IView> hold(this);
    // Declared after the hold and so destroyed before it: the cell is still alive when
    // LeaveActiveObject runs, whichever return is taken below.
    struct LeaveAfter {
        ProColumnHeaderCellView& cell;
        ~LeaveAfter() { cell.LeaveActiveObject(); }
    } leave{*this};
    if (event.button == ViewEvent::kRightButton) {
        if (!window) return true;
        if (range && HasField()) {
            // The menu is then opened as not exclusive, since clearing the selection would undo
            // the range just made.
            header->SelectRangeTo(*this);
            ShowCellMenu({event.location.x, GetBounds().Bottom()}, false);
        } else {
            ShowCellMenu({event.location.x, GetBounds().Bottom()}, !toggle && !IsSelected());
        }
        return true;
    }
    // The second press does nothing by itself; OnMouseUp starts the title edit. No sort is pending
    // either, as the flag was cleared above.
    if (event.clickCount == 2) return true;
    if (!HasField()) {
        // Set before the field is created, because the command may rebuild the headers. The
        // release that follows only clears the flag, and drags are ignored while it is set.
        header->SetNewFieldClick(true);
        header->ClearSelectionAndCreateField();
        return true;
    }
    if (IsInResizeZone(event.location)) {
        // Resizing starts on the press and leaves the selection as it was, so EndDrag can tell
        // whether the column was already selected.
        header->ShowGuide(*this);
        header->SetDragMode(ProColumnHeaderView::kResizing);
        return true;
    }
    if (range) {
        // The anchor stays where it was, so a further range click measures from the same column.
        header->SelectRangeTo(*this);
    } else if (IsSelected()) {
        // A plain click on a selected column keeps the other columns selected, so that a drag
        // starting here can move them together.
        if (toggle) SetSelected(false);
        header->SetAnchorColumn(index);
    } else {
        if (!toggle) ClearAllSelection();
        SetSelected(true);
        header->SetAnchorColumn(index);
    }
    // The button's frame is tested even while it is hidden, so a press on its place opens the menu
    // without a hover first.
    if (ProColumnHeaderPopupView* button = GetPopupButton();
        button && window && CanEditTableViewFields(*window) && AllowsColumnMenus(*window) &&
        button->GetFrame().Contains(event.location)) {
        ShowPopupButton(true);
        button->OnMouseDown(event);
        ShowPopupButton(false);
        // Returning here leaves the sort unarmed, so using the menu does not also sort when the
        // button is released.
        return true;
    }
    // Only armed here: the release still has to land inside the cell, with no drag in between.
    mSortOnRelease = !range && !toggle && event.button == ViewEvent::kLeftButton;
    return true;
}

CVColumnHeaderLayoutObjectView* ProColumnHeaderCellView::CreateTitleView(DSDocWindow& window) {
    auto* title = new ProColumnHeaderLayoutObjectView(window);
    Viewkit::AutoReleaseView(title);
    return title;
}

void ProColumnHeaderCellView::LeaveActiveObject() {
    OVDocWindow* window = GetWindow();
    const Quarn::LayoutObject* object = GetLayoutObject();
    // The press may have rebuilt the headers, so a cell that has lost its parent leaves the active
    // object alone. Columns whose object carries kKeepsActiveObjectFlag, and the one without a
    // field, do the same.
    if (!window || !HasField() || !GetParent() || !object || object->HasFlag(kKeepsActiveObjectFlag)) return;
    Quarn::ActiveObjectBase* active = window->Quarn::OVWindowModel::GetActiveObject();
    if (!active || !active->IsActive()) return;
    // What was typed is kept; a refused value stays in its field, unreported here.
    if (active->Exit(true).IsError()) return;
    if (ActiveObjectHost* view = ActiveObjectHost::Of(window->GetActiveObjectView()))
        (void)view->GotoNoObject(nullptr);
}

void ProColumnHeaderCellView::SortByClick() {
    OVDocWindow* window = GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!layout || !object || !layout->HasLayoutFlag(TableViewFlags::kSortByHeaderClick) ||
        window->GetUserMode() != Quarn::DataEntryView::kBrowseMode)
        return;
    const Quarn::DBRowSet* rows = window->GetRowSet();
    bool descending = false;
    if (rows && rows->GetRowOrder() != 0) {
        const auto& entries = rows->GetSortSpec().GetEntryVector();
        // Descending is chosen only when the rows are sorted by this field alone and ascending.
        // Repeated clicks thus go ascending, descending, ascending; a sort on two fields, even one
        // that includes this field, starts again at ascending.
        descending = entries.size() == 1 && entries[0].ascending &&
                     entries[0].field.GetFieldKey() == object->GetFieldSpec().GetFieldKey();
    }
    // The command sorts by the selected columns: this one alone.
    ClearAllSelection();
    SetSelected(true);
    const uint32_t command = descending ? TableViewCommand::kSortDescending : TableViewCommand::kSortAscending;
    // The selection has already changed by now, so a disabled command still leaves this column
    // selected alone.
    if (IsTableViewCommandEnabled(*window, command)) (void)DispatchTableViewCommand(*window, command);
}

bool ProColumnHeaderCellView::OnMouseDrag(const ViewEvent& event) {
    ProColumnHeaderView* header = HeaderOf(this);
    OVDocWindow* window = GetWindow();
    if (!header || !window || header->HasNewFieldClick() || !HasField()) return true;
    const IView* row = header;
    // A press on the edge has already set kResizing, so only drags that began elsewhere on the
    // title get here and may become a move. Where columns cannot move, the mode stays kNoDrag and
    // the drag is ignored.
    if (header->GetDragMode() == ProColumnHeaderView::kNoDrag) {
        const Quarn::OVLayout* layout = window->GetLayout();
        // Where the layout lets columns move, any drag on a title moves the selected ones.
        if (layout && layout->HasLayoutFlag(Quarn::OVLayout::kTableColumnsMovableFlag)) {
            header->SetDragMode(ProColumnHeaderView::kMoving);
            ShowCursor(*this, ProColumnHeaderCellView::kResizeCursor);
            header->ShowGuide(*this);
        }
        if (header->GetDragMode() == ProColumnHeaderView::kNoDrag) return true;
    }
    IView* top = GetTopLevelView();
    if (!top) return true;
    if (header->GetDragMode() == ProColumnHeaderView::kResizing) {
        // Only the guide follows the pointer; the column keeps its width until EndDrag.
        header->MoveGuide(std::round(ConvertPointToView(event.location, top).x.Value()));
        return true;
    }
    // Moving: the guide goes to the near edge of the cell under the pointer.
    const double x = ConvertPointToView(event.location, row).x.Value();
    // For a cell from 100 to 180 the middle is 140: a pointer at 130 puts the guide at 100, one at
    // 150 puts it at 180. A pointer outside every cell leaves the guide where it last was.
    for (size_t i = 0; i < header->GetCellCount(); ++i) {
        const CoordRect frame = header->GetCell(i)->GetFrame();
        if (x < frame.x.Value() || x >= frame.Right().Value()) continue;
        const double edge = x <= frame.x.Value() + frame.width.Value() / 2 ? frame.x.Value() : frame.Right().Value();
        // The edge is in the row's coordinates, but the guide is a child of the top-level view and
        // is placed in that view's.
        header->MoveGuide(row->ConvertPointToView({edge, frame.y}, top).x.Value());
        break;
    }
    return true;
}

void ProColumnHeaderCellView::EndDrag(const ViewEvent& event) {
    ProColumnHeaderView* header = HeaderOf(this);
    OVDocWindow* window = GetWindow();
    if (!header || !window) return;
    // Mode and guide position are read before RemoveGuide, which resets the mode and takes the
    // guide away; afterwards GetGuideX would answer 0.
    const ProColumnHeaderView::DragMode mode = header->GetDragMode();
    // The drop goes where the guide shows it.
    const double guideX = header->GetGuideX();
    if (mode != ProColumnHeaderView::kNoDrag) ShowCursor(*this, kDefaultCursor);
    header->RemoveGuide();
    if (mode == ProColumnHeaderView::kNoDrag) return;
    // The window's operations rebuild the headers: this cell may go with them.
    Quarn::RefCountedObjPtr<IView> hold(this);
    if (mode == ProColumnHeaderView::kMoving) {
        // The x is the guide's and not the pointer's, so the drop matches what was shown even if
        // the pointer has since left the cells.
        header->DropMovedColumns({guideX, ConvertPointToView(event.location, header).y});
        return;
    }
    // The distance dragged is added to the old width: a column 80 wide, pressed at 178 and
    // released at 203, becomes 105. kMinimumColumnWidth is the floor when it is dragged far to the
    // left.
    const double width =
        std::max(std::round(GetFrame().width.Value() + event.location.x.Value() - event.startLocation.x.Value()),
                 kMinimumColumnWidth);
    // An unselected column, or a release with a toggle modifier held, passes its own key.
    // Otherwise kNoObjectKey goes out, so the new width is not tied to this one column.
    const bool onlyThis = !IsSelected() || (event.modifiers & kToggleModifiers);
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (onlyThis && !object) return;
    const Quarn::KTSerialKey<9> key = onlyThis ? object->GetKey() : Quarn::LayoutObject::kNoObjectKey;
    (void)window->ResizeTableViewColumns(width, key);
}

bool ProColumnHeaderCellView::OnMouseUp(const ViewEvent& event) {
    ProColumnHeaderView* header = HeaderOf(this);
    if (!header) return true;
    // The field was already asked for on the press, so this release has nothing left to do.
    if (header->HasNewFieldClick()) {
        header->SetNewFieldClick(false);
        return true;
    }
    if (event.button != ViewEvent::kLeftButton) return true;
    // A double-click on a field's title starts typing its new name.
    if (event.clickCount == 2 && BeginTitleEditFromClick(event.location)) return true;
    // Worked out before EndDrag, which sets the mode back to kNoDrag; tested later, a finished
    // drag would pass for a click. The exchange comes first in the chain so that the flag is
    // cleared whatever the other tests say.
    const bool sort = std::exchange(mSortOnRelease, false) && event.clickCount == 1 &&
                      GetBounds().Contains(event.location) &&
                      header->GetDragMode() == ProColumnHeaderView::kNoDrag && HasField() && CanInteract();
    EndDrag(event);
    if (sort) {
        Quarn::RefCountedObjPtr<IView> hold(this);
        SortByClick();
    }
    return true;
}

// Answers whether the click was taken for a title edit, not whether the edit opened: the result of
// BeginColumnTitleEdit is dropped. On false the caller goes on with an ordinary release.
bool ProColumnHeaderCellView::BeginTitleEditFromClick(CoordPoint point) {
    ProColumnHeaderView* header = HeaderOf(this);
    OVDocWindow* window = GetWindow();
    if (!header || !window || !HasField() || header->GetDragMode() != ProColumnHeaderView::kNoDrag || !CanInteract() ||
        IsInResizeZone(point))
        return false;
    header->RemoveGuide();
    Quarn::RefCountedObjPtr<IView> hold(this);
    (void)BeginColumnTitleEdit(*window, GetColumn().index);
    return true;
}

bool ProColumnHeaderCellView::OnMouseEnter(const ViewEvent& event) {
    OVDocWindow* window = GetWindow();
    const ProColumnHeaderView* header = HeaderOf(this);
    if (!window || !window->IsWindowActive() || (header && header->GetDragMode() != ProColumnHeaderView::kNoDrag))
        return true;
    // A column with neither field nor title has no button to show, so the base class handles its
    // hover.
    if (!HasField() && GetTitle().empty()) return CVColumnHeaderCellView::OnMouseEnter(event);
    ShowPopupButton(!IsInResizeZone(event.location) && CanEditTableViewFields(*window) && AllowsColumnMenus(*window));
    ShowCursor(*this, kDefaultCursor);
    return true;
}

bool ProColumnHeaderCellView::OnMouseMove(const ViewEvent& event) {
    OVDocWindow* window = GetWindow();
    const ProColumnHeaderView* header = HeaderOf(this);
    if (!window || !window->IsWindowActive() || !HasField() ||
        (header && header->GetDragMode() != ProColumnHeaderView::kNoDrag))
        return true;
    // Entering alone is not enough, since the pointer can cross into the resize zone within the
    // cell: there the button hides and the cursor changes, and both revert when it moves back.
    const bool edge = IsInResizeZone(event.location);
    ShowPopupButton(!edge && CanEditTableViewFields(*window) && AllowsColumnMenus(*window));
    ShowCursor(*this, edge ? kResizeCursor : kDefaultCursor);
    return true;
}

bool ProColumnHeaderCellView::OnMouseLeave(const ViewEvent& event) {
    // The menu is opened from this cell, so its button stays visible while the menu is up although
    // the pointer has left.
    if (mMenuOpen) return true;
    if (HasField() || !GetTitle().empty()) {
        ShowPopupButton(false);
        NeedsDisplay(true);
        return true;
    }
    return CVColumnHeaderCellView::OnMouseLeave(event);
}

std::string ProColumnHeaderCellView::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    if (!HasField()) return Quarn::DBResource::GetResourceString(129, 983).ToUTF8();
    const CVColumnHeaderLayoutObjectView* title = GetTitleView();
    // The title view's text is preferred; the column's stored title serves only when there is no
    // such view.
    return (title ? title->GetTitleText() : GetTitle()).ToUTF8();
}

bool ProColumnHeaderCellView::Automation_Invoke() {
    // As a click: nothing while a script holds the window.
    if (!CanInteract()) return false;
    Quarn::RefCountedObjPtr<IView> hold(this);
    if (HasField()) {
        const CoordRect bounds = GetBounds();
        // Opened as exclusive, so invoking a header selects its column alone, even if several were
        // selected before.
        ShowCellMenu({bounds.x, bounds.Bottom()}, true);
    } else if (auto* header = dynamic_cast<ProColumnHeaderView*>(GetParent())) {
        header->ClearSelectionAndCreateField();
    }
    return CVColumnHeaderCellView::Automation_Invoke();
}

void ProColumnHeaderCellView::ShowCellMenu(CoordPoint, bool exclusive) {
    OVDocWindow* window = GetWindow();
    if (!window) return;
    Quarn::RefCountedObjPtr<IView> hold(this);
    // Selection comes before the test for the menu: outside browse mode, or where the layout has
    // no column menus, a right-click still selects the column.
    if (exclusive) ClearAllSelection();
    if (HasField()) SetSelected(true);
    if (window->GetUserMode() != Quarn::DataEntryView::kBrowseMode || !AllowsColumnMenus(*window)) return;
    const std::unique_ptr<XMenu> menu = HasField() ? BuildColumnHeaderMenu(*window) : BuildNewFieldColumnMenu(*window);
    mMenuOpen = true;
    // Draws the new selection now, before Track waits for the user's choice.
    window->UpdateViewsNow(false);
    CWnd* main = AfxGetMainWnd();
    const UINT chosen = main ? menu->Track(main->GetSafeHwnd()) : 0;
    // Reset before the command is sent, since the command may rebuild the headers.
    mMenuOpen = false;
    // Zero means nothing was chosen. SendMessageW returns only when the command has been carried
    // out, and the hold above keeps this cell alive until then.
    if (chosen && main) ::SendMessageW(main->GetSafeHwnd(), WM_COMMAND, chosen, 0);
}

// The title

void ProColumnHeaderLayoutObjectView::BeginTitleEdit(const ViewEvent* event) {
    auto* cell = dynamic_cast<ProColumnHeaderCellView*>(GetCell());
    auto* window = dynamic_cast<OVDocWindow*>(GetWindow());
    if (!cell || !window) return;
    Quarn::RefCountedObjPtr<IView> hold(cell);
    if (event) {
        ViewEvent local = *event;
        // The cell tests for its edge and measures drags in its own coordinates. Both points are
        // converted because EndDrag subtracts one from the other.
        local.location = ConvertPointToView(event->location, cell);
        local.startLocation = ConvertPointToView(event->startLocation, cell);
        // On the edge, during a drag, or while a script runs: the cell's release.
        if (IsEditing() || !CanEditTitle() || !cell->BeginTitleEditFromClick(local.location)) (void)cell->OnMouseUp(local);
        return;
    }
    // Without an event there is no point to test, so the edit starts directly, skipping the edge
    // and drag checks made for a click.
    if (!IsEditing() && CanEditTitle()) (void)BeginColumnTitleEdit(*window, cell->GetColumn().index);
}

bool ProColumnHeaderLayoutObjectView::CanEditTitle() const {
    auto* window = dynamic_cast<OVDocWindow*>(GetWindow());
    return window && CanEditTableViewFields(*window);
}

TextView* ProColumnHeaderLayoutObjectView::MakeTitleTextView() {
    DSDocWindow* window = GetWindow();
    if (!window) return nullptr;
    auto* view = new TextView(this, window, window, true);
    Viewkit::AutoReleaseView(view);
    view->Init(nullptr);
    return view;
}

CVColumnHeaderLayoutObjectView* ProColumnHeaderLayoutObjectView::NewTitleView(DSDocWindow& window) {
    return new ProColumnHeaderLayoutObjectView(window);
}

void ProColumnHeaderLayoutObjectView::ShowTitleMenu(CoordPoint point) {
    auto* cell = dynamic_cast<ProColumnHeaderCellView*>(GetCell());
    if (!cell || !cell->CanInteract()) return;
    Quarn::RefCountedObjPtr<IView> hold(cell);
    cell->ShowCellMenu(ConvertPointToView(point, cell), !cell->IsSelected());
}

// The row

ProColumnHeaderView::~ProColumnHeaderView() {
    // The guide is a child of the top-level view and not of this row, so it would stay on screen
    // if the row went away during a drag.
    if (IView* guide = GetGuide()) guide->RemoveFromParent();
}

CVColumnHeaderCellView* ProColumnHeaderView::CreateCell(std::unique_ptr<TableViewColumn> column) {
    auto* cell = new ProColumnHeaderCellView(std::move(column));
    Viewkit::AutoReleaseView(cell);
    return cell;
}

bool ProColumnHeaderView::OnMouseDown(const ViewEvent& event) {
    auto* window = dynamic_cast<OVDocWindow*>(GetDataEntryView());
    if (!window || ScriptBlocksInput(*window)) return true;
    // As on a cell, a press while a title is being typed only ends the edit; the selection stays
    // and no menu opens.
    if (window->GetFieldEditState().editOpen) {
        (void)EndColumnTitleEdit(*window, true);
        return true;
    }
    if (event.button != ViewEvent::kRightButton)
        ClearTableViewSelection(*window);
    else
        (void)window->ShowContextMenu(ConvertPointToView(event.location, nullptr));
    return true;
}

bool ProColumnHeaderView::OnMouseUp(const ViewEvent&) {
    // Ends a drag without applying it: the mode is reset along with the guide, and nothing is
    // resized or moved.
    RemoveGuide();
    return true;
}

// Selects from the anchor to the cell in either direction: with the anchor at 5, a click on 2
// selects 2 to 5. It only adds, so columns already selected outside the range stay selected, and
// the column without a field is skipped.
void ProColumnHeaderView::SelectRangeTo(CVColumnHeaderCellView& cell) {
    const int32_t index = cell.GetColumn().index;
    // With no anchor yet, the range is this one column, which becomes the anchor for the next.
    if (mAnchor < 0) mAnchor = index;
    const int32_t low = std::min(mAnchor, index), high = std::max(mAnchor, index);
    for (size_t i = 0; i < GetCellCount(); ++i) {
        CVColumnHeaderCellView* each = GetCell(i);
        const int32_t at = each->GetColumn().index;
        if (each->HasField() && at >= low && at <= high) each->SetSelected(true);
    }
}

void ProColumnHeaderView::ClearSelectionAndCreateField() {
    auto* window = dynamic_cast<OVDocWindow*>(GetDataEntryView());
    if (!window) return;
    if (Quarn::OVLayout* layout = window->GetLayout())
        for (const auto& object : layout->GetObjectStore()) object->Select(false);
    // Selection is held in two places, the layout's objects and the window's field list. Both are
    // emptied before the command runs.
    window->GetTableViewFieldSelection().ClearList();
    RedrawAllCells();
    (void)DispatchTableViewCommand(*window, TableViewCommand::kCreateField);
}

void ProColumnHeaderView::DropMovedColumns(CoordPoint point) {
    auto* window = dynamic_cast<OVDocWindow*>(GetDataEntryView());
    if (!window) return;
    const double x = point.x.Value();
    for (size_t i = 0; i < GetCellCount(); ++i) {
        const CVColumnHeaderCellView* cell = GetCell(i);
        const CoordRect frame = cell->GetFrame();
        // Both ends count here, because the guide stands exactly on an edge. On an edge shared by
        // two columns the left one is found first and the drop goes after it, the same place as
        // before the right one.
        if (x < frame.x.Value() || x > frame.Right().Value()) continue;
        // The column that makes a new field has no object: nothing drops there.
        const Quarn::LayoutObject* target = cell->GetLayoutObject();
        if (!cell->HasField() || !target) return;
        (void)window->ReorderTableViewColumns(target->GetKey(), x <= frame.x.Value() + frame.width.Value() / 2);
        return;
    }
}

void ProColumnHeaderView::ShowGuide(const CVColumnHeaderCellView& cell) {
    auto* window = dynamic_cast<OVDocWindow*>(GetDataEntryView());
    IView* top = GetTopLevelView();
    // A guide already showing is kept, so a second call does not add another or move it.
    if (GetGuide() || !window || !top) return;
    const double scale = window->GetScaleFactor();
    Quarn::CoordRect scrollable;
    window->GetScrollableViewBounds(scrollable);
    const CoordRect bounds = cell.GetBounds();
    const CoordPoint rightTop = cell.ConvertPointToView({bounds.Right(), bounds.y}, top);
    auto* guide = new ColumnHeaderGuideView;
    Viewkit::AutoReleaseView(guide);
    // The half unit centres the line on the cell's right edge. The height is scaled by hand to
    // reach down over the rows: a scrollable height of 300 and a header of 20 at scale 2 give 640.
    guide->SetFrame({rightTop.x - 0.5, rightTop.y, 1, (scrollable.height + bounds.height) * scale});
    top->AddChild(guide);
    mGuideID = guide->ID();
}

void ProColumnHeaderView::MoveGuide(double x) {
    IView* guide = GetGuide();
    if (!guide) return;
    CoordRect frame = guide->GetFrame();
    // x is in the top-level view's coordinates. It is held between 0 and 32000 and then shifted by
    // half the line's width, so -12 ends as a frame at -0.5.
    frame.x = std::clamp(x, 0.0, 32000.0) - 0.5;
    guide->SetFrame(frame);
    // The parent is redrawn, not just the guide, so that the line also disappears from its old
    // place.
    if (IView* parent = guide->GetParent()) parent->NeedsDisplay(true);
}

double ProColumnHeaderView::GetGuideX() const {
    const IView* guide = GetGuide();
    const IView* parent = guide ? guide->GetParent() : nullptr;
    if (!parent) return 0;
    const CoordRect frame = guide->GetFrame();
    // Adds back the half unit taken off when the guide was placed: moved to 240, its frame starts
    // at 239.5 and 240 is converted to the row's coordinates.
    return parent->ConvertPointToView({frame.x + 0.5, frame.y}, this).x.Value();
}

void ProColumnHeaderView::RemoveGuide() {
    if (IView* guide = GetGuide()) {
        // The parent must be asked to redraw before the guide is removed, as the guide no longer
        // leads to it afterwards.
        if (IView* parent = guide->GetParent()) parent->NeedsDisplay(true);
        guide->RemoveFromParent();
    }
    mGuideID = 0;
    // Reset even when there was no guide, so every call leaves the row out of any drag. Callers
    // that need the mode must read it first.
    mDragMode = kNoDrag;
    NeedsDisplay(true);
}

IView* ProColumnHeaderView::GetGuide() const {
    return IView::ViewByIDIfExists(mGuideID);
}
