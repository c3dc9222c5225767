#pragma once

#include "basekit/Coord.h"
#include "viewkit/CVComposite.h"

class ActiveObjectView;

/// The text-input adapter view of the field being edited: the active object
/// view places it into the edited object and activates it there. Its text and
/// scroll-bar views come with the text engine; here it keeps its place, its
/// activation and the scroll position of its text.
class ActiveTextView : public CVComposite {
public:
    ActiveTextView() = default;

    /// With its active object view and the value of the layout view controller.
    void Init(ActiveObjectView& owner, int32_t value) {
        mOwner = &owner;
        mValue = value;
    }
    void SetTextHost(void* host) { mTextHost = host; }
    void* GetTextHost() const { return mTextHost; }
    ActiveObjectView* GetOwner() const { return mOwner; }
    /// Forgets the last activation before the view is placed again.
    void Reset() {
        mActive = false;
        mClickPending = false;
    }
    /// Activates at its bounds; a click entering the field makes the coming
    /// button-up place the insertion point.
    void Activate(bool click) {
        mActive = true;
        mClickPending = click;
    }
    bool IsActive() const { return mActive; }
    bool IsClickPending() const { return mClickPending; }
    /// The text's scroll position inside its scroll view.
    void ScrollTo(Quarn::CoordPoint position) { mScroll = position; }
    Quarn::CoordPoint GetScrollPosition() const { return mScroll; }
    /// The text view of the edited object, whose text this view edits in its place.
    void SetTextObject(IView* text) { mTextObject = text ? text->ID() : 0; }
    IView* GetTextObject() const { return mTextObject ? IView::ViewByIDIfExists(mTextObject) : nullptr; }
    /// The active object view leaves the keyboard.
    void ReleaseKeyboard() { mActive = false; }

private:
    ActiveObjectView* mOwner{nullptr};
    int32_t mValue{0};
    void* mTextHost{nullptr};
    bool mActive{false};
    bool mClickPending{false};
    Quarn::CoordPoint mScroll{};
    ViewID mTextObject{0};
};
