/*
 * Connects the document window code to the command subsystem through adapter classes that hand
 * most calls on to menu, toolbar and status bar objects. InstallWindowCommands registers one
 * shared menu adapter and a maker for each of the others, so those are built only when their maker
 * is called. A StatusArea serves one window with a status model and its controller, and a BarViews
 * pairs that window's status and formatting bars. FrameBars owns the navigation dialogs, passes
 * them to the toolbars it creates, and attaches them again when PrepareNavigationBar finds a
 * window missing or is told to rebuild.
 */
#include "commands/WindowCommandsHost.h"

#include "commands/CustomMenuManager.h"
#include "commands/status/DocWindowStatus.h"
#include "commands/status/NavigationBars.h"
#include "commands/status/QuickFindBar.h"
#include "commands/status/StatusToolbars.h"
#include "commands/status/StatusViewControllers.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/StatusBars.h"
#include "docwindow/WindowMenuSets.h"
#include "docwindow/WindowStatus.h"
#include "ovengine/DataEntryView.h"
#include "xtp/XTPCommandBars.h"

namespace {

// Holds no state of its own: each call goes to the CustomMenuManager singleton with the window as
// an argument, which is why one instance can serve all windows.
class CustomMenuSets final : public WindowMenuSets {
public:
    uint32_t MapToBaseCommand(Quarn::OVWindowModel* window, uint32_t command) const override {
        return CustomMenuManager::Instance().MapToBaseCommand(window, command);
    }
    bool ExecuteOverride(Quarn::OVWindowModel* window, uint32_t command) override {
        return CustomMenuManager::Instance().ExecuteOverride(window, command);
    }
    void OnWindowClosed(Quarn::OVWindowModel& window) override {
        CustomMenuManager::Instance().OnWindowClosed(window);
    }
};

// The controller is made after the model it reads and goes before it.
class StatusArea final : public WindowStatus {
public:
    // The build order comes from the member declarations below, not from this list. The controller
    // receives a reference to mModel, so declaring it first would hand it a model that is not yet
    // constructed.
    explicit StatusArea(OVDocWindow& window) : mModel(window), mController(window, mModel) {}

    DocWindowStatusModel* GetModel() const override { return &mModel; }
    DocWindowStatusController* GetController() const override { return &mController; }
    void RefreshAll() override { mModel.RefreshAll(); }
    void NotifyTogglesChanged() override { mModel.NotifyTogglesChanged(); }
    void NotifyRecordChanged() override { mModel.NotifyRecordChanged(); }
    void NotifyFormattingChanged() override { mModel.NotifyFormattingChanged(); }
    void NotifyFormattingChanged2() override { mModel.NotifyFormattingChanged2(); }
    void NotifyScriptStateChanged() override { mModel.NotifyScriptStateChanged(); }
    bool GetState() const override { return mModel.GetState(); }
    void NotifyValue(int32_t value) override { mModel.NotifyValue(value); }
    bool IsQuickFindAvailable() const override { return mModel.IsQuickFindAvailable(); }
    // Command availability, invalidation and the keyboard question belong to the controller; the
    // other calls of this interface are answered by the model.
    void InvalidateAllCommands() override { mController.InvalidateAllCommands(); }
    bool IsCommandAvailable(uint32_t command) const override {
        return mController.IsCommandAvailable(command);
    }
    bool IsKeyboardEnabled() const override { return mController.IsKeyboardEnabled(); }

private:
    // Both members are mutable because the const getters hand out non-const pointers to them.
    // Those pointers are borrowed and end with this object.
    mutable DocWindowStatusModel mModel;
    mutable DocWindowStatusController mController;
};

// The kit's flag on the saved-finds control of the find navigation bar.
constexpr uint32_t kSavedFindsControlFlags = 1;

class FrameBars final : public FrameStatusBars {
public:
    // The dialog getters lend pointers that FrameBars keeps owning, so callers must not delete
    // them or hold them longer than this object lives.
    CBrowseNavDialog* GetBrowseNavDialog() const override { return mBrowseNavDialog.get(); }
    CBrowseQuickFindDialog* GetBrowseQuickFindDialog() const override { return mBrowseQuickFindDialog.get(); }
    CFindNavDialog* GetFindNavDialog() const override { return mFindNavDialog.get(); }
    CPreviewNavDialog* GetPreviewNavDialog() const override { return mPreviewNavDialog.get(); }

    void SetToolBarClass(CXTPCommandBars& bars) override {
        bars.SetToolBarClass(RUNTIME_CLASS(CStatusToolBar));
    }

    // The status bars take no dialogs, hence the null pointers and zero templates. Browse
    // navigation takes two dialogs, find and preview navigation one each. The last argument is
    // false for both preview bars and true for the browse and find bars.
    Toolbars CreateToolbars(CXTPCommandBars& bars, OVDocWindow* window) override {
        Toolbars made;
        made.browseStatus =
            CreateStatusToolBar(bars, OVDocFrameWnd::kBrowseStatusBar, nullptr, 0, nullptr, 0, window, true);
        made.findStatus =
            CreateStatusToolBar(bars, OVDocFrameWnd::kFindStatusBar, nullptr, 0, nullptr, 0, window, true);
        made.previewStatus = CreateStatusToolBar(bars, OVDocFrameWnd::kPreviewStatusBar, nullptr, 0, nullptr,
                                                 0, window, false);
        made.browseNavigation = CreateStatusToolBar(
            bars, OVDocFrameWnd::kBrowseNavigationBar, mBrowseNavDialog.get(), CBrowseNavDialog::kTemplate,
            mBrowseQuickFindDialog.get(), CBrowseQuickFindDialog::kTemplate, window, true);
        made.findNavigation =
            CreateStatusToolBar(bars, OVDocFrameWnd::kFindNavigationBar, mFindNavDialog.get(),
                                CFindNavDialog::kTemplate, nullptr, 0, window, true);
        // The flag goes on before CreateOriginalControls records the bar's control set, so the
        // recorded set is taken from the flagged control. Both the bar and the control may be
        // absent, and then the step is skipped.
        if (made.findNavigation) {
            if (CXTPControl* savedFinds =
                    made.findNavigation->GetControls()->FindControl(CControlPopupSavedFinds::kControlId))
                savedFinds->SetFlags(kSavedFindsControlFlags);
            made.findNavigation->GetControls()->CreateOriginalControls();
        }
        made.previewNavigation =
            CreateStatusToolBar(bars, OVDocFrameWnd::kPreviewNavigationBar, mPreviewNavDialog.get(),
                                CPreviewNavDialog::kTemplate, nullptr, 0, window, false);
        return made;
    }

    // Picks the dialogs by mode: browse has two, find has one, and any other mode falls back to
    // the preview dialog chosen at the start.
    void PrepareNavigationBar(CXTPToolBar& bar, int32_t mode, OVDocWindow* window, bool rebuild) override {
        CStatusNavDialog* first = mPreviewNavDialog.get();
        CStatusNavDialog* second = nullptr;
        if (mode == Quarn::DataEntryView::kBrowseMode) {
            first = mBrowseNavDialog.get();
            second = mBrowseQuickFindDialog.get();
        } else if (mode == Quarn::DataEntryView::kFindMode) {
            first = mFindNavDialog.get();
        }
        // A missing second dialog counts as ready. In browse mode, if the first dialog has its
        // window but the quick find one does not, the early return is missed and both are attached
        // again.
        const bool haveWindows = first->HasWindow() && (!second || second->HasWindow());
        if (haveWindows && !rebuild) return;
        AttachToolbarCustomControls(bar, first, first->GetTemplateId(), second,
                                    second ? second->GetTemplateId() : 0, window);
        // The attached dialogs can change the room the bar needs, so its layout is run here at
        // once instead of waiting for a later pass.
        bar.DelayLayout();
        bar.OnRecalcLayout();
    }

    void BeginCustomization(CXTPCommandBars& bars) override { BeginStatusToolbarCustomization(bars); }
    void EndCustomization(CXTPCommandBars& bars) override { EndStatusToolbarCustomization(bars); }
    // Makes a new control on each call and keeps no pointer to it, so ownership passes to the
    // caller. Null means the id is not one of the custom controls.
    CXTPControl* MakeCustomControl(int id) override {
        if (id == CControlPopupSavedFinds::kControlId) return new CControlPopupSavedFinds;
        if (id == CControlPopupFind::kControlId) return new CControlPopupFind;
        if (id == CControlPopupCloud::kControlId) return new CControlPopupCloud;
        return nullptr;
    }

    bool RunCommand(OVDocWindow& window, UINT id) override { return RunStatusCommand(window, id); }
    void UpdateCommand(OVDocWindow& window, CCmdUI* commandUI) override {
        UpdateStatusCommand(window, commandUI);
    }

private:
    // The dialog objects exist as soon as FrameBars does, while their windows come later; that gap
    // is what HasWindow tests in PrepareNavigationBar.
    std::unique_ptr<CBrowseNavDialog> mBrowseNavDialog{std::make_unique<CBrowseNavDialog>()};
    std::unique_ptr<CBrowseQuickFindDialog> mBrowseQuickFindDialog{
        std::make_unique<CBrowseQuickFindDialog>()};
    std::unique_ptr<CFindNavDialog> mFindNavDialog{std::make_unique<CFindNavDialog>()};
    std::unique_ptr<CPreviewNavDialog> mPreviewNavDialog{std::make_unique<CPreviewNavDialog>()};
};

// The status area is made before the formatting bar, and goes before it.
class BarViews final : public WindowBarViews {
public:
    BarViews(OVDocWindow& window, HWND frameWindow, DocWinControllerWin32& controller)
        : mStatus(std::make_unique<StatusViewControllerWin32>(window, frameWindow, controller)),
          mFormatting(std::make_unique<FormattingViewControllerWin32>(window, frameWindow)) {}
    // Members would otherwise be destroyed in reverse order of declaration, the formatting bar
    // first. The explicit resets turn that round.
    ~BarViews() override {
        mStatus.reset();
        mFormatting.reset();
    }
    BarViews(const BarViews&) = delete;
    BarViews& operator=(const BarViews&) = delete;

    StatusViewControllerWin32* GetStatusViewController() const override { return mStatus.get(); }
    FormattingViewControllerWin32* GetFormattingViewController() const override { return mFormatting.get(); }
    // The references rest on both pointers being set in the constructor and released only in the
    // destructor.
    PlatformBasedViewControllerWin32& GetStatusView() const override { return *mStatus; }
    PlatformBasedViewControllerWin32& GetFormattingView() const override { return *mFormatting; }
    void RefreshLayout() override {
        mStatus->RefreshLayout();
        mFormatting->RefreshLayout();
    }
    // Both bars get the mode together; FocusNavigationNumber later reads it back from the status
    // bar alone.
    void SetUserMode(int32_t mode) override {
        mStatus->SetUserMode(mode);
        mFormatting->SetUserMode(mode);
    }
    HWND GetQuickFindField() const override { return mStatus->GetQuickFindField(); }
    // Looks up the navigation bar of the current user mode; when that mode has none, the call does
    // nothing.
    void FocusNavigationNumber() override {
        if (CNavDialogBase* bar = mStatus->GetNavigationBar(mStatus->GetUserMode())) bar->FocusNumberEdit();
    }
    void RunStatusCommandA() override { mStatus->RunStatusCommandA(); }
    void RunStatusCommandB() override { mStatus->RunStatusCommandB(); }

private:
    std::unique_ptr<StatusViewControllerWin32> mStatus;
    std::unique_ptr<FormattingViewControllerWin32> mFormatting;
};

} // namespace

// The menu adapter is static because only its address is registered, so it must outlive this call.
// The makers capture nothing and can be called at any later time.
void InstallWindowCommands() {
    static CustomMenuSets menuSets;
    SetWindowMenuSets(&menuSets);
    SetWindowStatusMaker([](OVDocWindow& window) -> std::unique_ptr<WindowStatus> {
        return std::make_unique<StatusArea>(window);
    });
    StatusBarMakers makers;
    makers.frameBars = []() -> std::unique_ptr<FrameStatusBars> { return std::make_unique<FrameBars>(); };
    makers.barViews = [](OVDocWindow& window, HWND frameWindow,
                         DocWinControllerWin32& controller) -> std::unique_ptr<WindowBarViews> {
        return std::make_unique<BarViews>(window, frameWindow, controller);
    };
    SetStatusBarMakers(makers);
}
