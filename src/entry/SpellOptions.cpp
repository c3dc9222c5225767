/*
 * Keeps each file's spelling settings, a signal mode plus paths to a main and a user dictionary,
 * and turns them into the state of the one spell checker. InitSpelling must run first, since it
 * creates the checker and fills the process-wide defaults that other functions fall back on.
 * InitFileSpelling then takes a file's settings from its stored record or from those defaults, and
 * ApplyFileSpellingSettings closes, opens or shuts down dictionaries to suit. The engine itself is
 * started only on demand, by OpenDictionariesForWindow. The defaults are not fixed: usable paths
 * from a file that is opened replace them.
 */
#include "entry/SpellOptions.h"

#include "basekit/SwapStream.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBResource.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "entry/SpellChecker.h"
#include "entry/SpellTyping.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XRegistry.h"
#include "ui/dialogs/ErrorReporting.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const Quarn::KTKey<255> kSpellOptionsEntry =
    Quarn::KTAbstractKey::Concat(Quarn::KStatus, Quarn::KSSpellOptions);

constexpr const char16_t* kRegistrySection = u"Spelling";
constexpr const char16_t* kMainValue = u"Main Dictionary";
constexpr const char16_t* kUserValue = u"User Dictionary";

// Process-wide defaults, set by InitSpelling. An empty path here means that no dictionary was
// found or that none is wanted.
uint16_t sDefaultSignal = SpellManager::kSignalNone;
Quarn::UniversalPath sDefaultMain;
Quarn::UniversalPath sDefaultUser;

/// A path stored as its kind, its folder and its name.
void PutPath(Quarn::SwapOStream& out, const Quarn::UniversalPath& path) {
    // An empty path still writes all three strings, with folder and name empty, because GetPath
    // reads exactly three in this order.
    const bool empty = path.IsEmpty();
    out.Put(
        Quarn::SCSUCompressFromUnistring(Quarn::unistring::FromUTF8(std::to_string(int(path.GetKind())))));
    out.Put(Quarn::SCSUCompressFromUnistring(
        empty ? Quarn::unistring() : Quarn::unistring::FromUTF8(path.GetParent().GetPlatformFormat())));
    out.Put(Quarn::SCSUCompressFromUnistring(empty ? Quarn::unistring() : path.GetName()));
}

bool GetPath(Quarn::SwapIStream& in, Quarn::UniversalPath& path) {
    Quarn::unistring kind, folder, name;
    // The kind is read only to move past it; the path is rebuilt from folder and name alone.
    in.Get(Quarn::SCSUExpandToUnistring(kind));
    in.Get(Quarn::SCSUExpandToUnistring(folder));
    in.Get(Quarn::SCSUExpandToUnistring(name));
    // Tests the underlying stream, so a record that ends early returns false before `path` is
    // touched.
    if (!*in.operator->()) return false;
    // An empty name stands for no path, whatever the folder says.
    path = name.empty() ? Quarn::UniversalPath()
                        : Quarn::UniversalPath::FromPlatform(folder.ToUTF8()).Append(name);
    return true;
}

// A folder or other non-regular file counts as missing. The error_code overload reports a failed
// lookup as false instead of throwing.
bool FileExists(const Quarn::UniversalPath& path) {
    std::error_code error;
    return !path.IsEmpty() && std::filesystem::is_regular_file(path.GetPlatformFormat(), error);
}

/// A main dictionary exists when the table knows its name and its folder holds it.
bool MainDictionaryExists(const Quarn::UniversalPath& path) {
    const auto table = GetMainDictionaryTable();
    // The disk test uses only the name, joined to the main dictionary folder; the folder stored in
    // `path` plays no part in it.
    return !path.GetName().empty() && FindMainDictionary(table, path) &&
           FileExists(GetMainDictionaryFolder().Append(path.GetName()));
}

} // namespace

SpellManager::SpellManager() : mSignal(kSignalNone) {}

// Writes signal, main path and user path as one record in the file's temp file. LoadOptions reads
// them back in the same order, so a change to one must be made in the other.
bool SpellManager::SaveOptions(Quarn::DBFileUser& file) const {
    if (!file.GetTempFile()) return false;
    std::ostringstream bytes;
    Quarn::SwapOStream out(bytes);
    out.Put(uint16_t(mSignal));
    PutPath(out, mMain);
    PutPath(out, mUser);
    if (!bytes) return false;
    const std::string record = bytes.str();
    Quarn::KTPosition root = file.GetTempFilePos();
    return !root.Put(kSpellOptionsEntry, record.data(), uint32_t(record.size())).IsError();
}

bool SpellManager::LoadOptions(Quarn::DBFileUser& file) {
    if (!file.GetTempFile()) return false;
    Quarn::KTPosition root = file.GetTempFilePos();
    std::vector<uint8_t> record;
    if (root.Get(kSpellOptionsEntry, record) != 1) return false;
    std::istringstream bytes(std::string(record.begin(), record.end()));
    Quarn::SwapIStream in(bytes);
    uint16_t signal = 0;
    // Everything is read into locals and assigned only once the whole record has parsed, so a
    // failed load leaves the current options unchanged.
    Quarn::UniversalPath main, user;
    in.Get(signal);
    if (!bytes || !GetPath(in, main) || !GetPath(in, user)) return false;
    mSignal = signal;
    mMain = main;
    mUser = user;
    return true;
}

// Gives null when the file's class does not derive from SpellingFile; callers treat that as a file
// without spelling.
SpellingFile* GetSpellingFile(Quarn::OVFileUser& file) {
    return dynamic_cast<SpellingFile*>(&file);
}

SpellingFile* GetSpellingFile(const Quarn::OVWindowModel* window) {
    return window ? GetSpellingFile(window->GetFileUser()) : nullptr;
}

// The first of the three variables that is set and not empty decides; later ones are not
// consulted. Matching is by prefix, so "en_GB.UTF-8" gives 2057, while "de_DE.UTF-8" falls through
// to 1033, as does having none set.
int32_t GetUserLanguageId() {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        const std::string locale = value;
        if (locale.rfind("en_GB", 0) == 0) return 2057;
        if (locale.rfind("en_AU", 0) == 0) return 3081;
        if (locale.rfind("en_NZ", 0) == 0) return 5129;
        return 1033;
    }
    return 1033;
}

// Kind 2 looks for the main dictionary, any other value for the user dictionary. On entry `path`
// supplies the fallback name; on return it holds the dictionary found, or is empty if the result
// is false. A usable registry value wins over the fallback name.
bool LocateDefaultDictionary(Quarn::UniversalPath& path, int32_t kind) {
    XRegistry& registry = XGetAppRegistry();
    const Quarn::unistring value = kind == 2 ? kMainValue : kUserValue;
    Quarn::unistring stored;
    Quarn::UniversalPath found;
    if (registry.Read(kRegistrySection, value, stored) && !stored.empty() && stored.size() <= 260) {
        const Quarn::UniversalPath candidate = Quarn::UniversalPath::FromPlatform(stored);
        if (kind == 2 ? MainDictionaryExists(candidate) : FileExists(candidate)) found = candidate;
    }
    if (found.IsEmpty() && !path.GetName().empty()) {
        if (kind == 2) {
            const Quarn::UniversalPath candidate = GetMainDictionaryFolder().Append(path.GetName());
            if (MainDictionaryExists(candidate)) found = candidate;
        } else {
            // The user's own dictionary is made, empty, the first time it is needed.
            const Quarn::UniversalPath folder = GetUserDictionaryFolder();
            const Quarn::UniversalPath candidate = folder.Append(path.GetName());
            std::error_code error;
            std::filesystem::create_directories(folder.GetPlatformFormat(), error);
            // The second test keeps something that is there but is not a regular file, such as a
            // folder, from being opened for writing.
            if (!FileExists(candidate) && !std::filesystem::exists(candidate.GetPlatformFormat(), error)) {
                std::ofstream out(candidate.GetPlatformFormat(), std::ios::binary);
                const std::string bytes = NewUserDictionaryBytes();
                out.write(bytes.data(), std::streamsize(bytes.size()));
            }
            // Checked again because creating the folder or the file may have failed; then nothing
            // is found and the path is cleared.
            if (FileExists(candidate)) found = candidate;
        }
    }
    if (found.IsEmpty()) {
        path = {};
        return false;
    }
    path = found;
    // Whichever dictionary was found is remembered, so the next start tries it first. A failed
    // search returns earlier and leaves the stored value as it was.
    registry.Write(kRegistrySection, value, Quarn::unistring::FromUTF8(found.GetPlatformFormat()));
    return true;
}

void InitSpelling() {
    CreateSpellChecker();
    ResetContextSuggestions();
    const int32_t language = GetUserLanguageId();
    // GetUserLanguageId yields these three for en_GB, en_AU and en_NZ, which share the dictionary
    // named by string 1808; everything else uses 1807.
    const bool british = language == 2057 || language == 3081 || language == 5129;
    const Quarn::unistring extension = Quarn::DBResource::GetResourceString(329, 1810);
    auto mainName = [&](int32_t id) {
        return Quarn::DBResource::GetResourceString(329, id) + u"." + extension;
    };
    sDefaultMain = GetMainDictionaryFolder().Append(mainName(british ? 1808 : 1807));
    if (!LocateDefaultDictionary(sDefaultMain, 2) && british) {
        // The failed search has emptied sDefaultMain, so the path must be built anew with the
        // other name before trying again.
        sDefaultMain = GetMainDictionaryFolder().Append(mainName(1807));
        LocateDefaultDictionary(sDefaultMain, 2);
    }
    const Quarn::unistring userName = Quarn::DBResource::GetResourceString(329, 1809);
    // The name must not be empty, since LocateDefaultDictionary creates a user dictionary only
    // when it is given a name.
    sDefaultUser =
        GetUserDictionaryFolder().Append(userName.empty() ? Quarn::unistring(u"User.upr") : userName);
    LocateDefaultDictionary(sDefaultUser, 1);
    ResetTypingSpellState();
    sDefaultSignal = SpellManager::kSignalNone;
}

void ShutDownSpelling() {
    DeleteSpellChecker();
    ResetTypingSpellState();
}

bool IsSpellingAvailable() {
    return GetSpellChecker() != nullptr;
}

uint16_t GetDefaultSignal() {
    return sDefaultSignal;
}
// Returns a reference to the shared default, so a caller that holds on to it sees later changes
// made by ReconcileDictionaryPaths.
const Quarn::UniversalPath& GetDefaultMainDictionary() {
    return sDefaultMain;
}
const Quarn::UniversalPath& GetDefaultUserDictionary() {
    return sDefaultUser;
}

// Works in both directions for each path: a usable one from the file becomes the default for files
// opened later, and an unusable one is replaced by the current default.
void ReconcileDictionaryPaths(SpellManager& options) {
    if (MainDictionaryExists(options.GetMainDictionary()))
        sDefaultMain = options.GetMainDictionary();
    else
        options.SetMainDictionary(sDefaultMain);
    // An empty user path is a valid choice of no user dictionary, so it is kept and becomes the
    // default as well. An empty main path, by contrast, counts as missing and gets the default.
    if (options.GetUserDictionary().GetName().empty() || FileExists(options.GetUserDictionary()))
        sDefaultUser = options.GetUserDictionary();
    else
        options.SetUserDictionary(sDefaultUser);
}

void InitFileSpelling(Quarn::OVFileUser& file) {
    SpellingFile* spelling = GetSpellingFile(file);
    if (!spelling) return;
    SpellManager& options = spelling->GetSpellManager();
    // A hosted file takes the defaults without its record being read; so does a file whose record
    // is absent or incomplete.
    if (file.GetPath().IsHosted() || !options.LoadOptions(file)) {
        options.SetSignal(sDefaultSignal);
        options.SetMainDictionary(sDefaultMain);
        options.SetUserDictionary(sDefaultUser);
    } else {
        ReconcileDictionaryPaths(options);
    }
    // A missing main dictionary matters only if the file checks spelling as the user types or
    // shows it visually, so otherwise nothing is reported.
    if (!IsSpellCheckRunning() && (options.IsSignalMode() || spelling->IsVisualSpellingOn()) &&
        options.GetMainDictionary().GetName().empty())
        ReportError(Quarn::DBError(SpellChecker::kDictionaryRefused));
    ApplyFileSpellingSettings(file);
}

void ApplyFileSpellingSettings(Quarn::OVFileUser& file) {
    SpellingFile* spelling = GetSpellingFile(file);
    SpellChecker* checker = GetSpellChecker();
    // Dictionaries are left alone while a spell check is running.
    if (!spelling || !checker || IsSpellCheckRunning()) return;
    const SpellManager& options = spelling->GetSpellManager();
    // With both modes off the engine is not needed, so it is stopped, and the typing state is
    // reset along with it.
    if (!options.IsSignalMode() && !spelling->IsVisualSpellingOn()) {
        if (checker->IsEngineStarted()) {
            checker->ShutDown();
            ResetTypingSpellState();
        }
        return;
    }
    // The user dictionary open until now may belong to another file, so it is closed before this
    // file's own is opened. A failure to close is reported but does not stop the opening.
    if (const Quarn::DBError failed = checker->CloseUserDictionary(16); failed.IsError()) ReportError(failed);
    if (!options.GetUserDictionary().GetName().empty())
        (void)checker->OpenUserDictionary(options.GetUserDictionary());
}

// Starts the engine with the window's dictionaries unless it is already running, in which case
// nothing is reopened. The result tells whether the engine runs, not whether every dictionary
// opened.
bool OpenDictionariesForWindow(Quarn::OVWindowModel* window, bool quiet) {
    SpellChecker* checker = GetSpellChecker();
    SpellingFile* spelling = GetSpellingFile(window);
    if (!checker || !spelling) return false;
    if (!checker->IsEngineStarted()) {
        const SpellManager& options = spelling->GetSpellManager();
        const Quarn::DBError result =
            checker->OpenDictionaries(options.GetMainDictionary(), options.GetUserDictionary());
        // `quiet` silences only an unusable user dictionary; any other error is still reported.
        if (!(quiet && result.GetError() == SpellChecker::kUserDictionaryUnusable)) {
            if (result.GetError() == SpellChecker::kUserDictionaryUnusable)
                ShowErrorAlert(result);
            else if (result.IsError())
                ReportError(result);
        }
    }
    return checker->IsEngineStarted();
}

// Tells whether a name is set in the file's options, without looking on disk. A null window gives
// false.
bool HasMainDictionary(const Quarn::OVWindowModel* window) {
    SpellingFile* spelling = GetSpellingFile(window);
    return spelling && !spelling->GetSpellManager().GetMainDictionary().GetName().empty();
}

bool HasUserDictionary(const Quarn::OVWindowModel* window) {
    SpellingFile* spelling = GetSpellingFile(window);
    return spelling && !spelling->GetSpellManager().GetUserDictionary().GetName().empty();
}
