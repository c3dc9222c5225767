#pragma once

#include "dbcore/DBFieldCatalog.h"
#include "ui/dialogs/COVDialog.h"

#include <memory>

class CWinListCtrl;
class OVFieldListData;
class OVFieldListMediator;
class OVTableAliasPopup;

/// Where a field being defined copies its value from: the occurrence to
/// start from (112), the related occurrence and its field (100, 103), what to
/// do when no record matches (104-107, the constant 108) and whether empty
/// values are copied (109). The dialog works on a definition of its own of
/// the field and commits it on OK; a failed commit keeps the dialog up.
class CLookupDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5513;
    enum : int {
        kSourcePopup = 100,
        kSourceLabel = 102,
        kFieldList = 103,
        kKeep = 104,
        kNextLower = 105,
        kNextHigher = 106,
        kConstant = 107,
        kConstantText = 108,
        kCopyEmpty = 109,
        kRelationLine = 110,
        kNoMatchLabel = 111,
        kContextPopup = 112,
    };
    /// Texts of group 329: the relation line for one pair of match fields and
    /// for several; the match field named when no relationship joins the two;
    /// what the constant says for a container field.
    enum : int32_t { kRelationText = 2910, kRelationsText = 2911, kNoRelationText = 2912, kContainerText = 872 };

    /// The caller's field names the member; its own open changes are not seen.
    explicit CLookupDlog(Quarn::DBField& field);
    ~CLookupDlog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void LoadLookup();
    void UpdateControls(bool focus);
    Quarn::KTSerialKey<9> ChosenKey(OVTableAliasPopup& popup) const;

    Quarn::DBField mField;
    Quarn::DBField::LookupDef mLookup;
    bool mHasLookup{false};
    std::unique_ptr<OVFieldListData> mFieldList;
    std::unique_ptr<CWinListCtrl> mListCtrl;
    std::unique_ptr<OVTableAliasPopup> mSource;
    std::unique_ptr<OVTableAliasPopup> mContext;
    std::unique_ptr<OVFieldListMediator> mMediator;
};

/// Runs the dialog on the field; true on OK.
bool RunLookupDialog(Quarn::DBField& field);
