#include "docwindow/host/AutomationRequests.h"

#include "viewkit/IAutomationPatterns.h"
#include "viewkit/IView.h"
#include "basekit/RefCountedObj.h"

#include <algorithm>
#include <map>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace AutomationRequests {

namespace {

/// A request handed to the UI thread and the thread waiting for it.
struct Pending {
    AutomationRequest* request;
    HWND host;
    bool taken{false}; // the UI thread is making the call
    bool done{false};
    LRESULT answer{1};
};

std::mutex sLock;
std::condition_variable sAnswered;
std::vector<Pending*> sPending;

bool OnUIThread() {
    // The UI thread is the process's main thread.
    return ::GetCurrentThreadId() == DWORD(::getpid());
}

template <class Pattern>
Pattern* PatternOf(IView& view) {
    return dynamic_cast<Pattern*>(&view);
}

uint64_t IdOf(const IView* view) {
    return view ? view->ID() : 0;
}

/// The call on the view's pattern; false when the view does not offer it.
bool Call(IView& view, AutomationRequest& request) {
    switch (request.operation) {
    case kGetSelection:
        if (auto* p = PatternOf<IAutomationSelectionPattern>(view)) {
            const std::vector<IView*> chosen = p->Automation_GetSelection();
            request.value = int32_t(chosen.size());
            request.element = chosen.empty() ? 0 : IdOf(chosen.front());
            return true;
        }
        return false;
    case kIsSelectionRequired:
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
        // The providers' own calls (fragments, properties) have no stand-in
        // among the platform's views.
        request.result = kNotImplemented;
        return true;
    }
}

LRESULT Carry(AutomationRequest& request) {
    if (request.operation < 0 || request.operation > kLastOperation) return 0;
    IView* view = IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(request.viewId);
    if (!view) return 0;
    // A press may close the window and take the view with it.
    Quarn::RefCountedObjPtr<IView> hold(view);
    request.result = kOk;
    if (Call(*view, request))
        request.written = true;
    else
        request.result = 0;
    return 0;
}

/// Requests posted and not yet made, by number.
std::map<LPARAM, std::pair<HWND, AutomationRequest>> sPosted;
LPARAM sLastPosted = 0;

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
    if (OnUIThread()) return Carry(request);
    Pending pending{&request, host};
    {
        std::lock_guard guard(sLock);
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
        sPosted.emplace(number, std::make_pair(host, request));
    }
    if (::PostMessageW(host, kAutomationRequestMessage, kPostedRequest, number)) return true;
    std::lock_guard guard(sLock);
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
            posted = std::move(it->second.second);
            sPosted.erase(it);
        }
        return Carry(posted);
    }
    Pending* found = nullptr;
    {
        std::lock_guard guard(sLock);
        const auto it = std::ranges::find_if(sPending, [&](const Pending* p) {
            return !p->taken && reinterpret_cast<LPARAM>(p->request) == lParam;
        });
        if (it == sPending.end()) return 1;
        found = *it;
        found->taken = true;
    }
    const LRESULT answer = Carry(*found->request);
    Finish(*found, answer);
    return answer;
}

void AbandonFor(HWND host) {
    {
        std::lock_guard guard(sLock);
        std::erase_if(sPosted, [&](const auto& entry) { return entry.second.first == host; });
        std::erase_if(sPending, [&](Pending* p) {
            if (p->host != host || p->taken) return false;
            p->done = true;
            p->answer = 1;
            return true;
        });
    }
    sAnswered.notify_all();
}

} // namespace AutomationRequests
