#include "commands/status/DocWindowStatus.h"

#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"

namespace {
constexpr uint32_t kNextRecordCommand = 49249;
constexpr uint32_t kPreviousRecordCommand = 49250;
} // namespace

bool DocWindowStatusController::IsCommandAvailable(uint32_t command) const {
    const Quarn::DBRecordCursor* cursor = mWindow.GetCursor();
    const Quarn::DBRowSet* rows = mWindow.GetRowSet();
    if (!cursor || !rows || !cursor->IsValid()) return false;
    if (command == kNextRecordCommand) return cursor->GetRowOffset() < rows->GetRowCount();
    if (command == kPreviousRecordCommand) return cursor->GetRowOffset() > 1;
    return false;
}
