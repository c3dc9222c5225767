#pragma once

#include "layoutmode/commands/LMU_Command.h"
#include "ovengine/OVLayout.h"

#include <cstdint>

// The undoable layout edits that have work of their own. Each passes its
// kind to the base, which takes the snapshot, rolls the layout back when
// Perform reports anything but 0 and marks the layout dirty after a success.
// Perform answers 0 only when its operation changed the layout; an operation
// that did nothing answers 1, so that no step is recorded for it.

class LMU_AlignDistributeCommand : public LMU_Command {
public:
    LMU_AlignDistributeCommand(OVDocWindow& window, uint32_t command);
    Quarn::DBError Perform() override;

private:
    uint32_t mCommand;
};

class LMU_ApplyDefaultStyleCommand : public LMU_Command {
public:
    explicit LMU_ApplyDefaultStyleCommand(OVDocWindow& window) : LMU_Command(window, Quarn::kUndoStyle, 0, true, true) {}
    Quarn::DBError Perform() override;
};

class LMU_ApplyNamedStyleCommand : public LMU_Command {
public:
    LMU_ApplyNamedStyleCommand(OVDocWindow& window, uint32_t command)
        : LMU_Command(window, Quarn::kUndoStyle, 0, true, true), mCommand(command) {}
    Quarn::DBError Perform() override;

private:
    uint32_t mCommand;
};

/// Clears (51438), hands over (51439) or edits (51440) the action of the one
/// selected button. A locked button is reported (3312) and left alone.
class LMU_ButtonActionCommand : public LMU_Command {
public:
    LMU_ButtonActionCommand(OVDocWindow& window, uint32_t command)
        : LMU_Command(window, Quarn::kUndoFormat, 0, true, true), mCommand(command) {}
    Quarn::DBError Perform() override;

private:
    uint32_t mCommand;
};

class LMU_DeleteSelectionCommand : public LMU_Command {
public:
    LMU_DeleteSelectionCommand(OVDocWindow& window, int32_t askFirst)
        : LMU_Command(window, Quarn::kUndoDelete, 0, true, true), mAskFirst(askFirst) {}
    Quarn::DBError Perform() override;

private:
    int32_t mAskFirst;
};

class LMU_DuplicateSelectionCommand : public LMU_Command {
public:
    explicit LMU_DuplicateSelectionCommand(OVDocWindow& window)
        : LMU_Command(window, Quarn::kUndoDuplicate, 0, true, true) {}
    Quarn::DBError Perform() override;
};

/// Adds the layout objects last copied, beside the last ones pasted.
class LMU_PasteObjectsCommand : public LMU_Command {
public:
    explicit LMU_PasteObjectsCommand(OVDocWindow& window)
        : LMU_Command(window, Quarn::kUndoPastePicture, 0, true, true) {}
    Quarn::DBError Perform() override;
};

/// A formatting change: always kind 5, whatever SetKind says.
class LMU_FormattingCommand : public LMU_Command {
public:
    LMU_FormattingCommand(OVDocWindow& window, uint8_t formatCode, uint8_t secondByte, Quarn::LayoutObject* field,
                          uint8_t option)
        : LMU_Command(window, Quarn::kUndoFormat, 0, true, true), mFormatCode(formatCode), mSecondByte(secondByte),
          mField(field), mOption(option) {}
    int32_t GetKind() const override { return Quarn::kUndoFormat; }
    Quarn::DBError Perform() override;

private:
    uint8_t mFormatCode;
    uint8_t mSecondByte;
    Quarn::LayoutObject* mField;
    uint8_t mOption;
};

class LMU_LAY_GroupSelectionCommand : public LMU_Command {
public:
    LMU_LAY_GroupSelectionCommand(OVDocWindow& window, bool group, uint8_t optionA, uint8_t optionB,
                                  Quarn::LayoutObject** groupObject)
        : LMU_Command(window, group ? Quarn::kUndoGroup : Quarn::kUndoUngroup, 0, true, true), mGroup(group),
          mOptionA(optionA), mOptionB(optionB), mGroupObject(groupObject) {}
    Quarn::DBError Perform() override;

private:
    bool mGroup;
    uint8_t mOptionA;
    uint8_t mOptionB;
    Quarn::LayoutObject** mGroupObject;
};

class LMU_LockSelectionCommand : public LMU_Command {
public:
    LMU_LockSelectionCommand(OVDocWindow& window, bool lock)
        : LMU_Command(window, lock ? Quarn::kUndoLock : Quarn::kUndoUnlock, 0, true, true), mLock(lock) {}
    Quarn::DBError Perform() override;

private:
    bool mLock;
};

class LMU_PasteObjectStyleCommand : public LMU_Command {
public:
    explicit LMU_PasteObjectStyleCommand(OVDocWindow& window) : LMU_Command(window, Quarn::kUndoStyle, 0, true, true) {}
    Quarn::DBError Perform() override;
};

class LMU_PasteObjectStyleStateCommand : public LMU_Command {
public:
    explicit LMU_PasteObjectStyleStateCommand(OVDocWindow& window)
        : LMU_Command(window, Quarn::kUndoStyle, 0, true, true) {}
    Quarn::DBError Perform() override;
};

class LMU_ReorderSelectionCommand : public LMU_Command {
public:
    LMU_ReorderSelectionCommand(OVDocWindow& window, uint32_t command)
        : LMU_Command(window, Quarn::kUndoArrange, 0, true, true), mCommand(command) {}
    Quarn::DBError Perform() override;

private:
    uint32_t mCommand;
};

class LMU_ResizeSelectionCommand : public LMU_Command {
public:
    LMU_ResizeSelectionCommand(OVDocWindow& window, uint32_t command)
        : LMU_Command(window, Quarn::kUndoResize, 0, true, true), mCommand(command) {}
    Quarn::DBError Perform() override;

private:
    uint32_t mCommand;
};

class LMU_RevertLocalStylesCommand : public LMU_Command {
public:
    LMU_RevertLocalStylesCommand(OVDocWindow& window, int32_t scope)
        : LMU_Command(window, Quarn::kUndoStyle, 0, true, true), mScope(scope) {}
    Quarn::DBError Perform() override;

private:
    int32_t mScope;
};

/// The undo point around a style made by the Inspector's style controls:
/// its own work changes nothing.
/// A new named style from the single selected object, under the name given.
class LMU_CreateStyleCommand : public LMU_Command {
public:
    LMU_CreateStyleCommand(OVDocWindow& window, Quarn::unistring name)
        : LMU_Command(window, Quarn::kUndoStyle, 0, true, true), mName(std::move(name)) {}
    Quarn::DBError Perform() override;

private:
    Quarn::unistring mName;
};

class LMU_RedefineStyleCommand : public LMU_Command {
public:
    explicit LMU_RedefineStyleCommand(OVDocWindow& window) : LMU_Command(window, Quarn::kUndoStyle, 0, true, true) {}
    Quarn::DBError Perform() override;
};

class LMU_DeleteStyleCommand : public LMU_Command {
public:
    LMU_DeleteStyleCommand(OVDocWindow& window, Quarn::unistring name, int32_t objectType)
        : LMU_Command(window, Quarn::kUndoStyle, 0, true, true), mName(std::move(name)), mObjectType(objectType) {}
    Quarn::DBError Perform() override;

private:
    Quarn::unistring mName;
    int32_t mObjectType;
};

/// The selection's named style renamed; every object using it follows.
class LMU_RenameStyleCommand : public LMU_Command {
public:
    LMU_RenameStyleCommand(OVDocWindow& window, Quarn::unistring name)
        : LMU_Command(window, Quarn::kUndoStyle, 0, true, true), mName(std::move(name)) {}
    Quarn::DBError Perform() override;

private:
    Quarn::unistring mName;
};

class LMU_RevertThemeCommand : public LMU_Command {
public:
    explicit LMU_RevertThemeCommand(OVDocWindow& window) : LMU_Command(window, Quarn::kUndoTheme, 0, true, true) {}
    Quarn::DBError Perform() override;
};

/// The undo point of a theme change; the caller changes the theme after it.
class LMU_ChangeThemeSnapShot : public LMU_Command {
public:
    LMU_ChangeThemeSnapShot(OVDocWindow& window, const Quarn::KTAbstractKey& newThemeKey);
    ~LMU_ChangeThemeSnapShot() override;
    Quarn::DBError Execute() override;

private:
    /// The manager that listed the previous theme; it owns this command, so
    /// it is there as long as the command is, also while it goes away itself.
    Quarn::CommandManager* mManager{nullptr};
    bool mThemeKeyListed{false};
    Quarn::KTSerialKey<9> mPreviousThemeKey;
    Quarn::KTSerialKey<9> mNewThemeKey;
};

/// Every document view controller's request for a layout view update.
void RequestLayoutViewUpdate(OVDocWindow& window);
/// 3 (refused) unless the window is in layout mode on a writable file with
/// full access to the layout: the enablers' guard for commands that reach
/// their launchers another way.
Quarn::DBError CheckLayoutCommandAllowed(OVDocWindow& window);

// The launchers: each checks that layout editing is allowed, builds its
// command, runs it through the window's undo manager and returns its result.
Quarn::DBError RunAlignDistributeCommand(OVDocWindow& window, uint32_t command);
Quarn::DBError RunApplyDefaultStyleCommand(OVDocWindow& window);
Quarn::DBError RunApplyNamedStyleCommand(OVDocWindow& window, uint32_t command);
Quarn::DBError RunButtonActionCommand(OVDocWindow& window, uint32_t command);
Quarn::DBError RunCreateStyleCommand(OVDocWindow& window, const Quarn::unistring& name = {});
Quarn::DBError RunDeleteStyleCommand(OVDocWindow& window, const Quarn::unistring& name, int32_t objectType);
Quarn::DBError RunDeleteSelectionCommand(OVDocWindow& window, bool askFirst);
Quarn::DBError RunDuplicateSelectionCommand(OVDocWindow& window);
Quarn::DBError RunPasteObjectsCommand(OVDocWindow& window);
/// Copies the selected objects for Paste (no step to undo); with `cut`
/// deletes them after as one step.
Quarn::DBError CopyOrCutSelectedObjects(OVDocWindow& window, bool cut);
Quarn::DBError RunFormattingCommand(OVDocWindow& window, uint8_t formatCode, uint8_t secondByte,
                                    Quarn::LayoutObject* field, uint8_t option);
Quarn::DBError RunGroupCommand(OVDocWindow& window, bool group, uint8_t optionA, uint8_t optionB,
                               Quarn::LayoutObject** groupObject);
Quarn::DBError RunLockCommand(OVDocWindow& window, bool lock);
Quarn::DBError RunPasteObjectStyleCommand(OVDocWindow& window);
Quarn::DBError RunPasteObjectStyleStateCommand(OVDocWindow& window);
Quarn::DBError RunRedefineStyleCommand(OVDocWindow& window);
Quarn::DBError RunRenameStyleCommand(OVDocWindow& window, const Quarn::unistring& name);
Quarn::DBError RunReorderSelectionCommand(OVDocWindow& window, uint32_t command);
Quarn::DBError RunResizeSelectionCommand(OVDocWindow& window, uint32_t command);
Quarn::DBError RunRevertLocalStylesCommand(OVDocWindow& window, int32_t scope);
Quarn::DBError RunRevertThemeCommand(OVDocWindow& window);
/// Records the undo point of a theme change.
Quarn::DBError PushThemeChangeUndoSnapshot(OVDocWindow& window, const Quarn::KTAbstractKey& newThemeKey);
