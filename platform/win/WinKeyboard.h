#pragma once

#include "win/WinInputMethod.h"
#include "win/WinLocale.h"

#include <cstdint>
#include <string>
#include <vector>

// Keyboard layouts and the input method's own state. The layouts installed are
// keymaps compiled by xkbcommon from the XKB configuration; each has a handle
// whose low word is its Windows language identifier and whose high word tells
// two layouts of one language apart. Keys pressed are made characters through
// the active layout's keymap. One input method serves the process: its open
// state and conversion mode follow the active layout.

using HKL = uintptr_t;

constexpr UINT KLF_ACTIVATE = 0x00000001;

/// The active layout (the thread is not looked at: one keyboard serves all).
HKL GetKeyboardLayout(DWORD thread);
/// The handles of the installed layouts in their order; without a list (or
/// count 0) the number installed.
int GetKeyboardLayoutList(int count, HKL* list);
/// Makes the layout active: a handle from the list, or a language identifier
/// alone (high word 0), which takes the first installed layout of that
/// language. The window with the keyboard hears WM_INPUTLANGCHANGE (wParam the
/// character set, lParam the new handle). 0 when no installed layout matches;
/// otherwise the layout active before.
HKL ActivateKeyboardLayout(HKL layout, UINT flags);

/// Whether the layout's language types through the input method (Japanese,
/// Korean and Chinese keyboards).
BOOL ImmIsIME(HKL layout);
/// The input method's property word; IGP_SETCOMPSTR tells what
/// ImmSetCompositionStringW takes.
constexpr DWORD IGP_SETCOMPSTR = 0x0018;
constexpr DWORD SCS_CAP_COMPSTR = 0x0001;
constexpr DWORD SCS_CAP_MAKEREAD = 0x0002;
constexpr DWORD SCS_CAP_SETRECONVERTSTRING = 0x0004;
DWORD ImmGetProperty(HKL layout, DWORD index);

/// Input contexts of our own: a context made is associated with a window in
/// place of the one it had, which ImmAssociateContext answers (the window's
/// own, its handle, when it had none).
HIMC ImmCreateContext();
BOOL ImmDestroyContext(HIMC context);
HIMC ImmAssociateContext(HWND window, HIMC context);

/// Where the input method's own composition window stands (style CFS_DEFAULT:
/// where the input method chooses).
constexpr DWORD CFS_DEFAULT = 0x0000;
constexpr DWORD CFS_RECT = 0x0001;
struct COMPOSITIONFORM {
    DWORD dwStyle{0};
    POINT ptCurrentPos{};
    RECT rcArea{};
};
BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);
BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form);

/// Where the input method's candidate window of an index stands: style
/// CFS_EXCLUDE keeps it off the area, next to the current position.
constexpr DWORD CFS_CANDIDATEPOS = 0x0040;
constexpr DWORD CFS_EXCLUDE = 0x0080;
struct CANDIDATEFORM {
    DWORD dwIndex{0};
    DWORD dwStyle{0};
    POINT ptCurrentPos{};
    RECT rcArea{};
};
/// Indexes 0 to 3; false for another or without a context.
BOOL ImmSetCandidateWindow(HIMC context, const CANDIDATEFORM* form);
BOOL ImmGetCandidateWindow(HIMC context, DWORD index, CANDIDATEFORM* form);

/// The font the input method's own composition window draws in: a height
/// below 0 is the characters' height in pixels, a width of 0 the face's own.
struct LOGFONTW {
    LONG lfHeight{0};
    LONG lfWidth{0};
    LONG lfWeight{0};
    BYTE lfItalic{0};
    BYTE lfCharSet{0};
    WCHAR lfFaceName[32]{};
};
/// Both false without a context; a context's font is the input method's
/// default (no face, height 0) until one is set.
BOOL ImmGetCompositionFontW(HIMC context, LOGFONTW* font);
BOOL ImmSetCompositionFontW(HIMC context, const LOGFONTW* font);

/// The input method open or closed, and its conversion and sentence modes.
constexpr DWORD IME_CMODE_NATIVE = 0x0001;
constexpr DWORD IME_CMODE_KATAKANA = 0x0002;
constexpr DWORD IME_CMODE_FULLSHAPE = 0x0008;
constexpr DWORD IME_CMODE_ROMAN = 0x0010;
BOOL ImmGetOpenStatus(HIMC context);
BOOL ImmSetOpenStatus(HIMC context, BOOL open);
BOOL ImmGetConversionStatus(HIMC context, DWORD* conversion, DWORD* sentence);
BOOL ImmSetConversionStatus(HIMC context, DWORD conversion, DWORD sentence);

/// A text handed back to the input method to be converted again: the
/// structure heads a block that holds the characters from dwStrOffset on.
struct RECONVERTSTRING {
    DWORD dwSize{0};
    DWORD dwVersion{0};
    DWORD dwStrLen{0};
    DWORD dwStrOffset{0};
    DWORD dwCompStrLen{0};
    DWORD dwCompStrOffset{0};
    DWORD dwTargetStrLen{0};
    DWORD dwTargetStrOffset{0};
};
constexpr DWORD SCS_SETRECONVERTSTRING = 0x00010000;
constexpr DWORD SCS_QUERYRECONVERTSTRING = 0x00020000;
/// SCS_QUERYRECONVERTSTRING: the input method accepts the text when it is open
/// on an input-method layout and narrows the composition to the characters it
/// converts (offsets in bytes). SCS_SETRECONVERTSTRING: those characters
/// become the composition of the context's window, as though typed.
BOOL ImmSetCompositionStringW(HIMC context, DWORD index, void* composition, DWORD compositionBytes, void* reading,
                              DWORD readingBytes);

/// The default ANSI code page of a locale (LOCALE_IDEFAULTANSICODEPAGE), as
/// digits.
constexpr DWORD LOCALE_IDEFAULTANSICODEPAGE = 0x1004;
/// The character set of a code page (TCI_SRCCODEPAGE: the source is the code
/// page itself).
struct CHARSETINFO {
    UINT ciCharset{0};
    UINT ciACP{0};
};
constexpr DWORD TCI_SRCCODEPAGE = 2;
BOOL TranslateCharsetInfo(DWORD* source, CHARSETINFO* info, DWORD flags);

namespace Win {
/// The default ANSI code page of a Windows language.
UINT DefaultAnsiCodePage(WORD language);
/// The xkb layout name of a Windows language identifier, and back; one table
/// serves both ways (docs/input-methods.md shows it). Empty or 0 when the
/// table has none.
std::string XkbLayoutForLanguage(WORD language);
WORD LanguageForXkbLayout(const std::string& layout);
/// Installs the layouts named (xkb names, comma-separated, "us,jp,kr"; a
/// variant in brackets, "us(dvorak)"), the first active. A name xkb cannot
/// compile, or without a language of the table, is left out and named in
/// `refused`; when none compiles the layouts stay as they were and the answer
/// is false.
bool SetKeyboardLayouts(const std::string& names, std::vector<std::string>* refused = nullptr);
/// The xkb name of an installed layout; empty for another handle.
std::string GetKeyboardLayoutName(HKL layout);
/// The character a key types on the active layout (the key named by its
/// virtual key, at its place on a US keyboard), with Shift and Caps Lock as
/// given; 0 for a key that types none.
char16_t CharacterOfKey(int virtualKey, bool shift, bool capsLock);

/// The input method's own composition window, shown while a window composes
/// and leaves the composition to the default procedure (it does not draw it
/// itself): the composition's text, where the window's context placed the
/// composition window (client coordinates of the window; CFS_DEFAULT: at the
/// client area's top left) and the font it set.
struct CompositionWindowState {
    HWND window{nullptr};
    std::u16string text;
    COMPOSITIONFORM form;
    LOGFONTW font;
};
/// False while no such window is shown.
bool GetCompositionWindowState(CompositionWindowState& state);
} // namespace Win
