#pragma once

#include "docwindow/auxviews/AuxRulerViewController.h"

/// The bands of list and table view that do not scroll with the records: the
/// header and footer above and below the rows, the navigation parts at the
/// window's top and bottom. Each shows its layout part.
class HeaderViewController : public AuxRulerViewController {
public:
    explicit HeaderViewController(OVDocWindowProxy* proxy);

    int32_t GetViewPartKind() const override { return 1; }
    int32_t GetEdge() const override { return kTopEdge; }
    bool IsShown() const override;
    void LayoutInRect(const Quarn::CoordRect& contentRect) override;

protected:
    /// The band's height when it is shown.
    virtual Quarn::Coord GetBandHeight() const;
    /// The content rectangle less the row gutter's column at its left.
    Quarn::CoordRect BesideGutter(const Quarn::CoordRect& rect) const;
};

/// The header band of table view, which also carries the column headers.
class TableHeaderViewController : public HeaderViewController {
public:
    explicit TableHeaderViewController(OVDocWindowProxy* proxy) : HeaderViewController(proxy) {}

    /// The pending update bits of the window's views arrive here before a part rebuild.
    void AddRebuildFlags(uint8_t bits) { mRebuildFlags |= bits; }
    uint8_t GetRebuildFlags() const { return mRebuildFlags; }

private:
    // Set at construction so that the first part rebuild builds the cells.
    uint8_t mRebuildFlags{1};
};

class FooterViewController : public HeaderViewController {
public:
    explicit FooterViewController(OVDocWindowProxy* proxy) : HeaderViewController(proxy) {}

    int32_t GetViewPartKind() const override { return 7; }
    int32_t GetEdge() const override { return kBottomEdge; }
    bool IsShown() const override;

protected:
    Quarn::Coord GetBandHeight() const override;
};

/// A navigation part stays put: it neither scrolls nor zooms.
class NavPartViewController : public HeaderViewController {
public:
    NavPartViewController(OVDocWindowProxy* proxy, bool top) : HeaderViewController(proxy), mTop(top) {}

    bool IsTop() const { return mTop; }
    int32_t GetViewPartKind() const override { return mTop ? 12 : 13; }
    int32_t GetEdge() const override { return mTop ? kTopEdge : kBottomEdge; }
    int32_t GetScrollAxis() const override { return kNoAxis; }
    bool IsShown() const override;

protected:
    Quarn::Coord GetBandHeight() const override;

private:
    bool mTop{true};
};
