#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Testing {

/// A value the user puts into a dialog item before pressing the button.
struct ItemValue {
    int item{0};
    std::variant<Quarn::unistring, int64_t> value;
};

/// What the user does with one dialog, alert or file chooser: the button pressed
/// (a dialog item number: 1 OK, 2 Cancel, or an alert's button number), the
/// text typed, the path chosen (platform form), and item values set first. The
/// code that shows the window uses the parts that apply to it.
struct Answer {
    int button{1};
    Quarn::unistring text;
    /// A pop-up menu's item chosen by its text (matched as a menu path's texts
    /// are); the button does not count then.
    Quarn::unistring choice;
    std::string path;
    /// A file dialog's further files, where several may be selected.
    std::vector<std::string> morePaths;
    /// The entry of a file dialog's type menu picked (from 1); 0 leaves it.
    int typeIndex{0};
    /// A save dialog's answer given knowing the file may be there already:
    /// the question whether to replace it, when it comes, is answered yes.
    bool replace{false};
    std::vector<ItemValue> items;
    /// The template or alert number of the window the answer is meant for;
    /// 0 for whichever window next waits for the user.
    int forId{0};

    static Answer Button(int button);
    static Answer Text(const Quarn::unistring& text, int button = 1);
    static Answer Path(const std::string& path, int button = 1);
    static Answer Choice(const Quarn::unistring& itemText);
    Answer& SetItem(int item, const Quarn::unistring& text);
    Answer& SetItem(int item, int64_t number);
    Answer& For(int windowId);
};

/// A pop-up menu shows its command texts; the answer's button is the command chosen.
enum class ShownKind { kDialog, kAlert, kOpenFile, kSaveFile, kChooseFolder, kPopupMenu };

/// A window put in front of the user: its kind, template or alert number, title
/// and main text.
struct Shown {
    ShownKind kind{ShownKind::kDialog};
    int id{0};
    Quarn::unistring title;
    Quarn::unistring text;
};

struct TranscriptEntry {
    Shown shown;
    Answer answer;
    bool byDefault{false}; // no answer was queued: the caller's default was taken
};

/// The user of a headless run. Tests (and a script given to the headless program)
/// queue answers; each modal dialog, alert and file chooser takes the next one,
/// or its own default when none is left, and is written to the transcript, and,
/// with echo on (the headless program), printed to stdout as one line. Answers
/// still queued at the end of a test were never asked for: check
/// GetPendingCount. UI thread only.
/// What the user does on their own, not in answer to a window: the program
/// waits for input, and when the input's time comes the window system turns it
/// into the message a real user's action would make.
enum class InputKind {
    kCloseFrontWindow,
    kQuit,
    kWritePicture,
    kClick,
    kType,
    kKey,
    kMenu,
    kPress,
    kMove,
    kRelease,
    kHover,
    kWheel,
    kResizeWindow,
    kDragThumb,
    kPan,
    kPinch,
    kTwoFingerTap,
    kAccessibleTree,
    kOpenAddress,
    /// An assistive tool moves the keyboard focus to the first view of the
    /// front window it is told of under the title in `text`.
    kAccessibleFocus,
    /// The input method shows `text` as the composition at the caret of the
    /// window with the keyboard, in place of the one before (or the selection).
    kCompose,
    /// The input method ends its composition with `text`, as typed.
    kCommit,
    /// The input method asks the window with the keyboard for its selection,
    /// to convert it again.
    kReconvert,
    /// The keyboard layouts of the run (`text`: xkb names, "us,jp,kr"), the first active.
    kLayouts,
    /// Another user of the run's file acts (`otherUser`): holds its schema
    /// lock, changes a field of the front window's record, or lets go.
    kOtherUser,
    /// Another program puts `text` on the clipboard, or the content of the
    /// file at `path` when `path` is given.
    kClipboard,
    /// Files (`paths`, absolute, in drop order) or a text (`text`, with
    /// `dropText`) dragged from another program and let go at a point of the
    /// front document window's picture.
    kDrop,
    /// A row of the inspector palette (`text`: its key) printed, or, with
    /// `path` holding the value (`hasValue`), the value typed into it and
    /// Return pressed.
    kInspect,
};
/// What another user of the run's file does in an `other-user` step.
struct OtherUserStep {
    enum Action {
        /// Holds the file's schema lock.
        kHold,
        /// Commits the field it edits, lets go of its locks and closes the file.
        kLetGo,
        /// Commits a new value of the field of the front window's record,
        /// holding the record's lock for the commit.
        kSet,
        /// Starts changing the field: takes the record's lock and keeps it,
        /// the value uncommitted, until let-go.
        kEdit,
        /// Commits the value without asking for the record's lock, as a
        /// client that takes none does.
        kWrite,
    };
    Action action{kHold};
    /// The field's name, for kSet, kEdit and kWrite.
    std::string field;
    Quarn::unistring value;
};

struct Input {
    Input(InputKind kind = InputKind::kCloseFrontWindow, int64_t afterMs = 0, std::string path = {})
        : kind(kind), afterMs(afterMs), path(std::move(path)) {}
    /// A click of the primary button at a point of the front document window's
    /// picture (its view host's pixels); the window clicked takes the keyboard.
    /// The modifier keys given are held from before the press until after the release;
    /// `right` presses the secondary button instead.
    static Input Click(int x, int y, int64_t afterMs = 0, std::vector<uint32_t> heldKeys = {}, bool right = false);
    /// Characters typed, one key each, into the window that has the keyboard.
    static Input Type(const Quarn::unistring& text, int64_t afterMs = 0);
    /// One key pressed and released (a virtual key number, e.g. 9 for Tab),
    /// with the modifier keys given (e.g. 0x11 for Control) held down around it.
    static Input Key(uint32_t virtualKey, int64_t afterMs = 0, std::vector<uint32_t> heldKeys = {});
    /// An item of the main window's menu bar chosen: the menu's title, then
    /// the item (and the items of submenus), as the menus show them.
    static Input Menu(std::vector<Quarn::unistring> path, int64_t afterMs = 0);
    /// A drag of the primary button from one point of the front document
    /// window's picture to another: the press, moves along the way a little
    /// apart on the clock, and the release at the end; the modifier keys
    /// given are held from before the press until after the release.
    static std::vector<Input> Drag(int x1, int y1, int x2, int y2, std::vector<uint32_t> heldKeys = {},
                                   int64_t afterMs = 0);
    /// The mouse wheel turned by notches (negative: towards the user, which
    /// scrolls down) over a point of the front document window's picture, or
    /// over the middle of its view host.
    static Input Wheel(int notches, int64_t afterMs = 0);
    static Input WheelAt(int notches, int x, int y, int64_t afterMs = 0);
    /// The front document window's border dragged until the window has this size.
    static Input ResizeWindow(int width, int height, int64_t afterMs = 0);
    /// The thumb of the front document window's vertical scroll bar dragged to
    /// a position of its document (`y`, in the window's pixels from the top).
    static Input DragThumb(int position, int64_t afterMs = 0);
    /// One finger laid on a point of the front document window's picture and
    /// moved by (dx, dy) pixels in a few steps, then lifted: a pan gesture.
    static Input Pan(int x, int y, int dx, int dy, int64_t afterMs = 0);
    /// Two fingers laid around a point of the front document window's
    /// picture, `from` pixels apart, moved in a few steps until they are `to`
    /// apart, then lifted: a zoom gesture (a spread when they part).
    static Input Pinch(int x, int y, int from, int to, int64_t afterMs = 0);
    /// Two fingers laid on a point at once and lifted: a two-finger tap.
    static Input TwoFingerTap(int x, int y, int64_t afterMs = 0);
    /// "File/Open" for the path.
    std::string GetMenuPathText() const;
    /// Whether a menu shows `shown` for the text the user gave: the ampersands
    /// of mnemonics, a trailing "..." or "…" and leading blanks (no-break
    /// spaces too) do not count.
    static bool MenuTextMatches(const Quarn::unistring& shown, const Quarn::unistring& given);

    InputKind kind{InputKind::kCloseFrontWindow};
    /// How long the user waits before acting, counted from the moment the
    /// program starts waiting with this input next in line.
    int64_t afterMs{0};
    /// Where a picture of the front window goes (absolute).
    std::string path;
    int x{0};
    int y{0};
    Quarn::unistring text;
    uint32_t virtualKey{0};
    /// Modifier keys pressed before the key, in order, and released after it.
    std::vector<uint32_t> heldKeys;
    /// The menu, then the item, then the items of its submenus.
    std::vector<Quarn::unistring> menuPath;
    /// A click of the secondary button.
    bool rightButton{false};
    /// A click of the mouse's side button: 1 back, 2 forward (0 none).
    uint8_t sideButton{0};
    /// The document window, by its title, that a drag's moves after its
    /// first and its release go to (a drag from one window to another);
    /// empty: the front one.
    std::string window;
    /// What a drop carries: files, or a text.
    std::vector<std::string> paths;
    bool dropText{false};
    /// An inspect step with a value to type.
    bool hasValue{false};
    /// The wheel's turn, and whether it is over (x, y) rather than the host's
    /// middle; a sideways turn is the wheel tilted (negative: to the right).
    int notches{0};
    bool atPoint{false};
    bool sideways{false};
    /// The size a border drag ends at.
    int width{0};
    int height{0};
    /// How far a pan moves the finger; a pinch's distance between the
    /// fingers at its start (dx) and its end (dy).
    int dx{0};
    int dy{0};
    OtherUserStep otherUser;
};

/// Takes an address of the program's own scheme the way the running program
/// takes one the desktop hands it (a link clicked in another program starts
/// the program again, which hands the address over). The program supplies it.
using AddressReceiver = void (*)(const Quarn::unistring& address);

/// Writes a picture of a window as PNG; false with `error` when it cannot.
/// The program supplies it, since drawing lies above this layer.
using PictureWriter = bool (*)(void* window, const std::string& path, std::string& error);
/// Acts as another user of the run's file as the step says; false with
/// `error` when it cannot. The program supplies it.
using OtherUserActor = bool (*)(const OtherUserStep& step, std::string& error);
/// Prints a row of the program's inspector, or types a value into it; the
/// program supplies it and says what it did.
using Inspector = void (*)(const std::string& key, bool hasValue, const std::string& value);
/// Fills the clipboard as another program would: with the text, or with the
/// file's content when a path is given; false with `error` when it cannot.
/// The program supplies it.
using ClipboardFiller = bool (*)(const Quarn::unistring& text, const std::string& path, std::string& error);
/// Writes what assistive tools are told of a window, as text; false with
/// `error` when it cannot. The program supplies it too.
using AccessibleTreeWriter = bool (*)(void* window, const std::string& path, std::string& error);

/// A run script as read: what the user does and answers, in order, and
/// whether the run continues with the solution copy of the run before it.
struct RunScript {
    bool keep{false};
    /// The run's fresh copy is made from the solution built without
    /// automatic login.
    bool protectedCopy{false};
    /// The run's fresh copy asks for kiosk mode in its file options.
    bool kioskCopy{false};
    std::vector<Input> inputs;
    std::vector<Answer> answers;
};

class ScriptedUser {
public:
    static void Queue(Answer answer);
    /// Puts the answer before every answer in line: the next window takes it.
    static void QueueFirst(Answer answer);
    /// The next answer, or the default. The values of the shown window's
    /// secret items (password fields) go to the caller only: the transcript
    /// keeps the answer without them, and the queue's copy is wiped. An
    /// answer meant for another window (Answer::forId) stays in line and the
    /// window takes its default; a `watched` window (one that runs on by
    /// itself, a progress window) takes only an answer meant for it.
    static Answer Take(const Shown& shown, const Answer& defaultAnswer,
                       const std::vector<int>& secretItems = {}, bool watched = false);
    /// Wipes the text values of an answer's secret items, once they were used.
    static void WipeSecretItems(Answer& answer, const std::vector<int>& secretItems);
    static size_t GetPendingCount();

    static const std::vector<TranscriptEntry>& GetTranscript();
    /// The window's kind, number and title, e.g. alert 10000 "Orvel".
    static std::string FormatShown(const Shown& shown);
    /// One line, e.g. alert 10000 "Orvel" "The file could not be found." -> button 1
    static std::string FormatLine(const TranscriptEntry& entry);
    static void SetEcho(bool on);

    static void QueueInput(Input input);
    /// The clock time at which the next input is due; false when none is queued.
    /// The first ask starts the input's wait.
    static bool GetNextInputDueTime(int64_t nowMs, int64_t& dueMs);
    /// Takes the next input and writes it to the transcript's echo.
    static bool TakeInput(Input& input);
    static size_t GetPendingInputCount();
    static void SetPictureWriter(PictureWriter writer);
    /// Writes the window's picture through the program's writer and says
    /// where it went ("window picture written to <path>") or why it did not.
    static bool WritePicture(void* window, const std::string& path);
    static void SetAccessibleTreeWriter(AccessibleTreeWriter writer);
    /// Writes the window's tree through the program's writer, and says where
    /// it went or why it did not, as WritePicture does.
    static bool WriteAccessibleTree(void* window, const std::string& path);
    static void SetInspector(Inspector inspector);
    /// Hands the row to the program's inspector; said when there is none.
    static void Inspect(const std::string& key, bool hasValue, const std::string& value);
    static void SetOtherUserActor(OtherUserActor actor);
    /// Acts through the program's actor and says what the other user did, or why not.
    static bool ActAsOtherUser(const OtherUserStep& step);
    static void SetClipboardFiller(ClipboardFiller filler);
    /// Fills the clipboard through the program's filler and says what it
    /// holds now, or why it does not.
    static bool FillClipboard(const Quarn::unistring& text, const std::string& path);
    static void SetAddressReceiver(AddressReceiver receiver);
    /// Hands the address to the program's receiver; false (and said) without one.
    static bool HandOverAddress(const Quarn::unistring& address);

    /// Reads a run script: one step a line; a line whose first non-blank
    /// character is '#' is a comment, and so is a blank line.
    ///   keep                         before the first step: the run continues with
    ///                                the solution copy of the run before it
    ///   protected                    before the first step: the run's fresh copy is
    ///                                of the solution built without automatic login
    ///   kiosk                        before the first step: the run's fresh copy
    ///                                asks for kiosk mode in its file options
    ///   close-window [after <ms>]    closes the front document window
    ///   quit [after <ms>]            closes the main window, as the user quitting
    ///   write-picture <path> [after <ms>]
    ///                                writes a PNG of the front document window;
    ///                                a relative path is taken from the working folder
    ///   accessible-tree <path> [after <ms>]
    ///                                writes what assistive tools are told of the front
    ///                                document window, a view a line, as text
    ///   pinch <x> <y> <from> <to> [after <ms>]
    ///                                two fingers around the point go from one distance
    ///                                apart to another (pixels): a zoom gesture
    ///   tap2 <x> <y> [after <ms>]    a two-finger tap at the point
    ///   click <x> <y> [after <ms>]  clicks the front document window at a point
    ///                                of its picture
    ///   hover <x> <y> [after <ms>]  moves the pointer, no button down, to a point
    ///                                of the front document window's picture
    ///   type <text> [after <ms>]     types the text: the rest of the line, blanks
    ///                                at either end dropped
    ///   type "<text>" [after <ms>]   types the text between the quotes exactly,
    ///                                with \" \\ \n \t for a quote, a backslash,
    ///                                a line feed and a tab
    ///   key <name> [after <ms>]      presses a key: tab, return, enter, escape,
    ///                                backspace, delete, left, right, up, down,
    ///                                home, end, page-up, page-down; each of the
    ///                                prefixes ctrl+, shift+ and alt+ holds that
    ///                                modifier down around it (key ctrl+shift+tab)
    ///   wheel <notches> [sideways] [at <x> <y>] [after <ms>]
    ///                                turns the mouse wheel over the point of the front
    ///                                document window's picture, else over the middle of
    ///                                its views; a negative turn scrolls down, or with
    ///                                sideways (the wheel tilted) to the right
    ///   resize-window <width> <height> [after <ms>]
    ///                                drags the front document window's border until the
    ///                                window has that size
    ///   menu <Menu>/<Item>[/<Submenu item>...] [after <ms>]
    ///                                chooses an item of the main window's menu bar:
    ///                                the items are brought up to date as opening the
    ///                                menu does, then the item's command goes to the
    ///                                main window; a greyed item is refused, and the
    ///                                refusal printed. Texts match without "&", a
    ///                                trailing "..." or "…" and leading blanks; of two
    ///                                items that match, the first enabled one; "\/"
    ///                                is a slash within a text (Edit/Find\/Replace)
    ///   drop <x> <y> <path>... [after <ms>]
    ///   drop <x> <y> file <path> [after <ms>]
    ///   drop <x> <y> text "<text>" [after <ms>]
    ///                                files (a path is quoted, or a word; a relative
    ///                                one is taken from the working folder) or a text
    ///                                dragged from another program and let go at the
    ///                                point of the front document window's picture
    ///   answer <button> [text <text> | path <path>]
    ///                                the answer to the next dialog, alert or chooser
    ///   answer <button> [path <path>...] [type <index>] [item <id> <value>...]
    ///                                a file dialog's answer: its files (a path is
    ///                                quoted, or ends before " path", " type" or
    ///                                " item"), its type menu's entry, its boxes
    ///   choose <item text>           the answer to the next pop-up menu: its first
    ///                                enabled item whose text matches as menu texts do
    ///   answer <button> item <id> <value> [item <id> <value>...]
    ///                                sets the dialog's items before the button is
    ///                                pressed; a value is a word, or a text in double
    ///                                quotes (with the escapes of "type"); a plain whole
    ///                                number is a number (a check box's state, a list's
    ///                                row from 0), anything else a text
    /// False with `error` as "<name>:line: problem" when a line is not understood.
    static bool ParseRunScript(const std::string& text, const std::string& name, RunScript& script,
                               std::string& error);
    /// Reads the file and queues its steps and answers; nothing is queued when
    /// a line is not understood. `keep`, `protectedCopy` and `kioskCopy`, when
    /// given, tell which solution copy the script asked for.
    static bool LoadRunScript(const std::string& path, std::string& error, bool* keep = nullptr,
                              bool* protectedCopy = nullptr, bool* kioskCopy = nullptr);
    /// A line of the headless run's account, printed with echo on.
    static void EchoLine(const std::string& line);

    /// Empties the queues and the transcript; echo stays as it is.
    static void Reset();
};

} // namespace Testing
