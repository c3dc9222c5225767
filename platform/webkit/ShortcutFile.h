#pragma once

// Internet shortcut files (".url"): a key file whose "InternetShortcut"
// section names an address under "URL".

#include <string>

namespace Browser {

/// The shortcut's address; empty when the file is no readable shortcut or
/// names none. Addresses longer than a shortcut may hold are refused.
std::string ReadShortcutAddress(const std::string& path);

} // namespace Browser
