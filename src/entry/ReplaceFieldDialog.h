#pragma once

#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "ovengine/ReplaceSettings.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>

namespace Quarn {
class DBData;
class DBField;
class OVWindowModel;
} // namespace Quarn

/// The Replace Field Contents dialog (template 2500): the user's choice of
/// what replaces the field's value in every record of the window's found
/// set. What it shows starts from the window's settings of the last replace,
/// and Replace writes the choice back into them.
class CSpecifyReplaceAllDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 2500;
    enum : int {
        kPromptItem = 100,
        kCurrentItem = 101,
        kSerialItem = 102,
        kCalcItem = 103,
        kInitialValueItem = 104,
        kIncrementItem = 105,
        kInitialLabelItem = 106,
        kUpdateSerialItem = 107,
        kSpecifyItem = 108,
        kIncrementLabelItem = 109,
        kHiddenItem = 110,
        kReplaceButton = 1,
        kCancelButton = 2,
    };
    /// How much of the field's name and its current value the texts show.
    static constexpr size_t kShownNameLength = 55, kShownValueLength = 23;

    CSpecifyReplaceAllDlog(Quarn::OVWindowModel& window, Quarn::ReplaceSettings& settings, Quarn::DBField& field,
                           const Quarn::unistring& currentText);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void LoadState();
    void InitControls();
    void UpdateControls();
    void ReadControls();
    void StoreState();
    void SpecifyCalculation();
    bool EditableType() const;

    Quarn::OVWindowModel& mWindow;
    Quarn::ReplaceSettings& mSettings;
    Quarn::DBField& mField;
    Quarn::unistring mCurrentText;
    int32_t mAction{Quarn::ReplaceSettings::kCurrentContents};
    Quarn::ReplaceSerialNumType mSerialData;
    int32_t mIncrement{1};
    Quarn::unistring mInitialValue;
    bool mUseEntryOptions{true};
    bool mAutoEnterSerial{false};
    bool mUpdateSerial{false};
    bool mSerialChosen{false};
    bool mLoaded{false};
};

/// The value of the field as the dialog's first choice shows it: a
/// container's is only said to be empty or not.
Quarn::unistring ReplaceCurrentContentsText(const Quarn::DBField& field, const Quarn::DBData& value);

/// The window's answer when a replace asks for its choices: the dialog run
/// over the window's settings; 1 (Cancel) unless it ended with Replace.
Quarn::DBError RunReplaceFieldDialog(Quarn::OVWindowModel& window, Quarn::ReplaceSettings& settings,
                                     const Quarn::DBData& current, Quarn::DBField& field);

/// Lets the user write the formula whose result replaces the field's value,
/// in the occurrence the settings keep, for a result of the type; on OK the
/// settings take the text, the occurrence and the checked formula. 1, and the
/// settings as they were, when the user cancels.
Quarn::DBError SpecifyReplaceFormula(Quarn::OVWindowModel& window, Quarn::ReplaceSettings& settings,
                                     int32_t resultType);
