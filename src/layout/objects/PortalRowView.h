#pragma once

#include "dbcore/KTKey.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "ovengine/OVStyle.h"
#include "viewkit/BaseView.h"
#include "viewkit/CVComposite.h"
#include "viewkit/IGraphics.h"

#include <cstdint>
#include <string>

/// One row of a portal: the views of the portal's objects for one related
/// record. Rows scrolled out of sight wait in the portal's reuse pool.
class PortalRowView : public CVComposite {
public:
    /// Unlike a plain composite, a row draws its own background and fields.
    PortalRowView() { SetDoesDrawContent(true); }
    /// The related record's number in the portal (from 1); 0 for none.
    uint64_t GetRecordNumber() const { return mRecordNumber; }
    const Quarn::KTSerialKey<9>& GetRowKey() const { return mRowKey; }
    void SetRow(uint64_t recordNumber, const Quarn::KTAbstractKey& rowKey) {
        mRecordNumber = recordNumber;
        mRowKey = rowKey;
    }
    /// Takes the related record the row shows (none: 0 and the null key);
    /// its field views follow it, read again when it changed or when asked,
    /// and show only when the row shows a record or is the add row.
    void Bind(uint64_t recordNumber, const Quarn::KTAbstractKey& rowKey, bool shown, bool reread = false);
    /// The portal's view, which the row lies in.
    PortalLayoutObjectView* GetPortalView() { return FindEnclosingPortalView(GetParent()); }
    bool IsInReusePool() const { return mInReusePool; }
    void SetInReusePool(bool on) { mInReusePool = on; }
    /// The row's place among the portal's rows, from 0.
    int64_t GetSlot() const { return mSlot; }
    void SetSlot(int64_t slot) { mSlot = slot; }

    /// Draws the related record the portal shows in the row's slot now; never
    /// kept as a picture, since the records change under it.
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    ImageCacheEntry::Ptr CreateImageCacheForView() override { return nullptr; }
    /// A press notes the row's record number in the portal, which enters
    /// there, and goes on to the portal.
    bool OnMouseDown(const ViewEvent& event) override;
    /// The release, and the pointer coming and going, change the row's look
    /// and go on to the portal.
    bool OnMouseUp(const ViewEvent& event) override;
    bool OnMouseEnter(const ViewEvent& event) override;
    bool OnMouseLeave(const ViewEvent& event) override;

    /// Text dragged onto a field the row draws goes into that field of the
    /// row's related record, as a drop on the field's own view would: the
    /// row takes drags in browse mode while it shows a record, and the drop
    /// finds the field under the drag's point.
    bool CanBeDragTarget(void* drag) override;
    bool OnDragTargetDrop(void* drag) override;

    /// Which of the portal's row looks the row takes now: the active row's,
    /// the alternate row's or the plain row's, pressed, hovered or normal.
    struct Look {
        Quarn::OVStyle::Component component{Quarn::OVStyle::kPortalRow};
        Quarn::OVStyle::State state{Quarn::OVStyle::kNormal};
    };
    Look GetLook();
    /// Whether the window's active object is the portal entered at this row.
    bool IsActiveObjectRow();

    // What assistive tools are told: a row of its portal's table, "Row 3".
    static constexpr int32_t kRowViewType = 17;
    int32_t Automation_GetViewType() const { return kRowViewType; }
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String();
    bool IsHovered() const { return mHover; }
    bool IsPressed() const { return mPressed; }

private:
    /// A row that takes presses: the portal's related records and add row in
    /// browse mode.
    bool IsSelectableRow();
    bool mHover{false};
    bool mPressed{false};
    uint64_t mRecordNumber{0};
    Quarn::KTSerialKey<9> mRowKey;
    int64_t mSlot{0};
    bool mInReusePool{false};
};

/// The grey laid over the row the window's active object is entered at, in
/// portals that mark it so rather than with an active row look of their
/// style. It lies over the row's fields and takes no mouse events.
class PortalRowOverlayView : public BaseBackedView {
public:
    static constexpr igColor kShade{0.625f, 0.625f, 0.625f, 0.5f};
    explicit PortalRowOverlayView(PortalRowView& row);
    IView* HitTest(Quarn::CoordPoint) override { return nullptr; }
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    ImageCacheEntry::Ptr CreateImageCacheForView() override { return nullptr; }

private:
    ViewID mRow{0};
};
