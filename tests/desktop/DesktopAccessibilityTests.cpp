// What a screen reader sees of the program on the desktop: the desktop's
// accessibility bus is started for the test (a session bus of its own and
// the bus launcher on it), the program runs on Xvfb with GTK's bridge to it,
// and the test reads and drives the window's tree through the AT-SPI client
// library, as an assistive tool does.
#include "DesktopFixture.h"
#include "PrivateSessionBus.h"

#include <atspi/atspi.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace desktop_test {
namespace {

constexpr const char* kBusLauncher = "/usr/libexec/at-spi-bus-launcher";

/// A reference to an accessible object, given back when it goes.
struct Node {
    AtspiAccessible* object{nullptr};
    Node() = default;
    explicit Node(AtspiAccessible* a) : object(a) {}
    Node(Node&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    Node& operator=(Node&& other) noexcept {
        std::swap(object, other.object);
        return *this;
    }
    ~Node() {
        if (object) g_object_unref(object);
    }
    explicit operator bool() const { return object != nullptr; }
};

std::string Owned(gchar* text) {
    std::string s = text ? text : "";
    g_free(text);
    return s;
}

std::string NameOf(AtspiAccessible* a) {
    return Owned(atspi_accessible_get_name(a, nullptr));
}
std::string IdOf(AtspiAccessible* a) {
    return Owned(atspi_accessible_get_accessible_id(a, nullptr));
}
AtspiRole RoleOf(AtspiAccessible* a) {
    return atspi_accessible_get_role(a, nullptr);
}
std::string TextOf(AtspiAccessible* a) {
    AtspiText* text = atspi_accessible_get_text_iface(a);
    if (!text) return "(no text)";
    std::string s = Owned(atspi_text_get_text(text, 0, -1, nullptr));
    g_object_unref(text);
    return s;
}
int HeightOf(AtspiAccessible* a) {
    AtspiComponent* component = atspi_accessible_get_component_iface(a);
    if (!component) return -1;
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    const int height = rect ? rect->height : -1;
    g_free(rect);
    g_object_unref(component);
    return height;
}

/// The first object below `a` (depth first) that `match` takes.
Node Find(AtspiAccessible* a, const std::function<bool(AtspiAccessible*)>& match, int depth = 0) {
    if (match(a)) return Node(ATSPI_ACCESSIBLE(g_object_ref(a)));
    if (depth > 16) return {};
    const int count = atspi_accessible_get_child_count(a, nullptr);
    for (int i = 0; i < count; ++i) {
        Node child(atspi_accessible_get_child_at_index(a, i, nullptr));
        if (!child) continue;
        if (Node found = Find(child.object, match, depth + 1)) return found;
    }
    return {};
}

Node Named(AtspiAccessible* root, AtspiRole role, const std::string& name) {
    return Find(root, [&](AtspiAccessible* a) { return RoleOf(a) == role && NameOf(a) == name; });
}

/// The names of the objects that told tools they took the focus.
void NoteFocused(AtspiEvent* event, void* names) {
    if (event->detail1 == 1 && event->source)
        static_cast<std::vector<std::string>*>(names)->push_back(NameOf(event->source));
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

class DesktopAccessibility : public DesktopFront {
protected:
    void SetUp() override {
        if (access(kBusLauncher, X_OK) != 0) GTEST_SKIP() << "at-spi2-core is not installed";
        DesktopFront::SetUp();
        if (IsSkipped()) return;
        mBus = std::make_unique<PrivateSessionBus>();
        ASSERT_TRUE(mBus->IsRunning());
        // The launcher starts the accessibility bus beside the session bus and
        // names it there and on the X server; it ends that bus when it ends.
        mLauncher = fork();
        if (mLauncher == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            setenv("DISPLAY", mDisplay.c_str(), 1);
            if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
            execl(kBusLauncher, kBusLauncher, "--launch-immediately", static_cast<char*>(nullptr));
            _exit(127);
        }
        setenv("DISPLAY", mDisplay.c_str(), 1);
        mWithAccessibilityBus = true;
    }

    void TearDown() override {
        if (mClient) atspi_exit();
        StopProgram();
        if (mLauncher > 0) {
            kill(mLauncher, SIGTERM);
            waitpid(mLauncher, nullptr, 0);
        }
        mBus.reset();
        DesktopFront::TearDown();
    }

    /// The program's application object on the accessibility bus, waited for.
    Node Program() {
        if (!mClient) {
            if (atspi_init() != 0) return {};
            mClient = true;
        }
        Node found;
        WaitFor([&] {
            Node desktop(atspi_get_desktop(0));
            found = Find(desktop.object, [](AtspiAccessible* a) {
                return RoleOf(a) == ATSPI_ROLE_APPLICATION && NameOf(a) == "orvel";
            });
            return bool(found);
        });
        return found;
    }

    std::unique_ptr<PrivateSessionBus> mBus;
    pid_t mLauncher{0};
    bool mClient{false};
};

// The sample's form as a tool reads it: the window's fields are entries named
// by their fields and holding the record's values, found by their objects'
// ids; the form's button and the toggle area's buttons are push buttons. A
// click into a field is told as the focus moving there. A value typed by the
// user, one set by the tool, the focus moved by the tool and a press by the
// tool all reach the program, and the tree follows what they changed.
TEST_F(DesktopAccessibility, AToolReadsTheFormsFieldsAndButtonsAndSeesValuesChange) {
    StartProgram();
    Node program = Program();
    ASSERT_TRUE(program) << "the program never showed on the accessibility bus";

    Node lastName, firstName;
    ASSERT_TRUE(WaitFor([&] {
        lastName = Named(program.object, ATSPI_ROLE_ENTRY, "Last Name");
        firstName = Named(program.object, ATSPI_ROLE_ENTRY, "First Name");
        return lastName && firstName;
    })) << "no entries named by their fields";
    EXPECT_EQ(TextOf(lastName.object), "Quillfeather");
    EXPECT_EQ(TextOf(firstName.object), "Ada");
    EXPECT_EQ(IdOf(lastName.object).rfind("Layout Object: ", 0), 0u) << IdOf(lastName.object);
    EXPECT_TRUE(Named(program.object, ATSPI_ROLE_INTERNAL_FRAME, "Orvel Sample"));
    EXPECT_TRUE(Named(program.object, ATSPI_ROLE_PUSH_BUTTON, "Contact List"));
    Node zoomIn = Named(program.object, ATSPI_ROLE_PUSH_BUTTON, "Zoom in");
    ASSERT_TRUE(zoomIn);

    // The user clicks into Last Name: the tool hears that it took the focus,
    // as a screen reader does to speak it. The user types; the tool sees the
    // new value.
    std::vector<std::string> focused;
    AtspiEventListener* listener = atspi_event_listener_new(NoteFocused, &focused, nullptr);
    ASSERT_TRUE(atspi_event_listener_register(listener, "object:state-changed:focused", nullptr));
    ClickAt(kLastNameX, kLastNameY);
    EXPECT_TRUE(WaitFor([&] {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        return std::find(focused.begin(), focused.end(), "Last Name") != focused.end();
    })) << "no tool was told that Last Name took the focus";
    atspi_event_listener_deregister(listener, "object:state-changed:focused", nullptr);
    g_object_unref(listener);
    KeysTo(mWindow, "End x y Tab");
    EXPECT_TRUE(WaitFor([&] { return TextOf(lastName.object) == "Quillfeatherxy"; })) << TextOf(lastName.object);

    // The tool sets First Name; the program takes it as typed.
    AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(firstName.object);
    ASSERT_NE(editable, nullptr);
    EXPECT_TRUE(atspi_editable_text_set_text_contents(editable, "Adelaide", nullptr));
    g_object_unref(editable);
    EXPECT_TRUE(WaitFor([&] { return TextOf(firstName.object) == "Adelaide"; })) << TextOf(firstName.object);

    // The tool moves the focus to Last Name: the field is entered and the
    // user's keys go there.
    AtspiComponent* component = atspi_accessible_get_component_iface(lastName.object);
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(atspi_component_grab_focus(component, nullptr));
    g_object_unref(component);
    EXPECT_TRUE(WaitFor([&] {
        AtspiStateSet* states = atspi_accessible_get_state_set(lastName.object);
        const bool focused = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
        if (states) g_object_unref(states);
        return focused;
    })) << "Last Name never took the focus";
    KeysTo(mWindow, "End z Tab");
    EXPECT_TRUE(WaitFor([&] { return TextOf(lastName.object) == "Quillfeatherxyz"; })) << TextOf(lastName.object);

    // The tool presses Zoom in: the field is drawn half as high again (its
    // width follows the window as well).
    const int height = HeightOf(lastName.object);
    EXPECT_EQ(height, 20);
    AtspiAction* action = atspi_accessible_get_action_iface(zoomIn.object);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(atspi_action_do_action(action, 0, nullptr));
    g_object_unref(action);
    EXPECT_TRUE(WaitFor([&] { return HeightOf(lastName.object) == 30; })) << HeightOf(lastName.object);
}

// The Edit menu as a tool reads it, opened after typing and again after
// Ctrl+Z: one item to undo and one to redo, each naming what the field being
// edited would take back or do again.
TEST_F(DesktopAccessibility, TheEditMenuShowsOneUndoAndOneRedoThatFollowTheField) {
    constexpr int kEditMenuX = 60;
    StartProgram();
    Node program = Program();
    ASSERT_TRUE(program) << "the program never showed on the accessibility bus";
    ClickAt(kLastNameX, kLastNameY);
    KeysTo(mWindow, "End minus S m i t h");
    Settle();
    // The names of the Edit menu's items, read while the menu is open.
    const auto editItems = [&] {
        std::vector<std::string> names;
        if (OpenMenu(kEditMenuX).window == 0) return names;
        WaitFor([&] {
            names.clear();
            Node edit = Named(program.object, ATSPI_ROLE_MENU, "Edit");
            const int count = edit ? atspi_accessible_get_child_count(edit.object, nullptr) : 0;
            for (int i = 0; i < count; ++i) {
                Node item(atspi_accessible_get_child_at_index(edit.object, i, nullptr));
                if (item && RoleOf(item.object) == ATSPI_ROLE_MENU_ITEM) names.push_back(NameOf(item.object));
            }
            return !names.empty();
        });
        Tool("xdotool key Escape");
        Settle();
        return names;
    };
    const auto offered = [](const std::vector<std::string>& names, const std::string& prefix) {
        return std::count_if(names.begin(), names.end(),
                             [&](const std::string& n) { return n.starts_with(prefix); });
    };
    const std::vector<std::string> typed = editItems();
    ASSERT_FALSE(typed.empty()) << "the Edit menu never showed its items";
    EXPECT_EQ(offered(typed, "Undo") + offered(typed, "Can't Undo"), 1);
    EXPECT_EQ(offered(typed, "Redo") + offered(typed, "Can't Redo"), 1);
    EXPECT_EQ(offered(typed, "Undo Typing"), 1);
    EXPECT_EQ(offered(typed, "Can't Redo"), 1);

    KeysTo(mWindow, "ctrl+z");
    Settle();
    const std::vector<std::string> undone = editItems();
    EXPECT_EQ(offered(undone, "Can't Undo"), 1);
    EXPECT_EQ(offered(undone, "Redo Typing"), 1);
    EXPECT_EQ(offered(undone, "Undo"), 0);
}

} // namespace
} // namespace desktop_test
