/*
 * Checks that what a layout object keeps about its conditional formats, triggers, tooltip, hide
 * condition, turn and field options survives a trip through its record. The fixture's tests share
 * one path: set up an object, Write it at a node, Read it into another object and compare the
 * values or the error. For older records they either build the bytes by hand or take a fresh
 * record and lower its first byte, the version. Each Write, Put or PutAt replaces the record at
 * the same node, so the order of steps within a test matters. One table test needs no file and
 * asks ConditionalFormat::Matches directly.
 */
#include "basekit/UniversalPath.h"
#include "dbcore/DBData.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/NodeRecord.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace Quarn;

namespace {

// Gives a format whose style holds a single value, a background colour on the object itself in its
// normal state; tests that need more add it to the returned copy.
ConditionalFormat Format(uint8_t test, const char16_t* constant, uint32_t flags, OVStyle::Color background) {
    ConditionalFormat format;
    format.flags = flags;
    format.test = test;
    format.constant = constant;
    format.style.Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor, background);
    return format;
}

DBData Text(const char16_t* text) {
    DBData data;
    // A function that returns a value cannot use ASSERT, so a failed conversion is reported here
    // and the test goes on.
    EXPECT_FALSE(data.SetAsText(text).IsError());
    return data;
}

DBData Number(double value) {
    DBData data;
    data.SetAsNumber(value);
    return data;
}

// An older field record as it was written, from its version to the repetitions
// shown: bounds (1, 2, 30, 40), no name, text or field, anchored left and top.
void PutFieldRecordUpToRepetitions(NodeRecordWriter& record, uint8_t version, uint32_t flags) {
    // The values carry no tags, so each one's width and place must match what the reader of that
    // version expects; one Put left out or of another type would shift what follows. The version
    // byte comes first, which is why other tests can restamp a record through bytes[0].
    record.Stream().Put(version);
    record.Stream().Put(static_cast<int16_t>(LayoutObject::kFieldObject));
    record.Stream().Put(flags);
    for (double value : {1.0, 2.0, 30.0, 40.0})
        record.Stream().Put(value);
    record.Stream().Put(unistring());
    record.Stream().Put(unistring());
    record.PutKey(KTSerialKey<9>());
    record.PutKey(KTSerialKey<9>());
    record.Stream().Put(uint16_t{0});
    record.Stream().Put(uint32_t{LayoutObject::kAnchorLeft | LayoutObject::kAnchorTop});
    record.PutKey(KTSerialKey<9>());
    // The record stops after this pair. A version 3 record may end here, while a version 4 one
    // still needs the count of its conditional formats, which the caller adds.
    record.Stream().Put(int16_t{1});
    record.Stream().Put(int16_t{1});
}

// Gives each test a new file in a folder of its own, with the file's root as the node the records
// are stored at.
class ConditionalFormatRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(file.Create(UniversalPath::FromPlatform(folder.Append("objects.ovk"))).IsError());
        node = file.GetRootPosition();
    }
    // Members are destroyed in reverse order: the position goes before its file, and the file
    // before the folder it lies in. Keep this order when adding members.
    Testing::TemporaryFolder folder;
    KTFile file;
    KTPosition node;
};

TEST_F(ConditionalFormatRecordTest, FormatsComeBackWithTheirTestsAndColoursAndOlderRecordsHaveNone) {
    LayoutObject object(LayoutObject::kFieldObject);
    ConditionalFormat icon = Format(ConditionalFormat::kContains, u"ab", 0x81, {0, 0, 1, 1});
    // Together with the background colour from Format this gives the style two colours, and the
    // next value adds a plain number, so the test can see which kinds of value the record keeps.
    icon.style.Set(OVStyle::kIcon, OVStyle::kNormal, OVStyle::kIconColor, OVStyle::Color{1, 0, 0, 0.5f});
    icon.style.Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderTopWidth, 3.0);
    object.SetConditionalFormats({Format(ConditionalFormat::kGreater, u"10", 0x5, {1, 0, 0, 1}), icon});
    EXPECT_TRUE(object.HasConditionalFormatting());
    ASSERT_FALSE(object.Write(node).IsError());

    LayoutObject read(LayoutObject::kFieldObject);
    ASSERT_FALSE(read.Read(node).IsError());
    // The test never sets this flag itself; it has to follow from the formats given to the written
    // object.
    EXPECT_TRUE(read.HasFlag(LayoutObject::kConditionalFormattingFlag));
    ASSERT_EQ(read.GetConditionalFormats().size(), 2u);
    const ConditionalFormat& back = read.GetConditionalFormats()[1];
    EXPECT_EQ(back.flags, 0x81u);
    EXPECT_EQ(back.test, ConditionalFormat::kContains);
    EXPECT_EQ(back.constant, u"ab");
    const OVStyle::Value* color = back.style.Find(OVStyle::kIcon, OVStyle::kNormal, OVStyle::kIconColor);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(std::get<OVStyle::Color>(*color), (OVStyle::Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(back.style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderTopWidth), nullptr)
        << "only colours are kept";

    // A version 3 record, as written before conditional formats were kept.
    NodeRecordWriter old;
    // The flag is set although no formats follow, to show that a stored flag alone does not make
    // HasConditionalFormatting true.
    PutFieldRecordUpToRepetitions(old, 3, LayoutObject::kConditionalFormattingFlag);
    ASSERT_FALSE(old.PutAt(node, KType).IsError());
    // Reading into the object that still holds two formats shows that Read clears them, instead of
    // leaving what an earlier record gave.
    ASSERT_FALSE(read.Read(node).IsError());
    EXPECT_TRUE(read.GetConditionalFormats().empty());
    EXPECT_FALSE(read.HasConditionalFormatting());
    EXPECT_EQ(read.GetBounds(), (CoordRect{1, 2, 30, 40}));
}

TEST_F(ConditionalFormatRecordTest, ARecordCutShortInItsFormatsIsDamaged) {
    LayoutObject object(LayoutObject::kFieldObject);
    object.SetConditionalFormats({Format(ConditionalFormat::kEquals, u"x", 0x5, {1, 1, 0, 1})});
    ASSERT_FALSE(object.Write(node).IsError());
    NodeRecordReader reader;
    ASSERT_TRUE(reader.ReadFrom(node, KType));
    std::string bytes = reader.GetBytes();
    // Past what follows the formats when the object has none of it: its own
    // style's count, quick find, the trigger count and the empty tooltip.
    bytes.resize(bytes.size() - 6 - (1 + 2 + 4));
    ASSERT_FALSE(node.Put(KType, bytes.data(), static_cast<uint32_t>(bytes.size())).IsError());
    LayoutObject read(LayoutObject::kFieldObject);
    EXPECT_EQ(read.Read(node).GetError(), DBError::kFileDamaged);
}

TEST_F(ConditionalFormatRecordTest, QuickFindTriggersAndTooltipComeBackAndOlderRecordsHaveNone) {
    LayoutObject object(LayoutObject::kFieldObject);
    object.SetQuickFind(true);
    // The IDs are given as 5 and then 1, so that the list read back tells insertion order from
    // sorted order.
    object.SetScriptTrigger({5, u"Tidy", {}});
    object.SetScriptTrigger({1, u"Greet", u"Other"});
    object.SetTooltipCalcText(u"\"Ask first\"");
    ASSERT_FALSE(object.Write(node).IsError());

    LayoutObject read(LayoutObject::kFieldObject);
    ASSERT_FALSE(read.Read(node).IsError());
    EXPECT_TRUE(read.IsQuickFindEnabled());
    EXPECT_EQ(read.GetScriptTriggerIDs(), (std::vector<int32_t>{5, 1}));
    ASSERT_NE(read.GetScriptTrigger(1), nullptr);
    EXPECT_EQ(read.GetScriptTrigger(1)->scriptName, u"Greet");
    EXPECT_EQ(read.GetScriptTrigger(1)->fileReference, u"Other");
    EXPECT_EQ(read.GetTooltipCalcText(), u"\"Ask first\"");
    EXPECT_TRUE(read.HasFlag(LayoutObject::kTooltipFlag));

    // Cut inside the last trigger (the empty tooltip after it is shorter than the cut): damaged.
    object.SetTooltipCalcText(u"");
    ASSERT_FALSE(object.Write(node).IsError());
    NodeRecordReader reader;
    ASSERT_TRUE(reader.ReadFrom(node, KType));
    std::string bytes = reader.GetBytes();
    bytes.resize(bytes.size() - 10);
    ASSERT_FALSE(node.Put(KType, bytes.data(), static_cast<uint32_t>(bytes.size())).IsError());
    EXPECT_EQ(read.Read(node).GetError(), DBError::kFileDamaged);

    // A version 3 record keeps its tooltip flag but has no settings of these kinds.
    NodeRecordWriter old;
    // The flag and the text are independent for such a record: the flag comes back set while the
    // text stays empty.
    PutFieldRecordUpToRepetitions(old, 3, LayoutObject::kTooltipFlag);
    ASSERT_FALSE(old.PutAt(node, KType).IsError());
    LayoutObject older(LayoutObject::kFieldObject);
    ASSERT_FALSE(older.Read(node).IsError());
    EXPECT_FALSE(older.IsQuickFindEnabled());
    EXPECT_FALSE(older.HasScriptTrigger());
    EXPECT_TRUE(older.GetTooltipCalcText().empty());
    EXPECT_TRUE(older.HasFlag(LayoutObject::kTooltipFlag));
}

TEST_F(ConditionalFormatRecordTest, AHideConditionIsKeptAndAnOlderRecordHasNone) {
    LayoutObject object(LayoutObject::kFieldObject);
    object.SetHideCondition(u"IsEmpty ( Email )");
    object.SetEvaluateHideConditionInFindMode(true);
    ASSERT_FALSE(object.Write(node).IsError());
    LayoutObject read(LayoutObject::kFieldObject);
    ASSERT_FALSE(read.Read(node).IsError());
    EXPECT_EQ(read.GetHideCondition(), u"IsEmpty ( Email )");
    EXPECT_TRUE(read.HasEvaluateHideConditionInFindMode());

    // The same record stamped as the version before: its condition is not read.
    NodeRecordReader reader;
    ASSERT_TRUE(reader.ReadFrom(node, KType));
    std::string bytes = reader.GetBytes();
    // Only the version byte changes; the condition's bytes are still in the record. The reader
    // goes by the version, so it must leave them alone and must not take the surplus bytes for
    // damage.
    bytes[0] = char(20);
    ASSERT_FALSE(node.Put(KType, bytes.data(), static_cast<uint32_t>(bytes.size())).IsError());
    LayoutObject older(LayoutObject::kFieldObject);
    ASSERT_FALSE(older.Read(node).IsError());
    EXPECT_FALSE(older.HasHideCondition());
    EXPECT_FALSE(older.HasEvaluateHideConditionInFindMode());
}

// An object's turn is kept with it (a save, an undo step, a copy all go
// through the record); a record of the version before stands upright, and a
// turn between quarters is taken as the nearest quarter.
TEST_F(ConditionalFormatRecordTest, AnObjectsTurnIsKeptAndAnOlderRecordStandsUpright) {
    // A full turn is 3600, so a quarter is 900. 1000 is 1.11 quarters and goes to one, 900; -900
    // wraps to 3600 - 900 = 2700; 3600 wraps to 0.
    const struct {
        int32_t stored, read;
    } cases[] = {{900, 900}, {2700, 2700}, {1000, 900}, {-900, 2700}, {3600, 0}};
    for (const auto& c : cases) {
        LayoutObject object(LayoutObject::kTextObject);
        object.SetRotation(c.stored);
        ASSERT_FALSE(object.Write(node).IsError());
        LayoutObject read(LayoutObject::kTextObject);
        ASSERT_FALSE(read.Read(node).IsError());
        EXPECT_EQ(read.GetRotation(), c.read) << c.stored;
    }
    NodeRecordReader reader;
    ASSERT_TRUE(reader.ReadFrom(node, KType));
    std::string bytes = reader.GetBytes();
    bytes[0] = char(22);
    ASSERT_FALSE(node.Put(KType, bytes.data(), static_cast<uint32_t>(bytes.size())).IsError());
    LayoutObject older(LayoutObject::kTextObject);
    // Turned beforehand, so that the 0 below has to come from Read resetting the turn and not from
    // a new object's default.
    older.SetRotation(1800);
    ASSERT_FALSE(older.Read(node).IsError());
    EXPECT_EQ(older.GetRotation(), 0);
}

TEST_F(ConditionalFormatRecordTest, AFieldKeepsItsDisplayAndOptionsAndOlderFieldsTakeTheDefaults) {
    std::unique_ptr<LayoutObject> made = LayoutObjectFactory::Create(LayoutObject::kFieldObject);
    // The plain LayoutObject pointer does not reach the field's own setters. The cast pointer owns
    // nothing and is good only as long as `made` holds the object.
    auto* field = dynamic_cast<FieldLayoutObject*>(made.get());
    ASSERT_NE(field, nullptr) << "the factory makes field objects of their own class";
    field->SetDisplayType(FieldLayoutObject::kDropDownList);
    field->SetFieldFlags(FieldLayoutObject::kTabMovesFlag | 0x400);
    field->SetEntryAllowed(true, false);
    field->SetFormat({2, true, FieldLayoutObject::kDateLong, FieldLayoutObject::kTimeHoursMinutes});
    field->SetPlaceholder(u"Name");
    field->SetConditionalFormats({Format(ConditionalFormat::kEquals, u"x", 0x5, {1, 1, 0, 1})});
    ASSERT_FALSE(field->Write(node).IsError());

    FieldLayoutObject read;
    ASSERT_FALSE(read.Read(node).IsError());
    EXPECT_EQ(read.GetDisplayType(), FieldLayoutObject::kDropDownList);
    EXPECT_TRUE(read.HasFieldFlag(FieldLayoutObject::kTabMovesFlag));
    EXPECT_TRUE(read.HasIcon());
    EXPECT_EQ(read.GetFormat().decimals, 2);
    EXPECT_TRUE(read.GetFormat().negativeInColor);
    EXPECT_EQ(read.GetFormat().dateFormat, FieldLayoutObject::kDateLong);
    EXPECT_EQ(read.GetPlaceholder(), u"Name");
    EXPECT_EQ(read.GetConditionalFormatFlags(), (std::vector<uint32_t>{0x5}));

    // A version 4 record of a field, written before fields kept their own data.
    NodeRecordWriter old;
    PutFieldRecordUpToRepetitions(old, 4, 0);
    // The count of conditional formats, here none, which a version 4 record has and a version 3
    // record does not. Without it the record would end too early for its reader.
    old.Stream().Put(uint16_t{0});
    ASSERT_FALSE(old.PutAt(node, KType).IsError());
    FieldLayoutObject older;
    ASSERT_FALSE(older.Read(node).IsError());
    EXPECT_EQ(older.GetDisplayType(), FieldLayoutObject::kEditBox);
    EXPECT_EQ(older.GetFieldFlags(), 0u);
    EXPECT_EQ(older.GetBounds(), (CoordRect{1, 2, 30, 40}));
}

TEST(ConditionalFormat, TestsCompareTheValueWithTheConstant) {
    struct Case {
        const char* name;
        DBData value;
        uint8_t test;
        const char16_t* constant;
        bool matches;
    };
    // The value's type decides the comparison. As numbers 9 is below 10, while as text "9" would
    // come after "10"; 10 equals "10.0". Text goes by code unit, so B (0x42) is below R (0x52),
    // and r differs from R. A constant that is no number never equals a number, so kNotEquals
    // holds for it. Test 0 is no known test and gives false even when value and constant are the
    // same.
    const Case cases[] = {
        {"text equals", Text(u"Rome"), ConditionalFormat::kEquals, u"Rome", true},
        {"text is case-exact", Text(u"rome"), ConditionalFormat::kEquals, u"Rome", false},
        {"text not equals", Text(u"Oslo"), ConditionalFormat::kNotEquals, u"Rome", true},
        {"text orders by code unit", Text(u"Bari"), ConditionalFormat::kLess, u"Rome", true},
        {"contains", Text(u"Milano"), ConditionalFormat::kContains, u"lan", true},
        {"does not contain", Text(u"Milano"), ConditionalFormat::kContains, u"x", false},
        {"empty", DBData(), ConditionalFormat::kEmpty, u"", true},
        {"not empty", Text(u"a"), ConditionalFormat::kEmpty, u"", false},
        {"numbers by value, not text", Number(9), ConditionalFormat::kLess, u"10", true},
        {"number greater", Number(10.5), ConditionalFormat::kGreater, u"10", true},
        {"number equals", Number(10), ConditionalFormat::kEquals, u"10.0", true},
        {"constant not a number", Number(10), ConditionalFormat::kEquals, u"ten", false},
        {"constant not a number differs", Number(10), ConditionalFormat::kNotEquals, u"ten", true},
        {"unknown test", Text(u"a"), 0, u"a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConditionalFormat format;
        format.test = c.test;
        format.constant = c.constant;
        EXPECT_EQ(format.Matches(c.value), c.matches);
    }
}

} // namespace

namespace {

// A field's date separator, clock and AM/PM texts and any object's
// accessibility texts are kept; a record of the version before has none, and
// its field shows dates and times as it always did.
TEST_F(ConditionalFormatRecordTest, ClockTextsAndAccessibilityTextsAreKeptAndOlderRecordsHaveNone) {
    FieldLayoutObject field;
    FieldLayoutObject::Format format;
    format.dateFormat = FieldLayoutObject::kDateNumeric;
    format.timeFormat = FieldLayoutObject::kTimeHoursMinutes;
    format.dateSeparator = u'-';
    format.twelveHour = true;
    format.amText = u"vorm.";
    format.pmText = u"nachm.";
    field.SetFormat(format);
    field.SetAccTitleCalcText(u"\"Since\"");
    field.SetAccHelpCalcText(u"\"The first order's day\"");
    ASSERT_FALSE(field.Write(node).IsError());
    FieldLayoutObject read;
    ASSERT_FALSE(read.Read(node).IsError());
    EXPECT_EQ(read.GetFormat(), format);
    EXPECT_EQ(read.GetAccTitleCalcText(), u"\"Since\"");
    EXPECT_EQ(read.GetAccHelpCalcText(), u"\"The first order's day\"");

    NodeRecordReader reader;
    ASSERT_TRUE(reader.ReadFrom(node, KType));
    std::string bytes = reader.GetBytes();
    // A current record stamped 21 still holds the new texts; they must be passed over, while the
    // date format, which version 21 already had, is still read.
    bytes[0] = char(21);
    ASSERT_FALSE(node.Put(KType, bytes.data(), static_cast<uint32_t>(bytes.size())).IsError());
    FieldLayoutObject older;
    ASSERT_FALSE(older.Read(node).IsError());
    EXPECT_EQ(older.GetFormat().dateSeparator, 0);
    EXPECT_FALSE(older.GetFormat().twelveHour);
    EXPECT_TRUE(older.GetFormat().amText.empty());
    EXPECT_TRUE(older.GetAccTitleCalcText().empty());
    EXPECT_EQ(older.GetFormat().dateFormat, FieldLayoutObject::kDateNumeric) << "the rest as before";

    // A clock text longer than a field keeps is damage, not a text to cut.
    format.amText = u"morning!";
    field.SetFormat(format);
    // Write accepts the eight-character text, so the limit is enforced on reading. The six
    // characters of "nachm." above were within it.
    ASSERT_FALSE(field.Write(node).IsError());
    EXPECT_TRUE(FieldLayoutObject().Read(node).IsError());
}

} // namespace
