#include "layout/render/LayoutObjectRenderProxyManager.h"

// The message a restyle amounts to for an object's views.
constexpr uint64_t kRestyleMessage = 10002;

uint64_t LayoutObjectRenderProxyManager::FindViewIDOfObject(const Quarn::KTAbstractKey&,
                                                            const Quarn::KTAbstractKey&) const {
    return kNullViewID;
}

void LayoutObjectRenderProxyManager::SendMessageToObjectProxies(const Quarn::KTAbstractKey& objectKey,
                                                                uint64_t message) {
    mLog.push_back({Quarn::KTSerialKey<9>(objectKey), message, false});
}

void LayoutObjectRenderProxyManager::PostMessageToObjectProxies(const Quarn::KTAbstractKey& objectKey,
                                                                uint64_t message) {
    mLog.push_back({Quarn::KTSerialKey<9>(objectKey), message, true});
}

void LayoutObjectRenderProxyManager::RestyleObjectForRecord(const Quarn::KTAbstractKey& objectKey,
                                                            const Quarn::KTAbstractKey&) {
    mLog.push_back({Quarn::KTSerialKey<9>(objectKey), kRestyleMessage, false});
}
