// The active text view's text input: what it answers on its own and what it
// hands to its input delegate.
#include "layout/objects/ActiveTextView.h"
#include "layout/objects/IActiveTextViewDelegate.h"
#include "viewkit/CVComposite.h"
#include "viewkit/EventSystem.h"
#include "viewkit/TextInput.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

namespace {

/// Takes the text inserted and answers every question as a text field would.
struct TypingDelegate : IActiveTextViewDelegate {
    // What reached the delegate, in order; the tests read it to see which insertions got through
    // the view.
    Quarn::unistring typed;

    // Several answers differ from what the view says on its own, here false against true and below
    // 7 against -1, so an expectation shows which of the two replied.
    bool TextEditingIsAvailable() override { return false; }
    void OnIMECompositionStart() override {}
    bool OnIMECompositionEnd() override { return true; }
    void ShouldRepositionIMECompositionWindows() override {}
    void OnPositionableIMECandidateWindowOpen(int32_t) override {}
    int32_t OnPositionableIMECandidateWindowClose() override { return 1; }
    int32_t GetTextContentInRange(Quarn::unistring& text, int32_t, int32_t) override {
        text = typed;
        return int32_t(typed.size());
    }
    bool HasMarkedText() override { return false; }
    void GetMarkedTextRange(int32_t& start, int32_t& end) override { start = end = 0; }
    // An empty selection behind the last character typed, where a caret would stand.
    void GetSelectedTextRange(int32_t& start, int32_t& end) override { start = end = int32_t(typed.size()); }
    void GetRectForFirstLineInCharacterRange(Quarn::CoordRect& rect) override { rect = {1, 2, 3, 4}; }
    int32_t CharacterIndexAtPoint(Quarn::CoordPoint) override { return 7; }
    void OnTextInsertion(const TextInput& input) override { typed += input.text; }
    void OnSetMarkedText(const TextComposition&) override {}
    void OnUnmarkText(int32_t) override {}
    bool OnKeyDown(const ViewEvent&) override { return true; }
    bool WillDisplayTextInputCandidates() override { return false; }
};

TEST(ActiveTextViewTest, WithoutADelegateEditingIsAvailableAndNothingElseIsAnswered) {
    auto* view = new ActiveTextView;
    EXPECT_TRUE(view->TextEditingIsAvailable());
    EXPECT_TRUE(view->WillDisplayTextInputCandidates());
    EXPECT_FALSE(view->HasMarkedText());
    EXPECT_EQ(view->CharacterIndexAtPoint({5, 5}), -1);
    EXPECT_FALSE(view->OnKeyDown(ViewEvent{ViewEvent::Kind::KeyDown}));
    // Filled first, because the view must empty the text as well as return a length of 0.
    Quarn::unistring text = u"left over";
    EXPECT_EQ(view->GetTextContentInRange(text, 0, 3), 0);
    EXPECT_TRUE(text.empty());
    // No delegate is there to take this text, and the call must cope with that.
    view->OnTextInsertion({u"lost"});

    // With a delegate the delegate answers.
    TypingDelegate delegate;
    // The delegate stands on the stack and is handed over by address, so the view is released
    // before the test returns and the delegate goes.
    view->SetInputDelegate(&delegate);
    EXPECT_FALSE(view->TextEditingIsAvailable());
    EXPECT_FALSE(view->WillDisplayTextInputCandidates());
    EXPECT_EQ(view->CharacterIndexAtPoint({5, 5}), 7);
    EXPECT_TRUE(view->OnKeyDown(ViewEvent{ViewEvent::Kind::KeyDown}));
    view->Release();
}

TEST(ActiveTextViewTest, TextTypedWhileAMouseButtonIsDownDoesNotReachTheDelegate) {
    auto* root = new CVComposite;
    root->SetIsWindowRoot(true);
    root->SetFrame({0, 0, 100, 100});
    // A press an earlier test left unfinished is forgotten.
    root->CleanupEventSystem();
    auto* view = new ActiveTextView;
    TypingDelegate delegate;
    view->SetInputDelegate(&delegate);

    view->OnTextInsertion({u"a"});
    // The view is never added to root, yet the press counts for it too: the button state is asked
    // through IView and not through one view. "b" arrives while the button is down and is dropped,
    // leaving "ac".
    EventSystem::SystemEventRelativeToView_MouseDown(root, {10, 10}, 0, 0, 1, false);
    EXPECT_TRUE(IView::AnyMouseButtonDown());
    view->OnTextInsertion({u"b"});
    // Besides letting "c" through, the release keeps the pressed state from reaching later tests.
    EventSystem::SystemEventRelativeToView_MouseUp(root, {10, 10}, 0, 0, 1);
    EXPECT_FALSE(IView::AnyMouseButtonDown());
    view->OnTextInsertion({u"c"});
    EXPECT_EQ(delegate.typed, u"ac");

    view->Release();
    root->Release();
    Viewkit::ForceFlushAutoReleasedViews();
}

} // namespace
