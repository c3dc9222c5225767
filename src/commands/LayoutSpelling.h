#pragma once

#include "dbcore/DBError.h"

class OVDocWindow;

/// Check Record in layout mode: the spelling dialog over the layout's text
/// objects; Check Selection (`selectedOnly`) over the selected ones and the
/// one being typed into. The words it changes are one step of the layout's
/// undo; a check that changes nothing leaves none.
Quarn::DBError CheckLayoutSpelling(OVDocWindow& window, bool selectedOnly = false);
/// Correct Word in layout mode: the spelling dialog over the questionable
/// word last typed into a layout text, closing by itself when done.
Quarn::DBError CorrectLayoutWord(OVDocWindow& window);
