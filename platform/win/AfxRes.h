#pragma once

// The framework's own command and window ids.

constexpr unsigned int ID_APP_EXIT = 0xE141;            // 57665: closes the main window
constexpr unsigned int AFX_IDW_PANE_FIRST = 0xE900;     // the MDI client inside its frame
constexpr unsigned int AFX_IDM_FIRST_MDICHILD = 0xFF00; // MDI children: their window ids from here on
constexpr unsigned int AFX_IDM_WINDOW_FIRST = 0xE130;   // the window commands (new window, arrange, ...)
constexpr unsigned int AFX_IDM_WINDOW_LAST = 0xE13F;
