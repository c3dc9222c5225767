#pragma once

#include "dbcore/DBFieldSpec.h"
#include "ovengine/LayoutPart.h"
#include "ui/dialogs/COVDialog.h"

#include <array>
#include <memory>

class COVWholeEditCtl;
class CWinListCtrl;
class OVDocWindow;
class OVFieldListData;
class OVFieldListMediator;
class OVTableAliasPopup;
namespace Quarn {
class DBField;
class DBFileUser;
class OVLayout;
} // namespace Quarn

/// The rules of the Part Setup dialog, apart from its controls. Kinds are the
/// dialog's radio items 100 to 109; a sub-summary (105) becomes a leading (3)
/// or a trailing (5) one by where it prints. Parts with kHiddenPartOption
/// have been collapsed away and count as no neighbour.
namespace PartSetup {

enum Mode : int { kEditPart = 0, kNewPart = 1, kDraggedPart = 2 };
enum Item : int {
    kFirstKind = 100,
    kTopNavKind = 100,
    kLeadingGrandKind = 103,
    kBodyKind = 104,
    kSubSummaryKind = 105,
    kTrailingGrandKind = 106,
    kTitleFooterKind = 108,
    kBottomNavKind = 109,
    kLastKind = 109,
    kBreakCount = 110,
    kBreakBefore = 111,
    kBreakAfter = 112,
    kRestartPages = 113,
    kAllowBreak = 114,
    kDiscardRemainder = 115,
    kTablePopup = 116,
    kBreakAfterLabel = 117,
    kFieldList = 118,
    kAltStyling = 119,
    kCurrentRowStyling = 120,
};
/// The placement question's answer when no rule decides it.
constexpr int32_t kAskPlacement = 0;

int RadioForPartType(int32_t type);
int32_t PartTypeForRadio(int radio);

/// Which kind buttons (index 0 = item 100) the dialog disables: in mode 1 the
/// single kinds the layout already has; in modes 0 and 2 the kinds that would
/// break the order of parts around `index` (mode 2: the part it goes before,
/// -1 after the last part).
std::array<bool, 10> DisabledKinds(const Quarn::LayoutPartList& parts, int mode, int32_t index);

/// The enabled state of the option items for kind `kind`, 114 checked or not.
struct ControlStates {
    bool allowBreak{false}, discardRemainder{false}, restartPages{false}, breakBefore{false}, breakAfter{false},
        breakCount{false}, tablePopup{false}, bodyStyling{false}, fieldList{false};
};
ControlStates StatesForKind(int kind, bool allowBreakChecked, bool breakAfterChecked);

/// Where a sub-summary prints: 3 (before the records), 5 (after), or
/// kAskPlacement. Edited: the part at `index`. Inserted: before the part at
/// `index` (-1: at the end).
int32_t PlaceEditedSubSummary(const Quarn::LayoutPartList& parts, int32_t index);
int32_t PlaceInsertedSubSummary(const Quarn::LayoutPartList& parts, int32_t index);

/// A live part of `type` with the same break field; the edited part (mode 0,
/// `index`) does not count.
bool HasDuplicateSubSummary(const Quarn::LayoutPartList& parts, int32_t type, const Quarn::DBFieldSpec& breakField,
                            int mode, int32_t index);

/// Summaries, globals and containers change no group: they cannot break one.
bool IsBreakFieldUsable(const Quarn::DBField& field);

/// A grand summary prints once: no page break after every N of it.
bool IsBreakCountAllowed(int kind, int64_t count);

/// What the user set when confirming.
struct Settings {
    int32_t type{Quarn::LayoutPart::kBodyPart};
    bool breakBefore{false}, breakAfter{false}, restartPages{false}, allowBreak{false}, discardRemainder{false};
    int16_t breakCount{1};
    Quarn::DBFieldSpec breakField;
    bool altStyling{false}, currentRowStyling{false};
};
/// Writes the settings into the part. New parts (modes 1 and 2) keep the
/// option bits the user left unchecked; an edited one loses them.
void ApplySettings(Quarn::LayoutPart& part, const Settings& settings, int mode);

} // namespace PartSetup

/// Part Setup: the kind of a layout part, its printing options and, for a
/// sub-summary, its break field. Nothing of the part changes before OK.
class CPartOptionDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5030;

    /// `index`: mode 0 the part's index, mode 2 the index it goes before (-1: at
    /// the end), mode 1 0. The caller owns the part; mode 0 stores it back.
    CPartOptionDlog(Quarn::DBFileUser& fileUser, Quarn::OVLayout& layout, int mode, Quarn::LayoutPart& part,
                    int32_t index);
    ~CPartOptionDlog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
    /// A refused kind or break field keeps the dialog up for another choice.
    bool StaysOpenAcrossPresses() const override { return true; }

private:
    void FillControls();
    void UpdateControls();
    void OnKindChosen(int kind);
    void SyncCheckedKind();
    void OnBreakFieldSelected();
    void OnCountChanged();
    /// False leaves the dialog open.
    bool ApplyToPart();
    /// 3 or 5; 0 when the user cancelled the question.
    int32_t ResolvePlacement();
    void ClearBreakField();
    void SetChecked(int item, bool on);
    bool IsChecked(int item);
    bool IsOptionOn(int item);

    Quarn::DBFileUser& mFileUser;
    Quarn::OVLayout& mLayout;
    int mMode;
    int mKind{0};
    int32_t mIndex;
    Quarn::LayoutPart& mPart;
    Quarn::DBFieldSpec mBreakField;
    COVWholeEditCtl* mCount{nullptr};
    std::unique_ptr<OVFieldListData> mFieldList;
    std::unique_ptr<CWinListCtrl> mListCtrl;
    std::unique_ptr<OVTableAliasPopup> mPopup;
    std::unique_ptr<OVFieldListMediator> mMediator;
};

/// Runs Part Setup inside one undo step of kind 5, which a cancel drops
/// again; true on OK. `clearSelection` first deselects the layout's parts.
bool OpenPartSetupDialog(OVDocWindow& window, int mode, Quarn::LayoutPart& part, int32_t index,
                         bool clearSelection);

/// Part Setup on the part at `index` of the window's layout; on OK the
/// layout is marked changed and redrawn.
void DoPartSetupCommand(OVDocWindow& window, int32_t index);
