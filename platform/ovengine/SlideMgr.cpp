#include "ovengine/SlideMgr.h"

#include <algorithm>

namespace Quarn {

void SlideMgr::Reset() {
    mItems.clear();
    mTotalShrink = Coord();
}

void SlideMgr::AddObject(const KTAbstractKey& key, int16_t repetition, const CoordRect& frame, uint32_t options) {
    Item item;
    item.key = key;
    item.repetition = repetition;
    item.frame = frame;
    item.laidOut = frame;
    item.options = options;
    mItems.push_back(item);
}

SlideMgr::Item* SlideMgr::Find(const KTAbstractKey& key, int16_t repetition) {
    for (Item& item : mItems)
        if (item.key == key && item.repetition == repetition) return &item;
    return nullptr;
}

const SlideMgr::Item* SlideMgr::GetItem(const KTAbstractKey& key, int16_t repetition) const {
    for (const Item& item : mItems)
        if (item.key == key && item.repetition == repetition) return &item;
    return nullptr;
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
    for (Item& item : mItems)
        if (item.key == key) repetitions.push_back(&item);
    std::sort(repetitions.begin(), repetitions.end(),
              [](const Item* a, const Item* b) { return a->repetition < b->repetition; });
    Coord given;
    for (Item* item : repetitions) {
        if (direction == 0) {
            item->frame.y -= given;
            given += item->shrinkY;
        } else {
            item->frame.x -= given;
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
    // Top to bottom, so that an object that slid passes its move on to those below it.
    std::vector<Item*> order;
    for (Item& item : mItems)
        order.push_back(&item);
    std::stable_sort(order.begin(), order.end(),
                     [](const Item* a, const Item* b) { return a->frame.y < b->frame.y; });
    std::vector<CoordRect> before;
    for (const Item* item : order)
        before.push_back(item->frame);
    std::vector<Coord> upBy(order.size()), leftBy(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        Item& item = *order[i];
        for (size_t j = 0; j < i; ++j) {
            const CoordRect& above = before[j];
            const CoordRect& self = before[i];
            const bool overlapsAcross = above.x < self.Right() && self.x < above.Right();
            const bool overlapsDown = above.y < self.Bottom() && self.y < above.Bottom();
            // What the object above gave up, below its shrunk bottom, plus its own move.
            if ((item.options & kSlideUp) && overlapsAcross && above.y + above.height + order[j]->shrinkY <= self.y)
                upBy[i] = std::max<double>(upBy[i], order[j]->shrinkY + upBy[j]);
            if ((item.options & kSlideLeft) && overlapsDown &&
                above.x + above.width + order[j]->shrinkX <= self.x)
                leftBy[i] = std::max<double>(leftBy[i], order[j]->shrinkX + leftBy[j]);
        }
        item.frame.y -= upBy[i];
        item.frame.x -= leftBy[i];
    }
    mTotalShrink = Coord();
    if (fixed || mItems.empty()) return;
    double lowestBefore = 0, lowestAfter = 0;
    bool shrinks = false;
    for (size_t i = 0; i < order.size(); ++i) {
        lowestBefore = std::max<double>(lowestBefore, before[i].Bottom() + order[i]->shrinkY);
        lowestAfter = std::max<double>(lowestAfter, order[i]->frame.Bottom());
        shrinks = shrinks || (order[i]->options & kShrinkPart);
    }
    if (shrinks && lowestBefore <= partBottom) mTotalShrink = std::max(0.0, lowestBefore - lowestAfter);
}

} // namespace Quarn
