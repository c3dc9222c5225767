/*
 * Checks a cache of user keys that is looked up by two byte strings, a shared id and a match id,
 * and answers with a list of key texts. Each test fills a cache of its own, so no state passes
 * from one test to the next. Lists are compared whole, so order and repeats count as well as
 * content.
 */
#include "basekit/SecureClear.h"
#include "dbcore/KTEncryptionUserKeyCache.h"

#include <gtest/gtest.h>

using namespace Quarn;

namespace {

using Bytes = std::vector<uint8_t>;
using Keys = std::vector<unistring>;

const Bytes kShared{1, 2, 3, 4};
const Bytes kOtherShared{9, 9, 9, 9};
const Bytes kSalt{7, 7, 7, 7};
const Bytes kZeros(4, 0);

} // namespace

TEST(KTEncryptionUserKeyCache, KeysAreFiledBySharedIdAndMatchId) {
    KTEncryptionUserKeyCache cache;
    cache.AddRefForCachedUserKey(kShared, kSalt, u"salted");
    cache.AddRefForCachedUserKey(kShared, kZeros, u"any salt");
    cache.AddRefForCachedUserKey(kOtherShared, kSalt, u"other file");

    struct Case {
        const Bytes& shared;
        const Bytes& match;
        Keys expected;
    };
    const Case cases[] = {
        {kShared, kSalt, {u"salted"}},
        {kShared, kZeros, {u"any salt"}},
        {kOtherShared, kSalt, {u"other file"}},
        {kOtherShared, kZeros, {}},
        {kZeros, kSalt, {}},
    };
    // The last two rows find an entry under only one of their two ids, or none, and must give an
    // empty list.
    for (const Case& c : cases)
        EXPECT_EQ(cache.GetCachedUserKeyList(c.shared, c.match), c.expected);
}

TEST(KTEncryptionUserKeyCache, KeepsEachKeyOnceInOrderAndNoEmptyKey) {
    KTEncryptionUserKeyCache cache;
    cache.AddRefForCachedUserKey(kShared, kSalt, u"first");
    cache.AddRefForCachedUserKey(kShared, kSalt, u"second");
    cache.AddRefForCachedUserKey(kShared, kSalt, u"first");
    cache.AddRefForCachedUserKey(kShared, kSalt, u"");
    EXPECT_EQ(cache.GetCachedUserKeyList(kShared, kSalt), (Keys{u"first", u"second"}));
}

TEST(KTEncryptionUserKeyCache, WipingTheCopiesLeavesTheCacheAndClearAllEmptiesIt) {
    KTEncryptionUserKeyCache cache;
    cache.AddRefForCachedUserKey(kShared, kSalt, u"a key long enough to live outside the string");
    Keys copies = cache.GetCachedUserKeyList(kShared, kSalt);
    ASSERT_EQ(copies.size(), 1u);
    for (unistring& key : copies)
        SecureClear(key);
    // The list keeps its one element: the wipe leaves an empty text there, not zero characters of
    // the old length.
    EXPECT_EQ(copies, Keys{u""});
    // The list handed out earlier was a copy, so wiping it may not reach the cache's own text.
    EXPECT_EQ(cache.GetCachedUserKeyList(kShared, kSalt),
              Keys{u"a key long enough to live outside the string"});

    cache.ClearAll();
    EXPECT_TRUE(cache.IsEmpty());
    EXPECT_TRUE(cache.GetCachedUserKeyList(kShared, kSalt).empty());
}
