/*
 * Exercises the tree of keyed nodes in a KTFile through KTPosition: walks, anchors, deletes,
 * copies, serial numbers, rewrites and nested transactions. Fixture tests get a new file in a
 * temporary folder and reach its nodes from the root position or from one anchored at a key path,
 * so several positions may look at the same tree. Where a test calls Reopen, its positions are got
 * from the file again before use, and what they read then is what was stored. The tests that run
 * tables of writes go through them in order on one file, each entry starting from what the former
 * one left, so entries can't be moved or dropped alone.
 */
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"

#include "basekit/Task.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Quarn;

namespace {

// SetUp and Reopen both build the path here, so the file opened again is the one that was created.
UniversalPath FilePathOf(const Testing::TemporaryFolder& folder, const std::string& name) {
    return UniversalPath::FromPlatform(folder.Append(name));
}

// GoogleTest builds a new fixture object for each test, so no nodes carry over from one test to
// another.
class KTPositionTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test starts without an open
    // file.
    void SetUp() override { ASSERT_FALSE(file.Create(FilePathOf(folder, "tree.ovk")).IsError()); }

    // An ASSERT that fails in here leaves only this helper, not the test that called it. Positions
    // taken before the call must be got again from the file with GetRootPosition or GetAnchor.
    void Reopen() {
        ASSERT_FALSE(file.Close().IsError());
        ASSERT_FALSE(file.Open(FilePathOf(folder, "tree.ovk")).IsError());
    }

    static std::string Data(KTPosition& position, const KTAbstractKey& key) {
        char buffer[64]{};
        // Get sets this to the node's full length, not to the bytes copied, so it can exceed 64
        // and has to be capped before the string is built.
        uint32_t length = 0;
        if (position.Get(key, buffer, length, sizeof buffer) != 1) return "<none>";
        // A node longer than the buffer reads as its first bytes.
        return std::string(buffer, std::min<size_t>(length, sizeof buffer));
    }
    static DBError PutText(KTPosition& position, const KTAbstractKey& key, const std::string& text) {
        return position.Put(key, text.data(), static_cast<uint32_t>(text.size()));
    }
    // The text is taken by value, so appending changes only this copy: Label("item", 3) gives
    // "item3".
    static std::string Label(std::string text, size_t number) { return text.append(std::to_string(number)); }

    /// The anchor's children, walked with GetNext or GetPrev from the empty key.
    static std::vector<KTKey<255>> Walk(KTPosition& position, bool forward) {
        std::vector<KTKey<255>> keys;
        // The key is both cursor and result. Starting empty, GetNext moves to the first child and
        // GetPrev to the last; each later move starts from the key the former one left, so it must
        // not be changed inside the loop.
        KTKey<255> key;
        while (forward ? position.GetNext(key) : position.GetPrev(key))
            keys.push_back(key);
        return keys;
    }

    // Declared before the file, so it is destroyed after it: the file object is gone before the
    // folder that holds it.
    Testing::TemporaryFolder folder;
    KTFile file;
};

/// Answers every Continue with no.
class StoppingHandler : public TaskHandler {
public:
    bool Continue(Task&) override { return false; }
};

/// A position whose file type can be set, as for a hosted file.
class TypedPosition : public KTPosition {
public:
    // The type is set directly, so the tests of it need no file at all.
    explicit TypedPosition(int32_t type) { SetKTType(type); }
};

} // namespace

TEST_F(KTPositionTest, WalksEveryLevelInKeyOrderBothWaysAfterReopening) {
    KTPosition root = file.GetRootPosition();
    // Listed in the order a forward walk must give. The serial keys come last and sort by value, 2
    // before 0x10.
    const std::vector<KTKey<255>> rootKeys{KBegin, KStatus, KItems, KTSerialKey<5>(2), KTSerialKey<5>(0x10)};
    // Put in the order 3, 1, 4, 0, 2, so that a walk in order of insertion would fail the
    // comparison below.
    for (size_t i : {3u, 1u, 4u, 0u, 2u})
        ASSERT_FALSE(PutText(root, rootKeys[i], Label("r", i)).IsError());
    // Each put names a path of three groups whose middle node doesn't exist yet, so the put has to
    // make that node on the way.
    for (uint32_t ordinal : {3u, 1u, 2u}) {
        KTKey<255> item(KItems);
        item.Append(KTInt32Key(ordinal));
        item.Append(KName);
        ASSERT_FALSE(PutText(root, item, Label("item", ordinal)).IsError());
    }
    Reopen();

    root = file.GetRootPosition();
    // Only direct children are walked. KItems shows up once although it has nodes below it, and
    // those nodes don't show up here.
    EXPECT_EQ(Walk(root, true), rootKeys);
    std::vector<KTKey<255>> backwards(rootKeys.rbegin(), rootKeys.rend());
    EXPECT_EQ(Walk(root, false), backwards);

    // Anchored one level down, the same walk gives the keys relative to KItems, without the KItems
    // group in front.
    KTPosition items(root, KItems);
    ASSERT_TRUE(items.IsAnchored());
    const std::vector<KTKey<255>> itemKeys{KTInt32Key(1), KTInt32Key(2), KTInt32Key(3)};
    EXPECT_EQ(Walk(items, true), itemKeys);
    EXPECT_EQ(Walk(items, false), std::vector<KTKey<255>>(itemKeys.rbegin(), itemKeys.rend()));
    // Ancestors made by the put have no data of their own.
    EXPECT_EQ(Data(items, KTInt32Key(2)), "");

    // A key of several groups moves among the siblings of its last group.
    KTKey<255> path(KItems);
    path.Append(KTInt32Key(1));
    char buffer[8]{};
    BufferBlobProxy proxy(buffer, sizeof buffer);
    // From KItems/1 the move goes to KItems/2 and rewrites only the last group of the path. The
    // result is 1 even though the node has no data, which is why the full size is then 0.
    ASSERT_EQ(root.GetNext(path, proxy), 1);
    EXPECT_EQ(path, KTAbstractKey::Concat(KItems, KTInt32Key(2)));
    EXPECT_EQ(proxy.GetFullSize(), 0u);
    // The path is now KItems/2/KName, the only child of its parent. KItems/1/KName exists, but a
    // move doesn't cross into another parent, so GetPrev returns 0.
    path.Append(KName);
    ASSERT_EQ(root.GetPrev(path, proxy), 0);
    EXPECT_EQ(Data(root, KTAbstractKey::Concat(KItems, KTInt32Key(3), KName)), "item3");
    EXPECT_EQ(Data(root, KTSerialKey<5>(2)), "r3");
}

// A move returns 0 when there is nowhere to go, 1 when it moved and handed data to a proxy, and 2
// when it moved without a proxy to take the data.
TEST_F(KTPositionTest, MovesReportWhetherDataWasTransferred) {
    KTPosition root = file.GetRootPosition();
    ASSERT_FALSE(PutText(root, KStatus, "abc").IsError());
    KTKey<2> key;
    EXPECT_EQ(root.GetNext(key), 2);
    // The first move left the key on KStatus, the only child. Without clearing it the next call
    // would look beyond that child and return 0.
    key.Clear();
    char buffer[2]{};
    BufferBlobProxy proxy(buffer, sizeof buffer);
    EXPECT_EQ(root.GetNext(key, proxy), 1);
    // The proxy holds two bytes but reports all three of the node. A transfer cut short by the
    // buffer still counts as a transfer, so the move returns 1.
    EXPECT_EQ(proxy.GetFullSize(), 3u);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    EXPECT_EQ(root.GetNext(key, proxy), 0);
    // A move that fails at the end leaves the key where it was, so a caller can go on from there
    // in the other direction.
    EXPECT_EQ(key, KStatus);

    // A child whose key does not fit the caller's key is not moved to.
    ASSERT_FALSE(root.Put(KTSerialKey<5>(7)).IsError());
    // A serial key of this kind takes five bytes and this key has room for two. The move returns 0
    // as if there were no next child, and the key is left whole rather than cut short.
    KTKey<2> small(KStatus);
    EXPECT_EQ(root.GetNext(small), 0);
    EXPECT_EQ(small, KStatus);
}

TEST_F(KTPositionTest, DeleteRemovesTheNodeAndItsWholeSubtreeOnly) {
    KTPosition root = file.GetRootPosition();
    const KTSerialKey<5> one(1);
    const KTSerialKey<5> two(2);
    for (const auto& path :
         {KTAbstractKey::Concat(KItems, one, KName), KTAbstractKey::Concat(KItems, one, KType),
          KTAbstractKey::Concat(KItems, one, KType, KFormat), KTAbstractKey::Concat(KItems, two, KName)})
        ASSERT_FALSE(PutText(root, path, "x").IsError());
    // This root node has the same key as the last group of the path deleted below. It has to
    // survive, which shows that Delete goes by the whole path.
    ASSERT_FALSE(PutText(root, one, "root one").IsError());

    ASSERT_FALSE(root.Delete(KTAbstractKey::Concat(KItems, one)).IsError());
    EXPECT_FALSE(root.NodeExists(KTAbstractKey::Concat(KItems, one)));
    // Two levels below the deleted node, so the delete has to reach further than its direct
    // children.
    EXPECT_FALSE(root.NodeExists(KTAbstractKey::Concat(KItems, one, KType, KFormat)));
    EXPECT_TRUE(root.NodeExists(KTAbstractKey::Concat(KItems, two, KName)));
    EXPECT_EQ(Data(root, one), "root one");

    Reopen();
    root = file.GetRootPosition();
    EXPECT_FALSE(root.NodeExists(KTAbstractKey::Concat(KItems, one, KName)));
    // Deleting what isn't there is an error of its own, so a caller that doesn't mind must accept
    // kDataMissing.
    EXPECT_EQ(root.Delete(KTAbstractKey::Concat(KItems, one)).GetError(), DBError::kDataMissing);
    // ForEachChild takes KNull to mean the anchor's own children, but Delete refuses it as an
    // invalid request: a position can't delete its own anchor this way.
    EXPECT_EQ(root.Delete(KNull).GetError(), DBError::kInvalidRequest);
}

TEST_F(KTPositionTest, AnchorsAreFoundMadeOrRefused) {
    KTPosition position;
    // GetAnchor only looks: on a missing path it returns false, makes nothing and leaves the
    // position without an anchor. A Put through such a position is then refused.
    EXPECT_FALSE(position.GetAnchor(file, KStatus));
    EXPECT_FALSE(position.IsAnchored());
    EXPECT_EQ(position.Put(KName).GetError(), DBError::kInvalidRequest);

    ASSERT_FALSE(position.PutAnchor(file, KTAbstractKey::Concat(KStatus, KProfile)).IsError());
    EXPECT_EQ(position.GetAnchorPath(), KTAbstractKey::Concat(KStatus, KProfile));
    // KStatus was missing at the start of the test. PutAnchor made it as the parent of KProfile,
    // so it can now be found by itself.
    EXPECT_TRUE(position.GetAnchor(file, KStatus));
    // The position is both the base and the one being changed, so the base path has to be taken
    // before it is overwritten. It moves from KStatus to KStatus/KProfile.
    ASSERT_FALSE(position.SetAnchor(position, KProfile).IsError());
    ASSERT_FALSE(position.Put(KName).IsError());
    // Starts at a value that isn't zero, so the check below passes only if Get really writes the
    // length.
    uint32_t length = 99;
    // A null buffer with size 0 asks only whether the node is there and how long it is. A node put
    // without data still gives 1.
    EXPECT_EQ(position.Get(KName, nullptr, length, 0), 1);
    EXPECT_EQ(length, 0u);

    // FromContent builds a key from raw bytes, and these don't form a proper one. Put has to
    // refuse the key itself instead of storing a node under it.
    const uint8_t malformed[]{5, 1};
    EXPECT_EQ(position.Put(KTKey<2>::FromContent(malformed, 2), "x", 1).GetError(), DBError::kInvalidRequest);
}

TEST_F(KTPositionTest, PutWithAProxyAppendsAndLimits) {
    KTPosition root = file.GetRootPosition();
    ASSERT_FALSE(PutText(root, KStatus, "ab").IsError());
    char more[] = "cdef";
    // The array also holds the terminating zero, so the length is given as 4 to keep that byte out
    // of the node.
    BufferBlobProxy source(more, 4);
    source.SetData(reinterpret_cast<const uint8_t*>(more), 4);
    // The limit counts the bytes taken from the proxy, not the length of the result: "ab" with at
    // most 3 bytes of "cdef" added gives "abcde".
    ASSERT_FALSE(root.Put(KStatus, source, true, 3).IsError());
    EXPECT_EQ(Data(root, KStatus), "abcde");
    // Without append the old five bytes are replaced and none of their tail is left. The proxy is
    // read from its start again, so two bytes give "cd".
    ASSERT_FALSE(root.Put(KStatus, source, false, 2).IsError());
    EXPECT_EQ(Data(root, KStatus), "cd");
}

TEST_F(KTPositionTest, CopyFromTheTemporaryStoreBringsSubtreesAcross) {
    KTFile temporary;
    ASSERT_FALSE(temporary.CreateTemporary().IsError());
    // Both files use this same path, so a node below the source anchor and its copy below the
    // target anchor have the same full path.
    const KTKey<255> requestsPath =
        KTAbstractKey::Concat(KStatus, KClientUserData, KTKey<2>(uint8_t{16}), KRequests);
    KTPosition source;
    ASSERT_FALSE(source.PutAnchor(temporary, requestsPath).IsError());
    KTSerialKey<5> first;
    KTSerialKey<5> second;
    // The two keys come out as 1 and 2, and the count is kept in a KSerNum node beside them. That
    // node is a child of the anchor too, which matters for the copy of all children below.
    ASSERT_FALSE(source.GenerateSerialKey(first).IsError());
    ASSERT_FALSE(source.GenerateSerialKey(second).IsError());
    ASSERT_FALSE(PutText(source, KTAbstractKey::Concat(first, KName), "first").IsError());
    ASSERT_FALSE(PutText(source, KTAbstractKey::Concat(first, KList, KTInt16Key(1)), "deep").IsError());
    ASSERT_FALSE(PutText(source, KTAbstractKey::Concat(second, KName), "second").IsError());

    KTPosition target;
    ASSERT_FALSE(target.PutAnchor(file, requestsPath).IsError());
    // These two nodes exist only in the target and tell the copy modes apart: one lies inside a
    // subtree that is copied, the other under a child the source doesn't have.
    ASSERT_FALSE(PutText(target, KTAbstractKey::Concat(first, KType), "kept").IsError());
    ASSERT_FALSE(PutText(target, KTSerialKey<5>(9), "other").IsError());

    // Merging the first child adds its nodes and keeps the target's own KType below it. The second
    // child wasn't named, so it stays behind.
    ASSERT_FALSE(target.CopyFrom(source, first, KTPosition::kCopyMerge, nullptr).IsError());
    EXPECT_EQ(Data(target, KTAbstractKey::Concat(first, KList, KTInt16Key(1))), "deep");
    EXPECT_EQ(Data(target, KTAbstractKey::Concat(first, KType)), "kept");
    EXPECT_FALSE(target.NodeExists(second));

    // With no key given, all the source's children are copied. Replace drops a target child's old
    // subtree only where the source has that child: KType below the first one goes, serial 9
    // stays.
    ASSERT_FALSE(target.CopyFrom(source, KTPosition::kCopyReplace, nullptr).IsError());
    EXPECT_FALSE(target.NodeExists(KTAbstractKey::Concat(first, KType)));
    EXPECT_EQ(Data(target, KTAbstractKey::Concat(second, KName)), "second");
    EXPECT_EQ(Data(target, KTSerialKey<5>(9)), "other");
    uint32_t serial = 0;
    // KSerNum came across with the other children, so the target's count now stands at 2.
    EXPECT_TRUE(target.GetSwapped(KSerNum, serial));
    EXPECT_EQ(serial, 2u);

    // A key of several groups copies that node to the same place.
    KTPosition status;
    ASSERT_FALSE(status.PutAnchor(file, KStatus).IsError());
    KTPosition sourceStatus;
    ASSERT_TRUE(sourceStatus.GetAnchor(temporary, KStatus));
    // The parents of the nested key go too, so the copy below has to make them again and not only
    // fill in an existing node.
    ASSERT_FALSE(status.Delete(KClientUserData).IsError());
    const KTKey<255> nested = KTAbstractKey::Concat(KClientUserData, KTKey<2>(uint8_t{16}));
    ASSERT_FALSE(status.CopyFrom(sourceStatus, nested, KTPosition::kCopyMerge, nullptr).IsError());
    KTKey<255> copied(nested);
    copied.Append(KRequests);
    copied.Append(second);
    copied.Append(KName);
    EXPECT_EQ(Data(status, copied), "second");
    EXPECT_EQ(status.CopyFrom(sourceStatus, KProfile, KTPosition::kCopyMerge, nullptr).GetError(),
              DBError::kDataMissing);
}

TEST_F(KTPositionTest, AStoppedTaskCopiesNothing) {
    KTFile temporary;
    ASSERT_FALSE(temporary.CreateTemporary().IsError());
    KTPosition source = temporary.GetRootPosition();
    ASSERT_FALSE(PutText(source, KStatus, "s").IsError());
    KTPosition target = file.GetRootPosition();

    StoppingHandler stopping;
    // Set before the task is made, and reset only after the task's scope has ended, so the handler
    // stays in place for as long as the task exists.
    TaskHandler::SetDefault(&stopping);
    // Kept here and checked only after the handler is reset. A failed ASSERT before that would
    // leave the test early, with the default still pointing at a local object.
    DBError error;
    {
        Task task(1);
        error = target.CopyFrom(source, KTPosition::kCopyMerge, &task);
    }
    TaskHandler::SetDefault(nullptr);
    EXPECT_TRUE(error.IsCancel());
    EXPECT_FALSE(target.NodeExists(KStatus));
}

TEST_F(KTPositionTest, SerialKeysCountUpFromOne) {
    KTPosition position;
    ASSERT_FALSE(position.PutAnchor(file, KRequests).IsError());
    KTSerialKey<5> key;
    ASSERT_FALSE(position.GenerateSerialKey(key).IsError());
    EXPECT_EQ(key, KTSerialKey<5>(1));
    ASSERT_FALSE(position.GenerateSerialKey(key).IsError());
    EXPECT_EQ(key.GetValue(), 2u);
    // The count is stored in four bytes with the most significant first, so 2 ends in the byte 2.
    const uint8_t stored[]{0, 0, 0, 2};
    char buffer[4]{};
    uint32_t length = 0;
    ASSERT_EQ(position.Get(KSerNum, buffer, length, 4), 1);
    // Both strings are built with a length of 4. Built as plain C strings they would end at the
    // first zero byte and compare as empty.
    EXPECT_EQ(std::string(buffer, 4), std::string(reinterpret_cast<const char*>(stored), 4));

    // A count node of three bytes can't be read as a number. The generator reports damage instead
    // of starting again from one, which could give out serials already in use.
    ASSERT_FALSE(position.Put(KSerNum, "abc", 3).IsError());
    EXPECT_EQ(position.GenerateSerialKey(key).GetError(), DBError::kFileDamaged);
}

TEST_F(KTPositionTest, SerialsCountedInATransactionFollowItsCommitsAndRollBacks) {
    KTPosition records;
    ASSERT_FALSE(records.PutAnchor(file, KTAbstractKey::Concat(KRecords, KTSerialKey<9>(1))).IsError());
    // Serials start at one, so 0 can stand for a failure. A lambda that returns a value can't use
    // ASSERT, which needs a void function.
    const auto next = [&records] {
        KTSerialKey<9> key;
        return records.GenerateSerialKey(key).IsError() ? 0 : key.GetValue();
    };
    // Gives 0 when the count node is missing, which is what the case that deletes the anchor
    // expects.
    const auto stored = [&records] {
        uint32_t last = 0;
        return records.GetSwapped(KSerNum, last) ? last : 0u;
    };
    // What a walk of the anchor's children reads as the last serial's data.
    const auto listed = [&records] {
        uint32_t last = 0;
        (void)records.ForEachChild(KNull, [&last](KTPosition::Bytes child, KTPosition::Bytes data) {
            // KSerNum is picked out from the other children by its key, and its four bytes are
            // joined with the first as the highest: 0, 0, 0, 5 gives 5.
            if (KTKey<255>::FromContent(child.data(), child.size()) == KSerNum && data.size() == 4)
                last = uint32_t{data[0]} << 24 | uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3];
            return true;
        });
        return last;
    };
    const auto begin = [this] { ASSERT_FALSE(file.BeginTransaction().IsError()); };
    const auto commit = [this] { ASSERT_FALSE(file.CommitTransaction().IsError()); };
    const auto abort = [this] { ASSERT_FALSE(file.AbortTransaction().IsError()); };

    struct Case {
        const char* what;
        std::function<void()> run;
        uint32_t kept; // the last serial the file holds after it, reopened
    };
    // The lambdas capture by reference and share the file, so the numbers run on: one case ends
    // with 3 kept and the next starts by drawing 4.
    const Case cases[] = {
        {"counted in a transaction, read and walked before its commit",
         [&] {
             // A count not yet committed has to show both in a read of the node and in a walk over
             // the children. Drawing again after those reads goes on with 3.
             begin();
             EXPECT_EQ(next(), 1u);
             EXPECT_EQ(next(), 2u);
             EXPECT_EQ(stored(), 2u);
             EXPECT_EQ(listed(), 2u);
             EXPECT_EQ(next(), 3u);
             EXPECT_EQ(stored(), 3u);
             commit();
         },
         3},
        {"rolled back with the transaction",
         [&] {
             // Serial 4 is given out and then undone, so the next case is given 4 again.
             begin();
             EXPECT_EQ(next(), 4u);
             abort();
             EXPECT_EQ(stored(), 3u);
         },
         3},
        {"an inner level rolled back takes back only its own",
         [&] {
             // The outer level draws 4. The first inner 5 is undone, leaving 4; then 5 and 6 are
             // drawn in two nested levels and both committed; 7 is undone. The outer commit stores
             // 6.
             begin();
             EXPECT_EQ(next(), 4u);
             begin();
             EXPECT_EQ(next(), 5u);
             EXPECT_EQ(listed(), 5u);
             abort();
             EXPECT_EQ(stored(), 4u);
             begin();
             EXPECT_EQ(next(), 5u);
             begin();
             EXPECT_EQ(next(), 6u);
             commit();
             commit();
             begin();
             EXPECT_EQ(next(), 7u);
             abort();
             EXPECT_EQ(stored(), 6u);
             commit();
         },
         6},
        {"a write of the node over the count, rolled back with its level",
         [&] {
             // After 7, the inner level writes 10 straight into the node and the next serial
             // follows it with 11. Undoing that level takes back the write and the draw together,
             // so the outer level goes on with 8.
             begin();
             EXPECT_EQ(next(), 7u);
             begin();
             ASSERT_FALSE(records.PutSwapped(KSerNum, uint32_t{10}).IsError());
             EXPECT_EQ(next(), 11u);
             abort();
             EXPECT_EQ(next(), 8u);
             commit();
         },
         8},
        {"the anchor deleted and made again counts from one",
         [&] {
             // The count lies below KRecords and goes with it. A number held back from the deleted
             // anchor must not turn up in the new one, so the count reads 0 and the next serial is
             // 1.
             begin();
             EXPECT_EQ(next(), 9u);
             ASSERT_FALSE(file.GetRootPosition().Delete(KRecords).IsError());
             ASSERT_FALSE(records.PutAnchor(file, KTAbstractKey::Concat(KRecords, KTSerialKey<9>(1))).IsError());
             EXPECT_EQ(stored(), 0u);
             EXPECT_EQ(next(), 1u);
             commit();
         },
         1},
        {"a serial whose node could not be written taken back, and only the last one",
         [&] {
             // Starting from 1, it draws 2 and 3. Taking back 2 does nothing because 3 is the
             // last; taking back 3 leaves 2, so 3 is given out again. Then 4 is drawn and taken
             // back, and 3 is stored.
             begin();
             EXPECT_EQ(next(), 2u);
             EXPECT_EQ(next(), 3u);
             records.TakeBackSerialKey(KTSerialKey<9>(2));
             EXPECT_EQ(stored(), 3u);
             records.TakeBackSerialKey(KTSerialKey<9>(3));
             EXPECT_EQ(stored(), 2u);
             EXPECT_EQ(next(), 3u);
             EXPECT_EQ(next(), 4u);
             records.TakeBackSerialKey(KTSerialKey<9>(4));
             commit();
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        // A check that fails inside a case returns from its lambda and can leave a transaction
        // open. Stopping here keeps that from upsetting the cases after it.
        ASSERT_EQ(file.GetTransactionDepth(), 0);
        Reopen();
        ASSERT_TRUE(records.GetAnchor(file, KTAbstractKey::Concat(KRecords, KTSerialKey<9>(1))));
        EXPECT_EQ(stored(), c.kept);
    }
}

namespace {

// The values passed in all differ from a zero T, so a read that left the result untouched can't
// pass. The same node is used for each type, so a put also has to replace data of another width.
template <typename T> bool RoundTrips(KTPosition& position, T value) {
    T back{};
    return !position.PutSwapped(KFormat, value).IsError() && position.GetSwapped(KFormat, back) &&
           back == value;
}

} // namespace

TEST_F(KTPositionTest, SwappedValuesAreStoredMostSignificantByteFirst) {
    KTPosition root = file.GetRootPosition();
    // Each byte of the number is different, so any swap would show. The stored order is the same
    // whatever the byte order of the machine.
    ASSERT_FALSE(root.PutSwapped(KCount, uint32_t{0x01020304}).IsError());
    uint8_t bytes[8]{};
    uint32_t length = 0;
    ASSERT_EQ(root.Get(KCount, bytes, length, sizeof bytes), 1);
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    uint32_t value = 0;
    EXPECT_TRUE(root.GetSwapped(KCount, value));
    EXPECT_EQ(value, 0x01020304u);

    ASSERT_FALSE(root.PutSwapped(KFormat, int64_t{0x0102030405060708}).IsError());
    ASSERT_EQ(root.Get(KFormat, bytes, length, sizeof bytes), 1);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    EXPECT_TRUE(RoundTrips(root, char{'z'}));
    // Negative numbers, and unsigned ones with the top bit set, would come back changed if a width
    // or sign were mishandled on the way.
    EXPECT_TRUE(RoundTrips(root, int8_t{-5}));
    EXPECT_TRUE(RoundTrips(root, uint8_t{250}));
    EXPECT_TRUE(RoundTrips(root, int16_t{-1234}));
    EXPECT_TRUE(RoundTrips(root, uint16_t{0xBEEF}));
    EXPECT_TRUE(RoundTrips(root, int32_t{-123456789}));
    EXPECT_TRUE(RoundTrips(root, int64_t{-1234567890123}));
    EXPECT_TRUE(RoundTrips(root, uint64_t{0xFEDCBA9876543210}));
    EXPECT_TRUE(RoundTrips(root, 1.5f));
    EXPECT_TRUE(RoundTrips(root, -2.25e300));
}

TEST_F(KTPositionTest, SwappedReadsNeedExactlyTheWidth) {
    KTPosition root = file.GetRootPosition();
    // A uint16_t needs two bytes. Three are too many, one is too few and KFormat has no node: all
    // three reads fail instead of cutting or padding the value.
    ASSERT_FALSE(root.Put(KType, "abc", 3).IsError());
    ASSERT_FALSE(root.Put(KName, "a", 1).IsError());
    uint16_t value = 0;
    EXPECT_FALSE(root.GetSwapped(KType, value));
    EXPECT_FALSE(root.GetSwapped(KName, value));
    EXPECT_FALSE(root.GetSwapped(KFormat, value));

    KTPosition list;
    ASSERT_FALSE(list.PutAnchor(file, KList).IsError());
    ASSERT_FALSE(list.PutSwapped(KTInt16Key(1), uint16_t{10}).IsError());
    ASSERT_FALSE(list.PutSwapped(KTInt16Key(2), uint16_t{20}).IsError());
    KTInt16Key key;
    // An empty key makes the first move go to the first child.
    key.Clear();
    EXPECT_TRUE(list.GetNextSwapped(key, value));
    EXPECT_EQ(value, 10);
    EXPECT_TRUE(list.GetNextSwapped(key, value));
    EXPECT_EQ(value, 20);
    EXPECT_FALSE(list.GetNextSwapped(key, value));
    // The failed move left the key on 2, so going back from there gives 1 with the value 10, not
    // the last child again.
    EXPECT_EQ(key.GetValue(), 2);
    EXPECT_TRUE(list.GetPrevSwapped(key, value));
    EXPECT_EQ(value, 10);
}

TEST(KTPositionType, AssociationFollowsTheFileTypeNumber) {
    struct Case {
        int32_t type;
        bool associated;
        bool local;
        bool remote;
    };
    // Type 4 counts as associated but is neither local nor remote, so being associated can't be
    // worked out from the other two answers.
    const Case cases[] = {
        {0, false, false, false}, {3, true, false, true}, {4, true, false, false},
        {5, true, true, false},   {6, true, true, false},
    };
    for (const auto& c : cases) {
        TypedPosition position(c.type);
        EXPECT_EQ(position.IsAssociated(), c.associated) << c.type;
        EXPECT_EQ(position.IsLocalFile(), c.local) << c.type;
        EXPECT_EQ(position.IsRemoteFile(), c.remote) << c.type;
    }
}

TEST_F(KTPositionTest, LongWalksSeeWritesMadeWhileTheyRun) {
    KTPosition list;
    ASSERT_FALSE(list.PutAnchor(file, KList).IsError());
    ASSERT_FALSE(file.BeginTransaction().IsError());
    for (uint32_t i = 1; i <= 150; ++i)
        ASSERT_FALSE(list.PutSwapped(KTSerialKey<5>(i), i).IsError());
    ASSERT_FALSE(file.CommitTransaction().IsError());

    KTSerialKey<5> key;
    key.Clear();
    uint32_t value = 0;
    std::vector<uint32_t> seen;
    // The key is all the walk goes by, so what matters is how the tree looks at each move, not how
    // it looked at the start.
    while (list.GetNextSwapped(key, value)) {
        seen.push_back(value);
        if (value == 10) {
            // Standing on 10, the walk loses the child it would reach next and gains one at the
            // far end. It must give 12 after 10, and 300 after 150.
            ASSERT_FALSE(list.Delete(KTSerialKey<5>(11)).IsError());
            ASSERT_FALSE(list.PutSwapped(KTSerialKey<5>(300), uint32_t{300}).IsError());
        }
    }
    // One child was removed and one added, so the count is still 150. The first ten entries are 1
    // to 10, so index 10 holds 12.
    ASSERT_EQ(seen.size(), 150u);
    EXPECT_EQ(seen[10], 12u);
    EXPECT_EQ(seen.back(), 300u);

    key.Clear();
    uint32_t expected = 300;
    while (list.GetPrevSwapped(key, value)) {
        EXPECT_EQ(value, expected);
        // Follows the gaps backwards: 300, then 150 down to 12, then 10 down to 1. After 1 it
        // becomes 0, so the check after the loop shows that the walk went all the way to the first
        // child.
        expected = expected == 300 ? 150 : (expected == 12 ? 10 : expected - 1);
    }
    EXPECT_EQ(expected, 0u);
}

TEST_F(KTPositionTest, NodesReadEarlierNeverHideAWriteOrARollBack) {
    KTPosition items;
    ASSERT_FALSE(items.PutAnchor(file, KItems).IsError());
    const KTKey<255> record = KTAbstractKey::Concat(KTSerialKey<5>(1));
    const KTKey<255> name = KTAbstractKey::Concat(KTSerialKey<5>(1), KName);
    const KTKey<255> type = KTAbstractKey::Concat(KTSerialKey<5>(1), KType);
    ASSERT_FALSE(PutText(items, name, "first").IsError());
    // After this the record's nodes may be answered from what was read ahead. That has to include
    // the answer that KType isn't there, which the first step below then makes untrue.
    ASSERT_FALSE(items.ReadAhead(record).IsError());
    EXPECT_EQ(Data(items, name), "first");
    EXPECT_EQ(Data(items, type), "<none>") << "read ahead: a node not below is not there";

    // Each change in turn, then what a read shows after it.
    struct Step {
        const char* what;
        std::function<void()> change;
        // These two are the texts expected after the change. Inside the lambdas the same words
        // mean the key paths declared above.
        std::string name;
        std::string type;
    };
    const Step steps[] = {
        {"put", [&] { ASSERT_FALSE(PutText(items, type, "text").IsError()); }, "first", "text"},
        {"put again", [&] { ASSERT_FALSE(PutText(items, name, "second").IsError()); }, "second", "text"},
        {"rolled back",
         [&] {
             // Both kinds of change are undone together: the name goes back from "third" to
             // "second" and the deleted type comes back as "text".
             ASSERT_FALSE(file.BeginTransaction().IsError());
             ASSERT_FALSE(PutText(items, name, "third").IsError());
             EXPECT_EQ(Data(items, name), "third") << "a transaction reads its own writes";
             ASSERT_FALSE(items.Delete(type).IsError());
             EXPECT_EQ(Data(items, type), "<none>");
             ASSERT_FALSE(file.AbortTransaction().IsError());
         },
         "second", "text"},
        {"inner transaction rolled back",
         [&] {
             // Only the inner write is undone. The outer one is committed, so the name becomes
             // "outer" while the type keeps "text".
             ASSERT_FALSE(file.BeginTransaction().IsError());
             ASSERT_FALSE(PutText(items, name, "outer").IsError());
             ASSERT_FALSE(file.BeginTransaction().IsError());
             ASSERT_FALSE(PutText(items, type, "inner").IsError());
             ASSERT_FALSE(file.AbortTransaction().IsError());
             ASSERT_FALSE(file.CommitTransaction().IsError());
         },
         "outer", "text"},
        {"leaf deleted", [&] { ASSERT_FALSE(items.Delete(type).IsError()); }, "outer", "<none>"},
        {"too big to keep",
         [&] {
             // At 102400 bytes it is far longer than the 64 that Data returns. The node is
             // therefore read in full into a vector here, and "<big>" tells the loop to skip its
             // check of the name.
             const std::string big(100 * 1024, 'b');
             ASSERT_FALSE(PutText(items, name, big).IsError());
             std::vector<uint8_t> bytes;
             EXPECT_EQ(items.Get(name, bytes), 1);
             EXPECT_EQ(bytes.size(), big.size());
             ASSERT_FALSE(PutText(items, type, "after").IsError());
         },
         "<big>", "after"},
        {"deleted", [&] { ASSERT_FALSE(items.Delete(record).IsError()); }, "<none>", "<none>"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // What is read before the change is kept until it.
        ASSERT_FALSE(items.ReadAhead(record).IsError());
        // The two texts are dropped on purpose. Reading them gives the change something older that
        // it must override.
        Data(items, name);
        Data(items, type);
        step.change();
        if (step.name != "<big>") { EXPECT_EQ(Data(items, name), step.name); }
        EXPECT_EQ(Data(items, type), step.type);
    }
}

TEST_F(KTPositionTest, AWalkThatFoundNoChildSeesTheFirstOneMadeAfterIt) {
    KTPosition items;
    ASSERT_FALSE(items.PutAnchor(file, KItems).IsError());
    // One child counts twice, once for each direction, so 2 means that both walks found it.
    const auto walked = [&items] {
        std::vector<KTKey<255>> both = Walk(items, true);
        for (const KTKey<255>& key : Walk(items, false))
            both.push_back(key);
        return both.size();
    };
    ASSERT_EQ(walked(), 0u);
    // The second round comes after a walk that has already found nothing, so this answer may be a
    // remembered one. The put that follows must do away with it.
    ASSERT_EQ(walked(), 0u);
    ASSERT_FALSE(file.BeginTransaction().IsError());
    ASSERT_FALSE(PutText(items, KTSerialKey<5>(1), "one").IsError());
    EXPECT_EQ(walked(), 2u) << "made in the transaction";
    ASSERT_FALSE(file.AbortTransaction().IsError());
    EXPECT_EQ(walked(), 0u) << "rolled back";
    EXPECT_EQ(walked(), 0u);
    ASSERT_FALSE(PutText(items, KTSerialKey<5>(2), "two").IsError());
    EXPECT_EQ(walked(), 2u) << "made after the walks";
}

TEST_F(KTPositionTest, RewrittenNodesAreWhatEveryReadSeesAndFollowTheirTransaction) {
    KTPosition items;
    ASSERT_FALSE(items.PutAnchor(file, KItems).IsError());
    const auto key = [](uint64_t n) { return KTKey<255>(KTSerialKey<5>(n)); };
    // Stops at 6, so that node 7 is the missing one which a later case makes by rewriting it.
    for (uint64_t n = 1; n <= 6; ++n)
        ASSERT_FALSE(PutText(items, key(n), Label("old", n)).IsError());
    const auto rewrite = [&](uint64_t n, const std::string& text) {
        ASSERT_FALSE(items.Rewrite(key(n), text.data(), static_cast<uint32_t>(text.size())).IsError());
    };
    // Every child's data as a query over the table reads it, and as a read of the node.
    const auto listed = [&] {
        std::string all;
        EXPECT_FALSE(items.ForEachChild(KNull, [&all](KTPosition::Bytes, KTPosition::Bytes data) {
            all.append(data.begin(), data.end()).push_back(' ');
            return true;
        }).IsError());
        return all;
    };
    const auto read = [&] {
        std::string all;
        for (uint64_t n = 1; n <= 7; ++n)
            all += Data(items, key(n)) + ' ';
        return all;
    };
    const auto begin = [this] { ASSERT_FALSE(file.BeginTransaction().IsError()); };

    struct Case {
        const char* what;
        std::function<void()> run;
        std::string held; // every child's data after it, the file reopened
    };
    const Case cases[] = {
        {"outside a transaction, a plain put", [&] { rewrite(1, "a"); },
         "a old2 old3 old4 old5 old6 <none> "},
        {"in order, out of order, emptied, and a node that was not there",
         [&] {
             // The read in the middle has to show 2 and 4 before anything is committed, and the
             // rewrites after it go on in the same transaction. Here 3 comes after 4, 5 becomes
             // empty and 7 is made.
             begin();
             rewrite(2, "b");
             rewrite(4, "d");
             EXPECT_EQ(read(), "a b old3 d old5 old6 <none> ");
             rewrite(3, "c");
             rewrite(5, "");
             rewrite(7, "g");
             EXPECT_EQ(listed(), "a b c d  old6 g ");
             ASSERT_FALSE(file.CommitTransaction().IsError());
         },
         "a b c d  old6 g "},
        {"rolled back with the transaction",
         [&] {
             begin();
             rewrite(1, "x");
             rewrite(2, "y");
             ASSERT_FALSE(file.AbortTransaction().IsError());
             EXPECT_EQ(read(), "a b c d  old6 g ");
         },
         "a b c d  old6 g "},
        {"an inner level rolled back takes back only its own",
         [&] {
             // Node 2 goes back to "b" with the inner level. The rewrites of 1 before it and of 3
             // after it belong to the outer level, and both are kept.
             begin();
             rewrite(1, "outer");
             begin();
             rewrite(2, "inner");
             EXPECT_EQ(listed(), "outer inner c d  old6 g ");
             ASSERT_FALSE(file.AbortTransaction().IsError());
             rewrite(3, "after");
             ASSERT_FALSE(file.CommitTransaction().IsError());
         },
         "outer b after d  old6 g "},
        {"deleted after its rewrite stays deleted",
         [&] {
             // The rewrite of 4 comes before its delete, so the commit must not write it back.
             // Node 6 is rewritten after the delete and still has to land.
             begin();
             rewrite(4, "gone");
             ASSERT_FALSE(items.Delete(key(4)).IsError());
             rewrite(6, "six");
             ASSERT_FALSE(file.CommitTransaction().IsError());
         },
         "outer b after <none>  six g "},
    };
    for (const Case& step : cases) {
        SCOPED_TRACE(step.what);
        step.run();
        Reopen();
        ASSERT_TRUE(items.GetAnchor(file, KItems));
        EXPECT_EQ(read(), step.held);
    }
}

// Rewrites far apart among many rows left alone (a found set in another
// order, a few records of a large table) are written one by one, and every
// one of them lands; so do the rows of a run broken off part-way.
TEST_F(KTPositionTest, RewritesFarApartAmongManyRowsAllLand) {
    KTPosition items;
    ASSERT_FALSE(items.PutAnchor(file, KItems).IsError());
    const auto key = [](uint64_t n) { return KTKey<255>(KTSerialKey<5>(n)); };
    constexpr uint64_t kRows = 600;
    for (uint64_t n = 1; n <= kRows; ++n)
        ASSERT_FALSE(PutText(items, key(n), Label("old", n)).IsError());
    // Mixes neighbours (1, 2, 3), long jumps (3 to 300) and one step backwards (600 to 5). The
    // order matters, so the list must not be sorted.
    const std::vector<uint64_t> rewritten = {1, 2, 3, 300, 301, 599, 600, 5, 450};
    ASSERT_FALSE(file.BeginTransaction().IsError());
    for (uint64_t n : rewritten) {
        const std::string text = Label("new", n);
        ASSERT_FALSE(items.Rewrite(key(n), text.data(), static_cast<uint32_t>(text.size())).IsError());
    }
    ASSERT_FALSE(file.CommitTransaction().IsError());
    Reopen();
    ASSERT_TRUE(items.GetAnchor(file, KItems));
    // Reads all 600 rows, so the 591 left alone are also checked against damage from the writes
    // near them.
    for (uint64_t n = 1; n <= kRows; ++n) {
        const bool isNew = std::find(rewritten.begin(), rewritten.end(), n) != rewritten.end();
        ASSERT_EQ(Data(items, key(n)), Label(isNew ? "new" : "old", n)) << n;
    }
}

TEST_F(KTPositionTest, ChildrenAndTheirSubtreesAreVisitedInKeyOrder) {
    KTPosition records;
    ASSERT_FALSE(records.PutAnchor(file, KRecords).IsError());
    ASSERT_FALSE(file.BeginTransaction().IsError());
    // Put in the order 3, 1, 2, so the visits can't be in order of insertion. Each record gets its
    // own number, a name below it and a node below that name.
    for (uint32_t serial : {3u, 1u, 2u}) {
        ASSERT_FALSE(records.PutSwapped(KTSerialKey<5>(serial), serial).IsError());
        ASSERT_FALSE(
            PutText(records, KTAbstractKey::Concat(KTSerialKey<5>(serial), KName), Label("n", serial))
                .IsError());
        ASSERT_FALSE(PutText(records, KTAbstractKey::Concat(KTSerialKey<5>(serial), KName, KTInt16Key(2)),
                             Label("r", serial))
                         .IsError());
    }
    ASSERT_FALSE(file.CommitTransaction().IsError());

    std::vector<uint32_t> children;
    ASSERT_FALSE(records
                     .ForEachChild(KNull,
                                   [&](KTPosition::Bytes child, KTPosition::Bytes data) {
                                       EXPECT_EQ(child.size(), 5u);
                                       // The number is stored with its highest byte first, so the
                                       // last of the four bytes is the serial itself for these
                                       // small values.
                                       children.push_back(data.size() == 4 ? data[3] : 0);
                                       return true;
                                   })
                     .IsError());
    EXPECT_EQ(children, (std::vector<uint32_t>{1, 2, 3}));

    std::vector<std::string> below;
    ASSERT_FALSE(records
                     .ForEachBelowChildren(
                         KNull,
                         [&](KTPosition::Bytes between, KTPosition::Bytes node, KTPosition::Bytes data) {
                             // The first size is that of the path from the child down to the
                             // node's parent, the second that of the node's own key. The name
                             // gives 5/2, and the node below it 7/3, since 5 and 2 bytes now lie
                             // above it. The records themselves aren't visited.
                             below.push_back(std::to_string(between.size()) + "/" +
                                             std::to_string(node.size()) + " " +
                                             std::string(data.begin(), data.end()));
                             // Returns false at the fifth node. Stopping this way isn't an error,
                             // and the last record's deeper node is never seen.
                             return below.size() < 5;
                         })
                     .IsError());
    EXPECT_EQ(below, (std::vector<std::string>{"5/2 n1", "7/3 r1", "5/2 n2", "7/3 r2", "5/2 n3"}))
        << "each record's nodes together, and no more once told to stop";
}

TEST_F(KTPositionTest, ASubtreeTooBigToKeepIsStillReadRight) {
    KTPosition record;
    ASSERT_FALSE(record.PutAnchor(file, KTAbstractKey::Concat(KRecords, KTSerialKey<5>(1))).IsError());
    const std::string big(100 * 1024, 'x');
    ASSERT_FALSE(PutText(record, KName, "small").IsError());
    ASSERT_FALSE(PutText(record, KType, big).IsError());
    // More nodes than a read ahead keeps.
    ASSERT_FALSE(file.BeginTransaction().IsError());
    // The largest number, 5000, fits the 16-bit key, so the cast loses nothing and each node has
    // its own key.
    for (uint32_t i = 1; i <= 5000; ++i)
        ASSERT_FALSE(record.PutSwapped(KTAbstractKey::Concat(KList, KTInt16Key(uint16_t(i))), i).IsError());
    ASSERT_FALSE(file.CommitTransaction().IsError());

    // The read ahead goes through this position one level up, while the reads go through the other
    // one, anchored at the record. Both have to agree on the same nodes.
    KTPosition records;
    ASSERT_TRUE(records.GetAnchor(file, KRecords));
    // The second pass reads ahead again after the nodes were read one by one, so what the first
    // pass left behind must not change the answers.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_FALSE(records.ReadAhead(KTSerialKey<5>(1)).IsError());
        EXPECT_EQ(Data(record, KName), "small");
        std::vector<uint8_t> bytes;
        EXPECT_EQ(record.Get(KType, bytes), 1);
        EXPECT_EQ(bytes.size(), big.size());
        uint32_t value = 0;
        // The last node of the long list is asked for, because a read ahead that stopped early
        // would have missed it. It must then be read from the file, not taken as missing.
        EXPECT_TRUE(record.GetSwapped(KTAbstractKey::Concat(KList, KTInt16Key(5000)), value));
        EXPECT_EQ(value, 5000u);
        // The opposite case: a node that really isn't there must still read as missing when the
        // subtree was only partly kept.
        EXPECT_EQ(Data(record, KIndex), "<none>");
    }
}
