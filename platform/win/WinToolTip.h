#pragma once

#include "win/WinUser.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// The window system's one tooltip window. A window registered as a tool shows
/// its text in a small window under the pointer once the pointer has rested over
/// it; the tip goes when the pointer leaves the tool or a button is pressed.
/// The tip follows the mouse messages as they are dispatched, so it sees every
/// window's pointer without their help. UI thread only.
namespace Win {

/// The text a tool shows at a point of its client area; empty where it shows none.
using ToolTipTextAt = std::function<std::u16string(POINT clientPoint)>;

/// How long the pointer rests over a tool before its tip shows.
constexpr UINT kToolTipRestMs = 500;

/// The width in pixels of one line of a tip's text, in the font tips are
/// drawn in. The program installs the measure of that font; without one a
/// character counts kToolTipCharWidth pixels.
using ToolTipLineWidth = std::function<int(std::u16string_view line)>;
constexpr int kToolTipCharWidth = 6;
/// A tip's row height and the room around its text (left and right together).
constexpr int kToolTipRowHeight = 18;
constexpr int kToolTipPadding = 8;
void SetToolTipLineWidth(ToolTipLineWidth measure);
/// The lines of a tip's text: CR, LF and CR LF each end a line.
std::vector<std::u16string> ToolTipLines(std::u16string_view text);

/// Registers `window` as a tool with one text over all of it (replacing what it had).
void AddToolTip(HWND window, std::u16string text);
/// Registers `window` as a tool whose text depends on where the pointer is.
void AddToolTip(HWND window, ToolTipTextAt textAt);
/// Registers every child of `window` that has a control number as a tool whose
/// text is the string with that number in the `resources` module; a child
/// without such a string shows none.
void AddChildToolTips(HWND window, HINSTANCE resources);
void RemoveToolTip(HWND window);
/// The text the window's tool shows at a point of its client area (the
/// window system's TTM_GETTEXT); empty when the window has no tool.
std::u16string GetToolTipText(HWND window, POINT clientPoint);

/// The tip as the user sees it: its text, its rectangle on the screen (a row
/// for each line, as wide as the widest) and the tool it stands for.
struct ToolTipWindow {
    bool shown{false};
    HWND tool{nullptr};
    std::u16string text;
    RECT rect{};
};
/// The tip shown now; not shown once its tool is gone or hidden.
ToolTipWindow GetToolTipWindow();

/// The tracking tip: one tip that a drag moves along with it, shown at once at
/// `screenPoint` (its top-left) for the `owner` window and kept while buttons
/// are held, until HideTrackingToolTip.
/// While it shows, the resting tips wait.
void ShowTrackingToolTipAt(HWND owner, const std::u16string& text, POINT screenPoint);
void HideTrackingToolTip();

namespace Detail {
/// Called for every dispatched message: pointer moves start or end a rest,
/// presses and leaving hide the tip.
void RelayToolTipMessage(const MSG& message);
/// Forgets every tool and the tip (the window system's reset).
void ResetToolTips();
} // namespace Detail

} // namespace Win
