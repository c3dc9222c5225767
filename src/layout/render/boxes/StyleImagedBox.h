#pragma once

#include "layout/render/boxes/BoxBorderSet.h"
#include "layout/render/boxes/BoxLength.h"
#include "layout/render/boxes/StyleConverter.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace Quarn {
class LayoutObject;
class OVFileUser;
class OVWindowModel;
} // namespace Quarn

/// What a box reads of the layout view it is drawn in: its print flags
/// (0x800 blank form with underlined fields, 0x4000 with boxed fields).
struct BoxLayoutViewInfo {
    uint32_t printFlags{0};
};

/// The resolved drawing description of one style component of one object in
/// one state, laid out in one rectangle. Immutable once built, except for
/// MoveToRect and SetCachedRect.
class StyleImagedBox {
public:
    /// Shapes: an ellipse, or a rounded rectangle for any other value.
    static constexpr int32_t kEllipseShape = 1;

    /// The box of objects without a style: no sides, black colours, zero lengths.
    StyleImagedBox() = default;
    StyleImagedBox(const Quarn::CoordRect& rect, Quarn::OVWindowModel* windowModel,
                   const Quarn::IStyle* style, Quarn::OVStyle::Component component,
                   Quarn::OVStyle::State state, int32_t shape, const BoxLayoutViewInfo* layoutView,
                   bool ignoreBlankForm, const Quarn::LayoutObject* layoutObject);
    ~StyleImagedBox();
    StyleImagedBox(const StyleImagedBox&) = delete;
    StyleImagedBox& operator=(const StyleImagedBox&) = delete;

    /// The one empty box of the process.
    static const StyleImagedBox& GetEmptyBox();

    /// Takes a new rectangle: the content rectangle follows, and the radii are
    /// read again when the size changed. Backgrounds, borders and shadows stay.
    void MoveToRect(const Quarn::CoordRect& rect, const Quarn::IStyle* style,
                    Quarn::OVStyle::Component component, Quarn::OVStyle::State state);
    void SetCachedRect(const Quarn::CoordRect& rect, Quarn::CoordSize size);

    /// The CSS overlap rule: all four radii shrink by one factor until
    /// opposite corners fit along every side. True when they had to.
    static bool ScaleCornerRadiiToFit(Quarn::CoordSize& topLeft, Quarn::CoordSize& topRight,
                                      Quarn::CoordSize& bottomRight, Quarn::CoordSize& bottomLeft,
                                      const Quarn::CoordRect& rect);
    /// A picture of the picture library of the window's layout (the pictures
    /// its theme keeps), decoded, and its dimensions; none when there is no
    /// such picture or it is no raster picture that decodes.
    static IImage::Ptr LoadLibraryPicture(const Quarn::OVWindowModel* windowModel, uint64_t pictureKey,
                                          Quarn::CoordSize& dimensions);
    /// The entry index mod count of a list; none for an empty list.
    static const Quarn::OVStyle::Image* BackgroundImageLayerAt(const std::vector<Quarn::OVStyle::Image>& list,
                                                               size_t index);
    static const Quarn::OVStyle::Shadow* BoxShadowLayerAt(const std::vector<Quarn::OVStyle::Shadow>& list,
                                                          size_t index);

    /// Where a button's icon of `iconSize` is drawn in `box` for a picture of
    /// `natural` size (an SVG icon fills the square), by the text alignment
    /// (1 left, 2 centre, 3 right, 4 justified) and vertical alignment (0 top,
    /// 1 centre, 2 bottom).
    static Quarn::CoordRect PlaceIcon(const Quarn::CoordRect& box, Quarn::Coord iconSize,
                                      Quarn::CoordSize natural, bool isSVG, int32_t textAlign,
                                      int32_t verticalAlign);

    Quarn::OVWindowModel* windowModel{nullptr};
    Quarn::CoordRect rect;
    Quarn::CoordRect contentRect;
    BoxBorderSet borders;
    Quarn::CoordSize topLeftRadius;
    Quarn::CoordSize topRightRadius;
    Quarn::CoordSize bottomLeftRadius;
    Quarn::CoordSize bottomRightRadius;
    BorderSide baselineBorder;
    BorderSide repetitionBorder;
    BoxBackgroundLayers backgroundLayers;
    int32_t position{0};
    int32_t floatValue{0};
    int32_t clear{0};
    BoxLength width;
    BoxLength height;
    BoxLength left;
    BoxLength right;
    BoxLength top;
    BoxLength bottom;
    BoxLength marginLeft;
    BoxLength marginRight;
    BoxLength marginTop;
    BoxLength marginBottom;
    BoxLength paddingLeft;
    BoxLength paddingRight;
    BoxLength paddingTop;
    BoxLength paddingBottom;
    int32_t boxSizing{0};
    /// Left, top, right, bottom.
    std::array<Quarn::Coord, 4> margins{};
    Quarn::CoordSize tabTopLeftRadius;
    Quarn::CoordSize tabTopRightRadius;
    int32_t iconType{0};
    igColor iconColor{0, 0, 0, 1};
    std::unique_ptr<Quarn::OVStyle::Gradient> iconGradient;
    int32_t backgroundFillKind{StyleConverter::kNoFill};
    bool hasShadow{false};
    bool shadowFromFillEffect{false};
    BoxShadow shadow;
    int32_t shape{0};
    bool useDefaultAppearance{false};
    bool dependsOnRect{false};
    bool noLayoutView{false};
    bool blankFormOnly{false};
    bool radiiScaled{false};
    struct CachedRect {
        Quarn::CoordRect rect;
        Quarn::CoordSize size;
    };
    std::optional<CachedRect> cachedRect;

private:
    void ReadLengths(const StyleConverter& converter, int32_t objectType);
    void ReadBorders(const StyleConverter& converter, const StyleConverter& repeatConverter);
    void ReadRadii(const StyleConverter& converter);
    void ReadBorderImage(const StyleConverter& converter);
    void ReadBackgroundLayers(const StyleConverter& converter);
    void AdjustTextBoxInnerBorder(const StyleConverter& converter, int32_t objectType);
    void ApplyLayoutModeOutlines(Quarn::OVStyle::Component component, int32_t objectType);
    void ApplyPartSeparators(const StyleConverter& converter, Quarn::OVStyle::Component component,
                             int32_t objectType);
    void ApplyFixedWidths(Quarn::OVStyle::Component component, const Quarn::LayoutObject& object);
    void ComputeContentRect();
};
