#include "ovengine/SlideMgr.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <queue>

namespace Quarn {

namespace {

/// Largest values laid over ranges of slots, asked for over ranges: each
/// update and each question walks one path of a tree of the slots.
class RangeMax {
public:
    explicit RangeMax(size_t slots)
        : mSize(std::max<size_t>(1, slots)), mCover(4 * mSize, 0), mAny(4 * mSize, 0) {}

    /// Lays value over the slots first to last (both included).
    void Raise(size_t first, size_t last, double value) { Raise(1, 0, mSize - 1, first, last, value); }
    /// The largest value laid over any of the slots first to last; 0 when none.
    double Largest(size_t first, size_t last) const { return Largest(1, 0, mSize - 1, first, last); }

private:
    void Raise(size_t node, size_t low, size_t high, size_t first, size_t last, double value) {
        if (last < low || high < first) return;
        mAny[node] = std::max(mAny[node], value);
        if (first <= low && high <= last) {
            mCover[node] = std::max(mCover[node], value);
            return;
        }
        const size_t middle = low + (high - low) / 2;
        Raise(2 * node, low, middle, first, last, value);
        Raise(2 * node + 1, middle + 1, high, first, last, value);
    }
    double Largest(size_t node, size_t low, size_t high, size_t first, size_t last) const {
        if (last < low || high < first) return 0;
        if (first <= low && high <= last) return mAny[node];
        const size_t middle = low + (high - low) / 2;
        return std::max({mCover[node], Largest(2 * node, low, middle, first, last),
                         Largest(2 * node + 1, middle + 1, high, first, last)});
    }

    size_t mSize;
    /// Per node: the largest value laid over all its slots, and over any of them.
    std::vector<double> mCover, mAny;
};

/// One object's extent along an axis, as the sweep sees it.
struct Span {
    double start;
    double end;
};

/// How far each object moves along one axis: objects are taken in the order
/// of where they start (the order given on ties), and one moves by the
/// largest of what each object wholly before it gave up plus that object's
/// own move, counting those whose extent across overlaps its own. Overlap
/// across is strict (edges that only touch do not count), and an extent of
/// no size overlaps the wider extents it lies inside but not another of no
/// size at the same place. Each object's extent across is put into the
/// slots of its coordinates: slot 2k is the coordinate k itself, slot 2k+1
/// the open gap after it; a wide extent covers its open interval, one of no
/// size its point, kept apart so that points never meet points.
std::vector<double> Sweep(const std::vector<size_t>& order, const std::vector<Span>& along,
                          const std::vector<Span>& across, const std::vector<double>& given,
                          const std::vector<bool>& moves, const std::vector<double>& closed) {
    const size_t count = along.size();
    std::vector<double> edges;
    edges.reserve(2 * count);
    for (const Span& span : across) {
        edges.push_back(span.start);
        edges.push_back(span.end);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    const auto slot = [&](double value) {
        return 2 * size_t(std::lower_bound(edges.begin(), edges.end(), value) - edges.begin());
    };
    RangeMax wide(2 * edges.size()), narrow(2 * edges.size());

    std::vector<double> moved(count, 0);
    using Ending = std::pair<double, size_t>;
    std::priority_queue<Ending, std::vector<Ending>, std::greater<>> ended;
    for (const size_t i : order) {
        // Every object taken before this one and ending (before it shrank)
        // where this one starts or above, lays what it passes on over its extent.
        while (!ended.empty() && ended.top().first <= along[i].start) {
            const size_t j = ended.top().second;
            ended.pop();
            const double passed = given[j] + moved[j];
            if (passed <= 0) continue;
            if (across[j].end > across[j].start)
                wide.Raise(slot(across[j].start) + 1, slot(across[j].end) - 1, passed);
            else if (across[j].end == across[j].start)
                narrow.Raise(slot(across[j].start), slot(across[j].start), passed);
        }
        if (moves[i]) {
            if (across[i].end > across[i].start) {
                const size_t first = slot(across[i].start) + 1, last = slot(across[i].end) - 1;
                moved[i] = std::max(wide.Largest(first, last), narrow.Largest(first, last));
            } else if (across[i].end == across[i].start) {
                moved[i] = wide.Largest(slot(across[i].start), slot(across[i].start));
            }
        }
        // A repetition that closed up after its shrunk neighbours moved that
        // far already: sliding into their room is the same move, not another.
        moved[i] = std::max(moved[i], closed[i]);
        ended.push({along[i].end, i});
    }
    return moved;
}

} // namespace

bool SlideMgr::Place::operator==(const Place& other) const {
    return repetition == other.repetition && std::memcmp(bytes, other.bytes, sizeof(bytes)) == 0;
}

size_t SlideMgr::PlaceHash::operator()(const Place& place) const {
    size_t hash = std::hash<int16_t>()(place.repetition);
    for (const uint8_t byte : place.bytes)
        hash = hash * 131 + byte;
    return hash;
}

SlideMgr::Place SlideMgr::PlaceOf(const KTAbstractKey& key, int16_t repetition) {
    // Items keep their keys in 9 bytes; look up by what they keep.
    const KTSerialKey<9> kept(key);
    Place place;
    std::memcpy(place.bytes, kept.GetBytes(), size_t(kept.GetLength()) + 1);
    place.repetition = repetition;
    return place;
}

void SlideMgr::Reset() {
    mItems.clear();
    mIndex.clear();
    mRepetitions.clear();
    mTotalShrink = Coord();
}

void SlideMgr::AddObject(const KTAbstractKey& key, int16_t repetition, const CoordRect& frame,
                         uint32_t options) {
    Item item;
    item.key = key;
    item.repetition = repetition;
    item.frame = frame;
    item.laidOut = frame;
    item.options = options;
    mItems.push_back(item);
    (void)mIndex.emplace(PlaceOf(key, repetition), mItems.size() - 1);
    mRepetitions[PlaceOf(key, 0)].push_back(mItems.size() - 1);
}

const SlideMgr::Item* SlideMgr::FindConst(const KTAbstractKey& key, int16_t repetition) const {
    const auto found = mIndex.find(PlaceOf(key, repetition));
    if (found == mIndex.end()) return nullptr;
    const Item& item = mItems[found->second];
    // A key longer than the items keep is not theirs.
    return item.key == key ? &item : nullptr;
}

SlideMgr::Item* SlideMgr::Find(const KTAbstractKey& key, int16_t repetition) {
    return const_cast<Item*>(FindConst(key, repetition));
}

const SlideMgr::Item* SlideMgr::GetItem(const KTAbstractKey& key, int16_t repetition) const {
    return FindConst(key, repetition);
}

CoordRect* SlideMgr::GetLayoutObjRecordFrame(const KTAbstractKey& key, int16_t repetition) {
    Item* item = Find(key, repetition);
    return item ? &item->frame : nullptr;
}

void SlideMgr::ShrinkUpdate(const KTAbstractKey& key, int16_t repetition, Coord height, Coord width,
                            uint8_t vertical, uint8_t) {
    Item* item = Find(key, repetition);
    if (!item) return;
    if (vertical && height >= 0 && height < item->frame.height) {
        item->shrinkY += item->frame.height - height;
        item->frame.height = height;
    }
    if (width > 0 && width < item->frame.width) {
        item->shrinkX += item->frame.width - width;
        item->frame.width = width;
    }
}

void SlideMgr::ShrinkUpdateRepeatingFields(const KTAbstractKey& key, uint8_t direction) {
    std::vector<Item*> repetitions;
    const auto found = mRepetitions.find(PlaceOf(key, 0));
    if (found != mRepetitions.end())
        for (const size_t index : found->second)
            if (mItems[index].key == key) repetitions.push_back(&mItems[index]);
    std::stable_sort(repetitions.begin(), repetitions.end(),
                     [](const Item* a, const Item* b) { return a->repetition < b->repetition; });
    Coord given;
    for (Item* item : repetitions) {
        if (direction == 0) {
            item->frame.y -= given - item->closedY;
            item->closedY = given;
            given += item->shrinkY;
        } else {
            item->frame.x -= given - item->closedX;
            item->closedX = given;
            given += item->shrinkX;
        }
    }
    Item* firstShown = nullptr;
    Item* lastShown = nullptr;
    for (Item* item : repetitions) {
        item->edges = 0;
        item->edgesSet = true;
        if ((direction == 0 ? item->frame.height : item->frame.width) <= 1) continue;
        if (!firstShown) firstShown = item;
        lastShown = item;
    }
    if (firstShown) firstShown->edges |= kFirstShownEdge;
    if (lastShown) lastShown->edges |= kLastShownEdge;
}

void SlideMgr::CalcSlideDeltas(Coord partBottom, uint8_t fixed) {
    const size_t count = mItems.size();
    // The frames as they shrank, with where each ended before it shrank: an
    // object moves into the room given up by the objects wholly above it (or
    // left of it) whose extent across overlaps its own, and passes its own
    // move on to those below (or right of) it.
    // Repetitions that closed up are taken where they stood before, their
    // closing up counted as part of their move.
    std::vector<Span> down(count), across(count);
    std::vector<Span> downBefore(count), acrossBefore(count);
    std::vector<double> givenY(count), givenX(count), closedY(count), closedX(count);
    std::vector<bool> slidesUp(count), slidesLeft(count);
    for (size_t i = 0; i < count; ++i) {
        const Item& item = mItems[i];
        const CoordRect& frame = item.frame;
        const double top = double(frame.y) + double(item.closedY),
                     left = double(frame.x) + double(item.closedX);
        down[i] = {top, top + double(frame.height)};
        across[i] = {left, left + double(frame.width)};
        downBefore[i] = {top, top + double(frame.height) + double(item.shrinkY)};
        acrossBefore[i] = {left, left + double(frame.width) + double(item.shrinkX)};
        givenY[i] = item.shrinkY;
        givenX[i] = item.shrinkX;
        closedY[i] = item.closedY;
        closedX[i] = item.closedX;
        slidesUp[i] = (item.options & kSlideUp) != 0;
        slidesLeft[i] = (item.options & kSlideLeft) != 0;
    }
    std::vector<size_t> byTop(count), byLeft(count);
    std::iota(byTop.begin(), byTop.end(), size_t{0});
    std::iota(byLeft.begin(), byLeft.end(), size_t{0});
    std::stable_sort(byTop.begin(), byTop.end(),
                     [&](size_t a, size_t b) { return down[a].start < down[b].start; });
    std::stable_sort(byLeft.begin(), byLeft.end(),
                     [&](size_t a, size_t b) { return across[a].start < across[b].start; });
    const std::vector<double> upBy = Sweep(byTop, downBefore, across, givenY, slidesUp, closedY);
    const std::vector<double> leftBy = Sweep(byLeft, acrossBefore, down, givenX, slidesLeft, closedX);
    for (size_t i = 0; i < count; ++i) {
        mItems[i].frame.y = down[i].start - upBy[i];
        mItems[i].frame.x = across[i].start - leftBy[i];
    }

    mTotalShrink = Coord();
    if (fixed || mItems.empty()) return;
    double lowestBefore = 0, lowestAfter = 0;
    bool shrinks = false;
    for (size_t i = 0; i < count; ++i) {
        lowestBefore = std::max(lowestBefore, down[i].end + givenY[i]);
        lowestAfter = std::max<double>(lowestAfter, mItems[i].frame.Bottom());
        shrinks = shrinks || (mItems[i].options & kShrinkPart);
    }
    if (shrinks && lowestBefore <= partBottom) mTotalShrink = std::max(0.0, lowestBefore - lowestAfter);
}

} // namespace Quarn
