/*
 * Builds a native menu afresh from the stored items at each call and destroys it before returning,
 * so changed items or checks count from the next call.
 */
#include "definitions/OVFieldPopupMenu_Win.h"

#include "win/WinMenu.h"

int32_t OVFieldPopupMenu_Win::Track(int32_t focusItem) {
    mFocusItem = focusItem;
    HMENU menu = CreatePopupMenu();
    if (!menu) return 0;
    for (const Item& item : mItems) {
        // Number 0 alone is not a separator: with a text it becomes a greyed item.
        if (item.number == 0 && item.text.empty()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const std::u16string text(item.text);
        const UINT flags = (item.number == 0 ? MF_GRAYED : 0) | (item.checked ? MF_CHECKED : 0);
        AppendMenuW(menu, flags, UINT_PTR(item.number), text.c_str());
    }
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, int(mFrame.x), int(mFrame.y + mFrame.height),
                                      0, nullptr, nullptr);
    DestroyMenu(menu);
    return chosen > 0 ? int32_t(chosen) : 0;
}
