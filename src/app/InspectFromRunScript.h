#pragma once

#include <string>

/// The run script's hand in the inspector palette: `inspect <Key>` prints the
/// row, `inspect <Key> <value>` types the value into the row and presses
/// Return, then prints the row. Refused, and said why, when the palette is put
/// away, no row shows the key or the row is greyed.
void InspectFromRunScript(const std::string& key, bool hasValue, const std::string& value);
