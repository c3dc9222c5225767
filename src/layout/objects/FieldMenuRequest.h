#pragma once

/// A secondary click in the text of the field being edited asks for that
/// field's context menu, which the command subsystem builds; the program
/// installs the request when it starts. Without one the click does nothing more.
void SetActiveFieldMenuRequest(void (*request)());
void RequestActiveFieldMenu();
