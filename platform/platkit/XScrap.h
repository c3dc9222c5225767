#pragma once

#include "basekit/QuadChar.h"
#include "basekit/unistring.h"
#include "win/WinUser.h"

#include <cstdint>
#include <functional>
#include <vector>

/// The desktop's clipboard, which the program's stands on in the desktop front
/// (installed by the display layer; headless there is none).
class IDesktopClipboard {
public:
    virtual ~IDesktopClipboard() = default;
    /// The program's clipboard has new content: the desktop offers it to every
    /// program from now on, as text, as a picture and in the program's own types.
    virtual void Offer() = 0;
    /// The types another program's content holds: text as WTXT and TEXT,
    /// pictures as PNG, and the program's own types from another of its runs.
    virtual std::vector<Quarn::QuadChar> GetTypes() = 0;
    /// Another program's content as the type; false when it cannot be had.
    virtual bool Fetch(Quarn::QuadChar type, std::vector<uint8_t>& data) = 0;
    /// The user selected text in the program: the desktop's selection (the
    /// one a middle click pastes) offers it from now on.
    virtual void OfferSelected(const Quarn::unistring& text) = 0;
    /// The desktop's selection as text, whoever selected it last; false when
    /// nothing is selected anywhere.
    virtual bool FetchSelected(Quarn::unistring& text) = 0;
};

/// Platkit's clipboard layer, and the one clipboard of the program: an
/// in-process store of data by four-character type (the flavour table below),
/// which every copy, cut and paste reads and writes; on a desktop it is also the
/// desktop's clipboard (IDesktopClipboard). A change of its content
/// is announced to the head of the clipboard viewer chain. The main window is
/// a viewer in that chain: it learns of every change of the clipboard and
/// passes the news on to the viewer after it. The program promises no formats
/// to render later.
class XScrap {
public:
    // The flavours, the same values as Quarn::QuadChar's.
    static constexpr Quarn::QuadChar kType_TEXT = Quarn::QuadChar::kType_TEXT;
    static constexpr Quarn::QuadChar kType_WTXT = Quarn::QuadChar::kType_WTXT;
    static constexpr Quarn::QuadChar kType_utxt = Quarn::QuadChar::kType_utxt;
    static constexpr Quarn::QuadChar kType_LIST = Quarn::QuadChar::kType_LIST;
    static constexpr Quarn::QuadChar kType_XMLO2 = Quarn::QuadChar::kType_XMLO2;
    static constexpr Quarn::QuadChar kType_DIB = Quarn::QuadChar::kType_DIB;
    static constexpr Quarn::QuadChar kType_WAVE = Quarn::QuadChar::kType_WAVE;
    static constexpr Quarn::QuadChar kType_HDrop = Quarn::QuadChar::kType_HDrop;
    static constexpr Quarn::QuadChar kType_FPth = Quarn::QuadChar::kType_FPth;
    /// Themes as one XML document of UTF-8 text; private to the program.
    static constexpr Quarn::QuadChar kType_XMTH{"XMTH"};

    /// The flavour number of a type (0 to 31; XMLD is 0), -1 for a type
    /// outside the table. Every video type shares 28, every audio type 29.
    static int32_t GetFlavorNumber(Quarn::QuadChar type);
    /// 1 << the flavour number; 0 outside the table.
    static uint32_t GetFlavorBit(Quarn::QuadChar type);

    /// Empties the clipboard.
    static void ClearScrap();
    /// Adds the data under its type, replacing what the type held; the other
    /// types stay. Copies put a whole set of types after ClearScrap.
    static void PutScrap(Quarn::QuadChar type, std::vector<uint8_t> data);
    static bool TestScrap(Quarn::QuadChar type);
    /// False, leaving `data` alone, when the clipboard holds no such type.
    static bool GetScrap(Quarn::QuadChar type, std::vector<uint8_t>& data);
    /// The types held, in the order they were put.
    static std::vector<Quarn::QuadChar> GetScrapTypes();
    /// Puts the text as both text types: WTXT (UTF-16) and TEXT (UTF-8).
    static void PutText(const Quarn::unistring& text);
    /// The clipboard's text: WTXT, else TEXT. False when it holds neither.
    static bool GetText(Quarn::unistring& text);

    /// Joins the viewer chain with the main window.
    static void Init(HWND mainWindow, void* palette);
    /// Leaves the viewer chain.
    static void StopWinScrap();
    static HWND GetOwnerWindow();
    /// The viewer after the main window in the chain; none at its end.
    static HWND GetNextViewer();
    /// Changes whenever the clipboard's content does: new content, or the clipboard emptied.
    static uint32_t GetScrapCount();

    // The clipboard messages of the main window.
    static void DrawClipMsg(WPARAM wParam, LPARAM lParam);
    static void ChangeChainMsg(WPARAM wParam, LPARAM lParam);
    static void RenderMsg(WPARAM format);
    static void RenderAllMsg();
    static void DestroyClipMsg();

    /// The text the user selected last, apart from the clipboard: a middle
    /// click pastes it. On a desktop it is the desktop's selection, which
    /// another program may have taken since; without one the program keeps it.
    static void PutSelectedText(const Quarn::unistring& text);
    /// False when no text is selected.
    static bool GetSelectedText(Quarn::unistring& text);

    /// Puts the program's clipboard on the desktop's (none: the program's own
    /// store only, as headless).
    static void SetDesktopClipboard(IDesktopClipboard* desktop);
    /// Another program took the desktop's clipboard: the store is emptied and
    /// reads come from the desktop until the program puts something again.
    /// Viewers hear of it as of any change.
    static void DesktopClipboardTaken();

    /// Called while a format is rendered (0: all of them), so a test sees the
    /// state around it; none by default.
    static void SetRenderObserver(std::function<void(WPARAM format)> observer);
};
