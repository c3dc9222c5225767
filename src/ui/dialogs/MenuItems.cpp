/*
 * Tidies menus and item texts, keeping no state of its own. The separator edits rest on one test
 * that answers false for an index out of range, so the last index of an empty menu, -1, may be
 * passed to it.
 */
#include "ui/dialogs/MenuItems.h"

#include "platkit/XMenu.h"

using Quarn::unistring;

bool IsSeparatorAt(const XMenu& menu, int index) {
    return index >= 0 && index < menu.GetItemCount() && menu.GetItemCommand(index) == 0 &&
           !menu.GetSubMenuAt(index) && menu.GetItemText(index).empty();
}

void AppendSeparatorIfNeeded(XMenu& menu) {
    const int count = menu.GetItemCount();
    if (count > 0 && !IsSeparatorAt(menu, count - 1)) menu.AppendSeparator();
}

void TrimMenuSeparators(XMenu& menu) {
    while (menu.GetItemCount() > 0 && IsSeparatorAt(menu, 0))
        menu.DeleteItemAt(0);
    if (IsSeparatorAt(menu, menu.GetItemCount() - 1)) menu.DeleteItemAt(menu.GetItemCount() - 1);
}

unistring StripMenuItemText(const unistring& text, bool cleanUp, bool cutAtTab) {
    unistring out = text;
    if (cutAtTab)
        if (const size_t tab = out.find(u'\t'); tab != unistring::npos) out.erase(tab);
    if (cleanUp) {
        // "&&" shows one ampersand; a single one marks the mnemonic.
        unistring clean;
        for (size_t i = 0; i < out.size(); ++i) {
            // Pairs are taken from the left: "A&&&B" gives "A&B", as the first two marks make one
            // ampersand and the third is dropped.
            if (out[i] == u'&' && i + 1 < out.size() && out[i + 1] == u'&') {
                clean += u'&';
                ++i;
            } else if (out[i] != u'&') {
                clean += out[i];
            }
        }
        out = clean;
        if (out.ends_with(u"...")) out.erase(out.size() - 3);
        if (out.ends_with(u"\u2026")) out.erase(out.size() - 1);
    }
    return out;
}

bool ContainsCommand(const XMenu& menu, uint32_t command) {
    for (int i = menu.GetItemCount() - 1; i >= 0; --i) {
        // An item that opens a submenu is searched through its submenu only; its own command is
        // not compared.
        if (const XMenu* sub = menu.GetSubMenuAt(i)) {
            if (ContainsCommand(*sub, command)) return true;
        } else if (menu.GetItemCommand(i) == command) {
            return true;
        }
    }
    return false;
}
