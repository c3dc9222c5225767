#pragma once

#include <cstdint>

namespace Quarn {
class KTAbstractKey;
class OVFileUser;
class OVWindowModel;
} // namespace Quarn

/// The process-wide custom-menu manager.
class CustomMenuManager {
public:
    static CustomMenuManager& Instance();

    /// True when the window uses a custom menu set that replaces the command with
    /// an enabled replacement, which has then run. No custom menu sets exist yet.
    bool ExecuteOverride(Quarn::OVWindowModel* window, uint32_t commandId);
    /// Whether a custom menu bar is in force; the custom-menu numbers are its.
    bool HasCustomMenuBar() const { return false; }
    /// Offers a custom-menu number to the bar in force; true when it ran it.
    bool PerformCustomItem(Quarn::OVWindowModel* window, uint32_t& commandId);
    /// The command a custom-menu number stands for; the number itself without a bar.
    uint32_t MapToBaseCommand(Quarn::OVWindowModel* window, uint32_t commandId) const;
    /// Whether the menus in force offer the command (the standard menus offer all).
    bool IsCommandOffered(uint32_t commandId) const;
    void RegisterStandardMenus() { mStandardMenusRegistered = true; }
    bool AreStandardMenusRegistered() const { return mStandardMenusRegistered; }

    /// Whether the key is the root of the file's custom menu set catalog or its
    /// custom menu catalog. Files carry neither yet.
    static bool IsCustomMenuCatalog(const Quarn::OVFileUser& fileUser,
                                    const Quarn::KTAbstractKey& catalogKey);
    /// The file whose custom menu bar is in force; none while the standard menus are.
    const Quarn::OVFileUser* GetMenuBarFile() const { return mMenuBarFile; }
    /// The menus in force must be built again from their definitions.
    void InvalidateMenus() { ++mInvalidationCount; }
    uint32_t GetInvalidationCount() const { return mInvalidationCount; }
    /// Some custom menu definition changed since the menus were last built.
    void SetDirty(bool dirty) { mDirty = dirty; }
    bool IsDirty() const { return mDirty; }

private:
    CustomMenuManager() = default;
    bool mStandardMenusRegistered{false};
    const Quarn::OVFileUser* mMenuBarFile{nullptr};
    uint32_t mInvalidationCount{0};
    bool mDirty{false};
};
