/*
 * Turns stored script-step data into what an editor can show: narrowed option values, step names,
 * and the display text of on/off and list options. Both typed getters go through one helper that
 * decides whether the step keeps data at all, so they agree on when a value exists. The parameter
 * methods only read the step and the chosen value, and change neither.
 */
#include "ovengine/ScriptStepParameter.h"

#include "ovengine/OVScript.h"

#include <algorithm>
#include <utility>

namespace Quarn {

namespace {

// The names of the steps, sorted by id.
constexpr std::pair<int16_t, const char16_t*> kStepNames[] = {
    {1, u"Perform Script"},
    {6, u"Go to Layout"},
    {10, u"Delete All Records"},
    {11, u"Insert from Index"},
    {16, u"Go to Record/Request/Page"},
    {21, u"Unsort Records"},
    {23, u"Show All Records"},
    {32, u"Open Help"},
    {33, u"Open File"},
    {34, u"Close File"},
    {35, u"Import Records"},
    {36, u"Export Records"},
    {39, u"Sort Records"},
    {43, u"Print"},
    {44, u"Exit Application"},
    {62, u"Pause/Resume Script"},
    {63, u"Send Mail"},
    {65, u"Dial Phone"},
    {68, u"If"},
    {69, u"Else"},
    {70, u"End If"},
    {71, u"Loop"},
    {72, u"Exit Loop If"},
    {73, u"End Loop"},
    {87, u"Show Custom Dialog"},
    {93, u"Beep"},
    {114, u"Open File Options"},
    {117, u"Execute SQL"},
    {125, u"Else If"},
    {141, u"Set Variable"},
    {155, u"Find Matching Records"},
    {200, u"Go to Field"},
    {201, u"New Record/Request"},
    {202, u"Delete Record/Request"},
    {203, u"Commit Records/Requests"},
    {204, u"Set Field"},
    {205, u"Enter Browse Mode"},
    {206, u"Enter Find Mode"},
    {207, u"Perform Find"},
    {208, u"Omit Record"},
    {209, u"Exit Script"},
    {210, u"Set Error Capture"},
    {211, u"Allow User Abort"},
    {212, u"New Window"},
    {213, u"Refresh Object"},
    {214, u"Show Omitted Only"},
};

} // namespace

namespace {

// The step keeps data when it has a data key or its options hold values.
bool ReadStepValue(const ScriptStep& step, const ScriptStepOptions& list, uint16_t subKey, int32_t& value) {
    // Cleared first, so a caller that ignores a false result still gets 0.
    value = 0;
    if (!step.HasData() && list.values.empty()) return false;
    value = list.GetValue(subKey);
    return true;
}

} // namespace

bool ScriptStep::GetDataByte(const ScriptStepOptions& list, uint8_t& value, uint16_t subKey) const {
    int32_t stored = 0;
    const bool kept = ReadStepValue(*this, list, subKey, stored);
    value = static_cast<uint8_t>(stored & 0xFF);
    return kept;
}

bool ScriptStep::GetDataInt16(const ScriptStepOptions& list, int16_t& value, uint16_t subKey) const {
    int32_t stored = 0;
    const bool kept = ReadStepValue(*this, list, subKey, stored);
    // Keeps the low 16 bits and takes them as signed: a stored 65535 comes back as -1, and 70000
    // as 4464.
    value = static_cast<int16_t>(static_cast<uint16_t>(stored & 0xFFFF));
    return kept;
}

unistring ScriptStep::GetName(int16_t stepId) {
    const int16_t id = static_cast<int16_t>(std::abs(stepId));
    // The binary search relies on the table staying in ascending id order; a row out of place
    // could make lookups miss.
    const auto* found = std::lower_bound(std::begin(kStepNames), std::end(kStepNames), id,
                                         [](const auto& row, int16_t key) { return row.first < key; });
    // The search stops at the first id not below the one asked for, so equality must still be
    // checked: 12 stops at the row for 16 and becomes "Step 12", while -68 gives "If".
    if (found != std::end(kStepNames) && found->first == id) return found->second;
    return u"Step " + unistring::FromNumber(id);
}

bool BoolParameter::GetBoolValue() const {
    const ScriptStep* step = GetStep();
    bool on = false;
    // Either source is enough to turn the option on. With no step it counts as off, which a
    // reversed parameter then reports as on.
    if (step)
        on = (mStepFlag != 0 && step->HasFlag(mStepFlag)) || (mStepValueFlag & step->GetStepValue()) != 0;
    return mReverse ? !on : on;
}

unistring BoolParameter::GetDisplayValue() const {
    return GetBoolValue() ? u"On" : u"Off";
}

unistring ListParameter::GetDisplayValue() const {
    // Choices and values pair up by position, and the shorter list bounds the search. If a value
    // occurs twice, the first choice wins.
    for (size_t i = 0; i < mValues.size() && i < mChoices.size(); ++i)
        if (mValues[i] == mSelectedValue) return mChoices[i];
    return {};
}

} // namespace Quarn
