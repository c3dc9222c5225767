#pragma once

#include "basekit/UniversalPath.h"
#include "dbcore/DBError.h"

#include <cstdint>

namespace Quarn {
class DBFileUser;
class OVFileUser;
class OVWindowModel;
} // namespace Quarn

/// One file's spelling options: how a questionable typed word is signalled
/// (6 beep, 7 flash the menu bar, anything else nothing; 8 when new) and
/// which main and user dictionary apply (an empty user name: none).
class SpellManager {
public:
    static constexpr uint16_t kSignalNone = 8;
    static constexpr uint16_t kSignalBeep = 6;
    static constexpr uint16_t kSignalFlash = 7;

    SpellManager();
    virtual ~SpellManager() = default;

    uint16_t GetSignal() const { return mSignal; }
    void SetSignal(uint16_t signal) { mSignal = signal; }
    bool IsSignalMode() const { return mSignal == kSignalBeep || mSignal == kSignalFlash; }
    const Quarn::UniversalPath& GetMainDictionary() const { return mMain; }
    const Quarn::UniversalPath& GetUserDictionary() const { return mUser; }
    void SetMainDictionary(const Quarn::UniversalPath& path) { mMain = path; }
    void SetUserDictionary(const Quarn::UniversalPath& path) { mUser = path; }

    /// Writes the record into the file's temporary store; true when it was written.
    bool SaveOptions(Quarn::DBFileUser& file) const;
    /// Reads the record; false (and nothing changed) when there is none or it is short.
    bool LoadOptions(Quarn::DBFileUser& file);

private:
    uint16_t mSignal;
    Quarn::UniversalPath mMain;
    Quarn::UniversalPath mUser;
};

/// What spelling needs of an open file; the program's file user implements it.
class SpellingFile {
public:
    virtual SpellManager& GetSpellManager() = 0;
    virtual bool IsVisualSpellingOn() const = 0;

protected:
    ~SpellingFile() = default;
};
/// The file's spelling side; null for a file user that has none.
SpellingFile* GetSpellingFile(Quarn::OVFileUser& file);
SpellingFile* GetSpellingFile(const Quarn::OVWindowModel* window);

/// Creates the checker and finds the default dictionaries.
void InitSpelling();
void ShutDownSpelling();
bool IsSpellingAvailable();
/// The defaults files take when they name none of their own.
uint16_t GetDefaultSignal();
const Quarn::UniversalPath& GetDefaultMainDictionary();
const Quarn::UniversalPath& GetDefaultUserDictionary();
/// The user's language id from the locale: en_GB 2057, en_AU 3081, en_NZ 5129, else 1033.
int32_t GetUserLanguageId();
/// Finds the default main (kind 2) or user (kind 1) dictionary: the registry's
/// value, else the path's name in the kind's folder. A default user dictionary
/// that does not exist yet is made empty in the configuration folder.
bool LocateDefaultDictionary(Quarn::UniversalPath& path, int32_t kind);

/// Loads a file's options (or the defaults) when it opens and applies them.
void InitFileSpelling(Quarn::OVFileUser& file);
void ReconcileDictionaryPaths(SpellManager& options);
void ApplyFileSpellingSettings(Quarn::OVFileUser& file);
/// Opens the window's file's dictionaries when the engine is not running;
/// reports errors unless quiet (2999 alone is quiet). True when the engine runs.
bool OpenDictionariesForWindow(Quarn::OVWindowModel* window, bool quiet);
bool HasMainDictionary(const Quarn::OVWindowModel* window);
bool HasUserDictionary(const Quarn::OVWindowModel* window);
