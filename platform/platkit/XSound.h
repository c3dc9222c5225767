#pragma once

/// Platkit's sounds. There is no sound device here; the switch is kept so that
/// the program can mute itself while the session is locked or disconnected.
class XSound {
public:
    static void SetSoundEnabled(bool enabled) { sEnabled = enabled; }
    static bool IsSoundEnabled() { return sEnabled; }

private:
    static inline bool sEnabled{true};
};
