/*
 * Passes calls made on the application object on to the automation registry, the kiosk switch and
 * the format painter, which hold the state themselves.
 */
#include "app/Automation.h"
#include "app/COVProApp.h"
#include "app/KioskMode.h"
#include "docwindow/OVDocWindow.h"

uint32_t COVProApp::RegisterAutomationDocument(Quarn::OVWindowModel& window) {
    AutomationDocuments* documents = GetAutomationDocuments();
    // 0 means the window has no number: automation has not been started or was already terminated.
    return documents ? documents->Register(window) : 0;
}

void COVProApp::RemoveAutomationDocument(uint32_t number) {
    if (AutomationDocuments* documents = GetAutomationDocuments()) documents->Remove(number);
}

bool COVProApp::IsKioskModeActive() const {
    return IsKioskModeOn();
}

void COVProApp::ArmFormatPainter(OVDocWindow& window, bool sticky, bool pickUp) {
    mFormatPainter.Arm(&window, sticky);
    if (pickUp) mFormatPainter.CopyFromSelection(window);
}

void COVProApp::DisarmFormatPainter() {
    mFormatPainter.Disarm();
}
