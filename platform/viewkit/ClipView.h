#pragma once

#include "viewkit/CVComposite.h"

/// A view that holds children and shows them only inside its bounds: drawing
/// is clipped there and a point outside hits none of them. Every view clips its
/// children this way here; a clip view says so where a caller relies on it.
///
/// After Init it shows a source view as well, which need not be in the tree:
/// the source is drawn in this view's coordinates (its owner lines their
/// bounds up), clipped to the path DrawNativeClipPath emits when
/// WantsNativeClipPath answers true, else only where this view's DrawView
/// paints, which is its mask (the source's pixels take the mask's coverage).
class ClipView : public CVComposite {
public:
    void Init(ViewID source);
    ViewID GetSourceViewID() const { return mSource; }
    /// The source's children are shown too.
    void SetRenderFullSourceViewHierarchy(bool on) { mFullHierarchy = on; }
    bool GetRenderFullSourceViewHierarchy() const { return mFullHierarchy; }

    virtual bool WantsNativeClipPath() { return false; }
    /// Adds the clip's outline to the current path.
    virtual void DrawNativeClipPath(IGraphics& /*graphics*/) {}

protected:
    void RenderContent(IGraphics& graphics, const Quarn::CoordRect& dirty) override;

private:
    void DrawSource(IView& source, IGraphics& graphics);

    ViewID mSource{0};
    bool mFullHierarchy{false};
};
