/*
 * Keeps gesture records behind the handles that WM_GESTURE carries in its lParam. PostGesture
 * stores a copy and posts its handle; the receiver reads it with GetGestureInfo and must let it go
 * with CloseGestureInfoHandle, or the record stays. One lock guards both the map and the counter.
 */
#include "win/WinUserExtras.h"

#include <map>
#include <mutex>

namespace {

// The records of the gestures posted and not yet let go, by handle. Posting
// may come from another thread, as PostMessageW may.
std::mutex sGesturesLock;
std::map<uintptr_t, GESTUREINFO> sGestures;
// Starts at 1, so the first handle is not null.
uintptr_t sNextGesture = 1;

} // namespace

BOOL GetGestureInfo(HGESTUREINFO handle, GESTUREINFO* info) {
    // The caller must set cbSize beforehand; a mismatch is refused before anything is written.
    if (!info || info->cbSize != sizeof(GESTUREINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::lock_guard<std::mutex> lock(sGesturesLock);
    const auto found = sGestures.find(reinterpret_cast<uintptr_t>(handle));
    if (found == sGestures.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *info = found->second;
    return TRUE;
}

BOOL CloseGestureInfoHandle(HGESTUREINFO handle) {
    const std::lock_guard<std::mutex> lock(sGesturesLock);
    if (sGestures.erase(reinterpret_cast<uintptr_t>(handle)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

namespace Win {

HGESTUREINFO OpenGestureInfoHandle(HWND window, const GESTUREINFO& info) {
    const std::lock_guard<std::mutex> lock(sGesturesLock);
    const uintptr_t handle = sNextGesture++;
    GESTUREINFO stored = info;
    stored.cbSize = sizeof(GESTUREINFO);
    stored.hwndTarget = window;
    sGestures[handle] = stored;
    return reinterpret_cast<HGESTUREINFO>(handle);
}

BOOL PostGesture(HWND window, const GESTUREINFO& info) {
    const HGESTUREINFO handle = OpenGestureInfoHandle(window, info);
    if (PostMessageW(window, WM_GESTURE, 0, reinterpret_cast<LPARAM>(handle))) return TRUE;
    // No message carries the handle, so nobody else would let the record go.
    CloseGestureInfoHandle(handle);
    return FALSE;
}

} // namespace Win
