#pragma once

#include "basekit/QuadChar.h"
#include "basekit/UniversalPath.h"
#include "basekit/unistring.h"

#include <cstdint>

namespace Quarn {
class DBError;
class OVFileUser;
class OVSession;
class OVWindowModel;
} // namespace Quarn
class XMLWindow;

/// What the Open command asks the file chooser for.
struct OpenFilesRequest {
    bool firstChoice{false};
    bool secondChoice{false};
    bool thirdChoice{false};
    Quarn::QuadChar fileType;
    Quarn::UniversalPath startPath;
    int passThrough1{0};
    int passThrough2{0};
};

/// What the layers below the application ask of it about its open files: its
/// session, opening a file or one more window on it, closing windows, and the
/// rules the program was started with. The application object implements it
/// and installs it when it is made; with none installed there is no session,
/// nothing opens and nothing closes.
class AppDocuments {
public:
    /// CloseFrontWindows' flags: the front platform window is a dialog-like
    /// window that closes itself; every document window closes.
    static constexpr uint32_t kCloseFrontPlatformWindow = 1;
    static constexpr uint32_t kCloseAllWindows = 2;

    virtual Quarn::OVSession* GetSession() = 0;
    /// Opens a database file by path; the new window model, or none with the error set.
    virtual Quarn::OVWindowModel* OpenDatabaseFile(const Quarn::UniversalPath& path, Quarn::DBError& error,
                                                   const Quarn::unistring& account,
                                                   const Quarn::unistring& password, bool hidden,
                                                   bool convertible, bool skipOpen) = 0;
    /// Opens one more window on a file that is open already.
    virtual Quarn::OVWindowModel* OpenFileWindow(Quarn::OVFileUser& file, bool hidden) = 0;
    /// Asks for files with the chooser and opens them; the front window model after.
    virtual Quarn::OVWindowModel* OpenFilesWithDialog(const OpenFilesRequest& request) = 0;
    /// Closes one window; false when it stayed.
    virtual bool CloseWindow(XMLWindow* window) = 0;
    virtual void CloseFrontWindows(uint32_t flags) = 0;
    /// The program lets no database be made (new, or recovered into a new file).
    virtual bool GetNoNewDatabases() = 0;
    /// Forgets the keys an open batch cached for encrypted files.
    virtual void ForgetCachedFileKeys() = 0;

protected:
    ~AppDocuments() = default;
};

AppDocuments* GetAppDocuments();
void SetAppDocuments(AppDocuments* documents);

/// The program's session; none while no application is installed.
Quarn::OVSession* AppSession();
