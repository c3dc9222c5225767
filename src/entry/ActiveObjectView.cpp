#include "entry/ActiveObjectView.h"

void ActiveObjectView::AttachTo(IView* layoutView, IActiveTextViewDelegate* delegate) {
    mDelegate = delegate;
    if (layoutView) layoutView->AddChild(this);
}

void ActiveObjectView::Detach() {
    mDelegate = nullptr;
    if (GetParent()) RemoveFromParent();
}
