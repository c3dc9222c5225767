/*
 * Lists the values in the index of the field being edited and puts the chosen one into that field.
 * DoInsertFromIndex makes the model, whose constructor already reads the list, and turns back on a
 * failed read or on a read-only field or file before the dialog runs. A change of language or of
 * listing goes through Read, which refills the shared value list; its result becomes the model's
 * status. A flag on the window carries the words-or-values choice of text fields to the next run.
 */
#include "commands/InsertFromIndex.h"

#include "bridgekit/InsertFromIndexInteropWindow.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XSound.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/ModalDialogs.h"

using Quarn::DBError;
using Quarn::unistring;

// A field without a catalog counts as no text and keeps the default language, so it is listed by
// whole values.
ProInsertFromIndexModel::ProInsertFromIndexModel(Quarn::OVWindowModel& window,
                                                 Quarn::ActiveObjectBase& active)
    : mWindow(window), mActive(active) {
    const Quarn::DBFieldSpec& edited = active.GetFieldSpec();
    std::string language = IndexLanguageList::kDefaultLanguage;
    if (Quarn::DBFieldCatalog* catalog = edited.GetFieldCatalog(window.GetFileUser())) {
        const Quarn::DBField field(*catalog, edited.GetFieldKey());
        mIsText = field.GetDataType() == Quarn::DBField::kDataText;
        language = field.GetIndexLanguage();
    }
    mLanguages.Load(window.GetFileUser());
    mLanguages.SetSelectedLanguage(language);
    // A text field's window that last listed words lists words again.
    if (mIsText && window.HasFlag(kRemembersWordsFlag)) mByValue = false;
    // Read comes last because it depends on the type, language and listing settled above. A
    // failure is only stored here; DoInsertFromIndex reports it.
    mStatus = Read();
}

DBError ProInsertFromIndexModel::Read() {
    // Only a text passes a language; other fields pass an empty one.
    const std::string language = mIsText ? mLanguages.GetSelectedLanguage() : std::string();
    return mWindow.GetFileUser().GetIndexValues(mActive.GetFieldSpec(), !mByValue, language, mValues);
}

void ProInsertFromIndexModel::GetItemText(int32_t index, unistring& text) {
    text = index >= 0 && size_t(index) < mValues.size() ? mValues[size_t(index)] : unistring();
}

void ProInsertFromIndexModel::GetItems(std::vector<unistring>& items, int32_t first, int32_t end) {
    // A negative `first` starts at 0 and a negative `end` means up to the last value. Of 5 values,
    // first -1 and end 3 append items 0, 1 and 2.
    for (int32_t i = std::max(first, 0); i < GetItemCount() && (end < 0 || i < end); ++i)
        items.push_back(mValues[size_t(i)]);
}

int32_t ProInsertFromIndexModel::GetSelectedLanguage() {
    const uint16_t position = mLanguages.GetSelectedIndex();
    // The language list counts positions from 1 and the menu from 0, so position 3 gives 2. No
    // selection gives 0.
    return position == IndexLanguageList::kNoPosition ? 0 : int32_t(position) - 1;
}

void ProInsertFromIndexModel::GetLanguageName(int32_t index, unistring& name) {
    const auto& entries = mLanguages.GetEntries();
    name = index >= 0 && size_t(index) < entries.size() ? entries[size_t(index)].text : unistring();
}

void ProInsertFromIndexModel::GetLanguages(std::vector<unistring>& names, int32_t& selected) {
    for (const IndexLanguageEntry& entry : mLanguages.GetEntries())
        names.push_back(entry.text);
    selected = GetSelectedLanguage();
}

bool ProInsertFromIndexModel::SetByValue(bool byValue) {
    if (byValue == mByValue) return false;
    // Only a text is made of words.
    if (!byValue && !mIsText) return false;
    mByValue = byValue;
    mStatus = Read();
    if (mStatus.IsError()) {
        ReportError(mStatus);
        return false;
    }
    return true;
}

bool ProInsertFromIndexModel::SetLanguage(int32_t menuIndex) {
    const auto& entries = mLanguages.GetEntries();
    // An entry with an empty locale is shown in the menu but cannot be chosen.
    if (menuIndex < 0 || size_t(menuIndex) >= entries.size() || entries[size_t(menuIndex)].locale.empty())
        return false;
    mLanguages.SelectByIndex(uint16_t(menuIndex + 1));
    mStatus = Read();
    if (mStatus.IsError()) {
        ReportError(mStatus);
        return false;
    }
    return true;
}

bool ProInsertFromIndexModel::InsertValue(int32_t index) {
    if (index < 0 || size_t(index) >= mValues.size()) return false;
    mActive.SetUndoOperation(Quarn::ActiveObjectBase::kUndoTyping);
    const DBError error = mActive.InsertData(mValues[size_t(index)]);
    if (error.IsError()) ReportError(error);
    return !error.IsError();
}

void ProInsertFromIndexModel::GetTextState(bool& hasActiveText, bool& readOnly) {
    hasActiveText = mActive.HasActiveText();
    readOnly = mActive.IsReadOnly();
}

void ProInsertFromIndexModel::GetFieldInfo(bool& byValue, bool& isText, bool& indexable,
                                           bool& currentIndexPresent, bool& otherIndexPresent) {
    byValue = mByValue;
    isText = mIsText;
    indexable = !mStatus.IsError();
    // The engine's one index serves both ways of listing a text.
    currentIndexPresent = indexable;
    otherIndexPresent = indexable && mIsText;
}

bool ProInsertFromIndexModel::RememberMode() {
    // Other fields leave the flag alone, so they do not overwrite the choice made for a text
    // field.
    if (mIsText) mWindow.SetFlag(kRemembersWordsFlag, !mByValue);
    return true;
}

bool DoInsertFromIndex(Quarn::OVWindowModel& window, Quarn::ActiveObjectBase& active) {
    std::unique_ptr<ProInsertFromIndexModel> model;
    {
        // The block ends the cursor object's life before an error or the dialog appears.
        WatchCursor wait;
        model = std::make_unique<ProInsertFromIndexModel>(window, active);
    }
    if (model->GetStatus().IsError()) {
        ReportError(model->GetStatus());
        return false;
    }
    if (active.IsReadOnly() || window.GetFileUser().IsReadOnly()) {
        XSound::SysBeep(1);
        return false;
    }
    // The dialog works on a raw pointer to the model; `ui` is declared after `model` and so is
    // destroyed before it.
    ModalDialogUIInteropWrapperWin ui(new InsertFromIndexInteropWindow(model.get()));
    if (ui.DoModal() != 1) {
        ReportError(DBError(Quarn::Error::kUserCancel));
        return false;
    }
    return model->RememberMode();
}
