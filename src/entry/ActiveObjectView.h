#pragma once

#include "basekit/Coord.h"
#include "basekit/NotificationSubject.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "layout/objects/IActiveTextViewDelegate.h"
#include "layout/objects/ITextViewDelegate.h"
#include "layout/window/ActiveObjectHost.h"
#include "ovengine/OVStyle.h"
#include "viewkit/CVComposite.h"
#include "viewkit/ViewGeometryObservers.h"

#include <cstdint>
#include <memory>

class ActiveObjectEventHook;
class ActiveTextView;
class FieldBoundaryView;
class LayoutObjectView;
class LayoutView;
class DSDocWindow;
class PartsView;
class ProActiveObjectHandler;
class ScrollView;
namespace Quarn {
class KTAbstractKey;
class ViewTargetDescriptor;
}

/// The view of the window's active object. It holds the layout-object view
/// that is active; an object edited in place hands out an edit view, which
/// this view lifts out of the layout to float above it at the object's place,
/// and which grows with the text typed into it. It lives in the layout view,
/// hidden while nothing floats in it.
class ActiveObjectView : public CVComposite,
                         public Quarn::NotificationObserver,
                         public ITextViewDelegate,
                         public IViewGeometryObserver,
                         public ActiveObjectHost {
public:
    /// Where the frame of a growing text may reach (in the superview's coordinates).
    struct HeightLimits {
        /// The host view's bottom.
        Quarn::Coord hostBottom{Quarn::Coord::kMaximum};
        /// The object's own height: the frame never gets lower (none in layout mode).
        Quarn::Coord minHeight{0};
        /// The top of the first native view below the object, and the bottom
        /// of the portal's contents (none in layout mode).
        Quarn::Coord nativeViewTop{Quarn::Coord::kMaximum};
        Quarn::Coord portalBottom{Quarn::Coord::kMaximum};
    };
    /// A change of the needed size this small leaves the frame alone.
    static constexpr double kGrowthThreshold = 0.9;
    /// Text alignments that move the left edge while the text grows, as the
    /// text view reports them (XText::Alignment: 1 centred, 2 right).
    static constexpr int32_t kCenterAlignment = 1;
    static constexpr int32_t kRightAlignment = 2;
    /// The portal's first option bit lets a text grow past the portal's contents.
    static constexpr uint32_t kPortalGrowthOptionFlag = 0x1;
    /// Pending reveals.
    enum PendingReveal : int32_t { kNoReveal = 0, kRevealWhenSet = 1, kForcedRevealWhenSet = 2 };

    ActiveObjectView(DSDocWindow& window, ProActiveObjectHandler& handler);
    ~ActiveObjectView() override;

    /// Lies in the layout view from now on, in front of its other children,
    /// and sees every event of the window before its target.
    void AttachTo(IView* layoutView, IActiveTextViewDelegate* delegate);
    void Detach();
    /// While an object is active, a click that needs it committed first
    /// commits it; true when the event is swallowed.
    bool OnHookedEvent(const ViewEvent& event) override;
    /// Posted by a secondary click beside the objects that left the active
    /// field: the window's own menu at the point (window coordinates packed
    /// in the argument), once the click is over.
    static constexpr uint64_t kShowWindowMenuMessage = 0x414F776D;
    void OnMessage(void* data, uint64_t message, int64_t argument, bool flag) override;
    /// The receiver of the text view's text-input requests.
    void SetTextDelegate(IActiveTextViewDelegate* delegate);
    IActiveTextViewDelegate* GetTextDelegate() const { return mDelegate; }

    DSDocWindow& GetWindow() const { return mWindow; }
    DSDocWindow& GetHostWindow() const override;
    ProActiveObjectHandler& GetHandler() const { return mHandler; }

    /// Observes the layout view (none: observes nothing); a notice from it
    /// drops the active view.
    void SetLayoutView(LayoutView* layoutView);
    void HandleNotification(Quarn::NotificationSubject& subject, int32_t message, const void* data) override;
    /// The active view moved or changed size (an anchored field as the
    /// window's content area changed): the edit view follows it.
    void OnObservedViewGeometryChange(IView* view) override;

    /// Makes a layout-object view (or none) the active view; `notifyPrevious`
    /// tells the view left that it lost the focus.
    void SetActiveView(LayoutObjectView* view, const ViewEvent* event, bool notifyPrevious);
    /// Drops the active view as the window or the active object ends an entry.
    void DetachActiveView();
    LayoutObjectView* GetActiveView() const override { return mActiveView; }
    LayoutObjectView* GetEditView() const override { return mEditView; }
    IView* GetBoundaryView() const;
    ActiveTextView* GetTextView() const override { return mTextView; }
    int32_t GetPendingReveal() const { return mPendingReveal; }

    /// Computes and applies the active frame; empty when nothing is active.
    Quarn::CoordRect LayoutActiveFrame(bool force);
    /// Scrolls the edited object into view; without a shown view the reveal
    /// waits for the next active view.
    void RevealActiveView(bool force);
    /// Activates the text view; the click flag makes the entering click place
    /// the insertion point. A text scroll saved before a rebuild is restored once.
    void ActivateText(bool click);
    void SetSavedTextScroll(Quarn::CoordPoint position) { mSavedTextScroll = position; }
    Quarn::CoordPoint GetSavedTextScroll() const { return mSavedTextScroll; }
    static constexpr Quarn::CoordPoint kNoSavedScroll{-1, -1};

    /// The text's content grew or shrank: the new frame height or width, or 0
    /// when no interactive text is being edited.
    Quarn::Coord OnTextHeightChanged(Quarn::Coord contentHeight);
    Quarn::Coord OnTextWidthChanged(Quarn::Coord contentWidth, int32_t alignment);
    /// Whether a click may move the caret of the text being edited: only
    /// while a text is edited, as the active object decides.
    bool AcceptTextClick();

    // The text views' delegate.
    Quarn::Coord TextHeightChanged(Quarn::Coord height) override;
    /// The edited text wraps within the field, so its width never asks for
    /// another frame: the frame keeps its width.
    Quarn::Coord TextWidthChanged(Quarn::Coord width, int32_t alignment) override;
    IView* GetRowView() override;
    void GetBackgroundColor(igColor& color) override;
    /// A press goes to the text when the active object accepts the click;
    /// its drags and release follow that answer.
    bool ShouldHandleMouseEvent(const ViewEvent* event) override;
    void OnTextMouseUp() override {}
    /// The caret or selection the mouse set becomes the entry's; the
    /// placeholder follows the text.
    void OnTextSelectionChanged() override;
    /// The frame for a needed width: centred text (kCenterAlignment) keeps the
    /// centre, right-aligned text (kRightAlignment) the right edge, left and
    /// justified text the left edge; never left of 0. A change of 0.9 or
    /// less keeps the frame.
    static Quarn::CoordRect GrowWidth(const Quarn::CoordRect& frame, Quarn::Coord neededWidth,
                                      int32_t alignment);
    /// The frame for a needed height within the limits; a change of 0.9 or
    /// less keeps the frame.
    static Quarn::CoordRect GrowHeight(const Quarn::CoordRect& frame, Quarn::Coord neededHeight,
                                       const HeightLimits& limits);

    /// Makes the view's object the window's active object, at the view's
    /// repetition and in its portal row, in the record of the row the view
    /// lies in: that record becomes the window's current record first. A
    /// record's parts view (no object view) makes its record current and
    /// enters nothing. The event (none from code) is the click that asked for
    /// it, its location in the view's coordinates; without one, only the
    /// object already active in the current row is shown again. 3 when the
    /// view vanished on the way (the click is then made again), 3000 when a
    /// script trigger runs first (the go-to is made again after it).
    Quarn::DBError GotoObject(IView& view, const ViewEvent* event) override;
    static constexpr int32_t kTargetVanished = 3;
    /// The same, in a portal row given by its key (the null key outside
    /// portals) and from the object's drawn state.
    Quarn::DBError GotoObjectWithOptions(IView& view, const ViewEvent* event,
                                         const Quarn::KTAbstractKey& portalRowKey,
                                         Quarn::OVStyle::State state) override;
    /// Leaves the active object, keeping its changes.
    Quarn::DBError GotoNoObject(const ViewEvent* event) override;
    /// A click on the empty area of a record's row: that record becomes the
    /// window's current record, the active object left. Nothing without an event.
    Quarn::DBError GotoPartsViewRow(PartsView& partsView, const ViewEvent* event);

    /// The view an edit view floats in: inside a popover its contents, inside
    /// a portal (outside layout mode) the portal's scrolled document, else
    /// the layout view (or parts view) that holds the view.
    IView* FindHostView(LayoutObjectView& view) const override;
    /// Whether the edit view shows interactive text that is being edited.
    bool IsEditingInteractiveText() const override;
    /// The document bounds of the scroll view the active view sits in, grown
    /// to hold the turned object's upright bounds.
    Quarn::CoordRect GetActiveFrameDocumentBounds(const ScrollView& scrollView) const;

private:
    // The go-to (ActiveObjectViewGoto.cpp).
    Quarn::DBError DoGotoObject(IView* target, const ViewEvent* event,
                                const Quarn::KTAbstractKey& portalRowKey, Quarn::OVStyle::State state);
    /// Asks the engine to go to the descriptor's target in the row; the
    /// click is made again when `target` vanished on the way, and the go-to
    /// after a script trigger that took it.
    Quarn::DBError CallEngineGoto(const Quarn::ViewTargetDescriptor& descriptor,
                                  const Quarn::KTAbstractKey& key, const int64_t* row, IView* target,
                                  const ViewEvent* event, Quarn::OVStyle::State state);
    /// Makes a view active for the object the engine has just entered.
    void EnterView(LayoutObjectView& view, const ViewEvent* event);

    /// Lays the active text out over the edit view's text, where the field
    /// shows its text when it is not edited.
    void RefreshActiveText(bool reinit);
    /// Notes the press the hook saw, and while the press that entered the
    /// field is forwarded to the text, hands it its drags and release.
    void TrackPress(const ViewEvent& event);
    /// The press that entered the object places the caret where it was made.
    void ForwardEnteringClick(const LayoutObjectView& view, const ViewEvent* event);
    void SetActiveFrame(const Quarn::CoordRect& rect);
    void ApplyActiveFrame(const Quarn::CoordRect& rect);
    /// How far a growing text frame may reach (superview coordinates).
    HeightLimits ComputeHeightLimits(const Quarn::CoordRect& frame) const;
    /// Top plus bottom (or left plus right) insets of the edited text.
    Quarn::Coord GetTextInsets(bool vertical) const;
    void ReleaseTextKeyboard();
    void DropPrevious(LayoutObjectView* previous, const ViewEvent* event, bool notifyPrevious);
    void RemoveBoundaryView();

    DSDocWindow& mWindow;
    LayoutView* mLayoutView{nullptr};
    ProActiveObjectHandler& mHandler;
    LayoutObjectView* mActiveView{nullptr};
    ActiveTextView* mTextView{nullptr};
    LayoutObjectView* mEditView{nullptr};
    ViewID mBoundaryView{0};
    IActiveTextViewDelegate* mDelegate{nullptr};
    std::unique_ptr<ActiveObjectEventHook> mHook;
    bool mRevealing{false};
    bool mEntering{false};
    int32_t mPendingReveal{kNoReveal};
    Quarn::CoordPoint mSavedTextScroll{kNoSavedScroll};
    /// The last button-down the hook saw, in the top-level view's coordinates.
    bool mPressSeen{false};
    Quarn::CoordPoint mPressPoint;
    bool mForwardingPress{false};
    bool mRefreshingText{false};
    bool mRefreshAgain{false};
    bool mTextClickAccepted{false};
};
