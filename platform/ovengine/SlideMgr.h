#pragma once

#include "basekit/Coord.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Quarn {

/// Sliding when a part is printed: objects that shrank to their content give
/// up room, objects with sliding options below (or right of) them move into
/// it, and a part whose lowest objects moved up shrinks with them.
class SlideMgr {
public:
    /// Object options of sliding: move up, move left, let the part shrink.
    static constexpr uint32_t kSlideUp = 0x10;
    static constexpr uint32_t kSlideLeft = 0x20;
    static constexpr uint32_t kShrinkPart = 0x40;
    /// Both directions: what makes a repeating field's repetitions shrink.
    static constexpr uint32_t kSlideFlags = kSlideUp | kSlideLeft;
    /// Edge bits of a repetition: it is the first, or the last, of its field's
    /// repetitions still shown, so its border on that side is drawn.
    static constexpr uint8_t kFirstShownEdge = 0x20;
    static constexpr uint8_t kLastShownEdge = 0x40;

    /// One object's frame for one repetition (1 for objects that do not repeat).
    struct Item {
        KTSerialKey<9> key;
        int16_t repetition{1};
        CoordRect frame;
        /// The frame as added, before any shrink or slide.
        CoordRect laidOut;
        uint32_t options{0};
        /// What the object gave up by shrinking, down and across.
        Coord shrinkY;
        Coord shrinkX;
        /// How far the repetition moved up (or left) as its field's
        /// repetitions closed up after those that shrank.
        Coord closedY;
        Coord closedX;
        /// Set when the repetitions closed up; until then the repetition
        /// keeps the edges its place among the field's repetitions gives it.
        uint8_t edges{0};
        bool edgesSet{false};
    };

    /// Forgets every object and every shrink.
    void Reset();
    void AddObject(const KTAbstractKey& key, int16_t repetition, const CoordRect& frame, uint32_t options);
    /// The frame of the object's repetition; none when it was not added.
    CoordRect* GetLayoutObjRecordFrame(const KTAbstractKey& key, int16_t repetition);
    const std::vector<Item>& GetItems() const { return mItems; }
    /// The item of the object's repetition; none when it was not added.
    const Item* GetItem(const KTAbstractKey& key, int16_t repetition) const;

    /// Shrinks the object's repetition to at most height and width (it never
    /// grows); vertical 0 keeps the height, and a width of 0 or more than the
    /// frame's keeps the width.
    void ShrinkUpdate(const KTAbstractKey& key, int16_t repetition, Coord height, Coord width,
                      uint8_t vertical, uint8_t reserved);
    /// A repeating field's repetitions close up after those that shrank:
    /// each moves up (direction 0) or left (1) by what the ones before it gave
    /// up, and the first and last repetitions still shown (more than 1 point
    /// in that direction) take the edge bits.
    void ShrinkUpdateRepeatingFields(const KTAbstractKey& key, uint8_t direction);
    /// Moves the sliding objects into the room given up above or left of them
    /// and, unless the part is fixed, takes the room its content gave up off the part.
    void CalcSlideDeltas(Coord partBottom, uint8_t fixed);
    /// What the part gave up by the last CalcSlideDeltas.
    Coord GetTotalShrink() const { return mTotalShrink; }

private:
    Item* Find(const KTAbstractKey& key, int16_t repetition);
    const Item* FindConst(const KTAbstractKey& key, int16_t repetition) const;

    /// An object key (as the items keep it, at most 9 bytes) and a repetition.
    struct Place {
        uint8_t bytes[10]{};
        int16_t repetition{0};
        bool operator==(const Place& other) const;
    };
    struct PlaceHash {
        size_t operator()(const Place& place) const;
    };
    static Place PlaceOf(const KTAbstractKey& key, int16_t repetition);

    std::vector<Item> mItems;
    /// Where each object's repetition stands in mItems (the first one added),
    /// and every repetition of an object in the order they were added: a
    /// part of thousands of objects is looked up without a walk over all.
    std::unordered_map<Place, size_t, PlaceHash> mIndex;
    std::unordered_map<Place, std::vector<size_t>, PlaceHash> mRepetitions;
    Coord mTotalShrink;
};

} // namespace Quarn
