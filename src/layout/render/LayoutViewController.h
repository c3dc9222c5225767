#pragma once

#include "basekit/Coord.h"
#include "basekit/RefCountedObj.h"
// Subclasses destroy the owned builders, so their types must be complete.
#include "layout/render/MultiRowViewBuilder.h"
#include "viewkit/Forward.h"

#include <cstdint>
#include <memory>

class DSDocWindow;
class IPlatformControlViewFactory;
class LayoutObjectView;
class LayoutObjectViewFactory;
class LayoutView;
class SelectionViewManager;
namespace Quarn {
class LayoutObject;
}

/// Makes a window's layout view and chooses the builder that fills it:
/// form view builds one record, list and table view their rows. The input
/// the layout view receives comes here; the base ignores it, and the
/// layout-mode controller gives it meaning.
class LayoutViewController {
public:
    LayoutViewController() = default;
    virtual ~LayoutViewController();
    LayoutViewController(const LayoutViewController&) = delete;
    LayoutViewController& operator=(const LayoutViewController&) = delete;

    /// Makes the layout view, initialised with the window and this controller, in the parent.
    virtual LayoutView* CreateLayoutView(IView* parent);
    virtual LayoutView* GetLayoutView() const { return mLayoutView.get(); }
    virtual SelectionViewManager* GetSelectionViewManager() const { return nullptr; }
    virtual IView* GetActiveObjectView() const = 0;
    /// None without a window model or factory.
    virtual LayoutViewBuilder* GetOrCreateViewBuilder();
    /// None in form view until the window first showed list or table view.
    virtual MultiRowViewBuilder* GetMultiRowViewBuilder();
    virtual DSDocWindow* GetWindowModel() const = 0;
    virtual LayoutObjectViewFactory* GetObjectViewFactory() const = 0;
    /// The maker of the text views the layout view's own views show; none.
    virtual IPlatformControlViewFactory* GetControlViewFactory() const { return nullptr; }
    virtual int32_t GetDefaultCursor() const { return 0; }

    virtual void OnMouseDown(const ViewEvent&) {}
    virtual void OnTrackDrag(Quarn::CoordPoint /*start*/, Quarn::CoordPoint /*current*/,
                             uint64_t /*modifiers*/, uint32_t /*flags*/) {}
    virtual void OnMouseUp(const ViewEvent&) {}
    virtual void OnMouseDragBegin(const ViewEvent&) {}
    virtual void OnMouseDragEnd(const ViewEvent&) {}
    virtual void OnKeyModifiersChanged(const ViewEvent&) {}
    /// Whether the layout view takes a drag as a whole; the base takes none.
    virtual bool CanBeDragTarget(void* /*drag*/) { return false; }
    virtual void OnDragTargetEntered(void* /*drag*/) {}
    virtual void OnDragTargetUpdated(void* /*drag*/) {}
    virtual void OnDragTargetExited(void* /*drag*/) {}
    virtual bool OnDragTargetDrop(void* /*drag*/) { return false; }
    /// A tick of the layout view's drag timer; true when it scrolled.
    virtual bool OnDragTimer(int64_t /*value*/) { return false; }
    /// Where a drag that the layout follows is now, and where it was last
    /// taken from, in the coordinates of the layout view's top-level view:
    /// set where a view of the layout starts a drag and at each step of it.
    void SetTrackPoint(Quarn::CoordPoint point) { mTrackPoint = point; }
    void SetTrackAnchor(Quarn::CoordPoint point) { mTrackAnchor = point; }
    Quarn::CoordPoint GetTrackPoint() const { return mTrackPoint; }
    Quarn::CoordPoint GetTrackAnchor() const { return mTrackAnchor; }
    virtual void OnLayoutDone(IView* /*contentView*/) {}
    /// Layout mode's editing of a text object's own text, with the caret at
    /// the point (layout-view coordinates) or after the text; the base
    /// edits nothing.
    virtual bool BeginTextEditing(LayoutObjectView& /*view*/, const Quarn::CoordPoint* /*at*/) { return false; }
    /// Ends the editing, keeping what was typed.
    virtual void EndTextEditing() {}
    virtual bool IsEditingText(const Quarn::LayoutObject& /*object*/) const { return false; }
    /// Whether any text is being edited in place now.
    virtual bool IsEditingAnyText() const { return false; }
    /// Whether a click may start editing another text while one is edited;
    /// the base never lets it.
    virtual bool AllowsActiveTextSwitch() const { return false; }
    /// A click with the format painter has ended: the painter paints what it
    /// selected. The base paints nothing.
    virtual void ApplyFormatPainter() {}
    /// The view that receives the layout background view.
    virtual IView* GetBackgroundHost() const;

    /// Rebuilds the layout view with the builder for the window's view.
    void BuildViews();

protected:
    /// The builder of list and table view's rows.
    virtual std::unique_ptr<MultiRowViewBuilder> MakeMultiRowViewBuilder();

private:
    Quarn::RefCountedObjPtr<LayoutView> mLayoutView;
    std::unique_ptr<LayoutViewBuilder> mFormBuilder;
    std::unique_ptr<MultiRowViewBuilder> mMultiRowBuilder;
    Quarn::CoordPoint mTrackPoint;
    Quarn::CoordPoint mTrackAnchor;
};
