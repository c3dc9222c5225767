// What portals, buttons, shapes and external objects keep of their own: row
// geometry, scroll settings per record, icon placement and script steps, line
// direction, chart or web viewer, and that each comes back from its stored
// record.
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/LayoutObject.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quarn;

namespace {

// Passes an object through its record: a new object of the same type is filled from the bytes, and
// a read error fails the test. The cast comes before the release, and the result then owns the
// object. Kind may be LayoutObject itself when a test needs only what objects have in common.
template <typename Kind> std::unique_ptr<Kind> RoundTrip(const LayoutObject& object) {
    std::unique_ptr<LayoutObject> read = LayoutObjectFactory::Create(object.GetType());
    EXPECT_FALSE(read->SetFromRecordBytes(object.GetRecordBytes()).IsError());
    auto* kind = dynamic_cast<Kind*>(read.get());
    EXPECT_NE(kind, nullptr);
    read.release();
    return std::unique_ptr<Kind>(kind);
}

TEST(PortalLayoutObject, RowFramesShareTheBoundsAndRowCountsResize) {
    PortalLayoutObject portal;
    portal.SetBounds({10, 100, 300, 120});
    // Setting the raw count leaves the bounds alone, so four rows share the height of 120 and each
    // gets 30.
    portal.SetRawRowCount(4);
    EXPECT_DOUBLE_EQ(portal.GetRowHeight(), 30);
    // Rows count from 1, and a frame starts at y = 100 + (row - 1) * 30, so row 3 starts at 160.
    // Row 0 is taken as row 1. Two rows from row 2 start at 130 and are 60 high.
    const struct {
        int64_t row, rows;
        CoordRect frame;
    } frames[] = {{1, 1, {10, 100, 300, 30}}, {0, 1, {10, 100, 300, 30}}, {3, 1, {10, 160, 300, 30}},
                  {2, 2, {10, 130, 300, 60}}};
    for (const auto& c : frames) {
        const CoordRect frame = portal.CalcPortalFrame(c.row, c.rows);
        EXPECT_DOUBLE_EQ(frame.y, c.frame.y) << c.row;
        EXPECT_DOUBLE_EQ(frame.height, c.frame.height) << c.row;
        EXPECT_DOUBLE_EQ(frame.x, c.frame.x);
    }
    // ApplyRowCount keeps the row height and resizes the bounds: 6 * 30 = 180. ApplyRowHeight
    // keeps the count and resizes them again: 6 * 20 = 120.
    portal.ApplyRowCount(6);
    EXPECT_DOUBLE_EQ(portal.GetBounds().height, 180);
    EXPECT_EQ(portal.GetRowCount(), 6);
    portal.ApplyRowHeight(20);
    EXPECT_DOUBLE_EQ(portal.GetBounds().height, 120);
    EXPECT_DOUBLE_EQ(portal.CalcKnobFrame().height, 120);
    // A stored count of 0 still shows one row.
    portal.SetRawRowCount(0);
    EXPECT_EQ(portal.GetRowCount(), 1);
    EXPECT_EQ(portal.GetRawRowCount(), 0);
}

TEST(PortalLayoutObject, RowBorderIsTheRowLooksBottomBorder) {
    PortalLayoutObject portal;
    EXPECT_DOUBLE_EQ(portal.CalcRowBorderHeight(), 0);
    // The border takes up height only while its style draws one. The width of 2 counts once the
    // style is solid, and the result is 0 again when the style goes back to none, although the
    // width is still set.
    portal.EditOwnStyle().Set(OVStyle::kPortalRow, OVStyle::kNormal, OVStyle::kBorderBottomWidth,
                              OVStyle::Length::Pixels(2));
    portal.EditOwnStyle().Set(OVStyle::kPortalRow, OVStyle::kNormal, OVStyle::kBorderBottomStyle,
                              int32_t(OVStyle::kBorderSolid));
    EXPECT_DOUBLE_EQ(portal.CalcRowBorderHeight(), 2);
    portal.EditOwnStyle().Set(OVStyle::kPortalRow, OVStyle::kNormal, OVStyle::kBorderBottomStyle,
                              int32_t(OVStyle::kBorderNone));
    EXPECT_DOUBLE_EQ(portal.CalcRowBorderHeight(), 0);
}

TEST(PortalLayoutObject, ScrollPositionsAreRememberedPerRecord) {
    PortalLayoutObject portal;
    const KTSerialKey<9> record(uint64_t(7)), other(uint64_t(8));
    // The first visible row is floor(y / rowHeight) + 1, and the offset is its top measured from
    // the visible top. With y = 50 and rows of 20 that is row 3, whose top lies at 40, so the
    // offset is 40 - 50 = -10.
    const struct {
        double y, rowHeight;
        bool kept;
        int64_t firstRow;
        double offset;
    } cases[] = {
        {50, 20, true, 3, -10},   // 2.5 rows: row 3 first, half a row above the top
        {40, 20, true, 3, 0},     // exactly two rows scrolled away
        {0.5, 20, false, 0, 0},   // below 1: forgotten
        {50, 0, false, 0, 0},     // no row height to count by: nothing kept
    };
    for (const auto& c : cases) {
        // Each case starts with an entry already there for the record. A position that is not kept
        // must therefore remove the old entry, not just skip writing, and a kept one must replace
        // the 99 and the 9.
        portal.SetScrollSettings(99, 9, 0, record);
        portal.RememberScrollPosition(c.y, c.rowHeight, record);
        PortalLayoutObject::ScrollSettings settings;
        ASSERT_EQ(portal.GetScrollSettings(record, settings), c.kept) << c.y << " " << c.rowHeight;
        EXPECT_EQ(portal.HasScrollSettingsForRow(record), c.kept);
        if (!c.kept) continue;
        EXPECT_DOUBLE_EQ(settings.position, c.y);
        EXPECT_EQ(settings.firstVisibleRow, c.firstRow);
        EXPECT_DOUBLE_EQ(settings.offset, c.offset);
    }
    EXPECT_FALSE(portal.HasScrollSettingsForRow(other));
}

TEST(PortalLayoutObject, FlagsAndRowsComeBackFromTheRecord) {
    PortalLayoutObject portal;
    portal.SetBounds({0, 0, 200, 80});
    portal.SetTableAliasKey(KTSerialKey<9>(uint64_t(3)));
    portal.SetInitialRow(2);
    portal.SetRawRowCount(4);
    portal.SetPortalFlag(PortalLayoutObject::kScrollsFlag | PortalLayoutObject::kSummaryNoteFlag, true);
    portal.SetSecondFlag(PortalLayoutObject::kRowsBeyondRawEmpty, true);
    portal.SetFlagByte(PortalLayoutObject::kOverlayScrollBar | PortalLayoutObject::kLegacyRowHighlight);
    // Its sort order, two levels, and its filter formula.
    DBSortSpec order;
    order.SetFlags(DBSortSpec::kKeepOnChange);
    order.AddEntry(DBSortSpec::Entry(DBFieldSpec(KTSerialKey<9>(uint64_t(3)), KTSerialKey<9>(uint64_t(7))), false,
                                     DBSortSpec::kReorderKey, 2));
    // The second level sets a locale, a summary field and a lock, which the first does not. The
    // specs are compared whole below, so these have to come back as well.
    DBSortSpec::Entry byLanguage(DBFieldSpec(KTSerialKey<9>(uint64_t(3)), KTSerialKey<9>(uint64_t(8)), 2));
    byLanguage.locale = "de";
    byLanguage.summaryField = DBFieldSpec(KTSerialKey<9>(uint64_t(1)), KTSerialKey<9>(uint64_t(9)));
    byLanguage.applicationFlags = DBSortSpec::Entry::kLocked;
    order.AddEntry(byLanguage);
    portal.SetSortSpec(order);
    portal.SetFilterCalcText(KTSerialKey<9>(uint64_t(3)), u"Calls::Done = 0", Locale::kEnglish);
    auto read = RoundTrip<PortalLayoutObject>(portal);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetSortSpec(), order);
    // The getter answers through references. The formula starts empty, so a getter that wrote
    // nothing would fail the checks. The context key is wrapped in a KTSerialKey to be compared.
    KTKey<9> context;
    unistring formula;
    Locale::Type locale = Locale::kDefault;
    read->GetFilterCalcText(context, formula, locale);
    EXPECT_EQ(KTSerialKey<9>(context), KTSerialKey<9>(uint64_t(3)));
    EXPECT_EQ(formula, u"Calls::Done = 0");
    EXPECT_EQ(locale, Locale::kEnglish);
    EXPECT_EQ(read->GetTableAliasKey(), portal.GetTableAliasKey());
    EXPECT_EQ(read->GetInitialRow(), 2);
    EXPECT_EQ(read->GetRawRowCount(), 4);
    EXPECT_TRUE(read->Scrolls());
    EXPECT_EQ(read->GetPortalFlags(), portal.GetPortalFlags());
    EXPECT_TRUE(read->LegacyRowGrayHighlightDrawing());
    EXPECT_EQ(read->GetSecondFlags(), PortalLayoutObject::kRowsBeyondRawEmpty);
    // Rows past the raw count stay empty only in a portal that does not scroll, with both flags.
    EXPECT_FALSE(read->KeepsRowsBeyondRawEmpty());
    // One flag changes at a time: scrolling goes off, but kRawRowsOnlyFlag is still missing, so
    // the answer stays false until that is set too. The second flag, kRowsBeyondRawEmpty, came
    // from the record.
    read->SetPortalFlag(PortalLayoutObject::kScrollsFlag, false);
    EXPECT_FALSE(read->KeepsRowsBeyondRawEmpty());
    read->SetPortalFlag(PortalLayoutObject::kRawRowsOnlyFlag, true);
    EXPECT_TRUE(read->KeepsRowsBeyondRawEmpty());
}

TEST(ButtonLayoutObject, IconPlacementAndStepComeBack) {
    auto made = LayoutObjectFactory::Create(LayoutObject::kButtonObject);
    // This pointer only borrows the object; made owns it and has to stay alive for the whole test.
    auto* button = dynamic_cast<ScriptStepButtonLayoutObject*>(made.get());
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->HasAction());
    button->SetText(u"Contact List");
    button->SetIconPosition(ButtonLayoutObject::kIconLeft);
    button->SetGlyphSize(20);
    button->SetIconName(u"list");
    ScriptStep step(ScriptStepID::kPerformScript);
    step.SetKey(KTSerialKey<9>(uint64_t(4)));
    button->SetScriptStep(step);
    auto read = RoundTrip<ScriptStepButtonLayoutObject>(*button);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetText(), u"Contact List");
    EXPECT_EQ(read->GetIconPosition(), ButtonLayoutObject::kIconLeft);
    EXPECT_EQ(read->GetGlyphSize(), 20);
    EXPECT_EQ(read->GetIconName(), u"list");
    EXPECT_TRUE(read->HasAction());
    EXPECT_EQ(read->GetScriptStep().GetStepID(), ScriptStepID::kPerformScript);
    EXPECT_EQ(read->GetScriptStep().GetScriptKey(), KTSerialKey<9>(uint64_t(4)));
    EXPECT_FALSE(read->IsSegment());
    EXPECT_FALSE(read->HasCalculatedLabel());
    // A segment and a calculated label share one stored byte; each comes back alone.
    for (const auto& [segment, calculated] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
        // Both setters are called in each pass because the button is reused: the second pass must
        // clear the segment mark that the first one set.
        button->SetSegment(segment);
        button->SetCalculatedLabel(calculated);
        auto again = RoundTrip<ScriptStepButtonLayoutObject>(*button);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->IsSegment(), segment);
        EXPECT_EQ(again->HasCalculatedLabel(), calculated);
    }

    // Position 0 shows the label only, 1 the icon only, and 2 and 5 show both. 9 acts like 0, so
    // the button still has its label.
    const struct {
        uint8_t position;
        bool icon, label;
    } positions[] = {{0, false, true}, {1, true, false}, {2, true, true}, {5, true, true}, {9, false, true}};
    for (const auto& c : positions) {
        button->SetIconPosition(c.position);
        EXPECT_EQ(button->HasIcon(), c.icon) << int(c.position);
        EXPECT_EQ(button->HasLabel(), c.label) << int(c.position);
    }
    // A popover button is a ButtonLayoutObject too, so a cast to that class finds both kinds of
    // button. The object lives only for this statement, so its pointer is compared with null and
    // not kept.
    EXPECT_NE(dynamic_cast<ButtonLayoutObject*>(LayoutObjectFactory::Create(LayoutObject::kPopoverButtonObject).get()),
              nullptr);
}

TEST(GroupLayoutObject, AButtonGroupKeepsItsStepAndOnlyItPerforms) {
    auto made = LayoutObjectFactory::Create(LayoutObject::kGroupObject);
    auto* group = dynamic_cast<GroupLayoutObject*>(made.get());
    ASSERT_NE(group, nullptr);
    ScriptStep step(ScriptStepID::kPerformScript);
    step.SetKey(KTSerialKey<9>(uint64_t(7)));
    group->SetScriptStep(step);
    // The group already holds the step, but it is not handed out until the button group flag is
    // set.
    EXPECT_EQ(GetButtonScriptStep(*group), nullptr) << "a plain group is no button";
    group->SetFlag(LayoutObject::kButtonGroupFlag, true);
    auto read = RoundTrip<GroupLayoutObject>(*group);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->IsButton());
    const ScriptStep* action = GetButtonScriptStep(*read);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetStepID(), ScriptStepID::kPerformScript);
    EXPECT_EQ(action->GetScriptKey(), KTSerialKey<9>(uint64_t(7)));
    // Shapes and texts perform nothing, whatever their flags say.
    ShapeLayoutObject shape(LayoutObject::kRectangleObject);
    // A rectangle can carry the same flag, so the flag alone must not decide; the type of the
    // object has to count as well.
    shape.SetFlag(LayoutObject::kButtonGroupFlag, true);
    EXPECT_EQ(GetButtonScriptStep(shape), nullptr);
}

TEST(ShapeLayoutObject, MirroringALineFlipsItsSlope) {
    ShapeLayoutObject line(LayoutObject::kLineObject);
    ASSERT_TRUE(line.IsLine());
    const CoordRect frame{10, 20, 100, 40};
    // The steps add up on one line, which starts out falling. Mirroring along one axis turns the
    // slope over, and along both turns it over twice, so the last step leaves it falling as it
    // was.
    const struct {
        bool across, down;
        bool rises;
    } steps[] = {{true, false, true}, {true, false, false}, {false, true, true}, {true, false, false},
                 {true, true, false}};
    for (const auto& step : steps) {
        line.MirrorLine(step.across, step.down);
        EXPECT_EQ(ShapeLayoutObject::IsLineSlopePositive(line.GetFlags()), step.rises);
        // The stroke is given from left to right, x from 10 to 10 + 100, however the line is
        // mirrored, so the slope shows in the y values alone.
        CoordPoint from, to;
        line.GetLineStrokePoints(frame, from, to);
        EXPECT_DOUBLE_EQ(from.x, 10);
        EXPECT_DOUBLE_EQ(to.x, 110);
        // A rising line starts low (greater y) and ends high.
        EXPECT_EQ(from.y > to.y, step.rises);
    }
    // Mirrored across twice: the bit is back as it was.
    ShapeLayoutObject twice(LayoutObject::kLineObject);
    twice.SetFlag(ShapeLayoutObject::kLineMirroredAcross, true);
    twice.MirrorLine(true, false);
    twice.MirrorLine(true, false);
    EXPECT_TRUE(twice.HasFlag(ShapeLayoutObject::kLineMirroredAcross));
    // Makes an object of each type in turn: just types 4 to 7 are a ShapeLayoutObject. A
    // dynamic_cast of a null pointer gives null, so a number for which nothing is made would count
    // as no shape.
    for (int32_t type = LayoutObject::kFirstObjectType; type <= LayoutObject::kLastObjectType; ++type)
        EXPECT_EQ(dynamic_cast<ShapeLayoutObject*>(LayoutObjectFactory::Create(type).get()) != nullptr,
                  type >= 4 && type <= 7)
            << type;
}

TEST(ExternalLayoutObject, ItsKindFlagsAndChartComeBackFromItsRecordAndACutRecordIsDamaged) {
    using Chart = ExternalLayoutObject::Chart;
    // The last case has no type and must read back as neither a chart nor a web viewer. The last
    // two cases carry an empty chart, which has to come back equal as well.
    const struct {
        QuadChar type;
        uint32_t flags;
        Chart chart;
    } cases[] = {
        {ExternalLayoutObject::kChartType, ExternalLayoutObject::kInteractiveFlag,
         {Chart::kPie, u"Contacts per city", u"City", u""}},
        {ExternalLayoutObject::kChartType, 0, {Chart::kLine, u"", u"", u"Orders * 2"}},
        {ExternalLayoutObject::kWebViewerType,
         ExternalLayoutObject::kShowProgressFlag | ExternalLayoutObject::kShowStatusFlag, {}},
        {QuadChar(), 0, {}},
    };
    for (const auto& c : cases) {
        ExternalLayoutObject object;
        object.SetExternalType(c.type);
        // The flag argument is a mask: the web viewer case sets two flags in one call, and 0 sets
        // none.
        object.SetExternalFlag(c.flags, true);
        object.SetChart(c.chart);
        const std::unique_ptr<ExternalLayoutObject> read = RoundTrip<ExternalLayoutObject>(object);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetExternalType(), c.type);
        EXPECT_EQ(read->GetExternalFlags(), c.flags);
        EXPECT_TRUE(read->GetChart() == c.chart);
        EXPECT_EQ(read->IsChart(), c.type == ExternalLayoutObject::kChartType);
        EXPECT_EQ(read->IsWebViewer(), c.type == ExternalLayoutObject::kWebViewerType);
    }
    // A record cut in half must be reported as an error, not read as an object with some fields
    // left at their defaults.
    const std::string bytes = ExternalLayoutObject().GetRecordBytes();
    EXPECT_TRUE(LayoutObjectFactory::Create(LayoutObject::kExternalObject)
                    ->SetFromRecordBytes(bytes.substr(0, bytes.size() / 2))
                    .IsError());
}


// An object's own corner radii and shadows come back from its record with the
// rest of its look; a record cut inside a shadow is damaged.
TEST(ShapeLayoutObject, ItsCornerRadiiAndShadowsComeBackFromItsRecord) {
    PortalLayoutObject portal;
    // A length in points, used for the radius, the shadow's offset and the border width, so the
    // unit has to come back along with the number. The blur is in pixels, which puts two units in
    // one shadow.
    const OVStyle::Length six{6, OVStyle::kUnitPoints, OVStyle::kLengthSet};
    portal.EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderTopLeftRadius,
                              OVStyle::Radius{six, six});
    OVStyle::Shadow shadow;
    shadow.type = OVStyle::kShadowOn;
    shadow.inset = true;
    shadow.color = {0.2F, 0.4F, 0.6F, 0.5F};
    shadow.offsetX = six;
    shadow.blur = OVStyle::Length::Pixels(3);
    portal.EditOwnStyle().Set(OVStyle::kInnerBorder, OVStyle::kHover, OVStyle::kBoxShadow,
                              std::vector<OVStyle::Shadow>{shadow});
    // The values stand under two components and two states, so the comparison below also fails if
    // one comes back in the wrong place.
    portal.EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderTopWidth, six);
    const std::unique_ptr<PortalLayoutObject> read = RoundTrip<PortalLayoutObject>(portal);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetOwnStyle(), portal.GetOwnStyle());

    const std::string bytes = portal.GetRecordBytes();
    // The shadow's red, as the record keeps a float in either byte order.
    std::string marker(reinterpret_cast<const char*>(&shadow.color.red), sizeof(float));
    // The cut needs a spot inside the shadow, found by the bytes of its red, 0.2, which no other
    // value set here uses. Keeping 2 bytes of the match leaves half of a 4-byte float, so the
    // record does not end between two fields.
    size_t inShadow = bytes.find(marker);
    if (inShadow == std::string::npos) inShadow = bytes.find(std::string(marker.rbegin(), marker.rend()));
    ASSERT_NE(inShadow, std::string::npos);
    EXPECT_TRUE(LayoutObjectFactory::Create(portal.GetType())
                    ->SetFromRecordBytes(bytes.substr(0, inShadow + 2))
                    .IsError());
}

// A gradient fill of the object's own (the Inspector's, the gradient knobs')
// comes back with its points and stops, beside a theme picture of another
// state; a record cut inside the gradient is damaged, never a shorter one.
TEST(ShapeLayoutObject, ItsOwnGradientFillComesBackFromItsRecord) {
    auto rectangle = LayoutObjectFactory::Create(LayoutObject::kRectangleObject);
    OVStyle::Gradient gradient = OVStyle::Gradient::Linear(135, {{{0.95F, 0.76F, 0.31F, 1}, 0},
                                                                 {{0.5F, 0.5F, 0.5F, 1}, 0.25},
                                                                 {{0.78F, 0.33F, 0.24F, 1}, 1}});
    // The end point is set by hand after Linear, so the test covers points as they were set and
    // not only those that an angle of 135 leads to.
    gradient.endX = OVStyle::Length::Percent(100);
    gradient.endY = OVStyle::Length::Percent(87.5);
    rectangle->EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundImage,
                                  std::vector<OVStyle::Image>{{OVStyle::kGradientImage, gradient, 0}});
    OVStyle::Image picture;
    picture.type = OVStyle::kLibraryPicture;
    picture.pictureKey = 42;
    // Hover holds two images, the picture before the gradient. Vectors compare item by item, so
    // the order in the list must be kept too.
    rectangle->EditOwnStyle().Set(OVStyle::kSelf, OVStyle::kHover, OVStyle::kBackgroundImage,
                                  std::vector<OVStyle::Image>{picture, {OVStyle::kGradientImage, gradient, 0}});
    const std::unique_ptr<LayoutObject> read = RoundTrip<LayoutObject>(*rectangle);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetOwnStyle(), rectangle->GetOwnStyle());

    const std::string bytes = rectangle->GetRecordBytes();
    // 0.5 is the red, green and blue of the middle stop. The cut falls 2 bytes into the first
    // match, halfway through a float, and the reader must report that instead of returning a
    // gradient with fewer stops.
    const float grey = 0.5F;
    std::string marker(reinterpret_cast<const char*>(&grey), sizeof(float));
    size_t inStops = bytes.find(marker);
    if (inStops == std::string::npos) inStops = bytes.find(std::string(marker.rbegin(), marker.rend()));
    ASSERT_NE(inStops, std::string::npos);
    EXPECT_TRUE(LayoutObjectFactory::Create(LayoutObject::kRectangleObject)
                    ->SetFromRecordBytes(bytes.substr(0, inStops + 2))
                    .IsError());
}

} // namespace
