#pragma once

#include "ovengine/ActiveObjectBase.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVWindowModel.h"

namespace OVTest {

using namespace Quarn;

/// A window whose active object is an `Active`, made on the window.
template <typename Active> class EntryWindow : public OVWindowModel {
public:
    using OVWindowModel::OVWindowModel;

protected:
    ActiveObjectBase* CreateActiveObject() override { return new Active(*this); }
};

/// A session whose windows are EntryWindows with an `Active` for their entry.
template <typename Active> class EntrySession : public OVSession {
public:
    OVWindowModel* CreateWindowObject(OVFileUser& fileUser, const KTAbstractKey& layoutKey,
                                      const unistring* windowName, const CoordRect* rect, uint32_t windowId,
                                      uint32_t flags) override {
        return new EntryWindow<Active>(fileUser, layoutKey, windowName, rect, windowId, flags);
    }
};

} // namespace OVTest
