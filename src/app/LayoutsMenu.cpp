// The layouts menu of a file: its layouts in the layouts menu's order.
#include "app/OVAppFileUser.h"

#include "constants/SharedConstants.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMenu.h"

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
        const std::vector<Quarn::KTSerialKey<9>> order = mCatalog.GetOrder(Quarn::KCustomList);
        size_t position = 0;
        Level(menu, order, position);
    }

private:
    // Adds members until the end of the order or the end marker of the folder
    // this level belongs to.
    void Level(XMenu& menu, const std::vector<Quarn::KTSerialKey<9>>& order, size_t& position) {
        while (position < order.size()) {
            const Quarn::KTSerialKey<9>& key = order[position++];
            const uint64_t flags = mCatalog.GetMemberFlags(key);
            if (flags & Quarn::DBCatalog::kFolderEnd) {
                if (mDepth > 0) return;
                continue;
            }
            if (flags & Quarn::DBCatalog::kFolderBegin) {
                Folder(menu, key, order, position);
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

    void Folder(XMenu& menu, const Quarn::KTAbstractKey& key, const std::vector<Quarn::KTSerialKey<9>>& order,
                size_t& position) {
        ++mDepth;
        if (mNextSubmenuId > kLastSubmenuId || mDepth > kMaxFolderDepth) {
            // No submenu is left to make: the folder's layouts join this menu.
            Level(menu, order, position);
        } else {
            auto submenu = std::make_unique<XMenu>(mNextSubmenuId++, XDoubleAmpersands(mCatalog.GetMemberName(key)));
            XMenu& inside = *submenu;
            menu.AppendSubMenu(std::move(submenu));
            Level(inside, order, position);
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
