#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "find/ClientUserData.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class XMenu;

namespace Quarn {
class DBFileUser;
class DBRequestSet;
class KTPosition;
class OVWindowModel;
} // namespace Quarn

/// What the recent and the saved finds of a file share: the file's hooks,
/// the finds commands and their menu section. Each hook does nothing here.
class ClientUserDataObjectManagerBase {
public:
    virtual ~ClientUserDataObjectManagerBase() = default;

    virtual void Load(Quarn::DBFileUser&) {}
    virtual void Save(Quarn::DBFileUser&) {}
    virtual void InvalidateMenu(const Quarn::OVWindowModel*) {}
    virtual void OnAccountChanged(Quarn::OVWindowModel*) {}
    virtual void OnCatalogChange(Quarn::DBFileUser&) {}
    virtual bool OwnsCommand(uint32_t) const { return false; }
    virtual bool IsCommandEnabled(const Quarn::OVWindowModel*, uint32_t) const { return false; }
    virtual Quarn::DBError DoCommand(Quarn::OVWindowModel*, uint32_t) { return {}; }
    virtual void AddItem(Quarn::OVWindowModel*) {}
    virtual void ManageItems(Quarn::OVWindowModel*) {}
    virtual bool IsMenuStale(const Quarn::OVWindowModel*) const { return false; }
    /// Appends the manager's section for the window; true when it listed a find.
    virtual bool BuildMenu(Quarn::OVWindowModel*, XMenu*) { return false; }
};

/// Texts and limits of the finds menu sections.
namespace FindsMenu {
inline constexpr uint32_t kRecentBlock = 0x8C00;
inline constexpr uint32_t kSavedBlock = 0x8D00;
inline constexpr uint32_t kClearRecentFinds = 50233;
inline constexpr uint32_t kManageSavedFinds = 51322;
inline constexpr uint32_t kSaveCurrentFind = 51323;
/// The recent finds in their dialog.
inline constexpr uint32_t kManageRecentFinds = 51327;
/// Headings and the line of a section without finds; never enabled.
inline constexpr uint32_t kHeading = 49325;
inline constexpr size_t kMaxSavedItems = 250;
inline constexpr size_t kMaxRecentItems = 10;
/// The indent before a find's name: five no-break spaces.
inline constexpr char16_t kIndent[] = u"\u00A0\u00A0\u00A0\u00A0\u00A0";
/// Whether the command is of the block (0x8C00 or 0x8D00) of 256 numbers.
inline bool InBlock(uint32_t command, uint32_t block) { return (command & 0xFF00) == block; }
} // namespace FindsMenu

/// The engine's answer when a script trigger took over the operation.
inline constexpr int32_t kTriggerTookOver = 3000;
/// Whether a find's result counts as performed: found, none found, or cancelled.
inline bool FindCountsAsPerformed(int32_t result) { return result == 0 || result == 401 || result == 1; }

/// The finds performed lately in one file, oldest first, at most 24. While the
/// file is open they live in its temporary store:
///   KStatus/KClientUserData/[16]/KIndex/<serial>      a find key, in order
///   .../[16]/KRequests/<find key>                     the find's request set
///   .../[16]/KRequests/KSerNum                        the last find key given
///   .../[16]/KDescription/<find key>                  the name the user gave
/// and the same tree is written into the main file when the file user goes.
class RecentFindsManager : public ClientUserDataObjectManagerBase {
public:
    static constexpr size_t kKeptFinds = 24;
    static constexpr size_t kLoadedFinds = 25;
    using FindList = std::vector<std::unique_ptr<RecentFindObject>>;

    RecentFindsManager() = default;
    /// A working copy for the manage dialog: the same finds, the same menu window.
    RecentFindsManager(const RecentFindsManager& other);
    RecentFindsManager& operator=(const RecentFindsManager&) = delete;
    ~RecentFindsManager() override = default;

    static Quarn::KTKey<255> RootKey();
    static Quarn::KTKey<255> RequestsKey();

    /// Reads the newest 25 finds of the temporary store's index, oldest first.
    void Load(Quarn::DBFileUser& fileUser) override;
    /// Writes the list into a local, writable, open main file when it changed;
    /// empties the list in any case.
    void Save(Quarn::DBFileUser& fileUser) override;
    void InvalidateMenu(const Quarn::OVWindowModel*) override { ResetMenu(false); }
    void OnAccountChanged(Quarn::OVWindowModel*) override { ResetMenu(false); }
    void OnCatalogChange(Quarn::DBFileUser&) override { ResetMenu(false); }
    bool OwnsCommand(uint32_t command) const override;
    bool IsCommandEnabled(const Quarn::OVWindowModel* window, uint32_t command) const override;
    Quarn::DBError DoCommand(Quarn::OVWindowModel* window, uint32_t command) override;
    void AddItem(Quarn::OVWindowModel* window) override;
    void ManageItems(Quarn::OVWindowModel* window) override;
    bool IsMenuStale(const Quarn::OVWindowModel* window) const override;
    bool BuildMenu(Quarn::OVWindowModel* window, XMenu* menu) override;

    /// Records the window's requests: the same requests recorded before (with
    /// the same name, or unnamed for an unnamed call) become the newest entry,
    /// anything else a new entry, the oldest dropped beyond 24. A window
    /// without requests records nothing.
    void AddFind(Quarn::OVWindowModel& window, const Quarn::unistring& name = {});
    /// Performs the find of that identity in the window, or, without perform,
    /// only loads its requests (find mode). The outcome is reported; 3000
    /// performs it again after the trigger's script.
    Quarn::DBError PerformFind(Quarn::OVWindowModel& window, int64_t id, bool perform);
    /// Clears the menu index and forgets the menu window; with clearList
    /// every recent find of the file goes.
    void ResetMenu(bool clearList);
    /// Takes the finds at those positions out of the list.
    void RemoveFinds(const std::set<int32_t>& positions);

    const FindList& GetObjects() const { return mFinds; }
    const std::vector<int64_t>& GetMenuIndex() const { return mMenuIndex; }
    const Quarn::OVWindowModel* GetMenuWindow() const { return mMenuWindow; }
    /// The stored requests of the find; false when none are stored.
    bool LoadStoredRequests(Quarn::DBFileUser& fileUser, const RecentFindObject& find,
                            Quarn::DBRequestSet& requests) const;

private:
    bool ReadFind(RecentFindObject& find, Quarn::DBRequestSet& requests, Quarn::DBFileUser& fileUser, bool isNew,
                  const Quarn::KTAbstractKey& key);
    void NameFind(Quarn::DBFileUser& fileUser, RecentFindObject& find, const Quarn::unistring& name);
    void MoveToEnd(size_t index);
    void Trim();
    bool HasKey(const Quarn::KTAbstractKey& key) const;
    RecentFindObject* FindById(int64_t id) const;

    FindList mFinds;
    /// Only compared, never followed.
    const Quarn::OVWindowModel* mMenuWindow{nullptr};
    std::vector<int64_t> mMenuIndex;
    /// The list differs from what the main file holds.
    bool mChanged{false};
};

/// Copies the requests into the window for find mode: the active object's
/// entry is dropped first, and only when that succeeds. -1 without requests.
Quarn::DBError LoadRequestsIntoWindow(Quarn::OVWindowModel& window, const Quarn::DBRequestSet* requests);
/// Performs the requests in the window as its find; the result of the find.
Quarn::DBError PerformRequestsInWindow(Quarn::OVWindowModel& window, const Quarn::DBRequestSet& requests);
/// The table occurrences of the window's current layout that a find may use.
FindTableSet WindowLayoutTables(const Quarn::OVWindowModel& window);
/// Appends a find's item: the indent, then the name with its ampersands doubled.
void AppendFindItem(XMenu& menu, uint32_t command, const Quarn::unistring& name);
/// Appends a heading, or the line of a section without finds: never enabled.
void AppendFindsHeading(XMenu& menu, const Quarn::unistring& text);
/// Tells the user a find's outcome: a find error through the find alert, whose
/// Modify Find takes the window to find mode with the find's requests; any
/// other error the one way the program reports errors.
void ReportFindOutcome(Quarn::OVWindowModel& window, const Quarn::DBError& outcome);
