#pragma once

#include "win/WinUser.h"

#include <cstdint>

/// One call of an assistive tool on a view, made on whatever thread the
/// tool's request arrived on and carried out on the UI thread, which alone
/// may touch the views. The answer is written into the request itself: it
/// never carries addresses for the UI thread to write through.
struct AutomationRequest {
    /// The view asked; checked to be alive when the call is made.
    uint64_t viewId{0};
    /// 0 to 29, as the operations of the automation providers number them
    /// (14 invoke, 21 the toggle state, ...).
    int32_t operation{0};
    int32_t arguments[3]{};
    /// The call's outcome (kOk, or kNotImplemented where the platform's
    /// views offer nothing for it) and its answer; `written` is set once the
    /// call was made.
    int32_t result{0};
    int32_t value{0};
    bool written{false};
};

/// The private message of the host window that carries a request to the UI
/// thread; its lParam is the request.
inline constexpr UINT kAutomationRequestMessage = 0x778;

namespace AutomationRequests {

inline constexpr int32_t kOk = 0;
inline constexpr int32_t kNotImplemented = int32_t(0x80004001u);
inline constexpr int32_t kInvoke = 14;
inline constexpr int32_t kToggleState = 21;
inline constexpr int32_t kLastOperation = 29;

/// Makes the call on the UI thread through the host window: at once when
/// called there, else posted to the host's queue and waited for until the
/// UI thread has made it. 0 when the call was made or refused (a vanished
/// view, an operation out of range, a view without the pattern: nothing
/// written), 1 when the host is gone and the request never reached it.
LRESULT Run(HWND host, AutomationRequest& request);

/// The host window's answer to kAutomationRequestMessage. Only a request
/// that Run is waiting for in this process is taken: any other lParam is no
/// request (answer 1). For a view that no longer exists, an operation outside
/// 0 to 29 or a view that does not offer the operation's pattern nothing is
/// written and the answer is 0.
LRESULT HandleMessage(LPARAM lParam);

/// The host window goes: the requests still waiting for it are answered
/// unmade, so that no thread waits for a window that is gone.
void AbandonFor(HWND host);

} // namespace AutomationRequests
