#pragma once

#include "basekit/Coord.h"

class IView;

/// The interface of every view controller: the geometry, display and
/// conversions of the view it controls, whether a view-system view or a
/// window the platform draws itself. The platform view is a `CWnd*` or a
/// window handle, as the controller says.
class XIViewController {
public:
    virtual ~XIViewController() = default;

    virtual Quarn::CoordRect GetFrame() const = 0;
    virtual void SetFrame(const Quarn::CoordRect& frame) = 0;
    virtual Quarn::CoordRect GetBounds() const = 0;
    virtual Quarn::CoordRect GetVisibleBounds() const = 0;
    virtual bool IsHidden() const = 0;
    virtual bool IsOpaque() const = 0;
    virtual void OnFrameChanged() = 0;
    virtual void NeedsDisplay(bool flag) = 0;
    virtual void NeedsDisplayInRect(const Quarn::CoordRect& rect) = 0;
    virtual void InvalRectRelativeToView(const Quarn::CoordRect& rect) = 0;
    virtual void OnVisibilityChanged() = 0;
    virtual Quarn::CoordPoint GetLocalCoordinatesFromScreen(Quarn::CoordPoint point) const = 0;
    virtual Quarn::CoordPoint GetScreenCoordinatesFromLocal(Quarn::CoordPoint point) const = 0;
    virtual Quarn::CoordRect GetScreenBoundingRectFromLocal(const Quarn::CoordRect& rect) const = 0;
    virtual Quarn::CoordRect GetWindowBoundingRectFromLocal(const Quarn::CoordRect& rect) const = 0;
    virtual void GetScreenAndWindowRectsFromLocal(const Quarn::CoordRect& rect, Quarn::CoordRect& screen,
                                                  Quarn::CoordRect& window) const = 0;
    virtual void* GetPlatformView() const = 0;
    virtual IView* GetView() const = 0;
    virtual void OnWillMoveToWindow() = 0;
    virtual void OnDidMoveToWindow() = 0;
    virtual int32_t GetTag() const = 0;

    /// Brackets drawing into the rectangle (local coordinates).
    void BeginUpdate(const Quarn::CoordRect& rect) {
        mUpdateRect = rect;
        ++mUpdateDepth;
    }
    void EndUpdate() {
        if (mUpdateDepth > 0 && --mUpdateDepth == 0) mUpdateRect = {};
    }
    /// The rectangle being drawn; empty outside an update.
    const Quarn::CoordRect& GetUpdateRect() const { return mUpdateRect; }

private:
    Quarn::CoordRect mUpdateRect;
    int32_t mUpdateDepth{0};
};

/// The neutral controller: everything empty, false or 0, and nothing done.
class XBaseViewController : public XIViewController {
public:
    Quarn::CoordRect GetFrame() const override { return {}; }
    void SetFrame(const Quarn::CoordRect&) override {}
    Quarn::CoordRect GetBounds() const override { return {}; }
    Quarn::CoordRect GetVisibleBounds() const override { return {}; }
    bool IsHidden() const override { return false; }
    bool IsOpaque() const override { return false; }
    void OnFrameChanged() override {}
    void NeedsDisplay(bool) override {}
    void NeedsDisplayInRect(const Quarn::CoordRect&) override {}
    /// The controller's view marks the rectangle for display.
    void InvalRectRelativeToView(const Quarn::CoordRect& rect) override;
    void OnVisibilityChanged() override {}
    Quarn::CoordPoint GetLocalCoordinatesFromScreen(Quarn::CoordPoint) const override { return {}; }
    Quarn::CoordPoint GetScreenCoordinatesFromLocal(Quarn::CoordPoint) const override { return {}; }
    Quarn::CoordRect GetScreenBoundingRectFromLocal(const Quarn::CoordRect&) const override { return {}; }
    Quarn::CoordRect GetWindowBoundingRectFromLocal(const Quarn::CoordRect&) const override { return {}; }
    void GetScreenAndWindowRectsFromLocal(const Quarn::CoordRect& rect, Quarn::CoordRect& screen,
                                          Quarn::CoordRect& window) const override {
        screen = GetScreenBoundingRectFromLocal(rect);
        window = GetWindowBoundingRectFromLocal(rect);
    }
    /// None at this level.
    void* GetPlatformView() const override { return nullptr; }
    IView* GetView() const override { return nullptr; }
    void OnWillMoveToWindow() override {}
    void OnDidMoveToWindow() override {}
    int32_t GetTag() const override { return 0; }
};
