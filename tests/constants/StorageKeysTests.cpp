#include "constants/StorageKeys.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quarn;

namespace {

std::vector<uint8_t> BytesOf(const KTAbstractKey& key) {
    return {key.GetBytes(), key.GetBytes() + key.GetLength() + 1};
}

// Read while this file's statics are made, before main: the keys must be
// finished whatever the order in which files are initialised.
const std::vector<uint8_t> sSeenBeforeMain = BytesOf(kDefaultObjectAttrsExtKeyPath);

} // namespace

TEST(StorageKeys, AreTheNamedPathsAndNumberedKeys) {
    struct Case {
        const char* name;
        const KTAbstractKey& key;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        // KStatus 64, KProfile 75, KProfileExtended 76, KOne 77: stored bytes of the file format.
        {"kDefaultObjectAttrsKeyPath", kDefaultObjectAttrsKeyPath, {4, 1, 64, 1, 75}},
        {"kDefaultObjectAttrsExtKeyPath", kDefaultObjectAttrsExtKeyPath, {6, 1, 64, 1, 76, 1, 77}},
        {"kRecentFindsKey", kRecentFindsKey, {2, 1, 16}},
        {"kLayoutSnapshotKey", kLayoutSnapshotKey, {2, 1, 62}},
        {"kLayoutUpdateKey", kLayoutUpdateKey, {2, 1, 251}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BytesOf(c.key), c.expected) << c.name;
    EXPECT_EQ(kDefaultObjectAttrsKeyPath.GetGroupCount(), 2u);
}

TEST(StorageKeys, ExistBeforeMainRuns) {
    EXPECT_EQ(sSeenBeforeMain, BytesOf(kDefaultObjectAttrsExtKeyPath));
}
