// Text dropped onto fields: what the drag carries, which fields take it and
// where the text goes.
#include "layout/objects/behaviors/FieldDrops.h"

#include "platform/ovengine/SolutionFixture.h"

#include "dbcore/DBData.h"
#include "dbcore/DBFieldCatalog.h"
#include "ovengine/DataEntryView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace FieldDrops;

namespace {

TEST(FieldDrops, DroppedTextGoesWhereTheFieldAndTheDragSay) {
    struct Case {
        const char* what;
        DropTarget target;
        const char16_t* dropped;
        DropSource source;
        int32_t error;
        const char16_t* text;
        size_t selectionStart;
        size_t selectionLength;
    };
    const Case kCases[] = {
        {"a text box takes it at the caret",
         {u"Hello world", 5, true, false},
         u",",
         {},
         0,
         u"Hello, world",
         5,
         1},
        {"without a caret at the end", {u"Hello", std::nullopt, true, false}, u"!", {}, 0, u"Hello!", 5, 1},
        {"an option set's value is replaced",
         {u"Customer", 3, false, false},
         u"Partner",
         {},
         0,
         u"Partner",
         0,
         7},
        {"a number field's value is replaced", {u"42", 1, false, false}, u"7", {}, 0, u"7", 0, 1},
        {"a field showing its placeholder starts empty",
         {u"name@example.com", 4, true, true},
         u"a@b",
         {},
         0,
         u"a@b",
         0,
         3},
        {"a move inside the dragged range is refused",
         {u"abcdef", 3, true, false},
         u"bcd",
         {true, false, 1, 3},
         kDropRefused,
         u"abcdef",
         0,
         0},
        {"a move to either end of it too",
         {u"abcdef", 4, true, false},
         u"bcd",
         {true, false, 1, 3},
         kDropRefused,
         u"abcdef",
         0,
         0},
        {"a copy to its end is taken",
         {u"abcdef", 4, true, false},
         u"bcd",
         {true, true, 1, 3},
         0,
         u"abcdbcdef",
         4,
         3},
        {"a copy inside it is refused",
         {u"abcdef", 2, true, false},
         u"bcd",
         {true, true, 1, 3},
         kDropRefused,
         u"abcdef",
         0,
         0},
        {"a move forward takes the text from its old place and selects it",
         {u"abcdef", 6, true, false},
         u"ab",
         {true, false, 0, 2},
         0,
         u"cdefab",
         4,
         2},
        {"a move back does the same",
         {u"abcdef", 0, true, false},
         u"ef",
         {true, false, 4, 2},
         0,
         u"efabcd",
         0,
         2},
    };
    for (const Case& c : kCases) {
        const DropResult result = ApplyDrop(c.target, c.dropped, c.source);
        EXPECT_EQ(result.error, c.error) << c.what;
        EXPECT_EQ(result.text, Quarn::unistring(c.text)) << c.what;
        if (result.error != 0) continue;
        EXPECT_EQ(result.selectionStart, c.selectionStart) << c.what;
        EXPECT_EQ(result.selectionLength, c.selectionLength) << c.what;
    }
}

TEST(FieldDrops, FlavourDataIsCheckedBeforeItBecomesText) {
    const auto utf16 = [](std::u16string text) {
        std::string bytes(text.size() * 2, '\0');
        std::memcpy(bytes.data(), text.data(), bytes.size());
        return bytes;
    };
    struct Case {
        const char* what;
        uint32_t flavor;
        std::string bytes;
        std::optional<std::u16string> text;
    };
    const Case kCases[] = {
        {"utxt with its NUL", UnicodeTextFlavor(), utf16(std::u16string(u"Hi") + u'\0'), u"Hi"},
        {"utxt without one keeps every character", UnicodeTextFlavor(), utf16(u"Hi"), u"Hi"},
        {"utxt of an odd size", UnicodeTextFlavor(), utf16(u"Hi") + "x", std::nullopt},
        {"utxt under one character", UnicodeTextFlavor(), "x", std::nullopt},
        {"TEXT is read as 8-bit text", PlainTextFlavor(), "caf\xE9", u"caf\u00E9"},
        {"line ends become CR", PlainTextFlavor(), "a\r\nb\nc", u"a\rb\rc"},
        {"too much is refused", PlainTextFlavor(), std::string(kMaxDroppedCharacters + 1, 'a'), std::nullopt},
        {"another flavour is no text", DragSourceFlavor(), "abcd", std::nullopt},
    };
    for (const Case& c : kCases) {
        const auto text = DecodeDroppedText(c.flavor, c.bytes.data(), c.bytes.size());
        ASSERT_EQ(text.has_value(), c.text.has_value()) << c.what;
        if (text) {
            EXPECT_EQ(*text, Quarn::unistring(*c.text)) << c.what;
        }
    }
    EXPECT_EQ(NormaliseForField(u" 42\r", Quarn::DBData::kTypeNumber), u"42");
    EXPECT_EQ(NormaliseForField(u" 42\r", Quarn::DBData::kTypeText), u" 42\r");
}

TEST(FieldDrops, ADragSourceIsKnownByItsLiveTokenOnly) {
    const DragSourceRecord record = RegisterDragSource({7, nullptr, u"moved", 3});
    const std::string bytes = EncodeDragSourceRecord(record);
    ASSERT_EQ(bytes.size(), kDragSourceRecordSize);
    const auto source = ResolveDragSource(bytes.data(), bytes.size());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->view, 7u);
    EXPECT_EQ(source->text, u"moved");
    EXPECT_EQ(source->start, 3u);

    EXPECT_FALSE(ResolveDragSource(bytes.data(), bytes.size() - 1)) << "a record of another size";
    std::string forged = bytes;
    forged[0] = char(forged[0] ^ 0x5A);
    EXPECT_FALSE(ResolveDragSource(forged.data(), forged.size())) << "a token never handed out";
    const std::string otherView = EncodeDragSourceRecord({record.token, 8});
    EXPECT_FALSE(ResolveDragSource(otherView.data(), otherView.size())) << "the token of another view";

    UnregisterDragSource(record);
    EXPECT_FALSE(ResolveDragSource(bytes.data(), bytes.size())) << "the drag ended";
}

class FieldDropTargets : public OVTest::SolutionTest<Quarn::OVSession> {};

TEST_F(FieldDropTargets, AGlobalFieldTakesNoDropInFindModeAndACalculationOnlyThere) {
    Quarn::DBFieldCatalog* fields = fileUser->GetFieldCatalog(keys.table);
    ASSERT_NE(fields, nullptr);
    Quarn::KTSerialKey<9> global, calculation;
    ASSERT_FALSE(fields->CreateField(u"Global", Quarn::DBField::kDataText, global).IsError());
    ASSERT_FALSE(Quarn::DBField(*fields, global).SetOptions(0x10000).IsError());
    ASSERT_FALSE(fields
                     ->CreateField(u"Sum", Quarn::DBField::kDataNumber, calculation,
                                   Quarn::DBField::kFieldTypeCalculation)
                     .IsError());
    const Quarn::DBField data(*fields, keys.firstName), globalField(*fields, global),
        calculationField(*fields, calculation);
    constexpr int32_t kBrowse = Quarn::DataEntryView::kBrowseMode, kFind = Quarn::DataEntryView::kFindMode;
    struct Case {
        const Quarn::DBField* field;
        int32_t mode;
        uint64_t found;
        bool takes;
    };
    const Case kCases[] = {
        {&data, kBrowse, 3, true},           {&data, kFind, 3, true},
        {&data, kBrowse, 0, false},          {&globalField, kBrowse, 0, true},
        {&globalField, kFind, 3, false},     {&calculationField, kBrowse, 3, false},
        {&calculationField, kFind, 3, true}, {&calculationField, kFind, 0, false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(CanDropIntoField(*c.field, c.mode, c.found), c.takes)
            << c.field->GetName().ToUTF8() << " mode " << c.mode << " found " << c.found;
}

} // namespace
