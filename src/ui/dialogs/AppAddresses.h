#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"

/// Addresses of the program's own scheme reach the program from below it (a
/// link clicked in a field, the Open URL script step); the application opens
/// them and installs the opener when its application object is made.
using AppAddressOpener = Quarn::DBError (*)(const Quarn::unistring& address);
void SetAppAddressOpener(AppAddressOpener opener);

/// Opens the address through the installed opener: 0 on success, the opener's
/// error otherwise; error 3 (not available) when no program is there to open it.
Quarn::DBError OpenAppAddress(const Quarn::unistring& address);
