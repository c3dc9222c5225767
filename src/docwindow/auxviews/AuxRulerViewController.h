#pragma once

#include "docwindow/auxviews/CVContentView.h"
#include "docwindow/controllers/OVContentViewController.h"

class AuxRulerViewController;
class CVScrollableContent;
class ScrollView;
namespace Quarn {
class OVWindowModel;
}

/// Which bands of list and table view the window shows, as the window model
/// answers them: in browse and find mode, the header and footer of a
/// multi-row view when the layout has the part, the navigation parts when the
/// layout has them, the row gutter in any multi-row view.
bool ShouldDisplayAnyMultiRowViews(const Quarn::OVWindowModel& window);
/// Whether a list or table shows the layout's part of the type in its band:
/// the layout has it and, in table view, its properties show it.
bool ShowsMultiRowViewPart(const Quarn::OVWindowModel& window, int32_t type);
bool ShouldDisplayMultiRowViewHeader(const Quarn::OVWindowModel& window);
bool ShouldDisplayMultiRowViewFooter(const Quarn::OVWindowModel& window);
bool ShouldDisplayMultiRowViewTopNavigation(const Quarn::OVWindowModel& window);
bool ShouldDisplayMultiRowViewBottomNavigation(const Quarn::OVWindowModel& window);
bool ShouldDisplayMultiRowViewGutter(const Quarn::OVWindowModel& window);
/// Table view in browse and find mode shows a row of column headers over
/// the records when the layout has a body.
bool ShouldDisplayTableViewColumnHeaders(const Quarn::OVWindowModel& window);

/// The base of the auxiliary views: it scrolls with the document view along
/// its controller's axis.
class CVAuxRulerView : public CVContentView {
public:
    /// The controller also becomes the view's text-input target with its window.
    void SetController(AuxRulerViewController* controller);
    AuxRulerViewController* GetController() const { return mController; }
    virtual void FollowDocumentScroll(IView* documentView);
    /// Along the axis it does not scroll on, the view keeps its place: a band
    /// that scrolls across stays put up and down (2), one that scrolls up and
    /// down stays put across (1), one that does not scroll stays put (3).
    /// Without a controller it scrolls with the document (0).
    int32_t GetFloatingViewOption() const override;
    /// The band scrolls only as the document does: a descendant's rectangle
    /// is shown by scrolling the document sideways, with the margin the
    /// document keeps, and never up or down.
    void AdjustScrollRectOfDescendent(Quarn::CoordRect& rect, const Quarn::CoordRect& visible,
                                      IView* descendant) override;
    /// A band that shows its part shows the window's backdrop beside the
    /// part, as the window does beside the layout's rows.
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;

private:
    AuxRulerViewController* mController{nullptr};
};

/// The base of the controllers of the views at the edges of a window's
/// scroller. The view lies in a scroll container of its own, which the
/// scroller docks to one edge of its content and keeps in step with the
/// document. Earlier controllers of the scroller's list sit further out.
class AuxRulerViewController : public OVContentViewController {
public:
    enum Edge : int32_t { kTopEdge = 0, kBottomEdge = 1, kLeftEdge = 2, kNoEdge = 3 };
    enum ScrollAxis : int32_t { kHorizontalAxis = 0, kVerticalAxis = 1, kNoAxis = 2 };
    /// View-part kinds: the layout's part types, 9 for areas of no part.
    static constexpr int32_t kNoPartKind = 9;

    /// The controller takes over its creator's reference to the view; the
    /// container is made here.
    AuxRulerViewController(OVDocWindowProxy* proxy, CVAuxRulerView* view);
    ~AuxRulerViewController() override;

    IView* GetContainerView() const override;
    void SetZoom(float zoom) override;
    void DrawContent() override {}

    virtual void LayoutInRect(const Quarn::CoordRect& contentRect) = 0;
    virtual int32_t GetEdge() const = 0;
    virtual int32_t GetScrollAxis() const;
    virtual CVAuxRulerView* GetAuxView() const;
    /// The scroller hands the scroll view it docks the controller in; none on removal.
    virtual void AttachTo(IView* parent);
    virtual void UpdateCornerSpacer() {}
    virtual void FollowDocumentScroll(IView* documentView);
    /// Shows the controller's part again: a parts view of that part alone,
    /// with its background and its objects, for the window's current record.
    virtual void RebuildPartContent();
    virtual bool ScalesWithZoom() const { return true; }
    virtual double GetScaleFactor() const;
    virtual void SetAttached(bool attached) { mAttached = attached; }
    bool IsAttached() const { return mAttached; }

    /// Docks the container to the edge inside `rect` with the size given.
    void SetContainerFrame(const Quarn::CoordRect& rect, Quarn::Coord width, Quarn::Coord height);
    /// The container's document bounds follow the window's document along the axis.
    void UpdateDocumentBounds();
    /// The index in the layout's part list of the part shown; -1 for none.
    int32_t GetPartIndex() const { return mPartIndex; }
    /// The parts view that shows the part; none without one.
    IView* GetPartContentView() const;

protected:
    /// The scroll view the controller is docked in; none while detached.
    ScrollView* GetScrollView() const;
    CVScrollableContent* GetContainer() const { return mContainer; }
    /// The band shows no part.
    void DropPartContent() {
        RemovePartContent();
        mPartIndex = -1;
    }

private:
    bool mAttached{false};
    CVScrollableContent* mContainer{nullptr};
    /// Drops the part content view.
    void RemovePartContent();

    uint64_t mScrollViewID{0};
    uint64_t mPartContentID{0};
    int32_t mPartIndex{-1};
};
