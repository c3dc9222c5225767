/*
 * Gives dialogs and property pages their common set-up and modal bookkeeping. A modal run raises
 * the shared counters and enters the base's loop; OnInitDialog lets the base initialise first and
 * then calls PrepareDialog, which fills in titles and texts and loads the accelerators. From then
 * on AllowAccelerator decides for each message whether those accelerators may see it. The
 * count-down dialog adds a timer to this sequence, which must be stopped while its window still
 * exists.
 */
#include "ui/dialogs/COVDialog.h"

#include "basekit/Unicode.h"
#include "platkit/XEvt.h"
#include "platkit/XResource.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/ModalState.h"

#include <algorithm>
#include <cctype>

namespace {
constexpr int kTitleGroup = 329;
constexpr int kTitleText = 989;
constexpr UINT kMiddleButtonDown = 0x0207;

struct ClipboardKey {
    bool ctrl;
    int key;
};
// Keys an edit field keeps for itself: Ctrl with Insert, C, V, X, Z; Shift
// (without Ctrl) with Insert and Delete.
constexpr ClipboardKey kEditKeys[] = {{true, 45}, {true, 67},  {true, 86}, {true, 88},
                                      {true, 90}, {false, 45}, {false, 46}};
} // namespace

bool IsFocusInEditControl() {
    HWND focus = ::GetFocus();
    if (!focus) return false;
    // Seven characters: longer class names never match.
    WCHAR name[7]{};
    ::GetClassNameW(focus, name, 7);
    std::u16string text(name);
    // Only ASCII letters are lowered, so "Edit" and "EDIT" both match and other characters stay as
    // they are.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char16_t c) { return c < 128 ? static_cast<char16_t>(std::tolower(c)) : c; });
    return text == u"edit";
}

template <class Base> void COVDlogBridge<Base>::PrepareDialog() {
    std::u16string title = this->GetWindowText();
    bool replaced = false;
    if (title.empty()) {
        title = XGetResString(kTitleGroup, kTitleText);
        this->SetWindowText(title.c_str());
        replaced = true;
    }
    if (mParamsSet) {
        // The substitute title is used as it stands; only a title that came with the dialog has
        // its markers replaced. Without a call to SetParamTexts, markers in title and items are
        // left alone.
        if (!replaced) {
            title = Quarn::Unicode::ParamText(title, mParams[0], mParams[1], mParams[2], mParams[3]);
            this->SetWindowText(title.c_str());
        }
        this->SetParamText(mParams);
    }
    // Item 200's icon is not drawn by this window system.
    mAccelerators = XAccelTable::Load(this->GetTemplateId());
}

template <class Base> bool COVDlogBridge<Base>::AllowAccelerator(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || !IsFocusInEditControl()) return true;
    const bool ctrl = XKeyIsDown(VK_CONTROL);
    const bool shift = XKeyIsDown(VK_SHIFT);
    // Keys without Ctrl or Shift still go to the accelerators, even while the user is typing in a
    // field.
    if (!ctrl && !shift) return true;
    // Only the Ctrl state is compared, as Shift is known to be down when Ctrl is not. Ctrl+C finds
    // {true, 67} and stays with the field; Shift+Delete finds {false, 46}; Ctrl+Delete finds
    // nothing and may be an accelerator.
    for (const ClipboardKey& k : kEditKeys)
        if (k.ctrl == ctrl && static_cast<WPARAM>(k.key) == msg.wParam) return false;
    return true;
}

// The template's larger members are defined in this source file, so a further base class needs its
// own line here or its users will not link.
template class COVDlogBridge<XDialog>;
template class COVDlogBridge<XAlertDialog>;
template class COVDlogBridge<COVPropertyPageBridge>;

BEGIN_MESSAGE_MAP(COVDialog, XDialog)
ON_MESSAGE(WM_HELP, OnHelpMessage)
END_MESSAGE_MAP()

COVDialog::COVDialog(UINT templateId, XModel* model, CWnd* parent, int countsAsBusy, int keptValue,
                     int recordedTemplateId)
    : COVDlogBridge<XDialog>(templateId, model, parent), mCountsAsBusy(countsAsBusy), mKeptValue(keptValue),
      mRecordedTemplateId(recordedTemplateId != 0 ? recordedTemplateId : static_cast<int>(templateId)) {}

void UpdateFrontSelectionListener() {
    if (DialogHost* host = GetDialogHost()) host->UpdateFrontSelectionListener();
}

int COVDialog::DoModal() {
    if (DialogHost* host = GetDialogHost()) host->CloseFrontWindowPopup();
    UpdateFrontSelectionListener();
    if (XEvt::HasCapture()) XEvt::SetCapture(nullptr);
    XEvt::FixCursor();
    // Counters rather than flags, because a dialog may open another. Each increment needs its
    // decrement after the run, so a new early return between them would leave a count too high.
    ++sDialogModalCount;
    SetCursorKind(kArrowCursor);
    if (mCountsAsBusy) ++sModalBusyCount;
    EnterClassicModal();
    const int result = WPFCDialog::DoModal();
    --sDialogModalCount;
    LeaveClassicModal();
    if (mCountsAsBusy) --sModalBusyCount;
    return result;
}

BOOL COVDialog::OnInitDialog() {
    const BOOL result = XDialog::OnInitDialog();
    PrepareDialog();
    return result;
}

BEGIN_MESSAGE_MAP(COVPropertyPage, XPropertyPage)
ON_MESSAGE(WM_HELP, OnHelpMessage)
END_MESSAGE_MAP()

// Fonts are not modelled by the window system; the page keeps the template's.
BOOL COVPropertyPage::OnInitDialog() {
    const BOOL result = XPropertyPage::OnInitDialog();
    PrepareDialog();
    return result;
}

BEGIN_MESSAGE_MAP(COVCountDownDlog, COVDialog)
ON_WM_TIMER()
ON_MESSAGE(WM_LBUTTONDOWN, OnMouseDown)
ON_MESSAGE(WM_RBUTTONDOWN, OnMouseDown)
ON_MESSAGE(kMiddleButtonDown, OnMouseDown)
ON_WM_DESTROY()
END_MESSAGE_MAP()

COVCountDownDlog::COVCountDownDlog(UINT templateId, int interval, int endOnClick, int resultOnExpiry,
                                   XModel* model, CWnd* parent, int countsAsBusy)
    : COVDialog(templateId, model, parent, countsAsBusy), mInterval(interval), mEndOnClick(endOnClick),
      mResultOnExpiry(resultOnExpiry) {}

COVCountDownDlog::~COVCountDownDlog() {
    StopTimer();
}

BOOL COVCountDownDlog::OnInitDialog() {
    // Calls XDialog directly because COVDialog's version already runs PrepareDialog, which would
    // then happen twice.
    const BOOL result = XDialog::OnInitDialog();
    PrepareDialog();
    // If no timer can be had, the flag stays false and the dialog does not expire by itself.
    mTimerRunning = SetTimer(kTimerId, static_cast<UINT>(mInterval)) != 0;
    return result;
}

void COVCountDownDlog::StopTimer() {
    // May be called repeatedly: expiry, destruction of the window and the destructor all come
    // here, and the flag lets only the first call kill the timer.
    if (mTimerRunning && m_hWnd) KillTimer(kTimerId);
    mTimerRunning = false;
}

void COVCountDownDlog::OnTimer(UINT_PTR id) {
    if (id != kTimerId) {
        Default();
        return;
    }
    // A window timer keeps firing until it is killed, so it is stopped before the dialog ends to
    // prevent a second expiry.
    StopTimer();
    EndDialog(mResultOnExpiry);
}

LRESULT COVCountDownDlog::OnMouseDown(WPARAM, LPARAM) {
    if (!mEndOnClick) return Default();
    // A click gives the same result as expiry, so the caller cannot tell them apart. The timer is
    // left for OnDestroy to stop.
    EndDialog(mResultOnExpiry);
    return 0;
}

void COVCountDownDlog::OnDestroy() {
    StopTimer();
    Default();
}
