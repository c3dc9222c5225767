#pragma once

#include "basekit/unistring.h"
#include "docwindow/DSFileUser.h"
#include "entry/SpellOptions.h"
#include "find/FileFinds.h"
#include "find/RecentFindsManager.h"
#include "find/SavedFindsManager.h"
#include "print/PrintSettings.h"
#include "ui/dialogs/AppFile.h"
#include "print/PrintingFile.h"

#include <cstdint>
#include <deque>
#include <memory>

class OVDocWindow;
class PageFormat;

/// The program's per-file object: what the program keeps for one open file.
///
/// The page format and print settings live in the main file under KStatus
/// followed by KPageFormat or KPrintSettings, each one node holding the
/// object's stored form; they are read on first use and written back when the
/// file's state is saved, if they changed.
class XMenu;
class XMenuBar;

class OVAppFileUser : public DSFileUser, public FileFinds, public SpellingFile, public AppFile, public PrintingFile {
public:
    /// State flags of the file that the program uses.
    enum : uint32_t {
        kCloseNoticeSeen = 0x1 | 0x4,
        kScriptsMenuChanged = 32,
        kScriptsMenuShortcuts = 512,
        kConnectionLost = 2048,
        /// The user left kiosk mode with its leave key while the file was
        /// open: it asks for the mode again only when opened anew.
        kKioskModeLeft = 4096,
    };

    /// Error 4000: sharing was switched on while this computer has network
    /// sharing turned off, for a file whose privilege sets use network access.
    static constexpr int32_t kSharingDisabledError = 4000;
    static constexpr size_t kMaxRecentQuickFinds = 10;

    /// What the file keeps of its Scripts menu: the menu code fills the items;
    /// here the file knows when they must be built again.
    struct ScriptsMenu {
        bool showsShortcuts{false};
        bool hasFixedItems{false};
        uint32_t buildCount{0};
    };

    OVAppFileUser(Quarn::OVSession& session, Quarn::DBFile& file, Quarn::KTFile& storage, bool explicitOpen);
    ~OVAppFileUser() override;

    bool WasOpenedExplicitly() const { return mExplicitOpen; }

    PageFormat& GetPageFormat() override;
    PrintSettings& GetPrintSettings() override;
    Quarn::DBError SaveState() override;

    Quarn::DBError SetShareable(bool on) override;
    /// The file's windows show its thumbnails as their icons.
    void ApplyDocumentThumbnails() override;
    void OnCatalogChange(const Quarn::KTAbstractKey& catalogKey,
                         const Quarn::KTAbstractKey& memberKey) override;
    void OnDisconnect(int32_t kind, const Quarn::unistring& notification) override;
    /// The values about the program around the file that Get reads (ClientValues.h);
    /// those that need a window are empty while the file has none.
    Quarn::DBError GetValue(int32_t valueId, Quarn::DBData& value) override;

    /// The file's layouts must be laid out again in every window.
    void MarkLayoutViewsForUpdate() override;
    /// The theme changed: every window's styles are taken anew.
    void ClearStyleCaches();
    /// Runs the File Options sheet; confirmed changes reach the file and its windows.
    void ShowFileOptions() override;
    /// No network stack is built into the program, so no file is reachable over it.
    bool IsNetworkAccessible() const override { return false; }

    bool IsVisualSpellingOn() const override { return mVisualSpelling; }
    SpellManager& GetSpellManager() override { return mSpellManager; }
    void SetVisualSpelling(bool on) { mVisualSpelling = on; }
    /// Text entry turns straight quotes into typographic ones.
    bool UsesSmartQuotes() const { return (GetPreferences() & 0x8) != 0; }
    /// What printing prints: 1 the records being browsed, 2 the current record,
    /// 3 to 6 a blank record with style 0 to 3. Kept in the file beside its
    /// print settings (KStatus, KType), read on first use; a value out of
    /// that range reads as 1.
    int16_t GetPrintType() const override;
    /// A value out of the range is refused and changes nothing.
    void SetPrintType(int16_t type) override;
    /// The print type changed: the next save of the file's state writes it.
    void MarkPrintTypeChanged() override { mPrintTypeChanged = true; }

    /// Set while a page of the file's prints.
    bool IsPrintingInProgress() const { return mPrintingInProgress; }
    void SetPrintingInProgress(bool on) override { mPrintingInProgress = on; }
    /// Cleared to stop a print of the file after the part at hand; a new
    /// arrangement sets it again.
    bool GetContinuePrinting() const override { return mContinuePrinting; }
    void SetContinuePrinting(bool on) { mContinuePrinting = on; }

    uint32_t GetIdleDisconnectLimit() const { return mIdleDisconnectLimit; }
    void SetIdleDisconnectLimit(uint32_t seconds) { mIdleDisconnectLimit = seconds; }

    /// The file's Scripts menu, made on first use and built again when the
    /// scripts changed or the shortcuts wanted differ from those it shows.
    const ScriptsMenu& GetScriptsMenu(bool shortcutsWanted, bool withFixedItems);
    bool HasScriptsMenu() const { return mScriptsMenu != nullptr; }

    /// Appends the file's layouts to the menu in the layouts menu's order:
    /// folders as submenus, a layout named "-" as a separator, each entry
    /// using up one number of the block. Listing stops at the 255th entry, so
    /// that no item carries the number that stands for the last layout.
    void BuildLayoutsMenu(XMenu& menu) override;
    /// Empties the menu bar's layouts menu (when `clear`) and fills it (when `fill`).
    void FillMenuBarLayoutsMenu(bool clear, bool fill);

    /// The scripts' command blocks: entry n (from 1) carries 0x8000 + n - 1 for
    /// the first 256 entries, 0x8700 + n - 257 for the next 256, and 0x87FF
    /// beyond.
    static constexpr uint32_t kFirstScriptCommand = 0x8000;
    static constexpr uint32_t kSecondScriptCommand = 0x8700;
    static uint32_t ScriptsMenuCommand(int entry);
    /// Appends the file's scripts to the menu in the Scripts menu's order:
    /// folders as submenus, a script named "-" as a separator; each entry,
    /// separators included, uses up one entry number.
    void BuildScriptsMenu(XMenu& menu);
    /// The script of entry `entry` (from 1) of the Scripts menu; false when
    /// that entry is no script (a separator, or past the end).
    bool GetScriptKey(int entry, Quarn::KTSerialKey<9>& key) override;
    /// Empties the menu bar's Scripts menu and fills it with the file's scripts.
    void FillMenuBarScriptsMenu(XMenuBar& bar) override;

    /// Loads the file's recent and saved finds; the session has finished opening it.
    void LoadFinds();
    RecentFindsManager& GetRecentFindsManager() override { return mRecentFinds; }
    SavedFindsManager& GetSavedFindsManager() override { return mSavedFinds; }

    /// The quick-find texts the user entered last, oldest first, at most ten.
    void AddRecentQuickFind(const Quarn::unistring& text) override;
    void ClearRecentQuickFinds() override;
    const Quarn::unistring& GetRecentQuickFind(size_t index) const override {
        return mRecentQuickFinds[index];
    }
    size_t GetRecentQuickFindCount() const override { return mRecentQuickFinds.size(); }

    /// No script of a file is ever being edited, and no editor has to be asked
    /// before a file closes.
    bool EditingScripts() const { return false; }
    Quarn::DBError PrepareToClose(bool prepareOnly) override;
    /// Redraws the file's windows: what they show changed under them (another
    /// client of a hosted file committed).
    void InvalidateWindows();

protected:
    /// Shows the lost-connection alert; the engine's handling follows it.
    virtual void ShowDisconnectAlert(const Quarn::unistring& notification);

private:
    void ResetWindowPreferences();
    /// The first of the file's windows whose placement moved since it was recorded.
    OVDocWindow* GetDirtyWindow() const;
    bool UsesNetworkPrivilege() const;

    std::unique_ptr<ScriptsMenu> mScriptsMenu;
    std::unique_ptr<PageFormat> mPageFormat;
    std::unique_ptr<PrintSettings> mPrintSettings;
    mutable int16_t mPrintType{0}; // 0 until read
    bool mPrintTypeChanged{false};
    bool mPrintingInProgress{false};
    bool mContinuePrinting{true};
    bool mVisualSpelling{false};
    SpellManager mSpellManager;
    uint32_t mIdleDisconnectLimit{0};
    RecentFindsManager mRecentFinds;
    SavedFindsManager mSavedFinds;
    std::deque<Quarn::unistring> mRecentQuickFinds;
    bool mExplicitOpen;
    // Per file: while one file's lost-connection alert is up, another file's
    // disconnection is still reported and still reaches the engine.
    bool mHandlingDisconnect{false};
};
