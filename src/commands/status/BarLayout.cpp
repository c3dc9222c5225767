/*
 * Places controls along a bar between two cursors, and holds the record of which control shows in
 * which mode. A layout pass begins with BeginLayout, which sets both cursors; each LayoutItems
 * call then takes room from one side, so earlier groups are served first. The same call moves,
 * shows or hides the real windows. LayoutBarVisibility is independent of this: it copies the
 * standing tables once, its updates change the copy, and IsVisible reads it.
 */
#include "commands/status/BarLayout.h"

#include "basekit/Unicode.h"
#include "win/AfxWnd.h"

#include <cstdlib>

// The sign of the width carries the fill flag: -10 becomes width 10 with fill set, where 10 is the
// least room the spacer needs.
BarLayoutItem CBarBase::SpacerItem(int32_t width) {
    BarLayoutItem item;
    item.width = std::abs(width);
    item.fill = width < 0;
    return item;
}

BarLayoutItem CBarBase::WindowItem(CWnd* window, int32_t width, bool visible) {
    BarLayoutItem item;
    item.visible = visible;
    item.width = std::abs(width);
    item.fill = width < 0;
    item.isWindow = true;
    item.window = window;
    return item;
}

// Five pixels stay free at each end, so a client width of 200 puts the cursors at 5 and 195.
void CBarBase::BeginLayout(int32_t clientWidth) {
    mLeft = 5;
    mRight = clientWidth - 5;
}

// With cursors 5 and 195, widths 10 and 50 from the left land at x 5 and 15 and leave the left
// cursor at 65. From the right they land at 185 and 135, so such a group is listed from the edge
// inward.
void CBarBase::LayoutItems(std::vector<BarLayoutItem>& items, bool fromRight) {
    int32_t needed = 0;
    for (const BarLayoutItem& item : items)
        if (item.visible) needed += item.width;
    // Decided once: a group shows whole or not at all.
    const bool room = mRight - mLeft >= needed;
    int32_t spacers = 0;
    bool anyWindow = false;
    for (BarLayoutItem& item : items) {
        const bool placed = item.visible && room;
        if (placed) {
            // The room check counted only the minimum width; the real one is written back into the
            // caller's item.
            if (item.fill) item.width = mRight - mLeft;
            if (fromRight) {
                // From the right the cursor moves first, because x is the item's left edge.
                mRight -= item.width;
                item.x = mRight;
            } else {
                item.x = mLeft;
            }
            if (item.isWindow && item.window && item.window->GetSafeHwnd()) {
                RECT client{};
                ::GetClientRect(item.window->GetSafeHwnd(), &client);
                // The control keeps its own height and sits on the bar's bottom: 17 high in a bar
                // of 21 gives y 4.
                const int32_t h = client.bottom - client.top;
                ::MoveWindow(item.window->GetSafeHwnd(), item.x, mHeight - h, item.width, h, TRUE);
            }
            if (!fromRight) mLeft += item.width;
        }
        if (item.isWindow) {
            item.shown = placed;
            // Tests the wish to show, not the placing, so visible controls that lacked room still
            // count.
            anyWindow = anyWindow || item.visible;
            if (item.window && item.window->GetSafeHwnd())
                ::ShowWindow(item.window->GetSafeHwnd(), placed ? SW_SHOWNORMAL : SW_HIDE);
        } else {
            spacers += item.width;
        }
    }
    if (!anyWindow) {
        if (fromRight)
            mRight += spacers;
        else
            mLeft -= spacers;
    }
}

namespace {

constexpr int32_t kBrowse = 0, kFind = 1, kPreview = 3;

// The standing tables: the controls each mode shows before any update.
struct Shown {
    int32_t control;
    bool modes[4]; // browse, find, layout, preview
};
// An id with four false entries can still be turned on by an update, as 50283 is in
// UpdateViewStyle.
constexpr Shown kStandingTables[] = {
    {100, {true, true, true, true}},     {101, {true, true, true, true}},    {102, {false, false, true, false}},
    {51164, {false, false, true, false}}, {51430, {false, false, true, false}}, {103, {false, false, true, false}},
    {104, {true, true, false, true}},    {50197, {true, true, false, true}}, {50198, {true, true, false, true}},
    {50199, {true, true, false, true}},  {49157, {true, false, false, false}}, {49155, {false, false, false, true}},
    {113, {false, true, false, false}},  {105, {false, true, false, false}}, {106, {false, true, false, false}},
    {107, {false, true, false, false}},  {108, {false, true, false, false}}, {109, {true, true, false, true}},
    {110, {true, true, false, true}},    {112, {false, false, false, false}}, {49159, {true, true, false, true}},
    {115, {false, false, true, false}},  {51403, {false, false, true, false}}, {51404, {false, false, true, false}},
    {114, {false, false, true, false}},  {51329, {false, false, true, false}}, {51228, {false, false, true, false}},
    {50204, {true, false, false, false}}, {49156, {false, false, false, false}}, {111, {false, false, true, false}},
    {50283, {false, false, false, false}}, {51174, {false, false, true, false}}, {51175, {false, false, true, false}},
    {51240, {false, false, true, false}}, {51241, {false, false, true, false}}, {51242, {false, false, true, false}},
    {51243, {false, false, true, false}}, {51246, {false, false, true, false}}, {51247, {false, false, true, false}},
    {51248, {false, false, true, false}}, {51249, {false, false, true, false}}, {51282, {false, false, true, false}},
    {51348, {false, false, true, false}}, {51312, {false, false, true, false}}, {51250, {false, false, true, false}},
};

} // namespace

LayoutBarVisibility::LayoutBarVisibility() {
    for (const Shown& row : kStandingTables)
        for (int32_t mode = 0; mode < 4; ++mode)
            mTables[mode][row.control] = row.modes[mode];
}

bool LayoutBarVisibility::IsVisible(int32_t mode, int32_t control) const {
    // The range check comes before the array index; find leaves the table unchanged for an unknown
    // id.
    if (mode < 0 || mode > 3) return false;
    const auto found = mTables[mode].find(control);
    return found != mTables[mode].end() && found->second;
}

void LayoutBarVisibility::UpdateViewStyle(int32_t viewStyle) {
    mTables[kBrowse][50283] = viewStyle == 2;
}

void LayoutBarVisibility::UpdateScriptPause(bool pausedHere, bool canAbort) {
    // Layout mode is left out, so these three ids keep their false entries there.
    for (int32_t mode : {kBrowse, kFind, kPreview}) {
        mTables[mode][109] = pausedHere;
        mTables[mode][110] = pausedHere;
        mTables[mode][49159] = pausedHere && canAbort;
    }
}

// Only the theme name is cut, and by graphemes, so a letter and its combining marks are not split.
Quarn::unistring LayoutBarThemeLabel(const Quarn::unistring& caption, const Quarn::unistring& themeName) {
    return caption + Quarn::Unicode::TruncateGraphemes(themeName, 22);
}
