#pragma once

#include "basekit/UniversalPath.h"

#include <functional>

namespace Quarn {

/// The program's folders: where it lies, and the language folders beside it.
class Directory {
public:
    /// Language numbers are Windows language identifiers: primary ones (9
    /// English) or full ones (1033 English, United States), whose primary
    /// language is the number's low ten bits.
    static constexpr int kNoLanguage = -1;
    static constexpr int kEnglish = 9;
    static constexpr int kPrimaryLanguageMask = 0x3FF;

    /// The folders the program knows by number.
    enum Kind : int {
        kApplication = 0, ///< GetApplicationDirectory
        kUserData = 2,    ///< the user's data folder: $XDG_DATA_HOME, else ~/.local/share
        kDocuments = 6,   ///< the user's documents: $XDG_DOCUMENTS_DIR, else ~/Documents
    };
    /// Empty for another kind, or when the user's data folder cannot be told.
    static UniversalPath GetDirectory(int kind);

    /// The folder of the running program, unless the program's entry (or a test)
    /// set another.
    static UniversalPath GetApplicationDirectory();
    static void SetApplicationDirectory(const UniversalPath& folder);

    static bool Exists(const UniversalPath& path);
    /// True for an existing folder (not a file).
    static bool IsFolder(const UniversalPath& path);
    /// Makes the folder (not its parents) when it is not there; true when it is
    /// there afterwards.
    static bool CreateIfMissing(const UniversalPath& folder);
    /// Calls `action` for each file of the folder (not its folders), by name.
    static void ForEachFile(const UniversalPath& folder,
                            const std::function<void(const UniversalPath&)>& action);

    /// The language folder for a language. Language folders are the folders of
    /// the application directory that hold a "lang.dat", whose line
    /// "winLangId:<n>" ("%i": decimal, 0x hex or 0 octal) gives the folder's
    /// language. A language matches the folder of the same number, else the first
    /// folder (by name) of the same primary language. kNoLanguage, or with
    /// allowFallback a language without a folder, takes the English folder, else
    /// the first folder by name. `language` becomes the chosen folder's number.
    /// Empty (and `language` unchanged) when nothing fits.
    static UniversalPath GetLocalizedDirectory(int& language, bool allowFallback);
};

} // namespace Quarn
