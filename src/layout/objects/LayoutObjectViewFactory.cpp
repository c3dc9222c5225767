#include "layout/objects/LayoutObjectViewFactory.h"

#include "dbcore/DBCursor.h"
#include "docwindow/DSDocWindow.h"
#include "layout/objects/GroupLayoutObjectView.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "ovengine/LayoutObject.h"

using Quarn::LayoutObject;

LayoutObjectView* LayoutObjectViewFactory::CreateView(DSDocWindow& window, LayoutView&,
                                                      const LayoutObject& object, SelectionViewManager*,
                                                      int16_t repetition, bool,
                                                      LayoutObjectRenderProxyManager* proxyManager) {
    Quarn::KTSerialKey<9> recordKey;
    if (const Quarn::DBRecordCursor* cursor = window.GetCursor()) recordKey = cursor->GetRowKey();
    LayoutObjectView* view = nullptr;
    switch (object.GetType()) {
    case LayoutObject::kGroupObject:
        view = new GroupLayoutObjectView(window, object.GetKey(), recordKey, repetition);
        break;
    case LayoutObject::kPopoverObject:
        view = new PopoverLayoutObjectView(window, object.GetKey(), recordKey, repetition);
        break;
    default:
        view = new LayoutObjectView(window, object.GetKey(), recordKey, repetition);
        break;
    }
    view->Init(&object.GetBounds(), proxyManager);
    return view;
}
