/*
 * Keeps one task's label, range and Cancel state in step with a transfer whose lists may nest,
 * such as fields inside tables. Begin fixes the kind that owns the label; ReportPhase then sets
 * the phase and total, and Continue counts steps and tells the lists whether to go on. A list of
 * another kind never changes the label, but it drives the bar while its phase equals the outer
 * one. The state is shared by the whole process, so a Begin during a running task leaves it
 * untouched.
 */
#include "exchange/schema/ItemImportProgress.h"

#include "basekit/Task.h"
#include "dbcore/DBResource.h"
#include "ovengine/ItemEx.h"

namespace {

using namespace Quarn::ItemTransferText;

Quarn::unistring ItemProgressText(int32_t id) { return Quarn::DBResource::GetResourceString(kGroup, id); }

} // namespace

ItemImportProgress& ItemImportProgress::Get() {
    static ItemImportProgress progress;
    return progress;
}

void ItemImportProgress::Begin(int32_t operation, int32_t kind) {
    if (mTask) return;
    static constexpr int32_t kTasks[] = {kImportTask, kCopyTask, kPasteTask};
    mOperation = operation;
    // An operation outside 0 to 2 gets the import task, though mOperation keeps the value as
    // passed.
    mTask = std::make_unique<Quarn::Task>(kTasks[operation >= 0 && operation <= 2 ? operation : 0]);
    mTask->SetRange(0, 0);
    mNoLog = false;
    mKindShown = kind;
    mPhaseText = 0;
    mPhase = 0;
    // No phase is -1, so nested steps leave a counting list's bar alone until the nested list
    // reports its phase.
    mOtherPhase = -1;
    mCounts = false;
    mTotal = mDone = 0;
}

void ItemImportProgress::End() { mTask.reset(); }

void ItemImportProgress::ReportPhase(int32_t kind, int32_t phase, int64_t total, bool counts) {
    if (!mTask) return;
    if (kind == mKindShown) {
        mPhase = phase;
        switch (phase) {
        case 2: mPhaseText = kPhaseSelecting; break;
        case 3: mPhaseText = mOperation == kImportFromFile ? kPhaseReadingFile : kPhasePreparing; break;
        case 4:
            // In a file import, phases 4 and 5 read as creating and filling with a log, but as
            // reading the file and preparing without one.
            mPhaseText = mOperation == kCopyToClipboard ? kPhaseCopying : mNoLog ? kPhaseReadingFile : kPhaseCreating;
            break;
        case 5:
            mPhaseText = mOperation == kImportFromFile     ? (mNoLog ? kPhasePreparing : kPhaseFilling)
                         : mOperation == kCopyToClipboard ? kPhaseCopying
                                                          : kPhasePasting;
            break;
        default: mPhaseText = kPhaseUndoing; break;
        }
        mTotal = total;
        mDone = 0;
        mCounts = counts;
        Update();
    } else {
        mOtherPhase = phase;
        // A nested list in the same phase steps the bar over its own items.
        if (mOtherPhase == mPhase) {
            mTask->SetRange(0, total);
            mTask->SetCurrent(0);
        }
    }
    // Phase 6 removes what was created, and stopping it halfway would leave part of it behind;
    // this holds for nested lists too.
    mTask->SetAbortable(phase != 6);
}

void ItemImportProgress::ReportClipboardPhase(int32_t phase) {
    if (!mTask) return;
    mPhase = phase;
    mPhaseText = phase == 0 ? kPhaseClipboard : kPhaseParsing;
    // The totals match the Continue calls in the clipboard code: four while putting data there,
    // two around the parse.
    mTotal = phase == 0 ? 4 : 2;
    mDone = 0;
    mCounts = false;
    Update();
    mTask->SetAbortable(phase != 0);
}

bool ItemImportProgress::IsAborted() const {
    return mTask && (mTask->IsAborted() || Quarn::TaskHandler::GetCurrent()->IsAborted());
}

bool ItemImportProgress::Continue(int32_t kind) {
    // Without a task the answer is to go on, so lists also work with no progress shown.
    if (!mTask) return true;
    if (kind == 0 || kind == mKindShown) {
        ++mDone;
        if (mCounts) Update();
    }
    if (kind != 0 && mCounts) {
        // A counting list advances its label, not the bar, which is left to the nested list.
        if (kind == mKindShown) return !IsAborted() && mTask->Continue();
        if (mOtherPhase != mPhase) return !IsAborted();
    }
    mTask->SetCurrent(mTask->GetCurrent() + 1);
    return mTask->Continue();
}

void ItemImportProgress::Update() {
    if (!mTask) return;
    Quarn::unistring label = ItemProgressText(mPhaseText);
    if (mCounts && mTotal >= 2) {
        Quarn::unistring counts = ItemProgressText(kItemOfCount);
        Quarn::DBResource::SetParamText(
            counts, {Quarn::unistring::FromNumber(std::min(mDone + 1, mTotal)), Quarn::unistring::FromNumber(mTotal)});
        label += counts;
        mTask->SetRange(0, 0);
    } else if (mCounts) {
        label += ItemProgressText(kEllipsis);
        mTask->SetRange(0, 0);
    } else {
        label += ItemProgressText(kEllipsis);
        mTask->SetRange(0, mTotal);
        mTask->SetCurrent(mDone);
    }
    mTask->SetText(label);
}

void BeginItemImportTask(int32_t kind) {
    ItemImportProgress::Get().Begin(ItemImportProgress::kCopyToClipboard, kind);
}

void EndItemImportTask() { ItemImportProgress::Get().End(); }

void SetItemImportSelectionTotal(int64_t total, int32_t kind) {
    ItemImportProgress::Get().ReportPhase(kind, 2, total, false);
}

bool ItemImportProgressContinue(int32_t kind) { return ItemImportProgress::Get().Continue(kind); }

bool IsItemImportAborted() { return ItemImportProgress::Get().IsAborted(); }

void UpdateItemImportProgress() { ItemImportProgress::Get().Update(); }
