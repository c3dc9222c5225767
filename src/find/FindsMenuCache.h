#pragma once

#include "basekit/unistring.h"

#include <cstdint>

class OVAppFileUser;

namespace Quarn {
class KTAbstractKey;
}

/// The find and replace texts and options of the program.
struct FindReplaceSettings {
    Quarn::unistring findText;
    Quarn::unistring replaceText;
    /// The search goes from the end toward the start.
    bool backward{false};

    void ReverseDirection() { backward = !backward; }
};

/// The cache of the Records-menu submenu of recent and saved finds.
///
/// Finds are not stored with files yet: the cache keeps count of what the
/// files asked of it, and makes the submenu once.
class FindsMenuCache {
public:
    static constexpr uint32_t kFindsMenuId = 1052;

    FindsMenuCache() = default;
    FindsMenuCache(const FindsMenuCache&) = delete;
    FindsMenuCache& operator=(const FindsMenuCache&) = delete;

    /// Loads the file's recent and saved finds; makes the finds menu on first use.
    void LoadForFile(OVAppFileUser& fileUser);
    /// Saves the file's recent and saved finds; the file is closing.
    void SaveForFile(OVAppFileUser& fileUser);
    /// A catalog of the file changed: its finds may name what changed.
    void OnCatalogChange(OVAppFileUser& fileUser, const Quarn::KTAbstractKey& catalogKey,
                         const Quarn::KTAbstractKey& memberKey);

    bool HasFindsMenu() const { return mMenuCreated; }
    uint32_t GetLoadCount() const { return mLoadCount; }
    uint32_t GetSaveCount() const { return mSaveCount; }
    uint32_t GetCatalogChangeCount() const { return mCatalogChangeCount; }
    /// The file of the last catalog change heard; only compared, never used.
    const OVAppFileUser* GetLastChangedFile() const { return mLastChangedFile; }

private:
    bool mMenuCreated{false};
    uint32_t mLoadCount{0};
    uint32_t mSaveCount{0};
    uint32_t mCatalogChangeCount{0};
    const OVAppFileUser* mLastChangedFile{nullptr};
};
