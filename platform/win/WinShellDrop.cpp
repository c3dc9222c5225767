/*
 * Keeps dropped paths or text behind a handle, and a set of the windows that accept files.
 * CreateDrop or CreateTextDrop allocates the drop, the query functions read it without changing
 * it, and DragFinish frees it, so each drop needs one DragFinish.
 */
#include "win/WinShellDrop.h"

#include <algorithm>
#include <unordered_set>

// hasText tells a text drop from a file drop, so even an empty text counts as text.
struct HDROP__ {
    std::vector<std::u16string> paths;
    POINT point{};
    bool hasText{false};
    std::u16string text;
};

namespace {

constexpr UINT kFileCountIndex = 0xFFFFFFFF;

std::unordered_set<HWND>& AcceptingWindows() {
    static std::unordered_set<HWND> windows;
    return windows;
}

} // namespace

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size) {
    if (!drop) return 0;
    if (index == kFileCountIndex) return static_cast<UINT>(drop->paths.size());
    if (index >= drop->paths.size()) return 0;
    const std::u16string& path = drop->paths[index];
    if (!file) return static_cast<UINT>(path.size());
    if (size == 0) return 0;
    // One place is kept for the NUL: "/tmp/a" with size 4 gives "/tm" and the result 3.
    const size_t count = std::min<size_t>(path.size(), size - 1);
    std::copy_n(path.begin(), count, file);
    file[count] = u'\0';
    return static_cast<UINT>(count);
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
    if (!drop || !point) return FALSE;
    *point = drop->point;
    // The point has been written even when the answer is FALSE.
    return drop->point.x >= 0 && drop->point.y >= 0 ? TRUE : FALSE;
}

void DragFinish(HDROP drop) {
    delete drop;
}

void DragAcceptFiles(HWND window, BOOL accept) {
    if (accept)
        AcceptingWindows().insert(window);
    else
        AcceptingWindows().erase(window);
}

namespace Win {

HDROP CreateDrop(const std::vector<std::u16string>& paths, POINT point) {
    return new HDROP__{paths, point};
}

HDROP CreateTextDrop(const std::u16string& text, POINT point) {
    // With no paths, DragQueryFileW reports 0 files for this drop.
    return new HDROP__{{}, point, true, text};
}

bool DragQueryText(HDROP drop, std::u16string& text) {
    if (!drop || !drop->hasText) return false;
    text = drop->text;
    return true;
}

bool AcceptsDroppedFiles(HWND window) {
    return AcceptingWindows().contains(window);
}

} // namespace Win
