// Copying and pasting layout objects as the engine's layout XML in a window of
// the sample in layout mode: Edit/Copy of 1,000 and 5,000 selected text
// objects (their XML written to the clipboard) and Edit/Paste of that XML
// (read back, checked and added to the layout), against expat parsing the
// same bytes with no handlers at all. Medians of several runs; the last lines
// give the ratios and the growth from 1,000 to 5,000 objects.

#include "BenchContacts.h"
#include "BenchTiming.h"

#include "docwindow/OVDocWindow.h"
#include "layoutmode/commands/LayoutObjectCopying.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "platkit/XScrap.h"

#include <expat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bench::Median;
using Bench::Milliseconds;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;

// The -1 values mean "not measured". Measure fills all three only at its end, so any early return
// leaves a result that main recognizes and skips.
struct Times {
    double copy{-1};
    double paste{-1};
    double expat{-1};
};

// Selects by position, which works because added objects go to the end of the store: everything
// from `from` on is new.
void SelectOnly(Quarn::OVLayout& layout, size_t from) {
    for (size_t i = 0; i < layout.GetObjectStore().GetCount(); ++i)
        layout.GetObjectStore().GetAt(i)->Select(i >= from);
}

/// Removes every object past the first `count`, newest first.
void KeepFirst(Quarn::OVLayout& layout, size_t count) {
    Quarn::LayoutObjectStore& store = layout.GetObjectStore();
    while (store.GetCount() > count) {
        // The key is copied first, because the object it came from is gone after the removal.
        const Quarn::KTSerialKey<9> key = store.GetAt(store.GetCount() - 1)->GetKey();
        // A refused removal leaves the count as it was, so without this break the loop would never
        // end.
        if (!store.Remove(key)) break;
    }
}

// Adds the objects, times the copies, then the pastes, then expat on the bytes copied. A full run
// takes its objects out again, so the next size starts from the same layout.
Times Measure(OVDocWindow& window, int objects) {
    Times times;
    Quarn::OVLayout& layout = *window.GetLayout();
    const size_t before = layout.GetObjectStore().GetCount();
    for (int i = 0; i < objects; ++i)
        layout.AddTextObject(Quarn::unistring::FromUTF8("Label " + std::to_string(i)),
                             {double(10 + i % 40 * 14), double(20 + i / 40 * 10), 12, 8});
    // The size with the objects in place but nothing pasted, to which each paste run is brought
    // back.
    const size_t filled = layout.GetObjectStore().GetCount();
    // Only the new objects are selected, so the sample's own are not part of what is copied.
    SelectOnly(layout, before);

    std::vector<double> copies, pastes, parses;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        if (!CopySelectedObjects(window)) return times;
        copies.push_back(Milliseconds(start, Clock::now()));
    }
    std::vector<uint8_t> xml;
    // Fetches what the last copy run left on the clipboard. The pastes read that same content, so
    // this function must not copy anything between here and the end of the paste loop.
    if (!XScrap::GetScrap(XScrap::kType_XMLO2, xml) || xml.empty()) return times;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        const bool pasted = DropLayoutObjects(window);
        pastes.push_back(Milliseconds(start, Clock::now()));
        // The paste must add every object: with 10 on the layout before and 1,000 added, `filled`
        // is 1,010 and the count must now be 2,010. Anything else gives up the whole measurement.
        if (!pasted || layout.GetObjectStore().GetCount() != filled + size_t(objects)) return times;
        // Taking the pasted objects out is not timed, and it lets every paste start from a layout
        // of the same size.
        KeepFirst(layout, filled);
    }
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        // A parser cannot be used again after its final buffer without a reset, so each run makes
        // its own, and that cost is part of the time.
        XML_Parser parser = XML_ParserCreate("UTF-8");
        const bool parsed = XML_Parse(parser, reinterpret_cast<const char*>(xml.data()), int(xml.size()), 1) ==
                            XML_STATUS_OK;
        XML_ParserFree(parser);
        parses.push_back(Milliseconds(start, Clock::now()));
        if (!parsed) return times;
    }
    KeepFirst(layout, before);
    std::printf("%d objects: %zu bytes of XML\n", objects, xml.size());
    times.copy = Median(copies);
    times.paste = Median(pastes);
    times.expat = Median(parses);
    return times;
}

} // namespace

int main() {
    Bench::OpenedContacts opened("layout_author_bench", 10, u"Contacts");
    OVDocWindow* window = opened.GetWindow();
    // Measure dereferences the layout without a check, so a window without one is turned away
    // here.
    if (!window || window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError() || !window->GetLayout()) {
        std::printf("layout_author_bench: no window in layout mode\n");
        return 1;
    }
    const Times small = Measure(*window, 1000);
    const Times large = Measure(*window, 5000);
    for (const auto& [count, t] : {std::pair{1000, small}, std::pair{5000, large}}) {
        // Expat's time is the divisor below, so zero is ruled out for it as well as -1.
        if (t.copy < 0 || t.paste < 0 || t.expat <= 0) {
            std::printf("%d objects: not measured\n", count);
            continue;
        }
        std::printf("%d objects: copy %.2f ms, paste %.2f ms, expat alone %.2f ms\n", count, t.copy, t.paste, t.expat);
        std::printf("copy / expat, %d objects: %.2f\n", count, t.copy / t.expat);
        std::printf("paste / expat, %d objects: %.2f\n", count, t.paste / t.expat);
    }
    // Growth in step with the objects prints 5.00; a figure near 25 would mean a cost that rises
    // with their square.
    if (small.copy > 0 && large.copy > 0) std::printf("copy growth, 5,000 / 1,000 objects: %.2f\n", large.copy / small.copy);
    if (small.paste > 0 && large.paste > 0)
        std::printf("paste growth, 5,000 / 1,000 objects: %.2f\n", large.paste / small.paste);
    return 0;
}
