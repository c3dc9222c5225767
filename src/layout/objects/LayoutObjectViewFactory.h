#pragma once

#include <cstdint>

class DSDocWindow;
class LayoutObjectRenderProxyManager;
class LayoutObjectView;
class LayoutView;
class SelectionViewManager;
namespace Quarn {
class LayoutObject;
}

/// Makes the view of a layout object: the kind of view its type asks for,
/// initialised at the object's bounds with its render proxy.
class LayoutObjectViewFactory {
public:
    virtual ~LayoutObjectViewFactory() = default;

    /// A new view holding its creator's reference; the caller adds it to a parent.
    virtual LayoutObjectView* CreateView(DSDocWindow& window, LayoutView& layoutView,
                                         const Quarn::LayoutObject& object,
                                         SelectionViewManager* selectionViewManager, int16_t repetition,
                                         bool part11Flag, LayoutObjectRenderProxyManager* proxyManager);
};
