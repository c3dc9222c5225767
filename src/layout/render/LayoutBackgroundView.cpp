#include "layout/render/LayoutBackgroundView.h"

#include "docwindow/DSDocWindow.h"
#include "layout/render/LayoutView.h"

#include <algorithm>

namespace {
/// The user mode of a window whose layout goes to the printer.
constexpr int32_t kPrintingMode = 4;
} // namespace

void LayoutBackgroundView::Init() {
    if (mContentView) return;
    auto* content = new CVComposite;
    AddChild(content);
    content->Release();
    mContentView = content;
    Update();
}

void LayoutBackgroundView::Update() {
    Quarn::CoordRect frame = mLayoutView.GetBounds();
    if (IView* holder = GetParent(); holder && holder != &mLayoutView) {
        const IView* layoutParent = mLayoutView.GetParent();
        const Quarn::CoordRect layout =
            layoutParent ? layoutParent->GetBoundingRectOfRectInTermsOfView(mLayoutView.GetFrame(), holder)
                         : mLayoutView.GetFrame();
        frame = layout.Union(holder->GetBounds());
    }
    SetFrame(frame);
    if (mContentView) mContentView->SetFrame({0, 0, frame.width, frame.height});
    SetDoesDrawContent(true);
}

igColor LayoutBackgroundView::BlendOverBackdrop(const igColor& color) {
    if (color.alpha >= 1) return color;
    const float a = std::max(0.0f, color.alpha);
    const auto blend = [a](float channel) { return channel * a + (1 - a) * kBackdropColor.red; };
    return {blend(color.red), blend(color.green), blend(color.blue), 1};
}

igColor LayoutBackgroundView::GetBackdropColor() const {
    const int32_t mode = mWindow.GetUserMode();
    // The window keeps no body colour of its own yet: a table's body is white.
    if (mWindow.IsTableView() && mode != Quarn::DataEntryView::kLayoutMode)
        return BlendOverBackdrop(igColor::kWhite);
    return kBackdropColor;
}

void LayoutBackgroundView::DrawView(IGraphics& graphics, const Quarn::CoordRect&) {
    const int32_t mode = mWindow.GetUserMode();
    if (mode == Quarn::DataEntryView::kPreviewMode && !graphics.IsPrintEnvironment()) {
        // Beside and below the paper the preview's grey goes on.
        graphics.SetFillColor({LayoutView::kPreviewGrey, LayoutView::kPreviewGrey, LayoutView::kPreviewGrey, 1});
        graphics.FillRect(GetBounds());
        return;
    }
    if (mode == Quarn::DataEntryView::kLayoutMode || mode == Quarn::DataEntryView::kPreviewMode ||
        mode == kPrintingMode)
        return;
    graphics.SetFillColor(GetBackdropColor());
    graphics.FillRect(GetBounds());
}

Quarn::CoordRect CalcSortIndicatorRect(const Quarn::CoordRect& header, Quarn::Coord rightInset) {
    const double width = header.width - rightInset;
    if (width / 2 <= 22) return {};
    return {header.x + 6, header.height / 2 - 5, 10, 10};
}

bool LayoutBackgroundView::MarkContentForLayout() {
    const bool wasClear = (mContentFlags & kNeedsLayoutFlag) == 0;
    mContentFlags |= kNeedsLayoutFlag;
    return wasClear;
}
