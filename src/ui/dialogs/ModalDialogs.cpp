#include "ui/dialogs/ModalDialogs.h"

#include "ui/dialogs/ModalState.h"

#include <algorithm>

BOOL DialogWin::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_THICKFRAME);
    mSizeGrip = true;
    RECT frame;
    GetWindowRect(&frame);
    mMinimumSize = {frame.right - frame.left, frame.bottom - frame.top};
    CenterWindow(m_pParentWnd);
    return result;
}

void DialogWin::ResizeTo(int width, int height) {
    RECT frame;
    GetWindowRect(&frame);
    ::MoveWindow(m_hWnd, frame.left, frame.top, std::max<int>(width, mMinimumSize.cx),
                 std::max<int>(height, mMinimumSize.cy), TRUE);
}

int ModalDialogUIInteropWrapperWin::DoModal() {
    if (!mWindow) return -1;
    ++sManagedDialogModalCount;
    const int result = mWindow->DoModal();
    --sManagedDialogModalCount;
    return result;
}
