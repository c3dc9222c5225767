/*
 * Checks how input to a web viewer is routed, by passing hand-built State and Input values to
 * Filter and comparing the Decision it returns. Small helpers start from default-constructed
 * values and set just a few fields, so the expectations also lean on the defaults of State and
 * Input. A table covers the route and the postponed click; a second test covers the dropped click,
 * the user-navigation flag and the help command's number. No state passes from one call to the
 * next.
 */
#include "web/WebViewerInputFilter.h"

#include <gtest/gtest.h>

#include <string>

using namespace WebViewerInput;

namespace {

State Focused() {
    State state;
    state.focused = true;
    return state;
}

// The first-click rows need interactive and activeDocWindow to default to true: clearing either
// one turns the expected Layout into Swallow.
State Unfocused() { return State{}; }

// The flags run ctrl, shift, alt, so Key('Z', true, false, true) is Ctrl+Alt+Z. Letters are given
// as upper-case codes, whatever the shift flag says.
Input Key(uint32_t key, bool ctrl = false, bool shift = false, bool alt = false) {
    Input input;
    input.message = Message::KeyDown;
    input.key = key;
    input.ctrl = ctrl;
    input.shift = shift;
    input.alt = alt;
    return input;
}

Input Mouse(Message message, uint8_t xbutton = 0) {
    Input input;
    input.message = message;
    input.xbutton = xbutton;
    return input;
}

struct FilterCase {
    std::string name;
    State state;
    Input input;
    Route route;
    // Rows that leave this out still assert that the click is not postponed.
    bool postpone{false};
};

} // namespace

TEST(WebViewerInputFilter, RoutesEachMessageAsTheObjectStands) {
    // Starts focused, where the same left click would give LayoutAndPage, so the button flag alone
    // accounts for the expected Swallow.
    State button = Focused();
    button.button = true;
    State nonInteractive = Unfocused();
    nonInteractive.interactive = false;
    State menusAllowed = Focused();
    menusAllowed.contextMenusAllowed = true;
    State inactiveWindow = Unfocused();
    inactiveWindow.activeDocWindow = false;

    const FilterCase cases[] = {
        {"Ctrl+C focused copies in the page", Focused(), Key('C', true), Route::Page},
        {"Ctrl+V focused pastes in the page", Focused(), Key('V', true), Route::Page},
        {"Ctrl+Shift+C goes to the frame", Focused(), Key('C', true, true), Route::Frame},
        {"Ctrl+Alt+Z goes to the frame", Focused(), Key('Z', true, false, true), Route::Frame},
        {"Ctrl+C unfocused goes to the frame", Unfocused(), Key('C', true), Route::Frame},
        {"a letter unfocused goes to the frame", Unfocused(), Key('A'), Route::Frame},
        {"a letter focused types in the page", Focused(), Key('A'), Route::Page},
        {"Ctrl with another key goes to the frame", Focused(), Key('P', true), Route::Frame},
        {"F1 sends help", Focused(), Key(0x70), Route::Help},
        {"Ctrl+F1 goes to the frame", Focused(), Key(0x70, true), Route::Frame},
        {"Alt+F1 goes to the frame", Focused(), Key(0x70, false, false, true), Route::Frame},
        {"F5 focused goes to the frame", Focused(), Key(0x74), Route::Frame},
        {"first click unfocused enters the object", Unfocused(), Mouse(Message::LeftDown), Route::Layout, true},
        {"first right click unfocused enters the object", Unfocused(), Mouse(Message::RightDown), Route::Layout, true},
        {"click focused tells the layout and the page", Focused(), Mouse(Message::LeftDown), Route::LayoutAndPage},
        {"right click without context menus does nothing", Focused(), Mouse(Message::RightDown), Route::Swallow},
        {"right click with context menus reaches the page", menusAllowed, Mouse(Message::RightDown), Route::Page},
        {"a click on a button object stays out of the page", button, Mouse(Message::LeftDown), Route::Swallow},
        {"a click on a non-interactive viewer does nothing", nonInteractive, Mouse(Message::LeftDown), Route::Swallow},
        {"a click in an inactive window does nothing", inactiveWindow, Mouse(Message::LeftDown), Route::Swallow},
        {"back button goes back", Unfocused(), Mouse(Message::XButtonUp, 1), Route::Back},
        {"forward button goes forward", Unfocused(), Mouse(Message::XButtonUp, 2), Route::Forward},
        {"button up tells the layout", Focused(), Mouse(Message::LeftUp), Route::LayoutAndPage},
    };
    for (const FilterCase& c : cases) {
        // Adds the row's name to a failure message; EXPECT checks do not stop the loop, so later
        // rows still run.
        SCOPED_TRACE(c.name);
        const Decision decision = Filter(c.state, c.input);
        EXPECT_EQ(decision.route, c.route);
        EXPECT_EQ(decision.postponeClick, c.postpone);
    }
}

TEST(WebViewerInputFilter, KeptClickAndUserNavigation) {
    // A button-up once entered drops the kept click; before, it stays.
    EXPECT_TRUE(Filter(Focused(), Mouse(Message::LeftUp)).dropPostponed);
    EXPECT_FALSE(Filter(Unfocused(), Mouse(Message::LeftUp)).dropPostponed);
    // Clicks and Return in the page are the user's navigation; other keys are not.
    EXPECT_TRUE(Filter(Focused(), Mouse(Message::LeftDown)).userNavigated);
    EXPECT_TRUE(Filter(Focused(), Key(0x0D)).userNavigated);
    EXPECT_FALSE(Filter(Focused(), Key('A')).userNavigated);
    // The same key as the passing check above with just the focus removed, which shows that Return
    // counts as navigation by the state too, not by the key alone.
    EXPECT_FALSE(Filter(Unfocused(), Key(0x0D)).userNavigated);
    EXPECT_EQ(kHelpCommand, 57670u);
}
