#pragma once

#include "basekit/Coord.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/KTKey.h"
#include "ovengine/ScriptTrigger.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Quarn {

class DBFieldSpec;
class OVExportOptions;
class OVLayoutCatalog;
class OVScriptCatalog;
class OVThemeCatalog;
class OVSession;
class OVWindowModel;
class WindowForEachFunctor;

/// The engine's file user: an open file with its layouts, scripts and windows.
/// The program's file user derives from it.
///
/// The file's options live at the root of the main file under KProfileExtended:
/// KDefaults holds the solution flags, the layout a new window shows and the
/// first window's rectangle (FileOptions); KDescription the developer
/// settings (OVDevToolNode).
class OVFileUser : public DBFileUser {
public:
    /// Bits of FileOptions::flags.
    enum : uint32_t {
        /// The file belongs to a solution whose primary file is another one.
        kNotPrimaryFile = 0x1,
        /// The solution may run in kiosk mode.
        kKioskModePossible = 0x2,
    };

    struct FileOptions {
        uint32_t flags{0};
        /// The layout a new window shows; KUnknown for the first layout.
        KTSerialKey<9> startLayoutKey;
        /// Where the first window opens; empty leaves it to the program.
        CoordRect windowRect;
    };

    OVFileUser(OVSession& session, DBFile& file, KTFile& tempFile);
    ~OVFileUser() override;

    OVSession& GetSession() const { return mSession; }
    OVLayoutCatalog& GetLayoutCatalog() { return *mLayouts; }
    OVScriptCatalog& GetScriptCatalog() { return *mScripts; }
    OVThemeCatalog& GetThemeCatalog() { return *mThemes; }

    /// A script that an event of the file's windows starts, and whether it is on.
    struct FileTrigger {
        ScriptTrigger trigger;
        bool enabled{false};
    };

    /// The options as stored; the defaults when the file has none.
    FileOptions GetFileOptions() const;
    /// The window triggers as stored (under KProfileExtended / KScriptTriggers);
    /// none when the file has none or they cannot be read.
    std::vector<FileTrigger> GetWindowTriggers() const;
    DBError SetWindowTriggers(const std::vector<FileTrigger>& triggers);
    DBError SetFileOptions(const FileOptions& options);
    /// A file is the primary file of its solution unless its options say otherwise.
    bool IsPrimaryFile() const { return !(GetFileOptions().flags & kNotPrimaryFile); }
    bool IsKioskModePossible() const { return (GetFileOptions().flags & kKioskModePossible) != 0; }
    /// The layout a new window shows: the start layout of the options when the
    /// file still has it, else the first layout of the layouts menu; KUnknown
    /// for a file without layouts.
    KTSerialKey<9> GetDefaultLayoutKey();
    uint32_t GetDocumentPreferences() const { return GetPreferences(); }
    /// The text options of the file's document preferences: 0x1 and 0x2 the
    /// line-breaking rules, 0x4 input-method text composed in its own window.
    static constexpr uint32_t kTextPreferenceBits = 0x7;
    uint32_t GetTextPreferences() const { return GetPreferences() & kTextPreferenceBits; }
    /// The export order last chosen for a table occurrence of the file, kept
    /// for the session: an order names its own occurrence's fields, and
    /// another occurrence's records have none of them.
    OVExportOptions& GetExportOptions(const KTSerialKey<9>& occurrence);
    DBError SetTextPreferences(uint32_t preferences) {
        return SetPreferences((GetPreferences() & ~kTextPreferenceBits) | (preferences & kTextPreferenceBits));
    }

    /// Flags of the file's state kept for the program; their meaning lies with it.
    void SetStateFlags(uint32_t flags) { mStateFlags |= flags; }
    void ClearStateFlags(uint32_t flags) { mStateFlags &= ~flags; }
    bool HasStateFlag(uint32_t flags) const { return (mStateFlags & flags) != 0; }
    uint32_t GetStateFlags() const { return mStateFlags; }

    /// Saves what the program keeps of the file's state; the session calls it
    /// before the file closes. The engine keeps nothing more of its own.
    virtual DBError SaveState() { return DBError(); }

    /// The file's windows, visible ones first, each list in the session's
    /// order. The session rebuilds it whenever its own lists change.
    void RebuildWindowList();
    size_t GetWindowCount() const { return mWindows.size(); }
    OVWindowModel* GetWindow(size_t index) const {
        return index < mWindows.size() ? mWindows[index] : nullptr;
    }
    /// The first window of the list; with visibleOnly, none when all are hidden.
    OVWindowModel* GetTopWindow(bool visibleOnly) const;
    OVWindowModel* GetDefaultWindow() const { return GetTopWindow(false); }
    /// The window that scripts and calculations of the file act in.
    OVWindowModel* GetContextWindow() const { return GetTopWindow(false); }
    void ForEachWindowDo(WindowForEachFunctor& functor) const;
    OVWindowModel* FindWindowIf(const std::function<bool(OVWindowModel&)>& test) const;
    /// Closes the file's windows through the session; the first refusal stops
    /// and is the result. options are the program's close options, passed to
    /// each window's close unchanged.
    DBError CloseAllWindows(uint32_t options);
    /// Lets every window commit the record it is editing; the first failure
    /// is the result.
    DBError CommitAllWindows(bool force);
    /// A field of a record of the base table was committed: every window of
    /// the file hears of it, so that each shows the new value.
    void NotifyFieldChange(const KTAbstractKey& tableKey, const KTAbstractKey& recordKey, const DBFieldSpec& field);
    /// Many records of the base table were rewritten at once (a replace, a
    /// relookup): every window of the file showing that table hears of it as
    /// one change, and shows its records afresh.
    static constexpr uint32_t kManyRecordsChanged = 0x400;
    void NotifyRecordsChange(const KTAbstractKey& tableKey);

private:
    OVSession& mSession;
    std::unique_ptr<OVLayoutCatalog> mLayouts;
    std::unique_ptr<OVScriptCatalog> mScripts;
    std::unique_ptr<OVThemeCatalog> mThemes;
    std::vector<OVWindowModel*> mWindows;
    size_t mVisibleCount{0};
    uint32_t mStateFlags{0};
    std::map<uint64_t, std::unique_ptr<OVExportOptions>> mExportOptions;
};

} // namespace Quarn
