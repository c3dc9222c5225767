#pragma once

#include <cstdint>
#include <memory>

class DSDocWindow;
class IPlatformControlViewFactory;
class LayoutObjectBehavior;
class LayoutObjectRenderProxyManager;
class LayoutObjectView;
class LayoutView;
class SelectionViewManager;
namespace Quarn {
class LayoutObject;
}

/// Makes the view of a layout object and its behaviour: the view class its
/// kind asks for, a Design behaviour in layout mode and a Browse one in every
/// other mode, initialised at the object's bounds with its render proxy.
/// This factory knows the kinds every client shows alike; fields, graphics
/// and external objects are the program's factory's.
class LayoutObjectViewFactory {
public:
    explicit LayoutObjectViewFactory(IPlatformControlViewFactory* controlViewFactory = nullptr)
        : mControlViewFactory(controlViewFactory) {}
    virtual ~LayoutObjectViewFactory() = default;

    /// A new view holding its creator's reference; the caller adds it to a
    /// parent. `forceFieldText` asks for a field text view whatever the
    /// field's type; the layout view is not read.
    virtual LayoutObjectView* CreateView(DSDocWindow& window, LayoutView& layoutView,
                                         const Quarn::LayoutObject& object,
                                         SelectionViewManager* selectionViewManager, int16_t repetition,
                                         bool forceFieldText, LayoutObjectRenderProxyManager* proxyManager);
    /// In layout mode, attaches the view's badge view.
    virtual void AddBadgeViews(LayoutObjectView& view, bool layoutMode);

    IPlatformControlViewFactory* GetControlViewFactory() const { return mControlViewFactory; }

protected:
    /// The steps after the view and its behaviour were chosen: the control
    /// view factory when the kind uses one, the generic behaviour when none
    /// was made, the behaviour and (in layout mode) the selection view
    /// manager as delegate handed to the view, the badges.
    LayoutObjectView* FinishView(LayoutObjectView* view, std::shared_ptr<LayoutObjectBehavior> behavior,
                                 DSDocWindow& window, const Quarn::LayoutObject& object,
                                 bool usesControlViewFactory, LayoutObjectRenderProxyManager* proxyManager,
                                 SelectionViewManager* selectionViewManager);

private:
    IPlatformControlViewFactory* mControlViewFactory{nullptr};
};

/// The program's factory: it makes the views of fields, graphic objects and
/// external objects (web viewers, charts) and hands every other kind to its base.
class ProLayoutObjectViewFactory : public LayoutObjectViewFactory {
public:
    using LayoutObjectViewFactory::LayoutObjectViewFactory;

    LayoutObjectView* CreateView(DSDocWindow& window, LayoutView& layoutView,
                                 const Quarn::LayoutObject& object,
                                 SelectionViewManager* selectionViewManager, int16_t repetition,
                                 bool forceFieldText, LayoutObjectRenderProxyManager* proxyManager) override;
};

/// Whether a field object shows a container field (data type 6) of the window's file.
bool IsContainerField(const DSDocWindow& window, const Quarn::LayoutObject& object);
/// A field whose container is shown as a web container (an interactive container).
bool IsWebContainer(const Quarn::LayoutObject& object);
/// A button that lies in a button bar.
bool IsSegment(const DSDocWindow& window, const Quarn::LayoutObject& object);
