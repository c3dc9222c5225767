#include "platkit/XDrag.h"

#include <algorithm>
#include <memory>
#include <vector>

struct XDragTargetRegistration {
    HWND window{nullptr};
    XDragTargetCallback callback{nullptr};
    void* context{nullptr};
};

namespace {
std::vector<std::unique_ptr<XDragTargetRegistration>>& Registrations() {
    static std::vector<std::unique_ptr<XDragTargetRegistration>> registrations;
    return registrations;
}
} // namespace

int32_t XDrag::NewDrag(HWND window, XDragRef** drag) {
    if (!drag) return -50;
    *drag = new XDragRef(window, nullptr);
    return 0;
}

XDragRef* XDrag::NewDragForDataObject(HWND window, void* dataObject) {
    return new XDragRef(window, dataObject);
}

void XDrag::DisposeDrag(XDragRef* drag) {
    if (!drag) return;
    if (sCurrent == drag) sCurrent = nullptr;
    if (sTracked == drag) sTracked = nullptr;
    delete drag;
}

XDragTargetRegistration* XRegisterDragTarget(HWND window, XDragTargetCallback callback, void* context) {
    auto& all = Registrations();
    if (!IsWindow(window) || !callback ||
        std::any_of(all.begin(), all.end(), [window](const auto& r) { return r->window == window; }))
        return nullptr;
    all.push_back(
        std::make_unique<XDragTargetRegistration>(XDragTargetRegistration{window, callback, context}));
    return all.back().get();
}

void XUnregisterDragTarget(XDragTargetRegistration* registration) {
    std::erase_if(Registrations(), [registration](const auto& r) { return r.get() == registration; });
}

int32_t XSendDragToWindow(HWND window, int32_t kind, void* dataObject, DWORD keyState, DWORD* effect) {
    if (effect) *effect = 0;
    for (const auto& r : Registrations())
        if (r->window == window && IsWindow(window))
            return r->callback(kind, dataObject, r->context, keyState, effect);
    return 0;
}
