#include "entry/SortDialog.h"

#include "commands/DocWindowCommands.h"
#include "scripting/ScriptRuntime.h"

#include <cstdlib>

namespace {
constexpr int32_t kSortRecordsStep = 39;
constexpr int32_t kUnsortRecordsStep = 21;
} // namespace

int32_t RunSortDialog(Quarn::DBSortSpec&) {
    const ScriptRuntime* runtime = GetScriptRuntime();
    if (runtime && runtime->HasFlag(StepFlags::kNoDialog)) {
        const int32_t step = std::abs(runtime->GetStepID());
        if (step == kSortRecordsStep) return kSortDialogSort;
        if (step == kUnsortRecordsStep) return kSortDialogUnsort;
        return kSortDialogCancel;
    }
    return kSortDialogNotMade;
}

bool AnswerSortDialog(int32_t result, bool& unsort) {
    unsort = result == kSortDialogUnsort;
    return result == kSortDialogSort || result == kSortDialogOK || unsort;
}
