#include "headless/Clock.h"
#include "layout/objects/ITextViewTextObjectProvider.h"
#include "layout/objects/TextContentView.h"
#include "layout/objects/TextView.h"
#include "layout/objects/TextViewRegistry.h"
#include "platkit/XText.h"
#include "viewkit/RecordingGraphics.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

// The font model: a 10-point character is 5 wide, a line 10 high.
XCharStyle TenPoint() {
    XCharStyle style;
    style.size = 10;
    return style;
}

class FakeProvider : public ITextViewTextObjectProvider {
public:
    explicit FakeProvider(const char16_t* characters) {
        text.SetDefaultCharStyle(TenPoint());
        text.SetCharacters(characters);
    }
    bool IsProvidingText() const override { return true; }
    XText* AcquireTextObject() override {
        ++acquired;
        return &text;
    }
    void ReleaseTextObject(XText*) override { ++released; }

    XText text;
    int acquired{0};
    int released{0};
};

/// A window root holding one text view, with the clock and the registry clean.
class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::Clock::Reset();
        SetActiveTextViewHost(nullptr);
        SetCaretBlinkTime(500);
        root = new IView;
        root->SetIsWindowRoot(true);
        root->SetFrame({0, 0, 300, 300});
    }
    void TearDown() override {
        if (view) view->Release();
        root->Release();
        Viewkit::ForceFlushAutoReleasedViews();
        // What the views left behind is dropped with them.
        SetActiveTextViewHost(nullptr);
        Viewkit::DeliverPostedMessages();
        SetCaretBlinkTime(530);
    }

    TextView* MakeView(bool inWindow, CoordRect frame = {0, 0, 100, 50}) {
        view = new TextView(nullptr, nullptr, nullptr, true);
        view->Init(nullptr);
        if (inWindow) root->AddChild(view);
        view->SetFrame(frame);
        return view;
    }

    /// An editable text of `lines` short paragraphs attached to a view in the window.
    XInteractiveText& MakeEditable(int lines, CoordRect frame = {0, 0, 100, 50}) {
        MakeView(true, frame);
        editable.SetDefaultCharStyle(TenPoint());
        std::u16string characters;
        for (int i = 0; i < lines; ++i)
            characters += i + 1 < lines ? u"line\n" : u"line";
        editable.SetCharacters(characters);
        view->AttachText(&editable);
        editable.UpdateLayout();
        return editable;
    }

    std::vector<std::string> DrawnTexts() {
        RecordingGraphics graphics;
        view->Draw(graphics, view->GetBounds());
        std::vector<std::string> texts;
        for (const RecordingGraphics::Call& call : graphics.GetCalls())
            if (call.op == RecordingGraphics::Op::StyledText) texts.push_back(Quarn::ToUTF8(call.text));
        return texts;
    }

    static void Tick(int64_t ms) {
        Testing::Clock::Advance(ms);
        Viewkit::DeliverDueTimers();
    }

    IView* root{nullptr};
    TextView* view{nullptr};
    XInteractiveText editable;
};

ViewEvent Mouse(ViewEvent::Kind kind, CoordPoint location, uint64_t modifiers = 0) {
    ViewEvent event;
    event.kind = kind;
    event.location = location;
    event.clickCount = 1;
    event.modifiers = modifiers;
    return event;
}

} // namespace

TEST_F(TextViewTest, ProviderChangeWaitsForTheDeferredUpdateAndAppliesTheLastOnce) {
    FakeProvider first(u"first");
    FakeProvider second(u"second");
    MakeView(false);
    view->SetTextObjectProvider(&first);
    view->SetTextObjectProvider(&second);
    EXPECT_EQ(view->GetContentView()->GetProvider(), nullptr);
    EXPECT_EQ(TextViewRegistry::GetTextViews(0), (std::vector<uint64_t>{view->ID()}));

    SetActiveTextViewHost(nullptr); // views outside a window update at once
    EXPECT_EQ(view->GetContentView()->GetProvider(), &second);
    EXPECT_TRUE(TextViewRegistry::GetTextViews(0).empty());
    EXPECT_EQ(view->GetFlags() & TextView::kProviderPendingFlag, 0);
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"second"}));
    EXPECT_EQ(second.acquired, second.released);
    EXPECT_EQ(first.acquired, 0);
}

TEST_F(TextViewTest, ProviderChangeInAnInactiveWindowWaitsForItsActivation) {
    FakeProvider provider(u"value");
    MakeView(true);
    view->SetTextObjectProvider(&provider);
    EXPECT_EQ(TextViewRegistry::GetTextViews(root->ID()), (std::vector<uint64_t>{view->ID()}));
    Viewkit::DeliverPostedMessages();
    EXPECT_EQ(view->GetContentView()->GetProvider(), nullptr);

    SetActiveTextViewHost(root);
    EXPECT_TRUE(TextViewRegistry::GetTextViews(root->ID()).empty());
    Viewkit::DeliverPostedMessages();
    EXPECT_EQ(view->GetContentView()->GetProvider(), &provider);

    // In the active window a change is posted, not held back.
    view->SetTextObjectProvider(nullptr);
    EXPECT_TRUE(TextViewRegistry::GetTextViews(root->ID()).empty());
    Viewkit::DeliverPostedMessages();
    EXPECT_EQ(view->GetContentView()->GetProvider(), nullptr);
}

TEST_F(TextViewTest, TemporaryTextHidesTheProviderAndRestoresTheLatestOne) {
    FakeProvider provider(u"value");
    FakeProvider later(u"later");
    MakeView(false);
    view->SetTextObjectProvider(&provider);
    SetActiveTextViewHost(nullptr);

    // The provider's text may be laid out as it is handed over; while the
    // temporary text shows, the provider is not asked.
    const int acquired = provider.acquired;
    view->BeginTemporaryText(u"Searching");
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"Searching"}));
    EXPECT_EQ(provider.acquired, acquired);
    view->SetTextObjectProvider(&later); // kept aside until the temporary text goes
    EXPECT_EQ(view->GetTextObjectProvider(), &provider);

    view->EndTemporaryText();
    EXPECT_EQ(view->GetTextObjectProvider(), &later);
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"later"}));
}

TEST_F(TextViewTest, CaretChangesStateOncePerBlinkTime) {
    XInteractiveText& text = MakeEditable(1);
    TextContentView* content = view->GetContentView();
    EXPECT_DOUBLE_EQ(TextContentView::GetCaretBlinkPeriod(), 0.125);
    EXPECT_FALSE(content->IsCaretTimerRunning()); // the window is not the front window
    text.Activate();
    ASSERT_TRUE(content->IsCaretTimerRunning());
    EXPECT_TRUE(content->IsCaretVisible());

    // Four ticks of 125 ms make one change of state.
    for (int flip = 0; flip < 2; ++flip) {
        const bool before = content->IsCaretVisible();
        for (int tick = 0; tick < 3; ++tick) {
            Tick(125);
            EXPECT_EQ(content->IsCaretVisible(), before) << flip << " " << tick;
        }
        Tick(125);
        EXPECT_NE(content->IsCaretVisible(), before) << flip;
    }

    // The caret is drawn while visible, in the text's colour, one wide.
    ASSERT_TRUE(content->IsCaretVisible());
    RecordingGraphics graphics;
    view->Draw(graphics, view->GetBounds());
    const auto& calls = graphics.GetCalls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const RecordingGraphics::Call& call) {
        return call.op == RecordingGraphics::Op::FillRect && call.rect.width == 1 && call.rect.height == 10;
    }));

    text.Deactivate();
    EXPECT_FALSE(content->IsCaretTimerRunning());
    EXPECT_FALSE(content->IsCaretVisible());
}

TEST_F(TextViewTest, CaretStaysOnWithoutBlinking) {
    SetCaretBlinkTime(-1);
    XInteractiveText& text = MakeEditable(1);
    text.Activate();
    TextContentView* content = view->GetContentView();
    EXPECT_FALSE(content->IsCaretTimerRunning());
    Tick(2000);
    EXPECT_TRUE(content->IsCaretVisible());
}

// Over editable text the mouse shows the text cursor, over the selection
// the arrow (the selection may be dragged); before the mouse moved over the
// text, the views behind it name the cursor.
TEST_F(TextViewTest, TheCursorOverEditableTextIsTheTextCursorAndOverTheSelectionTheArrow) {
    XInteractiveText& text = MakeEditable(1);
    TextContentView* content = view->GetContentView();
    EXPECT_EQ(content->GetDefaultCursor(), -1);
    content->OnMouseMove(Mouse(ViewEvent::Kind::MouseMove, {5, 5}));
    EXPECT_EQ(content->GetDefaultCursor(), TextContentView::kTextCursor);
    text.SelectAll();
    content->OnMouseMove(Mouse(ViewEvent::Kind::MouseMove, {6, 5}));
    EXPECT_EQ(content->GetDefaultCursor(), TextContentView::kArrowCursor);
}

TEST_F(TextViewTest, AutoscrollStepsGrowWithDistanceAndAlt) {
    MakeEditable(40); // 480 high in a 50 high view
    ASSERT_NE(view->GetScrollView(), nullptr);
    TextContentView* content = view->GetContentView();
    struct Case {
        CoordPoint point;
        bool alt;
        CoordPoint delta;
    };
    const Case cases[] = {
        {{5, 20}, false, {0, 0}},    {{5, 60}, false, {0, 2}},
        {{5, 70}, false, {0, 10}},   {{5, 70}, true, {0, 20}},
        {{5, -10}, false, {0, -2}},  {{5, -10}, true, {0, -2}}, // nothing above to double toward
        {{150, 20}, false, {10, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(content->AutoscrollDelta(c.point, c.alt), c.delta)
            << c.point.x << "," << c.point.y << " " << c.alt;

    // At the end of the content Alt no longer doubles.
    view->GetScrollView()->ScrollTo({0, 430});
    EXPECT_EQ(content->AutoscrollDelta({5, 500}, true), (CoordPoint{0, 10}));
}

TEST_F(TextViewTest, DraggingBelowTheTextScrollsOnEachAutoscrollTick) {
    XInteractiveText& text = MakeEditable(40);
    TextContentView* content = view->GetContentView();
    ScrollView* scroll = view->GetScrollView();
    ASSERT_NE(scroll, nullptr);

    content->OnMouseDown(Mouse(ViewEvent::Kind::MouseDown, {2, 2}));
    EXPECT_EQ(text.GetSelectionStart(), 0u);
    content->OnMouseDrag(Mouse(ViewEvent::Kind::MouseDrag, {5, 60})); // 10 below
    EXPECT_TRUE(content->IsAutoscrollTimerRunning());
    EXPECT_EQ(scroll->GetCurScrollPos(), (CoordPoint{0, 2}));
    Tick(34);
    EXPECT_EQ(scroll->GetCurScrollPos(), (CoordPoint{0, 4}));
    EXPECT_GT(text.GetSelectionEnd(), 0u);

    content->OnMouseDrag(Mouse(ViewEvent::Kind::MouseDrag, {5, 80})); // 26 below the moved rect
    EXPECT_EQ(scroll->GetCurScrollPos(), (CoordPoint{0, 14}));
    content->OnMouseUp(Mouse(ViewEvent::Kind::MouseUp, {5, 80}));
    EXPECT_FALSE(content->IsAutoscrollTimerRunning());
    Tick(100);
    EXPECT_EQ(scroll->GetCurScrollPos(), (CoordPoint{0, 14}));
}

TEST_F(TextViewTest, SizeReportsDuringDrawingArriveLaterAndStaleOnesAreDropped) {
    MakeView(false);
    view->GetText()->SetDefaultCharStyle(TenPoint());
    view->SetTextContent(u"a\nb\nc"); // three lines, 30 high, laid out first while drawing
    TextContentView* content = view->GetContentView();
    DrawnTexts();
    EXPECT_FALSE(content->IsHeightKnown());
    Viewkit::DeliverPostedMessages();
    ASSERT_TRUE(content->IsHeightKnown());
    EXPECT_DOUBLE_EQ(content->GetReportedTextHeight(), 30);
    EXPECT_DOUBLE_EQ(content->GetContentSize().height, 50);

    // A report numbered before the one applied is stale, one after it is not.
    ITextNotifications& sink = *content;
    sink.TextHeightChanged(12, 1);
    EXPECT_DOUBLE_EQ(content->GetReportedTextHeight(), 30);
    view->SetTextContent(u"1\n2\n3\n4\n5\n6");
    view->GetText()->UpdateLayout();
    EXPECT_DOUBLE_EQ(content->GetReportedTextHeight(), 60);
    EXPECT_DOUBLE_EQ(content->GetContentSize().height, 60);
}

TEST_F(TextViewTest, BatchedFrameChangeKeepsTheScrollPosition) {
    // 40 words wrap to 10 lines (100 high) at 100 wide, and to 20 (200 high) at 50.
    auto scrollAfterNarrowing = [&](bool batched) {
        MakeView(true, {0, 0, 100, 50});
        editable.SetDefaultCharStyle(TenPoint());
        std::u16string words;
        for (int i = 0; i < 40; ++i)
            words += u"word ";
        editable.SetCharacters(words);
        view->AttachText(&editable);
        editable.UpdateLayout();
        ScrollView* scroll = view->GetScrollView();
        scroll->ScrollTo({0, 50});
        EXPECT_EQ(scroll->GetCurScrollPos(), (CoordPoint{0, 50}));
        if (batched) view->BeginBatch();
        view->SetFrame({0, 0, 50, 60});
        if (batched) view->EndBatch();
        editable.UpdateLayout();
        const double y = scroll->GetCurScrollPos().y;
        view->AttachText(nullptr);
        root->GetChildren().back()->RemoveFromParent();
        view->Release();
        view = nullptr;
        return y;
    };
    EXPECT_DOUBLE_EQ(scrollAfterNarrowing(true), 50);
    // Without the batch the old, shorter document clamps the position first.
    EXPECT_DOUBLE_EQ(scrollAfterNarrowing(false), 40);
}

TEST_F(TextViewTest, MeasuresInTheDefaultStyleAndScrollsOnlyEditableText) {
    MakeView(false);
    view->GetText()->SetDefaultCharStyle(TenPoint());
    EXPECT_DOUBLE_EQ(view->MeasureText(u"abcd", 3), 15);
    EXPECT_FALSE(view->IsEditable());
    EXPECT_EQ(view->GetScrollView(), nullptr);
    view->Release();

    MakeEditable(40);
    EXPECT_TRUE(view->IsEditable());
    ScrollView* scroll = view->GetScrollView();
    ASSERT_NE(scroll, nullptr);
    // Scroller actions 1 to 4: line up, line down, page up, page down; others nothing.
    struct Step {
        int32_t action;
        double y;
    };
    for (const Step step : {Step{2, 16}, Step{2, 32}, Step{1, 16}, Step{4, 50}, Step{3, 16}, Step{9, 16}}) {
        view->HandleScrollerAction(step.action);
        EXPECT_DOUBLE_EQ(scroll->GetCurScrollPos().y, step.y) << step.action;
    }
}
