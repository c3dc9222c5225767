#pragma once

#include "viewkit/BaseView.h"

/// A view made of child views; it draws nothing itself.
class CVComposite : public BaseView {
public:
    CVComposite() { SetDoesDrawContent(false); }
};
