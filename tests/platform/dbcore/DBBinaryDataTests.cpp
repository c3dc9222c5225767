// A container's streams: stored and read back whole, damaged bytes refused,
// compressed files expanded, and the cache folder told by its components.

#include "basekit/UniversalPath.h"
#include "basekit/StreamTypes.h"
#include "dbcore/DBBinaryData.h"
#include "dbcore/DBData.h"

#include <gtest/gtest.h>

namespace StreamTypes = Quarn::StreamTypes;

using Quarn::DBBinaryData;
using Quarn::DBData;
using Quarn::QuadChar;

// Equality is checked at three depths: the streams, the DBData they are stored into, and that
// value after its trip through flattened bytes. The empty third stream must survive it as well.
TEST(DBBinaryData, StreamsDimensionsAndNameAreStoredAndDamagedFormsRefused) {
    DBBinaryData streams;
    streams.AddStream(StreamTypes::kType_TIFF, {1, 2, 3});
    streams.AddStream(QuadChar::kType_JPEG, {4, 5});
    streams.AddStream(QuadChar::kType_FILE, {});
    streams.SetDimensions({48, 30});
    // Only the last component of the path is kept, after the given prefix.
    ASSERT_FALSE(streams.GenerateFNAM(Quarn::UniversalPath::FromPlatform("/photos/ada.tif"), u"image").IsError());
    EXPECT_EQ(streams.GetFileName(), u"image:ada.tif");

    DBData value;
    streams.StoreInto(value);
    EXPECT_EQ(value.GetContainerType(), DBBinaryData::kStreamsCode);
    std::vector<uint8_t> stored;
    ASSERT_FALSE(value.Flatten(stored).IsError());
    DBData back;
    ASSERT_TRUE(back.Unflatten(stored));
    EXPECT_EQ(back, value);
    EXPECT_EQ(DBBinaryData::FromValue(back), streams);

    // Every cut of the streams' form, and a count of streams beyond its bytes, is refused.
    const std::vector<uint8_t> form = streams.Flatten();
    // A form of no bytes at all is left out of the refusal by n > 0, yet it too must leave read
    // empty, as each failed read must.
    for (size_t n = 0; n < form.size(); ++n) {
        DBData cut;
        cut.SetAsContainer(DBBinaryData::kStreamsCode, {form.begin(), form.begin() + ptrdiff_t(n)});
        DBBinaryData read;
        EXPECT_FALSE(DBBinaryData::FromValue(cut, read) && n > 0) << n;
        EXPECT_TRUE(read.IsEmpty());
    }
    std::vector<uint8_t> counted = form;
    counted[1] = 0xFF; // the stream count's top byte, after the version
    DBData damaged;
    damaged.SetAsContainer(DBBinaryData::kStreamsCode, counted);
    DBBinaryData read;
    EXPECT_FALSE(DBBinaryData::FromValue(damaged, read));

    // A single plain stream keeps the form stored before streams were more than one.
    DBBinaryData png;
    png.AddStream(QuadChar::kType_PNG, {9, 8, 7});
    DBData single;
    png.StoreInto(single);
    ASSERT_FALSE(single.Flatten(stored).IsError());
    // The type code itself names the container here, followed by the raw bytes, with no version or
    // count before them. The vector still held the longer form, so Flatten must replace its
    // content rather than add to it.
    EXPECT_EQ(stored, (std::vector<uint8_t>{DBData::kTypeContainer, 'P', 'N', 'G', 'f', 9, 8, 7}));
    EXPECT_EQ(DBBinaryData::FromValue(single), png);
    // No streams make an empty container.
    DBData none;
    DBBinaryData().StoreInto(none);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(DBBinaryData::FromValue(none).IsEmpty());
}

TEST(DBBinaryData, CompressedFilesExpandAndDamagedOnesAreRefused) {
    std::vector<uint8_t> text;
    // Ten letters repeated 200 times give 2000 bytes, so the compressed stream must stay below
    // 200.
    for (int i = 0; i < 2000; ++i) text.push_back(uint8_t("catalogue "[i % 10]));
    DBBinaryData data;
    data.AddStream(QuadChar::kType_ZLIB, DBBinaryData::Compress(text));
    EXPECT_LT(data.GetStream(0).bytes.size(), text.size() / 10);
    std::vector<uint8_t> out;
    ASSERT_FALSE(data.GetFileContents(out).IsError());
    EXPECT_EQ(out, text);
    std::vector<uint8_t> damaged = data.GetStream(0).bytes;
    // Half of a compressed stream begins well and then ends early, which Expand must report
    // instead of passing off the part it could read.
    damaged.resize(damaged.size() / 2);
    EXPECT_FALSE(DBBinaryData::Expand(damaged, out));
    EXPECT_FALSE(DBBinaryData::Expand(std::vector<uint8_t>{1, 2, 3, 4}, out));
    EXPECT_EQ(DBBinaryData().GetFileContents(out).GetError(), DBBinaryData::kStreamMissing);
}

// The comparison goes by whole components: orvel2 begins with the same letters but is another
// folder, and .. leads out again.
TEST(DBBinaryData, OnlyPathsBelowTheCacheFolderAreInsideIt) {
    DBBinaryData::SetSharedCachePath(Quarn::UniversalPath::FromPlatform("/var/cache/orvel"));
    struct Case {
        const char16_t* path;
        bool inside;
    };
    const Case cases[] = {
        {u"/var/cache/orvel/ada.png", true},
        {u"/var/cache/orvel/sub/ada.png", true},
        {u"/var/cache/orvel", false},
        {u"/var/cache/orvel/", false},
        {u"/var/cache/orvel2/ada.png", false},
        {u"/var/cache/orvel/../other/ada.png", false},
        {u"/var/cache", false},
        {u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DBBinaryData::IsPathFromContainerCache(c.path), c.inside) << Quarn::ToUTF8(c.path);
    // The cache path is set on the class and outlives this test, so it is taken back; with none
    // set, no path counts as inside.
    DBBinaryData::SetSharedCachePath({});
    EXPECT_FALSE(DBBinaryData::IsPathFromContainerCache(u"/var/cache/orvel/ada.png"));
}
