#pragma once

#include "dbcore/KTKey.h"
#include "platkit/XUIBehavior.h"

#include <memory>
#include <vector>

namespace Quarn {
class DBFieldSpec;
class DBFileUser;
class OVLayout;
} // namespace Quarn

class CWinListCtrl;
class OVFieldListData;
class OVFieldListLayoutMediator;
class OVTableAliasPopup;
class OVUserFieldListData;
class XDialog;
class XImageList;

/// The two-list field picker of a dialog: a table-occurrence pop-up (which
/// may also offer the current layout), the fields of the occurrence chosen in
/// the source list, and the fields picked, in order, in the destination list,
/// with the buttons that move the selected fields or all of them, and clear
/// the selected picks or all of them.
class CFieldListPicker : public XUIBehavior {
public:
    /// The dialog's items; the picker hears every command from the first to the last of them.
    struct Ids {
        int popup;
        int source;
        int destination;
        int move;
        int clear;
        int all;
    };
    /// A field goes into the destination only while it has this many rows or fewer.
    static constexpr int32_t kMaxDestinationRows = 32767;
    /// Reported for each field that does not fit, with the limit as ^1.
    static constexpr int32_t kDestinationFull = 3402;

    CFieldListPicker(XDialog& dialog, Quarn::DBFileUser& fileUser, Ids ids);
    ~CFieldListPicker() override;

    /// Puts the lists and the pop-up into the dialog's items: the pop-up lists
    /// the occurrences around the context (grouped on request) and, with a
    /// layout and its fields, the layout, which it then shows; `selected` is
    /// the occurrence shown otherwise. False when an item is missing.
    bool InitPicker(const Quarn::KTAbstractKey& context, const Quarn::KTAbstractKey& selected,
                    OVFieldListData& source, OVUserFieldListData& destination,
                    OVUserFieldListData* layoutFields, Quarn::OVLayout* layout, bool grouped);
    void Update(const XAspect& aspect) override;

    virtual void OnMove();
    virtual void OnMoveAll();
    virtual void OnClear();
    virtual void OnClearAll();

    CWinListCtrl& GetSourceCtrl() const { return *mSourceCtrl; }
    CWinListCtrl& GetDestinationCtrl() const { return *mDestinationCtrl; }
    /// The field of a source row: of the occurrence shown, or the layout's, with its repetition.
    bool GetSourceField(int32_t row, Quarn::DBFieldSpec& fieldRef) const;
    /// The field images of the resource module (bitmap 1511), made once; none
    /// while the module has none.
    static const XImageList* FieldImages();

protected:
    /// Puts the source row's field into the destination; the base appends it.
    virtual void AddField(const Quarn::DBFieldSpec& fieldRef);
    /// After a move: the source selects nothing; the rows a move (not a move
    /// of all) added are selected.
    virtual void Moved(int32_t rowsBefore, bool all);
    /// The move and clear buttons follow the selections.
    virtual void EnableButtons();

    XDialog& mDialog;
    Quarn::DBFileUser& mFileUser;
    Ids mIds;
    OVFieldListData* mSource{nullptr};
    OVUserFieldListData* mDestination{nullptr};

private:
    void MoveRows(const std::vector<int32_t>& rows, bool all);

    std::unique_ptr<CWinListCtrl> mSourceCtrl;
    std::unique_ptr<CWinListCtrl> mDestinationCtrl;
    std::unique_ptr<OVTableAliasPopup> mTablePopup;
    std::unique_ptr<OVFieldListLayoutMediator> mMediator;
    std::unique_ptr<XWndBroadcaster> mBroadcaster;
};
