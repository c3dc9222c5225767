#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"

#include <vector>

/// A view that takes files dropped on it from the desktop (the shell's file
/// drop). The window that hosts the views finds the view under the point
/// and hands it the files; views that take none leave the drop alone.
class IShellDropTarget {
public:
    virtual ~IShellDropTarget() = default;
    /// The files in drop order, each path whole; `point` in this view's coordinates.
    virtual void OnShellFilesDropped(const std::vector<Quarn::unistring>& paths, Quarn::CoordPoint point) = 0;
};
