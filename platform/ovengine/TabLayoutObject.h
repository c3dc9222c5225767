#pragma once

#include "ovengine/LayoutObject.h"

#include <vector>

namespace Quarn {

/// A tab control: a strip of tabs along its top, one per panel, over the
/// body of the panel in front. Its panels are the objects of the store whose
/// parent is the control, in store order, and each keeps the objects placed
/// on it. Which panel is in front is the store's (the active panel).
class TabLayoutObject : public ContainerLayoutObject {
public:
    /// One panel: its tab's place along the strip and the flags its tab's
    /// position gives its body's corners.
    class Panel : public ContainerLayoutObject {
    public:
        Panel() : ContainerLayoutObject(kTabPanelObject) {}

        /// Panel flag: the label is a calculation, worked out for each record.
        static constexpr uint32_t kCalculatedLabelFlag = 0x1;
        /// Panel flag: the objects on the panel cannot share cached block views.
        static constexpr uint32_t kNoSharedBlockViewsFlag = 0x2;
        /// Corner flags: the tab reaches the control's right edge, so the body's
        /// top-right corner is square; the tab starts at its left edge, so the
        /// top-left corner is.
        static constexpr uint8_t kSquareTopRightCorner = 0x1;
        static constexpr uint8_t kSquareTopLeftCorner = 0x2;

        /// The label: the object's text.
        const unistring& GetLabel() const { return GetText(); }
        /// From the control's left edge, as the last tab layout left it.
        Coord GetTabLeft() const { return mTabLeft; }
        Coord GetTabWidth() const { return mTabWidth; }
        void SetTabPlace(int16_t left, int16_t width) {
            mTabLeft = left;
            mTabWidth = width < 0 ? int16_t(0) : width;
        }
        uint8_t GetCornerFlags() const { return mCornerFlags; }
        void SetCornerFlags(uint8_t flags) { mCornerFlags = flags & (kSquareTopRightCorner | kSquareTopLeftCorner); }
        uint32_t GetPanelFlags() const { return mPanelFlags; }
        bool HasPanelFlag(uint32_t bits) const { return (mPanelFlags & bits) != 0; }
        void SetPanelFlag(uint32_t bits, bool on) { mPanelFlags = on ? (mPanelFlags | bits) : (mPanelFlags & ~bits); }

        /// The control the panel belongs to; none for a panel outside one.
        TabLayoutObject* GetControl(const LayoutObjectStore& store) const;
        /// The label as a calculation: a literal label is a quoted text.
        void SetPanelCalcText(const unistring& calculation) {
            SetText(calculation);
            SetPanelFlag(kCalculatedLabelFlag, true);
        }
        /// Whether the panel is in front of its control.
        bool IsActivePanel(const LayoutObjectStore& store) const;
        /// Brings the panel in front of its control; false, and nothing
        /// changed, for a panel outside a control.
        bool MakePanelActive(LayoutObjectStore& store) const;

    protected:
        void WriteLateKindData(SwapOStream& out) const override;
        bool ReadLateKindData(SwapIStream& in) override;

    private:
        int16_t mTabLeft{0};
        int16_t mTabWidth{0};
        uint8_t mCornerFlags{0};
        uint32_t mPanelFlags{0};
    };

    /// Measures a panel's tab text for the tab layout.
    class IPanelTextMetric {
    public:
        virtual ~IPanelTextMetric() = default;
        /// The width of the panel's label; 0 when it cannot be measured.
        virtual Coord GetPanelTextWidth(const Panel& panel) = 0;
    };

    /// Room around a tab's text, on each side across and above and below.
    static constexpr int16_t kTabTextPaddingX = 12;
    static constexpr int16_t kTabTextPaddingY = 5;
    /// The narrowest a tab is made.
    static constexpr int16_t kMinTabWidth = 24;

    /// The first object record version that keeps the tab width rule, the
    /// tab flags and the default panel.
    static constexpr uint8_t kTabSettingsVersion = 20;

    TabLayoutObject() : ContainerLayoutObject(kTabControlObject) {}

    /// How wide the tabs are made (0 to 4) with the modifier, in points, that
    /// some of the rules take; the units the modifier is shown in (0 inches,
    /// 1 centimetres, 2 points). Kept for the tab layout; stored with the control.
    int16_t GetTabWidthStyle() const { return mTabWidthStyle; }
    void SetTabWidthStyle(int16_t style) { mTabWidthStyle = style < 0 || style > 4 ? int16_t(0) : style; }
    int16_t GetTabWidthUnits() const { return mTabWidthUnits; }
    void SetTabWidthUnits(int16_t units) { mTabWidthUnits = units < 0 || units > 2 ? int16_t(2) : units; }
    int16_t GetTabWidthModifier() const { return mTabWidthModifier; }
    void SetTabWidthModifier(int16_t points) { mTabWidthModifier = points < 0 ? int16_t(0) : points; }
    /// The tab width rules: each tab as wide as its label; its label and the
    /// modifier; every tab as wide as the widest label; its label but at
    /// least the modifier; the modifier whatever the label.
    enum TabWidthStyle : int16_t {
        kLabelWidth = 0,
        kLabelWidthPlus = 1,
        kSameWidth = 2,
        kMinimumWidth = 3,
        kFixedWidth = 4,
    };
    /// Tab flag: the tabs share one width, the widest any of them takes by
    /// the width rule.
    static constexpr uint16_t kShareTabWidthsFlag = 256;
    /// Where the tabs lie along the strip: the control's own normal-state
    /// text alignment (1 left, 2 centre, 3 right, 4 full: widened to fill it).
    enum TabJustification : int32_t { kJustifyLeft = 1, kJustifyCenter = 2, kJustifyRight = 3, kJustifyFull = 4 };
    int32_t GetTabJustification() const;
    uint16_t GetTabFlags() const { return mTabFlags; }
    bool HasTabFlag(uint16_t bits) const { return (mTabFlags & bits) != 0; }
    void SetTabFlag(uint16_t bits, bool on) { mTabFlags = on ? uint16_t(mTabFlags | bits) : uint16_t(mTabFlags & ~bits); }

    /// The panel shown first when the layout is shown; the first panel
    /// when none was chosen or the one chosen is gone.
    Panel* GetDefaultPanel(const LayoutObjectStore& store) const;
    /// False, nothing changed, for a panel that is not one of this control's.
    bool MakePanelDefault(const LayoutObjectStore& store, const LayoutObject& panel);
    /// The panel's place among the control's panels, from 0; -1 when it is not one.
    int32_t GetPanelIndex(const LayoutObjectStore& store, const LayoutObject& panel) const;
    /// None past the last panel.
    Panel* GetPanelAt(const LayoutObjectStore& store, int32_t index) const;

    /// The height of the strip that holds the tabs, as the last tab layout left it.
    Coord GetTabStripHeight() const { return mTabStripHeight; }
    std::vector<Panel*> GetPanels(const LayoutObjectStore& store) const;

    /// Lays the tabs out: the strip is as high as the font's ascent and
    /// descent with room above and below; each tab is as wide as its width
    /// rule makes it from its text with room at either side (all as wide as
    /// the widest when they share widths), and the tabs lie along the strip
    /// as the justification says. Tabs wider together than the control are
    /// narrowed in proportion, so that every tab stays on it.
    void LayoutPanels(const LayoutObjectStore& store, IPanelTextMetric& metric, Coord ascent, Coord descent);
    /// Whether no panel's label changes with the record (no merge fields), so
    /// that a picture of the control serves every record.
    bool IsAllPanelTextConstant(const LayoutObjectStore& store) const;

protected:
    void WriteKindData(SwapOStream& out) const override;
    bool ReadKindData(SwapIStream& in, uint8_t version) override;
    void WriteLateKindData(SwapOStream& out) const override;
    bool ReadLateKindData(SwapIStream& in) override;

private:
    int16_t mTabStripHeight{0};
    int16_t mTabWidthStyle{0};
    int16_t mTabWidthUnits{2};
    int16_t mTabWidthModifier{0};
    uint16_t mTabFlags{0};
    /// The default panel's serial; 0 for none.
    uint64_t mDefaultPanel{0};
};

} // namespace Quarn
