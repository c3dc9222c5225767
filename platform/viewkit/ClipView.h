#pragma once

#include "viewkit/CVComposite.h"

/// A view that holds children and shows them only inside its bounds: drawing
/// is clipped there and a point outside hits none of them. Every view clips its
/// children this way here; a clip view says so where a caller relies on it.
class ClipView : public CVComposite {};
