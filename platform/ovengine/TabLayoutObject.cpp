/*
 * Works out where the tabs of a tab control stand, finds and chooses its panels, and writes the
 * results to object records. The control holds no list of panels: GetPanels gathers them from the
 * store at each call, and the index, default and layout methods go through it, so an index is good
 * only while the store keeps its order. LayoutPanels leaves places and corners in the panels and
 * the strip height in the control, where they stay until the next layout or record read.
 */
#include "ovengine/TabLayoutObject.h"

#include "basekit/SwapStream.h"

#include <algorithm>
#include <istream>
#include <cmath>

namespace Quarn {

namespace {
// Rounds to the nearest whole point and clamps to 0 to 32767, so an oversized sum cannot wrap to a
// negative position.
int16_t ToShort(double value) {
    return static_cast<int16_t>(std::clamp(std::lround(value), 0L, 32767L));
}
} // namespace

TabLayoutObject* TabLayoutObject::Panel::GetControl(const LayoutObjectStore& store) const {
    auto* control = dynamic_cast<TabLayoutObject*>(store.Get(GetParentKey()));
    return control;
}

bool TabLayoutObject::Panel::IsActivePanel(const LayoutObjectStore& store) const {
    const TabLayoutObject* control = GetControl(store);
    // The store answers with an object, so the test is by address: a copy of the front panel does
    // not count as active.
    return control && store.GetVisiblePanel(*control) == this;
}

bool TabLayoutObject::Panel::MakePanelActive(LayoutObjectStore& store) const {
    const TabLayoutObject* control = GetControl(store);
    return control && store.SetVisiblePanel(*control, *this);
}

void TabLayoutObject::Panel::WriteLateKindData(SwapOStream& out) const {
    out.Put(mTabLeft);
    out.Put(mTabWidth);
    out.Put(mCornerFlags);
    out.Put(mPanelFlags);
}

bool TabLayoutObject::Panel::ReadLateKindData(SwapIStream& in) {
    int16_t left = 0, width = 0;
    uint8_t corners = 0;
    in.Get(left);
    in.Get(width);
    in.Get(corners);
    in.Get(mPanelFlags);
    // Place and corners wait in locals until the whole read succeeded, then pass through the
    // setters, which turn a negative width into 0 and drop unknown corner bits. The panel flags go
    // straight into the member.
    if (in->fail()) return false;
    SetTabPlace(left, width);
    SetCornerFlags(corners);
    return true;
}

std::vector<TabLayoutObject::Panel*> TabLayoutObject::GetPanels(const LayoutObjectStore& store) const {
    std::vector<Panel*> panels;
    for (LayoutObject* child : store.GetChildren(GetKey()))
        if (auto* panel = dynamic_cast<Panel*>(child)) panels.push_back(panel);
    return panels;
}

int32_t TabLayoutObject::GetTabJustification() const {
    const OVStyle::Value* value = GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kTextAlign);
    const auto* align = value ? std::get_if<int32_t>(value) : nullptr;
    // A missing value, one of another type, or a number outside 1 to 4 falls back to left.
    return align && *align >= kJustifyLeft && *align <= kJustifyFull ? *align : kJustifyLeft;
}

void TabLayoutObject::LayoutPanels(const LayoutObjectStore& store, IPanelTextMetric& metric, Coord ascent,
                                   Coord descent) {
    // Negative metrics count as 0. An ascent of 12 and a descent of 3 make a strip of 15 + 2 * 5 =
    // 25.
    const double textHeight = std::max(0.0, double(ascent)) + std::max(0.0, double(descent));
    mTabStripHeight = ToShort(std::ceil(textHeight) + 2 * kTabTextPaddingY);
    const std::vector<Panel*> panels = GetPanels(store);
    const double modifier = std::max<double>(mTabWidthModifier, 0);
    std::vector<double> widths;
    for (const Panel* panel : panels) {
        const double text = std::max(0.0, double(metric.GetPanelTextWidth(*panel)));
        // Labels 30 and 50 wide give tabs of 54 and 74; a label that measures 0 still gets 24.
        widths.push_back(std::max<double>(std::ceil(text) + 2 * kTabTextPaddingX, kMinTabWidth));
    }
    const double widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
    for (double& width : widths) {
        switch (mTabWidthStyle) {
        case kLabelWidthPlus: width += modifier; break;
        case kSameWidth: width = widest; break;
        case kMinimumWidth: width = std::max(width, modifier); break;
        // A fixed width of 0 would leave no tab to click.
        case kFixedWidth: width = std::max<double>(modifier, kMinTabWidth); break;
        default: break;
        }
    }
    // Runs after the width rule, so the shared width includes the modifier: 54 and 74 with a
    // modifier of 10 become 64 and 84, then 84 each.
    if (HasTabFlag(kShareTabWidthsFlag) && !widths.empty()) {
        const double shared = *std::max_element(widths.begin(), widths.end());
        std::fill(widths.begin(), widths.end(), shared);
    }
    double total = 0;
    for (double width : widths)
        total += width;
    const double room = std::max(0.0, double(GetBounds().width));
    const int32_t justification = GetTabJustification();
    // Too wide together they are narrowed in proportion; full justification
    // widens them the same way until they reach across the control.
    const double scale =
        total > 0 && (total > room || justification == kJustifyFull) ? room / total : 1.0;
    // Nothing is spare once the tabs were scaled. Tabs of 54 and 74 in a room of 200 leave 72, so
    // centred they start at 36; in a room of 64 they shrink by half to 27 and 37, and the second
    // may then start only at 27.
    const double spare = std::max(0.0, room - total * scale);
    double left = justification == kJustifyCenter ? std::floor(spare / 2) : justification == kJustifyRight ? spare : 0;
    for (size_t i = 0; i < panels.size(); ++i) {
        // Both edges are floored from the running position and the width is their difference, so
        // neighbours meet without a gap: two tabs of 30.5 get edges 0, 30 and 61, and widths 30
        // and 31.
        const int16_t tabLeft = ToShort(std::floor(left));
        left += widths[i] * scale;
        const int16_t tabRight = ToShort(std::floor(left));
        panels[i]->SetTabPlace(tabLeft, int16_t(tabRight - tabLeft));
        uint8_t corners = 0;
        if (tabLeft == 0) corners |= Panel::kSquareTopLeftCorner;
        if (tabRight >= ToShort(room)) corners |= Panel::kSquareTopRightCorner;
        panels[i]->SetCornerFlags(corners);
    }
}

bool TabLayoutObject::IsAllPanelTextConstant(const LayoutObjectStore& store) const {
    for (const Panel* panel : GetPanels(store))
        if (panel->HasTextFlag(kMergeFieldsTextFlag)) return false;
    return true;
}

TabLayoutObject::Panel* TabLayoutObject::GetDefaultPanel(const LayoutObjectStore& store) const {
    const std::vector<Panel*> panels = GetPanels(store);
    // The stored serial may name a panel that is gone; it is then left as it is and the first
    // panel stands in.
    for (Panel* panel : panels)
        if (panel->GetKey().GetValue() == mDefaultPanel) return panel;
    return panels.empty() ? nullptr : panels.front();
}

bool TabLayoutObject::MakePanelDefault(const LayoutObjectStore& store, const LayoutObject& panel) {
    if (GetPanelIndex(store, panel) < 0) return false;
    mDefaultPanel = panel.GetKey().GetValue();
    return true;
}

int32_t TabLayoutObject::GetPanelIndex(const LayoutObjectStore& store, const LayoutObject& panel) const {
    const std::vector<Panel*> panels = GetPanels(store);
    for (size_t i = 0; i < panels.size(); ++i)
        if (panels[i] == &panel) return static_cast<int32_t>(i);
    return -1;
}

TabLayoutObject::Panel* TabLayoutObject::GetPanelAt(const LayoutObjectStore& store, int32_t index) const {
    const std::vector<Panel*> panels = GetPanels(store);
    return index >= 0 && size_t(index) < panels.size() ? panels[size_t(index)] : nullptr;
}

void TabLayoutObject::WriteKindData(SwapOStream& out) const {
    out.Put(mTabWidthStyle);
    out.Put(mTabWidthUnits);
    out.Put(mTabWidthModifier);
    out.Put(mTabFlags);
    out.Put(mDefaultPanel);
}

bool TabLayoutObject::ReadKindData(SwapIStream& in, uint8_t version) {
    // Older records hold none of these fields: nothing may be read from the stream, and the
    // members keep their values.
    if (version < kTabSettingsVersion) return true;
    int16_t style = 0, units = 0, modifier = 0;
    uint16_t flags = 0;
    uint64_t defaultPanel = 0;
    in.Get(style);
    in.Get(units);
    in.Get(modifier);
    in.Get(flags);
    in.Get(defaultPanel);
    if (in->fail()) return false;
    SetTabWidthStyle(style);
    SetTabWidthUnits(units);
    SetTabWidthModifier(modifier);
    mTabFlags = flags;
    mDefaultPanel = defaultPanel;
    return true;
}

void TabLayoutObject::WriteLateKindData(SwapOStream& out) const {
    out.Put(mTabStripHeight);
}

bool TabLayoutObject::ReadLateKindData(SwapIStream& in) {
    in.Get(mTabStripHeight);
    return !in->fail();
}

} // namespace Quarn
