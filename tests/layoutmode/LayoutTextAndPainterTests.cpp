#include "LayoutModeFixture.h"

#include "app/COVProApp.h"
#include "app/OVAppFileUser.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/TextFormatCommands.h"
#include "headless/Clock.h"
#include "headless/HostState.h"
#include "headless/ScriptedUser.h"
#include "win/WinKeyState.h"
#include "docwindow/DocWindowOperations.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/CVRulerView.h"
#include "docwindow/auxviews/RulerViewController.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "layout/objects/ButtonLayoutObjectView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/TextLayoutObjectView.h"
#include "layout/objects/TextView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "entry/SpellCommands.h"
#include "entry/SpellOptions.h"
#include "entry/SpellTyping.h"
#include "platkit/XSound.h"
#include "platkit/XText.h"
#include "ovengine/CommandManager.h"
#include "ovengine/OVLayout.h"
#include "ui/dialogs/AppUIState.h"
#include "viewkit/ScrollView.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

/// A window in layout mode with a text object and a rectangle beside it,
/// clicked in layout-view coordinates.
class LayoutTextAndPainterTest : public LayoutModeFixture {
protected:
    void SetUp() override {
        LayoutModeFixture::SetUp();
        if (HasFatalFailure()) return;
        window = Window();
        Quarn::OVLayout& layout = *window->GetLayout();
        text = layout.AddObject(LayoutObject::kTextObject, {20, 20, 120, 20});
        text->SetText(u"Title");
        shape = layout.AddObject(LayoutObject::kRectangleObject, {200, 20, 60, 30});
        window->GetDocViewController()->SetNeedsUpdate(0);
        window->GetDocViewController()->UpdateIfNeeded();
        ShowWindow();
        ASSERT_NE(View().FindViewForObjectKey(text->GetKey(), 1, false), nullptr);
    }

    LayoutView& View() { return *Controller().GetLayoutView(); }
    ProLayoutViewController& Controller() {
        return *window->GetDocViewController()->GetLayoutViewController();
    }
    LayoutTextEditor& Editor() { return Controller().GetTextEditor(); }
    Quarn::CommandManager& Undo() { return window->GetLayoutUndoManager(); }

    /// A press and release on the object at a point of the layout view.
    void Click(const LayoutObject& object, CoordPoint at, int32_t clicks = 1) {
        LayoutObjectView* view = View().FindViewForObjectKey(object.GetKey(), 1, false);
        ASSERT_NE(view, nullptr);
        ViewEvent event;
        event.kind = ViewEvent::Kind::MouseDown;
        event.location = View().ConvertPointToView(at, view);
        event.startLocation = event.location;
        event.clickCount = clicks;
        view->OnMouseDown(event);
        event.kind = ViewEvent::Kind::MouseUp;
        view->OnMouseUp(event);
    }
    void ClickBackground(CoordPoint at) {
        ViewEvent event;
        event.kind = ViewEvent::Kind::MouseDown;
        event.location = at;
        Controller().OnMouseDown(event);
        event.kind = ViewEvent::Kind::MouseUp;
        Controller().OnMouseUp(event);
    }
    bool Key(char16_t character, uint32_t virtualKey = 0, uint64_t modifiers = 0) {
        ViewEvent event;
        event.kind = ViewEvent::Kind::KeyDown;
        event.character = character;
        event.virtualKey = virtualKey;
        event.modifiers = modifiers;
        return window->OnKeyDown(event);
    }
    void Type(const char16_t* text) {
        for (; *text; ++text) Key(*text);
    }

    OVDocWindow* window{nullptr};
    LayoutObject* text{nullptr};
    LayoutObject* shape{nullptr};
};

TEST_F(LayoutTextAndPainterTest, TheTextToolOrADoubleClickPutsTheCaretInTheText) {
    const struct {
        const char* what;
        int32_t tool;
        int32_t clicks;
        bool edits;
    } cases[] = {
        {"the text tool's click", ProLayoutViewController::kTextTool, 1, true},
        {"a double click with the pointer", ProLayoutViewController::kPointerTool, 2, true},
        {"a single click with the pointer only selects", ProLayoutViewController::kPointerTool, 1, false},
    };
    const size_t objects = window->GetLayout()->GetObjectStore().GetCount();
    for (const auto& c : cases) {
        window->SetCurrentToolState(c.tool, true);
        Click(*text, {30, 30}, c.clicks);
        EXPECT_EQ(Editor().IsEditing(*text), c.edits) << c.what;
        window->SetCurrentToolState(ProLayoutViewController::kPointerTool, true);
        ClickBackground({700, 5});
        EXPECT_FALSE(Editor().IsEditing()) << c.what;
    }
    // The text tool's click on the text made no text object of its own.
    EXPECT_EQ(window->GetLayout()->GetObjectStore().GetCount(), objects);

    // On the empty layout it makes a new text, typed into at once, and the
    // tool stays: the next click beside it makes another.
    const size_t steps = Undo().GetUndoCount();
    window->SetCurrentToolState(ProLayoutViewController::kTextTool, false);
    ClickBackground({300, 200});
    ASSERT_EQ(window->GetLayout()->GetObjectStore().GetCount(), objects + 1);
    const LayoutObject* made = window->GetLayout()->GetObjectStore().GetAt(objects);
    ASSERT_TRUE(made && Editor().IsEditing(*made));
    Type(u"Hi");
    EXPECT_EQ(made->GetText(), u"Hi");
    EXPECT_EQ(window->GetCurrentTool(), ProLayoutViewController::kTextTool);
    Key(0, 0x1B);
    EXPECT_EQ(Undo().GetUndoCount(), steps + 2) << "the new object, then its text";

    // A clicked text is sized for a line of the window's default text style:
    // a larger default size makes a taller and wider object.
    const Quarn::CoordRect small = made->GetBounds();
    EXPECT_EQ(small.width - small.height, 8);
    TSelectionAttrs& defaults = window->GetSelectionPropMgr().GetDefaultAttrs();
    Quarn::CharacterStyle large = defaults.GetTextStyle(Quarn::OVStyle::kNormal);
    large.SetSize(36);
    defaults.SetTextStyle(large, Quarn::OVStyle::kNormal, false);
    ClickBackground({300, 300});
    ASSERT_EQ(window->GetLayout()->GetObjectStore().GetCount(), objects + 2);
    const LayoutObject& bigText = *window->GetLayout()->GetObjectStore().GetAt(objects + 1);
    const Quarn::CoordRect big = bigText.GetBounds();
    EXPECT_GT(big.height, small.height + 20);
    EXPECT_EQ(big.width - big.height, 8);
    // The new text is set in that style: it is the object's own.
    const Quarn::OVStyle::Value* size =
        bigText.GetOwnStyle().Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kFontSize);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(std::get<Quarn::OVStyle::Length>(*size).value, 36);
    Key(0, 0x1B);
}

TEST_F(LayoutTextAndPainterTest, TypingEditsTheTextAndTheClickBesideItKeepsItAsOneStep) {
    window->SetCurrentToolState(ProLayoutViewController::kTextTool, true);
    Click(*text, {139, 30});
    ASSERT_TRUE(Editor().IsEditing(*text));
    EXPECT_EQ(Editor().GetCaret(), size_t(5)) << "clicked after the text";
    EXPECT_NE(Editor().GetCaretRect(), CoordRect{});
    const size_t steps = Undo().GetUndoCount();

    Type(u" Pagez");
    EXPECT_TRUE(Key(0, 0x08)) << "Backspace";
    EXPECT_TRUE(Key(0, 0x24)) << "Home";
    Type(u"My ");
    EXPECT_TRUE(Key(0, 0x2E)) << "Delete";
    EXPECT_EQ(text->GetText(), u"My itle Page") << "the text shows each key at once";
    EXPECT_EQ(Undo().GetUndoCount(), steps) << "no step while typing";

    window->SetCurrentToolState(ProLayoutViewController::kPointerTool, true);
    ClickBackground({700, 5});
    EXPECT_FALSE(Editor().IsEditing());
    EXPECT_EQ(text->GetText(), u"My itle Page");
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    EXPECT_TRUE(window->GetLayout()->IsDirty());

    const auto key = text->GetKey();
    ASSERT_FALSE(Undo().Undo().IsError());
    EXPECT_EQ(window->GetLayout()->GetObjectStore().Get(key)->GetText(), u"Title");
}

// A button's label is edited where it stands as a text is: the text tool's
// click or a double click puts the caret in it, typing shows at once, and
// the click beside it keeps the label as one step; a button without a label
// has nothing to edit.
TEST_F(LayoutTextAndPainterTest, AButtonsLabelIsEditedInPlaceLikeAText) {
    const struct {
        const char* what;
        uint8_t iconPosition;
        int32_t tool;
        int32_t clicks;
        bool edits;
        int32_t type = LayoutObject::kButtonObject;
        bool modeless = false;
    } cases[] = {
        {"a double click on a label beside its icon", Quarn::ButtonLayoutObject::kIconLeft,
         ProLayoutViewController::kPointerTool, 2, true},
        {"the text tool's click on a label alone", Quarn::ButtonLayoutObject::kLabelOnly,
         ProLayoutViewController::kTextTool, 1, true},
        {"a single click only selects", Quarn::ButtonLayoutObject::kIconLeft, ProLayoutViewController::kPointerTool,
         1, false},
        {"an icon alone has no label", Quarn::ButtonLayoutObject::kIconOnly, ProLayoutViewController::kTextTool, 1,
         false},
        {"a popover button's label", Quarn::ButtonLayoutObject::kLabelOnly, ProLayoutViewController::kTextTool, 1,
         false, LayoutObject::kPopoverButtonObject},
        {"a double click while a modeless dialog is up", Quarn::ButtonLayoutObject::kIconLeft,
         ProLayoutViewController::kPointerTool, 2, false, LayoutObject::kButtonObject, true},
    };
    for (const auto& c : cases) {
        auto* button = dynamic_cast<Quarn::ButtonLayoutObject*>(
            window->GetLayout()->AddObject(c.type, {300, 100, 160, 30}));
        ASSERT_NE(button, nullptr);
        button->SetText(u"Go");
        button->SetIconName(u"list");
        button->SetIconPosition(c.iconPosition);
        window->GetDocViewController()->SetNeedsUpdate(0);
        window->GetDocViewController()->UpdateIfNeeded();
        Viewkit::DeliverPostedMessages();
        const auto key = button->GetKey();
        const size_t steps = Undo().GetUndoCount();

        window->SetCurrentToolState(c.tool, true);
        SetCurrentModelessDialog(c.modeless ? window->GetPlatformWindow() : nullptr);
        Click(*button, {380, 115}, c.clicks);
        SetCurrentModelessDialog(nullptr);
        ASSERT_EQ(Editor().IsEditing(*button), c.edits) << c.what;
        window->SetCurrentToolState(ProLayoutViewController::kPointerTool, true);
        if (c.edits) {
            EXPECT_NE(Editor().GetCaretRect(), CoordRect{}) << c.what;
            Key(0, 0x23); // End
            Type(u" on");
            EXPECT_EQ(button->GetText(), u"Go on") << c.what;
            EXPECT_EQ(Undo().GetUndoCount(), steps) << "no step while typing";
        }
        ClickBackground({700, 5});
        EXPECT_FALSE(Editor().IsEditing()) << c.what;
        EXPECT_EQ(Undo().GetUndoCount(), steps + (c.edits ? 1 : 0)) << c.what;
        if (!c.edits) continue;
        ASSERT_FALSE(Undo().Undo().IsError());
        EXPECT_EQ(window->GetLayout()->GetObjectStore().Get(key)->GetText(), u"Go") << c.what;
        ASSERT_FALSE(Undo().Redo().IsError());
    }
}

TEST_F(LayoutTextAndPainterTest, LeavingALabelPlacesItBesideItsIconAgainAndKeepsTheButtonsBounds) {
    auto* button = dynamic_cast<Quarn::ButtonLayoutObject*>(
        window->GetLayout()->AddObject(LayoutObject::kButtonObject, {300, 100, 160, 30}));
    ASSERT_NE(button, nullptr);
    button->SetText(u"Go");
    button->SetIconName(u"list");
    button->SetIconPosition(Quarn::ButtonLayoutObject::kIconLeft);
    window->GetDocViewController()->SetNeedsUpdate(0);
    window->GetDocViewController()->UpdateIfNeeded();
    Viewkit::DeliverPostedMessages();
    // Laid out again only where something asked for it.
    auto labelWidth = [&](bool force) {
        auto* view = dynamic_cast<ButtonLayoutObjectView*>(View().FindViewForObjectKey(button->GetKey(), 1, false));
        if (!view) return -1.0;
        view->BuildSubviewsIfNeeded();
        view->LayoutIfNeeded(force);
        if (!view->GetOwnTextView()) return -1.0;
        return double(view->GetOwnTextView()->GetFrame().width);
    };
    const double shown = labelWidth(true);
    ASSERT_GT(shown, 0);

    Click(*button, {380, 115}, 2);
    ASSERT_TRUE(Editor().IsEditing(*button));
    const double edited = labelWidth(true);
    EXPECT_GT(edited, shown) << "the label being edited takes its whole box";
    EXPECT_TRUE(Key(0, 0x1B)) << "Escape, nothing typed";
    Viewkit::DeliverPostedMessages();
    EXPECT_DOUBLE_EQ(labelWidth(false), shown);
    EXPECT_EQ(button->GetBounds(), (CoordRect{300, 100, 160, 30}));
}

TEST_F(LayoutTextAndPainterTest, EditingEndsWithEscapeOrAClickOnAnotherObjectAndAnUnchangedTextLeavesNoStep) {
    const size_t steps = Undo().GetUndoCount();
    window->SetCurrentToolState(ProLayoutViewController::kTextTool, true);
    Click(*text, {30, 30});
    ASSERT_TRUE(Editor().IsEditing());
    EXPECT_TRUE(Key(0, 0x1B)) << "Escape";
    EXPECT_FALSE(Editor().IsEditing());

    Click(*text, {30, 30});
    Type(u"x");
    window->SetCurrentToolState(ProLayoutViewController::kPointerTool, true);
    Click(*shape, {210, 30});
    EXPECT_FALSE(Editor().IsEditing());
    EXPECT_TRUE(shape->IsSelected());
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1) << "only the typed x";

    // Edit/Undo while typing takes back what was typed, as a step of its own.
    const Quarn::unistring withX = text->GetText();
    window->SetCurrentToolState(ProLayoutViewController::kTextTool, true);
    Click(*text, {30, 30});
    Type(u"!");
    const auto key = text->GetKey();
    constexpr uint32_t kUndoCommand = 49320, kRedoCommand = 49321;
    ASSERT_TRUE(ExecuteCommand(window, kUndoCommand, 1));
    EXPECT_FALSE(Editor().IsEditing());
    text = window->GetLayout()->GetObjectStore().Get(key);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), withX);
    ASSERT_TRUE(ExecuteCommand(window, kRedoCommand, 1));
    text = window->GetLayout()->GetObjectStore().Get(key);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText().size(), withX.size() + 1);
    window->GetDocViewController()->UpdateIfNeeded();

    // A locked text is not edited.
    text->SetFlag(LayoutObjectView::kLockedObjectFlag, true);
    window->SetCurrentToolState(ProLayoutViewController::kTextTool, true);
    Click(*text, {30, 30});
    EXPECT_FALSE(Editor().IsEditing());
}

// A text emptied where nothing else of it is drawn would be an object no
// one sees: leaving it removes it, and the groups it leaves empty, in the
// one step that Undo takes back; a fill or a border keeps it.
TEST_F(LayoutTextAndPainterTest, ATextEmptiedWithNothingDrawnAroundItGoesWithItsEmptiedGroup) {
    using S = Quarn::OVStyle;
    const struct {
        const char* what;
        S::Property property;
        S::Value value;
        int32_t groupMembers; // 0 none, 1 the text alone, 2 the text and the rectangle
        bool removed;
    } cases[] = {
        {"no fill, no border", S::kFontSize, S::Length::Pixels(12), 0, true},
        {"a fill", S::kBackgroundColor, S::Color{1, 1, 0, 1}, 0, false},
        {"a solid border", S::kBorderTopStyle, int32_t(S::kBorderSolid), 0, false},
        {"the last member of a group", S::kFontSize, S::Length::Pixels(12), 1, true},
        {"one of two members of a group", S::kFontSize, S::Length::Pixels(12), 2, true},
    };
    Quarn::OVLayout& layout = *window->GetLayout();
    Quarn::LayoutObjectStore& store = layout.GetObjectStore();
    const size_t objects = store.GetCount();
    const Quarn::OVStyle plain = text->GetOwnStyle();
    const auto shapeKey = shape->GetKey();
    for (const auto& c : cases) {
        text->EditOwnStyle().Set(c.property, c.value);
        Quarn::KTSerialKey<9> groupKey;
        if (c.groupMembers > 0) {
            LayoutObject* group = layout.AddObject(LayoutObject::kGroupObject, {20, 20, 240, 30});
            groupKey = group->GetKey();
            text->SetParentKey(groupKey);
            if (c.groupMembers == 2) shape->SetParentKey(groupKey);
        }
        window->GetDocViewController()->SetNeedsUpdate(0);
        window->GetDocViewController()->UpdateIfNeeded();
        const size_t steps = Undo().GetUndoCount();
        const auto key = text->GetKey();
        window->SetCurrentToolState(ProLayoutViewController::kTextTool, true);
        Click(*text, {139, 30});
        ASSERT_TRUE(Editor().IsEditing(*text)) << c.what;
        for (int i = 0; i < 5; ++i)
            Key(0, 0x08);
        ASSERT_TRUE(text->GetText().empty()) << c.what;
        window->SetCurrentToolState(ProLayoutViewController::kPointerTool, true);
        ClickBackground({700, 5});
        window->GetDocViewController()->UpdateIfNeeded();
        EXPECT_EQ(store.Get(key) == nullptr, c.removed) << c.what;
        EXPECT_EQ(Undo().GetUndoCount(), steps + 1) << c.what;
        if (c.groupMembers == 1) {
            EXPECT_EQ(store.Get(groupKey), nullptr) << c.what << ": the emptied group goes";
        }
        if (c.groupMembers == 2) {
            ASSERT_NE(store.Get(groupKey), nullptr) << c.what;
            EXPECT_EQ(store.Get(groupKey)->GetBounds(), shape->GetBounds())
                << c.what << ": the group fits the rest";
        }

        ASSERT_FALSE(Undo().Undo().IsError()) << c.what;
        window->GetDocViewController()->UpdateIfNeeded();
        text = store.Get(key);
        shape = store.Get(shapeKey);
        ASSERT_TRUE(text && shape) << c.what;
        EXPECT_EQ(text->GetText(), u"Title") << c.what;
        if (c.groupMembers > 0) { EXPECT_NE(store.Get(groupKey), nullptr) << c.what; }
        // The next case starts from the text and the rectangle alone, unstyled.
        text->EditOwnStyle() = plain;
        text->SetParentKey(LayoutObject::kNoObjectKey);
        if (c.groupMembers > 0) {
            for (const auto& object : store) {
                if (object->GetParentKey() == groupKey) object->SetParentKey(LayoutObject::kNoObjectKey);
            }
            (void)store.Remove(groupKey);
        }
        ASSERT_EQ(store.GetCount(), objects) << c.what;
    }

    // A text the text tool makes and leaves without a letter was never there:
    // no object and no step stay.
    const size_t steps = Undo().GetUndoCount();
    window->SetCurrentToolState(ProLayoutViewController::kTextTool, false);
    ClickBackground({300, 200});
    ASSERT_EQ(store.GetCount(), objects + 1);
    EXPECT_TRUE(Key(0, 0x1B));
    EXPECT_EQ(store.GetCount(), objects);
    EXPECT_EQ(Undo().GetUndoCount(), steps);
}

// Spelling checked as you type in a text edited in place: a questionable
// word is marked once the caret has left it, not while it is being typed;
// leaving the text takes the marks away, and a file that does not check as
// you type marks nothing.
TEST_F(LayoutTextAndPainterTest, AQuestionableWordIsUnderlinedOnceTheCaretLeavesItWhileTheTextIsEdited) {
    using Marks = std::vector<std::pair<size_t, size_t>>;
    auto& file = dynamic_cast<OVAppFileUser&>(window->GetFileUser());
    file.SetVisualSpelling(true);
    window->SetCurrentToolState(ProLayoutViewController::kTextTool, true);
    Click(*text, {139, 30});
    ASSERT_TRUE(Editor().IsEditing(*text));
    const struct {
        const char* what;
        const char16_t* typed;
        uint32_t key;
        Marks marks;
    } steps[] = {
        {"the word being typed", u" Smiht", 0, {}},
        {"a space after it", u" ", 0, {{6, 5}}},
        {"Backspace puts the caret back at its end", nullptr, 0x08, {}},
        {"Home takes the caret away from it", nullptr, 0x24, {{6, 5}}},
    };
    for (const auto& step : steps) {
        if (step.typed)
            Type(step.typed);
        else
            EXPECT_TRUE(Key(0, step.key)) << step.what;
        EXPECT_EQ(Editor().GetMisspellings(), step.marks) << step.what;
        EXPECT_EQ(Editor().GetMisspellingRects().size(), step.marks.size()) << step.what;
    }
    // The underline lies under "Smiht", right of "Title", within the text's width.
    const std::vector<CoordRect> rects = Editor().GetMisspellingRects();
    ASSERT_EQ(rects.size(), size_t(1));
    EXPECT_GT(rects[0].x, 40);
    EXPECT_LT(rects[0].x + rects[0].width, 140);

    ClickBackground({700, 5});
    EXPECT_TRUE(Editor().GetMisspellings().empty());
    EXPECT_TRUE(Editor().GetMisspellingRects().empty());

    file.SetVisualSpelling(false);
    Click(*text, {139, 30});
    ASSERT_TRUE(Editor().IsEditing(*text));
    Type(u" Smiht ");
    EXPECT_TRUE(Editor().GetMisspellings().empty());
    Key(0, 0x1B);
}

// With the beep signal, a questionable word typed into a layout text beeps
// once it is ended; Correct Word then opens the spelling dialog over that
// word alone, which closes by itself once it is replaced.
TEST_F(LayoutTextAndPainterTest, ABeepedWordTypedIntoALayoutTextIsReopenedByCorrectWord) {
    constexpr uint32_t kCorrectWord = 49162;
    auto& file = dynamic_cast<OVAppFileUser&>(window->GetFileUser());
    file.SetVisualSpelling(false);
    file.GetSpellManager().SetSignal(SpellManager::kSignalBeep);
    XSound::ResetBeepCount();
    window->SetCurrentToolState(ProLayoutViewController::kTextTool, true);
    Click(*text, {139, 30});
    ASSERT_TRUE(Editor().IsEditing(*text));
    Type(u" Smiht");
    EXPECT_EQ(XSound::GetBeepCount(), 0) << "not while the word is typed";
    EXPECT_FALSE(IsCommandEnabled(window, kCorrectWord, false));
    Type(u" ok");
    EXPECT_EQ(XSound::GetBeepCount(), 1);
    EXPECT_TRUE(IsCommandEnabled(window, kCorrectWord, false));

    Testing::ScriptedUser::Queue(
        Testing::Answer::Button(SpellCheckDialog::kReplaceItem).SetItem(SpellCheckDialog::kWordItem, u"Smith"));
    ASSERT_TRUE(ExecuteCommand(window, kCorrectWord, 1));
    EXPECT_FALSE(Editor().IsEditing());
    EXPECT_EQ(text->GetText(), u"Title Smith ok") << "the word alone, and no other";
    EXPECT_FALSE(IsCommandEnabled(window, kCorrectWord, false)) << "used once";
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), size_t(0));
}

TEST_F(LayoutTextAndPainterTest, ThePainterCarriesTheSelectedObjectsStyleToTheNextObjectClicked) {
    using S = Quarn::OVStyle;
    const auto fontSize = [](const LayoutObject& object) {
        const S::Value* value = object.GetOwnStyle().Find(S::kSelf, S::kNormal, S::kFontSize);
        return value && std::holds_alternative<double>(*value) ? std::get<double>(*value) : 0.0;
    };
    text->EditOwnStyle().Set(S::kFontSize, 30.0);
    window->SetCurrentToolState(ProLayoutViewController::kPointerTool, true);
    Click(*text, {30, 30});
    ASSERT_TRUE(text->IsSelected());

    window->SetCurrentTool(OVDocWindow::kFormatPainterTool, false);
    EXPECT_TRUE(COVProApp::GetApp()->GetFormatPainter().IsArmed());
    const size_t steps = Undo().GetUndoCount();
    Click(*shape, {210, 30});
    EXPECT_TRUE(shape->IsSelected());
    EXPECT_EQ(fontSize(*shape), 30.0);
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1) << "one step for the paint";
    EXPECT_EQ(window->GetCurrentTool(), ProLayoutViewController::kPointerTool) << "one paint, then the pointer";

    const auto textKey = text->GetKey(), shapeKey = shape->GetKey();
    ASSERT_FALSE(Undo().Undo().IsError());
    // The undo reads the layout back: its objects are new ones.
    text = window->GetLayout()->GetObjectStore().Get(textKey);
    shape = window->GetLayout()->GetObjectStore().Get(shapeKey);
    ASSERT_TRUE(text && shape);
    EXPECT_TRUE(shape->GetOwnStyle().IsEmpty());
    window->GetDocViewController()->UpdateIfNeeded();

    // A locked tool paints on; a click on the empty layout paints nothing.
    Click(*text, {30, 30});
    window->SetCurrentTool(OVDocWindow::kFormatPainterTool, true);
    const size_t before = Undo().GetUndoCount();
    ClickBackground({700, 5});
    EXPECT_EQ(Undo().GetUndoCount(), before);
    EXPECT_EQ(window->GetCurrentTool(), OVDocWindow::kFormatPainterTool);
    // Escape puts it down.
    Key(0, 0x1B);
    EXPECT_NE(window->GetCurrentTool(), OVDocWindow::kFormatPainterTool);
    EXPECT_FALSE(COVProApp::GetApp()->GetFormatPainter().IsArmed());
}

// Picking up with Alt held takes only the state the object is shown in (the
// normal one while the inspector chose none); without Alt its whole style,
// every state of it.
TEST_F(LayoutTextAndPainterTest, AltPicksUpOnlyTheShownStatesStyle) {
    using S = Quarn::OVStyle;
    text->EditOwnStyle().Set(S::kFontSize, 30.0);
    text->EditOwnStyle().Set(S::kSelf, S::kHover, S::kTextColor, S::Color{1, 0, 0, 1});
    const auto textKey = text->GetKey(), shapeKey = shape->GetKey();
    for (const bool alt : {true, false}) {
        SCOPED_TRACE(alt ? "Alt" : "no Alt");
        text = window->GetLayout()->GetObjectStore().Get(textKey);
        shape = window->GetLayout()->GetObjectStore().Get(shapeKey);
        ASSERT_TRUE(text && shape);
        window->GetDocViewController()->UpdateIfNeeded();
        window->SetCurrentToolState(ProLayoutViewController::kPointerTool, true);
        Click(*text, {30, 30});
        Testing::KeyState::SetDown(VK_MENU, alt);
        window->SetCurrentTool(OVDocWindow::kFormatPainterTool, false);
        Testing::KeyState::SetDown(VK_MENU, false);
        Click(*shape, {210, 30});
        shape = window->GetLayout()->GetObjectStore().Get(shapeKey);
        ASSERT_NE(shape, nullptr);
        EXPECT_NE(shape->GetOwnStyle().Find(S::kSelf, S::kNormal, S::kFontSize), nullptr);
        EXPECT_EQ(shape->GetOwnStyle().Find(S::kSelf, S::kHover, S::kTextColor) != nullptr, !alt);
        ASSERT_FALSE(Undo().Undo().IsError());
    }
}

// A text edited in place is painted with the character settings picked up
// and nothing else: its fill stays, the other objects stay, the window's
// defaults for new text follow, and the tool goes back to the text tool.
TEST_F(LayoutTextAndPainterTest, PaintingATextEditedInPlaceChangesItsCharacterSettingsAlone) {
    using S = Quarn::OVStyle;
    const S::Color red{1, 0, 0, 1};
    const S::Length points24{24, S::kUnitPoints};
    shape->EditOwnStyle().Set(S::kFontSize, points24);
    shape->EditOwnStyle().Set(S::kBackgroundColor, red);
    window->GetDocViewController()->UpdateIfNeeded();
    window->SetCurrentToolState(ProLayoutViewController::kPointerTool, true);
    Click(*shape, {210, 30});
    window->SetCurrentTool(OVDocWindow::kFormatPainterTool, false);
    ASSERT_TRUE(COVProApp::GetApp()->GetFormatPainter().GetCopiedAttrs());

    LayoutObjectView* view = View().FindViewForObjectKey(text->GetKey(), 1, false);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Editor().Begin(*view, nullptr));
    Type(u"!");
    const size_t steps = Undo().GetUndoCount();
    COVProApp::GetApp()->GetFormatPainter().PasteOnSelection(*window);
    EXPECT_EQ(Undo().GetUndoCount(), steps + 2) << "the typed text, then the paint";
    const auto key = text->GetKey();
    text = window->GetLayout()->GetObjectStore().Get(key);
    ASSERT_NE(text, nullptr);
    const S::Value* size = text->GetOwnStyle().Find(S::kSelf, S::kNormal, S::kFontSize);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(*size, S::Value(points24));
    EXPECT_EQ(text->GetOwnStyle().Find(S::kSelf, S::kNormal, S::kBackgroundColor), nullptr) << "the box stays";
    EXPECT_EQ(text->GetText(), u"Title!");
    EXPECT_TRUE(Editor().IsEditing(*text)) << "still edited";
    EXPECT_EQ(window->GetCurrentTool(), ProLayoutViewController::kTextTool);
    EXPECT_EQ(window->GetSelectionPropMgr().GetDefaultAttrs().GetTextStyle(S::kNormal).GetSize(), 24);
    Editor().End();
}

// The size dialog offers the number the custom size item starts with and
// gives the item its new text; Cancel leaves it.
TEST_F(LayoutTextAndPainterTest, TheCustomSizeDialogGivesTheItemsText) {
    Quarn::unistring item = u"16 pt";
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(100, u"13"));
    EXPECT_TRUE(AskCustomFontSize(item));
    EXPECT_EQ(item, u"13 pt");
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    EXPECT_FALSE(AskCustomFontSize(item));
    EXPECT_EQ(item, u"13 pt");
}

TEST_F(LayoutTextAndPainterTest, ThePaintersCommandTakesItUpAndPutsItDownAndIsCheckedWhileItIsTheTool) {
    constexpr uint32_t kFormatPainterCommand = 51282;
    const auto state = [&] {
        CCmdUI ui;
        ui.m_nID = kFormatPainterCommand;
        UpdateCommandUI(window, &ui, 0);
        return std::pair{bool(ui.m_bEnabled), ui.m_nCheck};
    };
    window->SetCurrentToolState(ProLayoutViewController::kPointerTool, true);
    EXPECT_EQ(state(), std::pair(true, 0));
    ASSERT_TRUE(ExecuteCommand(window, kFormatPainterCommand, 1));
    EXPECT_EQ(window->GetCurrentTool(), OVDocWindow::kFormatPainterTool);
    EXPECT_EQ(state(), std::pair(true, 1));
    ASSERT_TRUE(ExecuteCommand(window, kFormatPainterCommand, 1));
    EXPECT_EQ(window->GetCurrentTool(), ProLayoutViewController::kPointerTool);
    EXPECT_FALSE(COVProApp::GetApp()->GetFormatPainter().IsArmed());
}

} // namespace

namespace {

// The text tool enters a text: the one edited shows its focus look while it
// is edited and loses it when the editing ends; another text is entered
// only while the window lets a click switch texts, and never with the pointer.
TEST_F(LayoutTextAndPainterTest, EnteringATextFocusesItAndLeavingItTakesTheFocusAway) {
    LayoutObject* other = window->GetLayout()->AddObject(LayoutObject::kTextObject, {20, 60, 120, 20});
    other->SetText(u"Other");
    window->GetDocViewController()->SetNeedsUpdate(0);
    window->GetDocViewController()->UpdateIfNeeded();
    LayoutObjectView* titleView = View().FindViewForObjectKey(text->GetKey(), 1, false);
    LayoutObjectView* otherView = View().FindViewForObjectKey(other->GetKey(), 1, false);
    ASSERT_TRUE(titleView && otherView && titleView->GetBehavior() && otherView->GetBehavior());
    const auto focused = [](LayoutObjectView& view) {
        return view.GetBehavior()->GetState() == Quarn::OVStyle::kFocus;
    };

    window->SetCurrentToolState(ProLayoutViewController::kPointerTool, true);
    EXPECT_FALSE(titleView->GetBehavior()->CanEnterObject(nullptr)) << "the pointer";
    window->SetCurrentToolState(ProLayoutViewController::kTextTool, true);
    EXPECT_TRUE(titleView->GetBehavior()->CanEnterObject(nullptr)) << "nothing edited";

    ASSERT_TRUE(titleView->GetBehavior()->EnterObject(nullptr));
    ASSERT_TRUE(Editor().IsEditing(*text));
    EXPECT_TRUE(focused(*titleView));
    EXPECT_TRUE(titleView->GetBehavior()->CanEnterObject(nullptr)) << "the text edited";
    EXPECT_EQ(otherView->GetBehavior()->CanEnterObject(nullptr), Controller().AllowsActiveTextSwitch());
    EXPECT_TRUE(Controller().AllowsActiveTextSwitch()) << "layout mode lets a click switch texts";
    // Leaving another object changes nothing of the text edited.
    otherView->GetBehavior()->ExitObject(nullptr);
    EXPECT_TRUE(Editor().IsEditing(*text));
    EXPECT_TRUE(focused(*titleView));

    Type(u"!");
    Editor().End();
    EXPECT_FALSE(Editor().IsEditing());
    EXPECT_FALSE(focused(*titleView));
    EXPECT_EQ(text->GetText(), u"Title!");
    // Entering the other text now focuses it alone.
    ASSERT_TRUE(otherView->GetBehavior()->EnterObject(nullptr));
    EXPECT_TRUE(focused(*otherView));
    EXPECT_FALSE(focused(*titleView));
    Editor().End();
    window->SetCurrentToolState(ProLayoutViewController::kPointerTool, true);
}

} // namespace

namespace {

using Quarn::ParagraphStyle;

ParagraphStyle Indented(double left, std::vector<double> tabs) {
    ParagraphStyle style;
    style.SetMeasure(ParagraphStyle::kMeasureIndentLeft, left);
    std::vector<ParagraphStyle::TabInfo> stops;
    for (double position : tabs)
        stops.push_back({position, ParagraphStyle::TabInfo::kLeft});
    style.SetTabs(std::move(stops));
    return style;
}

// A text object edited in place keeps paragraph settings of its own: the
// paragraph dialogs and the ruler give them as one step after the text typed,
// its text is laid out by them, and what does not fit a text is refused.
TEST_F(LayoutTextAndPainterTest, ATextEditedInPlaceTakesParagraphSettingsAsOneStepAndIsLaidOutByThem) {
    constexpr uint32_t kParagraphCommand = 49221, kTabsCommand = 49227;
    ParagraphStyle shown;
    EXPECT_FALSE(window->GetLayoutTextParagraphs(shown)) << "nothing edited";
    EXPECT_FALSE(IsCommandEnabled(window, kTabsCommand, false));

    window->SetCurrentToolState(ProLayoutViewController::kPointerTool, true);
    Click(*text, {30, 30}, 2);
    ASSERT_TRUE(Editor().IsEditing(*text));
    EXPECT_TRUE(IsCommandEnabled(window, kParagraphCommand, false));
    EXPECT_TRUE(IsCommandEnabled(window, kTabsCommand, false));
    ASSERT_TRUE(window->GetLayoutTextParagraphs(shown));
    EXPECT_EQ(shown.GetMeasure(ParagraphStyle::kMeasureIndentLeft), 0);
    EXPECT_EQ(shown.GetMeasure(ParagraphStyle::kMeasureLeading), 1) << "single spacing";
    EXPECT_TRUE(shown.GetTabs().empty());

    Key(0, 0x24); // Home: the caret before the text
    const double caretBefore = double(Editor().GetCaretRect().x);
    Type(u"x");
    const size_t steps = Undo().GetUndoCount();
    ASSERT_TRUE(window->ApplyLayoutTextParagraphs(Indented(30, {80, 50})));
    EXPECT_EQ(Undo().GetUndoCount(), steps + 2) << "the typed text, then the settings";
    EXPECT_EQ(text->GetText(), u"xTitle");
    ASSERT_TRUE(window->GetLayoutTextParagraphs(shown));
    EXPECT_EQ(shown.GetMeasure(ParagraphStyle::kMeasureIndentLeft), 30);
    ASSERT_EQ(shown.GetTabs().size(), 2u);
    EXPECT_EQ(shown.GetTabs()[0].position, 50) << "the tabs in order";
    // The text is laid out from the new margin: the caret moved with it.
    auto* view = dynamic_cast<TextLayoutObjectView*>(View().FindViewForObjectKey(text->GetKey(), 1, false));
    ASSERT_NE(view, nullptr);
    XText* laidOut = view->AcquireTextObject();
    EXPECT_EQ(laidOut->GetLeftIndent(), 30);
    EXPECT_EQ(laidOut->GetTabStops().size(), 2u);
    EXPECT_NEAR(double(Editor().GetCaretRect().x) - caretBefore, 30 + 6, 4) << "the margin and the x";

    // What does not fit a text is refused and changes nothing.
    ParagraphStyle negative = Indented(-5, {});
    ParagraphStyle spaced;
    spaced.SetMeasure(ParagraphStyle::kMeasureLeading, 20);
    ParagraphStyle badAlignment;
    badAlignment.SetAlignment(9);
    for (const ParagraphStyle* refused : {&negative, &spaced, &badAlignment})
        EXPECT_FALSE(window->ApplyLayoutTextParagraphs(*refused));
    EXPECT_EQ(Undo().GetUndoCount(), steps + 2);
    EXPECT_EQ(text->GetParagraphStyle().GetMeasure(ParagraphStyle::kMeasureIndentLeft), 30);

    // Undo takes the settings back alone.
    const auto key = text->GetKey();
    Editor().End();
    ASSERT_FALSE(Undo().Undo().IsError());
    text = window->GetLayout()->GetObjectStore().Get(key);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetParagraphStyle().GetEnableMask(), 0u);
    EXPECT_EQ(text->GetText(), u"xTitle");
    window->GetDocViewController()->UpdateIfNeeded();
    EXPECT_FALSE(IsCommandEnabled(window, kTabsCommand, false)) << "left";
}

// Format/Paragraph... on a text edited in place: Cancel after Apply takes
// back what Apply gave it and leaves the text typed, OK keeps the margin.
TEST_F(LayoutTextAndPainterTest, TheParagraphDialogsCancelAfterApplyLeavesTheTextEditedInPlaceAsItWas) {
    constexpr uint32_t kParagraphCommand = 49221;
    const auto answer = [](const std::string& lines) {
        Testing::RunScript script;
        std::string error;
        ASSERT_TRUE(Testing::ScriptedUser::ParseRunScript(lines, "paragraph.txt", script, error)) << error;
        for (const Testing::Answer& each : script.answers)
            Testing::ScriptedUser::Queue(each);
    };
    window->SetRulerUnits(Quarn::OVWindowModel::kPoints);
    window->SetCurrentToolState(ProLayoutViewController::kPointerTool, true);
    Click(*text, {30, 30}, 2);
    ASSERT_TRUE(Editor().IsEditing(*text));
    Type(u"x");
    // The undo brings the layout's objects back anew: the text is looked up again.
    const auto key = text->GetKey();
    const auto current = [&] { return window->GetLayout()->GetObjectStore().Get(key); };
    const size_t steps = Undo().GetUndoCount();
    Testing::ScriptedUser::Reset();
    answer("answer 12321 item 107 48\nanswer 2");
    ASSERT_TRUE(ExecuteCommand(window, kParagraphCommand, 0));
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->GetParagraphStyle().GetMeasure(ParagraphStyle::kMeasureIndentLeft), 0);
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1) << "the typed text's step stays";
    EXPECT_EQ(current()->GetText().size(), 6u);

    Testing::ScriptedUser::Reset();
    answer("answer 1 item 107 48");
    ASSERT_TRUE(Editor().IsEditing(*current())) << "the text is still edited";
    ASSERT_TRUE(ExecuteCommand(window, kParagraphCommand, 0));
    EXPECT_EQ(current()->GetParagraphStyle().GetMeasure(ParagraphStyle::kMeasureIndentLeft), 48);
    EXPECT_EQ(Undo().GetUndoCount(), steps + 2);
    Testing::ScriptedUser::Reset();
    Editor().End();
    text = current();
}

// The paragraph dialog's Tabs button closes it with its settings kept and
// opens the tab dialog after it, on the same text.
TEST_F(LayoutTextAndPainterTest, TheTabDialogFollowsTheParagraphDialogsTabsButton) {
    constexpr uint32_t kParagraphCommand = 49221;
    window->SetRulerUnits(Quarn::OVWindowModel::kPoints);
    window->SetCurrentToolState(ProLayoutViewController::kPointerTool, true);
    Click(*text, {30, 30}, 2);
    ASSERT_TRUE(Editor().IsEditing(*text));
    Testing::ScriptedUser::Reset();
    Testing::RunScript script;
    std::string error;
    ASSERT_TRUE(Testing::ScriptedUser::ParseRunScript("answer 116 item 107 12\nanswer 109 item 106 72\nanswer 1",
                                                      "tabs.txt", script, error))
        << error;
    for (const Testing::Answer& each : script.answers)
        Testing::ScriptedUser::Queue(each);
    ASSERT_TRUE(ExecuteCommand(window, kParagraphCommand, 0));
    const auto key = text->GetKey();
    const LayoutObject* edited = window->GetLayout()->GetObjectStore().Get(key);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->GetParagraphStyle().GetMeasure(ParagraphStyle::kMeasureIndentLeft), 12);
    ASSERT_EQ(edited->GetParagraphStyle().GetTabs().size(), 1u);
    EXPECT_EQ(edited->GetParagraphStyle().GetTabs()[0].position, 72);
    Testing::ScriptedUser::Reset();
    Editor().End();
    text = window->GetLayout()->GetObjectStore().Get(key);
}

// The settings are kept in the object's record; a record written before
// texts kept any reads as a text without them.
TEST_F(LayoutTextAndPainterTest, AnObjectsRecordKeepsItsParagraphSettingsAndAnOlderRecordHasNone) {
    text->SetParagraphStyle(Indented(12, {40}));
    LayoutObject read(LayoutObject::kTextObject);
    ASSERT_FALSE(read.SetFromRecordBytes(text->GetRecordBytes()).IsError());
    EXPECT_TRUE(read.GetParagraphStyle() == text->GetParagraphStyle());

    LayoutObject plain(LayoutObject::kTextObject);
    plain.SetText(u"Old");
    std::string older = plain.GetRecordBytes();
    // The older record: version 17, the last before the settings, without
    // what came after it (the settings' mark and the label's empty key).
    older[0] = char(17);
    older.resize(older.size() - 2);
    LayoutObject fromOlder(LayoutObject::kTextObject);
    fromOlder.SetParagraphStyle(Indented(3, {}));
    ASSERT_FALSE(fromOlder.SetFromRecordBytes(older).IsError());
    EXPECT_EQ(fromOlder.GetText(), u"Old");
    EXPECT_EQ(fromOlder.GetParagraphStyle().GetEnableMask(), 0u);

    std::string damaged = text->GetRecordBytes();
    damaged.resize(damaged.size() - 3);
    EXPECT_TRUE(read.SetFromRecordBytes(damaged).IsError()) << "cut short";
}

// With the layout rulers shown, the horizontal ruler measures the text
// object being edited and its markers set the object's paragraphs.
TEST_F(LayoutTextAndPainterTest, TheRulerMeasuresATextEditedInPlaceAndItsMarkersSetItsParagraphs) {
    window->SetFlag(OVDocWindow::kLayoutRulersFlag, true);
    ScrollerViewController* scroller = window->GetScrollerViewController();
    ASSERT_NE(scroller, nullptr);
    scroller->Update(false);
    RulerViewController& ruler = *scroller->GetHorizontalRulerController();
    EXPECT_FALSE(ruler.IsTextRuler()) << "nothing edited";
    window->SetCurrentToolState(ProLayoutViewController::kPointerTool, true);
    Click(*text, {30, 30}, 2);
    ASSERT_TRUE(Editor().IsEditing(*text));
    ASSERT_TRUE(ruler.IsTextRuler());
    EXPECT_TRUE(ruler.CanEditMarkers());
    EXPECT_NEAR(ruler.GetTextAreaWidth(), 120, 12);

    tagRulerMarker left = ruler.GetMarker(tagRulerMarker::kParagraph, tagRulerMarker::kLeftMargin);
    left.position = 24;
    ruler.ApplyMarker(left, false);
    ruler.InsertTabAt(60);
    const ParagraphStyle& kept = text->GetParagraphStyle();
    EXPECT_EQ(kept.GetMeasure(ParagraphStyle::kMeasureIndentLeft), 24);
    EXPECT_EQ(kept.GetMeasure(ParagraphStyle::kMeasureIndentFirst), 0) << "the first line went with it";
    ASSERT_EQ(kept.GetTabs().size(), 1u);
    EXPECT_EQ(kept.GetTabs()[0].position, 60);

    // Leaving the text leaves the ruler measuring nothing.
    Editor().End();
    EXPECT_FALSE(ruler.IsTextRuler()) << "left";
    window->SetFlag(OVDocWindow::kLayoutRulersFlag, false);
}

// A marker dragged past the ruler's end scrolls the layout on a timer while
// the pointer stays there; letting go stops it.
TEST_F(LayoutTextAndPainterTest, AMarkerDraggedPastTheRulersEndScrollsTheLayoutUntilLetGo) {
    window->SetFlag(OVDocWindow::kLayoutRulersFlag, true);
    window->SetZoom(4);
    window->GetDocViewController()->SetNeedsUpdate(0);
    window->GetDocViewController()->UpdateIfNeeded();
    ScrollerViewController* scroller = window->GetScrollerViewController();
    ASSERT_NE(scroller, nullptr);
    scroller->Update(false);
    ScrollView* scrollView = scroller->GetScrollView();
    ASSERT_NE(scrollView, nullptr);
    window->SetCurrentToolState(ProLayoutViewController::kPointerTool, true);
    Click(*text, {30, 30}, 2);
    ASSERT_TRUE(Editor().IsEditing(*text));
    RulerViewController& ruler = *scroller->GetHorizontalRulerController();
    ASSERT_TRUE(ruler.IsTextRuler());
    CVRulerView& rulerView = *ruler.GetRulerView();

    const CoordRect marker =
        rulerView.GetMarkerRect(ruler.GetMarker(tagRulerMarker::kParagraph, tagRulerMarker::kLeftMargin));
    const auto event = [&](ViewEvent::Kind kind, CoordPoint at) {
        ViewEvent e;
        e.kind = kind;
        e.button = ViewEvent::kLeftButton;
        e.clickCount = 1;
        e.location = at;
        return e;
    };
    const CoordPoint press{marker.x + marker.width / 2, marker.y + marker.height - 1};
    rulerView.OnMouseDown(event(ViewEvent::Kind::MouseDown, press));
    ASSERT_TRUE(rulerView.IsDraggingMarker());
    const double start = double(scrollView->GetCurScrollPos().x);
    // Within the ruler: no scrolling.
    rulerView.OnMouseDrag(event(ViewEvent::Kind::MouseDrag, {press.x + 10, press.y}));
    EXPECT_FALSE(rulerView.IsAutoScrolling());
    const CoordPoint beyond{rulerView.GetVisibleBounds().Right() + 2, press.y};
    rulerView.OnMouseDrag(event(ViewEvent::Kind::MouseDrag, beyond));
    EXPECT_TRUE(rulerView.IsAutoScrolling());
    for (int i = 0; i < 3; ++i) {
        Testing::Clock::Advance(60);
        Viewkit::DeliverDueTimers();
    }
    EXPECT_NEAR(double(scrollView->GetCurScrollPos().x) - start, 3 * 2 * CVRulerView::kAutoScrollFactor, 0.5)
        << "three steps of twice the overshoot";
    rulerView.OnMouseUp(event(ViewEvent::Kind::MouseUp, beyond));
    EXPECT_FALSE(rulerView.IsAutoScrolling());
    const double after = double(scrollView->GetCurScrollPos().x);
    Testing::Clock::Advance(200);
    Viewkit::DeliverDueTimers();
    EXPECT_EQ(double(scrollView->GetCurScrollPos().x), after);
    // The margin went as far as it may: the text's own right margin less the gap.
    EXPECT_NEAR(text->GetParagraphStyle().GetMeasure(Quarn::ParagraphStyle::kMeasureIndentLeft),
                ruler.GetTextAreaWidth() - 2, 1);

    Editor().End();
    window->SetZoom(1);
    window->SetFlag(OVDocWindow::kLayoutRulersFlag, false);
}

// A double click in a group edits the text member under it in place; the
// clicks in that text then place its caret, and one elsewhere in the group
// edits nothing.
TEST_F(LayoutTextAndPainterTest, ADoubleClickInAGroupEditsTheTextMemberUnderIt) {
    Quarn::OVLayout& layout = *window->GetLayout();
    LayoutObject* group = layout.AddObject(LayoutObject::kGroupObject, {20, 20, 240, 30});
    text->SetParentKey(group->GetKey());
    shape->SetParentKey(group->GetKey());
    window->GetDocViewController()->SetNeedsUpdate(0);
    window->GetDocViewController()->UpdateIfNeeded();
    window->SetCurrentToolState(ProLayoutViewController::kPointerTool, true);

    Click(*shape, {210, 30}, 2);
    EXPECT_FALSE(Editor().IsEditing()) << "the rectangle has no text";
    Click(*text, {139, 30}, 2);
    ASSERT_TRUE(Editor().IsEditing(*text));
    EXPECT_EQ(Editor().GetCaret(), 5u);
    Click(*text, {21, 30});
    EXPECT_TRUE(Editor().IsEditing(*text));
    EXPECT_EQ(Editor().GetCaret(), 0u) << "the click placed the caret";
    Type(u"A ");
    ClickBackground({700, 5});
    EXPECT_FALSE(Editor().IsEditing());
    EXPECT_EQ(text->GetText(), u"A Title");
    EXPECT_EQ(text->GetParentKey(), group->GetKey()) << "still grouped";
}

} // namespace
