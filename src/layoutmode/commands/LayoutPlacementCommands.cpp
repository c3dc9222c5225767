/*
 * Carries out the drops of objects, text and pictures and the insertion of a panel control by
 * handing the stored arguments to helper functions. A helper's false becomes result 1, the same
 * answer the remaining edits give at once without touching the layout, so a caller cannot tell
 * from the code why nothing was added.
 */
#include "layoutmode/commands/LayoutPlacementCommands.h"

#include "layoutmode/commands/ClipboardObjects.h"
#include "layoutmode/commands/LayoutObjectCopying.h"
#include "layoutmode/commands/TabPanelOperations.h"

using Quarn::DBError;

namespace {

/// What each of these edits answers: nothing was done, so no step is kept.
constexpr int32_t kPlacementNothingDone = 1;

} // namespace

DBError LMU_ApplyMoveOpCommand::Perform() {
    return DBError(kPlacementNothingDone);
}
DBError LMU_DropItemsCommand::Perform() {
    return AddLayoutObjectsFromXML(GetWindow(), mXML, mTopLeft) ? DBError() : DBError(kPlacementNothingDone);
}
DBError LMU_DropTextCommand::Perform() {
    // Line ends are converted before the object is made, so any cut to a maximum length applies to
    // the converted text. A CR LF pair then takes up one character instead of two.
    const Quarn::unistring text = ReduceCRLFToCR(Quarn::unistring(mText));
    return MakeTextObject(GetWindow(), text, mAt, true) ? DBError() : DBError(kPlacementNothingDone);
}
DBError LMU_InsertNewFieldCommand::Perform() {
    return DBError(kPlacementNothingDone);
}
DBError LMU_InsertNewObjectCommand::Perform() {
    return DBError(kPlacementNothingDone);
}
DBError LMU_InsertNewPartCommand::Perform() {
    return DBError(kPlacementNothingDone);
}
DBError LMU_LAY_InsertNewPanelContainerCommand::Perform() {
    // A cancelled set-up added nothing: the base takes the layout back.
    return InsertNewPanelControl(GetWindow(), mControlKind) ? DBError() : DBError(kPlacementNothingDone);
}
DBError LMU_LAY_NewTextObjCommand::Perform() {
    return DBError(kPlacementNothingDone);
}
DBError LMU_LAY_SpecifyFieldCommand::Perform() {
    return DBError(kPlacementNothingDone);
}
DBError LMU_LAY_TrackNewFieldCommand::Perform() {
    return DBError(kPlacementNothingDone);
}
DBError LMU_LAY_TrackNewTextObjectCommand::Perform() {
    return DBError(kPlacementNothingDone);
}
DBError LMU_PastePictCommand::Perform() {
    // The type travels with the bytes, and `mAt` becomes the picture's top left; a false result
    // adds no step.
    return MakePictureObject(GetWindow(), mType, mBytes, mAt) ? DBError() : DBError(kPlacementNothingDone);
}
DBError LMU_TrackNewPartCommand::Perform() {
    return DBError(kPlacementNothingDone);
}
