/*
 * Writes one inspector prop into a layout object, an attribute record or a style. An Apply call
 * asks an Accepts hook, runs the Format hooks until one writes or fails, and turns the Result into
 * a bool through HandBack. Each kind has one process-wide instance, so its state lasts from call
 * to call, and the anchor formatter reads its set of changed objects to skip a control it has
 * handled. ResetAllPropFormatters therefore has to run before each apply.
 */
#include "layoutmode/inspector/PropFormatter.h"
#include "layoutmode/inspector/PropDescriptors.h"
#include "layoutmode/inspector/Props.h"
#include "layoutmode/inspector/SelectionAnalysis.h"

#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"

namespace {

bool HandBack(const PropFormatter::Result& result, Quarn::DBError* error) {
    if (error) *error = result.error;
    return result.wrote && !result.error.IsError();
}

} // namespace

bool PropFormatter::ApplyToObject(const Prop& prop, Quarn::LayoutObject* object, Quarn::OVWindowModel* window,
                                  Quarn::DBError* error) {
    if (error) *error = Quarn::DBError();
    if (!object || !AcceptsObject(prop, *object, window)) return false;
    Result result = FormatObjectWithWindow(prop, *object, window);
    // The plain hook gets its turn only when the window hook neither wrote nor failed; after a
    // failure it would replace the Result and lose the error.
    if (!result.wrote && !result.error.IsError()) result = FormatObject(prop, *object);
    if (!HandBack(result, error)) return false;
    mChangedObjects.insert(object);
    return true;
}

bool PropFormatter::ApplyToAttrs(const Prop& prop, Quarn::TLayoutBaseObjectAttrs& attrs,
                                 Quarn::OVWindowModel* window, Quarn::DBError* error) {
    if (error) *error = Quarn::DBError();
    if (!AcceptsAttrs(prop, attrs)) return false;
    Result result = FormatAttrsWithWindow(prop, attrs, window);
    if (!result.wrote && !result.error.IsError()) result = FormatAttrs(prop, attrs);
    return HandBack(result, error);
}

bool PropFormatter::ApplyToStyle(const Prop& prop, Quarn::ObjectStyle& style, const Quarn::CoordRect& rect,
                                 Quarn::OVWindowModel* window, Quarn::DBError* error) {
    if (error) *error = Quarn::DBError();
    if (!AcceptsStyle(prop, style, rect)) return false;
    // Styles have a single hook, and it is given a null object here, so overrides of FormatStyle
    // must allow for that.
    return HandBack(FormatStyle(prop, nullptr, style, rect, window), error);
}

void PropFormatter::Reset() {
    mFirstObject = true;
    mChangedObjects.clear();
}

bool PropFormatter::AcceptsObject(const Prop&, const Quarn::LayoutObject& object, Quarn::OVWindowModel*) {
    return !object.IsLocked();
}

bool PropAnchorFormatter::AcceptsObject(const Prop& prop, const Quarn::LayoutObject& object,
                                        Quarn::OVWindowModel* window) {
    return PropFormatter::AcceptsObject(prop, object, window) && !IsButtonBarSegment(object, window);
}

bool PropSlidingFormatter::AcceptsObject(const Prop& prop, const Quarn::LayoutObject& object,
                                         Quarn::OVWindowModel* window) {
    return PropFormatter::AcceptsObject(prop, object, window) && !IsButtonBarSegment(object, window);
}

namespace {

bool IsPanelObject(const Quarn::LayoutObject& object) {
    return object.GetType() == Quarn::LayoutObject::kTabPanelObject ||
           object.GetType() == Quarn::LayoutObject::kSlidePanelObject;
}

/// The tab or slide control a panel lies in, the control itself, or none.
Quarn::LayoutObject* PanelControlOf(Quarn::LayoutObject& object, Quarn::OVWindowModel* window) {
    if (IsPanelContainer(object)) return &object;
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    // The parent is found by key in the layout's store, so without a window or layout a panel has
    // no control.
    if (!IsPanelObject(object) || !layout) return nullptr;
    Quarn::LayoutObject* parent = layout->GetObjectStore().Get(object.GetParentKey());
    return parent && IsPanelContainer(*parent) ? parent : nullptr;
}

// Sets or clears one anchor bit. With flags 3 and bit 4, on gives 3 | 4 = 7 and off leaves 3 & ~4
// = 3. The flags are then read back, so a bit the object does not keep counts as no change.
bool SetAnchor(Quarn::LayoutObject& object, uint32_t bit, bool on) {
    const uint32_t before = object.GetConstrainedAutoresizingFlags();
    object.SetAnchors(on ? before | bit : before & ~bit);
    return object.GetConstrainedAutoresizingFlags() != before;
}

bool SetObjectFlag(Quarn::LayoutObject& object, uint32_t bit, bool on) {
    const uint32_t before = object.GetFlags();
    object.SetFlag(bit, on);
    return object.GetFlags() != before;
}

} // namespace

PropFormatter::Result PropAnchorFormatter::FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object,
                                                                 Quarn::OVWindowModel* window) {
    const Quarn::unistring& key = prop.Key();
    uint32_t bit = 0;
    if (key == PropKeys::AnchorTop) bit = Quarn::LayoutObject::kAnchorTop;
    else if (key == PropKeys::AnchorLeft) bit = Quarn::LayoutObject::kAnchorLeft;
    else if (key == PropKeys::AnchorBottom) bit = Quarn::LayoutObject::kAnchorBottom;
    else if (key == PropKeys::AnchorRight) bit = Quarn::LayoutObject::kAnchorRight;
    if (bit == 0) return Result::NotHandled();
    const bool on = prop.GetBool();
    Quarn::LayoutObject* control = PanelControlOf(object, window);
    if (!control) return SetAnchor(object, bit, on) ? Result::Written() : Result::NotHandled();
    // A second panel of a control already written changes nothing more.
    if (GetChangedObjects().count(control) != 0) return Result::NotHandled();
    bool changed = false;
    // SetAnchor runs for each child, the panel passed in among them, whatever the earlier ones
    // returned. Only panels whose flags moved are noted.
    for (Quarn::LayoutObject* panel : window->GetLayout()->GetObjectStore().GetChildren(control->GetKey()))
        if (SetAnchor(*panel, bit, on)) {
            changed = true;
            NoteChangedObject(panel);
        }
    if (SetAnchor(*control, bit, on)) changed = true;
    // Noted even when its own flags did not move: the lookup above takes presence in the set as
    // the sign that this control was handled, so its other panels return at once in the same
    // apply.
    NoteChangedObject(control);
    return changed ? Result::Written() : Result::NotHandled();
}

PropFormatter::Result PropSlidingFormatter::FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object,
                                                                  Quarn::OVWindowModel* window) {
    if (IsPanelObject(object)) {
        Quarn::LayoutObject* control = PanelControlOf(object, window);
        if (!control) return Result::NotHandled();
        ForgetChangedObject(&object);
        NoteChangedObject(control);
        return FormatObjectWithWindow(prop, *control, window);
    }
    const Quarn::unistring& key = prop.Key();
    const bool on = prop.GetBool();
    uint32_t bit = 0;
    // Kept apart from the prop's value because one key is stored inverted. SlideUpCheckAllAbove
    // set to true gives set = false, so bit 0x8000 is cleared: flags 0x8010 become 0x10.
    bool set = on;
    if (key == PropKeys::SlideLeft) bit = 0x20;
    else if (key == PropKeys::SlideUp) bit = 0x10;
    else if (key == PropKeys::SlideUpCheckAllAbove) bit = 0x8000, set = !on; // the flag stores "only directly above"
    else if (key == PropKeys::SlideShrinkEnclosing) bit = 0x40;
    else if (key == PropKeys::NonPrinting) bit = 0x200;
    if (bit == 0) return Result::NotHandled();
    const bool changed = SetObjectFlag(object, bit, set);
    // The badges that show sliding and non-printing objects are drawn again.
    const uint32_t shown = window ? window->GetFlags() : 0;
    // The test ignores whether the object changed. Bit 0x10 with window flags 0x1000 asks for an
    // update; bit 0x40 asks for none, and neither does a call without a window.
    if (((bit == 0x20 || bit == 0x10) && (shown & 0x1000) != 0) || (bit == 0x200 && (shown & 0x2000) != 0))
        SetNeedsViewUpdate(true);
    return changed ? Result::Written() : Result::NotHandled();
}

PropFormatter::Result PropQuickFindFormatter::FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object,
                                                                    Quarn::OVWindowModel*) {
    if (prop.Key() != PropKeys::FieldQuickFind) return Result::NotHandled();
    SetNeedsViewUpdate(true);
    // An object that lacks quick find or already has the wanted value does not count as changed,
    // though the view update requested above stands either way.
    if (!object.SupportsQuickFind() || object.IsQuickFindEnabled() == prop.GetBool()) return Result::NotHandled();
    object.SetQuickFind(prop.GetBool());
    return Result::Written();
}

bool IsButtonBarSegment(const Quarn::LayoutObject& object, const Quarn::OVWindowModel* window) {
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    // A zero parent key is answered without a store lookup. A null window also gives false, which
    // leaves the anchor and sliding checks with the lock alone.
    if (!layout || !object.IsButton() || !object.GetParentKey().GetValue()) return false;
    const Quarn::LayoutObject* parent = layout->GetObjectStore().Get(object.GetParentKey());
    return parent && parent->GetType() == Quarn::LayoutObject::kButtonBarObject;
}

// Defines one accessor per kind: Anchor gives GetPropAnchorFormatter, which returns a
// PropAnchorFormatter. The local static is built on the first call and not deleted, so the pointer
// stays valid until the process ends.
#define OV_FORMATTER_ACCESSOR(kind)                                                                                   \
    PropFormatter* GetProp##kind##Formatter() {                                                                        \
        static auto* instance = new Prop##kind##Formatter;                                                            \
        return instance;                                                                                               \
    }
OV_FORMATTER_ACCESSOR(Anchor)
OV_FORMATTER_ACCESSOR(Date)
OV_FORMATTER_ACCESSOR(Field)
OV_FORMATTER_ACCESSOR(Graphic)
OV_FORMATTER_ACCESSOR(Number)
OV_FORMATTER_ACCESSOR(Object)
OV_FORMATTER_ACCESSOR(Paragraph)
OV_FORMATTER_ACCESSOR(QuickFind)
OV_FORMATTER_ACCESSOR(Sliding)
OV_FORMATTER_ACCESSOR(Text)
OV_FORMATTER_ACCESSOR(Time)
#undef OV_FORMATTER_ACCESSOR

void ResetAllPropFormatters() {
    // Each formatter with an accessor above has to be in this list, or it would carry its changed
    // objects into the next apply. Reset is virtual, so PropFieldFormatter drops its indexing
    // answer here too.
    for (PropFormatter* formatter :
         {GetPropAnchorFormatter(), GetPropQuickFindFormatter(), GetPropSlidingFormatter(), GetPropDateFormatter(),
          GetPropFieldFormatter(), GetPropNumberFormatter(), GetPropTimeFormatter(), GetPropGraphicFormatter(),
          GetPropParagraphFormatter(), GetPropTextFormatter(), GetPropObjectFormatter()})
        formatter->Reset();
}
