#pragma once

/// Process-wide animation settings. Views ask before they animate; where
/// animation is off they go to their final state at once.
class Animation {
public:
    static void SetAllowAnimation(bool allow) { sAllowAnimation = allow; }
    static bool GetAllowAnimation() { return sAllowAnimation; }

private:
    static inline bool sAllowAnimation = true;
};
