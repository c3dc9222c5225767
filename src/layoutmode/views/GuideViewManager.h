#pragma once

#include "layoutmode/views/GuideView.h"
#include "ovengine/GuideList.h"
#include "viewkit/Forward.h"

#include <cstdint>
#include <vector>

class IView;
class OVDocWindow;

/// The guide lines of a layout-mode window: the layout's own (saved with it)
/// and the window's global ones, shown on every layout of the window above
/// the layout's. It keeps one line view per guide in the guide layer, turns
/// their drags and the guide menu's commands into list edits with layout
/// undo, and makes new guides dragged out of the rulers.
class GuideViewManager : public IGuideViewDelegate {
public:
    /// The window's guide flag that shows the guides.
    static constexpr uint32_t kGuidesShownFlag = 1;

    GuideViewManager() = default;
    explicit GuideViewManager(OVDocWindow* window) : mWindow(window) {}
    ~GuideViewManager() override;
    GuideViewManager(const GuideViewManager&) = delete;
    GuideViewManager& operator=(const GuideViewManager&) = delete;

    void SetWindow(OVDocWindow* window) { mWindow = window; }
    OVDocWindow* GetWindow() const { return mWindow; }
    /// The layer the guide lines lie in; a new one after each build of the layout's views.
    void SetHost(IView* host);
    IView* GetHost() const;

    /// The line views made again from the lists, when the guides are shown.
    void RebuildGuideViews();
    void RemoveAllGuideViews();
    /// A drag out of a ruler shows the guides first.
    void ShowGuidesForRulerDrag();
    /// Each step and the release of a drag out of a ruler; `vertical` is the
    /// vertical ruler, which makes vertical guides.
    void DragNewGuide(bool vertical, Quarn::CoordPoint screen);
    void EndNewGuideDrag(bool vertical, Quarn::CoordPoint screen);
    GuideView* GetNewGuideView() const;

    /// Appends the positions of the vertical guides to `xs` and of the
    /// horizontal ones to `ys`: the layout's first, then the window's.
    void CollectGuidePositions(std::vector<double>& xs, std::vector<double>& ys) const;
    /// Whether a ruler offers guides to drag out: in a window with a layout.
    bool CanEditGuides() const;

    const std::vector<ViewID>& GetLayoutGuideViews() const { return mLayoutViews; }
    const std::vector<ViewID>& GetGlobalGuideViews() const { return mGlobalViews; }
    /// The guide last pressed: its list and index (-1 none).
    bool IsCurrentGlobal() const { return mCurrent.global; }
    int32_t GetCurrentIndex() const { return mCurrent.index; }
    /// Runs a command of the guide menu (kGuideGlobalCommand and the others)
    /// on the guide last pressed.
    void DoGuideCommand(uint32_t command);
    /// Whether the menu's item is checked for the guide last pressed.
    bool IsGuideCommandChecked(uint32_t command);

    // The guide lines' delegate.
    bool IgnoresMouse() override;
    bool CanBeginDrag() override;
    void ShowContextMenu(Quarn::CoordPoint screen) override;
    double GetMinimumPosition(GuideView& view) override;
    double GetMaximumPosition(GuideView& view) override;
    void BeginGuideDrag(GuideView& view) override;
    void GuideDragged(Quarn::CoordPoint screen) override;
    void EndGuideDrag(Quarn::CoordPoint screen) override;
    void AutoScroll(GuideView& view, Quarn::CoordPoint screen) override;
    void ToggleGuideGlobal() override;
    void ToggleGuideLock() override;
    void DeleteGuide() override;
    bool IsGuideGlobal() override;
    bool IsGuideLocked() override;
    void WillChangeGuide() override;
    void DropLastUndo() override;
    IView* GetEventTarget() override;

private:
    struct CurrentGuide {
        bool global{false};
        int32_t index{-1};
        ViewID view{0};
        Quarn::LayoutGuide guide;
    };
    Quarn::GuideList* ListOf(bool global) const;
    std::vector<ViewID>& ViewsOf(bool global) { return global ? mGlobalViews : mLayoutViews; }
    /// The current record when it still names a guide of its list as it
    /// was pressed; none otherwise, and the guide commands do nothing.
    Quarn::LayoutGuide* CurrentGuideInList() const;
    void BuildGuideViews(const Quarn::GuideList& list, bool global);
    GuideView* CreateGuideView(bool vertical, double position, double length, bool global, bool locked);
    void AddGuideView(GuideView& view, bool global);
    void RemoveGuideView(GuideView& view, bool global);
    /// The index of the guide the view shows in the list; -1 when none.
    int32_t FindGuideForView(const GuideView& view, const Quarn::GuideList& list) const;
    bool IsOutside(Quarn::CoordPoint screen, bool horizontal) const;
    void ShowPositionTip(Quarn::CoordPoint screen, double position, bool horizontal);
    /// Layout coordinates (those of the parts and objects) and the host's.
    Quarn::CoordPoint LayoutToHost(Quarn::CoordPoint point) const;
    Quarn::CoordPoint HostToLayout(Quarn::CoordPoint point) const;
    double ScaleFactor() const;
    void Recolour(GuideView& view, bool global, bool locked);
    void EndDrag();

    OVDocWindow* mWindow{nullptr};
    ViewID mHost{0};
    bool mBuilt{false};
    std::vector<ViewID> mLayoutViews;
    std::vector<ViewID> mGlobalViews;
    CurrentGuide mCurrent;
    ViewID mNewGuideView{0};
};
