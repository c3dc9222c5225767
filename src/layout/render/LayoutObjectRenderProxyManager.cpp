#include "layout/render/LayoutObjectRenderProxyManager.h"

uint64_t LayoutObjectRenderProxyManager::FindViewIDOfObject(const Quarn::KTAbstractKey&,
                                                            const Quarn::KTAbstractKey&) const {
    return kNullViewID;
}
