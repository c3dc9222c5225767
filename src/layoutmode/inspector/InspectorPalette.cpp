#include "layoutmode/inspector/InspectorPalette.h"

#include "docwindow/OVDocWindow.h"
#include "layoutmode/inspector/PropDescriptors.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "ovengine/LayoutObject.h"
#include "platkit/XResource.h"
#include "ui/dialogs/DialogHost.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int32_t kLayoutMode = 2;
constexpr int32_t kTextGroup = 329;
constexpr int kNothingToInspectText = 287; // outside layout mode
constexpr int kNothingSelectedText = 288;
constexpr int kOneSelectedText = 289;
constexpr int kSeveralSelectedText = 290; // "^1 objects selected"
constexpr int kAsEnteredText = 166;
constexpr int kDecimalPlacesText = 167;  // "^1 decimal places"
constexpr int kGridText = 168;           // "Every ^1, ^2 steps"
constexpr int kGridHiddenText = 169;

Quarn::unistring Text(int id) {
    return XGetResString(kTextGroup, id);
}

std::unique_ptr<InspectorPalette> sPalette;

} // namespace

Quarn::unistring InspectorWindow::FormatLength(float value, int32_t units) {
    char text[32];
    const char* suffix = units == 0 ? " in" : units == 1 ? " cm" : " pt";
    if (units == 0 || units == 1)
        std::snprintf(text, sizeof text, "%.2f%s", double(value), suffix);
    else
        std::snprintf(text, sizeof text, "%.0f%s", std::round(double(value)), suffix);
    return Quarn::unistring::FromUTF8(text);
}

void InspectorWindow::Refresh(OVDocWindow* window) {
    if (!m_hWnd) return;
    const auto show = [this](int item, const Quarn::unistring& text) {
        if (GetDlgItemText(item) != text) SetDlgItemText(item, text);
    };
    constexpr int kValueItems[] = {kLeftItem, kTopItem, kWidthItem, kHeightItem, kNameItem,
                                   kLineItem, kFormatItem, kGridItem};
    const auto clear = [&] {
        for (int item : kValueItems) show(item, {});
    };
    if (!window || window->GetUserMode() != kLayoutMode) {
        show(kSelectionItem, Text(kNothingToInspectText));
        return clear();
    }
    ShowGrid(window);
    SelectionPropMgr& props = window->GetSelectionPropMgr();
    props.Update(Quarn::LayoutObject::kNoObjectKey, false);
    const Prop* count = props.GetProp(PropKeys::VisibleSelectionCount);
    const uint32_t selected = count && count->IsEnabled() ? count->GetUInt() : 0;
    if (selected == 0) {
        show(kSelectionItem, Text(kNothingSelectedText));
        for (int item : kValueItems)
            if (item != kGridItem) show(item, {});
        return;
    }
    Quarn::unistring summary = Text(selected == 1 ? kOneSelectedText : kSeveralSelectedText);
    if (const size_t at = summary.find(u"^1"); at != Quarn::unistring::npos)
        summary.replace(at, 2, Quarn::unistring::FromUTF8(std::to_string(selected)));
    show(kSelectionItem, summary);
    const int32_t units = window->GetRulerUnits();
    // A value the selected objects do not share shows as nothing.
    const auto length = [&](int item, const Quarn::unistring& key) {
        const Prop* prop = props.GetProp(key);
        show(item, prop && prop->IsEnabled() && !prop->IsMixed() ? FormatLength(prop->GetFloat(), units)
                                                                  : Quarn::unistring());
    };
    length(kLeftItem, PropKeys::ObjectPositionLeft);
    length(kTopItem, PropKeys::ObjectPositionTop);
    length(kWidthItem, PropKeys::ObjectSizeW);
    length(kHeightItem, PropKeys::ObjectSizeH);
    const Prop* name = props.GetProp(PropKeys::ObjectName);
    show(kNameItem, name && name->IsEnabled() && !name->IsMixed() ? name->GetUnistring() : Quarn::unistring());
    const auto shared = [&](const Quarn::unistring& key) -> const Prop* {
        const Prop* prop = props.GetProp(key);
        return prop && prop->IsEnabled() && !prop->IsMixed() ? prop : nullptr;
    };
    // The line: its thickness in points, none where the edges differ.
    const Prop* thickness = shared(PropKeys::LineThickness);
    show(kLineItem, thickness ? FormatLength(float(thickness->GetDouble()), 2) : Quarn::unistring());
    // The data format: a date's sample, else a number's decimals.
    Quarn::unistring format;
    if (const Prop* date = shared(PropKeys::DateFormatType)) {
        for (const auto& [type, sample] : props.GetProp(PropKeys::DateFormatTypeStrings)->GetUnistringKeyVector())
            if (type == date->GetUShort()) format = sample;
    } else if (const Prop* digits = shared(PropKeys::NumDecimalDigits)) {
        const Prop* type = shared(PropKeys::NumFormatTypeCombined);
        if (type && type->GetUShort() == 1) {
            format = Text(kAsEnteredText);
        } else {
            format = Text(kDecimalPlacesText);
            if (const size_t at = format.find(u"^1"); at != Quarn::unistring::npos)
                format.replace(at, 2, Quarn::unistring::FromUTF8(std::to_string(digits->GetShort())));
        }
    }
    show(kFormatItem, format);
}

void InspectorWindow::ShowGrid(OVDocWindow* window) {
    DocWindowPropMgr& windowProps = window->GetDocWindowPropMgr();
    PropGroup& group = windowProps.GetGroup();
    Quarn::unistring grid;
    if (!group.GetModelProp(PropKeys::GridShow)->GetBool()) {
        grid = Text(kGridHiddenText);
    } else {
        grid = Text(kGridText);
        const Quarn::unistring spacing =
            FormatLength(group.GetModelProp(PropKeys::GridMajorSpacing)->GetFloat(), window->GetRulerUnits());
        const Quarn::unistring steps =
            Quarn::unistring::FromUTF8(std::to_string(group.GetModelProp(PropKeys::GridMinorSteps)->GetUShort()));
        if (const size_t at = grid.find(u"^1"); at != Quarn::unistring::npos) grid.replace(at, 2, spacing);
        if (const size_t at = grid.find(u"^2"); at != Quarn::unistring::npos) grid.replace(at, 2, steps);
    }
    if (GetDlgItemText(kGridItem) != grid) SetDlgItemText(kGridItem, grid);
}

InspectorPalette::InspectorPalette(HWND owner)
    : PaletteUIInteropWrapperWin(std::make_unique<InspectorWindow>()), mOwner(owner) {
    GetInspectorUI().GetShownFlag().AddObserver(*this);
    // Put away by its close box, the inspector is no longer shown.
    GetInspectorWindow()->SetPutAway([] { GetInspectorUI().SetInspectorShown(false); });
}

InspectorPalette::~InspectorPalette() {
    GetInspectorUI().GetShownFlag().RemoveObserver(*this);
}

void InspectorPalette::HandleNotification(Quarn::NotificationSubject&, int32_t message, const void* data) {
    if (message != ObservableFlag::kChanged || !data) return;
    const bool shown = *static_cast<const bool*>(data);
    if (shown && !mMade) {
        mMade = true;
        if (!GetWindow()->Create(mOwner)) return;
    }
    SetVisible(shown);
    if (shown) Refresh();
}

void InspectorPalette::Refresh() {
    if (!GetInspectorUI().IsInspectorShown() || !IsVisible()) return;
    DialogHost* host = GetDialogHost();
    GetInspectorWindow()->Refresh(dynamic_cast<OVDocWindow*>(host ? host->GetFrontWindowModel() : nullptr));
}

void InstallInspectorPalette(HWND owner) {
    sPalette = std::make_unique<InspectorPalette>(owner);
}

void RemoveInspectorPalette() {
    GetInspectorUI().SetInspectorShown(false);
    sPalette.reset();
}

void InspectorWindow::OnCancel() {
    InteropModelessWindow::OnCancel();
    if (mPutAway) mPutAway();
}

InspectorPalette* GetInspectorPalette() {
    return sPalette.get();
}
