#pragma once

#include "basekit/Coord.h"
#include "win/WinUser.h"

#include <cstdint>

/// A drag as the platform knows it: its data, where the mouse is (in the
/// target's coordinates, as the target last told it), the drag modifiers
/// (Shift 0x200, Control 0x100, Alt 0x800) and the action the target offers.
class XDragRef {
public:
    // Drag actions.
    static constexpr uint32_t kCopy = 0x1;
    static constexpr uint32_t kAlias = 0x2;
    static constexpr uint32_t kMove = 0x10;
    // Drag modifiers.
    static constexpr uint32_t kControlModifier = 0x100;
    static constexpr uint32_t kShiftModifier = 0x200;
    static constexpr uint32_t kAltModifier = 0x800;

    XDragRef(HWND window, void* dataObject) : mWindow(window), mDataObject(dataObject) {}

    HWND GetWindow() const { return mWindow; }
    /// The dropped data (the system's data object); none for a drag of this program.
    void* GetDataObject() const { return mDataObject; }
    void SetMouseLocation(Quarn::CoordPoint location) { mMouseLocation = location; }
    Quarn::CoordPoint GetMouseLocation() const { return mMouseLocation; }
    void SetDragModifiers(uint32_t modifiers) { mModifiers = modifiers; }
    uint32_t GetDragModifiers() const { return mModifiers; }
    void SetDragAction(uint32_t action) { mAction = action; }
    uint32_t GetDragAction() const { return mAction; }

private:
    HWND mWindow{nullptr};
    void* mDataObject{nullptr};
    Quarn::CoordPoint mMouseLocation;
    uint32_t mModifiers{0};
    uint32_t mAction{0};
};

/// The platform's drags.
class XDrag {
public:
    /// Makes a drag for the window; 0 on success.
    static int32_t NewDrag(HWND window, XDragRef** drag);
    /// A drag for data dropped from outside.
    static XDragRef* NewDragForDataObject(HWND window, void* dataObject);
    static void DisposeDrag(XDragRef* drag);
    /// The drag this program started and is tracking; none (nothing starts one yet).
    static XDragRef* GetTrackedInternalDrag() { return sTracked; }
    /// The drag the platform's drag calls refer to.
    static XDragRef* GetCurrentDrag() { return sCurrent; }
    static void SetCurrentDrag(XDragRef* drag) { sCurrent = drag; }

private:
    static inline XDragRef* sTracked{nullptr};
    static inline XDragRef* sCurrent{nullptr};
};

/// What the system tells a drop target, in the callback's `kind`.
enum XDragTargetMessage : int32_t {
    kXDragEnter = 0,
    kXDragOver = 1,
    kXDragLeave = 2,
    kXDrop = 3,
};
/// The callback of a drop target: the message, the data object, the context
/// given at registration, the key state (MK_ bits) and the drop effect to
/// report. It answers 1 when it took the message, else 0.
using XDragTargetCallback = int32_t (*)(int32_t kind, void* dataObject, void* context, DWORD keyState,
                                        DWORD* effect);
struct XDragTargetRegistration;

/// Registers the window as a drop target; none when the window is dead or
/// already registered.
XDragTargetRegistration* XRegisterDragTarget(HWND window, XDragTargetCallback callback, void* context);
void XUnregisterDragTarget(XDragTargetRegistration* registration);
/// What the system's drag does at a window: calls its registered callback.
/// 0 and effect 0 for a window without a registration.
int32_t XSendDragToWindow(HWND window, int32_t kind, void* dataObject, DWORD keyState, DWORD* effect);
