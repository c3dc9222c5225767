#include "layout/render/rows/MultiRowViewManager.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/DSDocWindow.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutViewBuilder.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>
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

int32_t MultiRowViewManager::FindPartIndex(int32_t type) const {
    const Quarn::LayoutPartList* parts = mSource->GetPartList();
    return parts ? parts->FindPart(type) : -1;
}

MultiRowViewManager::Heights MultiRowViewManager::GetHeights() const {
    Heights heights;
    const Quarn::LayoutPartList* parts = mSource->GetPartList();
    if (!parts) return heights;
    auto heightOf = [parts](int32_t type) -> Coord {
        const LayoutPart* part = parts->GetPart(parts->FindPart(type));
        return part ? part->GetHeight() : Coord(0);
    };
    heights.leading = heightOf(LayoutPart::kLeadingGrandSummaryPart);
    heights.body = heightOf(LayoutPart::kBodyPart);
    heights.trailing = heightOf(LayoutPart::kTrailingGrandSummaryPart);
    if (mSource->HasNewRecordRow()) heights.newRecord = heights.body;
    return heights;
}

bool MultiRowViewManager::HasSlot(uint64_t offset, int32_t slot) const {
    const uint64_t count = mSource->GetRecordCount();
    if (offset < 1 || offset > count) return false;
    switch (slot) {
    case kLeadingSummary:
        return offset == 1 && FindPartIndex(LayoutPart::kLeadingGrandSummaryPart) >= 0;
    case kBody:
        return FindPartIndex(LayoutPart::kBodyPart) >= 0;
    case kTrailingSummary:
        return offset == count && FindPartIndex(LayoutPart::kTrailingGrandSummaryPart) >= 0;
    case kNewRecord:
        return offset == count && mSource->HasNewRecordRow() && FindPartIndex(LayoutPart::kBodyPart) >= 0;
    default:
        return false;
    }
}

Coord MultiRowViewManager::SlotTop(uint64_t offset, int32_t slot, const Heights& heights) const {
    const Coord records = static_cast<double>(mSource->GetRecordCount());
    switch (slot) {
    case kLeadingSummary:
        return 0;
    case kBody:
        return heights.leading + static_cast<double>(offset - 1) * heights.body;
    case kTrailingSummary:
        return heights.leading + records * heights.body;
    default:
        return heights.leading + records * heights.body + heights.trailing;
    }
}

Coord MultiRowViewManager::SlotHeight(int32_t slot, const Heights& heights) const {
    constexpr Coord Heights::*kSlotHeights[] = {&Heights::leading, &Heights::body, &Heights::trailing,
                                                &Heights::newRecord};
    return heights.*kSlotHeights[slot];
}

void MultiRowViewManager::FillRowEntry(StackedRowEntry& entry, uint64_t offset, int32_t slot,
                                       Coord rowOffset) {
    constexpr int32_t kSlotPartTypes[] = {LayoutPart::kLeadingGrandSummaryPart, LayoutPart::kBodyPart,
                                          LayoutPart::kTrailingGrandSummaryPart, LayoutPart::kBodyPart};
    const int32_t partIndex = FindPartIndex(kSlotPartTypes[slot]);
    const LayoutPart* part = mSource->GetPartList()->GetPart(partIndex);
    const bool emptyRow = slot == kNewRecord;
    const bool altRow = !emptyRow && part && part->UseAltStyling() && offset % 2 == 0;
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
    const auto& info = static_cast<const MultiRowViewPartViewInstanceInfo&>(current);
    uint64_t offset = info.GetOffset();
    int32_t slot = info.GetSlot();
    const uint64_t count = mSource->GetRecordCount();
    while (offset <= count) {
        if (++slot > kNewRecord) {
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
    const auto& info = static_cast<const MultiRowViewPartViewInstanceInfo&>(current);
    uint64_t offset = std::min(info.GetOffset(), mSource->GetRecordCount() + 1);
    int32_t slot = info.GetSlot();
    while (offset >= 1) {
        if (--slot < kLeadingSummary) {
            slot = kNewRecord;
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
    const Heights heights = GetHeights();
    const Coord p = std::max<double>(position, 0);
    uint64_t offset = 0;
    int32_t slot = kLeadingSummary;
    const Coord bodiesBottom = heights.leading + static_cast<double>(count) * heights.body;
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
        FillRowEntry(entry, offset, kBody, -(exact - std::floor(exact)) * heights.body);
        mFirstRecord = mLastRecord = offset;
        return true;
    } else if (heights.body > 0 && p < bodiesBottom) {
        offset = std::min<uint64_t>(count, static_cast<uint64_t>((p - heights.leading) / heights.body) + 1);
        slot = kBody;
    } else {
        offset = count;
        for (slot = kTrailingSummary; slot <= kNewRecord; ++slot) {
            if (HasSlot(count, slot) && p < SlotTop(count, slot, heights) + SlotHeight(slot, heights)) break;
        }
        if (slot > kNewRecord) return false;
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
    return info.GetSlot() == kNewRecord || !mSource->IsRecordHeld(info.GetOffset());
}

CoordRect MultiRowViewManager::CalcDocumentRect(bool withSummaries) {
    const uint64_t count = mSource->GetRecordCount();
    const Heights heights = GetHeights();
    const Coord bodies = static_cast<double>(count) * heights.body;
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
    const Heights heights = GetHeights();
    Coord top = SlotTop(record, kBody, heights);
    Coord bottom = top + heights.body;
    if (!bodyOnly) {
        if (record == 1) top = 0;
        if (record == count) bottom = SlotTop(count, kNewRecord, heights) + heights.newRecord;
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
}
