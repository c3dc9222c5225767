/*
 * Lends every caller the same controller, so pagination state carries over between them.
 */
#include "print/DSDocPreviewController.h"

#include <memory>

DSDocPreviewControllerBase& GetDefaultPreviewController() {
    static std::unique_ptr<DSDocPreviewControllerBase> controller;
    // Without a window, GetWindow() returns null here.
    if (!controller) controller = std::make_unique<DSDocPreviewControllerBase>(nullptr);
    return *controller;
}
