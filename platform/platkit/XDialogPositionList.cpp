/*
 * Turns dialog rectangles into short registry texts and back, and clamps a rectangle to the
 * primary screen. The list object holds no data: each call goes to the registry, with the
 * template's number as the key. Fitting is a separate step, so a rectangle comes back from the
 * lookup exactly as it was saved.
 */
#include "platkit/XDialogPositionList.h"

#include "platkit/XRegistry.h"
#include "win/WinUser.h"

#include <algorithm>
#include <cstdio>

namespace {

const Quarn::unistring kSection = u"Dialogs";

Quarn::unistring NameOf(int templateId) {
    return Quarn::unistring::FromNumber(templateId);
}

} // namespace

bool XDialogPositionList::AddOrUpdateDialog(int templateId, int left, int top, int right, int bottom,
                                            int resizable) {
    if (right <= left || bottom <= top) return false;
    char text[96];
    // Five numbers split by spaces, such as "10 20 300 200 1". Find parses this same format, so
    // the two must change together.
    std::snprintf(text, sizeof text, "%d %d %d %d %d", left, top, right, bottom, resizable ? 1 : 0);
    return XGetAppRegistry().Write(kSection, NameOf(templateId), Quarn::unistring::FromUTF8(text));
}

bool XDialogPositionList::Find(int templateId, int& left, int& top, int& right, int& bottom, int& resizable) const {
    Quarn::unistring text;
    if (!XGetAppRegistry().Read(kSection, NameOf(templateId), text)) return false;
    int values[5]{};
    int used = 0;
    // %n stores how many characters were read and does not count towards the 5. For "10 20 300 200
    // 1" it gives 15, the whole length; trailing text makes the two differ and the entry is
    // refused.
    if (std::sscanf(text.ToUTF8().c_str(), "%d %d %d %d %d%n", &values[0], &values[1], &values[2], &values[3],
                    &values[4], &used) != 5 ||
        size_t(used) != text.ToUTF8().size())
        return false;
    // A rectangle turned inside out is no place at all.
    if (values[2] <= values[0] || values[3] <= values[1]) return false;
    // Written after the last check, so a failed lookup leaves the caller's values alone.
    left = values[0];
    top = values[1];
    right = values[2];
    bottom = values[3];
    resizable = values[4];
    return true;
}

bool XDialogPositionList::RemoveAllDialogs() {
    return XGetAppRegistry().DeleteSection(kSection);
}

XDialogPositionList& GetDialogPositions() {
    static XDialogPositionList list;
    return list;
}

bool GetDialogDefaultPosition(int templateId, int& left, int& top, int& right, int& bottom) {
    int resizable = 0;
    return GetDialogPositions().Find(templateId, left, top, right, bottom, resizable);
}

int FitDialogToScreen(int& left, int& top, int& right, int& bottom) {
    if (right <= left || bottom <= top) return 0;
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    const int width = std::min(right - left, screenWidth);
    const int height = std::min(bottom - top, screenHeight);
    // A place saved on a screen that is no longer there (a second monitor
    // unplugged, a smaller resolution) comes back onto this one.
    left = std::clamp(left, 0, std::max(0, screenWidth - width));
    top = std::clamp(top, 0, std::max(0, screenHeight - height));
    // On a screen 1920 wide, a saved 2500 to 2900 keeps its width of 400 and becomes 1520 to 1920.
    right = left + width;
    bottom = top + height;
    return 1;
}
