#pragma once

// The status area's share of a document frame's command bars: the toolbar
// class, the navigation dialogs shown inside the navigation bars, the drop-down
// controls, and the making of one status toolbar.

#include "docwindow/StatusBars.h"
#include "win/AfxDialog.h"
#include "xtp/XTPCommandBars.h"

class CCmdUI;
class CXTPCommandBars;
class OVDocWindow;

/// The toolbar class of a document frame's command bars.
class CStatusToolBar : public CXTPToolBar {
    DECLARE_DYNCREATE(CStatusToolBar)
public:
    CStatusToolBar() = default;
};

/// A dialog shown inside a navigation bar: made from its template without a
/// window; the window comes when the bar's custom control is attached.
class CStatusNavDialog : public CDialog {
public:
    explicit CStatusNavDialog(UINT templateId) : CDialog(templateId) {}
    bool HasWindow() const { return m_hWnd != nullptr; }
    /// Makes the dialog's window as a child of the frame; false without its template.
    bool CreateInFrame(CWnd& frame);
    OVDocWindow* GetDocWindow() const { return mWindow; }
    void SetDocWindow(OVDocWindow* window) { mWindow = window; }

private:
    OVDocWindow* mWindow{nullptr};
};

/// The drop-downs of the navigation bars: saved finds (control 1117), finds
/// (1140) and sharing (1149). Each opening builds its menu afresh from the
/// window's status controller, so it lists what is there now; a bar of no
/// document window, a window without status controller, or a bar being
/// customised opens nothing. The toolkit shows no menu of its own for them.
class CControlPopupSavedFinds : public CXTPControlPopup {
public:
    static constexpr int kControlId = 1117;
    CControlPopupSavedFinds() : CXTPControlPopup(kControlId, {}) {}
    BOOL OnSetPopup(CXTPToolBar* bar, BOOL open) override;

protected:
    std::unique_ptr<CXTPControl> MakeCopy() const override {
        return std::make_unique<CControlPopupSavedFinds>();
    }
};
class CControlPopupFind : public CXTPControlPopup {
public:
    static constexpr int kControlId = 1140;
    CControlPopupFind() : CXTPControlPopup(kControlId, {}) {}
    BOOL OnSetPopup(CXTPToolBar* bar, BOOL open) override;

protected:
    std::unique_ptr<CXTPControl> MakeCopy() const override { return std::make_unique<CControlPopupFind>(); }
};
class CControlPopupCloud : public CXTPControlPopup {
public:
    static constexpr int kControlId = 1149;
    CControlPopupCloud() : CXTPControlPopup(kControlId, {}) {}
    BOOL OnSetPopup(CXTPToolBar* bar, BOOL open) override;

protected:
    std::unique_ptr<CXTPControl> MakeCopy() const override { return std::make_unique<CControlPopupCloud>(); }
};

/// Resource texts of the status toolbars (group 329): the title of a bar with a
/// dialog and of one without; the categories of the customisation sheet are
/// the frame's (docwindow/StatusBars.h).
constexpr uint32_t kNavigationBarTitleText = 697;
constexpr uint32_t kStatusBarTitleText = 698;

/// Makes toolbar `id` from its resource, titled by 329/697 with a first dialog
/// and 329/698 without; docked at the top, dockable only at the top and bottom,
/// not closable, without context menu, customise entry or gripper. The first
/// dialog becomes a custom control (its template number as id) inserted first,
/// the second one a custom control appended last. None when the resource is missing.
CXTPToolBar* CreateStatusToolBar(CXTPCommandBars& bars, UINT id, CStatusNavDialog* first, UINT firstTemplate,
                                 CStatusNavDialog* second, UINT secondTemplate, OVDocWindow* window,
                                 bool visible);
/// Gives the dialogs their windows (in the bars' frame) when they have none and
/// attaches them to the bar's custom controls of their templates.
void AttachToolbarCustomControls(CXTPToolBar& bar, CStatusNavDialog* dialog, UINT dialogTemplate,
                                 CStatusNavDialog* second, UINT secondTemplate, OVDocWindow* window);

/// The status area's part in a customisation of the bars: at its start the
/// window's status toolbars become customisable, at its end no longer.
void BeginStatusToolbarCustomization(CXTPCommandBars& bars);
void EndStatusToolbarCustomization(CXTPCommandBars& bars);
/// The command a status toolbar control stands for. A drop-down control stays
/// itself, but is enabled by the command of its list (`forUpdate`).
uint32_t StatusControlToCommand(uint32_t control, bool forUpdate);
/// The same, with the controls whose command depends on the window's mode.
uint32_t StatusControlCommand(uint32_t control, bool forUpdate, int32_t mode);
bool RunStatusCommand(OVDocWindow& window, UINT id);
void UpdateStatusCommand(OVDocWindow& window, CCmdUI* commandUI);
