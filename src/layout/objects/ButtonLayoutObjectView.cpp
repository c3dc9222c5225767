#include "layout/objects/ButtonLayoutObjectView.h"

#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/svg/SVGDocument.h"
#include "layout/objects/IconBlockView.h"
#include "layout/objects/behaviors/KindLayoutObjectBehaviors.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVStyle.h"
#include "viewkit/IGraphics.h"
#include "viewkit/TextShaping.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <variant>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::OVStyle;

namespace {

/// Follows the block's width and height.
constexpr uint32_t kFollowSize = 18;
constexpr Coord kIconSpacing = 4;
constexpr Coord kContentPadding = 4;
/// The height of the label's line.
constexpr double kLabelLineHeight = ButtonLayoutObjectView::kLabelFontSize * 1.25;

double MeasureLabelText(const std::u16string& label) {
    igTextSpan span;
    span.length = label.size();
    span.size = ButtonLayoutObjectView::kLabelFontSize;
    return igMeasureText(label, span);
}

struct NamedIcon {
    const char16_t* name;
    const char* source;
};
// The program's own button icons.
constexpr NamedIcon kIcons[] = {
    {u"list", "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
              "<g class='ov_fill' fill='black'>"
              "<rect x='1' y='2' width='3' height='2'/><rect x='6' y='2' width='9' height='2'/>"
              "<rect x='1' y='7' width='3' height='2'/><rect x='6' y='7' width='9' height='2'/>"
              "<rect x='1' y='12' width='3' height='2'/><rect x='6' y='12' width='9' height='2'/></g></svg>"},
    {u"person", "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
                "<g class='ov_fill' fill='black'><circle cx='8' cy='5' r='3.5'/>"
                "<path d='M1 15 C1 10 15 10 15 15 Z'/></g></svg>"},
};

/// The icon and the label, drawn above the button's boxes.
class ButtonContentView : public BaseView {
public:
    explicit ButtonContentView(ButtonLayoutObjectView& owner) : mOwner(owner.ID()) {}
    void DrawView(IGraphics& graphics, const CoordRect&) override {
        if (auto* owner = dynamic_cast<ButtonLayoutObjectView*>(ViewByIDIfExists(mOwner)))
            owner->DrawContent(graphics);
    }
    // The label follows the object's text and state: drawn afresh each time.
    ImageCacheEntry::Ptr CreateImageCacheForView() override { return nullptr; }
    IView* HitTest(Quarn::CoordPoint) override { return nullptr; }

private:
    ViewID mOwner;
};

} // namespace

const char* ButtonLayoutObjectView::FindIconSource(const Quarn::unistring& name) {
    for (const NamedIcon& icon : kIcons)
        if (name == Quarn::unistring(icon.name)) return icon.source;
    return nullptr;
}

CSSBlockView* ButtonLayoutObjectView::BuildSubviews() {
    CSSBlockView* inner = LayoutObjectView::BuildSubviews();
    if (!inner) return inner;
    for (IView* child : inner->GetChildren())
        if (dynamic_cast<ButtonContentView*>(child)) return inner;
    auto* content = new ButtonContentView(*this);
    inner->AddChild(content);
    content->Release();
    content->SetFrame(inner->GetBounds());
    content->SetAutoresizingMask(kFollowSize);
    return inner;
}

Quarn::unistring ButtonLayoutObjectView::GetLabel() const {
    const Quarn::LayoutObject* object = GetLayoutObject();
    return object ? object->GetText() : Quarn::unistring();
}

ButtonContentLayout::Placed ButtonLayoutObjectView::PlaceContent() {
    const CoordRect bounds = GetBounds();
    ButtonContentLayout layout;
    layout.contentWidth = std::max(0.0, double(bounds.width) - 2 * kContentPadding);
    layout.contentHeight = std::max(0.0, double(bounds.height) - 2 * kContentPadding);
    layout.paddingLeft = kContentPadding;
    layout.paddingTop = kContentPadding;
    layout.iconSpacing = kIconSpacing;
    layout.textAlign = GetTextAlign();
    layout.textVerticalAlign = 1;
    if (const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject())) {
        layout.iconPosition = button->GetIconPosition();
        layout.glyphSize = button->GetGlyphSize();
    }
    const std::u16string label = GetLabel();
    return layout.Arrange([&](const CoordRect& box) {
        const double width = std::min(double(box.width), MeasureLabelText(label));
        return Quarn::CoordSize{width, std::min(double(box.height), kLabelLineHeight)};
    });
}

int32_t ButtonLayoutObjectView::GetTextAlign() const {
    const Quarn::LayoutObject* object = GetLayoutObject();
    const OVStyle::Value* value =
        object ? object->GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kTextAlign) : nullptr;
    const int32_t* align = value ? std::get_if<int32_t>(value) : nullptr;
    return align ? *align : int32_t(OVStyle::kAlignCenter);
}

std::optional<Quarn::CoordSize> ButtonLayoutObjectView::MeasureLabel() const {
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    if (!button || button->GetIconPosition() == Quarn::ButtonLayoutObject::kIconOnly) return std::nullopt;
    const Quarn::unistring label = GetLabel();
    if (label.empty()) return std::nullopt;
    double width = MeasureLabelText(label);
    double height = kLabelLineHeight;
    // The icon keeps its place beside or above the label: the text alone
    // would leave the two overlapping.
    const double icon = Coord(button->GetGlyphSize() + 2.0);
    switch (button->GetIconPosition()) {
    case Quarn::ButtonLayoutObject::kIconLeft:
    case Quarn::ButtonLayoutObject::kIconRight:
        width += icon + double(kIconSpacing);
        height = std::max(height, icon);
        break;
    case Quarn::ButtonLayoutObject::kIconAbove:
    case Quarn::ButtonLayoutObject::kIconBelow:
        width = std::max(width, icon);
        height += icon + double(kIconSpacing);
        break;
    default:
        break;
    }
    return Quarn::CoordSize{width, height};
}

void ButtonLayoutObjectView::LayoutContents(const CoordRect& bounds) {
    LayoutObjectView::LayoutContents(bounds);
    if (mFittingToText) return;
    if (const std::optional<Quarn::CoordSize> needed = MeasureLabel()) {
        FitWidthToText(needed->width, GetTextAlign());
        FitHeightToText(needed->height);
    }
}

bool ButtonLayoutObjectView::MayFitToText() {
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    // A bar places its segments itself.
    if (!button || button->IsSegment() || IsLayoutModeWindow()) return false;
    return GetTopLevelView() && !IsInOrphanedHierarchy();
}

void ButtonLayoutObjectView::ApplyFittedFrame(const CoordRect& frame) {
    mFittingToText = true;
    SetFrame(frame);
    LayoutIfNeeded(true);
    NeedsDisplay(true);
    mFittingToText = false;
}

Quarn::CoordSize ButtonLayoutObjectView::FitWidthToText(Coord textWidth, int32_t alignment) {
    if (!MayFitToText()) return {};
    const CoordRect frame = GetFrame();
    const CoordRect fitted = FitButtonWidthToText(frame, textWidth, 2 * double(kContentPadding),
                                                  ComputeFrameRect(nullptr).width, alignment, false);
    if (!(fitted == frame)) ApplyFittedFrame(fitted);
    return {fitted.width, fitted.height};
}

Quarn::CoordSize ButtonLayoutObjectView::FitHeightToText(Coord textHeight) {
    if (!MayFitToText()) return {};
    const CoordRect frame = GetFrame();
    double maxBottom = Coord::kMaximum;
    if (const PartsView* row = GetPartsView(); row && row->GetOwnRow()) {
        const CoordRect inRow = GetParent() ? GetParent()->GetBoundingRectOfRectInTermsOfView(frame, row) : frame;
        maxBottom = double(frame.y) + (double(row->GetBounds().Bottom()) - double(inRow.y));
    }
    const CoordRect fitted = FitButtonHeightToText(frame, textHeight, 2 * double(kContentPadding),
                                                   ComputeFrameRect(nullptr).height, maxBottom, false);
    if (!(fitted == frame)) ApplyFittedFrame(fitted);
    return {fitted.width, fitted.height};
}

void ButtonLayoutObjectView::DrawContent(IGraphics& graphics) {
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    if (!button) return;
    const ButtonContentLayout::Placed placed = PlaceContent();
    graphics.SaveState();
    if (button->HasIcon()) {
        const double glyph = std::min({double(button->GetGlyphSize()), double(placed.icon.width),
                                       double(placed.icon.height)});
        const CoordRect target{placed.icon.x + (placed.icon.width - glyph) / 2,
                               placed.icon.y + (placed.icon.height - glyph) / 2, glyph, glyph};
        if (const SVGDocument* document = GetFieldIconDocument(FindIconSource(button->GetIconName()))) {
            SVGFillPaint paint;
            paint.color = igColor::kBlack;
            graphics.SaveState();
            document->DrawInRect(&graphics, target, &paint);
            graphics.RestoreState();
        }
    }
    const Quarn::unistring label = GetLabel();
    if (button->HasLabel() && !label.empty()) {
        const double width = MeasureLabelText(label);
        const CoordRect& box = placed.label;
        graphics.ClipToRect(box);
        graphics.SetFillColor(igColor::kBlack);
        const double room = std::max(0.0, double(box.width) - width);
        const int32_t align = GetTextAlign();
        const double x = double(box.x) + (align == OVStyle::kAlignLeft || align == OVStyle::kAlignJustify ? 0.0
                                          : align == OVStyle::kAlignRight                                 ? room
                                                                                                          : room / 2);
        const double baseline = double(box.y) + (double(box.height) + kLabelFontSize * 0.7) / 2;
        graphics.DrawText(label, {x, baseline}, kLabelFontSize);
    }
    graphics.RestoreState();
}

int32_t ButtonLayoutObjectView::Automation_GetViewType() const {
    const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject());
    return button && button->IsSegment() ? kSegmentViewType : kButtonViewType;
}

std::string ButtonLayoutObjectView::Automation_GetAutomationIdentificationAsUTF8String() const {
    return "Button: " + std::to_string(ID());
}

bool ButtonLayoutObjectView::Automation_IsSelected() const {
    const auto* segment = dynamic_cast<const BrowseSegmentLayoutObjectBehavior*>(GetBehavior().get());
    return segment && segment->IsChecked();
}
