// The display a window system may show its windows on, and what the window
// calls tell it.

#include "win/WinDisplay.h"

#include "basekit/unistring.h"
#include "headless/Clock.h"
#include "headless/ScriptedUser.h"
#include "win/WinUserState.h"

#include <algorithm>
#include <cstdio>

namespace {
Win::IDisplay* sDisplay = nullptr;
int64_t sClockAtInstall = 0; // the clock when the display came: real time 0
} // namespace

namespace Win {

void SetDisplay(IDisplay* display) {
    sDisplay = display;
    sClockAtInstall = Testing::Clock::GetMilliseconds();
}

IDisplay* GetDisplay() {
    return sDisplay;
}

bool EndsUnseenOnDesktop(const Testing::Shown& shown) {
    if (!sDisplay) return false;
    std::fprintf(stderr, "%s has no desktop window yet: cancelled unseen\n",
                 Testing::ScriptedUser::FormatShown(shown).c_str());
    std::fflush(stderr);
    return true;
}

int ChooseSavePath(const std::u16string& title, std::string& path) {
    if (!sDisplay) return -1;
    FileChoice choice;
    choice.save = true;
    choice.title = title;
    choice.name = Quarn::unistring::FromUTF8(path);
    const int chosen = sDisplay->ChooseFiles(GetActiveWindow(), choice);
    if (chosen > 0) path = choice.paths.front();
    return chosen < 0 ? -1 : chosen;
}

namespace {
FacePainter sFacePainter = nullptr;
ToolTipPainter sToolTipPainter = nullptr;
uint64_t sFaceChanges = 0;
} // namespace

void SetToolTipPainter(ToolTipPainter painter) {
    sToolTipPainter = painter;
}

bool PaintToolTipFace(const std::u16string& text, int width, int height, std::vector<uint32_t>& pixels) {
    pixels.clear();
    return sToolTipPainter && width > 0 && height > 0 && sToolTipPainter(text, width, height, pixels) &&
           pixels.size() == size_t(width) * size_t(height);
}

uint64_t GetFaceChangeCount() {
    return sFaceChanges;
}

void NoteFaceChanged() {
    ++sFaceChanges;
}

void SetFacePainter(FacePainter painter) {
    sFacePainter = painter;
}

bool PaintWindowFace(HWND window, int width, int height, RECT& part, std::vector<uint32_t>& pixels) {
    pixels.clear();
    part = RECT{};
    if (!sFacePainter || width <= 0 || height <= 0 || !sFacePainter(window, width, height, part, pixels))
        return false;
    // A face lies inside its window and holds a pixel for each of its points.
    return part.left >= 0 && part.top >= 0 && part.right <= width && part.bottom <= height &&
           part.right > part.left && part.bottom > part.top &&
           pixels.size() == size_t(part.right - part.left) * size_t(part.bottom - part.top);
}

void FollowRealTime() {
    if (!sDisplay) return;
    const int64_t target = sClockAtInstall + sDisplay->GetElapsedMilliseconds();
    // Sleep may have moved the clock ahead of real time; it waits for it then.
    const int64_t now = Testing::Clock::GetMilliseconds();
    if (target > now) Testing::Clock::Advance(target - now);
}

} // namespace Win

namespace Win::Detail {

namespace {
HWND TopLevelOf(HWND handle) {
    const Window* w = Find(handle, false);
    while (w && w->parent)
        w = Find(w->parent, false);
    return w ? w->handle : nullptr;
}
} // namespace

void TellDisplayChanged(HWND handle) {
    if (!sDisplay) return;
    NoteFaceChanged();
    const Window* w = Find(handle, false);
    if (!w) return;
    if (!w->parent) {
        sDisplay->TopLevelChanged(handle);
        return;
    }
    // A window inside another moved, showed or hid: its top-level window shows
    // it anew.
    const HWND top = TopLevelOf(handle);
    if (const Window* t = Find(top, false))
        sDisplay->Damaged(top, RECT{0, 0, t->rect.right - t->rect.left, t->rect.bottom - t->rect.top});
}

void TellDisplayDestroyed(HWND handle) {
    if (!sDisplay) return;
    NoteFaceChanged();
    const Window* w = Find(handle, false);
    if (w && !w->parent)
        sDisplay->TopLevelDestroyed(handle);
    else
        TellDisplayChanged(handle);
}

void TellDisplayDamaged(HWND handle, const RECT& rect) {
    if (sDisplay) sDisplay->Damaged(handle, rect);
}

void WakeDisplay() {
    if (sDisplay) sDisplay->Wake();
}

} // namespace Win::Detail
