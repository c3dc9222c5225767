#include "layoutmode/inspector/PropertyManagers.h"

#include "layoutmode/inspector/PropFormatter.h"

#include "layoutmode/commands/LayoutCommandDispatcher.h"

#include "dbcore/DBResource.h"
#include "dbcore/DBValueListCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "ui/dialogs/LayoutUnits.h"
#include "layout/window/DSActiveObjectBase.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "platkit/XMLWindow.h"

#include <algorithm>
#include <cmath>

namespace {

// The props a geometry-only refresh touches, in the order it touches them.
const Quarn::unistring* const kGeometryKeys[] = {
    &PropKeys::ObjectPositionLeft, &PropKeys::ObjectPositionRight, &PropKeys::ObjectPositionTop,
    &PropKeys::ObjectPositionBottom, &PropKeys::ObjectSizeW,       &PropKeys::ObjectSizeH,
    &PropKeys::ObjectSubTypeSelectedIndex,
};

// An index held by a prop picks an entry of a list only when it lies within it.
bool ListEntryHasID(const PropKeyedStringList& list, uint32_t index, int32_t id) {
    return index < list.size() && list[index].first == id;
}

} // namespace

SelectionPropMgr::SelectionPropMgr(OVDocWindow& window)
    : mWindow(window), mGroup(GetSelectionPropDescriptors(), &window) {
    mGroup.RegisterObserver(*this);
    GetCatalogChangeListenerRegistry().Add(this);
}

SelectionPropMgr::~SelectionPropMgr() {
    mGroup.UnregisterObserver(*this);
    GetCatalogChangeListenerRegistry().Remove(this);
}

void SelectionPropMgr::ResetSummary() {
    const SelectionSummary fresh;
    mSummary.objectKindMask = fresh.objectKindMask;
    mSummary.fieldDataTypeMask = fresh.fieldDataTypeMask;
    mSummary.flagOr = fresh.flagOr;
    mSummary.flagAnd = fresh.flagAnd;
    mSummary.textAttributeFlags = fresh.textAttributeFlags;
    mSummary.orientationBits = fresh.orientationBits;
    mSummary.mixedGroups = fresh.mixedGroups;
    mSummary.fieldCount = fresh.fieldCount;
    mSummary.webViewerCount = fresh.webViewerCount;
    mSummary.chartCount = fresh.chartCount;
    mSummary.slideControlCount = fresh.slideControlCount;
}

void SelectionPropMgr::SetDirty(bool geometryOnly) {
    // A full refresh already due covers the geometry.
    if (!geometryOnly)
        mDirtyState = kStale;
    else if (mDirtyState != kStale)
        mDirtyState = kGeometryStale;
}

void SelectionPropMgr::HandleNotification(Quarn::NotificationSubject& subject, int32_t, const void*) {
    if (auto* prop = dynamic_cast<Prop*>(&subject)) OnPropChanged(*prop);
}

void SelectionPropMgr::OnPropChanged(Prop& prop) {
    // What a refresh announces was read from the layout: nothing to write back.
    if (prop.IsFromModel()) return;
    if (mApplyDepth != 0) {
        // The prop being applied announces its own change again; that one is done.
        if (&prop != mCurrentProp) mPendingChanges.push_back(&prop);
        return;
    }
    mApplyDepth = 1;
    ApplyPropChange(prop);
    --mApplyDepth;
    while (mApplyDepth == 0 && !mPendingChanges.empty()) {
        Prop* next = mPendingChanges.front();
        mPendingChanges.erase(mPendingChanges.begin());
        OnPropChanged(*next);
    }
}

void SelectionPropMgr::ApplyPropChange(Prop& prop) {
    ResetAllPropFormatters();
    mCurrentProp = &prop;
    ApplyToSelection(prop);
    mCurrentProp = nullptr;
}

void SelectionPropMgr::Update(const Quarn::KTAbstractKey& key, bool force) {
    if (mDirtyState == kCurrent && !force) return;
    Quarn::NotificationSubject::ProcessDelayedNotifications();
    BeginPropUpdate();
    AnalyzeSelection(key);
    if (XInteractiveText* typed = GetTypedText()) ReadTypedTextProps(*typed);
    const int32_t state = mDirtyState;
    mDirtyState = kCurrent;
    NotifyChangedProps(state);
}

void SelectionPropMgr::BeginPropUpdate() {
    if (mDirtyState == kGeometryStale) {
        for (const Quarn::unistring* key : kGeometryKeys) GetProp(*key)->BeginUpdate();
    } else {
        // Edits still waiting to be applied keep the values their clients entered.
        mGroup.BeginUpdate(&mPendingChanges);
    }
}

void SelectionPropMgr::NotifyChangedProps(int32_t state) {
    if (state == kGeometryStale) {
        for (const Quarn::unistring* key : kGeometryKeys) GetProp(*key)->EndUpdate();
    } else {
        mGroup.EndUpdate(&mPendingChanges);
    }
}

void SelectionPropMgr::UpdateTextProps(bool force) {
    if (mDirtyState == kCurrent && !force) return;
    // Background windows keep their stale state until they come to the front.
    if (mWindow.IsHidden()) return;
    HWND platformWindow = mWindow.GetPlatformWindow();
    if (!platformWindow || platformWindow != XMLWindow::GetHMDIActive()) return;
    Quarn::NotificationSubject::ProcessDelayedNotifications();
    BeginPropUpdate();
    // The update empties the props it covers, so the selection is read again
    // with them: the text being edited is part of what the analysis reads.
    AnalyzeSelection(Quarn::LayoutObject::kNoObjectKey);
    const int32_t state = mDirtyState;
    mDirtyState = kCurrent;
    NotifyChangedProps(state);
}

void SelectionPropMgr::SetObjectBoundsProps(const Quarn::CoordRect& bounds) {
    double left = bounds.Left();
    double top = bounds.Top();
    double right = bounds.Right();
    double bottom = bounds.Bottom();
    if (std::fabs(static_cast<float>(left)) < 1e-4F) left = 0;
    if (std::fabs(static_cast<float>(top)) < 1e-4F) top = 0;
    if (left < 0 || top < 0) left = top = right = bottom = 0;
    if (mWindow.HasFlag(0x100)) {
        Quarn::CoordRect margins;
        mWindow.GetPageMargins(margins);
        left += margins.x, right += margins.x;
        top += margins.y, bottom += margins.y;
    }
    const int32_t units = mWindow.GetRulerUnits();
    const std::pair<const Quarn::unistring*, double> lengths[] = {
        {&PropKeys::ObjectPositionLeft, left},  {&PropKeys::ObjectPositionRight, right},
        {&PropKeys::ObjectPositionTop, top},    {&PropKeys::ObjectPositionBottom, bottom},
        {&PropKeys::ObjectSizeW, right - left}, {&PropKeys::ObjectSizeH, bottom - top},
    };
    for (const auto& [key, points] : lengths) {
        double value = ConvertPointsToRulerUnits(points, units);
        if (units == 2) value = std::trunc(value);
        GetProp(*key)->StoreFloat(static_cast<float>(value), true);
    }
    Quarn::NotificationSubject::ProcessDelayedNotifications();
}

void SelectionPropMgr::OnCatalogChange(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey&,
                                       const Quarn::KTAbstractKey&) {
    // Which catalogs touch the layout or its theme is the analysis's to tell;
    // a change to the window's own file makes the props stale.
    if (static_cast<void*>(&fileUser) == static_cast<void*>(&mWindow.GetFileUser())) mDirtyState = kStale;
}

bool SelectionPropMgr::IsEditingLayoutText() const {
    const auto* active = mWindow.GetActiveObject();
    return active && active->GetKind() == 1 && (active->GetOwner() == 1 || active->GetOwner() == 2);
}

bool SelectionPropMgr::IsSelectedState(int32_t id) const {
    const PropKeyedStringList& states = GetProp(PropKeys::StateStrings)->GetUnistringKeyVector();
    const int32_t index = GetProp(PropKeys::ObjectStateType)->GetInt();
    return !states.empty() && ListEntryHasID(states, static_cast<uint32_t>(index), id);
}

bool SelectionPropMgr::IsSelectedSubType(int32_t id) const {
    const PropKeyedStringList& subTypes = GetProp(PropKeys::ObjectSubTypeStrings)->GetUnistringKeyVector();
    const int32_t index = GetProp(PropKeys::ObjectSubTypeSelectedIndex)->GetInt();
    return ListEntryHasID(subTypes, static_cast<uint32_t>(index), id);
}

bool SelectionPropMgr::CanGroupSelection() const {
    const int32_t n = mSummary.topLevelCount;
    // A button bar with one of its own segments is one object already.
    if (n == 2 && mSummary.buttonBarCount == 1 && mSummary.segmentCount == 1) return false;
    return n > 1;
}

int32_t SelectionPropMgr::GetObjectAccLabelState() const {
    return GetProp(PropKeys::ObjectAccLabelState)->GetInt();
}

void SelectionPropMgr::SetObjectAccLabelState(int32_t value) {
    GetProp(PropKeys::ObjectAccLabelState)->SetInt(value);
}

int32_t SelectionPropMgr::GetCustomStyleCommand(uint32_t index) const {
    return index < mCustomStyleCommands.size() ? mCustomStyleCommands[index].command : -1;
}

Quarn::unistring SelectionPropMgr::GetCustomStyleCommandName(int32_t command) const {
    if (command < 0x9C00 || command > 0x9CFF) return {};
    // While an entry is applied its own style answers, whatever else shares its number.
    if (!mChosenStyleName.empty()) return mChosenStyleName;
    const auto found = mStyleCommandNames.find(command);
    return found != mStyleCommandNames.end() ? found->second : Quarn::unistring();
}

void SelectionPropMgr::ApplyCustomStyleChoice(Prop& prop) {
    const uint32_t index = prop.GetUInt();
    if (index < mCustomStyleCommands.size() && mCustomStyleCommands[index].command != -1) {
        const CustomStyleCommand entry = mCustomStyleCommands[index];
        mChosenStyleName = entry.isDefault ? Quarn::unistring() : entry.subtitle;
        PerformLayoutStyleCommand(&mWindow, static_cast<uint32_t>(entry.command), true);
        mChosenStyleName.clear();
    }
    // The props show the style the selection has after the command, or had
    // when the choice was a header or lay past the list.
    SetDirty(false);
    Update(Quarn::LayoutObject::kNoObjectKey, true);
}

void SelectionPropMgr::ResetObjectSubType() {
    mSubTypeIndex = 0;
    if (SelectionViewManager* views = mWindow.GetSelectionViewManager()) views->SetObjectSubTypeSelectedIndex(0);
}

DocWindowPropMgr::DocWindowPropMgr(OVDocWindow& window)
    : mWindow(window), mGroup(GetDocWindowPropDescriptors(), &window) {
    // The first refresh reaches no observer of this manager.
    Refresh();
    mGroup.RegisterObserver(*this);
    GetCatalogChangeListenerRegistry().Add(this);
}

DocWindowPropMgr::~DocWindowPropMgr() {
    mGroup.UnregisterObserver(*this);
    GetCatalogChangeListenerRegistry().Remove(this);
}

Quarn::unistring DocWindowPropMgr::GetRulerUnitsText(int32_t units) {
    return Quarn::DBResource::GetResourceString(129, 1250 + units);
}

PropCatalogMemberList DocWindowPropMgr::BuildValueListItems() const {
    PropCatalogMemberList items;
    Quarn::DBValueListCatalog& lists = mWindow.GetFileUser().GetValueListCatalog();
    const std::unique_ptr<Quarn::DBCatalog::DBMemberIterator> it = lists.MakeIterator(0);
    while (it && it->Next(1)) items.emplace_back(Quarn::KTKey<7>(it->CurrentKey()), it->Current()->GetName());
    return items;
}

void DocWindowPropMgr::Refresh() {
    const auto prop = [this](const Quarn::unistring& key) { return mGroup.GetModelProp(key); };
    mGroup.BeginUpdate(nullptr);
    const int32_t units = mWindow.GetRulerUnits();
    prop(PropKeys::RulerUnits)->MergeInt(units);
    prop(PropKeys::RulerUnitsString)->MergeUnistring(GetRulerUnitsText(units));
    // The grid is measured in the rulers' units.
    prop(PropKeys::GridUnits)->MergeInt(units);
    prop(PropKeys::GridShow)->MergeBool(mWindow.HasGridFlag(1));
    prop(PropKeys::GridSnap)->MergeBool(mWindow.HasGridFlag(2));
    prop(PropKeys::GridMajorSpacing)
        ->MergeFloat(static_cast<float>(ConvertPointsToRulerUnits(mWindow.GetMajorGridSpacing().Value(), units)));
    prop(PropKeys::GridMinorSteps)->Merge<PropKind::kUShort>(mWindow.GetMinorGridSteps());
    prop(PropKeys::HasLayoutAccess)->MergeBool(mWindow.GetLayoutAccess() == Quarn::kModifyAccess);
    // Asking must not open the layout for editing: only a write does that.
    const bool editable = mWindow.GetUserMode() == Quarn::DataEntryView::kLayoutMode && mWindow.GetLayout() &&
                          !mWindow.GetFileUser().IsReadOnly() && mWindow.GetLayoutAccess() == Quarn::kModifyAccess;
    mGroup.ForEachProp([editable](PropBase& each) { each.SetEnabled(editable); });
    static_cast<PropCatalogMemberVector*>(prop(PropKeys::DocWindowValueLists))
        ->Merge<PropKind::kCatalogMemberVector>(BuildValueListItems());
    prop(PropKeys::DocWindowValueLists)->SetEnabled(true);
    if (auto* validator = dynamic_cast<PropCalcValidatorModel*>(prop(PropKeys::CalcValidatorModel)))
        validator->SetFileUser(&mWindow.GetFileUser());
    mGroup.EndUpdate(nullptr);
}

void DocWindowPropMgr::HandleNotification(Quarn::NotificationSubject& subject, int32_t, const void*) {
    // What a refresh announces was read from the window.
    if (auto* prop = dynamic_cast<Prop*>(&subject); prop && !prop->IsFromModel()) ApplyPropChange(*prop);
}

void DocWindowPropMgr::ApplyPropChange(Prop& prop) {
    const Quarn::unistring& key = prop.Key();
    if (key == PropKeys::RulerUnits) {
        const int32_t units = prop.GetInt();
        // Only the three units exist; another number leaves the rulers as they are.
        if (units < 0 || units > 2) {
            Refresh();
            return;
        }
        mWindow.ChangeRulerUnits(units);
        mWindow.UpdateRulers();
        return;
    }
    if (key == PropKeys::GridShow) {
        mWindow.SetGridFlag(1, prop.GetBool());
        if (SelectionViewManager* views = mWindow.GetSelectionViewManager()) views->UpdateGrid();
        return;
    }
    if (key == PropKeys::GridSnap) {
        mWindow.SetGridFlag(2, prop.GetBool());
        return;
    }
    if (key != PropKeys::GridMajorSpacing && key != PropKeys::GridMinorSteps) return;
    const double spacing = mWindow.GetMajorGridSpacing().Value();
    const uint16_t steps = mWindow.GetMinorGridSteps();
    bool corrected = false;
    if (key == PropKeys::GridMajorSpacing) {
        double v = ConvertRulerUnitsToPoints(prop.GetFloat(), mWindow.GetRulerUnits());
        // A spacing that is no number or not above zero draws no grid: the window keeps its own.
        if (!std::isfinite(v) || v <= 0) {
            v = spacing;
            corrected = true;
        }
        // One minor step stays at least one point.
        if (v < spacing && steps > 0 && v / steps < 1) {
            v = steps;
            corrected = true;
        }
        mWindow.SetGridSpacing(v, steps);
    } else {
        uint16_t s = prop.GetUShort();
        if (s == 0) s = 1, corrected = true;
        if (spacing / s < 1) s = static_cast<uint16_t>(std::max(1.0, std::trunc(spacing))), corrected = true;
        mWindow.SetGridSpacing(spacing, s);
    }
    if (corrected) Refresh();
    if (SelectionViewManager* views = mWindow.GetSelectionViewManager()) views->UpdateGrid();
}

void DocWindowPropMgr::OnCatalogChange(Quarn::DBFileUser& fileUser, const Quarn::KTAbstractKey& catalogKey,
                                       const Quarn::KTAbstractKey&) {
    if (static_cast<void*>(&fileUser) != static_cast<void*>(&mWindow.GetFileUser())) return;
    if (mWindow.GetFileUser().GetValueListCatalog().IsCatalogKey(catalogKey)) Refresh();
}
