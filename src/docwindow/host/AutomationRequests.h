#pragma once

#include "win/WinUser.h"

#include <cstdint>
#include <string>

/// One call of an assistive tool on a view, made on whatever thread the
/// tool's request arrived on and carried out on the UI thread, which alone
/// may touch the views. The answer is written into the request itself: it
/// never carries addresses for the UI thread to write through.
struct AutomationRequest {
    /// The view asked; checked to be alive when the call is made.
    uint64_t viewId{0};
    /// 0 to 29, as the operations of the automation providers number them
    /// (0 to 2 the window's content area as a whole, 3 to 7 a view's place
    /// in the tree, 8 to 10 what a view offers, 14 invoke, 21 the toggle
    /// state, ...).
    int32_t operation{0};
    /// By operation: an interface or pattern asked for, a point (screen
    /// pixels), a direction, a property.
    int32_t arguments[3]{};
    /// The text a value is set to.
    std::string text;
    /// The call's outcome (kOk; kNoInterface for an interface not offered;
    /// kAccessDenied for a value set on a read-only view; kFailed when the
    /// view refused) and its answer: a number, a text, another view (by id,
    /// 0 for none) or a rectangle; `written` is set once the call was made.
    int32_t result{0};
    int32_t value{0};
    std::string answerText;
    uint64_t element{0};
    /// A rectangle in screen pixels: left, top, width, height.
    int32_t bounds[4]{};
    bool written{false};
};

/// The private message of the host window that carries a request to the UI
/// thread; its lParam is the request.
inline constexpr UINT kAutomationRequestMessage = 0x778;

namespace AutomationRequests {

inline constexpr int32_t kOk = 0;
inline constexpr int32_t kFailed = int32_t(0x80004005u);
inline constexpr int32_t kAccessDenied = int32_t(0x80070005u);
inline constexpr int32_t kNoInterface = int32_t(0x80004002u);

// The calls of the content area as a whole (the window's top-level view;
// any other view has no such calls and nothing is written).
/// Whether the content area offers the interface arguments[0]: value 1 and
/// element the area, else result kNoInterface.
inline constexpr int32_t kRootQueryInterface = 0;
/// The view under the point (arguments[0], arguments[1]) that tools are told
/// of; the area itself where no such view lies there, none outside it.
inline constexpr int32_t kElementFromPoint = 1;
/// The view inside the area holding the keyboard focus; none when the area
/// itself or nothing inside it has it.
inline constexpr int32_t kGetFocus = 2;
// The calls of any view tools are told of (IAutomationElement).
inline constexpr int32_t kQueryInterface = 3;
inline constexpr int32_t kFragmentRoot = 4;
/// The view in the direction arguments[0] (kNavigate...) in the tree tools
/// see; none when there is nothing there.
inline constexpr int32_t kNavigate = 5;
inline constexpr int32_t kBoundingRectangle = 6;
/// Moves the keyboard focus to the view; kFailed when it did not take it.
inline constexpr int32_t kSetFocus = 7;
inline constexpr int32_t kSimpleQueryInterface = 8;
/// Whether the view offers the pattern arguments[0] (kPattern...): value 1
/// and element the view, else value 0 and no element.
inline constexpr int32_t kGetPatternProvider = 9;
/// The property arguments[0] (kProperty...): a number in value, a text in
/// answerText, a view in element, a rectangle in bounds; nothing for a
/// property the view does not have.
inline constexpr int32_t kGetPropertyValue = 10;
inline constexpr int32_t kGetSelection = 11;
inline constexpr int32_t kIsSelectionRequired = 12;
inline constexpr int32_t kCanSelectMultiple = 13;
inline constexpr int32_t kInvoke = 14;
inline constexpr int32_t kSetValue = 15;
inline constexpr int32_t kGetValue = 16;
inline constexpr int32_t kIsReadOnly = 17;
inline constexpr int32_t kSelect = 18;
inline constexpr int32_t kIsSelected = 19;
inline constexpr int32_t kSelectionContainer = 20;
inline constexpr int32_t kToggleState = 21;
inline constexpr int32_t kGridItem = 22;
inline constexpr int32_t kGridRowCount = 23;
inline constexpr int32_t kGridColumnCount = 24;
inline constexpr int32_t kItemRow = 25;
inline constexpr int32_t kItemColumn = 26;
inline constexpr int32_t kItemRowSpan = 27;
inline constexpr int32_t kItemColumnSpan = 28;
inline constexpr int32_t kContainingGrid = 29;
inline constexpr int32_t kLastOperation = 29;

/// The interfaces of kRootQueryInterface, kQueryInterface and
/// kSimpleQueryInterface beside the patterns: every view's own, its place
/// in the tree, and the content area as a whole.
inline constexpr int32_t kSimpleInterface = 1;
inline constexpr int32_t kFragmentInterface = 2;
inline constexpr int32_t kFragmentRootInterface = 3;

inline constexpr int32_t kNavigateParent = 0;
inline constexpr int32_t kNavigateNextSibling = 1;
inline constexpr int32_t kNavigatePreviousSibling = 2;
inline constexpr int32_t kNavigateFirstChild = 3;
inline constexpr int32_t kNavigateLastChild = 4;

inline constexpr int32_t kPatternInvoke = 10000;
inline constexpr int32_t kPatternSelection = 10001;
inline constexpr int32_t kPatternValue = 10002;
inline constexpr int32_t kPatternGrid = 10006;
inline constexpr int32_t kPatternGridItem = 10007;
inline constexpr int32_t kPatternSelectionItem = 10010;
inline constexpr int32_t kPatternToggle = 10015;

inline constexpr int32_t kPropertyBoundingRectangle = 30001;
inline constexpr int32_t kPropertyControlType = 30003; // the view type
inline constexpr int32_t kPropertyName = 30005;
inline constexpr int32_t kPropertyHasKeyboardFocus = 30008;
inline constexpr int32_t kPropertyIsKeyboardFocusable = 30009;
inline constexpr int32_t kPropertyIsEnabled = 30010;
inline constexpr int32_t kPropertyAutomationId = 30011;
inline constexpr int32_t kPropertyIsOffscreen = 30022;

/// The wParam of a request posted with Post: lParam is then its number.
inline constexpr WPARAM kPostedRequest = 1;

/// Makes the call on the UI thread through the host window: at once when
/// called there, else posted to the host's queue and waited for until the
/// UI thread has made it. 0 when the call was made or refused (a vanished
/// view, an operation out of range, a view without the pattern: nothing
/// written), 1 when the host is gone and the request never reached it.
LRESULT Run(HWND host, AutomationRequest& request);

/// Hands a call that nobody waits for (a desktop tool's press or new value)
/// to the host's queue, where it is made in turn with the window's other
/// input; false when the host is gone. The request is kept in this process
/// under a number; the message carries only that number.
bool Post(HWND host, const AutomationRequest& request);

/// Makes the call at once; for callers already on the UI thread between
/// events (reading answers, never acting).
LRESULT Make(AutomationRequest& request);

/// The host window's answer to kAutomationRequestMessage. Only a request
/// that Run is waiting for in this process, or one Post kept under the
/// number given, is taken: any other lParam is no request (answer 1). For a view that no longer exists, an operation outside
/// 0 to 29 or a view that does not offer the operation's pattern nothing is
/// written and the answer is 0.
LRESULT HandleMessage(WPARAM wParam, LPARAM lParam);

/// The host window goes: the requests still waiting for it are answered
/// unmade, so that no thread waits for a window that is gone.
void AbandonFor(HWND host);

} // namespace AutomationRequests
