/*
 * Keeps the inspector's props in two macro lists, so that a key's name, type, limits and formatter
 * stand together in a single row. The lists are expanded here into one string constant per key,
 * and again in the source file into the PropDescriptor rows that the two getters return. A new row
 * therefore yields both the key and its descriptor, with no second place to update. Descriptors
 * point at the key strings and formatters instead of holding copies, so both have to outlive the
 * tables, which last until the program ends.
 */
#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <vector>

// A forward declaration is enough because descriptors only store a pointer to it. Code that calls
// through that pointer has to include the formatter's own header, while code that only needs the
// keys or limits does not.
class PropFormatter;

// The selection table: key, type code, formatter, max, never mixed, default.
#define OV_SELECTION_PROPS(X) \
    X(SelectionChanged, 1, None, 0, false, 0) \
    X(VisibleSelectionCount, 8, None, 0, false, 0) \
    X(NoPartSelected, 1, None, 0, false, 0) \
    X(SelectionContainsMultipleItems, 1, None, 0, false, 0) \
    X(SelectionContainsSingleItem, 1, None, 0, false, 0) \
    X(SelectionReallyContainsSingleItem, 1, None, 0, false, 0) \
    X(SelectionContainsLocalStyles, 1, None, 0, false, 0) \
    X(SelectionContainsSingleField, 1, None, 0, false, 0) \
    X(SelectionContainsGroup, 1, None, 0, false, 0) \
    X(SelectionContainsLockedObjects, 1, None, 0, false, 0) \
    X(SelectionContainsUnlockedObjects, 1, None, 0, false, 0) \
    X(SelectionIsNotOverridenWithClassicTheme, 1, None, 0, false, 0) \
    X(SelectionContainsNamedStyles, 1, None, 0, false, 0) \
    X(SelectionContainsMixedType, 1, None, 0, false, 0) \
    X(SelectionContainsMixedStyles, 1, None, 0, false, 0) \
    X(SelectionStyleName, 11, None, 0, false, 0) \
    X(LayoutContainsLocalStyles, 1, None, 0, false, 0) \
    X(ThemeIsCustom, 1, None, 0, false, 0) \
    X(LayoutUsesClassicTheme, 1, None, 0, false, 0) \
    X(ThemeName, 11, None, 0, false, 0) \
    X(HUDContextMayHaveChanged, 1, None, 0, false, 0) \
    X(CustomStyleCommandMap, 27, None, 0, false, 0) \
    X(CustomStyleSelectedIndex, 8, Object, 0, false, 0) \
    X(ShowAllCustomStyles, 1, Object, 0, false, 0) \
    X(DisableImageFill, 1, Object, 0, false, 0) \
    X(IsIconSubObjectSelected, 1, Object, 0, false, 0) \
    X(PenColor, 18, Object, 0, false, 0) \
    X(PenWidth, 10, Object, 0, false, 0) \
    X(FillColor, 19, Object, 0, false, 0) \
    X(ObjectPositionLeft, 9, Object, kLargestFloat, false, 0) \
    X(ObjectPositionRight, 9, Object, kLargestFloat, false, 0) \
    X(ObjectPositionTop, 9, Object, kLargestFloat, false, 0) \
    X(ObjectPositionBottom, 9, Object, kLargestFloat, false, 0) \
    X(ObjectSizeW, 9, Object, kLargestFloat, false, 0) \
    X(ObjectSizeH, 9, Object, kLargestFloat, false, 0) \
    X(ObjectName, 11, Object, 0, false, 0) \
    X(ObjectTooltip, 11, Object, 0, false, 0) \
    X(ObjectSubTypeStrings, 14, None, 0, false, 0) \
    X(StateStrings, 14, None, 0, false, 0) \
    X(ObjectSubTypeSelectedIndex, 7, Object, 0, false, 0) \
    X(ObjectState, 23, Object, 0, false, 0) \
    X(ObjectStateType, 7, Object, 0, true, 0) \
    X(ObjectSubComponent, 28, Object, 0, false, 0) \
    X(ObjectAccLabelState, 7, Object, 0, false, 0) \
    X(ObjectAccLabel, 11, Object, 0, false, 0) \
    X(ObjectAccTitle, 11, Object, 0, false, 0) \
    X(ObjectAccHelp, 11, Object, 0, false, 0) \
    X(AnchorTop, 1, Anchor, 0, false, 0) \
    X(AnchorLeft, 1, Anchor, 0, false, 0) \
    X(AnchorBottom, 1, Anchor, 0, false, 0) \
    X(AnchorRight, 1, Anchor, 0, false, 0) \
    X(SlideLeft, 1, Sliding, 0, false, 0) \
    X(SlideUp, 1, Sliding, 0, false, 0) \
    X(SlideUpCheckAllAbove, 1, Sliding, 0, false, 0) \
    X(SlideShrinkEnclosing, 1, Sliding, 0, false, 0) \
    X(NonPrinting, 1, Sliding, 0, false, 0) \
    X(LockedInLayout, 1, None, 0, false, 0) \
    X(HandCursor, 1, None, 0, false, 0) \
    X(GraphicFillType, 7, Object, 0, false, 0) \
    X(GraphicFillGradient, 21, Object, 0, true, 0) \
    X(GraphicFillGradientAngle, 7, Object, 359, false, 0) \
    X(GraphicFillGradientIsLinear, 1, Object, 0, false, 0) \
    X(GraphicFillTypeBGImage, 22, Object, 0, false, 0) \
    X(ImageSizingType, 7, Object, 0, false, 0) \
    X(ImageSizingSlices, 24, Object, 0, false, 0) \
    X(LineColor, 19, Object, 0, false, 0) \
    X(LineThickness, 10, Object, 0, false, 0) \
    X(LineCornerRadius, 5, Object, 100, false, 0) \
    X(LineCornerRadiusTopLeft, 1, Object, 0, false, 0) \
    X(LineCornerRadiusTopRight, 1, Object, 0, false, 0) \
    X(LineCornerRadiusBottomLeft, 1, Object, 0, false, 0) \
    X(LineCornerRadiusBottomRight, 1, Object, 0, false, 0) \
    X(LineStyle, 7, Object, 0, false, 0) \
    X(LineStyleHideEmbossed, 1, Object, 0, false, 0) \
    X(LineStyleHideEngraved, 1, Object, 0, false, 0) \
    X(LineStyleHideShadow, 1, Object, 0, false, 0) \
    X(FieldBorderTop, 1, Object, 0, false, 0) \
    X(FieldBorderLeft, 1, Object, 0, false, 0) \
    X(FieldBorderBottom, 1, Object, 0, false, 0) \
    X(FieldBorderRight, 1, Object, 0, false, 0) \
    X(FieldBorderAll, 1, Object, 0, false, 0) \
    X(FieldBorderBetweenReps, 1, Object, 0, false, 0) \
    X(OuterShadow, 1, Object, 0, false, 0) \
    X(OuterShadowColor, 19, Object, 0, false, 0) \
    X(OuterShadowOpacity, 5, Object, 100, false, 0) \
    X(OuterShadowHOffset, 5, Object, 0, false, 0) \
    X(OuterShadowVOffset, 5, Object, 0, false, 0) \
    X(OuterShadowBlur, 5, Object, 50, false, 0) \
    X(OuterShadowSpread, 5, Object, 100, false, 0) \
    X(InnerShadow, 1, Object, 0, false, 0) \
    X(InnerShadowColor, 19, Object, 0, false, 0) \
    X(InnerShadowOpacity, 5, Object, 100, false, 0) \
    X(InnerShadowHOffset, 5, Object, 0, false, 0) \
    X(InnerShadowVOffset, 5, Object, 0, false, 0) \
    X(InnerShadowBlur, 5, Object, 50, false, 0) \
    X(InnerShadowSpread, 5, Object, 100, false, 0) \
    X(PaddingLeft, 10, Object, 99999, false, 0) \
    X(PaddingTop, 10, Object, 99999, false, 0) \
    X(PaddingRight, 10, Object, 99999, false, 0) \
    X(PaddingBottom, 10, Object, 99999, false, 0) \
    X(TextBaselineColor, 19, Object, 0, false, 0) \
    X(TextBaselineThickness, 10, Object, 0, false, 0) \
    X(TextBaselineStyle, 7, Object, 0, false, 0) \
    X(TextBaselineOffset, 5, Object, 0, false, 0) \
    X(TextMenuCommand, 1, Text, 0, false, 0) \
    X(TextFont, 5, Text, 0, false, 0) \
    X(TextSize, 5, Text, 0, false, 0) \
    X(TextColor, 19, Text, 0, false, 0) \
    X(TextStylePlain, 1, Text, 0, false, 0) \
    X(TextStyleBold, 1, Text, 0, false, 0) \
    X(TextStyleItalic, 1, Text, 0, false, 0) \
    X(TextStyleHighlight, 1, Text, 0, false, 0) \
    X(TextStyleSuperscript, 1, Text, 0, false, 0) \
    X(TextStyleSubscript, 1, Text, 0, false, 0) \
    X(TextStyleStrikethru, 1, Text, 0, false, 0) \
    X(TextStyleCondensed, 1, Text, 0, false, 0) \
    X(TextStyleExtended, 1, Text, 0, false, 0) \
    X(TextStyleSmallCaps, 1, Text, 0, false, 0) \
    X(TextStyleTitleCase, 1, Text, 0, false, 0) \
    X(TextStyleUpperCase, 1, Text, 0, false, 0) \
    X(TextStyleLowerCase, 1, Text, 0, false, 0) \
    X(TextStyleUnderline, 1, Text, 0, false, 0) \
    X(TextStyleWordUnderline, 1, Text, 0, false, 0) \
    X(TextStyleDoubleUnderline, 1, Text, 0, false, 0) \
    X(TextOrientation, 1, None, 0, false, 0) \
    X(TextStyleBits, 6, None, 0, false, 0) \
    X(TextDirection, 4, None, 0, false, 0) \
    X(TextVertAlign, 8, Text, 0, false, 0) \
    X(PgfAlignment, 7, Paragraph, 0, false, 0) \
    X(PgfIndentFirst, 9, Paragraph, 0, false, 0) \
    X(PgfIndentLeft, 9, Paragraph, 0, false, 0) \
    X(PgfIndentRight, 9, Paragraph, 0, false, 0) \
    X(PgfLeadingSpace, 9, Paragraph, 0, false, 0) \
    X(PgfBeforeSpace, 9, Paragraph, 0, false, 0) \
    X(PgfAfterSpace, 9, Paragraph, 0, false, 0) \
    X(PgfLeadingUnits, 7, Paragraph, 0, false, 0) \
    X(PgfLeadingUnitsString, 11, None, 0, true, 0) \
    X(PgfTabStops, 12, Paragraph, 0, false, 0) \
    X(PgfDirection, 7, Paragraph, 0, false, 0) \
    X(HideCondition, 11, Object, 0, false, 0) \
    X(EvaluateHideConditionInFindMode, 1, Object, 0, false, 0) \
    X(FieldBrowseModeEntry, 1, Field, 0, false, 0) \
    X(FieldFindModeEntry, 1, Field, 0, false, 0) \
    X(FieldSelectAllOnEntry, 1, Field, 0, false, 0) \
    X(FieldVisualSpellCheck, 1, Field, 0, false, 0) \
    X(FieldExitOnTab, 1, Field, 0, false, 0) \
    X(FieldExitOnReturn, 1, Field, 0, false, 0) \
    X(FieldExitOnEnter, 1, Field, 0, false, 0) \
    X(FieldInputMethodMode, 7, Field, 0, false, 0) \
    X(FieldQuickFind, 1, QuickFind, 0, false, 0) \
    X(FieldKeyboardType, 7, Field, 0, false, 0) \
    X(FieldKeyboardTypeStrings, 14, None, 0, false, 0) \
    X(FieldDataSource, 16, Field, 0, false, 0) \
    X(FieldName, 11, Field, 0, false, 0) \
    X(FieldControlStyle, 7, Field, 0, false, 0) \
    X(FieldRepetitionsFrom, 5, Field, 0, false, 0) \
    X(FieldRepetitionsTo, 5, Field, 0, false, 0) \
    X(FieldRepetitionsMax, 5, Field, 0, true, 0) \
    X(FieldRepsAreVertical, 1, Field, 0, false, 0) \
    X(FieldVScrollBar, 1, Field, 0, false, 0) \
    X(FieldHScrollBar, 1, Field, 0, false, 0) \
    X(FieldInlineScrollBar, 1, Field, 0, false, 0) \
    X(FieldAutoComplete, 1, Field, 0, false, 0) \
    X(FieldIncludeShowHide, 1, Field, 0, false, 0) \
    X(FieldIncludeOtherItem, 1, Field, 0, false, 0) \
    X(FieldIncludeEditItem, 1, Field, 0, false, 0) \
    X(FieldValueListKey, 17, Field, 0, false, 0) \
    X(FieldValueListEnabled, 2, Field, 0, false, 0) \
    X(FieldCheckboxIconStyle, 7, Field, 0, false, 0) \
    X(ShowPlaceholderInFindMode, 1, Field, 0, false, 0) \
    X(PlaceholderCalc, 11, Field, 0, false, 0) \
    X(NumFormatTypeCombined, 6, Number, 0, false, 1) \
    X(NumBoolTrueString, 11, Number, 0, false, 0) \
    X(NumBoolFalseString, 11, Number, 0, false, 0) \
    X(NumFixedDecimalPt, 1, Number, 0, false, 0) \
    X(NumDecimalDigits, 5, Number, 0, false, 0) \
    X(NumPercent, 1, Number, 0, false, 0) \
    X(NumNegativeStrings, 13, None, 0, false, 0) \
    X(NumSymbolPositionStrings, 13, None, 0, false, 0) \
    X(NumSymbolPosition, 6, Number, 0, false, 0) \
    X(NumCurrencySymbol, 11, Number, 0, false, 0) \
    X(NumBlankIfZero, 1, Number, 0, false, 0) \
    X(NumCharStyle, 4, Number, 0, false, 0) \
    X(NumUseSysSettings, 1, Number, 0, false, 0) \
    X(NumDecimalPtChar, 25, Number, 0, false, 0) \
    X(NumThousandsSep, 1, Number, 0, false, 0) \
    X(NumThousandsSepChar, 25, Number, 0, false, 0) \
    X(NumUseThousandsSepKanji, 1, Number, 0, false, 0) \
    X(NumThousandsSepKanji, 6, Number, 0, false, 0) \
    X(NumNegativeStyle, 4, Number, 0, false, 0) \
    X(NumUseNegativeColor, 1, Number, 0, false, 0) \
    X(NumNegativeColor, 19, Number, 0, false, 0) \
    X(DateFormatType, 6, Date, 0, false, 0) \
    X(DateFormatTypeStrings, 14, None, 0, false, 0) \
    X(DateFormatAsSep, 25, Date, 0, false, 0) \
    X(DateElement0, 6, Date, 0, false, 0) \
    X(DateElement1, 6, Date, 0, false, 0) \
    X(DateElement2, 6, Date, 0, false, 0) \
    X(DateElement3, 6, Date, 0, false, 0) \
    X(DateElementStrings, 14, None, 0, false, 0) \
    X(DateElementSep0, 11, Date, 0, false, 0) \
    X(DateElementSep1, 11, Date, 0, false, 0) \
    X(DateElementSep2, 11, Date, 0, false, 0) \
    X(DateElementSep3, 11, Date, 0, false, 0) \
    X(DateElementSep4, 11, Date, 0, false, 0) \
    X(DateElementSepStrings, 13, None, 0, false, 0) \
    X(DateMonthStyle, 4, Date, 0, false, 0) \
    X(DateDayStyle, 4, Date, 0, false, 0) \
    X(DateCharStyle, 4, Date, 0, false, 0) \
    X(TimeFormatType, 6, Time, 0, false, 0) \
    X(TimeUseSep, 1, Time, 0, false, 0) \
    X(TimeSep, 25, Time, 0, false, 0) \
    X(Time24HrNotation, 1, Time, 0, false, 0) \
    X(TimeAMPMString, 11, Time, 0, false, 0) \
    X(Time24HrStringPrefixed, 1, Time, 0, false, 0) \
    X(TimeAMString, 11, Time, 0, false, 0) \
    X(TimePMString, 11, Time, 0, false, 0) \
    X(Time12HrStringPrefixed, 1, Time, 0, false, 0) \
    X(TimeHourStyle, 4, Time, 0, false, 0) \
    X(TimeMinSecStyle, 4, Time, 0, false, 0) \
    X(TimeCharStyle, 4, Time, 0, false, 0) \
    X(GraphicSizing, 6, Graphic, 0, false, 0) \
    X(GraphicProportional, 1, Graphic, 0, false, 0) \
    X(GraphicHorizAlignment, 6, Graphic, 0, false, 0) \
    X(GraphicVertAlignment, 6, Graphic, 0, false, 0) \
    X(GraphicUseWebViewer, 1, Graphic, 0, false, 0) \
    X(GraphicAutoPlayVideoAudio, 1, Graphic, 0, false, 0) \
    X(GraphicPreservePDFTransparency, 1, Graphic, 0, false, 0) \
    X(FormatNumberEnabled, 2, None, 0, false, 0) \
    X(FormatDateEnabled, 2, None, 0, false, 0) \
    X(FormatTimeEnabled, 2, None, 0, false, 0) \
    X(FormatGraphicEnabled, 2, None, 0, false, 0) \
    X(ObjectStyleCopied, 1, None, 0, false, 0)

// The document-window table: key, type code, max.
#define OV_DOCWINDOW_PROPS(X) \
    X(RulerUnits, 7, 0) \
    X(RulerUnitsString, 11, 0) \
    X(DocWindowValueLists, 15, 0) \
    X(GridUnits, 7, 0) \
    X(GridShow, 1, 0) \
    X(GridSnap, 1, 0) \
    X(GridMajorSpacing, 9, 32000) \
    X(GridMinorSteps, 6, 1000) \
    X(CalcValidatorModel, 26, 0) \
    X(HasLayoutAccess, 1, 0)

/// The props' keys, program-wide, each holding its own name.
namespace PropKeys {
// Takes all six columns of a selection row but uses only the key. The dropped columns never reach
// the compiler, which is why kLargestFloat may appear in the list although this header does not
// define it. The # operator quotes the key and the empty u"" literal in front makes the joined
// literal UTF-16: TextFont becomes u"" "TextFont", that is u"TextFont". Renaming a key in the list
// therefore also changes its string, so text that spells the old name elsewhere would no longer
// match.
#define OV_SELECTION_PROP_KEY(key, type, formatter, max, neverMixed, defaultValue) \
    inline const Quarn::unistring key{u"" #key};
// Document-window rows have three columns, not six, and a macro rejects a wrong argument count, so
// they need a version of their own. Both versions must build the string the same way, since the
// keys end up side by side in one namespace.
#define OV_DOCWINDOW_PROP_KEY(key, type, max) inline const Quarn::unistring key{u"" #key};
// Both lists expand into the same namespace, so a key name has to be unique across the two of
// them, not just within its own list; a repeat is a redefinition and does not compile. The
// constants are inline because a plain const at namespace scope would give every source file its
// own copy. With inline there is one object per key, and the address a descriptor stores is the
// same one that &PropKeys::TextFont gives anywhere in the program.
OV_SELECTION_PROPS(OV_SELECTION_PROP_KEY)
OV_DOCWINDOW_PROPS(OV_DOCWINDOW_PROP_KEY)
#undef OV_SELECTION_PROP_KEY
#undef OV_DOCWINDOW_PROP_KEY
} // namespace PropKeys

/// One entry of a descriptor table: what prop a property group makes for a key.
struct PropDescriptor {
    // The code from the list's second column, copied unchanged. It does not settle the limits:
    // TextFont and LineCornerRadius are both 5, yet their max is 0 and 100. Rows are filled by
    // position, so the order of these members must match the row macros in the source file.
    // LineCornerRadius, for example, becomes 5, its key's address, 0, 100, false, 0 and the object
    // formatter. Swapping min and max here would still compile and would silently exchange the
    // limits.
    int32_t type;
    // Points at the constant in PropKeys and does not own it. Rows built from the lists always set
    // it, so it is not null there. Because key names are unique across both lists, a key belongs
    // to exactly one row of one table.
    const Quarn::unistring* key;
    // Both row macros write 0 here; the lists have no column for it. A prop that needs another
    // lower limit would need a new column in its list and in each macro that expands that list.
    double min;
    // The upper limit from the list, such as 359 for GraphicFillGradientAngle, 50 for
    // OuterShadowBlur or 32000 for GridMajorSpacing. Many rows leave it 0, numeric ones like
    // TextSize among them, so min and max are then both 0 and clamping to them without a check
    // would force the value to 0. Position and size rows use the largest float, about 3.4e38,
    // which a double holds exactly.
    double max;
    // True in four selection rows: ObjectStateType, GraphicFillGradient, PgfLeadingUnitsString and
    // FieldRepetitionsMax. Document-window rows have no column for it and always get false.
    bool neverMixed;
    // Only NumFormatTypeCombined sets this to something other than 0; its value is 1.
    // Document-window rows always get 0. The braces that fill a row reject narrowing, so a
    // fractional default such as 0.5 would not compile.
    int32_t defaultValue;
    // Null for rows marked None, such as TextOrientation, and for every document-window row, so
    // test it before calling through it. It is fetched once, when the table is built, and not
    // refreshed afterwards; the formatter must stay alive and at the same address for as long as
    // the table is in use. Rows with the same formatter word call the same accessor, once per row.
    PropFormatter* formatter;
};

using PropDescriptorTable = std::vector<const PropDescriptor*>;

/// The rulers, grid, value lists and layout access of a document window.
const PropDescriptorTable& GetDocWindowPropDescriptors();
/// The properties of a window's layout selection.
const PropDescriptorTable& GetSelectionPropDescriptors();
