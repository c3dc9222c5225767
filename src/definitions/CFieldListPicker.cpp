/*
 * Ties two list controls, a pop-up and three buttons of a dialog together so that fields can be
 * picked from one list into the other. InitPicker has to succeed first, as it builds the controls,
 * the mediator and the broadcaster. From then on Update receives the dialog's notifications, hands
 * those of the pop-up to the mediator and sends button clicks to the handlers. Both kinds of move
 * meet in MoveRows, which reads each field through the mediator and passes it to AddField. The
 * buttons are then refreshed from the current selections.
 */
#include "definitions/CFieldListPicker.h"

#include "dbcore/DBError.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFileUser.h"
#include "platkit/XDialog.h"
#include "platkit/XListData.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/lists/OVFieldListData.h"
#include "ui/dialogs/lists/OVFieldListMediator.h"
#include "ui/dialogs/lists/OVTableAliasPopup.h"
#include "ui/dialogs/lists/TableAliasPopupModel.h"

using namespace Quarn;

namespace {
constexpr int32_t kFieldImagesBitmap = 1511;
} // namespace

CFieldListPicker::CFieldListPicker(XDialog& dialog, DBFileUser& fileUser, Ids ids)
    : XUIBehavior(dialog), mDialog(dialog), mFileUser(fileUser), mIds(ids) {}

// The dialog was given a raw pointer to the broadcaster, so it is taken back before the unique_ptr
// destroys the object. The pointer is null as long as InitPicker has not succeeded.
CFieldListPicker::~CFieldListPicker() {
    if (mBroadcaster) mDialog.RemoveBroadcaster(mBroadcaster.get());
}

// The list is kept only once its bitmap has loaded: a failed attempt returns null and the next
// call tries again. The static owns the list, so callers must not delete it.
const XImageList* CFieldListPicker::FieldImages() {
    static std::unique_ptr<XImageList> made;
    if (made) return made.get();
    auto images = std::make_unique<XImageList>();
    if (!images->AddResourceImage(kFieldImagesBitmap)) return nullptr;
    made = std::move(images);
    return made.get();
}

// The picker stores plain pointers to source and destination, so both must outlive it. When a
// first call returns false, no mediator or broadcaster exists yet: GetSourceField answers false
// and Update is not registered with the dialog.
bool CFieldListPicker::InitPicker(const KTAbstractKey& context, const KTAbstractKey& selected,
                                  OVFieldListData& source, OVUserFieldListData& destination,
                                  OVUserFieldListData* layoutFields, OVLayout* layout, bool grouped) {
    mSource = &source;
    mDestination = &destination;
    mSourceCtrl = std::make_unique<CWinListCtrl>(mSource);
    mDestinationCtrl = std::make_unique<CWinListCtrl>(mDestination);
    mSourceCtrl->SetImageList(FieldImages());
    mDestinationCtrl->SetImageList(FieldImages());
    COVPopupCtl* popup = AttachPopupCtl(mDialog, mIds.popup);
    if (!popup || !AttachListCtrl(mDialog, mIds.source, *mSourceCtrl) ||
        !AttachListCtrl(mDialog, mIds.destination, *mDestinationCtrl))
        return false;
    // Layout mode needs both the layout and its fields; with either one null the picker falls back
    // to the plain occurrence pop-up.
    const bool withLayout = layoutFields && layout;
    std::unique_ptr<TableAliasPopupModel> model = withLayout ? std::make_unique<TableAliasLayoutPopupModel>()
                                                             : std::make_unique<TableAliasPopupModel>();
    mTablePopup = std::make_unique<OVTableAliasPopup>(*popup, std::move(model));
    if (withLayout) mTablePopup->SetLayout(layout);
    mTablePopup->SetRelationContext(context, grouped, true, true);
    mTablePopup->SetCatalog(mFileUser.GetTableAliasCatalog());
    mTablePopup->SelectTableAlias(selected);
    mMediator = std::make_unique<OVFieldListLayoutMediator>(mFileUser, mTablePopup.get(), mSource,
                                                            withLayout ? layoutFields : nullptr, context);
    mMediator->SetTablePopup(mTablePopup.get());
    mMediator->ResetPopupSelection(mSourceCtrl.get());
    // The broadcaster takes one range instead of a list of ids, so with ids from 12 to 20 Update
    // can also hear of unrelated items between them and has to compare each id itself.
    const int first = std::min({mIds.popup, mIds.source, mIds.destination, mIds.move, mIds.clear, mIds.all});
    const int last = std::max({mIds.popup, mIds.source, mIds.destination, mIds.move, mIds.clear, mIds.all});
    mBroadcaster = std::make_unique<XWndBroadcaster>(first, last, *this);
    mDialog.AddBroadcaster(mBroadcaster.get());
    EnableButtons();
    return true;
}

bool CFieldListPicker::GetSourceField(int32_t row, DBFieldSpec& fieldRef) const {
    return mMediator && mMediator->GetFieldSpec(row, fieldRef);
}

void CFieldListPicker::AddField(const DBFieldSpec& fieldRef) {
    mDestination->InsertField(mDestination->GetItemCount(), fieldRef);
}

// The row count is taken before the first insertion so that Moved can tell the new rows from the
// old. A row for which the mediator gives no field is skipped without a message.
void CFieldListPicker::MoveRows(const std::vector<int32_t>& rows, bool all) {
    const int32_t before = mDestination->GetItemCount();
    for (int32_t row : rows) {
        DBFieldSpec fieldRef;
        if (!GetSourceField(row, fieldRef)) continue;
        // A full list takes no more: the user hears so for each field left out.
        if (mDestination->GetItemCount() > kMaxDestinationRows) {
            SetAlertParams(unistring::FromNumber(kMaxDestinationRows), {}, {}, {});
            ReportError(DBError(kDestinationFull));
            continue;
        }
        AddField(fieldRef);
    }
    Moved(before, all);
    EnableButtons();
}

// Relies on AddField appending: with 5 rows before and 8 after, rows 5 to 7 are selected.
void CFieldListPicker::Moved(int32_t rowsBefore, bool all) {
    mSourceCtrl->SelectNone();
    mDestinationCtrl->SelectNone();
    if (all) return;
    for (int32_t row = rowsBefore; row < mDestination->GetItemCount(); ++row)
        mDestinationCtrl->SelectItem(row, true, true);
}

// Passing -1 starts the search at the first row, and a negative result ends it. The rows are
// collected up front because Moved clears the source selection.
void CFieldListPicker::OnMove() {
    std::vector<int32_t> rows;
    for (int32_t row = mSourceCtrl->GetNextSelection(-1); row >= 0; row = mSourceCtrl->GetNextSelection(row))
        rows.push_back(row);
    MoveRows(rows, false);
}

void CFieldListPicker::OnMoveAll() {
    std::vector<int32_t> rows;
    for (int32_t row = 0; row < mSourceCtrl->GetItemCount(); ++row)
        rows.push_back(row);
    MoveRows(rows, true);
}

void CFieldListPicker::OnClear() {
    mDestination->RemoveSelected(*mDestinationCtrl);
    mDestinationCtrl->SelectNone();
    EnableButtons();
}

void CFieldListPicker::OnClearAll() {
    mDestination->DeleteAllItems();
    mDestinationCtrl->SelectNone();
    EnableButtons();
}

void CFieldListPicker::EnableButtons() {
    mDialog.EnableCtl(mIds.move, mSourceCtrl && mSourceCtrl->GetSelectedCount() > 0);
    mDialog.EnableCtl(mIds.clear, mDestinationCtrl && mDestinationCtrl->GetSelectedCount() > 0);
}

// Any notification of the pop-up counts, but a button only when it is clicked. EnableButtons runs
// at the end whichever item spoke, so a selection changed in either list is reflected in the
// buttons.
void CFieldListPicker::Update(const XAspect& aspect) {
    if (aspect.GetSigniture() != XWndNotification::kSigniture) return;
    const auto& note = static_cast<const XWndNotification&>(aspect);
    const int id = note.GetControlId();
    const bool clicked = note.GetKind() == XWndNotification::kButtonClicked;
    if (id == mIds.popup)
        mMediator->OnPopupChanged(mSourceCtrl.get());
    else if (id == mIds.move && clicked)
        OnMove();
    else if (id == mIds.clear && clicked)
        OnClear();
    else if (id == mIds.all && clicked)
        OnMoveAll();
    EnableButtons();
}
