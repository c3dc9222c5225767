#include "platkit/XTextMisc.h"

namespace {
// Widths come from the fixed font model, so the cache has nothing to hold but its state.
bool sFontWidthCache = false;
} // namespace

void XTextMisc::InitFontWidthCache() {
    sFontWidthCache = true;
}
void XTextMisc::DeleteFontWidthCache() {
    sFontWidthCache = false;
}
bool XTextMisc::HasFontWidthCache() {
    return sFontWidthCache;
}
