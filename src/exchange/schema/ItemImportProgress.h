#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <memory>

namespace Quarn {
class Task;
}

/// The one progress of a transfer of schema items (tables with their fields,
/// themes): whatever lists nest inside it, the user sees one task with one
/// Cancel, its label following the outermost kind of items. One per process;
/// UI thread only.
class ItemImportProgress {
public:
    /// What the transfer does, and the number of its task.
    enum Operation : int32_t { kImportFromFile = 0, kCopyToClipboard = 1, kPasteFromClipboard = 2 };
    static constexpr int32_t kImportTask = 2303;
    static constexpr int32_t kCopyTask = 2304;
    static constexpr int32_t kPasteTask = 2305;

    static ItemImportProgress& Get();

    /// Starts the task of the operation, its label following the kind; does
    /// nothing while a task runs (the outermost caller decides).
    void Begin(int32_t operation, int32_t kind);
    void End();
    bool IsRunning() const { return mTask != nullptr; }
    int32_t GetOperation() const { return mOperation; }
    void SetNoLog(bool on) { mNoLog = on; }

    /// A phase of 2 to 6 reported by a list of the kind.
    void ReportPhase(int32_t kind, int32_t phase, int64_t total, bool counts);
    /// Phases 0 (putting on the clipboard) and 1 (reading the clipboard),
    /// whatever the kind.
    void ReportClipboardPhase(int32_t phase);
    /// One step of a list of the kind (0: of the transfer itself); false
    /// means stop.
    bool Continue(int32_t kind);
    /// Whether the user asked the transfer to stop.
    bool IsAborted() const;
    /// Rebuilds the label and range of the task.
    void Update();

    /// The running task; none when idle.
    Quarn::Task* GetTask() const { return mTask.get(); }

private:
    std::unique_ptr<Quarn::Task> mTask;
    int32_t mOperation{kImportFromFile};
    bool mNoLog{false};
    bool mCounts{false};
    int32_t mKindShown{0};
    int32_t mPhase{0};
    int32_t mOtherPhase{-1};
    int32_t mPhaseText{0};
    int64_t mTotal{0};
    int64_t mDone{0};
};

/// The calls the theme dialog and the lists make.
void BeginItemImportTask(int32_t kind);
void EndItemImportTask();
void SetItemImportSelectionTotal(int64_t total, int32_t kind);
bool ItemImportProgressContinue(int32_t kind);
bool IsItemImportAborted();
void UpdateItemImportProgress();
