#pragma once

#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewBuilder.h"
#include "layout/render/LayoutViewController.h"

#include <memory>

class LayoutObjectViewFactory;
class OVDocWindow;

/// The layout-mode builder: the form build, over which layout mode lays its
/// overlay views (part labels, badges); those come with layout mode's views.
class DesignModeLayoutViewBuilder : public LayoutViewBuilder {
public:
    using LayoutViewBuilder::LayoutViewBuilder;
};

/// The layout view controller of a document window: it makes the layout view
/// in the document view and builds the current layout's views into it; in
/// layout mode it builds with the layout-mode builder and gives the window's
/// selection views to the object views.
class ProLayoutViewController : public LayoutViewController {
public:
    explicit ProLayoutViewController(OVDocWindow& window);
    ~ProLayoutViewController() override;

    /// Makes the layout view as a child of the document view.
    void MakeLayoutView(IView* documentView);
    /// Whether the document view controller's update pass is rebuilding the layout view.
    bool IsInUpdatePass() const;
    void SetInUpdatePass(bool on);

    IView* GetActiveObjectView() const override;
    DSDocWindow* GetWindowModel() const override;
    LayoutObjectViewFactory* GetObjectViewFactory() const override { return mFactory.get(); }
    IPlatformControlViewFactory* GetControlViewFactory() const override;
    SelectionViewManager* GetSelectionViewManager() const override;
    LayoutViewBuilder* GetOrCreateViewBuilder() override;
    /// In browse and find mode a click enters the object pressed.
    void OnMouseDown(const ViewEvent& event) override;

    OVDocWindow& GetWindow() const { return mWindow; }

private:
    OVDocWindow& mWindow;
    std::unique_ptr<LayoutObjectViewFactory> mFactory;
    std::unique_ptr<DesignModeLayoutViewBuilder> mDesignModeBuilder;
};
