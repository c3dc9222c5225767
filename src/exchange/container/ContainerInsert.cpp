#include "exchange/container/ContainerInsert.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBData.h"
#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XFileDialog.h"
#include "ui/dialogs/ErrorReporting.h"
#include "web/ContainerDataAccessor.h"
#include "web/ContainerFileLoading.h"

using Quarn::DBError;
namespace Loading = ContainerFileLoading;

namespace ContainerInsert {

namespace {

constexpr int32_t kContainerKind = Quarn::ActiveObjectBase::kContainerKind;
constexpr int32_t kInteractiveContainerKind = Quarn::ActiveObjectBase::kInteractiveContainerKind;

DBError Insert(Quarn::OVWindowModel& window, bool picture) {
    Quarn::ActiveObjectBase* active = window.GetActiveObject();
    if (!active || (active->GetKind() != kContainerKind && active->GetKind() != kInteractiveContainerKind))
        return DBError(kNoContainerActive);
    XNSFReply reply;
    XFileDialog dialog(XFileDialog::Mode::kOpen, picture ? u"Insert Picture" : u"Insert File", {}, 1, 0, 0, &reply);
    dialog.SetFilterText(picture ? u"Pictures|*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tif;*.tiff;*.eps;*.ovmf|All Files|*.*"
                                 : u"All Files|*.*");
    if (dialog.DoModal() != 1 || !reply.good) return DBError(DBError::kUserCancel);

    Quarn::DBData value = active->GetData();
    ContainerDataAccessor accessor(value, nullptr);
    DBError error = accessor.ReplaceWithFile(reply.path, picture ? Loading::kInsertPicture : Loading::kInsertFile,
                                             !picture, nullptr);
    if (picture && error.GetError() == Loading::kNotUsablePicture) {
        ReportError(DBError(Loading::kStoredAsFile));
        error = accessor.ReplaceWithFile(reply.path, Loading::kInsertFile, false, nullptr);
    }
    if (error.IsError()) return error;
    if (DBError validated = ContainerDataAccessor::ValidateContainerData(*active); validated.IsError())
        return validated;
    return active->SetContainerData(value);
}

} // namespace

DBError InsertPicture(Quarn::OVWindowModel& window) { return Insert(window, true); }

DBError InsertFileIntoContainer(Quarn::OVWindowModel& window) { return Insert(window, false); }

} // namespace ContainerInsert
