#pragma once

#include "basekit/Coord.h"

/// Where pasted and duplicated objects go in one window's layout mode: a
/// paste series steps down and right by 9 points, a paste that starts a new
/// series is centred on the last click, and a duplicate repeats the distance
/// by which the previous duplicate was moved from its source. A series belongs
/// to the objects that started it: other objects pasted start their own, from
/// where they came from. Points and rectangles are the layout's.
class PastePlacement {
public:
    PastePlacement() { ResetPasteOrigin(); }

    void ResetPasteOrigin();
    /// The displacement for objects whose bounds are `rect`, pasted now;
    /// `lastClick` is the window's last click point.
    Quarn::CoordPoint ComputePasteOffset(const Quarn::CoordRect& rect, Quarn::CoordPoint lastClick);
    /// The displacement for a duplicate of a selection with those bounds.
    Quarn::CoordPoint ComputeDuplicateOffset(const Quarn::CoordRect& rect);
    void SetDuplicateRect(const Quarn::CoordRect& rect) { mDuplicateRect = rect; }
    const Quarn::CoordRect& GetDuplicateRect() const { return mDuplicateRect; }
    /// The selection's bounds as a paste begins; zero when nothing is selected,
    /// which starts a new series.
    void SetSelectionReferenceRect(const Quarn::CoordRect& rect) { mSelectionReference = rect; }
    /// The selection was emptied: the next duplicate starts afresh and a new
    /// series is centred on the last click.
    void SelectionCleared();
    /// A press on an object: the next paste starts a new series.
    void StartNewSeries() { mNewSeries = true; }
    /// A context menu opened at the last click: its Paste is centred there.
    void StartSeriesAtClick() {
        mPasteAtClick = true;
        mNewSeries = true;
    }

    /// A move of the selection ended, from `moveStart` to `moved` (top-left
    /// corners). Moving the objects just pasted adds the move to the series'
    /// step; moving others starts the next paste twice the move away. A
    /// position that is not finite or lies beyond the layout is ignored.
    void LearnPasteOffset(Quarn::CoordPoint moveStart, Quarn::CoordPoint moved);
    Quarn::CoordPoint GetNextPastePosition() const { return mNextPaste; }
    void SetNextPastePosition(Quarn::CoordPoint point) { mNextPaste = point; }

private:
    /// The bounds of the objects the current series pastes; zero before the first paste.
    Quarn::CoordRect mPasteRect;
    Quarn::CoordPoint mAnchor;
    Quarn::CoordPoint mNextPaste;
    Quarn::CoordPoint mPasteOffset{9, 9};
    bool mNewSeries{false};
    bool mPasteAtClick{false};
    Quarn::CoordRect mDuplicateRect;
    Quarn::CoordRect mSelectionReference;
};
