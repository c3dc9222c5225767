// The inspector over a selection of 1,000 objects on the sample's form: a
// full analysis of the selection (every object read into the props) against
// one layout undo snapshot write of that layout, the step every property edit
// of the selection begins with. Medians of several runs; the last line gives
// how many snapshot writes one analysis costs.

#include "BenchContacts.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "ovengine/CommandManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 1000;
constexpr int kRuns = 9;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main() {
    Testing::TemporaryFolder folder;
    std::string error;
    const std::string path = Bench::MakeContactsFile(folder.GetPath(), 100, error);
    if (path.empty()) {
        std::fprintf(stderr, "apply_bench: %s\n", error.c_str());
        return 1;
    }
    Bench::Program program;
    OVDocWindow* window = program.IsRunning() ? program.Open(path) : nullptr;
    if (!window || !window->GetLayout() || window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError()) {
        std::fprintf(stderr, "apply_bench: the sample's form cannot be shown in layout mode\n");
        return 1;
    }
    // Fifty columns of small boxes and texts over the form, every one selected.
    Quarn::OVLayout& layout = *window->GetLayout();
    for (int i = 0; i < kObjects; ++i) {
        const int32_t type = i % 2 ? Quarn::LayoutObject::kTextObject : Quarn::LayoutObject::kRectangleObject;
        if (Quarn::LayoutObject* object =
                layout.AddObject(type, {double(10 + i % 50 * 12), double(20 + i / 50 * 8), 10, 6}))
            object->Select(true);
    }

    SelectionPropMgr& manager = window->GetSelectionPropMgr();
    std::vector<double> analyses;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        manager.SetDirty();
        manager.Update(Quarn::LayoutObject::kNoObjectKey, false);
        analyses.push_back(Milliseconds(start, Clock::now()));
    }
    const uint32_t shown = manager.GetProp(PropKeys::VisibleSelectionCount)->GetUInt();

    std::vector<double> snapshots;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        const bool written = !PushLayoutUndoSnapshot(*window, 5).IsError();
        snapshots.push_back(Milliseconds(start, Clock::now()));
        if (!written) {
            std::fprintf(stderr, "apply_bench: the snapshot was not written\n");
            return 1;
        }
    }
    program.Close(*window);

    const double analysis = Median(analyses);
    const double snapshot = Median(snapshots);
    std::printf("full analysis of %u selected objects: %8.2f ms\n", shown, analysis);
    std::printf("one snapshot write of that layout:    %8.2f ms\n", snapshot);
    std::printf("one analysis costs %.2f snapshot writes\n", analysis / snapshot);
    return 0;
}
