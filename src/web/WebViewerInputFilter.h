#pragma once

#include <cstdint>

/// Where a mouse or keyboard message meant for a web viewer's page goes. A
/// web viewer behaves as one object of its layout, not as a browser window:
/// keys reach the page only while the object is entered, clipboard keys with
/// a further modifier stay the program's, and the first click on an object
/// not yet entered enters it rather than acting in the page.
namespace WebViewerInput {

enum class Message : uint8_t { LeftDown, RightDown, LeftUp, RightUp, XButtonUp, KeyDown };

/// The viewer as the message finds it.
struct State {
    bool focused{false};             ///< the object is entered
    bool interactive{true};
    bool button{false};              ///< the object acts as a button
    bool contextMenusAllowed{false};
    bool viewExists{true};           ///< the layout's view of the object
    bool hostExists{true};           ///< the window that holds the page
    bool activeDocWindow{true};      ///< the viewer's window takes input
};

struct Input {
    Message message{Message::LeftDown};
    uint32_t key{0};     ///< virtual key of a key-down
    uint8_t xbutton{0};  ///< 1 back, 2 forward for XButtonUp
    bool ctrl{false};
    bool shift{false};
    bool alt{false};
};

enum class Route : uint8_t {
    Page,           ///< the page handles it
    LayoutAndPage,  ///< the layout is told, then the page handles it
    Layout,         ///< the layout only
    Frame,          ///< posted to the document frame
    Help,           ///< the help command to the host's parent
    Back,           ///< back in the page's history
    Forward,        ///< forward in the page's history
    Swallow,        ///< nobody
};

struct Decision {
    Route route{Route::Swallow};
    bool postponeClick{false};   ///< keep the click for the page once entered
    bool dropPostponed{false};   ///< a kept click is no longer wanted
    bool userNavigated{false};   ///< the user, not the program, may navigate
};

/// The help command sent for F1.
constexpr uint32_t kHelpCommand = 57670;

Decision Filter(const State& state, const Input& input);

} // namespace WebViewerInput
