#pragma once

#include "dbcore/KTKey.h"
#include "viewkit/BaseView.h"

class LayoutObjectRenderProxy;

/// The view of one layout object for one record (and portal row). The object
/// kinds' own views come with the object views; this is what the window and
/// the render code ask of any of them.
class LayoutObjectView : public BaseView {
public:
    LayoutObjectView(const Quarn::KTAbstractKey& objectKey, const Quarn::KTAbstractKey& recordKey)
        : mObjectKey(objectKey), mRecordKey(recordKey) {}

    /// kNoObjectKey for a view that shows no object.
    const Quarn::KTSerialKey<9>& GetLayoutObjectKey() const { return mObjectKey; }
    const Quarn::KTSerialKey<9>& GetRecordKey() const { return mRecordKey; }
    /// The portal row the view lies in; the null key outside portals.
    const Quarn::KTSerialKey<9>& GetPortalRowKey() const { return mPortalRowKey; }
    void SetPortalRow(const Quarn::KTAbstractKey& rowKey) { mPortalRowKey = rowKey; }
    bool IsInPortalRow() const { return mPortalRowKey.GetValue() != 0; }
    /// The repetition of the field it shows (from 1).
    int16_t GetRepetition() const { return mRepetition; }
    void SetRepetition(int16_t repetition) { mRepetition = repetition; }
    /// The proxy through which the view hears of its object's changes; none
    /// until the view is registered with a render-proxy manager.
    LayoutObjectRenderProxy* GetRenderProxy() const { return mRenderProxy; }
    void SetRenderProxy(LayoutObjectRenderProxy* proxy) { mRenderProxy = proxy; }

private:
    Quarn::KTSerialKey<9> mObjectKey;
    Quarn::KTSerialKey<9> mRecordKey;
    Quarn::KTSerialKey<9> mPortalRowKey;
    int16_t mRepetition{1};
    LayoutObjectRenderProxy* mRenderProxy{nullptr};
};
