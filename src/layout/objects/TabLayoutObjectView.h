#pragma once

#include "layout/objects/LayoutObjectImageCacheEntryDelegate.h"
#include "layout/objects/LayoutObjectView.h"
#include "viewkit/IAutomationPatterns.h"
#include "viewkit/TextShaping.h"

#include <cstdint>
#include <map>
#include <vector>

class TabPanelLayoutObjectView;
namespace Quarn {
class TabLayoutObject;
}

/// The view of a tab control. Its panels' views are its children; it keeps
/// them by panel key (the tab order), decides which is in front, following
/// the engine's active panel, and lays the tabs out through the engine.
class TabLayoutObjectView : public LayoutObjectView, public IAutomationSelectionPattern {
public:
    using LayoutObjectView::LayoutObjectView;
    ~TabLayoutObjectView() override;

    Quarn::TabLayoutObject* GetTabObject() const;
    /// The panel views in key order.
    std::vector<TabPanelLayoutObjectView*> GetPanelViews() const;
    /// None until a panel is brought to front.
    TabPanelLayoutObjectView* GetFrontPanel() const;
    /// The panel in front becomes `panel` (none: no panel): the old one loses
    /// its checked look and hides its objects, the new one shows them. In
    /// layout mode a popover open from a button on the old one closes.
    void SetFrontPanel(TabPanelLayoutObjectView* panel);
    /// The first panel in key order whose tab holds the keyboard; none when no tab does.
    TabPanelLayoutObjectView* GetFocusedPanel();
    /// The panels' labels' views in key order; the index of the front panel's,
    /// -1 when there is none.
    int32_t GetTabLabels(std::vector<IView*>& labels);
    // Accessibility: the control stands for its tabs, one of which is always selected.
    int32_t Automation_GetViewType() const override { return kTabControlViewType; }
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const;
    std::string Automation_GetAutomationIdentificationAsUTF8String() const;
    /// The identification, and which tab is in front when one is.
    std::string Automation_GetAutomationDescriptionAsUTF8String() const;
    std::string Automation_GetLocalisedHelpTextAsUTF8String() const;
    TabPanelLayoutObjectView* Automation_GetSelectedView() const { return GetFrontPanel(); }
    TabPanelLayoutObjectView* Automation_GetActivePanel() const { return GetFrontPanel(); }
    /// The tabs' labels once the panels' views are built; see GetTabLabels.
    int32_t Automation_GetTabLabels(std::vector<IView*>& labels);
    bool Automation_IsSelectionRequired() const override { return true; }
    bool Automation_CanSelectMultiple() const override { return false; }
    /// The panel in front, once there is one.
    std::vector<IView*> Automation_GetSelection() override;
    static constexpr int32_t kTabControlViewType = 3;

    /// The box of the whole control, inside its inner border.
    CSSBlockView* GetContentsBlock() const { return mContentsBlock; }
    /// The strip along the top that holds the tabs, behind everything in the control.
    CSSBlockView* GetTabHeaderBlock() const { return mTabHeaderBlock; }
    /// Whether the tabs have been laid out since the content views were built.
    bool AreTabsLaidOut() const { return mTabsLaidOut; }

    /// A panel view is kept under its key (a later one of the same key
    /// replaces it); the engine's active panel comes in front as it is added.
    void AddChild(IView* child) override;
    /// Besides the own boxes, the control's contents box and its tab strip's
    /// box, both taken over from another view of the object when shared.
    CSSBlockView* BuildSubviews() override;
    void AttachBlockViews() override;
    /// The panels' views are built: the front panel is set up afresh with
    /// everything in place, and the tabs are laid out.
    void OnContentsComplete() override;
    void MarkContentObjectViewsBuilt() override;
    void LayoutIfNeeded(bool force) override;
    /// Measures the tabs through the engine and places every panel.
    void LayoutTabs();
    void NeedsDisplay(bool contentChanged = true) override;
    Quarn::CoordRect GetDisplayRect() override;
    /// Sharing stays on only while no panel forbids it (panel flag 0x2).
    void SetBlockViewSharingEnabled(bool on) override;
    /// Only while no tab's label changes with the record.
    bool CanCacheImage() override;
    /// The first panel's key; empty without panels.
    const Quarn::unistring& BuildImageCacheKey() override;
    /// Made whether or not a panel is in front; without one it answers as
    /// for any object.
    std::shared_ptr<IImageCacheEntryDelegate> CreateImageCacheEntryDelegate() override;
    /// Printing a control whose panel in front was never built builds that
    /// panel's objects and passes the call on to every view inside; a
    /// non-printing or hidden control, or one already built, passes nothing on.
    void PrepareTextForPrint(bool a, bool b) override;
    void AdjustForPageBreak(Quarn::Coord y) override;
    /// Object flag of an object left out of print and preview.
    static constexpr uint32_t kNonPrintingFlag = 0x200;
    /// The panels follow, and the views of selected objects inside (not
    /// locked ones in layout mode).
    void OnObjectBoundsChanged() override;

    /// The look of a label's text in the view's style for the state.
    static igTextSpan LabelSpan(LayoutObjectView& view, Quarn::OVStyle::State state, size_t length);
    /// The width of a panel's label: the wider of its normal and its checked
    /// look, so that a tab keeps its width whichever panel is in front.
    double MeasurePanelText(TabPanelLayoutObjectView& panel) const;

private:
    /// Whether a print pass is to reach the views inside: see PrepareTextForPrint.
    bool BuildFrontPanelForPrint();
    /// Every object view below this one.
    std::vector<LayoutObjectView*> GetViewsInside();
    /// In layout mode, closes the open popover whose button lies on `panel`.
    void CloseLayoutPopoverIn(TabPanelLayoutObjectView& panel);

    CSSBlockView* mContentsBlock{nullptr};
    CSSBlockView* mTabHeaderBlock{nullptr};
    std::map<uint64_t, ViewID> mPanels;
    ViewID mFrontPanel{0};
    bool mTabsLaidOut{false};
};

/// Answers the image cache for a tab control from its panel in front.
class TabImageCacheEntryDelegate : public LayoutObjectImageCacheEntryDelegate {
public:
    TabImageCacheEntryDelegate(Quarn::LayoutObject* object, TabLayoutObjectView* view)
        : LayoutObjectImageCacheEntryDelegate(object, view), mTabView(view) {}

    Quarn::OVStyle::State GetState() const override;
    /// The self block of the panel in front: it paints the tabs and the body.
    CSSBlockView* GetOuterBlockView() const override;
    /// The panel in front's style: its box is what the picture shows.
    const Quarn::IStyle* GetStyle() const override;
    /// Nothing at the sides; at the top the tab strip and the front panel's
    /// top corners and strokes, at the bottom its bottom ones; at both the
    /// borders of its body's boxes and what the control casts beyond itself.
    StretchInsets GetStretchInsets() const override;
    /// The tabs and the body stretch up and down only.
    int32_t GetStretchMode(const StyleConverter&) const override { return 1; }
    /// No fill or a colour, under a top border of a look a stretch keeps.
    bool CanStretchBackground(const StyleConverter& converter) const;
    bool HasBorderImageBackground(const StyleConverter&) const { return false; }

private:
    TabLayoutObjectView* mTabView;
};
