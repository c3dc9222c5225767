#include "docwindow/DSFileUser.h"

#include "layout/render/SVGDocumentCache.h"

#include <utility>

Quarn::CoordSize DSFileUser::CalcFieldBoxSize(const FieldBoxMetrics& metrics, int32_t repetitions,
                                              int32_t rotation) {
    double height = double(metrics.lineHeight) + double(metrics.top) + double(metrics.bottom);
    double width = double(metrics.left) + double(metrics.right);
    if (!metrics.outerTop) height += 1;
    if (!metrics.outerLeft) width += 1;
    if (repetitions > 1) {
        if (!metrics.repeatBorder || !metrics.outerBottom) height += 1;
    } else if (repetitions < -1) {
        if (!metrics.repeatBorder || !metrics.outerRight) width += 1;
    } else if (!metrics.outerBottom) {
        height += 1;
    }
    if (rotation == 900 || rotation == 2700) std::swap(width, height);
    return {width, height};
}

DSFileUser::~DSFileUser() {
    GetSVGDocumentCache().ReleaseUser(this);
}
