/*
 * Checks that a DBData value keeps its type, text and styles through text input and its stored
 * bytes, and that bad input is refused. Most cases go round the same way: set a value, flatten it
 * to bytes, unflatten those into a second value and compare. The refusal tests feed impossible
 * dates, damaged bytes, lone surrogates and styles that do not fit, and look at what the value
 * holds afterwards.
 */
#include "dbcore/DBData.h"

#include <gtest/gtest.h>

using namespace Quarn;

namespace {

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> Stored(const DBData& data) {
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(data.Flatten(bytes).IsError());
    return bytes;
}

} // namespace

TEST(DBData, TextFormsReadBackAndSurviveStorage) {
    struct Case {
        int32_t type;
        const char16_t* text;
        const char16_t* shown;
    };
    // Only "7:05" is shown differently from how it was typed, gaining its seconds. Numbers keep
    // their leading and trailing zeros, and a time may be negative or run past 24 hours.
    const Case cases[] = {
        {DBData::kTypeText, u"Grüße, 世界", u"Grüße, 世界"},
        {DBData::kTypeText, u"a \U0001F600 pair", u"a \U0001F600 pair"},
        {DBData::kTypeNumber, u"007.50", u"007.50"},
        {DBData::kTypeDate, u"2024-02-29", u"2024-02-29"},
        {DBData::kTypeDate, u"0001-01-01", u"0001-01-01"},
        {DBData::kTypeTime, u"7:05", u"7:05:00"},
        {DBData::kTypeTime, u"-1:30:15", u"-1:30:15"},
        {DBData::kTypeTime, u"36:00:00", u"36:00:00"},
        {DBData::kTypeTimestamp, u"1999-12-31 23:59:59", u"1999-12-31 23:59:59"},
    };
    for (const auto& test : cases) {
        DBData data;
        ASSERT_FALSE(data.SetAsText(test.text, test.type).IsError()) << unistring(test.text).ToUTF8();
        EXPECT_EQ(data.GetDataType(), test.type);
        EXPECT_EQ(data.GetAsText(), test.shown);
        DBData stored;
        EXPECT_TRUE(stored.Unflatten(Stored(data)));
        EXPECT_EQ(stored, data) << unistring(test.text).ToUTF8();
    }

    DBData container;
    // The zero byte at the end would be lost if the bytes were treated as a terminated string.
    container.SetAsContainer(QuadChar("JPEG"), {0xFF, 0xD8, 0x00});
    DBData stored;
    EXPECT_TRUE(stored.Unflatten(Stored(container)));
    EXPECT_EQ(stored.GetContainerType(), QuadChar("JPEG"));
    EXPECT_EQ(stored.GetContainerBytes(), (std::vector<uint8_t>{0xFF, 0xD8, 0x00}));
}

TEST(DBData, TextThatIsNoValueOfItsTypeIsRefusedAndLeavesItEmpty) {
    struct Case {
        int32_t type;
        const char16_t* text;
    };
    // 2023 has no 29 February, and the year must be written out in full. Hour 24 is refused in a
    // timestamp, although a plain time may be 36:00:00.
    const Case cases[] = {
        {DBData::kTypeDate, u"2023-02-29"},
        {DBData::kTypeDate, u"24-1-1"},
        {DBData::kTypeDate, u"2024-13-01"},
        {DBData::kTypeTime, u"12:60"},
        {DBData::kTypeTime, u"noon"},
        {DBData::kTypeTimestamp, u"2024-01-01 24:00:00"},
        {DBData::kTypeTimestamp, u"2024-01-01"},
        {DBData::kTypeContainer, u"picture"},
    };
    for (const auto& test : cases) {
        DBData data;
        // The old text is there so that an empty value afterwards proves the refused call cleared
        // it. The requested type is taken on all the same.
        data.SetAsText(u"old");
        EXPECT_EQ(data.SetAsText(test.text, test.type).GetError(), DBError::kInvalidRequest)
            << unistring(test.text).ToUTF8();
        EXPECT_TRUE(data.IsEmpty());
        EXPECT_EQ(data.GetDataType(), test.type);
    }
}

TEST(DBData, DatesCountDaysFromTheFirstDayOfYearOne) {
    EXPECT_EQ(DBData::DateToDays(1, 1, 1), 1);
    EXPECT_EQ(DBData::DateToDays(1, 12, 31), 365);
    // The difference is 2 because 29 February lies between the two dates; in 1900 it is 1.
    // Divisible by 100 is no leap year unless divisible by 400 as well.
    EXPECT_EQ(DBData::DateToDays(2000, 3, 1) - DBData::DateToDays(2000, 2, 28), 2) << "2000 is a leap year";
    EXPECT_EQ(DBData::DateToDays(1900, 3, 1) - DBData::DateToDays(1900, 2, 28), 1) << "1900 is not";
    // Counting starts at 1, so 0 is free to mean that there is no such day.
    EXPECT_EQ(DBData::DateToDays(1900, 2, 29), 0);
    // Steps of 997 days sample the whole range up to the year 9999 without trying each day.
    for (int32_t days = 1; days < DBData::DateToDays(9999, 12, 31); days += 997) {
        int32_t year = 0, month = 0, day = 0;
        DBData::DaysToDate(days, year, month, day);
        ASSERT_EQ(DBData::DateToDays(year, month, day), days);
    }
}

TEST(DBData, NumbersKeepTheirTextAndReadAsDoubles) {
    DBData typed;
    // The number is read from within the text, past the leading space and up to the word, while
    // the text itself stays as typed. Text without a number reads as 0.
    typed.SetAsText(u" 12.5 apples", DBData::kTypeNumber);
    EXPECT_EQ(typed.GetAsText(), u" 12.5 apples");
    EXPECT_DOUBLE_EQ(typed.GetAsNumber(), 12.5);
    DBData made;
    made.SetAsNumber(0.1);
    EXPECT_EQ(made.GetAsText(), u"0.1");
    DBData none;
    none.SetAsText(u"none", DBData::kTypeNumber);
    EXPECT_EQ(none.GetAsNumber(), 0);
}

TEST(DBData, BytesThatAreNoStoredValueAreRefused) {
    constexpr uint8_t kQuoteUnit = 0x0E; // SCSU: the next two bytes are one UTF-16 unit
    // The first byte is the type. A date with two bytes and a container type with three letters
    // are too short; 0xD83D and 0xDE00 are halves of a surrogate pair, each refused without its
    // partner.
    const std::vector<std::vector<uint8_t>> bad = {
        {9, 1},
        {DBData::kTypeDate, 0, 0},
        {DBData::kTypeTime, 1},
        {DBData::kTypeContainer, 'P', 'N', 'G'},
        // A text's type byte alone, an SCSU tag cut short, a lone surrogate.
        {DBData::kTypeText},
        {DBData::kTypeText, 'a', kQuoteUnit, 0xD8},
        {DBData::kTypeText, 'a', kQuoteUnit, 0xD8, 0x3D},
        {DBData::kTypeNumber, kQuoteUnit, 0xDE, 0x00, '1'},
    };
    for (const auto& bytes : bad) {
        DBData data;
        EXPECT_FALSE(data.Unflatten(bytes));
        EXPECT_TRUE(data.IsEmpty());
    }
    DBData empty;
    // No bytes at all is a valid stored form, that of the empty value, and it holds in both
    // directions.
    EXPECT_TRUE(empty.Unflatten({}));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(Stored(empty).empty());
}

TEST(DBData, TextWithALoneSurrogateHasNoStoredForm) {
    for (const char16_t* text : {u"cut \xD83D", u"\xDE00 cut", u"\xD83D\xD83D", u"a\xD83Dz"}) {
        DBData data;
        // Setting such text succeeds; only flattening refuses it. The bytes are filled beforehand
        // to show that a refusal also empties the output.
        ASSERT_FALSE(data.SetAsText(text).IsError());
        std::vector<uint8_t> bytes{1, 2, 3};
        EXPECT_EQ(data.Flatten(bytes).GetError(), DBError::kInvalidRequest) << unistring(text).ToUTF8();
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(DBData, TextKeepsItsOwnStylesThroughStorageAndLosesThemWhenReplaced) {
    DBData data;
    ASSERT_FALSE(data.SetAsText(u"Hello world").IsError());
    DBTextStyles styles;
    // A run starts with its offset and length: 0 and 5 cover "Hello", 6 and 5 cover "world". The
    // space at 5 belongs to no run, so gaps are allowed.
    styles.runs = {{0, 5, 0x100, 18, 0xFF0000FF, u"Serif"}, {6, 5, 0x200, 9, 0x0000FFFF, u""}};
    styles.alignment = 2;
    styles.lineSpacing = 200;
    ASSERT_TRUE(data.SetTextStyles(styles));
    DBData stored;
    ASSERT_TRUE(stored.Unflatten(Stored(data)));
    EXPECT_EQ(stored, data);
    EXPECT_EQ(stored.GetTextStyles(), styles);
    EXPECT_EQ(stored.GetAsText(), u"Hello world");

    // Cutting any byte from the stored form is damage, not a shorter value.
    std::vector<uint8_t> bytes = Stored(data);
    // Starts at 1, because cutting everything away would leave the valid stored form of an empty
    // value.
    for (size_t size = 1; size < bytes.size(); ++size) {
        DBData cut;
        EXPECT_FALSE(cut.Unflatten(std::span(bytes).first(size))) << size;
        EXPECT_TRUE(cut.IsEmpty());
    }

    // Indents and tab stops follow the runs; a value without them is stored as before.
    DBTextStyles paragraph = styles;
    paragraph.leftIndent = 3600;
    paragraph.rightIndent = 1250;
    paragraph.firstIndent = -1800;
    paragraph.tabs = {{7200, DBTabStop::kLeft, u'.', 0}, {14400, DBTabStop::kDecimal, u',', u'.'}};
    DBData indented;
    ASSERT_FALSE(indented.SetAsText(u"Hello world").IsError());
    ASSERT_TRUE(indented.SetTextStyles(paragraph));
    bytes = Stored(indented);
    // The paragraph part adds 14 bytes and 9 more for each tab stop, so 32 bytes for the two tabs
    // here.
    EXPECT_EQ(bytes.size(), Stored(data).size() + 14 + 2 * 9);
    ASSERT_TRUE(stored.Unflatten(bytes));
    EXPECT_EQ(stored.GetTextStyles(), paragraph);
    // Starts one byte past the size without indents, since a cut exactly there would leave a
    // complete value that merely has no paragraph part.
    for (size_t size = Stored(data).size() + 1; size < bytes.size(); ++size) {
        DBData cut;
        EXPECT_FALSE(cut.Unflatten(std::span(bytes).first(size))) << size;
    }

    ASSERT_FALSE(data.SetAsText(u"Hello").IsError());
    EXPECT_TRUE(data.GetTextStyles().IsEmpty());
    EXPECT_EQ(Stored(data)[0], DBData::kTypeText);
}

TEST(DBData, StylesThatDoNotFitTheTextAreRefused) {
    struct Case {
        const char* why;
        DBTextStyleRun run;
    };
    // The text "abcd" has four units. A run from 3 with length 3 would end at 6; the other runs
    // lie within the text and fail for the reason named.
    const Case cases[] = {
        {"past the end", {3, 3, 0, 12, 0, u""}},
        {"empty run", {1, 0, 0, 12, 0, u""}},
        {"size 0", {0, 2, 0, 0, 0, u""}},
        {"size 501", {0, 2, 0, 501, 0, u""}},
        {"lone surrogate in the font", {0, 2, 0, 12, 0, u"\xD800"}},
    };
    for (const Case& test : cases) {
        DBData data;
        ASSERT_FALSE(data.SetAsText(u"abcd").IsError());
        EXPECT_FALSE(data.SetTextStyles({{test.run}, 0, 0})) << test.why;
        EXPECT_TRUE(data.GetTextStyles().IsEmpty()) << test.why;
    }
    DBData overlapping;
    ASSERT_FALSE(overlapping.SetAsText(u"abcd").IsError());
    // The first run covers units 0 to 2 and the second 2 to 3, so both claim unit 2.
    EXPECT_FALSE(overlapping.SetTextStyles({{{0, 3, 0, 12, 0, u""}, {2, 2, 0, 12, 0, u""}}, 0, 0}));
    struct Layout {
        const char* why;
        int32_t left, right, first;
        std::vector<DBTabStop> tabs;
    };
    // Each layout breaks one rule and has no runs, so the refusal must come from the indents or
    // tabs. A negative first indent is not among them, as the storage test sets one beside a
    // positive left indent.
    const Layout layouts[] = {
        {"negative left indent", -1, 0, 0, {}},
        {"negative right indent", 0, -1, 0, {}},
        {"indent past 32,000 points", DBTextStyles::kMaxIndent + 1, 0, 0, {}},
        {"tab at 0", 0, 0, 0, {{0, DBTabStop::kLeft, u'.', 0}}},
        {"tabs out of order", 0, 0, 0, {{200, DBTabStop::kLeft, u'.', 0}, {100, DBTabStop::kLeft, u'.', 0}}},
        {"two tabs at one place", 0, 0, 0, {{100, DBTabStop::kLeft, u'.', 0}, {100, DBTabStop::kRight, u'.', 0}}},
        {"tab type 5", 0, 0, 0, {{100, 5, u'.', 0}}},
    };
    for (const Layout& test : layouts) {
        DBData data;
        ASSERT_FALSE(data.SetAsText(u"abcd").IsError());
        DBTextStyles styles;
        styles.leftIndent = test.left;
        styles.rightIndent = test.right;
        styles.firstIndent = test.first;
        styles.tabs = test.tabs;
        EXPECT_FALSE(data.SetTextStyles(styles)) << test.why;
    }
    DBData number;
    ASSERT_FALSE(number.SetAsText(u"12", DBData::kTypeNumber).IsError());
    // The run would fit the two units of "12"; it is refused because a number carries no styles.
    EXPECT_FALSE(number.SetTextStyles({{{0, 1, 0, 12, 0, u""}}, 0, 0}));
}
