/*
 * Puts a table's fields on a layout, either as a labelled column down the body or as a row of
 * labels over a row of fields. PlaceFieldsOnNewLayout picks the fields, opens the layout, measures
 * the theme and runs a LayoutFieldPlacer. Its methods share mX and mY as a moving pen: the label
 * and field makers read it, and the loops push it on. The column needs a body part to be there
 * already and may enlarge it, while the list appends its own parts as it goes.
 */
#include "layoutmode/commands/LayoutFieldPlacer.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBFontManager.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVStyleConverter.h"
#include "ovengine/ThemeDef.h"
#include "platkit/XFontMetric.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

using Quarn::Coord;
using Quarn::DBField;
using Quarn::KTSerialKey;
using Quarn::LayoutObject;
using Quarn::LayoutPart;
using Quarn::OVStyle;

namespace {

// Widths of a field box by the kind of data it shows, and the height of a
// container's box in a column and in a list row.
constexpr double kTextFieldWidth = 253, kDateFieldWidth = 121, kTimestampFieldWidth = 241,
                 kNarrowFieldWidth = 79, kContainerHeight = 125, kListContainerHeight = 67;
// A field of more repetitions than this is shown narrow, whatever its kind;
// no field shows more than kMaxRepetitionsShown.
constexpr int32_t kManyRepetitions = 10, kMaxRepetitionsShown = 100;
// The column's fields start here; a label ends kLabelGap short of its field.
constexpr double kColumnFieldLeft = 138, kLabelGap = 11;
// A list row's first labels lie this far down; its columns are at least this
// wide, text ones wider, and a multiple of kListColumnStep.
constexpr double kListHeaderTop = 36, kListTextColumn = 101, kListOtherColumn = 79, kListColumnStep = 6;
// The least height of a part a list layout appends, and the default parts'.
constexpr double kMinimumPartHeight = 20, kDefaultHeaderHeight = 40, kDefaultBodyHeight = 200,
                 kDefaultFooterHeight = 30;
// Right and left justification of a label's text.
constexpr int32_t kJustifyLeft = OVStyle::kAlignLeft, kJustifyRight = OVStyle::kAlignRight;
// A label's text sits at the top of its box.
constexpr int32_t kVerticalAlignTop = 1;

// Reading stops at the first character that cannot belong to a number, so "12pt" gives 12 and
// "wide" gives 0. Infinities and NaN become 0 too, as they would spread into the positions
// computed from them.
double MetadataNumber(const Quarn::OVLayout& layout, const char16_t* name) {
    const std::string text = layout.GetMetadata().Get(name).ToUTF8();
    if (text.empty()) return 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return std::isfinite(value) ? value : 0;
}

// The font a theme style names, at the size it gives; the document font and
// size where it says nothing.
XCharStyle StyleFont(const OVStyle* style) {
    XCharStyle font;
    int16_t id = Quarn::DBFontManager::DocumentFont;
    double size = Quarn::DBFontManager::DocumentFontSize;
    if (style) {
        if (const auto* value = style->Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFontId))
            if (const auto* number = std::get_if<int32_t>(value); number && Quarn::DBFontManager::IsKnownFont(int16_t(*number)))
                id = int16_t(*number);
        // A size counts when it is a fixed length from 1 to 500; an automatic one, or 600, leaves
        // the document size.
        if (const auto* value = style->Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFontSize))
            if (const auto* length = std::get_if<OVStyle::Length>(value);
                length && !length->IsAuto() && length->value >= 1 && length->value <= 500)
                size = length->value;
    }
    font.fontName = Quarn::DBFontManager::FontFamily(id);
    font.size = size;
    return font;
}

double LineHeight(const XCharStyle& font) {
    return std::ceil(XFontMetric(XMetricsEmulation(), font).GetHeightForLine(false));
}

bool IsPlainKey(const Quarn::KTAbstractKey& key, const Quarn::KTAbstractKey& named) {
    return key.Compare(named) == 0;
}

} // namespace

// Takes spacings from the metadata, then the label font, then the field box. The label font comes
// before the field box because labelTopOffset needs its ascent, and it still stands when the theme
// has no field style and the method returns early.
FieldPlacementMetrics ReadFieldPlacementMetrics(const Quarn::OVLayout& layout, const Quarn::ThemeDef* given) {
    FieldPlacementMetrics metrics;
    Quarn::ThemeDef stored;
    // A theme that cannot be read measures as none.
    if (!given && layout.GetKey().GetValue() != 0 && Quarn::ThemeDef::ReadLayoutTheme(layout, stored).IsError())
        stored = Quarn::ThemeDef();
    const Quarn::ThemeDef& theme = given ? *given : stored;
    metrics.verticalSpacing = MetadataNumber(layout, u"kVerticalFieldSpacing");
    metrics.bodyPaddingBottom = MetadataNumber(layout, u"kBodyPartPaddingBottom");
    metrics.leftInset = MetadataNumber(layout, u"kPartPaddingLeft") + MetadataNumber(layout, u"kBackgroundPaddingLeft");
    metrics.rightInset =
        MetadataNumber(layout, u"kPartPaddingRight") + MetadataNumber(layout, u"kBackgroundPaddingRight");

    const OVStyle* labelStyle = theme.GetStyle(OVStyle::kTextBox);
    metrics.labelStyle = StyleFont(labelStyle);
    metrics.labelLineHeight = LineHeight(metrics.labelStyle);
    const double labelAscent = XFontMetric(XMetricsEmulation(), metrics.labelStyle).GetAscent();

    const OVStyle* fieldStyle = theme.GetStyle(OVStyle::kField);
    if (!fieldStyle) {
        metrics.fieldHeight = 14;
        metrics.labelTopOffset = -1;
        return metrics;
    }
    // One line of the field's font inside its padding and borders.
    const Quarn::ObjectStyle style(OVStyle::kField, fieldStyle);
    const Quarn::BaseStyleConverter converter({0, 0, 100, 100}, &style, OVStyle::kSelf, OVStyle::kNormal);
    const double top = double(converter.Convert(converter.GetLengthValue(OVStyle::kPaddingTop), OVStyle::kPaddingTop)) +
                       double(converter.GetBorderWidth(OVStyle::kBorderTopWidth));
    const double bottom =
        double(converter.Convert(converter.GetLengthValue(OVStyle::kPaddingBottom), OVStyle::kPaddingBottom)) +
        double(converter.GetBorderWidth(OVStyle::kBorderBottomWidth));
    const XCharStyle fieldFont = StyleFont(fieldStyle);
    metrics.fieldHeight = std::max(1.0, LineHeight(fieldFont) + top + bottom);
    // The field's baseline lies its ascent below the top padding and border; taking off the
    // label's ascent gives the label's start. With top 3, field ascent 12 and label ascent 10 the
    // offset is 3 + 12 - 10 - 1 = 4.
    metrics.labelTopOffset =
        std::round(top + XFontMetric(XMetricsEmulation(), fieldFont).GetAscent() - labelAscent - 1);
    return metrics;
}

// Copies what the placing loops need out of the catalog, so they work on mFields alone. The table
// layout stays off until the destructor runs, so the layout must outlive the placer. Without a
// catalog mFields stays empty.
LayoutFieldPlacer::LayoutFieldPlacer(Quarn::OVFileUser& file, Quarn::OVLayout& layout,
                                     std::vector<KTSerialKey<9>> fields, const FieldPlacementMetrics& metrics,
                                     bool growBaseWidth)
    : mFile(file), mLayout(layout), mMetrics(metrics), mGrowBaseWidth(growBaseWidth),
      mHadTableLayout(layout.IsTableLayoutLoaded()) {
    // The fields go on the form, not on the table view's own layout.
    if (mHadTableLayout) mLayout.SetLoadTableLayout(false);
    Quarn::DBFieldCatalog* catalog =
        mFile.GetFieldCatalog(mFile.GetTableAliasCatalog().GetBaseTableKey(mLayout.GetTableAliasKey()));
    if (!catalog) return;
    for (const KTSerialKey<9>& key : fields) {
        DBField field(*catalog, key);
        mFields.push_back({key, catalog->GetMemberName(key), field.GetDataType(), field.GetMaxRepetitions()});
    }
}

LayoutFieldPlacer::~LayoutFieldPlacer() {
    if (mHadTableLayout) mLayout.SetLoadTableLayout(true);
}

// A pitch is a box plus the gap after it: a box of 20 with spacing 5 gives 25, a container 125 + 5
// = 130. A kind other than the two places nothing.
void LayoutFieldPlacer::Run(int32_t kind) {
    mX = mY = 0;
    mFieldPitch = double(mMetrics.fieldHeight) + double(mMetrics.verticalSpacing);
    mContainerPitch = kContainerHeight + double(mMetrics.verticalSpacing);
    if (kind == kFormColumn)
        PlaceFieldsInColumn();
    else if (kind == kListRow)
        BuildListLayout();
}

// The edges kept here are a snapshot: after a change to a part's height this must run again, as
// GrowBodyForFields does. Without a body it returns false and leaves the old edges.
bool LayoutFieldPlacer::FindBodyPart() {
    const Quarn::LayoutPartList& parts = mLayout.GetPartList();
    mBodyPartIndex = parts.FindPart(LayoutPart::kBodyPart);
    const LayoutPart* body = parts.GetPart(mBodyPartIndex);
    if (!body) return false;
    mBodyTop = double(body->GetTop());
    mBodyBottom = double(body->GetBottom());
    return true;
}

// Chooses objects by their top but measures their bottom: with a limit of 200, one from 180 to 230
// counts and gives 230. Without a match the result is 0.
double LayoutFieldPlacer::LowestObjectBottomAbove(double limit) const {
    double lowest = 0;
    for (const auto& object : mLayout.GetObjectStore()) {
        if (object->GetType() == LayoutObject::kPopoverObject) continue;
        const Quarn::CoordRect bounds = object->GetBounds();
        if (double(bounds.y) < limit) lowest = std::max(lowest, double(bounds.y) + double(bounds.height));
    }
    return lowest;
}

// Starts below what the body already holds. GrowBodyForFields must run after mY is set, since it
// measures the free room from there, and before the loop, which tests against the new mBodyBottom.
void LayoutFieldPlacer::PlaceFieldsInColumn() {
    if (!FindBodyPart()) return;
    const double spacing = double(mMetrics.verticalSpacing);
    mX = kColumnFieldLeft;
    mY = std::max(mBodyTop, LowestObjectBottomAbove(mBodyBottom)) + spacing;
    size_t count = mFields.size();
    GrowBodyForFields(count);
    for (size_t index = 0; index < count; ++index) {
        const FieldInfo& field = mFields[index];
        double width = kNarrowFieldWidth, height = double(mMetrics.fieldHeight), advance = mFieldPitch;
        switch (field.dataType) {
        case DBField::kDataText:
            width = kTextFieldWidth;
            break;
        case DBField::kDataDate:
        case DBField::kDataTime:
            width = kDateFieldWidth;
            break;
        case DBField::kDataTimestamp:
            width = kTimestampFieldWidth;
            break;
        case DBField::kDataContainer:
            width = kTextFieldWidth;
            height = kContainerHeight;
            advance = mContainerPitch;
            break;
        default:
            break;
        }
        // Follows the switch so that it overrides the kind's width: a text field of 12 repetitions
        // is 79 wide, one of 10 keeps 253.
        if (field.repetitions > kManyRepetitions) width = kNarrowFieldWidth;
        // Ends the whole column, even if a lower field further on would fit. The test comes before
        // the label is made, so a field without room adds nothing.
        if (mY + height > mBodyBottom) break;
        LayoutObject* label = field.name.empty() ? nullptr : CreateFieldLabel(field.name, kJustifyRight);
        // The count goes in negated and capped: 3 becomes -3 and 250 becomes -100.
        LayoutObject* object =
            CreateFieldObject(field.key, width, height, -std::min(field.repetitions, kMaxRepetitionsShown));
        if (!object) continue;
        mY += advance;
        if (label) object->SetLabelKey(label->GetKey());
    }
}

// Enlarges the body for the first count fields and shifts down what lies below it. Lowers count
// when the greatest layout height leaves too little room, possibly to 0.
void LayoutFieldPlacer::GrowBodyForFields(size_t& count) {
    const int64_t n = int64_t(count);
    const int64_t containers = std::ranges::count_if(
        mFields.begin(), mFields.begin() + ptrdiff_t(count),
        [](const FieldInfo& field) { return field.dataType == DBField::kDataContainer; });
    const double spacing = double(mMetrics.verticalSpacing), padding = double(mMetrics.bodyPaddingBottom);
    // There is one gap fewer than there are fields. Three fields, one a container, with boxes of
    // 20 and spacing 5 need 2 * 20 + 125 + 2 * 5 = 175.
    const double needed = double(mMetrics.fieldHeight) * double(n - containers) + kContainerHeight * double(containers) +
                          spacing * double(n < 2 ? 0 : n - 1);
    const double available = mBodyBottom - mY;
    if (needed + padding <= available) return;
    const double height = double(mLayout.GetLayoutHeight());
    // In full width: a short layout makes the room large, and it must not wrap.
    if (mFieldPitch > 0) {
        // With a layout height of 400, padding 10, 100 free in the body and a pitch of 25, 31690 /
        // 25 gives 1267 fields. Containers are counted here as one-line fields, so the column's
        // own test against mBodyBottom is still needed.
        const int64_t fit = int64_t(std::floor((kMaxLayoutHeight - height - padding + available) / mFieldPitch));
        if (fit < n) count = size_t(std::max<int64_t>(fit, 0));
    }
    if (count == 0) return;
    // For the 175 above, with 100 free and padding 10, the body grows by 85. After a cut, needed
    // still covers the full list, and the first limit holds the growth down.
    const double growth = std::min(kMaxLayoutHeight - height, needed - available + padding);
    if (growth <= 0) return;
    const double oldBottom = mBodyBottom;
    Quarn::LayoutPartList& parts = mLayout.GetPartList();
    parts.SetPartHeight(mBodyPartIndex, Coord(double(parts.GetPart(mBodyPartIndex)->GetHeight()) + growth));
    for (const auto& object : mLayout.GetObjectStore()) {
        Quarn::CoordRect bounds = object->GetBounds();
        // Objects that start inside the body stay, even if they reach past its old bottom; so do
        // those whose top is beyond 32767.
        if (double(bounds.y) >= oldBottom && double(bounds.y) <= 32767) {
            bounds.y = Coord(double(bounds.y) + growth);
            object->SetBounds(bounds);
        }
    }
    FindBodyPart();
}

double LayoutFieldPlacer::MeasureLabel(const Quarn::unistring& text) const {
    return XFontMetric(XMetricsEmulation(), mMetrics.labelStyle).MeasureWidth(text) + 5;
}

// What the pen means depends on the justification: for a right-justified label it is the field's
// corner, and the label ends kLabelGap to the left of it; otherwise it is the label's own corner.
// Null when the new object got no key.
LayoutObject* LayoutFieldPlacer::CreateFieldLabel(const Quarn::unistring& text, int32_t justification) {
    const double width = MeasureLabel(text);
    const double lineHeight = double(mMetrics.labelLineHeight);
    double left = mX, top = mY;
    if (justification == kJustifyRight) {
        const double right = mX - kLabelGap;
        // With the pen at 138 the right edge is 127, so a label 60 wide starts at 67. One of 150
        // starts at 0 and ends at 150, keeping its full width at the cost of the gap.
        left = std::max(0.0, right - width);
        top = mY + double(mMetrics.labelTopOffset);
    }
    const double right = justification == kJustifyRight ? std::max(mX - kLabelGap, width) : left + width;
    // Outward to whole points.
    const double x0 = std::floor(left), y0 = std::floor(top);
    // Rounding the far edges rather than the size keeps the text inside: from 66.4 to 126.4 the
    // box runs from 66 to 127.
    const double x1 = std::ceil(right), y1 = std::ceil(top + lineHeight + 3);
    LayoutObject& label = mLayout.AddTextObject(text, {x0, y0, x1 - x0, y1 - y0});
    if (label.GetKey() == LayoutObject::kNoObjectKey) return nullptr;
    label.EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kTextAlign, justification);
    label.EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kVerticalAlign, kVerticalAlignTop);
    return &label;
}

LayoutObject* LayoutFieldPlacer::CreateFieldObject(const KTSerialKey<9>& field, double width, double height,
                                                   int32_t repetitions) {
    const Quarn::CoordRect bounds{std::round(mX), std::round(mY), std::round(width), std::round(height)};
    LayoutObject& object = mLayout.AddFieldObject(Quarn::DBFieldSpec(mLayout.GetTableAliasKey(), field), bounds);
    if (object.GetKey() == LayoutObject::kNoObjectKey) return nullptr;
    if (auto* box = dynamic_cast<Quarn::FieldLayoutObject*>(&object)) {
        box->SetDisplayType(Quarn::FieldLayoutObject::kEditBox);
        box->SetFieldFlags(box->GetFieldFlags() & 0x20);
    }
    // A count of 1 or -1 leaves the object as it was made. The cast loses nothing, as the column
    // caps the count at 100 and the list passes 1.
    if (std::abs(repetitions) != 1) object.SetRepetitionsShown(int16_t(repetitions));
    return &object;
}

// The header and body are each appended after their row, because their height comes from where the
// pen stopped. With a pitch of 25 and spacing 5, the labels run from 36 to 61 and the header is 66
// high; the fields end at 96, so the body is 30.
void LayoutFieldPlacer::BuildListLayout() {
    mX = 0;
    mY = kListHeaderTop;
    PlaceFieldRow(true);
    mY = std::max(mY + 5, kMinimumPartHeight);
    AppendPart(LayoutPart::kHeaderPart, mY);
    mRowStartY = mY;
    PlaceFieldRow(false);
    AppendPart(LayoutPart::kBodyPart, std::max(mY - mRowStartY, kMinimumPartHeight));
    AppendPart(LayoutPart::kFooterPart, kMinimumPartHeight);
    if (mGrowBaseWidth) WidenLayoutToObjects();
}

// Called once for labels and once for fields. Both passes get their widths from the same names, so
// they break into lines at the same fields and the columns stay aligned. Earlier lines have
// already moved mY; rowAdvance is added for the last.
void LayoutFieldPlacer::PlaceFieldRow(bool headerRow) {
    mX = double(mMetrics.leftInset);
    if (!headerRow) mY += double(mMetrics.verticalSpacing);
    const double rowStartX = mX;
    double rowAdvance = mFieldPitch;
    for (const FieldInfo& field : mFields) PlaceListColumn(field, headerRow, rowAdvance, rowStartX);
    mY += rowAdvance;
}

void LayoutFieldPlacer::PlaceListColumn(const FieldInfo& field, bool headerRow, double& rowAdvance,
                                        double rowStartX) {
    const double rightLimit = double(mMetrics.rightInset) + kMaxLayoutHeight;
    const double labelWidth = MeasureLabel(field.name);
    double width = std::max(field.dataType == DBField::kDataText ? kListTextColumn : kListOtherColumn,
                            labelWidth + 10);
    // Takes whole widths up to the next multiple of 6: 101 becomes 102, 79 becomes 84 and 130
    // becomes 132.
    width = std::floor((width + 5) / kListColumnStep) * kListColumnStep;
    // The first column of a line is placed however wide it is, since a new line would give it no
    // more room.
    if (mX > rowStartX && (mX + labelWidth > rightLimit || mX + width > rightLimit)) {
        mY += mFieldPitch;
        mX = rowStartX;
    }
    if (headerRow) {
        if (!field.name.empty()) CreateFieldLabel(field.name, kJustifyLeft);
    } else {
        double height = double(mMetrics.fieldHeight);
        if (field.dataType == DBField::kDataContainer) {
            height = kListContainerHeight;
            // Adds a container's excess over a one-line box: with boxes of 20 and a pitch of 25,
            // 25 + 47 = 72. Keeping the larger value stops a later one-line field from lowering
            // it.
            rowAdvance = std::max(rowAdvance, mFieldPitch + std::max(0.0, kListContainerHeight -
                                                                             double(mMetrics.fieldHeight)));
        }
        CreateFieldObject(field.key, width, height, 1);
    }
    mX += width + 1;
}

void LayoutFieldPlacer::AppendPart(int32_t partType, double height) {
    (void)mLayout.GetPartList().AddPart(partType, Coord(std::round(height)));
}

// Measures the objects already on the layout as well as the new ones, and does not narrow the
// layout.
void LayoutFieldPlacer::WidenLayoutToObjects() {
    double right = 0;
    for (const auto& object : mLayout.GetObjectStore())
        right = std::max(right, double(object->GetBounds().x) + double(object->GetBounds().width));
    right += double(mMetrics.rightInset);
    if (right > double(mLayout.GetBaseWidth())) mLayout.SetBaseWidth(Coord(right));
}

// With a KNull start key the layout is still opened and, if asked, committed, and the result is
// false without an error; failure tells this from a failed open or commit. True means there were
// fields to place, not that they all found room.
bool PlaceFieldsOnNewLayout(Quarn::OVFileUser& file, Quarn::OVLayout& layout, int32_t kind, bool commit,
                            bool useViewOrder, bool growBaseWidth, const Quarn::KTAbstractKey& startKey,
                            Quarn::DBError* failure, const Quarn::ThemeDef* theme) {
    Quarn::DBError ignored;
    Quarn::DBError& error = failure ? *failure : ignored;
    error = Quarn::DBError();
    bool haveFields = !IsPlainKey(startKey, Quarn::KNull);
    std::vector<KTSerialKey<9>> fields;
    if (haveFields) {
        Quarn::DBFieldCatalog* catalog =
            file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(layout.GetTableAliasKey()));
        fields = catalog ? catalog->GetOrder(useViewOrder ? Quarn::KCustomList : Quarn::KList)
                         : std::vector<KTSerialKey<9>>{};
        if (fields.empty() && useViewOrder && catalog) fields = catalog->GetOrder(Quarn::KList);
        // In view order the start key is not compared with the fields, so the list stays whole.
        if (!useViewOrder && !IsPlainKey(startKey, Quarn::KBegin)) {
            // The fields made after the start key: keys grow as fields are made.
            std::erase_if(fields, [&](const KTSerialKey<9>& key) { return !(startKey < key); });
        }
        haveFields = !fields.empty();
    }
    if (!layout.IsOpen() && (error = layout.Open()).IsError()) return false;
    if (haveFields) {
        // The placer ends with this block, so its destructor has switched the table layout back on
        // before the commit.
        LayoutFieldPlacer placer(file, layout, std::move(fields), ReadFieldPlacementMetrics(layout, theme), growBaseWidth);
        placer.Run(kind);
    }
    if (commit && (error = layout.Commit()).IsError()) return false;
    return haveFields;
}

// The heights are fixed: 40, 200 and 30, so 270 in all, appended from the top down.
void AddDefaultLayoutParts(Quarn::OVLayout& layout) {
    Quarn::LayoutPartList& parts = layout.GetPartList();
    (void)parts.AddPart(LayoutPart::kHeaderPart, Coord(kDefaultHeaderHeight));
    (void)parts.AddPart(LayoutPart::kBodyPart, Coord(kDefaultBodyHeight));
    (void)parts.AddPart(LayoutPart::kFooterPart, Coord(kDefaultFooterHeight));
}
