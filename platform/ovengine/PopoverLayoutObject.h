#pragma once

#include "ovengine/LayoutObject.h"

namespace Quarn {

/// A popover: a floating panel of objects that belongs to a popover button
/// (its parent) and opens beside it. Its title is the object's text. It is
/// open while the store names it as the active popover.
class PopoverLayoutObject : public ContainerLayoutObject {
public:
    /// The side of the button the popover lies on. The arrow points back at
    /// the button, so it stands on the opposite side of the popover.
    enum Edge : int32_t { kRight = 0, kBottom = 1, kLeft = 2, kTop = 3 };
    /// Option flags: the title is shown again whenever record data changes;
    /// the popover has no title bar.
    static constexpr uint32_t kRedisplayTitleOnDataFlag = 0x1;
    static constexpr uint32_t kNoTitleBarFlag = 0x2;

    PopoverLayoutObject() : ContainerLayoutObject(kPopoverObject) {}

    int32_t GetEdge() const { return mEdge; }
    /// An edge outside 0 to 3 counts as the bottom.
    void SetEdge(int32_t edge) { mEdge = edge >= kRight && edge <= kTop ? edge : int32_t(kBottom); }
    uint32_t GetPopoverFlags() const { return mPopoverFlags; }
    bool HasPopoverFlag(uint32_t bits) const { return (mPopoverFlags & bits) != 0; }
    void SetPopoverFlag(uint32_t bits, bool on) {
        mPopoverFlags = on ? (mPopoverFlags | bits) : (mPopoverFlags & ~bits);
    }
    bool HasTitleBar() const { return !HasPopoverFlag(kNoTitleBarFlag); }

    /// The popover button it belongs to; none when its parent is no such button.
    LayoutObject* GetButtonObject(const LayoutObjectStore& store) const;
    /// Whether it is the store's open popover.
    bool IsVisible(const LayoutObjectStore& store) const { return store.GetActivePopover() == this; }

protected:
    void WriteKindData(SwapOStream& out) const override;
    bool ReadKindData(SwapIStream& in, uint8_t version) override;

private:
    int32_t mEdge{kBottom};
    uint32_t mPopoverFlags{0};
};

/// The popover of a popover button: its child popover; none for other objects.
PopoverLayoutObject* GetButtonPopover(const LayoutObjectStore& store, const LayoutObject& button);

} // namespace Quarn
