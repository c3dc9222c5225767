#pragma once

// Dialogs that the user may resize, and the bridge by which native code runs a
// dialog whose user interface is a managed window.

#include "bridgekit/InteropWindow.h"
#include "ui/dialogs/COVDialog.h"

#include <memory>

/// A dialog on a template that the user may resize, never below the size its
/// template gives; it opens centred on its parent (the screen without one).
class DialogWin : public COVDialog {
public:
    explicit DialogWin(UINT templateId, CWnd* parent = nullptr) : COVDialog(templateId, nullptr, parent) {}

    /// COVDialog's preparation, then the resizing frame with its grip, the
    /// smallest size and the place.
    BOOL OnInitDialog() override;
    bool HasSizeGrip() const { return mSizeGrip; }
    SIZE GetMinimumSize() const { return mMinimumSize; }
    /// Sizes the window as the user drags its frame: never below the smallest size.
    void ResizeTo(int width, int height);

private:
    bool mSizeGrip{false};
    SIZE mMinimumSize{0, 0};
};

/// A resizable dialog run modally; DoModal answers the button that ended it
/// (1 OK, 2 Cancel) and -1 when no window could be made.
class ModalDialogWin : public DialogWin {
public:
    using DialogWin::DialogWin;
};

/// The user interface of a bridged dialog: run modally, it answers the button
/// that ended it.
class ModalDialogUI {
public:
    virtual ~ModalDialogUI() = default;
    virtual int DoModal() = 0;
};

/// A native dialog window as a ModalDialogUI; the wrapper owns the window.
class ModalDialogUIWrapperWin : public ModalDialogUI {
public:
    explicit ModalDialogUIWrapperWin(std::unique_ptr<CDialog> window) : mWindow(std::move(window)) {}
    int DoModal() override { return mWindow ? mWindow->DoModal() : -1; }

private:
    std::unique_ptr<CDialog> mWindow;
};

/// A managed window as a ModalDialogUI. While it runs, the program counts one
/// more managed dialog up, which the modal-state test reads; the wrapper owns
/// the window and deletes it with itself.
class ModalDialogUIInteropWrapperWin : public ModalDialogUI {
public:
    explicit ModalDialogUIInteropWrapperWin(InteropWindow* window) : mWindow(window) {}
    /// -1 without a window; otherwise the window's result (1 OK).
    int DoModal() override;

private:
    std::unique_ptr<InteropWindow> mWindow;
};
