#pragma once

#include <functional>

/// Whether the user lets selected text be dragged out of a field, a
/// preference the program keeps; the program installs the source at start
/// (the views lie below it). Without one, text is not dragged.
void SetTextDraggingSource(std::function<bool()> source);
bool IsTextDraggingAllowed();
