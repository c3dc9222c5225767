#include "docwindow/OVDocWindow.h"

void OVDocWindow::InvalidateWindowContent(Quarn::OVWindowModel*) {}
void OVDocWindow::RefreshAfterSettingChange(Quarn::OVWindowModel*) {}
