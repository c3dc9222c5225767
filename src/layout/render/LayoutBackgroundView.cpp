#include "layout/render/LayoutBackgroundView.h"

#include "layout/render/LayoutView.h"

void LayoutBackgroundView::Init() {
    if (mContentView) return;
    auto* content = new CVComposite;
    AddChild(content);
    content->Release();
    mContentView = content;
    Update();
}

void LayoutBackgroundView::Update() {
    const Quarn::CoordRect bounds = mLayoutView.GetBounds();
    SetFrame(bounds);
    if (mContentView) mContentView->SetFrame({0, 0, bounds.width, bounds.height});
}

bool LayoutBackgroundView::MarkContentForLayout() {
    const bool wasClear = (mContentFlags & kNeedsLayoutFlag) == 0;
    mContentFlags |= kNeedsLayoutFlag;
    return wasClear;
}
