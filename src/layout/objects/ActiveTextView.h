#pragma once

#include "basekit/Coord.h"
#include "viewkit/BaseView.h"

class ActiveObjectHost;
class DSDocWindow;
class IActiveTextViewDelegate;
class ITextViewDelegate;
class OVControlViewFactory;
class TextView;
class XInteractiveText;

/// The view through which the text of the field being entered is edited in
/// place. The active object view places it over the edited object's text and
/// keeps it for the window's life. It holds two text views: the editing view,
/// which shows and edits the active object's text engine (its text, selection
/// and caret), and the placeholder view, which shows the field's placeholder
/// while that text is empty. It takes the platform's text-input and
/// input-method requests and hands them to its input delegate.
class ActiveTextView : public CVBasic {
public:
    ActiveTextView() = default;
    ~ActiveTextView() override;

    virtual void Init(ActiveObjectHost& owner, OVControlViewFactory& factory);
    ActiveObjectHost* GetOwner() const { return mOwner; }
    void SetInputDelegate(IActiveTextViewDelegate* delegate) { mInputDelegate = delegate; }
    IActiveTextViewDelegate* GetInputDelegate() const { return mInputDelegate; }
    /// Given to both text views, those there now and those made later.
    void SetTextDelegate(ITextViewDelegate* delegate);
    /// The edited field's scroll bar, which the editing view scrolls with.
    void SetScrollerHost(IView* host) { mScrollerHost = host; }
    IView* GetScrollerHost() const { return mScrollerHost; }

    TextView* GetEditingView() const { return mEditingView; }
    TextView* GetPlaceholderView() const { return mPlaceholderView; }
    /// The edited object's own text view, in whose place this view edits.
    void SetTextObject(IView* text) { mTextObject = text ? text->ID() : kNullViewID; }
    IView* GetTextObject() const { return ViewByIDIfExists(mTextObject); }
    /// The active object's text engine while a text is entered; none otherwise.
    XInteractiveText* GetActiveText() const;
    /// The document window of the view that hosts the active object.
    DSDocWindow* GetHostViewDocWindow() const;

    /// Frames the text views (made on first need) to `frame`, in this view's
    /// coordinates; with the placeholder, also the placeholder view (when the
    /// field has one) and the active text attached to the editing view.
    void LayoutTextViews(const Quarn::CoordRect& frame, bool withPlaceholder);
    /// Fills its parent's bounds and lays the text views out at `frame` with
    /// the placeholder; `reinit` makes the next mouse-up re-report the
    /// selection. While a text is entered it is attached and takes the keyboard.
    void RefreshText(bool reinit, const Quarn::CoordRect& frame);
    /// While a text is entered: takes the keyboard (attaching the text) or gives it up.
    void SetActive(bool active);
    bool HoldsKeyboard() const { return mHoldsKeyboard; }
    /// The placeholder shows exactly while the entered text is empty.
    void UpdatePlaceholderVisibility();
    /// Takes both text views out and drops them, with the text they edited.
    void ReleaseTextViews();

    /// Forgets the last activation before the view is placed again.
    void Reset();
    /// Activates at its bounds; a click entering the field marks the press,
    /// whose point then places the insertion point.
    void Activate(bool click);
    void SetClickPending(bool pending) { mClickPending = pending; }
    bool IsClickPending() const { return mClickPending; }
    /// The editing view's scroll position.
    void ScrollTo(Quarn::CoordPoint position);
    Quarn::CoordPoint GetScrollPosition() const;
    /// A press on the selection of the edited text moved: the edited field
    /// drags the selected text out when it offers that. `event` is in the
    /// coordinates of `from`, a view inside this one. False when no drag began.
    bool DragSelectedText(IView& from, const ViewEvent& event);
    /// The character boundary of the edited text nearest the point (this
    /// view's coordinates); -1 outside the editing view or without a text.
    int32_t GetTextOffsetAtPoint(Quarn::CoordPoint point) const;

    // Text input, handed to the input delegate. Without one, editing counts as
    // available and candidates as shown; the rest is the plain view's answer.
    bool TextEditingIsAvailable() override;
    void OnIMECompositionStart() override;
    bool OnIMECompositionEnd() override;
    void ShouldRepositionIMECompositionWindows() override;
    void OnPositionableIMECandidateWindowOpen(int32_t value) override;
    int32_t OnPositionableIMECandidateWindowClose() override;
    int32_t GetTextContentInRange(Quarn::unistring& text, int32_t start, int32_t end) override;
    bool HasMarkedText() override;
    void GetMarkedTextRange(int32_t& start, int32_t& end) override;
    void GetSelectedTextRange(int32_t& start, int32_t& end) override;
    void GetRectForFirstLineInCharacterRange(Quarn::CoordRect& rect) override;
    int32_t CharacterIndexAtPoint(Quarn::CoordPoint point) override;
    /// Text arriving while a mouse button is down is not the user's typing
    /// into the field: it stays away from the delegate.
    void OnTextInsertion(const TextInput& input) override;
    void OnSetMarkedText(const TextComposition& composition) override;
    void OnUnmarkText(int32_t value) override;
    bool OnKeyDown(const ViewEvent& event) override;
    bool WillDisplayTextInputCandidates() override;

private:
    TextView* MakeTextView(IView* owner);
    void DropTextView(TextView*& view);
    void AttachActiveText();
    bool IsEditingText() const;

    ActiveObjectHost* mOwner{nullptr};
    OVControlViewFactory* mFactory{nullptr};
    TextView* mEditingView{nullptr};
    TextView* mPlaceholderView{nullptr};
    IActiveTextViewDelegate* mInputDelegate{nullptr};
    ITextViewDelegate* mTextDelegate{nullptr};
    IView* mScrollerHost{nullptr};
    ViewID mTextObject{kNullViewID};
    bool mHoldsKeyboard{false};
    bool mClickPending{false};
};
