// Text editing in the active object: the text engine of text entries, the
// keys of text fields and the rules for typed characters.
#include "entry/ActiveObject.h"

#include "basekit/Unicode.h"
#include "dbcore/DBData.h"
#include "entry/EntryHost.h"
#include "entry/InputMethods.h"
#include "entry/SpellTyping.h"
#include "layout/render/ObjectTextStyle.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XKeyDown.h"
#include "platkit/XResource.h"
#include "platkit/XSound.h"
#include "platkit/XText.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ErrorReporting.h"
#include "viewkit/TextShaping.h"
#include "viewkit/ViewEvent.h"
#include "win/AfxDialog.h"
#include "win/WinKeyState.h"
#include "win/WinKeyboard.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

using Quarn::CoordPoint;
using Quarn::CoordRect;

namespace {

/// Error reported for the text engine's code 7, and for codes 2 to 6.
constexpr int32_t kTextEngineFullError = 201;
constexpr int32_t kTextEngineError = 2013;
/// A column header's name is at most this long (error 3951).
constexpr size_t kColumnNameLimit = 100;
constexpr int32_t kColumnNameTooLongError = 3951;
/// Resource texts of the smart quote pairs.
constexpr int32_t kQuoteGroup = 329;
constexpr int32_t kSingleQuotesText = 2601;
constexpr int32_t kDoubleQuotesText = 2602;
/// Field option: the field shows its list arrow, which takes the right inset.
constexpr uint32_t kListArrowFlag = 1024;
/// Room the vertical scroll bar takes from the text.
constexpr double kScrollBarWidth = 12;

/// Undo operations of the entry.
constexpr int32_t kUndoClear = 8;

/// Scrolling while a selection is dragged past the visible frame.
constexpr double kNearEdge = 16;
constexpr double kSlowStep = 2;
constexpr double kFastStep = 10;

using Text = XInteractiveText;

bool HasShift(const ViewEvent& event) {
    return (event.modifiers & ViewEvent::kShift) != 0;
}
bool HasControl(const ViewEvent& event) {
    return (event.modifiers & ViewEvent::kControl) != 0;
}
bool HasOption(const ViewEvent& event) {
    return (event.modifiers & ViewEvent::kAlt) != 0;
}
bool HasCommand(const ViewEvent& event) {
    return (event.modifiers & ViewEvent::kWindowsKey) != 0;
}

/// The caret keys: the command for each modifier, plain and with Shift.
struct CaretKey {
    XKeyDownType key;
    int32_t plain, word, line, shiftPlain, shiftWord, shiftLine;
};
constexpr CaretKey kCaretKeys[] = {
    {kKeyLeftArrow, Text::kCharLeft, Text::kWordLeft, Text::kLineStart, Text::kExtendCharLeft,
     Text::kExtendWordLeft, Text::kExtendLineStart},
    {kKeyRightArrow, Text::kCharRight, Text::kWordRight, Text::kLineEnd, Text::kExtendCharRight,
     Text::kExtendWordRight, Text::kExtendLineEnd},
};

/// Home and End: the command for no modifier, Shift, Control and both.
struct EdgeKey {
    XKeyDownType key;
    int32_t commands[4];
};
constexpr EdgeKey kEdgeKeys[] = {
    {kKeyHome, {Text::kLineStart, Text::kExtendLineStart, Text::kTextStart, Text::kExtendTextStart}},
    {kKeyEnd, {Text::kLineEnd, Text::kExtendLineEnd, Text::kTextEnd, Text::kExtendTextEnd}},
};

/// One axis of the autoscroll step: toward a point before `low` or after `high`.
double AxisStep(double point, double low, double high) {
    if (point < low) return low - point <= kNearEdge ? -kSlowStep : -kFastStep;
    if (point > high) return point - high <= kNearEdge ? kSlowStep : kFastStep;
    return 0;
}

/// Whether the text reaches beyond the visible frame on the side of the step.
bool ReachesBeyond(double step, double textLow, double textHigh, double low, double high) {
    return (step < 0 && textLow < low) || (step > 0 && textHigh > high);
}

} // namespace

void* ActiveObject::CreateInteractiveText() {
    if (mText) return mText.get();
    mText = std::make_unique<XInteractiveText>();
    mText->SetErrorFunction(&ActiveObject::OnTextEngineError, this);
    const EntryHost* host = GetEntryHost();
    mText->SetSmartQuotes(host && host->UsesSmartQuotes(GetWindow().GetFileUser()));
    if (mText->UsesSmartQuotes()) {
        const Quarn::unistring single = XGetResString(kQuoteGroup, kSingleQuotesText);
        const Quarn::unistring dual = XGetResString(kQuoteGroup, kDoubleQuotesText);
        if (single.size() >= 2) mText->SetSingleQuotes(single);
        if (dual.size() >= 2) mText->SetDoubleQuotes(dual);
    }
    return mText.get();
}

void ActiveObject::OnLoadField() {
    if (GetKind() != kTextKind) return;
    CreateInteractiveText();
    mText->SetCharacters(GetTextObj());
    mText->SetLineSpacing(1);
    ApplyValueStyles(GetTextStyles(), *mText);
    mText->ResetChangedRange();
    mText->SetSelection(static_cast<size_t>(GetSelectionStart()), static_cast<size_t>(GetSelectionEnd()));
    mSyncedTextSequence = GetTextSequence();
    mTextSynced = true;
    mTypingRun = false;
    SetupTextOptions();
    mText->Activate();
    // Questionable words of the text shown are marked as it is entered.
    if (GetOwner() == kDataEntryOwner && GetWindow().GetUserMode() == Quarn::DataEntryView::kBrowseMode)
        CheckFieldOnEntry(&GetWindow(), *mText);
    else
        mText->ClearMisspellings(true);
}

XInteractiveText* ActiveObject::GetTypedText() {
    const bool typing = GetKind() == kTextKind && GetOwner() == kDataEntryOwner && HasActiveText() &&
                        GetWindow().GetUserMode() == Quarn::DataEntryView::kBrowseMode;
    return typing && GetFieldDataType() == Quarn::DBData::kTypeText ? mText.get() : nullptr;
}

void ActiveObject::KeepTypedTextLook(uint8_t alignment, uint16_t lineSpacing) {
    if (!mText) return;
    // Indents and tabs stay as they were.
    Quarn::DBTextStyles styles = GetTextStyles();
    styles.runs = ReadValueRuns(*mText);
    styles.alignment = alignment;
    styles.lineSpacing = lineSpacing;
    SetTextStyles(std::move(styles));
}

namespace {

int32_t Hundredths(double points) {
    return int32_t(std::lround(points * 100));
}

} // namespace

bool ActiveObject::GetTypedParagraphStyle(Quarn::ParagraphStyle& style) const {
    if (!mText || !const_cast<ActiveObject*>(this)->GetTypedText()) return false;
    const Quarn::DBTextStyles& own = GetTextStyles();
    style = {};
    // The value's own alignment, else what the field gives its lines.
    style.SetAlignment(own.alignment > 0 ? own.alignment : mText->GetAlignment() + 1);
    style.SetMeasure(Quarn::ParagraphStyle::kMeasureIndentLeft, own.leftIndent / 100.0);
    style.SetMeasure(Quarn::ParagraphStyle::kMeasureIndentRight, own.rightIndent / 100.0);
    style.SetMeasure(Quarn::ParagraphStyle::kMeasureIndentFirst, own.firstIndent / 100.0);
    style.SetMeasure(Quarn::ParagraphStyle::kMeasureLeading, own.lineSpacing ? own.lineSpacing / 100.0 : 1.0);
    style.SetLeadingUnits(0);
    std::vector<Quarn::ParagraphStyle::TabInfo> tabs;
    for (const Quarn::DBTabStop& tab : own.tabs)
        tabs.push_back({tab.position / 100.0, tab.type, tab.fill, tab.alignment});
    style.SetTabs(std::move(tabs));
    return true;
}

bool ActiveObject::ApplyTypedParagraphStyle(const Quarn::ParagraphStyle& style) {
    using Quarn::ParagraphStyle;
    if (!mText || !GetTypedText()) return false;
    Quarn::DBTextStyles styles = GetTextStyles();
    styles.runs = ReadValueRuns(*mText);
    if (style.IsEnabled(ParagraphStyle::kAlignment)) {
        if (style.GetAlignment() < 1 || style.GetAlignment() > 4) return false;
        styles.alignment = uint8_t(style.GetAlignment());
    }
    const auto take = [&](uint32_t bit, ParagraphStyle::Measure which, int32_t& into) {
        if (style.IsEnabled(bit)) into = Hundredths(style.GetMeasure(which));
    };
    take(ParagraphStyle::kIndentLeft, ParagraphStyle::kMeasureIndentLeft, styles.leftIndent);
    take(ParagraphStyle::kIndentRight, ParagraphStyle::kMeasureIndentRight, styles.rightIndent);
    take(ParagraphStyle::kIndentFirst, ParagraphStyle::kMeasureIndentFirst, styles.firstIndent);
    // The first line never starts left of the text.
    styles.firstIndent = std::max(styles.firstIndent, -styles.leftIndent);
    if (style.IsEnabled(ParagraphStyle::kLeading)) {
        // The engine spaces lines by lines: points count 16 to a line.
        double lines = style.GetMeasure(ParagraphStyle::kMeasureLeading);
        if (style.IsEnabled(ParagraphStyle::kLeadingUnits) && style.GetLeadingUnits() != 0) lines /= 16;
        if (!(lines >= 0.5 && lines <= 10)) return false;
        styles.lineSpacing = lines == 1 ? 0 : uint16_t(std::lround(lines * 100));
    }
    if (style.IsEnabled(ParagraphStyle::kTabs)) {
        styles.tabs.clear();
        for (const ParagraphStyle::TabInfo& tab : style.GetTabs())
            styles.tabs.push_back({Hundredths(tab.position), uint8_t(std::clamp(tab.alignment, 1, 4)),
                                   tab.decimal ? tab.decimal : u'.', tab.fill});
        std::sort(styles.tabs.begin(), styles.tabs.end(),
                  [](const Quarn::DBTabStop& a, const Quarn::DBTabStop& b) { return a.position < b.position; });
    }
    // What the stored form cannot hold is refused whole.
    Quarn::DBData probe;
    if (probe.SetAsText(GetTextObj().empty() ? Quarn::unistring(u" ") : GetTextObj()).IsError()) return false;
    Quarn::DBTextStyles check = styles;
    if (GetTextObj().empty()) check.runs.clear();
    if (!probe.SetTextStyles(check)) return false;
    if (ChangeTextStyles(std::move(styles)).IsError()) return false;
    OnLoadField();
    return true;
}

void ActiveObject::SetupTextOptions() {
    const Quarn::LayoutObject* object = GetLayoutObj();
    const bool scrollBar = HasFlag(kVerticalScrollBarFlag);
    const CoordRect frame = GetLayoutObjBounds();
    if (GetKind() == kPopupMenuKind) {
        mText->SetTextBorder(frame, {}, XInteractiveText::kBorderFrame);
    } else {
        // The inner frame is the outer one here: the insets start at 0.
        CoordRect insets;
        if (scrollBar) insets.width += kScrollBarWidth;
        if (object && object->HasFlag(kListArrowFlag) && insets.width > 1) insets.width = 1;
        mText->SetTextBorder(frame, insets, XInteractiveText::kBorderInset);
    }
    mText->SetExpansionOption(GetKind() == kTextKind && !scrollBar ? 2 : 0);
    mText->SetWantsVerticalScrollbar(scrollBar);
    mText->SetMouseClickFunction(&ActiveObject::AutoScrollDelta, this);
}

void ActiveObject::SyncTextFromEntry() {
    // The entry's text also changes without the keys (paste, inserted data,
    // undo); its sequence tells so without comparing the texts.
    if (mText && mTextSynced && mSyncedTextSequence == GetTextSequence()) {
        // The same text with another selection: only the selection moves, so
        // that a composition or the text's layout is not thrown away for it.
        const auto start = static_cast<size_t>(std::min(GetSelectionStart(), GetSelectionEnd()));
        const auto end = static_cast<size_t>(std::max(GetSelectionStart(), GetSelectionEnd()));
        if (mText->GetSelectionStart() != start || mText->GetSelectionEnd() != end) mText->SetSelection(start, end);
        return;
    }
    OnLoadField();
}

void ActiveObject::OnSelectionChange() {
    ShowEntryText();
    if (DSDocWindow* window = GetDocWindow()) window->SetPendingUpdates(DSDocWindow::kPendingFormattingBar);
}

void ActiveObject::ShowEntryText() {
    if (mStoringText || !mText || GetKind() != kTextKind) return;
    // The engine is ahead of the entry in the middle of its own edit (its
    // views report the new selection before StoreText writes the change):
    // the entry's older state must not be pushed back into it.
    size_t start = 0, removed = 0, inserted = 0;
    if (mTextSynced && mText->GetChangedRange(start, removed, inserted)) return;
    SyncTextFromEntry();
}

Quarn::DBError ActiveObject::SelectTextRange(int32_t start, int32_t end) {
    const Quarn::DBError error = DoSetSelection(start, end);
    SyncTextFromEntry();
    return error;
}

void ActiveObject::ResetTextUndo(int32_t operation) {
    // Undo takes a run of typing back as one step; the run goes on only
    // while the caret stays where the run left it.
    const bool goesOn = operation == kUndoTyping && GetUndoOperation() == kUndoTyping && mTypingRun &&
                        mText->GetSelectionStart() == mTypingCaret &&
                        mText->GetSelectionEnd() == mTypingCaret;
    SetUndoOperation(operation);
    if (goesOn) return;
    const uint64_t before = GetTextSequence();
    ResetUndo();
    if (mSyncedTextSequence == before) mSyncedTextSequence = GetTextSequence();
    mTypingRun = operation == kUndoTyping;
}

void ActiveObject::StoreText() {
    // The entry's change notices come back here: the engine shows the change already.
    struct Storing {
        bool& flag;
        bool before;
        ~Storing() { flag = before; }
    } storing{mStoringText, mStoringText};
    mStoringText = true;
    // Only the characters the engine changed travel into the entry.
    size_t start = 0;
    size_t removed = 0;
    size_t inserted = 0;
    if (mText->GetChangedRange(start, removed, inserted)) {
        const std::u16string_view characters = mText->GetCharacters();
        if (ReplaceTextRange(start, removed, characters.substr(start, inserted)).IsError()) {
            // The entry refused the change: the next key reloads the engine from it.
            mTextSynced = false;
            return;
        }
        mText->ResetChangedRange();
        // The runs moved with the characters typed over them.
        if (!GetTextStyles().runs.empty()) KeepTypedTextLook(GetTextStyles().alignment, GetTextStyles().lineSpacing);
    }
    (void)DoSetSelection(static_cast<int32_t>(mText->GetSelectionStart()),
                         static_cast<int32_t>(mText->GetSelectionEnd()));
    mSyncedTextSequence = GetTextSequence();
    mTypingCaret = mText->GetSelectionEnd();
}

void ActiveObject::OnTextEngineError(void*, int32_t code) {
    if (code == 7) {
        ReportError(Quarn::DBError(kTextEngineFullError));
        return;
    }
    // Code 1 belongs to layout-mode text.
    if (code >= 2 && code <= 6) ReportError(Quarn::DBError(kTextEngineError));
}

CoordPoint ActiveObject::AutoScrollStep(const CoordRect& text, const CoordRect& visible, CoordPoint mouse,
                                        bool altDown) {
    CoordPoint step{AxisStep(mouse.x, visible.x, visible.Right()),
                    AxisStep(mouse.y, visible.y, visible.Bottom())};
    const bool beyondVertically = ReachesBeyond(step.y, text.y, text.Bottom(), visible.y, visible.Bottom());
    const bool beyondHorizontally = ReachesBeyond(step.x, text.x, text.Right(), visible.x, visible.Right());
    if (altDown && beyondVertically) step.y = step.y * 2.0;
    if (altDown && step.x != 0 && (beyondHorizontally || beyondVertically)) step.x = step.x * 2.0;
    return step;
}

CoordPoint ActiveObject::AutoScrollDelta(CoordPoint mouse, void* context) {
    auto* self = static_cast<ActiveObject*>(context);
    const int32_t owner = self ? self->GetOwner() : kNoOwner;
    if (!self || !self->mText ||
        (owner != kDataEntryOwner && owner != kLayoutOwner && owner != kTableViewOwner))
        return {};
    const CoordRect text = self->mText->GetDestRect();
    const CoordRect viewport = self->mText->GetViewport();
    const CoordRect visible = viewport.IsEmpty() ? text : viewport;
    return AutoScrollStep({text.x, text.y, text.width, self->mText->GetTextHeight()}, visible, mouse,
                          ::GetKeyState(VK_MENU) < 0);
}

void ActiveObject::InputText(const Quarn::unistring& text, int32_t replaceFirst, int32_t replaceLast) {
    if (GetKind() != kTextKind) return;
    SyncTextFromEntry();
    // Typed text completes from the value list as typed keys do.
    if (InputCharacters(text, replaceFirst, replaceLast)) AutoCompleteFromValueList();
    // ... and is checked as typed keys are: a blank ends the word before it.
    if (mText && !text.empty() && GetOwner() == kDataEntryOwner) {
        const char16_t last = text.back();
        OnSpellingInputCommand(&GetWindow(), *mText,
                               last == u' ' ? kKeySpace : last == u'\t' ? kKeyTab : kKeyCharacter);
    }
}

size_t ActiveObject::GetTextLimit() const {
    return GetOwner() == kTableViewOwner ? kColumnNameLimit : Quarn::DBData::kMaxTextLength;
}

size_t ActiveObject::GetReplacedLength() const {
    if (mText->HasMarkedText()) return mText->GetMarkedEnd() - mText->GetMarkedStart();
    return mText->GetSelectionEnd() - mText->GetSelectionStart();
}

Quarn::unistring ActiveObject::FitToTextLimit(const Quarn::unistring& text, size_t removed) const {
    const size_t kept = mText->GetCharacters().size() - std::min(removed, mText->GetCharacters().size());
    const size_t room = GetTextLimit() - std::min(GetTextLimit(), kept);
    if (text.size() <= room) return text;
    // What goes past the limit is refused, never a half of a character.
    size_t fits = room;
    if (fits > 0 && fits < text.size() && text[fits] >= 0xDC00 && text[fits] <= 0xDFFF) --fits;
    XSound::SysBeep(1);
    return Quarn::unistring(text.substr(0, fits));
}

namespace {

// The language whose characters a keyboard's code set types, as the font
// list names it; none for code set 0.
const char* CodeSetLanguage(int32_t codeSet) {
    switch (codeSet) {
    case 4:
        return "ja";
    case 5:
        return "zh-tw";
    case 6:
        return "zh-cn";
    case 11:
        return "ko";
    default:
        return nullptr;
    }
}

// A composition typed with a Japanese, Chinese or Korean keyboard in a face
// that lacks those characters is shown in a face of the keyboard's script.
void ShowCompositionInKeyboardFace(XInteractiveText& text) {
    if (!text.HasMarkedText()) return;
    const int32_t codeSet = KeyboardCodeSet(WORD(::GetKeyboardLayout(0) & 0xFFFF));
    const char* language = CodeSetLanguage(codeSet);
    if (!language) return;
    XCharStyle style = text.GetCharStyleAt(text.GetMarkedStart());
    if (igFaceSupportsLanguage(style.fontName, language)) return;
    style.fontName = Quarn::unistring::FromUTF8(KeyboardFallbackFontName(codeSet, style.fontName.ToUTF8()));
    text.SetCharStyle(text.GetMarkedStart(), text.GetMarkedEnd() - text.GetMarkedStart(), style);
}

} // namespace

void ActiveObject::ComposeText(const Quarn::unistring& text, int32_t cursor) {
    if (GetKind() != kTextKind) return;
    SyncTextFromEntry();
    if (!mText || (text.empty() && !mText->HasMarkedText())) return;
    if (Quarn::DBError error = GrabWriteAccess(); error.IsError()) {
        ReportError(error);
        return;
    }
    // A composition grows the text no more than a typed text may.
    const Quarn::unistring shown = FitToTextLimit(text, GetReplacedLength());
    if (shown.empty() && !mText->HasMarkedText()) return;
    mText->SetMarkedText(shown, std::min<int32_t>(cursor, int32_t(shown.size())));
    ShowCompositionInKeyboardFace(*mText);
    mText->HandlePendingError();
    StoreText();
}

namespace {

// The object's change event, and how it came about: text an input method
// put over a selection.
constexpr int32_t kObjectChangedTrigger = 3;
constexpr uint32_t kChangedByCompositionFlags = 4;

} // namespace

void ActiveObject::StartComposition() {
    mCompositionReplaces = false;
    if (GetKind() != kTextKind) return;
    SyncTextFromEntry();
    if (!mText || mText->HasMarkedText() || mText->GetSelectionStart() == mText->GetSelectionEnd()) return;
    if (Quarn::DBError error = GrabWriteAccess(); error.IsError()) {
        ReportError(error);
        return;
    }
    mCompositionReplaces = true;
    SetDirty(true);
}

void ActiveObject::SetCompositionFont(HWND window, double scale) {
    if (GetKind() != kTextKind || !window) return;
    SyncTextFromEntry();
    if (!mText) return;
    const XCharStyle& style = mText->GetCharStyleAt(std::min(mText->GetSelectionStart(), mText->GetSelectionEnd()));
    Quarn::unistring face = style.fontName;
    const int32_t codeSet = KeyboardCodeSet(WORD(::GetKeyboardLayout(0) & 0xFFFF));
    if (const char* language = CodeSetLanguage(codeSet); language && !igFaceSupportsLanguage(face, language))
        face = Quarn::unistring::FromUTF8(KeyboardFallbackFontName(codeSet, face.ToUTF8()));
    const HIMC context = ::ImmGetContext(window);
    if (!context) return;
    LOGFONTW font;
    if (::ImmGetCompositionFontW(context, &font)) {
        font.lfWidth = 0;
        font.lfHeight = -LONG(std::clamp<double>(std::lround(scale * style.size), 1, INT16_MAX));
        const size_t length = std::min<size_t>(face.size(), std::size(font.lfFaceName) - 1);
        std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
        std::copy_n(face.begin(), length, font.lfFaceName);
        (void)::ImmSetCompositionFontW(context, &font);
    }
    ::ImmReleaseContext(window, context);
}

void ActiveObject::NoteCompositionReplacement() {
    if (!std::exchange(mCompositionReplaces, false) || !HasActiveText()) return;
    if (Quarn::DBError error = GetWindow().CallScriptTrigger(kObjectChangedTrigger, kChangedByCompositionFlags,
                                                             GetLayoutObj());
        error.IsError() && error.GetError() != Quarn::DBError::kUserCancel)
        ReportError(error);
}

void ActiveObject::ReconvertSelection(HWND window) {
    if (GetKind() != kTextKind) return;
    SyncTextFromEntry();
    if (!mText) return;
    if (Quarn::DBError error = GrabWriteAccess(); error.IsError()) {
        ReportError(error);
        return;
    }
    const size_t start = mText->GetSelectionStart();
    ReconversionRange range;
    range.Set(int32_t(start), int32_t(mText->GetSelectionEnd()));
    if (!range.CheckLength()) return;
    // A view of the text itself: a substring would be a copy gone by the next line.
    const std::u16string_view selected = std::u16string_view(mText->GetCharacters()).substr(start);
    if (!range.CheckText(selected)) return;
    (void)range.Reconvert(window, selected, [this](int32_t first, int32_t last) {
        mText->SetSelection(size_t(first), size_t(last));
        StoreText();
    });
}

bool ActiveObject::GetComposedRange(size_t& start, size_t& end) const {
    if (!mText || !mText->HasMarkedText()) return false;
    start = mText->GetMarkedStart();
    end = mText->GetMarkedEnd();
    return true;
}

bool ActiveObject::InputCharacters(const Quarn::unistring& text, int32_t replaceFirst, int32_t replaceLast) {
    if (text.empty() || (text.size() == 1 && Quarn::Unicode::CharacterClass(text[0]) != 0)) {
        XSound::SysBeep(1);
        return false;
    }
    if (Quarn::DBError error = GrabWriteAccess(); error.IsError()) {
        ReportError(error);
        return false;
    }
    const size_t size = mText->GetCharacters().size();
    // A composition shown is what committed text replaces.
    const size_t selected = GetReplacedLength();
    const bool replaces = replaceFirst >= 0 && replaceLast >= replaceFirst && size_t(replaceLast) < size;
    const size_t removed = replaces ? size_t(replaceLast - replaceFirst + 1) : selected;
    // A column header's name may not grow past its limit, counting every
    // character the input brings (an input method commits several at once).
    if (GetOwner() == kTableViewOwner && size - removed + text.size() > kColumnNameLimit) {
        SetAlertParams(Quarn::unistring::FromUTF8(std::to_string(kColumnNameLimit)));
        ReportError(Quarn::DBError(kColumnNameTooLongError));
        return false;
    }
    // A field keeps what fits of it.
    const Quarn::unistring fitting = FitToTextLimit(text, removed);
    if (fitting.empty()) return false;
    ResetTextUndo(kUndoTyping);
    const Quarn::unistring converted = mText->ConvertToSmartQuotes(fitting);
    if (replaces) {
        // A selection wholly before the range is erased first, moving the range.
        size_t first = size_t(replaceFirst);
        size_t last = size_t(replaceLast) + 1;
        const size_t start = mText->GetSelectionStart();
        const size_t end = mText->GetSelectionEnd();
        if (start != end && end <= first) {
            mText->DeleteSelection();
            first -= end - start;
            last -= end - start;
        }
        mText->SetSelection(first, last);
    }
    mText->InputSelection(converted);
    mText->HandlePendingError();
    StoreText();
    return true;
}

bool ActiveObject::HandleTextKeyDown(const ViewEvent& event) {
    SyncTextFromEntry();
    if (!mText) return true;
    const XKeyDownType key = XGetKeyDownType(event);
    // Whatever the key did to the text, check-as-you-type hears of it last.
    struct SpellingAfterKey {
        ActiveObject& active;
        XKeyDownType key;
        ~SpellingAfterKey() {
            if (active.mText && active.GetOwner() == kDataEntryOwner)
                OnSpellingInputCommand(&active.GetWindow(), *active.mText, key);
        }
    } spellingAfterKey{*this, key};
    const bool shift = HasShift(event);
    const bool control = HasControl(event);
    const bool autoComplete = HasFlag(kAutoCompleteFlag);
    Quarn::DBError error;

    const auto caretCommand = [&](int32_t command) {
        mText->InputCommand(command, true);
        (void)DoSetSelection(static_cast<int32_t>(mText->GetSelectionStart()),
                             static_cast<int32_t>(mText->GetSelectionEnd()));
        MakeUndoDirty();
        EndTypingRun();
    };

    switch (key) {
    case kKeyCharacter:
    case kKeySpace:
    case kKeyTab:
        if (InputCharacters(key == kKeyTab ? Quarn::unistring(u"\t") : Quarn::unistring(1, event.character), -1,
                            -1) &&
            key != kKeyTab)
            AutoCompleteFromValueList();
        return true;
    case kKeyHome:
    case kKeyEnd:
        for (const EdgeKey& edge : kEdgeKeys)
            if (edge.key == key) caretCommand(edge.commands[(shift ? 1 : 0) + (control ? 2 : 0)]);
        return true;
    case kKeyLeftArrow:
    case kKeyRightArrow: {
        if (autoComplete) CloseDropDown(false, true);
        for (const CaretKey& caret : kCaretKeys) {
            if (caret.key != key) continue;
            const bool word = HasOption(event) || control;
            const bool line = !word && HasCommand(event);
            caretCommand(word   ? (shift ? caret.shiftWord : caret.word)
                         : line ? (shift ? caret.shiftLine : caret.line)
                                : (shift ? caret.shiftPlain : caret.plain));
        }
        return true;
    }
    case kKeyUpArrow:
    case kKeyDownArrow:
        // Control with Up or Down moves nothing; the undo state is still touched.
        if (control) {
            MakeUndoDirty();
            EndTypingRun();
            return true;
        }
        if (key == kKeyUpArrow)
            caretCommand(shift ? Text::kExtendLineUp : Text::kLineUp);
        else
            caretCommand(shift ? Text::kExtendLineDown : Text::kLineDown);
        return true;
    case kKeyReturn:
        if (HasFlag(kReturnRefusedFlag)) {
            XSound::SysBeep(1);
            return true;
        }
        // A completion shown is taken instead of a new line.
        if (autoComplete && AcceptAutoComplete()) {
            if (GetDropDownWindow()) ClosePopupWindow(true, false);
            return true;
        }
        CloseDropDown(true, true);
        error = GrabWriteAccess();
        if (error.IsError()) break;
        ResetTextUndo(kUndoTyping);
        mText->InputCommand(shift ? Text::kLineBreak : Text::kParagraphBreak, true);
        mText->HandlePendingError();
        StoreText();
        break;
    case kKeyBackspace:
    case kKeyForwardDelete: {
        error = GrabWriteAccess();
        if (error.IsError()) break;
        const bool selection = mText->GetSelectionStart() != mText->GetSelectionEnd();
        ResetTextUndo(selection ? kUndoDeleting : kUndoTyping);
        const bool word = HasOption(event) || control;
        if (key == kKeyBackspace)
            mText->InputCommand(word ? Text::kDeleteWordBackward : Text::kDeleteBackward, true);
        else
            mText->InputCommand(word ? Text::kDeleteWordForward : Text::kDeleteForward, true);
        StoreText();
        break;
    }
    case kKeyClear:
        error = GrabWriteAccess();
        if (error.IsError()) break;
        ResetTextUndo(kUndoClear);
        mText->SelectAll();
        mText->DeleteSelection();
        StoreText();
        break;
    case kKeyEscape:
        if (IsFieldObject()) ToggleDropDown();
        break;
    default:
        if (autoComplete) CloseDropDown(false, true);
        break;
    }
    if (error.IsError()) ReportError(error);
    return true;
}
