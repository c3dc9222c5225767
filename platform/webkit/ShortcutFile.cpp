#include "webkit/ShortcutFile.h"

#include <glib.h>

#include <filesystem>

namespace Browser {

namespace {

constexpr size_t kMaxAddressLength = 1023;
/// A shortcut is a few lines; anything much larger is not one.
constexpr uintmax_t kMaxShortcutBytes = 64 * 1024;

} // namespace

std::string ReadShortcutAddress(const std::string& path) {
    std::error_code failed;
    if (!std::filesystem::is_regular_file(path, failed) ||
        std::filesystem::file_size(path, failed) > kMaxShortcutBytes || failed)
        return {};
    GKeyFile* file = g_key_file_new();
    std::string address;
    if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr)) {
        // Writers spell the key "URL" or "Url".
        for (const char* key : {"URL", "Url", "url"}) {
            gchar* value = g_key_file_get_string(file, "InternetShortcut", key, nullptr);
            if (!value) continue;
            address = value;
            g_free(value);
            break;
        }
    }
    g_key_file_free(file);
    return address.size() > kMaxAddressLength ? std::string() : address;
}

} // namespace Browser
