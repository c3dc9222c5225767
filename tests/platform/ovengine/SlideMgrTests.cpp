// How the slide manager moves objects into the room that shrunk objects
// above (or left of) them gave up: a table of the layouts that matter, and
// random parts held against the rule worked out pair by pair.
#include "ovengine/SlideMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Quarn;

namespace {

struct Placed {
    CoordRect frame;
    uint32_t options;
    /// Height and width to shrink to (0: keeps it).
    double height{0};
    double width{0};
};

// Adds one so that the object at index 0 gets key 1 instead of 0.
KTSerialKey<9> KeyOf(size_t index) {
    return KTSerialKey<9>(uint64_t{index + 1});
}

std::vector<CoordRect> Slide(const std::vector<Placed>& objects, Coord* totalShrink = nullptr) {
    SlideMgr manager;
    for (size_t i = 0; i < objects.size(); ++i)
        manager.AddObject(KeyOf(i), 1, objects[i].frame, objects[i].options);
    // Each object is updated, even one that keeps its size. A height of 0 would collapse the
    // object, as the empty repetitions in a later test show, so an unset height is replaced by the
    // frame's own. A width of 0 leaves the width alone and can go through as it is.
    for (size_t i = 0; i < objects.size(); ++i)
        manager.ShrinkUpdate(KeyOf(i), 1,
                             objects[i].height > 0 ? objects[i].height : double(objects[i].frame.height),
                             objects[i].width, 1, 0);
    // All shrinking has to be reported before this call, which turns the recorded amounts into
    // moves; the total and the frames read below are its results.
    manager.CalcSlideDeltas(1000, 0);
    if (totalShrink) *totalShrink = manager.GetTotalShrink();
    std::vector<CoordRect> frames;
    for (const SlideMgr::Item& item : manager.GetItems())
        frames.push_back(item.frame);
    return frames;
}

constexpr uint32_t kUp = SlideMgr::kSlideUp, kLeft = SlideMgr::kSlideLeft;

TEST(SlideMgr, ObjectsMoveIntoTheRoomGivenUpAboveAndLeftOfThem) {
    const struct {
        const char* name;
        std::vector<Placed> objects;
        // Traced for the chain: the field drops from 50 to 20 and gives up 30; the middle object
        // moves up 30 and gives up another 30 (40 to 10); the last therefore moves 60, from 120 to
        // 60. With two fields above, the larger amount counts and not the sum: 40 and 10 take the
        // object from 60 to 20.
        CoordRect expected; // where the last object ends up
    } cases[] = {
        {"below a field that gave up 30",
         {{{10, 10, 100, 50}, 0, 20}, {{10, 70, 100, 20}, kUp}},
         {10, 40, 100, 20}},
        {"a chain passes moves on",
         {{{10, 10, 100, 50}, 0, 20}, {{10, 70, 100, 40}, kUp, 10}, {{10, 120, 100, 20}, kUp}},
         {10, 60, 100, 20}},
        {"the largest of two fields above",
         {{{0, 0, 50, 50}, 0, 40}, {{60, 0, 50, 50}, 0, 10}, {{0, 60, 110, 20}, kUp}},
         {0, 20, 110, 20}},
        {"edges that only touch across do not count",
         {{{0, 0, 50, 50}, 0, 10}, {{50, 60, 50, 20}, kUp}},
         {50, 60, 50, 20}},
        {"an object not wholly below stays",
         {{{0, 0, 50, 50}, 0, 10}, {{0, 40, 50, 20}, kUp}},
         {0, 40, 50, 20}},
        {"without its flag an object stays",
         {{{0, 0, 50, 50}, 0, 10}, {{0, 60, 50, 20}, kLeft}},
         {0, 60, 50, 20}},
        {"a line of no width inside the field's extent",
         {{{0, 0, 50, 50}, 0, 10}, {{25, 60, 0, 20}, kUp}},
         {25, 20, 0, 20}},
        {"two lines of no width at one place never meet",
         {{{25, 0, 0, 50}, 0, 10}, {{25, 60, 0, 20}, kUp}},
         {25, 60, 0, 20}},
        {"left of a text that gave up width",
         {{{0, 0, 100, 20}, 0, 0, 40}, {{110, 0, 50, 20}, kLeft}},
         {50, 0, 50, 20}},
        {"left, from a field beside it that starts lower",
         {{{0, 10, 100, 20}, 0, 0, 40}, {{110, 0, 50, 20}, kLeft}},
         {50, 0, 50, 20}},
    };
    // back() is the object added last, so this relies on GetItems keeping the order in which the
    // objects went in.
    for (const auto& c : cases)
        EXPECT_EQ(Slide(c.objects).back(), c.expected) << c.name;
}

TEST(SlideMgr, APartShrinksByWhatItsLowestObjectsMovedUpOnlyWhenOneLetsIt) {
    Coord shrink;
    (void)Slide({{{0, 0, 50, 50}, 0, 20}, {{0, 60, 50, 20}, kUp}}, &shrink);
    // The layout leaves 30 to gain, as in the second call; the total stays 0 because neither
    // object carries kShrinkPart.
    EXPECT_EQ(shrink, 0) << "no object lets the part shrink";
    (void)Slide({{{0, 0, 50, 50}, 0, 20}, {{0, 60, 50, 20}, kUp | SlideMgr::kShrinkPart}}, &shrink);
    // The lower object's bottom edge goes from 80 to 50.
    EXPECT_EQ(shrink, 30);
}

/// The rule, pair by pair: an object moves by the largest of what each
/// object wholly before it, overlapping it across, gave up plus its own move.
std::vector<CoordRect> SlidePairByPair(const std::vector<SlideMgr::Item>& shrunk) {
    // The items must come in after ShrinkUpdate and before CalcSlideDeltas: their frames are
    // already reduced but not yet moved, and shrinkY and shrinkX hold what was taken off.
    const size_t count = shrunk.size();
    const auto moves = [&](bool down) {
        std::vector<size_t> order(count);
        for (size_t i = 0; i < count; ++i)
            order[i] = i;
        // Whatever lies wholly before an object starts no later than it does, so in this order its
        // own move is settled before it is needed. The stable sort keeps objects that start at the
        // same place in the order they were added, which matters for those without height or
        // width.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return down ? shrunk[a].frame.y < shrunk[b].frame.y : shrunk[a].frame.x < shrunk[b].frame.x;
        });
        std::vector<double> by(count, 0);
        for (size_t at = 0; at < count; ++at) {
            const SlideMgr::Item& self = shrunk[order[at]];
            // An object without the flag keeps a move of 0, yet still counts as a predecessor for
            // later ones and passes on what it gave up itself.
            if (!(self.options & (down ? kUp : kLeft))) continue;
            for (size_t before = 0; before < at; ++before) {
                const SlideMgr::Item& other = shrunk[order[before]];
                const CoordRect& a = other.frame;
                const CoordRect& s = self.frame;
                // The comparisons are strict: extents that only share an edge do not overlap (50 <
                // 50 fails), while a line of no width at 25 does lie inside 0 to 50.
                const bool overlaps =
                    down ? a.x < s.Right() && s.x < a.Right() : a.y < s.Bottom() && s.y < a.Bottom();
                // Adding the shrink back gives the edge the object had before it shrank. A field
                // at 0 reduced from 50 to 10 still ends at 50 here, so an object at 40 is not
                // below it.
                const bool wholly =
                    down ? a.y + a.height + other.shrinkY <= s.y : a.x + a.width + other.shrinkX <= s.x;
                if (overlaps && wholly)
                    by[order[at]] = std::max(by[order[at]], double(down ? other.shrinkY : other.shrinkX) +
                                                                by[order[before]]);
            }
        }
        return by;
    };
    // Both directions start from the same unmoved frames, so sliding up does not change which
    // objects overlap for sliding left.
    const std::vector<double> up = moves(true), left = moves(false);
    std::vector<CoordRect> frames;
    for (size_t i = 0; i < count; ++i) {
        CoordRect frame = shrunk[i].frame;
        frame.y -= up[i];
        frame.x -= left[i];
        frames.push_back(frame);
    }
    return frames;
}

TEST(SlideMgr, RandomPartsSlideAsThePairByPairRuleSays) {
    // With a fixed seed and the same standard library each run builds the same parts, so a
    // reported part and object number can be reproduced.
    std::mt19937 random(86);
    for (int part = 0; part < 40; ++part) {
        // Whole units on a small grid, so that edges meet and coincide often.
        std::uniform_int_distribution<int> place(0, 20), size(0, 6), flags(0, 3), shrink(0, 2);
        SlideMgr manager;
        // The parts grow from 1 object to 118 (1 + 39 * 3).
        const size_t count = 1 + size_t(part) * 3;
        for (size_t i = 0; i < count; ++i) {
            const CoordRect frame{place(random) * 5.0, place(random) * 5.0, size(random) * 5.0,
                                  size(random) * 5.0};
            manager.AddObject(KeyOf(i), 1, frame, uint32_t(flags(random)) << 4);
            if (shrink(random) == 0)
                manager.ShrinkUpdate(KeyOf(i), 1, double(frame.height) / 2, double(frame.width) / 2, 1, 0);
        }
        // Has to be worked out before CalcSlideDeltas, which moves the frames of the very items
        // the rule starts from.
        const std::vector<CoordRect> expected = SlidePairByPair(manager.GetItems());
        manager.CalcSlideDeltas(1000, 0);
        // Positions, sizes and halved sizes are multiples of 2.5, which binary floating point
        // holds exactly, so the frames can be compared without a tolerance.
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(manager.GetItems()[i].frame, expected[i]) << "part " << part << ", object " << i;
    }
}

TEST(SlideMgr, WhatFollowsARepeatingFieldMovesByAllItsRepetitionsGaveUp) {
    // Three repetitions 20 high sliding up: the first keeps 12, the other two
    // are empty; a button below them slides up by all 48 they gave up, and
    // the repetitions close up once, not again by sliding.
    SlideMgr manager;
    const KTSerialKey<9> field(uint64_t{1}), button(uint64_t{2});
    for (int16_t repetition = 1; repetition <= 3; ++repetition)
        manager.AddObject(field, repetition, {0, 20.0 * (repetition - 1), 100, 20}, kUp);
    manager.AddObject(button, 1, {0, 90, 100, 30}, kUp);
    manager.ShrinkUpdate(field, 1, 12, 0, 1, 0);
    manager.ShrinkUpdate(field, 2, 0, 0, 1, 0);
    manager.ShrinkUpdate(field, 3, 0, 0, 1, 0);
    manager.ShrinkUpdateRepeatingFields(field, 0);
    // The repeated call must change nothing: repetitions that have closed up may not move a second
    // time.
    manager.ShrinkUpdateRepeatingFields(field, 0);
    manager.CalcSlideDeltas(1000, 0);
    EXPECT_EQ(manager.GetItem(field, 1)->frame, (CoordRect{0, 0, 100, 12}));
    // The second repetition starts where the first now ends, at 12, and since it has no height the
    // third starts at 12 as well. Their width stays 100 although 0 was passed for it.
    EXPECT_EQ(manager.GetItem(field, 2)->frame, (CoordRect{0, 12, 100, 0}));
    EXPECT_EQ(manager.GetItem(field, 3)->frame, (CoordRect{0, 12, 100, 0}));
    EXPECT_EQ(manager.GetItem(button, 1)->frame, (CoordRect{0, 42, 100, 30}));
}

TEST(SlideMgr, ObjectsAreFoundByKeyAndRepetitionAndTheFirstAddedWins) {
    SlideMgr manager;
    // This key needs more than 32 bits; the one looked up in vain below differs from it in the
    // lowest bit only.
    const KTSerialKey<9> field(uint64_t{0x123456789});
    manager.AddObject(field, 2, {0, 20, 10, 20}, kUp);
    manager.AddObject(field, 1, {0, 0, 10, 20}, kUp);
    // Same key and repetition as the object before it; a lookup must go on finding the one at 0,
    // not this one at 99.
    manager.AddObject(field, 1, {0, 99, 10, 20}, kUp);
    ASSERT_NE(manager.GetItem(field, 1), nullptr);
    EXPECT_EQ(manager.GetItem(field, 1)->frame.y, 0);
    EXPECT_EQ(manager.GetItem(field, 3), nullptr);
    EXPECT_EQ(manager.GetItem(KTSerialKey<9>(uint64_t{0x123456788}), 1), nullptr);
    // Repetition 1 shrinks from 20 to 5, so repetition 2 closes up from 20 to 5 although it was
    // added first.
    manager.ShrinkUpdate(field, 1, 5, 0, 1, 0);
    manager.ShrinkUpdateRepeatingFields(field, 0);
    EXPECT_EQ(manager.GetItem(field, 2)->frame.y, 5)
        << "repetitions close up in their order, not the order added";
    manager.Reset();
    EXPECT_EQ(manager.GetItem(field, 1), nullptr);
}

} // namespace
