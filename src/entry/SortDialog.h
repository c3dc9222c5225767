#pragma once

#include "dbcore/DBSortSpec.h"
#include "definitions/IndexLanguageList.h"
#include "platkit/XListData.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/ModalDialogs.h"

#include <cstdint>
#include <memory>

class COVPopupCtl;
class OVCatalogPopup;
class OVTableAliasPopup;
class OVFieldListData;
class OVFieldListLayoutMediator;
class OVSortFieldListData;
class OVUserFieldListData;

namespace Quarn {
class DBFileUser;
class OVLayout;
} // namespace Quarn

/// How the Sort Records dialog ends.
enum SortDialogResult : int32_t {
    kSortDialogNotMade = -1, ///< the dialog could not be made
    kSortDialogOK = 1,       ///< OK, when the dialog only specifies an order
    kSortDialogCancel = 2,
    kSortDialogSort = 100,
    kSortDialogUnsort = 103,
};

/// The two lists of the Sort Records dialog and the controls of the selected
/// level: the fields of the chosen table occurrence (or, given a layout and
/// its row chosen, of the layout) on the left, the levels of the order on the
/// right, each level's direction, value list, summary field and language.
class OVSortGenFieldListPicker : public XUIBehavior {
public:
    enum : int {
        kTablePopup = 110,
        kFieldList = 105,
        kSortList = 106,
        kMove = 102,
        kClearAll = 104,
        kAscending = 107,
        kDescending = 108,
        kByValueList = 109,
        kValueListPopup = 114,
        kSummaryCheck = 120,
        kSummarySpecify = 121,
        kLanguageCheck = 115,
        kLanguagePopup = 116,
        kSummaryName = 123,
    };

    OVSortGenFieldListPicker(COVDialog& dialog, Quarn::DBFileUser& fileUser, Quarn::DBSortSpec& sortSpec,
                             const Quarn::KTAbstractKey& tableAliasKey, Quarn::OVLayout* layout = nullptr);
    ~OVSortGenFieldListPicker() override;

    /// Makes the lists and pop-ups on the dialog's items; false when one is missing.
    bool InitPicker();
    void Update(const XAspect& aspect) override;
    void OnControl(int id);

    OVSortFieldListData& GetSortList() const { return *mSortList; }
    OVFieldListData& GetFieldList() const { return *mFieldList; }
    /// The list control on the left, showing the occurrence's or the layout's fields.
    CWinListCtrl& GetFieldListCtrl() const { return *mFieldCtrl; }
    CWinListCtrl& GetSortListCtrl() const { return *mSortCtrl; }

private:
    void EnableSortControls(bool enabled, int32_t fieldType, int32_t dataType);
    void ShowSortEntry(int32_t row);
    void ShowSourceField(int32_t row);
    void ShowSummaryName(const Quarn::DBFieldSpec& fieldSpec);
    void ApplySortOrder(int button);
    void OnSummaryButton(int button);
    void OnMove();
    void OnClearAll();
    int32_t SelectedLevel() const;
    int32_t SelectedField() const;
    bool GetSourceFieldTypes(int32_t row, int32_t& fieldType, int32_t& dataType) const;
    std::string ChosenLanguage() const;

    COVDialog& mDialog;
    Quarn::DBFileUser& mFileUser;
    Quarn::DBSortSpec& mSortSpec;
    Quarn::KTSerialKey<9> mContextKey;
    Quarn::OVLayout* mLayout;
    std::unique_ptr<OVFieldListData> mFieldList;
    std::unique_ptr<OVUserFieldListData> mLayoutList;
    std::unique_ptr<OVSortFieldListData> mSortList;
    std::unique_ptr<CWinListCtrl> mFieldCtrl;
    std::unique_ptr<CWinListCtrl> mSortCtrl;
    std::unique_ptr<OVTableAliasPopup> mTablePopup;
    std::unique_ptr<OVCatalogPopup> mValueListPopup;
    COVPopupCtl* mLanguagePopup{nullptr};
    std::unique_ptr<OVFieldListLayoutMediator> mMediator;
    std::unique_ptr<XWndBroadcaster> mBroadcaster;
    Quarn::KTSerialKey<9> mValueList;
    Quarn::DBFieldSpec mPendingSummary;
    IndexLanguageList mLanguages;
    /// The list that last had a selection made in it.
    int mLastList{kFieldList};
};

/// The Sort Records dialog (template 5022) over a sort order it edits in place;
/// given the window's layout, its pop-up starts on the layout's row. Its
/// lists grow with it when the user makes it larger, and it reopens at the
/// size and place it was left at.
class CSortDialog : public ModalDialogWin {
public:
    static constexpr UINT kTemplate = 5022;
    enum : uint16_t { kSpecifyOnly = 0x8, kHideCancel = 0x10 };
    enum : int { kSort = 100, kUnsort = 103, kKeepSorted = 124 };

    CSortDialog(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey& tableAliasKey, Quarn::DBSortSpec& sortSpec,
                uint16_t flags = 0, Quarn::OVLayout* layout = nullptr);
    ~CSortDialog() override;

    /// A script step that runs without its dialog is answered unseen: Sort
    /// Records (step 39) sorts by the order as it stands, Unsort (step 21)
    /// unsorts, any other step cancels.
    int DoModal() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    /// Sort enabled and the default only with levels; Cancel the default without.
    void UpdateButtons();
    OVSortGenFieldListPicker* GetPicker() const { return mPicker.get(); }

private:
    bool ValidateAndEnd(int result);
    /// Check 124 ticked keeps the records in sorted order: bit 0 of the order's flags clear.
    void TakeKeepSorted();

    Quarn::DBFileUser& mFileUser;
    Quarn::KTSerialKey<9> mTableAliasKey;
    Quarn::DBSortSpec& mSortSpec;
    Quarn::DBSortSpec mOriginal;
    uint16_t mFlags;
    Quarn::OVLayout* mLayout;
    std::unique_ptr<OVSortGenFieldListPicker> mPicker;
};

/// The window's answer to the engine from the dialog's result: false for
/// Cancel and for a dialog that could not be made, which must never count as
/// the user's OK; unsort set for 103.
bool AnswerSortDialog(int32_t result, bool& unsort);
