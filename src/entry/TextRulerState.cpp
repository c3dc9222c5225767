/*
 * Decides whether the text ruler is live for the text being edited, and has the rulers redrawn at
 * once or at idle. UpdateTextRulerState stores the decision in the window and may leave a pending
 * flag, which RefreshTextRulerAtIdle clears.
 */
#include "entry/TextRulerState.h"

#include "layout/window/DSDocWindow.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/DataEntryView.h"
#include "ovengine/OVLayout.h"

namespace {

using Quarn::ActiveObjectBase;
using Quarn::DataEntryView;

// The layout's access with which it may be changed, and with which it is only shown.
constexpr int32_t kLayoutChangeableAccess = 3;
constexpr int32_t kLayoutShownOnlyAccess = 1;

bool LayoutShowsTextRuler(const DSDocWindow& window) {
    const int32_t mode = window.GetUserMode();
    const Quarn::OVLayout* layout = window.GetLayout();
    return (mode == DataEntryView::kBrowseMode || mode == DataEntryView::kFindMode) && layout &&
           layout->HasLayoutFlag(Quarn::OVLayout::kTextRulerFlag);
}

} // namespace

bool CanEditTextRuler(const DSDocWindow& window) {
    const ActiveObjectBase* active = window.GetActiveObject();
    switch (window.GetUserMode()) {
    case DataEntryView::kLayoutMode:
        // In layout mode the layout's access alone decides; no active object is needed.
        return window.GetLayout() && window.GetLayout()->GetLayoutAccess() == kLayoutChangeableAccess;
    case DataEntryView::kBrowseMode:
        return active && active->GetKind() == ActiveObjectBase::kTextKind &&
               !active->HasFlag(ActiveObjectBase::kEditRefusedFlag | ActiveObjectBase::kNoTextStyleMenusFlag);
    default:
        return false;
    }
}

bool UpdateTextRulerState(DSDocWindow& window, bool now) {
    // Asked for on every call, even when the layout shows no text ruler.
    window.SetPendingUpdates(DSDocWindow::kPendingFormattingBar);
    const bool shows = LayoutShowsTextRuler(window);
    const ActiveObjectBase* active = window.GetActiveObject();
    const bool editedText = active && active->IsActive() && active->GetKind() == ActiveObjectBase::kTextKind &&
                            (active->GetOwner() == ActiveObjectBase::kDataEntryOwner ||
                             active->GetOwner() == ActiveObjectBase::kLayoutOwner);
    // Comes out true in browse mode alone: the first test leaves out layout mode, and
    // CanEditTextRuler refuses find mode.
    const bool live = shows && editedText && CanEditTextRuler(window);
    // Stored before the redraw below, so that the rulers are updated with the new state in place.
    window.SetTextRulerLive(live);
    // The paragraph settings shown are read afresh.
    if (live) window.MarkSelectionPropsStale();
    if (shows) {
        if (now)
            window.UpdateRulers();
        else
            window.SetPendingUpdates(DSDocWindow::kPendingTextRuler);
    }
    return live;
}

void RefreshTextRulerAtIdle(DSDocWindow& window) {
    const Quarn::OVLayout* layout = window.GetLayout();
    // The layout needs no null test here, because LayoutShowsTextRuler is true only when there is
    // one.
    if (LayoutShowsTextRuler(window) && layout->GetLayoutAccess() != kLayoutShownOnlyAccess) window.UpdateRulers();
    // Cleared even when nothing was redrawn, so the request does not come back at every idle pass.
    window.ClearPendingUpdates(DSDocWindow::kPendingTextRuler);
}
