// The run script's hand in the inspector palette.
#include "app/InspectFromRunScript.h"

#include "headless/ScriptedUser.h"
#include "layoutmode/inspector/InspectorPalette.h"
#include "ui/dialogs/Palettes.h"

// Ends by echoing the chosen row's text, unless a refusal with its reason was echoed instead.
// Without a value the row is only chosen; with one it is first asked whether it refuses, so
// nothing is typed into a row that does.
void InspectFromRunScript(const std::string& key, bool hasValue, const std::string& value) {
    const std::string line = "inspect " + key + (hasValue ? " " + value : std::string());
    const auto refuse = [&](const std::string& why) { Testing::ScriptedUser::EchoLine(line + " refused: " + why); };
    InspectorPalette* palette = GetInspectorPalette();
    if (!palette || !GetInspectorUI().IsInspectorShown() || !palette->IsVisible())
        return refuse("the inspector is put away");
    // Refreshed before choosing, and again after applying, so both work on current rows.
    palette->Refresh();
    InspectorWindow* window = palette->GetInspectorWindow();
    if (!window->ChooseRow(Quarn::unistring::FromUTF8(key))) return refuse("no row of the inspector shows it");
    if (hasValue) {
        if (const Quarn::unistring why = window->WhyRowRefuses(); !why.empty()) {
            refuse(why.ToUTF8() + " (" + window->GetChosenRowText().ToUTF8() + ")");
            return;
        }
        // Typed into the row's value and Return pressed, as the user does.
        window->SetDlgItemText(InspectorWindow::kValueItem, Quarn::unistring::FromUTF8(value));
        // A rejected value is echoed but does not end the run: the row's text is still printed
        // afterwards, showing what it holds.
        if (!window->ApplyToChosenRow(window->GetDlgItemText(InspectorWindow::kValueItem)))
            Testing::ScriptedUser::EchoLine(line + ": \"" + value + "\" is no value of the row");
        palette->Refresh();
    }
    Testing::ScriptedUser::EchoLine("inspect " + window->GetChosenRowText().ToUTF8());
}
