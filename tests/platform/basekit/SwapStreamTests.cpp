/*
 * Pins down the bytes that SwapOStream writes and SwapIStream reads: numbers in big-endian order,
 * strings as a counted SCSU frame. It also fixes what remains in the variable and the stream state
 * after short, damaged or out-of-range input. Many tests put values into a StringSwapStream and
 * get them back from the same object, while those on bad input wrap a SwapIStream around hand-made
 * bytes. The bytes carry no type marks, so values must be read in the order and with the types
 * they were put.
 */
#include "basekit/QuadChar.h"
#include "basekit/StringSwapStream.h"
#include "basekit/Unicode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace Quarn;

namespace {

// Taking ints lets a list mix characters with values above 0x7F without a cast at each one; only
// the conversion here narrows them to a byte.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s.push_back(char(b));
    return s;
}

// One value type: how it is put, the bytes it must become, and whether it reads back.
struct ByteCase {
    const char* name;
    std::function<void(SwapOStream&)> put;
    std::string bytes;
    std::function<bool(SwapIStream&)> readsBack;
};

// T comes from the value, so the cast at each call decides which Put and Get are tested. The
// closures hide T again, which lets cases of different types share one vector.
template <typename T> ByteCase Case(const char* name, T value, std::initializer_list<int> bytes) {
    return {name, [value](SwapOStream& s) { s.Put(value); }, Bytes(bytes),
            [value](SwapIStream& s) {
                T read{};
                s.Get(read);
                // Comparing the bytes is stricter than == for floating-point values, as it would
                // also tell 0.0 from -0.0.
                return !s->fail() && std::memcmp(&read, &value, sizeof(T)) == 0;
            }};
}

const std::vector<ByteCase>& ByteCases() {
    // The negative double shows the layout: -2.5 is -1.25 times 2, so the sign bit and the
    // exponent 0x400 give the digits C00, the fraction .25 gives 4, and the bytes are C0 04
    // followed by zeros.
    static const std::vector<ByteCase> cases{
        Case("char", 'A', {0x41}),
        Case("unsigned char", (unsigned char)0xFE, {0xFE}),
        Case("short", (short)0x1234, {0x12, 0x34}),
        Case("negative short", (short)-2, {0xFF, 0xFE}),
        Case("unsigned short", (unsigned short)0xBEEF, {0xBE, 0xEF}),
        Case("int32", int32_t(0x01020304), {0x01, 0x02, 0x03, 0x04}),
        Case("negative int32", int32_t(-2), {0xFF, 0xFF, 0xFF, 0xFE}),
        Case("uint32", uint32_t(0xDEADBEEF), {0xDE, 0xAD, 0xBE, 0xEF}),
        Case("float", 1.0f, {0x3F, 0x80, 0x00, 0x00}),
        Case("double", 1.0, {0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}),
        Case("negative double", -2.5, {0xC0, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}),
        Case("int64", int64_t(0x0102030405060708), {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}),
        Case("uint64", uint64_t(0xFEDCBA9876543210), {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}),
        Case("four-character code", QuadChar("PNGf"), {'P', 'N', 'G', 'f'}),
        Case("locale", Locale::Type(0x0409), {0x00, 0x00, 0x04, 0x09}),
        Case("date order", International::kYMD, {0x02}),
        Case("date element", International::kWeekday, {0x03}),
        Case("encoding", Unicode::kEncoding_UTF8, {0x05}),
    };
    return cases;
}

} // namespace

TEST(SwapStream, EachValueTypeWritesBigEndianBytesAndReadsBack) {
    for (const ByteCase& c : ByteCases()) {
        SCOPED_TRACE(c.name);
        StringSwapStream s;
        c.put(s);
        EXPECT_EQ(s.str(), c.bytes);
        EXPECT_TRUE(c.readsBack(s));
        EXPECT_EQ(s.get(), EOF) << "the read took more or fewer bytes than were put";
    }
}

TEST(SwapStream, ShortReadFillsHighBytesKeepsLowBytesAndFails) {
    std::istringstream in(Bytes({0xAA, 0xBB}));
    SwapIStream s(in);
    int32_t value = 0x11223344;
    s.Get(value);
    // The two bytes that exist fill the top half, and the low half 3344 keeps what the caller had.
    // After a short read the value is a mixture, so the stream state has to be checked before it
    // is used.
    EXPECT_EQ(uint32_t(value), 0xAABB3344u);
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(in.eof());

    std::istringstream three(Bytes({'a', 'b', 'c'}));
    SwapIStream q(three);
    QuadChar code("WXYZ");
    q.Get(code);
    EXPECT_EQ(code, QuadChar("abcZ"));
    EXPECT_TRUE(three.fail());
}

TEST(SwapStream, ReadOnFailedStreamChangesNothing) {
    std::istringstream in(Bytes({0x01, 0x02}));
    // Two bytes are waiting, enough for a short, so only the failed state can keep the value at
    // 0x7777.
    in.setstate(std::ios_base::failbit);
    SwapIStream s(in);
    short value = 0x7777;
    s.Get(value);
    EXPECT_EQ(value, 0x7777);
}

TEST(SwapStream, EncodingAboveByteRangeWritesOnlyLowByte) {
    StringSwapStream s;
    s.Put(Unicode::Encoding(0x1FF));
    EXPECT_EQ(s.str(), Bytes({0xFF}));
    Unicode::Encoding read{};
    s.Get(read);
    // The byte FF comes back as 255 and not as a negative number, which keeps it distinct from the
    // -1 read at the end.
    EXPECT_EQ(read, 0xFF);
    s.Get(read);
    EXPECT_EQ(read, -1) << "a byte-sized value at the end of the stream reads as -1";
}

TEST(SwapStream, PointerFormsReadLikeReferencesAndIgnoreNull) {
    std::istringstream in(Bytes({0x12, 0x34, 0x56}));
    SwapIStream s(in);
    s.Get(static_cast<short*>(nullptr));
    // A null target must not consume the bytes of the value either, or the next short would not
    // start at 0x12.
    EXPECT_EQ(in.tellg(), 0);
    short value = 0;
    s.Get(&value);
    EXPECT_EQ(value, 0x1234);
    char c = 0;
    s.Get(&c);
    EXPECT_EQ(c, 0x56);
}

TEST(SwapStream, ResetAfterEndReadsFirstByteAgain) {
    std::istringstream in(Bytes({0x07, 0x08}));
    SwapIStream s(in);
    short value = 0;
    s.Get(value);
    char c = 0;
    // The short took both bytes, so this read meets the end and fails the stream. Reset has to
    // clear that state as well as go back to the start, because a read on a failed stream changes
    // nothing.
    s.Get(c);
    ASSERT_TRUE(in.eof());
    s.Reset();
    EXPECT_TRUE(in.good());
    s.Get(c);
    EXPECT_EQ(c, 0x07);
}

TEST(SwapStream, CopyReadsSameStreamWithFlagAndNoReferences) {
    std::istringstream in(Bytes({0x01, 0x02}));
    SwapIStream s(in);
    s.SetDeleteOnRelease(false);
    // Raises the count of the source, so that the copy's 0 shows that references are not copied
    // while the delete flag is.
    s.AddReference();
    SwapIStream copy(s);
    EXPECT_EQ(copy.GetRefCount(), 0);
    EXPECT_FALSE(copy.DeletesOnRelease());
    char c = 0;
    s.Get(c);
    // Both objects read through the same stream and share its position: s took 01, so the copy
    // gets 02.
    copy.Get(c);
    EXPECT_EQ(c, 0x02);
}

TEST(SwapStream, StringSwapStreamReturnsExactlyWhatWasPut) {
    StringSwapStream s;
    s.Put(short(-300));
    s.Put(QuadChar("TEXT"));
    s.Put(unistring(u"name"));
    s.Put(2.75);
    s.Put(int64_t(-1));
    s.Put(International::kDMY);

    short a = 0;
    QuadChar b;
    unistring c;
    double d = 0;
    int64_t e = 0;
    International::DateOrder f{};
    s.Get(a);
    s.Get(b);
    s.Get(c);
    s.Get(d);
    s.Get(e);
    s.Get(f);
    EXPECT_FALSE(s.fail());
    EXPECT_EQ(a, -300);
    EXPECT_EQ(b, QuadChar("TEXT"));
    EXPECT_EQ(c, u"name");
    EXPECT_EQ(d, 2.75);
    EXPECT_EQ(e, -1);
    EXPECT_EQ(f, International::kDMY);
    EXPECT_EQ(s.get(), EOF);
    // Everything has been read by now, so SizeOf means the whole written length and not what is
    // left to read.
    EXPECT_EQ(s.SizeOf(), int64_t(s.str().size()));
}

TEST(SwapStream, LengthPrefixedByteStringWritesCountAndBytes) {
    // The first byte is the count, so x and y lie beyond the string and must not be written.
    const unsigned char pascal[] = {3, 'a', 'b', 'c', 'x', 'y'};
    StringSwapStream s;
    s.Put(pascal);
    s.Put(static_cast<const unsigned char*>(nullptr));
    EXPECT_EQ(s.str(), Bytes({3, 'a', 'b', 'c'}));
    EXPECT_TRUE(s.SwapOStream::operator->()->fail()) << "a null byte string is an error, not nothing";
}

// -- Strings: a 4-byte big-endian count of SCSU bytes, then the bytes.

TEST(SwapStreamString, RoundTripsEveryPlaneWithCountedFrame) {
    const unistring texts[] = {u"", u"plain ASCII", u"caf\u00e9 \u00fcber", u"\u65e5\u672c\u8a9e\u306e\u6587",
                               u"smile \U0001F600 end"};
    for (const unistring& text : texts) {
        SCOPED_TRACE(text.ToUTF8());
        StringSwapStream s;
        s.Put(text);
        const std::string bytes = s.str();
        ASSERT_GE(bytes.size(), 4u);
        // The count is in bytes of SCSU, not in characters. Going through uint8_t keeps a byte
        // above 0x7F from being sign-extended and spoiling the higher bits.
        const uint32_t count = uint32_t(uint8_t(bytes[0])) << 24 | uint32_t(uint8_t(bytes[1])) << 16 |
                               uint32_t(uint8_t(bytes[2])) << 8 | uint8_t(bytes[3]);
        EXPECT_EQ(count, bytes.size() - 4);
        EXPECT_EQ(bytes.substr(4), Unicode::CompressSCSU(text));
        // Starts with text so that the empty string in the table proves that Get replaces the old
        // content.
        unistring read(u"old");
        s.Get(read);
        EXPECT_FALSE(s.fail());
        EXPECT_EQ(read, text);
    }
}

// In the first frame the count is right, but 0x0E quotes a two-byte unit and only one byte
// follows. Unlike a number, which keeps part of its old value after a short read, a string that
// fails is emptied: neither "old" nor the valid A before the reserved tag may survive.
TEST(SwapStreamString, BadFramesFailAndLeaveStringEmpty) {
    struct BadFrame {
        const char* name;
        std::string bytes;
    };
    const BadFrame frames[] = {
        {"truncated quote", Bytes({0, 0, 0, 2, 0x0E, 0x41})},
        {"reserved tag", Bytes({0, 0, 0, 3, 'A', 0x0C, 'B'})},
        {"count beyond the data", Bytes({0, 0, 0, 100, 'a', 'b', 'c'})},
        {"count beyond any string", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a'})},
        {"count cut short", Bytes({0, 0})},
    };
    for (const BadFrame& f : frames) {
        SCOPED_TRACE(f.name);
        std::istringstream in(f.bytes);
        SwapIStream s(in);
        unistring read(u"old");
        s.Get(read);
        EXPECT_TRUE(in.fail());
        EXPECT_TRUE(read.empty());
    }
}

// GetCount accepts a count only if it is within the limit and that many items of the given size
// fit in the bytes that remain. With four bytes left and two per item, 2 passes and 3, which would
// need six bytes, fails.
TEST(SwapStreamCheckedReads, CountsTheRecordCannotHoldFailTheStreamAndReadAsZero) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t itemBytes;
        uint32_t limit;
        uint32_t count; // 0 where the read must fail
    };
    const Case cases[] = {
        {"items fill the rest exactly", Bytes({0, 0, 0, 2, 1, 2, 3, 4}), 2, 10, 2},
        {"one item more than the rest holds", Bytes({0, 0, 0, 3, 1, 2, 3, 4}), 2, 10, 0},
        {"above the limit", Bytes({0, 0, 0, 11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), 1, 10, 0},
        {"a count of gigabytes over a few bytes", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 1, 2}), 8, UINT32_MAX, 0},
        {"items said to take no bytes", Bytes({0, 0, 0, 5, 1, 2}), 0, 10, 0},
        {"the count cut short", Bytes({0, 0}), 1, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.bytes);
        SwapIStream s(in);
        uint32_t count = 99;
        s.GetCount(count, c.itemBytes, c.limit);
        EXPECT_EQ(count, c.count);
        // Zero marks the failing rows, so a stored count of 0 cannot be tested in this table.
        EXPECT_EQ(in.fail(), c.count == 0);
    }
    std::istringstream in(Bytes({0xFF, 0xFF, 1, 2}));
    SwapIStream s(in);
    uint16_t shortCount = 7;
    // With no limit passed, 65535 items of one byte against the two bytes that remain must still
    // fail.
    s.GetCount(shortCount, 1);
    EXPECT_EQ(shortCount, 0);
    EXPECT_TRUE(in.fail());
}

// Both bounds belong to the range: -10 and 10 pass, 10.5 does not. NaN needs its own row because
// it is neither below the low bound nor above the high one, so a test for being outside would let
// it through.
TEST(SwapStreamCheckedReads, NumbersOutOfTheirRangeFailTheStream) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double stored;
        bool good;
    } cases[] = {{0, true},       {-10, true},  {10, true},       {10.5, false},
                 {-1e300, false}, {nan, false}, {infinity, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        StringSwapStream s;
        s.Put(c.stored);
        s.Put(float(c.stored));
        double value = 1;
        float single = 1;
        s.GetInRange(value, -10, 10);
        EXPECT_EQ(!s.SwapIStream::operator->()->fail(), c.good);
        // A refused number becomes the lower bound; it keeps neither the stored value nor the 1 it
        // had before.
        EXPECT_EQ(value, c.good ? c.stored : -10);
        // A refused double leaves the stream failed, so the state is cleared to let the float be
        // judged by its own value.
        s.SwapIStream::operator->()->clear();
        s.GetInRange(single, -10.0f, 10.0f);
        EXPECT_EQ(!s.SwapIStream::operator->()->fail(), c.good);
    }
}

TEST(SwapStreamString, TextWithoutSCSUFormFailsAndWritesNothing) {
    StringSwapStream s;
    unistring lone(u"a");
    lone.push_back(char16_t(0xD800));
    s.Put(lone);
    EXPECT_TRUE(s.SwapOStream::operator->()->fail());
    // Not even a count may be written, since a count of zero would read back as a valid empty
    // string.
    EXPECT_TRUE(s.str().empty());
}

TEST(SwapStreamString, CharacterPointerFormsWriteStrings) {
    const char16_t text[] = u"abcdef";
    StringSwapStream s;
    s.Put(text);
    s.Put(text, 3);
    // A null pointer with length 0 writes a complete empty string, which is why c loses "old"
    // below. This differs from the null byte string, which fails the stream.
    s.Put(static_cast<const char16_t*>(nullptr), 0);
    unistring a, b, c(u"old");
    s.Get(a);
    s.Get(b);
    s.Get(c);
    EXPECT_FALSE(s.fail());
    EXPECT_EQ(a, u"abcdef");
    EXPECT_EQ(b, u"abc");
    EXPECT_EQ(c, u"");
}

TEST(SwapStreamString, BufferFormTruncatesTerminatesAndConsumesWholeString) {
    StringSwapStream s;
    s.Put(unistring(u"hello"));
    s.Put(short(42));
    s.Put(unistring(u"hi"));

    // The size includes the terminator, so three characters of "hello" fit. The x filler proves
    // that the terminator was written and was not there already.
    char16_t small[4] = {u'x', u'x', u'x', u'x'};
    s.Get(small, 4);
    EXPECT_EQ(std::u16string(small), u"hel");
    short after = 0;
    s.Get(after);
    EXPECT_EQ(after, 42) << "the rest of a cut string must not be left in the stream";
    char16_t roomy[8] = {};
    s.Get(roomy, 8);
    EXPECT_EQ(std::u16string(roomy), u"hi");
    EXPECT_FALSE(s.fail());
}

TEST(IUnicodeStreamShim, ReadsSixteenBitUnitsOfItsBuffer) {
    std::basic_stringbuf<char16_t> buffer(u"\u00e9\U0001F600");
    IUnicodeStreamShim shim(&buffer);
    EXPECT_EQ(shim.GetRefCount(), 0);
    char16_t units[4] = {};
    // Asks for one unit more than there is: the accented letter takes one and the emoji a
    // surrogate pair, so three arrive.
    shim.read(units, 4);
    EXPECT_EQ(shim.gcount(), 3);
    EXPECT_EQ(std::u16string(units, 3), u"\u00e9\U0001F600");
}
