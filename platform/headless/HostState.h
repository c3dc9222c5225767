#pragma once

#include <string>
#include <string_view>

#include <cstdint>

namespace Testing {

/// Which keys and mouse buttons are down, by Win32 virtual-key number, and which
/// toggle keys (Caps Lock, Num Lock) are on. Nothing is down at the start. A
/// modifier asked for without a side (Shift 0x10, Ctrl 0x11, Alt 0x12) is down
/// when either of its sided keys is, as the system reports it.
class KeyState {
public:
    static void SetDown(int virtualKey, bool down = true);
    static bool IsDown(int virtualKey);
    static void SetToggled(int virtualKey, bool on);
    static bool IsToggled(int virtualKey);
    /// Everything up and off.
    static void Reset();
};

/// The screen the program believes it draws on.
class Screen {
public:
    static constexpr int kDefaultDPI = 96;
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;
    static int GetDPI();
    static void SetDPI(int dpi);
    /// In pixels; a size that is not positive puts the default back.
    static int GetWidth();
    static int GetHeight();
    static void SetSize(int width, int height);
    /// The width of a window's sizing border, in pixels at the screen's dots per inch.
    static int GetSizingFrame();
    /// The largest size a window can be given by dragging its border: the
    /// screen with the sizing border on each side (the desktop's maximum
    /// tracking size). Window sizes beyond it are refused, never drawn.
    static int GetMaxTrackWidth();
    static int GetMaxTrackHeight();
    static void Reset() {
        SetDPI(kDefaultDPI);
        SetSize(kDefaultWidth, kDefaultHeight);
    }
};

/// Whether the machine has a mouse; it has one unless a test takes it away.
class Mouse {
public:
    static bool IsPresent();
    static void SetPresent(bool present);
    static void Reset() { SetPresent(true); }
};

/// The program's random numbers: a fixed sequence for a seed, the same on every
/// machine, so that a run can be repeated.
class Random {
public:
    static constexpr uint32_t kDefaultSeed = 5489;
    static void Seed(uint32_t seed);
    static uint32_t Next();
    /// A number from 0 to n - 1; 0 when n is 0.
    static uint32_t Below(uint32_t n);
    static void Reset() { Seed(kDefaultSeed); }
};

/// What the machine refuses because a test asked it to: windows of a class
/// that cannot be made, as when the system has run out of window resources.
/// Nothing is refused at the start.
class Faults {
public:
    static void FailWindowsOfClass(const std::u16string& className);
    static bool FailsWindowsOfClass(std::u16string_view className);
    static void Reset();
};

} // namespace Testing
