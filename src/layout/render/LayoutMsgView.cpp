/*
 * Covers a layout view with a half-transparent grey veil and, where a text view can be made, one
 * line of bold text between two rules. AddLayoutMessageView drives the order: it builds the view,
 * puts it into the layout view, stretches it over the bounds and then sets the resource text.
 * SetMessage measures that text and keeps the resulting frame, from which DrawView places the
 * rules. Without a controller, factory or text view the frame stays empty, and drawing stops after
 * the veil.
 */
#include "layout/render/LayoutMsgView.h"

#include "dbcore/DBResource.h"
#include "layout/objects/IPlatformControlViewFactory.h"
#include "layout/objects/TextView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "platkit/XText.h"
#include "viewkit/IGraphics.h"
#include "viewkit/Viewkit.h"

using Quarn::CoordRect;

namespace {

constexpr Quarn::Coord kMessageLeft = 100;
constexpr Quarn::Coord kMessageTop = 100;
constexpr Quarn::Coord kMessageHeight = 12;
// The rules above and below the text lie this far beyond it.
constexpr Quarn::Coord kRuleOutsetX = 20;
constexpr Quarn::Coord kRuleOutsetY = 6;
constexpr Quarn::Coord kRuleWidth = 2;
constexpr igColor kVeil{0.5f, 0.5f, 0.5f, 0.5f};
constexpr igColor kRule{0, 0, 0, 0.5f};

XCharStyle MessageStyle() {
    XCharStyle style;
    style.size = kMessageHeight;
    style.bold = true;
    return style;
}

} // namespace

LayoutMsgView::LayoutMsgView(LayoutView& layoutView, DSDocWindow* window) : mWindow(window) {
    const LayoutViewController* controller = layoutView.GetController();
    IPlatformControlViewFactory* factory = controller ? controller->GetControlViewFactory() : nullptr;
    mTextView = factory ? factory->CreateTextView(window, nullptr) : nullptr;
    if (!mTextView) return;
    // This reference is the message view's own, apart from what the parent holds; the destructor
    // gives it back with Release after taking the text view out of its parent.
    Viewkit::RetainView(mTextView);
    mTextView->Init(nullptr);
    AddChild(mTextView);
    XText* text = mTextView->GetText();
    text->SetDefaultCharStyle(MessageStyle());
    mTextView->TextChanged(text, true);
}

LayoutMsgView::~LayoutMsgView() {
    if (!mTextView) return;
    mTextView->RemoveFromParent();
    mTextView->Release();
}

void LayoutMsgView::SetMessage(const Quarn::unistring& message) {
    if (!mTextView) return;
    mTextView->SetTextContent(message);
    const Quarn::Coord width = mTextView->MeasureText(message, message.size());
    mMessageFrame = {kMessageLeft, kMessageTop, width, kMessageHeight};
    mTextView->TextChanged(mTextView->GetText(), true);
    mTextView->SetFrame(mMessageFrame);
    NeedsDisplay();
}

void LayoutMsgView::DrawView(IGraphics& graphics, const CoordRect& dirty) {
    graphics.SetFillColor(kVeil);
    graphics.FillRect(dirty);
    if (mMessageFrame.IsEmpty()) return;
    // A text 200 wide has the frame x 100, y 100, 200 by 12. Outset makes the band run from x 80
    // to 320 and from y 94 to 118, so the upper rule lies at y 94 and the lower at 118 + 2 = 120.
    const CoordRect band = mMessageFrame.Outset(kRuleOutsetX, kRuleOutsetY);
    graphics.SaveState();
    graphics.SetStrokeWidth(kRuleWidth);
    graphics.SetStrokeColor(kRule);
    graphics.StrokeLine({band.x, band.y}, {band.Right(), band.y});
    graphics.StrokeLine({band.x, band.Bottom() + kRuleWidth}, {band.Right(), band.Bottom() + kRuleWidth});
    graphics.RestoreState();
}

LayoutMsgView* AddLayoutMessageView(LayoutView& layoutView, DSDocWindow* window) {
    auto* view = new LayoutMsgView(layoutView, window);
    Viewkit::AutoReleaseView(view);
    layoutView.AddChild(view);
    view->SetFrame(layoutView.GetBounds());
    view->SetMessage(
        Quarn::DBResource::GetResourceString(LayoutMsgView::kMessageGroup, LayoutMsgView::kMessageText));
    return view;
}
