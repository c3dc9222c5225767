#pragma once

#include "basekit/RefCountedObj.h"
#include "dbcore/DBSession.h"
#include "dbcore/KTKey.h"
#include "ovengine/ScriptRuntimeBase.h"

#include <cstdint>
#include <functional>
#include <shared_mutex>
#include <vector>

namespace Quarn {

class OVFileUser;
class OVWindowModel;
class WindowForEachFunctor;
struct CoordRect;

/// The session of the window and script engine: besides the open files it
/// has the windows and the one script runtime. The program's session derives
/// from it and answers the engine's requests.
///
/// The session keeps every window it opened, in the order they opened, and
/// holds a reference on each until DeleteWindow. From them it derives the
/// lists the program reads, under the window-list lock: the visible windows
/// (minimized ones among them, counted apart) and the hidden windows.
class OVSession : public DBSession {
public:
    OVSession();
    /// Lets the windows go before the files close.
    ~OVSession() override;

    /// Whether files whose host connection died may be reconnected.
    void SetAllowDeadFileReconnect(bool allow) { mAllowDeadFileReconnect = allow; }
    bool GetAllowDeadFileReconnect() const { return mAllowDeadFileReconnect; }

    /// The session's script runtime, made on first use by CreateScriptRuntime
    /// and kept as long as the session.
    ScriptRuntimeBase* GetScriptRuntime();

    /// Opens a window on an open file, showing the file's default layout.
    /// hidden keeps it off the screen. select asks for it to become the front
    /// window, which the program's window layer decides; the engine keeps no
    /// front window. None when the file is not open, the program made no
    /// window object or the window failed to initialise (reported through
    /// HandleError).
    OVWindowModel* OpenWindow(OVFileUser& fileUser, bool hidden, bool select);
    /// The full form: a copy of source when one is given (CreateWindowObject's
    /// copy form), the layout of layoutKey unless it is empty or KUnknown
    /// (then the source's, else the file's default), the name and rectangle
    /// when given (else the file's window rectangle for a first window), and
    /// windowFlags added to the new window's flags before it initialises.
    OVWindowModel* OpenWindow(OVFileUser& fileUser, OVWindowModel* source, const unistring* name,
                              const CoordRect* rect, bool hidden, bool select, const KTAbstractKey& layoutKey,
                              uint32_t windowFlags);
    /// Asks the window whether it may close (OVWindowModel::OnCloseWindow);
    /// when it agrees, deletes it and reports the changed list. The window
    /// object goes with its last reference. force is the program's; the
    /// engine asks the window either way.
    virtual DBError CloseWindow(OVWindowModel& window, bool force);
    /// Whether the session still holds the window.
    bool IsOpenWindow(const OVWindowModel& window) const;

    /// Makes the window object of a new window for a file. The program makes its
    /// own kind; the engine makes a plain OVWindowModel.
    virtual OVWindowModel* CreateWindowObject(OVFileUser& fileUser, const KTAbstractKey& layoutKey,
                                              const unistring* windowName, const CoordRect* rect,
                                              uint32_t windowId, uint32_t flags);
    /// Makes a new window object as a copy of another window.
    virtual OVWindowModel* CreateWindowObject(OVWindowModel& source, const KTAbstractKey& layoutKey,
                                              const unistring* windowName, const CoordRect* rect,
                                              uint32_t windowId, uint32_t flags);
    /// Drops the window from the session's lists and lets go of it.
    virtual void DeleteWindow(OVWindowModel& window);
    /// The windows of the session changed: opened, closed, shown or hidden.
    /// The engine rebuilds its lists from its windows' states and then every
    /// file's own list; the program may place the windows in its own order
    /// through ClearWindowLists, AddToWindowList and RebuildAllFileWindowLists.
    virtual void OnWindowListChange();

    /// The lock of the window lists: readers share it, OnWindowListChange
    /// writes under it.
    std::shared_mutex& GetWindowListMutex() const { return mWindowListMutex; }
    int32_t GetVisibleWindowCount() const;
    int32_t GetHiddenWindowCount() const;
    int32_t GetMinimizedWindowCount() const;
    /// From 0, in the order of the visible list; none past its end.
    OVWindowModel* GetWindowByIndex(int32_t index) const;
    OVWindowModel* GetHiddenWindowByIndex(int32_t index) const;
    /// Every window the session holds, visible or not, in the order they opened.
    std::vector<OVWindowModel*> GetAllWindows() const;
    /// Both lists at one moment, read under the lock.
    void CopyWindowLists(std::vector<OVWindowModel*>& visible, std::vector<OVWindowModel*>& hidden) const;
    /// The first window of the file: a visible one before a hidden one.
    virtual OVWindowModel* GetWindowByFile(const DBFileUser& fileUser) const;
    void ForEachVisibleWindowDo(WindowForEachFunctor& functor) const;
    OVWindowModel* FindWindowIf(const std::function<bool(OVWindowModel&)>& test) const;
    /// The visible windows that run modally, and the last of them.
    int32_t GetModalDocWndCount() const;
    OVWindowModel* GetLastModalDocWnd() const;

    /// Closes the file's windows first; a window that refuses to close keeps
    /// the file open and its refusal is the result.
    DBError CloseFileUser(DBError& error, DBFileUser* fileUser) override;
    /// Closes the files in the order they opened and stops at the first one
    /// that stays open, whose error is the result: a window whose entry could
    /// not be saved has just told the user why, and nothing else closes
    /// behind that message.
    DBError CloseAllFileUsers() override;
    /// File users of this session are the engine's OVFileUser.
    DBError CreateFileUserObject(DBFile& file, KTFile& storage, RefCountedObjPtr<DBFileUser>& out) override;

    /// Recovers lost host connections; true when they are back.
    virtual bool HandleReconnect() { return !ReconnectDeadFiles(false).IsError(); }
    /// Reopens the files whose host connection died; interactive allows
    /// asking the user. This engine makes no host connections, so it can
    /// reconnect nothing: kHostConnectionLost, never success.
    virtual DBError ReconnectDeadFiles(bool interactive);
    /// Re-checks the open files and their credentials after a reconnection,
    /// `minutes` after the connection was lost; kHostConnectionLost here, as
    /// nothing was reconnected.
    DBError CheckFilesAndAuthentication(double minutes);

    /// What a reconnection that brought nothing back reports.
    static constexpr int32_t kHostConnectionLost = 20602;

protected:
    /// Makes the script runtime; the program's session makes its own kind.
    virtual ScriptRuntimeBase* CreateScriptRuntime();

    // For OnWindowListChange of the program's session; the caller holds the
    // window-list lock as a writer.
    void ClearWindowLists();
    void AddToWindowList(OVWindowModel& window, bool visible, bool minimized);
    /// Every open file rebuilds its list (OVFileUser::RebuildWindowList); the
    /// caller holds no lock.
    void RebuildAllFileWindowLists();

private:
    bool mAllowDeadFileReconnect{false};
    RefCountedObjPtr<ScriptRuntimeBase> mScriptRuntime;

    mutable std::shared_mutex mWindowListMutex;
    std::vector<RefCountedObjPtr<OVWindowModel>> mWindows;
    std::vector<OVWindowModel*> mVisibleWindows;
    std::vector<OVWindowModel*> mHiddenWindows;
    int32_t mMinimizedCount{0};
    uint32_t mLastWindowId{0};
};

} // namespace Quarn
