#pragma once

#include "dbcore/KTKey.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewBuilder.h"
#include "layout/render/LayoutViewController.h"
#include "layoutmode/views/LayoutTextEditor.h"
#include "viewkit/Forward.h"

#include <functional>
#include <memory>

class LayoutObjectView;
class LayoutObjectViewFactory;
class OVDocWindow;
class XDragRef;
namespace Quarn {
class LayoutPartList;
class OVLayout;
}

/// The layout-mode builder: the form build, over which layout mode stacks its
/// layers in a front-layer container (guide layers, the glow, the selection
/// layer); a layout the account may not see shows its message alone. It
/// makes sure the views of the selected objects exist afterwards.
class DesignModeLayoutViewBuilder : public LayoutViewBuilder {
public:
    using LayoutViewBuilder::LayoutViewBuilder;
    void Build() override;

private:
    void AddFrontLayers(IView& container, SelectionViewManager& selection);
    /// The handle of the layout's width, right of the layout.
    void AddWidthHandle(SelectionViewManager& selection);
    /// The outlines of the device sizes the preference shows, from the layout's corner.
    void AddDeviceGuides();
};

/// The layout view controller of a document window: it makes the layout view
/// in the document view and builds the current layout's views into it; in
/// layout mode it builds with the layout-mode builder, gives the window's
/// selection views to the object views and turns gestures on the empty
/// layout into marquee selection or new objects of the current tool.
class ProLayoutViewController : public LayoutViewController {
public:
    /// The layout tools, as the window numbers them.
    enum Tool : int32_t {
        kNoTool = 0,
        kPointerTool = 1,
        kTextTool = 2,
        kLineTool = 3,
        kRectangleTool = 4,
        kButtonTool = 5,
        kFieldTool = 6,
        kControlTool = 7,
        kChartTool = 8,
        kWebViewerTool = 9,
        kPortalTool = 10,
        kFormatPainterTool = 11,
        kButtonBarTool = 12,
    };
    /// The view system's cursors the tools show.
    static constexpr int32_t kArrowCursor = 0, kTextCursor = 1, kDrawingCursor = 2, kFormatPainterCursor = 15;

    explicit ProLayoutViewController(OVDocWindow& window);
    ~ProLayoutViewController() override;

    /// Makes the layout view as a child of the document view.
    void MakeLayoutView(IView* documentView);
    /// Whether the document view controller's update pass is rebuilding the layout view.
    bool IsInUpdatePass() const;
    void SetInUpdatePass(bool on);

    IView* GetActiveObjectView() const override;
    DSDocWindow* GetWindowModel() const override;
    LayoutObjectViewFactory* GetObjectViewFactory() const override { return mFactory.get(); }
    IPlatformControlViewFactory* GetControlViewFactory() const override;
    SelectionViewManager* GetSelectionViewManager() const override;
    LayoutViewBuilder* GetOrCreateViewBuilder() override;
    /// The layout view's cursor in layout mode follows the tool.
    int32_t GetDefaultCursor() const override;
    /// In browse and find mode a click enters the object pressed; in layout
    /// mode a press on the empty layout starts a marquee or a new object.
    void OnMouseDown(const ViewEvent& event) override;
    void OnTrackDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers,
                     uint32_t flags) override;
    void OnMouseUp(const ViewEvent& event) override;
    void OnMouseDragBegin(const ViewEvent& event) override;
    void OnMouseDragEnd(const ViewEvent& event) override;
    void OnKeyModifiersChanged(const ViewEvent& event) override;
    /// A drag begun in the layout scrolls it while the pointer is held
    /// within 8 points of the edge of the window's scrolled content, or
    /// beyond it: by four times the distance past that margin, each tick.
    bool OnDragTimer(int64_t kind) override;
    /// Scrolls the window the least that shows the rectangle (the layout's
    /// points), its top-left corner winning when it is larger than what the
    /// window shows; false when nothing needed to move.
    bool ScrollLayoutRectIntoView(const Quarn::CoordRect& rect);
    /// Whether any of the rectangle (the layout's points) is shown in the window.
    bool IsLayoutRectShown(const Quarn::CoordRect& rect) const;
    /// How far inside the shown content's edge a held pointer scrolls, and
    /// how many times the distance past that margin a tick scrolls.
    static constexpr Quarn::Coord kAutoscrollMargin = 8;
    static constexpr double kAutoscrollFactor = 4;
    bool BeginTextEditing(LayoutObjectView& view, const Quarn::CoordPoint* at) override;
    void EndTextEditing() override { mTextEditor.End(); }
    bool IsEditingText(const Quarn::LayoutObject& object) const override { return mTextEditor.IsEditing(object); }
    bool IsEditingAnyText() const override { return mTextEditor.IsEditing(); }
    /// The text being edited is kept as one step when another is entered,
    /// so a switch is allowed in layout mode, unless a modeless dialog is up
    /// (its changes go to the text it was opened for).
    bool AllowsActiveTextSwitch() const override;
    LayoutTextEditor& GetTextEditor() { return mTextEditor; }
    /// With the format painter, the application's painter paints the selection.
    void ApplyFormatPainter() override;
    /// While off, a left press on the empty layout keeps the selection.
    void SetBackgroundClickDeselects(bool on) { mBackgroundClickDeselects = on; }

    /// The object type a tool makes; 0 for a tool that makes none.
    static int32_t GetToolObjectType(const OVDocWindow& window, int32_t tool);
    /// Moves `end` by one on each axis on which it equals `start`, so that a
    /// drag always spans at least one point.
    static void MakeDragNonEmpty(Quarn::CoordPoint start, Quarn::CoordPoint& end);
    /// Makes an object of the type in the rectangle, with its view; the view
    /// of the object under creation when there is one, none when the layout
    /// cannot be changed.
    LayoutObjectView* CreateNewLayoutObject(int32_t type, Quarn::CoordRect rect);
    /// Puts a new object into its container (none: the layout itself) and
    /// gives it what its kind starts with (GiveNewObjectDefaults, the tool
    /// telling a chart from a web viewer); false for an object that has no
    /// key or is not of the type.
    bool InitNewLayoutObject(Quarn::LayoutObject& object, const Quarn::LayoutObject* parent, int32_t type);
    /// Insert in layout mode: a new object of the type (a field shown as
    /// `displayType`) at its default size where the user last clicked on the
    /// layout, or at the body's top left, as one step; its set-up follows as
    /// for a drawn one. False when no object stayed.
    bool InsertNewObject(int32_t type, int32_t displayType = 0);
    /// Whether an object made by a tool is under way.
    bool IsCreatingObject() const { return mNewObjectKey.GetValue() != 0; }

    OVDocWindow& GetWindow() const { return mWindow; }
    /// The innermost container shown whose frame holds the rectangle's top
    /// left corner (layout view coordinates) and that takes objects of the
    /// type: a tab or slide panel, a popover or a portal; none when the
    /// object goes on the layout itself.
    const Quarn::LayoutObject* FindContainerObjectAt(Quarn::CoordRect rect, int32_t type) const;

    // Drags let go on the layout in layout mode: layout objects from another
    // layout, a text, a picture or a picture file.
    /// Flavour bits of a drag, each the flavour's number modulo 32.
    static constexpr uint32_t kLayoutDataFlavourBit = 0x1;
    static constexpr uint32_t kTextFlavourBits = 0x2 | 0x4 | 0x80000;
    static constexpr uint32_t kLayoutObjectsFlavourBit = 0x40000000;
    /// The flavours any item of the drag offers, as bits.
    static uint32_t CollectDragFlavours(XDragRef* drag);
    /// Gives the rectangle the size the layout data of the drag's first item
    /// states (two floats: width, height), kept within 1..32000; false, the
    /// rectangle kept, when the drag has none, or fewer than 8 bytes of it,
    /// or a size that is no number.
    bool ApplyDraggedLayoutSize(XDragRef* drag, Quarn::CoordRect& rect) const;
    bool CanBeDragTarget(void* drag) override;
    void OnDragTargetEntered(void* drag) override;
    void OnDragTargetUpdated(void* drag) override;
    void OnDragTargetExited(void* drag) override;
    /// True when the drop made something, as one undo step; a refused drop
    /// gives up the layout when the drop opened it.
    bool OnDragTargetDrop(void* drag) override;
    /// Where a drag of layout objects would land, in the layout's points.
    const Quarn::CoordRect& GetDropFeedback() const { return mDropFeedback; }
    /// Shift's lock of a drag of layout objects: 0 none, 3 across, 7 up and down.
    int32_t GetDropAxisLock() const { return mDropAxisLock; }

    // The field and part tools dragged from the layout bar onto the layout:
    // the pointer is followed from where it left the bar until the button is
    // let go. Keys do nothing meanwhile; a release off the layout, a lost
    // capture or the window closing ends the drag with nothing made.
    /// The field is made at once and moves with the pointer as a moved
    /// selection does (snapping, its marks shown); let go on the layout it
    /// is set up there (Specify Field), the whole drag one undo step, and
    /// anywhere else it goes with its step. True when a field stayed.
    bool TrackNewField(Quarn::CoordPoint screenPoint);
    /// A part let go inside a part (or below them all) takes its place above
    /// the line where it was let go, its kind chosen in Part Setup, as one
    /// undo step; a place no part can take is refused (3752). True when a
    /// part was added.
    bool TrackNewPart(Quarn::CoordPoint screenPoint);
    /// The part whose band holds y (its top and bottom included), hidden
    /// parts left out; -1 for none.
    static int32_t FindPartIndexAtY(const Quarn::LayoutPartList& parts, Quarn::Coord y);
    /// Where a new part ending at `boundary` goes: before part `index` (-1:
    /// after the last), `size` high. False when the place is refused: within
    /// a point of a part's bottom, or next to parts that leave no kind for it.
    static bool ResolveNewPartPlacement(const Quarn::LayoutPartList& parts, Quarn::Coord boundary, int32_t& index,
                                        Quarn::Coord& size);

private:
    /// The drag's first item's rectangle (moved with the mouse), in the
    /// layout view's coordinates; false without one.
    bool GetDraggedItemRect(XDragRef* drag, Quarn::CoordRect& rect) const;
    /// The drag's mouse, in the layout view's coordinates.
    Quarn::CoordPoint GetDragPointInLayout(XDragRef* drag) const;
    /// Makes the object the drop carries, as one undo step; false when
    /// nothing was made.
    bool RunDropCommand(XDragRef* drag, uint32_t item);
    /// How a tool drag's loop ended.
    enum class ToolDragEnd { kReleased, kAbandoned, kWindowGone };
    /// Holds the mouse and reads the queue until the left button is let go,
    /// calling `step` with each move (layout view coordinates, and whether
    /// the pointer is over the window's views); `point` and `inWindow` tell
    /// the last place seen.
    /// The layout view's drag timer runs with `timerKind` meanwhile: held
    /// near the window's edge, the layout scrolls and `step` follows.
    ToolDragEnd RunToolDragLoop(Quarn::CoordPoint& point, bool& inWindow, int64_t timerKind,
                                const std::function<void(Quarn::CoordPoint, bool)>& step);
    /// A tick of a tool drag's timer: with the pointer once over the window's
    /// content and now held within 8 points of its edge or beyond, the layout
    /// scrolls by four times that distance (the part tool's only up and
    /// down) and the feedback follows the place now under the pointer.
    bool AutoscrollToolDrag(int64_t kind);
    /// Where a layout view point lies in the scrolled content, and the
    /// content's shown bounds shrunk by the autoscroll margin.
    bool AutoscrollArea(Quarn::CoordPoint inLayoutView, Quarn::CoordPoint& inContent, Quarn::CoordRect& inner) const;
    /// A screen point in the layout view's coordinates, and whether it lies
    /// over the window's views.
    bool ScreenToLayoutView(Quarn::CoordPoint screen, Quarn::CoordPoint& point, bool* inWindow = nullptr) const;
    /// Browse, find and preview: a click enters the object pressed; on the
    /// empty layout a right click opens the window's context menu and any
    /// other click on an empty list is refused (2007).
    void OnMouseDownOutsideLayoutMode(const ViewEvent& event);
    int32_t Tool() const;
    bool IsSelectingTool() const;
    /// The lowest point a drag may start from to make an object: the last
    /// part's bottom, or an open popover's when the drag starts in it.
    Quarn::Coord DragLimit(Quarn::CoordPoint start) const;
    /// The object under creation takes the rectangle spanned by the points.
    void ResizeNewObject(Quarn::CoordPoint start, Quarn::CoordPoint current);
    /// The creation's end at the release: the set-up, the tool and the views.
    void FinishNewObject();
    /// Brings a just drawn object onto the layout (asking for room below, else moving
    /// it up); whether it moved.
    bool KeepNewObjectOnLayout(Quarn::OVLayout& layout, const Quarn::LayoutObject& object);
    void ForgetNewObject();

    OVDocWindow& mWindow;
    std::unique_ptr<LayoutObjectViewFactory> mFactory;
    std::unique_ptr<DesignModeLayoutViewBuilder> mDesignModeBuilder;
    ViewID mNewObjectView{0};
    Quarn::KTSerialKey<9> mNewObjectKey;
    bool mNewObjectByClick{false};
    Quarn::CoordPoint mPressPoint;
    Quarn::CoordPoint mDragPoint;
    bool mBackgroundClickDeselects{true};
    LayoutTextEditor mTextEditor{mWindow};
    uint32_t mFlavourMask{0};
    Quarn::CoordRect mDropFeedback;
    int32_t mDropAxisLock{0};
    // The tool drag under way: its timer's kind (0 for none), the pointer's
    // last place on the screen, whether it has been over the window's
    // content yet, and the step that follows it.
    int64_t mToolDragKind{0};
    Quarn::CoordPoint mToolDragScreen;
    bool mToolDragEntered{false};
    std::function<void(Quarn::CoordPoint, bool)> mToolDragStep;
};
