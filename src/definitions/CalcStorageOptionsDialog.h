#pragma once

#include "dbcore/DBFieldCatalog.h"
#include "definitions/IndexLanguageList.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <string>

class COVPopupCtl;
namespace Quarn {
class DBField;
}

/// How a calculation field keeps its results: one value for all records,
/// results computed when needed instead of stored, automatic indexing and the
/// index language. A formula that forces unstored results (`mustBeUnstored`)
/// keeps "not stored" checked. The field may come open from the caller (the
/// calculation editor's definition): then OK leaves the changes with it and
/// Cancel takes back only what this dialog changed; otherwise the dialog
/// opens the field, and OK commits it (a failed commit is reported and the
/// dialog stays open) while Cancel abandons it.
class CCalcStorageOptionsDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 8101;
    enum : int {
        kIndexNone = 100,
        kIndexMinimal = 101,
        kIndexAll = 102,
        kAutoIndex = 103,
        kUnstored = 104,
        kLanguagePopup = 106,
        kGlobalLabel = 107,
        kIndexLabel = 109,
        kGlobal = 114,
    };
    /// Option bits the dialog reads and sets.
    enum : uint32_t { kOptionNoAutoIndex = Quarn::DBField::kOptionNoAutoIndex, kOptionReadAsLocal = 0x1000000 };

    CCalcStorageOptionsDlog(Quarn::DBField& field, bool mustBeUnstored);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void UpdateControls();
    void SaveToField();
    /// Refuses to store the results of a formula that cannot have them
    /// stored: tells the user (1222) and checks "not stored" again. True when it had to.
    bool RefuseStoredResults();
    int IndexChoice() const;

    Quarn::DBField& mField;
    IndexLanguageList mLanguages;
    COVPopupCtl* mLanguagePopup{nullptr};
    bool mustBeUnstored;
    int initialIndexChoice{0};
    bool mOpenedHere{false};
    uint32_t mInitialOptions{0};
    std::string mInitialLanguage;
};
