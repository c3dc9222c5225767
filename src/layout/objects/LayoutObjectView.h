#pragma once

#include "dbcore/KTKey.h"
#include "viewkit/BaseView.h"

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

private:
    Quarn::KTSerialKey<9> mObjectKey;
    Quarn::KTSerialKey<9> mRecordKey;
    Quarn::KTSerialKey<9> mPortalRowKey;
};
