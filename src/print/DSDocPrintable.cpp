#include "print/DSDocPrintable.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/KTPosition.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/TextView.h"
#include "layout/render/LayoutBackgroundView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewBuilder.h"
#include "layout/render/ViewTreeLookups.h"
#include "layout/render/rows/PartsView.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/DataAccessFilter.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "print/DSDocPageArranger.h"
#include "layout/window/DSDocPreviewController.h"
#include "print/DSDocPrintProducer.h"
#include "print/LayoutViewSliding.h"
#include "print/PageEntry.h"
#include "print/PrintedPartViews.h"
#include "print/PrintingFile.h"
#include "print/SlideRecorder.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

bool IsHeaderOrFooter(int32_t type) {
    return type == Quarn::LayoutPart::kTitleHeaderPart || type == Quarn::LayoutPart::kHeaderPart ||
           type == Quarn::LayoutPart::kFooterPart || type == Quarn::LayoutPart::kTitleFooterPart;
}

/// Acts on every layout-object view of the layout view as they stand before
/// the first act. A container that builds its contents anew takes the views
/// it held away: those are passed over, never reached once gone.
template <class Act> void ForEachObjectView(LayoutView& layoutView, Act act) {
    std::vector<LayoutObjectView*> views;
    CollectLayoutObjectViews(&layoutView, views, false);
    std::vector<ViewID> ids;
    ids.reserve(views.size());
    for (const LayoutObjectView* view : views)
        ids.push_back(view->ID());
    for (const ViewID id : ids)
        if (auto* view = dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(id))) act(*view);
}

std::vector<PageEntry> ReadEntries(IDocPreviewController& controller, int64_t page, bool& found) {
    std::vector<PageEntry> entries;
    Quarn::KTPosition position;
    found = controller.FindPageEntries(page, position);
    if (!found) return entries;
    for (uint16_t index = 1;; ++index) {
        std::vector<uint8_t> bytes;
        if (position.Get(Quarn::KTInt16Key(index), bytes) == 0) break;
        PageEntry entry;
        if (entry.FromBytes(bytes.data(), bytes.size())) entries.push_back(entry);
    }
    return entries;
}

// While one part is drawn the other parts' views stay out of the picture:
// they were drawn when their own entries came.
class OnlyChildShown {
public:
    OnlyChildShown(IView& parent, IView* shown) {
        for (IView* child : parent.GetChildren())
            if (child != shown && child->IsVisible()) {
                child->SetVisible(false);
                mHidden.push_back(child);
            }
    }
    ~OnlyChildShown() {
        for (IView* child : mHidden)
            child->SetVisible(true);
    }

private:
    std::vector<IView*> mHidden;
};

/// What a page's drawing needs around it, undone in reverse when the page
/// ends however it ends: the reference graphics' text on a target without
/// its own, the window drawing into the page, the file printing, the proxies
/// in printing mode with their caches purged, view messages on, and the
/// window's data seen as its account may see it.
class PageSetUp {
public:
    PageSetUp(DSDocPrintProducer& producer, DSDocWindow& window, IGraphics& graphics)
        : file(GetPrintingFile(window.GetFileUser())), mProducer(producer), mWindow(window),
          mGraphics(graphics), mOwnText(GetTextImplementation(graphics)),
          mProxies(window.GetRenderProxyManager()), mMessages(IView::GetMessagesEnabled()) {
        IGraphics* reference = mProducer.AcquireGraphics();
        if (!mOwnText && reference) SetTextImplementation(mGraphics, GetTextImplementation(*reference));
        mOldDrawing = mWindow.GetDrawingGraphics();
        mWindow.SetDrawingGraphics(&mGraphics);
        if (file) file->SetPrintingInProgress(true);
        if (mProxies) {
            mWasPrinting = mProxies->IsPrinting();
            mProxies->SetPrinting(true);
            mProxies->PurgeRenderCaches();
        }
        IView::SetMessagesEnabled(true);
        mFilter = std::make_unique<Quarn::DataAccessFilter>(mWindow);
    }
    ~PageSetUp() {
        mFilter.reset();
        if (file) file->SetPrintingInProgress(false);
        IView::SetMessagesEnabled(mMessages);
        if (mProxies) {
            mProxies->PurgeRenderCaches();
            mProxies->SetPrinting(mWasPrinting);
        }
        mWindow.SetDrawingGraphics(mOldDrawing);
        SetTextImplementation(mGraphics, mOwnText);
        mProducer.ReleaseGraphics();
    }
    PageSetUp(const PageSetUp&) = delete;
    PageSetUp& operator=(const PageSetUp&) = delete;

    PrintingFile* const file;

private:
    DSDocPrintProducer& mProducer;
    DSDocWindow& mWindow;
    IGraphics& mGraphics;
    XGraphicsTextEmulation* mOwnText;
    LayoutObjectRenderProxyManager* mProxies;
    bool mMessages;
    bool mWasPrinting{false};
    IGraphics* mOldDrawing{nullptr};
    std::unique_ptr<Quarn::DataAccessFilter> mFilter;
};

/// The layout view's own drawing once more, over what the page's parts
/// cover, as the last part above the footers: a list's filler between its
/// rows and the footer. A list outside layout mode draws it straight, clipped
/// to the parts; otherwise the page renderer draws the view without its
/// children.
void DrawContentPass(DSDocWindow& window, LayoutView& layoutView, int16_t lastBodyPart,
                     const Quarn::CoordRect& content, const XPrintablePageWithViewsHelper& renderer,
                     const XPrintTransform& transform, IGraphics& graphics) {
    const Quarn::CoordRect frame = layoutView.GetFrame();
    layoutView.SetPrintPage(frame, lastBodyPart, window.GetPrintPageCounter());
    if (window.IsTableView() && window.GetUserMode() != Quarn::DataEntryView::kLayoutMode) {
        graphics.SaveState();
        graphics.Translate(transform.offset.x, transform.offset.y);
        if (transform.scale > 0 && transform.scale != 1) graphics.Scale(transform.scale, transform.scale);
        graphics.ClipToRect(content);
        graphics.Translate(frame.x, frame.y);
        layoutView.DrawView(graphics, {content.x - frame.x, content.y - frame.y, content.width, content.height});
        graphics.RestoreState();
        return;
    }
    std::vector<IView*> hidden;
    for (IView* child : layoutView.GetChildren())
        if (child->IsVisible()) {
            child->SetVisible(false);
            hidden.push_back(child);
        }
    renderer.DrawPage(graphics);
    for (IView* child : hidden)
        child->SetVisible(true);
}

} // namespace

DSDocPrintable::DSDocPrintable(Quarn::OVWindowModel& window, DSDocPrintProducer& producer, bool forPreview)
    : mWindow(window), mProducer(producer), mForPreview(forPreview) {
    if (Quarn::DBRowSet* rows = window.GetRowSet()) {
        mCursor = new Quarn::DBRecordCursor(rows, 1);
        mCursor->AddReference();
    }
    if (auto* doc = dynamic_cast<DSDocWindow*>(&window))
        mController = forPreview ? doc->GetActivePreviewController()
                                : static_cast<IDocPreviewController*>(&doc->GetPreviewController());
    mFactory = producer.CreateLayoutObjectViewFactory();
    mPartViews = std::make_unique<PartViewCache>(mFactory);
}

DSDocPrintable::~DSDocPrintable() {
    mPartViews.reset();
    mProducer.DisposeLayoutObjectViewFactory(mFactory);
    if (mCursor) mCursor->RemoveReference();
}

int32_t DSDocPrintable::CountPages(const IPrintInfo* info, IGraphics* graphics, bool& ok) {
    ok = false;
    const Quarn::DBRowSet* rows = mWindow.GetRowSet();
    if (!info || !rows || rows->IsEmpty() || !mController) return 0;
    ok = true;
    if (mPageCount > 0) return mPageCount;

    DSDocPageArranger* arranger = mProducer.CreatePageArranger();
    if (!arranger) {
        ok = false;
        return 0;
    }
    Quarn::CoordSize size = info->pageRect.Size();
    if (info->scaleFactor > 0 && info->scaleFactor != 1) {
        size.width = size.width / info->scaleFactor;
        size.height = size.height / info->scaleFactor;
    }
    const Quarn::CoordRect pageRect{Quarn::Coord(0), Quarn::Coord(0), size.width, size.height};
    IGraphics* acquired = graphics ? nullptr : mProducer.AcquireGraphics();
    (void)acquired;
    const int64_t lastPageWanted = mController->GetLastPage();
    if (info->lastPage != 0) mController->SetLastPage(info->lastPage);
    arranger->SetPrintType(mProducer.GetPrintType());
    arranger->Arrange(info->marginA, info->marginC, info->marginB, info->marginD, pageRect);
    if (info->lastPage != 0) mController->SetLastPage(lastPageWanted);
    if (arranger->GetError().IsError()) {
        ok = false;
    } else {
        // A range ending early arranges only its pages: the count is of those.
        mPageCount = arranger->GetPageCount() == 9999 ? int32_t(mController->GetStoredPageCount())
                                                      : arranger->GetPageCount();
    }
    if (!graphics) mProducer.ReleaseGraphics();
    mProducer.DisposePageArranger(arranger);
    return ok ? mPageCount : 0;
}

bool DSDocPrintable::PrintPage(XViewPrintOperationCommon& operation, IGraphics& graphics, int32_t page,
                               const Quarn::CoordRect& pageRect, const XPrintTransform& transform) {
    if (page <= 0 || (mPageCount > 0 && page > mPageCount)) return false;
    const IPrintInfo& info = operation.GetPrintInfo();
    const bool facing = info.facingPages;
    const Quarn::Coord shift = Quarn::Coord(std::fabs(double(info.marginD - info.marginB)));
    const bool aligned = info.marginA == info.marginB;
    const Quarn::DBRowSet* rows = mWindow.GetRowSet();
    auto* window = dynamic_cast<DSDocWindow*>(&mWindow);
    if (!rows || rows->IsEmpty() || !mController || !window || !mCursor) return true;
    bool found = false;
    const std::vector<PageEntry> entries = ReadEntries(*mController, page, found);
    if (!found) return false;
    const Quarn::OVLayout* layout = window->GetLayout();
    if (!layout) return true;

    int64_t printTime = 0;
    mProducer.GetPrintTime(printTime);
    const int16_t offset = mProducer.GetPageNumberOffset();
    const PageSetUp setUp(mProducer, *window, graphics);
    const uint32_t renderFlags = GetPrintRenderFlags(mProducer.GetPrintType());
    auto* topLevel = new DSDocPrintingTopLevelView;
    topLevel->SetFrame(pageRect);
    const XPrintablePageWithViewsHelper renderer(pageRect, transform, topLevel);
    // The texts of the page's views are laid out as their views are built.
    window->ActivateTextHost(topLevel);

    // What the page's parts cover, and the last part above the footers: the
    // layout view's second pass fills between them.
    Quarn::CoordRect content;
    bool haveContent = false;
    int16_t lastBodyPart = -1;
    for (const PageEntry& entry : entries) {
        const Quarn::LayoutPart* part = layout->GetPartList().GetPart(entry.partIndex);
        if (!part) continue;
        const Quarn::CoordRect frame{entry.destination.x + pageRect.x, entry.y - entry.printed + pageRect.y,
                                     pageRect.width, part->GetHeight()};
        const bool footer = part->GetType() == Quarn::LayoutPart::kFooterPart ||
                            part->GetType() == Quarn::LayoutPart::kTitleFooterPart;
        if (!haveContent) {
            content = frame;
            haveContent = true;
        } else if (footer) {
            content.height = std::max(content.Bottom(), frame.Bottom()) - content.y;
        } else {
            const Quarn::Coord bottom = std::max(content.Bottom(), frame.Bottom());
            content.y = std::min(content.y, frame.y);
            content.height = bottom - content.y;
        }
        if (!footer) lastBodyPart = entry.partIndex;
    }

    bool result = true;
    bool firstDrawn = true;
    bool secondPassDone = false;
    LayoutObjectRenderProxyManager* proxies = window->GetRenderProxyManager();
    const bool tableView = window->IsTableView() && window->GetUserMode() != Quarn::DataEntryView::kLayoutMode;
    for (size_t index = 0; index < entries.size(); ++index) {
        const PageEntry& entry = entries[index];
        const Quarn::LayoutPart* part = layout->GetPartList().GetPart(entry.partIndex);
        if (!part) continue;
        const int32_t type = part->GetType();
        const int32_t counter = offset + entry.pageNumber;
        window->SetPrintPageCounter(counter);
        Quarn::CoordRect area = pageRect;
        if (facing && ((counter % 2 != 0 && aligned) || (counter % 2 == 0 && !aligned))) area.x = area.x - shift;
        PartViews views = GetPartViews(*mPartViews, entry, area, *window, *mCursor, printTime, renderFlags, *topLevel);
        if (!views.set) continue;
        LayoutView* layoutView = views.set->controller->GetLayoutView();
        LayoutViewBuilder* builder = views.set->controller->GetOrCreateViewBuilder();
        // A kept view set whose part began on the page before shows the whole
        // part again, contents built, before this page's share is cut out.
        if (!views.fresh && entry.y < entry.printed && builder) {
            const bool wasContinuing = builder->GetPassBuildFlag();
            builder->SetPassBuildFlag(true);
            ForEachObjectView(*layoutView,
                              [builder](LayoutObjectView& view) { view.SetSlideState(LayoutObjectView::kUnslid, builder); });
            builder->SetPassBuildFlag(wasContinuing);
        }
        layoutView->SetPrintPage(area, entry.partIndex, counter);
        // Views built where the part was not yet placed wait to be shown; on
        // paper everything placed is shown, and they build their contents now.
        ForEachObjectView(*layoutView, [](LayoutObjectView& view) { view.PrepareForPrintedPage(); });
        if (proxies) {
            proxies->RefreshSubtreeAndResetScroll(layoutView);
            Viewkit::DeliverPostedMessages();
            proxies->SendQueuedViewUpdates();
        }
        if (IView* background = layoutView->GetBackgroundView()) background->SetVisible(firstDrawn);
        layoutView->SetFollowingPart(!firstDrawn);
        firstDrawn = false;
        DSDocPrintableBreakFunctor& breaks = topLevel->GetBreakFunctor();
        breaks.SetBreakKind(type);
        if (entry.split)
            breaks.SetBreak(entry.breakPartTop, entry.breakPosition, entry.resumePosition);
        else
            breaks.ClearBreak();

        SlideRecorder recorder(*mController, page, int16_t(index + 1), renderFlags);
        bool replayed = false;
        if (!IsHeaderOrFooter(type)) replayed = recorder.Replay(*layoutView, entry.partIndex);
        if (!replayed) {
            recorder.SetRecording(false);
            RegisterSlidingObjects(*layoutView, recorder, entry.partIndex, *mCursor);
        }
        ApplySlidingAndHiding(*layoutView, recorder);

        Viewkit::DeliverPostedMessages();
        if (proxies) proxies->SendQueuedViewUpdates();
        window->FlushPortalUpdatesAndActivate(views.set->partsView);
        Viewkit::DeliverPostedMessages();
        if (proxies) proxies->SendQueuedViewUpdates();
        Viewkit::DeliverPostedMessages();
        layoutView->PrepareObjectViewsForPagePrint(entry.breakPosition);
        // The part's texts draw against the page's break: a line the break
        // cuts waits for the next page, which leaves out what this one drew.
        layoutView->PrepareObjectViewsForPageLayout(entry.split ? &breaks : nullptr);
        // What readying built (a view shown for the first time) takes its
        // messages and lays out its texts before the page is drawn.
        Viewkit::DeliverPostedMessages();
        if (proxies) proxies->SendQueuedViewUpdates();
        Viewkit::DeliverPostedMessages();
        {
            const OnlyChildShown only(*topLevel, layoutView);
            if (tableView) {
                // A table's rows lie on its background: it is filled once,
                // before the first part, and no part's pass fills it again
                // over the parts drawn before.
                if (!secondPassDone && haveContent) {
                    secondPassDone = true;
                    DrawContentPass(*window, *layoutView, lastBodyPart, content, renderer, transform, graphics);
                    layoutView->SetPrintPage(area, entry.partIndex, counter);
                }
                layoutView->SetSuppressDrawing(true);
                renderer.DrawPage(graphics);
                layoutView->SetSuppressDrawing(false);
            } else {
                renderer.DrawPage(graphics);
                if (!secondPassDone && haveContent && type != Quarn::LayoutPart::kTitleHeaderPart &&
                    type != Quarn::LayoutPart::kHeaderPart) {
                    secondPassDone = true;
                    DrawContentPass(*window, *layoutView, lastBodyPart, content, renderer, transform, graphics);
                }
            }
        }
        // The functor ends with the page; a kept view set must not reach it.
        layoutView->PrepareObjectViewsForPageLayout(nullptr);
        views.set->clip->SetFrame({});
        views.singleUse.reset();
        if (setUp.file && !setUp.file->GetContinuePrinting()) {
            result = false;
            break;
        }
    }
    TextViewWindowDestroyed(topLevel->ID());
    topLevel->Release();
    return result;
}
