/*
 * Feeds Win32 keyboard messages to a windowless root view and compares the view events that come
 * out, then checks two keyboard effects on a complete document window. In the translation tests
 * each override of the root turns its event into a plain value and appends it to one list;
 * comparing that list whole catches a missing, extra or reordered event. Key state is global to
 * the headless host, so it is set before a message is translated and cleared again after each
 * test. The window tests instead send Escape through the native host view, or hand a key event
 * straight to the window.
 */
#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "headless/HostState.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ScriptTrigger.h"
#include "platkit/CWinKeyDownEvent.h"
#include "scripting/ScriptRuntime.h"
#include "viewkit/TextInput.h"
#include "viewkit/ViewEvent.h"
#include "win/AfxWin.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// What reached the root of the tree, as the root saw it.
struct Seen {
    char kind{0}; // 'm' modifiers, 'd' key down, 'u' key up, 't' text
    uint64_t modifiers{0};
    uint32_t virtualKey{0};
    std::u16string text;
    // Filled in for key-downs only; the other kinds leave the three message fields at zero.
    UINT message{0};
    WPARAM wParam{0};
    LPARAM lParam{0};
    // Compares every field, so an expected value must also agree in the fields its kind does not
    // use. An lParam of 0 is therefore demanded of key-downs, although the tests send their
    // messages with 1.
    bool operator==(const Seen&) const = default;
};

Seen Modifiers(uint64_t flags) {
    Seen seen;
    seen.kind = 'm';
    seen.modifiers = flags;
    return seen;
}
// A key-down; the event reads as a key-down message of `wParam`.
Seen Down(uint64_t flags, uint32_t key, std::u16string text, WPARAM wParam) {
    Seen seen;
    seen.kind = 'd';
    seen.modifiers = flags;
    seen.virtualKey = key;
    seen.text = std::move(text);
    seen.message = WM_KEYDOWN;
    seen.wParam = wParam;
    return seen;
}
Seen Up(uint64_t flags, uint32_t key) {
    Seen seen = Modifiers(flags);
    seen.kind = 'u';
    seen.virtualKey = key;
    return seen;
}
Seen Text(std::u16string text) {
    Seen seen;
    seen.kind = 't';
    seen.text = std::move(text);
    return seen;
}

// A root with no window: the keyboard translation alone, its events noted.
class KeyRoot : public TopLevelViewWin32 {
public:
    KeyRoot() : TopLevelViewWin32(nullptr) {}
    bool OnKeyDown(const ViewEvent& e) override {
        Seen seen = Down(e.modifiers, e.virtualKey, {}, 0);
        // Down has just written WM_KEYDOWN here. Clearing it keeps an event without a platform
        // event from matching an expected key-down.
        seen.message = 0;
        // The cast is unchecked and relies on key-downs carrying a CWinKeyDownEvent; a null one
        // leaves the text empty and the message 0.
        if (const auto* key = static_cast<const CWinKeyDownEvent*>(e.platformEvent)) {
            seen.text = key->GetInputText();
            key->GetEventMessage(seen.message, seen.wParam, seen.lParam);
        }
        events.push_back(seen);
        return true;
    }
    bool OnKeyUp(const ViewEvent& e) override {
        events.push_back(Up(e.modifiers, e.virtualKey));
        return true;
    }
    bool OnModifiersChanged(const ViewEvent& e) override {
        events.push_back(Modifiers(e.modifiers));
        return true;
    }
    void OnTextInsertion(const TextInput& input) override { events.push_back(Text(input.text)); }
    std::vector<Seen> events;
};

class KeyboardTranslation : public ::testing::Test {
protected:
    void SetUp() override { root = new KeyRoot; }
    void TearDown() override {
        root->Release();
        // The key table outlives the root, and some tests end with keys still held: Control and
        // Space in one, B in another. A test that presses a further key without releasing it has
        // to add it to this list, or the next test starts with that key down.
        for (int key : {VK_SHIFT, VK_CONTROL, VK_SPACE, int('A'), int('B')})
            Testing::KeyState::SetDown(key, false);
        Testing::KeyState::SetToggled(VK_CAPITAL, false);
    }
    // A key message as the queue hands it over: the key's state follows it first.
    void Key(UINT message, WPARAM key) {
        // WM_CHAR must not touch the key table, because its wParam is a character and not a key:
        // 'a' is 0x61, which as a virtual key would be numeric keypad 1.
        if (message == WM_KEYDOWN || message == WM_KEYUP) Testing::KeyState::SetDown(int(key), message == WM_KEYDOWN);
        root->TranslateKeyboardMessage(message, key, 1);
    }
    KeyRoot* root{nullptr};
};

TEST_F(KeyboardTranslation, ShiftThenAGivesOneModifierEventAKeyDownAndTheText) {
    Key(WM_KEYDOWN, VK_SHIFT);
    Key(WM_KEYDOWN, 'A');
    Key(WM_CHAR, 'A');
    Key(WM_KEYUP, 'A');
    Key(WM_KEYUP, VK_SHIFT);
    // Five messages make five events. Shift itself shows only as modifier changes, to 0x1 and back
    // to 0x0, while A gives a key-down from WM_KEYDOWN and separate text from WM_CHAR.
    const std::vector<Seen> expected{
        Modifiers(0x1), Down(0x1, 0x41, u"A", 0x41), Text(u"A"), Up(0x1, 0x41), Modifiers(0x0),
    };
    EXPECT_EQ(root->events, expected);
    EXPECT_EQ(root->GetLastModifierFlags(), 0u);
    EXPECT_EQ(root->GetLastKeyboardMessage(), 0u) << "reset once the message was handled";
}

TEST_F(KeyboardTranslation, CharactersAreKeysOrTextByTheirCodePoint) {
    struct Case {
        std::vector<WPARAM> units; // WM_CHAR values, in order
        std::vector<Seen> expected;
    };
    // The pair works out as 0x10000 + (0xD83D - 0xD800) * 0x400 + (0xDE00 - 0xDC00) = 0x1F600. In
    // the last row the high half is dropped when 'a' follows it, and 'a' still arrives by itself.
    const Case cases[] = {
        // Backspace is a key; the event reads as a key-down of no key.
        {{0x08}, {Down(0, 0, u"\b", 0)}},
        // DEL is a key as well, whatever its byte reads as.
        {{0x7F}, {Down(0, 0, u"\x7F", 0)}},
        // Every character above U+007F is text, none of them lost as a key.
        {{0xE9}, {Text(u"\u00E9")}},
        {{0x20AC}, {Text(u"\u20AC")}},
        // The two halves of a character beyond U+FFFF make one character.
        {{0xD83D, 0xDE00}, {Text(u"\U0001F600")}},
        // A half without its partner is no character.
        {{0xDE00}, {}},
        {{0xD83D, 'a'}, {Text(u"a")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.units));
        // One root serves all the cases, so only the list is cleared, not what the translation
        // remembers. The lone 0xDE00 follows the complete pair on purpose of order: a high half
        // kept after the pair would join it and produce text.
        root->events.clear();
        for (WPARAM unit : c.units)
            Key(WM_CHAR, unit);
        EXPECT_EQ(root->events, c.expected);
    }
}

TEST_F(KeyboardTranslation, ControlSpaceReadsAsANoBreakSpace) {
    Key(WM_KEYDOWN, VK_CONTROL);
    Key(WM_KEYDOWN, VK_SPACE);
    Key(WM_CHAR, VK_SPACE);
    // Stops the test before the indexing below could run past the end of the list.
    ASSERT_EQ(root->events.size(), 3u);
    // Both routes are checked: the key-down's own text and the later WM_CHAR turn the plain space,
    // 0x20, into U+00A0.
    EXPECT_EQ(root->events[1].text, u"\u00A0");
    EXPECT_EQ(root->events[2], Text(u"\u00A0"));
}

TEST_F(KeyboardTranslation, AModifierChangedElsewhereIsToldAndTheKeyStillCounts) {
    // Caps Lock went on while another window had the keyboard.
    Testing::KeyState::SetToggled(VK_CAPITAL, true);
    Key(WM_KEYDOWN, 'B');
    // One message yields two events: the modifier change to 0x2 comes first, and the key-down
    // after it already carries that flag and the capital letter. No WM_CHAR was sent, so no text
    // follows.
    const std::vector<Seen> expected{Modifiers(0x2), Down(0x2, 0x42, u"B", 0x42)};
    EXPECT_EQ(root->events, expected);
}

class KeyboardOfTheWindow : public DocWindowFixture {};

TEST_F(KeyboardOfTheWindow, EscapeAbortsARunningScriptOnlyWhenItMayBeAborted) {
    CTopLevelView* host = window->GetWindowController()->GetTopLevelView();
    ASSERT_NE(host, nullptr);
    // The abort request is looked for in the queue of the main window, not of the host view that
    // receives the key.
    const HWND main = AfxGetMainWnd()->GetSafeHwnd();
    constexpr UINT kAbortScript = WM_USER + 1;
    for (bool mayAbort : {true, false}) {
        SCOPED_TRACE(mayAbort);
        runtime->SetRunning(true);
        runtime->SetAllowAbort(mayAbort);
        host->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
        // The release is sent before the queue is read, so a second request posted on key-up would
        // be caught too.
        host->SendMessage(WM_KEYUP, VK_ESCAPE, 1);
        MSG posted{};
        // Equal lower and upper bounds restrict the search to this one message, and PM_REMOVE
        // takes it out, so the next peek can only find a duplicate.
        EXPECT_EQ(::PeekMessageW(&posted, main, kAbortScript, kAbortScript, PM_REMOVE) != FALSE, mayAbort);
        EXPECT_FALSE(::PeekMessageW(&posted, main, kAbortScript, kAbortScript, PM_REMOVE)) << "posted once";
        runtime->SetRunning(false);
    }
}

// An entered web viewer, or a web container, takes its keys for its page:
// the keystroke trigger it carries does not run for them; a container
// field's does.
TEST_F(KeyboardOfTheWindow, AnEnteredWebViewerOrWebContainerRunsNoKeystrokeTrigger) {
    using Quarn::ActiveObjectBase;
    using Quarn::LayoutObject;
    Quarn::OVFileUser& file = window->GetFileUser();
    Quarn::KTSerialKey<9> web;
    ASSERT_TRUE(file.GetLayoutCatalog().GetKeyByName(u"Web", web));
    ASSERT_FALSE(window->GotoLayout(web).IsError());
    Quarn::OVLayout& layout = *window->GetLayout();
    // Fields belong to the base table, so the layout's table alias is resolved to it first; the
    // field spec below pairs the field with the alias again.
    Quarn::DBFieldCatalog* fields =
        file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(layout.GetTableAliasKey()));
    ASSERT_NE(fields, nullptr);
    Quarn::KTSerialKey<9> website;
    ASSERT_TRUE(fields->GetKeyByName(u"Website", website));
    const Quarn::DBFieldSpec websiteSpec(layout.GetTableAliasKey(), website);
    // Reads the field anew on each call. The script's effect on this text is how the test knows
    // whether the trigger ran.
    const auto websiteText = [&] {
        Quarn::DBData data;
        EXPECT_FALSE(file.GetFieldData(websiteSpec, *window->GetCursor(), data).IsError());
        return data.GetAsText();
    };
    LayoutObject* viewer = nullptr;
    LayoutObject* photo = nullptr;
    for (const auto& owned : layout.GetObjectStore()) {
        if (const auto* external = dynamic_cast<const Quarn::ExternalLayoutObject*>(owned.get());
            external && external->IsWebViewer())
            viewer = owned.get();
        if (owned->GetType() == LayoutObject::kFieldObject) photo = owned.get();
    }
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(photo, nullptr);
    // Were the text there already, the case that expects the script to run would prove nothing.
    ASSERT_NE(websiteText(), u"notes rewritten");
    // The row that runs the script has to stay last: nothing restores the field afterwards, so a
    // later row expecting no run would see the rewritten text. The two photo rows use the same
    // object and differ only in the kind it is entered as.
    const struct {
        LayoutObject* object;
        int32_t kind;
        bool runs;
    } cases[] = {
        {viewer, ActiveObjectBase::kExternalKind, false},
        {photo, ActiveObjectBase::kInteractiveContainerKind, false},
        {photo, ActiveObjectBase::kContainerKind, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        c.object->SetScriptTrigger({2, u"Notes Rewritten", {}, {}});
        ASSERT_FALSE(window->GetActiveObject()->Enter(c.kind, c.object->GetKey()).IsError());
        ViewEvent key{ViewEvent::Kind::KeyDown};
        key.virtualKey = 'A';
        key.character = u'a';
        (void)window->OnKeyDown(key);
        EXPECT_EQ(websiteText() == u"notes rewritten", c.runs);
        // Leaves the object so that the next case enters its own from a clean state.
        window->GetActiveObject()->ResetState();
    }
}

} // namespace
