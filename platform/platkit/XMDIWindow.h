#pragma once

#include "xtp/XTPFrameWnd.h"

#include <cstdint>

class XMLWindow;

/// Platkit's MDI child frame: the frame of a platform window made by
/// XMLWindow::NewWindow. The window's record gets its kind and reference
/// constant with the window's first message, so that the frame's own creation
/// (and everything it makes) already finds its owner through the record.
class XMDIWindow : public CWinMDIChildWnd {
    DECLARE_DYNAMIC(XMDIWindow)
public:
    /// What the record of the window is to carry, given before the window is made.
    struct CreationRecord {
        int kind{0};
        void* refCon{nullptr};
        uint32_t styles{0};
        int type{0};
    };

    XMDIWindow() = default;

    void SetCreationRecord(const CreationRecord& record) { mCreation = record; }
    const CreationRecord& GetCreationRecord() const { return mCreation; }
    /// The reference constant of the window's record; before the window exists,
    /// the one it is to get.
    void* GetWindowRefCon() const;
    /// The window's record; none before the window exists or after it ended.
    XMLWindow* GetXMLWindow() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CreationRecord mCreation;
};
