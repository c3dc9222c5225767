#include "win/WinToolTip.h"

#include "win/WinDisplay.h"
#include "win/WinHost.h"
#include "win/WinUserState.h"

#include <algorithm>
#include <map>

namespace Win {

namespace {

struct Tips {
    std::map<HWND, ToolTipTextAt> tools;
    // The rest under way: the tool, its text, and where the pointer rests (screen).
    HWND restingOn{nullptr};
    std::u16string restingText;
    POINT restingAt{};
    UINT_PTR timer{0};
    ToolTipWindow window;
    HWND shownFor{nullptr};
    ToolTipWindow tracking;
    ToolTipLineWidth measure;
};

Tips& State() {
    static Tips tips;
    return tips;
}

// The tip stands below the pointer.
constexpr int kBelowPointer = 20;

// The tip's rectangle with its top-left at the point: as wide as its widest
// line needs, a row a line.
RECT TipRect(const std::u16string& text, POINT topLeft) {
    const Tips& t = State();
    const std::vector<std::u16string> lines = ToolTipLines(text);
    int widest = 0;
    for (const std::u16string& line : lines)
        widest = std::max(widest, t.measure ? t.measure(line) : int(line.size()) * kToolTipCharWidth);
    return {topLeft.x, topLeft.y, topLeft.x + widest + kToolTipPadding,
            topLeft.y + int(lines.size()) * kToolTipRowHeight};
}

void Hide() {
    Tips& t = State();
    if (t.window.shown) NoteFaceChanged();
    if (t.timer) KillTimer(nullptr, t.timer);
    t.timer = 0;
    t.restingOn = nullptr;
    t.restingText.clear();
    t.window = ToolTipWindow{};
    t.shownFor = nullptr;
}

void OnRested(HWND, UINT, UINT_PTR id, DWORD) {
    Tips& t = State();
    if (id != t.timer) return;
    KillTimer(nullptr, t.timer);
    t.timer = 0;
    if (!t.restingOn || !IsWindow(t.restingOn)) return;
    t.window.shown = true;
    t.window.tool = t.restingOn;
    t.window.text = t.restingText;
    t.window.rect = TipRect(t.restingText, POINT{t.restingAt.x, t.restingAt.y + kBelowPointer});
    t.shownFor = t.restingOn;
    NoteFaceChanged();
}

// The tool under a pointer message: the window itself, or a child of it that
// holds the point (a disabled control leaves its pointer to its parent), or
// the nearest registered window it lies in.
HWND ToolAt(HWND window, POINT screen) {
    Tips& t = State();
    for (HWND w = window; w; w = GetParent(w)) {
        POINT inside = screen;
        ScreenToClient(w, &inside);
        for (HWND child = GetWindow(w, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (!IsWindowVisible(child) || !t.tools.count(child)) continue;
            RECT r{};
            GetWindowRect(child, &r);
            if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom) return child;
        }
        if (t.tools.count(w)) return w;
    }
    return nullptr;
}

void PointerMoved(const MSG& message) {
    Tips& t = State();
    // A drag's tip stays while its window does; the rests wait for it.
    if (t.tracking.shown && IsWindow(t.tracking.tool)) return;
    t.tracking = ToolTipWindow{};
    if (message.wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) {
        Hide();
        return;
    }
    POINT screen{int16_t(uint16_t(uint32_t(message.lParam) & 0xFFFF)),
                 int16_t(uint16_t((uint32_t(message.lParam) >> 16) & 0xFFFF))};
    ClientToScreen(message.hwnd, &screen);
    const HWND tool = ToolAt(message.hwnd, screen);
    std::u16string text;
    if (tool) {
        POINT client = screen;
        ScreenToClient(tool, &client);
        text = t.tools[tool](client);
    }
    if (text.empty()) {
        Hide();
        return;
    }
    // Moving within what shows keeps the tip; anything else starts a new rest.
    if ((t.window.shown && t.shownFor == tool && t.window.text == text) ||
        (t.timer && t.restingOn == tool && t.restingText == text))
        return;
    Hide();
    t.restingOn = tool;
    t.restingText = std::move(text);
    t.restingAt = screen;
    t.timer = SetTimer(nullptr, 0, kToolTipRestMs, OnRested);
}

} // namespace

void SetToolTipLineWidth(ToolTipLineWidth measure) {
    State().measure = std::move(measure);
}

std::vector<std::u16string> ToolTipLines(std::u16string_view text) {
    std::vector<std::u16string> lines{{}};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

void AddToolTip(HWND window, std::u16string text) {
    AddToolTip(window, [text = std::move(text)](POINT) { return text; });
}

void AddToolTip(HWND window, ToolTipTextAt textAt) {
    if (!window || !textAt) return;
    State().tools[window] = std::move(textAt);
}

void AddChildToolTips(HWND window, HINSTANCE resources) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG_PTR id = GetWindowLongPtrW(child, GWLP_ID);
        if (id == -1 || id == 0) continue;
        WCHAR buffer[512]{};
        const int length = LoadStringW(resources, UINT(id), buffer, 512);
        if (length > 0) AddToolTip(child, std::u16string(buffer, size_t(length)));
    }
}

void RemoveToolTip(HWND window) {
    Tips& t = State();
    t.tools.erase(window);
    if (t.restingOn == window || t.shownFor == window) Hide();
}

std::u16string GetToolTipText(HWND window, POINT clientPoint) {
    const Tips& t = State();
    const auto found = t.tools.find(window);
    return found == t.tools.end() || !found->second ? std::u16string() : found->second(clientPoint);
}

ToolTipWindow GetToolTipWindow() {
    const Tips& t = State();
    if (t.tracking.shown) return IsWindow(t.tracking.tool) ? t.tracking : ToolTipWindow{};
    if (!t.window.shown || !IsWindow(t.shownFor) || !IsWindowVisible(t.shownFor)) return {};
    return t.window;
}

void ShowTrackingToolTipAt(HWND owner, const std::u16string& text, POINT screenPoint) {
    Tips& t = State();
    if (!t.tracking.shown) Hide();
    t.tracking.shown = true;
    t.tracking.tool = owner;
    t.tracking.text = text;
    t.tracking.rect = TipRect(text, screenPoint);
    NoteFaceChanged();
}

void HideTrackingToolTip() {
    if (State().tracking.shown) NoteFaceChanged();
    State().tracking = ToolTipWindow{};
}

namespace Detail {

void RelayToolTipMessage(const MSG& message) {
    switch (message.message) {
    case WM_MOUSEMOVE:
        if (message.hwnd) PointerMoved(message);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        Hide();
        break;
    case WM_MOUSELEAVE: {
        // A leave that comes after the pointer reached the next tool is old news.
        const Tips& t = State();
        if (message.hwnd == t.restingOn || message.hwnd == t.shownFor) Hide();
        break;
    }
    default:
        break;
    }
}

void ResetToolTips() {
    Tips& t = State();
    t.tools.clear();
    t.timer = 0; // the timers went with the messages
    Hide();
    t.tracking = ToolTipWindow{};
}

} // namespace Detail

} // namespace Win
