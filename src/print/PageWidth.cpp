/*
 * Finds out how much of a layout a page would cut off at the right, and asks the user whether to
 * print all the same. The measure comes from the objects' right edges against the printable width.
 * ConfirmWidthBeyondPage puts it into words through DescribeWidth and shows the question only when
 * something is lost.
 */
#include "print/PageWidth.h"

#include "dbcore/DBResource.h"
#include "layout/window/DSDocWindow.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "print/PartMeasurer.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/QuestionAlerts.h"

#include "basekit/Unicode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

/// A question with the caller's words and OK and Cancel.
constexpr int32_t kCallerQuestion = 4560;
constexpr int32_t kTextGroup = 329;
constexpr int32_t kWiderThanPageText = 3140;
/// Less than this is the rounding of the page's own measures.
constexpr double kLeastWidthTold = 0.5;

} // namespace

Quarn::Coord GetWidthBeyondPage(const Quarn::OVLayout& layout, Quarn::Coord printableWidth) {
    const double base = layout.GetBaseWidth();
    double right = 0;
    for (const auto& object : layout.GetObjectStore()) {
        if (object->HasFlag(kObjectNotPrinted)) continue;
        const Quarn::CoordRect bounds = object->GetBounds();
        // A base width of 0 sets no limit, so then an object counts wherever it starts.
        if (base > 0 && bounds.x >= base) continue;
        right = std::max<double>(right, bounds.Right());
    }
    const double beyond = right - double(printableWidth);
    // Rounded up, so the loss is not understated: a right edge of 580.4 on 576 points gives 5,
    // while 576.3 gives 0.
    return Quarn::Coord(beyond >= kLeastWidthTold ? std::ceil(beyond) : 0.0);
}

Quarn::Coord GetWidthBeyondPage(const Quarn::OVWindowModel& window) {
    const auto* doc = dynamic_cast<const DSDocWindow*>(&window);
    const Quarn::OVLayout* layout = window.GetLayout();
    if (!doc || !layout) return Quarn::Coord();
    Quarn::CoordRect area;
    doc->GetPrintableArea(area);
    if (area.width <= 0) return Quarn::Coord();
    return GetWidthBeyondPage(*layout, area.width);
}

// For example, 90 points read "90 pt (1.25 in)".
Quarn::unistring DescribeWidth(Quarn::Coord width) {
    char inches[32];
    std::snprintf(inches, sizeof inches, "%.2f", double(width) / 72);
    return Quarn::unistring::FromNumber(static_cast<long long>(std::lround(double(width)))) + u" pt (" +
           Quarn::unistring::FromUTF8(inches) + u" in)";
}

bool ConfirmWidthBeyondPage(Quarn::OVWindowModel& window) {
    const Quarn::Coord beyond = GetWidthBeyondPage(window);
    if (beyond <= 0) return true;
    const auto* doc = dynamic_cast<const DSDocWindow*>(&window);
    Quarn::CoordRect area;
    // The window is known to be a DSDocWindow here: for another kind the width beyond is 0 and the
    // function has already returned.
    doc->GetPrintableArea(area);
    const Quarn::unistring name = window.GetFileUser().GetLayoutCatalog().GetMemberName(window.GetLayoutKey());
    const Quarn::unistring message =
        Quarn::Unicode::ParamText(Quarn::DBResource::GetResourceString(kTextGroup, kWiderThanPageText), name,
                                  DescribeWidth(beyond), DescribeWidth(area.width), {});
    // The words have to be set before the alert that shows them. An answer of 2 is Cancel.
    SetAlertParams(message);
    return ShowCodeAlert(Quarn::Error(kCallerQuestion)) != 2;
}
