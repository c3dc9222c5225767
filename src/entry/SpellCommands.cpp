/*
 * Carries out the spelling commands of a window: checking a word, a selection, a record or the
 * found set, editing and choosing dictionaries, and correcting a word from the context menu.
 * DoSpellCommand picks the work by command number, and the checks go through RunDialogOver, which
 * makes sure the engine runs and sets the running flag around the dialog. The dialog asks its walk
 * for one questionable word at a time with FindNext, then answers with Replace or Skip before
 * asking again. One process-wide checker serves every caller, so the functions here close it down
 * only when no window setting still needs it. The context menu works on the shared suggestion list
 * instead of a walk.
 */
#include "entry/SpellCommands.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBRelatedSet.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBRowSet.h"
#include "entry/ActiveObject.h"
#include "entry/SpellChecker.h"
#include "entry/SpellDialogs.h"
#include "entry/SpellOptions.h"
#include "entry/SpellTyping.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVStyle.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"
#include "platkit/XMenu.h"
#include "platkit/XText.h"
#include "ui/dialogs/ErrorReporting.h"
#include "viewkit/TextShaping.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include <unicode/uchar.h>

namespace {

// A mode for RunSpellCheck alone: it becomes kModeSelection with a dialog that closes itself, so
// SpellCheckWalk is not given this value by that function.
constexpr int32_t kModeCorrectWord = 0;
constexpr int32_t kModeSelection = 1;
constexpr int32_t kModeRecord = 3;
constexpr int32_t kModeFoundSet = 4;
/// The sample line's width when its item has none yet.
constexpr double kSampleWidth = 400;
/// The notification code of a command that a dialog's shortcut key sent.
constexpr UINT kShortcutCode = 1;
// The submenu lists at most five suggestions, so its commands run from 0x8B00 to 0x8B04. Raising
// this number widens that block.
constexpr size_t kMenuSuggestions = 5;
constexpr UINT kSuggestionBlock = 0x8B00;
constexpr UINT kIgnoreAllCommand = 49303;
constexpr UINT kLearnCommand = 49304;
constexpr UINT kSpellingCommand = 49305;
constexpr UINT kNoSuggestionsCommand = 49306;
/// The context menu's spelling submenu and its texts (group 329).
constexpr UINT kSpellingMenu = 5555;
constexpr int32_t kSpellingMenuTitle = 1054, kIgnoreAllTitle = 1055, kLearnTitle = 1056, kSpellingTitle = 1057,
                  kNoSuggestionsTitle = 1058;
constexpr int32_t kNoUsableUserDictionary = 921;
/// The file's options could not be written.
constexpr int32_t kOptionsNotSaved = 27;

Quarn::unistring Text329(int32_t id) {
    return Quarn::DBResource::GetResourceString(329, id);
}

Quarn::unistring Number(uint32_t n) {
    return Quarn::unistring::FromUTF8(std::to_string(n));
}

// Gives null for a null window and also when the active object is of another class, so callers
// need only one test.
ActiveObject* ActiveOf(Quarn::OVWindowModel* window) {
    return window ? dynamic_cast<ActiveObject*>(window->GetActiveObject()) : nullptr;
}

// The pointers belong to the layout's object store; the vector only borrows them and must not
// outlive the layout's objects.
const std::vector<const Quarn::LayoutObject*> TextFieldsOf(Quarn::OVWindowModel& window) {
    std::vector<const Quarn::LayoutObject*> fields;
    if (const Quarn::OVLayout* layout = window.GetLayout())
        for (const auto& object : layout->GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kFieldObject) fields.push_back(object.get());
    return fields;
}

/// The related rows a portal shows for the window's record, in order.
std::vector<Quarn::KTSerialKey<9>> PortalRowsOf(Quarn::OVWindowModel& window, const Quarn::LayoutObject& object) {
    std::vector<Quarn::KTSerialKey<9>> rows;
    const auto* portal = dynamic_cast<const Quarn::PortalLayoutObject*>(&object);
    const Quarn::DBRecordCursor* cursor = window.GetCursor();
    if (!portal || !cursor || !cursor->IsValid()) return rows;
    // A second cursor over the same row set is placed on the window's record, so that the access
    // flags set below do not touch the window's own cursor.
    Quarn::DBRecordCursor record(cursor->GetRowSet());
    if (record.Set(cursor->GetRowKey()).IsError()) return rows;
    // Read as the portal shows them: for browsing, unless it keeps the cursor's own access.
    uint32_t access = cursor->GetAccessFlags();
    if (!portal->HasPortalFlag(Quarn::PortalLayoutObject::kKeepCursorAccessFlag))
        access |= Quarn::DBCursor::kAccessBrowse;
    record.SetAccessFlags(access);
    std::unique_ptr<Quarn::DBRelatedSet> set;
    if (portal->SetupRelatedSet(window.GetFileUser(), record, set).IsError() || !set) return rows;
    const Quarn::DBRowSet* related = set->GetRowSet();
    // Rows of a row set count from 1, so the last one is GetRowCount() itself.
    for (uint64_t row = 1; related && row <= related->GetRowCount(); ++row)
        rows.push_back(related->GetRowKey(row));
    return rows;
}

} // namespace

// The walk ----------------------------------------------------------------------

SpellCheckWalk::SpellCheckWalk(Quarn::OVWindowModel& window, SpellChecker& checker, int32_t mode)
    : mWindow(window), mChecker(checker), mMode(mode) {}

ActiveObject* SpellCheckWalk::Active() const {
    return ActiveOf(&mWindow);
}

bool SpellCheckWalk::IsFieldEditable() const {
    const ActiveObject* active = Active();
    return active && active->HasActiveText() && !active->IsReadOnly();
}

// Lists the places to visit on the current record. A field outside a portal gives one target with
// an empty row key, which EnterTarget recognises by its zero value. A field in a portal gives one
// target per related row, field by field: two fields in a portal of three rows give six targets,
// the first field's three rows first. A portal without rows gives none.
void SpellCheckWalk::CollectTargets() {
    mTargets.clear();
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    for (const Quarn::LayoutObject* field : TextFieldsOf(mWindow)) {
        const Quarn::LayoutObject* parent = layout ? layout->GetObjectStore().Get(field->GetParentKey()) : nullptr;
        if (!parent || parent->GetType() != Quarn::LayoutObject::kPortalObject) {
            mTargets.push_back({field, {}});
            continue;
        }
        for (const Quarn::KTSerialKey<9>& row : PortalRowsOf(mWindow, *parent))
            mTargets.push_back({field, row});
    }
}

// Moves to the next stretch of text and sets mRangeStart, mRangeEnd and mResume for it; false
// means that there is nothing left. A selection is one stretch, so the second call in that mode
// ends the walk. The other modes go through the targets of a record, then on to the next record up
// to mLastRecord.
bool SpellCheckWalk::EnterTarget() {
    if (mMode == kModeSelection) {
        if (mStarted) return false;
        mStarted = true;
        const ActiveObject* active = Active();
        if (!active || !active->HasActiveText()) return false;
        // A selection may have been made backwards: a start of 12 and an end of 5 still give the
        // range 5 to 12.
        mRangeStart = mResume = size_t(std::min(active->GetSelectionStart(), active->GetSelectionEnd()));
        mRangeEnd = size_t(std::max(active->GetSelectionStart(), active->GetSelectionEnd()));
        return true;
    }
    // Going from record to record needs a document window; in another kind of window the walk ends
    // at once.
    auto* doc = dynamic_cast<DSDocWindow*>(&mWindow);
    if (!doc) return false;
    if (!mStarted) {
        mStarted = true;
        int64_t current = 0, total = 0;
        doc->GetRecordPosition(current, total);
        if (total <= 0) return false;
        // Both ends are the current record when only that one is checked: on record 7 they are 7
        // and 7. For a found set of 40 records they are 1 and 40.
        mRecord = mMode == kModeFoundSet ? 1 : current;
        mLastRecord = mMode == kModeFoundSet ? total : current;
        mField = 0;
        if (mMode == kModeFoundSet && doc->GotoRecordOrPage(mRecord, false).IsError()) return false;
        CollectTargets();
    } else {
        // The target entered last is done with, so the search starts behind it.
        ++mField;
    }
    // The next text field, record after record.
    for (;;) {
        // The targets are collected anew for each record, because the related rows of its portals
        // differ. A record without targets comes straight back here and the next record is tried.
        if (mField >= mTargets.size()) {
            if (mRecord >= mLastRecord) return false;
            ++mRecord;
            mField = 0;
            if (doc->GotoRecordOrPage(mRecord, false).IsError()) return false;
            CollectTargets();
            continue;
        }
        const Target& target = mTargets[mField];
        // A field of a portal is entered in each of the record's related rows in turn.
        const Quarn::DBError entered =
            target.row.GetValue() == 0
                ? mWindow.GotoObject(target.field->GetKey())
                : mWindow.Quarn::DataEntryView::GotoObject(target.field->GetKey(), 1, target.row, nullptr, nullptr,
                                                           Quarn::OVStyle::kNormal.value);
        // A target that cannot be entered, holds no text, or is neither a text nor a number field
        // is passed over and does not end the walk.
        if (!entered.IsError()) {
            const ActiveObject* active = Active();
            const int32_t type = active ? active->GetFieldDataType() : 0;
            if (active && active->GetKind() == Quarn::ActiveObjectBase::kTextKind &&
                (type == Quarn::DBData::kTypeText || type == Quarn::DBData::kTypeNumber) &&
                !active->GetTextObj().empty()) {
                mRangeStart = mResume = 0;
                mRangeEnd = active->GetTextObj().size();
                return true;
            }
        }
        ++mField;
    }
}

// Finds the next word to ask about and selects it in its field. On true, mWord and mWordStart
// describe that word and mResume has not moved, so the caller has to call Replace or Skip before
// the next call. On false the walk is over, and mFinished makes later calls return false as well.
bool SpellCheckWalk::FindNext() {
    mWord.clear();
    if (mFinished) return false;
    if (!mStarted && !EnterTarget()) {
        mFinished = true;
        return false;
    }
    for (;;) {
        ActiveObject* active = Active();
        if (active && active->HasActiveText() && mResume < mRangeEnd) {
            const Quarn::unistring text = active->GetTextObj();
            // The text may be shorter than the range remembered for it, so the end is cut to the
            // text's present size.
            const size_t end = std::min(mRangeEnd, text.size());
            for (const SpellChecker::Questionable& q :
                 mChecker.FindQuestionable(text, mResume, end > mResume ? end - mResume : 0, true)) {
                mWordStart = q.start;
                mWord = text.substr(q.start, q.length);
                // Words are compared in their ASCII form, the form in which Replace records them,
                // so a word in fullwidth letters matches the same word typed in plain ones.
                const Quarn::unistring ascii = SpellChecker::FullwidthToAscii(mWord);
                // A word changed before with Change All is changed alike without asking.
                auto same = std::find_if(mChangeAll.begin(), mChangeAll.end(),
                                         [&](const auto& pair) { return pair.first == ascii; });
                if (same != mChangeAll.end()) {
                    const Quarn::unistring replacement = same->second;
                    (void)Replace(replacement, true);
                    mWord.clear();
                    break;
                }
                // FindQuestionable has counted the words checked; the questionable ones are
                // counted here, when they are put to the user. A word changed automatically is
                // therefore not among them.
                mChecker.CountQuestionable();
                (void)active->SelectTextRange(int32_t(q.start), int32_t(q.start + q.length));
                return true;
            }
            if (!mWord.empty() || mResume < mRangeEnd) {
                if (mWord.empty()) mResume = mRangeEnd;
                if (mResume < mRangeEnd) continue;
            }
        }
        // When the targets run out, a record or found set check leaves the field it entered last.
        // A selection check keeps the user in the field where the command was given.
        if (!EnterTarget()) {
            if (mMode != kModeSelection)
                if (ActiveObject* last = Active()) (void)last->ExitObject(true);
            mFinished = true;
            return false;
        }
    }
}

namespace {

// Widths as the dialog's sample line shows them: the interface face at 12
// points, in whole units.
double MeasureContextText(std::u16string_view text) {
    igTextSpan span;
    span.size = 12;
    return std::round(igMeasureText(text, span));
}

// What the sample line shows for a character of the text: nothing for a NUL,
// a space for a break or another character that draws nothing.
bool ContextCharacter(char16_t c, char16_t& shown) {
    if (c == 0) return false;
    const int8_t type = u_charType(c);
    // The text is looked at one UTF-16 unit at a time. A character outside the basic plane is
    // stored as two surrogates, so it shows as two spaces.
    const bool blank = type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR ||
                       type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || type == U_PRIVATE_USE_CHAR ||
                       type == U_SURROGATE;
    shown = blank ? u' ' : c;
    return true;
}

} // namespace

// Builds the sample line: the word with as much text on both sides as fits, between two ellipses.
// It grows the two sides first, measuring what would be shown, then trims the finished line,
// because the sum of separately rounded widths and the last character added may exceed the room.
Quarn::unistring SpellingContext(const Quarn::unistring& text, size_t wordStart, size_t wordLength,
                                 double availableWidth) {
    constexpr char16_t kEllipsis[] = u"\u2026";
    // Positions past the end are pulled back before any substr, which throws when it starts beyond
    // the text. A start past the end gives an empty word.
    wordStart = std::min(wordStart, text.size());
    wordLength = std::min(wordLength, text.size() - wordStart);
    // Room is kept for both ellipses and 6 units more. With a width of 400 and an ellipsis 12
    // wide, 400 - 24 - 6 leaves 370.
    const double available = availableWidth - 2 * MeasureContextText(kEllipsis) - 6;
    const std::u16string_view all(text.data(), text.size());
    const std::u16string_view word = all.substr(wordStart, wordLength);
    const auto shown = [](std::u16string_view part) {
        std::u16string out;
        for (char16_t c : part)
            if (char16_t s = 0; ContextCharacter(c, s)) out.push_back(s);
        return out;
    };
    size_t from = wordStart;
    size_t to = wordStart + wordLength;
    const double wordWidth = MeasureContextText(shown(word));
    // With 370 available and a word 70 wide, each side gets (370 - 70) / 2 = 150. A side takes
    // characters while it is narrower than that, so its last character can carry it past 150. A
    // word that fills the room by itself gets no surrounding text.
    if (wordWidth < available) {
        // Half of what is left goes to each side, taken a character at a time.
        const double half = (available - wordWidth) / 2;
        while (from > 0 && MeasureContextText(shown(all.substr(from, wordStart - from))) < half) --from;
        while (to < all.size() && MeasureContextText(shown(all.substr(wordStart + wordLength, to - wordStart - wordLength))) < half)
            ++to;
    }
    std::u16string before = shown(all.substr(from, wordStart - from));
    std::u16string after = shown(all.substr(wordStart + wordLength, to - wordStart - wordLength));
    const std::u16string middle = shown(word);
    const auto line = [&] { return std::u16string(kEllipsis) + before + middle + after + kEllipsis; };
    // Too wide still: a character goes from each end, never from the word.
    while (MeasureContextText(line()) > available && (!before.empty() || !after.empty())) {
        // Once one side is empty only the other gets shorter. When both are empty the loop ends
        // even if the line is still too wide, so a very long word is returned whole.
        if (!after.empty()) after.pop_back();
        if (!before.empty()) before.erase(0, 1);
    }
    return Quarn::unistring(line());
}

// Valid between a FindNext that returned true and the Replace or Skip that follows, while
// mWordStart still matches the field's text. Without a word or an active field the result is
// empty.
Quarn::unistring SpellCheckWalk::GetContext(double availableWidth) const {
    const ActiveObject* active = Active();
    if (!active || mWord.empty()) return {};
    return SpellingContext(active->GetTextObj(), mWordStart, mWord.size(), availableWidth);
}

// Writes the replacement over the current word and moves the walk behind it. Where the field is
// read-only or the write fails, the word is skipped, so that the walk still advances and cannot
// offer the same word forever. Errors are reported to the user here; a caller may ignore the
// result.
Quarn::DBError SpellCheckWalk::Replace(const Quarn::unistring& replacement, bool automatic) {
    ActiveObject* active = Active();
    if (!active || mWord.empty()) return {};
    if (active->IsReadOnly()) {
        Skip();
        return {};
    }
    Quarn::unistring written = replacement;
    // A replacement chosen by the user is remembered for the rest of this walk, before it is known
    // whether the write succeeds. It is stored as given, before the widening below, so that each
    // later occurrence is widened or not by its own first letter.
    if (!automatic) mChangeAll.emplace_back(SpellChecker::FullwidthToAscii(mWord), replacement);
    if (SpellChecker::IsFullwidthLetter(mWord[0])) written = SpellChecker::AsciiToFullwidth(written);
    if (Quarn::DBError error = active->GrabWriteAccess(); error.IsError()) {
        ReportError(error);
        Skip();
        return error;
    }
    const Quarn::DBError error = active->ReplaceTextRange(mWordStart, mWord.size(), written);
    if (error.IsError()) {
        ReportError(error);
        Skip();
        return error;
    }
    mChanged = true;
    // The range follows the change in length. With a range end of 20, a word of 3 characters at 5
    // replaced by 5 characters gives a range end of 22 and a resume position of 10. Adding before
    // subtracting keeps the unsigned sum from passing below zero, and resuming behind the new text
    // means the replacement is not checked itself.
    mRangeEnd = mRangeEnd + written.size() - mWord.size();
    mResume = mWordStart + written.size();
    return {};
}

// The dialog ---------------------------------------------------------------------

SpellCheckDialog::SpellCheckDialog(SpellWalk& walk, SpellChecker& checker, bool autoClose,
                                   bool layoutMode)
    : COVDialog(kTemplate), mWalk(walk), mChecker(checker), mAutoClose(autoClose), mLayoutMode(layoutMode) {}

// The first search runs before the dialog is shown, so it may open already finished or, with
// mAutoClose, end at once. FALSE is returned because the focus is set here and the system must not
// move it.
BOOL SpellCheckDialog::OnInitDialog() {
    COVDialog::OnInitDialog();
    // The other methods use several of these items without a null test, so a template that lacks
    // one ends the dialog here.
    for (int item : {kSuggestionsItem, kWordItem, kSampleItem, kReplaceItem, kDoneItem, kSkipItem, kLearnItem,
                     kCheckItem, kStatusItem, kCheckedCountItem, kQuestionableCountItem})
        if (!GetDlgItem(item)) {
            EndDialog(IDCANCEL);
            return FALSE;
        }
    GetDlgItem(kDoneItem)->ShowWindow(SW_HIDE);
    SetDlgItemText(kWordItem, u"");
    SetDlgItemText(kSampleItem, u"");
    if (mWalk.FindNext())
        ShowQuestionableWord();
    else
        mFinished = true;
    UpdateControls();
    // The keyboard goes where the next action is likely: to Done when nothing was found, to
    // Replace when a suggestion is picked, otherwise to the word's box so that a correction can be
    // typed.
    GotoDlgCtrl(mSuggestions.empty() && !mFinished ? kWordItem : (mFinished ? kDoneItem : kReplaceItem));
    return FALSE;
}

// Shows the walk's current word in ASCII form, with its context and suggestions. Rows are added in
// the order of mSuggestions, since OnReplace uses the picked row as an index into it.
void SpellCheckDialog::ShowQuestionableWord() {
    const Quarn::unistring word = SpellChecker::FullwidthToAscii(mWalk.GetWord());
    SetDlgItemText(kWordItem, word);
    RECT sample{};
    if (CWnd* item = GetDlgItem(kSampleItem)) ::GetClientRect(item->m_hWnd, &sample);
    SetDlgItemText(kSampleItem, mWalk.GetContext(sample.right > sample.left ? double(sample.right - sample.left)
                                                                             : kSampleWidth));
    mSuggestions.clear();
    ::SendMessageW(GetDlgItem(kSuggestionsItem)->m_hWnd, LB_RESETCONTENT, 0, 0);
    // The walk has counted this word already, so it is checked again without counting, only to
    // gather its suggestions.
    if (!mChecker.CheckWord(word, false)) mSuggestions = mChecker.AllSuggestions();
    for (const Quarn::unistring& suggestion : mSuggestions)
        AddItemRow(kSuggestionsItem, suggestion);
    if (!mSuggestions.empty()) SetItemSelection(kSuggestionsItem, 0);
    SetDlgItemText(kStatusItem, Text329(1778));
}

// To be called after the walk has replaced or skipped its word; otherwise FindNext would come back
// with the same one.
void SpellCheckDialog::ContinueCheck() {
    if (mWalk.FindNext())
        ShowQuestionableWord();
    else
        mFinished = true;
    UpdateControls();
}

// Brings buttons, labels and counts in line with the state of the check and the content of the
// word's box. It runs after each step and each change in that box, so it has to stand being called
// repeatedly.
void SpellCheckDialog::UpdateControls() {
    const bool hasWord = !GetDlgItemText(kWordItem).empty();
    const bool canLearn = IsUserDictionaryWritable() && hasWord;
    if (mFinished) {
        if (mAutoClose) {
            EndDialog(IDOK);
            return;
        }
        if (mFirstFinish) {
            // Cleared before the word's box is emptied below: that change can send EN_CHANGE,
            // which leads back into UpdateControls, and the nested call must take the other
            // branch.
            mFirstFinish = false;
            GetDlgItem(kReplaceItem)->ShowWindow(SW_HIDE);
            EnableCtl(kReplaceItem, false);
            GetDlgItem(kDoneItem)->ShowWindow(SW_SHOW);
            EnableCtl(kDoneItem, true);
            SetDefaultButton(kDoneItem);
            for (int item : {kSkipItem, kCheckItem, kLearnItem})
                EnableCtl(item, false);
            SetDlgItemText(kWordItem, u"");
            SetDlgItemText(kSampleItem, u"");
            mSuggestions.clear();
            ::SendMessageW(GetDlgItem(kSuggestionsItem)->m_hWnd, LB_RESETCONTENT, 0, 0);
            SetDlgItemText(kStatusItem, Text329(1777));
            GotoDlgCtrl(kDoneItem);
        } else {
            // After the end the user may still type a word to check or learn, so these two buttons
            // follow the box again.
            EnableCtl(kCheckItem, hasWord);
            EnableCtl(kLearnItem, canLearn);
        }
    } else {
        EnableCtl(kCheckItem, hasWord);
        EnableCtl(kReplaceItem, hasWord);
        // The label uses the same test as OnReplace: text 1774 appears where the text cannot be
        // changed and the button only moves on to the next word.
        SetDlgItemText(kReplaceItem, Text329(mWalk.IsFieldEditable() || mLayoutMode ? 1773 : 1774));
        EnableCtl(kSkipItem, true);
        EnableCtl(kLearnItem, canLearn);
    }
    const Quarn::unistring counts = CountsLine();
    SetDlgItemText(kCheckedCountItem, Number(mChecker.GetWordsChecked()) + u" " + Text329(1780));
    SetDlgItemText(kQuestionableCountItem, Number(mChecker.GetQuestionableWords()) + u" " +
                                               Text329(mChecker.GetQuestionableWords() == 1 ? 1776 : 1775));
}

// Text 1776 is used for exactly one questionable word; 0 and 2 both take text 1775.
Quarn::unistring SpellCheckDialog::CountsLine() const {
    return Number(mChecker.GetWordsChecked()) + u" " + Text329(1780) + u", " +
           Number(mChecker.GetQuestionableWords()) + u" " +
           Text329(mChecker.GetQuestionableWords() == 1 ? 1776 : 1775);
}

// Puts the dialog's state into one line: the end message or the word with up to five suggestions,
// followed by the counts.
std::u16string SpellCheckDialog::GetMainText() const {
    if (mFinished) return Text329(1777) + u" " + CountsLine();
    Quarn::unistring line = Text329(1778) + u" " + GetDlgItemText(kWordItem);
    if (!mSuggestions.empty()) {
        line += u"; suggestions:";
        for (size_t i = 0; i < mSuggestions.size() && i < 5; ++i)
            line += (i ? u", " : u" ") + mSuggestions[i];
    }
    return line + u"; " + CountsLine();
}

void SpellCheckDialog::OnReplace() {
    if (mFinished) {
        EndDialog(IDOK);
        return;
    }
    // In a field that cannot be changed the button moves on without putting the word on the ignore
    // list.
    if (!(mWalk.IsFieldEditable() || mLayoutMode)) {
        OnSkip(false);
        return;
    }
    // The picked suggestion wins over the box. Typing still works because OnCommand removes the
    // pick as soon as the box gets the keyboard.
    const int row = GetItemSelection(kSuggestionsItem);
    const Quarn::unistring replacement =
        row >= 0 && size_t(row) < mSuggestions.size() ? mSuggestions[size_t(row)] : GetDlgItemText(kWordItem);
    (void)mWalk.Replace(replacement, false);
    ContinueCheck();
}

void SpellCheckDialog::OnSkip(bool addToIgnoreList) {
    if (mFinished) return;
    // The word is ignored before the search goes on, so that its next occurrence is already looked
    // up with the longer list.
    if (addToIgnoreList) mChecker.IgnoreAll(GetDlgItemText(kWordItem));
    mWalk.Skip();
    ContinueCheck();
}

// Learns the word in the box, which the user may have edited. A word that is already known only
// gives error 4652, and the walk stays where it is. If learning fails, error 4651 is shown and the
// word is skipped.
void SpellCheckDialog::OnLearn() {
    if (mFinished) return;
    const Quarn::unistring word = GetDlgItemText(kWordItem);
    if (mChecker.CheckWord(word, false)) {
        ReportError(Quarn::DBError(4652));
        return;
    }
    if (!mChecker.LearnWord(word)) {
        ReportError(Quarn::DBError(4651));
        mWalk.Skip();
        ContinueCheck();
        return;
    }
    // If the learned word differs from the one in the text, it also replaces it there; Replace
    // itself skips when the field is read-only. Otherwise the text is right as it stands.
    if (word != SpellChecker::FullwidthToAscii(mWalk.GetWord()))
        (void)mWalk.Replace(word, false);
    else
        mWalk.Skip();
    ContinueCheck();
}

// Checks what is in the box without moving the walk, so the questionable word in the text stays
// the current one.
void SpellCheckDialog::OnCheckWord() {
    const Quarn::unistring word = GetDlgItemText(kWordItem);
    mSuggestions.clear();
    ::SendMessageW(GetDlgItem(kSuggestionsItem)->m_hWnd, LB_RESETCONTENT, 0, 0);
    // A word of 64 characters or more is not handed to the engine and is shown as questionable
    // without suggestions.
    if (word.size() >= SpellChecker::kLongWord) {
        SetDlgItemText(kStatusItem, Text329(1778));
    } else if (mChecker.CheckWord(word, false)) {
        SetDlgItemText(kStatusItem, Text329(1779));
    } else {
        mSuggestions = mChecker.AllSuggestions();
        for (const Quarn::unistring& suggestion : mSuggestions)
            AddItemRow(kSuggestionsItem, suggestion);
        if (!mSuggestions.empty())
            SetItemSelection(kSuggestionsItem, 0);
        else
            SetDlgItemText(kStatusItem, Text329(1778));
    }
    UpdateControls();
}

BOOL SpellCheckDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int item = static_cast<int>(LOWORD(wParam));
    // A change that leaves the walk's own word in the box, as when the dialog fills it, keeps the
    // picked suggestion.
    if (item == kWordItem && (HIWORD(wParam) == EN_SETFOCUS || HIWORD(wParam) == EN_CHANGE)) {
        // The word typed in place of the one shown is the replacement: the
        // keyboard in the word's box leaves no suggestion picked.
        if (HIWORD(wParam) == EN_SETFOCUS ||
            GetDlgItemText(kWordItem) != SpellChecker::FullwidthToAscii(mWalk.GetWord()))
            SetItemSelection(kSuggestionsItem, -1);
        UpdateControls();
        return TRUE;
    }
    // A suggestion double-clicked replaces the word, as Replace does.
    if (item == kSuggestionsItem && HIWORD(wParam) == LBN_DBLCLK) {
        // The test for mFinished matters because OnReplace closes the dialog once the check has
        // ended, which a double-click in the list should not do.
        if (!mFinished && GetItemSelection(kSuggestionsItem) >= 0) OnReplace();
        return TRUE;
    }
    if (HIWORD(wParam) == kShortcutCode && item != IDCANCEL && item != IDOK) {
        // A button's key presses it only when the button could be clicked.
        const CWnd* button = GetDlgItem(item);
        if (!button || !::IsWindowVisible(button->m_hWnd) || !::IsWindowEnabled(button->m_hWnd)) return TRUE;
    } else if (HIWORD(wParam) != BN_CLICKED) {
        // Other notifications go to the base class, as do OK and Cancel sent with the shortcut
        // code.
        return COVDialog::OnCommand(wParam, lParam);
    }
    switch (item) {
    case kReplaceItem:
        OnReplace();
        return TRUE;
    case kSkipItem:
        OnSkip(true);
        return TRUE;
    case kLearnItem:
        OnLearn();
        return TRUE;
    case kCheckItem:
        OnCheckWord();
        return TRUE;
    case kDoneItem:
        EndDialog(IDOK);
        return TRUE;
    // LBN_SELCHANGE has the same value as kShortcutCode, so a new pick in the suggestion list
    // passes the test above and ends here, in the base class.
    default:
        return COVDialog::OnCommand(wParam, lParam);
    }
}

// Commands ----------------------------------------------------------------------

namespace {

/// After a dialog check: the engine stops when nothing else needs it, and
/// the words still marked are checked again (the dialog may have replaced,
/// learned or skipped them).
void FinishSpellCheck(Quarn::OVWindowModel* window, SpellChecker& checker) {
    if (!IsSpellingSignalMode(window) && !IsSpellingActiveForWindow(window)) checker.ShutDown();
    if (IsSpellingActiveForWindow(window))
        if (ActiveObject* active = ActiveOf(window))
            if (XInteractiveText* text = active->GetInteractiveText())
                for (const auto& [start, length] : text->GetMisspellings()) {
                    // The old mark is removed first; the check that follows sets it again only if
                    // the word is still questionable.
                    text->MarkMisspelling(start, length, false);
                    CheckTextRangeAsYouType(window, start, start + length, *text, true);
                }
    // The remembered position of the last questionable word may no longer fit the text, so Correct
    // Word is refused until a new one is found.
    SetCorrectWordAvailable(false);
}

/// The dialog over a walk, with the engine started before and the flags
/// that keep check-as-you-type out while it runs.
void RunDialogOver(Quarn::OVWindowModel* window, SpellChecker& checker,
                   const std::function<void(SpellChecker&)>& run) {
    // An engine already running is used as it is. Without an engine or a main dictionary no dialog
    // appears, and the counts of the previous check are left alone.
    if (!checker.IsEngineStarted() && !OpenDictionariesForWindow(window, false)) return;
    if (!checker.IsMainDictionaryOpen()) return;
    checker.ResetCounts();
    SetSpellCheckRunning(true);
    run(checker);
    SetSpellCheckRunning(false);
    // The running flag is lowered before this call, because the recheck in it is an as-you-type
    // check and not part of the dialog's.
    FinishSpellCheck(window, checker);
}

} // namespace

// Runs the dialog over a walk that the caller made and keeps; it has to live until this returns.
// With layoutMode the Replace button works without an editable field being active.
void RunSpellCheckOver(Quarn::OVWindowModel* window, SpellWalk& walk, bool layoutMode, bool autoClose) {
    SpellChecker* checker = GetSpellChecker();
    if (!window || !checker) return;
    RunDialogOver(window, *checker, [&](SpellChecker& c) {
        SpellCheckDialog dialog(walk, c, autoClose, layoutMode);
        dialog.DoModal();
    });
}

void RunSpellCheck(Quarn::OVWindowModel* window, int32_t mode) {
    SpellChecker* checker = GetSpellChecker();
    if (!window || !checker) return;
    // Correct Word is a selection check whose dialog closes by itself as soon as no word is left
    // to ask about.
    const bool autoClose = mode == kModeCorrectWord;
    if (autoClose) mode = kModeSelection;
    RunDialogOver(window, *checker, [&](SpellChecker& c) {
        SpellCheckWalk walk(*window, c, mode);
        SpellCheckDialog dialog(walk, c, autoClose, false);
        dialog.DoModal();
    });
}


namespace {

/// The active field's marks are checked again (a dictionary changed).
void RecheckVisibleText(Quarn::OVWindowModel* window) {
    if (!IsSpellingActiveForWindow(window)) return;
    if (ActiveObject* active = ActiveOf(window))
        if (XInteractiveText* text = active->GetInteractiveText()) text->CheckVisibleTextSpelling(true);
}

} // namespace

// Opens the editor on the user dictionary named in this file's options. Errors are shown to the
// user here, so the result is always without error.
Quarn::DBError SpellEditUserDictionary(Quarn::OVWindowModel* window) {
    SpellChecker* checker = GetSpellChecker();
    SpellingFile* file = GetSpellingFile(window);
    if (!checker || !file) return {};
    const SpellManager& options = file->GetSpellManager();
    if (OpenDictionariesForWindow(window, true)) {
        // The checker is shared by the whole process, so whatever user dictionary is open is
        // closed with its changes written, and this file's own is opened in its place.
        if (const Quarn::DBError failed = checker->CloseUserDictionary(16); failed.IsError()) ReportError(failed);
        if (!options.GetUserDictionary().GetName().empty())
            (void)checker->OpenUserDictionary(options.GetUserDictionary());
    }
    if (checker->IsUserDictionaryOpen()) {
        SetSpellCheckRunning(true);
        const Quarn::DBError result = RunUserDictionaryEditor(*checker);
        SetSpellCheckRunning(false);
        if (result.IsError()) ReportError(result);
        RecheckVisibleText(window);
    } else {
        ReportError(Quarn::DBError(kNoUsableUserDictionary));
    }
    // The engine may have been started for the editor alone; it stops again unless the window's
    // spelling settings still need it.
    if (!IsSpellingSignalMode(window) && !IsSpellingActiveForWindow(window)) checker->ShutDown();
    return {};
}

// Puts the choices of the dialog into the file's options, then into the running checker. Cancel,
// or OK without a change, leaves both alone.
Quarn::DBError SpellSelectDictionaries(Quarn::OVWindowModel* window) {
    SpellChecker* checker = GetSpellChecker();
    SpellingFile* file = GetSpellingFile(window);
    if (!checker || !file || !window) return {};
    SpellManager& options = file->GetSpellManager();
    SpellInstallDictDialog dialog(options);
    if (dialog.DoModal() != IDOK) return {};
    if (dialog.MainChanged()) {
        options.SetMainDictionary(dialog.GetMainDictionary());
        options.SetUserDictionary(dialog.GetUserDictionary());
        // A new main dictionary takes a restart of the engine. If the engine is not running,
        // nothing is opened now and the options serve the next start.
        if (checker->IsEngineStarted()) {
            checker->ShutDown();
            (void)OpenDictionariesForWindow(window, false);
        }
    } else if (dialog.UserChanged()) {
        options.SetUserDictionary(dialog.GetUserDictionary());
        // For the user dictionary alone the engine keeps running: the old one is written and
        // closed, then the new one is opened if a name is set.
        if (const Quarn::DBError failed = checker->CloseUserDictionary(16); failed.IsError()) ReportError(failed);
        if (!options.GetUserDictionary().GetName().empty())
            (void)checker->OpenUserDictionary(options.GetUserDictionary());
    } else {
        return {};
    }
    // A failed save does not stop the new settings from taking effect in this session; the failure
    // is returned at the end as error 27.
    const bool saved = options.SaveOptions(window->GetFileUser());
    ApplyFileSpellingSettings(window->GetFileUser());
    RecheckVisibleText(window);
    ReconcileDictionaryPaths(options);
    return saved ? Quarn::DBError() : Quarn::DBError(kOptionsNotSaved);
}

// An unknown command, or one whose conditions are not met, does nothing and gives no error. The
// checks and the dictionary editor show their own errors; the returned ones come from choosing
// dictionaries and from learning a word.
Quarn::DBError DoSpellCommand(Quarn::OVWindowModel* window, uint32_t command) {
    SpellChecker* checker = GetSpellChecker();
    if (!window || !checker) return {};
    ActiveObject* active = ActiveOf(window);
    XInteractiveText* text = active ? active->GetInteractiveText() : nullptr;
    switch (command) {
    case 49162: { // Correct Word
        if (!IsCorrectWordAvailable() || !active) return {};
        size_t start = 0, end = 0;
        // The selection reaches one past the remembered end, but not beyond the text: a start of 4
        // and an end of 9 select 4 to 10, or 4 to 9 in a text of nine characters.
        GetLastQuestionableWord(start, end);
        (void)active->SelectTextRange(int32_t(start),
                                      int32_t(std::min(end + 1, active->GetTextObj().size())));
        RunSpellCheck(window, kModeCorrectWord);
        return {};
    }
    case 49163:
        RunSpellCheck(window, kModeSelection);
        return {};
    case 49164:
    case 49165: {
        // Walking the fields and records is the check's doing, not the
        // user's: no script trigger runs meanwhile. The field left entered
        // then has its entering finished.
        Quarn::ScriptRuntimeBase* runtime = window->GetScriptRuntime();
        // The former state is kept and put back, so triggers that were already off stay off after
        // the check.
        const bool triggers = runtime && runtime->AreUserTriggersEnabled();
        if (runtime) runtime->SetUserTriggersEnabled(false);
        RunSpellCheck(window, command == 49164 ? kModeRecord : kModeFoundSet);
        if (runtime) runtime->SetUserTriggersEnabled(triggers);
        if (ActiveObject* entered = ActiveOf(window)) entered->OnBelatedEnterObject();
        return {};
    }
    case 49166:
        return SpellEditUserDictionary(window);
    case 49167:
        return SpellSelectDictionaries(window);
    // The marks are checked again at once, so that other visible occurrences of the ignored word
    // lose theirs.
    case kIgnoreAllCommand:
        if (!GetContextWord().empty()) checker->IgnoreAll(GetContextWord());
        if (text) text->CheckVisibleTextSpelling(true);
        return {};
    case kLearnCommand: {
        if (GetContextWord().empty()) return {};
        if (!checker->LearnWord(GetContextWord())) return Quarn::DBError(4651);
        // The word reaches the file at once.
        const Quarn::DBError written = checker->CloseUserDictionary(16);
        if (HasUserDictionary(window))
            (void)checker->OpenUserDictionary(GetSpellingFile(window)->GetSpellManager().GetUserDictionary());
        if (text) text->CheckVisibleTextSpelling(true);
        return written;
    }
    case kSpellingCommand: {
        if (!active) return {};
        size_t start = 0, end = 0;
        GetContextRange(start, end);
        (void)active->SelectTextRange(int32_t(start), int32_t(end));
        RunSpellCheck(window, kModeSelection);
        return {};
    }
    default:
        return {};
    }
}

// Replaces the misspelled word of the context menu with suggestion n, counted from 0 in the list
// that filled the menu. An index outside the list does nothing.
void ApplySpellingSuggestionAt(Quarn::OVWindowModel* window, int n) {
    ActiveObject* active = ActiveOf(window);
    const std::vector<Quarn::unistring>& suggestions = GetSpellingSuggestions();
    if (!active || n < 0 || size_t(n) >= suggestions.size()) return;
    size_t start = 0, end = 0;
    GetContextRange(start, end);
    const Quarn::unistring& text = active->GetTextObj();
    // The range was recorded when the menu was built. One that is empty or runs past the present
    // text is refused before text[start] is read.
    if (end > text.size() || start >= end) return;
    Quarn::unistring replacement = suggestions[size_t(n)];
    if (SpellChecker::IsFullwidthLetter(text[start]))
        replacement = SpellChecker::AsciiToFullwidth(replacement);
    if (Quarn::DBError error = active->GrabWriteAccess(); error.IsError()) return ReportError(error);
    // The text shown is loaded again with the change: the other words keep their marks.
    XInteractiveText* shown = active->GetInteractiveText();
    // The marks are copied before the change, since the text object that holds them is loaded
    // again by it.
    const auto marks = shown ? shown->GetMisspellings() : std::vector<std::pair<size_t, size_t>>();
    if (Quarn::DBError error = active->ReplaceTextRange(start, end - start, replacement); error.IsError())
        return ReportError(error);
    (void)active->SelectTextRange(int32_t(start + replacement.size()), int32_t(start + replacement.size()));
    // The text object is fetched again, as the pointer from before the change may no longer be the
    // current one. Marks before the word keep their place and those behind it shift: with 10 to 13
    // replaced by 5 characters, a mark at 20 moves to 20 - 3 + 5 = 22. A mark that overlaps the
    // replaced word is dropped.
    if ((shown = active->GetInteractiveText())) {
        shown->ClearMisspellings(true);
        for (const auto& [from, length] : marks) {
            if (from + length <= start)
                shown->MarkMisspelling(from, length, true);
            else if (from >= end)
                shown->MarkMisspelling(from - (end - start) + replacement.size(), length, true);
        }
    }
    // The remembered range and suggestions belong to the text before the change and must not be
    // applied a second time.
    ResetContextSuggestions();
}

// Adds the spelling submenu for the word at offset. If that word is not marked as misspelled it
// returns false and leaves the menu as it was.
bool AppendSpellingContextItems(Quarn::OVWindowModel* window, size_t offset, XMenu& menu) {
    ActiveObject* active = ActiveOf(window);
    XInteractiveText* text = active ? active->GetInteractiveText() : nullptr;
    if (!text || !IsMisspelledAtOffset(window, *text, offset)) return false;
    // The suggestions are gathered before the menu is filled; ApplySpellingSuggestionAt later
    // picks from the same shared list, so its order must match the items.
    CollectSuggestionsAtOffset(window, *text, offset);
    const std::vector<Quarn::unistring>& suggestions = GetSpellingSuggestions();
    auto spelling = std::make_unique<XMenu>(kSpellingMenu, Text329(kSpellingMenuTitle));
    for (size_t i = 0; i < suggestions.size() && i < kMenuSuggestions; ++i)
        spelling->AppendItem(kSuggestionBlock + UINT(i), suggestions[i]);
    // A word the dictionaries have nothing near says so, greyed.
    if (suggestions.empty()) spelling->AppendItem(kNoSuggestionsCommand, Text329(kNoSuggestionsTitle));
    spelling->AppendSeparator();
    spelling->AppendItem(kIgnoreAllCommand, Text329(kIgnoreAllTitle));
    spelling->AppendItem(kLearnCommand, Text329(kLearnTitle));
    spelling->AppendItem(kSpellingCommand, Text329(kSpellingTitle));
    // The submenu is handed over to the menu here and cannot be used through this pointer
    // afterwards. The separator sets it off from whatever the caller appends next.
    menu.AppendSubMenu(std::move(spelling));
    menu.AppendSeparator();
    return true;
}

// For a menu opened without a mouse position: the start of the selection, or the caret when
// nothing is selected, stands in for the offset.
bool AppendSpellingContextItemsAtCaret(Quarn::OVWindowModel* window, XMenu& menu) {
    ActiveObject* active = ActiveOf(window);
    XInteractiveText* text = active ? active->GetInteractiveText() : nullptr;
    return text && AppendSpellingContextItems(window, text->GetSelectionStart(), menu);
}
