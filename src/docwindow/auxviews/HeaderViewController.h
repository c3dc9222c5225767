#pragma once

#include "docwindow/auxviews/AuxRulerViewController.h"

#include <memory>
#include <string>

class CVColumnHeaderView;
class CVGutterSpacer;

/// The band views of list and table view. Assistive tools hear each band by
/// its identification and its title, a text of the engine's resources.
class CVHeaderView : public CVAuxRulerView {
public:
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const;
    std::string Automation_GetAutomationIdentificationAsUTF8String() const { return "Header View"; }
};
class CVFooterView : public CVAuxRulerView {
public:
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const;
    std::string Automation_GetAutomationIdentificationAsUTF8String() const { return "Footer View"; }
};
class CVNavPartView : public CVAuxRulerView {
public:
    explicit CVNavPartView(bool top) : mTop(top) {}
    bool IsTop() const { return mTop; }
    std::string Automation_GetMeaningfulTitleForUserAsUTF8String() const;
    std::string Automation_GetAutomationIdentificationAsUTF8String() const {
        return mTop ? "Top Navigation Part View" : "Bottom Navigation Part View";
    }

private:
    bool mTop{true};
};

/// The bands of list and table view that do not scroll with the records: the
/// header and footer above and below the rows, the navigation parts at the
/// window's top and bottom. Each shows its layout part; while the row gutter
/// shows, a spacer fills the corner at the band's left.
class HeaderViewController : public AuxRulerViewController {
public:
    explicit HeaderViewController(OVDocWindowProxy* proxy);
    ~HeaderViewController() override;

    int32_t GetViewPartKind() const override { return 1; }
    int32_t GetEdge() const override { return kTopEdge; }
    bool IsShown() const override;
    void LayoutInRect(const Quarn::CoordRect& contentRect) override;
    void AttachTo(IView* parent) override;
    void UpdateCornerSpacer() override;
    CVGutterSpacer* GetCornerSpacer() const;

protected:
    HeaderViewController(OVDocWindowProxy* proxy, CVAuxRulerView* view);
    /// The band's height when it is shown.
    virtual Quarn::Coord GetBandHeight() const;
    /// The content rectangle less the row gutter's column at its left.
    Quarn::CoordRect BesideGutter(const Quarn::CoordRect& rect) const;
    /// A new spacer for this band, framed beside the container, not yet placed.
    virtual CVGutterSpacer* MakeCornerSpacer();
    void PlaceCornerSpacer(CVGutterSpacer* spacer, IView* parent);
    void RemoveCornerSpacer();
    bool GutterShown() const;

    uint64_t mSpacerID{0};
};

class ColumnHeaderViewController;

/// The header band of table view, which also carries the column headers at
/// its bottom.
class TableHeaderViewController : public HeaderViewController {
public:
    explicit TableHeaderViewController(OVDocWindowProxy* proxy) : HeaderViewController(proxy) {}
    ~TableHeaderViewController() override;

    /// Made on first use.
    ColumnHeaderViewController* GetColumnHeaderController();
    ColumnHeaderViewController* FindColumnHeaderController() const { return mColumnHeaders.get(); }
    void FollowDocumentScroll(IView* documentView) override;
    void RebuildPartContent() override;
    virtual void UpdateColumnHeaders();
    /// The header part where the table shows it, and at least the column headers' row.
    Quarn::Coord GetBandHeight() const override;
    virtual bool ContainsColumnHeaders() const;
    void PositionColumnHeaders();

    /// The pending update bits of the window's views arrive here before a part rebuild.
    void AddRebuildFlags(uint8_t bits) { mRebuildFlags |= bits; }
    uint8_t GetRebuildFlags() const { return mRebuildFlags; }

private:
    std::unique_ptr<ColumnHeaderViewController> mColumnHeaders;
    // Set at construction so that the first part rebuild builds the cells.
    uint8_t mRebuildFlags{1};
};

class FooterViewController : public HeaderViewController {
public:
    explicit FooterViewController(OVDocWindowProxy* proxy);

    int32_t GetViewPartKind() const override { return 7; }
    int32_t GetEdge() const override { return kBottomEdge; }
    bool IsShown() const override;

protected:
    Quarn::Coord GetBandHeight() const override;
    CVGutterSpacer* MakeCornerSpacer() override;
};

/// A navigation part stays put: it neither scrolls nor zooms.
class NavPartViewController : public HeaderViewController {
public:
    NavPartViewController(OVDocWindowProxy* proxy, bool top);

    bool IsTop() const { return mTop; }
    int32_t GetViewPartKind() const override { return mTop ? 12 : 13; }
    int32_t GetEdge() const override { return mTop ? kTopEdge : kBottomEdge; }
    int32_t GetScrollAxis() const override { return kNoAxis; }
    bool IsShown() const override;

protected:
    Quarn::Coord GetBandHeight() const override;
    CVGutterSpacer* MakeCornerSpacer() override;

private:
    bool mTop{true};
};

/// The row of column headers of table view; the table header places it.
class ColumnHeaderViewController : public OVContentViewController {
public:
    explicit ColumnHeaderViewController(OVDocWindowProxy* proxy);
    ~ColumnHeaderViewController() override;

    int32_t GetViewPartKind() const override { return 10; }
    bool IsShown() const override;
    void DrawContent() override {}
    CVColumnHeaderView* GetColumnHeaderView() const;

    virtual void RefreshColumnCell(int32_t columnIndex);
    virtual void ClearColumnSelection();
    virtual void UpdateSortIndicators();

private:
    uint64_t mHeaderViewID{0};
};
