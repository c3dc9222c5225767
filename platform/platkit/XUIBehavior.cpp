/*
 * Turns control and list model events into aspects for a dialog's behaviours, and lets a list
 * control answer for a dialog's list item. A WM_COMMAND offered to an XWndBroadcaster, or a change
 * in a watched model, reaches the behaviour's Update as an aspect. In the other direction,
 * XDialogListItem answers list box messages from the model and the list control's selection.
 * XStdListPicker joins the two: OnInitDialog attaches both lists and watches its five controls,
 * and a notification from one of them runs the matching action and then refreshes the buttons.
 */
#include "platkit/XUIBehavior.h"

#include "basekit/ResourceModule.h"
#include "basekit/Unicode.h"
#include "platkit/XDialog.h"
#include "platkit/XWndView.h"
#include "win/AfxDialog.h"
#include "win/AfxListDrag.h"

#include <memory>
#include <vector>

namespace {

// The notification a list or drop-down list sends when the user selects a row.
constexpr UINT kSelectionChanged = 1;

} // namespace

// The low word of wParam is the control id, the high word its code: 0x030003EA is id 1002 with
// EN_CHANGE (0x0300), reported as kTextChanged if the control is an edit.
bool XWndBroadcaster::OnCommand(WPARAM wParam, LPARAM lParam) {
    const auto id = static_cast<int32_t>(LOWORD(wParam));
    if (id < mFirst || id > mLast) return false;
    const UINT code = HIWORD(wParam);
    auto* control = reinterpret_cast<HWND>(lParam);
    // Menu commands carry no control handle. Taken as buttons, their code 0 equals BN_CLICKED, so
    // they are reported as clicks.
    const Quarn::DialogItemKind itemKind =
        control ? GetDialogItemKind(control) : Quarn::DialogItemKind::kButton;
    int32_t kind = XWndNotification::kControlNotification;
    switch (itemKind) {
    case Quarn::DialogItemKind::kEdit:
        if (code == EN_CHANGE) kind = XWndNotification::kTextChanged;
        break;
    case Quarn::DialogItemKind::kList:
        kind = XWndNotification::kListNotification;
        break;
    case Quarn::DialogItemKind::kCombo:
        if (code == kSelectionChanged) kind = XWndNotification::kDropListSelectionChanged;
        break;
    default:
        if (code == BN_CLICKED) kind = XWndNotification::kButtonClicked;
    }
    // Codes without a kind of their own are passed on too, as kControlNotification with the raw
    // code.
    mBehaviour.Update(XWndNotification(id, kind, code));
    return true;
}

// The callback holds this object's address and a reference to the behaviour, so the behaviour must
// outlive the broadcaster. mList is declared before mDependent and is therefore set before the
// callback is registered.
XListDataBroadcaster::XListDataBroadcaster(XListDataSpec& list, XUIBehavior& behaviour)
    : mList(list), mDependent(list.AddDependent([this, &behaviour](const XListDataNotification& notification) {
          behaviour.Update(XListDataAspect(mList, notification));
      })) {}

XListDataBroadcaster::~XListDataBroadcaster() {
    mList.RemoveDependent(mDependent);
}

XListItemCountDisplay::XListItemCountDisplay(XWndView& view, int32_t itemId, XListDataSpec& list,
                                             Quarn::unistring format)
    : mView(view), mItemId(itemId), mList(list), mFormat(std::move(format)) {}

// Nothing here calls this when the list changes; the owner must. With the format "^1 / ^2", 12
// rows and 3 selected give "12 / 3". A list without a control counts as 0 selected.
void XListItemCountDisplay::UpdateItemCount() {
    const CWinListCtrl* control = mList.GetSelectionCtrl();
    const int32_t selected = control ? control->GetSelectedCount() : 0;
    mView.SetCtlText(mItemId, Quarn::Unicode::ParamText(mFormat, Quarn::unistring::FromNumber(mList.GetItemCount()),
                                                        Quarn::unistring::FromNumber(selected)));
}

// Detaches from a window that still exists, so that its messages no longer reach a destroyed
// object.
XDialogListItem::~XDialogListItem() {
    if (m_hWnd) UnsubclassWindow();
}

LRESULT XDialogListItem::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    XListDataSpec* model = mList.GetModel();
    switch (message) {
    case LB_GETCOUNT:
        return mList.GetItemCount();
    case LB_GETTEXT: {
        const auto row = static_cast<int32_t>(wParam);
        if (!model || row < 0 || row >= model->GetItemCount()) return LB_ERR;
        // lParam must point to a std::u16string, not to the character buffer a Win32 list box
        // expects.
        const Quarn::unistring text = model->GetItemText(row, 0);
        *reinterpret_cast<std::u16string*>(lParam) = text;
        return static_cast<LRESULT>(text.size());
    }
    case LB_GETCURSEL:
        return mList.GetNextSelection(-1);
    case LB_SETCURSEL: {
        // wParam is unsigned, so -1 arrives with all its bits set and the casts restore it.
        // Clearing the selection returns LB_ERR even on success, as Win32 list boxes do.
        const auto row = static_cast<int32_t>(static_cast<intptr_t>(wParam));
        if (row == -1) {
            mList.SelectNone();
            return LB_ERR;
        }
        if (!model || row < 0 || row >= model->GetItemCount() || model->IsItemSeparator(row) ||
            !model->IsItemEnabled(row))
            return LB_ERR;
        mList.SelectItem(row, true, false);
        return row;
    }
    case LB_SETSEL: {
        const auto row = static_cast<int32_t>(static_cast<intptr_t>(lParam));
        if (row == -1) {
            if (!wParam) mList.SelectNone();
            return 0;
        }
        if (!model || row < 0 || row >= model->GetItemCount()) return LB_ERR;
        // Only selecting is refused here: a row disabled after it was selected can still be
        // deselected.
        if (wParam && (model->IsItemSeparator(row) || !model->IsItemEnabled(row))) return LB_ERR;
        mList.SelectItem(row, wParam != 0, true);
        return 0;
    }
    case LB_GETDRAGROWS:
        return mList.IsDragEnabled() ? TRUE : FALSE;
    case LB_DRAGROW: {
        const auto from = static_cast<int32_t>(wParam);
        const auto to = static_cast<int32_t>(lParam);
        // Both ends must be existing rows: with 5 rows, a target of 5 is refused. A move that the
        // model itself turns down comes after the selection, so the row stays selected.
        if (!model || !mList.IsDragEnabled() || from < 0 || from >= model->GetItemCount() || to < 0 ||
            to >= model->GetItemCount() || !model->IsItemMoveable(from))
            return LB_ERR;
        // The dragged row is the one selected while it moves.
        mList.SelectItem(from, true, false);
        return model->MoveItem(from, to) ? 0 : LB_ERR;
    }
    case LB_ADDSTRING:
    case LB_RESETCONTENT:
        return LB_ERR;
    case WM_KEYDOWN: {
        // The dialog decides what a key does to its rows.
        XListKeyDownNotify notify;
        notify.header = {m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), kXListKeyDownNotification};
        notify.virtualKey = static_cast<uint32_t>(wParam);
        // SendMessageW returns only after the parent has handled the message, so notify can live
        // on the stack. The parent can read the key with ListKeyDownOf, which matches the item's
        // id and the code.
        if (HWND parent = ::GetParent(m_hWnd))
            ::SendMessageW(parent, WM_NOTIFY, notify.header.idFrom, reinterpret_cast<LPARAM>(&notify));
        return 0;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// The view takes over the new item, but the item only refers to the list, which must outlive it.
XDialogListItem* AttachListCtrl(XWndView& view, int32_t itemId, CWinListCtrl& list) {
    return static_cast<XDialogListItem*>(view.AddCtlDynamic(itemId, std::make_unique<XDialogListItem>(list)));
}

void XListPickerWndObserver::Update(const XAspect& aspect) {
    // The signature must be checked before the cast, since Update can be given other kinds of
    // aspect.
    if (!mPicker || aspect.GetSigniture() != XWndNotification::kSigniture) return;
    const auto& notification = static_cast<const XWndNotification&>(aspect);
    if (notification.GetControlId() == mControlId) mPicker->OnControlNotification(mControlId);
}

// ---- XStdListPicker in a dialog --------------------------------------------------

struct XStdListPicker::InDialog {
    std::unique_ptr<CWinListCtrl> sourceList;
    std::unique_ptr<CWinListCtrl> destinationList;
    std::vector<std::unique_ptr<XListPickerWndObserver>> observers;
    std::vector<std::unique_ptr<XWndBroadcaster>> broadcasters;
    XDialog* dialog{nullptr};

    // Unregisters the broadcasters while they still exist, so the dialog must still be alive here.
    // The members then go in reverse order: broadcasters before the observers they refer to, and
    // the lists last.
    ~InDialog() {
        if (dialog)
            for (auto& broadcaster : broadcasters)
                dialog->RemoveBroadcaster(broadcaster.get());
    }
};

XStdListPicker::XStdListPicker(XListData& source, XListData& destination, CWinListCtrl& sourceList,
                               CWinListCtrl& destinationList)
    : mSource(&source), mDestination(&destination), mSourceList(&sourceList), mDestinationList(&destinationList) {}

// The order gives the indexes their meaning: 0 and 1 are the source and destination lists, 2 is
// move, 3 clear and 4 clear all.
XStdListPicker::XStdListPicker(int32_t sourceId, int32_t destinationId, int32_t moveId, int32_t clearId,
                               int32_t clearAllId)
    : mIds{sourceId, destinationId, moveId, clearId, clearAllId} {}

// Defined here because InDialog must be a complete type where mInDialog is destroyed.
XStdListPicker::~XStdListPicker() = default;

bool XStdListPicker::OnInitDialog(XListData& source, XListData& destination) {
    if (!mView) return false;
    auto inDialog = std::make_unique<InDialog>();
    inDialog->sourceList = std::make_unique<CWinListCtrl>(&source);
    inDialog->destinationList = std::make_unique<CWinListCtrl>(&destination);
    if (!AttachListCtrl(*mView, mIds[0], *inDialog->sourceList) ||
        !AttachListCtrl(*mView, mIds[1], *inDialog->destinationList))
        return false;
    // Null when the view is not an XDialog; the broadcasters are then built but not registered.
    inDialog->dialog = dynamic_cast<XDialog*>(mView);
    for (int32_t id : mIds) {
        auto observer = std::make_unique<XListPickerWndObserver>(*mView, id);
        observer->SetListPicker(this);
        // Each broadcaster covers a single id, as the five ids need not be consecutive.
        auto broadcaster = std::make_unique<XWndBroadcaster>(id, id, *observer);
        if (inDialog->dialog) inDialog->dialog->AddBroadcaster(broadcaster.get());
        inDialog->observers.push_back(std::move(observer));
        inDialog->broadcasters.push_back(std::move(broadcaster));
    }
    mSource = &source;
    mDestination = &destination;
    // These pointers must be taken before the move below empties inDialog; the lists themselves
    // stay where they are.
    mSourceList = inDialog->sourceList.get();
    mDestinationList = inDialog->destinationList.get();
    mInDialog = std::move(inDialog);
    UpdateButtons();
    return true;
}

void XStdListPicker::OnControlNotification(int32_t controlId) {
    if (controlId == mIds[2])
        OnMove();
    else if (controlId == mIds[3])
        OnClear();
    else if (controlId == mIds[4])
        OnClearAll();
    // Runs for the two lists as well, whose ids match no action, so that a changed selection
    // enables or disables the buttons.
    UpdateButtons();
}

// Clear needs a selected destination row, clear all just a row: with 3 destination rows and none
// selected, clear is disabled and clear all enabled.
void XStdListPicker::UpdateButtons() {
    if (!mView || !mSourceList || !mDestinationList) return;
    mView->EnableCtl(mIds[2], mSourceList->GetSelectedCount() > 0);
    mView->EnableCtl(mIds[3], mDestinationList->GetSelectedCount() > 0);
    mView->EnableCtl(mIds[4], mDestinationList->GetItemCount() > 0);
}
