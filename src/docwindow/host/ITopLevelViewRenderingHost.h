#pragma once

#include "basekit/Coord.h"

#include <vector>

class IGraphics;
class TopLevelViewWin32;
namespace Quarn {
class OVWindowModel;
}

/// What the render scheduler needs of the top-level view it renders for.
class ITopLevelViewRenderingHost {
public:
    virtual ~ITopLevelViewRenderingHost() = default;

    virtual bool HasNativeWindow() const = 0;
    virtual std::vector<Quarn::CoordRect> GetScheduledRects() const = 0;
    virtual void ClearScheduledRects() = 0;
    /// Rectangles scheduled between these two calls are kept for the next pass.
    virtual void BeginPresentationPass() = 0;
    virtual void EndPresentationPass() = 0;
    /// `rect` in view units; the window's pixels under it need painting.
    virtual void InvalidateNativeRect(const Quarn::CoordRect& rect) = 0;
    virtual void UpdateNativeWindow() = 0;
    /// A drawing context over the back buffer; a non-empty `rect` is the one
    /// area to render instead of the caller's list. Given back through DestroyGraphics.
    virtual IGraphics* CreateBackBufferGraphics(Quarn::CoordRect& rect) = 0;
    virtual void DestroyGraphics(IGraphics* graphics) = 0;
    virtual void FitBackBufferToBounds() = 0;
    /// In device pixels.
    virtual Quarn::CoordRect GetBackBufferBounds() const = 0;
    virtual TopLevelViewWin32* GetTopLevelView() = 0;
    virtual Quarn::OVWindowModel* GetWindowModel() const = 0;
    virtual void ScrollBackBuffer(const Quarn::CoordRect& rect, Quarn::CoordPoint delta) = 0;
};
