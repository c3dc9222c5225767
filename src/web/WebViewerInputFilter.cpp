/*
 * Chooses a route for one message from the message and a snapshot of the viewer's state, and keeps
 * nothing between calls. Presses and keys have rules of their own, while releases and side buttons
 * are settled directly. Postponing or dropping a click is only requested in the result; the caller
 * has to carry it out.
 */
#include "web/WebViewerInputFilter.h"

namespace WebViewerInput {
namespace {

constexpr uint32_t kKeyReturn = 0x0D;
constexpr uint32_t kKeyF1 = 0x70;
constexpr uint32_t kKeyF15 = 0x7E;

// Virtual keys of letters equal their upper-case ASCII codes, whatever the shift state.
bool IsClipboardKey(uint32_t key) {
    return key == 'C' || key == 'V' || key == 'X' || key == 'Y' || key == 'Z';
}

Decision ButtonDown(const State& state, const Input& input) {
    const bool left = input.message == Message::LeftDown;
    if (!state.activeDocWindow || !state.viewExists) return {};
    if (!state.focused && state.hostExists && state.interactive && !state.button) {
        // The click enters the object; the page gets it once it is entered.
        return {Route::Layout, true, false, false};
    }
    if (!state.interactive || state.button) return {};
    if (!left && !state.contextMenusAllowed) return {};
    // Only a left press marks the navigation as the user's; a right press reaches the page without
    // that mark.
    if (state.focused && left) return {Route::LayoutAndPage, false, false, true};
    return {Route::Page, false, false, left};
}

Decision KeyDown(const State& state, const Input& input) {
    const uint32_t key = input.key;
    bool toPage;
    // Function keys are tested first, so they stay out of the page even when the object is
    // entered. While it is entered, Ctrl+C goes to the page, but Ctrl+Shift+V and Ctrl+A go to the
    // frame.
    if (key >= kKeyF1 && key <= kKeyF15)
        toPage = false;
    else if (IsClipboardKey(key) && input.ctrl)
        toPage = !input.shift && !input.alt && state.focused;
    else if (input.ctrl)
        toPage = false;
    else
        toPage = state.focused;
    if (!toPage) {
        if (key == kKeyF1 && !input.ctrl && !input.alt) return {Route::Help};
        return {Route::Frame};
    }
    return {Route::Page, false, false, key == kKeyReturn};
}

} // namespace

Decision Filter(const State& state, const Input& input) {
    switch (input.message) {
    case Message::LeftDown:
    case Message::RightDown:
        return ButtonDown(state, input);
    case Message::LeftUp:
    case Message::RightUp:
        return {state.viewExists ? Route::LayoutAndPage : Route::Page, false, state.focused, false};
    case Message::XButtonUp:
        if (input.xbutton == 1) return {Route::Back};
        if (input.xbutton == 2) return {Route::Forward};
        return {Route::Page};
    case Message::KeyDown:
        return KeyDown(state, input);
    }
    return {};
}

} // namespace WebViewerInput
