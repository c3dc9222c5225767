#include "print/DSDocPrintable.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/KTPosition.h"
#include "docwindow/DSDocWindow.h"
#include "layout/render/LayoutBackgroundView.h"
#include "layout/render/LayoutView.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "print/DSDocPageArranger.h"
#include "print/DSDocPreviewController.h"
#include "print/DSDocPrintProducer.h"
#include "print/PageEntry.h"
#include "print/PrintedPartViews.h"
#include "print/SlideRecorder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool IsHeaderOrFooter(int32_t type) {
    return type == Quarn::LayoutPart::kTitleHeaderPart || type == Quarn::LayoutPart::kHeaderPart ||
           type == Quarn::LayoutPart::kFooterPart || type == Quarn::LayoutPart::kTitleFooterPart;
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

    int64_t printTime = 0;
    mProducer.GetPrintTime(printTime);
    const int16_t offset = mProducer.GetPageNumberOffset();
    IGraphics* reference = mProducer.AcquireGraphics();
    XGraphicsTextEmulation* ownText = GetTextImplementation(graphics);
    if (!ownText && reference) SetTextImplementation(graphics, GetTextImplementation(*reference));
    const uint32_t renderFlags = GetPrintRenderFlags(mProducer.GetPrintType());
    const Quarn::OVLayout* layout = window->GetLayout();

    auto* topLevel = new DSDocPrintingTopLevelView;
    topLevel->SetFrame(pageRect);
    bool firstDrawn = true;
    for (size_t index = 0; index < entries.size(); ++index) {
        const PageEntry& entry = entries[index];
        const Quarn::LayoutPart* part = layout ? layout->GetPartList().GetPart(entry.partIndex) : nullptr;
        if (!part) continue;
        const int32_t counter = offset + entry.pageNumber;
        window->SetPrintPageCounter(counter);
        Quarn::CoordRect area = pageRect;
        if (facing && ((counter % 2 != 0 && aligned) || (counter % 2 == 0 && !aligned))) area.x = area.x - shift;
        PartViews views = GetPartViews(*mPartViews, entry, area, *window, *mCursor, printTime, renderFlags, *topLevel);
        if (!views.set) continue;
        LayoutView* layoutView = views.set->controller->GetLayoutView();
        layoutView->SetPrintPage(area, entry.partIndex, counter);
        if (IView* background = layoutView->GetBackgroundView()) background->SetVisible(firstDrawn);
        firstDrawn = false;
        topLevel->SetBreakKind(part->GetType());

        SlideRecorder recorder(*mController, page, int16_t(index + 1), renderFlags);
        const int32_t type = part->GetType();
        bool replayed = false;
        if (!IsHeaderOrFooter(type)) replayed = recorder.Replay(*layoutView, entry.partIndex);
        if (!replayed) {
            recorder.SetRecording(false);
            layoutView->RegisterSlidingObjects(recorder, entry.partIndex, *mCursor);
        }
        layoutView->ApplySlidingAndHiding(recorder);

        {
            const OnlyChildShown only(*topLevel, layoutView);
            XPrintablePageWithViewsHelper(pageRect, transform, topLevel).DrawPage(graphics);
        }
    }
    topLevel->Release();
    SetTextImplementation(graphics, ownText);
    mProducer.ReleaseGraphics();
    return true;
}
