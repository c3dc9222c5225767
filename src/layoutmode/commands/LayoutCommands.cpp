/*
 * Turns layout-mode requests into undoable commands. Most launchers build a command and give it to
 * Launch, which checks that the window may be edited before RunLayoutCommand takes it over; the
 * theme snapshot goes there directly. The Perform methods are thin: they call an operation on the
 * window's selection or theme and turn its outcome into a DBError, where 1 means nothing changed
 * and makes the base undo the step. Style and theme commands also request a view update whatever
 * the outcome. The theme snapshot instead extends Execute and registers theme keys with the undo
 * manager until it is destroyed.
 */
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/commands/NamedStyles.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/commands/LayoutSelectionGeometry.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/objects/LayoutObjectView.h"
#include "layoutmode/commands/LayoutCommandDispatcher.h"
#include "layoutmode/commands/LayoutObjectCopying.h"
#include "layoutmode/commands/LayoutOperations.h"
#include "ovengine/OVFileUser.h"
#include "ui/dialogs/ErrorReporting.h"

#include <vector>

using Quarn::DBError;
using Quarn::LayoutObject;

namespace {

constexpr int32_t kNothingDone = 1;
// Returned by CheckLayoutCommandAllowed before a command runs, so callers can tell a refusal (3)
// from a command that ran and changed nothing (1).
constexpr int32_t kRefused = 3;
// Shares the number 3 with kRefused but belongs to another scale: it is compared with
// GetLayoutAccess and is no error code.
constexpr int32_t kFullLayoutAccess = 3;
constexpr int32_t kLockedObjectsError = 3312;
constexpr uint32_t kDistributeAcross = 51292, kDistributeDown = 51293;

// True gives the empty DBError, which counts as success. False gives 1, an error to the base
// class, so the snapshot is restored and no undo step stays behind.
DBError DoneOrNothing(bool done) {
    return done ? DBError() : DBError(kNothingDone);
}

/// A done edit ends by showing its selection on the layout; when that is refused
/// (the selection would leave the layout and the user declined to enlarge it), the
/// edit is taken back whole: the command's snapshot is restored and no step kept.
DBError DoneAndRevealed(OVDocWindow& window, bool done) {
    // With nothing changed there is nothing to show, so the reveal, which may put a question to
    // the user, is skipped.
    if (!done) return DBError(kNothingDone);
    return DoneOrNothing(RevealLayoutSelection(window, true, true));
}

// Collects the selection in the order of the object store. The pointers are borrowed from the
// store, so use them before anything removes objects from it. Without a layout the result is
// empty.
std::vector<LayoutObject*> SelectedObjects(OVDocWindow& window) {
    std::vector<LayoutObject*> selected;
    if (Quarn::OVLayout* layout = window.GetLayout())
        for (const auto& object : layout->GetObjectStore())
            if (object->IsSelected()) selected.push_back(object.get());
    return selected;
}

// Takes ownership of the command in every case. The command is built before the check, so its
// constructor runs even for a window that is then refused and must not change the layout.
DBError Launch(OVDocWindow& window, LMU_Command* command) {
    if (DBError refused = CheckLayoutCommandAllowed(window); refused.IsError()) {
        // A refused command never reaches RunLayoutCommand, so nobody else would free it.
        delete command;
        return refused;
    }
    return RunLayoutCommand(window, command);
}

} // namespace

void RequestLayoutViewUpdate(OVDocWindow& window) {
    if (DocViewController* controller = window.GetDocViewController()) controller->SetNeedsUpdate(1);
}

// One failed condition is enough for 3: full access in layout mode on a read-only file is still
// refused. The operations behind Launch can therefore count on a layout being there when they
// start.
DBError CheckLayoutCommandAllowed(OVDocWindow& window) {
    if (window.GetUserMode() != Quarn::DataEntryView::kLayoutMode || window.GetFileUser().IsReadOnly() ||
        window.GetLayoutAccess() != kFullLayoutAccess || !window.GetLayout())
        return DBError(kRefused);
    return {};
}

// The undo kind has to be settled in the initializer list because the base is built before
// mCommand. Command 51292 or 51293 gives kUndoDistribute; every other id gives kUndoAlign.
LMU_AlignDistributeCommand::LMU_AlignDistributeCommand(OVDocWindow& window, uint32_t command)
    : LMU_Command(window,
                  command == kDistributeAcross || command == kDistributeDown ? Quarn::kUndoDistribute
                                                                             : Quarn::kUndoAlign,
                  0, true, true),
      mCommand(command) {}

DBError LMU_AlignDistributeCommand::Perform() {
    return DoneOrNothing(PerformAlignDistributeCommand(GetWindow(), mCommand));
}

// The result is kept first, so that the update is requested both when the style was applied and
// when it was not.
DBError LMU_ApplyDefaultStyleCommand::Perform() {
    const bool done = ApplyDefaultStyleToSelection(GetWindow());
    RequestLayoutViewUpdate(GetWindow());
    return DoneOrNothing(done);
}

// The number is turned into a name only now, so it is looked up in the style list as it stands
// when the command runs, not when it was built.
DBError LMU_ApplyNamedStyleCommand::Perform() {
    // The style is the one the selection's style list gives the number.
    const Quarn::unistring name = GetWindow().GetSelectionPropMgr().GetCustomStyleCommandName(int32_t(mCommand));
    const bool done = ApplyNamedStyleToSelection(GetWindow(), name);
    RequestLayoutViewUpdate(GetWindow());
    return DoneOrNothing(done);
}

DBError LMU_ButtonActionCommand::Perform() {
    const std::vector<LayoutObject*> selected = SelectedObjects(GetWindow());
    // Button bars are not built, so the pair of a bar and one of its
    // segments never makes up the selection.
    if (selected.size() != 1) return DBError(kNothingDone);
    LayoutObject* button = nullptr;
    for (LayoutObject* object : selected)
        if (object->IsButton()) {
            button = object;
            break;
        }
    if (!button) return DBError(kNothingDone);
    // The user hears of the lock through ReportError as 3312, while the caller gets 1, so no undo
    // step is recorded.
    if (button->HasFlag(LayoutObjectView::kLockedObjectFlag)) {
        ReportError(DBError(kLockedObjectsError));
        return DBError(kNothingDone);
    }
    // Buttons keep no script step in this file format yet: there is no
    // action to clear (51438), the scripting manager takes no button (51439)
    // and the script picker that edits one (51440) is not built.
    return DBError(kNothingDone);
}

DBError LMU_DeleteSelectionCommand::Perform() {
    return DoneOrNothing(DeleteSelection(GetWindow(), mAskFirst != 0));
}

DBError LMU_DuplicateSelectionCommand::Perform() {
    return DoneAndRevealed(GetWindow(), DuplicateSelectionRun(GetWindow()));
}

DBError LMU_PasteObjectsCommand::Perform() {
    return DoneAndRevealed(GetWindow(), PasteCopiedObjects(GetWindow()));
}

DBError LMU_FormattingCommand::Perform() {
    return DoneAndRevealed(
        GetWindow(), ApplyFormattingToSelection(GetWindow(), mFormatCode, mSecondByte, mField, mOption));
}

// The operation's own DBError is passed on unchanged, so callers may see errors other than 1 here.
DBError LMU_LAY_GroupSelectionCommand::Perform() {
    return GroupOrUngroupSelection(GetWindow(), mGroup, mOptionA, mOptionB, mGroupObject);
}

DBError LMU_LockSelectionCommand::Perform() {
    return DoneOrNothing(LockSelection(GetWindow(), mLock));
}

// Shares PasteObjectStyle with the state command below; only the flag tells the two apart.
DBError LMU_PasteObjectStyleCommand::Perform() {
    return PasteObjectStyle(GetWindow(), false);
}

DBError LMU_PasteObjectStyleStateCommand::Perform() {
    return PasteObjectStyle(GetWindow(), true);
}

DBError LMU_ReorderSelectionCommand::Perform() {
    return DoneOrNothing(ReorderSelection(GetWindow(), mCommand));
}

DBError LMU_ResizeSelectionCommand::Perform() {
    return DoneOrNothing(ResizeSelection(GetWindow(), mCommand));
}

// A scope other than 0 stops before the revert is called: scope 1 leaves the layout untouched and
// answers 1, though the update is still requested.
DBError LMU_RevertLocalStylesCommand::Perform() {
    // Scope 0, the selection, is the only one there is.
    const bool done = mScope == 0 && RevertSelectionLocalStyles(GetWindow());
    RequestLayoutViewUpdate(GetWindow());
    return DoneOrNothing(done);
}

// The four style commands from here on return the operation's own error, not just 0 or 1, and hold
// it while the update is requested.
DBError LMU_CreateStyleCommand::Perform() {
    const DBError result = CreateStyleFromSelection(GetWindow(), mName);
    RequestLayoutViewUpdate(GetWindow());
    return result;
}

DBError LMU_RedefineStyleCommand::Perform() {
    const DBError result = RedefineSelectionStyle(GetWindow());
    RequestLayoutViewUpdate(GetWindow());
    return result;
}

DBError LMU_DeleteStyleCommand::Perform() {
    const DBError result = DeleteSelectionStyle(GetWindow());
    RequestLayoutViewUpdate(GetWindow());
    return result;
}

DBError LMU_RenameStyleCommand::Perform() {
    const DBError result = RenameSelectionStyle(GetWindow(), mName);
    RequestLayoutViewUpdate(GetWindow());
    return result;
}

DBError LMU_RevertThemeCommand::Perform() {
    const DBError result = RevertThemeChanges(GetWindow());
    RequestLayoutViewUpdate(GetWindow());
    return result;
}

// The previous key is read here because the caller changes the theme after the snapshot; read
// later, it could already be the new one. Without a layout it keeps its default value.
LMU_ChangeThemeSnapShot::LMU_ChangeThemeSnapShot(OVDocWindow& window, const Quarn::KTAbstractKey& newThemeKey)
    : LMU_Command(window, Quarn::kUndoTheme, 0, true, false), mNewThemeKey(newThemeKey) {
    if (const Quarn::OVLayout* layout = window.GetLayout()) mPreviousThemeKey = layout->GetThemeKey();
}

// Balances the AddThemeKeyToList of Execute. A command that never ran or whose Execute failed has
// listed nothing, so it takes nothing off the list.
LMU_ChangeThemeSnapShot::~LMU_ChangeThemeSnapShot() {
    if (mThemeKeyListed && mManager) mManager->RemoveThemeKeyFromList(mPreviousThemeKey);
}

// The base runs first, and its failure leaves the manager's theme keys alone. After a success,
// going from theme A to theme B sets B as the manager's key and lists A for as long as this
// command lives.
DBError LMU_ChangeThemeSnapShot::Execute() {
    const DBError result = LMU_Command::Execute();
    if (result.IsError()) return result;
    mManager = &GetWindow().GetLayoutUndoManager();
    // Themes keep no modification count of their own in this file format.
    mManager->SetThemeKey(mNewThemeKey);
    // The answer is remembered because the destructor may remove the key only if this command's
    // call listed it.
    mThemeKeyListed = mManager->AddThemeKeyToList(mPreviousThemeKey);
    return result;
}

DBError RunAlignDistributeCommand(OVDocWindow& window, uint32_t command) {
    return Launch(window, new LMU_AlignDistributeCommand(window, command));
}
DBError RunApplyDefaultStyleCommand(OVDocWindow& window) {
    return Launch(window, new LMU_ApplyDefaultStyleCommand(window));
}
DBError RunApplyNamedStyleCommand(OVDocWindow& window, uint32_t command) {
    return Launch(window, new LMU_ApplyNamedStyleCommand(window, command));
}
DBError RunButtonActionCommand(OVDocWindow& window, uint32_t command) {
    return Launch(window, new LMU_ButtonActionCommand(window, command));
}
DBError RunCreateStyleCommand(OVDocWindow& window, const Quarn::unistring& name) {
    return Launch(window, new LMU_CreateStyleCommand(window, name));
}
DBError RunDeleteStyleCommand(OVDocWindow& window, const Quarn::unistring& name, int32_t objectType) {
    return Launch(window, new LMU_DeleteStyleCommand(window, name, objectType));
}
DBError RunDeleteSelectionCommand(OVDocWindow& window, bool askFirst) {
    return Launch(window, new LMU_DeleteSelectionCommand(window, askFirst ? 1 : 0));
}
DBError RunDuplicateSelectionCommand(OVDocWindow& window) {
    return Launch(window, new LMU_DuplicateSelectionCommand(window));
}
DBError RunPasteObjectsCommand(OVDocWindow& window) {
    return Launch(window, new LMU_PasteObjectsCommand(window));
}
// The copy comes before the delete, and a failed copy ends the cut with 1, so objects are not
// deleted without having been copied. A plain copy runs no command and returns success.
DBError CopyOrCutSelectedObjects(OVDocWindow& window, bool cut) {
    if (DBError refused = CheckLayoutCommandAllowed(window); refused.IsError()) return refused;
    if (!CopySelectedObjects(window)) return DBError(kNothingDone);
    // Passes false so that a cut does not ask before deleting. The delete goes through Launch and
    // is checked again there.
    return cut ? RunDeleteSelectionCommand(window, false) : DBError();
}
DBError RunFormattingCommand(OVDocWindow& window, uint8_t formatCode, uint8_t secondByte, LayoutObject* field,
                             uint8_t option) {
    return Launch(window, new LMU_FormattingCommand(window, formatCode, secondByte, field, option));
}
DBError RunGroupCommand(OVDocWindow& window, bool group, uint8_t optionA, uint8_t optionB,
                        LayoutObject** groupObject) {
    // Cleared before the launch, so the caller reads null, not a stale pointer, when the command
    // is refused or yields no group. Passing null is allowed here.
    if (groupObject) *groupObject = nullptr;
    return Launch(window, new LMU_LAY_GroupSelectionCommand(window, group, optionA, optionB, groupObject));
}
DBError RunLockCommand(OVDocWindow& window, bool lock) {
    return Launch(window, new LMU_LockSelectionCommand(window, lock));
}
DBError RunPasteObjectStyleCommand(OVDocWindow& window) {
    return Launch(window, new LMU_PasteObjectStyleCommand(window));
}
DBError RunPasteObjectStyleStateCommand(OVDocWindow& window) {
    return Launch(window, new LMU_PasteObjectStyleStateCommand(window));
}
DBError RunRedefineStyleCommand(OVDocWindow& window) {
    return Launch(window, new LMU_RedefineStyleCommand(window));
}
DBError RunRenameStyleCommand(OVDocWindow& window, const Quarn::unistring& name) {
    return Launch(window, new LMU_RenameStyleCommand(window, name));
}
DBError RunReorderSelectionCommand(OVDocWindow& window, uint32_t command) {
    return Launch(window, new LMU_ReorderSelectionCommand(window, command));
}
DBError RunResizeSelectionCommand(OVDocWindow& window, uint32_t command) {
    return Launch(window, new LMU_ResizeSelectionCommand(window, command));
}
DBError RunRevertLocalStylesCommand(OVDocWindow& window, int32_t scope) {
    return Launch(window, new LMU_RevertLocalStylesCommand(window, scope));
}
DBError RunRevertThemeCommand(OVDocWindow& window) {
    return Launch(window, new LMU_RevertThemeCommand(window));
}
// Calls RunLayoutCommand without Launch, so CheckLayoutCommandAllowed is not consulted. Call it
// before the theme is changed, since the command reads the previous key from the layout when it is
// built.
DBError PushThemeChangeUndoSnapshot(OVDocWindow& window, const Quarn::KTAbstractKey& newThemeKey) {
    return RunLayoutCommand(window, new LMU_ChangeThemeSnapShot(window, newThemeKey));
}
