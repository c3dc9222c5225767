#pragma once

#include "dbcore/DBError.h"
#include "ovengine/OVStyle.h"
#include "viewkit/IView.h"

class ActiveTextView;
class DSDocWindow;
class LayoutObjectView;
struct ViewEvent;
namespace Quarn {
class KTAbstractKey;
}

/// The view of the window's active object as the layout's views reach it:
/// where a click sends the entry, which views it edits and floats, and the
/// text view it edits in. The entry's view stands above the layout's views
/// and implements this; the views find it through the window
/// (DSDocWindow::GetActiveObjectView) and ask nothing when there is none.
class ActiveObjectHost {
public:
    virtual DSDocWindow& GetHostWindow() const = 0;
    virtual LayoutObjectView* GetActiveView() const = 0;
    virtual LayoutObjectView* GetEditView() const = 0;
    virtual ActiveTextView* GetTextView() const = 0;
    /// Whether the edit view shows interactive text that is being edited.
    virtual bool IsEditingInteractiveText() const = 0;
    /// The view an edit view of the object's view floats in.
    virtual IView* FindHostView(LayoutObjectView& view) const = 0;
    /// Makes the view's object the active object, for the click (if any).
    virtual Quarn::DBError GotoObject(IView& view, const ViewEvent* event) = 0;
    /// The same, in a portal row given by its key (the null key outside
    /// portals) and from the object's drawn state.
    virtual Quarn::DBError GotoObjectWithOptions(IView& view, const ViewEvent* event,
                                                 const Quarn::KTAbstractKey& portalRowKey,
                                                 Quarn::OVStyle::State state) = 0;
    /// Leaves the active object, keeping its changes.
    virtual Quarn::DBError GotoNoObject(const ViewEvent* event) = 0;

    /// The host that the view (the window's active object view) is; none for none.
    static ActiveObjectHost* Of(IView* view) {
        return view ? dynamic_cast<ActiveObjectHost*>(view) : nullptr;
    }

protected:
    ~ActiveObjectHost() = default;
};
