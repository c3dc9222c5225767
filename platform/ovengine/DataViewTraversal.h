#pragma once

#include "dbcore/DBError.h"
#include "dbcore/DBFieldSpec.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn {

class DBCursor;
class DBData;
class DBRowSet;
class LayoutObject;
class OVLayout;
class OVWindowModel;
class Task;

/// Walks the rows first..last of a found set (from 1) and, in each, the field
/// objects of a layout in the layout's order, calling its callbacks for the
/// document, each row and each cell. A subclass writes what it is given. The
/// walk runs under a progress task and stops when the task is stopped or
/// Abort is called.
class DataViewTraversal {
public:
    static constexpr int32_t kTraversalTask = 14107;
    /// A limit reached: the walk goes on with what fits and reports it at the end.
    static constexpr int32_t kLimitReached = 736;

    struct FieldEntry {
        const LayoutObject* object;
        DBFieldSpec fieldSpec;
    };

    DataViewTraversal(OVWindowModel& window, const OVLayout* layout, DBRowSet* rows, uint64_t first, uint64_t last);
    virtual ~DataViewTraversal();
    DataViewTraversal(const DataViewTraversal&) = delete;
    DataViewTraversal& operator=(const DataViewTraversal&) = delete;

    /// The walk; its result is also the error result.
    DBError Process();
    void Abort() { mAborted = true; }

    /// The layout's field objects in layout order; a subclass may shorten it
    /// in BeginExcelDocument.
    std::vector<FieldEntry>& GetFieldList() { return mFields; }
    const DBError& GetErrorResult() const { return mError; }
    /// A stored 736 gives way only to another error; anything else is replaced.
    void MergeError(const DBError& error);

    OVWindowModel& GetWindow() const { return mWindow; }
    uint64_t GetFirst() const { return mFirst; }
    uint64_t GetLast() const { return mLast; }

protected:
    virtual DBError BeginExcelDocument() { return DBError(); }
    virtual DBError BeginExcelRow() { return DBError(); }
    virtual DBError BeginExcelCell() { return DBError(); }
    virtual DBError WriteExcelCellAt(const LayoutObject& object, const DBFieldSpec& fieldSpec, const DBCursor& cursor);
    virtual DBError EndExcelCell() { return DBError(); }
    virtual DBError EndExcelRow() { return DBError(); }
    virtual DBError EndExcelDocument() { return mError; }
    /// One cell; `error` receives the cell's own error, the answer stops the
    /// walk when it is an error.
    virtual DBError WriteExcelCell(DBError& error, const LayoutObject& object, const DBFieldSpec& fieldSpec,
                                   const DBCursor& cursor, const DBData* rowValue);
    virtual std::unique_ptr<Task> CreateTask(int32_t taskId, int64_t count);

private:
    OVWindowModel& mWindow;
    DBRowSet* mRows;
    uint64_t mFirst;
    uint64_t mLast;
    std::vector<FieldEntry> mFields;
    DBError mError;
    bool mAborted{false};
};

} // namespace Quarn
