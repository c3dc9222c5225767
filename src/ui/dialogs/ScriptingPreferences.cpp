/*
 * Moves the scripting colours and the function filter between memory and the registry, with each
 * colour stored as CSS text. Load sets the defaults and then replaces those entries whose text can
 * be read, and Save writes all of them back. One index ties a colour's purpose, registry value and
 * default together. The CSS reader leaves the caller's colour alone unless the whole text is
 * valid.
 */
#include "ui/dialogs/ScriptingPreferences.h"

#include "constants/RegistryKeys.h"
#include "platkit/XRegistry.h"
#include "ui/dialogs/ColourPicker.h"
#include "win/AfxWnd.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using Color = OVScriptingPreferencesModel::Color;

const Quarn::unistring kSection(RegistryKeys::kScriptingWorkspaceSection);
// The order is that of Purpose, and kDefaults below must match it; moving one entry alone would
// store a colour under another purpose's value.
const std::u16string_view kColorValues[OVScriptingPreferencesModel::kColorCount] = {
    RegistryKeys::kColorPurposeScriptFlow,    RegistryKeys::kColorPurposeComment,
    RegistryKeys::kColorPurposeDisabled,      RegistryKeys::kColorPurposeIncompatible,
    RegistryKeys::kColorPurposeTableField,    RegistryKeys::kColorPurposeRegularStep,
};
constexpr Color kDefaults[OVScriptingPreferencesModel::kColorCount] = {
    {0.1f, 0.51f, 0.875f, 1}, {0, 0.6f, 0, 1}, {0.6f, 0.6f, 0.6f, 1},
    {0.6f, 0.6f, 0.6f, 1},    {0.6f, 0, 0.6f, 1}, {0, 0, 0, 1},
};

// Clamping keeps the result within 0 to 255, and rounding goes to the nearest whole: 0.875 gives
// 223.125 and so 223.
int Byte(float component) {
    return int(std::lround(std::clamp(component, 0.0f, 1.0f) * 255.0f));
}

// The numbers between the parentheses of "rgb(...)" or "rgba(...)": three
// whole numbers from 0 to 255 and, for rgba, an alpha from 0 to 1.
bool ReadComponents(const std::string& inner, bool withAlpha, Color& color) {
    // Alpha starts at 1, so "rgb(...)", which reads three numbers, comes out opaque.
    float values[4] = {0, 0, 0, 1};
    const size_t wanted = withAlpha ? 4 : 3;
    size_t count = 0, at = 0, comma = 0;
    // For three wanted numbers, "1,2" stops with a count of 2, and "1,2,3,4" stops with a comma
    // still found after the 3; the check after the loop refuses both.
    while (count < wanted) {
        comma = inner.find(',', at);
        const std::string part = inner.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        size_t used = 0;
        float value = 0;
        // std::stof throws on an empty or non-numeric part, and on a number too large for a float.
        try {
            value = std::stof(part, &used);
        } catch (...) {
            return false;
        }
        // The number may be followed by blanks alone: "12px" stops after two characters and is
        // refused for the "px".
        if (part.find_first_not_of(" \t", used) != std::string::npos) return false;
        const float highest = count == 3 ? 1.0f : 255.0f;
        // Written as a negated range test so that "nan", which std::stof accepts, is refused too.
        if (!(value >= 0 && value <= highest)) return false;
        values[count] = count == 3 ? value : value / 255.0f;
        ++count;
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    // Every number read, and nothing after the last.
    if (count != wanted || comma != std::string::npos) return false;
    color = {values[0], values[1], values[2], values[3]};
    return true;
}

} // namespace

OVScriptingPreferencesModel::OVScriptingPreferencesModel() {
    // These are placeholders: Load or ResetToDefaults must run before Save, or they are what gets
    // written.
    mColors.fill(Quarn::OVStyle::kNoColor);
}

void OVScriptingPreferencesModel::ResetToDefaults() {
    std::copy(std::begin(kDefaults), std::end(kDefaults), mColors.begin());
    mFunctionsFilter = 0;
}

void OVScriptingPreferencesModel::Load() {
    ResetToDefaults();
    for (int32_t i = 0; i < kColorCount; ++i) {
        Quarn::unistring text;
        Color color;
        // Parsing goes into a local colour, and the entry changes only when both the read and the
        // parse succeed; a stored "red" therefore leaves the default.
        if (XGetAppRegistry().Read(kSection, Quarn::unistring(kColorValues[i]), text) && ColorFromCSS(text, color))
            mColors[size_t(i)] = color;
    }
    int32_t filter = 0;
    if (XGetAppRegistry().Read(kSection, Quarn::unistring(RegistryKeys::kCalcDialogFunctionsFilter), filter))
        mFunctionsFilter = filter != 0 ? 1 : 0;
}

// Write results are dropped, so a caller does not learn of a failed save.
void OVScriptingPreferencesModel::Save() const {
    for (int32_t i = 0; i < kColorCount; ++i)
        (void)XGetAppRegistry().Write(kSection, Quarn::unistring(kColorValues[i]), ColorToCSS(mColors[size_t(i)]));
    (void)XGetAppRegistry().Write(kSection, Quarn::unistring(RegistryKeys::kCalcDialogFunctionsFilter),
                                  mFunctionsFilter);
}

void OVScriptingPreferencesModel::SetColor(int32_t index, const Color& color) {
    if (index >= 0 && index < kColorCount) mColors[size_t(index)] = color;
}

OVScriptingPreferencesModel::Color OVScriptingPreferencesModel::GetColor(int32_t index) const {
    return index >= 0 && index < kColorCount ? mColors[size_t(index)] : Quarn::OVStyle::kNoColor;
}

OVScriptingPreferencesModel::Color OVScriptingPreferencesModel::ChooseColor(const Color& initial) {
    // The picker starts from an opaque copy, but cancelling returns the initial colour with its
    // own alpha.
    Color chosen{initial.red, initial.green, initial.blue, 1};
    if (!RunColourPicker(chosen, nullptr, {}, mOwner ? CWnd::FromHandle(mOwner) : nullptr)) return initial;
    chosen.alpha = 1;
    return chosen;
}

// Components 0, 0.6, 0 give "rgb(0, 153, 0)", and with an alpha of 0.5 "rgba(0, 153, 0, 0.5)".
// Rounding to bytes means a colour may come back slightly changed: 0.1 is written as 26 and read
// as about 0.102.
Quarn::unistring OVScriptingPreferencesModel::ColorToCSS(const Color& color) {
    std::string text = std::to_string(Byte(color.red)) + ", " + std::to_string(Byte(color.green)) + ", " +
                       std::to_string(Byte(color.blue));
    if (color.alpha >= 1.0f) return Quarn::unistring::FromUTF8("rgb(" + text + ")");
    char alpha[16];
    std::snprintf(alpha, sizeof alpha, "%.3g", double(std::clamp(color.alpha, 0.0f, 1.0f)));
    return Quarn::unistring::FromUTF8("rgba(" + text + ", " + alpha + ")");
}

bool OVScriptingPreferencesModel::ColorFromCSS(const Quarn::unistring& text, Color& color) {
    std::string css = text.ToUTF8();
    css.erase(0, css.find_first_not_of(" \t"));
    // For blank text the line above has erased everything, and npos + 1 wraps to 0, so this erase
    // is harmless.
    css.erase(css.find_last_not_of(" \t") + 1);
    std::transform(css.begin(), css.end(), css.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The digits are checked before std::stoi runs, so it cannot throw. "#0099ff" becomes 0, 0.6,
    // 1; the short "#09f" fails the length test.
    if (css.size() == 7 && css[0] == '#' && css.find_first_not_of("0123456789abcdef", 1) == std::string::npos) {
        const auto hex = [&](size_t at) { return float(std::stoi(css.substr(at, 2), nullptr, 16)) / 255.0f; };
        color = {hex(1), hex(3), hex(5), 1};
        return true;
    }
    for (const bool withAlpha : {false, true}) {
        const std::string head = withAlpha ? "rgba(" : "rgb(";
        if (css.starts_with(head) && css.ends_with(")"))
            return ReadComponents(css.substr(head.size(), css.size() - head.size() - 1), withAlpha, color);
    }
    return false;
}
