#pragma once

// The layout bar under a document window's status toolbar: the current layout
// with its pop-up, the view-style buttons and, by mode, the mode's own buttons,
// laid out in groups from either edge.

#include "commands/status/BarLayout.h"
#include "ui/dialogs/DialogControls.h"
#include "win/AfxDialog.h"

#include <cstdint>
#include <map>
#include <memory>

class CStatusBarButton;
class CStatusBarLabel;
class CXTPImageManagerIcon;
class DocWindowStatusController;
class DocWindowStatusModel;

class CStatusLayoutBar : public CDialog, public CBarBase, public IDrawnControl, public IControlBackground {
public:
    static constexpr UINT kTemplate = 11081;
    /// The bar's height in the status area, and the height its controls stand on.
    static constexpr int kHeight = 25;
    static constexpr int kBaseline = 21;

    static constexpr int kLayoutLabel = 100;
    static constexpr int kLayoutPopup = 101;
    static constexpr int kTableLabel = 102;
    static constexpr int kTableName = 103;
    static constexpr int kViewAsLabel = 104;
    static constexpr int kFindOperators = 105;
    static constexpr int kOmitOff = 107;
    static constexpr int kOmitOn = 108;
    static constexpr int kPausedLabel = 109;
    static constexpr int kContinue = 110;
    static constexpr int kExitLayout = 111;
    static constexpr int kPerformFind = 112;
    static constexpr int kDeviceMenu = 114;
    static constexpr int kThemeLabel = 115;
    static constexpr int kFormView = 50197;
    static constexpr int kListView = 50198;
    static constexpr int kTableView = 50199;
    static constexpr int kModifyTable = 50283;
    static constexpr int kEditLayout = 49156;

    CStatusLayoutBar(DocWindowStatusController& controller, DocWindowStatusModel& model);
    ~CStatusLayoutBar() override;
    CStatusLayoutBar(const CStatusLayoutBar&) = delete;
    CStatusLayoutBar& operator=(const CStatusLayoutBar&) = delete;

    /// Makes the bar's window from its template as a child of the frame.
    bool CreateInFrame(CWnd& frame);
    bool HasWindow() const { return m_hWnd != nullptr; }
    int32_t GetMode() const { return mMode; }
    const LayoutBarVisibility& GetVisibility() const { return mVisibility; }

    /// The model's changes, each ignored while the bar has no window.
    void UpdateMode(DocWindowStatusModel& model);
    void UpdateViewStyle(DocWindowStatusModel& model);
    void UpdateOmitToggle(DocWindowStatusModel& model);
    void UpdateScriptPauseControls();
    void UpdateToggleStates(DocWindowStatusModel& model);
    void UpdateLayoutAndTableNames(DocWindowStatusModel& model);
    void UpdateThemeLabel();
    /// Enables the command buttons by the status controller.
    void UpdateCommandControls();

    /// The file's layouts below the layout pop-up; the one chosen is shown.
    void ShowLayoutsMenu();
    void ShowFindOperatorsMenu();
    /// The device guide menu: the sizes checked by the preference.
    void ShowDeviceGuideMenu();
    /// Places the controls of the current mode in groups from both edges.
    void LayoutControls();

    BOOL OnInitDialog() override;
    /// Enter and Escape leave the bar as it is.
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    /// The bar's face: the face image of its mode, stretched over the bar.
    void DrawFace(IGraphics& g, const RECT& bounds) const override;
    /// Its controls stand on the bar's face; their texts are white on
    /// layout mode's dark face, black on the others.
    IImage::Ptr GetControlBackground(HWND child) const override;
    COLORREF GetControlTextColor(HWND child) const override;
    /// The themed button of a control; none for a control drawn plain.
    CStatusBarButton* GetButton(int id) const;
    /// The face image of a mode: 6143 for browse and preview, 6141 find, 6142 layout.
    static UINT FaceImageForMode(int32_t mode);

private:
    void OnControl(int id);
    /// Each button's theme, icons and width, as the bar's table gives them.
    void SetupThemesAndWidths();
    /// The view-style buttons' icons of the mode (layout mode keeps those it has).
    void SetViewStyleIcons();
    void SetViewStyleCaptions();
    void FocusParent();
    int32_t WidthOf(int id) const;

    DocWindowStatusController& mController;
    DocWindowStatusModel& mModel;
    bool mInitialized{false};
    int32_t mMode{0};
    // The face under the control that asked last.
    mutable IImage::Ptr mBrush;
    LayoutBarVisibility mVisibility;
    std::map<int, int32_t> mWidths;
    std::map<int, std::unique_ptr<CStatusBarButton>> mButtons;
    std::map<int, std::unique_ptr<CStatusBarLabel>> mLabels;
    // One reference each, given back when the bar goes.
    CXTPImageManagerIcon* mFaces[3]{};
};
