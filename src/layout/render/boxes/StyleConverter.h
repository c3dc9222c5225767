#pragma once

#include "layout/render/boxes/BoxLength.h"
#include "ovengine/OVStyleConverter.h"
#include "viewkit/IGraphics.h"

#include <memory>
#include <vector>

/// A shadow in view units.
struct BoxShadow {
    igColor color;
    Quarn::Coord offsetX;
    Quarn::Coord offsetY;
    Quarn::Coord blurRadius;
    Quarn::Coord spread;
    bool inset{false};
};

/// The drawing side's reader of one style for one component, state and box
/// rectangle: CSS lengths, gradients, shadows, and the classification of
/// backgrounds that decides how a box is drawn and cached.
class StyleConverter : public Quarn::BaseStyleConverter {
public:
    /// Background fill kinds.
    enum FillKind : int32_t { kNoFill = 0, kColorFill = 1, kGradientFill = 2, kPictureFill = 3 };
    /// Gradient directions: vertical and horizontal gradients can be cached as
    /// a strip and stretched; the others cannot.
    enum GradientDirection : int32_t {
        kNoGradient = 0,
        kVerticalGradient = 1,
        kHorizontalGradient = 2,
        kOtherGradient = 3
    };

    StyleConverter(const Quarn::CoordRect& rect, const Quarn::IStyle* style,
                   Quarn::OVStyle::Component component, Quarn::OVStyle::State state);
    ~StyleConverter() override;

    BoxLength GetLength(Quarn::OVStyle::Property lengthProperty) const;
    Quarn::OVStyle::Image GetImage(Quarn::OVStyle::Property imageProperty) const;
    std::vector<Quarn::OVStyle::BackgroundSize> GetBackgroundSizes() const { return GetBackgroundSizeList(); }
    std::vector<Quarn::OVStyle::BackgroundRepeat> GetBackgroundRepeats() const {
        return GetBackgroundRepeatList();
    }

    std::unique_ptr<igGradient> BuildGradient(const Quarn::OVStyle::Gradient& gradient,
                                              Quarn::OVStyle::Property property) const;
    /// The gradient of the index-th background image; none when it is not one.
    std::unique_ptr<igGradient> GetBackgroundGradient(Quarn::OVStyle::Property backgroundImageProperty,
                                                      size_t index) const;
    BoxShadow ConvertShadow(const Quarn::OVStyle::Shadow& shadow) const;

    int32_t GetBackgroundFillKind() const;
    int32_t GetGradientDirectionKind() const;
    int32_t GetImageDisplayMode(Quarn::OVStyle::Property property) const;
    int32_t GetFillDisplayMode(Quarn::OVStyle::Property property) const;
    /// 3 with a border image; else 1 when the first background size is cover and
    /// 2 when it is contain; else 4 when the first layer repeats horizontally; else 0.
    int32_t GetBackgroundImageSizing() const;

    bool HasBorderImage() const;
    /// A style colour as drawn; no colour is clear.
    static igColor ToColor(const Quarn::OVStyle::Color& color);
};
