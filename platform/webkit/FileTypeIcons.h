#pragma once

// The desktop's icon for a kind of file, as the file managers show it: the
// content type the extension names, and that type's icon from the icon theme.

#include <cstdint>
#include <string>
#include <vector>

namespace Browser {

/// The icon of files with the extension (without its dot; empty: a file of
/// no known kind), `pixels` on each side, as PNG bytes. False when the theme
/// has no icon for it, not even the generic one.
bool FileTypeIconPNG(const std::string& extension, int32_t pixels, std::vector<uint8_t>& png);

} // namespace Browser
