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

    TabLayoutObject() : ContainerLayoutObject(kTabControlObject) {}

    /// The height of the strip that holds the tabs, as the last tab layout left it.
    Coord GetTabStripHeight() const { return mTabStripHeight; }
    std::vector<Panel*> GetPanels(const LayoutObjectStore& store) const;

    /// Lays the tabs out from the left: the strip is as high as the font's
    /// ascent and descent with room above and below; each tab is as wide as
    /// its text with room at either side. Tabs wider together than the
    /// control are narrowed in proportion, so that every tab stays on it.
    void LayoutPanels(const LayoutObjectStore& store, IPanelTextMetric& metric, Coord ascent, Coord descent);
    /// Whether no panel's label changes with the record (no merge fields), so
    /// that a picture of the control serves every record.
    bool IsAllPanelTextConstant(const LayoutObjectStore& store) const;

protected:
    void WriteLateKindData(SwapOStream& out) const override;
    bool ReadLateKindData(SwapIStream& in) override;

private:
    int16_t mTabStripHeight{0};
};

} // namespace Quarn
