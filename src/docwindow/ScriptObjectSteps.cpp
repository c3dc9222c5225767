/*
 * Looks up an object by name in a document window's layout and has the window's render proxy
 * manager refresh it in one repetition.
 */
#include "docwindow/ScriptObjectSteps.h"

#include "dbcore/DBPrivilegesCatalog.h"
#include "layout/window/DSDocWindow.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"

namespace {

/// The engine's error for a layout object that is not there.
constexpr int32_t kObjectMissingError = 116;

} // namespace

Quarn::DBError RefreshObjectByName(DSDocWindow& window, const Quarn::unistring& name, int16_t repetition) {
    const Quarn::OVLayout* layout = window.GetLayout();
    // A missing layout and one without access both end here with a default DBError, before the
    // search that could yield 116.
    if (!layout || layout->GetLayoutAccess() == Quarn::kNoAccess) return {};
    const Quarn::LayoutObjectStore& store = layout->GetObjectStore();
    const Quarn::LayoutObject* found = nullptr;
    // The first match in store order wins; later objects of the same name are not refreshed.
    for (const auto& object : store)
        if (object->GetObjectName() == name) {
            found = object.get();
            break;
        }
    if (!found) return Quarn::DBError(kObjectMissingError);
    // If the store holds nothing under the parent key, the panel itself is refreshed.
    if (found->GetType() == Quarn::LayoutObject::kTabPanelObject ||
        found->GetType() == Quarn::LayoutObject::kSlidePanelObject)
        if (const Quarn::LayoutObject* control = store.Get(found->GetParentKey())) found = control;
    if (LayoutObjectRenderProxyManager* manager = window.GetRenderProxyManager())
        manager->RefreshObjectContentsInRepetition(found->GetKey(), repetition);
    return {};
}
