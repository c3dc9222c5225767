/*
 * Draws and runs one panel of a tab control: its tab on the strip, the label over the tab, the
 * body below and the container that holds the panel's objects. BuildSubviews makes or takes over
 * the boxes, then the label and the container; SetTabPlace stores where the tab stands, and
 * LayoutTabAndPanel turns that into box positions, after which the label can be placed over the
 * text box. Which panel is in front is state of the tab control, asked through IsFrontPanel and
 * changed through BringToFront, and it steers painting, hit testing and what is visible. Panel,
 * control, label, container and shadow are known to each other by view ID, so each lookup may come
 * back null. Accessibility calls on the panel are answered by its label.
 */
#include "layout/objects/TabPanelLayoutObjectView.h"
#include "layout/objects/behaviors/KindLayoutObjectBehaviors.h"

#include "layout/window/DSActiveObjectBase.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/ILayoutObjectViewDelegate.h"
#include "layout/objects/IPlatformControlViewFactory.h"
#include "layout/objects/ITextViewTextObjectProvider.h"
#include "layout/objects/LayoutObjectViewContainerView.h"
#include "layout/objects/TextView.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/objects/TabLayoutObjectView.h"
#include "layout/objects/behaviors/DesignLayoutObjectBehavior.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/RenderProxyTextProxy.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/boxes/CSSBoxRenderer.h"
#include "layout/render/boxes/IBlockPositionSource.h"
#include "layout/render/boxes/StyleConverter.h"
#include "layout/render/boxes/StyleImagedBox.h"
#include "layoutmode/views/LayoutObjectBadgeView.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVLayout.h"
#include "ovengine/StyleStateSet.h"
#include "ovengine/TabLayoutObject.h"
#include "viewkit/IGraphics.h"
#include "viewkit/TextShaping.h"
#include "viewkit/UIAutomation.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

using Quarn::Coord;
using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::OVStyle;
using Quarn::TabLayoutObject;

namespace {

/// Follows the owner's width and height.
constexpr uint32_t kFollowSize = 18;

/// The tab's label over the tab: it carries the text view that shows the
/// panel's text, bold on the tab in front, and rings the tab that holds the
/// keyboard.
class PanelLabelView : public BaseView, public ITextViewTextObjectProvider {
public:
    // Keeps the panel's ID and not a pointer: GetPanel looks it up on each use and gives null once
    // the panel is gone, which is why the methods below test for it first.
    explicit PanelLabelView(TabPanelLayoutObjectView& panel) : mPanel(panel.ID()) {}
    // The provider is taken away before the reference is given back, so a text view that something
    // else still holds cannot call into a destroyed label. The Release pairs with the RetainView
    // in Layout.
    ~PanelLabelView() override {
        if (!mTextView) return;
        mTextView->SetTextObjectProvider(nullptr);
        mTextView->Release();
    }

    TabPanelLayoutObjectView* GetPanel() const {
        return dynamic_cast<TabPanelLayoutObjectView*>(IView::ViewByIDIfExists(mPanel));
    }
    TextView* GetTextView() const { return mTextView; }

    /// Places the text view over `rect`, made on first use. Drawn with the
    /// default appearance, the text stands 2 units taller and reaches out of
    /// the label.
    void Layout(const CoordRect& rect) {
        TabPanelLayoutObjectView* panel = GetPanel();
        if (!panel) return;
        const bool unclipped = UsesDefaultAppearance(*panel);
        // The text view needs both a factory and a window. While either is absent nothing is made,
        // and a later Layout tries again.
        if (!mTextView && panel->GetControlViewFactory() && panel->GetWindow()) {
            mTextView = panel->GetControlViewFactory()->CreateTextView(panel->GetWindow(), this);
            if (mTextView) {
                // The label's own reference, apart from the view tree's. It keeps mTextView valid
                // until the destructor releases it.
                Viewkit::RetainView(mTextView);
                mTextView->Init(nullptr);
                mTextView->SetDoesDrawContent(true);
                AddChild(mTextView);
            }
        }
        mUnclipped = unclipped;
        if (!mTextView) return;
        // Only the height grows: with the default appearance a label rect of 60 by 20 gives the
        // text view a frame of 60 by 22, otherwise the frame equals the rect.
        CoordRect frame = rect;
        if (unclipped) frame.height += kDefaultAppearanceGrowth;
        mTextView->SetFrame(frame);
        // Comes after SetFrame because AcquireTextObject takes the text's destination rectangle
        // from the text view's frame; fetched earlier, the text would be set for the old size.
        ResetProvider();
    }
    /// The text view fetches the text afresh.
    void ResetProvider() {
        if (!mTextView) return;
        mTextView->SetTextObjectProvider(nullptr);
        mTextView->SetTextObjectProvider(this);
    }

    bool IsProvidingText() const override { return GetPanel() != nullptr; }
    XText* AcquireTextObject() override {
        TabPanelLayoutObjectView* panel = GetPanel();
        if (!panel) return nullptr;
        const Quarn::unistring label = panel->GetLabel();
        // The characters are replaced only when they differ, while the style below is applied on
        // each call, since a panel can move to the front or back with its label unchanged.
        if (!(mText.GetCharacters() == label)) mText.SetCharacters(label);
        ObjectTextStyle style = panel->GetTextStyle(panel->IsFrontPanel() ? OVStyle::kChecked : OVStyle::kNormal);
        style.alignment = XText::kAlignCenter;
        style.ApplyTo(mText);
        if (mText.GetVerticalJustification() != XText::kVJustifyCenter)
            mText.SetVerticalJustification(XText::kVJustifyCenter);
        if (mTextView) {
            // The width is rounded up and the height is taken as it is: a frame 57.2 wide gives
            // the text 58, so it is never set narrower than its view.
            const CoordRect frame = mTextView->GetFrame();
            mText.SetDestRect({0, 0, std::ceil(double(frame.width)), frame.height});
        }
        return &mText;
    }
    // The label keeps its text for as long as it lives.
    void ReleaseTextObject(XText*) override {}

    // Takes in the part of the text view that reaches out of the label. With bounds of 60 by 20
    // and a text frame of 60 by 22 at the same origin, the result is 22 high; without the union
    // the lowest 2 units would be missing from the area to redraw.
    CoordRect GetDisplayRect() override {
        CoordRect rect = GetBounds();
        if (mUnclipped && mTextView) rect = rect.Union(mTextView->GetFrame());
        return rect;
    }
    void DrawView(IGraphics& graphics, const CoordRect&) override {
        TabPanelLayoutObjectView* panel = GetPanel();
        if (!panel || !panel->LabelHasFocus()) return;
        // The keyboard's place: a black ring on a white one, seen on any fill.
        const CoordRect ring = GetBounds().Inset(1, 1);
        // Both strokes follow the same rectangle, so the order matters: the white one, 3 wide, has
        // to come before the black one, 2 wide, or it would cover it. Antialiasing is off for the
        // black stroke only, and the saved state undoes that along with the colours and widths.
        graphics.SaveState();
        graphics.SetStrokeColor(igColor::kWhite);
        graphics.SetStrokeWidth(3);
        graphics.StrokeRect(ring);
        graphics.SetAntiAlias(false);
        graphics.SetStrokeColor(igColor::kBlack);
        graphics.SetStrokeWidth(2);
        graphics.StrokeRect(ring);
        graphics.RestoreState();
    }
    bool Automation_IsSelected() const {
        TabPanelLayoutObjectView* panel = GetPanel();
        return panel && panel->IsFrontPanel();
    }
    bool Automation_HasFocus() const {
        TabPanelLayoutObjectView* panel = GetPanel();
        return panel && panel->LabelHasFocus();
    }
    // Moves the keyboard's choice to this tab without entering the panel: the active object is
    // told the panel's key through SelectPanel. That needs a tab control or a panel to be active,
    // so when some other kind of object is, or none, the control is gone to first.
    void Automation_SetFocus() const {
        TabPanelLayoutObjectView* panel = GetPanel();
        DSDocWindow* window = panel ? panel->GetWindow() : nullptr;
        if (!window || !window->GetLayout()) return;
        const Quarn::LayoutObjectStore& store = window->GetLayout()->GetObjectStore();
        // Gives 0 when nothing is active or the active object's key is not in the store, which
        // counts below as neither a control nor a panel.
        const auto activeKind = [&]() -> int32_t {
            Quarn::ActiveObjectBase* active = window->GetActiveObject();
            const Quarn::LayoutObject* object = active ? store.Get(active->GetObjKey()) : nullptr;
            return object ? object->GetType() : 0;
        };
        const int32_t kind = activeKind();
        if (kind != Quarn::LayoutObject::kTabControlObject && kind != Quarn::LayoutObject::kTabPanelObject)
            if (TabLayoutObjectView* control = panel->GetTabControlView()) control->GoToObject();
        // The active object is asked for again and not kept from above, because GoToObject may
        // have replaced it.
        if (Quarn::ActiveObjectBase* active = window->GetActiveObject())
            active->SelectPanel(panel->GetLayoutObjectKey());
    }
    // Selects the tab as a user would. Layout mode brings the panel forward directly; otherwise a
    // left press is made up and handed to the behaviour, and coming to the front is left to the
    // engine's answer.
    void Automation_Select() const {
        TabPanelLayoutObjectView* panel = GetPanel();
        if (!panel) return;
        if (panel->IsLayoutModeWindow()) {
            panel->BringToFront(false);
            return;
        }
        // Entering goes through the engine only for an event: selecting a
        // tab stands for a press at its middle.
        ViewEvent press;
        press.kind = ViewEvent::Kind::MouseDown;
        press.button = ViewEvent::kLeftButton;
        press.clickCount = 1;
        // The middle of the tab in the panel's coordinates: a tab at left 40, 60 wide, on a strip
        // 24 high is pressed at (70, 12).
        press.location = press.startLocation = {panel->GetTabLeft() + panel->GetTabWidth() / 2,
                                                panel->GetTabStripHeight() / 2};
        press.target = panel->ID();
        if (const auto& behavior = panel->GetBehavior()) behavior->EnterObject(&press);
    }
    // The number is the label view's own ID, not the panel's or the layout object's key.
    std::string Automation_GetAutomationIdentificationAsUTF8String() const {
        return "Tab Panel: " + std::to_string(ID());
    }
    // The identification, followed by a space and the title when there is one: label 12 with the
    // title "Orders" gives "Tab Panel: 12 Orders", and without a title "Tab Panel: 12".
    std::string Automation_GetAutomationDescriptionAsUTF8String() const {
        std::string description = Automation_GetAutomationIdentificationAsUTF8String();
        const std::string label = HelpText(kAccessibilityTitle);
        return label.empty() ? description : description + " " + label;
    }
    std::string Automation_GetLocalisedHelpTextAsUTF8String() const { return HelpText(kAccessibilityHelp); }
    // Climbs owners or parents until the first tab control, so within nested tab controls the
    // nearest one answers. Gives null when the climb ends without meeting one.
    TabLayoutObjectView* Automation_GetParentViewByType() const {
        for (IView* view = GetOwnerOrParent(); view; view = view->GetOwnerOrParent())
            if (auto* control = dynamic_cast<TabLayoutObjectView*>(view)) return control;
        return nullptr;
    }

    // The label follows the panel's state: drawn afresh each time.
    ImageCacheEntry::Ptr CreateImageCacheForView() override { return nullptr; }
    // The label takes no hits. Over the text it is the panel's HitTest that answers, with the
    // panel itself, so that presses arrive at the panel's OnMouseDown.
    IView* HitTest(CoordPoint) override { return nullptr; }

    static constexpr double kDefaultAppearanceGrowth = 2;

private:
    static constexpr int32_t kAccessibilityTitle = 1;
    static constexpr int32_t kAccessibilityHelp = 2;

    /// The panel's text of the kind, empty when it has none.
    std::string HelpText(int32_t kind) const {
        TabPanelLayoutObjectView* panel = GetPanel();
        // The conditional makes a new smart pointer, whose life the const reference extends to the
        // end of the method, so the behaviour cannot go away while its text is being fetched.
        const auto& behavior = panel ? panel->GetBehavior() : nullptr;
        Quarn::unistring text;
        if (!behavior || !behavior->GetHelpText(kind, 0, text)) return {};
        return text.ToUTF8();
    }

    static bool UsesDefaultAppearance(TabPanelLayoutObjectView& panel) {
        // Asks about the self box in the normal state whatever state the panel is in, so the text
        // view's height does not change as the tab is hovered over, focused or brought to front.
        const StyleImagedBox* box = panel.GetStyleBox(panel.GetBlockRect(), OVStyle::kSelf, OVStyle::kNormal);
        return box && box->useDefaultAppearance;
    }

    ViewID mPanel;
    TextView* mTextView{nullptr};
    XText mText;
    bool mUnclipped{false};
};

} // namespace

// The shape is worked out anew for each renderer, so a change of front panel or of the tab's place
// shows at the next painting without anything to invalidate. A block whose host is not a tab panel
// gets no renderer.
std::unique_ptr<CSSBoxRenderer> TabPanelBlockView::MakeBoxRenderer(IGraphics* graphics) {
    auto* panel = dynamic_cast<TabPanelLayoutObjectView*>(GetBlockHost());
    if (!panel) return nullptr;
    return std::make_unique<TabBoxRenderer>(graphics, GetStyleBox(), GetInnerBorderBox(), panel->GetTabShape());
}

// The box follows the panel's GetBlockState, which adds the checked look for the front tab, and is
// resolved against the panel's block rect and not this block's own.
const StyleImagedBox* TabPanelBlockView::GetStyleBox() {
    auto* panel = dynamic_cast<TabPanelLayoutObjectView*>(GetBlockHost());
    if (!panel) return NonStandardShapeBoxView::GetStyleBox();
    return panel->GetStyleBox(panel->GetBlockRect(), OVStyle::kSelf, panel->GetBlockState());
}

void TabBlockView::DrawBox(IGraphics& graphics) {
    const StyleImagedBox* box = GetStyleBox();
    if (!box || !GetBlockHost()) return;
    CSSBoxRenderer renderer(&graphics, box);
    ConfigureRenderer(renderer);
    // Has to follow ConfigureRenderer: whatever rectangle override that call leaves in the
    // renderer is dropped, and the tab is painted over its own box.
    renderer.rectOverride.reset();
    renderer.Paint();
}

// Each filled slot holds one reference, either the one its block was created with or the one added
// when a shared block was taken over. The label and the container were released when they were
// added and are known here by ID, so they need nothing.
TabPanelLayoutObjectView::~TabPanelLayoutObjectView() {
    for (const BlockSlot& slot : InnerBlockSlots())
        if (*slot.block) (*slot.block)->Release();
}

// Ties each inner component to the address of the member that holds its block, so the loops that
// release, share, take over and host the blocks cover the same six. A new inner box needs an entry
// here, or it would be leaked and left out of sharing.
std::array<TabPanelLayoutObjectView::BlockSlot, 6> TabPanelLayoutObjectView::InnerBlockSlots() {
    return {{{Quarn::OVStyle::kTab, &mTabBlock},
             {OVStyle::kTabInnerBorder, &mTabInnerBlock},
             {OVStyle::kText, &mTextBlock},
             {OVStyle::kPanel, &mPanelBlock},
             {OVStyle::kPanelInnerBorder, &mPanelInnerBlock},
             {OVStyle::kContents, &mContentsBlock}}};
}

TabLayoutObjectView* TabPanelLayoutObjectView::GetTabControlView() const {
    return dynamic_cast<TabLayoutObjectView*>(IView::ViewByIDIfExists(mTabControl));
}

void TabPanelLayoutObjectView::SetTabControlView(TabLayoutObjectView* control) {
    mTabControl = control ? control->ID() : 0;
}

// Only stores the numbers. Hit testing and GetTabShape use them at once, but the boxes do not move
// until LayoutTabAndPanel runs.
void TabPanelLayoutObjectView::SetTabPlace(Coord stripHeight, Coord tabLeft, Coord tabWidth) {
    mTabStripHeight = stripHeight;
    mTabLeft = tabLeft;
    mTabWidth = tabWidth;
}

Quarn::unistring TabPanelLayoutObjectView::GetLabel() const {
    // The proxy's text has the merge fields and symbols filled in for the record shown.
    if (LayoutObjectRenderProxy* proxy = GetRenderProxy()) {
        bool placeholder = false;
        return proxy->GetDisplayTextAndState(placeholder).text;
    }
    // Without a render proxy the object's stored text is used, with no record's values filled in;
    // without an object the label is empty.
    const Quarn::LayoutObject* object = GetLayoutObject();
    return object ? object->GetText() : Quarn::unistring();
}

IView* TabPanelLayoutObjectView::GetLabelView() const {
    return IView::ViewByIDIfExists(mLabel);
}

LayoutObjectViewContainerView* TabPanelLayoutObjectView::GetObjectContainer() const {
    return dynamic_cast<LayoutObjectViewContainerView*>(IView::ViewByIDIfExists(mObjectContainer));
}

// Gives the container of the panel's objects, making it on first need. Both AddChild and
// BuildSubviews may be the first to ask, so objects can be added before the boxes exist.
LayoutObjectViewContainerView* TabPanelLayoutObjectView::EnsureObjectContainer() {
    if (LayoutObjectViewContainerView* container = GetObjectContainer()) return container;
    auto* container = new LayoutObjectViewContainerView(*this);
    LayoutObjectView::AddChild(container);
    // The creation reference is given up once the container is a child. From here the view tree
    // owns it and the panel finds it by ID.
    container->Release();
    container->SetFrame(GetBounds());
    container->SetAutoresizingMask(kFollowSize);
    // A container made while another panel is in front starts hidden; otherwise its objects would
    // show over the front panel's until the next ShowContents.
    container->SetVisible(IsFrontPanel());
    mObjectContainer = container->ID();
    return container;
}

// Gathers what the tab's renderer needs, with the control's bounds expressed in this panel's
// coordinates. Without a control the two rectangles are the same, and without a panel object the
// corner flags keep their default.
TabShape TabPanelLayoutObjectView::GetTabShape() {
    TabShape shape;
    shape.panelBounds = GetBounds();
    TabLayoutObjectView* control = GetTabControlView();
    shape.controlBounds =
        control ? control->GetBoundingRectOfRectInTermsOfView(control->GetBounds(), this) : shape.panelBounds;
    shape.stripHeight = mTabStripHeight;
    shape.tabLeft = mTabLeft;
    shape.tabWidth = mTabWidth;
    shape.front = IsFrontPanel();
    const Quarn::OVLayout* layout = GetWindow() ? GetWindow()->GetLayout() : nullptr;
    shape.classicTheme = layout && layout->IsClassicTheme();
    if (const auto* panel = dynamic_cast<const TabLayoutObject::Panel*>(GetLayoutObject()))
        shape.cornerFlags = panel->GetCornerFlags();
    return shape;
}

// Whether the ring is drawn round this tab. In layout mode being selected counts as holding the
// keyboard; in browse mode it is the keyboard's choice among the tabs, if one is under way in this
// control, and otherwise the active object.
bool TabPanelLayoutObjectView::LabelHasFocus() {
    const Quarn::LayoutObject* object = GetLayoutObject();
    if (!object || !GetLabelView()) return false;
    if (IsLayoutModeWindow()) return object->IsSelected();
    const auto& behavior = GetBehavior();
    if (!behavior) return false;
    // While the keyboard chooses among the control's tabs, the ring follows
    // its choice rather than the panel entered.
    DSDocWindow* window = GetWindow();
    const Quarn::ActiveObjectBase* active = window ? window->GetActiveObject() : nullptr;
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    // A key of 0 means that no tab is being chosen. Example: panel A is entered and the keyboard
    // has moved to its sibling C, so C answers true and A false, although A is still the active
    // object.
    if (active && layout && active->GetKind() == Quarn::ActiveObjectBase::kPanelTabKind &&
        active->GetSelectedPanelKey().GetValue() != 0) {
        const Quarn::LayoutObject* entered = layout->GetObjectStore().Get(active->GetObjKey());
        // Sharing a parent means the entered panel belongs to the same control. A choice going on
        // in another tab control therefore falls through to the plain test below.
        if (entered && entered->GetParentKey() == object->GetParentKey())
            return active->GetSelectedPanelKey() == object->GetKey();
    }
    return behavior->IsActiveObject(false);
}

// Asks the control's view, not the engine. The two can differ between the engine changing its
// active panel and BringToFront running, and false is the answer while the panel has no control.
bool TabPanelLayoutObjectView::IsFrontPanel() {
    TabLayoutObjectView* control = GetTabControlView();
    return control && control->GetFrontPanel() == this;
}

// Tells the engine, refreshes what the panel will show, restacks the views and then lets the
// control swap its front panel. A panel already in front returns at once, so Restyle and
// HandleViewMessage can call this whenever the engine names it active.
void TabPanelLayoutObjectView::BringToFront(bool keepFocus) {
    TabLayoutObjectView* control = GetTabControlView();
    if (!control || IsFrontPanel()) return;
    Quarn::OVLayout* layout = GetWindow() ? GetWindow()->GetLayout() : nullptr;
    if (const auto* panel = dynamic_cast<const TabLayoutObject::Panel*>(GetLayoutObject()); panel && layout)
        panel->MakePanelActive(layout->GetObjectStore());
    // Done before SetFrontPanel shows the objects, so they do not appear first with the looks
    // worked out while they were hidden.
    RefreshConditionalFormats(*control);
    if (IView* parent = GetParent()) {
        // Each call puts its view on top of its siblings, so the order of the calls is the
        // stacking from the bottom up: shadow, panel, and then the control's badge. A shadow that
        // has moved to another parent is left alone.
        if (IView* shadow = IView::ViewByIDIfExists(mShadowView); shadow && shadow->GetParent() == parent)
            parent->BringChildViewToFront(shadow);
        parent->BringChildViewToFront(this);
    }
    if (LayoutObjectBadgeView* badge = control->GetBadgeView()) control->BringChildViewToFront(badge);
    control->SetFrontPanel(this);
    // Here keepFocus decides only whether the control's redisplay counts as a change of content:
    // true passes false on, and false passes true.
    control->NeedsDisplay(!keepFocus);
    if (LayoutObjectViewContainerView* container = GetObjectContainer()) container->NeedsDisplay(true);
    UIAutomationProxyForIView::NotifyEvent(*this, UIAutomationProxyForIView::kFocusChangedEvent);
}

void TabPanelLayoutObjectView::RefreshConditionalFormats(TabLayoutObjectView& control) {
    // What the objects coming forward show by their conditions was last
    // worked out while they were hidden.
    LayoutObjectRenderProxyManager* manager = GetWindow() ? GetWindow()->GetRenderProxyManager() : nullptr;
    // Walks the whole tree below the control with an explicit stack, so the objects of its other
    // panels are refreshed as well. The control is only the starting point; its own formatting is
    // not tested. While the manager suppresses messages nothing is done.
    const Quarn::OVLayout* layout = GetWindow() ? GetWindow()->GetLayout() : nullptr;
    const Quarn::LayoutObject* tabs = control.GetLayoutObject();
    if (!manager || !layout || !tabs || manager->AreMessagesSuppressed()) return;
    std::vector<const Quarn::LayoutObject*> pending{tabs};
    while (!pending.empty()) {
        const Quarn::LayoutObject* object = pending.back();
        pending.pop_back();
        for (const Quarn::LayoutObject* child : layout->GetObjectStore().GetChildren(object->GetKey())) {
            pending.push_back(child);
            if (!child->HasConditionalFormatting()) continue;
            manager->ForEachProxyOfObject(
                [](LayoutObjectRenderProxy& proxy) {
                    // The data is dropped before the restyle message is delivered, so the restyle
                    // works from fresh conditions and not from the stored result.
                    proxy.InvalidateData();
                    proxy.DeliverMessage(LayoutObjectRenderProxyManager::kRestyleMessage, true);
                },
                [](LayoutObjectRenderProxy&) { return true; }, child->GetKey());
        }
    }
}

// Shows or hides the body's box together with the objects. The tab's boxes and the label are left
// as they are, because a panel behind still shows its tab.
void TabPanelLayoutObjectView::ShowContents(bool shown) {
    if (LayoutObjectViewContainerView* container = GetObjectContainer()) {
        container->SetVisible(shown);
        container->NeedsDisplay(true);
    }
    if (mPanelBlock) mPanelBlock->SetVisible(shown);
}

// Brings the boxes in line with the place given by SetTabPlace. The steps depend on each other:
// the blocks are claimed for this panel, their positions are set, the forced layout applies them,
// and only then does the text box have the bounds that the label is placed by.
void TabPanelLayoutObjectView::LayoutTabAndPanel() {
    AttachBlockViews();
    CSSBlockView* self = GetSelfBlockView();
    if (self && mTabBlock && mPanelBlock) {
        // The tab stands on the strip at its place, inside the self block's
        // borders and paddings; the body fills the control below the strip.
        const Coord insetLeft = self->GetBorderLeft() + self->GetPaddingLeft(),
                    insetRight = self->GetBorderRight() + self->GetPaddingRight(),
                    insetTop = self->GetBorderTop() + self->GetPaddingTop();
        if (auto* tab = dynamic_cast<BasicBlockPositionSource*>(mTabBlock->GetPositionSource())) {
            tab->top = BoxLength::Absolute(0);
            tab->left = BoxLength::Absolute(mTabLeft);
            // The self block's insets come off the tab's width: a tab 100 wide with a border of 1
            // and a padding of 4 on either side gives 100 - 5 - 5 = 90.
            tab->width = BoxLength::Absolute(double(mTabWidth) - double(insetLeft) - double(insetRight));
            // Only the top inset comes off, so the tab still reaches down to the body: a strip 24
            // high with a top inset of 5 gives 19.
            tab->height = BoxLength::Absolute(double(mTabStripHeight) - double(insetTop));
        }
        TabLayoutObjectView* control = GetTabControlView();
        const CoordRect controlRect =
            control ? control->GetBoundingRectOfRectInTermsOfView(control->GetBounds(), this) : GetBounds();
        if (auto* body = dynamic_cast<BasicBlockPositionSource*>(mPanelBlock->GetPositionSource())) {
            // The strip is measured from the control's top, which in this panel's coordinates may
            // not be 0: if the panel begins 3 units below it, controlRect.y is -3 and a strip of
            // 24 puts the body at 21.
            body->top = BoxLength::Absolute(double(controlRect.y) + double(mTabStripHeight));
            body->left = body->right = body->bottom = BoxLength::Absolute(0);
        }
    }
    LayoutObjectView::LayoutIfNeeded(true);
    UpdateContentFrame();
    if (LayoutObjectViewContainerView* container = GetObjectContainer()) container->SetFrame(GetBounds());
    // Only this panel is marked. NeedsDisplay would hand the request to the control and redisplay
    // the whole of it for each panel laid out.
    NeedsDisplayOwn(true);
}

// A width or height below zero becomes 0, so callers never get an inverted rectangle.
CoordRect TabPanelLayoutObjectView::GetTabRect() {
    return {mTabLeft, 0, std::max(0.0, double(mTabWidth)), std::max(0.0, double(mTabStripHeight))};
}

// How far the tab's lower right corner lies beyond the label's, both measured in the panel's
// coordinates: a tab ending at (100, 24) with a label ending at (92, 20) gives (8, 4). Zero while
// the label or the tab box does not exist.
CoordPoint TabPanelLayoutObjectView::GetTabLabelOffset() {
    IView* label = GetLabelView();
    if (!label || !mTabBlock) return {};
    const CoordRect tab = mTabBlock->GetBoundingRectOfRectInTermsOfView(mTabBlock->GetBounds(), this);
    const CoordRect labelRect = label->GetBoundingRectOfRectInTermsOfView(label->GetBounds(), this);
    return {tab.Right() - labelRect.Right(), tab.Bottom() - labelRect.Bottom()};
}

IView* TabPanelLayoutObjectView::GetLabelTextView() const {
    auto* label = dynamic_cast<PanelLabelView*>(GetLabelView());
    return label ? label->GetTextView() : nullptr;
}

// Puts the label over the text box and the text view over the label. It reads the text box's
// laid-out bounds, so it belongs after a block layout; before the boxes or the label exist it does
// nothing.
void TabPanelLayoutObjectView::UpdateContentFrame() {
    auto* label = dynamic_cast<PanelLabelView*>(GetLabelView());
    CSSBlockView* self = GetSelfBlockView();
    if (!label || !mTextBlock || !self) return;
    label->SetFrame(mTextBlock->GetBoundingRectOfRectInTermsOfView(mTextBlock->GetBounds(), self));
    label->Layout(label->GetBounds());
}

void TabPanelLayoutObjectView::LayoutContents(const CoordRect&) {
    if (auto* label = dynamic_cast<PanelLabelView*>(GetLabelView())) label->Layout(label->GetBounds());
}

// A panel has no visibility of its own to update while it belongs to a control: the request goes
// to the control, and the base's way is taken only without one. SetVisibleAndRedisplay follows the
// same rule.
void TabPanelLayoutObjectView::UpdateVisibility(bool force) {
    if (TabLayoutObjectView* control = GetTabControlView())
        control->UpdateVisibility(force);
    else
        LayoutObjectView::UpdateVisibility(force);
}

void TabPanelLayoutObjectView::SetVisibleAndRedisplay(bool visible) {
    if (TabLayoutObjectView* control = GetTabControlView())
        control->SetVisibleAndRedisplay(visible);
    else
        LayoutObjectView::SetVisibleAndRedisplay(visible);
}

// The tab's box is added because it can reach beyond the panel's own display rectangle, and that
// part has to be redrawn too.
CoordRect TabPanelLayoutObjectView::GetDisplayRect() {
    const CoordRect rect = LayoutObjectView::GetDisplayRect();
    if (!mTabBlock) return rect;
    return rect.Union(mTabBlock->GetBoundingRectOfRectInTermsOfView(mTabBlock->GetBounds(), this));
}

// The ID is recorded even when the shadow is not placed, and a null view clears it. The shadow
// goes into the control beneath this panel only if the block is hosted here, since a shared block
// may belong to another view at the moment, if the behaviour draws the self borders and
// background, and if the panel is a direct child of the control. BringToFront and Restyle later
// move it along with the panel.
void TabPanelLayoutObjectView::PlaceShadowView(IView* view, CSSBlockView* block) {
    mShadowView = view ? view->ID() : 0;
    TabLayoutObjectView* control = GetTabControlView();
    const auto& behavior = GetBehavior();
    if (!view || !control || !block || block->GetBlockHost() != this || !behavior ||
        !behavior->DrawsBordersAndBackground(OVStyle::kSelf) || GetParent() != control)
        return;
    control->InsertChildViewBelowChildView(view, this);
    view->SetVisible(true);
}

namespace {
// The label exists only after BuildSubviews has run. Until then this gives null, and the
// accessibility methods below answer false, null or empty.
PanelLabelView* LabelOf(const TabPanelLayoutObjectView& panel) {
    return dynamic_cast<PanelLabelView*>(panel.GetLabelView());
}
} // namespace

bool TabPanelLayoutObjectView::Automation_IsSelected() {
    PanelLabelView* label = LabelOf(*this);
    return label && label->Automation_IsSelected();
}

bool TabPanelLayoutObjectView::Automation_HasFocus() {
    PanelLabelView* label = LabelOf(*this);
    return label && label->Automation_HasFocus();
}

// The result says whether there was a label to ask, not whether the keyboard moved: the label may
// find no window or active object and do nothing. Automation_Select answers in the same way.
bool TabPanelLayoutObjectView::Automation_SetFocus() {
    PanelLabelView* label = LabelOf(*this);
    if (label) label->Automation_SetFocus();
    return label != nullptr;
}

bool TabPanelLayoutObjectView::Automation_Select() {
    PanelLabelView* label = LabelOf(*this);
    if (label) label->Automation_Select();
    return label != nullptr;
}

IView* TabPanelLayoutObjectView::Automation_GetSelectionContainer() {
    return Automation_GetParentViewByType();
}

TabLayoutObjectView* TabPanelLayoutObjectView::Automation_GetParentViewByType() {
    PanelLabelView* label = LabelOf(*this);
    return label ? label->Automation_GetParentViewByType() : nullptr;
}

// The label's place stands for the panel, not the body. It is given in the top-level view's
// coordinates, or as the frame within its parent when there is no such view.
CoordRect TabPanelLayoutObjectView::Automation_GetBoundingRect() {
    PanelLabelView* label = LabelOf(*this);
    if (!label) return {};
    IView* top = label->GetTopLevelView();
    return top ? label->GetBoundingRectOfRectInTermsOfView(label->GetBounds(), top) : label->GetFrame();
}

std::string TabPanelLayoutObjectView::Automation_GetAutomationIdentificationAsUTF8String() const {
    PanelLabelView* label = LabelOf(*this);
    return label ? label->Automation_GetAutomationIdentificationAsUTF8String() : std::string();
}

std::string TabPanelLayoutObjectView::Automation_GetAutomationDescriptionAsUTF8String() const {
    PanelLabelView* label = LabelOf(*this);
    return label ? label->Automation_GetAutomationDescriptionAsUTF8String() : std::string();
}

std::string TabPanelLayoutObjectView::Automation_GetLocalisedHelpTextAsUTF8String() const {
    PanelLabelView* label = LabelOf(*this);
    return label ? label->Automation_GetLocalisedHelpTextAsUTF8String() : std::string();
}

bool TabPanelLayoutObjectView::HitTestTabOrBody(CoordPoint point, bool tabOnly) {
    const CoordRect bounds = GetBounds();
    if (!tabOnly && IsFrontPanel()) {
        // The body is what lies below the strip, and it counts for the front panel alone: bounds
        // of 200 by 150 with a strip of 24 give a body from y 24 that is 126 high. A panel behind
        // can be hit only on its tab.
        const CoordRect body{bounds.x, bounds.y + mTabStripHeight, bounds.width, bounds.height - mTabStripHeight};
        if (body.Contains(point)) return true;
    }
    // Starts one unit inside the tab's left edge and goes one unit below the strip: left 40, width
    // 60 and strip 24 give a rectangle from x 41 that is 59 wide and 25 high.
    const CoordRect tab{mTabLeft + 1, bounds.y, mTabWidth - 1, mTabStripHeight + 1};
    return tab.Contains(point);
}

// A point on neither the tab nor the visible body gives null, so views beneath can take it.
// Objects in the container win over the panel, but the container itself is never returned: empty
// space in it counts as the panel.
IView* TabPanelLayoutObjectView::HitTest(CoordPoint point) {
    if (!IsVisible() || !GetLayoutObject() || !HitTestTabOrBody(point, false)) return nullptr;
    if (LayoutObjectViewContainerView* container = GetObjectContainer(); container && container->IsVisible()) {
        IView* hit = container->HitTest(container->ConvertPointFromParent(point));
        if (hit && hit != container) return hit;
    }
    return this;
}

// Lets a tab behind claim an event ahead of the views stacked over it. The front panel never
// claims, nor does any panel on a button release. The point (-1, -1) skips the test of place, and
// without an event the place alone decides.
bool TabPanelLayoutObjectView::HasEventPriority(const ViewEvent* event, CoordPoint point) {
    if (IsFrontPanel()) return false;
    if (event && event->kind == ViewEvent::Kind::MouseUp) return false;
    if (!(point == CoordPoint{-1, -1}) && !HitTestTabOrBody(point, true)) return false;
    if (!event || !IsLayoutModeWindow()) return true;
    LayoutView* layoutView = GetEnclosingLayoutView();
    PopoverLayoutObjectView* popover = layoutView ? layoutView->GetActivePopoverView() : nullptr;
    // In layout mode an open popover keeps the events aimed at it or at views inside it, even
    // where it covers a tab. A panel that lies within the popover still claims its own.
    if (!popover || IsDescendantOf(popover)) return true;
    const IView* target = IView::ViewByIDIfExists(event->target);
    return !(target && (target == popover || target->IsDescendantOf(popover)));
}

// Views of layout objects go into the container, so that ShowContents can hide them together.
// Other children join the panel directly and would end up over the label, which is therefore
// raised again.
void TabPanelLayoutObjectView::AddChild(IView* child) {
    if (dynamic_cast<LayoutObjectView*>(child)) {
        EnsureObjectContainer()->AddChild(child);
        return;
    }
    LayoutObjectView::AddChild(child);
    if (IView* label = GetLabelView(); label && label != child) BringChildViewToFront(label);
}

CSSBlockView* TabPanelLayoutObjectView::BuildSubviews() {
    CSSBlockView* inner = LayoutObjectView::BuildSubviews();
    CSSBlockView* self = GetSelfBlockView();
    LayoutView* sharingView = IsBlockViewSharingEnabled() ? GetEnclosingLayoutView() : nullptr;
    LayoutView::SharedBlockViewEntry* entry =
        sharingView ? sharingView->FindSharedBlockViewEntry(GetLayoutObjectKey(), GetRepetition()) : nullptr;
    bool taken = entry != nullptr;
    // Taking over is all or nothing: one missing block leaves taken false. The test of taken comes
    // first in the expression and so also keeps a null entry from being used.
    for (const BlockSlot& slot : InnerBlockSlots())
        taken = taken && dynamic_cast<CSSBlockView*>(entry->GetView(slot.component));
    if (taken) {
        for (const BlockSlot& slot : InnerBlockSlots()) {
            auto* block = dynamic_cast<CSSBlockView*>(entry->GetView(slot.component));
            if (block == *slot.block) continue;
            // The new block is referenced before the old one is given up, so the slot still holds
            // exactly one reference for the destructor to release. A block already in its slot was
            // skipped above and gains no second one.
            block->AddReference();
            if (*slot.block) Viewkit::AutoReleaseView(*slot.block);
            *slot.block = block;
        }
        // Blocks taken over may still name another view of the object as their host, so they are
        // claimed for this one.
        AttachBlockViews();
    } else if (self && !mTabBlock) {
        const auto& behavior = GetBehavior();
        // Makes one box inside its parent and keeps the creation reference for the slot. The
        // placed ones, the tab and the panel, get the position source that LayoutTabAndPanel looks
        // for and fills in; without it their places would not be set.
        const auto add = [&](Component component, CSSBlockView* parent, bool placed) {
            CSSBlockView* block = NewBlockView(component);
            block->Init(this, component, GetBounds(),
                        behavior ? behavior->GetComponentEventDelegate(component) : nullptr, true);
            if (placed) block->SetPositionSource(new BasicBlockPositionSource, true);
            parent->AddChild(block);
            return block;
        };
        mTabBlock = add(Quarn::OVStyle::kTab, self, true);
        mTabInnerBlock = add(OVStyle::kTabInnerBorder, mTabBlock, false);
        mTextBlock = add(OVStyle::kText, mTabInnerBlock, false);
        mPanelBlock = add(OVStyle::kPanel, self, true);
        // Only the front panel shows its body's box.
        mPanelBlock->SetVisible(IsFrontPanel());
        mPanelInnerBlock = add(OVStyle::kPanelInnerBorder, mPanelBlock, false);
        mContentsBlock = add(OVStyle::kContents, mPanelInnerBlock, false);
        // Offers the new blocks to other views of the same object and repetition. All six are
        // entered, because a set with a gap is not taken over.
        if (sharingView) {
            LayoutView::SharedBlockViewEntry& shared =
                sharingView->GetSharedBlockViewEntry(GetLayoutObjectKey(), GetRepetition());
            for (const BlockSlot& slot : InnerBlockSlots())
                shared.SetView(slot.component, *slot.block);
        }
    }
    // The label is made once, however often the boxes are built, and needs the text box because
    // its frame is taken from it.
    if (mTextBlock && !GetLabelView()) {
        auto* label = new PanelLabelView(*this);
        LayoutObjectView::AddChild(label);
        label->Release();
        // Has to be set before UpdateContentFrame, which finds the label through this ID.
        mLabel = label->ID();
        UpdateContentFrame();
        // The control measures its tabs by their labels' texts: laid out
        // before this label existed (its own views built first, as when it
        // is selected while the layout's views are built again), it gave
        // this tab no room for its name.
        if (TabLayoutObjectView* control = GetTabControlView()) control->RequestBlockLayout(true, false);
    }
    if (IView* label = GetLabelView()) BringChildViewToFront(label);
    EnsureObjectContainer();
    return inner;
}

// A block has one host at a time, so with sharing each view claims the blocks before it works with
// them. Slots not built yet are passed over.
void TabPanelLayoutObjectView::AttachBlockViews() {
    LayoutObjectView::AttachBlockViews();
    for (const BlockSlot& slot : InnerBlockSlots())
        if (*slot.block) (*slot.block)->SetBlockHost(this);
}

// With another row the label fetches its text again, and the body's visibility is set anew, since
// a shared panel box may have been left shown or hidden by the view that used it before. Before
// the boxes are built there is nothing to refresh.
void TabPanelLayoutObjectView::BindToRow(bool select, bool buildNow, PartsView* partsView,
                                         PortalRowView* portalRowView) {
    LayoutObjectView::BindToRow(select, buildNow, partsView, portalRowView);
    if (!HasViewFlag(kBlockViewsBuiltFlag)) return;
    if (auto* label = dynamic_cast<PanelLabelView*>(GetLabelView())) label->Layout(label->GetBounds());
    ShowContents(IsFrontPanel());
}

// The choice of class decides how a box is painted: the self block draws the outline of tab and
// body through TabBoxRenderer, and the tab's box is drawn by TabBlockView over its own rectangle.
// Components not named here get the base's block.
CSSBlockView* TabPanelLayoutObjectView::NewBlockView(Component component) {
    if (component == OVStyle::kSelf) return new TabPanelBlockView;
    // The self block's shape paints the inner border with the outer one.
    if (component == OVStyle::kInnerBorder) return new TabPanelInnerBorderBlockView;
    if (component == Quarn::OVStyle::kTab) return new TabBlockView;
    return LayoutObjectView::NewBlockView(component);
}

// A left press on a panel behind is used up in choosing it and does not reach the base. Other
// buttons, and presses on the front panel, are handled as for any object.
bool TabPanelLayoutObjectView::OnMouseDown(const ViewEvent& event) {
    if (!IsFrontPanel() && event.button == ViewEvent::kLeftButton) {
        // Layout mode brings the panel forward at once; browse mode selects it
        // through the active object, and it comes forward when the engine
        // reports it active (10004).
        if (auto* design = dynamic_cast<DesignLayoutObjectBehavior*>(GetBehavior().get()))
            design->SetDragVetoed(true);
        if (IsLayoutModeWindow()) {
            BringToFront(false);
            // Shift extends the selection: its looks are settled as the gesture ends.
            if (!(event.modifiers & ViewEvent::kShift))
                if (ILayoutObjectViewDelegate* delegate = GetDelegate()) delegate->RefreshSelection();
            return true;
        }
        if (const auto& behavior = GetBehavior()) behavior->EnterObject(&event);
        return true;
    }
    return LayoutObjectView::OnMouseDown(event);
}

// The base handles the message first. A change of bounds is also the moment to see whether the
// engine has made this panel active, which brings forward a panel chosen by a press in browse
// mode. Changes of data or contents refresh the label's text; other messages need nothing more.
void TabPanelLayoutObjectView::HandleViewMessage(uint64_t message) {
    LayoutObjectView::HandleViewMessage(message);
    const auto* panel = dynamic_cast<const TabLayoutObject::Panel*>(GetLayoutObject());
    if (!panel) return;
    if (message == LayoutObjectRenderProxyManager::kBoundsChangedMessage) {
        const Quarn::OVLayout* layout = GetWindow() ? GetWindow()->GetLayout() : nullptr;
        if (layout && panel->IsActivePanel(layout->GetObjectStore())) BringToFront(false);
        return;
    }
    if (message != LayoutObjectRenderProxyManager::kDataChangedMessage &&
        message != LayoutObjectRenderProxyManager::kContentsChangedMessage)
        return;
    if (auto* label = dynamic_cast<PanelLabelView*>(GetLabelView())) label->ResetProvider();
    if (panel->HasConditionalFormatting())
        NeedsDisplay(message == LayoutObjectRenderProxyManager::kContentsChangedMessage);
    // Blocks not shared may take another size with the data: the whole
    // control is laid out again.
    if (panel->HasPanelFlag(TabLayoutObject::Panel::kNoSharedBlockViewsFlag))
        if (TabLayoutObjectView* control = GetTabControlView()) control->RequestBlockLayout(true, false);
}

// Follows the engine's active panel, then settles the focus look and the stacking. The focus is
// asked for after BringToFront, so it is judged with the panel in its new place. A view outside a
// view tree gets only the base's restyle.
void TabPanelLayoutObjectView::Restyle() {
    LayoutObjectView::Restyle();
    if (!GetTopLevelView()) return;
    const auto* panel = dynamic_cast<const TabLayoutObject::Panel*>(GetLayoutObject());
    const Quarn::OVLayout* layout = GetWindow() ? GetWindow()->GetLayout() : nullptr;
    if (panel && layout && panel->IsActivePanel(layout->GetObjectStore())) BringToFront(false);
    const bool focused = LabelHasFocus();
    // Set in both directions, so a tab that has lost the keyboard also loses its focus look. Only
    // the stacking below is for the focused tab alone.
    if (const auto& behavior = GetBehavior()) behavior->SetState(OVStyle::kFocus, focused, this);
    if (!focused) return;
    // The tab holding the keyboard is drawn over its neighbours, and over it
    // only the panel in front and the badge.
    TabLayoutObjectView* control = GetTabControlView();
    if (IView* parent = GetParent()) {
        // The tab's shadow goes along, beneath it.
        if (IView* shadow = IView::ViewByIDIfExists(mShadowView); shadow && shadow->GetParent() == parent)
            parent->BringChildViewToFront(shadow);
        parent->BringChildViewToFront(this);
    }
    if (control) {
        // Raised after the focused tab so that the front panel ends up above it; when this panel
        // is the front one it is on top already. The badge follows last and covers both.
        if (TabPanelLayoutObjectView* front = control->GetFrontPanel(); front && front != this)
            if (IView* parent = front->GetParent()) parent->BringChildViewToFront(front);
        if (LayoutObjectBadgeView* badge = control->GetBadgeView()) control->BringChildViewToFront(badge);
    }
    UIAutomationProxyForIView::NotifyEvent(*this, UIAutomationProxyForIView::kFocusChangedEvent);
}

// A panel fills its control, so its frame is the control's size at the origin: a control of 300 by
// 200 at (30, 50) gives (0, 0, 300, 200).
CoordRect TabPanelLayoutObjectView::GetObjectFrame() {
    TabLayoutObjectView* control = GetTabControlView();
    if (!control) return LayoutObjectView::GetObjectFrame();
    const CoordRect frame = control->GetCachedFrame();
    return {0, 0, frame.width, frame.height};
}

// The request goes to the whole control. Code that means this panel alone has to call
// NeedsDisplayOwn, as LayoutTabAndPanel does.
void TabPanelLayoutObjectView::NeedsDisplay(bool contentChanged) {
    if (TabLayoutObjectView* control = GetTabControlView())
        control->NeedsDisplay(contentChanged);
    else
        NeedsDisplayOwn(contentChanged);
}

// Goes by the engine's active panel and not by the control's front panel. For a panel that is not
// active the answer is false without asking the base.
bool TabPanelLayoutObjectView::IsVisibleOrActive() {
    const auto* panel = dynamic_cast<const TabLayoutObject::Panel*>(GetLayoutObject());
    const Quarn::OVLayout* layout = GetWindow() ? GetWindow()->GetLayout() : nullptr;
    if (!panel || !layout || !panel->IsActivePanel(layout->GetObjectStore())) return false;
    return LayoutObjectView::IsVisibleOrActive();
}

// Turning sharing off always gets through, while turning it on takes effect only if the control
// shares as well.
void TabPanelLayoutObjectView::SetBlockViewSharingEnabled(bool on) {
    TabLayoutObjectView* control = GetTabControlView();
    // Before it joins its control a panel shares nothing.
    LayoutObjectView::SetBlockViewSharingEnabled(on && control && control->IsBlockViewSharingEnabled());
}

// Shades a tab behind so that the front one stands out. An override from the base wins, and the
// shade applies only to the self box with the default appearance and a plain colour fill, in a
// state without the checked look.
bool TabPanelLayoutObjectView::GetBackgroundColorOverride(Component component, State state, igColor& color) {
    if (LayoutObjectView::GetBackgroundColorOverride(component, state, color)) return true;
    if (component != OVStyle::kSelf || Quarn::StyleStateSet::Has(state, OVStyle::kChecked) || IsFrontPanel())
        return false;
    const StyleImagedBox* box = GetStyleBox(GetBlockRect(), OVStyle::kSelf, state);
    if (!box || !box->useDefaultAppearance || box->backgroundFillKind != StyleConverter::kColorFill) return false;
    color = box->backgroundLayers.backgroundColor;
    // The three colour channels are scaled by the same factor, which keeps the hue, and alpha is
    // left alone. The work is done on the caller's copy, so the style's own colour is unchanged.
    color.red *= float(kBackTabShade);
    color.green *= float(kBackTabShade);
    color.blue *= float(kBackTabShade);
    return true;
}

// Tells which box carries the fill: the inner border when the self style's fill effect says so,
// otherwise the self box. The normal state is read on purpose of the tint, so hover or focus does
// not move the fill.
TabPanelLayoutObjectView::Component TabPanelLayoutObjectView::FillComponent() {
    const StyleConverter converter(GetBlockRect(), GetObjectStyle(), OVStyle::kSelf, OVStyle::kNormal);
    return converter.GetEnumValue(OVStyle::kSelf, OVStyle::kFillEffect) == kInnerBorderFillEffect
               ? OVStyle::kInnerBorder
               : OVStyle::kSelf;
}

// A tint exists for the box that carries the fill, in exactly the normal state and with the
// default appearance; a combined state such as checked under focus does not qualify.
bool TabPanelLayoutObjectView::HasTintColor(Component component, State state) {
    const Component fill = FillComponent();
    if (component != fill || !(state == OVStyle::kNormal)) return false;
    const StyleImagedBox* box = GetStyleBox(GetBlockRect(), fill, OVStyle::kNormal);
    return box && box->useDefaultAppearance;
}

// Starts from the left border's colour of the filled box in the given state, or black without a
// box. Where HasTintColor says no, that colour is returned unlightened.
igColor TabPanelLayoutObjectView::GetTintColor(Component component, State state) {
    const StyleImagedBox* box = GetStyleBox(GetBlockRect(), FillComponent(), state);
    igColor color = box ? box->borders.left.color : igColor::kBlack;
    if (!HasTintColor(component, state)) return color;
    // Moves each channel towards white by the share kBorderLightening: 1 stays 1, and 0 becomes (0
    // - 1) * (1 - kBorderLightening) + 1, which is kBorderLightening itself.
    for (float* channel : {&color.red, &color.green, &color.blue})
        *channel = float((*channel - 1) * (1 - kBorderLightening) + 1);
    return color;
}

TabPanelLayoutObjectView::State TabPanelLayoutObjectView::GetBlockState() {
    const State state = LayoutObjectView::GetBlockState();
    // In layout mode the behaviour tells when the front tab looks checked.
    // Asked by every block of the panel on every pass; the class is final,
    // so its type alone answers what a cast would.
    if (const LayoutObjectBehavior* behavior = GetBehavior().get();
        behavior && typeid(*behavior) == typeid(DesignTabPanelLayoutObjectBehavior))
        return state;
    // A panel behind keeps the base's state unchanged. For the front one a normal state becomes
    // plain checked, and another state such as hover is laid over checked, so the look of the
    // front tab is not lost while the pointer is on it.
    if (!IsFrontPanel()) return state;
    // The front tab keeps its checked look beneath its focus, hover or press.
    if (state == OVStyle::kNormal) return OVStyle::kChecked;
    return Quarn::StyleStateSet::Over(state, OVStyle::kChecked);
}
