#pragma once

#include "basekit/Coord.h"

#include <cstdint>

class IView;
struct igColor;
struct ViewEvent;

/// What a text view tells the view it works for (the active object view, a
/// text-object view) and asks of it.
class ITextViewDelegate {
public:
    virtual ~ITextViewDelegate() = default;

    /// The text's new height (only told while the text has no vertical scroll
    /// bar); returns the height the delegate took.
    virtual Quarn::Coord TextHeightChanged(Quarn::Coord height) = 0;
    /// The text's new width and its alignment (0 left, 1 centre, 2 right, 3
    /// justified); returns the width the delegate took.
    virtual Quarn::Coord TextWidthChanged(Quarn::Coord width, int32_t alignment) = 0;
    virtual IView* GetRowView() = 0;
    virtual void GetBackgroundColor(igColor& color) = 0;
    /// Whether the text view may handle the mouse event (null: any mouse event).
    virtual bool ShouldHandleMouseEvent(const ViewEvent* event) = 0;
    virtual void OnTextMouseUp() = 0;
    virtual void OnTextSelectionChanged() = 0;
};
