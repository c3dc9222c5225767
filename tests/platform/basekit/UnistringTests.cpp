/*
 * Checks text conversion between UTF-16 strings and UTF-8 or SCSU, and the helpers that fill in
 * parameters, cut text and strip ampersands. The two conversions treat bad input differently:
 * UTF-8 puts U+FFFD in its place and carries on, while SCSU refuses the whole text with an empty
 * result or false.
 */
#include "basekit/Unicode.h"
#include "basekit/unistring.h"

#include <gtest/gtest.h>

using namespace Quarn;

TEST(Unistring, UTF8RoundTripsEveryPlane) {
    const char* texts[] = {"", "plain", "caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "a\xF0\x9F\x98\x80z"};
    for (const char* utf8 : texts) {
        SCOPED_TRACE(utf8);
        EXPECT_EQ(unistring::FromUTF8(utf8).ToUTF8(), utf8);
    }
    EXPECT_EQ(unistring::FromUTF8("\xF0\x9F\x98\x80"), u"\U0001F600")
        << "a supplementary character is a surrogate pair";
}

// In these cases a malformed sequence gives one U+FFFD however many bytes it has, as with the four
// bytes beyond the last plane. A byte that breaks a sequence is not swallowed: E2 82 41 gives one
// replacement, and 41 is then read afresh as A.
TEST(Unistring, MalformedUTF8BecomesReplacementWithoutLosingNeighbours) {
    struct Malformed {
        const char* name;
        const char* utf8;
        std::u16string expected;
    };
    const Malformed cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"invalid lead", "\xFF", u"\uFFFD"},
        {"cut at the end", "a\xC3", u"a\uFFFD"},
        {"broken sequence keeps the next character", "\xE2\x82\x41", u"\uFFFD\x41"},
        {"overlong form", "\xC0\xAF", u"\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"beyond the last plane", "\xF4\x90\x80\x80", u"\uFFFD"},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unistring::FromUTF8(c.utf8), c.expected);
    }
}

TEST(Unistring, LoneSurrogatesBecomeReplacementInUTF8) {
    unistring text(u"a");
    text.push_back(char16_t(0xD800));
    text.push_back(u'b');
    text.push_back(char16_t(0xDC00));
    // The literal is split because b is a hexadecimal digit and would otherwise be taken as part
    // of the escape before it.
    EXPECT_EQ(text.ToUTF8(), "a\xEF\xBF\xBD"
                             "b\xEF\xBF\xBD");
}

// Only a caret followed by 1 to 4 is a parameter, and other carets stay as they are. In "^^1" the
// first caret is followed by another caret and is kept, then "^1" is replaced, which gives "^one".
TEST(UnicodeParamText, ReplacesOneToFourOnlyAndOnce) {
    struct ParamCase {
        const char16_t* text;
        const char16_t* expected;
    };
    const ParamCase cases[] = {
        {u"^1 of ^2", u"one of two"}, {u"^4^3", u"fourthree"},    {u"^1 and ^1", u"one and one"},
        {u"100^", u"100^"},           {u"^5 stays", u"^5 stays"}, {u"^^1", u"^one"},
        {u"no params", u"no params"},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(unistring(c.text).ToUTF8());
        EXPECT_EQ(Unicode::ParamText(c.text, u"one", u"two", u"three", u"four"), c.expected);
    }
    EXPECT_EQ(Unicode::ParamText(u"^1", u"^2", u"x"), u"^2") << "substituted text is not searched again";
}

// The limit of a cut counts UTF-16 units, but the cut falls back to the end of the last whole
// character. "Cafe" with its combining accent has five units, so a limit of 4 would part the e
// from its accent, and the result is "Caf".
TEST(UnicodeGraphemes, CountingAndCuttingKeepUserPerceivedCharactersWhole) {
    struct Case {
        const char16_t* text;
        size_t graphemes;
        size_t units; // the limit of a cut
        const char16_t* cut;
    };
    const Case cases[] = {
        {u"abc", 3, 2, u"ab"},
        {u"", 0, 0, u""},
        // A base letter and its combining mark go together.
        {u"Cafe\u0301", 4, 4, u"Caf"},
        {u"e\u0301", 1, 2, u"e\u0301"},
        // A surrogate pair is never split.
        {u"ab\U0001F600", 3, 3, u"ab"},
        // Nor an emoji sequence joined by U+200D, nor a flag's two letters.
        {u"x\U0001F469\u200D\U0001F4BB", 2, 5, u"x"},
        {u"\U0001F1EB\U0001F1F7!", 2, 4, u"\U0001F1EB\U0001F1F7"},
        // A limit at or beyond the text keeps it all.
        {u"Name", 4, 10, u"Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Quarn::unistring(c.text).ToUTF8());
        EXPECT_EQ(Unicode::CountGraphemes(c.text), c.graphemes);
        EXPECT_EQ(Unicode::CutToLength(c.text, c.units), c.cut);
    }
    // Here the limit counts whole characters, so 4 keeps all five units up to the accent.
    EXPECT_EQ(Unicode::TruncateGraphemes(u"Cafe\u0301s", 4), u"Cafe\u0301");
}

// The text is read once from the left, and a doubled ampersand is taken as a pair. In "&&&x" the
// first two form the pair and the third marks x and is dropped, leaving "&x", or "&&x" when pairs
// are kept. An ampersand at the very end marks nothing and stays.
TEST(UnicodeMnemonics, AmpersandsMarkingAKeyAreDroppedAndDoubledOnesShowOnce) {
    struct Case {
        const char16_t* text;
        const char16_t* plain;
        const char16_t* keptDoubled;
    };
    const Case cases[] = {
        {u"&File", u"File", u"File"},
        {u"a&&b", u"a&b", u"a&&b"},
        {u"Save&", u"Save&", u"Save&"},
        // The character after a removed mark is never taken for a mark itself.
        {u"&&&x", u"&x", u"&&x"},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Unicode::StripMnemonicAmpersands(c.text, false), c.plain);
        EXPECT_EQ(Unicode::StripMnemonicAmpersands(c.text, true), c.keptDoubled);
    }
}

TEST(UnicodeSCSU, TextsReadBackAsWrittenWhateverCameBefore) {
    // Each text in turn, so that a conversion follows one that left another
    // window or mode, or one that failed.
    const std::u16string texts[] = {
        u"plain",       u"tab\tand\r\nbreaks", u"\u00C9t\u00E9 \u2014 na\u00EFve", u"\u65E5\u672C\u8A9E",
        u"plain again", u"a\U0001F600z",       u"\u0416\u0416 then ascii"};
    for (const std::u16string& text : texts) {
        SCOPED_TRACE(unistring(text).ToUTF8());
        const std::string bytes = Unicode::CompressSCSU(text);
        // Empty bytes mean failure, so the table holds no empty text, whose result could not be
        // told from one.
        ASSERT_FALSE(bytes.empty());
        unistring back;
        ASSERT_TRUE(Unicode::ExpandSCSU(bytes, back));
        EXPECT_EQ(back, text);
        EXPECT_TRUE(Unicode::CompressSCSU(std::u16string(u"\xD800")).empty())
            << "a lone surrogate has no form";
        // 0F switches SCSU to units of two bytes, and D8 is only half of one. Failing both ways at
        // the end of each round makes the next text follow a failed conversion.
        EXPECT_FALSE(Unicode::ExpandSCSU(std::string("\x0F\xD8", 2), back)) << "bytes cut short";
    }
    // Plain characters are their own bytes, as the converter writes them and files hold them.
    EXPECT_EQ(Unicode::CompressSCSU(std::u16string(u"tab\tand\r\nbreaks ~\0", 18)),
              std::string("tab\tand\r\nbreaks ~\0", 18));
    // The length is passed because the text holds a zero byte, which would otherwise end it after
    // the A.
    unistring ascii;
    ASSERT_TRUE(Unicode::ExpandSCSU(std::string("A\0B", 3), ascii));
    EXPECT_EQ(ascii, std::u16string(u"A\0B", 3));
}
