#pragma once

// The toolkit's themed frames and the theme its command bars are painted with.

#include "win/AfxFrameWnd.h"

/// The toolkit's MDI frame: the place where its command bars would hook in. It
/// adds no handling of its own here, so its map only passes on to the framework's.
class CXTPMDIFrameWnd : public CMDIFrameWnd {
public:
    CXTPMDIFrameWnd() = default;

    DECLARE_MESSAGE_MAP()
};

/// How the toolkit paints its command bars: one theme for the whole program.
class CXTPPaintManager {
public:
    static void SetTheme(int theme) { sTheme = theme; }
    static int GetTheme() { return sTheme; }

private:
    static inline int sTheme{0};
};
