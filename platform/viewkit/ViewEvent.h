#pragma once

#include "basekit/Coord.h"
#include "viewkit/Forward.h"

#include <cstdint>

/// One input event as a view receives it. `location` is in the coordinates of the
/// view handling it; passing the event on converts it.
struct ViewEvent {
    enum class Kind : uint8_t {
        MouseDown,
        MouseUp,
        MouseMove,
        MouseDrag,
        MouseEnter,
        MouseLeave,
        ScrollWheel,
        KeyDown,
        KeyUp,
        ModifiersChanged,
        Gesture,
    };
    enum Button : uint8_t { kLeftButton = 0, kRightButton = 1, kBackButton = 3, kForwardButton = 4 };

    // Modifier bits of `modifiers`. Drags keep their own encoding (Shift 0x200, Alt 0x800).
    static constexpr uint64_t kShift = 0x1;
    static constexpr uint64_t kCapsLock = 0x2;
    static constexpr uint64_t kControl = 0x4;
    static constexpr uint64_t kWindowsKey = 0x20; // either one
    static constexpr uint64_t kAlt = 0x40;
    static constexpr uint64_t kNumLock = 0x80;
    static constexpr uint64_t kHelpKey = 0x100;

    Kind kind{Kind::MouseMove};
    uint8_t button{kLeftButton};
    uint64_t modifiers{0};
    Quarn::CoordPoint location{};
    /// Where a drag began, in the same coordinates as `location`.
    Quarn::CoordPoint startLocation{};
    int32_t clickCount{0};
    /// When it happened: milliseconds of the platform's tick counter.
    double time{0};
    Quarn::CoordPoint wheelDelta{};
    uint32_t virtualKey{0};
    char16_t character{0};
    /// The platform's own key event a key-down came with (the platform's type);
    /// it lives for the dispatch only.
    const void* platformEvent{nullptr};
    /// Gestures: the platform's gesture kind (1, 2 and 5 are pans), its phase
    /// (0 begin, 1 change, 2 end) and the translation since the gesture began.
    int32_t gestureKind{0};
    int32_t gestureState{0};
    Quarn::CoordPoint translation{};
    /// The view the event was dispatched to; hooks see it before the view does.
    ViewID target{0};

    bool IsMouse() const { return kind <= Kind::ScrollWheel; }
    bool IsPanGesture() const {
        return kind == Kind::Gesture && (gestureKind == 1 || gestureKind == 2 || gestureKind == 5);
    }
};
