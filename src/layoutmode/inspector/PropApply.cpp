// Where a client's edit of a selection prop goes, and how it becomes one
// undoable layout step.
#include "layoutmode/inspector/PropApply.h"

#include "constants/FontSizes.h"

#include "layoutmode/inspector/PropFormatter.h"
#include "layoutmode/inspector/PropertyManagers.h"

#include "dbcore/DBPrivilegesCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/LayoutTextEditContext.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/CommandManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ui/dialogs/ErrorReporting.h"

#include <algorithm>
#include <cmath>
#include <vector>

using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

int16_t sCustomTextSize = 16;
uint32_t sLastTextColor = 0;

bool IsOneOf(const Quarn::unistring& key, std::initializer_list<const Quarn::unistring*> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const Quarn::unistring* k) { return *k == key; });
}

// Keys that only choose what the Inspector edits: they cost no undo step.
bool IsInspectorStateKey(const Quarn::unistring& key) {
    return IsOneOf(key, {&PropKeys::ObjectStateType, &PropKeys::ObjectState, &PropKeys::ObjectSubComponent,
                         &PropKeys::ObjectSubTypeSelectedIndex, &PropKeys::CustomStyleSelectedIndex});
}

// Keys of the layout itself when nothing is selected.
bool IsLayoutKey(const Quarn::unistring& key) {
    return IsOneOf(key, {&PropKeys::ObjectSizeW, &PropKeys::GraphicFillType, &PropKeys::FillColor,
                         &PropKeys::GraphicFillGradient, &PropKeys::GraphicFillGradientAngle,
                         &PropKeys::GraphicFillGradientIsLinear, &PropKeys::GraphicFillTypeBGImage,
                         &PropKeys::ImageSizingType, &PropKeys::ImageSizingSlices,
                         &PropKeys::CustomStyleSelectedIndex});
}

// Keys a slide panel takes: what names and describes it, nothing of its look.
bool IsNamingKey(const Quarn::unistring& key) {
    return IsOneOf(key, {&PropKeys::ObjectName, &PropKeys::ObjectTooltip, &PropKeys::ObjectAccLabelState,
                         &PropKeys::ObjectAccTitle, &PropKeys::ObjectAccHelp});
}

// With nothing selected, a data-format key becomes a default for new objects.
int32_t FormatKindOfKey(const Quarn::unistring& key) {
    const std::pair<const char16_t*, int32_t> prefixes[] = {
        {u"Num", 22}, {u"Date", 23}, {u"Time", 24}, {u"Graphic", 29}, {u"Field", 5}};
    for (const auto& [prefix, kind] : prefixes)
        if (key.starts_with(prefix)) return kind;
    return 0;
}

bool IsFinite(const Prop& prop) {
    const OVStyle::Color& color = prop.GetColor();
    for (double value : {double(prop.GetFloat()), prop.GetDouble(), double(color.red), double(color.green),
                         double(color.blue), double(color.alpha)})
        if (!std::isfinite(value)) return false;
    return true;
}

// Brings a client's number within the prop's limits; a prop without limits
// (the maximum not above the minimum) takes any.
void ClampToLimits(Prop& prop) {
    const double low = prop.GetMin();
    const double high = prop.GetMax();
    if (!(high > low)) return;
    switch (prop.GetType()) {
    case 9:
        prop.StoreFloat(static_cast<float>(std::clamp<double>(prop.GetFloat(), low, high)), false);
        break;
    case 10:
        prop.StoreDouble(std::clamp(prop.GetDouble(), low, high), false);
        break;
    case 5:
        prop.StoreShort(static_cast<int16_t>(std::clamp<double>(prop.GetShort(), low, high)), false);
        break;
    case 7:
        prop.StoreInt(static_cast<int32_t>(std::clamp<double>(prop.GetInt(), low, high)), false);
        break;
    case 8:
        prop.StoreUInt(static_cast<uint32_t>(std::clamp<double>(prop.GetUInt(), low, high)), false);
        break;
    default:
        break;
    }
}

// The other panels of a tab control whose panels look alike: they share one
// style, so a change of one panel's look is a change of them all.
std::vector<LayoutObject*> PanelsSharingStyle(const Quarn::LayoutObjectStore& store, const LayoutObject& panel) {
    std::vector<LayoutObject*> others;
    const LayoutObject* control = store.Get(panel.GetParentKey());
    if (!control || control->GetType() != LayoutObject::kTabControlObject) return others;
    using Entry = std::tuple<int32_t, int32_t, int32_t, OVStyle::Value>;
    const auto valuesOf = [](const OVStyle& style) {
        std::vector<Entry> values;
        style.ForEachValue([&](OVStyle::Component c, OVStyle::State s, OVStyle::Property p, const OVStyle::Value& v) {
            values.emplace_back(c, s.value, p, v);
        });
        return values;
    };
    const std::vector<Entry> own = valuesOf(panel.GetOwnStyle());
    for (LayoutObject* other : store.GetChildren(control->GetKey())) {
        if (other == &panel || other->GetType() != LayoutObject::kTabPanelObject) continue;
        if (valuesOf(other->GetOwnStyle()) != own) return {};
        others.push_back(other);
    }
    return others;
}

LayoutObject* EditedLayoutText(OVDocWindow& window) {
    DocViewController* controller = window.GetDocViewController();
    ProLayoutViewController* layoutController = controller ? controller->GetLayoutViewController() : nullptr;
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layoutController || !layout || !layoutController->GetTextEditor().IsEditing()) return nullptr;
    for (const auto& object : layout->GetObjectStore())
        if (layoutController->GetTextEditor().IsEditing(*object)) return object.get();
    return nullptr;
}

void RequestViewUpdate(OVDocWindow& window) {
    if (DocViewController* controller = window.GetDocViewController()) controller->SetNeedsUpdate(1);
}

} // namespace

InspectorStyleTarget GetInspectorStyleTarget(Quarn::OVWindowModel* window, const LayoutObject* object,
                                             bool effective) {
    InspectorStyleTarget target;
    auto* document = dynamic_cast<OVDocWindow*>(window);
    const SelectionViewManager* views = document ? document->GetSelectionViewManager() : nullptr;
    if (!views) return target;
    target.state = effective ? views->GetEffectiveStyleState(object) : views->GetStyleState();
    target.component = views->GetObjectSubComponent();
    return target;
}

int32_t UndoKindForPropertyKey(const Quarn::unistring& key) {
    if (IsOneOf(key, {&PropKeys::ObjectPositionLeft, &PropKeys::ObjectPositionRight, &PropKeys::ObjectPositionTop,
                      &PropKeys::ObjectPositionBottom}))
        return Quarn::kUndoMove;
    if (IsOneOf(key, {&PropKeys::ObjectSizeW, &PropKeys::ObjectSizeH})) return Quarn::kUndoResize;
    if (key == PropKeys::CustomStyleSelectedIndex) return Quarn::kUndoStyle;
    return Quarn::kUndoFormat;
}

bool CanEditLayout(OVDocWindow& window, bool) {
    if (window.GetUserMode() != Quarn::DataEntryView::kLayoutMode || !window.GetLayout()) return false;
    if (window.GetFileUser().IsReadOnly() || window.GetLayoutAccess() != Quarn::kModifyAccess) return false;
    return window.IsLayoutOpenForEditing() || !window.OpenLayoutForEditing().IsError();
}

bool PropReachesSelection(OVDocWindow& window, const Prop& prop) {
    // Menus are asked between selections: the selection is read first when it
    // changed since, so that the prop says what the selection takes.
    window.GetSelectionPropMgr().Update(Quarn::LayoutObject::kNoObjectKey, false);
    return prop.IsEnabled();
}

int16_t GetCustomTextSize() {
    return sCustomTextSize;
}
void SetCustomTextSize(int16_t size) {
    sCustomTextSize = size;
}
uint32_t GetLastTextColor() {
    return sLastTextColor;
}
void SetLastTextColor(uint32_t colorRef) {
    sLastTextColor = colorRef;
}

void SelectionPropMgr::ApplyToSelection(Prop& prop) {
    const Quarn::unistring& key = prop.Key();
    if (GetTypedText()) {
        // In browse mode the text props change the field being typed into
        // and nothing of the layout; the props then read that text again.
        if (IsFinite(prop)) (void)ApplyPropToTypedText(prop);
        SetDirty(false);
        Update(Quarn::LayoutObject::kNoObjectKey, true);
        return;
    }
    // Disabled props are the Inspector's only guard: an edit that reaches a
    // layout that may not change, or a value that is no number, is refused
    // and the props show the layout as it is.
    if (!CanEditLayout(mWindow, false) || !IsFinite(prop)) {
        SetDirty(false);
        Update(Quarn::LayoutObject::kNoObjectKey, true);
        return;
    }
    // Bringing the value within its limits stores it again: what it was
    // before the client's edit is taken first.
    const float previousFloat = prop.GetType() == 9 ? prop.GetPreviousFloat() : 0.0F;
    ClampToLimits(prop);
    if (key == PropKeys::TextSize && prop.GetShort() > 0 && !IsListedFontSize(prop.GetShort()))
        SetCustomTextSize(prop.GetShort());

    if (ApplyPropToEditedText(prop) || ApplyPropToPart(prop, previousFloat) || ApplyPropToLayoutItself(prop) ||
        ApplyStatePropChange(prop)) {
        FinishApply(prop);
        return;
    }
    ApplyPropToSelectedObjects(prop);
    FinishApply(prop);
}

bool SelectionPropMgr::ApplyPropToEditedText(Prop& prop) {
    LayoutObject* text = EditedLayoutText(mWindow);
    if (!text && !IsEditingLayoutText()) return false;
    // Every change goes to the text being edited; only what a text's
    // characters can take changes it.
    if (!text ||
        (prop.GetFormatter() != GetPropTextFormatter() && prop.GetFormatter() != GetPropParagraphFormatter()))
        return true;
    const OVStyle had = text->GetOwnStyle();
    if (!prop.GetFormatter()->ApplyToObject(prop, text, &mWindow)) return true;
    Quarn::CommandManager& manager = mWindow.GetLayoutUndoManager();
    if (manager.IsSnapshotEnabled()) {
        OVStyle now = std::move(text->EditOwnStyle());
        text->EditOwnStyle() = had;
        (void)PushLayoutUndoSnapshot(mWindow, Quarn::kUndoFormat);
        text->EditOwnStyle() = std::move(now);
    }
    if (LayoutObjectRenderProxyManager* proxies = mWindow.GetRenderProxyManager())
        proxies->RestyleObject(text->GetKey(), true);
    return true;
}

bool SelectionPropMgr::ApplyPropToPart(Prop& prop, float previous) {
    const Quarn::unistring& key = prop.Key();
    Quarn::OVLayout* layout = mWindow.GetLayout();
    const int32_t index = mWindow.GetSelectedPartIndex();
    Quarn::LayoutPart* part = layout ? layout->GetPartList().GetPart(index) : nullptr;
    // The props show a part only while no object is selected.
    if (!part || HasSelectedObjects()) return false;

    if (key == PropKeys::ObjectPositionBottom || key == PropKeys::ObjectSizeH) {
        // The bottom moves by what the value moved; the objects below move with it.
        const double delta = ConvertRulerUnitsToPoints(double(prop.GetFloat()) - double(previous),
                                                       mWindow.GetRulerUnits());
        const Quarn::Coord top = part->GetTop();
        const Quarn::Coord oldBottom = part->GetBottom();
        // Every object that starts in the part stays in it: the part keeps
        // their tops, and never turns negative.
        double least = 0;
        for (const auto& object : layout->GetObjectStore()) {
            const Quarn::Coord y = object->GetBounds().y;
            if (y >= top && y < oldBottom) least = std::max(least, double(y - top) + 1);
        }
        const double height =
            std::max(least, std::round((double(part->GetHeight()) + delta) * 1000.0) / 1000.0);
        const Quarn::Coord shift = Quarn::Coord(height) - part->GetHeight();
        if (shift == Quarn::Coord::kZero) return true;
        Quarn::CommandManager& manager = mWindow.GetLayoutUndoManager();
        if (manager.IsSnapshotEnabled()) (void)PushLayoutUndoSnapshot(mWindow, Quarn::kUndoResize);
        for (const auto& object : layout->GetObjectStore()) {
            Quarn::CoordRect bounds = object->GetBounds();
            if (bounds.y < oldBottom) continue;
            bounds.y += shift;
            object->SetBounds(bounds);
        }
        layout->GetPartList().SetPartHeight(index, Quarn::Coord(height));
        layout->SetDirty(true);
        RequestViewUpdate(mWindow);
        return true;
    }
    if (key == PropKeys::ObjectStateType) {
        // The state picked for the part names the state and component the
        // Inspector edits; an index outside its list picks the list's first entry.
        const PropKeyedStringList& subTypes = GetProp(PropKeys::ObjectSubTypeStrings)->GetUnistringKeyVector();
        const PropKeyedStringList& states = GetProp(PropKeys::StateStrings)->GetUnistringKeyVector();
        if (!subTypes.empty() && !states.empty()) {
            const auto entry = [](const PropKeyedStringList& list, int32_t at) {
                return list[at >= 0 && size_t(at) < list.size() ? size_t(at) : 0].first;
            };
            OVStyle::Component component = OVStyle::kSelf;
            OVStyle::State state = OVStyle::kNormal;
            OVStyle::SubObjectTypes::MapToComponentAndState(
                entry(subTypes, GetProp(PropKeys::ObjectSubTypeSelectedIndex)->GetInt()),
                entry(states, prop.GetInt()), component, state);
            GetProp(PropKeys::ObjectState)->SetState(state);
            GetProp(PropKeys::ObjectSubComponent)->SetComponent(component);
        }
        RequestViewUpdate(mWindow);
        return false;
    }
    if (IsInspectorStateKey(key)) return false;
    return ApplyPropToPartStyle(prop, *layout, *part);
}

bool SelectionPropMgr::ApplyPropToPartStyle(Prop& prop, Quarn::OVLayout& layout, Quarn::LayoutPart& part) {
    // A part takes only what the appearance writer writes; any other edit
    // goes nowhere else while the part is selected.
    PropFormatter* formatter = prop.GetFormatter();
    if (!formatter) return true;
    // The body's alternate rows have a style of their own, chosen by their state.
    bool alternate = false;
    if (part.GetType() == Quarn::LayoutPart::kBodyPart) {
        const PropKeyedStringList& states = GetProp(PropKeys::StateStrings)->GetUnistringKeyVector();
        const int32_t at = GetProp(PropKeys::ObjectStateType)->GetInt();
        alternate = at >= 0 && size_t(at) < states.size() &&
                    states[size_t(at)].first == int32_t(OVStyle::SubObjectTypes::kAlternateRowFlag);
    }
    const int32_t kind = alternate ? int32_t(OVStyle::kAlternateBodyPart) : OVStyle::kFirstPart + part.GetType();
    Quarn::ObjectStyle style(kind);
    style.GetOwnStyle() = alternate ? part.GetAlternateStyle() : part.GetStyle();
    const Quarn::CoordRect bounds{Quarn::Coord::kZero, part.GetTop(), layout.GetLayoutWidth(), part.GetHeight()};
    // The state list's ids are no style states: the part is written in the
    // state its choice maps to, which the ObjectState prop holds.
    if (SelectionViewManager* views = mWindow.GetSelectionViewManager())
        views->SetStyleState(GetProp(PropKeys::ObjectState)->GetState());
    // The new style is made first: a write that changes nothing takes no undo step.
    if (!formatter->ApplyToStyle(prop, style, bounds, &mWindow)) return true;
    const InspectorStyleTarget target = GetInspectorStyleTarget(&mWindow, nullptr, false);
    Quarn::CommandManager& manager = mWindow.GetLayoutUndoManager();
    if (manager.IsSnapshotEnabled()) (void)PushLayoutUndoSnapshot(mWindow, UndoKindForPropertyKey(prop.Key()));
    // Rows drawn in a style of their own show it only while the part says so.
    uint16_t options = part.GetOptions();
    if (alternate) options |= Quarn::LayoutPart::kAltStylingOption;
    else if (part.GetType() == Quarn::LayoutPart::kBodyPart && target.state == OVStyle::kChecked)
        options |= Quarn::LayoutPart::kCurrentRowStylingOption;
    part.SetOptions(options);
    (alternate ? part.EditAlternateStyle() : part.EditStyle()) = std::move(style.GetOwnStyle());
    layout.SetDirty(true);
    RequestViewUpdate(mWindow);
    return true;
}

bool SelectionPropMgr::ApplyPropToLayoutItself(Prop& prop) {
    const Quarn::unistring& key = prop.Key();
    Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layout || HasSelectedObjects()) return false;
    if (!IsLayoutKey(key)) {
        const int32_t kind = FormatKindOfKey(key);
        if (kind == 0) return false;
        // A default for new objects, kept with the file: no undo step.
        const TSelectionAttrs copy(mAttrs);
        (void)mWindow.UpdateDefaultObjectAttrs(&copy, kind);
        return true;
    }
    if (key == PropKeys::CustomStyleSelectedIndex) {
        ApplyCustomStyleChoice(prop);
        return true;
    }
    // The new state is made first, so that a change that changes nothing
    // takes no undo step and keeps what could be redone.
    Quarn::Coord width = layout->GetBaseWidth();
    Quarn::ObjectStyle background(OVStyle::kLayoutBackground);
    background.GetOwnStyle() = layout->GetBackgroundStyle();
    bool changed = false;
    if (key == PropKeys::ObjectSizeW) {
        // The prop holds the width as a float in the ruler's units: what lies
        // below a thousandth of a point is that float's rounding, not the user's.
        const double points =
            std::round(ConvertRulerUnitsToPoints(prop.GetFloat(), mWindow.GetRulerUnits()) * 1000.0) / 1000.0;
        width = Quarn::Coord(std::clamp(points, kSmallestLayoutWidth, kLargestLayoutWidth));
        changed = width != layout->GetBaseWidth();
    } else if (PropFormatter* formatter = prop.GetFormatter()) {
        const Quarn::CoordRect whole{0, 0, layout->GetLayoutWidth(), layout->GetLayoutHeight()};
        changed = formatter->ApplyToStyle(prop, background, whole, &mWindow);
    }
    if (!changed) return true;
    Quarn::CommandManager& manager = mWindow.GetLayoutUndoManager();
    if (manager.IsSnapshotEnabled()) (void)PushLayoutUndoSnapshot(mWindow, UndoKindForPropertyKey(key));
    layout->SetBaseWidth(width);
    layout->SetBackgroundStyle(background.GetOwnStyle());
    layout->SetDirty(true);
    RequestViewUpdate(mWindow);
    return true;
}

bool SelectionPropMgr::ApplyStatePropChange(Prop& prop) {
    SelectionViewManager* views = mWindow.GetSelectionViewManager();
    const Quarn::unistring& key = prop.Key();
    if (!views || !IsInspectorStateKey(key)) return false;
    const Prop& lockedProp = *GetProp(PropKeys::LockedInLayout);
    const bool locked = lockedProp.GetBool() || lockedProp.IsMixed();
    if (key == PropKeys::ObjectState) {
        views->SetStyleState(prop.GetState());
    } else if (key == PropKeys::ObjectSubComponent) {
        views->SetObjectSubComponent(prop.GetComponent());
    } else if (key == PropKeys::ObjectStateType) {
        if (!locked) {
            // An index that lies in no list of states picks the first.
            const PropKeyedStringList& states = GetProp(PropKeys::StateStrings)->GetUnistringKeyVector();
            const int32_t index = prop.GetInt() >= 0 && size_t(prop.GetInt()) < states.size() ? prop.GetInt() : 0;
            views->SetObjectStateType(index);
            if (!states.empty()) views->SetStyleState(OVStyle::State{states[size_t(index)].first});
        }
    } else if (key == PropKeys::ObjectSubTypeSelectedIndex) {
        if (!locked) {
            // An index that lies in no list of sub-types picks the first.
            const PropKeyedStringList& subTypes = GetProp(PropKeys::ObjectSubTypeStrings)->GetUnistringKeyVector();
            const int32_t index = prop.GetInt();
            views->SetObjectSubTypeSelectedIndex(index >= 0 && size_t(index) < subTypes.size() ? index : 0);
            views->SetObjectStateType(0);
            // The part the sub-type stands for, and the state it is styled in
            // first (a checkbox set's icon: checked), follow the choice.
            Quarn::OVLayout* layout = index >= 0 && size_t(index) < subTypes.size() ? mWindow.GetLayout() : nullptr;
            if (layout)
                for (const auto& object : layout->GetObjectStore())
                    if (object->IsSelected()) {
                        (void)GetPropObjectFormatter()->ApplyToObject(prop, object.get(), &mWindow);
                        break;
                    }
        }
    } else if (key == PropKeys::CustomStyleSelectedIndex) {
        ApplyCustomStyleChoice(prop);
    }
    return true;
}

bool SelectionPropMgr::HasSelectedObjects() const {
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layout) return false;
    for (const auto& object : layout->GetObjectStore())
        if (object->IsSelected()) return true;
    return false;
}

void SelectionPropMgr::ApplyPropToSelectedObjects(Prop& prop) {
    const Quarn::unistring& key = prop.Key();
    PropFormatter* formatter = prop.GetFormatter();
    Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!formatter || !layout) return;
    Quarn::LayoutObjectStore& store = layout->GetObjectStore();
    // The writers change objects' own styles alone: what each changed object
    // looked like before is kept, so that the undo point is taken only when
    // something changed, and an apply that changes nothing leaves both the
    // undo and the redo steps as they were.
    std::vector<std::pair<LayoutObject*, OVStyle>> before;
    // Flags, anchors and quick find may change on objects besides the one
    // given (a panel's control and its other panels): all are kept.
    struct ObjectMarks {
        LayoutObject* object;
        uint32_t flags;
        uint32_t anchors;
        bool quickFind;
    };
    std::vector<ObjectMarks> marks;
    marks.reserve(store.GetCount());
    for (const auto& owned : store)
        marks.push_back({owned.get(), owned->GetFlags(), owned->GetConstrainedAutoresizingFlags(),
                         owned->IsQuickFindEnabled()});
    const auto swapMarks = [&marks] {
        for (ObjectMarks& m : marks) {
            LayoutObject& o = *m.object;
            const ObjectMarks now{&o, o.GetFlags(), o.GetConstrainedAutoresizingFlags(), o.IsQuickFindEnabled()};
            if (now.flags == m.flags && now.anchors == m.anchors && now.quickFind == m.quickFind) continue;
            o.SetFlag(0xFFFFFFFF, false);
            o.SetFlag(m.flags, true);
            o.SetAnchors(m.anchors);
            if (o.SupportsQuickFind()) o.SetQuickFind(m.quickFind);
            m = now;
        }
    };
    // A new size, face or style of the characters changes what the text
    // needs: text objects fit it again and one-line fields grow with it.
    // The frames they had go back with the styles when the step is undone.
    const bool sizesText = key == PropKeys::TextSize || key == PropKeys::TextFont ||
                           key == PropKeys::TextStylePlain || TextFaceBitForKey(key) != 0;
    std::vector<std::pair<LayoutObject*, Quarn::CoordRect>> frames;
    // Names, formats, field options and places are kept in the objects'
    // records: what each record held before is kept as well.
    std::vector<std::pair<LayoutObject*, std::string>> records;
    records.reserve(store.GetCount());
    for (const auto& owned : store) records.emplace_back(owned.get(), owned->GetRecordBytes());
    const auto apply = [&](LayoutObject* object) {
        OVStyle had = object->GetOwnStyle();
        if (!formatter->ApplyToObject(prop, object, &mWindow)) return false;
        if (sizesText) {
            std::vector<LayoutObject*> moved = store.GetAncestors(*object);
            moved.insert(moved.begin(), object);
            std::vector<std::pair<LayoutObject*, Quarn::CoordRect>> was;
            for (LayoutObject* each : moved) was.emplace_back(each, each->GetBounds());
            if (!object->IsLocked() && FitFrameToTextStyle(*layout, *object, had))
                frames.insert(frames.end(), was.begin(), was.end());
        }
        before.emplace_back(object, std::move(had));
        return true;
    };
    for (const auto& owned : store) {
        LayoutObject* object = owned.get();
        if (!object->IsSelected() || object->GetType() == LayoutObject::kTabControlObject) continue;
        if (object->GetType() == LayoutObject::kSlidePanelObject && !IsNamingKey(key)) continue;
        if (IsButtonBarSegment(*object, &mWindow)) {
            const LayoutObject* bar = store.Get(object->GetParentKey());
            if (!bar || !bar->IsSelected()) continue;
        }
        const std::vector<LayoutObject*> sharing = object->GetType() == LayoutObject::kTabPanelObject &&
                                                           !IsNamingKey(key)
                                                       ? PanelsSharingStyle(store, *object)
                                                       : std::vector<LayoutObject*>{};
        if (!apply(object)) continue;
        for (LayoutObject* other : sharing) apply(other);
    }
    WarnAfterPropChange(prop);
    ClampFirstLineIndent(prop);
    // Objects besides those given may have changed (a panel's control).
    std::vector<std::pair<LayoutObject*, std::string>> changedRecords;
    for (auto& [object, bytes] : records)
        if (object->GetRecordBytes() != bytes) changedRecords.emplace_back(object, std::move(bytes));
    if (before.empty() && changedRecords.empty()) return;

    Quarn::CommandManager& manager = mWindow.GetLayoutUndoManager();
    // A caller that switched snapshots off groups this change into its own step.
    if (manager.IsSnapshotEnabled()) {
        std::vector<OVStyle> after;
        after.reserve(before.size());
        for (auto& [object, style] : before) {
            after.push_back(std::move(object->EditOwnStyle()));
            object->EditOwnStyle() = style;
        }
        swapMarks();
        std::vector<Quarn::CoordRect> afterFrames;
        for (const auto& [object, frame] : frames) afterFrames.push_back(object->GetBounds());
        // Restored last first: a group met twice ends with its first frame.
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) it->first->SetBounds(it->second);
        std::vector<std::string> afterRecords;
        afterRecords.reserve(changedRecords.size());
        for (const auto& [object, bytes] : changedRecords) {
            afterRecords.push_back(object->GetRecordBytes());
            (void)object->SetFromRecordBytes(bytes);
        }
        (void)PushLayoutUndoSnapshot(mWindow, UndoKindForPropertyKey(key));
        for (size_t i = 0; i < changedRecords.size(); ++i)
            (void)changedRecords[i].first->SetFromRecordBytes(afterRecords[i]);
        swapMarks();
        for (size_t i = 0; i < before.size(); ++i) before[i].first->EditOwnStyle() = std::move(after[i]);
        for (size_t i = 0; i < frames.size(); ++i) frames[i].first->SetBounds(afterFrames[i]);
    }
    layout->SetDirty(true);
    if (key == PropKeys::TextColor) {
        const OVStyle::Color& color = prop.GetColor();
        const auto byte = [](float channel) { return static_cast<uint32_t>(std::clamp(channel, 0.0F, 1.0F) * 255); };
        SetLastTextColor(byte(color.red) | byte(color.green) << 8 | byte(color.blue) << 16);
    }
    if (LayoutObjectRenderProxyManager* proxies = mWindow.GetRenderProxyManager()) {
        for (const auto& entry : before) {
            proxies->InvalidateObjectAppearance(entry.first->GetKey());
            proxies->RestyleObject(entry.first->GetKey(), true);
        }
        for (const auto& entry : changedRecords) {
            proxies->InvalidateObjectAppearance(entry.first->GetKey());
            proxies->RestyleObject(entry.first->GetKey(), true);
        }
    }
    RequestViewUpdate(mWindow);
}

void SelectionPropMgr::WarnAfterPropChange(Prop& prop) {
    const Prop& locked = *GetProp(PropKeys::LockedInLayout);
    if ((locked.GetBool() || locked.IsMixed()) && prop.Key() != PropKeys::ObjectName)
        ReportError(Quarn::DBError(3312));
}

void SelectionPropMgr::ClampFirstLineIndent(Prop& prop) {
    if (prop.Key() != PropKeys::PgfIndentLeft) return;
    const float left = prop.GetFloat();
    const float limit = left == 0 ? 0.0F : -left;
    Prop& first = *GetProp(PropKeys::PgfIndentFirst);
    if (limit <= first.GetFloat()) return;
    // The first line never starts left of the text's left edge; the edit
    // waits its turn behind this one.
    first.SetFloat(limit);
    mCurrentProp = &first;
}

void SelectionPropMgr::FinishApply(Prop& prop) {
    if (PropFormatter* formatter = prop.GetFormatter(); formatter && formatter->NeedsViewUpdate()) {
        formatter->SetNeedsViewUpdate(false);
        RequestViewUpdate(mWindow);
    }
    // The props read the layout again when a client next asks: a refresh now
    // would also drop the values of edits still waiting their turn.
    SetDirty(false);
    mWindow.UpdateViewsNow(false);
}
