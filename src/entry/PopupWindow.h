#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "platkit/CWinKeyDownEvent.h"
#include "win/WinUser.h"

#include <memory>
#include <vector>

/// A key or typed text that reached a drop-down window after it had asked to
/// close: the field gets it, in the order it came, once the window is gone.
struct DropDownInput {
    /// A key-down, or none for typed text.
    std::unique_ptr<CWinKeyDownEvent> key;
    Quarn::unistring text;
};

/// A drop-down window under the field being edited: the calendar of a date
/// field or the list of a value list. The active object makes it, holds it
/// through this interface and closes it at its idle pass; a window never
/// closes itself from inside its own handlers.
class PopupWindow {
public:
    virtual ~PopupWindow() = default;

    /// Shows the window under the anchor, a rectangle in the coordinates of
    /// the active object's view.
    virtual void Show(const Quarn::CoordRect& anchor, bool activate) = 0;
    virtual void Hide(bool flag) = 0;
    /// True while the window is inside one of its own callbacks: the active
    /// object must then close it later.
    virtual bool IsBusy() const = 0;
    /// Selects in the window what the field holds now.
    virtual void Refresh() = 0;
    /// Writes the choice into the field; true when the window may close.
    virtual bool CommitSelection() = 0;
    /// 0 stay, 1 go to the next object, 2 go to the previous one.
    virtual int32_t GetExitMove() const = 0;
    /// The input kept for the field since the window asked to close, oldest
    /// first, handed over; empty when none.
    virtual std::vector<DropDownInput> TakePendingInput() = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetExitMove(const int32_t& move) = 0;
    virtual void Redraw(int32_t a, int32_t b) = 0;
};

/// The exit moves a drop-down window reports.
inline constexpr int32_t kPopupStay = 0;
inline constexpr int32_t kPopupNextObject = 1;
inline constexpr int32_t kPopupPreviousObject = 2;

/// A screen rectangle cut to the screen rectangle of the main frame's MDI
/// client window (unchanged when there is none).
RECT ClipToMainClientArea(const RECT& screenRect);

/// Where a drop-down window of the size of `window` goes under `anchor`
/// within `area` (all in screen coordinates): aligned as the field's text
/// (justification 3 right, 2 centred, else left), `overhang` past the anchor's
/// side and `gap` below it; above the field when it does not fit below, and
/// kept inside the area's sides.
RECT ComputePlacement(const RECT& window, const RECT& area, const RECT& anchor, int32_t justification,
                      int32_t overhang, int32_t gap);
