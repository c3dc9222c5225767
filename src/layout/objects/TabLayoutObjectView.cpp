/*
 * Runs a tab control: it keeps its panel views, decides which is in front, lays out the tab strip
 * and the panels, and supplies what its cached image needs. Panels register in AddChild(), and the
 * one the store calls active goes in front. Tabs are laid out only after
 * MarkContentObjectViewsBuilt() has run, since label widths are measured from the panel views.
 * Panels and the front panel are remembered by view ID and looked up on each use, so a view that
 * is gone reads as none. The image cache delegate at the end takes its state, block and style from
 * the front panel.
 */
#include "layout/objects/TabLayoutObjectView.h"

#include "dbcore/DBResource.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/LayoutObjectViewContainerView.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/objects/TabPanelLayoutObjectView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutView.h"
#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/boxes/IBlockPositionSource.h"
#include "layout/render/boxes/StyleConverter.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layoutmode/views/LayoutObjectBadgeView.h"
#include "ovengine/OVLayout.h"
#include "ovengine/TabLayoutObject.h"
#include "viewkit/TextShaping.h"
#include "viewkit/UIAutomation.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::OVStyle;
using Quarn::TabLayoutObject;

namespace {

/// Measures the tabs' texts for the engine through the control's view.
class DSPanelTextMetric : public TabLayoutObject::IPanelTextMetric {
public:
    explicit DSPanelTextMetric(TabLayoutObjectView& view) : mView(view) {}
    // Finds the panel's view by object key. A panel with no view, or one whose label has no text
    // view, measures 0.
    Coord GetPanelTextWidth(const TabLayoutObject::Panel& panel) override {
        for (TabPanelLayoutObjectView* panelView : mView.GetPanelViews())
            if (panelView->GetLayoutObjectKey() == panel.GetKey())
                // Measured as its label's text view will show it: nothing before that exists.
                return panelView->GetLabelTextView() ? mView.MeasurePanelText(*panelView) : 0;
        return 0;
    }

private:
    // Held by reference, so the control must outlive the metric; LayoutTabs() makes it as a local
    // for a single layout.
    TabLayoutObjectView& mView;
};

// What assistive tools call a tab control, and its note of the tab in front.
constexpr int32_t kAutomationStrings = 129;
constexpr int32_t kTabControlTitle = 1276;
constexpr int32_t kSelectedTab = 1277;

// Null when the view has no window or the window no layout, so callers check the result before
// they use it.
const Quarn::LayoutObjectStore* StoreOf(const LayoutObjectView& view) {
    const Quarn::OVLayout* layout = view.GetWindow() ? view.GetWindow()->GetLayout() : nullptr;
    return layout ? &layout->GetObjectStore() : nullptr;
}

} // namespace

TabLayoutObjectView::~TabLayoutObjectView() {
    // From here on GetPanelViews() returns nothing, so code that runs while the blocks are
    // released finds no panels.
    mPanels.clear();
    for (CSSBlockView* block : {mContentsBlock, mTabHeaderBlock})
        if (block) block->Release();
}

// Returns the contents block, the one that goes inside the block the base class builds. With
// sharing on, a complete pair of blocks from the layout view's entry for this object and
// repetition is adopted; otherwise the missing blocks are made and put into the entry.
CSSBlockView* TabLayoutObjectView::BuildSubviews() {
    CSSBlockView* blockParent = LayoutObjectView::BuildSubviews();
    LayoutView* sharingView = IsBlockViewSharingEnabled() ? GetEnclosingLayoutView() : nullptr;
    LayoutView::SharedBlockViewEntry* entry =
        sharingView ? &sharingView->GetSharedBlockViewEntry(GetLayoutObjectKey(), GetRepetition()) : nullptr;
    if (entry) {
        auto* contents = dynamic_cast<CSSBlockView*>(entry->GetView(OVStyle::kContents));
        auto* header = dynamic_cast<CSSBlockView*>(entry->GetView(Quarn::OVStyle::kTabHeader));
        // Both blocks must be there: with only one in the entry, the control goes on with blocks
        // of its own and then writes the full pair back.
        if (contents && header) {
            // The new references are taken before the old ones are given up, because a shared
            // block may be the very one already held and must not lose its last reference in
            // between.
            for (CSSBlockView* block : {contents, header})
                block->AddReference();
            for (CSSBlockView* old : {mContentsBlock, mTabHeaderBlock})
                if (old) Viewkit::AutoReleaseView(old);
            mContentsBlock = contents;
            mTabHeaderBlock = header;
            if (header->GetParent() != this) AddChild(header);
            SendChildViewToBack(header);
            // The adopted blocks may have served another view, so they are made to point to this
            // control as their host.
            AttachBlockViews();
            return mContentsBlock;
        }
    }
    if (!mContentsBlock) {
        mContentsBlock = new CSSBlockView;
        const auto& behavior = GetBehavior();
        mContentsBlock->Init(this, OVStyle::kContents, GetBounds(),
                             behavior ? behavior->GetComponentEventDelegate(OVStyle::kContents) : nullptr, true);
        // Without a base block the contents block stays without a parent, and LayoutTabs() then
        // leaves its rect alone.
        if (blockParent) blockParent->AddChild(mContentsBlock);
    }
    if (!mTabHeaderBlock) {
        mTabHeaderBlock = new CSSBlockView;
        mTabHeaderBlock->Init(this, Quarn::OVStyle::kTabHeader, GetBounds(), nullptr, true);
        // The header is placed through this position source, whose fields LayoutTabs() fills in
        // once the strip's height is known.
        mTabHeaderBlock->SetPositionSource(new BasicBlockPositionSource, true);
        AddChild(mTabHeaderBlock);
    }
    // The header spans the whole strip, so it must lie behind the panels or it would cover their
    // tabs.
    SendChildViewToBack(mTabHeaderBlock);
    if (entry) {
        entry->SetView(OVStyle::kContents, mContentsBlock);
        entry->SetView(Quarn::OVStyle::kTabHeader, mTabHeaderBlock);
    }
    return mContentsBlock;
}

void TabLayoutObjectView::AttachBlockViews() {
    LayoutObjectView::AttachBlockViews();
    for (CSSBlockView* block : {mContentsBlock, mTabHeaderBlock})
        if (block) block->SetBlockHost(this);
}

// Null when there is no object or it is of another type; callers test for that.
TabLayoutObject* TabLayoutObjectView::GetTabObject() const {
    return dynamic_cast<TabLayoutObject*>(GetLayoutObject());
}

std::vector<TabPanelLayoutObjectView*> TabLayoutObjectView::GetPanelViews() const {
    std::vector<TabPanelLayoutObjectView*> panels;
    // Entries are not removed when a panel view goes away. Their IDs no longer resolve, and they
    // are skipped here.
    for (const auto& [key, id] : mPanels)
        if (auto* panel = dynamic_cast<TabPanelLayoutObjectView*>(IView::ViewByIDIfExists(id)))
            panels.push_back(panel);
    return panels;
}

TabPanelLayoutObjectView* TabLayoutObjectView::GetFrontPanel() const {
    return dynamic_cast<TabPanelLayoutObjectView*>(IView::ViewByIDIfExists(mFrontPanel));
}

void TabLayoutObjectView::AddChild(IView* child) {
    auto* panel = dynamic_cast<TabPanelLayoutObjectView*>(child);
    if (panel) {
        // Registered, and told its control, before the base class adds it, so the panel can
        // already be found during that call. A new view for the same key takes the old one's
        // entry.
        mPanels[panel->GetLayoutObjectKey().GetValue()] = panel->ID();
        panel->SetTabControlView(this);
    }
    LayoutObjectView::AddChild(child);
    // The layout-mode badge stays over everything in the control.
    if (LayoutObjectBadgeView* badge = GetBadgeView(); badge && badge != child) BringChildViewToFront(badge);
    if (!panel) return;
    const auto* object = dynamic_cast<const TabLayoutObject::Panel*>(panel->GetLayoutObject());
    const Quarn::LayoutObjectStore* store = StoreOf(*this);
    // Set up again once the panel's objects are all built.
    if (object && store && object->IsActivePanel(*store)) SetFrontPanel(panel);
}

// Puts the old front panel behind, then the new one in front. Passing the panel already in front
// skips the first half and sets it up again; passing null leaves no panel in front. The selection
// event goes out in each case.
void TabLayoutObjectView::SetFrontPanel(TabPanelLayoutObjectView* panel) {
    if (TabPanelLayoutObjectView* old = GetFrontPanel(); old && old != panel) {
        // Done before the old panel's contents are hidden, and only when another panel takes its
        // place in layout mode.
        if (panel && IsLayoutModeWindow()) CloseLayoutPopoverIn(*old);
        if (const auto& behavior = old->GetBehavior()) behavior->SetState(OVStyle::kChecked, false, old);
        old->ShowContents(false);
        old->RequestBlockLayout(true, true);
        old->NeedsDisplayOwn(true);
    }
    // Changed between the two halves: the old panel is hidden while it still counts as the front
    // one, and the new panel is shown when GetFrontPanel() already returns it.
    mFrontPanel = panel ? panel->ID() : 0;
    if (panel) {
        if (const auto& behavior = panel->GetBehavior()) {
            behavior->SetState(OVStyle::kNormal, true, panel);
            behavior->SetState(OVStyle::kChecked, true, panel);
            // The focus state follows the label as it is now, so a panel coming forward without
            // focus does not keep a focused look from earlier.
            if (panel->GetLabelView()) behavior->SetState(OVStyle::kFocus, panel->LabelHasFocus(), panel);
        }
        panel->ShowContents(true);
        panel->RequestBlockLayout(true, true);
        panel->NeedsDisplayOwn(true);
    }
    UIAutomationProxyForIView::NotifyEvent(*this, UIAutomationProxyForIView::kSelectionChangedEvent);
}

void TabLayoutObjectView::CloseLayoutPopoverIn(TabPanelLayoutObjectView& panel) {
    // A popover opened from a button on a panel going behind would point at
    // nothing once the panel's objects are hidden.
    LayoutView* layoutView = GetEnclosingLayoutView();
    PopoverLayoutObjectView* popover = layoutView ? layoutView->GetActivePopoverView() : nullptr;
    LayoutObjectView* button = popover ? popover->GetButtonView() : nullptr;
    // A popover with no button, or with a button outside this panel, stays open.
    if (!button || !button->IsDescendantOf(&panel)) return;
    if (Quarn::OVLayout* layout = GetWindow() ? GetWindow()->GetLayout() : nullptr)
        layout->GetObjectStore().SetActivePopover(Quarn::KUnknown);
    layoutView->SetActivePopoverView(nullptr);
    popover->SetVisible(false);
    layoutView->NeedsDisplay(true);
}

TabPanelLayoutObjectView* TabLayoutObjectView::GetFocusedPanel() {
    // Panel views must exist before their labels can be asked for focus.
    BuildContentObjectViews(false, nullptr);
    for (TabPanelLayoutObjectView* panel : GetPanelViews())
        if (panel->LabelHasFocus()) return panel;
    return nullptr;
}

// Appends to the list and returns the front label's index in it, or -1 when no panel is in front
// or the front one has no label. Panels without a label are skipped, so this counts labels, not
// panels: with an empty list and panels A without a label, B, and C in front, the result is 1.
int32_t TabLayoutObjectView::GetTabLabels(std::vector<IView*>& labels) {
    int32_t front = -1;
    for (TabPanelLayoutObjectView* panel : GetPanelViews()) {
        IView* label = panel->GetLabelView();
        if (!label) continue;
        if (panel == GetFrontPanel()) front = int32_t(labels.size());
        labels.push_back(label);
    }
    return front;
}

std::string TabLayoutObjectView::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    return Quarn::DBResource::GetResourceString(kAutomationStrings, kTabControlTitle).ToUTF8();
}

std::string TabLayoutObjectView::Automation_GetAutomationIdentificationAsUTF8String() const {
    return "Tab Control: " + std::to_string(ID());
}

std::string TabLayoutObjectView::Automation_GetAutomationDescriptionAsUTF8String() const {
    std::string description = Automation_GetAutomationIdentificationAsUTF8String();
    TabPanelLayoutObjectView* front = GetFrontPanel();
    if (!front) return description;
    // The text has a place for a parameter, which is filled with the front panel's identification.
    // Without a front panel the description is just the control's own identification.
    Quarn::unistring selected = Quarn::DBResource::GetResourceString(kAutomationStrings, kSelectedTab);
    Quarn::DBResource::SetParamText(
        selected, Quarn::unistring::FromUTF8(front->Automation_GetAutomationIdentificationAsUTF8String()), 0);
    return description + " " + selected.ToUTF8();
}

std::string TabLayoutObjectView::Automation_GetLocalisedHelpTextAsUTF8String() const {
    TabPanelLayoutObjectView* front = GetFrontPanel();
    return front ? front->Automation_GetLocalisedHelpTextAsUTF8String() : std::string();
}

int32_t TabLayoutObjectView::Automation_GetTabLabels(std::vector<IView*>& labels) {
    // Unlike GetTabLabels(), which reports only what is there, this builds the panel views first,
    // so that an assistive tool gets the labels at any time.
    BuildContentObjectViews(false, nullptr);
    return GetTabLabels(labels);
}

void TabLayoutObjectView::OnContentsComplete() {
    MarkContentObjectViewsBuilt();
}

void TabLayoutObjectView::MarkContentObjectViewsBuilt() {
    // Set before any tab has been placed: it means that the content views are built, and it lets
    // LayoutIfNeeded() go on to LayoutTabs().
    mTabsLaidOut = true;
    if (TabPanelLayoutObjectView* front = GetFrontPanel()) {
        // Set up afresh now that the panel's objects are all there.
        mFrontPanel = 0;
        // The control's front panel ID is already cleared, so the panel is reached through the
        // local variable. It is put back to the look of a panel behind, checked state and contents
        // both off.
        if (const auto& behavior = front->GetBehavior()) behavior->SetState(OVStyle::kChecked, false, front);
        front->ShowContents(false);
        UIAutomationProxyForIView::NotifyEvent(*this, UIAutomationProxyForIView::kSelectionChangedEvent);
        // The panel now comes forward as if from behind, so the whole setup runs with its objects
        // present.
        front->BringToFront(true);
    }
    RequestBlockLayout(true, false);
    LayoutObjectView::MarkContentObjectViewsBuilt();
}

void TabLayoutObjectView::LayoutIfNeeded(bool force) {
    // Read before the base class lays out, since that may clear the flag.
    const bool needed = force || HasViewFlag(kNeedsBlockLayoutFlag);
    LayoutObjectView::LayoutIfNeeded(force);
    if (needed && mTabsLaidOut) LayoutTabs();
}

// Describes a run of text in the view's character style for one state. The length is the number of
// characters covered; LayoutTabs() passes 0 because it wants only the font's metrics.
igTextSpan TabLayoutObjectView::LabelSpan(LayoutObjectView& view, Quarn::OVStyle::State state, size_t length) {
    const XCharStyle characters = view.GetTextStyle(state).characters;
    igTextSpan span;
    span.length = length;
    span.family = std::u16string(characters.fontName.begin(), characters.fontName.end());
    span.size = characters.size;
    span.bold = characters.bold;
    span.italic = characters.italic;
    span.color = characters.color;
    span.letterSpacing = characters.letterSpacing;
    return span;
}

double TabLayoutObjectView::MeasurePanelText(TabPanelLayoutObjectView& panel) const {
    const Quarn::unistring label = panel.GetLabel();
    // The wider of the tab's looks behind and in front: a tab keeps its
    // width whichever panel is in front.
    const double normal = igMeasureText(label, LabelSpan(panel, OVStyle::kNormal, label.size()));
    // With 60 for the normal look and 66 for the checked one, the tab measures 66 in both states,
    // so switching panels does not shift its neighbours.
    return std::max(normal, igMeasureText(label, LabelSpan(panel, OVStyle::kChecked, label.size())));
}

// Works in a fixed order: the engine computes the strip height and each tab's place, then the
// contents box is sized, then the panels and the header take those results. It does nothing
// without the tab object or the store.
void TabLayoutObjectView::LayoutTabs() {
    TabLayoutObject* tabs = GetTabObject();
    const Quarn::LayoutObjectStore* store = StoreOf(*this);
    if (!tabs || !store) return;
    // Ascent and descent come from the control's own normal text style, not from the single
    // panels.
    const igFontMetrics metrics = igGetFontMetrics(LabelSpan(*this, OVStyle::kNormal, 0));
    DSPanelTextMetric metric(*this);
    // Must run first: the strip height, tab lefts and tab widths read further down are what this
    // call works out.
    tabs->LayoutPanels(*store, metric, metrics.ascent, metrics.descent);
    // The panels fill the control's contents box.
    CoordRect contents = GetBounds();
    if (CSSBlockView* self = GetSelfBlockView(); self && mContentsBlock) {
        if (auto* parent = dynamic_cast<CSSBlockView*>(mContentsBlock->GetParent())) {
            // The contents box fills its parent inside its borders and paddings.
            const CoordRect rect = parent->GetBlockRect();
            const Coord left = parent->GetBorderLeft() + parent->GetPaddingLeft(),
                        top = parent->GetBorderTop() + parent->GetPaddingTop();
            // For a parent 200 by 150 with borders of 1 and paddings of 4 on each side, left and
            // top are 5 and the box is 190 by 140. In a parent only 8 wide the sum would be -2, so
            // the width is held at 0.
            mContentsBlock->SetBlockRect(
                {left, top,
                 std::max<double>(rect.width - left - parent->GetBorderRight() - parent->GetPaddingRight(), 0),
                 std::max<double>(rect.height - top - parent->GetBorderBottom() - parent->GetPaddingBottom(), 0)});
            // Laid out at once, because the bounds read just below must already be the new ones.
            mContentsBlock->LayoutFromHost();
        }
        // Converted from the contents block's coordinates to those of the outer block, which the
        // panels' frames use. Without these blocks the panels take the control's full bounds.
        contents = mContentsBlock->GetBoundingRectOfRectInTermsOfView(mContentsBlock->GetBounds(), self);
    }
    for (TabPanelLayoutObjectView* panel : GetPanelViews()) {
        const auto* object = dynamic_cast<const TabLayoutObject::Panel*>(panel->GetLayoutObject());
        if (!object) continue;
        // Each panel, in front or not, gets the same frame and its own tab place, both set before
        // it lays itself out.
        panel->SetTabPlace(tabs->GetTabStripHeight(), object->GetTabLeft(), object->GetTabWidth());
        panel->SetFrame(contents);
        panel->LayoutTabAndPanel();
    }
    if (!mTabHeaderBlock) return;
    // The header covers the strip from the top left corner: a control 200 wide with a strip of 24
    // gets a block of 200 by 24.
    if (auto* place = dynamic_cast<BasicBlockPositionSource*>(mTabHeaderBlock->GetPositionSource())) {
        place->left = place->top = place->right = BoxLength::Absolute(0);
        place->width = BoxLength::Absolute(GetBounds().width);
        place->height = BoxLength::Absolute(double(tabs->GetTabStripHeight()));
    }
    // The place was written straight into the position source's fields, so the block has to be
    // told that its layout is out of date.
    mTabHeaderBlock->MarkNeedsLayout();
    mTabHeaderBlock->LayoutFromHost();
    mTabHeaderBlock->NeedsDisplay();
}

void TabLayoutObjectView::NeedsDisplay(bool contentChanged) {
    LayoutObjectView::NeedsDisplay(contentChanged);
    // Panels behind are marked too, because their tabs still show.
    for (TabPanelLayoutObjectView* panel : GetPanelViews())
        panel->NeedsDisplayOwn(contentChanged);
}

CoordRect TabLayoutObjectView::GetDisplayRect() {
    CoordRect rect = LayoutObjectView::GetDisplayRect();
    // Only the front panel can widen the painted area. Its rect is converted to the control's
    // coordinates before the two are joined.
    if (TabPanelLayoutObjectView* front = GetFrontPanel())
        rect = rect.Union(front->GetBoundingRectOfRectInTermsOfView(front->GetDisplayRect(), this));
    return rect;
}

void TabLayoutObjectView::SetBlockViewSharingEnabled(bool on) {
    const TabLayoutObject* tabs = GetTabObject();
    const Quarn::LayoutObjectStore* store = StoreOf(*this);
    bool allowed = on;
    // One panel with the flag is enough to turn sharing off for the whole control. Without a tab
    // object or store the request is passed on as it came.
    if (allowed && tabs && store)
        for (const TabLayoutObject::Panel* panel : tabs->GetPanels(*store))
            if (panel->HasPanelFlag(TabLayoutObject::Panel::kNoSharedBlockViewsFlag)) allowed = false;
    LayoutObjectView::SetBlockViewSharingEnabled(allowed);
}

bool TabLayoutObjectView::CanCacheImage() {
    const TabLayoutObject* tabs = GetTabObject();
    const Quarn::LayoutObjectStore* store = StoreOf(*this);
    // A cached image would not follow a label whose text changes, so all panel texts must be
    // constant.
    return LayoutObjectView::CanCacheImage() && tabs && store && tabs->IsAllPanelTextConstant(*store);
}

const Quarn::unistring& TabLayoutObjectView::BuildImageCacheKey() {
    // Static because the method returns a reference, which has to stay valid after the call when
    // there are no panels.
    static const Quarn::unistring kNone;
    const std::vector<TabPanelLayoutObjectView*> panels = GetPanelViews();
    return panels.empty() ? kNone : panels.front()->BuildImageCacheKey();
}

// Returns true only when this call built the front panel's contents. A non-printing control, one
// hidden by its condition, and contents that already exist all give false, and the two print
// methods below then stop.
bool TabLayoutObjectView::BuildFrontPanelForPrint() {
    const Quarn::LayoutObject* object = GetLayoutObject();
    TabPanelLayoutObjectView* front = GetFrontPanel();
    if (!object || !front || object->HasFlag(kNonPrintingFlag)) return false;
    if (object->HasHideCondition() && !IsVisible()) return false;
    if (front->HasViewFlag(kContentsBuiltFlag)) return false;
    return front->BuildContentObjectViews(true, nullptr);
}

// Gathers the object views at any depth below the control, without the control itself. Views of
// other kinds are walked through but not listed.
std::vector<LayoutObjectView*> TabLayoutObjectView::GetViewsInside() {
    std::vector<LayoutObjectView*> views;
    std::vector<IView*> pending(GetChildren().begin(), GetChildren().end());
    while (!pending.empty()) {
        // Taken from the end, so later children come first: with children A and B, the order is B,
        // what lies in B, then A. Callers must not rely on screen order.
        IView* view = pending.back();
        pending.pop_back();
        for (IView* child : view->GetChildren()) pending.push_back(child);
        if (auto* objectView = dynamic_cast<LayoutObjectView*>(view)) views.push_back(objectView);
    }
    return views;
}

void TabLayoutObjectView::PrepareTextForPrint(bool a, bool b) {
    // Goes on only if the contents were built just now, and then reaches each object view in the
    // control, not just those of the front panel.
    if (!BuildFrontPanelForPrint()) return;
    for (LayoutObjectView* view : GetViewsInside()) view->PrepareTextForPrint(a, b);
}

void TabLayoutObjectView::AdjustForPageBreak(Coord y) {
    if (!BuildFrontPanelForPrint()) return;
    for (LayoutObjectView* view : GetViewsInside()) view->AdjustForPageBreak(y);
}

void TabLayoutObjectView::OnObjectBoundsChanged() {
    LayoutObjectView::OnObjectBoundsChanged();
    // The panels fill the control and follow it; so do the selected objects'
    // views, whose handles stand on their bounds. Locked objects stay put in
    // layout mode.
    const bool layoutMode = IsLayoutModeWindow();
    std::vector<IView*> pending(GetChildren().begin(), GetChildren().end());
    while (!pending.empty()) {
        IView* view = pending.back();
        pending.pop_back();
        // Children are queued before the object is tested, so a locked or unselected object does
        // not keep the walk from what lies inside it.
        for (IView* child : view->GetChildren()) pending.push_back(child);
        auto* objectView = dynamic_cast<LayoutObjectView*>(view);
        const Quarn::LayoutObject* object = objectView ? objectView->GetLayoutObject() : nullptr;
        if (!object || (layoutMode && object->IsLocked())) continue;
        if (dynamic_cast<TabPanelLayoutObjectView*>(view) || object->IsSelected()) objectView->OnObjectBoundsChanged();
    }
}

std::shared_ptr<IImageCacheEntryDelegate> TabLayoutObjectView::CreateImageCacheEntryDelegate() {
    return std::make_shared<TabImageCacheEntryDelegate>(GetLayoutObject(), this);
}

// The front panel is looked up on every call, so the answer follows a change of panel. With none
// in front the base class answers for the control; the next two methods work the same way.
Quarn::OVStyle::State TabImageCacheEntryDelegate::GetState() const {
    TabPanelLayoutObjectView* front = mTabView ? mTabView->GetFrontPanel() : nullptr;
    return front ? front->GetBlockState() : LayoutObjectImageCacheEntryDelegate::GetState();
}

CSSBlockView* TabImageCacheEntryDelegate::GetOuterBlockView() const {
    TabPanelLayoutObjectView* front = mTabView ? mTabView->GetFrontPanel() : nullptr;
    // GetStretchInsets() needs this to be a TabPanelBlockView and returns its insets unfilled for
    // any other block.
    return front ? front->GetSelfBlockView() : LayoutObjectImageCacheEntryDelegate::GetOuterBlockView();
}

const Quarn::IStyle* TabImageCacheEntryDelegate::GetStyle() const {
    TabPanelLayoutObjectView* front = mTabView ? mTabView->GetFrontPanel() : nullptr;
    return front ? front->GetObjectStyle() : LayoutObjectImageCacheEntryDelegate::GetStyle();
}

// The listed display modes only let the check go on; the fill then decides. No fill or a single
// colour looks the same when stretched, which other fills would not.
bool TabImageCacheEntryDelegate::CanStretchBackground(const StyleConverter& converter) const {
    switch (converter.GetFillDisplayMode(OVStyle::kBorderTopStyle)) {
    case 0:
    case 1:
    case 4:
    case 5:
        break;
    default:
        return false;
    }
    const int32_t fill = converter.GetBackgroundFillKind();
    return fill == StyleConverter::kNoFill || fill == StyleConverter::kColorFill;
}

// Works out how much of the cached image's top and bottom must keep its size when stretched: the
// strip, corners, strokes, inner borders and outside effects. Without a front panel, a tab object
// or a usable renderer, the insets are returned as constructed.
AbstractImageCacheEntryDelegate::StretchInsets TabImageCacheEntryDelegate::GetStretchInsets() const {
    StretchInsets insets;
    TabPanelLayoutObjectView* front = mTabView ? mTabView->GetFrontPanel() : nullptr;
    const TabLayoutObject* tabs = mTabView ? mTabView->GetTabObject() : nullptr;
    auto* block = front ? dynamic_cast<TabPanelBlockView*>(GetOuterBlockView()) : nullptr;
    if (!front || !tabs || !block) return insets;
    // This renderer is made only to be asked for its measures. The unique_ptr owns it, and the
    // painter pointer is valid just as long.
    std::unique_ptr<CSSBoxRenderer> made = block->MakeBoxRenderer(nullptr);
    auto* painter = dynamic_cast<TabBoxRenderer*>(made.get());
    if (!painter || !painter->styleBox) return insets;
    block->ConfigureRenderer(*painter);
    const StyleImagedBox& box = *painter->styleBox;
    const double rt = std::max(box.topLeftRadius.height, box.topRightRadius.height);
    const double rb = std::max(box.bottomRightRadius.height, box.bottomLeftRadius.height);
    // Reads the stroke widths for the pass the painter is set to. A forced outline counts as 1 at
    // the top even when the top is hidden; otherwise a hidden top counts as 0. The bottom is 0
    // without a style box.
    const auto strokes = [&](double& top, double& bottom) {
        const StyleImagedBox* current = painter->GetStyleBox();
        top = painter->forcedOutline ? 1.0 : (painter->hideTop ? 0.0 : TabBoxRenderer::BorderWidthOf(current));
        bottom = current ? double(current->borders.BottomWidth()) : 0.0;
    };
    double t1 = 0, b1 = 0, t2 = 0, b2 = 0;
    strokes(t1, b1);
    // The inner pass is measured separately, so that both strokes can be added together.
    painter->SetInnerPass(true);
    strokes(t2, b2);
    painter->SetInnerPass(false);
    insets.left = insets.right = 0;
    // The larger of corner radius and summed strokes counts, as they share the same space. A strip
    // of 24, a radius of 6 and strokes of 1 and 2 give 24 + 6 = 30.
    insets.top = double(tabs->GetTabStripHeight()) + std::max(rt, t1 + t2);
    insets.bottom = std::max(rb, b1 + b2);
    // The body's own boxes lie inside the outline: their borders, as stored
    // whatever their style, stay whole too.
    const Quarn::OVStyle::State state = front->GetBlockState();
    for (Quarn::OVStyle::Component component : {OVStyle::kPanel, OVStyle::kPanelInnerBorder})
        if (const StyleImagedBox* body = front->GetStyleBox(front->GetBlockRect(), component, state)) {
            // Added for each of the two components that has a box: with top borders of 1 on both,
            // the 30 from above becomes 32.
            insets.top += double(body->borders.top.width.Value());
            insets.bottom += double(body->borders.bottom.width.Value());
        }
    // And so does what the control casts beyond its bounds.
    const CoordRect bounds = mTabView->GetBounds();
    const CoordRect effects = mTabView->InsetByEffects(bounds);
    // The difference is taken without its sign: bounds starting at 0 and effects at -4 add 4 to
    // the top.
    insets.top += std::fabs(double(effects.y - bounds.y));
    insets.bottom += std::fabs(double(effects.Bottom() - bounds.Bottom()));
    return insets;
}

// The selection is the front panel alone, or an empty list when no panel is in front.
std::vector<IView*> TabLayoutObjectView::Automation_GetSelection() {
    TabPanelLayoutObjectView* front = GetFrontPanel();
    return front ? std::vector<IView*>{front} : std::vector<IView*>{};
}
