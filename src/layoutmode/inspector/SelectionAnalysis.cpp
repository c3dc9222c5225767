/*
 * Reads the current selection into the inspector's props: its kinds, sub-types and states,
 * geometry, accessibility, fill, summary flags and style list. AnalyzeSelection first settles one
 * common type for the selected objects, then reads the objects, or else the selected part or the
 * layout itself, and finally builds the list of named styles. Object values are merged front to
 * back, so the frontmost one stays when values differ, unless a given key is read first. The
 * selection view manager carries type, sub-type and state from one run to the next, so its old
 * values must be read before the new ones are written.
 */
#include "layoutmode/inspector/SelectionAnalysis.h"

#include "layoutmode/inspector/CustomStyleList.h"
#include "layoutmode/inspector/FormatReaders.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/SelectionObjectReader.h"
#include "layoutmode/inspector/StyleReaders.h"

#include "dbcore/DBResource.h"
#include "docwindow/OVDocWindow.h"
#include "layoutmode/commands/LayoutOperations.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVThemeCatalog.h"
#include "ovengine/OVTheme.h"
#include "ovengine/ThemeDef.h"

#include <algorithm>
#include <cmath>

using Quarn::LayoutObject;
using Quarn::OVStyle;
using SubObjects = OVStyle::SubObjectTypes;

namespace {

Quarn::unistring Text329(int32_t id) {
    return Quarn::DBResource::GetResourceString(329, id);
}

/// The selected objects as the analysis reads them, back to front. A segment
/// counts only together with its bar.
std::vector<const LayoutObject*> CollectSelectedObjects(const Quarn::OVLayout& layout) {
    // The result points into the store and owns nothing, so the store must keep these objects for
    // as long as the list is used.
    const Quarn::LayoutObjectStore& store = layout.GetObjectStore();
    std::vector<const LayoutObject*> objects;
    for (const auto& object : store) {
        if (!object->IsSelected()) continue;
        if (IsSegmentObject(*object, layout)) {
            const LayoutObject* bar = store.Get(object->GetParentKey());
            if (!bar || !bar->IsSelected()) continue;
        }
        objects.push_back(object.get());
    }
    return objects;
}

bool LiesInGroup(const LayoutObject& object, const Quarn::LayoutObjectStore& store) {
    for (const LayoutObject* owner : store.GetAncestors(object))
        if (owner->GetType() == LayoutObject::kGroupObject) return true;
    return false;
}

// Returns the object itself when it lies in no group. The last group met wins, which gives the
// outermost one only while GetAncestors lists owners from the inside out.
const LayoutObject* OutermostGroupOf(const LayoutObject& object, const Quarn::LayoutObjectStore& store) {
    const LayoutObject* outermost = &object;
    for (const LayoutObject* owner : store.GetAncestors(object))
        if (owner->GetType() == LayoutObject::kGroupObject) outermost = owner;
    return outermost;
}

/// The entry at the index, or entry 0 for an index that lies outside the list.
size_t EntryOrFirst(const PropKeyedStringList& list, int32_t index) {
    // An empty list also gives 0, so callers must test for emptiness before they index. Index 5 in
    // a list of three gives 0, and so does -1.
    return index >= 0 && static_cast<size_t>(index) < list.size() ? static_cast<size_t>(index) : 0;
}

// Object kinds whose text can be turned: fields, texts, buttons, popover buttons.
constexpr uint32_t kTextKindsMask = 0x6 | 0x4400;

} // namespace

bool IsPanelContainer(const LayoutObject& object) {
    return object.GetType() == LayoutObject::kTabControlObject || object.GetType() == LayoutObject::kSlideControlObject;
}

// A parent key of 0 means no parent. A parent key that finds no object also answers false, so such
// a button is treated as an ordinary one.
bool IsSegmentObject(const LayoutObject& object, const Quarn::OVLayout& layout) {
    if (!object.IsButton() || !object.GetParentKey().GetValue()) return false;
    const LayoutObject* parent = layout.GetObjectStore().Get(object.GetParentKey());
    return parent && parent->GetType() == LayoutObject::kButtonBarObject;
}

// A segment answers its bar's type, so a bar selected with its segments still merges to one type.
// Fields split three ways by how they display: a radio button set gives kFieldOptions, a drop-down
// list gives kFieldPopUpMenu. Other objects use their own type number as the style type.
int32_t StyleTypeOfObject(const LayoutObject& object, const Quarn::OVLayout& layout) {
    if (IsSegmentObject(object, layout)) return OVStyle::kButtonBar;
    if (object.GetType() == LayoutObject::kFieldObject) {
        switch (Quarn::FieldLayoutObject::DisplayTypeOf(object)) {
        case Quarn::FieldLayoutObject::kDropDownList:
        case Quarn::FieldLayoutObject::kPopUpMenu:
        case Quarn::FieldLayoutObject::kDropDownCalendar:
            return OVStyle::kFieldPopUpMenu;
        case Quarn::FieldLayoutObject::kCheckBoxSet:
        case Quarn::FieldLayoutObject::kRadioButtonSet:
            return OVStyle::kFieldOptions;
        default:
            return OVStyle::kField;
        }
    }
    return object.GetType();
}

// Adds to the sheet without clearing it. The sheet keeps the addresses of the styles, so the
// ThemeDef passed in must outlive it.
void FillCustomStyleSheet(const Quarn::ThemeDef& styles, CustomStyleSheet& sheet) {
    // A style's key carries its type, so that a name deleted for one kind
    // leaves another kind's style of that name listed.
    for (const auto& [id, style] : styles.GetCustomStyles())
        sheet.byType[id.type][CustomStyleKey{id.name, {id.type}}] = &style;
    for (const Quarn::ThemeDef::StyleId& id : styles.GetDeletedStyles())
        sheet.deleted.insert(CustomStyleKey{id.name, {id.type}});
}

// Folds one more type into the running result. The first type is taken as it is, a later one of
// the same stylable type leaves the first in place, and any other turns the result into kUnknown,
// which then sticks whatever follows.
int32_t MergeObjectType(int32_t held, int32_t styleType) {
    if (held == OVStyle::kNoObjectType) return styleType;
    if (held == OVStyle::kUnknown) return held;
    return OVStyle::GetStylableType(held) == OVStyle::GetStylableType(styleType) ? held : OVStyle::kUnknown;
}

// The index is not checked against any list here; AnalyzeSelection maps one that is out of range
// to entry 0.
void SelectionPropMgr::SetSubTypeIndex(int32_t index) {
    mSubTypeIndex = index;
}

// Merges one rectangle, given in points, into the four position props and the two size props. The
// first call after BeginUpdate sets and enables them; later calls with other values make them
// mixed. Pass part as true for a layout part, which leaves only the bottom and the height
// editable.
void SelectionPropMgr::MergeObjectBounds(const Quarn::CoordRect& bounds, bool part) {
    double left = bounds.Left(), top = bounds.Top(), right = bounds.Right(), bottom = bounds.Bottom();
    // Both edges of each axis move by the same margin, so the positions shift while width and
    // height stay the same.
    if (mWindow.HasFlag(0x100)) {
        Quarn::CoordRect margins;
        mWindow.GetPageMargins(margins);
        left += margins.x, right += margins.x;
        top += margins.y, bottom += margins.y;
    }
    const int32_t units = mWindow.GetRulerUnits();
    // The farthest a position or size reaches in the ruler's units.
    const double limit = units == 0 ? 444.0 : units == 1 ? 1124.0 : 32000.0;
    const std::pair<const Quarn::unistring*, double> lengths[] = {
        {&PropKeys::ObjectPositionLeft, left},  {&PropKeys::ObjectPositionRight, right},
        {&PropKeys::ObjectPositionTop, top},    {&PropKeys::ObjectPositionBottom, bottom},
        {&PropKeys::ObjectSizeW, right - left}, {&PropKeys::ObjectSizeH, bottom - top},
    };
    // The limits are already in ruler units and are not converted: with units 1 a length is capped
    // at 1124, whatever that is in points.
    for (const auto& [key, points] : lengths) {
        Prop& prop = *GetProp(*key);
        prop.MergeFloat(static_cast<float>(ConvertPointsToRulerUnits(points, units)));
        prop.SetMin(0);
        prop.SetMax(limit);
    }
    // Has to follow the merges, because the first merge into an empty prop enables it.
    if (part)
        for (const Quarn::unistring* key : {&PropKeys::ObjectPositionLeft, &PropKeys::ObjectPositionRight,
                                            &PropKeys::ObjectPositionTop, &PropKeys::ObjectSizeW})
            GetProp(*key)->SetEnabled(false);
}

// True when at least one key of `all` is new and every new key names a segment. With previous {5}
// and all {5, 7, 8}, only 7 and 8 are looked up. No new key, a key that finds no object, or no
// layout gives false.
bool SelectionPropMgr::OnlySegmentsAdded(const std::set<uint64_t>& previous, const std::set<uint64_t>& all) const {
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layout) return false;
    bool added = false;
    for (uint64_t key : all) {
        if (previous.count(key) != 0) continue;
        const LayoutObject* object = layout->GetObjectStore().Get(Quarn::KTSerialKey<9>(key));
        if (!object || !IsSegmentObject(*object, *layout)) return false;
        added = true;
    }
    return added;
}

// Runs in two depths. A full pass fills all groups of props; when only the geometry is stale, it
// redoes counts, bounds and the mixed-type flag and returns halfway. Props must be between
// BeginUpdate and EndUpdate, since a merge takes over a value only while the prop is empty. An
// object named by `key` is read before the others, so its values are the ones that stay if the
// selection disagrees.
void SelectionPropMgr::AnalyzeSelection(const Quarn::KTAbstractKey& key) {
    SelectionAnalysisState& a = mAnalysis;
    const bool full = mDirtyState != kGeometryStale;
    // Copied before the set is cleared, because later steps compare the old and new selection to
    // tell a fresh pick from an extended one.
    const std::set<uint64_t> previous = a.selectedKeys;
    // Ends up as the union of the old and the new keys, which OnlySegmentsAdded needs to find the
    // additions.
    std::set<uint64_t> seen = previous;
    if (full) a.selectedKeys.clear();
    mWindow.LoadDefaultObjectAttrs();
    mSummary.fieldDataTypeMask = 0;
    mSummary.topLevelCount = mSummary.segmentCount = mSummary.buttonBarCount = 0;
    a.itemCount = a.fieldObjectCount = a.topLevelSegmentCount = a.buttonCount = 0;
    a.namedStyleNames.clear();
    a.hasUnnamedStyle = a.hasNamedStyle = a.hasLocalStyles = false;

    const Quarn::OVLayout* layout = mWindow.GetLayout();
    SelectionViewManager* views = mWindow.GetSelectionViewManager();
    // The counts above are already reset, so they read zero when there is no layout.
    if (!layout) return;
    const Quarn::LayoutObjectStore& store = layout->GetObjectStore();
    Quarn::ThemeDef theme;
    // A failed read is replaced by an empty theme, so nothing half read is used below.
    if (Quarn::ThemeDef::ReadLayoutTheme(*layout, theme).IsError()) theme = Quarn::ThemeDef();
    const std::vector<const LayoutObject*> objects = CollectSelectedObjects(*layout);
    // A key that names no object of this layout reads nothing first.
    const bool keyInLayout = !(key == LayoutObject::kNoObjectKey) && store.Get(key) != nullptr;
    // Zero stands for no object to read first; the later tests on analysedKey rely on that.
    const uint64_t analysedKey = keyInLayout ? Quarn::KTSerialKey<9>(key).GetValue() : 0;

    // The kinds of the selected objects, front to back.
    bool checkedStates = false;
    // Starts with all bits set and is narrowed by each object, leaving the states they all
    // support: 0111 and 0101 give 0101.
    uint32_t stateMask = 0xFFFFFFFF;
    // Here -1 means no type met yet and 0 means types that differ. Style types 3 and 3 give 3; 3,
    // 5, 3 give 0, because 0 never matches again. This is stricter than heldType, which accepts
    // types that share a stylable type.
    int32_t commonTypeID = -1;
    int32_t heldType = OVStyle::kNoObjectType;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        const LayoutObject& object = **it;
        const int32_t type = object.GetType();
        if (type == LayoutObject::kGroupObject) continue;
        const int32_t styleType = StyleTypeOfObject(object, *layout);
        const uint32_t states = SubObjects::GetSubObjectStates(styleType, 0);
        checkedStates = checkedStates || (states & SubObjects::kCheckedFlag) != 0;
        // Slide panels do not narrow the states, nor does a popover selected together with
        // something else.
        if (type != LayoutObject::kSlidePanelObject && !(type == LayoutObject::kPopoverObject && objects.size() >= 2))
            stateMask &= states;
        if (type == LayoutObject::kTabControlObject || type == LayoutObject::kSlidePanelObject) continue;
        commonTypeID = commonTypeID == -1 ? styleType : (commonTypeID == styleType ? commonTypeID : 0);
        heldType = MergeObjectType(heldType, styleType);
        seen.insert(object.GetKey().GetValue());
        // The object named by key stays out of the set, so a selection of that object alone leaves
        // it empty and counts as fresh further down.
        if (full && object.GetKey().GetValue() != analysedKey) a.selectedKeys.insert(object.GetKey().GetValue());
    }
    // A selection of nothing but groups, tab controls or slide panels leaves heldType unset and is
    // listed as kUnknown.
    int32_t listType = heldType != OVStyle::kNoObjectType ? heldType : OVStyle::kUnknown;
    const bool editingText = IsEditingLayoutText();
    // A part is looked up only when no object is selected, so objects take precedence over it.
    const Quarn::LayoutPart* part =
        objects.empty() ? layout->GetPartList().GetPart(mWindow.GetSelectedPartIndex()) : nullptr;
    if (part) {
        listType = OVStyle::kFirstPart + part->GetType();
        stateMask = SubObjects::GetSubObjectStates(listType, 0);
    } else if (objects.empty()) {
        if (editingText) {
            listType = OVStyle::kTextBox;
        } else {
            if (views) views->SetObjectState(-1);
            listType = OVStyle::kLayoutBackground;
        }
        stateMask = SubObjects::GetSubObjectStates(listType, 0);
    }
    (void)checkedStates;

    int32_t partStyleType = listType;
    if (full) {
        // The sub-types of the kind, and the one the inspector shows.
        PropKeyedStringList subTypes;
        int32_t subTypeIndex = 0;
        // True as well when there is no view manager, so the branch on !kindChanged can use views
        // without a null test. The type compared is the one an earlier run stored, which is why it
        // is overwritten only further down.
        const bool kindChanged = !views || views->GetSelectedObjectTypeID() != listType;
        if (commonTypeID == 0) {
            // Objects of different types share no sub-types, so the list gets a single entry with
            // id -1.
            subTypes.emplace_back(-1, Text329(274));
            mSubTypeIndex = 0;
        } else {
            if (!a.selectedKeys.empty() && !kindChanged) {
                const bool singleReplaced =
                    previous.size() == 1 && a.selectedKeys.size() == 1 && previous != a.selectedKeys;
                // Swapping one selected object for another of the same kind starts again at
                // sub-type 0; otherwise the remembered index carries over.
                subTypeIndex = singleReplaced ? 0 : views->GetObjectSubTypeSelectedIndex();
                if (listType == OVStyle::kButtonBar) {
                    // Adding only segments to a bar moves the inspector from sub-type 0 to 2. With
                    // previous {5} for the bar and now {5, 7}, where 7 is a segment, the index
                    // becomes 2.
                    if (subTypeIndex == 0 && OnlySegmentsAdded(previous, seen)) {
                        subTypeIndex = 2;
                    } else if (subTypeIndex == 2) {
                        // Index 2 is kept for an unchanged selection, for several keys, or for a
                        // single key that was selected before. Going from {5, 7} to {9} fails all
                        // three and falls back to 0. The size test comes before the set is
                        // dereferenced; the set is not empty in this branch.
                        const bool kept = a.selectedKeys == previous || a.selectedKeys.size() > 1 ||
                                          previous.count(*a.selectedKeys.begin()) != 0;
                        if (!kept) subTypeIndex = 0;
                    }
                    mSubTypeIndex = subTypeIndex;
                }
                // Replaces the mask gathered from the objects, because the states on offer depend
                // on the chosen sub-type.
                stateMask = SubObjects::GetSubObjectStates(listType, subTypeIndex);
            }
            // An index picked for another kind of object means nothing for this one.
            if (kindChanged) mSubTypeIndex = subTypeIndex;
            if (views) views->SetObjectSubTypeSelectedIndex(subTypeIndex);
            subTypes = SubObjects::GetSubObjectDisplayStrings(listType, layout->IsClassicTheme());
        }
        const PropKeyedStringList stateList = SubObjects::GetSubObjectStatesDisplayStrings(stateMask, listType);
        GetProp(PropKeys::ObjectSubTypeStrings)->Merge<PropKind::kUnistringKeyVector>(subTypes);
        GetProp(PropKeys::StateStrings)->Merge<PropKind::kUnistringKeyVector>(stateList);

        // The state the inspector shows.
        int32_t stateIndex = listType == OVStyle::kButtonBar && mSubTypeIndex > 1 ? 1 : 0;
        OVStyle::Component component = OVStyle::kSelf;
        OVStyle::State state = OVStyle::kNormal;
        // When either list is empty there is nothing to map, and the defaults kSelf and kNormal
        // are merged below.
        if (!subTypes.empty() && !stateList.empty()) {
            const bool newSingle = a.selectedKeys.size() == 1 && a.selectedKeys != previous &&
                                   previous.count(*a.selectedKeys.begin()) == 0;
            // Also true when only groups, tab controls or slide panels are selected, since
            // commonTypeID is then still -1.
            const bool fresh = a.selectedKeys.empty() || newSingle || commonTypeID < 0;
            if (fresh) {
                // Going from one body part to the body part keeps the state the view remembers;
                // any other part starts at state 0.
                if (part)
                    stateIndex = views && views->GetSelectedObjectTypeID() == OVStyle::kBodyPart &&
                                         listType == OVStyle::kBodyPart
                                     ? views->GetObjectStateType()
                                     : 0;
                mSubTypeIndex = 0;
                if (views) views->SetObjectStateType(stateIndex), views->SetObjectState(stateIndex);
            } else if (views) {
                // States are matched by value, because their positions in the list move with the
                // mask. A state no longer on offer leaves the starting index in place.
                for (size_t i = 0; i < stateList.size(); ++i)
                    if (stateList[i].first == views->GetObjectState()) stateIndex = static_cast<int32_t>(i);
            }
            const size_t subEntry = EntryOrFirst(subTypes, mSubTypeIndex);
            const size_t stateEntry = EntryOrFirst(stateList, stateIndex);
            SubObjects::MapToComponentAndState(subTypes[subEntry].first, stateList[stateEntry].first, component, state);
            // One-shot reset after a sub-type change. Component and state are already mapped at
            // this point, so clearing the view's state takes effect in the next analysis.
            if (!fresh && a.subTypeJustChanged) {
                if (a.selectedKeys.size() == 1 && views) views->SetObjectStateType(0), views->SetObjectState(0);
                a.subTypeJustChanged = false;
            }
        }
        // A selected part shows its style, the body its alternate rows' when they are chosen.
        if (part) {
            // The entry found for an empty list is 0 as well, hence the separate emptiness test
            // before the list is indexed.
            const size_t chosen = views ? EntryOrFirst(stateList, views->GetObjectStateType()) : 0;
            const bool alternate = part->GetType() == Quarn::LayoutPart::kBodyPart && !stateList.empty() &&
                                   stateList[chosen].first == int32_t(SubObjects::kAlternateRowFlag);
            partStyleType = alternate ? OVStyle::kAlternateBodyPart : listType;
            if (part->GetType() != Quarn::LayoutPart::kBodyPart && views) views->SetObjectStateType(0);
        }
        if (views) {
            // Written only after the old type has been compared above. The next run uses it to
            // decide whether the kind changed.
            views->SetSelectedObjectTypeID(listType);
            views->SetObjectSubComponent(component);
            views->SetStyleState(state);
        }
        GetProp(PropKeys::ObjectSubComponent)->Merge<PropKind::kComponent>(component);
        GetProp(PropKeys::ObjectState)->Merge<PropKind::kState>(state);
        GetProp(PropKeys::ObjectStateType)->MergeInt(stateIndex);
    }
    // The index is checked against the list held by the prop, because a geometry pass builds no
    // list of its own.
    const PropKeyedStringList& shownSubTypes = GetProp(PropKeys::ObjectSubTypeStrings)->GetUnistringKeyVector();
    GetProp(PropKeys::ObjectSubTypeSelectedIndex)
        ->MergeInt(static_cast<int32_t>(EntryOrFirst(shownSubTypes, mSubTypeIndex)));

    // The objects themselves.
    std::unique_ptr<SelectionObjectReader> reader;
    // Only a full pass gets a reader, so each later test for a null reader also tells the two
    // depths apart.
    if (full) reader = std::make_unique<SelectionObjectReader>(*this, *layout, theme);
    if (reader && analysedKey != 0)
        if (const LayoutObject* first = store.Get(Quarn::KTSerialKey<9>(analysedKey))) reader->ReadObject(*first, false);
    bool unlocked = false;
    bool namedMet = false;
    Quarn::unistring styleName;
    int32_t commonStyleType = OVStyle::kNoObjectType;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        const LayoutObject& object = **it;
        const int32_t type = object.GetType();
        const bool segment = IsSegmentObject(object, *layout);
        const bool inGroup = LiesInGroup(object, store);
        // These containers take no part in the common type, so a tab control does not make its
        // selected contents count as mixed.
        if (type != LayoutObject::kTabControlObject && type != LayoutObject::kSlidePanelObject &&
            type != LayoutObject::kGroupObject)
            commonStyleType = MergeObjectType(commonStyleType, StyleTypeOfObject(object, *layout));
        if (reader) {
            const Quarn::ObjectStyle style = reader->StyleOf(object);
            if (style.GetLocalOverrideCount() > 0) a.hasLocalStyles = true;
            if (type != LayoutObject::kTabControlObject && type != LayoutObject::kGroupObject &&
                type != LayoutObject::kSlidePanelObject) {
                if (style.IsNamedStyle()) {
                    // Keeps the name while all named styles agree and empties it once they differ.
                    // Names A, B, A give A, then empty, and stay empty because A differs from the
                    // empty name too. An empty name with hasNamedStyle set therefore stands for
                    // several styles.
                    if (!namedMet) {
                        namedMet = a.hasNamedStyle = true;
                        styleName = style.GetName();
                    } else if (styleName != style.GetName()) {
                        styleName.clear();
                    }
                    a.namedStyleNames.insert(style.GetName());
                } else {
                    a.hasUnnamedStyle = true;
                }
            }
            // Segments are left out, so an unlocked segment does not make the selection count as
            // unlocked.
            if (!object.IsLocked() && !segment) unlocked = true;
            // The object read before the loop is skipped, so it is not read twice.
            if (object.GetKey().GetValue() != analysedKey) reader->ReadObject(object, inGroup);
        }
        // Groups and segments count here while tab and slide controls do not. A bar selected with
        // two segments gives 3, which is why the tests below subtract segmentCount.
        if (!inGroup && !IsPanelContainer(object)) ++mSummary.topLevelCount;
        if (type != LayoutObject::kGroupObject && type != LayoutObject::kTabControlObject &&
            type != LayoutObject::kSlidePanelObject)
            ++a.itemCount;
        if (type == LayoutObject::kFieldObject) ++a.fieldObjectCount;
        if (segment) {
            ++mSummary.segmentCount;
            if (!inGroup) ++a.topLevelSegmentCount;
        }
        if (type == LayoutObject::kButtonBarObject) ++mSummary.buttonBarCount;
        if (type == LayoutObject::kButtonObject) ++a.buttonCount;
        // Objects inside a group and segments inside a bar are passed over, so moving or sizing
        // works on the outer bounds.
        if (!segment && !inGroup) MergeObjectBounds(object.GetBounds(), false);
    }
    if (!full) {
        a.mixedObjectType = commonStyleType == OVStyle::kUnknown;
        return;
    }
    // Named and unnamed styles together are shown like several names, which the empty name
    // signals.
    if (a.hasNamedStyle && a.hasUnnamedStyle) styleName.clear();
    if (mSummary.orientationBits == 3) mSummary.orientationBits = 0;

    if (!objects.empty()) {
        // Name and accessibility of a single object.
        const int32_t top = mSummary.topLevelCount;
        // A bar with one segment also counts as one thing to name: top is 2, with one bar and one
        // segment.
        GetProp(PropKeys::ObjectName)
            ->SetEnabled(top == 1 || (top == 2 && mSummary.buttonBarCount == 1 && mSummary.segmentCount == 1));
        Prop& labelState = *GetProp(PropKeys::ObjectAccLabelState);
        Prop& label = *GetProp(PropKeys::ObjectAccLabel);
        Prop& title = *GetProp(PropKeys::ObjectAccTitle);
        Prop& help = *GetProp(PropKeys::ObjectAccHelp);
        // True for one object that is no bar (1 - 0) and for a bar with one segment (2 - 1), but
        // not for a bar alone (1 - 1). The frontmost object is then read, or its outermost group
        // if it lies in one.
        if (top - mSummary.buttonBarCount == 1) {
            const LayoutObject& object = *OutermostGroupOf(*objects.back(), store);
            // A label that is gone reads as no label; the object keeps its key
            // for the layout's own checks to settle.
            const LayoutObject* labelObject =
                object.GetLabelKey().GetValue() ? store.Get(object.GetLabelKey()) : nullptr;
            if (labelObject) {
                Quarn::unistring text = labelObject->GetText();
                // A label spread over lines becomes one line, and the loop below drops what this
                // leaves at the end: "Name" followed by a return reads "Name".
                std::replace(text.begin(), text.end(), u'\r', u' ');
                while (!text.empty() && text.back() == u' ') text.pop_back();
                // The label state is 2 for a label that was found, 0 for none and 3 when the
                // selection is not a single object.
                labelState.MergeInt(2);
                label.MergeUnistring(text);
            } else {
                labelState.MergeInt(0);
                label.MergeUnistring(Text329(286));
            }
            title.MergeUnistring(object.GetAccTitleCalcText());
            help.MergeUnistring(object.GetAccHelpCalcText());
        } else {
            labelState.MergeInt(3);
            for (Prop* text : {&label, &title, &help}) {
                // Merging comes first because it enables the prop; the other order would leave the
                // placeholder text editable.
                text->MergeUnistring(Text329(285));
                text->SetEnabled(false);
            }
        }

        // Fill of a single line.
        if (top == 1 && objects.back()->GetType() == LayoutObject::kLineObject)
            GetProp(PropKeys::GraphicFillType)->SetEnabled(false);
        // Holds when only bars are selected, as any segment would raise top above the bar count.
        if (top == mSummary.buttonBarCount &&
            (IsSelectedSubType(SubObjects::kBarOutline) || IsSelectedSubType(SubObjects::kBarDividers)))
            GetProp(PropKeys::GraphicFillType)->SetEnabled(false);

        // The selection as a whole.
        const int32_t segments = mSummary.segmentCount;
        const int32_t bars = mSummary.buttonBarCount;
        // Slide controls are missing from top and are added back, while segments count as part of
        // their bar. A bar with three segments beside one slide control gives 1 + 4 - 3 = 2.
        GetProp(PropKeys::VisibleSelectionCount)
            ->MergeUInt(static_cast<uint32_t>(mSummary.slideControlCount + top - segments));
        GetProp(PropKeys::NoPartSelected)->MergeBool(true);
        // A bar with one segment is treated as one item, although top is 2; with two segments top
        // is 3 and the answer is true.
        GetProp(PropKeys::SelectionContainsMultipleItems)
            ->MergeBool((top > 1 && !(top == 2 && bars == 1 && segments == 1)) ||
                        (top - segments == 1 && bars == 1 && segments > 1));
        GetProp(PropKeys::SelectionContainsSingleItem)->MergeBool(top == 1);
        // Unlike top, itemCount leaves out groups and counts their selected members. A group
        // selected with its two members is a single item above, but not here.
        GetProp(PropKeys::SelectionReallyContainsSingleItem)->MergeBool(a.itemCount - segments == 1);
        GetProp(PropKeys::SelectionContainsLocalStyles)->MergeBool(a.hasLocalStyles);
        GetProp(PropKeys::SelectionContainsSingleField)->MergeBool(a.fieldObjectCount == 1);
        GetProp(PropKeys::SelectionContainsGroup)
            ->MergeBool((mSummary.objectKindMask & (1u << LayoutObject::kGroupObject)) != 0);
        GetProp(PropKeys::SelectionContainsLockedObjects)->MergeBool((mSummary.flagOr & LayoutObject::kLockedFlag) != 0);
        GetProp(PropKeys::SelectionContainsUnlockedObjects)->MergeBool(unlocked);
        GetProp(PropKeys::SelectionIsNotOverridenWithClassicTheme)->MergeBool(true);
        GetProp(PropKeys::SelectionContainsNamedStyles)->MergeBool(a.hasNamedStyle);
    } else if (part) {
        // The part: its band across the layout, of which only the bottom and height can change.
        Quarn::CoordRect margins;
        mWindow.GetPageMargins(margins);
        const Quarn::CoordRect rect{0, part->GetTop(), layout->GetBaseWidth() - margins.width, part->GetHeight()};
        Quarn::ObjectStyle style(partStyleType, theme.GetStyle(partStyleType));
        // There is no object to hand over for a part, so only its style and band are read.
        ReadObjectStyleProps(*this, nullptr, style, rect, views ? views->GetStyleState() : OVStyle::kNormal);
        MergeObjectBounds(rect, true);
        // A part has local styles when its resolved style holds overrides or when it carries a
        // style of its own, for its normal or its alternate rows.
        a.hasLocalStyles = style.GetLocalOverrideCount() > 0 || !part->GetStyle().IsEmpty() ||
                           !part->GetAlternateStyle().IsEmpty();
        // The part's named style, shown as the selection's.
        a.hasNamedStyle = !part->GetStyleName().empty();
        a.hasUnnamedStyle = !a.hasNamedStyle;
        styleName = part->GetStyleName();
        // Disabled after the style has been read, since merging a value would enable the prop
        // again.
        for (const Quarn::unistring* key : {&PropKeys::PenWidth, &PropKeys::TextBaselineColor,
                                            &PropKeys::TextBaselineThickness, &PropKeys::TextBaselineStyle})
            GetProp(*key)->SetEnabled(false);
        // A part shows its theme's look and keeps none of its own: its fill is
        // shown, not offered.
        for (const Quarn::unistring* key :
             {&PropKeys::GraphicFillType, &PropKeys::FillColor, &PropKeys::GraphicFillGradient,
              &PropKeys::GraphicFillGradientAngle, &PropKeys::GraphicFillGradientIsLinear,
              &PropKeys::GraphicFillTypeBGImage, &PropKeys::ImageSizingType, &PropKeys::ImageSizingSlices})
            GetProp(*key)->SetEnabled(false);
        GetProp(PropKeys::VisibleSelectionCount)->MergeUInt(1);
        GetProp(PropKeys::NoPartSelected)->MergeBool(false);
        GetProp(PropKeys::SelectionContainsSingleItem)->MergeBool(true);
        GetProp(PropKeys::SelectionReallyContainsSingleItem)->MergeBool(true);
        GetProp(PropKeys::SelectionContainsLocalStyles)->MergeBool(a.hasLocalStyles);
        GetProp(PropKeys::SelectionIsNotOverridenWithClassicTheme)->MergeBool(true);
        GetProp(PropKeys::SelectionContainsNamedStyles)->MergeBool(a.hasNamedStyle);
        commonStyleType = listType;
    } else if (!editingText) {
        // The layout itself.
        const int32_t units = mWindow.GetRulerUnits();
        const double width = static_cast<double>(layout->GetBaseWidth());
        const double height = static_cast<double>(layout->GetLayoutHeight());
        Prop& sizeW = *GetProp(PropKeys::ObjectSizeW);
        sizeW.MergeFloat(static_cast<float>(ConvertPointsToRulerUnits(width, units)));
        // These limits are given in points and converted, unlike the ones in MergeObjectBounds.
        sizeW.SetMin(ConvertPointsToRulerUnits(10, units));
        sizeW.SetMax(ConvertPointsToRulerUnits(32000, units));
        GetProp(PropKeys::ObjectSizeH)->MergeFloat(static_cast<float>(ConvertPointsToRulerUnits(height, units)));
        // The height is shown for information only; the merge before has just enabled it.
        GetProp(PropKeys::ObjectSizeH)->SetEnabled(false);
        GetProp(PropKeys::FieldQuickFind)->StoreBool(true, true);
        GetProp(PropKeys::FieldQuickFind)->SetEnabled(false);
        Quarn::ObjectStyle background(OVStyle::kLayoutBackground, theme.GetStyle(OVStyle::kLayoutBackground));
        const Quarn::CoordRect rect{0, 0, layout->GetBaseWidth(), layout->GetLayoutHeight()};
        ReadFillProps(*this, background, OVStyle::kSelf, OVStyle::kNormal, rect, nullptr);
        // Set after ReadFillProps, so the background's fill type can be edited whatever that call
        // left behind.
        GetProp(PropKeys::GraphicFillType)->SetEnabled(true);
        GetProp(PropKeys::ObjectStyleCopied)->MergeBool(HasCopiedObjectStyle());
        a.hasLocalStyles = background.GetLocalOverrideCount() > 0 || !layout->GetBackgroundStyle().IsEmpty();
        a.hasNamedStyle = !layout->GetBackgroundStyleName().empty();
        a.hasUnnamedStyle = !a.hasNamedStyle;
        styleName = layout->GetBackgroundStyleName();
        GetProp(PropKeys::SelectionContainsSingleItem)->MergeBool(true);
        GetProp(PropKeys::SelectionReallyContainsSingleItem)->MergeBool(true);
        GetProp(PropKeys::SelectionContainsLocalStyles)->MergeBool(a.hasLocalStyles);
        GetProp(PropKeys::SelectionContainsNamedStyles)->MergeBool(a.hasNamedStyle);
        commonStyleType = OVStyle::kLayoutBackground;
        mSubTypeIndex = 0;
        if (views) views->SetObjectSubTypeSelectedIndex(0);
    }

    // What every full analysis ends with.
    if (a.selectedKeys != previous) GetProp(PropKeys::SelectionChanged)->Notify(kPropChangedMessage);
    // This prop works as a signal: observers get the message directly, without any value having
    // changed.
    if (mSummary.buttonBarCount > 0) GetProp(PropKeys::HUDContextMayHaveChanged)->Notify(kPropChangedMessage);
    GetProp(PropKeys::LayoutUsesClassicTheme)->MergeBool(layout->IsClassicTheme());
    // The theme's own styles: the named styles it offers, and what the
    // layout's copy changed of them (saved to the theme or taken back).
    Quarn::ThemeDef themeStyles;
    // Stays false without a theme key, for a key missing from the catalog, or when reading the
    // styles fails. The list is then built from the layout's copy alone.
    bool themeRead = false;
    if (layout->GetThemeKey() != Quarn::KUnknown &&
        mWindow.GetFileUser().GetThemeCatalog().MemberExists(layout->GetThemeKey())) {
        Quarn::OVThemeCatalog& themes = mWindow.GetFileUser().GetThemeCatalog();
        const Quarn::OVTheme fileTheme(themes, layout->GetThemeKey());
        GetProp(PropKeys::ThemeName)->MergeUnistring(themes.GetMemberName(layout->GetThemeKey()));
        GetProp(PropKeys::ThemeIsCustom)->MergeBool(fileTheme.IsCustom());
        themeRead = !fileTheme.GetStyles(themeStyles).IsError();
        Quarn::ThemeDef ownStyles;
        // A failed read of the theme's own styles counts as no change, because the comparison is
        // not reached.
        const bool changed = !fileTheme.GetOwnStyles(ownStyles).IsError() && theme.DiffersFromTheme(ownStyles);
        GetProp(PropKeys::LayoutContainsLocalStyles)->MergeBool(changed);
    }
    a.mixedObjectType = commonStyleType == OVStyle::kUnknown;
    GetProp(PropKeys::SelectionContainsMixedType)->MergeBool(a.mixedObjectType);
    GetProp(PropKeys::ShowAllCustomStyles)->MergeBool(a.showAllStyles);
    bool mixedStyles = false;
    Quarn::unistring shownName;
    if (a.mixedObjectType) {
        shownName = Text329(271);
    } else if (a.hasNamedStyle) {
        shownName = styleName;
        // Several names, or named and unnamed styles together, arrive here as an empty name and
        // are shown as mixed styles.
        if (shownName.empty()) shownName = Text329(270), mixedStyles = true;
    } else {
        shownName = Text329(268);
    }
    // The star marks local changes: a style named Title with overrides reads "Title*".
    if (a.hasLocalStyles) shownName += u"*";
    GetProp(PropKeys::SelectionStyleName)->MergeUnistring(shownName);
    GetProp(PropKeys::SelectionContainsMixedStyles)->MergeBool(mixedStyles);

    // The styles the selection can take, and the one it has: the named
    // styles of the layout's copy of its theme, and those of the theme itself
    // that the copy did not delete. Rectangles and ovals share theirs.
    CustomStyleSheet localSheet, themeSheet;
    // Both sheets point into theme and themeStyles, and the request points to the sheets, so all
    // of them must stay alive until the list is built.
    FillCustomStyleSheet(theme, localSheet);
    if (themeRead) FillCustomStyleSheet(themeStyles, themeSheet);
    CustomStyleListRequest request;
    // While text is edited with nothing selected, no branch above sets commonStyleType, and the
    // request asks for kUnknown just as it does for mixed types.
    request.type = a.mixedObjectType || commonStyleType == OVStyle::kNoObjectType
                       ? int32_t(OVStyle::kUnknown)
                       : OVStyle::GetStylableType(commonStyleType);
    request.local = &localSheet;
    request.theme = themeRead ? &themeSheet : nullptr;
    request.currentName = styleName;
    request.mixedType = a.mixedObjectType;
    request.hasNamedStyle = a.hasNamedStyle;
    request.hasLocalStyles = a.hasLocalStyles;
    request.itemCount = a.itemCount;
    request.locale = SampleLocaleOf(*this);
    const CustomStyleList styles = a.showAllStyles ? BuildAllCustomStyleList(request) : BuildCustomStyleList(request);
    mCustomStyleCommands = styles.commands;
    mStyleCommandNames = styles.commandNames;
    if (!styles.commands.empty())
        GetProp(PropKeys::CustomStyleCommandMap)->Merge<PropKind::kCustomStyleModel>(styles.commands);
    else if (a.mixedObjectType)
        GetProp(PropKeys::CustomStyleCommandMap)->SetMixed(true);
    Prop& chosenStyle = *GetProp(PropKeys::CustomStyleSelectedIndex);
    // With no single row to point at, the prop is marked mixed and no index is merged.
    if (!styles.found || a.mixedObjectType || (a.hasNamedStyle && styleName.empty())) {
        if (full) chosenStyle.SetMixed(true);
    } else {
        chosenStyle.MergeUInt(static_cast<uint32_t>(styles.index));
    }
    // Runs after the merges, because a first merge enables its prop. The sweep at the very end
    // that disables everything must stay last for the same reason.
    UpdateFormatEnabledProps(*this, !objects.empty());
    // The bits stand for object types. With only a line selected none of the text kinds is
    // present, so text orientation is reported as mixed.
    if ((mSummary.objectKindMask & kTextKindsMask) == 0) mSummary.mixedGroups |= SelectionObjectReader::kTextOrientationGroup;

    // Nothing of a layout the user may not change can be edited.
    if (mWindow.GetFileUser().IsReadOnly() || mWindow.GetLayoutAccess() != 3)
        mGroup.ForEachProp([](PropBase& prop) { prop.SetEnabled(false); });
}
