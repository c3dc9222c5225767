/*
 * Checks the stored form, ordering, group walking and limits of keys, then the capacity rules of
 * composite keys. A key is a length byte followed by content, and the content is a run of groups
 * that each open with their own size, or with 0 for a two-byte marker. The expected values are
 * literal bytes, so a change to the encoding fails here even if writing and reading still agree
 * with each other. The tests share two small helpers and no mutable state, so they can run in any
 * order.
 */
#include "dbcore/KTCompositeKey.h"
#include "dbcore/KTKey.h"
#include "dbcore/KTKeyConstants.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Quarn;

namespace {

// GetLength leaves out the leading length byte, hence the extra one: KStatus has length 2 but
// yields three bytes, {2, 1, 64}.
std::vector<uint8_t> BytesOf(const KTAbstractKey& key) {
    return {key.GetBytes(), key.GetBytes() + key.GetLength() + 1};
}

// Takes content without the length byte and does not require valid groups, which lets the tests
// build malformed keys.
KTKey<255> KeyOf(std::vector<uint8_t> content) {
    return KTKey<255>::FromContent(content.data(), content.size());
}

} // namespace

TEST(KTKey, StoredBytesOfEveryKind) {
    struct Case {
        const char* what;
        std::vector<uint8_t> actual;
        std::vector<uint8_t> expected;
    };
    // Numbers are stored high byte first. 2^32 needs five bytes, so the four-byte serial is
    // expected to hold zeros. Concatenation joins contents under one new length: three two-byte
    // groups give 6.
    const Case cases[] = {
        {"KNull", BytesOf(KNull), {0}},
        {"KBegin", BytesOf(KBegin), {2, 0, 1}},
        {"KUnknown", BytesOf(KUnknown), {5, 4, 0, 0, 0, 0}},
        {"KStatus", BytesOf(KStatus), {2, 1, 64}},
        {"8-bit key 16", BytesOf(KTKey<2>(uint8_t{16})), {2, 1, 16}},
        {"16-bit default", BytesOf(KTInt16Key()), {3, 2, 0, 0}},
        {"16-bit", BytesOf(KTInt16Key(0x1234)), {3, 2, 0x12, 0x34}},
        {"32-bit", BytesOf(KTInt32Key(0x01020304)), {5, 4, 1, 2, 3, 4}},
        {"serial 1", BytesOf(KTSerialKey<5>(1)), {5, 4, 0, 0, 0, 1}},
        {"serial 2^32", BytesOf(KTSerialKey<9>(0x100000000)), {9, 8, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"serial too wide for 5", BytesOf(KTSerialKey<5>(0x100000000)), {5, 4, 0, 0, 0, 0}},
        {"concatenation",
         BytesOf(KTAbstractKey::Concat(KStatus, KProfileExtended, KOne)),
         {6, 1, 64, 1, 76, 1, 77}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(KTKey, SerialKeysOrderAsTheirNumbersAndAfterNamedKeys) {
    // The values sit on byte boundaries, where a wrong byte order would show: 255 ends in 00 FF
    // and 256 in 01 00, so comparing bytes matches comparing numbers.
    const uint64_t values[] = {0, 1, 255, 256, 0xFFFFFFFF, 0x100000000, 0xFFFFFFFFFFFFFFFF};
    KTSerialKey<9> previous(values[0]);
    EXPECT_TRUE(KSerNum < previous);
    EXPECT_TRUE(KBegin < KSerNum);
    for (uint64_t value : values) {
        KTSerialKey<9> key(value);
        EXPECT_EQ(key.GetValue(), value);
        // On the first pass previous holds the same value, and a strict comparison would fail.
        if (value != values[0]) {
            EXPECT_TRUE(previous < key) << value;
        }
        previous = key;
    }
}

TEST(KTKey, IntegerKeysReadBackAndCount) {
    // Incrementing 0x00FF must carry from the low byte into the high one.
    KTInt16Key counter(0x00FF);
    counter.Increment();
    EXPECT_EQ(counter.GetValue(), 0x0100);
    EXPECT_EQ(KTInt32Key(0xA1B2C3D4).GetValue(), 0xA1B2C3D4u);
    // KStatus holds a one-byte group, not an eight-byte number, so it is not a serial and its
    // value reads as 0.
    EXPECT_FALSE(KTSerialKey<9>(KStatus).IsSerial());
    EXPECT_EQ(KTSerialKey<9>(KStatus).GetValue(), 0u);
}

TEST(KTKey, ComparesBytewiseThenShorterFirst) {
    EXPECT_EQ(KeyOf({1, 5}).Compare(KeyOf({1, 5})), 0);
    // The first key is a prefix of the second, so length decides; in the next check 6 against 5
    // decides before length matters.
    EXPECT_LT(KeyOf({1, 5}).Compare(KeyOf({1, 5, 1, 0})), 0);
    EXPECT_GT(KeyOf({1, 6}).Compare(KeyOf({1, 5, 1, 0})), 0);
    EXPECT_TRUE(KNull < KStatus);
}

TEST(KTKey, GroupsAreTheLevelsOfAPath) {
    // The content is 1 64, then 0 1, then 4 0 0 0 0, so the groups start at offsets 0, 2 and 4.
    KTKey<255> path = KTAbstractKey::Concat(KStatus, KBegin, KUnknown);
    EXPECT_EQ(path.GetGroupCount(), 3u);
    size_t offset = 0;
    KTKeyGroup group;
    ASSERT_TRUE(path.NextGroup(offset, group));
    // NextGroup moves offset past the group it returns, so this second call lands on the marker,
    // whose size of 2 includes its 0 byte.
    ASSERT_TRUE(path.NextGroup(offset, group));
    EXPECT_TRUE(group.isMarker);
    EXPECT_EQ(group.offset, 2u);
    EXPECT_EQ(group.size, 2u);
    EXPECT_TRUE(path.RemoveLastGroup());
    EXPECT_EQ(path, KTAbstractKey::Concat(KStatus, KBegin));
}

TEST(KTKey, MalformedKeysAreRecognised) {
    struct Case {
        std::vector<uint8_t> content;
        bool wellFormed;
    };
    const Case cases[] = {
        {{}, true},        {{1, 64, 0, 255}, true}, {{5, 1, 2}, false}, // the group runs past the end
        {{0, 7}, false},                                                // an unknown marker
        {{0}, false},                                                   // a marker without its byte
        {{255, 1}, false},                                              // no group is 255 bytes long
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyOf(c.content).IsWellFormed(), c.wellFormed) << c.content.size();

    size_t offset = 0;
    KTKeyGroup group;
    KTKey<255> cut = KeyOf({5, 1, 2});
    // A cut group is still returned, so callers must look at complete. The size is what is really
    // there: the size byte plus two of the five promised bytes.
    ASSERT_TRUE(cut.NextGroup(offset, group));
    EXPECT_FALSE(group.complete);
    EXPECT_EQ(group.size, 3u);
}

TEST(KTKey, AppendRefusesWhatDoesNotFit) {
    KTKey<3> key(KStatus);
    EXPECT_FALSE(key.Append(KProfile));
    // A refused append must leave the key as it was, with no partly written group.
    EXPECT_EQ(key, KStatus);
    const uint8_t tooLong[255]{};
    KTKey<255> big;
    // A group also needs its size byte, so 254 bytes fill the 255 of content exactly and 255
    // cannot fit.
    EXPECT_FALSE(big.AppendGroup(tooLong, 255));
    EXPECT_TRUE(big.AppendGroup(tooLong, 254));
}

TEST(KTKey, NamedKeysAreDistinctAndKeepClearOfTheProgramsNumbers) {
    const std::set<int> programNumbers{0, 1, 2, 11, 16, 27, 62, 251, 255};
    std::set<std::string_view> names;
    std::set<int> values;
    for (const auto& key : kKTNamedKeys) {
        // The second member of insert's result is false for a duplicate, which makes the sets
        // detect repeated names and values.
        EXPECT_TRUE(names.insert(key.name).second) << key.name;
        EXPECT_TRUE(values.insert(key.value).second) << key.name;
        EXPECT_EQ(programNumbers.count(key.value), 0u) << key.name;
    }
}

TEST(KTCompositeKey, CopyAllocatesExactlyTheSourcesParts) {
    KTCompositeKey source;
    for (uint8_t i = 0; i < 3; ++i)
        source.AddPart(KTKey<2>(i));
    // Adding parts one by one leaves spare room, 4 for 3 parts, so the copy's capacity of 3 shows
    // that it follows the part count and not the source's capacity.
    EXPECT_EQ(source.GetCapacity(), 4u);
    KTCompositeKey copy(source);
    EXPECT_EQ(copy.GetPartCount(), 3u);
    EXPECT_EQ(copy.GetCapacity(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(copy.GetPart(i), source.GetPart(i));
}

TEST(KTCompositeKey, AssignmentReusesOrReallocatesExactly) {
    struct Case {
        size_t targetParts;
        size_t targetCapacity;
        size_t sourceParts;
        size_t expectedCapacity;
    };
    // Capacity changes only when the source has more parts than the target can hold: 3 into 2
    // gives 3, while 3 into 4 stays 4.
    const Case cases[] = {
        {1, 2, 3, 3}, // too small: reallocated to exactly the source
        {3, 3, 2, 3}, // enough parts: assigned, the rest dropped
        {1, 4, 3, 4}, // enough room: held parts assigned, the rest built
        {2, 2, 0, 2}, // an empty source empties the target
    };
    for (const auto& c : cases) {
        KTCompositeKey target(c.targetCapacity);
        for (size_t i = 0; i < c.targetParts; ++i)
            target.AddPart(KStatus);
        KTCompositeKey source(c.sourceParts);
        // These two-byte keys differ from the target's KStatus parts, so a part left over from
        // before the assignment would be noticed.
        for (size_t i = 0; i < c.sourceParts; ++i)
            source.AddPart(KTInt16Key(static_cast<uint16_t>(i)));
        target = source;
        EXPECT_EQ(target.GetCapacity(), c.expectedCapacity) << c.targetParts << "<-" << c.sourceParts;
        // Stops the test on a wrong count, before the loop below could ask for parts the target
        // does not have.
        ASSERT_EQ(target.GetPartCount(), c.sourceParts);
        for (size_t i = 0; i < c.sourceParts; ++i)
            EXPECT_EQ(target.GetPart(i), source.GetPart(i));
    }
}
