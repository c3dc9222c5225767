#pragma once

#include "dbcore/DBError.h"

class OVDocWindow;

/// Check Record in layout mode: the spelling dialog over the layout's text
/// objects; Check Selection (`selectedOnly`) over the selected ones and the
/// one being typed into. The words it changes are one step of the layout's
/// undo; a check that changes nothing leaves none.
Quarn::DBError CheckLayoutSpelling(OVDocWindow& window, bool selectedOnly = false);
