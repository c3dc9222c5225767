#include "ui/dialogs/ModalDialogs.h"

#include "basekit/ResourceModule.h"
#include "platkit/XDialogLayout.h"
#include "platkit/XDialogPositionList.h"
#include "platkit/XText.h"
#include "ui/dialogs/ModalState.h"

namespace {
// A scroll bar drawn as the grip in a window's corner.
constexpr DWORD kSizeGripStyle = 0x0010;
} // namespace

#include <algorithm>

DialogWin::DialogWin(UINT templateId, CWnd* parent) : COVDialog(templateId, nullptr, parent) {}

DialogWin::~DialogWin() = default;

namespace {

using Quarn::DialogBinding::kBottom;
using Quarn::DialogBinding::kLeft;
using Quarn::DialogBinding::kRight;
using Quarn::DialogBinding::kTop;

// The share of the growth by which an item's near edge (left, top) moves: it
// moves only with an item anchored to the far edge alone. An item anchored to
// neither edge of an axis stays, as one anchored to the near edge does, rather
// than having its near edge run past its far one.
double Near(uint16_t anchors, uint16_t nearEdge, uint16_t farEdge) {
    return (anchors & farEdge) && !(anchors & nearEdge) ? 1.0 : 0.0;
}
// The far edge (right, bottom) moves with any item anchored to it.
double Far(uint16_t anchors, uint16_t farEdge) {
    return anchors & farEdge ? 1.0 : 0.0;
}

} // namespace

void DialogWin::ReadBindings() {
    const auto module = Quarn::ResourceModule::GetCurrent();
    const std::string* data =
        module ? module->Find(Quarn::ResourceModule::Kind::kBinding, 0, m_nIDTemplate) : nullptr;
    if (!data) return;
    for (const Quarn::DialogBinding& b : Quarn::DialogBinding::DecodeTable(*data)) {
        if (b.anchors == 0) continue;
        if (!mConstraints) mConstraints = std::make_unique<CNSFlexConstraintList>(*this);
        mConstraints->AddConstraint(b.id, {Near(b.anchors, kLeft, kRight), Far(b.anchors, kRight)},
                                    {Near(b.anchors, kTop, kBottom), Far(b.anchors, kBottom)});
    }
}

BOOL DialogWin::OnInitDialog() {
    ReadBindings();
    const BOOL result = COVDialog::OnInitDialog();
    RECT client{};
    GetClientRect(&client);
    if (mConstraints) {
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_THICKFRAME);
        // Items stand where the template's layout puts them, so that growing
        // the dialog moves them from there.
        Quarn::DialogTemplate t;
        const auto module = Quarn::ResourceModule::GetCurrent();
        const std::string* data = module ? module->Find(Quarn::ResourceModule::Kind::kTemplate, 0, m_nIDTemplate)
                                         : nullptr;
        if (data && Quarn::DialogTemplate::Decode(*data, t)) {
            XDialogLayout layout = LayOutDialog(t, XFontTextMetrics::Shared());
            ArrangeLayout(layout);
            for (const XDialogItemPlace& place : layout.items)
                if (HWND item = ::GetDlgItem(m_hWnd, int(place.id)))
                    ::MoveWindow(item, place.rect.left, place.rect.top, place.rect.width, place.rect.height, FALSE);
            // A template too small for its items grows to hold them: that
            // is the size every later size is measured from.
            if (layout.width > client.right || layout.height > client.bottom) {
                RECT frame;
                GetWindowRect(&frame);
                client.right = std::max<LONG>(client.right, layout.width);
                client.bottom = std::max<LONG>(client.bottom, layout.height);
                ::MoveWindow(m_hWnd, frame.left, frame.top, client.right, client.bottom, FALSE);
                GetClientRect(&client);
            }
        }
        const int grip = ::GetSystemMetrics(SM_CXVSCROLL);
        if (HWND item = AddItem(Quarn::DialogItemKind::kStatic, kSizeGripItem, u"", WS_VISIBLE | kSizeGripStyle)) {
            ::MoveWindow(item, client.right + 1 - grip, client.bottom + 1 - grip, grip, grip, FALSE);
            ::EnableWindow(item, FALSE);
            mSizeGrip = true;
            mConstraints->AddConstraint(kSizeGripItem, {1, 1}, {1, 1});
        }
        mConstraints->SetClientBaseSize(client.right - client.left, client.bottom - client.top);
        mItemsPlaced = true;
    }
    CenterWindow(m_pParentWnd);
    RECT frame;
    GetWindowRect(&frame);
    mMinimumSize = {frame.right - frame.left, frame.bottom - frame.top};
    RestorePosition();
    return result;
}

unsigned DialogWin::IsResizable() const {
    return mConstraints ? 1 : 0;
}

void DialogWin::RestorePosition() {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    if (!GetDialogDefaultPosition(int(m_nIDTemplate), left, top, right, bottom)) return;
    if (IsResizable() == 1) {
        // Never smaller than it opens: the saved size may come from a larger
        // font or an older template.
        right = std::max<int>(right, left + mMinimumSize.cx);
        bottom = std::max<int>(bottom, top + mMinimumSize.cy);
    } else {
        if (KeepsCurrentHeight()) {
            RECT frame;
            GetWindowRect(&frame);
            mMinimumSize.cy = frame.bottom - frame.top;
        }
        right = left + mMinimumSize.cx;
        bottom = top + mMinimumSize.cy;
    }
    if (FitDialogToScreen(left, top, right, bottom)) ::MoveWindow(m_hWnd, left, top, right - left, bottom - top, TRUE);
}

void DialogWin::WriteDialogPosition() {
    if (!m_hWnd || !::IsWindowEnabled(m_hWnd)) return;
    RECT frame;
    GetWindowRect(&frame);
    GetDialogPositions().AddOrUpdateDialog(int(m_nIDTemplate), frame.left, frame.top, frame.right, frame.bottom,
                                           IsResizable() == 1 ? 1 : 0);
}

LRESULT DialogWin::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE: {
        const LRESULT result = COVDialog::WindowProc(message, wParam, lParam);
        if (IsResizable() == 1 && wParam != SIZE_MINIMIZED && mConstraints && mItemsPlaced) {
            RECT client{};
            GetClientRect(&client);
            mConstraints->PositionControls(client.right - client.left, client.bottom - client.top);
        }
        return result;
    }
    case WM_GETMINMAXINFO: {
        const LRESULT result = COVDialog::WindowProc(message, wParam, lParam);
        // A border dragged stops at the size the dialog opened at.
        if (auto* limits = reinterpret_cast<MINMAXINFO*>(lParam); limits && mMinimumSize.cx > 0)
            limits->ptMinTrackSize = {mMinimumSize.cx, mMinimumSize.cy};
        return result;
    }
    case WM_DESTROY:
        WriteDialogPosition();
        break;
    case WM_SYSCOMMAND:
        // Closing from the window's menu is a cancel: no formula is checked on the way out.
        if ((wParam & 0xFFF0) == SC_CLOSE) SuspendValidation();
        break;
    default:
        break;
    }
    return COVDialog::WindowProc(message, wParam, lParam);
}

void DialogWin::OnCancel() {
    SuspendValidation();
    COVDialog::OnCancel();
}

void DialogWin::ResizeTo(int width, int height) {
    if (IsResizable() != 1) return;
    RECT frame;
    GetWindowRect(&frame);
    ::MoveWindow(m_hWnd, frame.left, frame.top, std::max<int>(width, mMinimumSize.cx),
                 std::max<int>(height, mMinimumSize.cy), TRUE);
}

void DialogWin::ResumeValidation() {
    if (mSuspended < 0) ++mSuspended;
}

void DialogWin::SuspendValidation() {
    --mSuspended;
}

bool DialogWin::ShouldValidate(int ownerId) const {
    HWND focus = ::GetFocus();
    if (!focus || mSuspended != 0) return false;
    const auto id = static_cast<int>(::GetWindowLongPtrW(focus, GWLP_ID));
    return id != IDCANCEL && id != ownerId;
}

HWND DialogWin::GetFocusWindow() const {
    return ::GetFocus();
}

int ModalDialogUIWrapperWin::DoModal() {
    if (!mWindow) return -1;
    ++sDialogModalCount;
    const int result = mWindow->DoModal();
    --sDialogModalCount;
    return result;
}

int ModalDialogUIInteropWrapperWin::DoModal() {
    if (!mWindow) return -1;
    ++sManagedDialogModalCount;
    const int result = mWindow->DoModal();
    --sManagedDialogModalCount;
    return result;
}
