#pragma once

#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/LayoutObjectViewContainerView.h"
#include "layout/render/boxes/PopoverBlockView.h"
#include "ovengine/TriggerAction.h"
#include "viewkit/IOwningView.h"

#include <optional>

class ScrollView;
namespace Quarn {
class PopoverLayoutObject;
}

/// The view of a popover: shown over the layout while its button holds it
/// open, beside the button on the side where it fits, its arrow pointing at
/// the button. It belongs to the button's view; the views of the objects in
/// it lie in its contents view, placed from its own top left.
class PopoverLayoutObjectView : public LayoutObjectView, public IOwningView, public IPopoverArrowSource {
public:
    using LayoutObjectView::LayoutObjectView;

    /// The title strip a popover with a title bar keeps along its top.
    static constexpr double kTitleHeight = 24;
    /// The close button on the top-left corner in layout mode.
    static constexpr double kCloseButtonSize = 16;

    Quarn::PopoverLayoutObject* GetPopoverObject() const;
    void SetButtonView(LayoutObjectView* buttonView) { mButtonView = buttonView ? buttonView->ID() : 0; }
    LayoutObjectView* GetButtonView() const;
    /// The popover holds no scroll view of its own: its contents are placed as laid out.
    ScrollView* GetScrollView() const { return nullptr; }
    IView* GetOwner() const override { return GetButtonView(); }

    /// The popover is the layout's open one, for the current record, and the
    /// layout view is not printing.
    bool IsOpen();
    /// Opens the popover: in layout mode at once, else through the window's
    /// active object. While a trigger's script runs the engine answers 3000:
    /// the opening is handed to the script runtime and done once the script is over.
    void OpenPopover();
    /// Closes it through the active object (a field entered inside it is left
    /// first, keeping its value); in layout mode it and the objects inside it
    /// are deselected first.
    void ClosePopover();
    /// Shows or hides the view at once; a segment that opened it stays
    /// checked while it is open.
    void AnimateVisibility(bool show);
    /// The button's view left the view tree: hidden and gone, never to point at a gone view.
    void Dismiss();
    bool IsBeingClosed() const override { return mBeingClosed; }

    /// Places the popover beside its button in the layout view's visible part.
    void UpdatePlacement();
    /// The side of the button the popover is on after the last placement.
    int32_t GetPlacedEdge() const { return mEdge; }
    bool IsPlacedWithoutArrow() const { return mNoArrow; }
    PopoverArrowPlacement GetArrowPlacement() override;
    /// The side of the button a drag to `point` asks for, `button` in the same coordinates.
    static int32_t EdgeForDragPoint(const Quarn::CoordRect& button, Quarn::CoordPoint point);

    IView* GetContentsView() const;
    /// The view the objects' views go into, made on first use.
    IView* EnsureContentsView();
    IView* GetTitleLabel() const;
    IView* GetCloseButton() const;

    void AddChild(IView* child) override;
    CSSBlockView* BuildSubviews() override;
    void BindToRow(bool select, bool buildNow, PartsView* partsView, PortalRowView* portalRowView) override;
    void Restyle() override;
    void LayoutIfNeeded(bool force) override;
    void SyncFrameWithObject() override;
    Quarn::CoordRect ComputeFrameRect(Quarn::CoordRect* unrotated) override;
    Quarn::CoordRect GetBlockBounds() override;
    Quarn::CoordRect GetDisplayRect() override;
    bool HitTestObjectShape(Quarn::CoordPoint point) override;
    void SetVisibleAndRedisplay(bool visible) override;
    bool ShouldBeVisible() override;
    bool IsVisibleOrActive() override;
    /// A popover is placed beside its button, never moved by the generic move.
    void MoveObjectBy(Quarn::CoordPoint, const Quarn::CoordPoint*) override {}
    /// In layout mode with the selection tool a drag picks the side of the
    /// button the popover opens on.
    bool TrackDrag(Quarn::CoordPoint start, Quarn::CoordPoint current, uint64_t modifiers) override;
    bool IsBlockViewSharingEnabled() const override { return false; }
    void OnViewOrphanedFromTopLevelHierarchy() override;
    std::shared_ptr<IImageCacheEntryDelegate> CreateImageCacheEntryDelegate() override;
    /// The base's key with the side and arrow point of the placement.
    const Quarn::unistring& BuildImageCacheKey() override;

    // Accessibility: the popover answers through its title when it has one.
    int32_t Automation_GetViewType() const { return 0; }
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const;
    bool Automation_HasFocus() { return IsOpen(); }

protected:
    CSSBlockView* NewBlockView(Component component) override;

private:
    /// Forgets the last placement: the next layout places the popover again.
    void ClearPlacement();
    /// The box with its arrow, in the parent's coordinates.
    Quarn::CoordRect GetBlockBoundsInParent();

    ViewID mButtonView{0};
    ViewID mContents{0};
    ViewID mTitleLabel{0};
    ViewID mCloseButton{0};
    int32_t mEdge{1};
    bool mNoArrow{false};
    Quarn::CoordPoint mArrowPoint{};
    std::optional<Quarn::CoordRect> mPlacedFrame;
    Quarn::CoordRect mBlockBounds{};
    bool mNeedsPlacement{true};
    bool mBeingClosed{false};
    Quarn::unistring mPlacedImageKey;
};

/// Opens a popover once the trigger's script that held its opening back is over.
class OpenPopoverByViewActivation : public Quarn::TriggerAction {
public:
    /// `layout` is the layout shown as the open was asked for: a script that
    /// goes to another one drops the open.
    OpenPopoverByViewActivation(const Quarn::KTAbstractKey& layout, const Quarn::KTAbstractKey& popover, uint64_t row)
        : mLayout(layout), mPopover(popover), mRow(row) {}
    void PerformAction(Quarn::OVWindowModel& window) override;
    const Quarn::KTSerialKey<9>& GetPopoverKey() const { return mPopover; }

private:
    Quarn::KTSerialKey<9> mLayout;
    Quarn::KTSerialKey<9> mPopover;
    uint64_t mRow;
};
