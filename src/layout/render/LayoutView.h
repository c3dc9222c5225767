#pragma once

#include "basekit/Coord.h"
#include "basekit/NotificationSubject.h"
#include "dbcore/KTKey.h"
#include "layout/render/DragHandlerView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class DSDocWindow;
class IPageBreakFunctor;
class LayoutBackgroundView;
class LayoutObjectView;
class LayoutViewController;
class PartsView;
class PopoverLayoutObjectView;
namespace Quarn {
class DBCursor;
class LayoutObject;
} // namespace Quarn

/// The root view of the layout a document window shows. It lies in the
/// document view and holds the layout background view, the parts view of the
/// current record (or the row stack of list and table view) and the popover
/// views. It owns none of the layout's data: it reads the window model and
/// hands input to its controller. In layout mode and while printing it maps
/// each object and repetition to its view.
class LayoutView : public DragHandlerView, public Quarn::NotificationSubject {
public:
    /// Print flags.
    static constexpr uint32_t kPrintingFlag = 0x100000;
    static constexpr uint32_t kBlankFormFlag = 0x1000;
    static constexpr uint32_t kBlankFormBoxedFlag = 0x4000;
    static constexpr uint32_t kBlankFormUnderlinedFlag = 0x800;
    static constexpr uint32_t kBlankFormPlaceholderFlag = 0x400000;
    /// Window flag: layout mode shows the layout framed on the page.
    static constexpr uint32_t kFramedPresentationFlag = 0x100;
    /// The grey of the area no part covers in preview.
    static constexpr float kPreviewGrey = 0.75f;
    /// The access bits of the account that a right-button press needs in browse mode.
    static constexpr uint32_t kRightClickAccess = 0x6000;

    using ObjectViewKey = std::pair<Quarn::KTSerialKey<9>, int16_t>;

    LayoutView() = default;
    ~LayoutView() override;

    void Initialize(DSDocWindow* window, LayoutViewController* controller);
    LayoutViewController* GetController() const { return mController; }
    /// The controller's cursor (the layout tool's in layout mode); without one
    /// the views it lies in name it.
    int32_t GetDefaultCursor() const override;
    /// The controller's end cuts the link.
    void ClearController() { mController = nullptr; }
    DSDocWindow* GetWindow() const { return mWindow; }

    /// Empties the view for a rebuild; observers hear of it.
    void RemoveAllChildren();
    void SetFrame(const Quarn::CoordRect& frame) override;
    void LayoutIfNeeded(bool force);
    bool NeedsLayout() const { return mNeedsLayout; }

    void SetLayoutBounds(const Quarn::CoordRect& bounds);
    /// With `limitToWindow` a framed layout-mode presentation is no wider than the window's content.
    Quarn::CoordRect GetLayoutBounds(bool limitToWindow) const;
    Quarn::CoordRect CalcDrawBounds(bool withNavigation) const;

    // The object-view map of layout mode and printing.
    void RegisterObjectView(const Quarn::KTAbstractKey& objectKey, int16_t repetition,
                            LayoutObjectView* view);
    LayoutObjectView* FindViewForObject(const Quarn::LayoutObject& object, bool build);
    LayoutObjectView* FindViewForObjectKey(const Quarn::KTAbstractKey& objectKey, int16_t repetition,
                                           bool build);
    void ForgetObjectView(const LayoutObjectView* view);
    const std::map<ObjectViewKey, ViewID>& GetObjectViews() const { return mObjectViews; }
    /// Whether any object moves or stretches with the window; either output may be none.
    bool HasAnchoredObjects(bool* horizontal, bool* vertical) const;

    PartsView* GetPartsView() const { return mPartsView; }
    void SetPartsView(PartsView* partsView) { mPartsView = partsView; }
    LayoutBackgroundView* GetBackgroundView() const { return mBackgroundView; }
    IView* GetActiveObjectView() const;
    /// The view of the layout's open popover; none while none is open.
    PopoverLayoutObjectView* GetActivePopoverView() const;
    void SetActivePopoverView(PopoverLayoutObjectView* view);
    IView* GetPopoverInsertBelow() const;
    void SetPopoverInsertBelow(IView* view);

    // Printing sets these page by page.
    uint32_t GetPrintFlags() const { return mPrintFlags; }
    void SetPrintFlags(uint32_t flags) { mPrintFlags = flags; }
    bool IsPrinting() const { return (mPrintFlags & kPrintingFlag) != 0; }
    void SetPrintPage(const Quarn::CoordRect& pageRect, int16_t partIndex, int32_t pageNumber);
    void SetSuppressDrawing(bool on) { mSuppressDrawing = on; }
    /// Readies every object view of the parts for the page about to print:
    /// views still waiting to be shown take their waiting messages and build
    /// what they hold (on paper everything placed is shown), and texts that
    /// the page break at `breakPosition` cuts in their first line stay off
    /// the page.
    void PrepareObjectViewsForPagePrint(Quarn::Coord breakPosition);
    /// Hands the page break of the page being laid out to every object view
    /// of the parts, so that their texts hold back for the next page a line
    /// the break would cut (none: every line is drawn again). A blank form
    /// has no breaks to keep.
    void PrepareObjectViewsForPageLayout(IPageBreakFunctor* breaks);
    /// A part drawn after the first on its page leaves the page's background
    /// to the first.
    void SetFollowingPart(bool on) { mFollowingPart = on; }
    bool IsFollowingPart() const { return mFollowingPart; }

    /// Set while the document view controller's update pass rebuilds the view.
    bool IsInUpdate() const { return mInUpdate; }
    void SetInUpdate(bool on) { mInUpdate = on; }
    /// The window shows another layout: the next build is the first of it.
    void SetNewLayoutPending() { mNewLayoutPending = true; }
    bool IsNewLayoutPending() const { return mNewLayoutPending; }
    bool GetLastBuildWasNewLayout() const { return mLastBuildWasNewLayout; }
    /// Each rebuild takes the pending mark over as what it was.
    void NoteRebuild();
    const Quarn::KTSerialKey<9>& GetLayoutKey() const { return mLayoutKey; }
    void SetLayoutKey(const Quarn::KTAbstractKey& key) { mLayoutKey = key; }

    /// Sees every event aimed at a view of the layout before that view does;
    /// true when the event stops here.
    bool OnHookedEvent(const ViewEvent& event) override;
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    /// Makes no picture of the view where DrawView would draw nothing.
    void RenderContent(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    bool TrackDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    bool OnKeyDown(const ViewEvent&) override { return false; }
    bool OnKeyUp(const ViewEvent&) override { return false; }
    bool OnModifiersChanged(const ViewEvent& event) override;
    void OnMouseDragBegin(const ViewEvent& event) override;
    void OnMouseDragEnd(const ViewEvent& event) override;
    void OnTimer(ViewTimerID timer) override;
    bool CanBeDragTarget(void* drag) override;
    void OnDragTargetEntered(void* drag) override;
    void OnDragTargetUpdated(void* drag) override;
    void OnDragTargetExited(void* drag) override;
    bool OnDragTargetDrop(void* drag) override;

    // Block views shared by the rows that show one object and repetition.
    /// The box views that every row's view of one object and repetition draws
    /// with while block-view sharing is on: the block views by style
    /// component and the self block's outer shadow, each retained here.
    class SharedBlockViewEntry {
    public:
        SharedBlockViewEntry() = default;
        ~SharedBlockViewEntry();
        SharedBlockViewEntry(const SharedBlockViewEntry&) = delete;
        SharedBlockViewEntry& operator=(const SharedBlockViewEntry&) = delete;

        IView* GetView(int32_t component) const;
        /// Retains the view (none clears the slot) and releases the one it replaces.
        void SetView(int32_t component, IView* view);
        IView* GetShadowView() const { return mShadowView; }
        void SetShadowView(IView* view);

    private:
        std::map<int32_t, IView*> mViews;
        IView* mShadowView{nullptr};
    };
    /// None until a view of the object and repetition stored its blocks.
    SharedBlockViewEntry* FindSharedBlockViewEntry(const Quarn::KTAbstractKey& objectKey, int16_t repetition);
    SharedBlockViewEntry& GetSharedBlockViewEntry(const Quarn::KTAbstractKey& objectKey, int16_t repetition);
    /// A rebuild starts without shared blocks.
    void ClearSharedBlockViews() { mSharedBlockViews.clear(); }
    size_t GetSharedBlockViewEntryCount() const { return mSharedBlockViews.size(); }

    /// The controller's drag timer: every tick hands `value` back to it.
    void StartDragTimer(double seconds, int64_t value);
    void StopDragTimer();
    /// What the drag timer's ticks are for.
    enum DragTimerKind : int64_t { kBrowseDragTimer = 0, kNewFieldTimer = 1, kNewPartTimer = 2 };
    static constexpr double kDragTimerInterval = 0.1;
    /// While a drag begun by one of the layout's views runs, the layout
    /// follows the pointer: the window hands it to the controller, whose drag
    /// timer scrolls the layout while the pointer is held near its edge.
    void SetTrackingSourceDrag(bool on);
    bool IsTrackingSourceDrag() const { return mTrackingSourceDrag; }

private:
    /// Whether an event aimed at a view of the layout may go on to it.
    bool MayEventProceed(const ViewEvent& event, IView& target);
    /// In layout mode: an event that begins an edit opens the layout for editing first.
    bool MayProceedInLayoutMode(const ViewEvent& event);
    bool KeepsObjectMap() const;
    void MarkBackgroundForLayout();

    LayoutViewController* mController{nullptr};
    DSDocWindow* mWindow{nullptr};
    std::map<ObjectViewKey, ViewID> mObjectViews;
    PartsView* mPartsView{nullptr};
    ViewID mActivePopoverView{0};
    LayoutBackgroundView* mBackgroundView{nullptr};
    bool mNeedsLayout{true};
    Quarn::CoordRect mLayoutBounds;
    Quarn::CoordRect mPrintPageRect;
    int16_t mPrintPartIndex{-1};
    uint32_t mPrintFlags{0};
    int32_t mPageNumber{0};
    bool mSuppressDrawing{false};
    bool mFollowingPart{false};
    ViewTimerID mDragTimer{0};
    int64_t mDragTimerValue{0};
    bool mTrackingSourceDrag{false};
    ViewID mPopoverInsertBelow{0};
    bool mInUpdate{false};
    bool mNewLayoutPending{true};
    bool mLastBuildWasNewLayout{true};
    Quarn::KTSerialKey<9> mLayoutKey;
    std::map<ObjectViewKey, std::unique_ptr<SharedBlockViewEntry>> mSharedBlockViews;
};

/// The nearest layout view from the view up, through owners before parents.
LayoutView* FindEnclosingLayoutView(IView* view);
