#pragma once

#include "basekit/unistring.h"

#include <cstdint>

/// The text (group, number) of the current resource module (the one
/// XApp::SetMLResourceInstance accepted); empty when it has none. Callers pass a
/// cleanup kind (1 for menu command texts, 2 for others); the texts are used as
/// the module holds them, whatever the kind.
Quarn::unistring XGetResString(int32_t group, int32_t id, int cleanupKind = 0);
/// The text of the module's string table with this number; empty when it has none.
Quarn::unistring XLoadString(uint32_t id);
