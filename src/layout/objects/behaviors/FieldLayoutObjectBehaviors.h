#pragma once

#include "layout/objects/behaviors/BrowseLayoutObjectBehavior.h"
#include "layout/objects/behaviors/DesignLayoutObjectBehavior.h"
#include "basekit/QuadChar.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "viewkit/Forward.h"
#include "viewkit/IImage.h"

#include <functional>
#include <string>

class ChartFocusRingView;
class ExternalLayoutObjectView;
class XDragRef;
namespace Quarn {
class DBData;
class DBFieldSpec;
class DBRowSet;
class FieldLayoutObject;
} // namespace Quarn

/// How a field object lays out its repetitions: the count's absolute value
/// is how many are shown, a negative count lays them out across.
struct FieldRepetitions {
    int16_t first{1};
    int16_t count{1};

    static FieldRepetitions Of(const Quarn::LayoutObject* object);
    bool IsRepeating() const { return Shown() > 1; }
    bool AreHorizontal() const { return count < 0; }
    bool IsFirst(int16_t repetition) const { return repetition == first; }
    bool IsLast(int16_t repetition) const { return Shown() + first == repetition + 1; }
    int32_t Shown() const { return count < 0 ? -int32_t(count) : count; }
};

/// The frame of the repetition a field view shows, in layout coordinates:
/// its slice of the object's bounds, with every repetition but the first cut
/// at its leading edge by the divider between repetitions. `rotation` in
/// tenths of a degree says which edge leads. None for a view without a field.
Quarn::CoordRect GetRepetitionFrame(LayoutObjectBehavior& behavior, int16_t repetition, int32_t rotation);
/// Sets the bounds of the field's first repetition; the others follow it.
void SetRepetitionBounds(LayoutObjectBehavior& behavior, const Quarn::CoordRect& rect);
/// The divider cut off the leading edge of a repetition's frame (see
/// GetRepetitionFrame): 1 point for a divider of style none, 0 for a hidden
/// one without a border picture, else its width rounded up to a whole point.
Quarn::Coord GetRepetitionDividerWidth(LayoutObjectBehavior& behavior);

/// The common part of the field behaviours: the repetition the view shows.
class BrowseFieldLayoutObjectBehavior : public BrowseLayoutObjectBehavior {
public:
    BrowseFieldLayoutObjectBehavior(LayoutObjectView* view, DSDocWindow* window,
                                    const Quarn::LayoutObject* object, int16_t repetition,
                                    bool emptyTableCell = false);

    int16_t GetRepetition() const override { return mRepetition; }
    bool IsRepeating() const override;
    bool AreRepetitionsHorizontal() const override;
    bool IsFirstRepetition() const override;
    bool IsLastRepetition() const override;
    bool IsEmptyTableCell() const override { return mEmptyTableCell != 0; }
    /// The frame of the repetition shown (see GetRepetitionFrame).
    Quarn::CoordRect GetBounds() override;
    Quarn::CoordRect GetUnrotatedBounds() override;
    void SetBounds(const Quarn::CoordRect& rect, bool flag) override;

    // What the field's views draw.
    /// The entry borders of a field that takes entry, on the row being edited.
    bool DrawsActiveBorders(bool strict) override;
    /// Table view draws the baseline only in fixed parts, and the icon and
    /// scroll-bar track only on the current row; a layout that draws only its
    /// current row's boxes (layout flag 0x1) does the same for every component.
    bool DrawsBordersAndBackground(Component component) override;
    bool DrawsComponent(Component component) override;
    /// The table draws the normal and hover looks of its body rows itself.
    bool DrawsStateStyling(Component component) override;

    bool ClosesDropDownOnClick() const { return mCloseDropDownOnClick != 0; }

    /// A click enters the field only where there is a value to show: with no
    /// record found, only a global field; any other reports kNoRecordsError.
    bool EnterObject(const ViewEvent* event) override;
    /// The engine's error for a field clicked with no record found.
    static constexpr int32_t kNoRecordsError = 2007;
    /// The field keeps one value for the whole file (global storage).
    bool IsGlobalField() const;

    /// Layout flags that the field's drawing reads.
    static constexpr uint64_t kCurrentRowBoxesLayoutFlag = 0x1;
    static constexpr uint64_t kActiveRowBordersLayoutFlag = 0x20;
    /// Object flag of a field that never draws entry borders.
    static constexpr uint32_t kNoActiveBordersObjectFlag = 0x4000000;
    /// The active object's view-part code of an entry in a portal row.
    static constexpr int32_t kPortalRowViewPart = 6;

private:
    FieldRepetitions Repetitions() const;
    bool IsTableBrowse() const;
    /// Whether the view's row shows the window's current record; a view in
    /// no row follows the current record.
    bool IsCurrentRow() const;
    /// Whether the view's row is the current one and holds the object being edited.
    bool RowHasActiveObject() const;
    /// Whether a component that the layout draws on the current row only is drawn.
    bool RowCheck(bool tableForm);

    int16_t mRepetition{1};
    uint8_t mCloseDropDownOnClick{1};
    uint8_t mEmptyTableCell{0};
};

/// What fields that take drops share: writing a dropped value into the
/// record the view shows.
class ProDropTargetSupport {
public:
    /// The script trigger a drop runs before it writes, and its flags.
    static constexpr int32_t kDropTrigger = 3;
    static constexpr uint32_t kDropTriggerFlags = 4;
    /// The undo step a drop into the field being edited begins.
    static constexpr int32_t kDropUndoOperation = 19;

    /// Whether a field a portal row draws (without a view of its own) takes
    /// drops: in browse mode, a field that takes entry and drops.
    static bool CanDropOnRowField(DSDocWindow& window, const Quarn::FieldLayoutObject& field);
    /// A drop on such a field, written into the row's related record (`rows`,
    /// `rowKey`) as a drop on the field's own view would write it: text put
    /// into what the row shows of the field (`shown`); into a container,
    /// files, pictures and other data as the container's loading takes them,
    /// in a progress task named after the file. True when written.
    static bool DropOnRowField(DSDocWindow& window, Quarn::DBRowSet* rows, const Quarn::KTSerialKey<9>& rowKey,
                               const Quarn::FieldLayoutObject& field, const Quarn::unistring& shown, XDragRef* drag);

    /// The flavours of the drag over the field, one bit each (the flavour
    /// table's bits, 1 << number mod 32); rebuilt when a drag comes in.
    uint32_t GetFlavorMask() const { return mFlavorMask; }
    /// Rebuilds the mask from the flavours any item of the drag offers.
    void CollectDragFlavors(void* drag);
    bool HasFlavor(Quarn::QuadChar type) const;
    /// Whether the drag comes from the view `view` of `window`: the mask shows
    /// a drag-source record, and the record of the drag's `item` names a
    /// source of this process registered for that view and window.
    bool IsSameSource(XDragRef& drag, uint32_t item, const DSDocWindow* window, ViewID view) const;
    /// The end of a drop that wrote: every view shows the records anew and
    /// the user hears of the error. True when there was none.
    static bool EndDrop(DSDocWindow& window, const Quarn::DBError& error);
    /// Writes the value into the field of the record the view shows: the
    /// portal row's related record in a portal, else the window's record of
    /// the view. The object's script trigger runs first; the value is set as
    /// the entry sets it, a value the field cannot hold refused through the
    /// window's validation handler, and committed. Outside browse records
    /// (find mode, a row that is gone) the answer is an error.
    static Quarn::DBError WriteDroppedData(DSDocWindow& window, LayoutObjectView& view, const Quarn::DBData& data,
                                           const Quarn::DBFieldSpec& fieldSpec, const Quarn::LayoutObject& object);

protected:
    /// Switches the drop-target look of the behaviour's object on or off and
    /// shows it at once.
    static void ShowDropTarget(LayoutObjectBehavior& behavior, bool on);
    /// What every drop onto a field's own view does: `take` puts the drag in,
    /// given its first item, and answers whether it went in; a drag without
    /// items takes nothing. The drop may rebuild the views: the drop-target
    /// look is cleared only on a view that is still shown.
    static bool HandleDrop(LayoutObjectBehavior& behavior, void* drag,
                           const std::function<bool(XDragRef& drag, uint32_t item)>& take);
    /// A drop into a container that is not being edited: what the drag
    /// carries is loaded into `value` as the container's loading takes a
    /// drop, then `write` stores it, in a progress task named after the file.
    /// `inserted` tells whether anything was taken (nothing taken writes
    /// nothing: an empty value would only clear the field).
    static Quarn::DBError DropIntoContainer(DSDocWindow& window, XDragRef& drag, const Quarn::DBFieldSpec& fieldSpec,
                                           Quarn::DBData& value, bool& inserted,
                                           const std::function<Quarn::DBError(const Quarn::DBData&)>& write);
    /// EndDrop for a container: a file of the container cache itself is left
    /// where it is, and that is no failure. True when something went in.
    static bool EndContainerDrop(DSDocWindow& window, Quarn::DBError error, bool inserted);
    /// WriteDroppedData for the row `rowKey` of `rows`.
    static Quarn::DBError WriteDroppedRow(DSDocWindow& window, Quarn::DBRowSet* rows,
                                          const Quarn::KTSerialKey<9>& rowKey, const Quarn::DBData& data,
                                          const Quarn::DBFieldSpec& fieldSpec, const Quarn::LayoutObject& object);
    /// Starts the drag `drag` out of `view`, which lies in a layout view: the
    /// layout's controller learns where the drag starts and the layout view
    /// follows it (a pointer held near its edge scrolls it) until the drag
    /// ends. `origin` and `image` are the picture that follows the mouse.
    /// Whether a target took the drop.
    static bool RunLayoutDrag(LayoutObjectView& view, const ViewEvent& event, XDragRef* drag,
                              Quarn::CoordPoint origin, IImage* image);

private:
    uint32_t mFlavorMask{0};
};

/// Text-like fields and check-box and radio-button sets in browse and find mode.
class ProBrowseFieldLayoutObjectBehavior : public BrowseFieldLayoutObjectBehavior, public ProDropTargetSupport {
public:
    ProBrowseFieldLayoutObjectBehavior(LayoutObjectView* view, DSDocWindow* window,
                                       const Quarn::LayoutObject* object, int16_t repetition,
                                       bool forceFieldText)
        : BrowseFieldLayoutObjectBehavior(view, window, object, repetition), mForceFieldText(forceFieldText) {
    }

    bool ForcesFieldText() const { return mForceFieldText; }

    /// Text dragged onto the field: a field that takes entry and drops in
    /// the window's mode takes a drag that offers text.
    bool CanBeDragTarget() override;
    /// The field offers to copy the dragged text in, or to move it when it
    /// comes from this very field without the copy modifier held.
    void OnDragTargetEntered(void* drag) override;
    void OnDragTargetUpdated(void* drag) override { OfferDropAction(drag); }
    void OnDragTargetExited(void* drag) override;
    /// Puts the dropped text into a field that is not being edited and
    /// writes the record; true only when the text went in and was written.
    bool OnDragTargetDrop(void* drag) override;
    /// Drags the selected text of the field being edited out of it, when the
    /// user's preference allows: as UTF-16 and 8-bit text and with the record
    /// that tells this field, should the text come back to it, where it came
    /// from. `event` is in the view's coordinates. False when no drag began:
    /// the press then selects text as any other does. Only the text's own
    /// view asks, for a press that went down inside the selection it already
    /// held; a press on the field itself (the one that enters it) selects as
    /// the mouse moves and never drags what that selection has become.
    bool DragTextOut(const ViewEvent& event);

private:
    void OfferDropAction(void* drag);
    bool TakeDrop(XDragRef& drag);
    /// The drop into the text being edited: inserted at the caret the drag
    /// showed (a move from this field takes the text from its old place) and
    /// selected; true when the text changed.
    bool DropIntoEditedField(XDragRef* drag, DSDocWindow& window, LayoutObjectView& view);
    /// Find mode: the dropped text joins the field's criterion in the current request.
    bool DropIntoRequest(XDragRef* drag, DSDocWindow& window);

    bool mForceFieldText{false};
};

class BrowseContainerFieldLayoutObjectBehavior : public BrowseFieldLayoutObjectBehavior {
public:
    using BrowseFieldLayoutObjectBehavior::BrowseFieldLayoutObjectBehavior;
};

/// Container fields and graphic objects in browse and find mode.
class ContainerBrowseLayoutObjectBehavior : public BrowseContainerFieldLayoutObjectBehavior,
                                            public ProDropTargetSupport {
public:
    using BrowseContainerFieldLayoutObjectBehavior::BrowseContainerFieldLayoutObjectBehavior;

    /// Graphics never take the mouse: a click goes to what lies under them.
    bool ShouldPassEventToParent(Quarn::CoordPoint point) override;
    /// Enters the field as any field does, then hands the click to the content
    /// child; a double click opens what the container refers to. Inside a
    /// group that acts as one button the content only hears of the press.
    bool OnMouseDown(const ViewEvent& event) override;
    /// The content child hears of the release and of the field being left.
    bool OnMouseUp(const ViewEvent& event) override;
    void ExitObject(const ViewEvent* event) override;
    /// Containers redraw on every state change.
    bool IgnoresStateChange(State) override { return false; }

    /// A field that takes entry in browse mode takes any drag: what it holds
    /// is for the container's loading to sort out.
    bool CanBeDragTarget() override;
    void OnDragTargetEntered(void* drag) override;
    void OnDragTargetExited(void* drag) override;
    /// Puts the drag's data into the field: into the active object's data
    /// when the field is being edited (saved with the record), else straight
    /// into the record the view shows, in a progress task named after the
    /// file and a transaction of its own. A drag from this very container is
    /// refused. True when the data went in.
    bool OnDragTargetDrop(void* drag) override;

    /// Drags the content of the container being edited out of it.
    void OnMouseDragBegin(const ViewEvent& event) override;
    /// Hover and the content child follow the pointer only while the field
    /// may be entered.
    void OnMouseEnter(const ViewEvent& event) override;
    void OnMouseLeave(const ViewEvent& event) override;
    /// Supplies a promised flavour of a drag begun here from the record's
    /// data the view shows; false when there is none of that type.
    bool OnDragSourceDataRequest(uint32_t flavor, void* drag) override;

    /// Adds the flavours of the active object's container data to item 1 of
    /// the drag: the drag-source record `source`, the list of stream types
    /// and each of them promised (a sound as WAVE too), the text, the file
    /// reference's text (and a referenced metafile, promised). False
    /// for an empty container or a flavour that cannot be added.
    bool AddContainerDragFlavors(XDragRef* drag, const std::string& source);
    /// The found set may hold records, or the field keeps one value for its table.
    bool IsEnterableNow();
    /// The picture that follows the mouse while the content is dragged out:
    /// what the content shows, at the window's screen scale and opacity 0.7;
    /// `origin` is its top left from the pointer of `event`, in pixels. None
    /// without content shown.
    IImage::Ptr CreateContentDragImage(const ViewEvent& event, Quarn::CoordPoint& origin);

    /// Progress task of a file dropped onto a container that is not being edited.
    static constexpr int32_t kDropWriteTask = 14113;

    /// Once the layout's objects have changed (added, removed, reloaded), what
    /// the container's renderer made from the old ones is dropped, so that the
    /// content is loaded again.
    Quarn::LayoutObject* FetchLayoutObject(bool forget) override;

private:
    bool TakeDrop(XDragRef& drag, uint32_t item);

    uint64_t mStoreStamp{0};
    bool mStoreSeen{false};
};

/// Interactive containers, web viewers and charts in browse and find mode:
/// they take the mouse only when their object lets them and no script has
/// the window, a right click shows a chart's field menu, the hover look
/// stays while the pointer is over the component, and a focused chart on a
/// classic theme is ringed.
class ExternalBrowseLayoutObjectBehavior : public BrowseLayoutObjectBehavior {
public:
    ExternalBrowseLayoutObjectBehavior(LayoutObjectView* view, DSDocWindow* window,
                                       const Quarn::LayoutObject* object, int16_t repetition)
        : BrowseLayoutObjectBehavior(view, window, object), mRepetition(repetition) {}
    ~ExternalBrowseLayoutObjectBehavior() override;

    /// Engine error of a click on an interactive container with no record found.
    static constexpr int32_t kNoRecordsError = 2007;

    int16_t GetRepetition() const override { return mRepetition; }
    bool IsFirstRepetition() const override;
    void SetState(State state, bool on, LayoutObjectView* view = nullptr) override;
    void ExitObject(const ViewEvent* event) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;
    void OnMouseDragBegin(const ViewEvent& event) override;
    void OnMouseEnter(const ViewEvent& event) override;
    void OnMouseLeave(const ViewEvent& event) override;

    ExternalLayoutObjectView* GetExternalView() const;
    /// Whether the object takes the mouse: a web viewer with its interactive
    /// flag, an interactive container without field flag 4; all else does.
    bool AppliesInteraction();
    /// Whether the hover look follows the pointer: not for an interactive
    /// container with no record found (unless global).
    bool AllowsHover();
    /// A record is found, or the field is global.
    bool IsEnterableNow();
    /// The ring round a focused chart; none.
    ChartFocusRingView* GetChartFocusRing() const;
    void CreateChartFocusRing(LayoutObjectView& view);
    void RemoveChartFocusRing();

private:
    /// No script runs or waits, and none is paused by a trigger.
    bool WindowAcceptsUserInput();

    int16_t mRepetition{1};
    ViewID mFocusRing{0};
};

/// Every field in layout mode.
class DesignFieldLayoutObjectBehavior : public DesignLayoutObjectBehavior {
public:
    DesignFieldLayoutObjectBehavior(LayoutObjectView* view, DSDocWindow* window,
                                    const Quarn::LayoutObject* object, int16_t repetition)
        : DesignLayoutObjectBehavior(view, window, object), mRepetition(repetition) {}

    int16_t GetRepetition() const override { return mRepetition; }
    bool IsRepeating() const override;
    bool AreRepetitionsHorizontal() const override;
    bool IsFirstRepetition() const override;
    bool IsLastRepetition() const override;
    Quarn::CoordRect GetBounds() override;
    Quarn::CoordRect GetUnrotatedBounds() override;
    void SetBounds(const Quarn::CoordRect& rect, bool flag) override;
    LayoutObjectView* FindObjectView() override;

private:
    int16_t mRepetition{1};
};
