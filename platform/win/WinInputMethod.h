#pragma once

#include "win/AfxDialog.h"

#include <string>

// The input method's messages and values beside the composition messages of
// the dialog items (AfxDialog.h).

/// The language of the keyboard changed.
constexpr UINT WM_INPUTLANGCHANGE = 0x0051;
/// The input context's display options (wParam active, lParam the options).
constexpr UINT WM_IME_SETCONTEXT = 0x0281;
/// The input method's notices (wParam the notice).
constexpr UINT WM_IME_NOTIFY = 0x0282;
constexpr WPARAM IMN_CLOSECANDIDATE = 0x0004;
constexpr WPARAM IMN_OPENCANDIDATE = 0x0005;
/// The system's composition window in WM_IME_SETCONTEXT's display options.
constexpr LPARAM ISC_SHOWUICOMPOSITIONWINDOW = LPARAM(0x80000000u);
/// All the windows of the system's own that WM_IME_SETCONTEXT offers.
constexpr LPARAM ISC_SHOWUIALL = LPARAM(0xC000000Fu);
/// What a WM_IME_COMPOSITION brings (lParam): the composition's attributes and
/// clauses, and the result string, committed.
constexpr LPARAM GCS_COMPATTR = 0x0010;
constexpr LPARAM GCS_COMPCLAUSE = 0x0020;
constexpr LPARAM GCS_RESULTSTR = 0x0800;
/// The caret's place in the composition (ImmGetCompositionStringW answers it).
constexpr LPARAM GCS_CURSORPOS = 0x0080;
/// Attribute bytes of a composition's characters.
constexpr BYTE ATTR_INPUT = 0;
constexpr BYTE ATTR_TARGET_CONVERTED = 1;
constexpr BYTE ATTR_CONVERTED = 2;
constexpr BYTE ATTR_TARGET_NOTCONVERTED = 3;
constexpr BYTE ATTR_INPUT_ERROR = 4;
constexpr BYTE ATTR_FIXEDCONVERTED = 5;

namespace Win {
/// The system's input method commits text to a window that is no dialog item:
/// it is sent WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION with GCS_RESULTSTR
/// and WM_IME_ENDCOMPOSITION; while they are handled the input context of any
/// window that is no dialog item (ImmGetCompositionStringW with
/// GCS_RESULTSTR) reads the text. A window that leaves the composition message
/// to the default procedure gets the text as WM_CHAR messages, one a UTF-16
/// unit. False for a dialog item or no window.
/// A composition in progress is replaced by the text: no new start is sent.
bool CommitInputMethodText(HWND window, const std::u16string& text);
/// The user composes text in a window that is no dialog item: the first time
/// it is sent WM_IME_STARTCOMPOSITION, then each time WM_IME_COMPOSITION with
/// GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS. Its input context then reads the
/// composition (GCS_COMPSTR), one attribute byte a character (GCS_COMPATTR,
/// `attributes` or ATTR_INPUT for all) and the caret, at its end (GCS_CURSORPOS),
/// until the composition is committed or cancelled. False for a dialog item or
/// no window.
bool ComposeInputMethodText(HWND window, const std::u16string& text, const std::u16string& attributes = {});
/// Ends a composition without a result: an empty composition, then
/// WM_IME_ENDCOMPOSITION.
bool CancelInputMethodComposition(HWND window);
/// The default procedure's part: a composition left to it is shown by the
/// input method from then on; its end, or a new composition, hides it.
void NoteSystemComposition(bool shown);
/// A window's answer to WM_IME_SETCONTEXT: made active with options that keep
/// ISC_SHOWUICOMPOSITIONWINDOW, its compositions are shown by the input
/// method in its own window; made inactive, or without that option, none.
void NoteCompositionDisplay(HWND window, bool active, LPARAM options);
/// Whether the input method shows the window's compositions in its own
/// window (told so of the window or one it lies in); false for a window not
/// so told, whose compositions it hands over.
bool ShowsSystemCompositionWindow(HWND window);
/// The window whose composition is in progress; none between compositions.
HWND GetComposingWindow();
/// The text being committed; none outside a commit.
const std::u16string* GetCommittedInputMethodText();
} // namespace Win
