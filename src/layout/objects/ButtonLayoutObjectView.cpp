#include "layout/objects/ButtonLayoutObjectView.h"

#include "layout/render/boxes/CSSBlockView.h"
#include "layout/render/svg/SVGDocument.h"
#include "layout/objects/IconBlockView.h"
#include "layout/objects/behaviors/KindLayoutObjectBehaviors.h"
#include "ovengine/LayoutObject.h"
#include "viewkit/IGraphics.h"
#include "viewkit/TextShaping.h"
#include "viewkit/Viewkit.h"

#include <algorithm>

using Quarn::Coord;
using Quarn::CoordRect;

namespace {

/// Follows the block's width and height.
constexpr uint32_t kFollowSize = 18;
constexpr Coord kIconSpacing = 4;
constexpr Coord kContentPadding = 4;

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
    layout.textAlign = 2;
    layout.textVerticalAlign = 1;
    if (const auto* button = dynamic_cast<const Quarn::ButtonLayoutObject*>(GetLayoutObject())) {
        layout.iconPosition = button->GetIconPosition();
        layout.glyphSize = button->GetGlyphSize();
    }
    const std::u16string label = GetLabel();
    ButtonContentLayout::Placed placed = layout.Arrange([&](const CoordRect& box) {
        igTextSpan span;
        span.length = label.size();
        span.size = kLabelFontSize;
        const double width = std::min(double(box.width), igMeasureText(label, span));
        return Quarn::CoordSize{width, std::min(double(box.height), kLabelFontSize * 1.25)};
    });
    for (CoordRect* rect : {&placed.icon, &placed.label}) {
        rect->x = rect->x + kContentPadding;
        rect->y = rect->y + kContentPadding;
    }
    return placed;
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
        const std::u16string& text = label;
        igTextSpan span;
        span.length = text.size();
        span.size = kLabelFontSize;
        const double width = igMeasureText(text, span);
        const CoordRect& box = placed.label;
        graphics.ClipToRect(box);
        graphics.SetFillColor(igColor::kBlack);
        const double x = double(box.x) + std::max(0.0, (double(box.width) - width) / 2);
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
