#pragma once

// The status bars' layout: groups of controls and spacers placed from the left
// or the right edge, each group whole or not at all; and the layout bar's rules
// of what shows in which mode.

#include "basekit/unistring.h"

#include <cstdint>
#include <map>
#include <vector>

class CWnd;
class DocWindowStatusModel;

/// One entry of a layout group: a control or a spacer.
struct BarLayoutItem {
    bool visible{true};
    int32_t width{0};
    /// Takes all the room left when it is placed.
    bool fill{false};
    bool isWindow{false};
    CWnd* window{nullptr};
    /// Where the layout put it, and whether it shows.
    int32_t x{0};
    bool shown{false};
};

class CBarBase {
public:
    explicit CBarBase(int32_t height = 21) : mHeight(height) {}
    virtual ~CBarBase() = default;

    static BarLayoutItem SpacerItem(int32_t width);
    static BarLayoutItem WindowItem(CWnd* window, int32_t width, bool visible);
    /// Places one group; a group without a visible control gives its spacers back.
    virtual void LayoutItems(std::vector<BarLayoutItem>& items, bool fromRight);
    /// Starts a layout pass over a client area this wide.
    void BeginLayout(int32_t clientWidth);
    int32_t GetLeftCursor() const { return mLeft; }
    int32_t GetRightCursor() const { return mRight; }

private:
    int32_t mHeight;
    int32_t mLeft{0};
    int32_t mRight{0};
};

/// What the layout bar shows in each mode: a copy of the standing tables that
/// the bar's updates change.
class LayoutBarVisibility {
public:
    LayoutBarVisibility();
    /// Hidden for an id that a mode's table does not hold.
    bool IsVisible(int32_t mode, int32_t control) const;
    /// In browse mode the table view's own button shows only in view style 2.
    void UpdateViewStyle(int32_t viewStyle);
    /// The pause label and Continue while a script is paused here; Cancel only
    /// when the script may also be aborted.
    void UpdateScriptPause(bool pausedHere, bool canAbort);

private:
    std::map<int32_t, bool> mTables[4];
};

/// The theme label: the caption, then the theme name cut at 22 graphemes.
Quarn::unistring LayoutBarThemeLabel(const Quarn::unistring& caption, const Quarn::unistring& themeName);
