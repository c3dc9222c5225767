#pragma once

#include "ovengine/LayoutObject.h"

#include <vector>

namespace Quarn {

/// A slide control: one slide (panel) shows at a time, with a row of dots
/// under it, one per slide. Its slides are the objects of the store whose
/// parent is the control, in the control's order: the order the user gave
/// them by dragging their dots, else the store's. Which slide shows is the
/// store's (the active panel), as for tab controls.
class DotLayoutObject : public ContainerLayoutObject {
public:
    /// One slide, holding the objects placed on it.
    class Panel : public ContainerLayoutObject {
    public:
        Panel() : ContainerLayoutObject(kSlidePanelObject) {}

        /// The control the slide belongs to; none for a slide outside one.
        DotLayoutObject* GetControl(const LayoutObjectStore& store) const;
        /// The slide's place among its control's slides, from 0; -1 outside a control.
        int32_t GetPanelIndex(const LayoutObjectStore& store) const;
        bool IsActivePanel(const LayoutObjectStore& store) const;
        /// Shows the slide in its control; false, nothing changed, outside a control.
        bool MakePanelActive(LayoutObjectStore& store) const;
    };

    /// Flag-byte bits: the dots are not shown; swipes do not change slides.
    static constexpr uint8_t kHideDotsFlag = 0x1;
    static constexpr uint8_t kNoSwipeFlag = 0x2;

    DotLayoutObject() : ContainerLayoutObject(kSlideControlObject) {}

    uint8_t GetDotFlags() const { return mDotFlags; }
    void SetDotFlags(uint8_t flags) { mDotFlags = flags & (kHideDotsFlag | kNoSwipeFlag); }
    bool HidesDots() const { return (mDotFlags & kHideDotsFlag) != 0; }
    bool SwipeDisabled() const { return (mDotFlags & kNoSwipeFlag) != 0; }

    /// The slides in the control's order.
    std::vector<Panel*> GetPanels(const LayoutObjectStore& store) const;
    /// Puts the slide at `index` among the slides; false, nothing changed,
    /// for an object that is no slide here or an index past the last.
    bool MoveSlide(const LayoutObjectStore& store, const KTAbstractKey& slide, size_t index);

protected:
    void WriteKindData(SwapOStream& out) const override;
    bool ReadKindData(SwapIStream& in, uint8_t version) override;

private:
    uint8_t mDotFlags{0};
    /// Slide serials in the control's order; slides not named follow in store order.
    std::vector<uint64_t> mSlideOrder;
};

} // namespace Quarn
