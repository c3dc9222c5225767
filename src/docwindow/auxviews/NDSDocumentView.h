#pragma once

#include "docwindow/auxviews/CVContentView.h"

class DocViewController;

/// The content view as the document view of a window's scroll view.
class CVNDSBridgeDocView : public CVContentView {
public:
    /// The controller also becomes the view's text-input target with its window.
    void SetController(OVContentViewController* controller);
};

/// The view the window's scroll view scrolls; the layout view lies in it. It
/// draws nothing of its own.
class NDSDocumentView : public CVNDSBridgeDocView {
public:
    /// Room kept beside a rectangle scrolled into view horizontally.
    static constexpr Quarn::Coord kScrollMargin{26};

    NDSDocumentView() { SetDoesDrawContent(false); }

    void SetController(DocViewController* controller);
    DocViewController* GetController() const { return mController; }

    /// Widens a descendant's rectangle (document coordinates) that scrolls into
    /// `visible` horizontally by a margin on the side it enters from, so that
    /// it does not end flush with the window's edge.
    void AdjustScrollRectOfDescendent(Quarn::CoordRect& rect, const Quarn::CoordRect& visible,
                                      IView* descendant) override;
    /// A press beside the layout ends the text typed in layout mode, as a
    /// press on the empty layout does.
    bool OnMouseDown(const ViewEvent& event) override;

private:
    DocViewController* mController{nullptr};
};
