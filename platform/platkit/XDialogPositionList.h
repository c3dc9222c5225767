#pragma once

#include <cstdint>

/// The places and sizes the user left the program's dialogs at, one per
/// template, kept in the user's preference store (the application registry's
/// "Dialogs" entry) so that a dialog reopens where it was, in this run and the
/// next.
class XDialogPositionList {
public:
    /// Notes the dialog's window rectangle; `resizable` says whether its size
    /// is the user's to restore too. False when the store could not be written.
    bool AddOrUpdateDialog(int templateId, int left, int top, int right, int bottom, int resizable);
    /// False when nothing was noted for the template, or what was is unreadable.
    bool Find(int templateId, int& left, int& top, int& right, int& bottom, int& resizable) const;
    /// Forgets every dialog's place.
    bool RemoveAllDialogs();
};

/// The program's one list.
XDialogPositionList& GetDialogPositions();
/// The place noted for the template; false when there is none.
bool GetDialogDefaultPosition(int templateId, int& left, int& top, int& right, int& bottom);
/// Brings a rectangle onto the screen: moved (never grown) so that it lies
/// within the screen, shrunk only where it is larger than the screen. 0 when
/// the rectangle is empty, so that nothing should be moved.
int FitDialogToScreen(int& left, int& top, int& right, int& bottom);
