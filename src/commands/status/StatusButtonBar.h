#pragma once

// The command buttons of a status toolbar: the toolbar's own template makes a
// row of buttons, each with its picture and caption, placed beside the
// navigation bar and enabled and run through the window's status controller.

#include "commands/status/ButtonThemes.h"
#include "commands/status/StatusToolbars.h"
#include "win/WinGdi.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CXTPToolBar;
class XMenu;

class CStatusButtonBar : public CStatusNavDialog {
public:
    /// The drop-downs that open a list on a click rather than run a command.
    static constexpr int kLayoutsControl = 1115;
    static constexpr int kSavedFindsControl = CControlPopupSavedFinds::kControlId;
    /// The sharing drop-down.
    static constexpr int kShareControl = CControlPopupCloud::kControlId;
    /// The Find control is split: its button runs Find, the arrow beside it
    /// (an item of its own, outside the commands' numbers) drops the finds.
    static constexpr int kFindControl = CControlPopupFind::kControlId;
    static constexpr int kFindArrow = 0x7000 + kFindControl;
    static constexpr int kArrowWidth = 14;
    /// A button's picture and the room around it.
    static constexpr int kImageSide = 16;
    static constexpr int kButtonHeight = 24;

    /// The bar of toolbar `toolbarId` (its template).
    explicit CStatusButtonBar(UINT toolbarId) : CStatusNavDialog(toolbarId) {}
    ~CStatusButtonBar() override;
    CStatusButtonBar(const CStatusButtonBar&) = delete;
    CStatusButtonBar& operator=(const CStatusButtonBar&) = delete;

    /// Makes the window in the frame and gives each button its theme and its
    /// picture (the resource module's image "StatusButton_<control>", from the
    /// cache); false without the template.
    bool CreateButtons(CWnd& frame, OVDocWindow& window);
    /// The width a button takes for its caption, picture and margins.
    static int ButtonWidth(const std::u16string& caption);
    /// Places the buttons of the toolbar's controls, in the toolbar's order, left
    /// to right in a bar this high; those past `maxWidth` hide, as do controls
    /// the template has no button for. The width taken.
    int LayoutButtons(CXTPToolBar& bar, int height, int maxWidth);
    /// Whether a click on the control would do something now in the window.
    static bool IsControlEnabled(OVDocWindow& window, int control);
    /// Enables each button as its command is, in the window's mode.
    void UpdateButtons();
    /// A click: the command of the control, or the list of a drop-down.
    void OnButton(int control);
    /// The Find arrow's menu, made afresh at each opening so it lists the finds
    /// as they are now: Find, Modify Last Find, then the saved and recent finds.
    static std::unique_ptr<XMenu> BuildFindsMenu(OVDocWindow& window);
    /// The ids of the buttons shown now, left to right.
    std::vector<int> GetShownButtons() const;

    /// Enter and Escape leave the bar as it is (a bar is never ended).
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    /// Opens the drop-down of the toolbar's control through the control.
    void OpenPopup(int control);
    /// While the user customises the toolbars the drop-downs open nothing.
    bool IsCustomizing() const;

    std::map<int, std::unique_ptr<CStatusBarButton>> mButtons;
    // The toolbar whose controls the buttons show, from the last layout.
    UINT mToolbarId{0};
    // The captions and tips the template gave the buttons, shown where the
    // menus in force give a control none.
    std::map<int, std::u16string> mTemplateCaptions;
    std::map<int, std::u16string> mTemplateTips;
};
