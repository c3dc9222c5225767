/*
 * Edits the active object's text in place by lending its text engine to a text view that is made
 * on first layout and then reused. The text is not kept here: it is asked from the host window's
 * active object each time, and a null answer means that nothing is being entered. A refresh is the
 * full path: it fits this view to its parent, lays out both text views and attaches the text. Init
 * has to come before the first layout, because no text view can be made without an owner and a
 * factory. Text-input calls go to the input delegate when one is set.
 */
#include "layout/objects/ActiveTextView.h"

#include "layout/window/ActiveObjectHost.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/IActiveTextViewDelegate.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/OVControlViewFactory.h"
#include "layout/objects/TextContentView.h"
#include "layout/objects/TextView.h"
#include "layout/objects/behaviors/FieldLayoutObjectBehaviors.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "platkit/XText.h"
#include "viewkit/ScrollView.h"
#include "viewkit/Viewkit.h"

using Quarn::CoordPoint;
using Quarn::CoordRect;

ActiveTextView::~ActiveTextView() {
    ReleaseTextViews();
}

void ActiveTextView::Init(ActiveObjectHost& owner, OVControlViewFactory& factory) {
    mOwner = &owner;
    mFactory = &factory;
}

void ActiveTextView::SetTextDelegate(ITextViewDelegate* delegate) {
    mTextDelegate = delegate;
    for (TextView* view : {mEditingView, mPlaceholderView})
        if (view) view->SetDelegate(delegate);
}

// HasActiveText is asked first, so an active object that holds no text gives null just as having
// no active object does. Callers need only the one test.
XInteractiveText* ActiveTextView::GetActiveText() const {
    if (!mOwner) return nullptr;
    const DSActiveObjectBase* active = mOwner->GetHostWindow().GetActiveObject();
    return active && active->HasActiveText() ? active->GetInteractiveText() : nullptr;
}

DSDocWindow* ActiveTextView::GetHostViewDocWindow() const {
    return mOwner ? &mOwner->GetHostWindow() : nullptr;
}

bool ActiveTextView::IsEditingText() const {
    return GetActiveText() != nullptr;
}

// Gives null before Init or when the factory makes nothing. The caller's pointer then stays null,
// so the next layout tries again.
TextView* ActiveTextView::MakeTextView(IView* owner) {
    DSDocWindow* window = GetHostViewDocWindow();
    if (!mFactory || !window) return nullptr;
    TextView* view = mFactory->CreateTextView(window, owner);
    if (!view) return nullptr;
    // The factory hands the view over auto-released; this view keeps it.
    Viewkit::RetainView(view);
    return view;
}

// Takes the pointer by reference and clears it, so the next layout makes a new view and a second
// drop does nothing.
void ActiveTextView::DropTextView(TextView*& view) {
    if (!view) return;
    // The text belongs to the active object, which may go before the view does.
    view->AttachText(nullptr);
    // The view can live on through a reference held elsewhere, so it must not keep a delegate that
    // it could still call.
    view->SetDelegate(nullptr);
    view->RemoveFromParent();
    // Gives back the reference taken by RetainView in MakeTextView.
    view->Release();
    view = nullptr;
}

void ActiveTextView::ReleaseTextViews() {
    DropTextView(mEditingView);
    DropTextView(mPlaceholderView);
    mHoldsKeyboard = false;
    mClickPending = false;
}

// Styles the active text and shows it in the editing view. When no text is being entered, the
// pointer attached is null, which takes away a text the view still had.
void ActiveTextView::AttachActiveText() {
    if (!mEditingView) return;
    XInteractiveText* text = GetActiveText();
    // What is typed looks as the field shows it.
    LayoutObjectView* edited = mOwner ? mOwner->GetEditView() : nullptr;
    // The edit view comes first; the active view stands in when the owner has none.
    // LayoutTextViews chooses the same way, so style and ownership come from one object.
    if (!edited && mOwner) edited = mOwner->GetActiveView();
    if (text && edited) {
        // What was typed in a look of its own keeps it; so does its alignment.
        ObjectTextStyle look = edited->GetTextStyle(Quarn::OVStyle::kNormal);
        const DSActiveObjectBase* active = mOwner->GetHostWindow().GetActiveObject();
        // The stored alignment is one higher than the style's, with 0 for none of its own: a
        // stored 3 becomes 2, while 0 leaves the field's alignment in place.
        if (active && active->GetTextStyles().alignment > 0) look.alignment = active->GetTextStyles().alignment - 1;
        look.ApplyTo(*text);
    }
    // One RefreshText can come here twice, so a view that already has this text is not given it
    // again.
    if (mEditingView->GetContentView()->GetCurrentText() != text) mEditingView->AttachText(text);
}

// Without the placeholder this only makes or moves the editing view: the placeholder view stays as
// it is and no text is attached. Views made for an earlier field are reused and handed to the
// object now edited.
void ActiveTextView::LayoutTextViews(const CoordRect& frame, bool withPlaceholder) {
    LayoutObjectView* edited = mOwner ? mOwner->GetEditView() : nullptr;
    if (!edited && mOwner) edited = mOwner->GetActiveView();
    DSDocWindow* window = GetHostViewDocWindow();
    const XInteractiveText* text = GetActiveText();

    if (withPlaceholder) {
        const Quarn::LayoutObject* object = edited ? edited->GetLayoutObject() : nullptr;
        // Only a field object can have a placeholder, and the window must allow it. Otherwise the
        // view is dropped, so that the placeholder of the field edited before does not stay
        // behind.
        const bool allowed = object && window && dynamic_cast<const Quarn::FieldLayoutObject*>(object) &&
                             Quarn::AllowPlaceholderText(*window, *object);
        if (!allowed) {
            DropTextView(mPlaceholderView);
        } else {
            if (mPlaceholderView) {
                mPlaceholderView->SetOwnerView(edited);
            } else if ((mPlaceholderView = MakeTextView(edited))) {
                mPlaceholderView->Init(nullptr);
                AddChild(mPlaceholderView);
            }
            // Tested again because MakeTextView may have given nothing.
            if (mPlaceholderView) {
                // Behind the editing view, whose caret shows over it.
                SendChildViewToBack(mPlaceholderView);
                mPlaceholderView->SetDelegate(mTextDelegate);
                // In the placeholder state's style, as the field shows it
                // before it is entered: never in the look of data.
                XText placeholder;
                placeholder.SetCharacters(Quarn::GetPlaceholderText(*object));
                edited->GetTextStyle(Quarn::OVStyle::kPlaceholder).ApplyTo(placeholder);
                mPlaceholderView->SetTextContent(placeholder);
                // Without an active text the placeholder is hidden; a missing text does not count
                // as an empty one.
                mPlaceholderView->SetVisible(text && text->GetCharacters().empty());
                mPlaceholderView->SetFrame(frame);
            }
        }
    }

    if (mEditingView) {
        // Given at every layout, since the scroll bar belongs to the edited field and changes with
        // it.
        mEditingView->SetScrollerHost(mScrollerHost);
        mEditingView->SetOwnerView(edited);
    } else if ((mEditingView = MakeTextView(edited))) {
        mEditingView->Init(mScrollerHost);
        AddChild(mEditingView);
    }
    if (!mEditingView) return;
    mEditingView->SetDelegate(mTextDelegate);
    if (withPlaceholder) AttachActiveText();
    mEditingView->SetFrame(frame);
}

void ActiveTextView::RefreshText(bool reinit, const CoordRect& frame) {
    if (XInteractiveText* text = GetActiveText()) text->MarkNeedsLayout();
    // This view is sized before its text views, because `frame` is in this view's coordinates.
    if (IView* parent = GetParent()) SetFrame(parent->GetBounds());
    LayoutTextViews(frame, true);
    if (reinit && mEditingView) mEditingView->SetRefreshSelectionOnMouseUp(true);
    if (!IsEditingText()) return;
    AttachActiveText();
    mHoldsKeyboard = true;
}

// Ignored in both directions while no text is entered. A keyboard flag left over from a text that
// has gone is cleared by Reset or ReleaseTextViews instead.
void ActiveTextView::SetActive(bool active) {
    if (!IsEditingText()) return;
    if (active) AttachActiveText();
    mHoldsKeyboard = active;
}

void ActiveTextView::UpdatePlaceholderVisibility() {
    const XInteractiveText* text = GetActiveText();
    // With no active text the visibility stays as it was; the next LayoutTextViews with the
    // placeholder hides it.
    if (mPlaceholderView && text) mPlaceholderView->SetVisible(text->GetCharacters().empty());
}

void ActiveTextView::Reset() {
    mClickPending = false;
    mHoldsKeyboard = false;
}

void ActiveTextView::Activate(bool click) {
    SetActive(true);
    // Kept even when SetActive did nothing for want of a text.
    mClickPending = click;
}

void ActiveTextView::ScrollTo(CoordPoint position) {
    ScrollView* scroll = mEditingView ? mEditingView->GetScrollView() : nullptr;
    if (!scroll) return;
    scroll->ScrollTo(position);
    // The scroll view was moved directly, so the text view has to be told that its position
    // changed.
    mEditingView->ScrollPositionChanged();
}

CoordPoint ActiveTextView::GetScrollPosition() const {
    const ScrollView* scroll = mEditingView ? mEditingView->GetScrollView() : nullptr;
    return scroll ? scroll->GetCurScrollPos() : CoordPoint{};
}

int32_t ActiveTextView::GetTextOffsetAtPoint(CoordPoint point) const {
    XInteractiveText* text = GetActiveText();
    if (!text || !mEditingView || !mEditingView->GetFrame().Contains(point)) return -1;
    TextContentView* content = mEditingView->GetContentView();
    // Until the active text is attached, the editing view shows another one, and an offset
    // measured there would not fit the active text.
    if (content->GetCurrentText() != text) return -1;
    // The point is turned into the content view's coordinates first, so a scrolled text gives the
    // offset under the point and not the one at the same distance from the frame's corner.
    return static_cast<int32_t>(text->GetOffsetAtPoint(ConvertPointToView(point, content)));
}

// Text input ---------------------------------------------------------------------------

bool ActiveTextView::TextEditingIsAvailable() {
    return mInputDelegate ? mInputDelegate->TextEditingIsAvailable() : true;
}

void ActiveTextView::OnIMECompositionStart() {
    if (mInputDelegate) return mInputDelegate->OnIMECompositionStart();
    IView::OnIMECompositionStart();
}

bool ActiveTextView::OnIMECompositionEnd() {
    return mInputDelegate ? mInputDelegate->OnIMECompositionEnd() : IView::OnIMECompositionEnd();
}

void ActiveTextView::ShouldRepositionIMECompositionWindows() {
    if (mInputDelegate) return mInputDelegate->ShouldRepositionIMECompositionWindows();
    IView::ShouldRepositionIMECompositionWindows();
}

void ActiveTextView::OnPositionableIMECandidateWindowOpen(int32_t value) {
    if (mInputDelegate) return mInputDelegate->OnPositionableIMECandidateWindowOpen(value);
    IView::OnPositionableIMECandidateWindowOpen(value);
}

int32_t ActiveTextView::OnPositionableIMECandidateWindowClose() {
    return mInputDelegate ? mInputDelegate->OnPositionableIMECandidateWindowClose()
                          : IView::OnPositionableIMECandidateWindowClose();
}

int32_t ActiveTextView::GetTextContentInRange(Quarn::unistring& text, int32_t start, int32_t end) {
    return mInputDelegate ? mInputDelegate->GetTextContentInRange(text, start, end)
                          : IView::GetTextContentInRange(text, start, end);
}

bool ActiveTextView::HasMarkedText() {
    return mInputDelegate ? mInputDelegate->HasMarkedText() : IView::HasMarkedText();
}

void ActiveTextView::GetMarkedTextRange(int32_t& start, int32_t& end) {
    if (mInputDelegate) return mInputDelegate->GetMarkedTextRange(start, end);
    IView::GetMarkedTextRange(start, end);
}

void ActiveTextView::GetSelectedTextRange(int32_t& start, int32_t& end) {
    if (mInputDelegate) return mInputDelegate->GetSelectedTextRange(start, end);
    IView::GetSelectedTextRange(start, end);
}

void ActiveTextView::GetRectForFirstLineInCharacterRange(CoordRect& rect) {
    if (mInputDelegate) return mInputDelegate->GetRectForFirstLineInCharacterRange(rect);
    IView::GetRectForFirstLineInCharacterRange(rect);
}

int32_t ActiveTextView::CharacterIndexAtPoint(CoordPoint point) {
    return mInputDelegate ? mInputDelegate->CharacterIndexAtPoint(point)
                          : IView::CharacterIndexAtPoint(point);
}

// The delegate gets the text only while no mouse button is down; otherwise the plain view handles
// it, as it does without a delegate.
void ActiveTextView::OnTextInsertion(const TextInput& input) {
    if (mInputDelegate && !AnyMouseButtonDown()) return mInputDelegate->OnTextInsertion(input);
    IView::OnTextInsertion(input);
}

void ActiveTextView::OnSetMarkedText(const TextComposition& composition) {
    if (mInputDelegate) return mInputDelegate->OnSetMarkedText(composition);
    IView::OnSetMarkedText(composition);
}

void ActiveTextView::OnUnmarkText(int32_t value) {
    if (mInputDelegate) return mInputDelegate->OnUnmarkText(value);
    IView::OnUnmarkText(value);
}

bool ActiveTextView::OnKeyDown(const ViewEvent& event) {
    return mInputDelegate ? mInputDelegate->OnKeyDown(event) : IView::OnKeyDown(event);
}

bool ActiveTextView::WillDisplayTextInputCandidates() {
    return mInputDelegate ? mInputDelegate->WillDisplayTextInputCandidates() : true;
}

// Asks the active view's behaviour, not the edit view's. An active view without a browse field
// behaviour gives false, and so does the lack of an entered text.
bool ActiveTextView::DragSelectedText(IView& from, const ViewEvent& event) {
    LayoutObjectView* field = mOwner ? mOwner->GetActiveView() : nullptr;
    auto* behavior =
        field ? dynamic_cast<ProBrowseFieldLayoutObjectBehavior*>(field->GetBehavior().get()) : nullptr;
    if (!behavior || !IsEditingText()) return false;
    // The behaviour keeps the view; the view keeps the behaviour alive through the drag.
    const std::shared_ptr<LayoutObjectBehavior> keep = field->GetBehavior();
    // The caller's event is const, so a copy is changed. Both points are converted, since the
    // behaviour would otherwise compare a start and a current point from two coordinate systems.
    ViewEvent local = event;
    local.location = from.ConvertPointToView(event.location, field);
    local.startLocation = from.ConvertPointToView(event.startLocation, field);
    return behavior->DragTextOut(local);
}
