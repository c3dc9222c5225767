/*
 * Resolves one style component in one state, for one rectangle, into the plain values a box is
 * drawn from: lengths, radii, borders, background layers and shadow. The constructor does this in
 * a fixed order, since later steps adjust what earlier ones read: lengths, then borders and
 * backgrounds or blank-form lines, then the content rectangle, and last the outlines, separators
 * and scroll-bar widths that depend on window or object. MoveToRect carries a finished box over to
 * another rectangle and recomputes just part of it. The static helpers load library pictures, fit
 * corner radii and place icons.
 */
#include "layout/render/boxes/StyleImagedBox.h"

#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ThemeDef.h"
#include "dbcore/DBData.h"
#include "layout/render/SVGDocumentCache.h"
#include "layout/render/svg/SVGDocument.h"
#include "viewkit/PictureCodecs.h"

#include <algorithm>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::CoordSize;
using Quarn::OVStyle;

namespace {

// The parsed SVG picture of the window layout's picture library, shared
// through the process's cache and counted for the window's file.
std::shared_ptr<const SVGDocument> AcquireLibrarySVG(const Quarn::OVWindowModel* model, uint64_t pictureKey) {
    Quarn::ThemeDef::Picture picture;
    // Pictures of other types are turned away here and SVG is turned away in LoadLibraryPicture,
    // so a given picture loads through one of the two at most.
    if (!model || !model->GetLayout() || !Quarn::ThemeDef::ReadLayoutPicture(*model->GetLayout(), pictureKey, picture) ||
        picture.type != Quarn::QuadChar::kType_SVG)
        return nullptr;
    Quarn::DBData data;
    // The bytes are moved into the container, so `picture` must not be read for them afterwards.
    data.SetAsContainer(picture.type, std::move(picture.bytes));
    return GetSVGDocumentCache().Acquire(data, &model->GetFileUser());
}

// Print flags of the layout view.
constexpr uint32_t kBlankFormUnderlined = 0x800;
constexpr uint32_t kBlankFormBoxed = 0x4000;
// Window model flags: outline fields, outline text boxes in layout mode.
constexpr uint32_t kOutlineFieldsFlag = 0x200;
constexpr uint32_t kOutlineTextBoxesFlag = 0x400;
// Layout-object flags: a field's (or portal's) two scroll-bar settings.
constexpr uint32_t kScrollBarFlags = 0x100 | 0x40000;
constexpr Coord kScrollBarWidth = 12;
constexpr Coord kBlankFormLineWidth = 0.25;

constexpr int32_t kLayoutMode = 2;
constexpr int32_t kPreviewMode = 3;
constexpr int32_t kPrintingMode = 4;
constexpr int32_t kListView = 1;
constexpr int32_t kTableView = 2;

// ReadLengths gives these components a fixed geometry in place of the style's own lengths.
constexpr OVStyle::Component kBlockComponents[] = {
    OVStyle::kSelf,  OVStyle::kInnerBorder, OVStyle::kTabInnerBorder, OVStyle::kPanelInnerBorder,
    OVStyle::kPanel, OVStyle::kPortalRow,   OVStyle::kAltPortalRow,
};

struct SideProperties {
    OVStyle::Property color;
    OVStyle::Property style;
    OVStyle::Property width;
};
constexpr SideProperties kLeftSide{OVStyle::kBorderLeftColor, OVStyle::kBorderLeftStyle,
                                   OVStyle::kBorderLeftWidth};
constexpr SideProperties kRightSide{OVStyle::kBorderRightColor, OVStyle::kBorderRightStyle,
                                    OVStyle::kBorderRightWidth};
constexpr SideProperties kTopSide{OVStyle::kBorderTopColor, OVStyle::kBorderTopStyle,
                                  OVStyle::kBorderTopWidth};
constexpr SideProperties kBottomSide{OVStyle::kBorderBottomColor, OVStyle::kBorderBottomStyle,
                                     OVStyle::kBorderBottomWidth};

BorderSide ReadSide(const StyleConverter& converter, const SideProperties& side) {
    // BorderSide takes colour, width, style, while SideProperties lists colour, style, width; the
    // order here matters.
    return {StyleConverter::ToColor(converter.GetColor(side.color)), converter.GetBorderWidth(side.width),
            converter.GetBorderStyle(side.style)};
}

BorderSide SolidSide(igColor color, Coord width) {
    return {color, width, OVStyle::kBorderSolid};
}

// Auto and other units without a fixed size count as 0; 10 percent of a basis of 200 gives 20.
Coord Resolve(const BoxLength& length, Coord basis) {
    if (length.unit == BoxLength::kPercent) return length.value * basis / 100;
    return length.unit == BoxLength::kAbsolute ? length.value : Coord(0);
}

// Style values 2 and 3 share drawing mode 1; 1 gives mode 0 and anything else mode 2.
int32_t RepeatMode(int32_t styleValue) {
    if (styleValue == 1) return 0;
    return styleValue == 2 || styleValue == 3 ? 1 : 2;
}

} // namespace

StyleImagedBox::StyleImagedBox(const CoordRect& boxRect, Quarn::OVWindowModel* model,
                               const Quarn::IStyle* style, OVStyle::Component component, OVStyle::State state,
                               int32_t boxShape, const BoxLayoutViewInfo* layoutView, bool ignoreBlankForm,
                               const Quarn::LayoutObject* layoutObject)
    : windowModel(model), rect(boxRect) {
    noLayoutView = layoutView == nullptr;
    shape = boxShape;
    const StyleConverter converter(rect, style, component, state);
    // The line between repetitions belongs to a component of its own, so it needs a second
    // converter for the same style and state.
    const StyleConverter repeatConverter(rect, style, OVStyle::kRepeatBorder, state);
    useDefaultAppearance = converter.GetEnumValue(OVStyle::kUseDefaultAppearance) != 0;
    const int32_t objectType = style ? style->GetObjectType() : OVStyle::kNoObjectType;

    ReadLengths(converter, objectType);

    // Blank-form printing draws fields as lines, whatever their style says.
    const bool isField = style && Quarn::ObjectStyle::IsFieldType(objectType);
    // For an object that is not a field, or without a layout view, the flags are 0 and the style
    // is drawn as usual.
    const uint32_t printFlags = isField && layoutView ? layoutView->printFlags : 0;
    const bool underlined = (printFlags & kBlankFormUnderlined) != 0;
    const bool boxed = (printFlags & kBlankFormBoxed) != 0;
    const bool tableBrowse =
        windowModel && windowModel->GetViewStyle() == kTableView && windowModel->GetUserMode() != kLayoutMode;
    const BorderSide blankLine = SolidSide(igColor::kBlack, kBlankFormLineWidth);

    // Boxed wins over underlined when both flags are set. An underlined field gets its line from
    // the self component in a table outside layout mode and from the baseline component elsewhere,
    // so the line is not drawn twice. Borders, radii and backgrounds of the style are not read in
    // this branch.
    if (!ignoreBlankForm && (underlined || boxed)) {
        if (component == OVStyle::kSelf) {
            backgroundLayers.backgroundColor = igColor::kTransparentWhite;
            blankFormOnly = true;
            if (boxed)
                borders.left = borders.right = borders.top = borders.bottom = blankLine;
            else if (tableBrowse)
                borders.bottom = blankLine;
        } else if (component == OVStyle::kInnerBorder) {
            backgroundLayers.backgroundColor = igColor::kTransparentWhite;
            blankFormOnly = true;
            // The inner border carries the line between repetitions for boxed fields only;
            // underlined ones get none here.
            if (boxed) repetitionBorder = blankLine;
        } else if (component == OVStyle::kBaseline && underlined && !tableBrowse) {
            borders.bottom = blankLine;
        }
    } else {
        // An ellipse has no corners to round, so its radii are left unread here and in MoveToRect.
        if (shape != kEllipseShape) ReadRadii(converter);
        ReadBorders(converter, repeatConverter);
        // Must follow ReadBorders and ReadLengths, because it shrinks the widths and overrides the
        // paddings and offsets they set.
        AdjustTextBoxInnerBorder(converter, objectType);
        ReadBorderImage(converter);
        backgroundLayers.backgroundColor =
            StyleConverter::ToColor(converter.GetColor(OVStyle::kBackgroundColor));
        ReadBackgroundLayers(converter);
    }

    // Needs the final borders and paddings of the style. The outlines and separators added further
    // down come after it and so take no room from the content.
    ComputeContentRect();
    backgroundFillKind = converter.GetBackgroundFillKind();

    const std::vector<OVStyle::Shadow> shadows = converter.GetShadows(component);
    // Only the first shadow of the list is drawn, and only if it is switched on.
    hasShadow = !shadows.empty() && shadows.front().type == OVStyle::kShadowOn;
    if (hasShadow) {
        shadow = converter.ConvertShadow(shadows.front());
        // The fill effect is read from the self component, whichever component this box is for.
        shadowFromFillEffect = converter.GetEnumValue(OVStyle::kSelf, OVStyle::kFillEffect) == 4;
    }

    if (style && windowModel) {
        if (component == OVStyle::kSelf || (component == OVStyle::kBaseline && isField)) {
            ApplyLayoutModeOutlines(component, objectType);
        } else if (component == OVStyle::kInnerBorder && isField) {
            const int32_t fillEffect = converter.GetEnumValue(OVStyle::kSelf, OVStyle::kFillEffect);
            // With fill effect 1 or 2 the outline goes on the inner border's four sides. With
            // other effects a solid black line of 1 stands in for a missing line between
            // repetitions, in layout mode with field outlines on.
            if (fillEffect == 1 || fillEffect == 2)
                ApplyLayoutModeOutlines(component, objectType);
            else if (windowModel->HasFlag(kOutlineFieldsFlag) && windowModel->GetUserMode() == kLayoutMode &&
                     repetitionBorder.style == OVStyle::kBorderNone)
                repetitionBorder = SolidSide(igColor::kBlack, 1);
        }
    }
    // Runs after the shadow has been read, because a part's inner shadow replaces it.
    if (Quarn::ObjectStyle::IsPartType(objectType)) ApplyPartSeparators(converter, component, objectType);
    if (layoutObject) ApplyFixedWidths(component, *layoutObject);

    dependsOnRect = converter.DependsOnRect();
}

StyleImagedBox::~StyleImagedBox() = default;

const StyleImagedBox& StyleImagedBox::GetEmptyBox() {
    // Built on the first call and shared from then on, so callers get a reference that they must
    // not change.
    static const StyleImagedBox empty;
    return empty;
}

void StyleImagedBox::ReadLengths(const StyleConverter& converter, int32_t objectType) {
    const OVStyle::Component component = converter.GetComponent();
    const bool isBlock = std::find(std::begin(kBlockComponents), std::end(kBlockComponents), component) !=
                         std::end(kBlockComponents);
    // Contents normally fill their parent; those of portals, dot controls and popovers take
    // position and size from the style like other components.
    const bool fillsParent = component == OVStyle::kUnscrollableContents ||
                             (component == OVStyle::kContents && objectType != OVStyle::kPortal &&
                              objectType != OVStyle::kDotControl && objectType != OVStyle::kPopover);
    if (isBlock) {
        // The style's position, size and offsets are ignored for blocks: they have automatic size
        // and zero offsets on all sides.
        position = 3;
        floatValue = 3;
        clear = 4;
        width = height = BoxLength::Auto();
        left = right = top = bottom = BoxLength::Absolute(0);
        boxSizing = 1;
    } else if (fillsParent) {
        position = converter.GetEnumValue(OVStyle::kPosition);
        // The size is the parent's full size whatever the style says, but the position value still
        // comes from the style.
        width = height = BoxLength::Percent(100);
        floatValue = 3;
        clear = 4;
        boxSizing = 1;
        left = right = top = bottom = BoxLength::Auto();
    } else {
        position = converter.GetEnumValue(OVStyle::kPosition);
        floatValue = converter.GetEnumValue(OVStyle::kFloat);
        clear = converter.GetEnumValue(OVStyle::kClear);
        width = converter.GetLength(OVStyle::kWidth);
        height = converter.GetLength(OVStyle::kHeight);
        left = converter.GetLength(OVStyle::kLeft);
        right = converter.GetLength(OVStyle::kRight);
        top = converter.GetLength(OVStyle::kTop);
        bottom = converter.GetLength(OVStyle::kBottom);
        boxSizing = converter.GetEnumValue(OVStyle::kBoxSizing);
    }

    marginLeft = converter.GetLength(OVStyle::kMarginLeft);
    marginRight = converter.GetLength(OVStyle::kMarginRight);
    marginTop = converter.GetLength(OVStyle::kMarginTop);
    marginBottom = converter.GetLength(OVStyle::kMarginBottom);
    // The order of `margins` is left, top, right, bottom. It holds converted lengths, while the
    // four margin members above keep percentages and auto as they are.
    constexpr OVStyle::Property kMarginOrder[] = {OVStyle::kMarginLeft, OVStyle::kMarginTop,
                                                  OVStyle::kMarginRight, OVStyle::kMarginBottom};
    for (size_t i = 0; i < 4; ++i)
        margins[i] = converter.Convert(converter.GetLengthValue(kMarginOrder[i]), kMarginOrder[i]);
    paddingLeft = converter.GetLength(OVStyle::kPaddingLeft);
    paddingRight = converter.GetLength(OVStyle::kPaddingRight);
    paddingTop = converter.GetLength(OVStyle::kPaddingTop);
    paddingBottom = converter.GetLength(OVStyle::kPaddingBottom);
    tabTopLeftRadius = converter.GetRadius(OVStyle::kTabTopLeftRadius);
    tabTopRightRadius = converter.GetRadius(OVStyle::kTabTopRightRadius);
    iconType = converter.GetEnumValue(OVStyle::kIconType);
    iconColor = StyleConverter::ToColor(converter.GetColor(OVStyle::kIconColor));
    // The gradient is created only for a style that sets one, so a null pointer means that there
    // is none.
    if (converter.Find(OVStyle::kIcon, OVStyle::kIconGradient))
        iconGradient = std::make_unique<OVStyle::Gradient>(
            converter.GetGradient(OVStyle::kIcon, OVStyle::kIconGradient));
}

// The radii are read from the style each time, not rescaled from earlier values: a radius shrunk
// for a small box could not be restored from its shrunk value when the box grows.
void StyleImagedBox::ReadRadii(const StyleConverter& converter) {
    topLeftRadius = converter.GetRadius(OVStyle::kBorderTopLeftRadius);
    topRightRadius = converter.GetRadius(OVStyle::kBorderTopRightRadius);
    bottomLeftRadius = converter.GetRadius(OVStyle::kBorderBottomLeftRadius);
    bottomRightRadius = converter.GetRadius(OVStyle::kBorderBottomRightRadius);
    radiiScaled =
        ScaleCornerRadiiToFit(topLeftRadius, topRightRadius, bottomRightRadius, bottomLeftRadius, rect);
}

void StyleImagedBox::ReadBorders(const StyleConverter& converter, const StyleConverter& repeatConverter) {
    borders.left = ReadSide(converter, kLeftSide);
    borders.right = ReadSide(converter, kRightSide);
    borders.top = ReadSide(converter, kTopSide);
    borders.bottom = ReadSide(converter, kBottomSide);
    // The baseline takes the top side's line, while the line between repetitions is the bottom
    // side of the repeat-border component.
    baselineBorder = borders.top;
    repetitionBorder = ReadSide(repeatConverter, kBottomSide);
}

void StyleImagedBox::ReadBorderImage(const StyleConverter& converter) {
    // Cleared first, so that a source that is no library picture or fails to load leaves no border
    // picture behind.
    borders.borderImage = {};
    const OVStyle::Image source = converter.GetImage(OVStyle::kBorderImageSource);
    if (source.type != OVStyle::kLibraryPicture) return;
    CoordSize size;
    IImage::Ptr picture = LoadLibraryPicture(windowModel, source.pictureKey, size);
    if (!picture) return;
    // Edges come as left, top, right, bottom and are stored as origin and size: {10, 5, 90, 45}
    // becomes x 10, y 5, width 80, height 40.
    const auto asRect = [](const std::array<Coord, 4>& e) -> CoordRect {
        return {e[0], e[1], e[2] - e[0], e[3] - e[1]};
    };
    IGraphics::ImagedBox& box = borders.borderImage;
    box.picture = picture;
    box.width = asRect(converter.ResolveEdges(OVStyle::kBorderImageWidth, size, true));
    box.slice = asRect(converter.ResolveEdges(OVStyle::kBorderImageSlice, size, false));
    const auto outset = converter.ResolveEdges(OVStyle::kBorderImageOutset, {0, 0}, false);
    // Right and bottom are stored negated: outsets of 3, 4, 5, 6 become {3, 4, -5, -6}.
    box.outset = {outset[0], outset[1], -outset[2], -outset[3]};
    const auto* repeats = converter.Find(OVStyle::kBorderImageRepeat);
    // A property that is missing or holds something other than a list leaves this null.
    const auto* values = repeats ? std::get_if<std::vector<int32_t>>(repeats) : nullptr;
    box.firstRepeat = RepeatMode(values && !values->empty() ? (*values)[0] : 1);
    box.secondRepeat = RepeatMode(values && values->size() > 1 ? (*values)[1] : 1);
}

void StyleImagedBox::ReadBackgroundLayers(const StyleConverter& converter) {
    // A button's icon comes from its layout object, which keeps no icon
    // picture in this engine yet; style layers are read for every component.
    const std::vector<OVStyle::Image> images = converter.GetImages(OVStyle::kBackgroundImage);
    const std::vector<OVStyle::BackgroundRepeat> repeats = converter.GetBackgroundRepeats();
    const std::vector<int32_t> origins = converter.GetBackgroundBoxList(OVStyle::kBackgroundOrigin);
    const std::vector<int32_t> clips = converter.GetBackgroundBoxList(OVStyle::kBackgroundClip);
    for (size_t i = 0; i < images.size(); ++i) {
        auto layer = std::make_unique<BackgroundLayer>();
        // A gradient layer holds just its gradient; origin, clip, size, position and repeat keep
        // their defaults.
        if (images[i].type == OVStyle::kGradientImage) {
            layer->gradient = converter.GetBackgroundGradient(OVStyle::kBackgroundImage, i);
            backgroundLayers.layers.push_back(std::move(layer));
            continue;
        }
        // Skipped images add no layer, so positions in `layers` can fall behind `i`. The lookups
        // below therefore go by `i`, the place in the style's own list.
        if (images[i].type != OVStyle::kLibraryPicture) continue;
        CoordSize natural;
        // SVG is tried first and other formats next, so a layer holds one kind of picture, and
        // `natural` is that picture's size.
        layer->svgPicture = AcquireLibrarySVG(windowModel, images[i].pictureKey);
        if (layer->svgPicture)
            natural = layer->svgPicture->GetIntrinsicSize();
        else
            layer->image = LoadLibraryPicture(windowModel, images[i].pictureKey, natural);
        // A picture that cannot be loaded drops its layer instead of leaving an empty one.
        if (!layer->image && !layer->svgPicture) continue;
        // Lists shorter than the image list start over: with three images and two origins, the
        // third image uses the first origin. The modulo needs a list with at least one entry.
        layer->originRect = converter.GetBackgroundBox(origins[i % origins.size()]);
        layer->clipRect = converter.GetBackgroundBox(clips[i % clips.size()]);
        // The size comes before the position, because the position depends on how much of the
        // origin rectangle the picture leaves free.
        layer->size = converter.ResolveBackgroundSize(i, layer->originRect, natural);
        layer->position = converter.ResolveBackgroundPosition(i, layer->originRect, layer->size);
        layer->repeatX = repeats[i % repeats.size()].horizontal;
        layer->repeatY = repeats[i % repeats.size()].vertical;
        backgroundLayers.layers.push_back(std::move(layer));
    }
}

void StyleImagedBox::AdjustTextBoxInnerBorder(const StyleConverter& converter, int32_t objectType) {
    if (converter.GetComponent() != OVStyle::kInnerBorder || objectType != OVStyle::kTextBox) return;
    const int32_t fillEffect = converter.GetEnumValue(OVStyle::kSelf, OVStyle::kFillEffect);
    const bool centred = converter.GetEnumValue(OVStyle::kSelf, OVStyle::kTextAlign) == 2 ||
                         converter.GetEnumValue(OVStyle::kSelf, OVStyle::kVerticalAlign) == 1;
    if (fillEffect == 1 || fillEffect == 2) {
        // Shrinks two opposite borders in proportion when they do not fit: 6 and 4 in an extent of
        // 5 become 3 and 2. The sum is taken beforehand, so changing the first width does not
        // affect the second.
        const auto fit = [](BorderSide& a, BorderSide& b, double extent) {
            const double sum = a.width + b.width;
            if (sum <= extent || sum <= 0) return;
            a.width = a.width * extent / sum;
            b.width = b.width * extent / sum;
        };
        fit(borders.left, borders.right, rect.width);
        fit(borders.top, borders.bottom, rect.height);
        if (centred) {
            // The negative padding cancels the border in ComputeContentRect: a border of 3 and a
            // padding of -3 add up to 0, so the text keeps the whole rectangle and stays centred
            // in it. The widths must already be fitted at this point.
            paddingLeft = BoxLength::Absolute(-borders.LeftWidth());
            paddingRight = BoxLength::Absolute(-borders.RightWidth());
            paddingTop = BoxLength::Absolute(-borders.TopWidth());
            paddingBottom = BoxLength::Absolute(-borders.BottomWidth());
        }
    } else if (fillEffect == 4 && centred) {
        // This case changes the offsets that ReadLengths had set to 0, not the paddings, so the
        // content rectangle still lies inside the borders.
        left = top = BoxLength::Absolute(0);
        right = BoxLength::Absolute(-borders.RightWidth());
        bottom = BoxLength::Absolute(-borders.BottomWidth());
    }
}

// Dereferences windowModel without a test; the constructor calls it only when there is a model.
void StyleImagedBox::ApplyLayoutModeOutlines(OVStyle::Component component, int32_t objectType) {
    if (windowModel->GetUserMode() != kLayoutMode) return;
    BorderSide outline{igColor::kBlack, 1,
                       component == OVStyle::kBaseline ? OVStyle::kBorderDotted : OVStyle::kBorderSolid};
    // Fields are tested first, so they get the black outline even if text boxes are outlined too.
    // Pop-up menus fail this test and, not being text boxes, end without an outline.
    if (windowModel->HasFlag(kOutlineFieldsFlag) && Quarn::ObjectStyle::IsFieldType(objectType) &&
        objectType != OVStyle::kFieldPopUpMenu) {
        // black as it stands
    } else if (windowModel->HasFlag(kOutlineTextBoxesFlag) && objectType == OVStyle::kTextBox) {
        outline.color = {0.8f, 0.8f, 0.8f, 1};
    } else {
        return;
    }
    // Sides for which the style already has a line keep it; the outline fills in the missing ones.
    for (BorderSide* side : {&borders.left, &borders.right, &borders.top, &borders.bottom})
        if (side->style == OVStyle::kBorderNone) *side = outline;
}

void StyleImagedBox::ApplyPartSeparators(const StyleConverter& converter, OVStyle::Component component,
                                         int32_t objectType) {
    if (!windowModel) return;
    const int32_t mode = windowModel->GetUserMode();
    // Separators are an aid on screen and are left out of preview and print.
    if (mode == kPreviewMode || mode == kPrintingMode) return;
    const bool header = objectType == OVStyle::kHeaderPart, footer = objectType == OVStyle::kFooterPart;
    const BorderSide line = SolidSide(igColor::kBlack, 1);
    // The table-presentation state of the engine is not kept by this window
    // model: a table-view window always draws as a table.
    if (windowModel->GetViewStyle() == kTableView) {
        // In a table a line set by the style is kept, and the separator only fills a gap.
        if (header && borders.bottom.style == OVStyle::kBorderNone) borders.bottom = line;
        if (footer && borders.top.style == OVStyle::kBorderNone) borders.top = line;
    } else {
        const Quarn::OVLayout* layout = windowModel->GetLayout();
        // In a list view with the classic theme, outside layout mode, the separator replaces
        // whatever line the style has on that side.
        if (layout && layout->IsClassicTheme() && windowModel->GetViewStyle() == kListView &&
            mode != kLayoutMode) {
            if (header) borders.bottom = line;
            if (footer) borders.top = line;
        }
    }
    if (component != OVStyle::kSelf) return;
    // The part's own box takes over the shadow set on its inner border, replacing the one the
    // constructor has just read. If the inner border has none, the earlier shadow stays.
    const std::vector<OVStyle::Shadow> inner = converter.GetShadows(OVStyle::kInnerBorder);
    if (!inner.empty() && inner.front().type == OVStyle::kShadowOn) {
        hasShadow = true;
        shadow = converter.ConvertShadow(inner.front());
    }
}

void StyleImagedBox::ApplyFixedWidths(OVStyle::Component component, const Quarn::LayoutObject& object) {
    const int32_t type = object.GetType();
    // Both bits must be set: 0x100 without 0x40000 does not count.
    const bool scrolls = (object.GetFlags() & kScrollBarFlags) == kScrollBarFlags;
    if (!scrolls || (type != Quarn::LayoutObject::kFieldObject && type != Quarn::LayoutObject::kPortalObject))
        return;
    if (component == OVStyle::kScrollbarTrack) width = BoxLength::Absolute(kScrollBarWidth);
    // The component holding the content is the text for a field and the contents for a portal; it
    // is set to reach the right edge.
    const OVStyle::Component content =
        type == Quarn::LayoutObject::kFieldObject ? OVStyle::kText : OVStyle::kContents;
    if (component == content) right = BoxLength::Absolute(0);
}

// All four paddings are resolved against the width, as CSS does for percentages: in a box of 200
// by 100, a top padding of 10 percent is 20. Borders and paddings larger than the box give a size
// of 0, not a negative one.
void StyleImagedBox::ComputeContentRect() {
    const double l = borders.LeftWidth() + Resolve(paddingLeft, rect.width);
    const double t = borders.TopWidth() + Resolve(paddingTop, rect.width);
    const double r = borders.RightWidth() + Resolve(paddingRight, rect.width);
    const double b = borders.BottomWidth() + Resolve(paddingBottom, rect.width);
    contentRect = {rect.x + l, rect.y + t, std::max(0.0, rect.width - l - r),
                   std::max(0.0, rect.height - t - b)};
}

// Style, component and state should be those the box was built with, because they are read again
// here. Background layers and the border picture stay as they were built for the earlier
// rectangle.
void StyleImagedBox::MoveToRect(const CoordRect& newRect, const Quarn::IStyle* style,
                                OVStyle::Component component, OVStyle::State state) {
    // Must be worked out before `rect` is overwritten below.
    const bool resized = !(newRect.Size() == rect.Size());
    rect = newRect;
    const StyleConverter converter(rect, style, component, state);
    AdjustTextBoxInnerBorder(converter, style ? style->GetObjectType() : OVStyle::kNoObjectType);
    ComputeContentRect();
    // Moving without resizing leaves the radii valid. Ellipses and blank-form boxes had none read
    // in the constructor, so reading them here would round corners that were meant to stay plain.
    if (resized && shape != kEllipseShape && !blankFormOnly) ReadRadii(converter);
}

void StyleImagedBox::SetCachedRect(const CoordRect& cached, CoordSize size) {
    // An existing record is kept and only its rectangle and size are replaced.
    if (!cachedRect) cachedRect.emplace();
    cachedRect->rect = cached;
    cachedRect->size = size;
}

bool StyleImagedBox::ScaleCornerRadiiToFit(CoordSize& topLeft, CoordSize& topRight, CoordSize& bottomRight,
                                           CoordSize& bottomLeft, const CoordRect& box) {
    // One factor is used for all corners, set by the tightest side, so the corners keep their
    // proportions. In a box 100 wide with top radii 80 wide each, it is 100 / 160 = 0.625 and both
    // become 50; the bottom radii shrink by it too, even if they would have fitted.
    double f = 1;
    const auto limit = [&f](double extent, double a, double b) {
        // A side with two square corners sets no limit, which also avoids dividing by zero.
        if (a + b > 0) f = std::min(f, extent / (a + b));
    };
    limit(box.width, topLeft.width, topRight.width);
    limit(box.width, bottomRight.width, bottomLeft.width);
    limit(box.height, topLeft.height, bottomLeft.height);
    limit(box.height, bottomRight.height, topRight.height);
    // When everything fits, the radii stay untouched and false tells the caller that no scaling
    // took place.
    if (f >= 1) return false;
    for (CoordSize* r : {&topLeft, &topRight, &bottomRight, &bottomLeft})
        *r = {r->width * f, r->height * f};
    // Rounding may leave a sliver of overlap; the later corner gives way.
    topRight.width = std::min<double>(topRight.width, box.width - topLeft.width);
    bottomRight.width = std::min<double>(bottomRight.width, box.width - bottomLeft.width);
    bottomLeft.height = std::min<double>(bottomLeft.height, box.height - topLeft.height);
    bottomRight.height = std::min<double>(bottomRight.height, box.height - topRight.height);
    return true;
}

IImage::Ptr StyleImagedBox::LoadLibraryPicture(const Quarn::OVWindowModel* model, uint64_t pictureKey,
                                               CoordSize& dimensions) {
    // Reset before anything can fail, so that a null result comes with a size of 0 by 0.
    dimensions = {};
    Quarn::ThemeDef::Picture picture;
    if (!model || !model->GetLayout() || !Quarn::ThemeDef::ReadLayoutPicture(*model->GetLayout(), pictureKey, picture) ||
        picture.type == Quarn::QuadChar::kType_SVG)
        return nullptr;
    // Any format the program reads: old patterned fills are kept as bitmaps.
    IImage::Ptr image = PictureCodecs::Decode(picture.bytes);
    if (image) dimensions = {Coord(image->GetWidth()), Coord(image->GetHeight())};
    return image;
}

const OVStyle::Image* StyleImagedBox::BackgroundImageLayerAt(const std::vector<OVStyle::Image>& list,
                                                             size_t index) {
    // The list starts over when the index passes its end: in a list of two, index 3 gives the
    // second entry. The pointer leads into the caller's list and is valid only as long as that
    // list stays unchanged.
    return list.empty() ? nullptr : &list[index % list.size()];
}

const OVStyle::Shadow* StyleImagedBox::BoxShadowLayerAt(const std::vector<OVStyle::Shadow>& list,
                                                        size_t index) {
    // Shadows repeat in the same way as images, and an empty list gives null.
    return list.empty() ? nullptr : &list[index % list.size()];
}

CoordRect StyleImagedBox::PlaceIcon(const CoordRect& box, Coord iconSize, CoordSize natural, bool isSVG,
                                    int32_t textAlign, int32_t verticalAlign) {
    // Text alignment picks the column of position keywords, vertical alignment the row.
    int32_t keyword = 2;
    if (textAlign == 2) keyword = 8;
    if (textAlign == 3) keyword = 5;
    // Each column has three consecutive keywords, starting at 2, 5 or 8: text alignment 3 with
    // vertical alignment 1 gives 5 + 1 = 6. The clamp keeps an out-of-range vertical alignment
    // from running into the next column.
    keyword += std::clamp(verticalAlign, 0, 2);
    CoordSize size{iconSize, iconSize};
    const Quarn::CoordPoint offset =
        Quarn::BaseStyleConverter::ResolveBackgroundPosition({{}, {}, keyword}, box, size);
    CoordRect placed{box.x + offset.x, box.y + offset.y, size.width, size.height};
    // An SVG icon gets the whole square. A picture without a size does too, since its proportions
    // cannot be computed.
    if (isSVG || natural.width <= 0 || natural.height <= 0) return placed;
    const double ratio = natural.width / natural.height;
    // The longer side fills the square and the shorter one is centred: an icon size of 16 for a
    // picture of 32 by 64 gives a ratio of 0.5, a width of 8 and a shift of 4 to the right.
    if (ratio < 1) {
        placed.width = iconSize * ratio;
        placed.x += (iconSize - placed.width) / 2;
    } else if (ratio > 1) {
        placed.height = iconSize / ratio;
        placed.y += (iconSize - placed.height) / 2;
    }
    return placed;
}
