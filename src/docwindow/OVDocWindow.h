#pragma once

#include "docwindow/DSDocWindow.h"
#include "win/WinUser.h"

#include <memory>

class OVDocFrameWnd;
class SelectionViewManager;

/// The document window: the engine's window model realised as an MDI child
/// window of the main frame. What it shows inside comes with the view host.
class OVDocWindow : public DSDocWindow {
public:
    OVDocWindow(Quarn::OVFileUser& fileUser, const Quarn::KTAbstractKey& layoutKey,
                const Quarn::unistring* name, const Quarn::CoordRect* rect, uint32_t windowId);
    /// A new window on the source's file that starts from the source's state.
    OVDocWindow(const OVDocWindow& source, const Quarn::KTAbstractKey& layoutKey,
                const Quarn::unistring* name, const Quarn::CoordRect* rect, uint32_t windowId);
    ~OVDocWindow() override;

    /// Sets the window up and makes its platform window (unless hidden).
    Quarn::DBError Init() override;
    void ShowWindow() override;
    void HideWindow() override;

    HWND GetPlatformWindow() const;
    /// The window's layout-mode selection manager; none while the window has none.
    SelectionViewManager* GetSelectionViewManager() const { return mSelectionViewManager.get(); }
    /// The platform window is going away: forget it.
    void DetachPlatformWindow() { mFrame = nullptr; }

    /// Records where the platform window stands (its rectangle, and whether it
    /// is maximised) in the window model, for the file's saved state.
    void SaveWindowPlacement();
    /// Whether the platform window moved, was resized, maximised or restored
    /// since its placement was last recorded.
    bool HasUnsavedPlacement() const;
    bool IsSavedMaximized() const { return mSavedMaximized; }

    /// Invalidates the whole window content (views, status area, gutter, rulers).
    static void InvalidateWindowContent(Quarn::OVWindowModel* window);
    /// Re-applies changed system settings to the window.
    static void RefreshAfterSettingChange(Quarn::OVWindowModel* window);
    /// Whether the window's platform window is visible.
    static bool IsVisible(Quarn::OVWindowModel* window);

private:
    void CreatePlatformWindow();

    OVDocFrameWnd* mFrame{nullptr};
    bool mSavedMaximized{false};
    std::unique_ptr<SelectionViewManager> mSelectionViewManager;
};
