// The values about the program around a file that calculations read with Get:
// what the screen, the windows, the keyboard and the printer are like now.
#include "app/ClientValues.h"

#include "app/OVAppFileUser.h"
#include "app/Preferences.h"
#include "basekit/Machine.h"
#include "dbcore/DBData.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XResource.h"
#include "print/CurrentPrinter.h"
#include "layout/window/DSDocPreviewController.h"
#include "scripting/ScriptRuntime.h"
#include "scripting/ScriptTriggerGate.h"
#include "viewkit/ViewEvent.h"
#include "win/AfxWin.h"
#include "win/WinGdi.h"
#include "win/WinKeyState.h"

#include <cmath>

namespace {

using Quarn::DBData;
using Quarn::DBError;
using Quarn::unistring;

// Compared with the document window's user mode; in this mode alone the page number comes from the
// preview controller.
constexpr int32_t kPreviewMode = 3;

void SetNumber(DBData& value, double number) {
    value.SetAsNumber(number);
}

// The keystroke trigger whose script runs now; none.
const KeystrokeTrigger* RunningKeystrokeTrigger() {
    // Without a runtime, or with a trigger state that is absent or not running, there is no
    // keystroke to report. Otherwise the first captured action that is a KeystrokeTrigger wins and
    // later ones are not looked at.
    const ScriptRuntime* runtime = GetScriptRuntime();
    if (!runtime) return nullptr;
    const Quarn::ScriptTriggerState* state = runtime->GetActiveTriggerState();
    if (!state || !state->running) return nullptr;
    for (size_t i = 0; i < runtime->GetCapturedActionCount(); ++i)
        if (const auto* keystroke = dynamic_cast<const KeystrokeTrigger*>(runtime->GetCapturedAction(i)))
            return keystroke;
    return nullptr;
}

// Packs the view event's flags into the number a calculation sees: Shift 1, Caps Lock 2, Control
// 4, Alt 8. Shift with Control gives 1 + 4 = 5; flags outside these four are dropped.
int ModifiersOf(uint64_t modifiers) {
    return ((modifiers & ViewEvent::kShift) ? 1 : 0) | ((modifiers & ViewEvent::kCapsLock) ? 2 : 0) |
           ((modifiers & ViewEvent::kControl) ? 4 : 0) | ((modifiers & ViewEvent::kAlt) ? 8 : 0);
}

} // namespace

ScreenDpiMetrics& ScreenDpiMetrics::Get() {
    static ScreenDpiMetrics metrics;
    return metrics;
}

// Reads the resolution once, on first use. Every method that divides by mDpiX or mDpiY has to come
// through here first. A resolution changed later is not picked up, because mLoaded stays set.
void ScreenDpiMetrics::Load() {
    if (mLoaded) return;
    if (HDC screen = GetDC(nullptr)) {
        mDpiX = GetDeviceCaps(screen, LOGPIXELSX);
        mDpiY = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    // Both values end up as divisors in MulDiv, which returns -1 for a zero divisor, so a missing
    // or odd reading falls back to 96, where scaling changes nothing.
    if (mDpiX <= 0) mDpiX = 96;
    if (mDpiY <= 0) mDpiY = 96;
    // Loaded even without a context: the defaults stand then.
    mLoaded = true;
}

int ScreenDpiMetrics::GetDpiX() {
    Load();
    return mDpiX;
}

int ScreenDpiMetrics::GetDpiY() {
    Load();
    return mDpiY;
}

// Scales the rectangle in place, each axis by its own resolution. At 144 dpi a right edge of 1500
// pixels becomes 1500 * 96 / 144 = 1000; MulDiv rounds to the nearest integer.
void ScreenDpiMetrics::PixelRectTo96Dpi(RECT& rect) {
    Load();
    rect.left = MulDiv(rect.left, 96, mDpiX);
    rect.right = MulDiv(rect.right, 96, mDpiX);
    rect.top = MulDiv(rect.top, 96, mDpiY);
    rect.bottom = MulDiv(rect.bottom, 96, mDpiY);
}

// GetDpiY loads the metrics before the division. A screen 2160 pixels high at 192 dpi gives 1080.
int ScreenDpiMetrics::ScreenHeightIn96Dpi() {
    return MulDiv(GetSystemMetrics(SM_CYSCREEN), 96, GetDpiY());
}

int ScreenDpiMetrics::ScreenWidthIn96Dpi() {
    return MulDiv(GetSystemMetrics(SM_CXSCREEN), 96, GetDpiX());
}

// The value is cleared first, so a branch that returns a plain DBError() without setting it
// answers with an empty value. The window is null when the context window is missing or is not an
// OVDocWindow, and each case that uses it checks that itself.
DBError OVAppFileUser::GetValue(int32_t valueId, DBData& value) {
    value.Clear();
    auto* window = dynamic_cast<OVDocWindow*>(GetContextWindow());
    switch (valueId) {
    case kClientNetworkState:
        SetNumber(value, 0);
        return DBError();
    case kClientPageNumber:
        if (!window) return DBError();
        if (window->GetUserMode() == kPreviewMode) {
            IDocPreviewController* preview = window->GetActivePreviewController();
            SetNumber(value, preview ? double(preview->GetCurrentPage()) : 0);
        } else {
            // Only preview and printing go by pages.
            SetNumber(value, 0);
        }
        return DBError();
    case kClientPrinterName: {
        CurrentPrinter printer;
        char16_t device[CurrentPrinter::kBufferLength]{};
        char16_t driver[CurrentPrinter::kBufferLength]{};
        return value.SetAsText(printer.GetDeviceAndDriver(device, driver) ? unistring(device) : unistring());
    }
    case kClientScreenDepth:
    case kClientScreenHeight:
    case kClientScreenWidth: {
        if (!window) return DBError();
        if (valueId == kClientScreenDepth) {
            // Depth is read from the window's own device context, which must be released with the
            // same window handle.
            HDC dc = GetDC(window->GetPlatformWindow());
            SetNumber(value, dc ? GetDeviceCaps(dc, BITSPIXEL) : 0);
            if (dc) ReleaseDC(window->GetPlatformWindow(), dc);
            return DBError();
        }
        // These sizes describe the whole screen, yet without a document window the check above has
        // already left them empty.
        ScreenDpiMetrics& metrics = ScreenDpiMetrics::Get();
        SetNumber(value, valueId == kClientScreenHeight ? metrics.ScreenHeightIn96Dpi() : metrics.ScreenWidthIn96Dpi());
        return DBError();
    }
    case kClientSystemVersion:
        return value.SetAsText(unistring::FromUTF8(Quarn::Machine::GetOSShortVersion()));
    case kClientModifierKeys:
        SetNumber(value, GetCurrentModifierKeys());
        return DBError();
    case kClientNetworkAddress:
        return value.SetAsText(unistring());
    case kClientHighContrastOn:
        // The desktop keeps no high-contrast switch that the program can read.
        SetNumber(value, 0);
        return DBError();
    case kClientHighContrastScheme:
        return value.SetAsText(unistring());
    case kClientApplicationText:
        return value.SetAsText(XGetResString(129, 0));
    case kClientMainWindowHeight:
    case kClientMainWindowWidth: {
        CWnd* main = AfxGetMainWnd();
        RECT client{};
        if (!main || !GetClientRect(main->GetSafeHwnd(), &client)) return DBError();
        // A client rectangle starts at 0,0, so after scaling its bottom and right are the height
        // and width.
        ScreenDpiMetrics::Get().PixelRectTo96Dpi(client);
        SetNumber(value, valueId == kClientMainWindowHeight ? client.bottom : client.right);
        return DBError();
    }
    case kClientContentHeight:
    case kClientContentWidth: {
        RECT client{};
        if (!window || !GetClientRect(window->GetPlatformWindow(), &client)) return DBError();
        // Unlike the main window's size, this one stays in pixels and is not scaled to 96 dpi.
        SetNumber(value, valueId == kClientContentHeight ? client.bottom - client.top : client.right - client.left);
        return DBError();
    }
    case kClientWindowZoom: {
        if (!window) return DBError();
        // The zoom is a factor, turned into a whole percentage by cutting off the fraction: 1.5
        // gives "150", 0.756 gives "75". With the kPrefWindowOperations flag set an asterisk
        // follows, as in "150*", which is why the result is text and not a number.
        unistring text = unistring::FromNumber(static_cast<long long>(std::trunc(window->GetOperations().GetZoom() * 100)));
        if (CurrentAppPreferences().flags & kPrefWindowOperations) text += u"*";
        return value.SetAsText(text);
    }
    case kClientKeystrokeModifiers:
        // With no keystroke trigger running the value stays empty, which differs from 0, a
        // keystroke without modifiers.
        if (const KeystrokeTrigger* keystroke = RunningKeystrokeTrigger())
            SetNumber(value, ModifiersOf(keystroke->GetModifierKeys()));
        return DBError();
    case kClientKeystroke: {
        unistring text;
        if (const KeystrokeTrigger* keystroke = RunningKeystrokeTrigger(); keystroke && keystroke->GetKeystrokeText(text))
            return value.SetAsText(text);
        return DBError();
    }
    case kClientObjectText:
    case kClientGesture:
        // No document proxy and no gesture triggers here: empty.
        return DBError();
    case kClientScreenScale:
        SetNumber(value, window ? window->GetOperations().GetScreenScale() : 1.0);
        return DBError();
    default:
        // Identifiers not handled above go to the base class, which receives the value already
        // cleared.
        return DSFileUser::GetValue(valueId, value);
    }
}
