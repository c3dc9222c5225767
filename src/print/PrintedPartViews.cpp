/*
 * Supplies the views that draw one part of a layout on a printed page. GetPartViews takes the set
 * cached for the part's type or has BuildSet make a new one, hangs its layout view under the
 * top-level view, then runs ConfigureLayoutView and PlaceInClip on it. Those two run for cached
 * and new sets alike, so frames, flags and print values that change from entry to entry belong
 * there and not in BuildSet. The nesting is layout view, clip, parts view.
 */
#include "print/PrintedPartViews.h"

#include "dbcore/DBCursor.h"
#include "layout/window/DSDocWindow.h"
#include "layout/render/ColumnHeaderViews.h"
#include "layout/render/LayoutBackgroundView.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewBuilder.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "print/PageEntry.h"
#include "viewkit/CVComposite.h"
#include "viewkit/Viewkit.h"

#include <algorithm>

using Quarn::Coord;
using Quarn::CoordRect;
using Quarn::LayoutPart;

namespace {

/// The background follows the layout view's size both ways.
constexpr uint32_t kBackgroundAutoresizing = 18;

// A type that is true here bypasses the cache twice: no kept set is looked up for it, and its new
// set goes to the caller instead of being stored.
bool IsSharedType(int32_t type) {
    return type == LayoutPart::kLeadingGrandSummaryPart || type == LayoutPart::kLeadingSubSummaryPart ||
           type == LayoutPart::kTrailingSubSummaryPart || type == LayoutPart::kTrailingGrandSummaryPart;
}

/// Frames the layout view for the entry's page area and tells it the job's render flags.
void ConfigureLayoutView(PartViewSet& set, const PageEntry& entry, const CoordRect& area,
                         Quarn::DBRecordCursor& cursor, int64_t printTime, uint32_t renderFlags) {
    LayoutView* layoutView = set.controller->GetLayoutView();
    layoutView->SetFrame(area);
    // Flags are only added, so a reused view keeps those it was given for earlier entries.
    layoutView->SetPrintFlags(layoutView->GetPrintFlags() | renderFlags | LayoutView::kPrintingFlag);
    set.controller->SetPrintTime(printTime);
    // Passed again for each entry, as a cached controller still holds the record number and cursor
    // of the entry before. The controller keeps the cursor's address, not a copy.
    set.controller->SetPrintRecord(entry.printRecordNumber, &cursor);
    if (IView* background = layoutView->GetBackgroundView()) background->SetVisible(true);
}

/// Places the part where the entry put it and clips it to what this page shows of it.
void PlaceInClip(PartViewSet& set, const PageEntry& entry, const CoordRect& area, const DSDocWindow& window) {
    const Quarn::OVLayout* layout = window.GetLayout();
    const LayoutPart* part = layout ? layout->GetPartList().GetPart(entry.partIndex) : nullptr;
    if (!part) return;
    const int32_t type = part->GetType();
    // The whole part's frame, moved up by entry.printed. With area.y 0, entry.y 0 and printed 300,
    // a part 700 high runs from -300 to 400. If the destination starts at 0 and is 200 high, the
    // clip is 0 to 200 and shows the part's units 300 to 500.
    const CoordRect frame{entry.destination.x + area.x, entry.y - entry.printed + area.y, area.width,
                          part->GetHeight()};
    // Single precision, as the page was arranged.
    const float fx = static_cast<float>(frame.x.Value());
    const float fy = static_cast<float>(frame.y.Value());
    float width = static_cast<float>(area.width.Value());
    if (layout->HasLayoutFlag(Quarn::OVLayout::kPrintColumnsFlag) &&
        (type == LayoutPart::kBodyPart || type > LayoutPart::kTitleFooterPart))
        width = static_cast<float>(layout->GetColumnWidth().Value());
    const float top = std::max(static_cast<float>(area.y + entry.destination.y), fy);
    // Keeps the clip inside the area's right edge: with an area 500 wide, destination.x 300 and a
    // column 250 wide, the clip gets 200.
    const float clipWidth = std::min(width, static_cast<float>(area.width - entry.destination.x));
    const bool header = type == LayoutPart::kTitleHeaderPart || type == LayoutPart::kHeaderPart;
    // A header's clip reaches to the foot of the area and skips the intersection with the part's
    // frame, so what hangs below a header part is not cut at the part's own height.
    const float clipHeight = header ? static_cast<float>(area.y + area.height) - top
                                    : static_cast<float>(entry.destination.height.Value());
    CoordRect clip{fx, top, clipWidth, clipHeight};
    if (!header) clip = clip.Intersection(frame);
    set.clip->SetFrame(clip);
    // The part's objects keep their layout places: the view shows the layout
    // from the part's top. Its band is placed from the bounds, so they are
    // set first, and a band placed under other bounds is placed again.
    const Quarn::CoordPoint origin{Coord(0), part->GetTop()};
    // Read before either setter runs, because the test below needs the old origin and size.
    const Quarn::CoordRect before = set.partsView->GetBounds();
    set.partsView->SetBoundsOrigin(origin);
    // The parts view is a child of the clip, so the clip's corner is subtracted from its frame.
    set.partsView->SetFrame({frame.x - clip.x, frame.y - clip.y, frame.width, frame.height});
    if (!(before.Origin() == origin) && before.Size() == set.partsView->GetBounds().Size())
        set.partsView->UpdatePartBlocks(true, false);
}

/// A table prints its column titles as it shows them: a row of them along
/// the foot of the header part, in front of the part's own objects.
void AddTableColumnHeaders(PartsView& partsView, const PageEntry& entry, DSDocWindow& window) {
    const Quarn::OVLayout* layout = window.GetLayout();
    const LayoutPart* part = layout ? layout->GetPartList().GetPart(entry.partIndex) : nullptr;
    if (!part || part->GetType() != LayoutPart::kHeaderPart || !window.IsTableView() ||
        window.GetUserMode() == Quarn::DataEntryView::kLayoutMode)
        return;
    // Capped at the part's height: a row of 20 in a part 14 high becomes 14 and starts at the
    // part's top. With a part at 100 that is 50 high, a row of 20 is placed at 130.
    const Coord height = std::min<Coord>(layout->GetTableHeaderSize(), part->GetHeight());
    if (height <= 0) return;
    auto* header = new CVColumnHeaderView;
    Viewkit::AutoReleaseView(header);
    header->SetDataEntryView(&window);
    partsView.AddChild(header);
    // The parts view shows the layout from the part's top.
    header->SetFrame({0, part->GetTop() + part->GetHeight() - height, window.GetLayoutContentWidth(), height});
    header->Init();
}

// Builds the tree without final frames, since PlaceInClip sets them for each entry. The row
// context does take this entry's record; a later entry that reuses the set replaces it through
// SetRowRecord.
std::unique_ptr<PartViewSet> BuildSet(PartViewCache& cache, const PageEntry& entry, DSDocWindow& window,
                                      DSDocPrintingTopLevelView& topLevel) {
    auto set = std::make_unique<PartViewSet>();
    set->partIndex = entry.partIndex;
    set->controller = std::make_unique<DSDocPrintLVController>(window, cache.GetFactory());
    LayoutView* layoutView = set->controller->CreateLayoutView(&topLevel);
    // The parts view shows the entry's record, whatever the window shows.
    auto* partsView =
        new PartsView(window, window.GetRenderProxyManager(), new RowContext{entry.rowKey, entry.rowOffset});
    Viewkit::AutoReleaseView(partsView);
    partsView->SetOwningLayoutView(layoutView);
    partsView->AddShownPart(entry.partIndex);
    auto* clip = new CVComposite;
    Viewkit::AutoReleaseView(clip);
    clip->AddChild(partsView);
    layoutView->AddChild(clip);
    layoutView->SetPartsView(partsView);
    // Plain pointers: the set does not release these views, so they are good only while the tree
    // built here stands.
    set->partsView = partsView;
    set->clip = clip;
    if (LayoutViewBuilder* builder = set->controller->GetOrCreateViewBuilder()) {
        partsView->BuildPartBlockViews();
        builder->BuildObjectViewsForParts(*partsView, LayoutViewBuilder::GetPartObjects(window, entry.partIndex),
                                          window, false);
    }
    // Follows the object views so that the titles end up in front of them.
    AddTableColumnHeaders(*partsView, entry, window);
    if (IView* background = layoutView->GetBackgroundView()) {
        layoutView->AddChild(background);
        // The background is added last, after the clip, and would cover the part if it stayed
        // there.
        layoutView->SendChildViewToBack(background);
        // The layout view has not yet got the page's area here. The resizing mask carries the
        // background along when ConfigureLayoutView sets that frame.
        background->SetFrame(layoutView->GetBounds());
        background->SetAutoresizingMask(kBackgroundAutoresizing);
    }
    return set;
}

} // namespace

DSDocPrintLVController::DSDocPrintLVController(DSDocWindow& window, LayoutObjectViewFactory* factory)
    : mWindow(window), mFactory(factory) {}

// The layout view may be held elsewhere and outlive this object, so its link back is cut first.
// The builder was made with a plain pointer to the view and therefore goes before the reference to
// it.
DSDocPrintLVController::~DSDocPrintLVController() {
    if (mLayoutView) {
        mLayoutView->ClearController();
        if (mLayoutView->GetParent()) mLayoutView->RemoveFromParent();
    }
    mBuilder.reset();
    mLayoutView = nullptr;
}

LayoutView* DSDocPrintLVController::CreateLayoutView(IView* parent) {
    auto* view = new LayoutView;
    mLayoutView = view;
    // Gives up the reference the view was created with, once mLayoutView has taken its own. In the
    // other order the view could be gone before it is kept.
    view->Release();
    view->Initialize(&mWindow, this);
    if (parent) parent->AddChild(view);
    return view;
}

// CreateLayoutView must have run before the first call: the builder is given the layout view once,
// when it is made, and is not told of a later one.
LayoutViewBuilder* DSDocPrintLVController::GetOrCreateViewBuilder() {
    if (!mBuilder)
        mBuilder = std::make_unique<LayoutViewBuilder>(&mWindow, mLayoutView.get(), mFactory,
                                                       mWindow.GetRenderProxyManager());
    return mBuilder.get();
}

DSDocPrintingTopLevelView::DSDocPrintingTopLevelView() {
    // Not orphaned: its views take messages and draw as a window's do.
    SetIsWindowRoot(true);
}

PartViewSet::~PartViewSet() {
    controller.reset();
}

// Slots run from 0 to 11, and a type outside them finds nothing.
PartViewSet* PartViewCache::GetCached(int32_t partType) const {
    return partType >= 0 && partType < kSlots ? mSets[partType].get() : nullptr;
}

// A set kept earlier for the type is destroyed by the assignment, so a PartViews::set that points
// to it must no longer be in use.
void PartViewCache::Store(int32_t partType, std::unique_ptr<PartViewSet> set) {
    if (partType >= 0 && partType < kSlots) mSets[partType] = std::move(set);
}

PartViews GetPartViews(PartViewCache& cache, const PageEntry& entry, const CoordRect& area, DSDocWindow& window,
                       Quarn::DBRecordCursor& cursor, int64_t printTime, uint32_t renderFlags,
                       DSDocPrintingTopLevelView& topLevel) {
    PartViews views;
    const Quarn::OVLayout* layout = window.GetLayout();
    const LayoutPart* part = layout ? layout->GetPartList().GetPart(entry.partIndex) : nullptr;
    // Without a layout or a part the result has a null set, which callers must test for.
    if (!part) return views;
    const int32_t type = part->GetType();
    // An entry with an empty row key leaves the cursor where it stands.
    if (!entry.rowKey.IsEmpty()) (void)cursor.Set(entry.rowKey);
    PartViewSet* cached = IsSharedType(type) ? nullptr : cache.GetCached(type);
    // The type alone is not enough: a set built for part 3 does not serve part 4 of the same type.
    // A new set is built then and takes over the slot.
    if (cached && cached->partIndex == entry.partIndex) {
        cached->partsView->SetRowRecord({entry.rowKey, entry.rowOffset});
        views.set = cached;
    } else {
        while (!topLevel.GetChildren().empty())
            topLevel.GetChildren().back()->RemoveFromParent();
        std::unique_ptr<PartViewSet> set = BuildSet(cache, entry, window, topLevel);
        // Taken before the set is moved below; the move changes the owner, not the address.
        views.set = set.get();
        views.fresh = true;
        if (IsSharedType(type)) {
            views.disposeAfterUse = true;
            views.singleUse = std::move(set);
        } else {
            cache.Store(type, std::move(set));
        }
    }
    // A cached set's layout view went with the top-level view's children.
    LayoutView* layoutView = views.set->controller->GetLayoutView();
    if (layoutView->GetParent() != &topLevel) {
        if (layoutView->GetParent()) layoutView->RemoveFromParent();
        topLevel.AddChild(layoutView);
    }
    ConfigureLayoutView(*views.set, entry, area, cursor, printTime, renderFlags);
    PlaceInClip(*views.set, entry, area, window);
    return views;
}
