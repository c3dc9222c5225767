#pragma once

class CSSBlockView;
class IView;

/// A layout-object view that shows its text in an editable text view, which
/// the active object view takes over while the text is edited.
class IInteractiveTextLayoutObjectView {
public:
    virtual ~IInteractiveTextLayoutObjectView() = default;
    virtual IView* GetTextView() = 0;
    /// Whether the view's own text view draws and edits the text; cleared while
    /// the active text view edits it in its place.
    virtual void SetTextViewInCharge(bool inCharge) = 0;
    virtual bool IsTextViewInCharge() const = 0;
    /// Whether the text is edited interactively (fields shown as edit boxes,
    /// lists and calendars in browse and find mode).
    virtual bool IsInteractiveTextEnabled() = 0;
    /// The view that holds the text view.
    virtual CSSBlockView* GetTextBlockView() const = 0;
};
