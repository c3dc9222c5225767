// The object formatter's own keys: where an object lies and how large it
// is, its name, tooltip and hide condition, and the style state and part the
// Inspector edits. Appearance keys go on to the appearance writer.
#include "layoutmode/inspector/PropDescriptors.h"
#include "layoutmode/inspector/PropFormatter.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/Props.h"
#include "layoutmode/inspector/SelectionAnalysis.h"

#include "dbcore/DBCalc.h"
#include "dbcore/DBCatalog.h"
#include "dbcore/DBFileUser.h"
#include "docwindow/OVDocWindow.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/LayoutUnits.h"
#include "ui/dialogs/QuestionAlerts.h"

#include <algorithm>

using Quarn::LayoutObject;
using Quarn::OVStyle;

namespace {

// Decides whether a selected object may take an inspector prop and writes the object-level ones
// into it. AcceptsObject is the filter by key, type, lock and button bar; FormatObjectWithWindow
// then tries name, geometry, hide condition, accessibility texts and tooltip in that order and
// hands what is left to FormatAppearance. Its result speaks for the object passed in: when a
// control or an outer group is changed instead, that one is noted and the result is NotHandled.
// The verdict on a calculation is shared by all objects of one apply, so Reset has to run before
// the next. Choosing a sub-type writes no object, only the props and the selection views.
constexpr int32_t kNameTooLongError = 1225;
// Window flag: the layout is shown with its page margins.
constexpr uint32_t kPageMarginsShownFlag = 0x100;

bool IsObjectKeyOf(const Quarn::unistring& key, std::initializer_list<const Quarn::unistring*> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const Quarn::unistring* k) { return *k == key; });
}

// SetGeometry relies on this set: it tests five of these keys and takes whatever remains as the
// height. A key added here needs a branch of its own there.
bool IsGeometryKey(const Quarn::unistring& key) {
    return IsObjectKeyOf(key, {&PropKeys::ObjectPositionLeft, &PropKeys::ObjectPositionRight,
                         &PropKeys::ObjectPositionTop, &PropKeys::ObjectPositionBottom, &PropKeys::ObjectSizeW,
                         &PropKeys::ObjectSizeH});
}

// Gives null for a missing window as well as a missing layout, so callers test one pointer. A
// layout that is not null also proves the window is there, which CheckCalculation uses when it
// asks the window for its file user.
const Quarn::OVLayout* LayoutOf(Quarn::OVWindowModel* window) {
    return window ? window->GetLayout() : nullptr;
}

/// The group the object lies in, when it lies in one.
const LayoutObject* OwningGroup(const LayoutObject& object, Quarn::OVWindowModel* window) {
    const Quarn::OVLayout* layout = LayoutOf(window);
    if (!layout) return nullptr;
    // Stops at the first group among the ancestors. The accessibility branch of
    // FormatObjectWithWindow walks the same list to its end instead, because it wants the
    // outermost one.
    for (const LayoutObject* above : layout->GetObjectStore().GetAncestors(object))
        if (above->GetType() == LayoutObject::kGroupObject) return above;
    return nullptr;
}

bool IsPanel(const LayoutObject& object) {
    return object.GetType() == LayoutObject::kTabPanelObject || object.GetType() == LayoutObject::kSlidePanelObject;
}

// A segment is edited only while its bar is selected too, so both come through the same apply.
// AcceptsObject uses this to keep a name, tooltip or hide condition meant for the segment from
// landing on the bar as well.
bool IsBarWithSelectedSegment(const LayoutObject& object, Quarn::OVWindowModel* window) {
    const Quarn::OVLayout* layout = LayoutOf(window);
    if (object.GetType() != LayoutObject::kButtonBarObject || !layout) return false;
    for (const LayoutObject* segment : layout->GetObjectStore().GetChildren(object.GetKey()))
        if (segment->IsSelected()) return true;
    return false;
}

/// The engine's check of a calculation in the layout's table occurrence;
/// `text` is the formula as the engine read it.
Quarn::DBError CheckCalculation(const Quarn::unistring& formula, Quarn::OVWindowModel* window, Quarn::unistring& text) {
    const Quarn::OVLayout* layout = LayoutOf(window);
    // With no formula or no layout nothing is checked and `text` stays empty.
    if (formula.empty() || !layout) return {};
    text.reserve(formula.size());
    // The engine reads line breaks as single carriage returns.
    for (size_t i = 0; i < formula.size(); ++i) {
        // At the CR of a CR LF pair the index steps on to the LF, which the next line writes as
        // CR: "a", CR, LF, "b" becomes "a", CR, "b". A lone LF becomes CR too, and a lone CR is
        // kept.
        if (formula[i] == u'\r' && i + 1 < formula.size() && formula[i + 1] == u'\n') ++i;
        text.push_back(formula[i] == u'\n' ? u'\r' : formula[i]);
    }
    return Quarn::DBCalcFormula::IsValid(text, layout->GetTableAliasKey(),
                                         window->GetFileUser().GetTableAliasCatalog(), "en", 0);
}

/// Moves or sizes the object to the prop's value, in layout coordinates.
void SetGeometry(const Prop& prop, LayoutObject& object, Quarn::OVWindowModel* window) {
    const Quarn::unistring& key = prop.Key();
    Quarn::CoordRect origin{};
    // While page margins are shown, positions count from the page's edge and the margins are taken
    // off again to get layout coordinates. Otherwise the origin stays zero and the value is used
    // as it is.
    auto* document = dynamic_cast<OVDocWindow*>(window);
    if (document && document->HasFlag(kPageMarginsShownFlag)) document->GetPageMargins(origin);
    const int32_t units = window ? window->GetRulerUnits() : 2;
    const double value = ConvertRulerUnitsToPoints(prop.GetFloat(), units);
    Quarn::CoordRect bounds = object.GetBounds();
    const double width = double(bounds.width);
    // Right and bottom move the object and keep its size, so the size is taken before anything
    // changes. A right edge of 300 points, a width of 100 and a left margin of 18 give x = 300 -
    // 100 - 18 = 182.
    const double height = double(bounds.height);
    if (key == PropKeys::ObjectPositionLeft) bounds.x = Quarn::Coord(value - double(origin.x));
    else if (key == PropKeys::ObjectPositionRight) bounds.x = Quarn::Coord(value - width - double(origin.x));
    else if (key == PropKeys::ObjectPositionTop) bounds.y = Quarn::Coord(value - double(origin.y));
    else if (key == PropKeys::ObjectPositionBottom) bounds.y = Quarn::Coord(value - height - double(origin.y));
    else if (key == PropKeys::ObjectSizeW) bounds.width = Quarn::Coord(value);
    else bounds.height = Quarn::Coord(value);
    // Every object but a line keeps at least one unit each way.
    if (object.GetType() != LayoutObject::kLineObject) {
        bounds.width = std::max(bounds.width, Quarn::Coord(1));
        bounds.height = std::max(bounds.height, Quarn::Coord(1));
    }
    object.SetBounds(bounds);
}

/// An explicit size: the text of a text, a button or the texts of a group
/// are laid out in it again.
void MarkTextsForLayout(LayoutObject& object, Quarn::OVWindowModel* window) {
    const auto mark = [](LayoutObject& each) {
        const int32_t type = each.GetType();
        if (type == LayoutObject::kTextObject || type == LayoutObject::kButtonObject ||
            type == LayoutObject::kPopoverButtonObject)
            each.SetTextFlag(LayoutObject::kRelayoutTextFlag, true);
    };
    mark(object);
    const Quarn::OVLayout* layout = LayoutOf(window);
    if (object.GetType() != LayoutObject::kGroupObject || !layout) return;
    for (LayoutObject* child : layout->GetObjectStore().GetChildren(object.GetKey())) mark(*child);
}

/// The entry of a keyed list the prop's index picks; 0 outside it.
int32_t EntryCode(const Prop* list, int32_t index) {
    // A missing list, a negative index and one past the end all give 0, so the caller cannot tell
    // them apart.
    if (!list) return 0;
    const PropKeyedStringList& entries = list->GetUnistringKeyVector();
    if (index < 0 || size_t(index) >= entries.size()) return 0;
    return entries[size_t(index)].first;
}

} // namespace

bool PropObjectFormatter::AcceptsObject(const Prop& prop, const LayoutObject& object, Quarn::OVWindowModel* window) {
    const Quarn::unistring& key = prop.Key();
    const int32_t type = object.GetType();
    // Tested before the lock, so a locked object can still be renamed; for other keys the next
    // line refuses it. WarnAfterPropChange makes the same exception for the name.
    if (key == PropKeys::ObjectName) return !IsBarWithSelectedSegment(object, window);
    if (object.IsLocked()) return false;
    const bool segment = IsButtonBarSegment(object, window);
    if (IsObjectKeyOf(key, {&PropKeys::TextBaselineStyle, &PropKeys::TextBaselineThickness, &PropKeys::TextBaselineColor,
                      &PropKeys::TextBaselineOffset}))
        return type == LayoutObject::kFieldObject;
    if (IsObjectKeyOf(key, {&PropKeys::FieldBorderTop, &PropKeys::FieldBorderLeft, &PropKeys::FieldBorderBottom,
                      &PropKeys::FieldBorderRight, &PropKeys::FieldBorderAll}))
        return type != LayoutObject::kLineObject && type != LayoutObject::kOvalObject &&
               type != LayoutObject::kTabControlObject && type != LayoutObject::kTabPanelObject &&
               type != LayoutObject::kSlidePanelObject;
    if (key == PropKeys::FieldBorderBetweenReps)
        return type == LayoutObject::kFieldObject || type == LayoutObject::kPortalObject;
    if (key == PropKeys::LineCornerRadius) return type != LayoutObject::kLineObject && type != LayoutObject::kOvalObject;
    if (IsObjectKeyOf(key, {&PropKeys::GraphicFillType, &PropKeys::GraphicFillGradient, &PropKeys::GraphicFillGradientAngle,
                      &PropKeys::GraphicFillGradientIsLinear, &PropKeys::GraphicFillTypeBGImage,
                      &PropKeys::ImageSizingType, &PropKeys::ImageSizingSlices}))
        return type != LayoutObject::kLineObject;
    if (IsObjectKeyOf(key, {&PropKeys::PaddingLeft, &PropKeys::PaddingTop, &PropKeys::PaddingRight, &PropKeys::PaddingBottom}))
        return type != LayoutObject::kLineObject && type != LayoutObject::kRectangleObject &&
               type != LayoutObject::kRoundedRectangleObject && type != LayoutObject::kOvalObject &&
               type != LayoutObject::kPortalObject;
    // Matched by prefix: any key that begins this way falls under the rule without being listed. A
    // button bar segment is refused the outer shadow but may take the inner one.
    if (key.starts_with(u"OuterShadow")) return type != LayoutObject::kLineObject && !segment;
    if (key.starts_with(u"InnerShadow")) return type != LayoutObject::kLineObject;
    if (IsGeometryKey(key)) return !segment;
    if (IsObjectKeyOf(key, {&PropKeys::ObjectTooltip, &PropKeys::HideCondition, &PropKeys::EvaluateHideConditionInFindMode}))
        return !IsBarWithSelectedSegment(object, window);
    if (IsObjectKeyOf(key, {&PropKeys::ObjectAccLabelState, &PropKeys::ObjectAccLabel, &PropKeys::ObjectAccTitle,
                      &PropKeys::ObjectAccHelp}))
        return type != LayoutObject::kButtonBarObject;
    // A key without a rule here is accepted; FormatObjectWithWindow may still decline it for the
    // object's type.
    return true;
}

void PropObjectFormatter::Reset() {
    PropFormatter::Reset();
    // Left set, this flag would make the next apply reuse the old verdict without looking at its
    // new formula.
    mCalcChecked = false;
    mCalcRefused = false;
}

bool PropObjectFormatter::RefusesCalculation(const Quarn::unistring& formula, Quarn::OVWindowModel* window) {
    // Checked once an apply: every selected object would get the same formula.
    if (mCalcChecked) return mCalcRefused;
    // The verdict is kept without the formula it belongs to, so calls between two resets must pass
    // the same one. With three objects selected and a faulty formula, the first call checks and
    // alerts, and the other two only return true.
    mCalcChecked = true;
    Quarn::unistring checked;
    Quarn::DBError error = CheckCalculation(formula, window, checked);
    mCalcRefused = error.IsError();
    if (!mCalcRefused) return false;
    // The alert names the part of the formula at fault; whatever the answer,
    // the faulty formula is stored nowhere.
    const Quarn::DBError shown = error;
    // The alert gets the text that was checked, not the user's formula: line breaks were joined
    // there, so a place counted in one need not fit the other.
    ShowCalcErrorAlert(error, checked, {}, true);
    // The copy taken before the alert shows whether the alert left the error as it was. Only an
    // error still set with the same code is reported once more.
    if (error.IsError() && error.GetError() == shown.GetError()) ReportError(shown);
    return true;
}

PropFormatter::Result PropObjectFormatter::FormatObjectWithWindow(const Prop& prop, LayoutObject& object,
                                                                 Quarn::OVWindowModel* window) {
    const Quarn::unistring& key = prop.Key();
    const int32_t type = object.GetType();
    const LayoutObject* group = OwningGroup(object, window);
    // Inside a group this test fails, and the name key goes on to the later branches.
    if (key == PropKeys::ObjectName && !group) {
        const Quarn::unistring name = prop.GetUnistring();
        if (name.size() > Quarn::DBCatalog::kMaxNameLength) {
            // Once an apply: the same name would be too long for every object.
            if (IsFirstObject()) ReportError(Quarn::DBError(kNameTooLongError));
            SetFirstObject(false);
            return Result::NotHandled();
        }
        // A slide control is named by its panels.
        if (type == LayoutObject::kSlideControlObject || object.GetObjectName() == name) return Result::NotHandled();
        object.SetObjectName(name);
        return Result::Written();
    }
    if (IsGeometryKey(key)) {
        // An object of a group goes where its group goes.
        if (group) return Result::NotHandled();
        LayoutObject* target = &object;
        if (IsPanel(object)) {
            // A panel is as large as its control: the control moves instead.
            const Quarn::OVLayout* layout = LayoutOf(window);
            LayoutObject* control = layout ? layout->GetObjectStore().Get(object.GetParentKey()) : nullptr;
            if (!control) return Result::NotHandled();
            ForgetChangedObject(&object);
            NoteChangedObject(control);
            target = control;
        }
        // Bounds are compared after conversion and clamping, not the prop's value: a width of 0
        // asked of a rectangle already 1 wide ends at 1 and counts as no change. Likewise, of two
        // selected panels of one control, the second finds the control already in place.
        const Quarn::CoordRect was = target->GetBounds();
        SetGeometry(prop, *target, window);
        if (target->GetBounds() == was) return Result::NotHandled();
        // A mere move leaves the text's room as it was, so only the two size keys ask for a new
        // text layout.
        if (key == PropKeys::ObjectSizeW || key == PropKeys::ObjectSizeH) MarkTextsForLayout(*target, window);
        SetNeedsViewUpdate(true);
        // The panel itself did not change: only its control counts.
        return target == &object ? Result::Written() : Result::NotHandled();
    }
    if (key == PropKeys::HideCondition) {
        const Quarn::unistring formula = prop.GetUnistring();
        // The check runs before the comparison, so a formula is checked even if this object
        // already holds it. The accessibility branch compares first and skips the check in that
        // case.
        if (RefusesCalculation(formula, window) || formula == object.GetHideCondition()) return Result::NotHandled();
        object.SetHideCondition(formula);
        SetNeedsViewUpdate(true);
        return Result::Written();
    }
    if (key == PropKeys::EvaluateHideConditionInFindMode) {
        if (object.HasEvaluateHideConditionInFindMode() == prop.GetBool()) return Result::NotHandled();
        object.SetEvaluateHideConditionInFindMode(prop.GetBool());
        return Result::Written();
    }
    if ((key == PropKeys::ObjectAccTitle || key == PropKeys::ObjectAccHelp) &&
        type != LayoutObject::kTabControlObject) {
        // A group is spoken as one: its outermost group keeps the texts, as
        // the analysis reads them.
        LayoutObject* target = &object;
        // Each group found replaces the one before: for an object in group A, itself in group B,
        // the target ends as B. Outside a group the object remains its own target.
        if (const Quarn::OVLayout* layout = group ? LayoutOf(window) : nullptr)
            for (LayoutObject* above : layout->GetObjectStore().GetAncestors(object))
                if (above->GetType() == LayoutObject::kGroupObject) target = above;
        const bool title = key == PropKeys::ObjectAccTitle;
        const Quarn::unistring formula = prop.GetUnistring();
        const Quarn::unistring& was = title ? target->GetAccTitleCalcText() : target->GetAccHelpCalcText();
        // When several members of one group are selected, the first writes the text to the outer
        // group and the others find it already there and stop here.
        if (formula == was || RefusesCalculation(formula, window)) return Result::NotHandled();
        if (title) target->SetAccTitleCalcText(formula);
        else target->SetAccHelpCalcText(formula);
        if (target == &object) return Result::Written();
        ForgetChangedObject(&object);
        NoteChangedObject(target);
        return Result::NotHandled();
    }
    // Groups and tab controls end here, so tooltip, sub-type and appearance keys do not touch
    // them.
    if (type == LayoutObject::kGroupObject || type == LayoutObject::kTabControlObject) return Result::NotHandled();
    if (key == PropKeys::ObjectTooltip) {
        const Quarn::unistring formula = prop.GetUnistring();
        // The container test comes first, so a container raises no alert about a formula it would
        // not take.
        if (IsPanelContainer(object) || RefusesCalculation(formula, window) || formula == object.GetTooltipCalcText())
            return Result::NotHandled();
        object.SetTooltipCalcText(formula);
        SetNeedsViewUpdate(true);
        return Result::Written();
    }
    if (type == LayoutObject::kSlidePanelObject) return Result::NotHandled();
    if (key == PropKeys::ObjectSubTypeSelectedIndex) {
        // This only turns the Inspector to another part of the object, so the result reports no
        // change.
        ChooseSubType(prop, object, window);
        return Result::NotHandled();
    }
    return FormatAppearance(prop, object, window);
}

void PropObjectFormatter::ChooseSubType(const Prop& prop, const LayoutObject& object, Quarn::OVWindowModel* window) {
    auto* document = dynamic_cast<OVDocWindow*>(window);
    if (!document) return;
    SelectionPropMgr& props = document->GetSelectionPropMgr();
    using Sub = OVStyle::SubObjectTypes;
    const int32_t code = EntryCode(props.GetProp(PropKeys::ObjectSubTypeStrings), prop.GetInt());
    // Stored before the code is judged: the chosen index stays even when the next line returns and
    // leaves component and state alone.
    props.SetSubTypeIndex(prop.GetInt());
    if (code == 4 || code == 35 || code > Sub::kSegmentIcon) return;
    // A code without a branch here keeps the object itself in its normal state. The dots of a
    // slide control, for example, give kDot here and kChecked in the state test that follows.
    OVStyle::Component component = OVStyle::kSelf;
    if (code == Sub::kPortalRows) component = OVStyle::kPortalRow;
    else if (code == Sub::kPopoverContents || code == 19) component = OVStyle::kContents;
    else if (code == Sub::kSlideDots) component = OVStyle::kDot;
    else if (code == Sub::kButtonIcon || code == Sub::kDropDownIcon || code == Sub::kSegmentIcon)
        component = OVStyle::kIcon;
    else if (code == Sub::kBarDividers) component = OVStyle::kButtonBarDividers;
    OVStyle::State state = OVStyle::kNormal;
    if (code == Sub::kTab || code == Sub::kSlideDots || code == Sub::kBarSegment) state = OVStyle::kChecked;
    if (code == Sub::kButtonIcon) {
        // The icon of a checkbox or radio button set is the mark of a checked item.
        const int32_t display = Quarn::FieldLayoutObject::DisplayTypeOf(object);
        if (display == Quarn::FieldLayoutObject::kCheckBoxSet || display == Quarn::FieldLayoutObject::kRadioButtonSet)
            state = OVStyle::kChecked;
    }
    if (Prop* chosen = props.GetProp(PropKeys::ObjectSubComponent)) chosen->Store<PropKind::kComponent>(component, true);
    if (Prop* chosen = props.GetProp(PropKeys::ObjectState)) chosen->Store<PropKind::kState>(state, true);
    // The views need the same pair as the props: GetInspectorStyleTarget reads state and component
    // from them, and would otherwise go on naming the part chosen before.
    if (SelectionViewManager* views = document->GetSelectionViewManager()) {
        views->SetObjectSubComponent(component);
        views->SetStyleState(state);
    }
}
