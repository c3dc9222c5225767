#include "exchange/export/OVExportManagerUI.h"

#include "exchange/export/CExportPutDlg.h"

#include "basekit/Task.h"
#include "scripting/ShellRequests.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/ClassicDialogs.h"
#include "ui/dialogs/ErrorReporting.h"

using Quarn::DBError;
using Quarn::QuadChar;

namespace {

constexpr int kExportWaitCursor = 4;

} // namespace

bool AskExportFilePath(Quarn::UniversalPath& path, Quarn::DataExportInfo& info, bool plain) {
    QuadChar type = info.GetForeignFileType();
    const int index = Quarn::ExpTypeToMenu(type);
    XNSFReply reply;
    CExportPutDlg dialog(index, &type, &reply, plain);
    dialog.DoModal();
    if (!reply.good) {
        ReportError(DBError(DBError::kUserCancel));
        return false;
    }
    path = reply.path;
    if (!(info.GetForeignFileType() == type)) info.typeChanged = true;
    info.SetForeignFileType(type);
    info.openAfterExport = sOpenAfterExport != 0;
    info.mailAfterExport = sMailAfterExport != 0;
    return true;
}

bool OVExportManagerUI::AskExportFile(Quarn::UniversalPath& path, Quarn::DataExportInfo& info, int32_t,
                                      bool plain) {
    return AskExportFilePath(path, info, plain);
}

bool OVExportManagerUI::AskExportOrder(Quarn::OVWindowModel& window, Quarn::OVExportOptions& options,
                                       QuadChar, bool, const Quarn::OVLayout*, bool) {
    // The field order dialog is not built: the layout's fields in its order.
    options.GetFields() = LayoutFields(window);
    return !options.GetFields().empty();
}

std::unique_ptr<Quarn::Task> OVExportManagerUI::CreateExportTask(int32_t taskId, uint32_t, int64_t first,
                                                                 int64_t second) {
    if (taskId == kExportTask) {
        SetClassicParamText(GetOutputPath().GetName(), {}, {}, {});
        taskId = kExportProgressTask;
    }
    auto task = std::make_unique<Quarn::Task>(taskId);
    task->SetRange(first, second);
    return task;
}

DBError OVExportManagerUI::OpenExportedFile(const Quarn::UniversalPath& path) {
    DBError error;
    ShellOpenPath(error, path, nullptr);
    return error;
}

void OVExportManagerUI::BeginExportWait() {
    PushCursorDelayed(kExportWaitCursor, 0);
}

void OVExportManagerUI::EndExportWait() {
    PopCursor();
}
