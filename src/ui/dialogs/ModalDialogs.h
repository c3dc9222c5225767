#pragma once

// Dialogs that the user may resize, and the bridge by which native code runs a
// dialog whose user interface is a managed window.

#include "bridgekit/InteropWindow.h"
#include "platkit/CNSFlexConstraintList.h"
#include "ui/dialogs/COVDialog.h"

#include <memory>

struct XDialogLayout;

/// The dialog or panel that holds formula edits: it says when their check may
/// run. Checking is suspended while the dialog is being cancelled and while a
/// companion button is in use.
class ICalcValidator {
public:
    virtual ~ICalcValidator() = default;
    virtual void ResumeValidation() = 0;
    virtual void SuspendValidation() = 0;
    /// Whether the edit of that companion item may check its formula now.
    virtual bool ShouldValidate(int ownerId) const = 0;
    virtual HWND GetFocusWindow() const = 0;
    virtual void ValidationFinished(bool valid) = 0;
};

/// A dialog on a template whose binding resource (beside the template, of the
/// same number) says how its items follow its edges: such a dialog may be
/// resized, never below the size it opened at, and has a size grip (item 99)
/// in its bottom-right corner. A template without bindings makes a dialog of
/// fixed size. Every such dialog reopens where the user left it (a resizable
/// one at the size too), pulled back onto the screen when that place is off
/// it; the place is kept per user in the preference store.
class DialogWin : public COVDialog, public ICalcValidator {
public:
    static constexpr int kSizeGripItem = 99;

    explicit DialogWin(UINT templateId, CWnd* parent = nullptr);
    ~DialogWin() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool HasSizeGrip() const { return mSizeGrip; }
    SIZE GetMinimumSize() const { return mMinimumSize; }
    /// Sizes the window as the user drags its frame: never below the smallest
    /// size, and not at all when the dialog is of fixed size.
    void ResizeTo(int width, int height);
    /// 1 when the dialog has bindings.
    virtual unsigned IsResizable() const;
    /// A fixed-size dialog whose height the program changes itself keeps it
    /// when reopened.
    virtual bool KeepsCurrentHeight() const { return false; }
    /// Notes where the dialog is (and its size) for the next time it opens.
    void WriteDialogPosition();

    void ResumeValidation() override;
    void SuspendValidation() override;
    bool ShouldValidate(int ownerId) const override;
    HWND GetFocusWindow() const override;
    void ValidationFinished(bool) override {}

protected:
    /// The places the template's layout gives a resizable dialog's items,
    /// before the dialog takes them as the base its sizes move them from: a
    /// dialog whose panels take turns in one place puts them there.
    virtual void ArrangeLayout(XDialogLayout&) const {}

private:
    void ReadBindings();
    /// Puts the dialog where it was last left, when it was.
    void RestorePosition();

    std::unique_ptr<CNSFlexConstraintList> mConstraints;
    bool mSizeGrip{false};
    // The items stand at their base places: from now on a size moves them.
    bool mItemsPlaced{false};
    int mSuspended{0};
    SIZE mMinimumSize{0, 0};
};

/// A resizable dialog run modally, the native window of a bridged dialog;
/// DoModal answers the button that ended it (1 OK, 2 Cancel) and -1 when no
/// window could be made.
class ModalDialogWin : public DialogWin {
public:
    using DialogWin::DialogWin;
};

/// The user interface of a bridged dialog: run modally, it answers the button
/// that ended it. Callers see only this, so that the same caller runs
/// whichever window stands behind it; only 1 is OK, anything else (-1, no
/// window, included) a cancel.
class ModalDialogUI {
public:
    virtual ~ModalDialogUI() = default;
    virtual int DoModal() = 0;
};

/// A native dialog window as a ModalDialogUI; the wrapper owns the window.
/// While the window runs the program counts one dialog more than the window
/// counts itself.
class ModalDialogUIWrapperWin : public virtual ModalDialogUI {
public:
    explicit ModalDialogUIWrapperWin(std::unique_ptr<ModalDialogWin> window) : mWindow(std::move(window)) {}
    /// -1 without a window (counting nothing); otherwise the window's result.
    int DoModal() override;

protected:
    ModalDialogWin* GetWindow() const { return mWindow.get(); }

private:
    std::unique_ptr<ModalDialogWin> mWindow;
};

/// A managed window as a ModalDialogUI: the road every bridged dialog takes.
/// A dialog's wrapper derives from this and from its own UI interface, makes
/// its window over the model it is given and hands it here. While it runs,
/// the program counts one more managed dialog up, which the modal-state test
/// reads; the wrapper owns the window and deletes it with itself.
class ModalDialogUIInteropWrapperWin : public virtual ModalDialogUI {
public:
    explicit ModalDialogUIInteropWrapperWin(InteropWindow* window) : mWindow(window) {}
    /// -1 without a window; otherwise the window's result (1 OK).
    int DoModal() override;

protected:
    InteropWindow* GetWindow() const { return mWindow.get(); }

private:
    std::unique_ptr<InteropWindow> mWindow;
};
