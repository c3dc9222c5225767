// The Scripts menu of a file: its scripts in the Scripts menu's order.
#include "app/OVAppFileUser.h"

#include "constants/SharedConstants.h"
#include "ovengine/OVScript.h"
#include "platkit/XMenu.h"
#include "ui/dialogs/lists/DBByCustomOrderWithFolders.h"

#include <memory>

namespace {

constexpr int kFirstSubmenuId = 29400;
constexpr int kLastSubmenuId = 29899;
constexpr int kMaxFolderDepth = 20;

// Walks the catalog's custom order the way the menu shows it: folders as
// submenus (their members join the outer menu once no submenu is left to make),
// a script named "-" as a separator. Every item and separator uses up one entry
// number, so the menu and the lookup by number agree.
class ScriptsMenuWalker {
public:
    explicit ScriptsMenuWalker(const Quarn::OVScriptCatalog& catalog) : mCatalog(catalog) {}

    /// Fills the menu; none: only counts, to find entry `wanted` (from 1),
    /// reading the order no further than that entry.
    void Walk(XMenu* menu, int wanted = 0) {
        mWanted = wanted;
        Quarn::DBByCustomOrderWithFolders walker(mCatalog);
        Level(menu, walker);
    }
    bool Found() const { return mFound; }
    const Quarn::KTSerialKey<9>& GetFoundKey() const { return mFoundKey; }

private:
    // Adds entries until the end of the order or the end marker that closes
    // the folder this level belongs to.
    void Level(XMenu* menu, Quarn::DBByCustomOrderWithFolders& walker) {
        const Quarn::KTSerialKey<9> folder = walker.CurrentEntryKey();
        while (!(mFound && !menu) && walker.Next()) {
            const Quarn::KTSerialKey<9> key = walker.CurrentEntryKey();
            if (walker.IsFolderEnd()) {
                if (mDepth > 0 && walker.GetParentKey() == folder) return;
                continue;
            }
            if (walker.IsFolderBegin()) {
                Folder(menu, walker);
                continue;
            }
            const Quarn::unistring name = mCatalog.GetMemberName(key);
            ++mCount;
            if (name == SharedConstants::kSeparatorName) {
                if (menu) menu->AppendSeparator();
                continue;
            }
            if (mCount == mWanted && !mFound) {
                mFound = true;
                mFoundKey = key;
            }
            if (menu) menu->AppendItem(OVAppFileUser::ScriptsMenuCommand(mCount), XDoubleAmpersands(name));
        }
    }

    void Folder(XMenu* menu, Quarn::DBByCustomOrderWithFolders& walker) {
        ++mDepth;
        if (!menu || mNextSubmenuId > kLastSubmenuId || mDepth > kMaxFolderDepth) {
            Level(menu, walker);
        } else {
            auto submenu = std::make_unique<XMenu>(mNextSubmenuId++,
                                                   XDoubleAmpersands(mCatalog.GetMemberName(walker.CurrentEntryKey())));
            XMenu& inside = *submenu;
            menu->AppendSubMenu(std::move(submenu));
            Level(&inside, walker);
        }
        --mDepth;
    }

    const Quarn::OVScriptCatalog& mCatalog;
    int mCount{0};
    int mDepth{0};
    int mNextSubmenuId{kFirstSubmenuId};
    int mWanted{0};
    bool mFound{false};
    Quarn::KTSerialKey<9> mFoundKey;
};

} // namespace

uint32_t OVAppFileUser::ScriptsMenuCommand(int entry) {
    const int n = entry - 1;
    if (n < 256) return kFirstScriptCommand + uint32_t(n);
    if (n < 512) return kSecondScriptCommand + uint32_t(n - 256);
    return kSecondScriptCommand + 0xFF;
}

void OVAppFileUser::BuildScriptsMenu(XMenu& menu) {
    ScriptsMenuWalker(GetScriptCatalog()).Walk(&menu);
}

bool OVAppFileUser::GetScriptKey(int entry, Quarn::KTSerialKey<9>& key) {
    ScriptsMenuWalker walker(GetScriptCatalog());
    walker.Walk(nullptr, entry);
    if (!walker.Found()) return false;
    key = walker.GetFoundKey();
    return true;
}

void OVAppFileUser::FillMenuBarScriptsMenu(XMenuBar& bar) {
    XMenu* menu = bar.FindMenu(kScriptsMenuId);
    if (!menu) return;
    menu->DeleteAll();
    BuildScriptsMenu(*menu);
}
