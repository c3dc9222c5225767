#pragma once

// The framework's status bar: a child window along the frame's bottom edge with
// a row of indicator panes.

#include "win/AfxWnd.h"

#include <vector>

constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT ID_INDICATOR_CAPS = 0xE701;
constexpr UINT ID_INDICATOR_NUM = 0xE702;
constexpr UINT ID_INDICATOR_SCRL = 0xE703;
constexpr DWORD CBRS_BOTTOM = 0x8000;
/// The framework's bits that every control bar gets beside the caller's.
constexpr DWORD CBRS_DEFAULT_BITS = 0x0200;

class CStatusBar : public CWnd {
public:
    /// A child of the parent with that id; the style gains the default bits.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
    /// One pane per id, in order; ID_SEPARATOR is the stretching message pane.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    const std::vector<UINT>& GetIndicators() const { return mIndicators; }

private:
    std::vector<UINT> mIndicators;
};
