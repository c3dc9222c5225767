// The inspector over 1,000 selected objects of the sample's form in layout
// mode: a fill colour applied as one undoable step (its snapshot included)
// and a full analysis of the selection (every object read into the props),
// each against one undo snapshot write of that layout, the step every
// property edit begins with. Medians of several runs; each ratio says how
// many snapshot writes the work costs.

#include "BenchContacts.h"

#include "docwindow/OVDocWindow.h"
#include "ovengine/CommandManager.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bench::Milliseconds;
using Bench::Median;

constexpr int kObjects = 1000;
constexpr int kRuns = 9;

using Clock = std::chrono::steady_clock;

} // namespace

int main() {
    Bench::OpenedContacts opened("apply_bench", 100);
    OVDocWindow* window = opened.GetWindow();
    if (!window || !window->GetLayout() || window->SetUserMode(Quarn::DataEntryView::kLayoutMode).IsError()) {
        std::fprintf(stderr, "apply_bench: the sample's form cannot be edited\n");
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
    SelectionPropMgr& props = window->GetSelectionPropMgr();
    Prop& fill = *props.GetProp(PropKeys::FillColor);
    Quarn::CommandManager& undo = window->GetLayoutUndoManager();

    std::vector<double> applies, snapshots;
    for (int run = 0; run < kRuns; ++run) {
        // Two colours turn about, so that every run changes every object.
        const float red = run % 2 ? 1.0F : 0.0F;
        Clock::time_point start = Clock::now();
        fill.SetColor({red, 1, 0.2F, 1});
        applies.push_back(Milliseconds(start, Clock::now()));

        start = Clock::now();
        (void)PushLayoutUndoSnapshot(*window, Quarn::kUndoFormat);
        snapshots.push_back(Milliseconds(start, Clock::now()));
        undo.DeleteLastCommand(true, true);
    }
    std::vector<double> analyses;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        props.SetDirty();
        props.Update(Quarn::LayoutObject::kNoObjectKey, false);
        analyses.push_back(Milliseconds(start, Clock::now()));
    }
    const uint32_t shown = props.GetProp(PropKeys::VisibleSelectionCount)->GetUInt();
    opened.GetProgram().Close(*window);

    const double apply = Median(applies), snapshot = Median(snapshots), analysis = Median(analyses);
    std::printf("fill colour applied to %d selected objects: %8.2f ms\n", kObjects, apply);
    std::printf("full analysis of %u selected objects:       %8.2f ms\n", shown, analysis);
    std::printf("one snapshot write of that layout:          %8.2f ms\n", snapshot);
    std::printf("the apply takes %.2f times as long as the snapshot\n", apply / snapshot);
    std::printf("one analysis costs %.2f snapshot writes\n", analysis / snapshot);
    return 0;
}
