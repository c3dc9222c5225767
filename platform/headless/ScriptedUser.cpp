/*
 * Plays the person at the screen during a headless run: scripted inputs and answers wait in two
 * separate queues and are handed out one at a time. A script's text is parsed line by line and
 * queued only when the whole of it is good. The host asks when the next input is due and then
 * takes it; a window asks for its answer through Take, which also logs the exchange with the
 * secret items left out. Pictures, the clipboard and the like go through callbacks the program
 * registers. All of it shares one process-wide state, of which Reset clears only a part.
 */
#include "headless/ScriptedUser.h"

#include "basekit/SecureClear.h"
#include "headless/HostState.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace Testing {

namespace {

// What the scripted user knows, one for the process. inputWaitStarted and inputDueMs belong
// together: the due time counts only while the flag is set, and it speaks of the input at the
// front of the queue. The callbacks are null until a program registers them, so each use below
// tests for that before the call.
struct UserState {
    std::deque<Answer> queue;
    std::deque<Input> inputs;
    bool inputWaitStarted{false};
    int64_t inputDueMs{0};
    std::vector<TranscriptEntry> transcript;
    bool echo{false};
    PictureWriter pictureWriter{nullptr};
    AccessibleTreeWriter treeWriter{nullptr};
    AddressReceiver addressReceiver{nullptr};
    OtherUserActor otherUserActor{nullptr};
    ClipboardFiller clipboardFiller{nullptr};
    Inspector inspector{nullptr};
};

// Built on first use, so that code running during the static initialization of other files can
// already reach it.
UserState& State() {
    static UserState state;
    return state;
}

struct KindName {
    ShownKind kind;
    const char* name;
};
// The kinds that have a name of their own in the transcript. The lookup falls back to "window" for
// one that is not listed, so a kind left out here still prints, only less exactly.
constexpr std::array<KindName, 6> kKindNames{{
    {ShownKind::kDialog, "dialog"},
    {ShownKind::kAlert, "alert"},
    {ShownKind::kOpenFile, "open-file"},
    {ShownKind::kSaveFile, "save-file"},
    {ShownKind::kChooseFolder, "choose-folder"},
    {ShownKind::kPopupMenu, "popup-menu"},
}};

// The kind's number is the index, so this list must stay in the order of the InputKind enum, and a
// new kind needs its name at the same place with the array's size raised. The names serve the
// echo: "press" and "move" have one too, though a script writes them only as part of a "drag".
const char* NameOf(InputKind kind) {
    constexpr std::array<const char*, 28> kInputNames{
        "close-window", "quit",    "write-picture", "click", "type",          "key",        "menu", "press",
        "move",         "release", "hover",         "wheel", "resize-window", "drag-thumb", "pan",  "pinch",
        "tap2",         "accessible-tree", "open-address", "accessible-focus", "compose", "commit", "reconvert",
        "layouts", "other-user", "clipboard", "drop", "inspect"};
    return kInputNames[static_cast<size_t>(kind)];
}

const char* NameOf(ShownKind kind) {
    for (const KindName& k : kKindNames) {
        if (k.kind == kind) return k.name;
    }
    return "window";
}

// A text in double quotes on one line.
void AppendQuoted(std::string& out, const std::string& utf8) {
    out.push_back('"');
    // Only single ASCII characters are escaped. The bytes of a longer UTF-8 character are all 0x80
    // or above, so none of them is mistaken for a quote or a backslash, and they pass unchanged.
    // Escaping the line breaks keeps a transcript entry on one line even when a window's text has
    // several.
    for (char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out.push_back(c);
        }
    }
    out.push_back('"');
}

} // namespace

Answer Answer::Button(int button) {
    Answer a;
    a.button = button;
    return a;
}

Answer Answer::Text(const Quarn::unistring& text, int button) {
    Answer a;
    a.text = text;
    a.button = button;
    return a;
}

Answer Answer::Path(const std::string& path, int button) {
    Answer a;
    a.path = path;
    a.button = button;
    return a;
}

// An answer that picks by the item's text instead of by a button. FormatLine prints the choice in
// the button's place, so the 0 set here does not show in the transcript.
Answer Answer::Choice(const Quarn::unistring& itemText) {
    Answer a;
    a.button = 0;
    a.choice = itemText;
    return a;
}

// Appends without looking for an earlier value, so setting the same item twice keeps both, in the
// order given. The answer itself is returned so that calls can be chained.
Answer& Answer::SetItem(int item, const Quarn::unistring& text) {
    items.push_back({item, text});
    return *this;
}

Answer& Answer::SetItem(int item, int64_t number) {
    // Built in place: GCC 12 takes the moved temporary's text for uninitialized.
    ItemValue& value = items.emplace_back();
    value.item = item;
    value.value = number;
    return *this;
}

// Ties the answer to one window. Take reads an id of 0 as "no window named", so 0 cannot be used
// to address one.
Answer& Answer::For(int windowId) {
    forId = windowId;
    return *this;
}

void ScriptedUser::Queue(Answer answer) {
    State().queue.push_back(std::move(answer));
}

// Goes ahead of the answers already waiting. Take looks only at the front of the queue, so this is
// the way to answer a window while an answer meant for another one is still first in line.
void ScriptedUser::QueueFirst(Answer answer) {
    State().queue.push_front(std::move(answer));
}

namespace {

bool IsSecret(const ItemValue& value, const std::vector<int>& secretItems) {
    return std::find(secretItems.begin(), secretItems.end(), value.item) != secretItems.end();
}

} // namespace

// Clears the text's memory before the value is replaced, because assigning a number merely
// destroys the string and could leave its characters in memory. The item stays in the list with
// the number 0, so the list keeps its length and order. Items that secretItems does not name are
// left as they are.
void ScriptedUser::WipeSecretItems(Answer& answer, const std::vector<int>& secretItems) {
    for (ItemValue& value : answer.items) {
        if (!IsSecret(value, secretItems)) continue;
        if (auto* text = std::get_if<Quarn::unistring>(&value.value)) Quarn::SecureClear(*text);
        value.value = int64_t{0};
    }
}

// Chooses between the script's answer and the default one, and logs the result. Only the front of
// the queue is looked at: with an answer for window 7 in front, window 5 gets defaultAnswer and
// the queue stays as it is, even if an answer for 5 waits further back. The returned answer still
// holds the secret values, since the window needs them; wiping that copy is left to the caller.
Answer ScriptedUser::Take(const Shown& shown, const Answer& defaultAnswer,
                          const std::vector<int>& secretItems, bool watched) {
    UserState& s = State();
    Answer given = defaultAnswer;
    // The answer in line goes to the window it names; one that names none
    // goes to the next window that waits for the user, never to one only
    // watched (a progress window), which a user leaves alone.
    const bool meantForThis = !s.queue.empty() && (s.queue.front().forId != 0 ? s.queue.front().forId == shown.id
                                                                               : !watched);
    const bool byDefault = !meantForThis;
    if (!byDefault) {
        given = s.queue.front();
        // The queued original is wiped after the copy is made and before the pop, as pop_front
        // would free the text without clearing it.
        WipeSecretItems(s.queue.front(), secretItems);
        s.queue.pop_front();
    }
    // Only a dialog has items to type into (an alert's are check boxes). Texts
    // an answer gives anything else were meant for a dialog the script expected
    // there, maybe for its password: they are wiped, never written out.
    const bool typedItems = shown.kind == ShownKind::kDialog;
    // This comes before the transcript entry is built, so a stray text is neither logged nor
    // returned. Numbers stay, since those can set an alert's check boxes.
    if (!typedItems) {
        std::erase_if(given.items, [](ItemValue& value) {
            auto* text = std::get_if<Quarn::unistring>(&value.value);
            if (text) Quarn::SecureClear(*text);
            return text != nullptr;
        });
    }
    // The entry is a copy, so taking the secret items out of it does not touch the answer that
    // goes back to the window. It has to be stripped before it reaches the transcript and the
    // echo. Each text is cleared first, because erasing the item only releases its memory.
    TranscriptEntry entry{shown, given, byDefault};
    std::erase_if(entry.answer.items, [&](ItemValue& value) {
        if (!IsSecret(value, secretItems)) return false;
        if (auto* text = std::get_if<Quarn::unistring>(&value.value)) Quarn::SecureClear(*text);
        return true;
    });
    s.transcript.push_back(entry);
    if (s.echo) {
        std::printf("%s\n", FormatLine(entry).c_str());
        // Output to a file or a pipe is buffered in blocks, so each line is flushed to be there
        // even when the run crashes or hangs right after it.
        std::fflush(stdout);
    }
    return given;
}

// Counts the answers that no window has taken yet. A number above 0 at the end of a run shows that
// a window the script expected did not come, or came with another id.
size_t ScriptedUser::GetPendingCount() {
    return State().queue.size();
}

// This is the live list: the next Take may move its entries and Reset empties it, so a caller that
// needs an entry for longer makes a copy.
const std::vector<TranscriptEntry>& ScriptedUser::GetTranscript() {
    return State().transcript;
}

std::string ScriptedUser::FormatShown(const Shown& shown) {
    std::string line = NameOf(shown.kind);
    line += " " + std::to_string(shown.id) + " ";
    AppendQuoted(line, shown.title.ToUTF8());
    return line;
}

// Writes one exchange as one line, for example: alert 4 "Delete" "Sure?" -> button 1 (default).
// Parts the answer leaves unset are skipped: an empty text or path, a type index of 0. A choice is
// printed instead of the button, not beside it. Nothing is hidden here, so the entry must already
// be without its secret items, as Take leaves it.
std::string ScriptedUser::FormatLine(const TranscriptEntry& entry) {
    std::string line = NameOf(entry.shown.kind);
    line += " " + std::to_string(entry.shown.id) + " ";
    AppendQuoted(line, entry.shown.title.ToUTF8());
    line.push_back(' ');
    AppendQuoted(line, entry.shown.text.ToUTF8());
    line += " ->";
    const Answer& a = entry.answer;
    for (const ItemValue& item : a.items) {
        line += " item " + std::to_string(item.item) + "=";
        if (const auto* text = std::get_if<Quarn::unistring>(&item.value))
            AppendQuoted(line, text->ToUTF8());
        else
            line += std::to_string(std::get<int64_t>(item.value));
    }
    if (!a.text.empty()) {
        line += " text ";
        AppendQuoted(line, a.text.ToUTF8());
    }
    if (!a.path.empty()) {
        line += " path ";
        AppendQuoted(line, a.path);
    }
    for (const std::string& more : a.morePaths) {
        line += " path ";
        AppendQuoted(line, more);
    }
    if (a.typeIndex != 0) line += " type " + std::to_string(a.typeIndex);
    if (a.replace) line += " replace";
    if (!a.choice.empty()) {
        line += " choose ";
        AppendQuoted(line, a.choice.ToUTF8());
    } else {
        line += " button " + std::to_string(a.button);
    }
    if (entry.byDefault) line += " (default)";
    return line;
}

void ScriptedUser::SetEcho(bool on) {
    State().echo = on;
}

// Added at the back, so a pause already running for the front input is not disturbed.
void ScriptedUser::QueueInput(Input input) {
    State().inputs.push_back(input);
}

// The pause of an input starts when this is first asked about it, not when it was queued. Asked at
// 1000 about an input with a pause of 50 it gives 1050, and asked again at 1020 still 1050,
// because the start is remembered. With no input waiting it returns false and leaves dueMs alone.
bool ScriptedUser::GetNextInputDueTime(int64_t nowMs, int64_t& dueMs) {
    UserState& s = State();
    if (s.inputs.empty()) return false;
    if (!s.inputWaitStarted) {
        s.inputWaitStarted = true;
        s.inputDueMs = nowMs + s.inputs.front().afterMs;
    }
    dueMs = s.inputDueMs;
    return true;
}

// Hands out the front input without looking at the clock; waiting until the due time is the
// caller's part. Clearing the flag lets the next input start a pause of its own: left set, that
// input would inherit the due time of the one just taken.
bool ScriptedUser::TakeInput(Input& input) {
    UserState& s = State();
    if (s.inputs.empty()) return false;
    input = s.inputs.front();
    s.inputs.pop_front();
    s.inputWaitStarted = false;
    if (s.echo) {
        std::string detail = input.kind == InputKind::kMenu ? " " + input.GetMenuPathText() : std::string();
        // A drop is echoed with its point, the word "text" if it carries one, and the files' names
        // without their directories, so the line reads the same wherever a test keeps its files.
        if (input.kind == InputKind::kDrop) {
            detail = " " + std::to_string(input.x) + " " + std::to_string(input.y);
            if (input.dropText) detail += " text";
            for (const std::string& path : input.paths)
                detail += " " + std::filesystem::path(path).filename().string();
        }
        std::printf("user %s%s\n", NameOf(input.kind), detail.c_str());
        std::fflush(stdout);
    }
    return true;
}

size_t ScriptedUser::GetPendingInputCount() {
    return State().inputs.size();
}

void ScriptedUser::SetPictureWriter(PictureWriter writer) {
    State().pictureWriter = writer;
}

void ScriptedUser::SetInspector(Inspector inspector) {
    State().inspector = inspector;
}

// Gives no result back to the caller. Without a registered inspector the call changes nothing, and
// only the echo tells of it.
void ScriptedUser::Inspect(const std::string& key, bool hasValue, const std::string& value) {
    if (const Inspector inspector = State().inspector) return inspector(key, hasValue, value);
    if (State().echo) std::printf("inspect %s refused: this program has no inspector\n", key.c_str());
}

void ScriptedUser::SetOtherUserActor(OtherUserActor actor) {
    State().otherUserActor = actor;
}

// The error starts out with the reason that holds when no actor is registered, and a registered
// one is handed the same string for a reason of its own. True only when an actor exists and
// reports success. The step is worded twice, as done and as tried, since the echo says either
// "other user set Name to ..." or "other user did not set Name: ...".
bool ScriptedUser::ActAsOtherUser(const OtherUserStep& step) {
    const UserState& s = State();
    std::string error = "this program has no other user";
    const bool done = s.otherUserActor && s.otherUserActor(step, error);
    if (s.echo) {
        // What the other user did, and the same as what it did not do.
        const std::string value = "\"" + step.value.ToUTF8() + "\"";
        std::string did, tried;
        switch (step.action) {
        case OtherUserStep::kHold:
            did = "holds the file's definitions";
            tried = "hold the file's definitions";
            break;
        case OtherUserStep::kLetGo:
            did = "let go of the file";
            tried = "let go";
            break;
        case OtherUserStep::kSet:
            did = "set " + step.field + " to " + value;
            tried = "set " + step.field;
            break;
        case OtherUserStep::kEdit:
            did = "edits " + step.field + ", typed " + value;
            tried = "edit " + step.field;
            break;
        case OtherUserStep::kWrite:
            did = "wrote " + step.field + " as " + value + " without the record's lock";
            tried = "write " + step.field;
            break;
        }
        if (done)
            std::printf("other user %s\n", did.c_str());
        else
            std::printf("other user did not %s: %s\n", tried.c_str(), error.c_str());
        std::fflush(stdout);
    }
    return done;
}

void ScriptedUser::SetClipboardFiller(ClipboardFiller filler) {
    State().clipboardFiller = filler;
}

// Text and path both go to the filler. The echo takes an empty path to mean that the text was put
// on the clipboard, so a caller passes a path only for a file's content.
bool ScriptedUser::FillClipboard(const Quarn::unistring& text, const std::string& path) {
    const UserState& s = State();
    std::string error = "this program has no clipboard";
    const bool done = s.clipboardFiller && s.clipboardFiller(text, path, error);
    if (s.echo) {
        if (done)
            std::printf("clipboard holds %s\n", path.empty() ? "the text" : ("the content of " + path).c_str());
        else
            std::printf("clipboard not filled: %s\n", error.c_str());
        std::fflush(stdout);
    }
    return done;
}

void ScriptedUser::SetAddressReceiver(AddressReceiver receiver) {
    State().addressReceiver = receiver;
}

// True means only that a receiver was registered and called; what it made of the address is not
// reported back.
bool ScriptedUser::HandOverAddress(const Quarn::unistring& address) {
    const UserState& s = State();
    if (!s.addressReceiver) {
        if (s.echo) {
            std::printf("address not handed over: no program takes addresses\n");
            std::fflush(stdout);
        }
        return false;
    }
    s.addressReceiver(address);
    return true;
}

// The window is tested before the writer, so a writer is never called with a null window. The
// preset error names the first thing that is lacking: the window, or else the writer. The writer's
// own verdict is the result otherwise.
bool ScriptedUser::WritePicture(void* window, const std::string& path) {
    const UserState& s = State();
    std::string error = window ? "this program draws no pictures" : "no document window is open";
    const bool written = window && s.pictureWriter && s.pictureWriter(window, path, error);
    if (s.echo) {
        if (written)
            std::printf("window picture written to %s\n", path.c_str());
        else
            std::printf("window picture not written to %s: %s\n", path.c_str(), error.c_str());
        std::fflush(stdout);
    }
    return written;
}

void ScriptedUser::SetAccessibleTreeWriter(AccessibleTreeWriter writer) {
    State().treeWriter = writer;
}

// Keeps to the order of WritePicture: a null window ends it first, then the lack of a writer, and
// only then does the writer decide.
bool ScriptedUser::WriteAccessibleTree(void* window, const std::string& path) {
    const UserState& s = State();
    std::string error = window ? "this program tells assistive tools nothing" : "no document window is open";
    const bool written = window && s.treeWriter && s.treeWriter(window, path, error);
    if (s.echo) {
        if (written)
            std::printf("accessible tree written to %s\n", path.c_str());
        else
            std::printf("accessible tree not written to %s: %s\n", path.c_str(), error.c_str());
        std::fflush(stdout);
    }
    return written;
}

// dx and dy carry the fingers' distance at the start and at the end here, not a movement as in
// Pan. The "pinch" line of a script fills them in the same way.
Input Input::Pinch(int x, int y, int from, int to, int64_t afterMs) {
    Input input(InputKind::kPinch, afterMs);
    input.x = x;
    input.y = y;
    input.dx = from;
    input.dy = to;
    return input;
}

Input Input::TwoFingerTap(int x, int y, int64_t afterMs) {
    Input input(InputKind::kTwoFingerTap, afterMs);
    input.x = x;
    input.y = y;
    return input;
}

Input Input::Click(int x, int y, int64_t afterMs, std::vector<uint32_t> heldKeys, bool right) {
    Input input(InputKind::kClick, afterMs);
    input.rightButton = right;
    input.x = x;
    input.y = y;
    input.heldKeys = std::move(heldKeys);
    return input;
}

Input Input::Type(const Quarn::unistring& text, int64_t afterMs) {
    Input input(InputKind::kType, afterMs);
    input.text = text;
    return input;
}

Input Input::Wheel(int notches, int64_t afterMs) {
    Input input(InputKind::kWheel, afterMs);
    input.notches = notches;
    return input;
}

// atPoint is what marks x and y as chosen: a point of 0,0 is a valid one, so the numbers alone
// could not tell.
Input Input::WheelAt(int notches, int x, int y, int64_t afterMs) {
    Input input = Wheel(notches, afterMs);
    input.x = x;
    input.y = y;
    input.atPoint = true;
    return input;
}

Input Input::Pan(int x, int y, int dx, int dy, int64_t afterMs) {
    Input input(InputKind::kPan, afterMs);
    input.x = x;
    input.y = y;
    input.dx = dx;
    input.dy = dy;
    return input;
}

Input Input::ResizeWindow(int width, int height, int64_t afterMs) {
    Input input(InputKind::kResizeWindow, afterMs);
    input.width = width;
    input.height = height;
    return input;
}

// The thumb's position travels in y, the same field that the "drag-thumb" line of a script fills.
Input Input::DragThumb(int position, int64_t afterMs) {
    Input input(InputKind::kDragThumb, afterMs);
    input.y = position;
    return input;
}

Input Input::Key(uint32_t virtualKey, int64_t afterMs, std::vector<uint32_t> heldKeys) {
    Input input(InputKind::kKey, afterMs);
    input.virtualKey = virtualKey;
    input.heldKeys = std::move(heldKeys);
    return input;
}

// Makes six inputs: the press after afterMs, then four moves and the release, each 50 ms after the
// one before, so the release comes 250 ms after the press. The last move already reaches the end
// point. ParseRunScript relies on this order: it takes the last input for the release and gives
// those from the third on to another window.
std::vector<Input> Input::Drag(int x1, int y1, int x2, int y2, std::vector<uint32_t> heldKeys, int64_t afterMs) {
    // The pointer goes the way in a few steps, each after a pause on the
    // program's clock, so that the drag is told as one that goes on over time.
    constexpr int kSteps = 4;
    constexpr int64_t kStepMs = 50;
    std::vector<Input> inputs;
    Input press(InputKind::kPress, afterMs);
    press.x = x1;
    press.y = y1;
    press.heldKeys = heldKeys;
    inputs.push_back(press);
    for (int step = 1; step <= kSteps; ++step) {
        Input move(InputKind::kMove, kStepMs);
        // Multiplying before dividing keeps the rounding from adding up: from 0 to 10 the moves
        // stop at 2, 5, 7 and 10, while four steps of 10 / 4, cut to 2, would end at 8. For points
        // within 32767 a side the product is at most 262136, which fits an int.
        move.x = x1 + (x2 - x1) * step / kSteps;
        move.y = y1 + (y2 - y1) * step / kSteps;
        move.heldKeys = heldKeys;
        inputs.push_back(move);
    }
    Input release(InputKind::kRelease, kStepMs);
    release.x = x2;
    release.y = y2;
    release.heldKeys = std::move(heldKeys);
    inputs.push_back(release);
    return inputs;
}

Input Input::Menu(std::vector<Quarn::unistring> path, int64_t afterMs) {
    Input input(InputKind::kMenu, afterMs);
    input.menuPath = std::move(path);
    return input;
}

// Joins the names for display. A slash inside a name is not escaped, so the names Edit and
// Find/Replace read like three, and the result is not meant to be parsed back.
std::string Input::GetMenuPathText() const {
    std::string text;
    for (const Quarn::unistring& part : menuPath) {
        if (!text.empty()) text.push_back('/');
        text += part.ToUTF8();
    }
    return text;
}

namespace {

// The text as the user reads it: without the mnemonics' ampersands ("&&"
// shows one), the leading blanks and a trailing ellipsis.
Quarn::unistring ReadableMenuText(const Quarn::unistring& text, bool mnemonics) {
    // With mnemonics on, a shown "&Open...", a tab and "Ctrl+O" come down to "Open": the ampersand
    // is dropped, the tab ends the name and the ellipsis is cut at the end. "Save && Close"
    // becomes "Save & Close". With mnemonics off, ampersands stay, and only the blanks and the
    // ellipsis are dealt with.
    Quarn::unistring shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // A menu shows an item's shortcut after a tab, apart from its name.
        if (mnemonics && text[i] == u'\t') break;
        if (mnemonics && text[i] == u'&') {
            // The second of two ampersands is copied and stepped over, so it does not start a
            // mnemonic of its own. A single one at the very end has no partner and is dropped like
            // the others.
            if (i + 1 < text.size() && text[i + 1] == u'&') shown.push_back(text[++i]);
            continue;
        }
        shown.push_back(text[i]);
    }
    size_t start = 0;
    while (start < shown.size() && (shown[start] == u' ' || shown[start] == u'\t' || shown[start] == u'\u00A0'))
        ++start;
    shown.erase(0, start);
    // Three dots and the single ellipsis character count alike. Since both sides of a comparison
    // pass through here, a script may write either form or leave it out.
    if (shown.ends_with(u"..."))
        shown.resize(shown.size() - 3);
    else if (shown.ends_with(u"\u2026"))
        shown.resize(shown.size() - 1);
    return shown;
}

} // namespace

bool Input::MenuTextMatches(const Quarn::unistring& shown, const Quarn::unistring& given) {
    // The user writes what the menu shows: an ampersand given is a character.
    return ReadableMenuText(shown, true) == ReadableMenuText(given, false);
}

namespace {

struct KeyName {
    const char* name;
    uint32_t virtualKey;
};
// The platform's virtual key numbers.
constexpr KeyName kKeyNames[] = {
    {"backspace", 0x08}, {"tab", 0x09},  {"return", 0x0D}, {"escape", 0x1B}, {"page-up", 0x21},
    {"page-down", 0x22}, {"end", 0x23},  {"home", 0x24},   {"left", 0x25},   {"up", 0x26},
    {"right", 0x27},     {"down", 0x28}, {"delete", 0x2E}, {"apps", 0x5D},  {"enter", 0x6C},
    {"space", 0x20},
};
// Modifiers written before a key's name, each ending in '+'.
constexpr KeyName kModifierNames[] = {{"shift", 0x10}, {"ctrl", 0x11}, {"alt", 0x12}};

// The table is taken as a reference to an array, so its length is known here and one search serves
// both the keys and the modifiers. The match is exact: "Tab" is not "tab". Null stands for an
// unknown name.
const KeyName* FindKeyName(const std::string& name, const auto& table) {
    const auto* found =
        std::find_if(std::begin(table), std::end(table), [&](const KeyName& k) { return name == k.name; });
    return found == std::end(table) ? nullptr : found;
}

// "ctrl+shift+tab": the held modifiers, then the key. False with the problem.
bool ParseKey(const std::string& word, Input& input, std::string& problem) {
    // For "ctrl+shift+tab" the loop takes "ctrl" and "shift" off at the plus signs and leaves
    // start at "tab", which gives the held keys 0x11 and 0x10 and the key 0x09. An empty word ends
    // up as an unknown key, and so a "key" step with nothing behind it is refused.
    std::vector<uint32_t> held;
    size_t start = 0;
    for (size_t plus; (plus = word.find('+', start)) != std::string::npos; start = plus + 1) {
        const std::string modifier = word.substr(start, plus - start);
        const KeyName* found = FindKeyName(modifier, kModifierNames);
        if (!found) {
            problem = "unknown modifier \"" + modifier + "\"";
            return false;
        }
        if (std::find(held.begin(), held.end(), found->virtualKey) != held.end()) {
            problem = "modifier \"" + modifier + "\" given twice";
            return false;
        }
        held.push_back(found->virtualKey);
    }
    const std::string name = word.substr(start);
    uint32_t virtualKey = 0;
    // "a" and "A" both give 0x41, so a capital letter does not hold shift by itself; the script
    // writes "shift+a" for that. The casts are needed because the character functions are
    // undefined for negative values, which the bytes of UTF-8 text can be.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        // A letter's or digit's key has the number of its upper-case character.
        virtualKey = static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(name[0])));
    } else if (const KeyName* key = FindKeyName(name, kKeyNames)) {
        virtualKey = key->virtualKey;
    } else {
        problem = "unknown key \"" + name + "\"";
        return false;
    }
    // Replaces the whole input, its pause included, so the caller has to parse a trailing "after"
    // behind this and not before it.
    input = Input::Key(virtualKey, 0, std::move(held));
    return true;
}

} // namespace

namespace {

constexpr const char* kBlanks = " \t";

// A text of nothing but blanks becomes the empty string.
std::string TrimmedRight(const std::string& text) {
    const size_t last = text.find_last_not_of(kBlanks);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

// The longest pause a step may ask for: a day. The pause is added to the
// program's clock, which a longer one would run past.
constexpr int64_t kMaxPauseMs = 24 * 60 * 60 * 1000;

// Only digits are let through, so a sign, a decimal point or a unit is refused before the
// conversion. The largest pause accepted is 86400000. A number too long for 64 bits fails in
// from_chars.
bool ParseMilliseconds(const std::string& word, int64_t& ms) {
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return false;
    const auto [end, failed] = std::from_chars(word.data(), word.data() + word.size(), ms);
    return failed == std::errc() && end == word.data() + word.size() && ms <= kMaxPauseMs;
}

// A pointer message carries its point in 16 bits a side, and a wheel
// message its turn as a 16-bit multiple of 120 per notch: points, moves and
// turns beyond those are no user's, and would overflow on the way there.
constexpr int kMaxPointSide = 32767;
// This comes to 273: 273 * 120 is 32760 and still fits a signed 16-bit number, while 274 notches
// would need 32880.
constexpr int kMaxWheelNotches = 32767 / 120;

// Serves for points as well as for distances moved. The range is the same on both sides of zero,
// so -32768 is out although 16 bits could hold it.
bool InReach(int x, int y) {
    return x >= -kMaxPointSide && x <= kMaxPointSide && y >= -kMaxPointSide && y <= kMaxPointSide;
}

std::string OutOfReach(int x, int y) {
    return "a point or move lies within -" + std::to_string(kMaxPointSide) + " and " +
           std::to_string(kMaxPointSide) + " pixels a side, not " + std::to_string(x) + " by " + std::to_string(y);
}

// What may follow a step: nothing, or "after <ms>". False with the problem.
bool ParseTail(std::istream& words, int64_t& afterMs, std::string& problem) {
    std::string word;
    // No further word is the common case and leaves afterMs as the caller set it. The tests below
    // run from left to right, so a number is read only when the word "after" came first.
    if (!(words >> word)) return true;
    std::string ms;
    if (word != "after" || !(words >> ms) || !ParseMilliseconds(ms, afterMs)) {
        problem = "expected \"after <milliseconds>\"";
        return false;
    }
    if (words >> word) {
        problem = "unexpected \"" + word + "\"";
        return false;
    }
    return true;
}

// The modifier names written after a pointer step's points, then the optional
// "after <milliseconds>". False with the problem.
// `right`, when given, takes the word "right" (the secondary button).
bool ParseHeldAndTail(std::istream& words, std::vector<uint32_t>& held, int64_t& afterMs, std::string& problem,
                      bool* right = nullptr) {
    std::string word;
    // The modifiers may come in any order, and a repeated one is ignored, whereas ParseKey refuses
    // it. "after" closes the list: in "ctrl after 100 shift" the last word is an error. "right"
    // counts only for a caller that passes a place for it; for the others it is a wrong word like
    // any other.
    while (words >> word) {
        if (right && word == "right") {
            *right = true;
            continue;
        }
        const KeyName* modifier = FindKeyName(word, kModifierNames);
        if (modifier) {
            if (std::find(held.begin(), held.end(), modifier->virtualKey) == held.end())
                held.push_back(modifier->virtualKey);
            continue;
        }
        std::string ms;
        if (word != "after" || !(words >> ms) || !ParseMilliseconds(ms, afterMs)) {
            problem = right ? "expected right, shift, ctrl, alt or \"after <milliseconds>\""
                            : "expected shift, ctrl, alt or \"after <milliseconds>\"";
            return false;
        }
        if (words >> word) {
            problem = "unexpected \"" + word + "\"";
            return false;
        }
        break;
    }
    return true;
}

// `rest` starts at the opening quote; the text between the quotes goes to
// `text`, what follows the closing one to `tail`.
bool ParseQuoted(const std::string& rest, std::string& text, std::string& tail, std::string& problem) {
    // Starts at 1 to step over the opening quote. Characters are appended, so callers pass an
    // empty text. What goes to the tail keeps its leading blank: for "abc" after 50 it is a blank
    // and then after 50. When this fails, text may hold the part read so far and is not to be
    // used.
    for (size_t i = 1; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') {
            tail = rest.substr(i + 1);
            return true;
        }
        if (c != '\\') {
            text.push_back(c);
            continue;
        }
        // A backslash as the last character has nothing to escape; leaving the loop reports it as
        // a missing closing quote.
        if (++i == rest.size()) break;
        switch (rest[i]) {
        case '"':
        case '\\':
            text.push_back(rest[i]);
            break;
        case 'n':
            text.push_back('\n');
            break;
        case 't':
            text.push_back('\t');
            break;
        default:
            problem = std::string("unknown escape \"\\") + rest[i] + "\"";
            return false;
        }
    }
    problem = "expected the closing quote";
    return false;
}

// The rest of the line less a closing "after <ms>": the text of a step that
// may hold blanks.
std::string TextBeforeAfter(const std::string& rest, int64_t& afterMs) {
    // Works from the end: the last word must be a valid pause and the word before it exactly
    // "after". "wait here after 200" gives "wait here" and 200, while "buy 12" and "hereafter 200"
    // stay whole. "after 200" alone leaves an empty text, which the callers report as missing. The
    // number goes into a local first, so afterMs changes only when both words fit.
    std::string text = TrimmedRight(rest);
    const size_t lastBlank = text.find_last_of(kBlanks);
    int64_t ms = 0;
    if (lastBlank != std::string::npos && ParseMilliseconds(text.substr(lastBlank + 1), ms)) {
        const std::string before = TrimmedRight(text.substr(0, lastBlank));
        const size_t blank = before.find_last_of(kBlanks);
        const size_t wordStart = blank == std::string::npos ? 0 : blank + 1;
        if (before.compare(wordStart, std::string::npos, "after") == 0) {
            afterMs = ms;
            text = TrimmedRight(before.substr(0, wordStart));
        }
    }
    return text;
}

// A word, or a text in quotes with the escapes of "type", from the stream.
bool ParseWordOrQuoted(std::istringstream& words, std::string& text, std::string& problem) {
    // A missing plain word gives false with problem left empty, while a malformed quoted text
    // fills it in; ParseOtherUser tells the two apart by that. An empty text in quotes counts as
    // success, so a caller that needs content tests for it.
    words >> std::ws;
    if (words.peek() != '"') return static_cast<bool>(words >> text);
    std::string rest;
    std::getline(words, rest);
    std::string tail;
    if (!ParseQuoted(rest, text, tail, problem)) return false;
    // getline has drained the stream and left it at its end. Clearing that state and giving it the
    // text behind the closing quote lets the caller read on as if only the quoted part had been
    // taken.
    words.clear();
    words.str(tail);
    return true;
}

// What follows "other-user": hold, let-go, or set, edit or write with the
// field's name and its value; then "after <ms>".
bool ParseOtherUser(const std::string& what, std::istringstream& words, Input& input, std::string& problem) {
    static const std::pair<const char*, OtherUserStep::Action> kActions[] = {
        {"hold", OtherUserStep::kHold},
        {"let-go", OtherUserStep::kLetGo},
        {"set", OtherUserStep::kSet},
        {"edit", OtherUserStep::kEdit},
        {"write", OtherUserStep::kWrite}};
    const auto found = std::find_if(std::begin(kActions), std::end(kActions),
                                    [&what](const auto& action) { return what == action.first; });
    if (found == std::end(kActions)) {
        problem = "expected \"hold\", \"let-go\", \"set\", \"edit\" or \"write\"";
        return false;
    }
    OtherUserStep& step = input.otherUser;
    step.action = found->second;
    // "hold" and "let-go" go straight on to the optional pause; the other three need a field and a
    // value first. The word "after" in the place of either means that it was left out. The field's
    // name must not be empty, but the value may be, written as a pair of quotes, which empties a
    // field.
    if (step.action == OtherUserStep::kSet || step.action == OtherUserStep::kEdit ||
        step.action == OtherUserStep::kWrite) {
        std::string value;
        if (!ParseWordOrQuoted(words, step.field, problem) || step.field.empty() || step.field == "after") {
            if (problem.empty()) problem = "expected the field's name";
            return false;
        }
        if (!ParseWordOrQuoted(words, value, problem) || value == "after") {
            if (problem.empty()) problem = "expected the field's value";
            return false;
        }
        step.value = Quarn::unistring::FromUTF8(value);
    }
    return ParseTail(words, input.afterMs, problem);
}

// "type" and what follows it on the line. An unquoted text ends before a
// closing "after <ms>"; a quoted one is taken as it stands.
bool ParseType(const std::string& rest, Input& input, std::string& problem) {
    // "compose", "commit" and "clipboard text" come through here too and set their kind
    // afterwards, because this sets kType. Quotes are the way to give a text that ends in
    // something like "after 100", or one with blanks at either end.
    std::string text;
    if (!rest.empty() && rest[0] == '"') {
        std::string tail;
        if (!ParseQuoted(rest, text, tail, problem)) return false;
        std::istringstream words(tail);
        if (!ParseTail(words, input.afterMs, problem)) return false;
    } else {
        text = TextBeforeAfter(rest, input.afterMs);
    }
    if (text.empty()) {
        problem = "expected the text to type";
        return false;
    }
    input.kind = InputKind::kType;
    input.text = Quarn::unistring::FromUTF8(text);
    return true;
}

// What follows "drop <x> <y>": the files' paths (each quoted, or a word), one
// path after "file", or a quoted text after "text"; then "after <ms>".
bool ParseDrop(const std::string& rest, Input& input, std::string& problem) {
    // A keyword has to end at a blank, a quote or the end of the line, so a path such as
    // textures/a.png is not taken for "text". A file whose name is one of the keywords is written
    // in quotes, since no keyword starts with one.
    const auto startsWithWord = [](const std::string& text, const char* word) {
        const size_t length = std::strlen(word);
        return text.compare(0, length, word) == 0 && (text.size() == length || text[length] == ' ' ||
                                                      text[length] == '\t' || text[length] == '"');
    };
    const auto skipBlanks = [](const std::string& text) {
        const size_t at = text.find_first_not_of(kBlanks);
        return at == std::string::npos ? std::string() : text.substr(at);
    };
    std::string tail = skipBlanks(rest);
    if (startsWithWord(tail, "text")) {
        tail = skipBlanks(tail.substr(4));
        std::string text, after;
        if (tail.empty() || tail[0] != '"' || !ParseQuoted(tail, text, after, problem)) {
            if (problem.empty()) problem = "expected the dropped text in double quotes";
            return false;
        }
        if (text.empty()) {
            problem = "expected the dropped text";
            return false;
        }
        std::istringstream words(after);
        if (!ParseTail(words, input.afterMs, problem)) return false;
        input.text = Quarn::unistring::FromUTF8(text);
        input.dropText = true;
        return true;
    }
    const bool single = startsWithWord(tail, "file");
    if (single) tail = skipBlanks(tail.substr(4));
    // One round takes one path off the front of tail, so the loop ends when the line is used up or
    // an "after" is met. The keyword is looked for before each path, and ParseTail then refuses
    // anything behind the pause.
    for (tail = skipBlanks(tail); !tail.empty(); tail = skipBlanks(tail)) {
        if (startsWithWord(tail, "after")) {
            std::istringstream words(tail);
            if (!ParseTail(words, input.afterMs, problem)) return false;
            break;
        }
        std::string path;
        if (tail[0] == '"') {
            std::string after;
            if (!ParseQuoted(tail, path, after, problem)) return false;
            tail = after;
        } else {
            const size_t end = tail.find_first_of(kBlanks);
            path = tail.substr(0, end);
            tail = end == std::string::npos ? std::string() : tail.substr(end);
        }
        std::error_code failed;
        // Resolved against the directory the process is in while parsing, so a later change of
        // directory does not redirect the drop. lexically_normal works on the text alone, turning
        // a/../b into b, and whether the file exists is not looked at.
        const std::string absolute = std::filesystem::absolute(path, failed).lexically_normal().string();
        if (path.empty() || failed) {
            problem = "\"" + path + "\" is not a usable path";
            return false;
        }
        input.paths.push_back(absolute);
    }
    if (input.paths.empty()) {
        problem = single ? "expected the dropped file's path" : "expected the dropped files' paths";
        return false;
    }
    if (single && input.paths.size() > 1) {
        problem = "\"file\" drops one file; list the paths without it to drop several";
        return false;
    }
    return true;
}

// "menu" and what follows it: the menu and its items, separated by "/".
bool ParseMenu(const std::string& rest, Input& input, std::string& problem) {
    // The input is made anew before the pause is read, because TextBeforeAfter writes the pause
    // into it; in the other order it would be lost.
    input = Input::Menu({});
    const std::string path = TextBeforeAfter(rest, input.afterMs);
    size_t begin = 0;
    for (;;) {
        // "\/" is a slash of the name itself (Edit/Find\/Replace).
        size_t slash = path.find('/', begin);
        // A slash right behind a backslash belongs to the name, so the search goes on past it.
        // Edit/Find\/Replace gives Edit and, once the backslash is erased below, Find/Replace. The
        // comparison with begin keeps the look back inside the current part.
        while (slash != std::string::npos && slash > begin && path[slash - 1] == '\\')
            slash = path.find('/', slash + 1);
        std::string part = path.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin);
        for (size_t escaped = part.find("\\/"); escaped != std::string::npos; escaped = part.find("\\/", escaped + 1))
            part.erase(escaped, 1);
        // A slash at the start or the end, or two in a row, leaves a part without a name, and so
        // does a "menu" line with nothing behind it.
        if (part.find_first_not_of(kBlanks) == std::string::npos) {
            problem = "expected \"<Menu>/<Item>\" with no empty name";
            return false;
        }
        const size_t first = part.find_first_not_of(kBlanks);
        input.menuPath.push_back(Quarn::unistring::FromUTF8(TrimmedRight(part.substr(first))));
        if (slash == std::string::npos) break;
        begin = slash + 1;
    }
    // A menu's name alone picks nothing, so at least one item has to follow it. More levels are
    // allowed, for items in submenus.
    if (input.menuPath.size() < 2) {
        problem = "expected \"<Menu>/<Item>\"";
        return false;
    }
    return true;
}

// "0", "42" and "-5" are plain numbers; an empty word, "-", "+5", "1.5" and "007" are not. It says
// nothing about the size, so ParseItems still checks the conversion before it stores a number.
bool IsPlainNumber(const std::string& word) {
    const size_t digits = word.starts_with('-') ? 1 : 0;
    if (word.size() == digits || word.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    // A leading zero keeps the word a text, as "007" typed into a field stays.
    return word.size() == digits + 1 || word[digits] != '0';
}

// Drops the blanks at the start of `text`.
void SkipBlanks(std::string& text) {
    // When the text is empty or all blanks, the search gives npos, and the smaller of the two
    // values then erases the whole text.
    text.erase(0, std::min(text.find_first_not_of(kBlanks), text.size()));
}

// Takes the word at the start of `text` (up to a blank or the end) off it.
std::string TakeWord(std::string& text) {
    // Expects text to start at a word, since a blank in front would give an empty one. The blanks
    // behind the word go too, so afterwards text is either empty or starts at the next word, and
    // the callers can use empty() as the test for the end of the line.
    const size_t end = std::min(text.find_first_of(kBlanks), text.size());
    std::string word = text.substr(0, end);
    text.erase(0, end);
    SkipBlanks(text);
    return word;
}

// The item values after "answer <button> item": `rest` starts with the first
// item's number. Each value is a word or a quoted text.
bool ParseItems(std::string rest, Answer& answer, std::string& problem) {
    SkipBlanks(rest);
    // One round reads one item, with the word "item" between them: "3 Smith item 4 1" sets item 3
    // to the text Smith and item 4 to the number 1. The return inside the loop is the regular way
    // out; leaving by the condition means that some other word stood where "item" belongs. A last
    // "item" with nothing behind it starts a round that fails for want of a number.
    do {
        const std::string idWord = TakeWord(rest);
        int id = 0;
        const auto [end, failed] = std::from_chars(idWord.data(), idWord.data() + idWord.size(), id);
        if (idWord.empty() || failed != std::errc() || end != idWord.data() + idWord.size()) {
            problem = "expected the item's number";
            return false;
        }
        if (rest.empty()) {
            problem = "expected the value of item " + idWord;
            return false;
        }
        // Quotes make the value a text whatever it looks like, so "12" in quotes is stored as text
        // and a bare 12 as a number. They also allow an empty value and one with blanks.
        if (rest[0] == '"') {
            std::string text;
            std::string tail;
            if (!ParseQuoted(rest, text, tail, problem)) return false;
            answer.SetItem(id, Quarn::unistring::FromUTF8(text));
            rest = tail;
            if (!rest.empty() && !std::strchr(kBlanks, rest[0])) {
                problem = "expected a blank after the quoted value of item " + idWord;
                return false;
            }
            SkipBlanks(rest);
        } else {
            const std::string word = TakeWord(rest);
            // An unquoted word becomes a number only if it is a plain one and fits 64 bits. 007
            // stays text because of its leading zero, and so does a number of 30 digits, for which
            // the conversion reports an error.
            int64_t number = 0;
            if (word == "drag" || word == "move") {
                // A list's row dragged to another place: "drag <row> <to>",
                // or "move <from> <to>" in the words of a list of panels.
                const std::string from = TakeWord(rest);
                const std::string to = TakeWord(rest);
                if (!IsPlainNumber(from) || !IsPlainNumber(to)) {
                    problem = "expected \"" + word + " <row> <to>\" as the value of item " + idWord;
                    return false;
                }
                // Both spellings are stored as one, so "move 2 0" arrives as the text "drag 2 0".
                // Whether the list has such rows is not known here and not checked.
                answer.SetItem(id, Quarn::unistring::FromUTF8("drag " + from + " " + to));
            } else if (IsPlainNumber(word) &&
                std::from_chars(word.data(), word.data() + word.size(), number).ec == std::errc())
                answer.SetItem(id, number);
            else
                answer.SetItem(id, Quarn::unistring::FromUTF8(word));
        }
        if (rest.empty()) return true;
    } while (TakeWord(rest) == "item");
    problem = "expected \"item <id> <value>\"";
    return false;
}

// A file dialog's answer after the button: "path <path>" (more than once for
// several files), "type <index>", "replace", then the items. An unquoted path
// runs to the next " path ", " type ", " replace" or " item " or the end of
// the line; a path holding one of those is written in quotes.
bool ParseFileAnswer(std::string rest, Answer& answer, std::string& problem) {
    SkipBlanks(rest);
    while (!rest.empty()) {
        const std::string word = TakeWord(rest);
        // The parts may come in any order up to here, but "item" hands the whole rest of the line
        // to ParseItems, so the items come last.
        if (word == "item") return ParseItems(rest, answer, problem);
        if (word == "replace") {
            answer.replace = true;
            continue;
        }
        if (word == "type") {
            const std::string index = TakeWord(rest);
            int value = 0;
            const auto [end, failed] = std::from_chars(index.data(), index.data() + index.size(), value);
            // Entries count from 1. An index of 0 is how an answer says that it names no type, and
            // FormatLine leaves it out, so 0 is refused here.
            if (index.empty() || failed != std::errc() || end != index.data() + index.size() || value < 1) {
                problem = "expected the type menu's entry, from 1";
                return false;
            }
            answer.typeIndex = value;
            continue;
        }
        if (word != "path") {
            problem = "expected \"path\", \"type\", \"replace\" or \"item\"";
            return false;
        }
        std::string path;
        if (!rest.empty() && rest[0] == '"') {
            std::string tail;
            if (!ParseQuoted(rest, path, tail, problem)) return false;
            rest = tail;
            SkipBlanks(rest);
        } else {
            // The nearest marker ends the path: "out/my file.txt type 2" gives "out/my file.txt",
            // with the blank inside kept. Each marker is searched for on its own and the smallest
            // position wins; without one the path runs to the end of the line.
            size_t end = rest.size();
            for (const char* next : {" path ", " type ", " item "}) {
                const size_t at = rest.find(next);
                if (at != std::string::npos) end = std::min(end, at);
            }
            // "replace" ends the path when a word of its own (at the end or before a blank).
            for (size_t at = rest.find(" replace"); at != std::string::npos; at = rest.find(" replace", at + 1)) {
                // 8 is the length of " replace" with its blank. In "my replacements.txt" a letter
                // follows, so the search goes on and the name stays whole.
                const size_t after = at + 8;
                if (after == rest.size() || rest[after] == ' ') {
                    end = std::min(end, at);
                    break;
                }
            }
            path = TrimmedRight(rest.substr(0, end));
            rest.erase(0, end);
            SkipBlanks(rest);
        }
        // An empty path must not be stored, because the first path's place counts as free as long
        // as it is empty. The assignment that follows depends on the conditional evaluating only
        // the side it picks: morePaths grows only when a first path is already there.
        if (path.empty()) {
            problem = "expected the path";
            return false;
        }
        (answer.path.empty() ? answer.path : answer.morePaths.emplace_back()) = path;
    }
    return true;
}

/// Puts the values of ${OV_TEST_...} into a line: a test hands a run what it
/// made for it (a server's address). Only those names are read, so a script
/// reads nothing else of the environment; false for one that is not set.
bool ExpandTestValues(std::string& line, std::string& problem) {
    static constexpr std::string_view kOpen = "${OV_TEST_";
    // For ${OV_TEST_A} at 0 the closing brace is at 11, so the name is the 9 characters from 2 on
    // and 12 characters are replaced. The search goes on behind the inserted value, so a value
    // that itself contains such a pattern is not expanded again. An opening without a closing
    // brace stays as written and ends the search.
    size_t at = 0;
    while ((at = line.find(kOpen, at)) != std::string::npos) {
        const size_t close = line.find('}', at);
        if (close == std::string::npos) break;
        const std::string name = line.substr(at + 2, close - at - 2);
        const char* value = std::getenv(name.c_str());
        if (!value) {
            problem = name + " is not set";
            return false;
        }
        line.replace(at, close - at + 1, value);
        at += std::strlen(value);
    }
    return true;
}

} // namespace

// Turns the text into a RunScript without touching the queues; LoadRunScript does the queuing. One
// line is one step, blank lines and those starting with # are skipped, and the first word picks
// the branch that reads the rest. The first problem ends the parse: error gets the script's name,
// the line's number counted from 1 and the reason, and script is emptied, so the caller never
// holds half of one.
bool ScriptedUser::ParseRunScript(const std::string& text, const std::string& name, RunScript& script,
                                  std::string& error) {
    script = RunScript{};
    std::istringstream lines(text);
    std::string line;
    // The release of a drag that "hold" left down.
    std::optional<Input> heldDrag;
    for (int number = 1; std::getline(lines, line); ++number) {
        // LoadRunScript reads in binary, so a line with Windows line ends still carries its
        // carriage return, which would otherwise become part of a title or a path.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(kBlanks);
        if (start == std::string::npos || line[start] == '#') continue;
        std::string problem;
        const auto fail = [&](const std::string& why) {
            error = name + ":" + std::to_string(number) + ": " + why;
            script = RunScript{};
            return false;
        };
        // Done after the comment lines are skipped, so a variable named only in a comment need not
        // be set. The values go into line itself because several branches below cut their text
        // from line and not from words. start stays valid, as nothing in front of it is replaced.
        if (!ExpandTestValues(line, problem)) return fail(problem);
        std::istringstream words(line.substr(start));
        std::string verb;
        words >> verb;
        if (verb == "keep" || verb == "protected" || verb == "kiosk") {
            // At most one of the three flags is ever set, and only while no input or answer has
            // been read. A second one is refused even when it repeats the first.
            if (script.keep || script.protectedCopy || script.kioskCopy || !script.inputs.empty() ||
                !script.answers.empty())
                return fail("\"" + verb + "\" comes once, before the first step, and not with " +
                            (verb == "keep"        ? "\"protected\" or \"kiosk\""
                             : verb == "protected" ? "\"keep\" or \"kiosk\""
                                                   : "\"keep\" or \"protected\""));
            std::string word;
            if (words >> word) return fail("unexpected \"" + word + "\"");
            (verb == "keep" ? script.keep : verb == "protected" ? script.protectedCopy : script.kioskCopy) = true;
        } else if (verb == "close-window" || verb == "quit" || verb == "write-picture" ||
                   verb == "accessible-tree") {
            Input input{verb == "quit" ? InputKind::kQuit : InputKind::kCloseFrontWindow, 0, {}};
            if (verb == "write-picture" || verb == "accessible-tree") {
                input.kind = verb == "write-picture" ? InputKind::kWritePicture : InputKind::kAccessibleTree;
                std::string where;
                if (!(words >> where))
                    return fail(verb == "write-picture" ? "expected the picture's path" : "expected the tree's path");
                std::error_code failed;
                // Resolved while parsing, so the file lands in the same place even if the program
                // changes its directory before the step runs. The path is read as one word and so
                // cannot hold a blank.
                input.path = std::filesystem::absolute(where, failed).lexically_normal().string();
                if (failed) return fail("\"" + where + "\" is not a usable path");
            }
            if (!ParseTail(words, input.afterMs, problem)) return fail(problem);
            script.inputs.push_back(input);
        } else if (verb == "accessible-focus") {
            Input input(InputKind::kAccessibleFocus);
            // Cut from line and not read word by word, so that several blanks inside a title stay
            // as they are. Quotes have no meaning here and would become part of the title.
            const size_t textStart = line.find_first_not_of(kBlanks, start + verb.size());
            const std::string title =
                TextBeforeAfter(textStart == std::string::npos ? std::string() : line.substr(textStart), input.afterMs);
            if (title.empty()) return fail("expected the title of the view to focus");
            input.text = Quarn::unistring::FromUTF8(title);
            script.inputs.push_back(input);
        } else if (verb == "click") {
            Input input;
            if (!(words >> input.x >> input.y)) return fail("expected the point's x and y");
            if (!InReach(input.x, input.y)) return fail(OutOfReach(input.x, input.y));
            input.kind = InputKind::kClick;
            // The side buttons: back and forward.
            const auto position = words.tellg();
            if (std::string side; words >> side && (side == "back" || side == "forward")) {
                input.sideButton = side == "back" ? 1 : 2;
            } else {
                words.clear();
                words.seekg(position);
            }
            if (!ParseHeldAndTail(words, input.heldKeys, input.afterMs, problem, &input.rightButton))
                return fail(problem);
            script.inputs.push_back(input);
        } else if (verb == "hover") {
            Input input(InputKind::kHover);
            if (!(words >> input.x >> input.y)) return fail("expected the point's x and y");
            if (!InReach(input.x, input.y)) return fail(OutOfReach(input.x, input.y));
            if (!ParseTail(words, input.afterMs, problem)) return fail(problem);
            script.inputs.push_back(input);
        } else if (verb == "wheel") {
            Input input(InputKind::kWheel);
            if (!(words >> input.notches)) return fail("expected the wheel's notches");
            if (input.notches < -kMaxWheelNotches || input.notches > kMaxWheelNotches)
                return fail("a wheel turns at most " + std::to_string(kMaxWheelNotches) + " notches at once, not " +
                            std::to_string(input.notches));
            // The optional words are tried in turn and unread when they do not fit. Taking
            // "sideways" moves the remembered place behind it, so for "wheel 3 sideways after 100"
            // the seek below goes back to "after 100" and not to "sideways". The clear is needed
            // because reading past the end leaves the stream failed.
            auto position = words.tellg();
            std::string at;
            if (words >> at && at == "sideways") {
                input.sideways = true;
                position = words.tellg();
                at.clear();
                words >> at;
            }
            if (at == "at") {
                if (!(words >> input.x >> input.y)) return fail("expected the point's x and y after \"at\"");
                if (!InReach(input.x, input.y)) return fail(OutOfReach(input.x, input.y));
                input.atPoint = true;
            } else {
                words.clear();
                words.seekg(position);
            }
            if (!ParseTail(words, input.afterMs, problem)) return fail(problem);
            script.inputs.push_back(input);
        } else if (verb == "pan") {
            Input input(InputKind::kPan);
            if (!(words >> input.x >> input.y >> input.dx >> input.dy))
                return fail("expected the point's x and y and the move's dx and dy");
            if (!InReach(input.x, input.y)) return fail(OutOfReach(input.x, input.y));
            if (!InReach(input.dx, input.dy)) return fail(OutOfReach(input.dx, input.dy));
            if (!ParseTail(words, input.afterMs, problem)) return fail(problem);
            script.inputs.push_back(input);
        } else if (verb == "pinch") {
            Input input(InputKind::kPinch);
            if (!(words >> input.x >> input.y >> input.dx >> input.dy))
                return fail("expected the point's x and y and the fingers' distance at the start and the end");
            if (!InReach(input.x, input.y)) return fail(OutOfReach(input.x, input.y));
            // Fingers laid together measure nothing: a zoom needs them apart.
            if (input.dx <= 0 || input.dy <= 0 || !InReach(input.dx, input.dy))
                return fail("the fingers' distances are pixels from 1 to the window's size");
            if (!ParseTail(words, input.afterMs, problem)) return fail(problem);
            script.inputs.push_back(input);
        } else if (verb == "tap2") {
            Input input(InputKind::kTwoFingerTap);
            if (!(words >> input.x >> input.y)) return fail("expected the point's x and y");
            if (!InReach(input.x, input.y)) return fail(OutOfReach(input.x, input.y));
            if (!ParseTail(words, input.afterMs, problem)) return fail(problem);
            script.inputs.push_back(input);
        } else if (verb == "resize-window") {
            Input input(InputKind::kResizeWindow);
            if (!(words >> input.width >> input.height) || input.width <= 0 || input.height <= 0)
                return fail("expected the window's width and height");
            // Sizes are those a user's drag can give a window on this screen.
            const int widest = Screen::GetMaxTrackWidth(), tallest = Screen::GetMaxTrackHeight();
            if (input.width > widest || input.height > tallest)
                return fail("a window's border drags to at most " + std::to_string(widest) + " by " +
                            std::to_string(tallest) + " on this screen, not " + std::to_string(input.width) +
                            " by " + std::to_string(input.height));
            if (!ParseTail(words, input.afterMs, problem)) return fail(problem);
            script.inputs.push_back(input);
        } else if (verb == "drag-thumb") {
            Input input(InputKind::kDragThumb);
            if (!(words >> input.y) || input.y < 0) return fail("expected the thumb's position, 0 or more");
            if (input.y > kMaxPointSide) return fail(OutOfReach(0, input.y));
            if (!ParseTail(words, input.afterMs, problem)) return fail(problem);
            script.inputs.push_back(input);
        } else if (verb == "key") {
            Input input;
            std::string key;
            words >> key;
            if (!ParseKey(key, input, problem)) return fail(problem);
            if (!ParseTail(words, input.afterMs, problem)) return fail(problem);
            script.inputs.push_back(input);
        } else if (verb == "drag") {
            int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (!(words >> x1 >> y1 >> x2 >> y2)) return fail("expected the points' x1 y1 x2 y2");
            if (!InReach(x1, y1)) return fail(OutOfReach(x1, y1));
            if (!InReach(x2, y2)) return fail(OutOfReach(x2, y2));
            // heldDrag has room for one release only, so a second drag has to wait until the first
            // is let go, even one without "hold".
            if (heldDrag) return fail("a drag held by \"hold\" ends with \"release\" first");
            // "hold" (right after the points) keeps the button down until "release".
            bool hold = false;
            const auto position = words.tellg();
            std::string word;
            if (words >> word && word == "hold") {
                hold = true;
            } else {
                words.clear();
                words.seekg(position);
            }
            // "to <window title>" lets the drag go in another document window.
            std::string rest, toWindow;
            std::getline(words, rest);
            // The blanks added at both ends let " to " be found even as the first or last word. In
            // "to Notes after 100" the title is Notes, and the pause behind it is joined again
            // with the words in front of "to" for ParseHeldAndTail. An unquoted title is one word;
            // one with blanks needs quotes.
            rest = " " + rest + " ";
            if (const size_t to = rest.find(" to "); to != std::string::npos) {
                std::string after = rest.substr(to + 4), tail;
                after.erase(0, after.find_first_not_of(kBlanks));
                if (after.empty()) return fail("expected the window's title after \"to\"");
                if (after[0] == '"') {
                    if (!ParseQuoted(after, toWindow, tail, problem)) return fail(problem);
                } else {
                    const size_t end = after.find_first_of(kBlanks);
                    toWindow = after.substr(0, end);
                    tail = end == std::string::npos ? std::string() : after.substr(end);
                }
                rest = rest.substr(0, to) + " " + tail;
            }
            std::istringstream restWords(rest);
            std::vector<uint32_t> held;
            int64_t afterMs = 0;
            if (!ParseHeldAndTail(restWords, held, afterMs, problem)) return fail(problem);
            std::vector<Input> inputs = Input::Drag(x1, y1, x2, y2, std::move(held), afterMs);
            // The press and the first step are the source window's; the rest
            // of the way and the release the other window's.
            for (size_t i = 2; i < inputs.size(); ++i)
                inputs[i].window = toWindow;
            // The release is held back with its point, its held keys and its target window, and a
            // later "release" line adds it. The steps written in between are queued before it and
            // so happen with the button still down.
            if (hold) {
                heldDrag = inputs.back();
                inputs.pop_back();
            }
            for (Input& input : inputs)
                script.inputs.push_back(std::move(input));
        } else if (verb == "release") {
            if (!heldDrag) return fail("no drag is held: \"release\" follows \"drag ... hold\"");
            Input input = *heldDrag;
            heldDrag.reset();
            // Drag gave the release a pause of 50 ms for an unbroken drag. Here the wait starts
            // from 0 and is set only by an "after" on the "release" line itself.
            input.afterMs = 0;
            if (!ParseTail(words, input.afterMs, problem)) return fail(problem);
            script.inputs.push_back(std::move(input));
        } else if (verb == "compose" || verb == "commit") {
            const size_t textStart = line.find_first_not_of(kBlanks, start + verb.size());
            Input input;
            if (!ParseType(textStart == std::string::npos ? std::string() : line.substr(textStart), input,
                           problem))
                return fail(verb == "compose" ? "expected the composition's text" : "expected the text to commit");
            input.kind = verb == "compose" ? InputKind::kCompose : InputKind::kCommit;
            script.inputs.push_back(input);
        } else if (verb == "reconvert") {
            Input input(InputKind::kReconvert);
            if (!ParseTail(words, input.afterMs, problem)) return fail(problem);
            script.inputs.push_back(input);
        } else if (verb == "layouts") {
            Input input(InputKind::kLayouts);
            std::string names;
            // The names are read as one word, so the list has no blanks around its commas. "after"
            // in their place means that they were left out.
            if (!(words >> names) || names == "after") return fail("expected the layouts' names, \"us,jp,kr\"");
            if (!ParseTail(words, input.afterMs, problem)) return fail(problem);
            input.text = Quarn::unistring::FromUTF8(names);
            script.inputs.push_back(input);
        } else if (verb == "menu") {
            const size_t textStart = line.find_first_not_of(kBlanks, start + verb.size());
            Input input;
            if (!ParseMenu(textStart == std::string::npos ? std::string() : line.substr(textStart), input,
                           problem))
                return fail(problem);
            script.inputs.push_back(input);
        } else if (verb == "clipboard") {
            // clipboard text "<text>" | clipboard file <path>, then "after <ms>".
            std::string what;
            words >> what;
            if (what != "text" && what != "file") return fail("expected \"text\" or \"file\"");
            // The word is looked up again in line because what follows it, a text or a path, has
            // to keep its inner blanks and quotes.
            const size_t whatAt = line.find(what, start + verb.size());
            const size_t restAt = line.find_first_not_of(kBlanks, whatAt + what.size());
            const std::string rest = restAt == std::string::npos ? std::string() : line.substr(restAt);
            Input input(InputKind::kClipboard);
            if (what == "text") {
                if (!ParseType(rest, input, problem)) return fail("expected the clipboard's text");
            } else {
                std::string path = TextBeforeAfter(rest, input.afterMs);
                // One pair of surrounding quotes is taken off as it stands, without the escapes
                // that a quoted text knows, so a backslash in the path needs no doubling. The path
                // is passed on as written and, unlike a picture's, not made absolute.
                if (!path.empty() && path.front() == '"' && path.size() >= 2 && path.back() == '"')
                    path = path.substr(1, path.size() - 2);
                if (path.empty()) return fail("expected the file's path");
                input.path = path;
            }
            // ParseType has set kType by now; without this line the text would be typed instead of
            // put on the clipboard.
            input.kind = InputKind::kClipboard;
            script.inputs.push_back(input);
        } else if (verb == "drop") {
            Input input(InputKind::kDrop);
            if (!(words >> input.x >> input.y)) return fail("expected the point's x and y");
            if (!InReach(input.x, input.y)) return fail(OutOfReach(input.x, input.y));
            std::string rest;
            std::getline(words, rest);
            if (!ParseDrop(rest, input, problem)) return fail(problem);
            script.inputs.push_back(input);
        } else if (verb == "other-user") {
            std::string what;
            words >> what;
            Input input(InputKind::kOtherUser);
            if (!ParseOtherUser(what, words, input, problem)) return fail(problem);
            script.inputs.push_back(input);
        } else if (verb == "inspect") {
            // inspect <Key> [<value>]: the value is the rest of the line, blanks
            // at either end left out; a last "after <milliseconds>" is the wait.
            std::string key;
            if (!(words >> key) || key == "after") return fail("expected the inspector row's key");
            Input input(InputKind::kInspect);
            const size_t keyEnd = line.find(key, start + verb.size()) + key.size();
            const size_t valueStart = line.find_first_not_of(kBlanks, keyEnd);
            std::string value = valueStart == std::string::npos ? std::string() : line.substr(valueStart);
            // For an empty value the search gives npos, and npos + 1 wraps round to 0, so the
            // erase also works when nothing follows the key.
            value.erase(value.find_last_not_of(kBlanks) + 1);
            // The value may be absent: in "inspect Zoom after 200" the part behind the key starts
            // with "after ", without the blank in front that the usual pattern has, so 6
            // characters are skipped instead of 7. Cutting there leaves an empty value, and
            // hasValue becomes false. If no valid pause follows, the words stay part of the value.
            const size_t after = value.starts_with("after ") ? 0 : value.rfind(" after ");
            if (after != std::string::npos) {
                std::string ms = value.substr(after + (after == 0 ? 6 : 7));
                ms.erase(0, ms.find_first_not_of(kBlanks));
                if (ParseMilliseconds(ms, input.afterMs)) {
                    value.erase(after);
                    value.erase(value.find_last_not_of(kBlanks) + 1);
                }
            }
            input.text = Quarn::unistring::FromUTF8(key);
            input.hasValue = !value.empty();
            // The value travels in path and the key in text, so for this kind path is no file's
            // name.
            input.path = value;
            script.inputs.push_back(input);
        } else if (verb == "open-address") {
            // The rest of the line, blanks at either end left out; a last
            // "after <milliseconds>" is the wait, as on every step.
            const size_t textStart = line.find_first_not_of(kBlanks, start + verb.size());
            std::string address = textStart == std::string::npos ? std::string() : line.substr(textStart);
            address.erase(address.find_last_not_of(kBlanks) + 1);
            Input input(InputKind::kOpenAddress);
            // Searched from the end, so an address that contains " after " itself keeps it, unless
            // a valid number is all that follows the last one.
            if (const size_t after = address.rfind(" after "); after != std::string::npos) {
                std::string ms = address.substr(after + 7);
                ms.erase(0, ms.find_first_not_of(kBlanks));
                if (ParseMilliseconds(ms, input.afterMs)) {
                    address.erase(after);
                    address.erase(address.find_last_not_of(kBlanks) + 1);
                }
            }
            if (address.empty()) return fail("expected the address");
            input.text = Quarn::unistring::FromUTF8(address);
            script.inputs.push_back(input);
        } else if (verb == "type") {
            const size_t textStart = line.find_first_not_of(kBlanks, start + verb.size());
            Input input;
            if (!ParseType(textStart == std::string::npos ? std::string() : line.substr(textStart), input,
                           problem))
                return fail(problem);
            script.inputs.push_back(input);
        } else if (verb == "choose") {
            const size_t textStart = line.find_first_not_of(kBlanks, start + verb.size());
            if (textStart == std::string::npos) return fail("expected the item's text");
            std::string item = line.substr(textStart);
            // The item's text runs to the end of the line, and an "after 100" would be part of it:
            // answers have no pause, they wait until a window takes them.
            item.erase(item.find_last_not_of(kBlanks) + 1);
            script.answers.push_back(Answer::Choice(Quarn::unistring::FromUTF8(item)));
        } else if (verb == "answer") {
            Answer answer;
            if (!(words >> answer.button)) return fail("expected a button number");
            std::string kind;
            // The order is button, then "for" with a window, then one kind with what belongs to
            // it: "answer 1 for 7 text Smith" gives window 7 the text Smith and button 1. kind is
            // cleared before the second read because a read at the end of the line leaves the
            // string as it was, and "for" would then be taken for the kind.
            if (words >> kind && kind == "for") {
                if (!(words >> answer.forId) || answer.forId <= 0)
                    return fail("expected the number of the window the answer is for");
                kind.clear();
                words >> kind;
            }
            if (!kind.empty()) {
                std::string rest;
                std::getline(words >> std::ws, rest);
                // A text takes the whole rest of the line, with no quotes, escapes or pause. For
                // "path" and "type" the word is put back in front, because ParseFileAnswer expects
                // to read it itself, while ParseItems starts behind the first "item".
                if (kind == "text")
                    answer.text = Quarn::unistring::FromUTF8(rest);
                else if (kind == "path" || kind == "type") {
                    if (!ParseFileAnswer(kind + " " + rest, answer, problem)) return fail(problem);
                } else if (kind != "item" || !ParseItems(rest, answer, problem))
                    return fail(problem.empty() ? "expected \"text\", \"path\", \"type\" or \"item\"" : problem);
            }
            script.answers.push_back(answer);
        } else {
            return fail("unknown action \"" + verb + "\"");
        }
    }
    // Can only be known after the last line, as the release may come anywhere behind its drag;
    // that is why this message names no line.
    if (heldDrag) {
        error = name + ": a drag held by \"hold\" is never released";
        script = RunScript{};
        return false;
    }
    return true;
}

// Queues nothing until the whole text has parsed, so a mistake in the last line leaves the queues
// and the three flags as they were. Inputs and answers go into separate queues: the order between
// a click and an answer in the script is not kept, and the answer waits for a window to take it.
// New steps go behind those already queued. Each flag pointer may be null when the caller does not
// need it.
bool ScriptedUser::LoadRunScript(const std::string& path, std::string& error, bool* keep,
                                 bool* protectedCopy, bool* kioskCopy) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    // An empty file inserts nothing, and the empty text then parses to a script without steps,
    // which is no error.
    text << in.rdbuf();
    RunScript script;
    if (!ParseRunScript(text.str(), path, script, error)) return false;
    for (const Input& input : script.inputs)
        QueueInput(input);
    for (Answer& answer : script.answers)
        Queue(std::move(answer));
    if (keep) *keep = script.keep;
    if (protectedCopy) *protectedCopy = script.protectedCopy;
    if (kioskCopy) *kioskCopy = script.kioskCopy;
    return true;
}

void ScriptedUser::EchoLine(const std::string& line) {
    if (!State().echo) return;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Drops what one script queued and what was logged, for the next run in the same process. Echo and
// the registered callbacks stay as they are. The wait flag has to go together with the inputs:
// left set, it would give the next script's first input an old due time.
void ScriptedUser::Reset() {
    UserState& s = State();
    s.queue.clear();
    s.inputs.clear();
    s.inputWaitStarted = false;
    s.transcript.clear();
}

} // namespace Testing
