#pragma once

#include "viewkit/BaseView.h"

#include <cstdint>
#include <functional>
#include <vector>

class LayoutObjectView;
class SelectionViewManager;

/// A plain layer over the parts in layout mode: it covers the layout view,
/// draws nothing of its own and lets every click through to what lies below.
/// The front-layer container and the guide layers are such layers; what each
/// shows comes with its own views.
class LayoutModeLayer : public BaseView {
public:
    /// The layers, in the order the front-layer container holds them.
    enum Kind : int32_t {
        kFrontLayerContainer,
        kExplicitWidthLayer,
        kStaticGuideLayer4,
        kStaticGuideLayer3,
        kPartElementLayer,
        kStaticGuideLayer2,
        kStaticGuideLayer1,
        kSelectionGlowLayer,
        kSelectionLayer,
        kDynamicGuideLayer,
    };
    explicit LayoutModeLayer(Kind kind) : mKind(kind) { SetDoesDrawContent(false); }
    Kind GetKind() const { return mKind; }
    /// The layers never take a click; the container passes clicks on to the
    /// selection layer's knobs.
    IView* HitTest(Quarn::CoordPoint point) override;

private:
    Kind mKind;
};

/// The glow around each selected object, drawn above every object.
class SelectionGlowLayer : public LayoutModeLayer {
public:
    explicit SelectionGlowLayer(SelectionViewManager& manager);
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;

private:
    SelectionViewManager* mManager;
};

/// The views of the modeless dialog windows by the id of their window, so
/// that a layout rebuild finds a dialog's view by its type and id rather than
/// by what the window happens to hold.
class ModelessDialogViews {
public:
    static void Register(const void* dialogWindow, ViewID view);
    static void Unregister(const void* dialogWindow);
    /// None when the window has no view or the view is gone.
    static IView* Find(const void* dialogWindow);
};
