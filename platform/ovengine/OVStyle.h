#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace Quarn {

/// RGBA in 0..1; an alpha below 0 means no colour.
struct OVStyleColor {
    float red{0};
    float green{0};
    float blue{0};
    float alpha{-1};

    bool operator==(const OVStyleColor&) const = default;
    bool IsNoColor() const { return alpha < 0; }
    /// Whether filling with it leaves a mark.
    bool HasColorFill() const { return alpha > 0; }
};

/// One style state of an object (normal, hover, pressed, ...).
struct OVStyleState {
    int32_t value{0};

    constexpr bool operator==(const OVStyleState&) const = default;
    constexpr auto operator<=>(const OVStyleState&) const = default;
    /// The state of an empty field, showing its placeholder text.
    constexpr bool IsPlaceholder() const { return value == 4; }

    class Transition;
};

/// The states an object is in at once, and the one of them its style shows:
/// pressed over hover over focus over placeholder over normal.
class OVStyleState::Transition {
public:
    /// Sets or clears one state; true when the state shown changed.
    bool SetState(OVStyleState state, bool on);
    bool HasState(OVStyleState state) const;
    OVStyleState GetCurrentState() const;

private:
    uint32_t mStates{0};
};

/// The style model of layouts and their objects: values per component of the
/// styled object, per state and per property. A state without a value of its
/// own shows the normal state's.
class OVStyle {
public:
    using Color = OVStyleColor;
    using State = OVStyleState;
    static constexpr Color kNoColor{};

    static constexpr State kNormal{0};
    static constexpr State kHover{1};
    static constexpr State kPressed{2};
    static constexpr State kFocus{3};
    static constexpr State kPlaceholder{4};
    /// Set by its owner rather than by events: a list's current row.
    static constexpr State kChecked{5};
    /// The look of a field while a drag it would take is over it; it shows
    /// over every other state.
    static constexpr State kDropTarget{6};
    /// A control that takes no input: a scroll bar with nothing to scroll.
    static constexpr State kDisabled{7};

    /// The parts of a styled object that carry styles of their own.
    enum Component : int32_t {
        kSelf = 0,
        kContents,
        kUnscrollableContents,
        kInnerBorder,
        kTabInnerBorder,
        kPanelInnerBorder,
        kPanel,
        kPortalRow,
        kAltPortalRow,
        kBaseline,
        kRepeatBorder,
        kIcon,
        kText,
        kScrollbarTrack,
        kScrollbarThumb,
        kActivePortalRow,
        kDot,
        kButtonBarDividers,
        /// A tab control panel's tab, and the strip of the control that holds the tabs.
        kTab,
        kTabHeader,
        /// A scroll bar's arrow buttons.
        kScrollbarTopButton,
        kScrollbarBottomButton,
    };

    /// Kinds of styled objects. Layout objects keep their stored type numbers;
    /// kinds that the style tells apart beyond them follow, then the parts
    /// (kFirstPart + the part type).
    enum ObjectType : int32_t {
        kNoObjectType = 0,
        kField = 1,
        kTextBox = 2,
        kGraphic = 3,
        kLine = 4,
        kRectangle = 5,
        kRoundedRectangle = 6,
        kOval = 7,
        kGroup = 8,
        kPortal = 9,
        kButton = 10,
        kTabControl = 11,
        kTabPanel = 12,
        kExternal = 13,
        kPopoverButton = 14,
        kPopover = 15,
        kSlideControl = 16,
        kSlidePanel = 17,
        kButtonBar = 18,
        kDotControl = 19,
        /// A field shown as a pop-up menu.
        kFieldPopUpMenu = 20,
        /// A field shown as check boxes or radio buttons.
        kFieldOptions = 21,
        /// Fields shown as a drop-down list and as a drop-down calendar: the
        /// style of their kind lies over the edit boxes' (kField) style.
        kFieldDropDownList = 22,
        kFieldDropDownCalendar = 23,
        /// The theme's scroll bars.
        kScrollbar = 24,
        kLayoutBackground = 30,
        kFirstPart = 40,
        kTitleHeaderPart = 40,
        kHeaderPart = 41,
        kBodyPart = 44,
        kFooterPart = 47,
        kTitleFooterPart = 48,
        kTopNavPart = 52,
        kBottomNavPart = 53,
        kLastPart = 53,
        /// The body of every other row of a list that styles alternate rows.
        kAlternateBodyPart = 60,
        /// Objects of several stylable kinds at once.
        kUnknown = 100,
    };

    /// The kind whose styles an object of the kind shares: rectangles, rounded
    /// rectangles and ovals are styled alike, every other kind on its own.
    static int32_t GetStylableType(int32_t objectType);

    enum Property : int32_t {
        kWidth = 1,
        kHeight,
        kLeft,
        kRight,
        kTop,
        kBottom,
        kMarginLeft,
        kMarginRight,
        kMarginTop,
        kMarginBottom,
        kPaddingLeft,
        kPaddingRight,
        kPaddingTop,
        kPaddingBottom,
        kBorderTopLeftRadius,
        kBorderTopRightRadius,
        kBorderBottomRightRadius,
        kBorderBottomLeftRadius,
        kTabTopLeftRadius,
        kTabTopRightRadius,
        kBorderLeftColor,
        kBorderLeftStyle,
        kBorderLeftWidth,
        kBorderRightColor,
        kBorderRightStyle,
        kBorderRightWidth,
        kBorderTopColor,
        kBorderTopStyle,
        kBorderTopWidth,
        kBorderBottomColor,
        kBorderBottomStyle,
        kBorderBottomWidth,
        kBorderImageSource,
        kBorderImageSlice,
        kBorderImageWidth,
        kBorderImageOutset,
        kBorderImageRepeat,
        kBackgroundColor,
        kBackgroundImage,
        kBackgroundPosition,
        kBackgroundSize,
        kBackgroundOrigin,
        kBackgroundClip,
        kBackgroundRepeat,
        kBoxShadow,
        kFillEffect,
        kPosition,
        kFloat,
        kClear,
        kBoxSizing,
        kUseDefaultAppearance,
        kIconType,
        kIconColor,
        kIconGradient,
        kIconSize,
        kTextAlign,
        kVerticalAlign,
        kPictureDisplay,
        /// The text's character style: size in points (a length), weight
        /// (FontWeightValue), slant (FontStyleValue), colour, and the face's
        /// further bits (underlines, strike-through, scripts, condensed or
        /// extended: the text engine's XCharStyle::FaceBits).
        kFontSize,
        kFontWeight,
        kFontStyle,
        kTextColor,
        kFontFace,
        /// The font by its number in the file (0 the document font).
        kFontId,
        /// The colour behind the rows of a table view where the body part
        /// itself has no fill.
        kTableBackgroundColor,
        /// An object drawn in the classic theme's look whatever its layout's
        /// theme (an int32_t, non-zero for on).
        kOverrideWithClassicTheme,
        /// The shadow last switched off (a list of one Shadow), kept so that
        /// switching it on again brings back its colour, offsets and blur.
        kBoxShadowPersist,
        /// A portal's every other row takes the alternate row's look (an
        /// int32_t, non-zero for on); where unset, the look's being styled decides.
        kPortalAltBackground,
        /// A portal's current row takes the active row's look (an int32_t,
        /// non-zero for on); where unset, the look's being styled decides.
        kUsePortalCurrentRowStyle,
    };

    /// kTextAlign: where a text's lines sit in its box.
    enum TextAlignValue : int32_t { kAlignLeft = 1, kAlignCenter = 2, kAlignRight = 3, kAlignJustify = 4 };
    enum FontWeightValue : int32_t { kWeightNormal = 400, kWeightBold = 700 };
    enum FontStyleValue : int32_t { kFontNormal = 0, kFontItalic = 1 };

    enum UnitValue : int32_t { kUnitPixels = 0, kUnitPercent = 1, kUnitPoints = 6 };
    enum LengthAutoValue : int32_t { kLengthSet = 0, kLengthAuto = 3 };

    struct Length {
        double value{0};
        int32_t unit{kUnitPixels};
        int32_t autoValue{kLengthSet};

        bool operator==(const Length&) const = default;
        bool IsAuto() const { return autoValue == kLengthAuto; }
        static constexpr Length Pixels(double v) { return {v, kUnitPixels, kLengthSet}; }
        static constexpr Length Percent(double v) { return {v, kUnitPercent, kLengthSet}; }
        static constexpr Length Auto() { return {0, kUnitPixels, kLengthAuto}; }
    };

    /// A point given by two lengths, as a gradient's ends are.
    struct Coordinate {
        Length x;
        Length y;
        bool operator==(const Coordinate&) const = default;
    };

    enum BorderStyleValue : int32_t {
        kBorderNone = 1,
        kBorderHidden = 2,
        kBorderDotted = 3,
        kBorderDashed = 4,
        kBorderSolid = 5,
        kBorderDouble = 6,
        kBorderGroove = 7,
        kBorderRidge = 8,
        kBorderInset = 9,
        kBorderOutset = 10,
    };

    /// A horizontal and a vertical radius.
    struct Radius {
        Length horizontal;
        Length vertical;
        bool operator==(const Radius&) const = default;
    };

    /// Four lengths in the order top, right, bottom, left.
    struct BoxLengths {
        Length top;
        Length right;
        Length bottom;
        Length left;
        bool operator==(const BoxLengths&) const = default;
    };

    struct GradientStop {
        Color color;
        double offset{0};
        bool operator==(const GradientStop&) const = default;
    };

    enum GradientType : int32_t { kLinearGradient = 1, kRadialGradient = 2 };

    /// A gradient between two positions of the box. A linear gradient's angle
    /// follows CSS: 180 degrees runs top to bottom, 270 right to left.
    struct Gradient {
        int32_t type{kLinearGradient};
        double angle{180};
        Length startX{Length::Percent(50)};
        Length startY{Length::Percent(0)};
        Length endX{Length::Percent(50)};
        Length endY{Length::Percent(100)};
        std::vector<GradientStop> stops;

        bool operator==(const Gradient&) const = default;
        double GetAngle() const { return angle; }
        /// A linear gradient across the box at the angle, from edge to edge
        /// through the centre.
        static Gradient Linear(double angle, std::vector<GradientStop> stops);
        /// A radial gradient from the centre to the middle of the right edge.
        static Gradient Radial(std::vector<GradientStop> stops);
    };

    enum ImageType : int32_t { kNoImage = 0, kGradientImage = 1, kLibraryPicture = 2 };

    /// A background or border picture: a gradient or a picture of the file's
    /// picture library, by its key.
    struct Image {
        int32_t type{kNoImage};
        Gradient gradient;
        uint64_t pictureKey{0};
        bool operator==(const Image&) const = default;
    };

    /// A border picture and how it is cut: the insets of its four slices.
    struct BorderImageInfo {
        Image image;
        BoxLengths slices;
        bool operator==(const BorderImageInfo&) const = default;
    };

    enum BackgroundSizeKeyword : int32_t {
        kSizeAuto = 1,
        kSizeLengths = 2,
        kSizeCover = 3,
        kSizeContain = 4,
    };
    struct BackgroundSize {
        Length width{Length::Auto()};
        Length height{Length::Auto()};
        int32_t keyword{kSizeAuto};
        bool operator==(const BackgroundSize&) const = default;
    };

    enum BackgroundRepeatValue : int32_t { kRepeat = 1, kRepeatSpace = 2, kRepeatRound = 3, kNoRepeat = 4 };
    struct BackgroundRepeat {
        int32_t horizontal{kRepeat};
        int32_t vertical{kRepeat};
        bool operator==(const BackgroundRepeat&) const = default;
    };

    /// Keywords 2 to 10 place the picture at a corner, edge or the centre:
    /// 2, 3, 4 left top, centre, bottom; 5, 6, 7 right; 8, 9, 10 centre. Any
    /// other keyword places it by the two lengths.
    struct BackgroundPosition {
        Length x{Length::Percent(0)};
        Length y{Length::Percent(0)};
        int32_t keyword{0};
        bool operator==(const BackgroundPosition&) const = default;
    };

    /// Background origin and clip boxes.
    enum BackgroundBox : int32_t { kBorderBox = 1, kPaddingBox = 2, kContentBox = 3 };

    enum ShadowType : int32_t { kNoShadow = 0, kShadowOn = 1 };
    struct Shadow {
        int32_t type{kNoShadow};
        bool inset{false};
        Color color;
        Length offsetX;
        Length offsetY;
        Length blur;
        Length spread;
        bool operator==(const Shadow&) const = default;
    };

    using Value =
        std::variant<std::monostate, int32_t, double, Length, Radius, BoxLengths, Color, Gradient, Image,
                     std::vector<Image>, std::vector<BackgroundSize>, std::vector<BackgroundRepeat>,
                     std::vector<BackgroundPosition>, std::vector<int32_t>, std::vector<Shadow>>;

    bool operator==(const OVStyle&) const = default;

    void Set(Component component, State state, Property property, Value value);
    void Set(Property property, Value value) { Set(kSelf, kNormal, property, std::move(value)); }
    /// Drops the value set for exactly that component, state and property, so
    /// that what lies beneath shows; false when there was none.
    bool Remove(Component component, State state, Property property);
    /// The value of the state, else of the normal state; none when neither has one.
    const Value* Find(Component component, State state, Property property) const;
    bool IsEmpty() const { return mValues.empty(); }
    size_t GetValueCount() const { return mValues.size(); }
    /// Every value set, by component, state and property.
    template <typename Visit> void ForEachValue(Visit visit) const {
        for (const auto& [where, value] : mValues)
            visit(Component(where.component), State{where.state}, Property(where.property), value);
    }

    class SubObjectTypes;

private:
    struct Where {
        int32_t component;
        int32_t state;
        int32_t property;
        constexpr auto operator<=>(const Where&) const = default;
    };
    const Value* At(Where where) const;

    // Sorted by component, state and property. A theme's style is asked for
    // a value in several states for every box drawn: a binary search over
    // one block beats walking a tree's nodes, and the values are set once.
    std::vector<std::pair<Where, Value>> mValues;
};

/// The parts of a kind of styled object that the layout tools style one at a
/// time (its sub-objects, by sub-type id), and the states each can be styled
/// in (a mask of state flags). Entry 0 of every kind's list is the object
/// itself.
class OVStyle::SubObjectTypes {
public:
    /// Sub-type ids the layout tools tell apart.
    enum SubType : int32_t {
        kWholeObject = 1,
        kPortalRows = 14,
        kTab = 15,
        kPopoverContents = 17,
        kSlideDots = 20,
        kButtonIcon = 36,
        kDropDownIcon = 37,
        kBarOutline = 38,
        kBarDividers = 39,
        kBarSegment = 40,
        kSegmentIcon = 41,
    };
    /// State flags of a mask and of a state list's ids.
    enum StateFlag : uint32_t {
        kNormalFlag = 0x1,
        kHoverFlag = 0x2,
        kPressedFlag = 0x4,
        kFocusFlag = 0x8,
        kRowFlag = 0x10,
        kAlternateRowFlag = 0x20,
        kCheckedFlag = 0x40,
        kUncheckedFlag = 0x80,
        kPlaceholderFlag = 0x100,
    };
    using DisplayList = std::vector<std::pair<int32_t, unistring>>;

    /// The sub-objects of the kind, by id and display text. In the classic
    /// theme objects are styled only as a whole: the list is entry 0 alone.
    static DisplayList GetSubObjectDisplayStrings(int32_t objectType, bool classic);
    /// The states the sub-object at that index of the kind's list is styled
    /// in; an index outside the list answers for entry 0.
    static uint32_t GetSubObjectStates(int32_t objectType, int32_t subTypeIndex);
    /// The states of the mask, by flag and display text, in the order the
    /// tools list them: normal, row, alternate row, checked, hover, pressed,
    /// focus, placeholder.
    static DisplayList GetSubObjectStatesDisplayStrings(uint32_t stateMask, int32_t objectType);
    /// The component and state that a sub-type and a state flag stand for; a
    /// flag the sub-type does not know leaves the state normal.
    static void MapToComponentAndState(int32_t subTypeId, int32_t stateFlag, Component& component, State& state);
};

class SwapIStream;

/// The stored forms of style values that several records share. A value out of its
/// range (a colour channel outside 0..1, an alpha outside -1..1, a length that is not
/// a number or beyond Coord::kMaximum) fails the stream: the record is damaged.
/// A colour is four floats, red to alpha; a length its value, unit and auto value.
bool ReadStoredColor(SwapIStream& in, OVStyle::Color& color);
bool ReadStoredLength(SwapIStream& in, OVStyle::Length& length);

/// The engine's face of a style as the drawing side reads it: the values of
/// an object, part or layout, with what its theme supplies beneath.
class IStyle {
public:
    virtual ~IStyle() = default;
    virtual const OVStyle::Value* FindValue(OVStyle::Component component, OVStyle::State state,
                                            OVStyle::Property property) const = 0;
    /// The kind of styled object (OVStyle::ObjectType).
    virtual int32_t GetObjectType() const = 0;
};

/// The style of one object, part or layout: its own values over its theme's
/// style for its kind (ThemeDef::GetStyle).
class ObjectStyle : public IStyle {
public:
    explicit ObjectStyle(int32_t objectType, const OVStyle* themeStyle = nullptr)
        : mObjectType(objectType), mThemeStyle(themeStyle) {}

    OVStyle& GetOwnStyle() { return mOwn; }
    const OVStyle* GetThemeStyle() const { return mThemeStyle; }
    /// The name of the theme's style the object uses; empty for the theme's
    /// default style of its kind.
    const unistring& GetName() const { return mName; }
    void SetName(const unistring& name) { mName = name; }
    bool IsNamedStyle() const { return !mName.empty(); }
    /// How many values the object sets over its style's.
    size_t GetLocalOverrideCount() const { return mOwn.GetValueCount(); }

    const OVStyle::Value* FindValue(OVStyle::Component component, OVStyle::State state,
                                    OVStyle::Property property) const override;
    int32_t GetObjectType() const override { return mObjectType; }
    bool IsFieldType() const { return IsFieldType(mObjectType); }
    bool IsPartType() const { return IsPartType(mObjectType); }

    static bool IsFieldType(int32_t type) {
        return type == OVStyle::kField || type == OVStyle::kFieldPopUpMenu || type == OVStyle::kFieldOptions ||
               type == OVStyle::kFieldDropDownList || type == OVStyle::kFieldDropDownCalendar;
    }
    static bool IsPartType(int32_t type) { return type >= OVStyle::kFirstPart && type <= OVStyle::kLastPart; }

private:
    int32_t mObjectType{OVStyle::kNoObjectType};
    const OVStyle* mThemeStyle{nullptr};
    unistring mName;
    OVStyle mOwn;
};

} // namespace Quarn
