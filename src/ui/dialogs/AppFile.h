#pragma once

#include "basekit/unistring.h"
#include "dbcore/KTKey.h"

#include <cstddef>
#include <cstdint>

class PageFormat;
class PrintSettings;
class XMenu;
class XMenuBar;

/// What the layers below the program ask of its per-file object: the file's
/// page format and print settings, its scripts and layouts menus, its recent
/// quick finds, and redrawing its layouts. The program's file user implements
/// it; a file user of the engine alone is none (dynamic_cast to find out).
class AppFile {
public:
    /// The menu bar's Scripts and layouts menus.
    static constexpr int kScriptsMenuId = 8;
    static constexpr int kLayoutsMenuId = 161;
    /// The layouts' command block: item n (from 1) carries 0x8600 + n - 1;
    /// 0x86FF stands for the last layout.
    static constexpr uint32_t kFirstLayoutCommand = 0x8600;
    static constexpr uint32_t kLastLayoutCommand = 0x86FF;

    virtual PageFormat& GetPageFormat() = 0;
    virtual PrintSettings& GetPrintSettings() = 0;
    /// What printing prints: 1 the records being browsed, 2 the current record,
    /// 3 to 6 a blank record with style 0 to 3.
    virtual int16_t GetPrintType() const = 0;
    /// A value out of the range is refused and changes nothing.
    virtual void SetPrintType(int16_t type) = 0;
    /// The print type changed: the next save of the file's state writes it.
    virtual void MarkPrintTypeChanged() = 0;
    /// Runs the File Options sheet.
    virtual void ShowFileOptions() = 0;

    /// Appends the file's layouts to the menu, in the layouts menu's order.
    virtual void BuildLayoutsMenu(XMenu& menu) = 0;
    /// Empties the menu bar's Scripts menu and fills it with the file's scripts.
    virtual void FillMenuBarScriptsMenu(XMenuBar& bar) = 0;
    /// The script of entry `entry` (from 1) of the Scripts menu; false when
    /// that entry is no script.
    virtual bool GetScriptKey(int entry, Quarn::KTSerialKey<9>& key) = 0;

    /// The quick-find texts the user entered last, oldest first.
    virtual void AddRecentQuickFind(const Quarn::unistring& text) = 0;
    virtual void ClearRecentQuickFinds() = 0;
    virtual const Quarn::unistring& GetRecentQuickFind(size_t index) const = 0;
    virtual size_t GetRecentQuickFindCount() const = 0;

    /// The file's layouts must be laid out again in every window.
    virtual void MarkLayoutViewsForUpdate() = 0;
    /// Whether other computers reach the file over the network.
    virtual bool IsNetworkAccessible() const = 0;

protected:
    ~AppFile() = default;
};
