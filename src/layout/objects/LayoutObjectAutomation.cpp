/*
 * Answers the questions of assistive tools about a layout object's view: its title, description
 * and help, its label, its focus, its place in a table and whether it counts as hidden. The free
 * functions keep no state; each call reads the view's object, behaviour, window and layout anew,
 * and a missing one gives an empty text, a null view or a zero position. The LayoutObjectView
 * methods at the end build on them and add further fallbacks for the title. Texts are handed out
 * as UTF-8.
 */
#include "layout/objects/LayoutObjectAutomation.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBResource.h"
#include "layout/window/ActiveObjectHost.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/EnclosingViewLookups.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PopoverLayoutObjectView.h"
#include "layout/objects/PortalRowView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutView.h"
#include "layout/render/RenderProxyTextProxy.h"
#include "layout/render/rows/PartsView.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"

#include <vector>

namespace {

/// "^1 of ^2": which repetition of a repeating field a view shows.
constexpr int32_t kRepetitionGroup = 129, kRepetitionText = 1280;

// The behaviour's result is ignored, so callers judge by the text alone: empty means no behaviour
// or nothing given. The callers below use kind 1 for title and description, and kind 2, then 0,
// for help.
Quarn::unistring HelpText(LayoutObjectView& view, int32_t kind) {
    Quarn::unistring text;
    if (const auto& behavior = view.GetBehavior()) (void)behavior->GetHelpText(kind, 0, text);
    return text;
}

/// Object flags: kept from assistive tools; counted among a body's objects
/// but never standing for a column.
constexpr uint32_t kHiddenFromToolsObjectFlag = 0x800000;
constexpr uint32_t kNoColumnObjectFlag = 0x1000;
/// Part option of a part that does not count for a row's kind.
constexpr uint16_t kSkippedPartOption = 0x20;

// Searches depth first in child order and returns the first match; the root itself is not tested.
// Starting from one row therefore finds that row's view of the object.
LayoutObjectView* FindObjectViewUnder(IView& root, const Quarn::KTAbstractKey& key) {
    for (IView* child : root.GetChildren()) {
        if (auto* object = dynamic_cast<LayoutObjectView*>(child); object && object->GetObjectKey() == key)
            return object;
        if (LayoutObjectView* found = FindObjectViewUnder(*child, key)) return found;
    }
    return nullptr;
}

ActiveObjectHost* ActiveObjectViewOf(LayoutObjectView& view) {
    return ActiveObjectHost::Of(view.FindActiveObjectView());
}

} // namespace

namespace LayoutObjectAutomation {

// Names the view, not the object, so views of one object in different rows get different strings.
std::string GetIdentification(const LayoutObjectView& view) {
    return "Layout Object: " + std::to_string(view.ID());
}

// The label's shown text wins; the behaviour's kind 1 text is asked for only when that is empty.
std::string GetTitle(LayoutObjectView& view) {
    const std::string label = GetLabelText(view);
    return label.empty() ? HelpText(view, 1).ToUTF8() : label;
}

std::string GetDescription(LayoutObjectView& view) {
    const Quarn::LayoutObject* object = view.GetLayoutObject();
    if (!object) return {};
    Quarn::unistring text = HelpText(view, 1);
    DSDocWindow* window = view.GetWindow();
    // A text from the behaviour wins. Without one, only a field in a window goes on to the
    // repetition wording; others return the empty text here.
    if (!text.empty() || object->GetType() != Quarn::LayoutObject::kFieldObject || !window) return text.ToUTF8();
    const Quarn::DBFieldSpec& fieldRef = object->GetFieldSpec();
    Quarn::DBFieldCatalog* fields = fieldRef.GetFieldCatalog(window->GetFileUser());
    if (!fields) return {};
    const Quarn::DBField field(*fields, fieldRef.GetFieldKey());
    const int32_t most = field.GetMaxRepetitions();
    // A field that does not repeat needs no place, so its description stays empty.
    if (most <= 1) return {};
    Quarn::unistring place = Quarn::DBResource::GetResourceString(kRepetitionGroup, kRepetitionText);
    // The first parameter is the view's repetition, the second the field's maximum. For a field
    // named Phone, repetition 2 and maximum 5, the wording "^1 of ^2" gives "Phone 2 of 5".
    Quarn::DBResource::SetParamText(place, std::vector<Quarn::unistring>{
                                               Quarn::unistring::FromNumber(static_cast<long long>(view.GetRepetition())),
                                               Quarn::unistring::FromNumber(static_cast<long long>(most))});
    return Quarn::unistring(fieldRef.GetName(window->GetFileUser()) + u" " + place).ToUTF8();
}

std::string GetHelpText(LayoutObjectView& view) {
    Quarn::unistring help = HelpText(view, 2);
    if (help.empty()) help = HelpText(view, 0);
    return help.ToUTF8();
}

std::string GetObjectName(const LayoutObjectView& view) {
    const Quarn::LayoutObject* object = view.GetLayoutObject();
    return object ? object->GetObjectName().ToUTF8() : std::string();
}

LayoutObjectView* GetLabelView(LayoutObjectView& view) {
    const Quarn::LayoutObject* object = view.FetchLayoutObject(true);
    // A label key of 0 means that the object has no label.
    if (!object || object->GetLabelKey().GetValue() == 0) return nullptr;
    LayoutView* layoutView = view.GetEnclosingLayoutView();
    // Outside layout mode an object can have a view in each row, so the view's own row is searched
    // first; the lookup over the whole layout might give another row's label. It remains the
    // fallback for a label outside the row.
    if (!view.IsLayoutModeWindow())
        if (PartsView* row = view.GetPartsView())
            if (LayoutObjectView* found = FindObjectViewUnder(*row, object->GetLabelKey())) return found;
    if (!layoutView) return nullptr;
    return layoutView->FindViewForObjectKey(object->GetLabelKey(), 1, false);
}

// Takes the text from the label's render proxy, so it is what the label displays. Whether that is
// a placeholder is not passed on.
std::string GetLabelText(LayoutObjectView& view) {
    LayoutObjectView* label = GetLabelView(view);
    LayoutObjectRenderProxy* proxy = label ? label->GetRenderProxy() : nullptr;
    if (!proxy) return {};
    bool placeholder = false;
    return proxy->GetDisplayTextAndState(placeholder).text.ToUTF8();
}

bool HasFocus(LayoutObjectView& view) {
    // In layout mode no object is being edited, so selection stands for focus.
    if (view.IsLayoutModeWindow()) {
        const Quarn::LayoutObject* object = view.GetLayoutObject();
        return object && object->IsSelected();
    }
    const ActiveObjectHost* active = ActiveObjectViewOf(view);
    // Either view counts, since the host tells the active view and the edit view apart.
    return active && (active->GetActiveView() == &view || active->GetEditView() == &view);
}

// In layout mode this selects the view and `takesKeyboardFocus` has no effect. The outcome of
// selecting or entering is dropped, so a caller that needs it must ask HasFocus afterwards.
void SetFocus(LayoutObjectView& view, bool takesKeyboardFocus) {
    if (view.IsLayoutModeWindow()) {
        (void)view.SetSelected(true, true);
        return;
    }
    if (takesKeyboardFocus) {
        view.GoToObject();
        return;
    }
    if (const auto& behavior = view.GetBehavior()) (void)behavior->EnterObject(nullptr);
}

// Walks up the parents. A portal row settles the answer at once; a parts view only makes the view
// a candidate, which must also pass IsTableBody at the end. The walk goes on after a candidate is
// found, as a portal row may lie further up.
bool IsTableItem(LayoutObjectView& view) {
    DSDocWindow* window = view.GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    bool candidate = false;
    for (IView* up = view.GetParent(); up; up = up->GetParent()) {
        if (dynamic_cast<PortalRowView*>(up)) return true;
        auto* parts = dynamic_cast<PartsView*>(up);
        // Without a layout the parts cannot be read, so only a portal row can still give true.
        if (!parts || !layout) continue;
        const Quarn::LayoutPartList& list = layout->GetPartList();
        for (int32_t index : parts->GetShownParts()) {
            const Quarn::LayoutPart* part = list.GetPart(index);
            if (!part || (part->GetOptions() & kSkippedPartOption)) continue;
            if (part->GetType() == Quarn::LayoutPart::kBodyPart) candidate = true;
            // Only the first part that exists and is not skipped decides the row's kind: a skipped
            // part followed by a body makes a candidate, a header followed by a body does not.
            break;
        }
    }
    return candidate && view.IsTableBody();
}

// The row is told by its record ID, so the numbers of neighbouring rows need not follow each
// other; 0 means that there is no parts view.
uint64_t GetRow(LayoutObjectView& view) {
    const PartsView* parts = view.GetPartsView();
    return parts ? parts->GetRecordID().GetValue() : 0;
}

// Columns count from 1 in the order of the layout's object store, not by position on the page; 0
// means that the view stands for no column.
int32_t GetColumn(LayoutObjectView& view) {
    const PartsView* parts = view.GetPartsView();
    DSDocWindow* window = view.GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    const Quarn::LayoutPart* body = parts ? parts->FindBodyPart() : nullptr;
    if (!body || !layout) return 0;
    int32_t column = 0;
    for (const auto& object : layout->GetObjectStore()) {
        const Quarn::LayoutPart* part = layout->GetPartList().GetPart(layout->FindPart(*object));
        // Members of a group are passed over, so a view inside a group gets 0 and the group takes
        // a single column.
        if (part != body || object->GetParentKey().GetValue() != 0) continue;
        // Counted before the flag is tested, so flagged objects leave gaps: of A, flagged B and C,
        // A is column 1, C is column 3 and B gets 0.
        ++column;
        if (object->HasFlag(kNoColumnObjectFlag)) continue;
        if (object->GetKey() == view.GetObjectKey()) return column;
    }
    return 0;
}

// Any one reason suffices: no object, the flag, a hide condition that holds, or an enclosing
// popover that is not visible. A view without a behaviour has no condition to test and goes on to
// the popover.
bool IsDynamicInvisible(LayoutObjectView& view) {
    const Quarn::LayoutObject* object = view.GetLayoutObject();
    if (!object || object->HasFlag(kHiddenFromToolsObjectFlag)) return true;
    const auto& behavior = view.GetBehavior();
    if (behavior && !behavior->IsVisibleByHideCondition(false)) return true;
    const PopoverLayoutObjectView* popover = FindEnclosingPopoverView(&view);
    return popover && !popover->IsVisible();
}

} // namespace LayoutObjectAutomation

// The base answers of every layout object's view to assistive tools.

bool LayoutObjectView::Automation_IsIgnored() const {
    // Tests only for an object and for visibility in the view hierarchy; the flag and hide
    // condition read by IsDynamicInvisible are not consulted here.
    return !GetLayoutObject() || !IsVisibleInHierarchy();
}

std::string LayoutObjectView::Automation_GetAutomationIdentificationAsUTF8String() const {
    return LayoutObjectAutomation::GetIdentification(*this);
}

// The first text that is not empty wins, in the order label, accessibility title, object name,
// field name. An unnamed object that is no field ends with an empty title.
std::string LayoutObjectView::Automation_GetMeaningfulTitleForUserAsUTF8String() const {
    // The behaviour evaluates the object's accessibility calculation; asking
    // changes nothing of the view.
    auto& view = const_cast<LayoutObjectView&>(*this);
    std::string title = LayoutObjectAutomation::GetTitle(view);
    if (!title.empty()) return title;
    // No label object is kept with an object here, so a field without an
    // accessibility title is named as scripts name it, else by its field.
    title = LayoutObjectAutomation::GetObjectName(*this);
    if (!title.empty()) return title;
    const Quarn::LayoutObject* object = GetLayoutObject();
    DSDocWindow* window = GetWindow();
    if (!object || !window || object->GetType() != Quarn::LayoutObject::kFieldObject) return {};
    return object->GetFieldSpec().GetName(window->GetFileUser()).ToUTF8();
}
