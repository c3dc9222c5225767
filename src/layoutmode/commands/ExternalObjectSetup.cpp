#include "layoutmode/commands/ExternalObjectSetup.h"

#include "dbcore/DBFieldCatalog.h"
#include "definitions/CalcModelVariants.h"
#include "definitions/CalculationDialog.h"
#include "docwindow/OVDocWindow.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/OVLayout.h"

namespace {

/// The editor on `formula` in the layout's occurrence; true with a formula
/// that checked and is not empty.
bool AskFormula(OVDocWindow& window, Quarn::OVLayout& layout, Quarn::unistring& formula) {
    FromLayoutCalcModel model(window.GetFileUser(), formula, Quarn::DBField::kDataText, layout.GetTableAliasKey(),
                              &layout, false, false, true);
    Quarn::unistring edited = formula;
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
        Quarn::ExternalLayoutObject::Chart chart = object.GetChart();
        if (!AskFormula(window, layout, chart.categoryCalc)) return false;
        chart.kind = Quarn::ExternalLayoutObject::Chart::kBar;
        object.SetChart(chart);
        return true;
    }
    return true;
}
