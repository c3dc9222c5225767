#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"

#include <cstdint>
#include <vector>

/// The pop-up menu window of a pop-up-menu field: the field's value-list
/// items with the current values checked, shown at the field.
class OVFieldPopupMenu_Win {
public:
    OVFieldPopupMenu_Win(const Quarn::CoordRect& frame, double scale) : mFrame(frame), mScale(scale) {}

    void AddItem(int32_t number, const Quarn::unistring& text) { mItems.push_back({number, text, false}); }
    void AddSeparator() { mItems.push_back({0, {}, false}); }
    int32_t GetItemCount() const { return static_cast<int32_t>(mItems.size()); }
    /// The text and number (0: a disabled item) of item n, from 1; empty and 0 outside the menu.
    Quarn::unistring GetItemText(int32_t n) const {
        return n >= 1 && n <= GetItemCount() ? mItems[n - 1].text : Quarn::unistring();
    }
    int32_t GetItemNumber(int32_t n) const {
        return n >= 1 && n <= GetItemCount() ? mItems[n - 1].number : 0;
    }
    /// Items are counted from 1; false outside the menu.
    bool IsItemChecked(int32_t n) const { return n >= 1 && n <= GetItemCount() && mItems[n - 1].checked; }
    void CheckItem(int32_t n) {
        if (n >= 1 && n <= GetItemCount()) mItems[n - 1].checked = true;
    }
    void ClearChecks() {
        for (Item& item : mItems)
            item.checked = false;
    }
    /// Shows the menu and follows the user's choice: the chosen item's number
    /// (from 1); 0 when none was chosen. Items of number 0 are shown greyed.
    int32_t Track(int32_t focusItem);
    int32_t GetFocusItem() const { return mFocusItem; }
    const Quarn::CoordRect& GetFrame() const { return mFrame; }
    double GetScale() const { return mScale; }

private:
    struct Item {
        int32_t number{0};
        Quarn::unistring text;
        bool checked{false};
    };
    Quarn::CoordRect mFrame;
    double mScale{1.0};
    int32_t mFocusItem{0};
    std::vector<Item> mItems;
};
