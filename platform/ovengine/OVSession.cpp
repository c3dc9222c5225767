/*
 * Opens, lists and closes the windows of a session and closes its files in an order that lets the
 * windows go first. mWindows holds the references; the visible and hidden lists are plain pointers
 * derived from it, rebuilt by OnWindowListChange after a window is opened or closed. One shared
 * mutex guards all of these, and it cannot be taken twice by the same thread. Methods therefore
 * leave their locked block before they call a window's triggers, a functor or another method that
 * locks. Closing a file goes through its windows, then its scripts, then its saved state, and last
 * the base session.
 */
#include "ovengine/OVSession.h"

#include "basekit/Coord.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/WindowForEachFunctor.h"

#include <algorithm>
#include <mutex>

namespace Quarn {

OVSession::OVSession() = default;

OVSession::~OVSession() {
    // Windows hold their files; the base closes the files once they are let go.
    std::vector<RefCountedObjPtr<OVWindowModel>> windows;
    {
        std::unique_lock lock(mWindowListMutex);
        // The swap moves the references into a local that outlives the locked block, so the
        // windows end after the mutex is free again and before the base destructor runs.
        windows.swap(mWindows);
        mVisibleWindows.clear();
        mHiddenWindows.clear();
        mMinimizedCount = 0;
    }
}

ScriptRuntimeBase* OVSession::GetScriptRuntime() {
    // Made here and not in the constructor, where the virtual call would not reach a derived
    // session's own version.
    if (!mScriptRuntime) mScriptRuntime = CreateScriptRuntime();
    return mScriptRuntime.get();
}

ScriptRuntimeBase* OVSession::CreateScriptRuntime() {
    return new ScriptRuntimeBase(this);
}

OVWindowModel* OVSession::OpenWindow(OVFileUser& fileUser, bool hidden, bool select) {
    // With no source, KUnknown makes the full form take the file's default layout.
    return OpenWindow(fileUser, nullptr, nullptr, nullptr, hidden, select, KUnknown, 0);
}

OVWindowModel* OVSession::OpenWindow(OVFileUser& fileUser, OVWindowModel* source, const unistring* name,
                                     const CoordRect* rect, bool hidden, bool, const KTAbstractKey& layoutKey,
                                     uint32_t windowFlags) {
    // A copy must stay within its source's file. This refusal, like a missing window object below,
    // gives null without a call to HandleError.
    if (!fileUser.IsOpen() || (source && &source->GetFileUser() != &fileUser)) return nullptr;
    KTSerialKey<9> layout(layoutKey);
    if (layout.IsEmpty() || layout == KUnknown)
        layout = source ? source->GetLayoutKey() : fileUser.GetDefaultLayoutKey();
    // The file's own window rectangle places its first window only.
    CoordRect fileRect = fileUser.GetFileOptions().windowRect;
    // From here rect may point at the local fileRect, which is why that copy is declared outside
    // the condition and lives until the function returns.
    if (!rect && !source && fileUser.GetWindowCount() == 0 && !fileRect.IsEmpty()) rect = &fileRect;

    // Ids start at 1 and are used up even when the window fails: if window 1 does not initialise,
    // the next one is 2.
    const uint32_t windowId = ++mLastWindowId;
    RefCountedObjPtr<OVWindowModel> window(source
                                               ? CreateWindowObject(*source, layout, name, rect, windowId, windowFlags)
                                               : CreateWindowObject(fileUser, layout, name, rect, windowId, windowFlags));
    if (!window) return nullptr;
    // Set before the lists are rebuilt, since OnWindowListChange sorts each window by its hidden
    // state.
    if (hidden) window->mHidden = true;
    // Asked before the window joins the lists, as it would be counted itself afterwards.
    const bool first = fileUser.GetWindowCount() == 0;
    DBError error = window->Init();
    // The window is not in mWindows yet, so there is nothing to take back from the lists.
    if (error.IsError()) {
        HandleError(error);
        return nullptr;
    }
    {
        // The lock covers the insertion alone, because OnWindowListChange takes the same mutex
        // itself.
        std::unique_lock lock(mWindowListMutex);
        mWindows.push_back(window);
    }
    OnWindowListChange();
    // The window is put on screen once it is in the lists, so that what its
    // showing sets off finds it there.
    if (!hidden) window->ShowWindow();
    // The file's scripts for its windows opening, once the window is there;
    // a script that closes the window leaves nothing to hand back.
    if (first) (void)window->CallFileTrigger(OVWindowModel::kFirstWindowOpenedTrigger);
    // The first trigger's script may have closed the window, so the session is asked again before
    // the second trigger and once more after it. The local reference keeps the object alive for
    // these checks.
    if (IsOpenWindow(*window)) (void)window->CallFileTrigger(OVWindowModel::kWindowOpenedTrigger);
    if (!IsOpenWindow(*window)) return nullptr;
    // Set last, so scripts run by the two triggers above still find the window not marked as
    // opened.
    window->mOpened = true;
    // The caller gets a plain pointer without a reference of its own; mWindows keeps the object
    // until DeleteWindow.
    return window.get();
}

// OpenWindow takes the result into a reference-counted pointer and gives up on null, so an
// override may decline by returning null.
OVWindowModel* OVSession::CreateWindowObject(OVFileUser& fileUser, const KTAbstractKey& layoutKey,
                                             const unistring* windowName, const CoordRect* rect,
                                             uint32_t windowId, uint32_t flags) {
    return new OVWindowModel(fileUser, layoutKey, windowName, rect, windowId, flags);
}

OVWindowModel* OVSession::CreateWindowObject(OVWindowModel& source, const KTAbstractKey& layoutKey,
                                             const unistring* windowName, const CoordRect* rect,
                                             uint32_t windowId, uint32_t flags) {
    return new OVWindowModel(source, layoutKey, windowName, rect, windowId, flags);
}

// Compares addresses only and asks the window nothing.
bool OVSession::IsOpenWindow(const OVWindowModel& window) const {
    std::shared_lock lock(mWindowListMutex);
    return std::any_of(mWindows.begin(), mWindows.end(), [&window](const auto& held) { return held.get() == &window; });
}

DBError OVSession::CloseWindow(OVWindowModel& window, bool) {
    // The window may go with the session's reference.
    RefCountedObjPtr<OVWindowModel> closing(&window);
    // Runs without the lock. When the window refuses, the error goes back to the caller and the
    // lists are left as they are.
    DBError error = window.OnCloseWindow();
    if (error.IsError()) return error;
    DeleteWindow(window);
    OnWindowListChange();
    return DBError();
}

void OVSession::DeleteWindow(OVWindowModel& window) {
    // Declared before the lock on purpose: locals are destroyed in reverse order, so the mutex is
    // released first and the reference after it.
    RefCountedObjPtr<OVWindowModel> released;
    std::unique_lock lock(mWindowListMutex);
    // The plain pointers go before the reference that keeps them valid. The minimized count is not
    // touched here; CloseWindow has it worked out again through OnWindowListChange.
    std::erase(mVisibleWindows, &window);
    std::erase(mHiddenWindows, &window);
    auto found = std::find_if(mWindows.begin(), mWindows.end(),
                              [&window](const auto& held) { return held.get() == &window; });
    // A window the session does not hold, or no longer holds, is no error.
    if (found == mWindows.end()) return;
    // Released after the lock, so that the window's end never runs under it.
    released = std::move(*found);
    mWindows.erase(found);
}

void OVSession::OnWindowListChange() {
    {
        // One writer lock spans clearing and refilling, so no reader sees the lists half built.
        // Following mWindows keeps both lists in the order the windows opened.
        std::unique_lock lock(mWindowListMutex);
        ClearWindowLists();
        for (const auto& window : mWindows)
            AddToWindowList(*window, !window->IsHidden(), window->IsMinimized());
    }
    RebuildAllFileWindowLists();
}

void OVSession::ClearWindowLists() {
    mVisibleWindows.clear();
    mHiddenWindows.clear();
    mMinimizedCount = 0;
}

// A hidden window returns before the minimized test. Of one plain window, one minimized and one
// hidden while minimized, two are visible, one is hidden and the minimized count is 1.
void OVSession::AddToWindowList(OVWindowModel& window, bool visible, bool minimized) {
    if (!visible) {
        mHiddenWindows.push_back(&window);
        return;
    }
    mVisibleWindows.push_back(&window);
    if (minimized) ++mMinimizedCount;
}

void OVSession::RebuildAllFileWindowLists() {
    // Works on a copy of the file list, so a change to that list meanwhile does not disturb the
    // loop.
    for (const auto& fileUser : GetFileUserList().AtomicCopy()) {
        if (auto* ovFileUser = dynamic_cast<OVFileUser*>(fileUser.get())) ovFileUser->RebuildWindowList();
    }
}

int32_t OVSession::GetVisibleWindowCount() const {
    std::shared_lock lock(mWindowListMutex);
    return static_cast<int32_t>(mVisibleWindows.size());
}

int32_t OVSession::GetHiddenWindowCount() const {
    std::shared_lock lock(mWindowListMutex);
    return static_cast<int32_t>(mHiddenWindows.size());
}

int32_t OVSession::GetMinimizedWindowCount() const {
    std::shared_lock lock(mWindowListMutex);
    return mMinimizedCount;
}

OVWindowModel* OVSession::GetWindowByIndex(int32_t index) const {
    std::shared_lock lock(mWindowListMutex);
    // With two visible windows, 0 and 1 give a window, -1 and 2 give null. The lock ends with the
    // call and the pointer carries no reference, so it does not keep the window open.
    return index >= 0 && size_t(index) < mVisibleWindows.size() ? mVisibleWindows[index] : nullptr;
}

OVWindowModel* OVSession::GetHiddenWindowByIndex(int32_t index) const {
    std::shared_lock lock(mWindowListMutex);
    return index >= 0 && size_t(index) < mHiddenWindows.size() ? mHiddenWindows[index] : nullptr;
}

std::vector<OVWindowModel*> OVSession::GetAllWindows() const {
    std::shared_lock lock(mWindowListMutex);
    std::vector<OVWindowModel*> windows;
    for (const auto& window : mWindows)
        windows.push_back(window.get());
    return windows;
}

void OVSession::CopyWindowLists(std::vector<OVWindowModel*>& visible,
                                std::vector<OVWindowModel*>& hidden) const {
    std::shared_lock lock(mWindowListMutex);
    visible = mVisibleWindows;
    hidden = mHiddenWindows;
}

OVWindowModel* OVSession::GetWindowByFile(const DBFileUser& fileUser) const {
    std::vector<OVWindowModel*> visible;
    std::vector<OVWindowModel*> hidden;
    // Taking both lists in one locked read keeps a window from being missed or met twice because
    // it changed lists in between.
    CopyWindowLists(visible, hidden);
    for (const auto* list : {&visible, &hidden}) {
        for (OVWindowModel* window : *list) {
            if (&window->GetFileUser() == &fileUser) return window;
        }
    }
    return nullptr;
}

void OVSession::ForEachVisibleWindowDo(WindowForEachFunctor& functor) const {
    std::vector<OVWindowModel*> visible;
    std::vector<OVWindowModel*> hidden;
    // The functor runs without the lock, so it may call methods of the session that take it. A
    // window opened meanwhile is not visited.
    CopyWindowLists(visible, hidden);
    for (OVWindowModel* window : visible)
        functor(*window);
}

OVWindowModel* OVSession::FindWindowIf(const std::function<bool(OVWindowModel&)>& test) const {
    // Hidden windows are tested as well, in opening order, and the first match ends the search.
    // The test runs without the lock.
    for (OVWindowModel* window : GetAllWindows()) {
        if (test(*window)) return window;
    }
    return nullptr;
}

// The windows are asked under the shared lock, so IsDocumentModal must not change the window
// lists.
int32_t OVSession::GetModalDocWndCount() const {
    std::shared_lock lock(mWindowListMutex);
    return static_cast<int32_t>(
        std::count_if(mVisibleWindows.begin(), mVisibleWindows.end(),
                      [](OVWindowModel* window) { return window->IsDocumentModal(); }));
}

OVWindowModel* OVSession::GetLastModalDocWnd() const {
    std::shared_lock lock(mWindowListMutex);
    // Searches from the back: if the second and third of four visible windows are modal, the third
    // is returned.
    auto found = std::find_if(mVisibleWindows.rbegin(), mVisibleWindows.rend(),
                              [](OVWindowModel* window) { return window->IsDocumentModal(); });
    return found == mVisibleWindows.rend() ? nullptr : *found;
}

// The outcome is both left in error and returned. The script runtime is read from its member and
// not through GetScriptRuntime, so closing a file does not create one for a session that has run
// no script.
DBError OVSession::CloseFileUser(DBError& error, DBFileUser* fileUser) {
    if (auto* ovFileUser = dynamic_cast<OVFileUser*>(fileUser)) {
        // Hold the file while its windows go: the last window may hold the last reference.
        RefCountedObjPtr<DBFileUser> keep(fileUser);
        // Brings the file's own list up to date, so that CloseAllWindows works from the windows
        // the session has now.
        ovFileUser->RebuildWindowList();
        error = ovFileUser->CloseAllWindows(0);
        // When a window refuses, the steps below are skipped: the scripts are not ended, no state
        // is saved and the file stays open.
        if (error.IsError()) return error;
        // A script of the file, paused or queued, ends with it and lets go of
        // the windows it held, while the file can still be read.
        if (mScriptRuntime) mScriptRuntime->OnCloseFile(*ovFileUser);
        // Saved after the windows and scripts are done but before the base closes the file.
        ovFileUser->SaveState();
        return DBSession::CloseFileUser(error, fileUser);
    }
    // Reached for a file user of another kind and for null, as the cast gives null for both.
    return DBSession::CloseFileUser(error, fileUser);
}

DBError OVSession::CloseAllFileUsers() {
    // Walks a copy, because each close changes the session's list. If closing the first of three
    // files also closes the second, the second is skipped and the third is closed next.
    for (const auto& fileUser : GetFileUserList().AtomicCopy()) {
        // A file that an earlier one's close took with it is gone already.
        const auto open = GetFileUserList().AtomicCopy();
        if (std::none_of(open.begin(), open.end(),
                         [&](const auto& item) { return item.get() == fileUser.get(); }))
            continue;
        DBError error;
        CloseFileUser(error, fileUser.get());
        if (error.IsError()) return error;
    }
    return DBError();
}

DBError OVSession::CreateFileUserObject(DBFile& file, KTFile& storage, RefCountedObjPtr<DBFileUser>& out) {
    // The casts to OVFileUser in this session rely on this kind being made here; files of another
    // kind get no window handling.
    out = new OVFileUser(*this, file, storage);
    return DBError();
}

DBError OVSession::ReconnectDeadFiles(bool) {
    // HandleReconnect turns this error into false.
    return DBError(kHostConnectionLost);
}

DBError OVSession::CheckFilesAndAuthentication(double) {
    return DBError(kHostConnectionLost);
}

} // namespace Quarn
