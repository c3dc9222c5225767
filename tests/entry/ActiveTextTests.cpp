// The text of the field being edited, under the mouse: where a click puts
// the caret, double clicks, drags and Shift-clicks, the placeholder, and text
// that reaches the field through its text view.
#include "DocWindowFixture.h"

#include "app/Preferences.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "entry/ActiveObject.h"
#include "entry/ActiveObjectView.h"
#include "headless/Clock.h"
#include "layout/objects/ActiveTextView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/TextContentView.h"
#include "layout/objects/TextView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XText.h"
#include "viewkit/EventSystem.h"
#include "viewkit/ScrollView.h"
#include "viewkit/TextInput.h"
#include "viewkit/ViewEvent.h"

#include <utility>
#include <vector>

namespace {

using Quarn::CoordPoint;

class ActiveTextTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        ASSERT_NE(window, nullptr);
        top = window->GetWindowController()->GetTopLevelView()->GetTopLevelView();
        Render();
        layoutView = window->GetLayoutViewController()->GetLayoutView();
        text = window->GetDocViewController()->GetActiveObjectView()->GetTextView();
        ASSERT_NE(text, nullptr);
    }
    /// The window's render passes: object views build their boxes as they
    /// first show, and a field left shows again.
    void Render() {
        for (int pass = 0; pass < 3; ++pass) {
            top->NeedsDisplay();
            top->DisplayIfNeeded();
        }
    }
    /// Leaves the field, keeping what was typed.
    void Leave() {
        ASSERT_FALSE(Active().Exit(true).IsError());
        Render();
    }
    ActiveObject& Active() const {
        return dynamic_cast<ActiveObject&>(*window->Quarn::OVWindowModel::GetActiveObject());
    }
    Quarn::LayoutObject* Field(const char16_t* name) const {
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(window->GetFileUser()) == name)
                return object.get();
        return nullptr;
    }
    LayoutObjectView* ViewOf(const Quarn::LayoutObject& field) const {
        std::vector<IView*> views{layoutView};
        while (!views.empty()) {
            IView* view = views.back();
            views.pop_back();
            auto* objectView = dynamic_cast<LayoutObjectView*>(view);
            if (objectView && objectView->GetLayoutObject() == &field) return objectView;
            for (IView* child : view->GetChildren())
                views.push_back(child);
        }
        return nullptr;
    }
    void Press(CoordPoint point, int32_t clicks = 1, uint64_t modifiers = 0) {
        EventSystem::SystemEventRelativeToView_MouseDown(top, point, 0, 0, clicks, false, modifiers);
    }
    void Release(CoordPoint point, int32_t clicks = 1) {
        EventSystem::SystemEventRelativeToView_MouseUp(top, point, 0, 0, clicks);
    }
    void Click(CoordPoint point, int32_t clicks = 1, uint64_t modifiers = 0) {
        Press(point, clicks, modifiers);
        Release(point, clicks);
    }
    /// Enters the field with a click at its right end and notes, in the
    /// top-level view, where the boundaries of its characters lie.
    void EnterAndMeasure(const char16_t* name) {
        field = Field(name);
        ASSERT_NE(field, nullptr);
        LayoutObjectView* view = ViewOf(*field);
        ASSERT_NE(view, nullptr);
        const Quarn::CoordRect bounds = view->GetBoundingRectOfRectInTermsOfView(view->GetBounds(), top);
        Click({bounds.Right() - 4, bounds.y + bounds.height / 2});
        ASSERT_TRUE(IsIn(*field));
        XInteractiveText* entered = Active().GetInteractiveText();
        ASSERT_NE(entered, nullptr);
        TextContentView* content = text->GetEditingView()->GetContentView();
        ASSERT_EQ(content->GetCurrentText(), entered);
        characters = entered->GetCharacters();
        boundaries.clear();
        for (size_t offset = 0; offset <= characters.size(); ++offset) {
            const Quarn::CoordRect caret = entered->GetCaretRect(offset);
            boundaries.push_back(content->ConvertPointToView({caret.x, caret.y + caret.height / 2}, top));
        }
    }
    /// A point `fraction` of the way from the boundary before `offset` to the next one.
    CoordPoint At(size_t offset, double fraction) const {
        const CoordPoint left = boundaries[offset];
        const double width = boundaries[offset + 1].x - left.x;
        return {left.x + width * fraction, left.y};
    }
    /// The field's value in the current record as the file holds it.
    Quarn::unistring Stored(const Quarn::LayoutObject& object) const {
        const Quarn::DBRowSet* rows = window->GetRowSet();
        Quarn::DBData value;
        EXPECT_FALSE(Quarn::DBRecord(window->GetFileUser(), rows->GetTableKey(),
                                     rows->GetRowKey(window->GetCursor()->GetRowOffset()))
                         .GetFieldData(object.GetFieldSpec().GetFieldKey(), value)
                         .IsError());
        return value.GetAsText();
    }
    bool IsIn(const Quarn::LayoutObject& object) const {
        return Active().IsActive() && Active().GetObjKey() == object.GetKey();
    }
    /// The selection, as the entry and the text engine both hold it.
    std::pair<int32_t, int32_t> Selection() const {
        const XInteractiveText* entered = Active().GetInteractiveText();
        EXPECT_EQ(int32_t(entered->GetSelectionStart()), Active().GetSelectionStart());
        EXPECT_EQ(int32_t(entered->GetSelectionEnd()), Active().GetSelectionEnd());
        return {Active().GetSelectionStart(), Active().GetSelectionEnd()};
    }

    TopLevelViewWin32* top{nullptr};
    LayoutView* layoutView{nullptr};
    ActiveTextView* text{nullptr};
    Quarn::LayoutObject* field{nullptr};
    Quarn::unistring characters;
    std::vector<CoordPoint> boundaries;
};

TEST_F(ActiveTextTest, AClickPutsTheCaretAtTheCharacterClicked) {
    EnterAndMeasure(u"Last Name");
    ASSERT_EQ(characters, u"Quillfeather");
    struct Case {
        size_t offset;
        double fraction;
        int32_t caret;
    };
    const Case cases[] = {
        {0, 0.3, 0}, {4, 0.3, 4}, {4, 0.7, 5}, {7, 0.45, 7}, {11, 0.6, 12}, {11, 4.0, 12},
    };
    for (bool entering : {true, false}) {
        for (const Case& c : cases) {
            if (entering) Leave();
            Click(At(c.offset, c.fraction));
            ASSERT_TRUE(IsIn(*field)) << c.offset;
            EXPECT_EQ(Selection(), std::make_pair(c.caret, c.caret))
                << (entering ? "entering at " : "inside at ") << c.offset << " + " << c.fraction;
        }
    }
    // What is typed goes where the caret was put.
    Click(At(4, 0.2));
    text->OnTextInsertion({u"-"});
    EXPECT_EQ(Active().GetTextObj(), u"Quil-lfeather");
}

TEST_F(ActiveTextTest, DoubleClicksDragsAndShiftClicksSelect) {
    EnterAndMeasure(u"Company");
    ASSERT_EQ(characters, u"Lumenforge Works");
    Leave();
    // Each gesture starts with the press that enters the field.
    struct Case {
        const char* what;
        size_t first, second;
        int32_t clicks;
        uint64_t modifiers;
        bool drag;
        std::pair<int32_t, int32_t> selection;
    };
    const Case cases[] = {
        {"double click in the second word", 13, 13, 2, 0, false, {11, 16}},
        {"double click in the first word", 3, 3, 2, 0, false, {0, 10}},
        {"drag", 2, 7, 1, 0, true, {2, 7}},
        {"drag back", 2, 0, 1, 0, true, {0, 2}},
        {"shift-click", 2, 9, 1, ViewEvent::kShift, false, {2, 9}},
    };
    for (const Case& c : cases) {
        const CoordPoint first = At(c.first, 0.2);
        const CoordPoint second = At(c.second, 0.2);
        if (c.drag) {
            Press(first);
            EventSystem::SystemEventRelativeToView_MouseMove(top, second, 0, false);
            Release(second);
        } else {
            Click(first);
            Click(second, c.clicks, c.modifiers);
        }
        ASSERT_TRUE(IsIn(*field)) << c.what;
        EXPECT_EQ(Selection(), c.selection) << c.what;
        Leave();
    }
}

TEST_F(ActiveTextTest, ThePlaceholderShowsWhileTheEnteredTextIsEmpty) {
    auto* city = dynamic_cast<Quarn::FieldLayoutObject*>(Field(u"City"));
    ASSERT_NE(city, nullptr);
    city->SetPlaceholder(u"Town");
    EnterAndMeasure(u"City");
    TextView* placeholder = text->GetPlaceholderView();
    ASSERT_NE(placeholder, nullptr);
    Quarn::unistring shown;
    placeholder->GetString(shown);
    EXPECT_EQ(shown, u"Town");
    EXPECT_EQ(placeholder->GetFrame(), text->GetEditingView()->GetFrame());
    EXPECT_FALSE(placeholder->IsVisible());

    ViewEvent clear{ViewEvent::Kind::KeyDown};
    clear.virtualKey = 0x0C;
    ASSERT_TRUE(Active().HandleKeyDown(clear));
    ASSERT_TRUE(Active().GetTextObj().empty());
    EXPECT_TRUE(placeholder->IsVisible());
    text->OnTextInsertion({u"L"});
    EXPECT_FALSE(placeholder->IsVisible());

    // A field without a placeholder has no placeholder view.
    Leave();
    EnterAndMeasure(u"Last Name");
    EXPECT_EQ(text->GetPlaceholderView(), nullptr);
}

TEST_F(ActiveTextTest, TextArrivingWhileAMouseButtonIsDownStaysOutOfTheField) {
    EnterAndMeasure(u"City");
    const Quarn::unistring before = Active().GetTextObj();
    const CoordPoint end = boundaries.back();
    Press(end);
    text->OnTextInsertion({u"x"});
    Release(end);
    EXPECT_EQ(Active().GetTextObj(), before);
    text->OnTextInsertion({u"y"});
    EXPECT_EQ(Active().GetTextObj(), before + u"y");
}

// A press that reaches the document view gives it the keyboard; the keys it
// gets first still reach the field entered once, a character by its
// character message.
TEST_F(ActiveTextTest, APressOnTheDocumentGivesItTheKeysAndEachReachesTheFieldOnce) {
    IView* document = window->GetScrollerViewController()->GetScrollView()->GetDocumentView();
    ViewEvent press;
    press.kind = ViewEvent::Kind::MouseDown;
    press.clickCount = 1;
    EXPECT_FALSE(document->OnMouseDown(press)) << "the press goes on up";
    EXPECT_EQ(IView::GetKeyboardCapture(), document);
    EnterAndMeasure(u"City");
    const Quarn::unistring before = Active().GetTextObj();
    for (const auto& [message, key] : {std::pair<UINT, WPARAM>{WM_KEYDOWN, 'Z'}, {WM_CHAR, 'z'}, {WM_KEYUP, 'Z'},
                                       {WM_KEYDOWN, VK_BACK}, {WM_CHAR, 0x08}, {WM_KEYUP, VK_BACK},
                                       {WM_KEYDOWN, 'Q'}, {WM_CHAR, 'q'}, {WM_KEYUP, 'Q'}})
        top->TranslateKeyboardMessage(message, key, 1);
    EXPECT_EQ(Active().GetTextObj(), before + u"q");
}

TEST_F(ActiveTextTest, TheSavedTextScrollIsRestoredOnce) {
    EnterAndMeasure(u"City");
    Quarn::unistring lines;
    for (int line = 0; line < 80; ++line)
        lines += u"\rline";
    text->OnTextInsertion({lines});
    ActiveObjectView* view = window->GetDocViewController()->GetActiveObjectView();
    view->SetSavedTextScroll({0, 40});
    view->ActivateText(true);
    EXPECT_TRUE(text->IsClickPending());
    EXPECT_EQ(text->GetScrollPosition(), (CoordPoint{0, 40}));
    EXPECT_EQ(view->GetSavedTextScroll(), ActiveObjectView::kNoSavedScroll);

    text->ScrollTo({0, 0});
    view->ActivateText(false);
    EXPECT_FALSE(text->IsClickPending());
    EXPECT_EQ(text->GetScrollPosition(), (CoordPoint{0, 0}));
}

// A press on the selected text that moves drags the text, as the user moves
// the mouse and lets go (the drag reads the window's messages): let go
// further on in the field, the text moves there, or with Control a copy
// goes there, selected; let go inside itself, nothing changes. With text
// dragging turned off the same press selects instead.
TEST_F(ActiveTextTest, SelectedTextIsDraggedWithinTheFieldBeingEdited) {
    const HWND host = window->GetWindowController()->GetTopLevelView()->GetSafeHwnd();
    const auto param = [](CoordPoint p) { return LPARAM((uint32_t(uint16_t(p.y)) << 16) | uint16_t(p.x)); };
    struct Case {
        const char* name;
        bool dragging;
        WPARAM held;
        size_t dropAt;
        const char16_t* text;
        std::pair<int32_t, int32_t> selection;
    };
    const Case kCases[] = {
        {"a move to the end", true, 0, 12, u"featherQuill", {7, 12}},
        {"a copy to the end", true, MK_CONTROL, 12, u"QuillfeatherQuill", {12, 17}},
        {"a drop inside the dragged text", true, 0, 3, u"Quillfeather", {0, 5}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteTextDraggingPreference(c.dragging));
        EnterAndMeasure(u"Last Name");
        ASSERT_EQ(characters, u"Quillfeather");
        ASSERT_FALSE(Active().SelectTextRange(0, 5).IsError());
        Render();
        // The press on the "i" of the selected "Quill", a move away, then on
        // to the drop point and let go there.
        const CoordPoint from = At(2, 0.5);
        const CoordPoint to =
            c.dropAt == characters.size() ? CoordPoint{boundaries.back().x + 3, from.y} : At(c.dropAt, 0.5);
        ::PostMessageW(host, WM_LBUTTONDOWN, MK_LBUTTON | c.held, param(from));
        ::PostMessageW(host, WM_MOUSEMOVE, MK_LBUTTON | c.held, param({from.x + 6, from.y}));
        ::PostMessageW(host, WM_MOUSEMOVE, MK_LBUTTON | c.held, param(to));
        ::PostMessageW(host, WM_LBUTTONUP, c.held, param(to));
        MSG message{};
        for (int turns = 0; turns < 1000 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++turns)
            ::DispatchMessageW(&message);
        ASSERT_TRUE(IsIn(*field));
        EXPECT_EQ(Active().GetTextObj(), c.text);
        EXPECT_EQ(Selection(), c.selection);
        EXPECT_FALSE(IView::AnyMouseButtonDown());
        Leave();
        // The value as it was, for the next case.
        EnterAndMeasure(u"Last Name");
        ASSERT_FALSE(Active().SelectTextRange(0, int32_t(characters.size())).IsError());
        text->OnTextInsertion({u"Quillfeather"});
        Leave();
    }

    // Turned off, the press selects from where it went down to where it was let go.
    ASSERT_TRUE(WriteTextDraggingPreference(false));
    EnterAndMeasure(u"Last Name");
    ASSERT_FALSE(Active().SelectTextRange(0, 5).IsError());
    Render();
    // Well after the last click: a press of its own, not the next of a double click.
    Testing::Clock::Advance(int64_t(GetDoubleClickTime()) + 100);
    const CoordPoint from = At(2, 0.5);
    const CoordPoint to{boundaries.back().x + 3, from.y};
    ::PostMessageW(host, WM_LBUTTONDOWN, MK_LBUTTON, param(from));
    ::PostMessageW(host, WM_MOUSEMOVE, MK_LBUTTON, param({from.x + 6, from.y}));
    ::PostMessageW(host, WM_MOUSEMOVE, MK_LBUTTON, param(to));
    ::PostMessageW(host, WM_LBUTTONUP, 0, param(to));
    MSG message{};
    for (int turns = 0; turns < 1000 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++turns)
        ::DispatchMessageW(&message);
    EXPECT_EQ(Active().GetTextObj(), u"Quillfeather");
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{2, 12}));
    ASSERT_TRUE(WriteTextDraggingPreference(true));
}

// A press in a field not yet entered enters it; dragging on from there
// selects what the mouse passes over and moves no text, whether or not text
// dragging is on, and leaving the field stores the value as it was.
TEST_F(ActiveTextTest, DraggingAcrossAFieldNotYetEnteredSelectsWithoutMovingText) {
    EnterAndMeasure(u"Company");
    ASSERT_EQ(characters, u"Lumenforge Works");
    Leave();
    const HWND host = window->GetWindowController()->GetTopLevelView()->GetSafeHwnd();
    const auto param = [](CoordPoint p) { return LPARAM((uint32_t(uint16_t(p.y)) << 16) | uint16_t(p.x)); };
    for (const bool dragging : {true, false}) {
        SCOPED_TRACE(dragging ? "text dragging on" : "text dragging off");
        ASSERT_TRUE(WriteTextDraggingPreference(dragging));
        const CoordPoint from = At(0, 0.2);
        const CoordPoint to = At(11, 0.2);
        ::PostMessageW(host, WM_LBUTTONDOWN, MK_LBUTTON, param(from));
        for (const size_t offset : {1, 3, 7, 11})
            ::PostMessageW(host, WM_MOUSEMOVE, MK_LBUTTON, param(At(offset, 0.2)));
        ::PostMessageW(host, WM_LBUTTONUP, 0, param(to));
        MSG message{};
        for (int turns = 0; turns < 1000 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++turns)
            ::DispatchMessageW(&message);
        ASSERT_TRUE(IsIn(*field));
        EXPECT_EQ(Active().GetTextObj(), u"Lumenforge Works");
        EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{0, 11}));
        Leave();
        ASSERT_FALSE(window->CommitRecord().IsError());
        EXPECT_EQ(Stored(*field), u"Lumenforge Works");
    }
    ASSERT_TRUE(WriteTextDraggingPreference(true));
}

} // namespace
