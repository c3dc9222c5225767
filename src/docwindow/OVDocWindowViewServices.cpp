// The document window's answers to what the layout's views ask of it through
// the shared window base.
#include "docwindow/OVDocWindow.h"

#include "docwindow/WindowStatus.h"
#include "docwindow/controllers/DocViewController.h"
#include "entry/ProActiveObjectHandler.h"

bool OVDocWindow::IsTouchKeyboardEnabled() const {
    const WindowStatus* status = GetWindowStatus();
    return status && status->IsKeyboardEnabled();
}

Quarn::DBError OVDocWindow::PerformButtonAction(const Quarn::LayoutObject& button) {
    DocViewController* controller = GetDocViewController();
    ProActiveObjectHandler* handler = controller ? controller->GetActiveObjectHandler() : nullptr;
    return handler ? handler->PerformButtonAction(button) : Quarn::DBError(Quarn::DBError::kInvalidRequest);
}
