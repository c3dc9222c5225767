#pragma once

#include "basekit/Coord.h"
#include "layout/render/LayoutViewController.h"
#include "print/PageBreakFunctors.h"
#include "viewkit/BaseView.h"
#include "viewkit/ITopLevelViewBackEnd.h"

#include <array>
#include <cstdint>
#include <memory>

class CVComposite;
class DSDocWindow;
class LayoutObjectViewFactory;
class LayoutView;
class LayoutViewBuilder;
class PartsView;
struct PageEntry;
namespace Quarn {
class DBRecordCursor;
}

/// The controller of one printed part's layout view: it builds the view for
/// the window with the print job's object-view factory, and keeps what the
/// page it prints on tells the part (the record's number in the job, the
/// print time, the cursor).
class DSDocPrintLVController : public LayoutViewController {
public:
    DSDocPrintLVController(DSDocWindow& window, LayoutObjectViewFactory* factory);
    ~DSDocPrintLVController() override;

    LayoutView* CreateLayoutView(IView* parent) override;
    LayoutView* GetLayoutView() const override { return mLayoutView.get(); }
    /// The form builder, made on first use; it builds as layout mode does
    /// while the window is in layout mode.
    LayoutViewBuilder* GetOrCreateViewBuilder() override;
    IView* GetActiveObjectView() const override { return nullptr; }
    DSDocWindow* GetWindowModel() const override { return &mWindow; }
    LayoutObjectViewFactory* GetObjectViewFactory() const override { return mFactory; }

    void SetPrintRecord(uint64_t number, Quarn::DBRecordCursor* cursor) {
        mPrintRecordNumber = number;
        mCursor = cursor;
    }
    uint64_t GetPrintRecordNumber() const { return mPrintRecordNumber; }
    Quarn::DBRecordCursor* GetCursor() const { return mCursor; }
    /// Seconds since the epoch, as the job took it.
    void SetPrintTime(int64_t time) { mPrintTime = time; }
    int64_t GetPrintTime() const { return mPrintTime; }

private:
    DSDocWindow& mWindow;
    LayoutObjectViewFactory* mFactory;
    Quarn::RefCountedObjPtr<LayoutView> mLayoutView;
    std::unique_ptr<LayoutViewBuilder> mBuilder;
    uint64_t mPrintRecordNumber{0};
    Quarn::DBRecordCursor* mCursor{nullptr};
    int64_t mPrintTime{0};
};

/// The off-screen root the printed parts' views hang under while a page is
/// arranged or printed: its own back end, presenting nothing, and the
/// page-break functor its texts consult.
class DSDocPrintingTopLevelView : public BaseBackedView, public ITopLevelViewBackEnd {
public:
    DSDocPrintingTopLevelView();

    void DisplayIfNeeded() override {}
    DSDocPrintableBreakFunctor& GetBreakFunctor() { return mBreak; }
    void SetBreakKind(int32_t kind) { mBreak.SetBreakKind(kind); }
    int32_t GetBreakKind() const { return mBreak.GetBreakKind(); }

private:
    DSDocPrintableBreakFunctor mBreak;
};

/// One printed part's views: the controller with its layout view, the parts
/// view that shows the single part, and the clip container that shows only
/// the piece of the part this page prints.
struct PartViewSet {
    PartViewSet() = default;
    ~PartViewSet();
    PartViewSet(const PartViewSet&) = delete;
    PartViewSet& operator=(const PartViewSet&) = delete;

    std::unique_ptr<DSDocPrintLVController> controller;
    PartsView* partsView{nullptr};
    CVComposite* clip{nullptr};
    int16_t partIndex{-1};
};

/// The view sets of one print job, one per part type. Grand summaries and
/// sub-summaries are never kept: several parts of a layout can share their
/// types, and each prints with its own views.
class PartViewCache {
public:
    static constexpr int32_t kSlots = 12;

    explicit PartViewCache(LayoutObjectViewFactory* factory) : mFactory(factory) {}
    LayoutObjectViewFactory* GetFactory() const { return mFactory; }
    /// The set kept for the part type; none when none is.
    PartViewSet* GetCached(int32_t partType) const;
    void Store(int32_t partType, std::unique_ptr<PartViewSet> set);

private:
    LayoutObjectViewFactory* mFactory;
    std::array<std::unique_ptr<PartViewSet>, kSlots> mSets;
};

/// The views a page entry prints with. A fresh set was built for it; a set
/// to dispose after use is held here and goes with this object.
struct PartViews {
    PartViewSet* set{nullptr};
    bool fresh{false};
    bool disposeAfterUse{false};
    std::unique_ptr<PartViewSet> singleUse;
};

/// The views for the entry's part, placed for it on the page's area: the
/// cached set of its type reconfigured, or a new set under the top-level view.
/// The cursor goes to the entry's record.
PartViews GetPartViews(PartViewCache& cache, const PageEntry& entry, const Quarn::CoordRect& area,
                       DSDocWindow& window, Quarn::DBRecordCursor& cursor, int64_t printTime, uint32_t renderFlags,
                       DSDocPrintingTopLevelView& topLevel);
