#include "docwindow/host/AutomationRequests.h"

#include "viewkit/IAutomationPatterns.h"
#include "viewkit/IView.h"

#include <algorithm>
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

LRESULT Carry(AutomationRequest& request) {
    if (request.operation < 0 || request.operation > kLastOperation) return 0;
    IView* view = IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(request.viewId);
    if (!view) return 0;
    switch (request.operation) {
    case kInvoke:
        if (auto* invoke = dynamic_cast<IAutomationInvokePattern*>(view)) {
            invoke->Automation_Invoke();
            request.result = kOk;
            request.written = true;
        }
        return 0;
    case kToggleState:
        if (const auto* toggle = dynamic_cast<const IAutomationTogglePattern*>(view)) {
            request.value = toggle->Automation_GetToggleState();
            request.result = kOk;
            request.written = true;
        }
        return 0;
    default:
        // The platform's views offer no provider for the other calls.
        request.result = kNotImplemented;
        request.written = true;
        return 0;
    }
}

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

LRESULT HandleMessage(LPARAM lParam) {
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
