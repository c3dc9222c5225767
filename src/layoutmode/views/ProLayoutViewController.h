#pragma once

#include "viewkit/Forward.h"

#include <cstdint>

class OVDocWindow;

/// The controller of a document window's layout view: it makes the view in
/// the document view and builds the current layout's views into it (the
/// preview pages in preview). The builders come with the layout view's own
/// work; until then a build leaves the view as the update pass emptied it.
class ProLayoutViewController {
public:
    explicit ProLayoutViewController(OVDocWindow& window) : mWindow(window) {}
    ~ProLayoutViewController();
    ProLayoutViewController(const ProLayoutViewController&) = delete;
    ProLayoutViewController& operator=(const ProLayoutViewController&) = delete;

    /// Makes the layout view as a child of the document view.
    void MakeLayoutView(IView* documentView);
    /// None until made, or once someone else took it out of the tree.
    IView* GetLayoutView() const;
    /// Whether the document view controller's update pass is rebuilding the
    /// layout view; kept here until the layout view keeps it itself.
    bool IsInUpdatePass() const { return mInUpdatePass; }
    void SetInUpdatePass(bool on) { mInUpdatePass = on; }
    void BuildViews();

    OVDocWindow& GetWindow() const { return mWindow; }

private:
    OVDocWindow& mWindow;
    ViewID mLayoutViewID{0};
    bool mInUpdatePass{false};
};
