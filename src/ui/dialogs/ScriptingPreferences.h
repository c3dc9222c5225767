#pragma once

#include "basekit/unistring.h"
#include "ovengine/OVStyle.h"
#include "win/WinUser.h"

#include <array>
#include <cstdint>

/// The scripting preferences the user keeps in the registry: the colours the
/// script text shows its kinds of steps in, and whether the calculation
/// dialog's function list shows only the functions of one category.
class OVScriptingPreferencesModel {
public:
    using Color = Quarn::OVStyle::Color;
    enum Purpose : int32_t {
        kScriptFlow = 0,
        kComment = 1,
        kDisabled = 2,
        kIncompatible = 3,
        kTableField = 4,
        kRegularStep = 5,
    };
    static constexpr int32_t kColorCount = 6;

    /// Every colour starts as the default colour, the filter off; Load reads them.
    OVScriptingPreferencesModel();
    virtual ~OVScriptingPreferencesModel() = default;

    bool IsCustomizable() const { return true; }
    /// The defaults, then what the registry holds; a colour whose text is no
    /// CSS colour keeps its default.
    void Load();
    void Save() const;
    void ResetToDefaults();
    /// Indices outside 0 to 5 are ignored, and read as the default colour.
    void SetColor(int32_t index, const Color& color);
    Color GetColor(int32_t index) const;
    /// The colour chooser over `initial`: the colour chosen, opaque, or
    /// `initial` when the user cancels.
    Color ChooseColor(const Color& initial);
    void SetFunctionsFilter(bool on) { mFunctionsFilter = on ? 1 : 0; }
    bool GetFunctionsFilter() const { return mFunctionsFilter != 0; }
    void SetOwnerWindow(HWND owner) { mOwner = owner; }

    /// A colour as CSS text ("rgb(26, 130, 223)", with alpha "rgba(...)"),
    /// and back: "#rrggbb", "rgb(...)" and "rgba(...)" are read.
    static Quarn::unistring ColorToCSS(const Color& color);
    static bool ColorFromCSS(const Quarn::unistring& text, Color& color);

private:
    std::array<Color, kColorCount> mColors;
    int32_t mFunctionsFilter{0};
    HWND mOwner{nullptr};
};
