/*
 * Decides whether the finds items are usable in a window, from its mode and from the menu answers
 * installed through one shared pointer.
 */
#include "find/FindsMenuAccess.h"

#include "ovengine/DataEntryView.h"
#include "ovengine/OVWindowModel.h"

namespace {

constexpr uint32_t kFindModeCommand = 49158;

// Not owned: the installed object must stay alive until another pointer or null replaces it.
const FindsMenuAccess* sMenuAccess = nullptr;

} // namespace

const FindsMenuAccess* GetFindsMenuAccess() {
    return sMenuAccess;
}
void SetFindsMenuAccess(const FindsMenuAccess* access) {
    sMenuAccess = access;
}

bool AreFindItemsEnabled(const Quarn::OVWindowModel* window, bool forUserInterface) {
    if (!window) return false;
    // Returns before mode and menus are looked at, so a script needs neither.
    if (!forUserInterface) return true;
    const FindsMenuAccess* menus = GetFindsMenuAccess();
    if (!menus) return false;
    const int32_t mode = window->GetUserMode();
    const bool modeAllows =
        mode == Quarn::DataEntryView::kFindMode ||
        (mode == Quarn::DataEntryView::kBrowseMode && menus->IsCommandInMenuSet(kFindModeCommand));
    return modeAllows && menus->HasMenuAccess(const_cast<Quarn::OVWindowModel*>(window));
}
