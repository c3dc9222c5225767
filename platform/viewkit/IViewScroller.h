#pragma once

#include "basekit/Coord.h"
#include "viewkit/Forward.h"

#include <cstdint>

/// One axis's scroller as a ScrollView drives it: a value along the scroll range
/// and the share of the document that shows. Scroll bars implement it; the
/// scroll view keeps one of its own per axis.
class IViewScroller {
public:
    enum ScrollerStyle : int32_t { kLegacyStyle = 0, kOverlayStyle = 1 };

    virtual ~IViewScroller() = default;

    /// 0 at the start of the scroll range, 1 at its end (0 when nothing scrolls).
    virtual double GetValue() const = 0;
    virtual void SetValue(double value) = 0;
    /// The visible part of the document as a share of it, 0..1 (1: all shows).
    virtual double GetKnobProportion() const = 0;
    virtual void SetKnobProportion(double proportion) = 0;
    /// The scroller's view, when it is one.
    virtual IView* GetView() { return nullptr; }
    virtual int32_t GetScrollerStyle() const { return kLegacyStyle; }
    virtual void SetScrollerStyle(int32_t) {}

    /// The desktop's scroll bars: classic ones with arrows, 17 units thick.
    static int32_t GetPlatformPreferredScrollerStyle() { return kLegacyStyle; }
    static Quarn::Coord GetPlatformPreferredScrollerSize() { return 17; }
};
