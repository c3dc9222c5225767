#include "layout/render/rows/MultiRowViewManager.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBData.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutViewBuilder.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::LayoutPart;

namespace {

// The window's own answers: one PartsView per row, built from the layout's part.
class WindowRowSource : public IMultiRowViewSource {
public:
    WindowRowSource(DSDocWindow& window, LayoutViewBuilder* builder) : mWindow(window), mBuilder(builder) {}

    const Quarn::LayoutPartList* GetPartList() const override {
        const Quarn::OVLayout* layout = mWindow.GetLayout();
        return layout ? &layout->GetPartList() : nullptr;
    }
    // Find mode's rows are its requests, each known by its number.
    uint64_t GetRecordCount() const override {
        if (InFindMode()) return mWindow.GetRequestCount();
        const Quarn::DBRowSet* rows = mWindow.GetRowSet();
        return rows ? rows->GetRowCount() : 0;
    }
    Quarn::KTSerialKey<9> GetRecordKey(uint64_t offset) const override {
        if (InFindMode()) return Quarn::KTSerialKey<9>(offset);
        const Quarn::DBRowSet* rows = mWindow.GetRowSet();
        return rows ? rows->GetRowKey(offset) : Quarn::KTSerialKey<9>{};
    }
    Coord GetContentWidth() override { return mWindow.GetLayoutContentWidth(); }
    // A table in browse mode ends with a row that adds a record, where the
    // account may change the layout's records.
    bool HasNewRecordRow() const override {
        if (InFindMode()) return false;
        if (mWindow.CanCreateRecordInTableView()) return true;
        const Quarn::OVLayout* layout = mWindow.GetLayout();
        return mWindow.IsTableView() && mWindow.GetUserMode() == Quarn::DataEntryView::kBrowseMode && layout &&
               layout->GetLayoutDataAccess() >= Quarn::kModifyAccess;
    }

    bool IsRecordHeld(uint64_t offset) override {
        if (!IsCurrentRecord(offset)) return false;
        const Quarn::ActiveObjectBase* active = mWindow.GetActiveObject();
        if (!active || !active->IsActive()) return false;
        // The row leaves sight with the edited field; its editor goes too.
        if (IView* activeView = mWindow.GetActiveObjectView()) activeView->SetVisible(false);
        return true;
    }

    IView* CreateRowView(int32_t partIndex, bool emptyRow) override {
        auto* partsView = new PartsView(mWindow, mWindow.GetRenderProxyManager(), new RowContext);
        Viewkit::AutoReleaseView(partsView);
        LayoutViewController* controller = mWindow.GetLayoutViewController();
        if (controller) partsView->SetOwningLayoutView(controller->GetLayoutView());
        partsView->AddShownPart(partIndex);
        // Object bounds are layout coordinates: the row shows its part's band of them.
        const Quarn::LayoutPartList* parts = GetPartList();
        if (const LayoutPart* part = parts ? parts->GetPart(partIndex) : nullptr)
            partsView->SetBoundsOrigin({0, part->GetTop()});
        partsView->BuildPartBlockViews();
        LayoutViewBuilder* builder = mBuilder;
        if (!builder && controller) builder = controller->GetOrCreateViewBuilder();
        if (builder) {
            builder->BuildObjectViewsForParts(
                *partsView, LayoutViewBuilder::GetPartObjects(mWindow, partIndex), mWindow, emptyRow);
        }
        // The new-record row is a row of the table: it has its grid too.
        if (mWindow.IsTableView()) partsView->AddTableGrid();
        return partsView;
    }

    void BindRowView(IView& view, const RowContext& row, bool firstBind, bool /*sizeChanged*/) override {
        auto* partsView = dynamic_cast<PartsView*>(&view);
        if (!partsView) return;
        const Quarn::unistring cacheKey = partsView->GetImageCacheKey();
        partsView->SetRowForced();
        partsView->SetRowRecord(row);
        if (partsView->GetImageCacheKey() != cacheKey) partsView->NeedsDisplay();
        // A recycled row's object views were bound when they were built; they
        // take the row again, with their frames, for the record it now shows.
        if (!firstBind) {
            const std::vector<IView*> children = partsView->GetChildren();
            for (IView* child : children)
                if (auto* objectView = dynamic_cast<LayoutObjectView*>(child))
                    objectView->BindToRow(false, false, partsView, nullptr);
        }
        Refresh(*partsView);
    }

    void RowViewReshown(IView& view, const RowContext& row) override {
        auto* partsView = dynamic_cast<PartsView*>(&view);
        if (!partsView) return;
        partsView->SetRowForced();
        partsView->SetRowRecord(row);
        if (!IsCurrentRecord(row.offset)) return;
        const Quarn::ActiveObjectBase* active = mWindow.GetActiveObject();
        IView* activeView = mWindow.GetActiveObjectView();
        if (active && active->IsActive() && activeView) {
            activeView->SetVisible(true);
            return;
        }
        Refresh(*partsView);
    }

    Coord GetPartHeight(int32_t partIndex) const override { return MultiRowPartHeight(mWindow, partIndex); }

    // Groups are those of a sorted found set: find mode's requests have none.
    std::vector<GroupPart> GetGroupParts() const override {
        std::vector<GroupPart> groups;
        const Quarn::OVLayout* layout = mWindow.GetLayout();
        const Quarn::DBRowSet* rows = mWindow.GetRowSet();
        if (InFindMode() || !layout || !rows || rows->GetRowOrder() == 0) return groups;
        const Quarn::LayoutPartList& parts = layout->GetPartList();
        for (int32_t index = 0; index < static_cast<int32_t>(parts.GetCount()); ++index) {
            const LayoutPart& part = *parts.GetPart(index);
            const bool leading = part.GetType() == LayoutPart::kLeadingSubSummaryPart;
            if ((!leading && part.GetType() != LayoutPart::kTrailingSubSummaryPart) || part.IsHidden()) continue;
            if (mWindow.IsTableView() && part.HasOptions(LayoutPart::kNotInTableViewOption)) continue;
            if (const int32_t level = rows->GetSortSpec().FindEntryLevel(part.GetBreakField()); level > 0)
                groups.push_back({index, level, leading});
        }
        return groups;
    }

    std::vector<int32_t> GetBreakLevels(uint64_t first, uint64_t last) const override {
        std::vector<int32_t> levels;
        const Quarn::DBRowSet* rows = mWindow.GetRowSet();
        if (!rows) return levels;
        first = std::max<uint64_t>(first, 2);
        last = std::min(last, rows->GetRowCount());
        if (first > last) return levels;
        size_t depth = 0;
        for (const GroupPart& group : GetGroupParts()) depth = std::max(depth, size_t(group.level));
        const auto& entries = rows->GetSortSpec().GetEntryVector();
        depth = std::min(depth, entries.size());
        levels.reserve(last - first + 1);
        std::vector<Quarn::DBData> previous, values(depth);
        for (uint64_t offset = first - 1; offset <= last; ++offset) {
            Quarn::DBRecord record(mWindow.GetFileUser(), rows->GetTableKey(), rows->GetRowKey(offset));
            for (size_t level = 0; level < depth; ++level) {
                values[level] = Quarn::DBData();
                (void)record.GetFieldData(entries[level].field.GetFieldKey(), values[level]);
            }
            if (offset >= first) {
                size_t level = 0;
                while (level < depth && values[level] == previous[level]) ++level;
                levels.push_back(level < depth ? int32_t(level + 1) : std::numeric_limits<int32_t>::max());
            }
            previous.swap(values);
            values.resize(depth);
        }
        return levels;
    }

private:
    bool InFindMode() const { return mWindow.GetUserMode() == Quarn::DataEntryView::kFindMode; }
    bool IsCurrentRecord(uint64_t offset) const {
        if (InFindMode()) return offset != 0 && mWindow.GetCurrentRequest() == offset;
        const Quarn::DBRecordCursor* cursor = mWindow.GetCursor();
        return cursor && offset != 0 && cursor->GetRowOffset() == offset;
    }
    void Refresh(PartsView& partsView) {
        if (LayoutObjectRenderProxyManager* proxies = mWindow.GetRenderProxyManager())
            proxies->RefreshSubtreeAndResetScroll(&partsView);
    }

    DSDocWindow& mWindow;
    LayoutViewBuilder* mBuilder;
};

} // namespace

Coord MultiRowPartHeight(const DSDocWindow& window, int32_t partIndex) {
    const Quarn::OVLayout* layout = window.GetLayout();
    const LayoutPart* part = layout ? layout->GetPartList().GetPart(partIndex) : nullptr;
    if (!part) return 0;
    // A table's rows may take a height of their own, its other parts keep theirs.
    if (part->GetType() == LayoutPart::kBodyPart && window.IsTableView() &&
        window.GetUserMode() != Quarn::DataEntryView::kLayoutMode &&
        layout->HasLayoutFlag(Quarn::OVLayout::kTableCustomRowHeightFlag) && layout->GetCustomRowHeight() > 0)
        return layout->GetCustomRowHeight();
    return part->GetHeight();
}

bool MultiRowViewPartViewTypeKey::IsLess(const IStackedScrollableViewTypeKey& other) const {
    const auto& key = static_cast<const MultiRowViewPartViewTypeKey&>(other);
    return std::tie(mEmptyRow, mAltRow, mPartIndex) < std::tie(key.mEmptyRow, key.mAltRow, key.mPartIndex);
}

Quarn::unistring MultiRowViewPartViewTypeKey::DebugDescription() const {
    return Quarn::unistring::FromUTF8("MultiRowViewPartViewTypeKey[index: " + std::to_string(mPartIndex) +
                                      " emptyRow: " + (mEmptyRow ? "1" : "0") +
                                      " altRow: " + (mAltRow ? "1" : "0") + "]");
}

bool MultiRowViewPartViewInstanceInfo::IsLess(const IStackedScrollableViewInstanceInfo& other) const {
    const auto& info = static_cast<const MultiRowViewPartViewInstanceInfo&>(other);
    const int compared = mRecordKey.Compare(info.mRecordKey);
    if (compared != 0) return compared < 0;
    return mSlot < info.mSlot;
}

MultiRowViewManager::MultiRowViewManager(DSDocWindow& window, LayoutViewBuilder* builder)
    : MultiRowViewManager(std::make_unique<WindowRowSource>(window, builder)) {}

MultiRowViewManager::MultiRowViewManager(std::unique_ptr<IMultiRowViewSource> source)
    : mSource(std::move(source)) {}

MultiRowViewManager::~MultiRowViewManager() = default;

Quarn::Coord IMultiRowViewSource::GetPartHeight(int32_t partIndex) const {
    const Quarn::LayoutPartList* parts = GetPartList();
    const LayoutPart* part = parts ? parts->GetPart(partIndex) : nullptr;
    return part ? part->GetHeight() : Coord(0);
}

int32_t MultiRowViewManager::FindPartIndex(int32_t type) const {
    const Quarn::LayoutPartList* parts = mSource->GetPartList();
    return parts ? parts->FindPart(type) : -1;
}

MultiRowViewManager::Heights MultiRowViewManager::GetHeights() const {
    Heights heights;
    const Quarn::LayoutPartList* parts = mSource->GetPartList();
    if (!parts) return heights;
    auto heightOf = [&](int32_t type) -> Coord {
        const int32_t index = parts->FindPart(type);
        return index >= 0 ? mSource->GetPartHeight(index) : Coord(0);
    };
    heights.leading = heightOf(LayoutPart::kLeadingGrandSummaryPart);
    heights.body = heightOf(LayoutPart::kBodyPart);
    heights.trailing = heightOf(LayoutPart::kTrailingGrandSummaryPart);
    if (mSource->HasNewRecordRow()) heights.newRecord = heights.body;
    return heights;
}

const MultiRowViewManager::Groups* MultiRowViewManager::GetGroups() {
    const uint64_t count = mSource->GetRecordCount();
    if (mGroupsKnown && (!mGroups || mGroups->count == count)) return mGroups.get();
    mGroupsKnown = true;
    mGroups.reset();
    std::vector<IMultiRowViewSource::GroupPart> parts = mSource->GetGroupParts();
    if (parts.empty() || count == 0) return nullptr;
    auto groups = std::make_unique<Groups>();
    groups->count = count;
    for (const auto& part : parts) (part.leading ? groups->leading : groups->trailing).push_back(part);
    // Outer groups open first and close last.
    std::ranges::stable_sort(groups->leading, std::less<>(), &IMultiRowViewSource::GroupPart::level);
    std::ranges::stable_sort(groups->trailing, std::greater<>(), &IMultiRowViewSource::GroupPart::level);
    groups->breaks.assign(count - 1, 0);
    groups->tops.assign(count + 2, 0);
    mGroups = std::move(groups);
    mGroups->tops[1] = GetHeights().leading;
    return mGroups.get();
}

int32_t MultiRowViewManager::BreakLevelBefore(uint64_t offset) {
    if (!mGroups || offset <= 1 || offset > mGroups->count) return 1;
    int32_t& level = mGroups->breaks[offset - 2];
    if (level == 0) {
        // A chunk from the record on, up to the first one already read.
        uint64_t last = std::min(mGroups->count, offset + kBreakChunk - 1);
        for (uint64_t next = offset + 1; next <= last; ++next)
            if (mGroups->breaks[next - 2] != 0) last = next - 1;
        const std::vector<int32_t> read = mSource->GetBreakLevels(offset, last);
        for (uint64_t next = offset; next <= last; ++next) {
            const size_t index = size_t(next - offset);
            // A record the source could not read stands in a group of its own.
            mGroups->breaks[next - 2] = index < read.size() && read[index] > 0 ? read[index] : 1;
        }
    }
    return level;
}

void MultiRowViewManager::ReadTopsTo(uint64_t offset, const Heights& heights) {
    Groups& groups = *mGroups;
    // The last record's top gives the bottom too: nothing more is read for it.
    offset = offset >= groups.count ? groups.count + 1 : offset;
    for (uint64_t record = groups.topsKnown; record < offset; ++record) {
        double height = heights.body;
        const int32_t before = BreakLevelBefore(record), after = BreakLevelBefore(record + 1);
        for (const auto& part : groups.leading)
            if (part.level >= before) height += mSource->GetPartHeight(part.partIndex);
        for (const auto& part : groups.trailing)
            if (part.level >= after) height += mSource->GetPartHeight(part.partIndex);
        groups.tops[record + 1] = groups.tops[record] + height;
        groups.topsKnown = record + 1;
    }
}

void MultiRowViewManager::ReadTopsPast(Coord position, const Heights& heights) {
    Groups& groups = *mGroups;
    while (groups.topsKnown <= groups.count && groups.tops[groups.topsKnown] <= position)
        ReadTopsTo(groups.topsKnown + kBreakChunk, heights);
}

Coord MultiRowViewManager::EstimatedBottom(const Heights& heights) const {
    if (!mGroups) return heights.leading + static_cast<double>(mSource->GetRecordCount()) * heights.body;
    return mGroups->tops[mGroups->topsKnown] +
           static_cast<double>(mGroups->count + 1 - mGroups->topsKnown) * heights.body;
}

void MultiRowViewManager::NoteRecordChanged(uint64_t offset) {
    if (!mGroups || offset < 1 || offset > mGroups->count) return;
    if (offset >= 2) mGroups->breaks[offset - 2] = 0;
    if (offset < mGroups->count) mGroups->breaks[offset - 1] = 0;
    mGroups->topsKnown = std::min(mGroups->topsKnown, offset);
}

uint64_t MultiRowViewManager::GetGroupedRecordsRead() const {
    if (!mGroups) return 0;
    return uint64_t(std::ranges::count_if(mGroups->breaks, [](int32_t level) { return level != 0; }));
}

int32_t MultiRowViewManager::BodySlot() const {
    return 1 + (mGroups ? int32_t(mGroups->leading.size()) : 0);
}

int32_t MultiRowViewManager::TrailingSummarySlot() const {
    return BodySlot() + 1 + (mGroups ? int32_t(mGroups->trailing.size()) : 0);
}

int32_t MultiRowViewManager::NewRecordSlot() const {
    return TrailingSummarySlot() + 1;
}

int32_t MultiRowViewManager::SlotPartIndex(int32_t slot) const {
    if (slot == kLeadingSummary) return FindPartIndex(LayoutPart::kLeadingGrandSummaryPart);
    const int32_t body = BodySlot(), trailing = TrailingSummarySlot();
    if (slot < body) return mGroups->leading[size_t(slot - 1)].partIndex;
    if (slot == body || slot == NewRecordSlot()) return FindPartIndex(LayoutPart::kBodyPart);
    if (slot < trailing) return mGroups->trailing[size_t(slot - body - 1)].partIndex;
    return FindPartIndex(LayoutPart::kTrailingGrandSummaryPart);
}

bool MultiRowViewManager::HasSlot(uint64_t offset, int32_t slot) {
    const uint64_t count = mSource->GetRecordCount();
    if (offset < 1 || offset > count) return false;
    const int32_t body = BodySlot(), trailing = TrailingSummarySlot();
    if (slot == kLeadingSummary) return offset == 1 && FindPartIndex(LayoutPart::kLeadingGrandSummaryPart) >= 0;
    if (slot < body) return mGroups->leading[size_t(slot - 1)].level >= BreakLevelBefore(offset);
    if (slot == body) return FindPartIndex(LayoutPart::kBodyPart) >= 0;
    if (slot < trailing) return mGroups->trailing[size_t(slot - body - 1)].level >= BreakLevelBefore(offset + 1);
    if (slot == trailing)
        return offset == count && FindPartIndex(LayoutPart::kTrailingGrandSummaryPart) >= 0;
    if (slot == NewRecordSlot())
        return offset == count && mSource->HasNewRecordRow() && FindPartIndex(LayoutPart::kBodyPart) >= 0;
    return false;
}

Coord MultiRowViewManager::RecordTop(uint64_t offset, const Heights& heights) {
    if (mGroups) {
        offset = std::clamp<uint64_t>(offset, 1, mGroups->count + 1);
        ReadTopsTo(offset, heights);
        return mGroups->tops[offset];
    }
    return heights.leading + static_cast<double>(offset - 1) * heights.body;
}

Coord MultiRowViewManager::SlotTop(uint64_t offset, int32_t slot, const Heights& heights) {
    const uint64_t count = mSource->GetRecordCount();
    if (slot == kLeadingSummary) return 0;
    const int32_t trailing = TrailingSummarySlot();
    if (slot == trailing) return RecordTop(count + 1, heights);
    if (slot > trailing) return RecordTop(count + 1, heights) + heights.trailing;
    double top = RecordTop(offset, heights);
    for (int32_t before = 1; before < slot; ++before)
        if (HasSlot(offset, before)) top += SlotHeight(before, heights);
    return top;
}

Coord MultiRowViewManager::SlotHeight(int32_t slot, const Heights& heights) const {
    if (slot == kLeadingSummary) return heights.leading;
    if (slot == BodySlot()) return heights.body;
    if (slot == TrailingSummarySlot()) return heights.trailing;
    if (slot == NewRecordSlot()) return heights.newRecord;
    return mSource->GetPartHeight(SlotPartIndex(slot));
}

void MultiRowViewManager::FillRowEntry(StackedRowEntry& entry, uint64_t offset, int32_t slot,
                                       Coord rowOffset) {
    const int32_t partIndex = SlotPartIndex(slot);
    const LayoutPart* part = mSource->GetPartList()->GetPart(partIndex);
    const bool emptyRow = slot == NewRecordSlot();
    const bool altRow = slot == BodySlot() && part && part->UseAltStyling() && offset % 2 == 0;
    const Quarn::KTSerialKey<9> key = emptyRow ? Quarn::KTSerialKey<9>{} : mSource->GetRecordKey(offset);
    entry.typeKey =
        std::make_shared<MultiRowViewPartViewTypeKey>(static_cast<int16_t>(partIndex), emptyRow, altRow);
    entry.instanceInfo = std::make_shared<MultiRowViewPartViewInstanceInfo>(key, offset, slot);
    entry.size = {mSource->GetContentWidth(), SlotHeight(slot, GetHeights())};
    entry.offset = rowOffset;
}

void MultiRowViewManager::NoteLoaded(uint64_t offset) {
    if (mFirstRecord == 0 || offset < mFirstRecord) mFirstRecord = offset;
    mLastRecord = std::max(mLastRecord, offset);
}

bool MultiRowViewManager::GetNextRow(StackedRowEntry& entry,
                                     const IStackedScrollableViewInstanceInfo& current) {
    GetGroups();
    const auto& info = static_cast<const MultiRowViewPartViewInstanceInfo&>(current);
    uint64_t offset = info.GetOffset();
    int32_t slot = info.GetSlot();
    const uint64_t count = mSource->GetRecordCount();
    const int32_t last = NewRecordSlot();
    while (offset <= count) {
        if (++slot > last) {
            slot = kLeadingSummary;
            ++offset;
        }
        if (!HasSlot(offset, slot)) continue;
        FillRowEntry(entry, offset, slot, 0);
        NoteLoaded(offset);
        return true;
    }
    return false;
}

bool MultiRowViewManager::GetPreviousRow(StackedRowEntry& entry,
                                         const IStackedScrollableViewInstanceInfo& current) {
    GetGroups();
    const auto& info = static_cast<const MultiRowViewPartViewInstanceInfo&>(current);
    uint64_t offset = std::min(info.GetOffset(), mSource->GetRecordCount() + 1);
    int32_t slot = info.GetSlot();
    const int32_t last = NewRecordSlot();
    while (offset >= 1) {
        if (--slot < kLeadingSummary) {
            slot = last;
            --offset;
        }
        if (!HasSlot(offset, slot)) continue;
        FillRowEntry(entry, offset, slot, 0);
        NoteLoaded(offset);
        return true;
    }
    return false;
}

bool MultiRowViewManager::GetRowAtPosition(StackedRowEntry& entry, Coord position) {
    const uint64_t count = mSource->GetRecordCount();
    if (count == 0) return false;
    GetGroups();
    const Heights heights = GetHeights();
    const Coord p = std::max<double>(position, 0);
    uint64_t offset = 0;
    int32_t slot = kLeadingSummary;
    if (mGroups) ReadTopsPast(p, heights);
    const Coord bodiesBottom = EstimatedBottom(heights);
    const CoordRect bodies = CalcDocumentRect(false);
    if (p < heights.leading && HasSlot(1, kLeadingSummary)) {
        offset = 1;
    } else if (heights.body > 0 && bodies.Bottom() < bodiesBottom && p < bodies.Bottom()) {
        // The document is capped below its real extent: a position stands for
        // the record at the same fraction of the found set, and falls at the
        // same fraction inside that record's row.
        const double fraction = std::clamp((p - bodies.y) / std::max<double>(bodies.height, 1), 0.0, 1.0);
        const double exact = 1 + fraction * static_cast<double>(count);
        offset = std::min<uint64_t>(count, static_cast<uint64_t>(exact));
        FillRowEntry(entry, offset, BodySlot(), -(exact - std::floor(exact)) * heights.body);
        mFirstRecord = mLastRecord = offset;
        return true;
    } else if (heights.body > 0 && p < bodiesBottom) {
        if (mGroups) {
            // The last record whose rows start at or above the position.
            const auto first = mGroups->tops.begin() + 1,
                       end = mGroups->tops.begin() + std::ptrdiff_t(std::min(count, mGroups->topsKnown) + 1);
            offset = std::max<uint64_t>(1, uint64_t(std::upper_bound(first, end, double(p)) - first));
            for (slot = 1; slot < TrailingSummarySlot(); ++slot)
                if (HasSlot(offset, slot) && p < SlotTop(offset, slot, heights) + SlotHeight(slot, heights)) break;
        } else {
            offset = std::min<uint64_t>(count, static_cast<uint64_t>((p - heights.leading) / heights.body) + 1);
            slot = BodySlot();
        }
    } else {
        offset = count;
        for (slot = TrailingSummarySlot(); slot <= NewRecordSlot(); ++slot) {
            if (HasSlot(count, slot) && p < SlotTop(count, slot, heights) + SlotHeight(slot, heights)) break;
        }
        if (slot > NewRecordSlot()) return false;
    }
    if (!HasSlot(offset, slot)) return false;
    FillRowEntry(entry, offset, slot, SlotTop(offset, slot, heights) - position);
    // A jump starts a new run of loaded records.
    mFirstRecord = mLastRecord = offset;
    return true;
}

IView* MultiRowViewManager::CreateRowView(const IStackedScrollableViewTypeKey& typeKey) {
    const auto& key = static_cast<const MultiRowViewPartViewTypeKey&>(typeKey);
    return mSource->CreateRowView(key.GetPartIndex(), key.IsEmptyRow());
}

void MultiRowViewManager::BindRowView(IView& view, const IStackedScrollableViewTypeKey& typeKey,
                                      const IStackedScrollableViewInstanceInfo& instance, bool sizeChanged) {
    if (static_cast<const MultiRowViewPartViewTypeKey&>(typeKey).IsEmptyRow()) return;
    const auto& info = static_cast<const MultiRowViewPartViewInstanceInfo&>(instance);
    const bool firstBind = mBoundViewIDs.insert(view.ID()).second;
    mSource->BindRowView(view, RowContext{info.GetRecordKey(), info.GetOffset()}, firstBind, sizeChanged);
}

void MultiRowViewManager::RowViewReshown(IView& view, const IStackedScrollableViewTypeKey& typeKey,
                                         const IStackedScrollableViewInstanceInfo& instance) {
    if (static_cast<const MultiRowViewPartViewTypeKey&>(typeKey).IsEmptyRow()) return;
    const auto& info = static_cast<const MultiRowViewPartViewInstanceInfo&>(instance);
    mSource->RowViewReshown(view, RowContext{info.GetRecordKey(), info.GetOffset()});
}

bool MultiRowViewManager::CanReuseRowView(const IStackedScrollableViewInstanceInfo& instance) {
    const auto& info = static_cast<const MultiRowViewPartViewInstanceInfo&>(instance);
    return info.GetSlot() == NewRecordSlot() || !mSource->IsRecordHeld(info.GetOffset());
}

CoordRect MultiRowViewManager::CalcDocumentRect(bool withSummaries) {
    const uint64_t count = mSource->GetRecordCount();
    GetGroups();
    const Heights heights = GetHeights();
    // The rows read so far, and a first chunk: a small set is measured exactly.
    if (mGroups) ReadTopsTo(std::max<uint64_t>(mLastRecord + 1, kBreakChunk), heights);
    const Coord bodies = EstimatedBottom(heights) - heights.leading;
    CoordRect rect{0, 0, mSource->GetContentWidth(), 0};
    if (count == 0) return rect;
    if (withSummaries) {
        rect.height = heights.leading + bodies + heights.trailing + heights.newRecord;
    } else {
        rect.y = heights.leading;
        rect.height = bodies;
    }
    rect.height = std::min<double>(rect.height, mExtentLimit - rect.y);
    return rect;
}

CoordRect MultiRowViewManager::CalcRecordRect(uint64_t offset, bool bodyOnly) {
    const uint64_t count = mSource->GetRecordCount();
    const uint64_t record = offset == 0 ? count : offset;
    if (record < 1 || record > count) return {};
    GetGroups();
    const Heights heights = GetHeights();
    Coord top = SlotTop(record, BodySlot(), heights);
    Coord bottom = top + heights.body;
    if (!bodyOnly) {
        top = record == 1 ? Coord(0) : RecordTop(record, heights);
        bottom = record == count ? Coord(SlotTop(count, NewRecordSlot(), heights) + heights.newRecord)
                                 : RecordTop(record + 1, heights);
    }
    return {0, top, mSource->GetContentWidth(), bottom - top};
}

void MultiRowViewManager::LoadFrom(uint64_t offset) {
    const uint64_t count = mSource->GetRecordCount();
    if (count == 0) {
        Reset();
        return;
    }
    const Heights heights = GetHeights();
    const uint64_t fitting =
        heights.body > 0 ? static_cast<uint64_t>(std::ceil(kLoadBudget / heights.body)) : count;
    mFirstRecord = std::clamp<uint64_t>(offset, 1, count);
    mLastRecord = std::min(count, mFirstRecord + std::max<uint64_t>(fitting, 1) - 1);
}

bool MultiRowViewManager::EnsureRecordLoaded(uint64_t offset) {
    const uint64_t record = offset == 0 ? mSource->GetRecordCount() : offset;
    if (mFirstRecord != 0 && record >= mFirstRecord && record <= mLastRecord) return false;
    LoadFrom(record);
    return true;
}

bool MultiRowViewManager::NeedsScrollCorrection() const {
    return mFirstRecord != 0 && mLastRecord > mSource->GetRecordCount();
}

void MultiRowViewManager::RebuildFromTopCursor() {
    LoadFrom(std::max<uint64_t>(mFirstRecord, 1));
}

void MultiRowViewManager::Reset() {
    mFirstRecord = 0;
    mLastRecord = 0;
    mGroups.reset();
    mGroupsKnown = false;
}
