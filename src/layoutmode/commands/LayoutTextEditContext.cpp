#include "layoutmode/commands/LayoutTextEditContext.h"

bool LayoutTextEditContext::ApplyBounds(bool, bool, bool, bool) {
    return false;
}
