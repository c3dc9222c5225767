#pragma once

// The Paragraph and Tabs dialogs: the alignment, margins, first-line indent,
// line spacing and tab stops of the text being typed into, shown in the
// window's ruler units and kept in points.

#include "basekit/TextStyles.h"
#include "platkit/XListData.h"
#include "ui/dialogs/COVDialog.h"

#include <cstdint>
#include <memory>

class CWinListCtrl;
class DSDocWindow;
class XMenu;

/// The longest margin, indent or tab position the dialogs take, in the
/// window's ruler units (0 inches, 1 centimetres, 2 points).
double RulerMaximumInUnits(int32_t rulerUnits);
/// The largest line spacing or paragraph space in a spacing unit (0 lines,
/// 1 points, 2 centimetres, 3 inches).
double SpacingMaximumInUnit(int32_t unit);
/// A spacing value changed from one unit to another: a line counts as 16
/// points; the result is at most the new unit's maximum and 0 when not above 0.
double ConvertSpacing(double value, int32_t from, int32_t to);
/// The margins' check: 0 when they fit `width` (the text's width), else the
/// alert of the first that does not (3600 left, 3601 right, 3602 a hanging
/// indent wider than the left margin).
int32_t CheckMargins(double left, double right, double indent, double width);

class CParagraphFormatDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5023;
    static constexpr int kSpacingMenu = 52;
    enum : int {
        kLeftAlignItem = 100,
        kFullAlignItem = 103,
        kFirstUnitLabel = 104,
        kLeftMarginItem = 107,
        kRightMarginItem = 108,
        kIndentItem = 109,
        kSpacingItem = 110,
        kBeforeItem = 111,
        kAfterItem = 112,
        kSpacingUnitsItem = 113,
        kBeforeUnitsItem = 114,
        kAfterUnitsItem = 115,
        kTabsItem = 116,
        kApplyItem = 12321,
    };

    /// Edits `style` (all its attributes cleared first, so that only what the
    /// dialog stores is applied). `textWidth` bounds the margins.
    CParagraphFormatDlog(DSDocWindow& window, bool focusMargins, bool showApply, Quarn::ParagraphStyle& style,
                         double textWidth);
    ~CParagraphFormatDlog() override;

    /// Runs the dialog: true for OK and for Tabs (`tabsAsked` then set); Cancel
    /// takes back what Apply changed.
    bool Run(bool& tabsAsked);
    /// Apply leaves it open for the next press.
    bool StaysOpenAcrossPresses() const override { return true; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Load();
    /// Stores what the dialog shows into the style; false (with the alert
    /// shown and the offending item selected) when the margins do not fit.
    bool Store();
    void OnSpacingUnitChanged(int index);

    DSDocWindow& mWindow;
    bool mFocusMargins;
    bool mShowApply;
    Quarn::ParagraphStyle& mStyle;
    double mTextWidth;
    std::unique_ptr<XMenu> mUnitsMenu;
    /// Line spacing, space before and after: their units (0 lines, 1 points,
    /// 2 centimetres, 3 inches).
    int32_t mUnits[3]{0, 1, 1};
    bool mApplied{false};
    /// In layout mode, the layout's steps before the dialog: Cancel takes back those above.
    size_t mLayoutSteps{0};
};

/// The rows of the tab list: each tab stop's position in the window's units.
class TabListData : public XListDataSpec {
public:
    TabListData(const DSDocWindow& window, const Quarn::ParagraphStyle& style)
        : mWindow(window), mStyle(style) {}
    Quarn::unistring GetItemText(int32_t row, int32_t subItem) const override;

private:
    const DSDocWindow& mWindow;
    const Quarn::ParagraphStyle& mStyle;
};

class CTabFormatDlog : public COVDialog {
public:
    static constexpr UINT kTemplate = 5024;
    /// The most tab stops a paragraph keeps.
    static constexpr size_t kMaximumTabStops = 64;
    enum : int {
        kListItem = 100,
        kLeftTypeItem = 101,
        kDecimalTypeItem = 104,
        kApplyItem = 105,
        kPositionItem = 106,
        kAlignmentItem = 107,
        kFillItem = 108,
        kNewItem = 109,
        kClearItem = 110,
        kSetItem = 111,
        kUnitLabel = 112,
    };

    CTabFormatDlog(DSDocWindow& window, int32_t tabShown, bool showApply, Quarn::ParagraphStyle& style);
    ~CTabFormatDlog() override;
    /// New, Set, Clear and Apply leave it open for the next press.
    bool StaysOpenAcrossPresses() const override { return true; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

private:
    void Refresh();
    void ShowTab(int32_t index);
    void ClearFields();
    Quarn::ParagraphStyle::TabInfo ReadTab() const;
    double ReadPosition() const;
    int32_t SelectedRow() const;
    /// Whether a tab other than `except` stands at the position.
    bool IsTaken(double position, int32_t except) const;
    void UpdateButtons();
    void Insert(const Quarn::ParagraphStyle::TabInfo& tab);
    void LimitToTabs();

    DSDocWindow& mWindow;
    int32_t mTabShown;
    bool mShowApply;
    Quarn::ParagraphStyle& mStyle;
    std::unique_ptr<TabListData> mListData;
    size_t mLayoutSteps{0};
    std::unique_ptr<CWinListCtrl> mListCtrl;
    bool mApplied{false};
};

/// Format/Paragraph...: the paragraph dialog on the typed text's settings,
/// applied on OK; Tabs opens the tab dialog after it. False when no text is
/// being typed into.
bool RunParagraphFormatDialog(DSDocWindow& window, bool focusMargins);
/// Format/Tabs... and a double click on a ruler tab: the tab dialog with the
/// tab shown (-1 the first), applied unless cancelled.
bool RunTabFormatDialog(DSDocWindow& window, int32_t tabShown);
