#pragma once

#include "layout/render/scrollbars/ScrollBar.h"

class ScrollView;

/// A scroll bar along an edge of a document window, drawn in the same classic
/// look as the bars inside layouts. Unlike those it scrolls in every mode,
/// layout mode included: it moves the window's view, not a layout object's
/// content. A press on its arrows or page areas scrolls by a line or a page, a
/// drag of its thumb moves the document with it; work that waits for the end
/// of a drag (the rows of a list) is done when the thumb is let go.
class DocumentScrollBar final : public ScrollBar {
public:
    /// Thumbs are never shorter than this, so that a long list's stays easy to take.
    static constexpr Quarn::Coord kDocumentMinimumThumbLength = 14.0;

    DocumentScrollBar(Quarn::OVWindowModel* window, bool horizontal);

    bool TracksMouse() const override { return true; }
    bool IsScrollEnabled() const override { return IsEnabled() && !IsFullyShown(); }
    bool OnMouseUp(const ViewEvent& event) override;

protected:
    Quarn::Coord GetDefaultMinimumThumbLength() const override { return kDocumentMinimumThumbLength; }

private:
    ScrollView* GetScrollView() const;
    /// Hands a step of the bar to the scroll view it stands along.
    void Scroll(int32_t part);
};
