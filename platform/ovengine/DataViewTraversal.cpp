/*
 * Drives an export over a range of records: a template method walks rows and fields and leaves the
 * output to virtual callbacks. The constructor collects the field objects, Process clamps the
 * range, announces the document, then steps a cursor through the rows and hands it to the cell
 * callback for each field. Errors gather in one stored result, which the callbacks can read and
 * which the closing callback finally decides. The window, row set and layout objects are borrowed
 * and have to outlive the walk.
 */
#include "ovengine/DataViewTraversal.h"

#include "basekit/Task.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"

namespace Quarn {

DataViewTraversal::DataViewTraversal(OVWindowModel& window, const OVLayout* layout, DBRowSet* rows, uint64_t first,
                                     uint64_t last)
    : mWindow(window), mRows(rows), mFirst(first), mLast(last) {
    // Without a layout the field list stays empty, and the walk still calls the row callbacks.
    if (!layout) return;
    for (const auto& object : layout->GetObjectStore())
        if (object->GetType() == LayoutObject::kFieldObject) mFields.push_back({object.get(), object->GetFieldSpec()});
}

DataViewTraversal::~DataViewTraversal() = default;

void DataViewTraversal::MergeError(const DBError& error) {
    if (mError.GetError() == kLimitReached && !error.IsError()) return;
    mError = error;
}

DBError DataViewTraversal::WriteExcelCellAt(const LayoutObject& object, const DBFieldSpec& fieldSpec,
                                            const DBCursor& cursor) {
    DBError error;
    // The cell's own error ends here; only the answer goes back to Process and can stop the walk.
    const DBError answer = WriteExcelCell(error, object, fieldSpec, cursor, nullptr);
    return answer;
}

DBError DataViewTraversal::WriteExcelCell(DBError& error, const LayoutObject&, const DBFieldSpec&, const DBCursor&,
                                          const DBData*) {
    error = DBError();
    return error;
}

// An override may return null to run without progress; Process tests the task before each use.
std::unique_ptr<Task> DataViewTraversal::CreateTask(int32_t taskId, int64_t count) {
    auto task = std::make_unique<Task>(taskId);
    task->SetRange(0, count);
    return task;
}

DBError DataViewTraversal::Process() {
    if (!mRows) {
        MergeError(DBError(DBError::kInvalidRequest));
        return mError;
    }
    // A range of 5 to 100 over 40 rows becomes 5 to 40, which is 36 rows.
    if (mLast > mRows->GetRowCount()) mLast = mRows->GetRowCount();
    if (DBError error = BeginExcelDocument(); error.IsError()) MergeError(error);
    // A limit reported while the document begins doesn't prevent the walk; another error does,
    // though EndExcelDocument is still called.
    const bool begun = !mError.IsError() || mError.GetError() == kLimitReached;
    // The bounds are unsigned, so an empty range must be turned away before mLast - mFirst is
    // worked out.
    if (begun && mFirst >= 1 && mFirst <= mLast) {
        std::unique_ptr<Task> task = CreateTask(kTraversalTask, int64_t(mLast - mFirst + 1));
        DBCursor cursor(mRows, mFirst);
        for (uint64_t offset = mFirst; offset <= mLast; ++offset) {
            if (task) task->SetCurrent(int64_t(offset - mFirst));
            if (mAborted || (task && !task->Continue())) {
                MergeError(DBError(DBError::kUserCancel));
                break;
            }
            // The cursor is built on the first row, so it moves from the second row on.
            if (offset != mFirst && cursor.GetNext().IsError()) {
                MergeError(DBError(DBError::kDataMissing));
                break;
            }
            // A record's values are its row: the rows of the records that
            // follow come in one query, kept for the reads of their values.
            if ((offset - mFirst) % DBRecord::kReadAheadRecords == 0)
                if (DBFile* file = mWindow.GetFileUser().GetMainFile())
                    (void)DBRecord::ReadAheadOfSet(*file, *mRows, offset, mLast, {});
            if (DBError error = BeginExcelRow(); error.IsError()) {
                MergeError(error);
                break;
            }
            // After a failed cell the row is still closed before the walk ends, but EndExcelCell
            // isn't called for that cell.
            bool stopped = false;
            for (const FieldEntry& field : mFields) {
                (void)BeginExcelCell();
                if (DBError error = WriteExcelCellAt(*field.object, field.fieldSpec, cursor); error.IsError()) {
                    MergeError(error);
                    stopped = true;
                    break;
                }
                (void)EndExcelCell();
            }
            (void)EndExcelRow();
            if (stopped) break;
        }
        if (task) task->SetCurrent(int64_t(mLast - mFirst + 1));
    }
    // The answer replaces the stored error. An override that wants to keep what the walk found has
    // to start from GetErrorResult, as the default does.
    const DBError result = EndExcelDocument();
    mError = result;
    return mError;
}

} // namespace Quarn
