// The records older files kept their layouts in, read field by field, and the
// looks their pens and fills become.
#include "files/conversion/LayoutStyleConversion.h"
#include "files/conversion/OldLayoutRecords.h"
#include "ovengine/LayoutObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Quarn::OVStyle;

/// Big-endian bytes, as the old records are stored.
struct Bytes {
    std::string data;
    Bytes& U8(uint8_t v) {
        data.push_back(static_cast<char>(v));
        return *this;
    }
    // The high byte goes first: U16(0x1234) appends 0x12 and then 0x34. U32 is built on this with
    // its high half first, so both keep one order.
    Bytes& U16(uint16_t v) { return U8(uint8_t(v >> 8)).U8(uint8_t(v)); }
    Bytes& U32(uint32_t v) { return U16(uint16_t(v >> 16)).U16(uint16_t(v)); }
    // The float's bits are copied as they stand and then written through the shifts of U32, so the
    // stored bytes do not depend on the byte order of the machine running the test. 10.0f has the
    // bits 0x41200000 and goes in as 41 20 00 00.
    Bytes& F32(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        return U32(bits);
    }
    Bytes& Fill(size_t n, uint8_t v) {
        data.append(n, static_cast<char>(v));
        return *this;
    }
    /// The common part of an object record with a key of serial 1.
    Bytes& Common(uint8_t kind, uint8_t length) {
        // The bounds go in as top, left, bottom, right: 10, 20, 40, 120 must read back as x 20, y
        // 10, width 120 - 20 = 100 and height 40 - 10 = 30. The length byte is written just as
        // given; the caller appends the bytes it promises, or too few on purpose.
        F32(10).F32(20).F32(40).F32(120).U8(kind).U8(length).U32(0x30000000 | 0x400000 | 0x4);
        // 0xFFFF is -1 as a signed 16-bit number, which is how the portal index is expected back.
        U16(0xFFFF).U16(0);
        return U8(5).Fill(4, 0).U8(1);
    }
};

/// Reads a list of the record and one plain record after it: the record read
/// consumed exactly its own bytes when the second one reads as written.
std::vector<OldLayout::ObjectRecord> ReadWithFollower(const std::string& record) {
    // The count of 2 covers the record under test and the follower. If the record were read one
    // byte short or long, the follower would start at the wrong place, and its kind would not come
    // out as 10 or the list would fail to read.
    Bytes list;
    list.U16(2);
    list.data += record;
    list.Common(10, 0);
    std::vector<OldLayout::ObjectRecord> records;
    // These are EXPECT checks because a fatal assertion cannot be used in a function that returns
    // a value. A caller therefore has to assert the size itself before it indexes the result.
    EXPECT_TRUE(OldLayout::ReadObjectList(list.data, records));
    EXPECT_EQ(records.size(), 2u);
    if (records.size() == 2) { EXPECT_EQ(records[1].kind, 10); }
    return records;
}

TEST(OldLayoutRecord, TheCommonPartReadsBoundsFlagsAndKey) {
    // The twelve bytes after the common part are the pen and the fill, six bytes each. With each
    // byte 2, the pen's pattern reads as 2.
    const auto records = ReadWithFollower(Bytes().Common(5, 0).Fill(12, 2).data);
    ASSERT_EQ(records.size(), 2u);
    const OldLayout::ObjectRecord& shape = records[0];
    EXPECT_EQ(shape.bounds.x, 20);
    EXPECT_EQ(shape.bounds.y, 10);
    EXPECT_EQ(shape.bounds.width, 100);
    EXPECT_EQ(shape.bounds.height, 30);
    // 0x30400004 was written. The two bits of 0x30000000 are turned over and the bit 0x400000 is
    // dropped on reading, which leaves 0x4.
    EXPECT_EQ(shape.flags, 0x4u) << "stored with the anchors inverted and the selection mark";
    EXPECT_EQ(shape.portalIndex, -1);
    EXPECT_TRUE(OldLayout::HasKey(shape.key));
    EXPECT_EQ(shape.penFill.pen.pattern, 2);
}

TEST(OldLayoutRecord, KindSpecificPartsKeepTheirCappedTailAndSkipTheRest) {
    struct Case {
        const char* name;
        std::string bytes;
        // The size the extension must have after reading, which is not the length byte in the
        // record: 50 bytes written may leave 36 kept, and 40 may leave none.
        size_t kept;
        std::function<void(const OldLayout::ObjectRecord&)> check;
    };
    Bytes field;
    // The length is 0 although 26 bytes follow the common part, so for a field the length counts
    // just what comes after its fixed fields. 3 is the repetition, 7 the first value and the last
    // byte before the six zeros, 2, the display type.
    field.Common(0, 0).Fill(6, 1).Fill(6, 2).U16(3).U16(7).U16(8).U8(1).U8(2).Fill(6, 0);
    Bytes panel;
    // Here the length does count the fixed part: four numbers of 2 bytes, 12 bytes of pen and fill
    // and 20 more make 40. The 0xEE bytes have to be stepped over, or the follower would be read
    // out of them.
    panel.Common(16, 40).U16(1).U16(2).U16(3).U16(4).Fill(12, 1).Fill(20, 0xEE);
    Bytes tabs;
    // The 22 bytes are three numbers (6), pen and fill (12) and two more numbers (4). The record
    // ends after tab value 2, so no second panel number is stored, and the first one, 2, has to
    // stand in for it.
    tabs.Common(14, 22).U16(5).U16(1).U16(6).Fill(12, 1).U16(2).U16(9);
    Bytes other;
    // 36 bytes of 0xAB and 14 of 0xCD make the 50. The change of value at the cap lets the check
    // on the last kept byte show that the first 36 were kept and not some later ones.
    other.Common(20, 50).Fill(36, 0xAB).Fill(14, 0xCD);
    Bytes portal;
    // A portal's length of 6 counts just the last six bytes, the 9s, and not the 30 bytes of its
    // own fields before them.
    portal.Common(11, 6).Fill(6, 3).U16(2).U16(4).U16(1).Fill(6, 0).Fill(12, 1).Fill(6, 9);
    const Case cases[] = {
        {"a field of no extension reads only its fixed fields", field.data, 0,
         [](const OldLayout::ObjectRecord& r) {
             EXPECT_EQ(r.fieldRepetition, 3);
             EXPECT_EQ(r.fieldValueA, 7);
             EXPECT_EQ(r.displayType, 2);
         }},
        {"a tab panel of 40 bytes skips 20 and keeps none", panel.data, 0,
         [](const OldLayout::ObjectRecord& r) { EXPECT_EQ(r.panelValues[3], 4); }},
        {"a tab control of 22 bytes reads panel A and tab value 2", tabs.data, 0,
         [](const OldLayout::ObjectRecord& r) {
             EXPECT_EQ(r.tabStyle, 1);
             EXPECT_EQ(r.panelNumberA, 2);
             EXPECT_EQ(r.tabValue2, 9);
             EXPECT_EQ(r.panelNumberB, 2) << "B takes A's number";
         }},
        {"an unknown kind of 50 bytes keeps 36", other.data, 36,
         [](const OldLayout::ObjectRecord& r) { EXPECT_EQ(r.extension.back(), 0xAB); }},
        {"a portal keeps its table context key", portal.data, 6,
         [](const OldLayout::ObjectRecord& r) {
             EXPECT_EQ(r.portalOptions, 2);
             EXPECT_EQ(r.rowCount, 4);
             EXPECT_EQ(r.extension[0], 9);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's own check indexes into the record and its extension, so the number of records
        // and the kept size are tested before it is called.
        const auto records = ReadWithFollower(c.bytes);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].extension.size(), c.kept);
        c.check(records[0]);
    }
}

TEST(OldLayoutRecord, AShortStreamReadsAsFalse) {
    Bytes list;
    // The first record is whole, while the second, a portal, has 10 of the 36 bytes it needs after
    // its common part. Reading fails, yet the record read before the break stays in the list, so a
    // caller cannot take a filled list for success.
    list.U16(2).Common(5, 0).Fill(12, 2).Common(11, 6).Fill(10, 0);
    std::vector<OldLayout::ObjectRecord> records;
    EXPECT_FALSE(OldLayout::ReadObjectList(list.data, records));
    EXPECT_EQ(records.size(), 1u);
    // One byte is less than the 2-byte count. The list still holds a record from the call before,
    // so finding it empty shows that reading clears it first.
    EXPECT_FALSE(OldLayout::ReadObjectList(std::string(1, '\0'), records)) << "not even a count";
    EXPECT_TRUE(records.empty());
    // An extension length promising more than the value holds.
    Bytes promising;
    promising.U16(1).Common(20, 200).Fill(36, 0);
    EXPECT_FALSE(OldLayout::ReadObjectList(promising.data, records));
}

TEST(OldLayoutRecord, APartRecordMustCarryItsMark) {
    Bytes part;
    // The mark 37 comes first, then the part type and four numbers, 16 bytes of zeros and the
    // fill: 32 bytes. The alternate fill on the next line brings the record to 38.
    part.U8(37).U8(2).U16(0x8).U16(1).U16(100).U16(24).Fill(16, 0).U8(2).U8(0).U8(255).U8(0).U8(0).U8(0);
    part.U8(7).U8(0).U8(0).U8(0).U8(255).U8(0);
    OldLayout::PartRecord record;
    ASSERT_TRUE(record.Read(part.data));
    EXPECT_EQ(record.partType, 2);
    EXPECT_EQ(record.first, 100);
    EXPECT_EQ(record.second, 24);
    EXPECT_EQ(record.fill.red, 255);
    EXPECT_EQ(record.alternateFill.pattern, 7);
    std::string unmarked = part.data;
    unmarked[0] = 36;
    EXPECT_FALSE(OldLayout::PartRecord().Read(unmarked));
    // The size has to match exactly: 20 of the 38 bytes are refused, and so is one byte too many,
    // even with the right mark in front.
    EXPECT_FALSE(OldLayout::PartRecord().Read(part.data.substr(0, 20)));
    EXPECT_FALSE(OldLayout::PartRecord().Read(part.data + "x"));
}

double LengthOf(const OVStyle& style, OVStyle::Property property) {
    // Find gives a null pointer for a property that is not set, and get_if passes null on, so a
    // missing property and one of another type both end as -1. No width expected in these tests is
    // negative, so -1 cannot pass for one.
    const auto* length = std::get_if<OVStyle::Length>(style.Find(OVStyle::kSelf, OVStyle::kNormal, property));
    return length ? length->value : -1;
}

TEST(OldLayoutStyle, PenWidthsBecomeBorderWidths) {
    struct Case {
        const char* name;
        int32_t type;
        uint8_t penPattern;
        uint8_t widthByte;
        double width;
        int32_t borderStyle;
        float alpha;
    };
    // The rows differ in type, pattern and width byte. 0xFF becomes -1 as a signed byte, the
    // hairline. Width 0 depends on the type: type 5 keeps 0, while type 9 gets a width of 1 with
    // alpha 0, so the border takes up room but is not seen.
    const Case cases[] = {
        {"a hairline is a quarter point", 5, 2, 0xFF, 0.25, OVStyle::kBorderSolid, 1},
        {"a rectangle's width 0 stays 0", 5, 2, 0, 0, OVStyle::kBorderSolid, 1},
        {"a portal's width 0 is a clear border of 1", 9, 2, 0, 1, OVStyle::kBorderSolid, 0},
        {"a pattern draws dotted", 7, 12, 3, 3, OVStyle::kBorderDotted, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OldLayout::PenFill block;
        block.pen = {c.penPattern, static_cast<int8_t>(c.widthByte), 10, 20, 30, 0};
        // Colour bytes of 255 become 1.0 in the style, the scale the background is checked in
        // below.
        block.fill = {2, 0, 255, 255, 255, 0};
        OVStyle style;
        OldLayout::ApplyPenAndFill(block, style, OVStyle::kSelf, OVStyle::kNormal, {c.type, 0});
        for (const auto property : {OVStyle::kBorderTopWidth, OVStyle::kBorderLeftWidth,
                                    OVStyle::kBorderBottomWidth, OVStyle::kBorderRightWidth})
            EXPECT_DOUBLE_EQ(LengthOf(style, property), c.width);
        const auto* borderStyle =
            std::get_if<int32_t>(style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderTopStyle));
        ASSERT_TRUE(borderStyle);
        EXPECT_EQ(*borderStyle, c.borderStyle);
        const auto* color =
            std::get_if<OVStyle::Color>(style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderTopColor));
        ASSERT_TRUE(color);
        EXPECT_EQ(color->alpha, c.alpha);
        const auto* background =
            std::get_if<OVStyle::Color>(style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor));
        ASSERT_TRUE(background);
        EXPECT_EQ(background->red, 1.0f);
    }
    OVStyle layout;
    // Applied straight to the borders, a pen of pattern 1 and width -1 still sets the hairline's
    // 0.25.
    OldLayout::ApplyPenToBorders(layout, {1, -1, 0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(LengthOf(layout, OVStyle::kBorderLeftWidth), 0.25);
}

TEST(OldLayoutStyle, RoundedCornersFollowTheSmallerSide) {
    // The first two rows have the smaller side once as the width and once as the height. The
    // radius is no fixed share of it: 20 gives 4, a fifth, while 5 gives 0.5, a tenth, and both 36
    // and 80 give 8.
    const struct {
        double width, height, radius;
    } cases[] = {{20, 50, 4}, {100, 80, 8}, {5, 5, 0.5}, {36, 200, 8}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(OldLayout::RoundedCornerRadius(c.width, c.height), c.radius) << c.width << "x" << c.height;
        OVStyle style;
        OldLayout::ApplyRoundedCorners(style, c.width, c.height);
        const auto* radius =
            std::get_if<OVStyle::Length>(style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderBottomLeftRadius));
        ASSERT_TRUE(radius);
        EXPECT_DOUBLE_EQ(radius->value, c.radius);
    }
}

TEST(OldLayoutStyle, APatternBecomesAnEightByEightBitmapInItsColour) {
    std::vector<uint8_t> bitmap;
    ASSERT_FALSE(OldLayout::MakePatternBitmap(7, 255, 0, 0, bitmap).IsError());
    // A BMP header of 54 bytes and 8 x 8 pixels of 4 bytes each: 54 + 256 = 310.
    ASSERT_EQ(bitmap.size(), 310u);
    EXPECT_EQ(bitmap[0], 'B');
    EXPECT_EQ(bitmap[1], 'M');
    // BMP numbers are stored low byte first: 310 is 0x136, so byte 2 holds 0x36 and byte 3 holds
    // 0x01. Offset 10 says where the pixels start, 18 is the width and 28 the bits per pixel.
    EXPECT_EQ(bitmap[2] | bitmap[3] << 8, 310);
    EXPECT_EQ(bitmap[10], 54);
    EXPECT_EQ(bitmap[18], 8);
    EXPECT_EQ(bitmap[28], 32);
    // Pattern 7 is AA 55 ...: bit 0 is a row's first pixel.
    const auto pixel = [&](int row, int column) {
        // Rows are counted in the order the file stores them. Pixel (0, 1) starts at 54 + 1 * 4 =
        // 58 and pixel (1, 0) at 54 + 8 * 4 = 86. The bytes are returned as int so that a failure
        // prints them as numbers.
        const uint8_t* p = &bitmap[54 + (row * 8 + column) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // Bit 0 of 0xAA is clear and bit 1 is set, so the first row starts with white and then the
    // colour; 0x55 has bit 0 set, so the second row starts with the colour.
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 255, 255, 255})) << "clear is white";
    EXPECT_EQ(pixel(0, 1), (std::vector<int>{0, 0, 255, 255})) << "set is red, stored blue first";
    EXPECT_EQ(pixel(1, 0), (std::vector<int>{0, 0, 255, 255}));
    for (const int outside : {0, 65})
        EXPECT_EQ(OldLayout::MakePatternBitmap(outside, 0, 0, 0, bitmap).GetError(), 14);

    // A patterned fill becomes the picture the store keeps; without a store
    // the solid colour stays.
    OVStyle style;
    OldLayout::ApplyFillToBackground(style, {7, 0, 255, 0, 0, 0}, OVStyle::kSelf, OVStyle::kNormal,
                                     [](const std::vector<uint8_t>& bytes, uint64_t& key) {
                                         // The key is the size of what was handed over, so finding
                                         // 310 in the style later shows both that the whole bitmap
                                         // reached the store and that the store's key was the one
                                         // used.
                                         key = bytes.size();
                                         return true;
                                     });
    const auto* images =
        std::get_if<std::vector<OVStyle::Image>>(style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundImage));
    ASSERT_TRUE(images);
    EXPECT_EQ(images->at(0).pictureKey, 310u);
    OVStyle solid;
    OldLayout::ApplyFillToBackground(solid, {7, 0, 255, 0, 0, 0}, OVStyle::kSelf, OVStyle::kNormal, {});
    const auto* color =
        std::get_if<OVStyle::Color>(solid.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor));
    ASSERT_TRUE(color);
    EXPECT_EQ(color->red, 1.0f);
}

// An old condition keeps only the colours its flags say it sets; its type
// is the test.
TEST(OldLayoutStyle, OldConditionsKeepTheColoursTheySet) {
    // Flag 0x2 carries the text colour and 0x4 the background. In the row with 0x4 and fill
    // pattern 1, no background colour is set, yet the condition is still marked as setting one.
    // Type 0x100 does not fit the one-byte test and comes out as 0.
    const struct {
        uint16_t flags;
        uint8_t fillPattern;
        uint16_t type;
        bool text, background, setsBackground;
        uint8_t test;
    } cases[] = {
        {0x0, 2, 1, false, false, false, 1}, {0x2, 2, 3, true, false, false, 3},
        {0x4, 2, 4, false, true, true, 4},   {0x6, 2, 6, true, true, true, 6},
        {0x4, 1, 2, false, false, true, 2},  {0x2, 2, 0x100, true, false, false, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.flags);
        OldLayout::Condition old;
        old.flags = row.flags;
        // Red sits in the low byte here: 0x0000FF must become the colour {1, 0, 0, 1}.
        old.textStyle.SetColor(0x0000FF);
        old.penFill.pen = {2, 3, 0, 0, 0, 0};
        old.penFill.fill = {row.fillPattern, 1, 0, 255, 0, 0};
        old.type = row.type;
        Quarn::ConditionalFormat condition;
        OldLayout::ConvertCondition(old, condition);
        const auto* text = std::get_if<OVStyle::Color>(
            condition.style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kTextColor));
        const auto* background = std::get_if<OVStyle::Color>(
            condition.style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor));
        EXPECT_EQ(text != nullptr, row.text);
        if (text) { EXPECT_EQ(*text, (OVStyle::Color{1, 0, 0, 1})); }
        EXPECT_EQ(background != nullptr, row.background);
        if (background) { EXPECT_EQ(*background, (OVStyle::Color{0, 1, 0, 1})); }
        EXPECT_EQ((condition.flags & Quarn::ConditionalFormat::kSetsBackground) != 0, row.setsBackground);
        EXPECT_TRUE(condition.flags & Quarn::ConditionalFormat::kAppliesToObjectStyle);
        EXPECT_EQ(condition.test, row.test);
        // The old pen has width 3, so finding no border width shows that a condition takes nothing
        // from the pen.
        EXPECT_EQ(condition.style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderTopWidth), nullptr);
    }
}

// A format record's text goes into the attributes with the enable masks the
// old records implied; only a field with the baseline bit takes the baseline.
TEST(OldLayoutStyle, AFormatRecordsTextBecomesTheObjectsOwn) {
    // 0x40 is the baseline bit. The second row sets four other bits and gets no baseline; the
    // third has the right bit but is a text object, so both the type and the bit decide.
    const struct {
        int32_t type;
        uint8_t borderBits;
        bool baseline;
    } cases[] = {
        {Quarn::LayoutObject::kFieldObject, 0x40, true},
        {Quarn::LayoutObject::kFieldObject, 0x0F, false},
        {Quarn::LayoutObject::kTextObject, 0x40, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.type);
        OldLayout::ObjectFormat format;
        format.textStyle.SetFont(3);
        format.textStyle.SetSize(14);
        format.textStyle.SetColor(0xFF0000);
        format.textStyle.SetFace(1);
        format.paraStyle.SetAlignment(OVStyle::kAlignCenter);
        format.number.type = 2;
        format.number.currency = {u'$'};
        format.number.trueText = {u'Y', u'e', u's'};
        format.date.type = 1;
        format.time.type = 1;
        format.borderBits = row.borderBits;
        format.baselinePen = {2, 2, 0, 0, 255, 0};
        Quarn::TLayoutObjectAttrs attrs;
        Quarn::LayoutObject object(row.type);
        ASSERT_TRUE(OldLayout::ApplyTextFormat(row.type, format, attrs, object.EditOwnStyle()));
        const Quarn::CharacterStyle text = attrs.GetTextStyle(OVStyle::kNormal);
        // The three bits are for the font, size and colour set above. Face 1 was set too, and its
        // bit must stay off.
        EXPECT_EQ(text.GetEnableMask(), 0x7u) << "the face is not taken";
        EXPECT_EQ(attrs.GetNumberFormat().formatType, 2);
        EXPECT_EQ(attrs.GetNumberFormat().currencySymbol, Quarn::unistring(u"$"));
        EXPECT_EQ(attrs.GetNumberFormat().trueString, Quarn::unistring(u"Yes"));
        EXPECT_EQ(attrs.GetDateFormat().formatType, 1);
        // This is looked at before StoreTextAttrs runs, so the baseline must have been written
        // into the object's own style by ApplyTextFormat itself.
        EXPECT_EQ(object.GetOwnStyle().Find(OVStyle::kBaseline, OVStyle::kNormal,
                                            OVStyle::kBorderBottomWidth) != nullptr,
                  row.baseline);

        // ApplyTextFormat leaves the text in the attributes; this second step puts it into the
        // object's own style. The order matters, since the attributes start out empty.
        OldLayout::StoreTextAttrs(attrs, object);
        const auto* color = std::get_if<OVStyle::Color>(
            object.GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kTextColor));
        ASSERT_TRUE(color);
        EXPECT_EQ(*color, (OVStyle::Color{0, 0, 1, 1}));
        const auto* size = std::get_if<OVStyle::Length>(
            object.GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFontSize));
        ASSERT_TRUE(size);
        EXPECT_EQ(size->value, 14);
        // Face 1 was left out of the attributes, so no weight may turn up in the style either.
        EXPECT_EQ(object.GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFontWeight), nullptr);
        const auto* align = std::get_if<int32_t>(
            object.GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kTextAlign));
        ASSERT_TRUE(align);
        EXPECT_EQ(*align, OVStyle::kAlignCenter);
    }
}

} // namespace
