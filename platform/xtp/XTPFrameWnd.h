#pragma once

// The toolkit's themed frames and the theme its command bars are painted with.

#include "win/AfxFrameWnd.h"

#include <string>

/// The toolkit's MDI frame: the place where its command bars would hook in. It
/// adds no handling of its own here, so its map only passes on to the framework's.
class CXTPMDIFrameWnd : public CMDIFrameWnd {
public:
    CXTPMDIFrameWnd() = default;

    DECLARE_MESSAGE_MAP()
};

/// The toolkit's MDI child frame, on the framework's. It keeps the frame's own
/// accelerator table, which a frame with command bars may drop in favour of the
/// bars' shortcuts.
class CWinMDIChildWnd : public CMDIChildWnd {
    DECLARE_DYNCREATE(CWinMDIChildWnd)
public:
    CWinMDIChildWnd() = default;

    /// The frame's own accelerator table (an opaque handle); none.
    const void* m_hAccelTable{nullptr};

    DECLARE_MESSAGE_MAP()
};

/// What a frame offers the toolkit's themed caption painting. Nothing is drawn
/// here, so the hook has no operations of its own.
class CXTPOffice2007FrameHook {
public:
    virtual ~CXTPOffice2007FrameHook() = default;
};

/// How the toolkit paints its command bars: one theme for the whole program,
/// with the style file of the theme taken from the resource module.
class CXTPPaintManager {
public:
    static void SetTheme(int theme) { sTheme = theme; }
    static int GetTheme() { return sTheme; }
    static void SetStyleFile(const std::u16string& name) { sStyleFile = name; }
    static const std::u16string& GetStyleFile() { return sStyleFile; }
    /// Images are drawn afresh after a theme change; nothing is drawn here.
    static void RefreshImages() {}

private:
    static inline int sTheme{0};
    static inline std::u16string sStyleFile;
};
