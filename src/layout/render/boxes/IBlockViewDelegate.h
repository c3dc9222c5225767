#pragma once

#include "basekit/unistring.h"

#include <cstdint>

class CSSBlockView;
struct ViewEvent;

/// Takes the mouse events and accessibility questions of a styled box view
/// (the items of option fields, the dots of slide controls).
class IBlockViewDelegate {
public:
    virtual ~IBlockViewDelegate() = default;
    virtual void OnBlockMouseDrag(CSSBlockView* block, const ViewEvent& event) = 0;
    virtual void OnBlockMouseDown(CSSBlockView* block, const ViewEvent& event) = 0;
    virtual void OnBlockMouseUp(CSSBlockView* block, const ViewEvent& event) = 0;
    virtual void OnBlockMouseEnter(CSSBlockView* block, const ViewEvent& event) = 0;
    virtual void OnBlockMouseLeave(CSSBlockView* block, const ViewEvent& event) = 0;
    virtual void OnBlockEndMouseTracking(CSSBlockView* block) = 0;
    /// One of the view system's view types; 10 and 12 are option items.
    virtual int32_t GetAutomationViewType() const = 0;
    virtual bool IsSelected() const = 0;
    /// -1 for none.
    virtual int16_t GetItemIndex() const = 0;
    virtual Quarn::unistring GetTitle() const = 0;
};
