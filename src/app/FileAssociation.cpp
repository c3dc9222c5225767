#include "app/FileAssociation.h"

#include "basekit/Directory.h"
#include "dbcore/DBResource.h"
#include "win/WinUser.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr const char* kMimeType = "application/x-orvel-database";
constexpr const char* kDesktopEntryName = "orvel.desktop";
constexpr const char* kMimePackageName = "orvel-database.xml";

// Text as XML character data or an attribute's value.
std::string XMLEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// The program's path as one argument of a desktop entry's Exec line: quoted,
// with the characters the Exec rules reserve escaped, then the escapes every
// string value of a desktop entry takes. None for a path that no Exec line can
// carry (control characters).
std::optional<std::string> ExecArgument(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
        if (c == '%') quoted.push_back('%');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value.push_back('\\');
        value.push_back(c);
    }
    return value;
}

std::string ProgramPath() {
    std::array<char16_t, 4096> path{};
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    return Quarn::unistring(std::u16string(path.data(), length)).ToUTF8();
}

bool WriteWhole(const std::filesystem::path& path, const std::string& text) {
    std::error_code failed;
    std::filesystem::create_directories(path.parent_path(), failed);
    if (failed) return false;
    // Written beside and moved into place, so that no reader sees half a file.
    const std::filesystem::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    std::filesystem::rename(partial, path, failed);
    return !failed;
}

// Tells the desktop's caches; a desktop without the tools finds the files later.
void RunIfInstalled(const char* tool, const std::string& folder) {
    const std::array<const char*, 3> argv{tool, folder.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, tool, nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0) return;
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace

void ProductPreferenceKey::EnsureFontSmoothingDefault(const Quarn::unistring&) {}

bool FileAssociationRegistrar::Register(const Quarn::unistring& extension) {
    const std::filesystem::path data(Quarn::Directory::GetDirectory(Quarn::Directory::kUserData).GetPlatformFormat());
    if (data.empty() || extension.size() < 2 || extension[0] != u'.') return false;
    const std::filesystem::path package = data / "mime" / "packages" / kMimePackageName;
    const std::filesystem::path entry = data / "applications" / kDesktopEntryName;
    std::error_code failed;
    // An association that exists is never changed or repaired.
    if (std::filesystem::exists(package, failed) || std::filesystem::exists(entry, failed)) return false;
    const std::optional<std::string> program = ExecArgument(ProgramPath());
    if (!program) return false;
    const std::string description = Quarn::DBResource::GetResourceString(329, 2600).ToUTF8();

    const std::string mime = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                             "  <mime-type type=\"" + std::string(kMimeType) + "\">\n"
                             "    <comment>" + XMLEscaped(description) + "</comment>\n"
                             "    <glob pattern=\"*" + XMLEscaped(extension.ToUTF8()) + "\"/>\n"
                             "  </mime-type>\n"
                             "</mime-info>\n";
    // Files open by path; addresses of the program's scheme come as the URL.
    const std::string desktop = "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Orvel\n"
                                "Comment=" + description + "\n"
                                "Exec=" + *program + " %U\n"
                                "MimeType=" + std::string(kMimeType) + ";x-scheme-handler/ovp;\n"
                                "Terminal=false\n"
                                "Categories=Office;Database;\n";
    if (!WriteWhole(package, mime) || !WriteWhole(entry, desktop)) return false;
    RunIfInstalled("update-mime-database", (data / "mime").string());
    RunIfInstalled("update-desktop-database", (data / "applications").string());
    return true;
}
