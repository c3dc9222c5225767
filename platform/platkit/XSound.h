#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// Platkit's sounds. There is no sound device here; the switch is kept so that
/// the program can mute itself while the session is locked or disconnected.
class XSound {
public:
    static void SetSoundEnabled(bool enabled) { sEnabled = enabled; }
    static bool IsSoundEnabled() { return sEnabled; }
    /// The system's alert sound, `count` times. Nothing is heard here; the beeps
    /// are counted, muted or not, so that a refusal the user would hear shows.
    static void SysBeep(int count) { sBeepCount += count > 0 ? count : 0; }
    static int GetBeepCount() { return sBeepCount; }
    static void ResetBeepCount() { sBeepCount = 0; }
    /// The visual bell: the main window's menu bar flashes once. Counted, and
    /// printed in a headless run (OV_LOG_WINDOWS) where nobody sees it.
    static void FlashMenuBar();
    static int GetMenuBarFlashCount() { return sFlashCount; }
    static void ResetMenuBarFlashCount() { sFlashCount = 0; }

    /// A clipboard sound (a sampled-sound resource of format 1 or 2 whose
    /// buffer command points at a standard or extended header of 8- or
    /// 16-bit samples) as a WAVE file of PCM samples. Compressed samples,
    /// and bytes that are no such resource or are cut short, give nothing.
    static std::vector<uint8_t> SndToWave(const uint8_t* sound, size_t size);

private:
    static inline bool sEnabled{true};
    static inline int sBeepCount{0};
    static inline int sFlashCount{0};
};
