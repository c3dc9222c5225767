#pragma once

// The desktop a window system may show its windows on. Headless (the default,
// and every test that does not start a desktop) there is none: windows are
// drawn into their surfaces only, input comes from the scripted user and the
// pump moves the clock. A display layer installed at start-up (Win::SetDisplay)
// shows each top-level window, presents what is drawn into it and its children,
// and turns the desktop's input into the messages the windows already handle;
// the pump then waits on the desktop in real time and the clock follows it.
//
// Everything here runs on the UI thread, except Wake.

#include "win/WinUser.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Testing {
struct Shown;
}

namespace Win {

/// Set in a WM_KEYDOWN's lParam by a display whose input method commits the
/// key's text itself (as WM_CHAR): TranslateMessage then makes characters only
/// for the keys that type none (Backspace, Tab, Return, Escape).
constexpr LPARAM kKeyTextByInputMethod = LPARAM(1) << 25;

/// A file chooser's question, and a person's answer.
struct FileChoice {
    struct Filter {
        std::u16string name;
        std::u16string patterns; // "*.csv;*.txt"
    };
    bool save{false};
    std::u16string title;
    std::u16string name; // the name proposed, or a path: its folder is where the chooser opens
    std::vector<Filter> filters;
    int typeIndex{0}; // from 1 (0: none); on return, the one chosen
    bool multiple{false};
    /// A folder is chosen rather than a file; `name` is where the chooser opens.
    bool folder{false};
    /// Items of the program's own shown beside the files: check boxes (a
    /// dialog's "Store only a reference to the file"), drop-down lists and
    /// buttons (a save dialog's "Options..."); on return, as the person left them.
    struct Option {
        enum class Kind { kCheckBox, kList, kButton };
        int item{0};
        std::u16string text;
        bool checked{false};
        bool enabled{true};
        Kind kind{Kind::kCheckBox};
        /// A list's rows and the one chosen, from 0 (-1: none).
        std::vector<std::u16string> rows;
        int selected{-1};
    };
    std::vector<Option> options;
    /// Told, while the chooser is up, that the person clicked a box, chose a
    /// row or pressed a button of `options` (the option as it is now): the
    /// program acts as on that click and leaves in `options` what its items
    /// show afterwards. False when the program ended the choice there.
    std::function<bool(FileChoice&, const Option&)> acted;
    /// Told, while the chooser is up, of the file the person picked or typed
    /// (as the platform names it): the program takes it as the name in its
    /// dialog, as when the chooser is answered, and leaves in `options` what
    /// its items show afterwards (a button woken by the name). False when the
    /// program ended the choice there.
    std::function<bool(FileChoice&, const std::string&)> named;
    /// On return, what was chosen, as the platform names it.
    std::vector<std::string> paths;
};

/// What a drag that leaves the program offers other programs: data under a
/// MIME type.
struct DragOffer {
    std::string mimeType;
    std::vector<uint8_t> bytes;
};

class IDisplay {
public:
    virtual ~IDisplay() = default;

    /// A top-level window was shown, hidden, moved, resized, retitled or had
    /// its menu bar set: the display brings its own window up to date.
    virtual void TopLevelChanged(HWND window) = 0;
    /// A top-level window is going; events for it are dropped from now on.
    virtual void TopLevelDestroyed(HWND window) = 0;
    /// Pixels of the window (a top-level window or one inside it) changed in the
    /// rectangle, in the window's client coordinates.
    virtual void Damaged(HWND window, const RECT& rect) = 0;
    /// The items of a window's menu bar may have changed (DrawMenuBar).
    virtual void MenuBarChanged(HWND window) = 0;
    /// Shows the pop-up menu at the pointer and returns the command chosen, 0 for none.
    virtual UINT TrackPopupMenu(HMENU menu, HWND owner) = 0;
    /// The pointer shape the program shows now (an IDC_ number; 0 hides it).
    virtual void CursorChanged(int cursorId) = 0;
    /// Shows a dialog window (class "#32770", its items its children) as a
    /// desktop dialog, modal to its owner's top-level window: as an alert (its
    /// texts, its buttons and its icon kind), or laid out from its items. The desktop dialog follows the items'
    /// state each time the display waits, and what a person does there reaches
    /// the dialog as the messages its items send (BN_CLICKED, EN_CHANGE, a
    /// row's pick); Escape and the close box as IDCANCEL. It goes with the
    /// dialog's window. False when the display cannot show it.
    virtual bool ShowDialog(HWND /*dialog*/, HWND /*owner*/, bool /*alert*/) { return false; }
    /// Shows a dialog window as a palette: laid out as ShowDialog does, beside
    /// the owner's top-level window and modal to nothing. It follows its
    /// items and its window's being shown or hidden as a dialog's face does.
    virtual bool ShowPalette(HWND /*dialog*/, HWND /*owner*/) { return false; }
    /// Shows a file chooser modal to the owner's top-level window and waits
    /// for a person's choice, the program's timers and posts going on. A path
    /// that cannot be what is asked (a folder, a missing or unreadable file to
    /// open, a folder or a read-only file to save over) is refused there with
    /// the reason; replacing a file is asked first. 1 chosen, 0 cancelled, -1
    /// when the display has no chooser.
    virtual int ChooseFiles(HWND /*owner*/, FileChoice& /*choice*/) { return -1; }
    /// Shows the desktop's colour chooser modal to the owner's top-level
    /// window, starting at `colorRef` (0x00BBGGRR), and waits as ChooseFiles
    /// does: 1 with the colour chosen in `colorRef`, 0 cancelled, -1 when the
    /// display has no chooser.
    virtual int ChooseColor(HWND /*owner*/, uint32_t& /*colorRef*/) { return -1; }

    /// Whether the pointer is over no window of the program: over another
    /// program's window, where a drag is the desktop's to carry.
    virtual bool IsPointerOutside() { return false; }
    /// Carries a drag begun in `window` on to other programs, the mouse button
    /// still held: the offers under their MIME types, and `file` (a copy of
    /// the first offer) as a file list (text/uri-list). Waits until it is
    /// dropped or given up, the program's timers and posts going on; true
    /// when another program took it.
    virtual bool DragOut(HWND /*window*/, const std::vector<DragOffer>& /*offers*/, const std::string& /*file*/) {
        return false;
    }

    /// Waits for the desktop's events for at most `timeoutMs` (negative: until
    /// one comes or Wake is called) and delivers them. False when the display is
    /// gone: the program must end.
    virtual bool Wait(int64_t timeoutMs) = 0;
    /// Ends a Wait early; safe from any thread.
    virtual void Wake() = 0;
    /// Milliseconds of real time since the display was installed.
    virtual int64_t GetElapsedMilliseconds() = 0;
};

/// Installs the display (none: headless again). The clock follows the
/// display's real time from now on.
void SetDisplay(IDisplay* display);
IDisplay* GetDisplay();

/// A modal window (dialog, alert, file chooser) the desktop has no face for
/// yet. On the desktop nobody would see it, so it must never be answered by its
/// default button: it ends as cancelled, and standard error names it. True
/// then; false headless, where the scripted user answers it.
bool EndsUnseenOnDesktop(const Testing::Shown& shown);

/// A save-file question on the desktop's chooser, opening at `path`: 1 with
/// the path chosen in `path`, 0 cancelled, -1 without a desktop.
int ChooseSavePath(const std::u16string& title, std::string& path);

/// The display went away under the program, which then ends in error
/// (its exit code 1, whatever the end it takes).
bool WasDisplayLost();

/// Moves the clock on to the real time passed, running what fell due. Nothing
/// without a display.
void FollowRealTime();

/// A window's surface as it is, for presenting: rows that nothing wrote yet are
/// settled first. Null (and 0 sizes) for a window never drawn into.
const uint32_t* PeekWindowSurface(HWND window, int& width, int& height);

/// Draws the face of a window that keeps no surface of its own (a bar over a
/// document, a control on it, a drop-down's calendar) as the program shows it
/// in its pictures, for a window of width x height: `part` gets where the face
/// lies in the window's client area, and `pixels` its pixels, 0xAARRGGBB
/// premultiplied, rows top first, transparent where the face leaves what lies
/// behind it. False for a window that has no such face.
using FacePainter = bool (*)(HWND window, int width, int height, RECT& part, std::vector<uint32_t>& pixels);
/// The program's painter of faces, installed at start-up; none draws nothing.
void SetFacePainter(FacePainter painter);
bool PaintWindowFace(HWND window, int width, int height, RECT& part, std::vector<uint32_t>& pixels);

/// Draws a tip's face (its box and its text's lines) as the program shows it
/// in its pictures, width x height pixels as a face's.
using ToolTipPainter = bool (*)(const std::u16string& text, int width, int height,
                                std::vector<uint32_t>& pixels);
/// The program's painter of tips, installed at start-up; none draws nothing.
void SetToolTipPainter(ToolTipPainter painter);
bool PaintToolTipFace(const std::u16string& text, int width, int height, std::vector<uint32_t>& pixels);

/// Counts the changes to what windows show that their surfaces do not hold: a
/// window invalidated, retitled, enabled or disabled, shown, hidden, moved or
/// destroyed, a control's state set, a tip shown or hidden. A display showing faces draws them again
/// only after the count moved on.
uint64_t GetFaceChangeCount();
void NoteFaceChanged();

/// A window the program shows over its documents as a drop-down (a calendar, a
/// value list): a child of an MDI client that is none of its documents.
bool IsDropDownWindow(HWND window);

} // namespace Win
