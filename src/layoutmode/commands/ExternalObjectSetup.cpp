/*
 * Asks for the formula behind a web viewer or chart and stores it in the object.
 * RunExternalObjectSetup does the asking and storing for an object it is given and handles no undo
 * itself. RunSelectedExternalObjectSetup finds the selected object, records an undo step before
 * the editor opens, and takes that step back when nothing changed.
 */
#include "layoutmode/commands/ExternalObjectSetup.h"

#include "dbcore/DBFieldCatalog.h"
#include "definitions/CalcModelVariants.h"
#include "definitions/CalculationDialog.h"
#include "docwindow/OVDocWindow.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "ovengine/CommandManager.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ui/dialogs/ErrorReporting.h"

namespace {

/// The error of a change asked of a locked object.
constexpr int32_t kLockedObjectError = 3312;

/// The editor on `formula` in the layout's occurrence; true with a formula
/// that checked and is not empty.
bool AskFormula(OVDocWindow& window, Quarn::OVLayout& layout, Quarn::unistring& formula) {
    FromLayoutCalcModel model(window.GetFileUser(), formula, Quarn::DBField::kDataText, layout.GetTableAliasKey(),
                              &layout, false, false, true);
    Quarn::unistring edited = formula;
    // The editor works on a copy, so a cancelled or emptied formula leaves the caller's text
    // untouched.
    if (!EditCalculationFormula(edited, &model) || edited.empty()) return false;
    formula = edited;
    return true;
}

} // namespace

bool RunExternalObjectSetup(OVDocWindow& window, Quarn::OVLayout& layout, Quarn::ExternalLayoutObject& object) {
    if (object.IsWebViewer()) {
        Quarn::unistring address = object.GetWebAddressCalc();
        if (!AskFormula(window, layout, address)) return false;
        object.SetWebAddressCalc(address);
        return true;
    }
    if (object.IsChart()) {
        // The chart is edited as a copy and stored only after the formula is accepted, so Cancel
        // changes neither its categories nor its kind.
        Quarn::ExternalLayoutObject::Chart chart = object.GetChart();
        if (!AskFormula(window, layout, chart.categoryCalc)) return false;
        // A new chart, or one of a kind not drawn, shows bars.
        if (!Quarn::ExternalLayoutObject::IsKnownChartKind(chart.kind))
            chart.kind = Quarn::ExternalLayoutObject::Chart::kBar;
        object.SetChart(chart);
        return true;
    }
    return true;
}

Quarn::ExternalLayoutObject* FindSelectedExternalObject(OVDocWindow& window, bool chart) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return nullptr;
    for (const auto& object : layout->GetObjectStore()) {
        // The cast gives null for selected objects of other classes, which are passed over.
        auto* external = object->IsSelected() ? dynamic_cast<Quarn::ExternalLayoutObject*>(object.get()) : nullptr;
        if (external && (chart ? external->IsChart() : external->IsWebViewer())) return external;
    }
    return nullptr;
}

bool RunSelectedExternalObjectSetup(OVDocWindow& window, bool chart) {
    Quarn::OVLayout* layout = window.GetLayout();
    Quarn::ExternalLayoutObject* object = FindSelectedExternalObject(window, chart);
    if (!layout || !object) return false;
    if (object->IsLocked()) {
        ReportError(Quarn::DBError(kLockedObjectError));
        return false;
    }
    // The values from before the editor, since accepting an unchanged formula also answers true
    // and must not count as a change.
    const Quarn::unistring address = object->GetWebAddressCalc();
    const Quarn::ExternalLayoutObject::Chart shown = object->GetChart();
    Quarn::CommandManager& undo = window.GetLayoutUndoManager();
    const bool snapshotsWereOn = undo.IsSnapshotEnabled();
    const size_t steps = undo.GetUndoCount();
    // Snapshots are switched on for the push, off while the editor runs so that the change adds no
    // further step, and finally back to how they were found.
    undo.SetEnableSnapshot(true);
    (void)PushLayoutUndoSnapshot(window, Quarn::kUndoFormat, 0, true, true);
    // Compares the step count because the push may add nothing; deleting regardless would then
    // remove an earlier, unrelated step.
    const bool recorded = undo.GetUndoCount() > steps;
    undo.SetEnableSnapshot(false);
    const bool changed = RunExternalObjectSetup(window, *layout, *object) &&
                         !(object->GetWebAddressCalc() == address && object->GetChart() == shown);
    if (!changed && recorded) undo.DeleteLastCommand(true, true);
    undo.SetEnableSnapshot(snapshotsWereOn);
    // The object shows what it was given: its views are made again.
    if (changed) RequestLayoutViewUpdate(window);
    return changed;
}
