#pragma once

class DSDocWindow;

// Whether the horizontal ruler shows and edits the paragraphs of the text
// being edited: a layout with the text ruler (layout flag 4096), in browse or
// find mode, while a field's text is being edited.

/// Decides whether the text ruler is live and keeps it in the window; the
/// ruler is redrawn now or at idle. Called after every change that may
/// affect it (entering and leaving fields, mode changes, ruler commands).
bool UpdateTextRulerState(DSDocWindow& window, bool now);
/// Whether the ruler may change the text: in layout mode when the layout may
/// be changed, in browse mode when the field's text may, never in find mode.
bool CanEditTextRuler(const DSDocWindow& window);
/// The idle pass's redraw of the text ruler.
void RefreshTextRulerAtIdle(DSDocWindow& window);
