#pragma once

#include "basekit/Coord.h"
#include "basekit/unistring.h"
#include "dbcore/DBData.h"
#include "dbcore/DBError.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBValueListCatalog.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <vector>

struct ViewEvent;

namespace Quarn {

class DataEntryValidationHandler;
class DBFile;
class DBCursor;
class DBRecordCursor;
class FieldLayoutObject;
class LayoutObject;
class OVWindowModel;

/// The object of a window that has the focus for data entry: a field, a
/// button, a portal row, a panel, a popover, an external object. The window
/// makes it through CreateActiveObject and owns it; the program's active
/// object derives from this one and hears of every step through the
/// notification operations, which do nothing here.
///
/// A field's value is loaded into the entry's text when the field is entered
/// and written into the record (and so the file) when the entry is saved.
class ActiveObjectBase {
public:
    /// What is entered.
    enum Kind : int32_t {
        kNoObject = 0,
        kTextKind = 1,
        kContainerKind = 2,
        kOptionSetKind = 3,
        kPopupMenuKind = 4,
        kPortalRowKind = 6,
        /// Left behind while a field is exited, or when a click on a button
        /// only activates a portal row.
        kExitedKind = 7,
        kButtonKind = 8,
        kPanelTabKind = 9,
        kExternalKind = 10,
        kPopoverKind = 11,
        kInteractiveContainerKind = 12,
    };
    /// Who drives the entry.
    enum Owner : int32_t {
        kNoOwner = 0,
        kDataEntryOwner = 1,
        kLayoutOwner = 2,
        /// The window itself (preview, escape) and plain text entries.
        kWindowOwner = 3,
        kPlainTextOwner = 5,
        kTableViewOwner = 6
    };
    /// Entry flags.
    static constexpr uint32_t kEditRefusedFlag = 0x1;
    /// A drop-down window or the field's pop-up menu is open.
    static constexpr uint32_t kPopupOpenFlag = 0x2;
    static constexpr uint32_t kVerticalScrollBarFlag = 0x4;
    static constexpr uint32_t kReturnRefusedFlag = 0x8;
    static constexpr uint32_t kNoTextStyleMenusFlag = 0x10;
    static constexpr uint32_t kOpenDropDownAtIdleFlag = 0x40;
    static constexpr uint32_t kTrackingPopupMenuFlag = 0x80;
    static constexpr uint32_t kCloseDropDownAtIdleFlag = 0x100;
    static constexpr uint32_t kContainerDisplayFlag = 0x200;
    static constexpr uint32_t kAutoCompleteFlag = 0x40000;
    static constexpr uint32_t kInteractiveContentFlag = 0x80000;
    static constexpr uint32_t kInteractiveChangedFlag = 0x100000;
    static constexpr uint32_t kValueListIterFlag = 0x200000;
    /// EnterObject's flags: select the whole value once entered.
    static constexpr uint32_t kSelectAllOnEntry = 0x1;

    /// Refused because a script trigger took the event first.
    static constexpr int32_t kTriggerTookEvent = 3000;

    explicit ActiveObjectBase(OVWindowModel& owner) : mWindow(&owner) {}
    ActiveObjectBase(const ActiveObjectBase&) = delete;
    ActiveObjectBase& operator=(const ActiveObjectBase&) = delete;

    // The engine's virtual operations, in their order.
    virtual ~ActiveObjectBase();
    virtual bool WantsVerticalScrollbar() const { return HasFlag(kVerticalScrollBarFlag); }
    /// An entered object with a scroll bar of its own scrolls itself: the
    /// views around it leave the scroll to it.
    virtual bool ClaimsScroll() const { return IsActive() && WantsVerticalScrollbar(); }
    /// Enters an object of the window's layout for the current record at a
    /// repetition (from 1), in a portal row (the null key outside portals).
    /// The active object is left first, keeping its changes. `entered` says
    /// whether the object was entered: objects that take no entry (texts,
    /// shapes) are not, and answer no error. kDataMissing for a key that is no
    /// object of the layout; kInvalidRequest outside browse mode (find mode keeps no requests yet).
    virtual DBError EnterObject(const KTAbstractKey& objectKey, int16_t repetition,
                                const KTAbstractKey& rowKey, uint32_t flags, const ViewEvent* event,
                                bool& entered, int32_t styleState);
    /// Leaves the entered object; `save` writes a changed value first. A
    /// failed save goes to HandleError; while the object stays entered the
    /// error is returned.
    virtual DBError ExitObject(bool save);
    /// The entered object was entered again.
    virtual DBError RefocusObject(const ViewEvent* event);
    virtual void OnBelatedEnterObject() {}
    /// Enters the first field of the current record in the window's tab
    /// order, as a new record is entered. The engine keeps no tab order and
    /// enters nothing.
    virtual DBError EnterFirstField() { return DBError(); }
    /// Replaces the selection with the text.
    virtual DBError InsertData(const unistring& text);
    /// Text: deletes the selected characters; a container: empties it.
    virtual DBError DeleteSelection();
    /// Brackets every change of the entered value: BeginModify asks for
    /// write access, and each one that succeeds is closed by one EndModify.
    /// Brackets nest; GetModifyDepth counts the open ones.
    virtual DBError BeginModify();
    virtual DBError EndModify();
    /// Reads the field's value into the entry's text.
    virtual DBError LoadField();
    /// Writes the entry's text into the record when it changed.
    virtual DBError SaveField();
    /// 0 when the entry may be written; kAccessDenied in a file that may not
    /// be written, kFieldNotModifiable for a field whose values are computed
    /// or that the window's records do not reach.
    virtual DBError GrabWriteAccess();
    /// In a hosted file: reads what other clients committed, and the entry's
    /// value again when the user has changed nothing of it yet.
    DBError ReloadFromHost();
    /// Takes back the last change of the entry's text, or does it again.
    virtual DBError DoUndo();
    // The clipboard is Platkit's (XScrap). A text copy puts the selection as
    // the clipboard's whole content; paste reads its text. `plain` drops the
    // text's styles; `findRequest` pastes into a find request.
    virtual DBError DoCut();
    virtual DBError DoCopy();
    virtual DBError DoPaste(bool plain, bool findRequest);
    virtual DBError DoSetSelection(int32_t start, int32_t end);
    virtual DBError DoSelectAll();
    virtual void Invalidate() {}
    virtual bool ResizeToWindow() { return false; }
    virtual bool CalcFrames(DBRecordCursor* cursor, const KTAbstractKey& objectKey,
                            const KTAbstractKey& rowKey, int16_t repetition, CoordRect& frame,
                            CoordRect& border, int32_t mode);
    virtual void FinishInput() {}
    /// The text factory: the text object of a text entry; none in the engine.
    virtual void* CreateInteractiveText() { return nullptr; }
    virtual void OnEnterRow() {}
    virtual void OnExitRow() {}
    virtual void OnSetupPortal(double /*scale*/) {}
    virtual void OnEnterPortal() {}
    virtual void OnExitPortal() {}
    virtual void OnSetupField(bool /*byEvent*/, const ViewEvent* /*event*/, int32_t /*styleState*/) {}
    virtual void OnEnterField(bool /*byEvent*/, const ViewEvent* /*event*/) {}
    virtual void OnLoadField() {}
    virtual void OnSaveField() {}
    virtual void OnExitField() {}
    /// False when the button is not to stay entered.
    virtual bool OnEnterButton(bool /*byEvent*/, const ViewEvent* /*event*/) { return true; }
    virtual void OnExitButton() {}
    virtual void OnEnterPanelContainer() {}
    virtual void OnExitPanelContainer() {}
    virtual void OnSelectPanel() {}
    virtual void OnSwitchPanel() {}
    virtual void OnOpenPopover() {}
    virtual void OnExitPopover() {}
    /// The entry's selection changed (DoSetSelection, a select-all).
    virtual void OnSelectionChange() {}
    /// The entry's text changed by anything but its loading: typing stored,
    /// a paste or cut, inserted data, an undo. The program's text view shows
    /// it at once, not when the object is next touched.
    virtual void OnTextChange() {}
    virtual void OnEnterExternal(const ViewEvent* /*event*/) {}
    virtual void OnModifyExternal() {}
    virtual void OnExitExternal() {}
    virtual void OnRefocusObject(const ViewEvent* /*event*/) {}
    virtual void SetupBounds();
    virtual bool IsDrawingEnabled() const { return mDrawingEnabled; }
    virtual void SetDrawingEnabled(bool on) { mDrawingEnabled = on; }
    /// An error met while entering, saving or leaving; the engine's handling
    /// is the session's.
    virtual void HandleError(const DBError& error);
    virtual bool IsUndoingIMETyping() const { return false; }
    virtual bool IsIMETyping() const { return false; }
    /// The handler that settles a value failing its field's rules, prepared
    /// for a save at the level (DataEntryValidationHandler::Level) with the
    /// options; the engine's active object has none.
    virtual DataEntryValidationHandler* GetValidationHandler(int32_t /*level*/, int32_t /*options*/) {
        return nullptr;
    }
    virtual void OnEnterField_WebContainerPreSetup() {}
    virtual void OnEnterField_WebContainerPostSetup(const ViewEvent* /*event*/) {}

    // State.
    int32_t GetKind() const { return mKind; }
    int32_t GetOwner() const { return mOwnerKind; }
    void SetOwner(int32_t owner) { mOwnerKind = owner; }
    bool HasFlag(uint32_t bits) const { return (mFlags & bits) != 0; }
    void SetFlag(uint32_t bits, bool on) { mFlags = on ? (mFlags | bits) : (mFlags & ~bits); }
    bool IsActive() const { return mKind != kNoObject; }
    /// The entered object may not be changed (a calculated field, a file opened read-only).
    bool IsReadOnly() const { return mReadOnly; }
    void SetReadOnly(bool on) { mReadOnly = on; }
    bool HasActiveText() const { return mKind == kTextKind || (mKind == kContainerKind && mHasText); }
    bool IsFieldObject() const;
    bool IsColumnHeader() const { return mOwnerKind == kTableViewOwner; }
    bool IsPortalSelected() const { return mKind == kPortalRowKind; }
    bool HasActiveRow() const;
    /// Back to nothing entered, or to the given kind with the object kept.
    void ResetState(int32_t kind = kNoObject);
    bool GetSelectAllOnEntry() const { return mSelectAllOnEntry; }
    bool NeedsRefreshRelated() const { return mRefreshRelated; }
    void SetRefreshRelated(bool on) { mRefreshRelated = on; }
    /// Writes the state as an entry would leave it, without the entry's steps.
    DBError Enter(int32_t kind, const KTAbstractKey& objectKey);
    /// ExitObject under its older name.
    DBError Exit(bool save) { return ExitObject(save); }
    /// Leaves any editing that is not data entry (a text selection on a
    /// layout, a pop-up state); the base has none.
    virtual DBError ExitNonDataEntry() { return DBError(); }
    /// The keyboard-focus item of an option set (from 1; 0 none).
    int32_t GetOptionFocusItem() const { return mOptionFocusItem; }
    void SetOptionFocusItem(int32_t item) { mOptionFocusItem = item; }
    /// How the set lays its items out, column by column: the most items in
    /// one column and the number of columns (each at least 1). The field's
    /// view tells them as it lays the items out; the arrow keys follow them.
    void SetOptionLayout(int32_t rows, int32_t columns);
    int32_t GetOptionRows() const { return mOptionRows; }
    int32_t GetOptionColumns() const { return mOptionColumns; }
    /// Item n (from 0) of the value list that is no value of it (the
    /// other-value and edit-values items): the program asks for a text or
    /// edits the list. The base has neither and refuses.
    virtual DBError HandleSpecialValueListEntry(size_t /*n*/) { return DBError(DBError::kInvalidRequest); }

    // The entered object.
    OVWindowModel& GetWindow() const { return *mWindow; }
    /// kNoObjectKey when nothing is entered.
    const KTSerialKey<9>& GetObjKey() const { return mObjKey; }
    int16_t GetRepetition() const { return mRepetition; }
    /// The layout object in the window's layout now; none once it is gone.
    LayoutObject* GetLayoutObj() const;
    /// Where the active object's layout object stands at the window's size
    /// (OVLayout::GetAutoresizedBounds); empty when there is none.
    CoordRect GetLayoutObjBounds() const;
    LayoutObject* LayoutObj() const { return GetLayoutObj(); }
    const LayoutObject* GetOriginalLayoutObj() const { return GetLayoutObj(); }
    FieldLayoutObject* GetFieldLayoutObj() const;
    uint32_t GetLayoutObjAttrs() const;
    const DBFieldSpec& GetFieldSpec() const { return mFieldSpec; }
    /// The entered field's data type (DBField's); 0 when the window cannot reach it.
    int32_t GetFieldDataType() const;
    /// The value as loaded (or last saved).
    const DBData& GetData() const { return mData; }
    DBRecordCursor* GetCursor() const;
    LayoutObject* GetPortalObj() const;
    const KTSerialKey<9>& GetPortalObjKey() const { return mPortalKey; }
    /// The portal row entered; the null key outside portals.
    const KTSerialKey<9>& GetPortalRow() const { return mRowKey; }
    /// The record the entry reads and writes: the portal row in a portal, else
    /// the window's record that was current when the object was entered.
    const KTSerialKey<9>& GetEntryRecordKey() const { return mRowKey.GetValue() ? mRowKey : mRecordKey; }
    int32_t GetOwningViewPartType() const { return 0; }
    CoordPoint GetObjectOffset() const { return {}; }
    int32_t GetWebContainerType() const { return 0; }
    /// The entry's text: the field's value as text while a field is entered.
    const unistring& GetTextObj() const { return mText; }
    /// The look the typed text keeps of its own; written with the value of a text field.
    const DBTextStyles& GetTextStyles() const { return mTextStyles; }
    /// A changed look makes the entry's value one to save.
    void SetTextStyles(DBTextStyles styles);
    /// A new look for the entry's text as one step of its own, which Undo
    /// takes back with the text as it was.
    DBError ChangeTextStyles(DBTextStyles styles);
    /// Replaces the entry's text as typing would: the change can be undone
    /// and is saved when the object is left.
    DBError SetText(const unistring& text);
    /// Replaces `removed` characters from `start` by the replacement, at the
    /// cost of the edit and not of the text: the change joins the current
    /// undo step (undo goes back to the text before the step's first change),
    /// is saved when the object is left, and puts the caret after it.
    /// kInvalidRequest for a range outside the text.
    DBError ReplaceTextRange(size_t start, size_t removed, std::u16string_view replacement);
    /// Grows with every change of the entry's text, so that a copy of the text
    /// can tell it is still the same without comparing them.
    uint64_t GetTextSequence() const { return mTextSequence; }
    int32_t GetSelectionStart() const { return mSelStart; }
    int32_t GetSelectionEnd() const { return mSelEnd; }

    // Value lists of the entered field.
    /// The value list the entered field's object offers; KUnknown when none.
    KTSerialKey<9> GetValueList() const;
    /// The iterator over the entered field's value list, loaded when first
    /// asked for (its status tells whether the values could be read); null
    /// without a value list. The active object holds it until reset.
    DBValueListIter* GetValueListIter();
    bool HasValueListIter() const { return static_cast<bool>(mValueListIter); }
    /// Holds another iterator (one set up for typing) in its place.
    void SetValueListIter(DBValueListIter* iter) { mValueListIter = iter; }
    /// Drops the iterator: the next GetValueListIter reads the values again.
    void ResetValueListIter() { mValueListIter = nullptr; }
    /// Item n (from 0) as a field shows the list: its values, then the
    /// other-value item (field flag 1) and the edit-values item (field flag
    /// 8, when the list may be edited). `isOther` and `isEdit` name the two
    /// special items, whose value is empty. kDataMissing past the last item.
    DBError GetValueListItem(size_t n, DBData& value, bool& isOther, bool& isEdit);
    /// Enters a value-list choice into the field's text, where the values
    /// chosen stand one a line: `exclusive` makes it the only value,
    /// otherwise `select` adds it (once) or removes it. `saveNow` writes
    /// the field at once instead of when the object is left.
    DBError PutValueListEntry(const DBData& value, bool exclusive, bool select, bool saveNow);
    /// The rows of the iterator whose values the field's text holds, in
    /// list order.
    std::vector<size_t> FindValueListSelection();
    /// Whether the entered field's value list may be edited by the user.
    bool CanEditValueList();

    // Panels and popovers.
    /// Brings a tab panel in front of its control, telling OnSwitchPanel;
    /// nothing for the panel in front already. kDataMissing for a key that
    /// is no tab panel of the layout.
    DBError SelectPanel(const KTAbstractKey& panelKey);
    /// Opens the popover for the current record (in portal row `row`, 0
    /// outside portals): the entered object is left first, keeping its
    /// changes, and the popover becomes the one entered and the layout's open
    /// popover. kTriggerTookEvent while a trigger's script runs: the open
    /// waits for it. kDataMissing for an object that is no popover of the layout.
    DBError OpenPopover(const LayoutObject& popover, uint64_t row);
    /// Closes the layout's open popover: an object entered inside it is left
    /// first (`save` keeps its changes), and an error there keeps the popover
    /// open. Nothing for a layout with no popover open.
    DBError ExitPopover(bool save);
    uint64_t GetPopoverRow() const { return mPopoverRow; }
    const KTSerialKey<9>& GetSelectedPanelKey() const { return mPanelKey; }
    void SetSelectedPanelKey(const KTAbstractKey& key) { mPanelKey = key; }

    // Editing.
    int32_t GetModifyDepth() const { return mModifyDepth; }
    /// Replaces a container's value as a paste would: the change is saved
    /// when the object is left. kInvalidRequest for other kinds.
    DBError SetContainerData(const DBData& data);
    /// The entry's own value changed, or values of other fields of its
    /// record are held with it.
    bool IsDirty() const { return mDirty || !mHeldFields.empty(); }
    void SetDirty(bool on) { mDirty = on; }

    // The record being edited.
    /// Whether the entry is an open edit of that record of that table: a
    /// field entered in browse mode, that may be written, in a record that
    /// exists (not a portal's add row).
    bool IsEditingRecord(const KTAbstractKey& tableKey, const KTAbstractKey& recordKey) const;
    /// Another field of the record being edited takes a value, stored as
    /// the field keeps it (the caller converted and checked it): the value
    /// joins the edit. It is held with the entry, shown by the window's
    /// fields in its place, written with the entry's own value when the
    /// entry is saved and dropped with it when the entry is left without
    /// saving. The entered field itself takes it as a paste would.
    /// kInvalidRequest when no record is being edited.
    DBError HoldRecordField(const DBFieldSpec& field, const DBData& value);
    /// The value held for the field in the cursor's record; none when the
    /// cursor's record is not the one being edited or nothing is held for
    /// that field and repetition.
    const DBData* FindHeldField(const DBCursor& cursor, const DBFieldSpec& field) const;
    bool CanUndo() const { return mUndoDirty; }
    /// The entry's last step was taken back: its undo now does the step
    /// again, and the Edit menu offers it as a redo.
    bool IsUndone() const { return mUndone; }
    /// Undo operations of the entry's steps, as the window numbers its own.
    static constexpr int32_t kUndoTyping = 1;
    static constexpr int32_t kUndoDeleting = 4;
    static constexpr int32_t kUndoCutting = 6;
    static constexpr int32_t kUndoPasting = 7;
    /// The kind of the step the entry's undo takes back, which the Edit
    /// menu's undo item names while CanUndo says there is one.
    int32_t GetUndoOperation() const { return mUndoOperation; }
    void SetUndoOperation(int32_t operation) { mUndoOperation = operation; }
    /// Starts a new undo step.
    void ResetUndo();
    void MakeUndoDirty() { mUndoDirty = true; }

protected:
    /// For an entry that keeps its own copy of what a step changed (a
    /// container's value): the step was taken back, or done again.
    void SetUndone(bool undone) { mUndone = undone; }
    /// The kind an object takes when entered; kNoObject for objects without entry.
    static int32_t KindOfObject(const LayoutObject& object, int32_t dataType);

private:
    /// The base table and data type of the entered field; an error when the
    /// field cannot be written through the window's records.
    DBError ResolveField(KTSerialKey<9>& tableKey, int32_t& dataType) const;
    /// As ResolveField for reading: a calculation or summary field is found
    /// as well, `computed` saying it is one (ResolveField refuses it with
    /// kFieldNotModifiable).
    DBError LocateField(KTSerialKey<9>& tableKey, int32_t& dataType, bool& computed) const;
    /// The save's answer to a text that is no value of the field's data type:
    /// the validation handler lets the user go on editing or revert.
    DBError RefuseValue(int32_t dataType);
    /// A value entered meets its field's validation rules, or the user
    /// settles it: `accepted` tells whether it is to be stored; an error
    /// when it is refused (none after a revert).
    DBError CheckFieldRules(const KTAbstractKey& tableKey, const DBData& value, bool& accepted);
    void ReplaceSelection(const unistring& text);
    /// Keeps the text as it stands for the step that begins; an open step
    /// goes on over the next edits by range.
    void BeginUndoStep(bool open);
    void ExitByKind(int32_t kind);

    OVWindowModel* mWindow;
    int32_t mOwnerKind{kNoOwner};
    uint32_t mFlags{0};
    int32_t mKind{kNoObject};
    KTSerialKey<9> mObjKey;
    int16_t mRepetition{1};
    KTSerialKey<9> mRowKey;
    KTSerialKey<9> mRecordKey;
    KTSerialKey<9> mPortalKey;
    KTSerialKey<9> mPanelKey;
    /// The portal row the open popover was opened in; 0 outside portals.
    uint64_t mPopoverRow{0};
    DBFieldSpec mFieldSpec;
    DBData mData;
    DBTextStyles mTextStyles;
    unistring mText;
    unistring mUndoText;
    /// The look the text had before the current undo step.
    DBTextStyles mUndoStyles;
    /// Loading and resetting the text also reset the undo, which moves the
    /// sequence for them.
    uint64_t mTextSequence{0};
    /// mUndoText holds the text before the current undo step.
    bool mHasUndoText{false};
    /// Edits by range keep that text as their step goes on.
    bool mUndoStepOpen{false};
    /// The current step was taken back (see IsUndone).
    bool mUndone{false};
    int32_t mSelStart{0};
    int32_t mSelEnd{0};
    int32_t mOptionFocusItem{0};
    int32_t mOptionRows{1};
    int32_t mOptionColumns{1};
    int32_t mModifyDepth{0};
    bool mReadOnly{false};
    bool mHasText{false};
    bool mDirty{false};
    bool mUndoDirty{false};
    int32_t mUndoOperation{kUndoTyping};
    bool mSelectAllOnEntry{false};
    bool mRefreshRelated{false};
    bool mDrawingEnabled{true};
    DBValueListIterPtr mValueListIter;
    /// Values of other fields of the record being edited, by field and
    /// repetition, in the order they came.
    struct HeldField {
        DBFieldSpec field;
        DBData value;
    };
    std::vector<HeldField> mHeldFields;
    /// The record whose lock the entry took with its first change; let go
    /// when the entry is left.
    bool mHoldsRecordLock{false};
    /// The user was told in this entry that the field may not be changed:
    /// the keys typed after it are refused without telling again.
    bool mToldProhibited{false};
    /// The save of an entry of a hosted file, in a transaction of its own:
    /// refused when another client changed the entry's value since the entry
    /// read it; given up unless committed.
    class HostedSave {
    public:
        HostedSave() = default;
        ~HostedSave();
        HostedSave(const HostedSave&) = delete;
        HostedSave& operator=(const HostedSave&) = delete;
        DBError Begin(ActiveObjectBase& entry, const KTAbstractKey& tableKey);
        DBError Commit();

    private:
        DBFile* mFile{nullptr};
    };
    KTSerialKey<9> mLockedTable;
    KTSerialKey<9> mLockedRecord;
    void ReleaseRecordLock();
};

} // namespace Quarn
