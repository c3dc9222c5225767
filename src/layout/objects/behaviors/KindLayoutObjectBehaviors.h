#pragma once

#include "layout/objects/behaviors/BrowseLayoutObjectBehavior.h"
#include "layout/objects/behaviors/DesignLayoutObjectBehavior.h"

// The behaviours of the object kinds with rules of their own. What sets each
// apart comes with its kind's views; until then they act as their bases.

class BrowseGroupLayoutObjectBehavior : public BrowseLayoutObjectBehavior {
public:
    using BrowseLayoutObjectBehavior::BrowseLayoutObjectBehavior;
};

class BrowseTabPanelLayoutObjectBehavior : public BrowseLayoutObjectBehavior {
public:
    using BrowseLayoutObjectBehavior::BrowseLayoutObjectBehavior;
};

class BrowseDotPanelLayoutObjectBehavior : public BrowseLayoutObjectBehavior {
public:
    using BrowseLayoutObjectBehavior::BrowseLayoutObjectBehavior;
};

/// A portal in browse mode: a press enters it at the row pressed, or types
/// into the field of the row under the pointer.
class BrowsePortalLayoutObjectBehavior : public BrowseLayoutObjectBehavior {
public:
    using BrowseLayoutObjectBehavior::BrowseLayoutObjectBehavior;
    /// Makes the portal the active object at the row last pressed, else at
    /// the active object's row when that lies in the portal, else at none.
    bool EnterObject(const ViewEvent* event) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& /*event*/) override { return true; }
    void HandleDrag(Quarn::CoordPoint, Quarn::CoordPoint, uint64_t) override {}

private:
    /// Enters the field of the related record's row under the point (the add
    /// row's field when the point lies there); false when no field lies there.
    bool EnterRowField(const ViewEvent& event);
};

class DesignTabPanelLayoutObjectBehavior : public DesignLayoutObjectBehavior {
public:
    using DesignLayoutObjectBehavior::DesignLayoutObjectBehavior;
};

class DesignDotPanelLayoutObjectBehavior : public DesignLayoutObjectBehavior {
public:
    using DesignLayoutObjectBehavior::DesignLayoutObjectBehavior;
};

class DesignPortalLayoutObjectBehavior : public DesignLayoutObjectBehavior {
public:
    using DesignLayoutObjectBehavior::DesignLayoutObjectBehavior;
};

class BrowseTextLayoutObjectBehavior : public BrowseLayoutObjectBehavior {
public:
    using BrowseLayoutObjectBehavior::BrowseLayoutObjectBehavior;
};

/// A text object in layout mode: the text tool's click, or a double click
/// with the pointer, puts the caret into its text, and while its text is
/// edited a click in it moves the caret.
class DesignTextLayoutObjectBehavior : public DesignLayoutObjectBehavior {
public:
    using DesignLayoutObjectBehavior::DesignLayoutObjectBehavior;
    bool ShouldPassEventToParent(Quarn::CoordPoint point) override;
    bool CanEnterObject(const ViewEvent* event) override;
    bool OnMouseDown(const ViewEvent& event) override;
    bool OnMouseUp(const ViewEvent& event) override;

private:
    /// Starts (or goes on with) the editing, the caret at the event's point.
    bool EnterText(const ViewEvent& event);
    bool IsBeingEdited();
};

class BrowseButtonLayoutObjectBehavior : public BrowseLayoutObjectBehavior {
public:
    using BrowseLayoutObjectBehavior::BrowseLayoutObjectBehavior;
    /// A release over the button while it looks pressed performs its action
    /// once; a release elsewhere only clears the pressed look.
    bool OnMouseUp(const ViewEvent& event) override;
};

class DesignButtonLayoutObjectBehavior : public DesignLayoutObjectBehavior {
public:
    using DesignLayoutObjectBehavior::DesignLayoutObjectBehavior;
};

/// A button of a button bar.
class BrowseSegmentLayoutObjectBehavior : public BrowseButtonLayoutObjectBehavior {
public:
    using BrowseButtonLayoutObjectBehavior::BrowseButtonLayoutObjectBehavior;
};

class DesignSegmentLayoutObjectBehavior : public DesignButtonLayoutObjectBehavior {
public:
    using DesignButtonLayoutObjectBehavior::DesignButtonLayoutObjectBehavior;
};
