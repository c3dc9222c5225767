/*
 * Declares, as pure virtual calls only, what code holding a text view can ask of it, so that
 * callers depend on no concrete class. An ITextView is itself a view, through CVBasic, and through
 * its second base it also receives the active object view's decision about mouse events. Nothing
 * here keeps state or has a default body, so an operation added here must be implemented by each
 * concrete text view before it can be created.
 */
#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "viewkit/BaseView.h"

class ITextViewDelegate;
class ITextViewTextObjectProvider;
class XText;

/// Lets the active object view decide whether a view consumes its mouse events
/// (the base view handlers are then not called).
class IActiveObjectViewEventDelegate {
public:
    virtual ~IActiveObjectViewEventDelegate() = default;
    virtual void SetConsumesMouseEvents(bool consume) = 0;
};

/// The text-view operations, as callers that hold any text view see them.
class ITextView : public CVBasic, public IActiveObjectViewEventDelegate {
public:
    virtual void Init(IView* scrollerHost) = 0;
    virtual void SetOwnerView(IView* owner) = 0;
    virtual void EnsureOwnText() = 0;
    // Setting a provider does not by itself replace the shown text: while its IsProvidingText
    // answers false, the view keeps its own.
    virtual void SetTextObjectProvider(ITextViewTextObjectProvider* provider) = 0;
    virtual ITextViewTextObjectProvider* GetTextObjectProvider() const = 0;
    virtual void AttachText(XText* text) = 0;
    virtual void SetTextContent(const Quarn::unistring& characters) = 0;
    virtual void GetString(Quarn::unistring& out) = 0;
    virtual void SetRefreshSelectionOnMouseUp(bool on) = 0;
    virtual bool IsEditable() const = 0;
    virtual XText* GetText() = 0;
    virtual void TextChanged(XText* text, bool recalculate) = 0;
    virtual Quarn::Coord GetVisibleWidth() const = 0;
    // The delegate is asked about mouse events through ShouldHandleMouseEvent, whereas
    // SetConsumesMouseEvents is told the decision beforehand.
    virtual void SetDelegate(ITextViewDelegate* delegate) = 0;
    virtual void GetVisibleRect(Quarn::CoordRect& out) const = 0;
    virtual Quarn::CoordPoint ConvertPointToContent(Quarn::CoordPoint point) const = 0;
    virtual void SetScrollerHost(IView* host) = 0;
    virtual IView* GetScrollerHost() const = 0;
    virtual void ScrollSelectionIntoView(bool suppress) = 0;
    virtual void Redisplay() = 0;
    virtual Quarn::Coord MeasureText(const Quarn::unistring& text, size_t count) = 0;
    // Check the result before using `out`. ITextView does not itself derive from
    // ITextBaselineAlignable, though the call looks alike.
    virtual bool GetFirstBaseline(Quarn::CoordPoint& out) const = 0;
    virtual void BeginBatch() = 0;
    virtual void EndBatch() = 0;
    virtual void OnTextDragEnter(Quarn::CoordPoint point) = 0;
    virtual void OnTextDragLeave(Quarn::CoordPoint point) = 0;
    virtual void OnTextDragWithin(Quarn::CoordPoint point) = 0;
    virtual void BeginTemporaryText(const Quarn::unistring& characters) = 0;
    virtual void EndTemporaryText() = 0;
};
