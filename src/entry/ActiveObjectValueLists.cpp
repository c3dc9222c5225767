#include "entry/ActiveObject.h"

#include "dbcore/DBValueListCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObjectView.h"
#include "entry/SpecifyTextDialog.h"
#include "entry/ValueListPopup.h"
#include "layout/objects/ActiveTextView.h"
#include "layout/objects/LayoutObjectView.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ui/dialogs/ErrorReporting.h"
#include "win/WinGdi.h"

namespace {

/// A chosen value could not be read (the list lost it while it was shown).
constexpr int32_t kValueMissingError = 103;
/// Field option: the list offers a value of the user's own.
constexpr uint32_t kOtherValueFieldFlag = 1;

} // namespace

Quarn::DBValueListIter* ActiveObject::GetValueListIter() {
    if (mValueListIter) return mValueListIter.get();
    const Quarn::FieldLayoutObject* field = GetFieldLayoutObj();
    if (!field) return nullptr;
    Quarn::DBValueList list(GetWindow().GetFileUser().GetValueListCatalog(), field->GetValueListKey());
    if (!list.Exists()) return nullptr;
    mValueListIter = new Quarn::DBValueListIter(list);
    return mValueListIter.get();
}

void ActiveObject::ResetValueListIter() {
    mValueListIter = nullptr;
}

int32_t ActiveObject::GetValueListEntryCount() {
    const Quarn::DBValueListIter* iter = GetValueListIter();
    return iter ? static_cast<int32_t>(iter->GetCount()) : 0;
}

bool ActiveObject::CanEditValueList() {
    // Lists are edited as custom values; a read-only entry edits nothing.
    const Quarn::FieldLayoutObject* field = GetFieldLayoutObj();
    if (!field || IsReadOnly()) return false;
    Quarn::DBValueList list(GetWindow().GetFileUser().GetValueListCatalog(), field->GetValueListKey());
    return list.Exists() && list.GetValueListType() == Quarn::DBValueList::kCustomValues;
}

Quarn::CoordRect ActiveObject::GetDropDownAnchorRect() const {
    const ActiveObjectView* view = GetActiveObjectView();
    const IView* shown = view ? static_cast<const IView*>(view->GetActiveView()) : nullptr;
    if (!shown) return GetLayoutObjBounds();
    const Quarn::CoordRect bounds = shown->GetBounds();
    const Quarn::CoordPoint topLeft = shown->ConvertPointToView({bounds.x, bounds.y}, nullptr);
    const Quarn::CoordPoint bottomRight =
        shown->ConvertPointToView({bounds.x + bounds.width, bounds.y + bounds.height}, nullptr);
    return {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
}

bool ActiveObject::MapAnchorToScreen(const Quarn::CoordRect& anchor, RECT& screenAnchor, RECT& monitor) const {
    const OVDocWindow* window = GetDocWindow();
    const HWND frame = window ? window->GetPlatformWindow() : nullptr;
    if (!frame) return false;
    // The views are drawn in the window's view host.
    HWND host = Win::FindLargestDrawnWindow(frame);
    if (!host) host = frame;
    POINT topLeft{LONG(std::lround(double(anchor.x))), LONG(std::lround(double(anchor.y)))};
    POINT bottomRight{LONG(std::lround(double(anchor.x + anchor.width))),
                      LONG(std::lround(double(anchor.y + anchor.height)))};
    ::ClientToScreen(host, &topLeft);
    ::ClientToScreen(host, &bottomRight);
    screenAnchor = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    monitor = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    return true;
}

bool ActiveObject::OpenValueListWindow() {
    if (mPopupWindow) {
        mPopupWindow->Hide(false);
        mPopupWindow.reset();
    }
    const Quarn::DBValueListIter* iter = GetValueListIter();
    const Quarn::FieldLayoutObject* field = GetFieldLayoutObj();
    // Nothing to list and nothing to offer instead: no list.
    if ((!iter || iter->GetCount() == 0) && field && !field->HasFieldFlag(kOtherValueFieldFlag) && !CanEditValueList())
        return false;
    auto window = std::make_unique<OVValueListPopupWindowWin>(iter, *this);
    window->Show(GetDropDownAnchorRect(), true);
    if (!window->IsVisible()) return false;
    window->Refresh();
    mPopupWindow = std::move(window);
    SetFlag(kPopupOpenFlag, true);
    return true;
}

bool ActiveObject::CommitDropDownSelection() {
    auto* window = dynamic_cast<OVValueListPopupWindow_Base*>(mPopupWindow.get());
    if (!window) return true;
    bool close = true;
    const OVValueDataListData& model = window->GetModel();
    CWinListCtrl* list = window->GetListControl();
    const int32_t first = list ? list->GetNextSelection(-1) : -1;
    if (first >= 0 && first == model.GetEditListRow()) {
        // Editing the list itself is not offered yet: the list stays as it is.
        ReportError(Quarn::DBError(Quarn::DBError::kInvalidRequest));
    } else if (first >= 0 && first == model.GetShowAllRow()) {
        SetFlag(kValueListIterFlag, false);
        close = false;
    } else if (first >= 0 && first == model.GetOtherValueRow()) {
        (void)RunSpecifyTextDialog(*this);
    } else if (first >= 0) {
        // Every chosen value is read before anything is written: a value that
        // cannot be read writes none of them.
        Quarn::unistring joined;
        Quarn::DBError error;
        for (int32_t row = first; row >= 0 && !error.IsError(); row = list->GetNextSelection(row)) {
            if (model.IsSpecialRow(row)) continue;
            const Quarn::DBValueListIter* iter = GetValueListIter();
            if (!iter || row >= model.GetEntryCount() || size_t(row) >= iter->GetCount()) {
                error = Quarn::DBError(kValueMissingError);
                break;
            }
            joined += iter->GetValue(size_t(row));
            joined += u'\r';
        }
        if (!error.IsError() && !joined.empty()) {
            error = BeginModify();
            if (!error.IsError()) {
                window->Hide(false);
                // The chosen values replace the field's whole text.
                (void)DoSetSelection(0, static_cast<int32_t>(GetTextObj().size()));
                joined.pop_back();
                error = InsertData(joined);
                const Quarn::DBError ended = EndModify();
                if (!error.IsError()) error = ended;
            }
        }
        mAutoCompletePending = false;
        if (error.IsError()) ReportError(error);
    }
    RefreshObjectData();
    return close;
}
