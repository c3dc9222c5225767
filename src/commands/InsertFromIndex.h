#pragma once

// Insert > From Index: the values of the edited field's index, the chosen one
// inserted into the field as if typed.

#include "bridgekit/InsertFromIndexInteropWindow.h"
#include "dbcore/DBError.h"
#include "definitions/IndexLanguageList.h"

#include <string>
#include <vector>

namespace Quarn {
class ActiveObjectBase;
class OVWindowModel;
} // namespace Quarn

/// The model over the field the active object edits: its index's values,
/// whole or word by word, ordered in one of the index languages. The list's
/// status is that of its last reading.
class ProInsertFromIndexModel : public InsertFromIndexModel {
public:
    /// The window remembers that the list showed words for a text field.
    static constexpr uint32_t kRemembersWordsFlag = 0x400000;

    ProInsertFromIndexModel(Quarn::OVWindowModel& window, Quarn::ActiveObjectBase& active);

    const Quarn::DBError& GetStatus() const { return mStatus; }

    int32_t GetItemCount() override { return int32_t(mValues.size()); }
    void GetItemText(int32_t index, Quarn::unistring& text) override;
    void GetItems(std::vector<Quarn::unistring>& items, int32_t first, int32_t end) override;
    int32_t GetLanguageCount() override { return int32_t(mLanguages.GetEntries().size()); }
    int32_t GetSelectedLanguage() override;
    void GetLanguageName(int32_t index, Quarn::unistring& name) override;
    void GetLanguages(std::vector<Quarn::unistring>& names, int32_t& selected) override;
    /// Lists whole values or words; a list that cannot be read is reported, false.
    bool SetByValue(bool byValue) override;
    bool SetLanguage(int32_t menuIndex) override;
    /// The value replaces the field's selection as typing would (one Undo
    /// takes it out); an insertion the field refuses is reported, false.
    bool InsertValue(int32_t index) override;
    void GetTextState(bool& hasActiveText, bool& readOnly) override;
    void GetFieldInfo(bool& byValue, bool& isText, bool& indexable, bool& currentIndexPresent,
                      bool& otherIndexPresent) override;
    /// A text field's window keeps whether the list showed words.
    bool RememberMode() override;

private:
    Quarn::DBError Read();

    Quarn::OVWindowModel& mWindow;
    Quarn::ActiveObjectBase& mActive;
    bool mByValue{true};
    bool mIsText{false};
    IndexLanguageList mLanguages;
    std::vector<Quarn::unistring> mValues;
    Quarn::DBError mStatus;
};

/// Runs Insert from Index on the active object: a list that cannot be made is
/// reported before any window, a field the account may not change beeps.
/// True when a value was inserted.
bool DoInsertFromIndex(Quarn::OVWindowModel& window, Quarn::ActiveObjectBase& active);
