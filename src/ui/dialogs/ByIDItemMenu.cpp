/*
 * Keeps a list of keys in step with the list's items: the key at index n belongs to item n + 1,
 * because items count from 1. Filling appends to both and clearing empties both, so an item added
 * or removed by another route would shift every later key.
 */
#include "ui/dialogs/ByIDItemMenu.h"

#include "platkit/XWndView.h"
#include "win/AfxDialog.h"

#include <algorithm>

ByIDItemMenu::~ByIDItemMenu() {
    mKeys.clear();
}

void ByIDItemMenu::ClearKeyedItems() {
    mKeys.clear();
    ClearItems();
}

void ByIDItemMenu::AppendKeyedItem(int32_t key, const Quarn::unistring& text) {
    mKeys.push_back(key);
    AppendItem(text);
}

void ByIDItemMenu::SelectByKey(int32_t key) {
    const auto found = std::find(mKeys.begin(), mKeys.end(), key);
    if (found == mKeys.end()) return;
    SetSelectedItem(static_cast<int32_t>(found - mKeys.begin()) + 1);
}

std::optional<int32_t> ByIDItemMenu::GetSelectedKey() const {
    const int32_t item = GetSelectedItem();
    // With three keys, item 3 reads mKeys[2], while 0 or 4 gives no key.
    if (item < 1 || item > static_cast<int32_t>(mKeys.size())) return std::nullopt;
    return mKeys[static_cast<size_t>(item - 1)];
}

ByIDItemMenu* AttachByIDItemMenu(XWndView& view, int item) {
    CDialog& dialog = view.GetDialog();
    CWnd* window = dialog.m_hWnd ? dialog.GetDlgItem(item) : nullptr;
    if (!window) return nullptr;
    // A menu attached earlier is returned with its keys intact.
    if (auto* existing = dynamic_cast<ByIDItemMenu*>(CWnd::FromHandlePermanent(window->m_hWnd))) return existing;
    return static_cast<ByIDItemMenu*>(view.AddCtlDynamic(item, std::make_unique<ByIDItemMenu>()));
}
