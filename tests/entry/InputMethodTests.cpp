// The input method in a field: the keyboard a field asks for, compositions
// inline or in the input method's own window and their limit, the fallback
// fonts, reconversion of the selection, and the host's input context.
#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "docwindow/host/CTopLevelView.h"
#include "entry/ActiveObject.h"
#include "entry/InputMethods.h"
#include "headless/ScriptedUser.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XSound.h"
#include "platkit/XText.h"
#include "scripting/ScriptRuntime.h"
#include "ui/dialogs/ErrorReporting.h"
#include "win/AfxDialog.h"
#include "win/WinInputMethod.h"
#include "win/WinKeyboard.h"

#include <string>

namespace {

using Quarn::ActiveObjectBase;
using Span = std::pair<size_t, size_t>;

class InputMethodTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        ASSERT_NE(window, nullptr);
        for (const auto& object : window->GetLayout()->GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject &&
                object->GetFieldSpec().GetName(window->GetFileUser()) == u"City")
                field = dynamic_cast<Quarn::FieldLayoutObject*>(object.get());
        ASSERT_NE(field, nullptr);
        ASSERT_FALSE(window->GotoObject(field->GetKey()).IsError());
        ASSERT_EQ(Active().GetKind(), ActiveObjectBase::kTextKind);
        CTopLevelView* host = window->GetWindowController()->GetTopLevelView();
        ASSERT_NE(host, nullptr);
        target = host->GetSafeHwnd();
        XSound::ResetBeepCount();
        Testing::ScriptedUser::Reset();
    }
    void TearDown() override {
        (void)Win::SetKeyboardLayouts("us");
        DocWindowFixture::TearDown();
    }
    ActiveObject& Active() const {
        return dynamic_cast<ActiveObject&>(*window->Quarn::OVWindowModel::GetActiveObject());
    }
    void Prepare(const Quarn::unistring& text, int32_t start, int32_t end) {
        ASSERT_FALSE(Active().SetText(text).IsError());
        ASSERT_FALSE(Active().DoSetSelection(start, end).IsError());
    }
    std::pair<size_t, size_t> Composed() const {
        size_t start = 0;
        size_t end = 0;
        if (!Active().GetComposedRange(start, end)) return {0, 0};
        return {start, end};
    }
    static Quarn::unistring LastAlert() {
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        return transcript.empty() ? Quarn::unistring() : transcript.back().shown.text;
    }
    static Quarn::unistring AlertOf(int32_t error) {
        Testing::ScriptedUser::Reset();
        ReportError(Quarn::DBError(error));
        const Quarn::unistring text = LastAlert();
        Testing::ScriptedUser::Reset();
        return text;
    }
    static std::string ActiveLayoutName() { return Win::GetKeyboardLayoutName(GetKeyboardLayout(0)); }
    DWORD Conversion() const {
        DWORD conversion = 0;
        DWORD sentence = 0;
        EXPECT_TRUE(ImmGetConversionStatus(ImmGetContext(target), &conversion, &sentence));
        return conversion;
    }

    Quarn::FieldLayoutObject* field{nullptr};
    HWND target{nullptr};
};

TEST_F(InputMethodTest, AFieldsInputModeChoosesItsKeyboardAndTheJapaneseConversionMode) {
    struct Case {
        const char* layouts;
        int32_t mode;
        const char* indexLanguage;
        DWORD before;
        const char* layout;
        DWORD after;
        bool open;
    };
    const Case cases[] = {
        // Hiragana keeps the bits above the lowest four.
        {"us,jp", 131, "en", 0x100 | IME_CMODE_KATAKANA | IME_CMODE_NATIVE, "jp", 0x100 | 0x9, true},
        {"us,jp", 131, "en", IME_CMODE_ROMAN, "jp", IME_CMODE_ROMAN | 0x9, true},
        {"us,jp", 132, "en", 0, "jp", 0xB, true},
        {"us,jp", 133, "en", 0, "jp", 0x18, true},
        {"us,jp", 134, "en", 0, "jp", 0x3, true},
        {"us,jp", 135, "en", 0x20F, "jp", 0x210, true},
        {"us,de", 128, "de_CH", 0, "de", 0, false},
        {"us,kr", 128, "ko", 0, "kr", 0, false},
        // An index language not listed asks for the US keyboard.
        {"jp,us", 128, "eo", 0, "us", 0, false},
        // No Japanese keyboard, an unknown mode or none: the keyboard stays.
        {"us", 131, "en", 0x40, "us", 0x40, false},
        {"jp,us", 0, "en", 0, "jp", 0, false},
        {"jp,us", 129, "en", 0, "jp", 0, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Win::SetKeyboardLayouts(c.layouts)) << c.layouts;
        ASSERT_TRUE(ImmSetConversionStatus(ImmGetContext(target), c.before, 0));
        ApplyFieldInputMethod(target, c.mode, c.indexLanguage);
        EXPECT_EQ(ActiveLayoutName(), c.layout) << c.layouts << " " << c.mode;
        EXPECT_EQ(Conversion(), c.after) << c.layouts << " " << c.mode;
        EXPECT_EQ(bool(ImmGetOpenStatus(ImmGetContext(target))), c.open) << c.layouts << " " << c.mode;
    }

    // Entering a field that asks for hiragana switches the keyboard.
    ASSERT_TRUE(Win::SetKeyboardLayouts("us,jp"));
    field->SetInputMethodMode(kInputModeHiragana);
    ASSERT_FALSE(Active().ExitObject(true).IsError());
    ASSERT_FALSE(window->GotoObject(field->GetKey()).IsError());
    EXPECT_EQ(ActiveLayoutName(), "jp");
    EXPECT_EQ(Conversion() & 0xF, 0x9u);
}

TEST_F(InputMethodTest, ALayoutIsFoundByItsLanguageAndAWesternOneIsRemembered) {
    ASSERT_TRUE(Win::SetKeyboardLayouts("gb,us"));
    std::vector<HKL> layouts(2);
    ASSERT_EQ(GetKeyboardLayoutList(2, layouts.data()), 2);
    // Two of one primary language, neither exact: the language of the candidate alone.
    EXPECT_EQ(FindKeyboardLayoutForLanguage(3081), HKL(1033));
    // One exact among them: its whole handle.
    EXPECT_EQ(FindKeyboardLayoutForLanguage(2057), layouts[0]);
    EXPECT_EQ(FindKeyboardLayoutForLanguage(1041), 0u);
    ASSERT_TRUE(Win::SetKeyboardLayouts("us"));
    EXPECT_EQ(FindKeyboardLayoutForLanguage(2057), GetKeyboardLayout(0)) << "the one match of the language";

    // The Western layout found is tried first the next time.
    ASSERT_TRUE(Win::SetKeyboardLayouts("jp,fr"));
    ApplyFieldInputMethod(target, kInputModeWestern, "en");
    EXPECT_EQ(ActiveLayoutName(), "fr");
    EXPECT_EQ(GetRememberedWesternLanguage(), 1036);
    ASSERT_TRUE(Win::SetKeyboardLayouts("de,fr"));
    ApplyFieldInputMethod(target, kInputModeWestern, "en");
    EXPECT_EQ(ActiveLayoutName(), "fr");

    struct Case {
        const char* indexLanguage;
        WORD language;
    };
    for (const Case& c : {Case{"ja", 1041}, Case{"zh", 2052}, Case{"zh_Hant", 1028}, Case{"zh_TW", 1028},
                          Case{"ko", 1042}, Case{"de_CH", 1031}, Case{"nb", 1044}, Case{"eo", 1033}, Case{"", 1033}})
        EXPECT_EQ(LanguageIdForIndexLanguage(c.indexLanguage), c.language) << c.indexLanguage;
}

TEST_F(InputMethodTest, AFieldFontLackingTheKeyboardsCodeSetFallsBackToACjkFont) {
    struct Case {
        WORD language;
        const char* family;
        int32_t codeSet;
        const char* font;
    };
    const Case cases[] = {
        {1042, "Arial", 11, "Gulim"},        {1042, "Times New Roman,serif", 11, "Batang"},
        {1028, "Arial", 5, "JhengHei"},      {1028, "Georgia,serif", 5, "PMingLiU"},
        {2052, "Arial", 6, "SimHei"},        {2052, "Georgia,serif", 6, "SimSun"},
        {1041, "Arial", 4, "MS-PGothic"},    {1033, "Arial", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyboardCodeSet(c.language), c.codeSet) << c.language;
        EXPECT_EQ(KeyboardFallbackFontName(c.codeSet, c.family), c.font) << c.language << " " << c.family;
    }
}

// A Korean composition in a face without Hangul is shown in the Korean face
// of the same style; a face that has Hangul, or a Western keyboard, keeps
// the field's face.
TEST_F(InputMethodTest, ACompositionIsShownInAFaceOfTheKeyboardsScriptWhenTheFieldsLacksIt) {
    struct Case {
        const char* layouts;
        const char16_t* face;
        const char16_t* shown;
    };
    const Case cases[] = {
        {"kr", u"DejaVu Sans", u"Gulim"},
        {"kr", u"Times New Roman,serif", u"Batang"},
        {"kr", u"Noto Sans CJK KR", u"Noto Sans CJK KR"},
        {"us", u"DejaVu Sans", u"DejaVu Sans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layouts + std::string(" ") + Quarn::unistring(c.face).ToUTF8());
        ASSERT_TRUE(Win::SetKeyboardLayouts(c.layouts));
        Prepare(u"one ", 4, 4);
        XInteractiveText* text = Active().GetInteractiveText();
        ASSERT_NE(text, nullptr);
        XCharStyle style = text->GetCharStyleAt(0);
        style.fontName = c.face;
        text->SetCharStyle(0, 4, style);
        ASSERT_TRUE(Win::ComposeInputMethodText(target, u"\uD55C\uAD6D"));
        ASSERT_EQ(Composed(), Span(4, 6));
        EXPECT_EQ(text->GetCharStyleAt(4).fontName, c.shown);
        ASSERT_TRUE(Win::CancelInputMethodComposition(target));
    }
}

// Inline, the field shows the composition and its text changes at once;
// with the input method's own window (document preference 4) the field
// holds no composition and only the committed text arrives.
TEST_F(InputMethodTest, ACompositionIsInlineUnlessTheDocumentAsksForTheInputMethodsWindow) {
    for (const bool ownWindow : {false, true}) {
        SCOPED_TRACE(ownWindow ? "own window" : "inline");
        const uint32_t preferences = window->GetFileUser().GetPreferences();
        ASSERT_FALSE(window->GetFileUser().SetPreferences(ownWindow ? preferences | 4 : preferences & ~4u).IsError());
        // Made active, the window tells the desktop's input method whether to
        // show the composition in its own window; made inactive, it shows none.
        ::SendMessageW(target, WM_IME_SETCONTEXT, 1, ISC_SHOWUIALL);
        EXPECT_EQ(Win::ShowsSystemCompositionWindow(target), ownWindow);
        ::SendMessageW(target, WM_IME_SETCONTEXT, 0, ISC_SHOWUIALL);
        EXPECT_FALSE(Win::ShowsSystemCompositionWindow(target));
        ::SendMessageW(target, WM_IME_SETCONTEXT, 1, ISC_SHOWUIALL);
        Prepare(u"one word", 4, 8);
        ASSERT_FALSE(Active().SaveField().IsError());
        ASSERT_FALSE(Active().IsDirty());
        ASSERT_TRUE(Win::ComposeInputMethodText(target, u"\u306B\u307B\u3093"));
        EXPECT_EQ(Active().GetTextObj(), ownWindow ? u"one word" : u"one \u306B\u307B\u3093");
        EXPECT_EQ(Composed(), (ownWindow ? Span(0, 0) : Span(4, 7)));
        // A composition over a selected word makes the field changed at once.
        EXPECT_EQ(Active().IsDirty(), !ownWindow);
        ASSERT_TRUE(Win::CommitInputMethodText(target, u"\u65E5\u672C"));
        EXPECT_EQ(Active().GetTextObj(), u"one \u65E5\u672C");
        EXPECT_TRUE(Active().IsDirty());
    }
}

// In the input method's own window the composition is drawn in the face of
// the text at the caret, or one of the keyboard's script where that face
// lacks its characters, at the window's zoom; the window stands at the caret.
TEST_F(InputMethodTest, TheInputMethodsOwnWindowComposesInTheFieldsFaceAtTheWindowsZoom) {
    struct Case {
        const char* layouts;
        const char16_t* face;
        float zoom;
        const char16_t* drawnIn;
        LONG height;
    };
    const Case cases[] = {
        {"us", u"DejaVu Sans", 1, u"DejaVu Sans", -18},
        {"us", u"DejaVu Sans", 2, u"DejaVu Sans", -36},
        {"kr", u"DejaVu Sans", 1.5f, u"Gulim", -27},
    };
    const uint32_t preferences = window->GetFileUser().GetPreferences();
    ASSERT_FALSE(window->GetFileUser().SetPreferences(preferences | 4).IsError());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layouts + std::string(" at ") + std::to_string(c.zoom));
        ASSERT_TRUE(Win::SetKeyboardLayouts(c.layouts));
        window->SetZoom(c.zoom);
        ASSERT_FLOAT_EQ(float(window->GetScaleFactor()), c.zoom);
        // The zoom lays the window out again: the field is entered anew.
        ASSERT_FALSE(window->GotoObject(field->GetKey()).IsError());
        Prepare(u"one ", 4, 4);
        XInteractiveText* text = Active().GetInteractiveText();
        ASSERT_NE(text, nullptr);
        XCharStyle style = text->GetCharStyleAt(0);
        style.fontName = c.face;
        style.size = 18;
        text->SetCharStyle(0, 4, style);
        ASSERT_TRUE(Win::ComposeInputMethodText(target, u"\uD55C"));
        LOGFONTW font;
        ASSERT_TRUE(ImmGetCompositionFontW(ImmGetContext(target), &font));
        EXPECT_EQ(Quarn::unistring(font.lfFaceName), c.drawnIn);
        EXPECT_EQ(font.lfHeight, c.height);
        EXPECT_EQ(font.lfWidth, 0);
        // Its window stands at the caret, after "one ", over the field's text.
        COMPOSITIONFORM form;
        ASSERT_TRUE(ImmGetCompositionWindow(ImmGetContext(target), &form));
        EXPECT_EQ(form.dwStyle, CFS_RECT);
        EXPECT_GT(form.ptCurrentPos.x, form.rcArea.left + LONG(10 * c.zoom));
        EXPECT_LT(form.ptCurrentPos.x, form.rcArea.right);
        EXPECT_GE(form.ptCurrentPos.y, form.rcArea.top);
        EXPECT_LT(form.ptCurrentPos.y, form.rcArea.bottom);
        ASSERT_TRUE(Win::CancelInputMethodComposition(target));
    }
    window->SetZoom(1);
    ASSERT_FALSE(window->GetFileUser().SetPreferences(preferences).IsError());
}

// Leaving a field commits the composition still open in it: the field keeps
// it as committed text and the input method holds nothing more.
TEST_F(InputMethodTest, LeavingTheFieldCommitsTheCompositionStillOpen) {
    CTopLevelView* host = window->GetWindowController()->GetTopLevelView();
    ASSERT_TRUE(Win::SetKeyboardLayouts("us,jp"));
    Prepare(u"one ", 4, 4);
    ASSERT_TRUE(Win::ComposeInputMethodText(target, u"\u306B\u307B\u3093"));
    ASSERT_TRUE(host->IsIMEComposingString());
    ASSERT_EQ(Composed(), Span(4, 7));
    ASSERT_FALSE(Active().ExitObject(true).IsError());
    EXPECT_FALSE(host->IsIMEComposingString());
    ASSERT_FALSE(window->GotoObject(field->GetKey()).IsError());
    EXPECT_EQ(Active().GetTextObj(), u"one \u306B\u307B\u3093");
    EXPECT_EQ(Composed(), Span(0, 0));
}

// A trigger's script waiting for the user lets keys into the field; text an
// input method commits then is taken as the typed text is, never dropped.
TEST_F(InputMethodTest, WhileATriggersScriptWaitsCommittedTextIsTakenAsTypedTextIs) {
    ScriptRuntime* runtime = GetScriptRuntime();
    ASSERT_NE(runtime, nullptr);
    Prepare(u"one", 3, 3);
    runtime->SetTriggerAutoPaused(true);
    ::SendMessageW(target, WM_CHAR, 'x', 1);
    const bool committed = Win::CommitInputMethodText(target, u"\u65E5\u672C");
    runtime->SetTriggerAutoPaused(false);
    ASSERT_TRUE(committed);
    EXPECT_EQ(Active().GetTextObj(), u"onex\u65E5\u672C");
    EXPECT_EQ(XSound::GetBeepCount(), 0);
}

TEST_F(InputMethodTest, ACompositionNeverGrowsTheTextPastItsLimit) {
    Active().SetOwner(ActiveObjectBase::kTableViewOwner);
    Prepare(Quarn::unistring(98, u'n'), 98, 98);
    ASSERT_TRUE(Win::ComposeInputMethodText(target, u"abcd"));
    EXPECT_EQ(Active().GetTextObj(), Quarn::unistring(98, u'n') + u"ab");
    EXPECT_EQ(Composed(), Span(98, 100));
    EXPECT_EQ(XSound::GetBeepCount(), 1);
    // Within the limit the composition changes freely.
    ASSERT_TRUE(Win::ComposeInputMethodText(target, u"x"));
    EXPECT_EQ(Active().GetTextObj(), Quarn::unistring(98, u'n') + u"x");
    EXPECT_EQ(XSound::GetBeepCount(), 1);
    ASSERT_TRUE(Win::CommitInputMethodText(target, u"yz"));
    EXPECT_EQ(Active().GetTextObj(), Quarn::unistring(98, u'n') + u"yz");
}

TEST_F(InputMethodTest, TheSelectionIsHandedBackToTheInputMethodToBeConvertedAgain) {
    const UINT request = RegisterWindowMessageW(u"MSIMEReconvert");
    const HWND frame = ::GetParent(target);
    ASSERT_TRUE(Win::SetKeyboardLayouts("us,jp"));
    ActivateKeyboardLayout(1041, KLF_ACTIVATE);
    RefreshImeReconversionSupport();
    EXPECT_TRUE(IsImeReconversionSupported());

    // The input method takes the selection as its composition, to convert again.
    Prepare(u"a\u65E5\u672Cb", 1, 3);
    ::SendMessageW(frame, request, 0, 0);
    EXPECT_EQ(Active().GetTextObj(), u"a\u65E5\u672Cb");
    EXPECT_EQ(Composed(), Span(1, 3));
    ASSERT_TRUE(Win::CommitInputMethodText(target, u"\u4E8C\u672C"));
    EXPECT_EQ(Active().GetTextObj(), u"a\u4E8C\u672Cb");
    EXPECT_EQ(XSound::GetBeepCount(), 0);

    struct Case {
        const char* what;
        Quarn::unistring text;
        int32_t start, end;
        int32_t alert; // 0: none
        int beeps;
    };
    const Case cases[] = {
        {"51 characters", Quarn::unistring(51, u'x'), 0, 51, ReconversionRange::kTooLongError, 0},
        {"an empty selection", u"abc", 1, 1, 0, 1},
        {"a line feed", u"a\nb", 0, 3, ReconversionRange::kBadCharacterError, 0},
        {"a tab", u"a\tb", 0, 3, ReconversionRange::kBadCharacterError, 0},
    };
    for (const Case& c : cases) {
        const Quarn::unistring alert = c.alert ? AlertOf(c.alert) : Quarn::unistring();
        Testing::ScriptedUser::Reset();
        Prepare(c.text, c.start, c.end);
        XSound::ResetBeepCount();
        ::SendMessageW(frame, request, 0, 0);
        EXPECT_EQ(LastAlert(), alert) << c.what;
        EXPECT_EQ(XSound::GetBeepCount(), c.beeps) << c.what;
        EXPECT_EQ(Composed(), Span(0, 0)) << c.what;
        EXPECT_EQ(Active().GetTextObj(), c.text) << c.what;
    }

    // A keyboard without an input method refuses with a beep.
    ActivateKeyboardLayout(1033, KLF_ACTIVATE);
    Prepare(u"abc", 0, 2);
    XSound::ResetBeepCount();
    ::SendMessageW(frame, request, 0, 0);
    EXPECT_EQ(XSound::GetBeepCount(), 1);
    EXPECT_EQ(Composed(), Span(0, 0));
}

// A window of its own, whose handling of the committed text asks the
// context to complete the composition once more, as a notice may.
struct NoticeWindow {
    static inline ImeContext* context = nullptr;
    static inline int results = 0;
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_IME_COMPOSITION && (lParam & GCS_RESULTSTR)) {
            ++results;
            // The user starts the next composition before the notice ends.
            Win::ComposeInputMethodText(window, u"y");
            if (context) context->CompleteComposition();
            return 0;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
};

TEST_F(InputMethodTest, TheHostsInputContextFollowsTheKeyboardAndNotifiesTheInputMethodOnce) {
    // The host's own context is associated with it and follows a change of keyboard.
    CTopLevelView* host = window->GetWindowController()->GetTopLevelView();
    const ImeContext* hostContext = host->GetImeContext();
    ASSERT_NE(hostContext, nullptr);
    EXPECT_TRUE(hostContext->OwnsContext());
    ASSERT_TRUE(Win::SetKeyboardLayouts("us,kr"));
    ::SetFocus(target);
    ActivateKeyboardLayout(1042, KLF_ACTIVATE);
    EXPECT_EQ(hostContext->GetLanguage(), 1042);
    EXPECT_EQ(hostContext->GetCharacterSet(), 129);
    EXPECT_TRUE(hostContext->IsInputMethod());
    Prepare(u"ab", 1, 1);
    ASSERT_TRUE(Win::ComposeInputMethodText(target, u"\uD55C"));
    EXPECT_TRUE(host->IsIMEComposingString());
    host->ForceCancelOfIMEComposition();
    EXPECT_EQ(Composed(), Span(0, 0));
    EXPECT_EQ(Active().GetTextObj(), u"ab") << "a cancelled composition leaves the text as it was";

    WNDCLASSEXW windowClass{};
    windowClass.lpfnWndProc = &NoticeWindow::Procedure;
    windowClass.lpszClassName = u"InputMethodNoticeTest";
    ::RegisterClassExW(&windowClass);
    const HWND plain = ::CreateWindowExW(0, u"InputMethodNoticeTest", u"", 0, 0, 0, 10, 10, nullptr, nullptr,
                                         nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    {
        ImeContext context;
        context.Attach(plain);
        NoticeWindow::context = &context;
        NoticeWindow::results = 0;
        ASSERT_TRUE(Win::ComposeInputMethodText(plain, u"x"));
        context.CompleteComposition();
        EXPECT_EQ(NoticeWindow::results, 1) << "the completion asked for within the notice told nothing";
        NoticeWindow::context = nullptr;
        ASSERT_TRUE(Win::CancelInputMethodComposition(plain));
    }
    ::DestroyWindow(plain);
}

} // namespace
