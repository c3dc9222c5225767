/*
 * Decides which kinds a layout part may take, runs the modal dialog in which its kind, page breaks
 * and break field are chosen, and writes the answer to the part. The free functions in PartSetup
 * hold the rules and work on a part list and plain values; the dialog calls them to enable its
 * controls. The checked radio becomes mKind, UpdateControls derives the other controls from it,
 * and on saving ApplyToPart validates, settles a sub-summary's type and passes a Settings to
 * ApplySettings. OpenPartSetupDialog wraps this in an undo snapshot, and DoPartSetupCommand runs
 * it on a copy.
 */
#include "layoutmode/commands/PartSetupDialog.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "ovengine/CommandManager.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XUIBehavior.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/QuestionAlerts.h"
#include "ui/dialogs/lists/OVFieldListData.h"
#include "ui/dialogs/lists/OVFieldListMediator.h"
#include "ui/dialogs/lists/OVTableAliasPopup.h"

using namespace Quarn;

namespace PartSetup {
namespace {

using P = LayoutPart;

bool IsSubSummaryType(int32_t type) {
    return type == P::kLeadingSubSummaryPart || type == P::kTrailingSubSummaryPart;
}
// Hidden parts stay in the list and keep their index, so the neighbour, presence and duplicate
// tests have to filter them out through this.
bool IsLive(const LayoutPart& part) {
    return !part.HasOptions(P::kHiddenPartOption);
}
// The nearest live part from `from` on in the direction; -1 when there is none.
// Every collapsed part is passed over, however many stand together.
int32_t NearestLivePart(const LayoutPartList& parts, int32_t from, int32_t step) {
    for (int32_t i = from; parts.IsValidIndex(i); i += step)
        if (IsLive(*parts.GetPart(i))) return i;
    return -1;
}
bool HasLivePartOfType(const LayoutPartList& parts, int32_t type) {
    for (const LayoutPart& part : parts)
        if (part.GetType() == type && IsLive(part)) return true;
    return false;
}
// Disables the buttons of the kinds at or beyond the neighbour's place.
void DisableBeyond(std::array<bool, 10>& disabled, int32_t neighbour, bool upward) {
    // A type with a negative rank puts no limit on the kinds beside it. Otherwise the neighbour's
    // own rank is excluded too: below a part of rank 5, kinds ranked 5 or less are disabled and 6
    // stays; above such a part, 5 or more are disabled and 4 stays.
    const int32_t rank = P::GetOrderRank(neighbour);
    if (rank < 0) return;
    const bool summaryBlocks = upward ? (neighbour >= P::kTrailingGrandSummaryPart && neighbour <= P::kTitleFooterPart)
                                      : (neighbour >= P::kTitleHeaderPart && neighbour <= P::kLeadingGrandSummaryPart);
    for (int radio = kFirstKind; radio <= kLastKind; ++radio) {
        // One button stands for both sub-summary types, so no single rank fits it. Only a
        // neighbour within the grand summary and outer types tested above blocks it; another
        // sub-summary does not.
        if (radio == kSubSummaryKind) {
            if (summaryBlocks) disabled[radio - kFirstKind] = true;
            continue;
        }
        const int32_t typeRank = P::GetOrderRank(PartTypeForRadio(radio));
        if (upward ? typeRank <= rank : typeRank >= rank) disabled[radio - kFirstKind] = true;
    }
}
// The kind a neighbour leaves to a sub-summary beside it: forward, the next
// live part's type less one (a sub-summary keeps its own); backward, the
// previous one's plus one.
int32_t NeighbourType(const LayoutPartList& parts, int32_t index, bool forward, bool& found) {
    const int32_t at = NearestLivePart(parts, forward ? index + 1 : index - 1, forward ? 1 : -1);
    found = at >= 0;
    // Without a live neighbour a real type is still returned, so a caller that could mistake it
    // for an answer must test found.
    if (!found) return forward ? P::kTitleFooterPart : P::kTitleHeaderPart;
    const int32_t type = parts.GetPart(at)->GetType();
    if (IsSubSummaryType(type)) return type;
    return forward ? type - 1 : type + 1;
}

} // namespace

// Both sub-summary types share one radio, so the side is lost here. An unknown type gives 0, which
// the dialog treats as no kind chosen.
int RadioForPartType(int32_t type) {
    switch (type) {
    case P::kTitleHeaderPart: return 101;
    case P::kHeaderPart: return 102;
    case P::kLeadingGrandSummaryPart: return 103;
    case P::kLeadingSubSummaryPart:
    case P::kTrailingSubSummaryPart: return kSubSummaryKind;
    case P::kBodyPart: return kBodyKind;
    case P::kTrailingGrandSummaryPart: return 106;
    case P::kFooterPart: return 107;
    case P::kTitleFooterPart: return 108;
    case P::kTopNavPart: return kTopNavKind;
    case P::kBottomNavPart: return kBottomNavKind;
    default: return 0;
    }
}

// kSubSummaryKind has no case of its own and takes the default, so a leading sub-summary sent
// through both mappings comes back as a trailing one. ApplyToPart therefore replaces this type
// with the one from ResolvePlacement.
int32_t PartTypeForRadio(int radio) {
    switch (radio) {
    case kTopNavKind: return P::kTopNavPart;
    case 101: return P::kTitleHeaderPart;
    case 102: return P::kHeaderPart;
    case 103: return P::kLeadingGrandSummaryPart;
    case kBodyKind: return P::kBodyPart;
    case 106: return P::kTrailingGrandSummaryPart;
    case 107: return P::kFooterPart;
    case 108: return P::kTitleFooterPart;
    case kBottomNavKind: return P::kBottomNavPart;
    default: return P::kTrailingSubSummaryPart;
    }
}

// A new part is limited by what the list already holds: a kind with a live part is disabled,
// except the sub-summary, which may repeat. In the other modes the place counts instead, and the
// nearest live parts above and below set the limits. A negative index means the end of the list,
// where there is only a part above.
std::array<bool, 10> DisabledKinds(const LayoutPartList& parts, int mode, int32_t index) {
    std::array<bool, 10> disabled{};
    if (mode == kNewPart) {
        for (int radio = kFirstKind; radio <= kLastKind; ++radio)
            if (radio != kSubSummaryKind && HasLivePartOfType(parts, PartTypeForRadio(radio)))
                disabled[radio - kFirstKind] = true;
        return disabled;
    }
    int32_t previous = -1, next = -1;
    if (index < 0) {
        previous = NearestLivePart(parts, int32_t(parts.GetCount()) - 1, -1);
        if (previous < 0) return disabled;
    } else {
        previous = NearestLivePart(parts, index - 1, -1);
        // An edited part must not limit itself, while a dragged one lands above the part at index.
        // For index 2 both look upward from 1, but editing looks downward from 3 and dragging from
        // 2.
        next = NearestLivePart(parts, mode == kDraggedPart ? index : index + 1, 1);
    }
    if (previous >= 0) DisableBeyond(disabled, parts.GetPart(previous)->GetType(), true);
    if (next >= 0) DisableBeyond(disabled, parts.GetPart(next)->GetType(), false);
    return disabled;
}

// The range tests compare radio numbers, so the kinds must stay numbered in order up to
// kTrailingGrandKind. For kTrailingGrandKind with allow-break checked and break-after unchecked,
// discardRemainder is enabled, but restartPages and breakCount are not.
ControlStates StatesForKind(int kind, bool allowBreakChecked, bool breakAfterChecked) {
    const bool navigation = kind == kTopNavKind || kind == kBottomNavKind;
    const bool summaryOrBody = kind >= kLeadingGrandKind && kind <= kTrailingGrandKind;
    ControlStates states;
    states.allowBreak = summaryOrBody;
    states.discardRemainder = summaryOrBody && allowBreakChecked && !navigation;
    states.restartPages = kind != kTrailingGrandKind && kind != kTitleFooterKind && !navigation;
    states.breakBefore = kind >= kBodyKind && kind <= kTrailingGrandKind;
    states.breakAfter = summaryOrBody;
    states.breakCount = states.breakAfter && breakAfterChecked && !navigation;
    states.tablePopup = kind == kSubSummaryKind;
    states.bodyStyling = kind == kBodyKind;
    states.fieldList = kind == kSubSummaryKind;
    return states;
}

// With a live body the part's present type picks the side: numbered below kBodyPart it becomes
// leading, above it trailing. The body itself has no side, so the user has to be asked.
int32_t PlaceEditedSubSummary(const LayoutPartList& parts, int32_t index) {
    const LayoutPart* part = parts.GetPart(index);
    if (!part) return kAskPlacement;
    if (HasLivePartOfType(parts, P::kBodyPart)) {
        if (part->GetType() < P::kBodyPart) return P::kLeadingSubSummaryPart;
        if (part->GetType() > P::kBodyPart) return P::kTrailingSubSummaryPart;
        return kAskPlacement;
    }
    bool found = false;
    // Without a live body only the neighbours can tell. The result of this call needs no test of
    // found, because a missing part above yields the title header type, which is not the trailing
    // one compared here.
    if (NeighbourType(parts, index, false, found) == P::kTrailingSubSummaryPart) return P::kTrailingSubSummaryPart;
    if (NeighbourType(parts, index, true, found) == P::kLeadingSubSummaryPart && found)
        return P::kLeadingSubSummaryPart;
    return kAskPlacement;
}

// The part at index is the one below the drop place. With a live body, dropping above the body, or
// above a part numbered lower, makes a leading sub-summary; any other place, the end of the list
// included, makes a trailing one.
int32_t PlaceInsertedSubSummary(const LayoutPartList& parts, int32_t index) {
    const LayoutPart* before = index < 0 ? nullptr : parts.GetPart(index);
    const int32_t type = before ? before->GetType() : 9;
    if (HasLivePartOfType(parts, P::kBodyPart))
        return index >= 0 && type <= P::kBodyPart ? P::kLeadingSubSummaryPart : P::kTrailingSubSummaryPart;
    if (index >= 0 && type < P::kBodyPart) return P::kLeadingSubSummaryPart;
    bool found = false;
    // At the end of the list the forward search must start on the last part: with 4 parts it is
    // given 2 and begins at 3. If that part is hidden, or the list is empty, nothing is found and
    // the user is asked.
    const int32_t neighbour = index < 0 ? NeighbourType(parts, int32_t(parts.GetCount()) - 2, true, found)
                                        : NeighbourType(parts, index, false, found);
    return found && neighbour == P::kTrailingSubSummaryPart ? P::kTrailingSubSummaryPart : kAskPlacement;
}

bool HasDuplicateSubSummary(const LayoutPartList& parts, int32_t type, const DBFieldSpec& breakField, int mode,
                            int32_t index) {
    // This spec and the ones it is compared with get the same third argument, so the occurrence
    // and field keys decide. Only parts of the given type are compared, so one field may serve
    // both a leading and a trailing sub-summary.
    const DBFieldSpec wanted(breakField.GetTableAliasKey(), breakField.GetFieldKey(), 1);
    int32_t i = 0;
    for (const LayoutPart& part : parts) {
        // i advances only when editing, and before the other tests, so hidden parts are counted as
        // well and i stays equal to the list index.
        const bool self = mode == kEditPart && i++ == index;
        if (self || !IsLive(part) || part.GetType() != type) continue;
        const DBFieldSpec& field = part.GetBreakField();
        if (DBFieldSpec(field.GetTableAliasKey(), field.GetFieldKey(), 1) == wanted) return true;
    }
    return false;
}

// Rejects a field of type 0, a summary field, a global one and a container; ApplyToPart asks this
// before a sub-summary may break on the field.
bool IsBreakFieldUsable(const DBField& field) {
    const int32_t fieldType = field.GetFieldType();
    return fieldType != 0 && fieldType != DBField::kFieldTypeSummary && !field.HasAnyOfOptions(DBField::kOptionGlobal) &&
           field.GetDataType() != DBField::kDataContainer;
}

bool IsBreakCountAllowed(int kind, int64_t count) {
    // A count of 2 is refused for either grand summary but allowed for the body. Zero and negative
    // counts pass this test.
    return (kind != kLeadingGrandKind && kind != kTrailingGrandKind) || count < 2;
}

void ApplySettings(LayoutPart& part, const Settings& settings, int mode) {
    uint16_t options = part.GetOptions();
    const int32_t oldType = part.GetType();
    if (settings.type != oldType) {
        // On a change of type, a border image slice without an image source beside it is removed;
        // with a source, both stay.
        OVStyle& style = part.EditStyle();
        if (style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderImageSlice) &&
            !style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderImageSource))
            style.Remove(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderImageSlice);
        // Alternate and current-row styling belong to the body alone.
        if (oldType == P::kBodyPart) {
            part.EditAlternateStyle() = OVStyle();
            options &= uint16_t(~(P::kAltStylingOption | P::kCurrentRowStylingOption));
        }
    }
    // When editing, a setting that is off clears its bit. In the other modes it leaves the bit as
    // the part came with it, so there these settings can only add options.
    const auto apply = [&](bool on, uint16_t bit) {
        if (on)
            options |= bit;
        else if (mode == kEditPart)
            options &= uint16_t(~bit);
    };
    apply(settings.restartPages, P::kRestartPageNumbersOption);
    apply(settings.breakBefore, P::kPageBreakBeforeOption);
    apply(settings.allowBreak, P::kAllowBreakOption);
    apply(settings.discardRemainder, P::kDiscardRemainderOption);
    if (settings.breakAfter) {
        part.SetBreakCount(settings.breakCount);
        options |= P::kPageBreakAfterOption;
    } else if (mode == kEditPart) {
        part.SetBreakCount(0);
        options &= uint16_t(~P::kPageBreakAfterOption);
    }
    // Any kind but a sub-summary gets an empty spec, so a part that stops being one does not keep
    // its old break field.
    const bool keepsField = IsSubSummaryType(settings.type) && !(settings.breakField.GetFieldKey() == KTSerialKey<9>());
    part.SetBreakField(keepsField ? DBFieldSpec(settings.breakField.GetTableAliasKey(),
                                                settings.breakField.GetFieldKey(), 1)
                                  : DBFieldSpec());
    if (settings.type == P::kBodyPart) {
        // Unlike apply, this clears the bit in every mode.
        const auto set = [&](bool on, uint16_t bit) { options = on ? uint16_t(options | bit) : uint16_t(options & ~bit); };
        set(settings.altStyling, P::kAltStylingOption);
        set(settings.currentRowStyling, P::kCurrentRowStylingOption);
    }
    // The type is written after the comparison with the old one, and the options, gathered in a
    // local variable until now, are written back in one go.
    part.SetType(settings.type);
    part.SetOptions(options);
}

} // namespace PartSetup

using namespace PartSetup;

namespace {
// What a list and a drop-down say when the user picks a row.
constexpr UINT kPartSetupRowPicked = 1;
constexpr int32_t kUnusableBreakField = 3058, kSubSummaryPlacement = 3426, kDuplicateBreakField = 3751,
                  kGrandSummaryBreakCount = 3753;
constexpr int32_t kPartSetupSnapshot = 5;
} // namespace

CPartOptionDlog::CPartOptionDlog(DBFileUser& fileUser, OVLayout& layout, int mode, LayoutPart& part, int32_t index)
    : COVDialog(kTemplate), mFileUser(fileUser), mLayout(layout), mMode(mode), mIndex(index), mPart(part),
      mBreakField(part.GetBreakField()) {
    // A part without a usable occurrence starts on the layout's own, so that the pop-up has
    // something to select; the field key is kept.
    if (mBreakField.GetTableAliasKey() == KTSerialKey<9>(KUnknown) ||
        mBreakField.GetTableAliasKey() == KTSerialKey<9>())
        mBreakField.Set(layout.GetTableAliasKey(), mBreakField.GetFieldKey(), 1);
}

CPartOptionDlog::~CPartOptionDlog() = default;

void CPartOptionDlog::SetChecked(int item, bool on) {
    CheckDlgButton(item, on ? 1 : 0);
}
bool CPartOptionDlog::IsChecked(int item) {
    return IsDlgButtonChecked(item) == 1;
}
// A box the kind leaves greyed counts as unchecked, whatever it shows.
bool CPartOptionDlog::IsOptionOn(int item) {
    // A missing control counts as off too.
    CWnd* control = GetDlgItem(item);
    return IsChecked(item) && control && ::IsWindowEnabled(control->m_hWnd);
}

BOOL CPartOptionDlog::OnInitDialog() {
    const BOOL result = COVDialog::OnInitDialog();
    mFieldList = std::make_unique<OVFieldListData>(nullptr, nullptr, false, true);
    mListCtrl = std::make_unique<CWinListCtrl>(mFieldList.get());
    COVPopupCtl* popup = AttachPopupCtl(*this, kTablePopup);
    // Leaving here keeps mMediator unset, and OnCommand then passes messages straight to the base
    // class instead of using controls that were never filled.
    if (!AttachListCtrl(*this, kFieldList, *mListCtrl) || !popup) {
        EndDialog(IDCANCEL);
        return result;
    }
    FillControls();
    UpdateControls();
    // FALSE tells Windows that the focus has already been placed; with TRUE it would move to the
    // default control.
    if (mPart.HasOptions(LayoutPart::kPageBreakAfterOption)) {
        GotoDlgCtrl(kBreakCount);
        return FALSE;
    }
    return result;
}

void CPartOptionDlog::FillControls() {
    const KTSerialKey<9> context = mLayout.GetTableAliasKey();
    // The order matters: the pop-up has its occurrence before the mediator is built on it, and the
    // mediator is in place before the part's field is looked up among the list's rows.
    mPopup = std::make_unique<OVTableAliasPopup>(*AttachPopupCtl(*this, kTablePopup));
    mPopup->SetRelationContext(context, false, true, true);
    mPopup->SetCatalog(mFileUser.GetTableAliasCatalog());
    mPopup->SelectTableAlias(mBreakField.GetTableAliasKey());
    mMediator = std::make_unique<OVFieldListMediator>(mFileUser, mPopup.get(), mFieldList.get(), context);
    mMediator->SetTablePopup(mPopup.get());
    const int32_t row = mFieldList->FindItemByKey(mBreakField.GetFieldKey());
    if (row >= 0)
        mListCtrl->SelectItem(row);
    else
        ClearBreakField();

    mCount = AttachWholeEditCtl(*this, kBreakCount, 1, 1, 32767, 255);
    SetChecked(kBreakBefore, mPart.HasOptions(LayoutPart::kPageBreakBeforeOption));
    SetChecked(kBreakAfter, mPart.HasOptions(LayoutPart::kPageBreakAfterOption));
    SetChecked(kRestartPages, mPart.HasOptions(LayoutPart::kRestartPageNumbersOption));
    SetChecked(kAllowBreak, mPart.HasOptions(LayoutPart::kAllowBreakOption));
    SetChecked(kDiscardRemainder, mPart.HasOptions(LayoutPart::kDiscardRemainderOption));
    SetChecked(kAltStyling, mPart.UseAltStyling());
    SetChecked(kCurrentRowStyling, mPart.UseCurrentRowStyling());
    if (mPart.HasOptions(LayoutPart::kPageBreakAfterOption) && mCount) {
        // A stored count below 1 is shown as 1.
        mCount->SetValue(std::max<int64_t>(1, mPart.GetBreakCount()));
        SetEditCtlSelection(*this, kBreakCount, 0, -1);
    }

    const std::array<bool, 10> disabled = DisabledKinds(mLayout.GetPartList(), mMode, mIndex);
    for (int radio = kFirstKind; radio <= kLastKind; ++radio) {
        SetChecked(radio, false);
        EnableCtl(radio, !disabled[radio - kFirstKind]);
    }
    // An edited part keeps its own kind, even if its neighbours disable that button. Otherwise the
    // first enabled kind is taken; if there is none, mKind stays 0, OK is disabled and ApplyToPart
    // refuses.
    mKind = 0;
    if (mMode == kEditPart) {
        mKind = RadioForPartType(mPart.GetType());
    } else {
        for (int radio = kFirstKind; radio <= kLastKind && mKind == 0; ++radio)
            if (!disabled[radio - kFirstKind]) mKind = radio;
    }
    if (mKind != 0) SetChecked(mKind, true);
    EnableCtl(IDOK, mKind != 0 && !(mKind == kSubSummaryKind && mListCtrl->GetSelectedCount() == 0));
}

void CPartOptionDlog::UpdateControls() {
    const ControlStates states = StatesForKind(mKind, IsChecked(kAllowBreak), IsChecked(kBreakAfter));
    // Disabling a check box also unchecks it, so states that depend on kAllowBreak or kBreakAfter
    // are worked out again after those boxes are set. The count, the pop-up and the label are left
    // out because they have no check mark.
    const auto set = [this](int item, bool enabled) {
        EnableCtl(item, enabled);
        if (!enabled && item != kBreakCount && item != kTablePopup && item != kBreakAfterLabel) SetChecked(item, false);
    };
    set(kAllowBreak, states.allowBreak);
    // 115 follows 114 as it now stands.
    const ControlStates after = StatesForKind(mKind, IsChecked(kAllowBreak), IsChecked(kBreakAfter));
    set(kDiscardRemainder, after.discardRemainder);
    set(kRestartPages, states.restartPages);
    set(kBreakBefore, states.breakBefore);
    set(kBreakAfter, states.breakAfter);
    EnableCtl(kBreakAfterLabel, states.breakAfter);
    EnableCtl(kBreakCount, StatesForKind(mKind, false, IsChecked(kBreakAfter)).breakCount);
    EnableCtl(kTablePopup, states.tablePopup);
    set(kAltStyling, states.bodyStyling);
    set(kCurrentRowStyling, states.bodyStyling);
    // Choosing another kind has unchecked these two boxes; when the body is chosen again they are
    // read back from the part.
    if (states.bodyStyling && mPart.GetType() == LayoutPart::kBodyPart) {
        SetChecked(kAltStyling, mPart.UseAltStyling());
        SetChecked(kCurrentRowStyling, mPart.UseCurrentRowStyling());
    }
    EnableCtl(kFieldList, states.fieldList);
    if (!states.fieldList) {
        mListCtrl->SelectNone();
        ClearBreakField();
    }
}

void CPartOptionDlog::ClearBreakField() {
    // The occurrence is kept. The empty field key is what OnKindChosen and ApplyToPart take to
    // mean that no field is chosen.
    mBreakField.Set(mBreakField.GetTableAliasKey(), KTSerialKey<9>(), 1);
}

void CPartOptionDlog::OnKindChosen(int kind) {
    // The other buttons are unchecked even when the kind has not changed, so that no second one
    // stays checked.
    for (int radio = kFirstKind; radio <= kLastKind; ++radio)
        if (radio != kind) SetChecked(radio, false);
    if (kind == mKind) return;
    mKind = kind;
    UpdateControls();
    // UpdateControls empties the break field for every kind but the sub-summary, so a switch to
    // the sub-summary finds no field and OK stays disabled until one is picked.
    EnableCtl(IDOK, !(mKind == kSubSummaryKind && mBreakField.GetFieldKey() == KTSerialKey<9>()));
}

void CPartOptionDlog::SyncCheckedKind() {
    // Takes the first checked button that is not mKind. OnKindChosen then unchecks the former one,
    // so a repeated call changes nothing.
    for (int radio = kFirstKind; radio <= kLastKind; ++radio)
        if (radio != mKind && IsChecked(radio)) {
            OnKindChosen(radio);
            return;
        }
}

void CPartOptionDlog::OnBreakFieldSelected() {
    const int32_t row = mListCtrl->GetNextSelection(-1);
    // Without a selected row a sub-summary cannot be accepted, while the other kinds need no field
    // and keep OK enabled.
    if (row < 0) {
        EnableCtl(IDOK, mKind != kSubSummaryKind);
        ClearBreakField();
        return;
    }
    DBFieldSpec field;
    // If the mediator gives no spec for the row, the earlier field stays; ApplyToPart checks on
    // saving that the field exists.
    if (mMediator->GetFieldSpec(row, field)) mBreakField.Set(field.GetTableAliasKey(), field.GetFieldKey(), 1);
    EnableCtl(IDOK, true);
}

void CPartOptionDlog::OnCountChanged() {
    if (!mCount || mKind == 0) return;
    if (IsBreakCountAllowed(mKind, mCount->GetValue())) return;
    // The value 1 passes the test above, so a change message raised by this call returns there and
    // shows no second alert.
    mCount->SetValue(1);
    SetEditCtlSelection(*this, kBreakCount, 0, -1);
    Quarn::unistring name = Quarn::unistring(GetDlgItemText(mKind));
    // The button's label names the kind in the alert; the ampersand that marks its access key is
    // taken out first.
    std::erase(name, u'&');
    SetAlertParams(name);
    ReportError(DBError(kGrandSummaryBreakCount));
}

BOOL CPartOptionDlog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (!mMediator) return COVDialog::OnCommand(wParam, lParam);
    if (id >= kFirstKind && id <= kLastKind && code == BN_CLICKED) {
        OnKindChosen(id);
        return TRUE;
    }
    // A kind button checked without a click of its own (a group set as a
    // whole) counts before anything else the dialog hears.
    SyncCheckedKind();
    // A break before and a break after exclude each other: checking either box unchecks the other,
    // and the count is enabled only along with the break after.
    if (id == kBreakBefore && code == BN_CLICKED) {
        if (IsChecked(kBreakBefore)) {
            SetChecked(kBreakAfter, false);
            EnableCtl(kBreakCount, false);
        }
        return TRUE;
    }
    if (id == kBreakAfter && code == BN_CLICKED) {
        const bool on = IsOptionOn(kBreakAfter);
        EnableCtl(kBreakCount, on);
        if (on) {
            SetChecked(kBreakBefore, false);
            SetEditCtlSelection(*this, kBreakCount, 0, -1);
        }
        return TRUE;
    }
    // Whether kDiscardRemainder is available depends on this box.
    if (id == kAllowBreak && code == BN_CLICKED) {
        UpdateControls();
        return TRUE;
    }
    if (id == kFieldList) {
        OnBreakFieldSelected();
        return TRUE;
    }
    if (id == kTablePopup && code == kPartSetupRowPicked) {
        // The mediator takes up the new occurrence first; only then is the list's selection read.
        mMediator->OnPopupChanged();
        OnBreakFieldSelected();
        return TRUE;
    }
    if (id == kBreakCount && code == EN_CHANGE) {
        OnCountChanged();
        return TRUE;
    }
    return COVDialog::OnCommand(wParam, lParam);
}

void CPartOptionDlog::DoDataExchange(CDataExchange* pDX) {
    COVDialog::DoDataExchange(pDX);
    // The kind is synced first so that ApplyToPart stores the one on screen. ApplyToPart runs only
    // on saving and when the base class has not failed; if it returns false, the exchange fails as
    // well.
    if (pDX->m_bSaveAndValidate) SyncCheckedKind();
    if (pDX->m_bSaveAndValidate && !pDX->m_bFailed && !ApplyToPart()) pDX->Fail();
}

int32_t CPartOptionDlog::ResolvePlacement() {
    // For a new part the user is always asked; in the other two modes only when the list does not
    // settle the side.
    int32_t placement = kAskPlacement;
    if (mMode == kEditPart) placement = PlaceEditedSubSummary(mLayout.GetPartList(), mIndex);
    if (mMode == kDraggedPart) placement = PlaceInsertedSubSummary(mLayout.GetPartList(), mIndex);
    if (placement != kAskPlacement) return placement;
    switch (ShowCodeAlert(DBError(kSubSummaryPlacement))) {
    case 1: return LayoutPart::kTrailingSubSummaryPart;
    case 3: return LayoutPart::kLeadingSubSummaryPart;
    // Any other answer leaves the side open, and ApplyToPart then stops without changing the part.
    default: return kAskPlacement;
    }
}

// All checks come before ApplySettings, so false means the part is unchanged. Where the field is
// at fault OK is disabled too, until another choice enables it.
bool CPartOptionDlog::ApplyToPart() {
    if (mKind == 0) return false;
    int32_t type = PartTypeForRadio(mKind);
    if (mKind == kSubSummaryKind) {
        DBFieldCatalog* fields = mBreakField.GetFieldCatalog(mFileUser);
        const bool chosen = !(mBreakField.GetFieldKey() == KTSerialKey<9>());
        // The field's existence is checked before a DBField is built from its key.
        if (!chosen || !fields || !fields->MemberExists(mBreakField.GetFieldKey())) {
            EnableCtl(IDOK, false);
            return false;
        }
        const DBField field(*fields, mBreakField.GetFieldKey());
        if (!IsBreakFieldUsable(field)) {
            DBError error(kUnusableBreakField);
            ShowCalcErrorAlert(error, mBreakField.GetName(mFileUser), {}, true);
            GotoDlgCtrl(kFieldList);
            mListCtrl->SelectNone();
            ClearBreakField();
            EnableCtl(IDOK, false);
            return false;
        }
        // The side must be known before the duplicate test, which compares only parts of that
        // type.
        type = ResolvePlacement();
        if (type == kAskPlacement) return false;
        if (HasDuplicateSubSummary(mLayout.GetPartList(), type, mBreakField, mMode, mIndex)) {
            mListCtrl->SelectNone();
            ClearBreakField();
            ReportError(DBError(kDuplicateBreakField));
            EnableCtl(IDOK, false);
            return false;
        }
    }
    Settings settings;
    settings.type = type;
    settings.breakBefore = IsOptionOn(kBreakBefore);
    settings.breakAfter = IsOptionOn(kBreakAfter);
    settings.restartPages = IsOptionOn(kRestartPages);
    settings.allowBreak = IsOptionOn(kAllowBreak);
    settings.discardRemainder = IsOptionOn(kDiscardRemainder);
    // The count is narrowed to int16_t; 32767, the largest number given to the edit control when
    // it was attached, still fits.
    settings.breakCount = int16_t(mCount ? mCount->GetValue() : 1);
    settings.breakField = mBreakField;
    settings.altStyling = IsOptionOn(kAltStyling);
    settings.currentRowStyling = IsOptionOn(kCurrentRowStyling);
    ApplySettings(mPart, settings, mMode);
    return true;
}

bool OpenPartSetupDialog(OVDocWindow& window, int mode, LayoutPart& part, int32_t index, bool clearSelection) {
    OVLayout* layout = window.GetLayout();
    if (!layout) return false;
    if (clearSelection) window.SetSelectedPartIndex(-1);
    // The snapshot is taken before the dialog can change anything, and further snapshots are
    // switched off while it is open, so one undo step covers the whole change.
    const bool pushed = !PushLayoutUndoSnapshot(window, kPartSetupSnapshot).IsError();
    CommandManager& undo = window.GetLayoutUndoManager();
    const bool snapshotsWereOn = undo.IsSnapshotEnabled();
    undo.SetEnableSnapshot(false);
    int answer = 2;
    {
        CPartOptionDlog dialog(window.GetFileUser(), *layout, mode, part, index);
        answer = dialog.DoModal();
    }
    // After a cancel the snapshot is taken back, but only if it was pushed while snapshots were
    // on; otherwise an earlier command could be deleted in its place. The former setting is
    // restored last.
    if (answer != 1 && snapshotsWereOn && pushed) undo.DeleteLastCommand(true, true);
    undo.SetEnableSnapshot(snapshotsWereOn);
    return answer == 1;
}

void DoPartSetupCommand(OVDocWindow& window, int32_t index) {
    OVLayout* layout = window.GetLayout();
    if (!layout || !layout->GetPartList().IsValidIndex(index)) return;
    // The dialog edits a copy: a cancel leaves the layout's part untouched.
    LayoutPart edited = *layout->GetPartList().GetPart(index);
    if (!OpenPartSetupDialog(window, kEditPart, edited, index, false)) return;
    // The part is looked up again by index after the dialog has closed, rather than held by
    // pointer while it runs.
    if (LayoutPart* part = layout->GetPartList().GetPart(index)) *part = edited;
    // The Inspector shows the part's options and kind: it reads them again.
    window.GetSelectionPropMgr().SetDirty(false);
    layout->SetDirty(true);
    window.InvalidateRecordDisplay();
    if (DocViewController* controller = window.GetDocViewController()) controller->SetNeedsUpdate(1);
}
