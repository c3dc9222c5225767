/*
 * Connects the find and replace engine to a window and to the user. WindowFindReplaceTarget gives
 * the engine the window's fields as numbered texts that it can read, select and replace, and shows
 * its confirmation and summary. The dialog copies its controls into the caller's settings before
 * each run, so these also hold the last choices after it closes. RunFindReplace performs one step
 * without the dialog, with a target and engine of its own; the dialog keeps one pair for as long
 * as it is open.
 */
#include "find/FindReplaceDialogs.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBResource.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XSound.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/QuestionAlerts.h"

#include <algorithm>
#include <memory>

using namespace Quarn;

namespace {

constexpr int32_t kTexts = 329;
// Applies to both edit controls. A longer stored text is cut when the dialog fills them, and the
// next ReadControls writes the cut text back to the settings.
constexpr uint32_t kTextLimit = 30000;
constexpr int32_t kConfirmReplaceAll = 3308, kCannotShow = 2;

unistring Text(int32_t id) {
    return DBResource::GetResourceString(kTexts, id);
}

/// What a confirmation shows of a text: its first 30 characters on one line.
unistring Shortened(const unistring& text) {
    // A shorter text passes whole and an empty one stays empty. Characters are replaced one for
    // one, so a carriage return with a line feed leaves two spaces.
    unistring shown = text.substr(0, 30);
    std::replace(shown.begin(), shown.end(), u'\r', u' ');
    std::replace(shown.begin(), shown.end(), u'\n', u' ');
    return shown;
}

unistring WithCount(int32_t id, uint64_t count) {
    unistring text = Text(id);
    DBResource::SetParamText(text, {unistring::FromNumber(static_cast<int64_t>(count))});
    return text;
}

/// The summary of a Replace All: what was found and replaced, and where.
class CFindReplaceStatusDlog : public COVDialog {
public:
    // Layout mode has a dialog of its own, 8889, for which only items 100 to 102 are filled: the
    // counts of records and fields are left out there.
    CFindReplaceStatusDlog(bool layoutMode, bool findMode, const DBError& result, uint64_t found, uint64_t replaced,
                           uint64_t records, uint64_t fields)
        : COVDialog(layoutMode ? 8889 : 8888), mLayoutMode(layoutMode), mFindMode(findMode), mResult(result),
          mFound(found), mReplaced(replaced), mRecords(records), mFields(fields) {}

    BOOL OnInitDialog() override {
        const BOOL result = COVDialog::OnInitDialog();
        const int32_t code = mResult.GetError();
        // Codes 1 and 2013 choose text 2379; every other result, success or another error, gets
        // 2374.
        SetDlgItemText(100, code == 1 || code == 2013 ? Text(2379) : Text(2374));
        // The found count is never shown below the replaced one: 3 found and 5 replaced reads as 5
        // and 5.
        SetDlgItemText(101, WithCount(2375, std::max(mFound, mReplaced)));
        SetDlgItemText(102, WithCount(2376, mReplaced));
        if (!mLayoutMode) {
            SetDlgItemText(103, WithCount(mFindMode ? 2378 : 2377, mRecords));
            // Unlike the lines above, this one takes its wording from the dialog item itself, so
            // the text is read, its parameter filled in and the result written back.
            unistring fields = GetDlgItemText(104);
            DBResource::SetParamText(fields, {unistring::FromNumber(static_cast<int64_t>(mFields))});
            SetDlgItemText(104, fields);
        }
        return result;
    }

private:
    bool mLayoutMode, mFindMode;
    DBError mResult;
    uint64_t mFound, mReplaced, mRecords, mFields;
};

/// The Find/Replace dialog: its controls are the settings; each run button
/// runs the one engine the dialog keeps, so that going round ends where the
/// dialog's searching began.
class CFindReplaceDlog : public COVDialog {
public:
    // The numbers carry meaning: OnCommand subtracts kFindNextItem from a run button to get the
    // mode, and treats 110 to 117 as the options. A control added inside either range is handled
    // accordingly. Close has the number of IDCANCEL, which Windows also sends for the Escape key.
    enum : int {
        kFindItem = 103,
        kReplaceItem = 106,
        kDirectionItem = 109,
        kMatchCaseItem = 110,
        kWholeWordsItem = 111,
        kEveryRecordItem = 113,
        kCurrentRecordItem = 114,
        kEveryFieldItem = 116,
        kCurrentFieldItem = 117,
        kFindNextItem = 118,
        kReplaceAllItem = 121,
        kCloseItem = 2,
    };

    CFindReplaceDlog(OVWindowModel& window, FindReplaceSettings& settings)
        : COVDialog(8886), mWindow(window), mSettings(settings), mTarget(window),
          mEngine(std::make_unique<FindReplaceEngine>(mTarget, settings)) {}

    BOOL OnInitDialog() override {
        const BOOL result = COVDialog::OnInitDialog();
        COVEditCtl* find = AttachEditCtl(*this, kFindItem, kTextLimit);
        COVEditCtl* replace = AttachEditCtl(*this, kReplaceItem, kTextLimit);
        // Without both edit controls mReady stays false, so OnCommand hands everything to the base
        // class and the settings remain untouched.
        if (!find || !replace) return result;
        // The row number is the direction value that ReadControls stores, so the order of these
        // texts has to match the direction constants.
        for (int32_t id : {2382, 2383, 2384})
            AddItemRow(kDirectionItem, Text(id));
        SetItemSelection(kDirectionItem, mSettings.direction);
        const bool findMode = mWindow.GetUserMode() == DataEntryView::kFindMode;
        SetDlgItemText(kEveryRecordItem, Text(findMode ? 2359 : 2357));
        SetDlgItemText(kCurrentRecordItem, Text(findMode ? 2360 : 2358));
        // Any scope other than kEvery shows as the current record, and the fields below follow the
        // same rule.
        const bool currentRecord = mSettings.recordScope != FindReplaceSettings::kEvery;
        CheckDlgButton(kEveryRecordItem, currentRecord ? 0 : 1);
        CheckDlgButton(kCurrentRecordItem, currentRecord ? 1 : 0);
        const bool currentField = mSettings.fieldScope != FindReplaceSettings::kEvery;
        CheckDlgButton(kEveryFieldItem, currentField ? 0 : 1);
        CheckDlgButton(kCurrentFieldItem, currentField ? 1 : 0);
        replace->SetText(mSettings.replaceText.substr(0, kTextLimit));
        find->SetText(mSettings.findText.substr(0, kTextLimit));
        CheckDlgButton(kWholeWordsItem, mSettings.wholeWords ? 1 : 0);
        CheckDlgButton(kMatchCaseItem, mSettings.matchCase ? 1 : 0);
        // Set only after all controls are filled. Filling an edit control can send EN_CHANGE, and
        // reading the controls then would store whole words and match case as off before their
        // boxes had been set from the settings.
        mReady = true;
        GotoDlgCtrl(kFindItem);
        return result;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const int id = static_cast<int>(LOWORD(wParam));
        const UINT code = HIWORD(wParam);
        if (!mReady) return COVDialog::OnCommand(wParam, lParam);
        if (id >= kFindNextItem && id <= kReplaceAllItem && code == BN_CLICKED) {
            // The button gives the mode: 118 becomes 0 and 121 becomes 3. The controls are read
            // first so that the run uses what the dialog shows now.
            ReadControls(id - kFindNextItem);
            ReportError(mEngine->Perform());
            // Puts the focus on the button just used, so that the same step can be repeated from
            // the keyboard.
            GotoDlgCtrl(id);
            return TRUE;
        }
        if (id == kCloseItem && code == BN_CLICKED) {
            // What the dialog shows stays for the next Find Again.
            ReadControls(FindReplaceSettings::kFindNext);
            EndDialog(IDCANCEL);
            return TRUE;
        }
        const bool option = code == BN_CLICKED && ((id >= kMatchCaseItem && id <= kCurrentFieldItem));
        // A change to what is searched, or where, makes the present position the new start of the
        // round. Editing the replacement text doesn't, since it has no bearing on which places
        // match. The message still goes on to the base class, unlike the button clicks above.
        if (option || (id == kFindItem && code == EN_CHANGE) || id == kDirectionItem) {
            ReadControls(FindReplaceSettings::kFindNext);
            mEngine->MarkStart();
        }
        return COVDialog::OnCommand(wParam, lParam);
    }

private:
    // Overwrites every setting at once, the mode included, so callers that aren't running a step
    // pass kFindNext. The clamp turns a selection below 0, such as none, into 0.
    void ReadControls(int32_t mode) {
        mSettings.direction = std::clamp(GetItemSelection(kDirectionItem), 0, 2);
        mSettings.recordScope = IsDlgButtonChecked(kEveryRecordItem) ? FindReplaceSettings::kEvery
                                                                     : FindReplaceSettings::kCurrent;
        mSettings.fieldScope =
            IsDlgButtonChecked(kEveryFieldItem) ? FindReplaceSettings::kEvery : FindReplaceSettings::kCurrent;
        mSettings.mode = mode;
        mSettings.findText = GetDlgItemText(kFindItem);
        mSettings.replaceText = GetDlgItemText(kReplaceItem);
        mSettings.wholeWords = IsDlgButtonChecked(kWholeWordsItem) != 0;
        mSettings.matchCase = IsDlgButtonChecked(kMatchCaseItem) != 0;
    }

    OVWindowModel& mWindow;
    FindReplaceSettings& mSettings;
    WindowFindReplaceTarget mTarget;
    // Declared after mTarget because the constructor builds the engine on it; members are made in
    // this order and destroyed in reverse, so the target outlives the engine.
    std::unique_ptr<FindReplaceEngine> mEngine;
    bool mReady{false};
};

} // namespace

// Takes the fields once, in the order of the layout's object store; a field's place in mFields is
// the number used in all later calls. Without a layout the list stays empty, and reading or
// selecting reports kDataMissing.
WindowFindReplaceTarget::WindowFindReplaceTarget(OVWindowModel& window) : mWindow(window) {
    const OVLayout* layout = window.GetLayout();
    if (!layout) return;
    for (const auto& object : layout->GetObjectStore()) {
        if (object->GetType() != LayoutObject::kFieldObject) continue;
        // A portal's fields show related records, not the found set's: its
        // rows are not searched.
        const auto ancestors = layout->GetObjectStore().GetAncestors(*object);
        if (std::ranges::any_of(ancestors, [](const LayoutObject* parent) {
                return parent->GetType() == LayoutObject::kPortalObject;
            }))
            continue;
        // The two lists grow together, so one index serves both. Keys are kept instead of
        // pointers, and ReadText looks the object up again and can tell when it is gone.
        mFields.push_back(object->GetKey());
        mContainers.push_back(object->GetFieldSpec().GetDataType(window.GetFileUser()) ==
                              DBField::kDataContainer);
    }
}

int32_t WindowFindReplaceTarget::GetUserMode() const {
    return mWindow.GetUserMode();
}

uint64_t WindowFindReplaceTarget::GetRecordCount() const {
    const DBRowSet* rows = mWindow.GetRowSet();
    return rows ? rows->GetRowCount() : 0;
}

uint64_t WindowFindReplaceTarget::GetCurrentRecord() const {
    const DBRecordCursor* cursor = mWindow.GetCursor();
    return cursor ? cursor->GetRowOffset() : 0;
}

// An index beyond the list counts as a container, so no text is claimed for a field that isn't
// there.
bool WindowFindReplaceTarget::IsContainerField(size_t field) const {
    return field >= mContainers.size() || mContainers[field];
}

// The text is cleared first, so it is empty whenever an error is returned.
DBError WindowFindReplaceTarget::ReadText(uint64_t record, size_t field, unistring& text) {
    text.clear();
    if (field >= mFields.size()) return DBError(DBError::kDataMissing);
    size_t edited = 0;
    int64_t start = 0, end = 0;
    // The field being typed into reads as typed.
    if (record == GetCurrentRecord() && GetSelection(edited, start, end) && edited == field) {
        text = mWindow.GetActiveObject()->GetTextObj();
        return DBError();
    }
    const LayoutObject* object = mWindow.GetLayout()->GetObjectStore().Get(mFields[field]);
    if (!object) return DBError(DBError::kDataMissing);
    // A cursor of its own on the wanted record lets the search read through the found set without
    // moving the window's cursor.
    DBCursor cursor(mWindow.GetRowSet(), record);
    DBData value;
    if (DBError error = mWindow.GetFileUser().GetFieldData(object->GetFieldSpec(), cursor, value); error.IsError())
        return error;
    text = value.GetAsText();
    return DBError();
}

// Moves the window to the record and field, then selects there. The active object is fetched only
// after the move, because the move is what makes the field active. A field entered without active
// text gives kInvalidRequest.
DBError WindowFindReplaceTarget::SelectText(uint64_t record, size_t field, int64_t start, int64_t end) {
    if (field >= mFields.size()) return DBError(DBError::kDataMissing);
    const auto row = static_cast<int64_t>(record);
    if (DBError error = mWindow.GotoObject(mFields[field], 1, KTSerialKey<9>(), &row, nullptr, 0); error.IsError())
        return error;
    ActiveObjectBase* active = mWindow.GetActiveObject();
    if (!active || !active->HasActiveText()) return DBError(DBError::kInvalidRequest);
    return active->DoSetSelection(static_cast<int32_t>(start), static_cast<int32_t>(end));
}

bool WindowFindReplaceTarget::GetSelection(size_t& field, int64_t& start, int64_t& end) const {
    const ActiveObjectBase* active = mWindow.GetActiveObject();
    if (!active || !active->HasActiveText() || !active->IsFieldObject()) return false;
    // A field that the constructor left out, such as one in a portal, isn't found here, so a
    // selection in it counts as none. The three outputs are then left as they were.
    const auto at = std::find(mFields.begin(), mFields.end(), active->GetObjKey());
    if (at == mFields.end()) return false;
    field = static_cast<size_t>(at - mFields.begin());
    // A selection made backwards has its start after its end; ordered, 8 and 3 are returned as 3
    // and 8.
    start = std::min(active->GetSelectionStart(), active->GetSelectionEnd());
    end = std::max(active->GetSelectionStart(), active->GetSelectionEnd());
    return true;
}

DBError WindowFindReplaceTarget::ReplaceSelection(const unistring& replacement) {
    ActiveObjectBase* active = mWindow.GetActiveObject();
    size_t field = 0;
    int64_t start = 0, end = 0;
    if (!active || !GetSelection(field, start, end)) return DBError(DBError::kInvalidRequest);
    if (active->IsReadOnly()) return active->GrabWriteAccess();
    // The range is given as position and length: a selection from 3 to 8 replaces five characters
    // at 3, and an empty one inserts.
    return active->ReplaceTextRange(static_cast<size_t>(start), static_cast<size_t>(end - start), replacement);
}

bool WindowFindReplaceTarget::ConfirmReplaceAll(const FindReplaceSettings& settings) {
    const bool findMode = mWindow.GetUserMode() == DataEntryView::kFindMode;
    const unistring separator = Text(2381);
    const bool currentRecord = settings.recordScope != FindReplaceSettings::kEvery;
    // Four parts joined by the separator text: fields, records, text 2373 and direction. Every
    // field, the current record in Find mode and backward give 2365, 2370, 2373 and 2372.
    unistring where = Text(settings.fieldScope != FindReplaceSettings::kEvery ? 2368 : 2365) + separator;
    where += Text(currentRecord ? (findMode ? 2370 : 2369) : (findMode ? 2367 : 2366)) + separator + Text(2373);
    where += separator + Text(settings.direction == FindReplaceSettings::kBackward  ? 2372
                              : settings.direction == FindReplaceSettings::kAll ? 2380
                                                                                : 2371);
    unistring message = Text(2364);
    DBResource::SetParamText(message, {Shortened(settings.findText), Shortened(settings.replaceText), where});
    // The alert takes its message from these parameters, so they have to be set before it is
    // shown. Only answer 1 lets the replacing go ahead.
    SetAlertParams(message);
    return ShowCodeAlert(DBError(kConfirmReplaceAll)) == 1;
}

void WindowFindReplaceTarget::ShowSummary(const DBError& result, uint64_t found, uint64_t replaced,
                                          uint64_t records, uint64_t fields) {
    CFindReplaceStatusDlog dialog(mWindow.GetUserMode() == DataEntryView::kLayoutMode,
                                  mWindow.GetUserMode() == DataEntryView::kFindMode, result, found, replaced,
                                  records, fields);
    dialog.DoModal();
}

void WindowFindReplaceTarget::Beep() {
    XSound::SysBeep(1);
}

// Target and engine live for this one call, so the fields are those of the layout shown now, and
// what passes from one call to the next is in the settings and the window.
DBError RunFindReplace(OVWindowModel& window, FindReplaceSettings& settings, uint32_t stepFlags) {
    WindowFindReplaceTarget target(window);
    FindReplaceEngine engine(target, settings, stepFlags);
    return engine.Perform();
}

DBError RunFindReplaceDialog(OVWindowModel& window, FindReplaceSettings& settings) {
    CFindReplaceDlog dialog(window, settings);
    // A negative result means that the dialog could not be shown. Errors of single runs are
    // reported while it is open and are not returned here, so closing it normally gives no error.
    if (dialog.DoModal() < 0) return DBError(kCannotShow);
    return DBError();
}
