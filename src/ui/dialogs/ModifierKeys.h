#pragma once

/// The modifier keys held now: Shift 1, Caps Lock 2, Control 4, Alt 8.
int GetCurrentModifierKeys();
