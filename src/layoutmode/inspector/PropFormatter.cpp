#include "layoutmode/inspector/PropFormatter.h"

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

bool IsButtonBarSegment(const Quarn::LayoutObject& object, const Quarn::OVWindowModel* window) {
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (!layout || !object.IsButton() || !object.GetParentKey().GetValue()) return false;
    const Quarn::LayoutObject* parent = layout->GetObjectStore().Get(object.GetParentKey());
    return parent && parent->GetType() == Quarn::LayoutObject::kButtonBarObject;
}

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
    for (PropFormatter* formatter :
         {GetPropAnchorFormatter(), GetPropQuickFindFormatter(), GetPropSlidingFormatter(), GetPropDateFormatter(),
          GetPropFieldFormatter(), GetPropNumberFormatter(), GetPropTimeFormatter(), GetPropGraphicFormatter(),
          GetPropParagraphFormatter(), GetPropTextFormatter(), GetPropObjectFormatter()})
        formatter->Reset();
}
