#pragma once

class XText;

/// Hands a text view the text to show on demand: a field or text-object view
/// that keeps its display text itself. The text is borrowed for one draw or
/// measure and given back.
class ITextViewTextObjectProvider {
public:
    virtual ~ITextViewTextObjectProvider() = default;

    /// False while the provider has nothing to show; the view then keeps its own text.
    virtual bool IsProvidingText() const = 0;
    virtual XText* AcquireTextObject() = 0;
    virtual void ReleaseTextObject(XText* text) = 0;
};
