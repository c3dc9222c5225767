/*
 * Connects a field to its value list through a drop-down, suggestions while typing, options moved
 * through by keyboard, and a pop-up menu. All of these read the list through GetValueListIter. The
 * drop-down and typing work on rows of its subset, while the option set and pop-up menu number the
 * whole list. Both of those end in ChooseValueListItem, which expects the list's values first,
 * then the other-value entry, then the edit entry, so any code that numbers items must keep that
 * order. Typing state is carried between calls in mAutoCompletePending, mAutoCompleteShown and
 * mSuggestedIndex.
 */
#include "entry/ActiveObject.h"

#include "constants/SharedConstants.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBValueListCatalog.h"
#include "definitions/EditCustomValueListDialog.h"
#include "definitions/OVFieldPopupMenu_Win.h"
#include "entry/ActiveObjectView.h"
#include "entry/SpecifyTextDialog.h"
#include "entry/ValueListPopup.h"
#include "layout/objects/ActiveTextView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "platkit/XEvt.h"
#include "platkit/XKeyDown.h"
#include "platkit/XText.h"
#include "ui/dialogs/ErrorReporting.h"
#include "viewkit/ViewEvent.h"
#include "win/WinGdi.h"
#include "win/WinKeyState.h"

#include <algorithm>
#include <cmath>

namespace {

/// A chosen value could not be read (the list lost it while it was shown).
constexpr int32_t kValueMissingError = 103;
constexpr uint32_t kOtherValueFieldFlag = Quarn::FieldLayoutObject::kOtherValueFlag;
constexpr uint32_t kEditValuesFieldFlag = Quarn::FieldLayoutObject::kEditValuesFlag;

} // namespace

// Counts the subset's rows, so the result can be lower than the iterator's GetCount() after a
// prefix match. Without an iterator it is 0.
int32_t ActiveObject::GetValueListEntryCount() {
    const Quarn::DBValueListIter* iter = GetValueListIter();
    return iter ? static_cast<int32_t>(iter->GetSubsetCount()) : 0;
}

// An empty subset still leaves something to show when the field offers the other-value entry or
// the list can be edited, since those rows need no values.
bool ActiveObject::HasValueListToShow() {
    const Quarn::DBValueListIter* iter = GetValueListIter();
    const Quarn::FieldLayoutObject* field = GetFieldLayoutObj();
    return (iter && iter->GetSubsetCount() > 0) || (field && field->HasFieldFlag(kOtherValueFieldFlag)) ||
           CanEditValueList();
}

// The result says whether the list should close: only the show-all row gives false, and having no
// value list window counts as done. The first selected row alone picks the branch.
bool ActiveObject::CommitDropDownSelection() {
    auto* window = dynamic_cast<OVValueListPopupWindow_Base*>(mDropDown.get());
    if (!window) return true;
    bool close = true;
    const OVValueDataListData& model = window->GetModel();
    CWinListCtrl* list = window->GetListControl();
    const int32_t first = list ? list->GetNextSelection(-1) : -1;
    if (first >= 0 && first == model.GetEditListRow()) {
        window->Hide(false);
        if (EditOwnValueList()) RefreshObjectData();
    } else if (first >= 0 && first == model.GetShowAllRow()) {
        // MatchValueListPrefix reads this flag as "typing". With it clear, the next match passes a
        // limit of 0 and records no exact match.
        SetFlag(kValueListIterFlag, false);
        close = false;
    } else if (first >= 0 && first == model.GetOtherValueRow()) {
        (void)RunSpecifyTextDialog(*this);
    } else if (first >= 0) {
        // Every chosen value is read before anything is written: a value that
        // cannot be read writes none of them.
        Quarn::unistring joined;
        Quarn::DBError error;
        for (int32_t row = first; row >= 0 && !error.IsError(); row = list->GetNextSelection(row)) {
            // A special row selected after an ordinary value adds nothing, because only the first
            // selected row can start a special action.
            if (model.IsSpecialRow(row)) continue;
            const Quarn::DBValueListIter* iter = GetValueListIter();
            Quarn::unistring value;
            // The row must exist both in the window's model and in the iterator as it is now,
            // which is fetched again for each row.
            if (!iter || row >= model.GetEntryCount() || !iter->GetSubsetEntryText(size_t(row), value)) {
                error = Quarn::DBError(kValueMissingError);
                break;
            }
            joined += value;
            // Each value gets a trailing break, so "A" and "B" give "A\rB\r" and the last break is
            // dropped before inserting. A single empty value still leaves "\r" here, so an empty
            // joined text means that no value was read.
            joined += u'\r';
        }
        if (!error.IsError() && !joined.empty()) {
            error = BeginModify();
            if (!error.IsError()) {
                // The list is hidden only once BeginModify has succeeded; a refused change does
                // not hide it here.
                window->Hide(false);
                // The chosen values replace the field's whole text.
                (void)DoSetSelection(0, static_cast<int32_t>(GetTextObj().size()));
                joined.pop_back();
                error = InsertData(joined);
                // EndModify must pair the successful BeginModify even when the insertion failed.
                // The insertion's error comes first, and the error from ending shows only if there
                // was no other.
                const Quarn::DBError ended = EndModify();
                if (!error.IsError()) error = ended;
            }
        }
        mAutoCompletePending = false;
        if (error.IsError()) ReportError(error);
    }
    RefreshObjectData();
    return close;
}

namespace {

/// The longest paragraph typing completes.
constexpr size_t kLongestCompletedParagraph = 100;
/// The most values listed while typing ahead.
constexpr size_t kMostTypeAheadValues = 100;
/// Field option: the field shows no list arrow, so typing ahead never opens its list.
constexpr uint32_t kNoListArrowFieldFlag = 1024;
// Text ids belong to a table: 64, 68, 69 and 55 are looked up in this one, 878 in table 329.
constexpr int32_t kFieldTextTable = 129;
constexpr int32_t kNoValueListText = 64;
constexpr int32_t kOtherValueText = 68;
constexpr int32_t kNoValuesText = 69;
constexpr int32_t kNoAccessText = 55;
constexpr int32_t kProgramTextTable = 329;
constexpr int32_t kEditValuesText = 878;

// Characters are judged one at a time, so "\r\n" counts as two ends with an empty paragraph
// between them.
bool IsParagraphEnd(char16_t c) {
    return c == u'\r' || c == u'\n' || c == u'\u2029';
}

/// The paragraph around the offset: its start and its end (before its break).
std::pair<size_t, size_t> ParagraphAround(const Quarn::unistring& text, size_t offset) {
    // An offset past the end is clamped to the text's size. In "ab\rcd", offset 4 gives {3, 5},
    // and offset 2, just before the break, gives {0, 2}.
    size_t start = std::min(offset, text.size());
    while (start > 0 && !IsParagraphEnd(text[start - 1]))
        --start;
    size_t end = std::min(offset, text.size());
    while (end < text.size() && !IsParagraphEnd(text[end]))
        ++end;
    return {start, end};
}

} // namespace

bool ActiveObject::MatchValueListPrefix(const Quarn::unistring& text) {
    // Cleared before the early return, so a missing or failed list cannot leave an earlier exact
    // match standing.
    mExactValueMatch = false;
    Quarn::DBValueListIter* iter = GetValueListIter();
    if (!iter || iter->GetStatus().IsError()) return false;
    const bool typing = HasFlag(kValueListIterFlag);
    bool exact = false;
    const bool matched =
        iter->MatchPrefix(text, typing ? Quarn::DBValueListIter::kTypingSubsetLimit : 0, exact);
    mExactValueMatch = typing && exact;
    return matched;
}

void ActiveObject::AutoCompleteFromValueList() {
    if (!HasFlag(kAutoCompleteFlag) || !mText) return;
    const Quarn::unistring& text = mText->GetCharacters();
    const size_t caret = mText->GetSelectionEnd();
    const auto [start, end] = ParagraphAround(text, caret);
    // A suggestion is inserted at the caret, so it is offered only at the end of a paragraph,
    // where it cannot land in the middle of existing text. A paragraph of 100 characters is still
    // completed, one of 101 is not.
    if (caret != end || end - start > kLongestCompletedParagraph) return;
    if (!GetValueListIter()) {
        mAutoCompletePending = mAutoCompleteShown = false;
        return;
    }
    // Must be set before MatchValueListPrefix, which takes its typing limit and its exact-match
    // result from this flag.
    SetFlag(kValueListIterFlag, true);
    mAutoCompletePending = true;
    if (!MatchValueListPrefix(text.substr(start, end - start))) {
        if (mDropDown) ClosePopupWindow(false, false);
        mAutoCompletePending = mAutoCompleteShown = false;
        return;
    }
    mAutoCompleteShown = true;
    const Quarn::FieldLayoutObject* field = GetFieldLayoutObj();
    // A single match needs no list, as the suggestion in the text already shows it. Fields without
    // a list arrow skip the list too but still get the suggestion.
    if (GetValueListIter()->GetSubsetCount() <= 1) {
        if (mDropDown) ClosePopupWindow(false, false);
    } else if (!(field && field->HasFieldFlag(kNoListArrowFieldFlag))) {
        OpenDropDown(false);
        auto* window = dynamic_cast<OVValueListPopupWindow_Base*>(mDropDown.get());
        // Keeps the list in step with suggestion 0 shown below; AcceptAutoComplete prefers the row
        // selected in a visible list.
        if (CWinListCtrl* list = window ? window->GetListControl() : nullptr) list->SelectItem(0);
    }
    ShowAutoCompleteSuggestion(0);
}

// Puts the untyped rest of value n after the caret and leaves it selected, so further typing
// replaces it. With "Be" typed and the value "Berlin", a match length of 2 leaves "rlin", selected
// from 2 to 6.
void ActiveObject::ShowAutoCompleteSuggestion(int32_t n) {
    const Quarn::DBValueListIter* iter = GetValueListIter();
    Quarn::unistring value;
    if (!iter || !mText || n < 0 || !iter->GetSubsetEntryText(size_t(n), value)) {
        mSuggestedIndex = 0;
        return;
    }
    // The selection's start is used because an earlier suggestion may still be selected after it;
    // that part does not count as typed text.
    const size_t caret = mText->GetSelectionStart();
    const size_t start = ParagraphAround(mText->GetCharacters(), caret).first;
    const Quarn::unistring typedText = mText->GetCharacters().substr(start, caret - start);
    // The typed text may stand for more or fewer characters of the value.
    size_t typed = Quarn::DBValueListIter::GetPrefixMatchLength(typedText, value);
    // With no match length reported, the value is cut at the number of characters typed.
    if (typed == 0) typed = typedText.size();
    mSuggestedIndex = n;
    const Quarn::unistring rest = typed < value.size() ? value.substr(typed) : Quarn::unistring();
    if (rest.empty()) {
        mAutoCompleteShown = false;
        return;
    }
    // The selection still reaches to the end of any earlier suggestion, so the new rest replaces
    // it instead of piling up behind it.
    mText->SetSelection(caret, mText->GetSelectionEnd());
    mText->InputSelection(rest);
    mText->SetSelection(caret, caret + rest.size());
    StoreText();
}

// Returns true only when the text was replaced. The whole paragraph is overwritten, not just
// extended, so the value's own spelling wins over what was typed.
bool ActiveObject::AcceptAutoComplete() {
    const Quarn::DBValueListIter* iter = GetValueListIter();
    if (!mAutoCompleteShown || !iter || iter->GetSubsetCount() == 0 || !mText) return false;
    // The index may date from a longer subset: index 5 with 3 rows left becomes 2. The check for
    // an empty subset above keeps the upper bound from falling below 0.
    size_t row = size_t(std::clamp<int32_t>(mSuggestedIndex, 0, int32_t(iter->GetSubsetCount()) - 1));
    // A value chosen in the list shown stands for the one suggested.
    if (auto* window = dynamic_cast<OVValueListPopupWindow_Base*>(mDropDown.get());
        window && window->IsVisible()) {
        const CWinListCtrl* list = window->GetListControl();
        const int32_t chosen = list ? list->GetNextSelection(-1) : -1;
        if (chosen >= 0 && size_t(chosen) < iter->GetSubsetCount()) row = size_t(chosen);
    }
    Quarn::unistring value;
    if (!iter->GetSubsetEntryText(row, value)) return false;
    const Quarn::unistring& text = mText->GetCharacters();
    const size_t caret = mText->GetSelectionStart();
    const auto [start, end] = ParagraphAround(text, caret);
    // With nothing selected there is no suggestion left in the text to accept, so only the flag is
    // dropped.
    if (mText->GetSelectionStart() == mText->GetSelectionEnd()) {
        mAutoCompleteShown = false;
        return false;
    }
    mText->SetSelection(start, end);
    mText->InputSelection(value);
    StoreText();
    mAutoCompletePending = mAutoCompleteShown = false;
    return true;
}

Quarn::DBError ActiveObject::HandleSpecialValueListEntry(size_t n) {
    return ChooseValueListItem(int32_t(n), false);
}

void ActiveObject::RestyleForRecord() {
    DSDocWindow* window = GetDocWindow();
    LayoutObjectRenderProxyManager* manager = window ? window->GetRenderProxyManager() : nullptr;
    const Quarn::DBRecordCursor* cursor = GetCursor();
    if (manager)
        manager->RestyleObjectForRecord(GetObjKey(), cursor ? cursor->GetRowKey() : Quarn::KTSerialKey<9>());
}

// Items count from 1 down each column. With 3 rows and 2 columns, moving right from item 2 gives
// column 1, row 2, which is item 5. Each direction wraps within its own row or column.
void ActiveObject::MoveOptionFocus(int32_t keyType) {
    const Quarn::DBValueListIter* iter = GetValueListIter();
    const Quarn::FieldLayoutObject* field = GetFieldLayoutObj();
    const int32_t values = iter ? int32_t(iter->GetCount()) : 0;
    int32_t count = values;
    if (field && field->HasFieldFlag(kOtherValueFieldFlag)) ++count;
    if (field && field->HasFieldFlag(kEditValuesFieldFlag) && CanEditValueList()) ++count;
    const auto usable = [&](int32_t item) {
        if (item < 1 || item > count) return false;
        // Items past the values are the other-value and edit entries, which can take the focus.
        // Without an iterator the value count is 0, so the read below is not reached.
        if (item > values) return true;
        const Quarn::unistring& value = iter->GetValue(size_t(item - 1));
        return !value.empty() && value != SharedConstants::kSeparatorName;
    };
    int32_t item = GetOptionFocusItem();
    // Zero means that no item has the focus, and the first arrow key then goes to item 1 whatever
    // its direction.
    if (item == 0) {
        SetOptionFocusItem(1);
    } else {
        const int32_t rows = GetOptionRows(), columns = GetOptionColumns();
        const int32_t first = item;
        // Steps over blank values, separators and empty grid cells. With 5 items in 3 rows and 2
        // columns, right from item 3 reaches the missing item 6, then wraps back to 3, where the
        // comparison with first ends the loop.
        do {
            int32_t column = (item - 1) / rows;
            int32_t row = item - rows * column;
            switch (keyType) {
            case kKeyLeftArrow:
                column = column == 0 ? columns - 1 : column - 1;
                break;
            case kKeyRightArrow:
                column = column >= columns - 1 ? 0 : column + 1;
                break;
            case kKeyUpArrow:
                row = row == 1 ? rows : row - 1;
                break;
            case kKeyDownArrow:
                row = row >= rows ? 1 : row + 1;
                break;
            default:
                return;
            }
            item = column * rows + row;
        } while (!usable(item) && item != first);
        SetOptionFocusItem(item);
    }
    RestyleForRecord();
}

// Tells whether the key belongs to the current run of typing, and if so adds its character. On
// false the caller must start or clear mTypeAheadText itself. With a double-click time of 500, a
// gap of 29 ticks (483 ms) continues the run and 30 ticks ends it.
bool ActiveObject::ContinueTypeAhead(const ViewEvent& event) {
    const int64_t now = XEvt::TickCount();
    // The clock ticks 60 times a second; the double-click time is in milliseconds.
    const bool goesOn =
        !mTypeAheadText.empty() && (now - mTypeAheadTime) * 1000 / 60 < int64_t(XEvt::GetDblTime());
    if (goesOn && event.character) mTypeAheadText += event.character;
    mTypeAheadTime = now;
    return goesOn;
}

void ActiveObject::TypeAheadSelectOption(int32_t start) {
    Quarn::DBValueListIter* iter = GetValueListIter();
    if (mTypeAheadText.empty() || !iter || iter->GetCount() == 0) return;
    iter->ClearSubset();
    // The start item counts from 1 and may lie one past the end: with 5 values, 6 becomes row 0,
    // so the search wraps. A start of 0 also means row 0.
    const size_t row = iter->FindPrefixFrom(size_t(std::max(start - 1, 0)) % iter->GetCount(), mTypeAheadText);
    if (row != Quarn::DBValueListIter::kNoRow) SetOptionFocusItem(int32_t(row) + 1);
    RestyleForRecord();
}

void ActiveObject::ToggleFocusedOption(bool shift) {
    if (GetOptionFocusItem() == 0) return;
    (void)ChooseValueListItem(GetOptionFocusItem() - 1, shift);
    RestyleForRecord();
}

Quarn::DBError ActiveObject::ChooseValueListItem(int32_t n, bool shift, bool* reset) {
    if (reset) *reset = false;
    const Quarn::DBValueListIter* iter = GetValueListIter();
    const Quarn::FieldLayoutObject* field = GetFieldLayoutObj();
    const int32_t values = iter ? int32_t(iter->GetCount()) : 0;
    if (n < 0) return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    // With 5 values and both extra entries, n is 5 for the other value and 6 for editing; without
    // the other-value entry, editing is 5. BuildFieldPopupMenu and MoveOptionFocus must count the
    // entries under the same conditions.
    if (n >= values) {
        const bool other = field && field->HasFieldFlag(kOtherValueFieldFlag);
        if (other && n == values) {
            (void)RunSpecifyTextDialog(*this);
            return {};
        }
        if (field && field->HasFieldFlag(kEditValuesFieldFlag) && CanEditValueList() && n == values + (other ? 1 : 0)) {
            if (EditOwnValueList()) RefreshObjectData();
            return {};
        }
        return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    }
    Quarn::DBData value;
    if (!iter->GetEntryValue(size_t(n), value)) return Quarn::DBError(kValueMissingError);
    const bool exclusive =
        !(field && field->GetDisplayType() == Quarn::FieldLayoutObject::kCheckBoxSet) && !shift;
    // A choice toggles, so the value's present state is needed first. A pop-up menu answers from
    // the checks set when it was opened; otherwise the field's text is searched by the list's own
    // case rule.
    const bool held = [&] {
        if (GetKind() == kPopupMenuKind && mFieldPopupMenu) return mFieldPopupMenu->IsItemChecked(n + 1);
        Quarn::DBData text;
        text.SetAsText(GetTextObj());
        return text.FindValueInList(value, iter->IsCaseSensitive());
    }();
    const Quarn::DBError error = PutValueListEntry(value, exclusive, !held, false);
    RefreshObjectData();
    return error;
}

bool ActiveObject::HandleOptionSetKeyDown(const ViewEvent& event) {
    const XKeyDownType key = XGetKeyDownType(event);
    switch (key) {
    case kKeyCharacter:
        // A continued run searches from the focused item, which may still match the longer text. A
        // new run starts one item further, so pressing the same letter again after a pause moves
        // on to the next match.
        if (ContinueTypeAhead(event)) {
            TypeAheadSelectOption(GetOptionFocusItem());
        } else {
            mTypeAheadText = event.character ? Quarn::unistring(1, event.character) : Quarn::unistring();
            TypeAheadSelectOption(GetOptionFocusItem() + 1);
        }
        break;
    case kKeyLeftArrow:
    case kKeyUpArrow:
    case kKeyRightArrow:
    case kKeyDownArrow:
        MoveOptionFocus(key);
        break;
    case kKeyBackspace:
    case kKeyForwardDelete:
    case kKeyClear:
        if (Quarn::DBError error = BeginModify(); !error.IsError()) {
            error = SetText({});
            (void)EndModify();
            RefreshObjectData();
            if (error.IsError()) ReportError(error);
        } else {
            ReportError(error);
        }
        break;
    case kKeyEscape:
        SetOptionFocusItem(GetOptionFocusItem() != 0 ? 0 : 1);
        RestyleForRecord();
        break;
    case kKeyReturn:
    case kKeyEnter:
        ToggleFocusedOption((event.modifiers & ViewEvent::kShift) != 0);
        break;
    case kKeySpace:
        // Within a run a space is part of the search text, so values with spaces can be typed.
        // Otherwise it toggles the focused option, or focuses item 1 if there is none.
        if (ContinueTypeAhead(event)) {
            TypeAheadSelectOption(GetOptionFocusItem());
        } else {
            mTypeAheadText.clear();
            if (GetOptionFocusItem() != 0)
                ToggleFocusedOption((event.modifiers & ViewEvent::kShift) != 0);
            else
                SetOptionFocusItem(1);
        }
        break;
    default:
        break;
    }
    RevealActiveObject(false, true);
    return true;
}

void ActiveObject::BuildFieldPopupMenu() {
    mFieldPopupMenu =
        std::make_unique<OVFieldPopupMenu_Win>(GetLayoutObjBounds(), GetWindow().GetScaleFactor());
    const Quarn::FieldLayoutObject* field = GetFieldLayoutObj();
    // The message items here and below carry number 0, which OpenFieldPopupMenu does not treat as
    // a choice.
    if (!field || field->GetValueListKey() == Quarn::KTKey<5>(Quarn::KUnknown)) {
        mFieldPopupMenu->AddItem(0, Quarn::DBResource::GetResourceString(kFieldTextTable, kNoValueListText));
        return;
    }
    const Quarn::DBValueListIter* iter = GetValueListIter();
    if (!iter || iter->GetStatus().IsError()) {
        // A list that is gone, or whose field is gone (or that the account may not see).
        mFieldPopupMenu->AddItem(0, Quarn::DBResource::GetResourceString(kFieldTextTable, kNoAccessText));
        return;
    }
    int32_t number = 0;
    for (size_t i = 0; i < iter->GetCount(); ++i) {
        const Quarn::unistring& value = iter->GetValue(i);
        // Separators use up a number too, so item numbers stay tied to list positions: for "A", a
        // separator and "B", the last is item 3 and is chosen as index 2.
        ++number;
        if (value == SharedConstants::kSeparatorName) {
            mFieldPopupMenu->AddSeparator();
            continue;
        }
        Quarn::unistring shown;
        // An empty value is shown as a space. Windows menus read a single "&" as a shortcut mark,
        // so "R&D" is passed as "R&&D".
        for (char16_t c : value.empty() ? Quarn::unistring(u" ") : value) {
            shown += c;
            if (c == u'&') shown += c;
        }
        mFieldPopupMenu->AddItem(number, shown);
    }
    if (field->HasFieldFlag(kOtherValueFieldFlag))
        mFieldPopupMenu->AddItem(++number,
                                 Quarn::DBResource::GetResourceString(kFieldTextTable, kOtherValueText));
    if (field->HasFieldFlag(kEditValuesFieldFlag) && CanEditValueList())
        mFieldPopupMenu->AddItem(++number,
                                 Quarn::DBResource::GetResourceString(kProgramTextTable, kEditValuesText));
    if (mFieldPopupMenu->GetItemCount() == 0)
        mFieldPopupMenu->AddItem(0, Quarn::DBResource::GetResourceString(kFieldTextTable, kNoValuesText));
}

void ActiveObject::OpenFieldPopupMenu() {
    const ActiveObjectView* view = GetActiveObjectView();
    if (!view || !view->GetTextView() || !mFieldPopupMenu || !IsActive()) {
        // The menu cannot be shown yet, so the request is kept in this flag. It is cleared below
        // once a menu has been tracked.
        SetFlag(kOpenDropDownAtIdleFlag, true);
        return;
    }
    if (mFieldPopupMenu->GetItemCount() == 0) BuildFieldPopupMenu();
    // A menu built earlier is used again, so its checks must be set afresh from the present
    // selection. ChooseValueListItem later reads them to decide between adding and removing.
    mFieldPopupMenu->ClearChecks();
    int32_t focus = 0;
    // Menu items count from 1 in the list's order, as the values do.
    for (size_t row : FindValueListSelection()) {
        mFieldPopupMenu->CheckItem(int32_t(row) + 1);
        if (focus == 0) focus = int32_t(row) + 1;
    }
    SetFlag(kTrackingPopupMenuFlag, true);
    const int32_t chosen = mFieldPopupMenu->Track(focus);
    if (chosen > 0) {
        bool reset = false;
        const Quarn::DBError error = ChooseValueListItem(chosen - 1, (GetKeyState(VK_SHIFT) & 0x8000) != 0, &reset);
        if (error.IsError()) ReportError(error);
        if (reset) BuildFieldPopupMenu();
    }
    SetFlag(kTrackingPopupMenuFlag | kOpenDropDownAtIdleFlag, false);
}

// Returns true for each key, including those it ignores, so typed characters do not change the
// field here.
bool ActiveObject::HandlePopupMenuKeyDown(const ViewEvent& event) {
    switch (XGetKeyDownType(event)) {
    case kKeyBackspace:
    case kKeyForwardDelete:
        (void)DeleteSelection();
        break;
    case kKeyEscape:
        OpenFieldPopupMenu();
        break;
    default:
        break;
    }
    return true;
}

// Returns true only after an accepted edit. No list, no permission to edit, or a false result from
// the dialog all give false and leave the iterator as it was.
bool ActiveObject::EditOwnValueList() {
    const Quarn::KTSerialKey<9> key = GetValueList();
    if (key == Quarn::KTSerialKey<9>(Quarn::KUnknown) || !CanEditValueList()) return false;
    Quarn::DBValueList list(GetWindow().GetFileUser().GetValueListCatalog(), key);
    if (!EditCustomValueList(list)) return false;
    // The list changed: the next use reads it again.
    ResetValueListIter();
    return true;
}
