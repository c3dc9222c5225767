// The layouts menu of a file: its layouts in the layouts menu's order.
#include "app/OVAppFileUser.h"

#include "constants/SharedConstants.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMenu.h"
#include "ui/dialogs/lists/DBByCustomOrderWithFolders.h"

#include <memory>

namespace {

constexpr int kFirstSubmenuId = 30150;
constexpr int kLastSubmenuId = 30200;
constexpr int kMaxFolderDepth = 20;
// The last number of the block stands for the last layout, so no item takes it.
constexpr int kMaxEntries = 255;

class LayoutsMenuPopulator {
public:
    explicit LayoutsMenuPopulator(const Quarn::OVLayoutCatalog& catalog) : mCatalog(catalog) {}

    void Populate(XMenu& menu) {
        Quarn::DBByCustomOrderWithFolders walker(mCatalog);
        Level(menu, walker);
    }

private:
    // Adds members until the end of the order or the end marker that closes
    // the folder this level belongs to.
    void Level(XMenu& menu, Quarn::DBByCustomOrderWithFolders& walker) {
        const Quarn::KTSerialKey<9> folder = walker.CurrentEntryKey();
        while (walker.Next()) {
            const Quarn::KTSerialKey<9> key = walker.CurrentEntryKey();
            if (walker.IsFolderEnd()) {
                if (mDepth > 0 && walker.GetParentKey() == folder) return;
                continue;
            }
            if (walker.IsFolderBegin()) {
                Folder(menu, walker);
                continue;
            }
            if (mCount >= kMaxEntries) continue;
            const Quarn::unistring name = mCatalog.GetMemberName(key);
            if (name == SharedConstants::kSeparatorName)
                menu.AppendSeparator();
            else
                menu.AppendItem(OVAppFileUser::kFirstLayoutCommand + mCount, XDoubleAmpersands(name));
            ++mCount;
        }
    }

    void Folder(XMenu& menu, Quarn::DBByCustomOrderWithFolders& walker) {
        ++mDepth;
        if (mNextSubmenuId > kLastSubmenuId || mDepth > kMaxFolderDepth) {
            // No submenu is left to make: the folder's layouts join this menu.
            Level(menu, walker);
        } else {
            auto submenu =
                std::make_unique<XMenu>(mNextSubmenuId++, XDoubleAmpersands(mCatalog.GetMemberName(walker.CurrentEntryKey())));
            XMenu& inside = *submenu;
            menu.AppendSubMenu(std::move(submenu));
            Level(inside, walker);
        }
        --mDepth;
    }

    const Quarn::OVLayoutCatalog& mCatalog;
    int mCount{0};
    int mDepth{0};
    int mNextSubmenuId{kFirstSubmenuId};
};

} // namespace

void OVAppFileUser::BuildLayoutsMenu(XMenu& menu) {
    LayoutsMenuPopulator(GetLayoutCatalog()).Populate(menu);
}

void OVAppFileUser::FillMenuBarLayoutsMenu(bool clear, bool fill) {
    XMenuBar* bar = CWinGetMainMenuBar(false);
    XMenu* menu = bar ? bar->FindMenu(kLayoutsMenuId) : nullptr;
    if (!menu) return;
    if (clear) menu->DeleteAll();
    if (fill) BuildLayoutsMenu(*menu);
}
