#pragma once

#include "basekit/Machine.h"

#include <vector>

/// The libraries drawing runs on: cairo, Pango and libpng.
std::vector<Quarn::LibraryVersion> igGetGraphicsLibraryVersions();
