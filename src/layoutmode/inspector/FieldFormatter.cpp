// The field formatter: a field's control style, repetitions, scroll bar,
// value list items, auto-complete, keyboard, input method, value list and
// placeholder.
#include "layoutmode/inspector/PropDescriptors.h"
#include "layoutmode/inspector/PropFormatter.h"
#include "layoutmode/inspector/Props.h"
#include "layoutmode/inspector/SelectionAttrs.h"

#include "dbcore/DBFieldCatalog.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVWindowModel.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/QuestionAlerts.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

using Quarn::FieldLayoutObject;

namespace {

// The field data type of containers, and of texts.
constexpr int32_t kContainerFieldDataType = 6;
constexpr int32_t kTextFieldDataType = 1;
// The questions before a field is indexed for auto-complete: one field, several.
constexpr int32_t kIndexOneFieldQuestion = 3860;
constexpr int32_t kIndexFieldsQuestion = 3861;
// The field options that make indexing a question: a global field, or one
// the engine does not index by itself.
constexpr uint32_t kGlobalOption = 0x10000;
constexpr uint32_t kNoAutoIndexOption = 0x40000000;
// The control style of the Inspector that leaves the display as it is.
constexpr int32_t kKeepControlStyle = 5;
constexpr int32_t kCalendarControlStyle = 6;
// The longest placeholder text kept.
constexpr size_t kLongestPlaceholder = 30000;
constexpr int32_t kTextTooLongError = 19;
constexpr uint32_t kVerticalScrollFlag = 0x100;
// The field option bits a control style takes from the old ones.
constexpr uint32_t kStyleOwnedFlags = FieldLayoutObject::kOtherValueFlag | FieldLayoutObject::kEditValuesFlag |
                                      kVerticalScrollFlag | FieldLayoutObject::kIconFlag |
                                      FieldLayoutObject::kAutoCompleteFlag |
                                      FieldLayoutObject::kInteractiveContainerFlag;

/// The field the object shows, when it names one of its file.
std::optional<Quarn::DBField> FieldOf(const Quarn::LayoutObject& object, Quarn::OVWindowModel* window) {
    // Without a window there is no file user to look the field up with; callers then fall back to
    // their own defaults.
    if (!window) return std::nullopt;
    const Quarn::DBFieldSpec& spec = object.GetFieldSpec();
    Quarn::DBFieldCatalog* fields = spec.GetFieldCatalog(window->GetFileUser());
    if (!fields || !fields->MemberExists(spec.GetFieldKey())) return std::nullopt;
    return Quarn::DBField(*fields, spec.GetFieldKey());
}

// An unresolved field counts as text, so the container checks in FormatObjectWithWindow let it
// through.
int32_t DataTypeOf(const Quarn::LayoutObject& object, Quarn::OVWindowModel* window) {
    const std::optional<Quarn::DBField> field = FieldOf(object, window);
    return field ? field->GetDataType() : kTextFieldDataType;
}

// The result comes from reading the flags back: setting 0x100 on flags that already hold it
// returns false, and the caller reports nothing written.
bool SetFlags(FieldLayoutObject& field, uint32_t bits, bool on) {
    const uint32_t before = field.GetFieldFlags();
    field.SetFieldFlags(on ? before | bits : before & ~bits);
    return field.GetFieldFlags() != before;
}

/// The engine's display type of an Inspector control style; none for the
/// style that keeps the display.
std::optional<int32_t> DisplayTypeOfControlStyle(int32_t style) {
    // Styles in this range have the same numbers as the display types and pass unchanged. Style 6
    // is mapped by hand, and the rest, 5 among them, give no value.
    if (style >= FieldLayoutObject::kEditBox && style <= FieldLayoutObject::kRadioButtonSet) return style;
    if (style == kCalendarControlStyle) return FieldLayoutObject::kDropDownCalendar;
    return std::nullopt;
}

/// The option bits a display type keeps of the old ones.
uint32_t FlagsKeptBy(int32_t display) {
    // The old flags are masked with this result, so a change of style can drop bits but sets none.
    // The vertical scroll bar survives a change to an edit box, but not one to a pop-up menu.
    switch (display) {
    case FieldLayoutObject::kEditBox:
        return kVerticalScrollFlag | FieldLayoutObject::kAutoCompleteFlag | FieldLayoutObject::kInteractiveContainerFlag;
    case FieldLayoutObject::kDropDownList:
        return FieldLayoutObject::kEditValuesFlag | FieldLayoutObject::kIconFlag | FieldLayoutObject::kAutoCompleteFlag;
    case FieldLayoutObject::kPopUpMenu:
        return FieldLayoutObject::kOtherValueFlag | FieldLayoutObject::kEditValuesFlag;
    case FieldLayoutObject::kCheckBoxSet:
    case FieldLayoutObject::kRadioButtonSet:
        return FieldLayoutObject::kOtherValueFlag;
    default:
        return FieldLayoutObject::kIconFlag | FieldLayoutObject::kAutoCompleteFlag;
    }
}

/// Shows `count` repetitions from `first`, across or down as the old count was.
bool ShowRepetitions(FieldLayoutObject& field, int16_t first, int32_t count, bool down) {
    const int16_t firstWas = field.GetFirstRepetition();
    const int16_t countWas = field.GetRepetitionsShown();
    // The sign carries the direction: 3 repetitions down are stored as 3, and 3 across as -3.
    const auto signedCount = int16_t(down ? count : -count);
    if (firstWas == first && countWas == signedCount) return false;
    // The first repetition is set before the count is applied and put back if that fails, so a
    // refused range keeps the old start.
    field.SetFirstRepetition(first);
    if (field.ApplyRepetitions(signedCount).IsError()) {
        field.SetFirstRepetition(firstWas);
        return false;
    }
    return true;
}

} // namespace

bool PropFieldFormatter::AllowsIndexing(Quarn::LayoutObject& object, Quarn::OVWindowModel* window) {
    // One question an apply: later fields take the first answer.
    if (!IsFirstObject()) return mIndexingAnswer;
    SetFirstObject(false);
    // Consent is assumed until a question is put, so a field that cannot be found or needs no
    // question gives true. That answer too is kept for the later objects, whose own options are
    // not tested.
    mIndexingAnswer = true;
    const std::optional<Quarn::DBField> field = FieldOf(object, window);
    if (!field) return mIndexingAnswer;
    // A global field asks in any case; the other option counts only while the indexing choice is
    // 0.
    const bool asks = field->HasAnyOfOptions(kGlobalOption) ||
                      (field->GetIndexingChoice() == 0 && field->HasAnyOfOptions(kNoAutoIndexOption));
    if (!asks) return mIndexingAnswer;
    int32_t selectedFields = 0;
    // The window is not null here, since FieldOf gives a field only when there is one.
    if (const Quarn::OVLayout* layout = window->GetLayout())
        for (const auto& each : layout->GetObjectStore())
            if (each->IsSelected() && each->GetType() == Quarn::LayoutObject::kFieldObject) ++selectedFields;
    Quarn::DBError question(selectedFields > 1 ? kIndexFieldsQuestion : kIndexOneFieldQuestion);
    // Only result 1 is consent; any other also keeps auto-complete from being turned on for the
    // objects that follow.
    mIndexingAnswer = ShowCodeAlert(question) == 1;
    return mIndexingAnswer;
}

// Changes one setting of a field per call. The window leads to the field's definition, whose data
// type and repetition limit decide what some of the keys may do.
PropFormatter::Result PropFieldFormatter::FormatObjectWithWindow(const Prop& prop, Quarn::LayoutObject& object,
                                                                Quarn::OVWindowModel* window) {
    auto* field = dynamic_cast<FieldLayoutObject*>(&object);
    if (!field) return Result::NotHandled();
    const Quarn::unistring& key = prop.Key();
    const bool container = DataTypeOf(object, window) == kContainerFieldDataType;
    bool changed = false;
    if (key == PropKeys::FieldControlStyle) {
        const std::optional<int32_t> display = DisplayTypeOfControlStyle(prop.GetInt());
        if (!container && display && *display != field->GetDisplayType()) {
            // The old flags are read before the display type changes, and the new word is built
            // from them: bits outside kStyleOwnedFlags stay, and of those inside it just the ones
            // FlagsKeptBy names for the new type.
            const uint32_t old = field->GetFieldFlags();
            field->SetDisplayType(*display);
            field->SetFieldFlags((old & ~kStyleOwnedFlags) | (old & FlagsKeptBy(*display)));
            changed = true;
        }
    } else if (key == PropKeys::FieldRepetitionsFrom || key == PropKeys::FieldRepetitionsTo) {
        const std::optional<Quarn::DBField> data = FieldOf(object, window);
        // A field that cannot be looked up, or reports less than 1, gets a limit of one
        // repetition.
        const int32_t most = data ? std::max(1, data->GetMaxRepetitions()) : 1;
        const int32_t first = field->GetFirstRepetition();
        const int32_t count = std::abs(int32_t(field->GetRepetitionsShown()));
        const bool down = field->GetRepetitionsShown() >= 0;
        int32_t newFirst = first;
        int32_t newCount = count;
        if (key == PropKeys::FieldRepetitionsFrom) {
            // The last repetition shown stays where it is.
            newFirst = std::clamp<int32_t>(prop.GetShort(), 1, most);
            // With 2 to 4 shown, From 3 gives 3 + 2 - 3 = 2 repetitions, 3 to 4. From 6 would give
            // -1, so one is kept and 6 is shown alone.
            newCount = std::max(1, count + first - newFirst);
            // The old range may end past the limit: with 2 to 4 shown and a limit of 3, From 1
            // gives 4 repetitions, cut here to 3.
            if (newFirst + newCount - 1 > most) newCount = most - newFirst + 1;
        } else {
            const int32_t last = prop.GetShort();
            // A last repetition before the first pulls the first down with it: with 3 to 4 shown,
            // To 2 shows 2 alone, and To 0 shows 1 alone.
            newFirst = std::min(first, std::max(1, last));
            // A last repetition past the limit is cut: with first 2 and a limit of 5, To 9 gives 5
            // - 2 + 1 = 4 repetitions, 2 to 5.
            newCount = std::clamp(std::min(last, most) - newFirst + 1, 1, most - newFirst + 1);
        }
        changed = ShowRepetitions(*field, int16_t(newFirst), newCount, down);
    } else if (key == PropKeys::FieldRepsAreVertical) {
        changed = ShowRepetitions(*field, field->GetFirstRepetition(), std::abs(int32_t(field->GetRepetitionsShown())),
                                  prop.GetBool());
    } else if (key == PropKeys::FieldVScrollBar) {
        if (!container) changed = SetFlags(*field, kVerticalScrollFlag, prop.GetBool());
    } else if (key == PropKeys::FieldInlineScrollBar) {
        if (!container) changed = SetFlags(*field, FieldLayoutObject::kInteractiveContainerFlag, prop.GetBool());
    } else if (key == PropKeys::FieldAutoComplete) {
        const std::optional<Quarn::DBField> data = FieldOf(object, window);
        const int32_t dataType = data ? data->GetDataType() : kTextFieldDataType;
        bool allowed = data && data->GetFieldType() == Quarn::DBField::kFieldTypeData && dataType != kContainerFieldDataType;
        // These types complete only from a drop-down list; ReadFieldProps follows the same rule
        // when it decides whether to merge the setting.
        if (dataType >= 2 && dataType <= 5) allowed = allowed && field->GetDisplayType() == FieldLayoutObject::kDropDownList;
        // Turning it off needs no consent. AllowsIndexing is tested last because it may show an
        // alert and uses up the first-object flag, which must not happen for a field that cannot
        // take the setting.
        if (allowed && (!prop.GetBool() || AllowsIndexing(object, window)))
            changed = SetFlags(*field, FieldLayoutObject::kAutoCompleteFlag, prop.GetBool());
    } else if (key == PropKeys::FieldIncludeShowHide) {
        if (!container) changed = SetFlags(*field, FieldLayoutObject::kIconFlag, prop.GetBool());
    } else if (key == PropKeys::FieldIncludeOtherItem) {
        if (!container) changed = SetFlags(*field, FieldLayoutObject::kOtherValueFlag, prop.GetBool());
    } else if (key == PropKeys::FieldIncludeEditItem) {
        if (!container) changed = SetFlags(*field, FieldLayoutObject::kEditValuesFlag, prop.GetBool());
    } else if (key == PropKeys::FieldKeyboardType) {
        if (field->GetKeyboardType() != prop.GetInt()) {
            field->SetKeyboardType(prop.GetInt());
            changed = true;
        }
    } else {
        // Returning here skips the view update below, so a key this method does not know causes no
        // redraw.
        return Result::NotHandled();
    }
    // A key taken without a change still redraws; only a change is written.
    SetNeedsViewUpdate(true);
    return changed ? Result::Written() : Result::NotHandled();
}

// Writes the settings that need no window. An unlisted key falls through with changed still false
// and comes back as NotHandled.
PropFormatter::Result PropFieldFormatter::FormatObject(const Prop& prop, Quarn::LayoutObject& object) {
    auto* field = dynamic_cast<FieldLayoutObject*>(&object);
    if (!field) return Result::NotHandled();
    const Quarn::unistring& key = prop.Key();
    bool changed = false;
    if (key == PropKeys::FieldDataSource) {
        if (!(field->GetFieldSpec() == prop.GetFieldSpec())) {
            field->SetFieldSpec(prop.GetFieldSpec());
            changed = true;
        }
    } else if (key == PropKeys::FieldValueListKey) {
        if (!(field->GetValueListKey() == prop.GetValueListKey())) {
            field->SetValueListKey(prop.GetValueListKey());
            changed = true;
        }
    } else if (key == PropKeys::PlaceholderCalc) {
        const Quarn::unistring text = prop.GetUnistring();
        // A text of exactly 30000 units is kept; a longer one is refused whole rather than cut,
        // and the old placeholder stays.
        if (text.size() > kLongestPlaceholder) {
            if (IsFirstObject()) ReportErrorWithNumber(Quarn::DBError(kTextTooLongError), int64_t(kLongestPlaceholder));
            // Clearing the flag keeps the error to one report, however many fields refuse the
            // text.
            SetFirstObject(false);
        } else if (text != field->GetPlaceholder()) {
            field->SetPlaceholder(text);
            SetNeedsViewUpdate(true);
            changed = true;
        }
    } else if (key == PropKeys::FieldSelectAllOnEntry) {
        changed = SetFlags(*field, 0x2, prop.GetBool());
    } else if (key == PropKeys::FieldExitOnTab) {
        changed = SetFlags(*field, FieldLayoutObject::kTabMovesFlag, prop.GetBool());
    } else if (key == PropKeys::FieldExitOnReturn) {
        changed = SetFlags(*field, 0x40, prop.GetBool());
    } else if (key == PropKeys::FieldExitOnEnter) {
        changed = SetFlags(*field, FieldLayoutObject::kEnterMovesFlag, prop.GetBool());
    } else if (key == PropKeys::FieldVisualSpellCheck) {
        // A set bit means no spell check, so the value is turned round here and again in
        // ReadFieldProps.
        changed = SetFlags(*field, 0x2000, !prop.GetBool());
    } else if (key == PropKeys::FieldInputMethodMode) {
        if (field->GetInputMethodMode() != prop.GetInt()) {
            field->SetInputMethodMode(prop.GetInt());
            changed = true;
        }
    }
    return changed ? Result::Written() : Result::NotHandled();
}

PropFormatter::Result PropFieldFormatter::FormatAttrsWithWindow(const Prop& prop, Quarn::TLayoutBaseObjectAttrs& attrs,
                                                               Quarn::OVWindowModel* window) {
    // The window's attributes for new objects carry a field object of their own.
    auto* selection = dynamic_cast<TSelectionAttrs*>(&attrs);
    const Quarn::unistring& key = prop.Key();
    // Just these three keys reach the defaults through this method; control style, repetitions and
    // auto-complete are turned away.
    if (!selection || (key != PropKeys::FieldVScrollBar && key != PropKeys::FieldInlineScrollBar &&
                       key != PropKeys::FieldKeyboardType))
        return Result::NotHandled();
    return FormatObjectWithWindow(prop, selection->GetFieldObject(), window);
}

// Passes on any key, so new objects can take a default for whatever FormatObject writes.
PropFormatter::Result PropFieldFormatter::FormatAttrs(const Prop& prop, Quarn::TLayoutBaseObjectAttrs& attrs) {
    auto* selection = dynamic_cast<TSelectionAttrs*>(&attrs);
    return selection ? FormatObject(prop, selection->GetFieldObject()) : Result::NotHandled();
}
