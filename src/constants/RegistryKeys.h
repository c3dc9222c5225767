#pragma once

#include <string_view>

/// The names under which the program keeps its per-user configuration: the one
/// table of registry locations. Each reader and writer takes its names from here.
namespace RegistryKeys {

// The product preference key: HKEY_CURRENT_USER\Software\Orvel\<application>\14.0\Preferences.
inline constexpr std::u16string_view kRegistryPathSeparator = u"\\";
inline constexpr std::u16string_view kRegistrySoftwareKey = u"Software";
inline constexpr std::u16string_view kRegistryMakerKey = u"Orvel";
inline constexpr std::u16string_view kRegistryVersionKey = u"14.0";
inline constexpr std::u16string_view kRegistryPreferencesKey = u"Preferences";
/// The interface language number.
inline constexpr std::u16string_view kRegistryLanguageValue = u"Language";
/// Font smoothing on (1) or off (0).
inline constexpr std::u16string_view kRegistryFontSmoothingValue = u"Font Smoothing";

// The script workspace's settings, in the order they are read and written.
inline constexpr std::u16string_view kScriptingWorkspaceSection = u"ScriptingWorkspace";
inline constexpr std::u16string_view kColorPurposeScriptFlow = u"kColorPurpose_ScriptFlow";
inline constexpr std::u16string_view kColorPurposeComment = u"kColorPurpose_Comment";
inline constexpr std::u16string_view kColorPurposeDisabled = u"kColorPurpose_Disabled";
inline constexpr std::u16string_view kColorPurposeIncompatible = u"kColorPurpose_Incompatible";
inline constexpr std::u16string_view kColorPurposeTableField = u"kColorPurpose_TableField";
inline constexpr std::u16string_view kColorPurposeRegularStep = u"kColorPurpose_RegularStep";
inline constexpr std::u16string_view kCalcDialogFunctionsFilter = u"kCalcDialogFunctionsFilter";

/// The favourite files, as values "0", "1", ... of this section.
inline constexpr std::u16string_view kFavoritesSection = u"Favorites";

// The database file type's registration.
inline constexpr std::u16string_view kFileTypeClassPrefix = u"OV12DB";
inline constexpr std::u16string_view kShellNewKey = u"ShellNew";
inline constexpr std::u16string_view kDefaultIconKey = u"DefaultIcon";
inline constexpr std::u16string_view kShellKey = u"shell";
inline constexpr std::u16string_view kOpenVerbKey = u"open";
inline constexpr std::u16string_view kCommandKey = u"command";
/// Appended to the quoted program path: a blank, then "%1" in quotes.
inline constexpr std::u16string_view kOpenCommandArgument = u" \"%1\"";

} // namespace RegistryKeys
