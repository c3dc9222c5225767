#include "platkit/XTextMisc.h"

namespace {
// Widths come from the text backend (the font model, or pango's own caches of the
// installed fonts), so the cache has nothing to hold but its state.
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
