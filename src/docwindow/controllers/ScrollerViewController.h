#pragma once

#include "docwindow/controllers/XViewController.h"
#include "viewkit/IScrollViewDelegate.h"

#include <cstdint>
#include <memory>
#include <vector>

class AuxRulerViewController;
class CVToggleArea;
class DocViewController;
class NDSDocumentView;
class OVDocWindow;
class RulerViewController;
class ScrollView;
class ToggleViewController;
class UnitTileViewController;

/// The scroller of a document window: a scroll view under the window's
/// top-level view whose document view is the window's NDSDocumentView, the
/// toggle area beside its horizontal scroll bar, and the ordered list of the
/// auxiliary controllers whose views take room at the edges of the scroll
/// view's content. The order of the list is the order of layout: earlier
/// controllers sit further out. The scroller owns the document view
/// controller, the toggle controller, the rulers and the unit tile; the other
/// auxiliary controllers belong to the document view controller.
class ScrollerViewController : public XViewController, public IScrollViewDelegate {
public:
    /// Autoresizing of the scroll view: it follows the top-level view's width and height.
    static constexpr int32_t kAutoresizingMask = 18;
    /// The view-part kind of the areas that belong to no layout part.
    static constexpr int32_t kNoPartKind = 9;

    /// Builds the scroll view, the document view and the toggle area in
    /// `topLevelView` for the window; `autohideScrollers` hides the toggle
    /// area and lets the scroll view hide its scroll bars.
    ScrollerViewController(OVDocWindow& window, IView* topLevelView, bool autohideScrollers);
    /// Takes the scroll view and the toggle area out of the top-level view.
    ~ScrollerViewController() override;
    ScrollerViewController(const ScrollerViewController&) = delete;
    ScrollerViewController& operator=(const ScrollerViewController&) = delete;

    // The auxiliary list. Operations on controllers not in it do nothing.
    /// Inserts before `before` (at the end when it is none or not listed) and
    /// docks the controller in the scroll view; nothing when already listed.
    virtual void AddAuxiliaryController(AuxRulerViewController* controller,
                                        AuxRulerViewController* before = nullptr);
    virtual void RemoveAuxiliaryController(AuxRulerViewController* controller);
    virtual void MoveAuxiliaryControllerToEnd(AuxRulerViewController* controller);
    virtual void HideAuxiliaryView(AuxRulerViewController* controller);
    virtual void ShowAuxiliaryView(AuxRulerViewController* controller);
    /// Shows each listed controller's view as the controller wishes.
    virtual void ApplyAuxiliaryVisibility();
    void SetFrame(const Quarn::CoordRect& frame) override;
    const std::vector<AuxRulerViewController*>& GetAuxiliaryControllers() const {
        return mAuxiliaryControllers;
    }

    RulerViewController* GetHorizontalRulerController();
    RulerViewController* GetVerticalRulerController();
    UnitTileViewController* GetUnitTileController();
    void RefreshUnitTile();
    ToggleViewController* GetToggleViewController() const { return mToggleViewController.get(); }
    void RefreshToggleArea();
    Quarn::CoordRect GetDocumentVisibleBounds() const;
    void UpdateRulers();
    bool UpdateHorizontalRuler();
    /// Attaches or removes the rulers as the window wants them (the rulers go
    /// before the background); whether anything changed.
    bool SyncRulerVisibility();
    /// Brings the rulers and the bands up to date; `quiet` leaves the toggle area.
    void Update(bool quiet);
    void SetUserMode(int32_t mode);
    /// Hands the document view controller's pending update bits to the bands
    /// that show a layout part, which rebuild their part content.
    virtual void SetAuxiliaryUpdateBits(uint8_t bits);
    /// The scroll view's bounds less the scroll bars and the toggle area;
    /// `withRulers` also less the attached rulers.
    Quarn::CoordRect GetContentBounds(bool withRulers) const;
    void UpdateDocumentBounds();
    /// The document view, its bands and the document bounds take the window's
    /// scale factor.
    void ApplyScaleFactor();
    /// The part of the document shown, in the scroll view's document
    /// coordinates (the scaled layout's); empty without a scroll view.
    Quarn::CoordRect GetScrollableBounds() const;
    /// Lays the content view and the auxiliary views out in the scroll view.
    void Layout();
    /// The horizontal scroll bar starts right of a visible toggle area.
    void PositionHorizontalScroller();

    // Scroll positions; without a scroll view 0, and setting does nothing.
    float GetHorizontalScrollPosition() const;
    float GetHorizontalScrollMaximum() const;
    float GetHorizontalScrollMinimum() const;
    Quarn::Coord GetVerticalScrollPosition() const;
    Quarn::Coord GetVerticalScrollMaximum() const;
    Quarn::Coord GetVerticalScrollMinimum() const;
    void SetHorizontalScrollPosition(float x);
    void SetVerticalScrollPosition(Quarn::Coord y);

    ScrollView* GetScrollView() const;
    DocViewController* GetDocViewController() const { return mDocViewController.get(); }
    CVToggleArea* GetToggleArea() const;
    OVDocWindow& GetWindow() const { return mWindow; }
    bool GetAutohidesScrollers() const { return mAutohide; }
    /// The desktop's scroll bar style (IViewScroller's styles).
    virtual int32_t GetPreferredScrollerStyle() const;

    // What the scroll view asks of its owner.
    IViewScroller* CreateNativeScroller(IView* target, bool horizontal) override;
    CVScrollableContent* CreateScrollableContent(IView* view) override;
    bool CanScroll() const override;
    bool WantsAnimatedScrolling() const override { return false; }
    bool WantsElasticScrolling() const override { return false; }
    void ScrollerStyleChanged() override {}
    void DidScrollByUser() override;
    void ScrollPositionChanged() override;
    void DidResize() override;
    Quarn::CoordPoint GetLineScrollAmount() const override { return {24, 24}; }
    Quarn::CoordPoint GetPageScrollOverlap() const override { return {0, 0}; }
    bool PrefersDrawnScrollers() const override;
    bool GetScrollIndicatorInsets(Quarn::Coord& left, Quarn::Coord& top, Quarn::Coord& right,
                                  Quarn::Coord& bottom) const override;

private:
    bool IsListed(const AuxRulerViewController* controller) const;
    NDSDocumentView* GetDocumentView() const;
    /// The platform's scroller thickness, which the window's scroll bars take.
    Quarn::Coord GetScrollerSize() const;

    OVDocWindow& mWindow;
    std::vector<AuxRulerViewController*> mAuxiliaryControllers;
    std::unique_ptr<RulerViewController> mHorizontalRuler;
    std::unique_ptr<RulerViewController> mVerticalRuler;
    std::unique_ptr<UnitTileViewController> mUnitTile;
    std::unique_ptr<ToggleViewController> mToggleViewController;
    std::unique_ptr<DocViewController> mDocViewController;
    bool mAutohide{false};
    ViewID mScrollViewID{0};
    ViewID mToggleAreaID{0};
};
