#pragma once

#include "layout/objects/ExternalLayoutObjectView.h"

/// The program's view of interactive containers, web viewers and charts.
class ProExternalLayoutObjectView : public ExternalLayoutObjectView {
public:
    using ExternalLayoutObjectView::ExternalLayoutObjectView;
};
