#pragma once

#include "dbcore/DBFieldCatalog.h"
#include "definitions/IndexLanguageList.h"
#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/COVPropertySheet.h"

#include <cstdint>
#include <memory>
#include <vector>

class COVPopupCtl;
class ContainerStorageChangeSet;
class XMenu;

namespace Quarn {
class DBField;
}

/// Runs the Options sheet of a stored field, titled with text 329/918 with
/// the field's name put in; true when the user pressed OK.
bool RunFieldOptionsSheet(Quarn::DBField& field, int option, ContainerStorageChangeSet* changes);

/// The dialog where a looked-up value is defined belongs to the field-entry
/// tools, above this layer; they hand it over at start-up. It opens the field
/// on its own and commits it on OK (true). Without one the lookup items stay
/// greyed.
using LookupDialogRunner = bool (*)(Quarn::DBField& field);
void SetLookupDialogRunner(LookupDialogRunner runner);

/// A page of the Options sheet: the field it edits; showing it makes it the
/// page the next sheet opens on; its values go into the field definition (or
/// come from it) through the data exchange.
class CFieldOptionsPage : public COVPropertyPage {
public:
    CFieldOptionsPage(UINT templateId, uint16_t pageIndex, Quarn::DBField& field)
        : COVPropertyPage(templateId), mField(field), mPageIndex(pageIndex) {}

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnSetActive() override;
    BOOL OnApply() override { return TRUE; }

protected:
    /// The page's values into the field, as the data exchange saves.
    virtual void SaveValues() {}
    /// The data exchange loaded the page.
    virtual void LoadValues() {}
    /// The page was brought to the front.
    virtual void OnShown() {}

    Quarn::DBField& mField;

private:
    uint16_t mPageIndex;
};

/// What a stored field enters by itself: a creation or modification value, a
/// serial number, constant data, a calculated or looked-up value.
class CAutoEnterOptionsPage : public CFieldOptionsPage {
public:
    static constexpr UINT kTemplate = 5001;
    enum : int {
        kCreation = 100,
        kSerial = 101,
        kPreviousValue = 102,
        kConstant = 103,
        kModification = 104,
        kCalculated = 105,
        kLookup = 106,
        kCreationPopup = 107,
        kSpecifyCalc = 108,
        kSpecifyLookup = 109,
        kProhibitModify = 110,
        kSerialNextLabel = 111,
        kSerialIncrementLabel = 112,
        kSerialNext = 113,
        kSerialIncrement = 114,
        kConstantText = 115,
        kModificationPopup = 117,
        kSerialGroupLabel = 118,
        kSerialOnCreate = 119,
        kSerialOnCommit = 120,
        kReplaceExisting = 121,
    };
    /// Option bits the page sets beside the field's named ones.
    enum : uint32_t {
        kOptionPreviousValue = Quarn::DBField::kOptionPreviousValue,
        kOptionProhibitModify = Quarn::DBField::kOptionProhibitModify
    };

    explicit CAutoEnterOptionsPage(Quarn::DBField& field);
    ~CAutoEnterOptionsPage() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void UpdateControls();
    void SaveToField();
    void SaveValues() override { SaveToField(); }
    void ClearAllBut(int keep);
    void RunCalculation();
    /// Runs the lookup dialog; false when it was cancelled or is missing.
    bool RunLookup();
    XMenu* BuildValueMenu(int firstVariable);

    std::unique_ptr<XMenu> mCreationMenu;
    std::unique_ptr<XMenu> mModificationMenu;
    COVPopupCtl* mCreationPopup{nullptr};
    COVPopupCtl* mModificationPopup{nullptr};
    bool notContainer{true};
    bool textOrNumber{false};
};

/// The rules a value entered into a stored field must meet.
class CValidationOptionsPage : public CFieldOptionsPage {
public:
    static constexpr UINT kTemplate = 5002;
    enum : int {
        kStrict = 100,
        kNotEmpty = 101,
        kUnique = 102,
        kExisting = 103,
        kValueList = 104,
        kRange = 105,
        kCalc = 106,
        kAllowOverride = 107,
        kMessage = 108,
        kSpecifyCalc = 109,
        kStrictPopup = 110,
        kValueListPopup = 111,
        kRangeLabel = 112,
        kRangeMin = 113,
        kRangeMax = 114,
        kMessageText = 115,
        kMaxLength = 116,
        kMaxLengthValue = 117,
        kAlways = 118,
        kOnlyDuringEntry = 119,
    };
    /// Field option bits that refuse unique and existing checks: an index the
    /// field may not have, unless it keeps one all the same.
    enum : uint32_t { kOptionNoAutoIndex = Quarn::DBField::kOptionNoAutoIndex, kOptionIndexKept = 0x80000000 };
    static constexpr int64_t kMaxContainerLength = 4000000;

    explicit CValidationOptionsPage(Quarn::DBField& field);
    ~CValidationOptionsPage() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateControls(int changed);
    void SaveToField();
    void SaveValues() override { SaveToField(); }
    void DoDataExchange(CDataExchange* pDX) override;
    /// Whether the range and the maximum length can be kept as set; the
    /// user is told what is wrong and put into the item at fault.
    bool CheckSettings();
    void OnShown() override { UpdateControls(0); }
    void RunCalculation();
    void FillValueLists(const Quarn::KTSerialKey<9>& selected);

    /// The value-list pop-up's last row, which opens Manage Value Lists.
    static constexpr UINT kDefineValueListsCommand = 0x7FFF;
    static constexpr int32_t kDefineValueListsText = 1405;

    std::unique_ptr<XMenu> mStrictMenu;
    std::unique_ptr<XMenu> mValueListMenu;
    std::vector<uint64_t> mValueListKeys;
    COVPopupCtl* mStrictPopup{nullptr};
    COVPopupCtl* mValueListPopup{nullptr};
    bool notContainer{true};
};

/// Global storage, repetitions, indexing and the index language of a stored
/// field; for containers, where their data is kept. The definition must
/// validate before the page can be left.
class CStorageOptionsPage : public CFieldOptionsPage {
public:
    static constexpr UINT kTemplate = 8422;
    enum : int {
        kIndexNone = 100,
        kIndexMinimal = 101,
        kIndexAll = 102,
        kAutoIndex = 103,
        kLanguagePopup = 106,
        kLanguageLabel = 107,
        kIndexLabel = 108,
        kIndexNote = 109,
        kRepetitionsLabel = 111,
        kRepetitions = 112,
        kIndexGroup = 113,
        kGlobal = 114,
        kGlobalLabel = 115,
        kLanguageNote = 117,
        kExternal = 118,
        kExternalLabel = 119,
        kBaseDirectoryPopup = 120,
        kSecure = 121,
        kOpen = 122,
        kStoragePath = 123,
        kSpecifyPath = 124,
        kContainerGroup = 125,
        kOpenLabel = 126,
    };
    enum : uint32_t { kOptionNoAutoIndex = Quarn::DBField::kOptionNoAutoIndex };
    /// The question before an existing field's values move between one for
    /// all records and one for each; a global field cannot keep containers outside.
    static constexpr int32_t kGlobalChangeQuestion = 3206;
    static constexpr int32_t kPathTooLong = 4060;
    static constexpr size_t kMaxPathLength = 30000;

    CStorageOptionsPage(Quarn::DBField& field, ContainerStorageChangeSet* changes);
    ~CStorageOptionsPage() override;

    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool IsOkayToSwitch();

private:
    void UpdateControls();
    bool SaveToField();
    void LoadValues() override { UpdateControls(); }
    void OnShown() override { UpdateControls(); }
    void CommitStoragePath();
    void ChangeBaseDirectory();
    int IndexChoice() const;
    void NoteChange();

    IndexLanguageList mLanguages;
    std::vector<uint32_t> baseDirectoryIds;
    std::unique_ptr<XMenu> mDirectoryMenu;
    COVPopupCtl* mLanguagePopup{nullptr};
    COVPopupCtl* mDirectoryPopup{nullptr};
    int initialIndexChoice{0};
    ContainerStorageChangeSet* mChanges;
    /// Whether the field went into the change set while the page was up.
    bool mNoted{false};
    bool busy{false};
};

/// Pairs a stored field with another text field of its table that takes its
/// reading, and the form of that reading.
class CEnterFuriganaPage : public CFieldOptionsPage {
public:
    static constexpr UINT kTemplate = 5007;
    enum : int { kOn = 100, kFieldLabel = 101, kFieldList = 102, kFormLabel = 103, kFormPopup = 104 };

    explicit CEnterFuriganaPage(Quarn::DBField& field);
    ~CEnterFuriganaPage() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    /// A row can be paired: another stored text field of the table.
    bool IsRowEnabled(size_t row) const;
    void UpdateControls();
    void SaveToField();
    void SaveValues() override { SaveToField(); }

    /// The table's fields, in the list's order.
    std::vector<uint64_t> mRowKeys;
    std::unique_ptr<XMenu> mFormMenu;
    COVPopupCtl* mFormPopup{nullptr};
    bool anyEnabled{false};
};

/// The Options sheet of a stored field: its four pages write into the field
/// definition, which the sheet opens, commits on OK and abandons on Cancel.
/// Each sheet opens on the page shown last.
class CDefFieldsOptionsSheet : public COVPropertySheet {
public:
    static constexpr int kTemplate = 5000;

    CDefFieldsOptionsSheet(const Quarn::unistring& caption, Quarn::DBField& field, ContainerStorageChangeSet* changes);
    ~CDefFieldsOptionsSheet() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    /// The page the next sheet opens on: 0 auto-enter, 1 validation, 2
    /// storage, 3 furigana; kept for the life of the process.
    static uint16_t GetStartPage();
    static void SetStartPage(uint16_t page);

private:
    CAutoEnterOptionsPage mAutoEnterPage;
    CValidationOptionsPage mValidationPage;
    CStorageOptionsPage mStoragePage;
    CEnterFuriganaPage mFuriganaPage;
    Quarn::DBField* mField;
};
