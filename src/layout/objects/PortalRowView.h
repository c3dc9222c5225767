#pragma once

#include "dbcore/KTKey.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "ovengine/OVStyle.h"
#include "viewkit/BaseView.h"
#include "viewkit/CVComposite.h"
#include "viewkit/IGraphics.h"

#include <cstdint>
#include <string>

/// Which of a portal's rows a row view shows: its index from the portal's
/// initial row, from 0.
class PortalRowViewInstanceInfo : public IStackedScrollableViewInstanceInfo {
public:
    explicit PortalRowViewInstanceInfo(int64_t index) : rowIndex(index) {}
    bool IsLess(const IStackedScrollableViewInstanceInfo& other) const override {
        return rowIndex < static_cast<const PortalRowViewInstanceInfo&>(other).rowIndex;
    }
    IStackedScrollableViewInstanceInfo* Clone() const override { return new PortalRowViewInstanceInfo(rowIndex); }
    int64_t rowIndex{0};
};

/// All portal rows are of one kind, so any row view let go serves any row.
class PortalRowViewTypeKey : public IStackedScrollableViewTypeKey {
public:
    bool IsLess(const IStackedScrollableViewTypeKey&) const override { return false; }
    IStackedScrollableViewTypeKey* Clone() const override { return new PortalRowViewTypeKey; }
    Quarn::unistring DebugDescription() const override { return u"PortalRowViewTypeKey[]"; }
};

/// One row of a portal: the views of the portal's objects for one related
/// record. The portal's row stack places it and binds it to a row as it
/// scrolls into sight; rows scrolled out of sight wait in the stack's reuse
/// pool for another row. A row whose object views show its record draws
/// only its background, from a picture the rows of one look share.
class PortalRowView : public BaseBackedView, public IStackedViewObject {
public:
    /// Unlike a plain composite, a row draws its own background and fields.
    explicit PortalRowView(PortalLayoutObjectView* portal = nullptr);
    /// The related record's number in the portal (from 1): the initial row
    /// plus the row index in browse mode, else the row index plus 1.
    uint64_t GetRecordNumber() const;
    const Quarn::KTSerialKey<9>& GetRowKey() const { return mRowKey; }
    /// Takes the row from the portal's initial row (from 0): the related
    /// record it shows, and the views of the portal's objects, made, read
    /// again or dropped as the row shows a record, the add row or nothing.
    void BindToRowIndex(int64_t index);
    /// Binds the row again when the record its index shows changed since, or
    /// always when asked.
    void Rebind(bool reread);
    int64_t GetRowIndex() const { return mRowIndex; }
    /// The portal's view, which the row lies in.
    PortalLayoutObjectView* GetPortalView();
    bool IsInReusePool() const override { return mInReusePool; }
    void SetInReusePool(bool on) override { mInReusePool = on; }

    /// Draws the row's background and, when it has no object views of its
    /// own, the related record it shows.
    void DrawView(IGraphics& graphics, const Quarn::CoordRect& dirty) override;
    /// The key of the picture of the row's background, shared by the rows of
    /// the portal (in its layout view) that take the same look: "_Pressed",
    /// "_Hover", "_Active" or "_Alt" after the portal's key. Empty (no shared
    /// picture) while the row draws a record of its own.
    Quarn::unistring GetImageCacheKey() const override;
    /// None (the row is drawn each time) while the row draws a record itself,
    /// since the records change under it.
    ImageCacheEntry::Ptr CreateImageCacheForView() override;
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
    std::string DebugStr(bool brackets) const;
    bool IsHovered() const { return mHover; }
    bool IsPressed() const { return mPressed; }

protected:
    /// A record changed or gone since the row was bound shows as it is now,
    /// whether the row is drawn or its picture copied.
    void RenderContent(IGraphics& graphics, const Quarn::CoordRect& dirty) override;

private:
    /// A row that takes presses: the portal's related records and add row in
    /// browse mode.
    bool IsSelectableRow();
    /// Whether the row draws only its background: its object views show its
    /// record, or it shows none.
    bool DrawsBackgroundOnly() const;
    /// Points the row's object views at the row's record, read afresh.
    void BindObjectViews(bool shown);
    PortalLayoutObjectView* mPortal{nullptr};
    int64_t mRowIndex{-1};
    Quarn::KTSerialKey<9> mRowKey;
    /// What the row showed when last bound: a record, the add row or nothing.
    bool mShown{false};
    bool mHover{false};
    bool mPressed{false};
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
