#pragma once

#include "win/AfxWnd.h"

#include <vector>

/// The shares of a dialog's growth in width by which an item's left and right
/// edges move: (0, 0) stays, (1, 1) follows the right border, (0, 1) stretches.
struct CNSFlexHorizontalConstraint {
    double left{0};
    double right{0};
};
/// The same for the top and bottom edges and the growth in height.
struct CNSFlexVerticalConstraint {
    double top{0};
    double bottom{0};
};

/// Moves and sizes a dialog's items as the dialog's client area changes size,
/// each by its constraints, from where they stood at the base size.
class CNSFlexConstraintList {
public:
    explicit CNSFlexConstraintList(CWnd& dialog) : mDialog(dialog) {}

    void AddConstraint(int id, CNSFlexHorizontalConstraint horizontal, CNSFlexVerticalConstraint vertical);
    /// The client size the items' present places belong to; they are noted now.
    void SetClientBaseSize(int width, int height);
    /// Places every constrained item for a client area of this size. A size
    /// below the base moves nothing back past where the base put it.
    void PositionControls(int width, int height);
    bool IsEmpty() const { return mEntries.empty(); }

private:
    struct Entry {
        int id{0};
        CNSFlexHorizontalConstraint horizontal;
        CNSFlexVerticalConstraint vertical;
        RECT base{};
    };
    CWnd& mDialog;
    std::vector<Entry> mEntries;
    int mBaseWidth{0};
    int mBaseHeight{0};
};
