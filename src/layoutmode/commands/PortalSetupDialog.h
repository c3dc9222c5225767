#pragma once

#include "basekit/Coord.h"
#include "basekit/Locale.h"
#include "basekit/unistring.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBSortSpec.h"
#include "dbcore/KTKey.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <memory>
#include <vector>

class COVWholeEditCtl;
class OVDocWindow;
class OVTableAliasPopup;
namespace Quarn {
class OVLayout;
class PortalLayoutObject;
} // namespace Quarn

/// The rules of the portal's set-up, apart from the dialog's controls.
namespace PortalSetup {

enum Item : int {
    kTablePopup = 101,
    kScrolls = 102,
    kAltRows = 103,
    kFirstRowLabel = 104,
    kRowsLabel = 105,
    kRows = 106,
    kDeleteRows = 107,
    kCurrentRow = 108,
    kFormatLabel = 111,
    kFirstRow = 112,
    kSort = 113,
    kSpecifySort = 114,
    kScrollBar = 115,
    kFilter = 116,
    kSpecifyFilter = 117,
    kScrollBarWhen = 118,
    kScrollBarWhenLabel = 119,
};

/// The portal flags the dialog's boxes stand for; the set-up keeps the others
/// as the portal has them.
constexpr uint32_t kScrollsFlag = 0x1, kDeleteRowsFlag = 0x4, kSortFlag = 0x8, kNoScrollBarFlag = 0x10,
                   kFilterFlag = 0x80, kScrollBarWhileScrollingFlag = 0x100;
constexpr uint32_t kDialogFlags =
    kScrollsFlag | kDeleteRowsFlag | kSortFlag | kNoScrollBarFlag | kFilterFlag | kScrollBarWhileScrollingFlag;
/// The rows and the first row shown lie within 1 to kMaxRows.
constexpr int64_t kMaxRows = 1000;

/// What the user set when confirming.
struct Settings {
    Quarn::KTSerialKey<9> tableAlias;
    int16_t rows{1};
    int16_t firstRow{1};
    /// The dialog's flag bits (kDialogFlags).
    uint32_t flags{0};
    bool altRows{false};
    bool currentRow{false};
    bool sortChanged{false};
    Quarn::DBSortSpec sortSpec;
    bool filterChanged{false};
    Quarn::KTKey<9> filterContext;
    Quarn::unistring filterText;
    Quarn::Locale::Type filterLocale{Quarn::Locale::kDefault};
};

/// Writes the settings into the portal: its rows (its height following),
/// first row, occurrence, flags and row looks, and the sort order and filter
/// when the user specified them.
void ApplySettings(Quarn::PortalLayoutObject& portal, const Settings& settings);

/// The frames of `count` fields side by side in a portal's row (`row`, in
/// the layout's points), `spacing` apart from the row's edges and from each
/// other: each takes an equal share of the row, kept from 25 to 253 points
/// wide, so that many fields may reach past the row's right edge. Not yet
/// rounded to whole points.
std::vector<Quarn::CoordRect> FieldFrames(const Quarn::CoordRect& row, double spacing, size_t count);

/// A new portal's rows: each `fieldHeight` + 2 `spacing` high, as many as
/// `height` holds, at least one.
struct Rows {
    int16_t count{1};
    double height{0};
};
Rows RowsFromSpacing(double height, double fieldHeight, double spacing);

} // namespace PortalSetup

/// Portal Setup: the occurrence whose related records a portal lists, its
/// rows, scrolling, row looks, sort order and filter. Nothing of the portal
/// changes before OK; the sort order and the filter are edited in their own
/// dialogs from here.
class CPortalSetupDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 8100;

    CPortalSetupDlog(OVDocWindow& window, Quarn::PortalLayoutObject& portal);
    ~CPortalSetupDlog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
    /// The sort and filter buttons open their dialogs and keep this one up.
    bool StaysOpenAcrossPresses() const override { return true; }

    /// What OK confirmed.
    const PortalSetup::Settings& GetSettings() const { return mSettings; }

private:
    void FillControls();
    void UpdateItems();
    /// The occurrence the pop-up shows; KUnknown when it shows none.
    Quarn::KTSerialKey<9> ChosenTableAlias();
    /// `ticked`: the user ticked the box rather than pressed its button.
    void SpecifySort(bool ticked);
    void SpecifyFilter(bool ticked);
    void CollectSettings();
    void SetChecked(int item, bool on);
    bool IsChecked(int item);

    OVDocWindow& mWindow;
    Quarn::PortalLayoutObject& mPortal;
    std::unique_ptr<OVTableAliasPopup> mTablePopup;
    COVWholeEditCtl* mRows{nullptr};
    COVWholeEditCtl* mFirstRow{nullptr};
    Quarn::DBSortSpec mSortSpec;
    Quarn::KTKey<9> mFilterContext;
    Quarn::unistring mFilterText;
    Quarn::Locale::Type mFilterLocale{Quarn::Locale::kDefault};
    bool mSortChanged{false};
    bool mFilterChanged{false};
    PortalSetup::Settings mSettings;
};

/// Portal Setup on `portal` (none: the first selected portal of the window's
/// layout). On OK the changes are one undo step: a locked selection is
/// refused (3312) and changes nothing. With `mayAddFields` (a portal just
/// drawn) the user then picks the fields its first row shows. True when the
/// portal took the settings; false for Cancel, a refusal or no portal.
bool RunPortalSetupDialog(OVDocWindow& window, Quarn::PortalLayoutObject* portal, bool mayAddFields);

/// Gives a portal just made rows that hold one field of the layout's theme
/// each, spaced by the theme's vertical field spacing (a layout without a
/// theme: fields 14 high, 2 apart), as many as its height holds; its height
/// becomes theirs.
void ApplyPortalRowsFromSpacing(Quarn::OVLayout& layout, Quarn::PortalLayoutObject& portal);

/// Puts one field object for each field named into the portal's first row,
/// side by side (PortalSetup::FieldFrames, spaced by the theme's vertical
/// field spacing), each with the window's attributes for new fields. A name
/// of no field is passed over, its place left empty.
void PlaceFieldsInPortal(OVDocWindow& window, Quarn::OVLayout& layout, Quarn::PortalLayoutObject& portal,
                         const std::vector<Quarn::DBFieldSpec>& fields);
