/*
 * Hides and shows the pop-up windows of an owner, remembering which ones it hid itself so that a
 * pop-up already hidden before stays hidden afterwards.
 */
#include "win/WinUser.h"

#include <unordered_map>
#include <unordered_set>

namespace {
// Per owner, the pop-ups it hid: only those come back when it shows its pop-ups.
std::unordered_map<HWND, std::unordered_set<HWND>>& HiddenPopups() {
    static std::unordered_map<HWND, std::unordered_set<HWND>> hidden;
    return hidden;
}
} // namespace

BOOL ShowOwnedPopups(HWND owner, BOOL show) {
    if (!IsWindow(owner)) return FALSE;
    auto& hidden = HiddenPopups()[owner];
    for (HWND window = GetWindow(owner, GW_HWNDFIRST); window; window = GetWindow(window, GW_HWNDNEXT)) {
        if (window == owner || GetWindow(window, GW_OWNER) != owner) continue;
        if (!show && IsWindowVisible(window)) {
            ShowWindow(window, SW_HIDE);
            hidden.insert(window);
        } else if (show && hidden.erase(window)) {
            ShowWindow(window, SW_SHOWNOACTIVATE);
        }
    }
    // Drops what is left of the owner's set, such as handles of pop-ups destroyed while they were
    // hidden.
    if (show) HiddenPopups().erase(owner);
    return TRUE;
}
