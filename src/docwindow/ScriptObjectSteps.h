#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"

#include <cstdint>

class DSDocWindow;

/// The Refresh Object step in a document window: the named object of the
/// window's layout shows its contents again in the repetition. Error 116 when
/// the layout has no object of that name; nothing in a layout the account
/// may not see. A tab or slide panel stands for its control.
Quarn::DBError RefreshObjectByName(DSDocWindow& window, const Quarn::unistring& name, int16_t repetition);
