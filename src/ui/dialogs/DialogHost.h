#pragma once

#include <vector>

namespace Quarn {
class DBError;
class Error;
class OVWindowModel;
class UniversalPath;
} // namespace Quarn

/// What the dialogs ask of the program above them: its front document window,
/// opening dropped files, the session's error handling, and the front window's
/// pop-ups and selection. The dialogs stand below the application, the entry and
/// the document window, so the program implements this and installs it when its
/// application object is made; with none installed there is no window and no
/// session, and errors go straight to their alerts.
class DialogHost {
public:
    /// The front document window's model; none when no document window is up.
    virtual Quarn::OVWindowModel* GetFrontWindowModel() = 0;
    /// Opens the files in one open batch, in order; a file that fails stops the rest.
    virtual void OpenDroppedPaths(const std::vector<Quarn::UniversalPath>& paths) = 0;
    /// Hands the error to the session's error handling, which shows its alert.
    virtual void ReportError(const Quarn::DBError& error) = 0;
    /// Closes the front window's drop-down list or calendar before a dialog runs.
    virtual void CloseFrontWindowPopup() = 0;
    /// Lets the front window's layout-mode selection listen again before a dialog runs.
    virtual void UpdateFrontSelectionListener() = 0;
    /// The user asked to message the users who hold the lock that the error names.
    virtual void SendMessageToLockHolder(const Quarn::Error& error) = 0;

protected:
    ~DialogHost() = default;
};

DialogHost* GetDialogHost();
void SetDialogHost(DialogHost* host);
