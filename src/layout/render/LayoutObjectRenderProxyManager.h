#pragma once

#include "dbcore/KTKey.h"

#include <cstdint>

/// The per-window registry through which changes reach the layout-object views.
class LayoutObjectRenderProxyManager {
public:
    static constexpr uint64_t kNullViewID = 0;

    /// The id of the view that shows the object with that data key for that
    /// record; the null view id when there is none. Layouts are not drawn yet, so
    /// no object has a view.
    uint64_t FindViewIDOfObject(const Quarn::KTAbstractKey& dataKey, const Quarn::KTAbstractKey& rowKey) const;
};
