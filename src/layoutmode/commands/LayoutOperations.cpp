#include "layoutmode/commands/LayoutOperations.h"

using Quarn::DBError;

namespace {
constexpr int32_t kNothingDone = 1;
} // namespace

bool AlignDistributeSelection(OVDocWindow&, int32_t, int32_t) {
    return false;
}
void ApplyDefaultStyle(OVDocWindow&) {}
bool ApplyNamedStyle(OVDocWindow&, uint32_t) {
    return false;
}
DBError RevertLocalStyles(OVDocWindow&, int32_t) {
    return DBError(kNothingDone);
}
DBError RedefineStyleFromSelection(OVDocWindow&) {
    return DBError(kNothingDone);
}
DBError DeleteStyleOfSelection(OVDocWindow&) {
    return DBError(kNothingDone);
}
DBError RevertThemeChanges(OVDocWindow&) {
    return DBError(kNothingDone);
}
DBError SaveStyleChangesToTheme(OVDocWindow&) {
    return DBError(kNothingDone);
}
DBError CopyObjectStyle(OVDocWindow&, bool) {
    return DBError(kNothingDone);
}
DBError PasteObjectStyle(OVDocWindow&, bool) {
    return DBError(kNothingDone);
}
bool DeleteSelection(OVDocWindow&, bool) {
    return false;
}
bool DuplicateSelectionRun(OVDocWindow&) {
    return false;
}
bool ApplyFormattingToSelection(OVDocWindow&, uint8_t, uint8_t, Quarn::LayoutObject*, uint8_t) {
    return false;
}
bool LockSelection(OVDocWindow&, bool) {
    return false;
}
DBError GroupOrUngroupSelection(OVDocWindow&, bool, uint8_t, uint8_t, Quarn::LayoutObject** groupObject) {
    if (groupObject) *groupObject = nullptr;
    return DBError(kNothingDone);
}
bool ReorderSelection(OVDocWindow&, uint32_t) {
    return false;
}
bool ResizeSelection(OVDocWindow&, uint32_t) {
    return false;
}
DBError ExportSelectedPictures(OVDocWindow&) {
    return DBError(kNothingDone);
}
DBError ExportStyleImageOfSelection(OVDocWindow&) {
    return DBError(kNothingDone);
}
bool BuildSelectionWorkList(OVDocWindow&, bool, bool, bool, bool, bool, bool) {
    return false;
}
