/*
 * Brings calls that assistive tools make on other threads over to the UI thread, finds the view
 * there by its id and writes the answer into the request. Run queues a pointer to the caller's
 * request and blocks until HandleMessage has made the call, while Post stores a copy under a
 * number and returns at once. Both end in Carry, which hands the request to Call and from there,
 * for operations below kGetSelection, to CallProvider. One lock guards both lists and is free
 * while a view is being called. An entry must be in its list before its message is posted.
 */
#include "docwindow/host/AutomationRequests.h"

#include "basekit/RefCountedObj.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "viewkit/IAutomationElement.h"
#include "viewkit/IAutomationPatterns.h"
#include "viewkit/IView.h"
#include "win/AfxWin.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace AutomationRequests {

namespace {

/// A request handed to the UI thread and the thread waiting for it.
struct Pending {
    // Points at the request of the thread blocked in Run, so it stays valid until that thread is
    // told the entry is done.
    AutomationRequest* request;
    HWND host;
    // Set under sLock. It keeps a second message from making the same call twice and keeps
    // AbandonFor from releasing a thread whose request is still being written.
    bool taken{false}; // the UI thread is making the call
    // What Run's wait tests, so a wake-up meant for another thread sends this one back to sleep.
    bool done{false};
    // Starts as 1, the answer for a request that was not made.
    LRESULT answer{1};
};

// Guards sPending, sPosted, sLastPosted and the flags of the entries. It is not recursive, and a
// call on a view may come back into Post, so it must be released before Carry runs.
std::mutex sLock;
// Shared by the threads waiting in Run, which is why Finish and AbandonFor wake them all and let
// them look at their own entry.
std::condition_variable sAnswered;
std::vector<Pending*> sPending;

bool OnUIThread() {
    // The UI thread is the process's main thread.
    return ::GetCurrentThreadId() == DWORD(::getpid());
}

// Gives null when the view's class does not implement the pattern. Call relies on that to refuse
// the operation.
template <class Pattern>
Pattern* PatternOf(IView& view) {
    return dynamic_cast<Pattern*>(&view);
}

// Turns "no view" into id 0, which a request's element field uses for none.
uint64_t IdOf(const IView* view) {
    return view ? view->ID() : 0;
}

IAutomationElement* ElementOf(IView* view) {
    return dynamic_cast<IAutomationElement*>(view);
}

/// Whether tools are told of the view: it tells of itself and is not left out.
bool IsNode(IView* view) {
    const IAutomationElement* element = ElementOf(view);
    return element && !element->Automation_IsIgnored();
}

/// The nodes right inside the view, as tools see the tree (AccessibleTree):
/// a view left out takes the views inside it along, and the views inside a
/// view that tells nothing come up to its place.
void CollectNodes(IView& view, std::vector<IView*>& out) {
    // With the children A (left out), B (tells nothing, holds C and D) and E (a node), the result
    // is C, D, E: A is dropped with its contents and B is replaced by what it holds. Document
    // order is kept, and Navigate depends on it.
    const std::vector<IView*> inside = view.GetChildren();
    for (IView* child : inside) {
        if (!child) continue;
        if (ElementOf(child)) {
            if (IsNode(child)) out.push_back(child);
        } else {
            CollectNodes(*child, out);
        }
    }
}

/// The node a view belongs to on a walk up from it to `top` (excluded): the
/// nearest node whose ancestors are not left out; none when it lies in
/// nothing tools are told of.
IView* NodeAbove(IView* view, const IView* top) {
    IView* found = nullptr;
    // The walk goes on to the top even after a node is found, because a left-out ancestor further
    // up cancels it. For a hit H inside a left-out P inside a node G, found goes from H to null to
    // G.
    for (IView* v = view; v && v != top; v = v->GetParent()) {
        if (const IAutomationElement* element = ElementOf(v)) {
            if (element->Automation_IsIgnored())
                found = nullptr;
            else if (!found)
                found = v;
        }
    }
    return found;
}

IView* NodeParent(IView& view) {
    // Steps over views that tell nothing, the counterpart of CollectNodes lifting their children.
    // The first ancestor that does tell of itself decides: if it is left out, there is no parent.
    for (IView* v = view.GetParent(); v; v = v->GetParent())
        if (ElementOf(v)) return IsNode(v) ? v : nullptr;
    return nullptr;
}

IView* Navigate(IView& view, int32_t direction) {
    if (direction == kNavigateFirstChild || direction == kNavigateLastChild) {
        std::vector<IView*> inside;
        // The children are collected as tools see them, so first and last may lie deeper than the
        // view's direct children.
        CollectNodes(view, inside);
        if (inside.empty()) return nullptr;
        return direction == kNavigateFirstChild ? inside.front() : inside.back();
    }
    IView* parent = NodeParent(view);
    // Settles two cases at once: a request for the parent gets it, or null, and a sibling request
    // without a parent gets null.
    if (direction == kNavigateParent || !parent) return direction == kNavigateParent ? parent : nullptr;
    std::vector<IView*> siblings;
    CollectNodes(*parent, siblings);
    const auto it = std::ranges::find(siblings, &view);
    // The view is missing from its parent's list when it is itself left out or tells nothing; it
    // then has no siblings.
    if (it == siblings.end()) return nullptr;
    if (direction == kNavigateNextSibling) return it + 1 == siblings.end() ? nullptr : *(it + 1);
    if (direction == kNavigatePreviousSibling) return it == siblings.begin() ? nullptr : *(it - 1);
    return nullptr;
}

/// The first node of the tree below the view that says it has the focus.
IView* FocusedNodeBelow(IView& view) {
    std::vector<IView*> inside;
    CollectNodes(view, inside);
    for (IView* node : inside) {
        // The node is asked before its contents, so when a container and something inside it both
        // claim the focus, the container is the answer.
        if (ElementOf(node)->Automation_HasFocus()) return node;
        if (IView* found = FocusedNodeBelow(*node)) return found;
    }
    return nullptr;
}

IView* FocusedNode(TopLevelViewWin32& top) {
    // The keyboard capture is the quicker and more exact source. The search through the tree is
    // for a capture that lies in another window, is the top view itself or belongs to no node.
    IView* capture = IView::GetKeyboardCapture();
    if (capture && capture != &top && capture->IsDescendantOf(&top))
        if (IView* node = NodeAbove(capture, &top)) return node;
    return FocusedNodeBelow(top);
}

/// The view's bounds in screen pixels; empty when it is in no host window.
void ScreenBounds(IView& view, int32_t (&bounds)[4]) {
    auto* top = dynamic_cast<TopLevelViewWin32*>(view.GetTopLevelView());
    // Leaves the caller's bounds as they are, which is all zeros in a fresh request.
    if (!top || !top->GetOwnerWindow()) return;
    const Quarn::CoordRect r = view.GetBoundingRectOfRectInTermsOfView(view.GetBounds(), top);
    // Edges are rounded outwards so that the pixels cover the whole view. At a ratio of 1.25, x
    // 10.5 with width 20.1 gives a left edge of 13 (from 13.125) and a right edge of 39 (from
    // 38.25), so the width is 26.
    const double p = top->GetPhysicalToLogicalPixelRatio();
    POINT corners[2] = {{LONG(std::floor(r.x * p)), LONG(std::floor(r.y * p))},
                        {LONG(std::ceil((r.x + r.width) * p)), LONG(std::ceil((r.y + r.height) * p))}};
    const HWND host = top->GetOwnerWindow()->GetSafeHwnd();
    ::ClientToScreen(host, &corners[0]);
    ::ClientToScreen(host, &corners[1]);
    bounds[0] = corners[0].x;
    bounds[1] = corners[0].y;
    bounds[2] = corners[1].x - corners[0].x;
    bounds[3] = corners[1].y - corners[0].y;
}

// The casts here must agree with the patterns Call looks for, or a tool would be offered a pattern
// whose operations are then refused.
bool OffersPattern(IView& view, int32_t pattern) {
    switch (pattern) {
    case kPatternInvoke: return dynamic_cast<IAutomationInvokePattern*>(&view) != nullptr;
    case kPatternSelection: return dynamic_cast<IAutomationSelectionPattern*>(&view) != nullptr;
    case kPatternValue: return dynamic_cast<IAutomationValuePattern*>(&view) != nullptr;
    case kPatternGrid: return dynamic_cast<IAutomationGridPattern*>(&view) != nullptr;
    case kPatternGridItem: return dynamic_cast<IAutomationGridItemPattern*>(&view) != nullptr;
    case kPatternSelectionItem: return dynamic_cast<IAutomationSelectionItemPattern*>(&view) != nullptr;
    case kPatternToggle: return dynamic_cast<IAutomationTogglePattern*>(&view) != nullptr;
    default: return false;
    }
}

void QueryInterface(IView& view, AutomationRequest& request) {
    const int32_t wanted = request.arguments[0];
    // The simple and fragment interfaces hold for any view that reaches this point, the root
    // interface for a top-level view alone. Any other number is tried as a pattern.
    const bool offered = wanted == kSimpleInterface || wanted == kFragmentInterface ||
                         (wanted == kFragmentRootInterface && dynamic_cast<TopLevelViewWin32*>(&view)) ||
                         OffersPattern(view, wanted);
    if (!offered) {
        request.result = kNoInterface;
        return;
    }
    request.value = 1;
    request.element = view.ID();
}

void PropertyValue(IView& view, IAutomationElement& element, AutomationRequest& request) {
    switch (request.arguments[0]) {
    case kPropertyBoundingRectangle: ScreenBounds(view, request.bounds); break;
    case kPropertyControlType: request.value = element.Automation_GetViewType(); break;
    case kPropertyName: request.answerText = element.Automation_GetMeaningfulTitleForUserAsUTF8String(); break;
    // Yes-or-no properties travel as 0 or 1 in value.
    case kPropertyHasKeyboardFocus: request.value = element.Automation_HasFocus(); break;
    case kPropertyIsKeyboardFocusable: request.value = element.Automation_CanReceiveKeyboardFocus(); break;
    case kPropertyIsEnabled: request.value = element.Automation_IsEnabled(); break;
    case kPropertyAutomationId:
        request.answerText = element.Automation_GetAutomationIdentificationAsUTF8String();
        break;
    case kPropertyIsOffscreen: {
        Quarn::CoordRect shown;
        // Off screen means hidden somewhere up the hierarchy or without a visible part. The
        // rectangle is required by the call but not used.
        request.value = !view.IsVisibleInHierarchy() || !view.GetVisibleBounds_Accurate(shown);
        break;
    }
    default:
        // A property the views do not have: the answer stays empty.
        break;
    }
}

/// The calls every provider answers: the content area's own (0 to 2) and
/// those of any view tools are told of (3 to 10); false when the view has
/// no provider of the kind the operation asks.
bool CallProvider(IView& view, AutomationRequest& request) {
    IAutomationElement* element = ElementOf(&view);
    if (!element) return false;
    auto* root = dynamic_cast<TopLevelViewWin32*>(&view);
    switch (request.operation) {
    case kRootQueryInterface:
        if (!root) return false;
        QueryInterface(view, request);
        return true;
    case kElementFromPoint: {
        if (!root) return false;
        const Quarn::CoordPoint at =
            root->GetLocalCoordinatesFromScreen({double(request.arguments[0]), double(request.arguments[1])});
        // A point outside the area is not hit-tested. The call still counts as made, with element
        // 0 for none.
        IView* hit = root->GetBounds().Contains(at) ? root->HitTest(at) : nullptr;
        if (hit) {
            IView* node = NodeAbove(hit, root);
            // A hit on something tools are not told of falls back to the area itself.
            request.element = node ? node->ID() : root->ID();
        }
        return true;
    }
    case kGetFocus:
        if (!root) return false;
        if (IView* focused = FocusedNode(*root)) request.element = focused->ID();
        return true;
    case kQueryInterface:
    case kSimpleQueryInterface: QueryInterface(view, request); return true;
    case kFragmentRoot:
        if (IView* top = view.GetTopLevelView(); top && ElementOf(top)) request.element = top->ID();
        return true;
    case kNavigate:
        if (IView* found = Navigate(view, request.arguments[0])) request.element = found->ID();
        return true;
    case kBoundingRectangle: ScreenBounds(view, request.bounds); return true;
    case kSetFocus:
        if (!element->Automation_CanReceiveKeyboardFocus() || !element->Automation_SetFocus())
            request.result = kFailed;
        return true;
    case kGetPatternProvider:
        if (OffersPattern(view, request.arguments[0])) {
            request.value = 1;
            request.element = view.ID();
        }
        return true;
    case kGetPropertyValue: PropertyValue(view, *element, request); return true;
    default: return false;
    }
}

/// The call on the view's pattern; false when the view does not offer it.
bool Call(IView& view, AutomationRequest& request) {
    // Works because the provider operations are numbered 0 to 10 and the pattern operations start
    // at 11. A new operation has to keep to that split.
    if (request.operation < kGetSelection) return CallProvider(view, request);
    switch (request.operation) {
    case kGetSelection:
        if (auto* p = PatternOf<IAutomationSelectionPattern>(view)) {
            const std::vector<IView*> chosen = p->Automation_GetSelection();
            // The count covers the whole selection but the element names just its first view:
            // three chosen views give value 3 and the id of the first.
            request.value = int32_t(chosen.size());
            request.element = chosen.empty() ? 0 : IdOf(chosen.front());
            return true;
        }
        return false;
    case kIsSelectionRequired:
        // The comma expression stores the answer and then returns true for "made". The other
        // one-line cases below work the same way.
        if (auto* p = PatternOf<IAutomationSelectionPattern>(view)) return request.value = p->Automation_IsSelectionRequired(), true;
        return false;
    case kCanSelectMultiple:
        if (auto* p = PatternOf<IAutomationSelectionPattern>(view)) return request.value = p->Automation_CanSelectMultiple(), true;
        return false;
    case kInvoke:
        if (auto* p = PatternOf<IAutomationInvokePattern>(view)) {
            if (!p->Automation_Invoke()) request.result = kFailed;
            return true;
        }
        return false;
    case kSetValue:
        if (auto* p = PatternOf<IAutomationValuePattern>(view)) {
            // Asked first, so that a read-only view gives kAccessDenied and is not sent the text.
            if (p->Automation_IsReadOnly())
                request.result = kAccessDenied;
            else if (!p->Automation_SetValue(request.text))
                request.result = kFailed;
            return true;
        }
        return false;
    case kGetValue:
        if (auto* p = PatternOf<IAutomationValuePattern>(view)) return request.answerText = p->Automation_GetValue(), true;
        return false;
    case kIsReadOnly:
        if (auto* p = PatternOf<IAutomationValuePattern>(view)) return request.value = p->Automation_IsReadOnly(), true;
        return false;
    case kSelect:
        if (auto* p = PatternOf<IAutomationSelectionItemPattern>(view)) {
            if (!p->Automation_Select()) request.result = kFailed;
            return true;
        }
        return false;
    case kIsSelected:
        if (auto* p = PatternOf<IAutomationSelectionItemPattern>(view)) return request.value = p->Automation_IsSelected(), true;
        return false;
    case kSelectionContainer:
        if (auto* p = PatternOf<IAutomationSelectionItemPattern>(view))
            return request.element = IdOf(p->Automation_GetSelectionContainer()), true;
        return false;
    case kToggleState:
        if (auto* p = PatternOf<IAutomationTogglePattern>(view)) return request.value = p->Automation_GetToggleState(), true;
        return false;
    case kGridItem:
        if (auto* p = PatternOf<IAutomationGridPattern>(view))
            return request.element = IdOf(p->Automation_GetItem(request.arguments[0], request.arguments[1])), true;
        return false;
    case kGridRowCount:
        if (auto* p = PatternOf<IAutomationGridPattern>(view)) return request.value = int32_t(p->Automation_GetRowCount()), true;
        return false;
    case kGridColumnCount:
        if (auto* p = PatternOf<IAutomationGridPattern>(view))
            return request.value = int32_t(p->Automation_GetColumnCount()), true;
        return false;
    case kItemRow:
        if (auto* p = PatternOf<IAutomationGridItemPattern>(view)) return request.value = p->Automation_GetGridRow(), true;
        return false;
    case kItemColumn:
        if (auto* p = PatternOf<IAutomationGridItemPattern>(view)) return request.value = p->Automation_GetGridColumn(), true;
        return false;
    case kItemRowSpan:
    case kItemColumnSpan:
        // Items here never span more than one row or column.
        if (PatternOf<IAutomationGridItemPattern>(view)) return request.value = 1, true;
        return false;
    case kContainingGrid:
        if (auto* p = PatternOf<IAutomationGridItemPattern>(view))
            return request.element = IdOf(p->Automation_GetContainingGrid()), true;
        return false;
    default:
        return false;
    }
}

LRESULT Carry(AutomationRequest& request) {
    // Refused requests also return 0. The caller tells them from made ones by the written flag,
    // which stays false here and for a vanished view.
    if (request.operation < 0 || request.operation > kLastOperation) return 0;
    IView* view = IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(request.viewId);
    if (!view) return 0;
    // A press may close the window and take the view with it.
    Quarn::RefCountedObjPtr<IView> hold(view);
    // Set before the call so that Call needs to touch the result on failure only. When the view
    // does not offer the operation, it goes back to 0 below.
    request.result = kOk;
    if (Call(*view, request))
        request.written = true;
    else
        request.result = 0;
    return 0;
}

/// Requests posted and not yet made, by number.
std::map<LPARAM, std::pair<HWND, AutomationRequest>> sPosted;
// Raised before use, so the first number handed out is 1.
LPARAM sLastPosted = 0;

// Marks the entry done and removes it in one locked step. The entry lives on the stack of Run,
// which may return as soon as the lock is free, so nothing after the block touches it.
void Finish(Pending& pending, LRESULT answer) {
    {
        std::lock_guard guard(sLock);
        pending.done = true;
        pending.answer = answer;
        std::erase(sPending, &pending);
    }
    sAnswered.notify_all();
}

} // namespace

LRESULT Run(HWND host, AutomationRequest& request) {
    // Waiting here on the UI thread would block the very thread that has to handle the message.
    if (OnUIThread()) return Carry(request);
    Pending pending{&request, host};
    {
        std::lock_guard guard(sLock);
        // Listed before the message is posted: the UI thread may handle it at once, and would
        // answer 1 for an entry it cannot find and leave this thread waiting.
        sPending.push_back(&pending);
    }
    if (!::PostMessageW(host, kAutomationRequestMessage, 0, reinterpret_cast<LPARAM>(&request))) {
        Finish(pending, 1);
        return 1;
    }
    std::unique_lock lock(sLock);
    sAnswered.wait(lock, [&] { return pending.done; });
    return pending.answer;
}

bool Post(HWND host, const AutomationRequest& request) {
    LPARAM number = 0;
    {
        std::lock_guard guard(sLock);
        number = ++sLastPosted;
        // Stores a copy, so the caller's request may go away as soon as Post returns.
        sPosted.emplace(number, std::make_pair(host, request));
    }
    if (::PostMessageW(host, kAutomationRequestMessage, kPostedRequest, number)) return true;
    std::lock_guard guard(sLock);
    // The host did not take the message, so the copy would otherwise stay in the map with nothing
    // left to collect it.
    sPosted.erase(number);
    return false;
}

LRESULT Make(AutomationRequest& request) {
    return Carry(request);
}

LRESULT HandleMessage(WPARAM wParam, LPARAM lParam) {
    if (wParam == kPostedRequest) {
        AutomationRequest posted;
        {
            std::lock_guard guard(sLock);
            const auto it = sPosted.find(lParam);
            if (it == sPosted.end()) return 1;
            // Moved out and erased under the lock, then carried out from the local copy with the
            // lock free. A number therefore works once.
            posted = std::move(it->second.second);
            sPosted.erase(it);
        }
        return Carry(posted);
    }
    Pending* found = nullptr;
    {
        std::lock_guard guard(sLock);
        // The address in lParam is compared with the waiting requests and not followed. The
        // request is reached through the entry that matched.
        const auto it = std::ranges::find_if(sPending, [&](const Pending* p) {
            return !p->taken && reinterpret_cast<LPARAM>(p->request) == lParam;
        });
        if (it == sPending.end()) return 1;
        found = *it;
        found->taken = true;
    }
    // The entry is still valid without the lock: Run cannot return before done is set, and
    // AbandonFor passes over taken entries.
    const LRESULT answer = Carry(*found->request);
    Finish(*found, answer);
    return answer;
}

void AbandonFor(HWND host) {
    {
        std::lock_guard guard(sLock);
        std::erase_if(sPosted, [&](const auto& entry) { return entry.second.first == host; });
        std::erase_if(sPending, [&](Pending* p) {
            // A taken request is being carried out right now, perhaps by the call that closes this
            // window. Finish answers it when the call returns.
            if (p->host != host || p->taken) return false;
            p->done = true;
            p->answer = 1;
            return true;
        });
    }
    sAnswered.notify_all();
}

} // namespace AutomationRequests
