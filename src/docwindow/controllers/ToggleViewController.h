#pragma once

#include "basekit/unistring.h"
#include "docwindow/controllers/XViewController.h"

class CVToggleArea;
class OVDocWindow;

/// The delegate of a window's toggle area: it hands the area the window's
/// mode and zoom and answers its buttons through the window.
class ToggleViewController : public XViewController {
public:
    /// No mode handed yet.
    static constexpr int32_t kNoMode = 8;

    ToggleViewController(OVDocWindow& window, CVToggleArea* toggleArea);
    ~ToggleViewController() override;
    ToggleViewController(const ToggleViewController&) = delete;
    ToggleViewController& operator=(const ToggleViewController&) = delete;

    CVToggleArea* GetToggleArea() const;
    void HideToggleArea(bool hide);
    void EnableModePopup(bool enable);
    /// Tells the area of a mode it has not been told yet.
    void SetUserMode(int32_t mode);
    int32_t GetLastUserMode() const { return mLastMode; }
    void Refresh();
    void UpdateSecurityIndicator();
    /// The area's width while it shows, else 0.
    Quarn::Coord GetToggleAreaWidth() const;

    double GetScaleFactor() const;
    float GetZoom() const;
    float GetMinZoom() const;
    float GetMaxZoom() const;
    void ZoomIn();
    void ZoomOut();
    void ToggleZoom();
    bool IsZoomLocked() const;
    bool IsStatusLocked() const;
    void ToggleStatusArea();
    void TogglePartLabels();
    /// The name of the window's mode; other modes leave the text as it is.
    void GetModeTitle(Quarn::unistring& title) const;
    /// Pops the mode menu up at the rectangle (the toggle area's coordinates);
    /// the mode chosen goes to the main frame as its command.
    void ShowModeMenu(const Quarn::CoordRect& rect);

private:
    OVDocWindow& mWindow;
    int32_t mLastMode{kNoMode};
};
