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

class BrowsePortalLayoutObjectBehavior : public BrowseLayoutObjectBehavior {
public:
    using BrowseLayoutObjectBehavior::BrowseLayoutObjectBehavior;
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
