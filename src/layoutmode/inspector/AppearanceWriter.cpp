// The object appearance writer: one appearance prop (fill, lines, field
// borders, corners, shadows, baseline, paddings) written into the style of an
// object, a part or the layout background, for the state and component the
// Inspector has chosen.
#include "layoutmode/inspector/PropApply.h"
#include "layoutmode/inspector/PropDescriptors.h"
#include "layoutmode/inspector/PropFormatter.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/Props.h"
#include "layoutmode/inspector/SelectionAnalysis.h"

#include "dbcore/DBFieldCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ThemeDef.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

using Sub = OVStyle::SubObjectTypes;

// The edges in the order the writer looks for a line already drawn: left, top, right, bottom.
struct AppearanceEdge {
    OVStyle::Property style;
    OVStyle::Property width;
    OVStyle::Property color;
};
// The left edge has to stay first: EdgeCount cuts the list to one entry for a drop-down's arrow,
// and WriteFieldBorder copies the first drawn style it meets in this order.
constexpr std::array<AppearanceEdge, 4> kAppearanceEdges{{
    {OVStyle::kBorderLeftStyle, OVStyle::kBorderLeftWidth, OVStyle::kBorderLeftColor},
    {OVStyle::kBorderTopStyle, OVStyle::kBorderTopWidth, OVStyle::kBorderTopColor},
    {OVStyle::kBorderRightStyle, OVStyle::kBorderRightWidth, OVStyle::kBorderRightColor},
    {OVStyle::kBorderBottomStyle, OVStyle::kBorderBottomWidth, OVStyle::kBorderBottomColor},
}};
constexpr std::array<OVStyle::Property, 4> kAppearanceCorners{
    OVStyle::kBorderTopLeftRadius, OVStyle::kBorderTopRightRadius, OVStyle::kBorderBottomRightRadius,
    OVStyle::kBorderBottomLeftRadius};

// Fill effects of the style model: none, an inner border drawn inside the
// object's own, and one drawn inside fields and portals only.
constexpr int32_t kNoFillEffect = 0;
// On a field or portal this effect sends line edits to the inner border; on other objects the
// edits stay on the chosen component and the inner border only follows as mSecond.
constexpr int32_t kFieldInnerBorderEffect = 1;
constexpr int32_t kInnerBorderEffect = 2;
// The field data type whose fields hold pictures and files: their text has no margins.
constexpr int32_t kContainerDataType = 6;

/// The border style of the Inspector's line style: 0 none, 1 solid, 2 dashed,
/// 3 dotted; 4 to 6 draw solid lines but are no plain lines.
int32_t BorderStyleOfLineStyle(int32_t lineStyle) {
    // Style 1, the drawn looks 4 to 6 and a number outside the range all end in the solid default.
    switch (lineStyle) {
    case 0:
        return OVStyle::kBorderNone;
    case 2:
        return OVStyle::kBorderDashed;
    case 3:
        return OVStyle::kBorderDotted;
    default:
        return OVStyle::kBorderSolid;
    }
}

OVStyle::Length PointLength(double value) {
    return {value, OVStyle::kUnitPoints, OVStyle::kLengthSet};
}

// A corner counts as square only when both radii are 0, so an elliptical corner with one radius
// set still counts as rounded. Units are not looked at.
bool IsZeroRadius(const OVStyle::Radius& radius) {
    return radius.horizontal.value == 0 && radius.vertical.value == 0;
}

/// One write of one prop into one style record.
class AppearanceWrite {
public:
    // Works out once what the writers below consult: what is selected, which border takes line
    // edits and what is forbidden. It reads the style and changes nothing. The prop, style and
    // object are held by reference or pointer, so they must outlive this object. Object and window
    // may both be null.
    AppearanceWrite(const Prop& prop, Quarn::ObjectStyle& style, const LayoutObject* object,
                    const Quarn::CoordRect& rect, Quarn::OVWindowModel* window, InspectorStyleTarget target,
                    const OVStyle* buttonTheme)
        : mProp(prop), mStyle(style), mOwn(style.GetOwnStyle()), mObject(object), mRect(rect),
          mWindow(dynamic_cast<OVDocWindow*>(window)), mC(target.component), mS(target.state),
          mButtonTheme(buttonTheme) {
        mProps = mWindow ? &mWindow->GetSelectionPropMgr() : nullptr;
        mType = object ? object->GetType() : 0;
        mField = mType == LayoutObject::kFieldObject;
        mPortal = mType == LayoutObject::kPortalObject;
        mPanel = mType == LayoutObject::kTabPanelObject || mType == LayoutObject::kSlidePanelObject;
        mBar = mType == LayoutObject::kButtonBarObject;
        mSegment = object && IsButtonBarSegment(*object, window);
        // The icon may be chosen on the object itself or inside a button bar's segment; both are
        // written through the icon properties instead of the background ones.
        mIcon = SubType(Sub::kButtonIcon) || SubType(Sub::kSegmentIcon);
        const int32_t styleType = style.GetObjectType();
        // The same sub-object can be selected on other field styles too; only these three kinds
        // have their line edits narrowed to the left edge.
        mArrow = SubType(Sub::kDropDownIcon) &&
                 (styleType == OVStyle::kFieldDropDownList || styleType == OVStyle::kFieldDropDownCalendar ||
                  styleType == OVStyle::kFieldPopUpMenu);
        mDividers = SubType(Sub::kBarDividers);
        mFillEffect = IntOf(mC, OVStyle::kFillEffect, kNoFillEffect);
        // Decides where lines go. Effect 2, or effect 1 on a field or portal, gives mBorder the
        // inner border and mSecond the object itself. Effect 1 on a button leaves mBorder at the
        // chosen component and makes the inner border mSecond. With effect 0 there is no second
        // border.
        const bool inner = mFillEffect == kInnerBorderEffect ||
                           (mFillEffect == kFieldInnerBorderEffect && (mField || mPortal));
        mBorder = inner ? OVStyle::kInnerBorder : mC;
        if (inner)
            mSecond = OVStyle::kSelf;
        else if (mFillEffect == kFieldInnerBorderEffect)
            mSecond = OVStyle::kInnerBorder;
        // A button bar as a whole takes no background, and neither does a segment while the bar's
        // outline, an icon or the dividers are chosen.
        mBackgroundAllowed = !mBar && !(mSegment && (SubType(Sub::kBarOutline) || mIcon || mDividers));
        // Lines are narrower still: a bar refuses them for its icons and segments but takes them
        // for its outline and dividers, while a segment refuses all but its own.
        mLinesAllowed = !(mBar && (mIcon || SubType(Sub::kBarSegment))) &&
                        !(mSegment && (mIcon || SubType(Sub::kBarOutline) || mDividers));
        // With a picture as the border, Write skips line colour and corner edits; line style and
        // thickness still go through.
        const auto* borderImage = Find<OVStyle::Image>(mC, mS, OVStyle::kBorderImageSource);
        mBorderImage = borderImage && borderImage->type != OVStyle::kNoImage;
        // Only without an object can the style be a part's, and then a part has to be selected in
        // the window.
        mPartRow = !object && mWindow && mWindow->GetSelectedPartIndex() >= 0;
    }

    /// False for a key the writer does not know.
    bool Write();
    // Ask after Write: the writers set it where an edit can move things on the layout, such as a
    // field's right border or its line width when it repeats.
    bool NeedsViewUpdate() const { return mViewUpdate; }

private:
    // Without a window there is no selection, so every sub-object test is false and SelectionProp
    // finds nothing. WriteAppearanceProp works this way.
    bool SubType(int32_t id) const { return mProps && mProps->IsSelectedSubType(id); }
    const Prop* SelectionProp(const Quarn::unistring& key) const { return mProps ? mProps->GetProp(key) : nullptr; }

    // Gives null both when no value is found and when the value holds another type. The pointer
    // leads into the style, so it must not be used after a write, which may move the values.
    template <typename T> const T* Find(OVStyle::Component c, OVStyle::State s, OVStyle::Property p) const {
        const OVStyle::Value* value = mStyle.FindValue(c, s, p);
        return value ? std::get_if<T>(value) : nullptr;
    }
    int32_t IntOf(OVStyle::Component c, OVStyle::Property p, int32_t otherwise) const {
        const auto* value = Find<int32_t>(c, mS, p);
        return value ? *value : otherwise;
    }
    // An edge with no style recorded counts as not drawn.
    int32_t EdgeStyle(OVStyle::Component c, const AppearanceEdge& edge) const {
        return IntOf(c, edge.style, OVStyle::kBorderNone);
    }
    /// A length as the style holds it, in layout points; percentages of the box's width.
    double LengthOf(OVStyle::Component c, OVStyle::State s, OVStyle::Property p) const {
        // A plain number is taken as it is, while a missing or automatic length counts as 0. For a
        // box 300 wide, 20 percent gives 60; other units pass through without conversion.
        const OVStyle::Value* value = mStyle.FindValue(c, s, p);
        if (const auto* number = value ? std::get_if<double>(value) : nullptr) return *number;
        const auto* length = value ? std::get_if<OVStyle::Length>(value) : nullptr;
        if (!length || length->IsAuto()) return 0;
        return length->unit == OVStyle::kUnitPercent ? length->value * double(mRect.width) / 100 : length->value;
    }

    /// Sets the value unless the style shows it already there: a value that
    /// changes nothing is no change to undo.
    void Put(OVStyle::Component c, OVStyle::State s, OVStyle::Property p, OVStyle::Value value) {
        // The comparison is with what the style shows, not with its own values alone, so a value
        // its theme already gives is not copied into the object. The value arrives by copy, so one
        // found in this same style can be passed in although Set may move it.
        const OVStyle::Value* had = mStyle.FindValue(c, s, p);
        if (had && *had == value) return;
        mOwn.Set(c, s, p, std::move(value));
    }
    void Put(OVStyle::Component c, OVStyle::Property p, OVStyle::Value value) { Put(c, mS, p, std::move(value)); }
    // Takes away the style's own value in the chosen state only, so whatever the theme gives there
    // shows again. Writing an empty value instead would cover the theme's.
    void Drop(OVStyle::Component c, OVStyle::Property p) { (void)mOwn.Remove(c, mS, p); }

    void WriteFillColor();
    void ClearPanelFills();
    void ClearBackgroundImages(OVStyle::Component c);
    void WriteFieldBorder();
    void WriteLineStyle();
    void WriteLineThickness();
    void WriteLineColor();
    void WriteCornerRadius();
    void WriteCorner();
    void WriteBaseline();
    void WriteFillType();
    void WriteGradient();
    void WriteBackgroundImage();
    void WriteImageSizing();
    void NineSliceDefaults();
    bool WriteShadow();
    bool WritePadding();
    OVStyle::Image SelectionImage() const;
    /// The edges a line edit reaches: the left alone on a drop-down's arrow.
    size_t EdgeCount() const { return mArrow ? 1 : kAppearanceEdges.size(); }

    const Prop& mProp;
    Quarn::ObjectStyle& mStyle;
    OVStyle& mOwn;
    const LayoutObject* mObject;
    // Needed only to turn percentages into points in LengthOf.
    Quarn::CoordRect mRect;
    OVDocWindow* mWindow;
    SelectionPropMgr* mProps{nullptr};
    OVStyle::Component mC;
    OVStyle::State mS;
    // The theme's button style, from which a new gradient fill takes its colours; null when the
    // caller has none, and WriteFillType then uses a built-in grey.
    const OVStyle* mButtonTheme;

    int32_t mType{0};
    bool mField{false};
    bool mPortal{false};
    bool mPanel{false};
    bool mBar{false};
    bool mSegment{false};
    bool mIcon{false};
    bool mArrow{false};
    bool mDividers{false};
    int32_t mFillEffect{kNoFillEffect};
    // The component that line edits go to. It is not fixed: WriteLineStyle moves it back to the
    // object when a plain line replaces an inner border.
    OVStyle::Component mBorder{OVStyle::kSelf};
    // The other border of a double one, which follows thickness and corner edits; empty when no
    // inner border effect is on.
    std::optional<OVStyle::Component> mSecond;
    bool mBackgroundAllowed{true};
    bool mLinesAllowed{true};
    bool mBorderImage{false};
    bool mViewUpdate{false};
    /// A selected part's style is written: its inner border follows its corners.
    bool mPartRow{false};
};

// Matches the key to one writer. A known key answers true even when the flags forbid the write, so
// callers have to compare the style before and after to learn whether anything changed. Shadows
// and paddings give their own answer, since they can still turn a key down.
bool AppearanceWrite::Write() {
    const Quarn::unistring& key = mProp.Key();
    if (key == PropKeys::FillColor) {
        WriteFillColor();
    } else if (key == PropKeys::FieldBorderTop || key == PropKeys::FieldBorderLeft ||
               key == PropKeys::FieldBorderBottom || key == PropKeys::FieldBorderRight ||
               key == PropKeys::FieldBorderAll || key == PropKeys::FieldBorderBetweenReps) {
        if (mLinesAllowed && !mDividers) WriteFieldBorder();
    } else if (key == PropKeys::LineStyle) {
        if (mLinesAllowed) WriteLineStyle();
    } else if (key == PropKeys::LineThickness) {
        if (mLinesAllowed) WriteLineThickness();
    } else if (key == PropKeys::LineColor) {
        if (mLinesAllowed && !mBorderImage) WriteLineColor();
    } else if (key == PropKeys::LineCornerRadius) {
        if (mLinesAllowed && !mBorderImage) WriteCornerRadius();
    } else if (key == PropKeys::LineCornerRadiusTopLeft || key == PropKeys::LineCornerRadiusTopRight ||
               key == PropKeys::LineCornerRadiusBottomLeft || key == PropKeys::LineCornerRadiusBottomRight) {
        if (mLinesAllowed && !mBorderImage && !mDividers) WriteCorner();
    } else if (key == PropKeys::TextBaselineStyle || key == PropKeys::TextBaselineThickness ||
               key == PropKeys::TextBaselineColor) {
        WriteBaseline();
    } else if (key == PropKeys::GraphicFillType) {
        if (!mBar) WriteFillType();
    } else if (key == PropKeys::GraphicFillGradient || key == PropKeys::GraphicFillGradientAngle ||
               key == PropKeys::GraphicFillGradientIsLinear) {
        WriteGradient();
    } else if (key == PropKeys::GraphicFillTypeBGImage) {
        if (mBackgroundAllowed) WriteBackgroundImage();
    } else if (key == PropKeys::ImageSizingType) {
        if (mBackgroundAllowed) WriteImageSizing();
    } else if (key == PropKeys::ImageSizingSlices) {
        if (mBackgroundAllowed) Put(mC, OVStyle::kBorderImageSlice, mProp.GetBorderImageInfo().slices);
    } else if (key.starts_with(u"OuterShadow") || key.starts_with(u"InnerShadow")) {
        // Only the prefix is checked here; WriteShadow reads the rest of the key and answers false
        // when it does not know the setting.
        return WriteShadow();
    } else if (key == PropKeys::PaddingLeft || key == PropKeys::PaddingTop || key == PropKeys::PaddingRight ||
               key == PropKeys::PaddingBottom) {
        return WritePadding();
    } else {
        return false;
    }
    return true;
}

// Covers a picture with an empty image of the style's own instead of removing the value. A removal
// would reach only the object's own value and let a theme's picture show again.
void AppearanceWrite::ClearBackgroundImages(OVStyle::Component c) {
    // Only a picture or gradient that shows is taken away: an empty list
    // written over none would change nothing but the record.
    if (const auto* layers = Find<std::vector<OVStyle::Image>>(c, mS, OVStyle::kBackgroundImage);
        layers && std::ranges::any_of(*layers, [](const OVStyle::Image& i) { return i.type != OVStyle::kNoImage; }))
        mOwn.Set(c, mS, OVStyle::kBackgroundImage, std::vector<OVStyle::Image>{OVStyle::Image{}});
    // The border image is a single value and not a list of layers, so it is checked and emptied
    // apart from the background.
    if (const auto* border = Find<OVStyle::Image>(c, mS, OVStyle::kBorderImageSource);
        border && border->type != OVStyle::kNoImage)
        mOwn.Set(c, mS, OVStyle::kBorderImageSource, OVStyle::Image{});
}

// A tab or slide panel can also be filled through its tab and panel components. Both are emptied
// in the chosen state so that no older fill there competes with the new one; other objects are
// left alone.
void AppearanceWrite::ClearPanelFills() {
    if (!mPanel) return;
    for (OVStyle::Component c : {OVStyle::kTab, OVStyle::kPanel}) {
        ClearBackgroundImages(c);
        Put(c, OVStyle::kBackgroundColor, OVStyle::kNoColor);
    }
}

void AppearanceWrite::WriteFillColor() {
    const OVStyle::Color& color = mProp.GetColor();
    // An icon has a colour property of its own, and its pictures and background stay as they are.
    // On a whole button bar this way is closed, and the background test below then refuses the
    // edit.
    if (mIcon && !mBar) {
        Put(mC, OVStyle::kIconColor, color);
        return;
    }
    if (!mBackgroundAllowed) return;
    // Pictures and gradients go first, so that the colour is what shows, and with them the
    // position that belonged to the picture.
    ClearBackgroundImages(mC);
    Drop(mC, OVStyle::kBackgroundPosition);
    Put(mC, OVStyle::kBackgroundColor, color);
    ClearPanelFills();
}

// Switches one edge, all four or the lines between repetitions on or off. An edge switched on
// takes the style of the first edge already drawn, or solid if there is none: with the left edge
// off and the top dashed, switching on the right edge gives a dashed one.
void AppearanceWrite::WriteFieldBorder() {
    const Quarn::unistring& key = mProp.Key();
    const bool betweenReps = key == PropKeys::FieldBorderBetweenReps;
    const Prop* repsProp = SelectionProp(PropKeys::FieldBorderBetweenReps);
    // Where a portal shows lines between its rows, the chosen component holds them, so the style
    // to copy is looked for there; otherwise it comes from the border being edited.
    const OVStyle::Component read = mPortal && !betweenReps && repsProp && repsProp->GetBool() ? mC : mBorder;
    int32_t style = OVStyle::kBorderNone;
    if (mProp.GetBool()) {
        style = OVStyle::kBorderSolid;
        for (const AppearanceEdge& edge : kAppearanceEdges)
            if (const int32_t s = EdgeStyle(read, edge); s != OVStyle::kBorderNone) {
                style = s;
                break;
            }
    }
    const auto edge = [&](OVStyle::Property p) { Put(mBorder, p, style); };
    if (key == PropKeys::FieldBorderTop) {
        edge(OVStyle::kBorderTopStyle);
    } else if (key == PropKeys::FieldBorderLeft) {
        edge(OVStyle::kBorderLeftStyle);
    } else if (key == PropKeys::FieldBorderBottom) {
        edge(OVStyle::kBorderBottomStyle);
    } else if (key == PropKeys::FieldBorderRight) {
        edge(OVStyle::kBorderRightStyle);
    } else if (key == PropKeys::FieldBorderAll) {
        for (const AppearanceEdge& e : kAppearanceEdges) edge(e.style);
    } else if (mPortal) {
        // The lines between a portal's rows are its rows' bottom edges.
        Put(mC, OVStyle::kBorderBottomStyle, style);
        mViewUpdate = true;
    } else {
        // Outside portals the lines between repetitions are a component of their own. When they
        // are switched on they also take the colour and width of the border's bottom edge, so that
        // they match it; switched off, both stay as they were.
        Put(OVStyle::kRepeatBorder, OVStyle::kBorderBottomStyle, style);
        if (style != OVStyle::kBorderNone) {
            if (const OVStyle::Value* color = mStyle.FindValue(mBorder, mS, OVStyle::kBorderBottomColor))
                Put(OVStyle::kRepeatBorder, OVStyle::kBorderBottomColor, *color);
            if (const OVStyle::Value* width = mStyle.FindValue(mBorder, mS, OVStyle::kBorderBottomWidth))
                Put(OVStyle::kRepeatBorder, OVStyle::kBorderBottomWidth, *width);
        }
        mViewUpdate = true;
    }
    // A field's scroll bar and its repetitions stand inside the right edge.
    if (mField && (key == PropKeys::FieldBorderRight || key == PropKeys::FieldBorderAll)) mViewUpdate = true;
}

// Sets the style on the edges that are drawn, after bringing the inner border and fill effect in
// line with the choice. Line styles 4 to 6 skip that first stage and leave both as they stand.
void AppearanceWrite::WriteLineStyle() {
    const int32_t lineStyle = mProp.GetInt();
    const int32_t style = BorderStyleOfLineStyle(lineStyle);
    const bool plain = lineStyle >= 0 && lineStyle <= 3;
    // With no fill effect on, an inner border has no part in a plain line, so any edges still
    // recorded there are switched off.
    if (plain && mFillEffect == kNoFillEffect) {
        for (const AppearanceEdge& edge : kAppearanceEdges)
            Put(OVStyle::kInnerBorder, edge.style, int32_t(OVStyle::kBorderNone));
    } else if (plain) {
        // A plain line is the object's own: the inner border goes, its colour stays.
        if (mBorder == OVStyle::kInnerBorder) {
            // A copy: the writes below may move the style's values.
            if (const OVStyle::Value* found = mStyle.FindValue(OVStyle::kInnerBorder, mS, OVStyle::kBorderTopColor)) {
                const OVStyle::Value color = *found;
                for (const AppearanceEdge& edge : kAppearanceEdges) Put(OVStyle::kSelf, edge.color, color);
            }
            // From here on the method writes to the object's own border; without this the style
            // would land on the inner border that is being switched off.
            mBorder = OVStyle::kSelf;
        }
        Put(OVStyle::kSelf, OVStyle::kFillEffect, kNoFillEffect);
        for (const AppearanceEdge& edge : kAppearanceEdges)
            Put(OVStyle::kInnerBorder, edge.style, int32_t(OVStyle::kBorderNone));
    }
    // Only edges already drawn change. With just top and bottom drawn, line style 2 dashes those
    // two and leaves the sides off. After a change to none, nothing is drawn any more, so the next
    // choice reaches all four.
    std::vector<OVStyle::Property> drawn;
    for (size_t i = 0; i < EdgeCount(); ++i)
        if (EdgeStyle(mBorder, kAppearanceEdges[i]) != OVStyle::kBorderNone) drawn.push_back(kAppearanceEdges[i].style);
    const bool none = drawn.empty();
    if (none)
        for (size_t i = 0; i < EdgeCount(); ++i) drawn.push_back(kAppearanceEdges[i].style);
    for (OVStyle::Property p : drawn) Put(mBorder, p, style);
    // The lines between repetitions take the new style only if they are on already; a change of
    // style does not switch them on.
    if (mField && IntOf(OVStyle::kRepeatBorder, OVStyle::kBorderBottomStyle, OVStyle::kBorderNone) != OVStyle::kBorderNone)
        Put(OVStyle::kRepeatBorder, OVStyle::kBorderBottomStyle, style);
    // A button bar's dividers get the style in the normal state too, whichever state is being
    // edited.
    if (mBar && mDividers)
        for (const AppearanceEdge& edge : kAppearanceEdges) Put(mBorder, OVStyle::kNormal, edge.style, style);
    if (mField) mViewUpdate = true;
}

// Gives the width to every edge in reach, drawn or not, so an edge switched on later has it
// already. Panels and fill effects need matching writes elsewhere in the style.
void AppearanceWrite::WriteLineThickness() {
    const OVStyle::Length width = PointLength(mProp.GetDouble());
    for (size_t i = 0; i < EdgeCount(); ++i) Put(mBorder, kAppearanceEdges[i].width, width);
    if (mField && !mArrow) Put(OVStyle::kRepeatBorder, OVStyle::kBorderBottomWidth, width);
    if (mPanel) {
        // The tab and panel components get a width of 0, so the line is drawn by mBorder alone and
        // not a second time by them.
        for (OVStyle::Component c : {OVStyle::kTab, OVStyle::kPanel})
            for (const AppearanceEdge& edge : kAppearanceEdges) Put(c, edge.width, PointLength(0));
        // A width set on the active panel is written to the normal state as well, which keeps
        // active and inactive panels at one width.
        if (mS == OVStyle::kChecked)
            for (const AppearanceEdge& edge : kAppearanceEdges) Put(mBorder, OVStyle::kNormal, edge.width, width);
    }
    if (mFillEffect != kNoFillEffect) {
        if (mSecond) {
            for (const AppearanceEdge& edge : kAppearanceEdges) Put(*mSecond, edge.width, width);
        } else {
            // A raised or sunk look draws its depth as a shadow as wide as the line.
            const OVStyle::Length depth = PointLength(std::max(width.value, 1.0));
            std::vector<OVStyle::Shadow> shadows;
            // Worked on as a copy, in which only the first shadow's offsets change; its colour and
            // any further shadows are written back as they were.
            if (const auto* had = Find<std::vector<OVStyle::Shadow>>(OVStyle::kSelf, mS, OVStyle::kBoxShadow)) shadows = *had;
            if (shadows.empty()) shadows.emplace_back();
            shadows.front().offsetX = depth;
            shadows.front().offsetY = depth;
            Put(OVStyle::kSelf, OVStyle::kBoxShadow, shadows);
            // The margins on the two sides the shadow falls to are kept equal to its offsets, so
            // all four values have to change together.
            Put(OVStyle::kSelf, OVStyle::kMarginRight, depth);
            Put(OVStyle::kSelf, OVStyle::kMarginBottom, depth);
        }
    }
    // A line object, or a field showing two or more repetitions, needs the view updated. The
    // repetition count is tested by size, whatever its sign. The object cannot be null here, since
    // mField is set only from one.
    if (mType == LayoutObject::kLineObject || (mField && std::abs(mObject->GetRepetitionsShown()) >= 2))
        mViewUpdate = true;
}

// Colours undrawn edges too, so an edge switched on later appears in the same colour. On a
// drop-down's arrow only the left edge is reached, and the repetition lines are left out.
void AppearanceWrite::WriteLineColor() {
    const OVStyle::Color& color = mProp.GetColor();
    for (size_t i = 0; i < EdgeCount(); ++i) Put(mBorder, kAppearanceEdges[i].color, color);
    if (mField && !mArrow) Put(OVStyle::kRepeatBorder, OVStyle::kBorderBottomColor, color);
}

// Sets one radius on the rounded corners. Tab and slide panels take their own way, because their
// top corners belong to the tab and the others to the body.
void AppearanceWrite::WriteCornerRadius() {
    const double value = mProp.GetShort();
    const OVStyle::Radius r{PointLength(value), PointLength(value)};
    // The inner border lies inside the line, so its radius is smaller by the top line's width:
    // radius 10 with a line of 3 gives 7, and radius 2 with the same line gives 0, never less.
    const double inner = std::max(0.0, value - LengthOf(mC, mS, OVStyle::kBorderTopWidth));
    const OVStyle::Radius rInner{PointLength(inner), PointLength(inner)};
    // Changes only corners that are round already, or all four when none is. With both top corners
    // at 5, a new radius of 8 reaches those two and the bottom stays square. The corners are
    // collected before the first write, so no pointer from Find is held across one.
    const auto roundAll = [this](OVStyle::Component c, const OVStyle::Radius& radius) {
        std::vector<OVStyle::Property> rounded;
        for (OVStyle::Property corner : kAppearanceCorners) {
            const auto* had = Find<OVStyle::Radius>(c, mS, corner);
            if (had && !IsZeroRadius(*had)) rounded.push_back(corner);
        }
        if (rounded.empty()) rounded.assign(kAppearanceCorners.begin(), kAppearanceCorners.end());
        for (OVStyle::Property corner : rounded) Put(c, corner, radius);
    };
    if (mPanel) {
        // For panels the corners come from the Inspector's four corner switches and not from the
        // radii in the style.
        const auto chosen = [this](const Quarn::unistring& key) {
            const Prop* prop = SelectionProp(key);
            return prop && prop->GetBool();
        };
        bool topLeft = chosen(PropKeys::LineCornerRadiusTopLeft);
        bool topRight = chosen(PropKeys::LineCornerRadiusTopRight);
        bool bottomLeft = chosen(PropKeys::LineCornerRadiusBottomLeft);
        bool bottomRight = chosen(PropKeys::LineCornerRadiusBottomRight);
        // No switch on means all corners, as with the other objects above.
        if (!topLeft && !topRight && !bottomLeft && !bottomRight) topLeft = topRight = bottomLeft = bottomRight = true;
        // A panel with the default appearance keeps its tab component untouched; only the tab
        // radii on the chosen component are written.
        const bool defaultLook = IntOf(OVStyle::kSelf, OVStyle::kUseDefaultAppearance, 0) != 0;
        if (topLeft) {
            Put(mC, OVStyle::kTabTopLeftRadius, r);
            if (!defaultLook) Put(OVStyle::kTab, OVStyle::kBorderTopLeftRadius, r);
        }
        if (topRight) {
            Put(mC, OVStyle::kTabTopRightRadius, r);
            if (!defaultLook) Put(OVStyle::kTab, OVStyle::kBorderTopRightRadius, r);
        }
        // A bottom corner rounds the body at the top of that side too, while a top corner chosen
        // alone reaches only the tab. With just bottom right chosen, the body's two right corners
        // get the radius.
        if (bottomRight)
            for (OVStyle::Property p : {OVStyle::kBorderTopRightRadius, OVStyle::kBorderBottomRightRadius})
                Put(OVStyle::kSelf, p, r);
        if (bottomLeft)
            for (OVStyle::Property p : {OVStyle::kBorderTopLeftRadius, OVStyle::kBorderBottomLeftRadius})
                Put(OVStyle::kSelf, p, r);
    } else {
        roundAll(mC, r);
    }
    // The inner border is rounded along with the outer one when there are two borders, or when the
    // style is a part's.
    if (mSecond || mPartRow) roundAll(OVStyle::kInnerBorder, rInner);
}

// Switches one corner on or off. The prop says only yes or no, so the size comes from the
// selection's corner radius, and 0 is used when the corner is off or no such radius is found.
void AppearanceWrite::WriteCorner() {
    const Quarn::unistring& key = mProp.Key();
    const Prop* radiusProp = SelectionProp(PropKeys::LineCornerRadius);
    const double value = mProp.GetBool() && radiusProp ? radiusProp->GetShort() : 0;
    const OVStyle::Radius r{PointLength(value), PointLength(value)};
    const double inner = std::max(0.0, value - LengthOf(mC, mS, OVStyle::kBorderTopWidth));
    const OVStyle::Radius rInner{PointLength(inner), PointLength(inner)};
    // Stays at the top left unless the key names another corner; Write lets only the four corner
    // keys through to here.
    OVStyle::Property corner = OVStyle::kBorderTopLeftRadius;
    if (key == PropKeys::LineCornerRadiusTopRight)
        corner = OVStyle::kBorderTopRightRadius;
    else if (key == PropKeys::LineCornerRadiusBottomLeft)
        corner = OVStyle::kBorderBottomLeftRadius;
    else if (key == PropKeys::LineCornerRadiusBottomRight)
        corner = OVStyle::kBorderBottomRightRadius;
    const bool top = corner == OVStyle::kBorderTopLeftRadius || corner == OVStyle::kBorderTopRightRadius;
    // A panel's top corner is a corner of its tab, so the body's own radii are not touched.
    // WriteCornerRadius makes the same split, and the two have to stay in step.
    if (mPanel && top) {
        const bool left = corner == OVStyle::kBorderTopLeftRadius;
        Put(mC, left ? OVStyle::kTabTopLeftRadius : OVStyle::kTabTopRightRadius, r);
        if (IntOf(OVStyle::kSelf, OVStyle::kUseDefaultAppearance, 0) == 0) Put(OVStyle::kTab, corner, r);
        return;
    }
    Put(mC, corner, r);
    if (mSecond || mPartRow) Put(OVStyle::kInnerBorder, corner, rInner);
    if (mPanel) {
        // A panel's body meets its tab at the top: its top corner on the same side follows.
        const OVStyle::Property above = corner == OVStyle::kBorderBottomLeftRadius ? OVStyle::kBorderTopLeftRadius
                                                                                  : OVStyle::kBorderTopRightRadius;
        Put(mC, above, r);
        if (mSecond) Put(OVStyle::kInnerBorder, above, rInner);
    }
}

// Goes to the baseline component whatever component the Inspector has chosen, and uses its bottom
// edge as the line under the text.
void AppearanceWrite::WriteBaseline() {
    const Quarn::unistring& key = mProp.Key();
    if (key == PropKeys::TextBaselineStyle)
        Put(OVStyle::kBaseline, OVStyle::kBorderBottomStyle, BorderStyleOfLineStyle(mProp.GetInt()));
    else if (key == PropKeys::TextBaselineThickness)
        Put(OVStyle::kBaseline, OVStyle::kBorderBottomWidth, PointLength(mProp.GetDouble()));
    else
        Put(OVStyle::kBaseline, OVStyle::kBorderBottomColor, mProp.GetColor());
}

// The picture the Inspector holds for the selection, not the one in the style, which callers may
// have emptied already. Its type is set to a library picture in any case; without a selection the
// other fields keep their defaults.
OVStyle::Image AppearanceWrite::SelectionImage() const {
    const Prop* prop = SelectionProp(PropKeys::GraphicFillTypeBGImage);
    OVStyle::Image image = prop ? prop->GetImage().image : OVStyle::Image{};
    image.type = OVStyle::kLibraryPicture;
    return image;
}

// Cuts the picture 20 percent in from each side: one 200 pixels wide is cut 40 pixels from the
// left and from the right. The picture itself is not set here, so callers write the border image
// source as well.
void AppearanceWrite::NineSliceDefaults() {
    const OVStyle::Length slice = OVStyle::Length::Percent(20);
    Put(mC, OVStyle::kBorderImageSlice, OVStyle::BoxLengths{slice, slice, slice, slice});
    Put(mC, OVStyle::kBorderImageWidth, OVStyle::Length{0, OVStyle::kUnitPixels, OVStyle::kLengthAuto});
    Put(mC, OVStyle::kBorderImageOutset, OVStyle::Length{});
    Put(mC, OVStyle::kBorderImageRepeat, int32_t(0));
}

// Changes the kind of fill: 0 none, 1 a colour, 2 a gradient, 3 a picture. The old fill is emptied
// first and the new kind then gets a starting value, which the other fill props refine. An unknown
// kind leaves the fill empty.
void AppearanceWrite::WriteFillType() {
    const int32_t kind = mProp.GetInt();
    const OVStyle::Property colorProperty = mIcon ? OVStyle::kIconColor : OVStyle::kBackgroundColor;
    // Icons and a drop-down's arrow keep their present colour when a picture is chosen, so for
    // them the clearing is skipped.
    if (!(kind == 3 && (SubType(Sub::kDropDownIcon) || mIcon))) {
        Put(mC, colorProperty, OVStyle::kNoColor);
        if (mIcon) {
            OVStyle::Gradient none;
            none.type = 0;
            Put(mC, OVStyle::kIconGradient, none);
        } else if (mBackgroundAllowed) {
            ClearBackgroundImages(mC);
        }
        ClearPanelFills();
    }
    // Position, size, repeat and slices describe a picture, so they are removed when the fill
    // becomes none or a plain colour. The lambda only drops the style's own values.
    const auto dropLayout = [this] {
        for (OVStyle::Property p : {OVStyle::kBackgroundPosition, OVStyle::kBackgroundSize, OVStyle::kBackgroundRepeat,
                                    OVStyle::kBorderImageSlice, OVStyle::kBorderImageWidth})
            Drop(mC, p);
    };
    const OVStyle::Color white{1, 1, 1, 1};
    switch (kind) {
    case 0:
        if (!mIcon && mBackgroundAllowed) dropLayout();
        break;
    case 1:
        if (!mIcon && mBackgroundAllowed) dropLayout();
        // A plain fill starts out white until a colour is chosen; without a value here nothing
        // would show, as the colour was cleared above.
        Put(mC, colorProperty, white);
        break;
    case 2: {
        OVStyle::Gradient gradient;
        const OVStyle::Value* themed =
            mButtonTheme ? mButtonTheme->Find(OVStyle::kSelf, mS, OVStyle::kBackgroundImage) : nullptr;
        const auto* layers = themed ? std::get_if<std::vector<OVStyle::Image>>(themed) : nullptr;
        // The theme's button gradient for this state is used only if its first layer really is a
        // gradient; a picture there, or no button style at all, leads to the grey below.
        if (layers && !layers->empty() && layers->front().type == OVStyle::kGradientImage) {
            gradient = layers->front().gradient;
        } else {
            // A grey from light at the top to mid at the bottom.
            gradient.type = OVStyle::kLinearGradient;
            gradient.angle = 270;
            gradient.startX = OVStyle::Length::Percent(25);
            gradient.startY = OVStyle::Length::Percent(0);
            gradient.endX = OVStyle::Length::Percent(25);
            gradient.endY = OVStyle::Length::Percent(100);
            // Start and end share the same horizontal position, so the colours change only from
            // top to bottom: 0.863 is about 220 of 255, and 0.502 about 128.
            gradient.stops = {{{0.863F, 0.863F, 0.863F, 1}, 0}, {{0.502F, 0.502F, 0.502F, 1}, 1}};
        }
        if (mIcon)
            Put(mC, OVStyle::kIconGradient, gradient);
        else if (mBackgroundAllowed)
            Put(mC, OVStyle::kBackgroundImage,
                std::vector<OVStyle::Image>{OVStyle::Image{OVStyle::kGradientImage, gradient, 0}});
        break;
    }
    case 3:
        if (!mBackgroundAllowed) break;
        // Sizing 3 stretches the picture in nine slices, which is done through the border image.
        // With another sizing, or none known, the picture becomes a background layer.
        if (const Prop* sizing = SelectionProp(PropKeys::ImageSizingType); sizing && sizing->GetInt() == 3) {
            NineSliceDefaults();
            Put(mC, OVStyle::kBorderImageSource, SelectionImage());
        } else {
            Put(mC, OVStyle::kBackgroundImage, std::vector<OVStyle::Image>{SelectionImage()});
            // The keyword has to match the one WriteImageSizing picks, where sizing 4 is the one
            // that repeats the picture.
            const int32_t keyword = sizing && sizing->GetInt() == 4 ? 2 : 9;
            Put(mC, OVStyle::kBackgroundPosition,
                std::vector<OVStyle::BackgroundPosition>{{OVStyle::Length::Percent(0), OVStyle::Length::Percent(0),
                                                          keyword}});
        }
        break;
    default:
        break;
    }
}

// A whole gradient replaces all background layers with one, while the angle and the linear switch
// adjust a gradient that is there and do nothing when there is none.
void AppearanceWrite::WriteGradient() {
    const Quarn::unistring& key = mProp.Key();
    if (key == PropKeys::GraphicFillGradient) {
        if (mIcon) {
            Put(mC, OVStyle::kIconGradient, mProp.GetGradient());
        } else if (mBackgroundAllowed) {
            Put(mC, OVStyle::kBackgroundImage,
                std::vector<OVStyle::Image>{OVStyle::Image{OVStyle::kGradientImage, mProp.GetGradient(), 0}});
        }
        ClearPanelFills();
        return;
    }
    // Edits a copy of the layers and puts the whole list back, so layers after the first survive.
    // It leaves the style alone when the first layer is a picture or the list is empty.
    const auto changeFirst = [this](auto change) {
        const auto* layers = Find<std::vector<OVStyle::Image>>(mC, mS, OVStyle::kBackgroundImage);
        if (!layers || layers->empty() || layers->front().type != OVStyle::kGradientImage) return;
        std::vector<OVStyle::Image> changed = *layers;
        change(changed.front().gradient);
        Put(mC, OVStyle::kBackgroundImage, changed);
    };
    if (key == PropKeys::GraphicFillGradientAngle) {
        const double angle = mProp.GetInt();
        if (mIcon) {
            if (const auto* icon = Find<OVStyle::Gradient>(mC, mS, OVStyle::kIconGradient)) {
                OVStyle::Gradient changed = *icon;
                changed.angle = angle;
                Put(mC, OVStyle::kIconGradient, changed);
            }
        } else {
            changeFirst([angle](OVStyle::Gradient& g) { g.angle = angle; });
        }
    } else if (mBackgroundAllowed) {
        const bool linear = mProp.GetBool();
        // A change between linear and radial sets the angle back to 270, the same as the starting
        // gradient in WriteFillType, so an angle chosen earlier is not carried over.
        changeFirst([linear](OVStyle::Gradient& g) {
            g.type = linear ? OVStyle::kLinearGradient : OVStyle::kRadialGradient;
            g.angle = 270;
        });
    }
}

void AppearanceWrite::WriteBackgroundImage() {
    OVStyle::Image image = mProp.GetImage().image;
    // The sizing chosen for the selection decides where the picture is kept: as the border image
    // for nine slices, else as the only background layer.
    if (const Prop* sizing = SelectionProp(PropKeys::ImageSizingType); sizing && sizing->GetInt() == 3) {
        NineSliceDefaults();
        Put(mC, OVStyle::kBorderImageSource, image);
    } else {
        Put(mC, OVStyle::kBackgroundImage, std::vector<OVStyle::Image>{image});
    }
    // A part's picture shows where its table rows' colour would have.
    if (mPartRow) Drop(OVStyle::kSelf, OVStyle::kTableBackgroundColor);
}

// Moves the selection's picture to where the chosen sizing needs it. Repeat and size go back to
// their plain values first, and the branches below then write over them, so the order matters: a
// reset placed later would undo the choice.
void AppearanceWrite::WriteImageSizing() {
    const int32_t sizing = mProp.GetInt();
    Put(mC, OVStyle::kBackgroundRepeat,
        std::vector<OVStyle::BackgroundRepeat>{{OVStyle::kNoRepeat, OVStyle::kNoRepeat}});
    Put(mC, OVStyle::kBackgroundSize, std::vector<OVStyle::BackgroundSize>{OVStyle::BackgroundSize{}});
    const OVStyle::Image image = SelectionImage();
    if (sizing == 3) {
        // Background and border image exclude each other: the one not in use is set to an empty
        // image, here the background and further down the border image. Otherwise the picture
        // could be drawn twice.
        Put(mC, OVStyle::kBackgroundImage, std::vector<OVStyle::Image>{OVStyle::Image{}});
        Put(mC, OVStyle::kBorderImageSource, image);
        NineSliceDefaults();
        return;
    }
    Put(mC, OVStyle::kBorderImageSource, OVStyle::Image{});
    Put(mC, OVStyle::kBackgroundImage, std::vector<OVStyle::Image>{image});
    const int32_t keyword = sizing == 4 ? 2 : 9;
    Put(mC, OVStyle::kBackgroundPosition,
        std::vector<OVStyle::BackgroundPosition>{
            {OVStyle::Length::Percent(0), OVStyle::Length::Percent(0), keyword}});
    // Tiling uses neither slices nor a border width, so both are removed, and the repeat written
    // at the top is replaced.
    if (sizing == 4) {
        Drop(mC, OVStyle::kBorderImageSlice);
        Drop(mC, OVStyle::kBorderImageWidth);
        Put(mC, OVStyle::kBackgroundRepeat, std::vector<OVStyle::BackgroundRepeat>{{OVStyle::kRepeat, OVStyle::kRepeat}});
    } else if (sizing == 1 || sizing == 2) {
        OVStyle::BackgroundSize size;
        // Sizing 1 fills the whole box and may crop the picture; sizing 2 shows all of it and may
        // leave space free. Other sizings keep the plain size from above.
        size.keyword = sizing == 1 ? OVStyle::kSizeCover : OVStyle::kSizeContain;
        Put(mC, OVStyle::kBackgroundSize, std::vector<OVStyle::BackgroundSize>{size});
    }
}

// Edits one setting of an outer or inner shadow. The first shadow present is the starting point,
// so the settings not named by the key are carried over, and the list written back holds that one
// entry.
bool AppearanceWrite::WriteShadow() {
    const Quarn::unistring& key = mProp.Key();
    const bool outer = key.starts_with(u"OuterShadow");
    OVStyle::Component c = OVStyle::kSelf;
    // An inner shadow belongs to the inner border, or to the icon when a drop-down's arrow is
    // chosen.
    if (!outer) c = SubType(Sub::kDropDownIcon) ? OVStyle::kIcon : OVStyle::kInnerBorder;
    const bool contents = mC == OVStyle::kContents &&
                          (mType == LayoutObject::kPopoverObject ||
                           (mType == LayoutObject::kSlideControlObject && mS == OVStyle::kNormal));
    // The contents of a popover, or of a slide control in its normal state, carry the shadow
    // themselves. This overrides the choice above for inner shadows as well.
    if (contents) c = OVStyle::kContents;
    OVStyle::Shadow entry;
    if (const auto* had = Find<std::vector<OVStyle::Shadow>>(c, mS, OVStyle::kBoxShadow); had && !had->empty())
        entry = had->front();
    // Both prefixes have 11 letters, so OuterShadowBlur leaves Blur, and OuterShadow alone leaves
    // an empty text, which stands for the on and off switch.
    const Quarn::unistring setting = key.substr(11);
    const auto length = [this](OVStyle::Length& l) { l = PointLength(mProp.GetShort()); };
    if (setting.empty()) {
        const bool on = mProp.GetBool();
        const bool enabled = entry.type != OVStyle::kNoShadow;
        if (on) {
            const auto* kept = Find<std::vector<OVStyle::Shadow>>(c, mS, OVStyle::kBoxShadowPersist);
            // A shadow kept from the last time it was switched off comes back whole. Without one
            // the present entry is switched on, and a missing colour becomes black at half
            // opacity.
            if (kept && !kept->empty() && kept->front().type != OVStyle::kNoShadow) {
                entry = kept->front();
            } else {
                entry.type = OVStyle::kShadowOn;
                if (!outer) entry.inset = true;
                if (entry.color.IsNoColor()) entry.color = {0, 0, 0, 0.5F};
            }
        } else if (enabled) {
            // Kept to come back with its colour, offsets and blur when switched on again.
            Put(c, OVStyle::kBoxShadowPersist, std::vector<OVStyle::Shadow>{entry});
            entry.type = OVStyle::kNoShadow;
        }
    } else if (setting == u"Color") {
        // Opacity is a setting of its own, so a new colour takes over the old one's: red chosen
        // for a shadow at 0.5 becomes red at 0.5. After no colour it is fully opaque.
        const float alpha = entry.color.IsNoColor() ? 1.0F : entry.color.alpha;
        entry.color = mProp.GetColor();
        if (!entry.color.IsNoColor()) entry.color.alpha = alpha;
    } else if (setting == u"Opacity") {
        // Percent to fraction, held within range: 40 gives 0.4 and 250 gives 1. Like the offsets,
        // blur and spread, it leaves the shadow's type alone, so editing it does not switch the
        // shadow on.
        entry.color.alpha = float(std::clamp<int>(mProp.GetShort(), 0, 100)) / 100.0F;
    } else if (setting == u"HOffset") {
        length(entry.offsetX);
    } else if (setting == u"VOffset") {
        length(entry.offsetY);
    } else if (setting == u"Blur") {
        length(entry.blur);
    } else if (setting == u"Spread") {
        length(entry.spread);
    } else {
        // Leaves before the write below, so an unknown setting changes nothing.
        return false;
    }
    Put(c, OVStyle::kBoxShadow, std::vector<OVStyle::Shadow>{entry});
    return true;
}

// Writes the space on one side, after finding which component and properties hold it for this kind
// of object. The early exits differ: false turns the key down, while true accepts it without a
// write.
bool AppearanceWrite::WritePadding() {
    const bool iconChosen = mIcon || SubType(Sub::kDropDownIcon);
    if (mBar && !mDividers && !iconChosen) return false;
    if (mSegment && !SubType(Sub::kBarSegment) && !iconChosen) return false;
    // Slides and popovers keep their contents' paddings and panels none of their own.
    if (mType == LayoutObject::kSlideControlObject || mType == LayoutObject::kSlidePanelObject ||
        mType == LayoutObject::kPopoverObject)
        return true;
    const Quarn::unistring& key = mProp.Key();
    OVStyle::Component c = mBar ? OVStyle::kButtonBarDividers : OVStyle::kInnerBorder;
    std::array<OVStyle::Property, 4> sides{OVStyle::kPaddingLeft, OVStyle::kPaddingTop, OVStyle::kPaddingRight,
                                           OVStyle::kPaddingBottom};
    if (mType == LayoutObject::kTabPanelObject) c = OVStyle::kTabInnerBorder;
    if (mField) {
        // Stays 0 when there is no window, no catalog or the field no longer exists. Such a field
        // is then treated as text and gets margins instead of paddings.
        int32_t dataType = 0;
        if (mWindow) {
            const Quarn::DBFieldSpec& spec = mObject->GetFieldSpec();
            Quarn::DBFieldCatalog* fields = spec.GetFieldCatalog(mWindow->GetFileUser());
            if (fields && fields->MemberExists(spec.GetFieldKey()))
                dataType = Quarn::DBField(*fields, spec.GetFieldKey()).GetDataType();
        }
        if (dataType != kContainerDataType) {
            c = OVStyle::kText;
            sides = {OVStyle::kMarginLeft, OVStyle::kMarginTop, OVStyle::kMarginRight, OVStyle::kMarginBottom};
        }
    }
    // Dividers have space only to the left and right, so top stands for left and bottom for right.
    // An edit of the top padding therefore writes the left one.
    if (mBar && mDividers) sides = {OVStyle::kPaddingLeft, OVStyle::kPaddingLeft, OVStyle::kPaddingRight,
                                    OVStyle::kPaddingRight};
    // An index into sides, which runs left, top, right, bottom; left is the default. With 4 on the
    // left and 2 elsewhere from the theme, setting the top to 6 also records 4, 2 and 2 as own
    // values. Sides with own values are skipped, and so is a side sharing the edited property.
    size_t edited = 0;
    if (key == PropKeys::PaddingTop)
        edited = 1;
    else if (key == PropKeys::PaddingRight)
        edited = 2;
    else if (key == PropKeys::PaddingBottom)
        edited = 3;
    // The other edges keep what they show now, as values of their own.
    for (size_t i = 0; i < sides.size(); ++i)
        if (i != edited && sides[i] != sides[edited] && !mOwn.Find(c, mS, sides[i]))
            mOwn.Set(c, mS, sides[i], PointLength(LengthOf(c, mS, sides[i])));
    Put(c, sides[edited], PointLength(mProp.GetDouble()));
    return true;
}

} // namespace

// Writes the prop into a bare style, with no object, window or theme behind it. The work is done
// on a copy, so the style changes only when the answer is true; false means an unknown key or no
// difference.
bool WriteAppearanceProp(const Prop& prop, OVStyle& style, OVStyle::Component component, OVStyle::State state) {
    Quarn::ObjectStyle record(OVStyle::kNoObjectType);
    record.GetOwnStyle() = style;
    AppearanceWrite write(prop, record, nullptr, {}, nullptr, {state, component}, nullptr);
    if (!write.Write() || record.GetOwnStyle() == style) return false;
    style = std::move(record.GetOwnStyle());
    return true;
}

// Writes the prop on a copy of the object's own style, seen over the theme's, and gives it back to
// the object only if something changed. A forbidden or empty edit therefore leaves the object
// untouched.
PropFormatter::Result PropObjectFormatter::FormatAppearance(const Prop& prop, Quarn::LayoutObject& object,
                                                                 Quarn::OVWindowModel* window) {
    const InspectorStyleTarget target = GetInspectorStyleTarget(window, &object, false);
    // The object's look is its own values over its theme's style of its kind.
    Quarn::ThemeDef theme;
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    // A theme that cannot be read is replaced by an empty one, so the edit goes on with the
    // object's own values alone.
    if (layout && Quarn::ThemeDef::ReadLayoutTheme(*layout, theme).IsError()) theme = Quarn::ThemeDef();
    Quarn::ObjectStyle style(layout ? StyleTypeOfObject(object, *layout) : object.GetType(),
                             theme.GetStyle(object.GetType()));
    style.GetOwnStyle() = object.GetOwnStyle();
    // The button style comes from the theme above, so the theme has to stay alive until Write is
    // done.
    AppearanceWrite write(prop, style, &object, object.GetBounds(), window, target, theme.GetStyle(OVStyle::kButton));
    if (!write.Write()) return Result::NotHandled();
    if (write.NeedsViewUpdate()) SetNeedsViewUpdate(true);
    // Forbidden writes are skipped: only a style that changed counts as written.
    if (style.GetOwnStyle() == object.GetOwnStyle()) return Result::NotHandled();
    object.EditOwnStyle() = std::move(style.GetOwnStyle());
    return Result::Written();
}

// Writes straight into a style the caller holds, such as that of a part; the object may be null.
// No button style is passed, so a new gradient starts from the built-in grey.
PropFormatter::Result PropObjectFormatter::FormatStyle(const Prop& prop, Quarn::LayoutObject* object,
                                                      Quarn::ObjectStyle& style, const Quarn::CoordRect& rect,
                                                      Quarn::OVWindowModel* window) {
    const InspectorStyleTarget target = GetInspectorStyleTarget(window, object, false);
    // A full copy taken before the writer starts, as it edits the style in place and does not
    // itself report whether a value changed.
    const OVStyle before = style.GetOwnStyle();
    AppearanceWrite write(prop, style, object, rect, window, target, nullptr);
    if (!write.Write()) return Result::NotHandled();
    if (write.NeedsViewUpdate()) SetNeedsViewUpdate(true);
    return style.GetOwnStyle() == before ? Result::NotHandled() : Result::Written();
}
