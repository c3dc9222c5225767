#include "layout/objects/LayoutObjectAutomation.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBResource.h"
#include "docwindow/DSDocWindow.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"

#include <vector>

namespace {

/// "^1 of ^2": which repetition of a repeating field a view shows.
constexpr int32_t kRepetitionGroup = 129, kRepetitionText = 1280;

Quarn::unistring HelpText(LayoutObjectView& view, int32_t kind) {
    Quarn::unistring text;
    if (const auto& behavior = view.GetBehavior()) (void)behavior->GetHelpText(kind, 0, text);
    return text;
}

} // namespace

namespace LayoutObjectAutomation {

std::string GetIdentification(const LayoutObjectView& view) {
    return "Layout Object: " + std::to_string(view.ID());
}

std::string GetTitle(LayoutObjectView& view) {
    return HelpText(view, 1).ToUTF8();
}

std::string GetDescription(LayoutObjectView& view) {
    const Quarn::LayoutObject* object = view.GetLayoutObject();
    if (!object) return {};
    Quarn::unistring text = HelpText(view, 1);
    DSDocWindow* window = view.GetWindow();
    if (!text.empty() || object->GetType() != Quarn::LayoutObject::kFieldObject || !window) return text.ToUTF8();
    const Quarn::DBFieldSpec& fieldRef = object->GetFieldSpec();
    Quarn::DBFieldCatalog* fields = fieldRef.GetFieldCatalog(window->GetFileUser());
    if (!fields) return {};
    const Quarn::DBField field(*fields, fieldRef.GetFieldKey());
    const int32_t most = field.GetMaxRepetitions();
    if (most <= 1) return {};
    Quarn::unistring place = Quarn::DBResource::GetResourceString(kRepetitionGroup, kRepetitionText);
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

} // namespace LayoutObjectAutomation

// The base answers of every layout object's view to assistive tools.

bool LayoutObjectView::Automation_IsIgnored() const {
    return !GetLayoutObject() || !IsVisibleInHierarchy();
}

std::string LayoutObjectView::Automation_GetAutomationIdentificationAsUTF8String() const {
    return LayoutObjectAutomation::GetIdentification(*this);
}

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
