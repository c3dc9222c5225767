/*
 * Finds the folders the program works with and answers simple questions about the file system. The
 * application folder comes from the running executable unless one was set, and is cached under a
 * mutex. GetLocalizedDirectory searches that folder for subfolders whose "lang.dat" names a
 * language and picks the best match. File system failures are mostly taken as error codes and show
 * up as an empty path, false or a skipped entry.
 */
#include "basekit/Directory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace Quarn {

namespace {

std::mutex sMutex;
// No value means not looked up yet, which differs from an empty path: that one is a finished
// answer and is not looked up again.
std::optional<UniversalPath> sApplicationDirectory;

UniversalPath RunningProgramFolder() {
    std::error_code error;
    // The link is resolved to the real executable, so starting the program through a symbolic link
    // still gives the folder it is installed in.
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    if (error) return {};
    return UniversalPath::FromPlatform(program.parent_path().string());
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The language a folder's "lang.dat" names; none when it names none.
std::optional<int> ReadLanguage(const std::filesystem::path& langDat) {
    std::ifstream in(langDat);
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        // Lines without a colon or with another key are passed over. Both sides are trimmed, so
        // spaces around the key or the value do no harm.
        if (colon == std::string::npos || Trim(line.substr(0, colon)) != "winLangId") continue;
        int language = 0;
        // The %i format takes the base from the prefix: "0x0409" and "1033" both give 1033, while
        // a leading zero alone means octal. A value that is no number lets the search go on to
        // later lines.
        if (std::sscanf(Trim(line.substr(colon + 1)).c_str(), "%i", &language) == 1) return language;
    }
    return std::nullopt;
}

struct LanguageFolder {
    std::string name;
    std::string path;
    int language{0};
};

std::vector<LanguageFolder> LanguageFolders(const UniversalPath& root) {
    std::vector<LanguageFolder> folders;
    if (root.IsEmpty()) return folders;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root.GetPlatformFormat(), error)) {
        std::error_code entryError;
        if (!entry.is_directory(entryError)) continue;
        const std::filesystem::path langDat = entry.path() / "lang.dat";
        if (!std::filesystem::is_regular_file(langDat, entryError)) continue;
        if (const auto language = ReadLanguage(langDat))
            folders.push_back({entry.path().filename().string(), entry.path().string(), *language});
    }
    // Directory order is unspecified; sorting by name makes the choice among several matching
    // folders the same on every run.
    std::sort(folders.begin(), folders.end(),
              [](const LanguageFolder& a, const LanguageFolder& b) { return a.name < b.name; });
    return folders;
}

// Compares only the bits in the mask: ~0 asks for the exact language, a narrower mask accepts
// relatives. The pointer refers into the given vector, which must outlive it.
const LanguageFolder* FindFolder(const std::vector<LanguageFolder>& folders, int language, int mask) {
    const auto found = std::find_if(folders.begin(), folders.end(), [=](const LanguageFolder& folder) {
        return (folder.language & mask) == (language & mask);
    });
    return found == folders.end() ? nullptr : &*found;
}

std::string UserDataFolder() {
    // Relative values are ignored, as if the variable were unset, so the result never depends on
    // the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::string(home) + "/.local/share";
    return {};
}

} // namespace

UniversalPath Directory::GetDirectory(int kind) {
    if (kind == kApplication) return GetApplicationDirectory();
    if (kind == kUserData) return UniversalPath::FromPlatform(UserDataFolder());
    if (kind == kDocuments) {
        if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR"); documents && *documents == '/')
            return UniversalPath::FromPlatform(std::string(documents));
        if (const char* home = std::getenv("HOME"); home && *home == '/')
            return UniversalPath::FromPlatform(std::string(home) + "/Documents");
    }
    return {};
}

bool Directory::IsFolder(const UniversalPath& path) {
    std::error_code error;
    return path.IsLocal() && std::filesystem::is_directory(path.GetPlatformFormat(), error);
}

bool Directory::Exists(const UniversalPath& path) {
    std::error_code error;
    return path.IsLocal() && std::filesystem::exists(path.GetPlatformFormat(), error);
}

bool Directory::CreateIfMissing(const UniversalPath& folder) {
    if (!folder.IsLocal()) return false;
    std::error_code error;
    // Makes a single level, so the parent must exist. The error is not consulted; the check that
    // follows decides, so a folder that was already there counts as success.
    std::filesystem::create_directory(folder.GetPlatformFormat(), error);
    return std::filesystem::is_directory(folder.GetPlatformFormat(), error);
}

void Directory::ForEachFile(const UniversalPath& folder,
                            const std::function<void(const UniversalPath&)>& action) {
    if (!folder.IsLocal()) return;
    // The paths are gathered and sorted before the first call, so the action runs in path order
    // and may add or delete files without disturbing the listing.
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.GetPlatformFormat(), error)) {
        std::error_code entryError;
        if (entry.is_regular_file(entryError)) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files)
        action(UniversalPath::FromPlatform(file));
}

UniversalPath Directory::GetApplicationDirectory() {
    std::lock_guard lock(sMutex);
    if (!sApplicationDirectory) sApplicationDirectory = RunningProgramFolder();
    return *sApplicationDirectory;
}

// Takes effect whether or not the folder was looked up before, and replaces the cached value for
// later calls.
void Directory::SetApplicationDirectory(const UniversalPath& folder) {
    std::lock_guard lock(sMutex);
    sApplicationDirectory = folder;
}

UniversalPath Directory::GetLocalizedDirectory(int& language, bool allowFallback) {
    const std::vector<LanguageFolder> folders = LanguageFolders(GetApplicationDirectory());
    if (folders.empty()) return {};

    const LanguageFolder* chosen = nullptr;
    // An exact match wins over one that shares just the primary language. Only a requested
    // language that matches neither way can end here without a result; with kNoLanguage,
    // allowFallback plays no part.
    if (language != kNoLanguage) {
        chosen = FindFolder(folders, language, ~0);
        if (!chosen) chosen = FindFolder(folders, language, kPrimaryLanguageMask);
        if (!chosen && !allowFallback) return {};
    }
    if (!chosen) chosen = FindFolder(folders, kEnglish, ~0);
    if (!chosen) chosen = FindFolder(folders, kEnglish, kPrimaryLanguageMask);
    // The list is not empty at this point, so there is always a first folder by name to fall back
    // on.
    if (!chosen) chosen = &folders.front();
    // Tells the caller which language was really chosen; the early returns leave the argument as
    // it was.
    language = chosen->language;
    return UniversalPath::FromPlatform(chosen->path);
}

} // namespace Quarn
