#pragma once

#include <functional>

class OVDocWindow;
class ProLayoutViewController;

/// The layout-mode views' manager of a window's selection. The document view
/// controller makes one for its window in layout mode and has it rebuild its
/// views after each update pass; dialogs bring its selection listener up to
/// date before they run.
class SelectionViewManager {
public:
    SelectionViewManager() = default;
    SelectionViewManager(OVDocWindow& window, ProLayoutViewController& layoutViewController)
        : mWindow(&window), mLayoutViewController(&layoutViewController) {}

    void Init() {}
    /// The selection's knobs and guides follow the layout views just built.
    void RebuildViews() {}
    /// The views follow the document view's scrolling.
    void FollowScroll() {}

    OVDocWindow* GetWindow() const { return mWindow; }
    ProLayoutViewController* GetLayoutViewController() const { return mLayoutViewController; }

    void SetSelectionListener(std::function<void()> listener) { mListener = std::move(listener); }
    /// Calls the selection listener's update, when one is set.
    void UpdateSelectionListener() {
        if (mListener) mListener();
    }

private:
    OVDocWindow* mWindow{nullptr};
    ProLayoutViewController* mLayoutViewController{nullptr};
    std::function<void()> mListener;
};
