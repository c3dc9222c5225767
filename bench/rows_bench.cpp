// Building the rows of one screen of a list layout, over a found set of 100
// records and over one of 1,000,000: a row manager over a synthetic found set
// feeds a row stack, as the list view's builder has it, and the stack loads
// the screen at the top and in the middle of the set. The last line gives how
// many times longer the large set takes; it should stay near 1, since only the
// rows in sight are ever described or given views.

#include "layout/render/rows/MultiRowViewManager.h"
#include "layout/render/rows/PartsView.h"
#include "layout/render/rows/ScrollableViewStack.h"
#include "ovengine/LayoutPart.h"
#include "viewkit/CVComposite.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr double kHeader = 50;
constexpr double kBody = 30;
constexpr double kWidth = 720;
constexpr Quarn::CoordSize kScreen{kWidth, 600};
constexpr int kRuns = 300;

class RowView : public CVComposite, public IStackedViewObject {
public:
    bool IsInReusePool() const override { return mInPool; }
    void SetInReusePool(bool inPool) override { mInPool = inPool; }
    uint64_t record{0};

private:
    bool mInPool{false};
};

// The sample's list layout over `count` records keyed by their offsets.
class SyntheticRecords : public IMultiRowViewSource {
public:
    explicit SyntheticRecords(uint64_t count) : mCount(count) {
        mParts.AddPart(Quarn::LayoutPart::kHeaderPart, kHeader);
        mParts.AddPart(Quarn::LayoutPart::kBodyPart, kBody, Quarn::LayoutPart::kAltStylingOption);
    }
    const Quarn::LayoutPartList* GetPartList() const override { return &mParts; }
    uint64_t GetRecordCount() const override { return mCount; }
    Quarn::KTSerialKey<9> GetRecordKey(uint64_t offset) const override {
        return Quarn::KTSerialKey<9>(offset);
    }
    Quarn::Coord GetContentWidth() override { return kWidth; }
    bool HasNewRecordRow() const override { return false; }
    bool IsRecordHeld(uint64_t) override { return false; }
    IView* CreateRowView(int32_t, bool) override {
        auto* view = new RowView;
        Viewkit::AutoReleaseView(view);
        return view;
    }
    void BindRowView(IView& view, const RowContext& row, bool, bool) override {
        static_cast<RowView&>(view).record = row.offset;
    }
    void RowViewReshown(IView&, const RowContext&) override {}

private:
    Quarn::LayoutPartList mParts;
    uint64_t mCount;
};

// One list build: a new manager and stack, the screen loaded where it shows.
size_t BuildScreen(uint64_t records, double fractionDown) {
    MultiRowViewManager rows(std::make_unique<SyntheticRecords>(records));
    ScrollableViewStack stack(true);
    stack.SetProvider(&rows);
    const Quarn::CoordRect document = rows.CalcDocumentRect(true);
    stack.SetDocumentBounds(document);
    const double top = document.y + fractionDown * std::max<double>(document.height - kScreen.height, 0);
    stack.SetLoadRect({0, top, kScreen.width, kScreen.height});
    stack.Update();
    const size_t loaded = stack.GetLoadedRows().size();
    stack.UnloadAll();
    stack.RemoveAllViews();
    Viewkit::ForceFlushAutoReleasedViews();
    return loaded;
}

// The median time of a build, in microseconds, at the top and in the middle.
double MedianMicroseconds(uint64_t records, size_t& loaded) {
    std::vector<double> times;
    times.reserve(kRuns);
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        loaded = BuildScreen(records, 0) + BuildScreen(records, 0.5);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
    return times[kRuns / 2];
}

} // namespace

int main() {
    size_t smallRows = 0;
    size_t largeRows = 0;
    const double small = MedianMicroseconds(100, smallRows);
    const double large = MedianMicroseconds(1'000'000, largeRows);
    std::printf("one screen of rows, 100 records:       %9.1f us (%zu rows)\n", small, smallRows);
    std::printf("one screen of rows, 1,000,000 records: %9.1f us (%zu rows)\n", large, largeRows);
    std::printf("1,000,000 records take %.2f times as long as 100\n", large / small);
    return 0;
}
