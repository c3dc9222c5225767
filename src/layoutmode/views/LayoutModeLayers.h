#pragma once

#include "viewkit/BaseView.h"

#include <cstdint>
#include <functional>
#include <set>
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
    /// selection layer's knobs and the part labels of the fourth guide layer.
    IView* HitTest(Quarn::CoordPoint point) override;

private:
    Kind mKind;
};

/// Who tells the glow layer which object views are selected.
class ISelectionGlowLayerSource {
public:
    virtual ~ISelectionGlowLayerSource() = default;
    /// The selected object views, in ascending order of their ids; read
    /// afresh at every drawing, so ids of views gone since may be in it.
    virtual const std::set<ViewID>& GetSelectedViewIDs() const = 0;
};

/// The glow around each selected object, drawn above every object: each
/// selected view draws its own outline into the layer, and one more view
/// (the one the selection singles out) may be added. It takes no clicks.
class SelectionGlowLayer : public BaseBackedView {
public:
    SelectionGlowLayer() { SetDoesDrawContent(true); }
    void Init(ISelectionGlowLayerSource* source) { mSource = source; }
    /// One more view to glow, 0 for none; the whole layer is drawn again.
    void SetHighlightedView(ViewID view);
    ViewID GetHighlightedView() const { return mHighlighted; }
    /// Marks for drawing the union of the selected views' glow rectangles;
    /// answers whether that union was empty (nothing was marked).
    bool InvalidateSelectedViews();
    /// Where a view's glow lies, in `in`'s coordinates: the object's display
    /// rectangle outset by 2; empty for an object with no place.
    static Quarn::CoordRect GlowRectOf(LayoutObjectView& view, IView* in);

    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    IView* HitTest(Quarn::CoordPoint) override { return nullptr; }

private:
    ISelectionGlowLayerSource* mSource{nullptr};
    ViewID mHighlighted{0};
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
