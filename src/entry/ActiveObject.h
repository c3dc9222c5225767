#pragma once

#include "docwindow/DSActiveObjectBase.h"

#include <cstdint>
#include <memory>

class ActiveObjectView;
class FieldValidationHandler;
class OVDocWindow;
class OVFieldPopupMenu_Win;
class XInteractiveText;

/// The program's active object: the field, button, row, panel or external
/// object of a window that has the focus for data entry. The engine decides
/// when objects are entered, loaded, saved and left; this half sets up what
/// the window shows and how each kind of object takes the keys.
class ActiveObject : public DSActiveObjectBase {
public:
    explicit ActiveObject(Quarn::OVWindowModel& window);
    ~ActiveObject() override;

    // The engine's operations it adds to.
    Quarn::DBError EnterObject(const Quarn::KTAbstractKey& objectKey, int16_t repetition,
                               const Quarn::KTAbstractKey& rowKey, uint32_t flags, const ViewEvent* event,
                               bool& entered, int32_t styleState) override;
    Quarn::DBError ExitObject(bool save) override;
    void OnSetupField(bool byEvent, const ViewEvent* event, int32_t styleState) override;
    void OnEnterField(bool byEvent, const ViewEvent* event) override;
    void OnExitField() override;
    bool OnEnterButton(bool byEvent, const ViewEvent* event) override;
    void OnExitButton() override { Invalidate(); }
    void OnSetupPortal(double scale) override;
    void OnExitPortal() override;
    void OnSelectionChange() override {}
    /// The views of the panel brought in front hear that its bounds changed.
    void OnSwitchPanel() override;
    void OnRefocusObject(const ViewEvent* event) override;
    /// Error 307 asks the user: only an explicit answer other than 2 drops the
    /// edit; when the question could not be shown the edit is kept.
    void HandleError(const Quarn::DBError& error) override;
    /// The window's validation handler, prepared for this save: the user
    /// may be asked (no spelling pass is checking the text).
    Quarn::DataEntryValidationHandler* GetValidationHandler(int32_t level, int32_t options) override;

    // What the program adds.
    bool HasOpenPopup() const override;
    /// Input in progress ends; the click that enters a field which selects
    /// its value on entry leaves that selection alone.
    bool AcceptClickInText(bool entering) override;
    bool IsDropDownShown() const override { return HasFlag(kPopupOpenFlag); }
    void ToggleDropDown() override;
    void CloseDropDown(bool apply, bool now) override;
    void RevealActiveObject(bool scrollNow, bool b) override;

    /// The text view's focus: a text entry takes or loses the keyboard; other
    /// kinds do nothing.
    void SetFocused(bool focused) override;
    /// Dispatches a key-down by kind; true when the entry consumed it.
    bool HandleKeyDown(const ViewEvent& event);
    bool HandleKey(const ViewEvent& event) override { return HandleKeyDown(event); }
    /// The idle pass: opens (flag 64) or closes (flag 256) the drop-down.
    void DoIdle();
    /// The active object view of the window's document view; none without views.
    ActiveObjectView* GetActiveObjectView() const;
    /// Reveals the object after entering, unless a click on an unrotated
    /// object entered it.
    void RevealAfterEnter(const ViewEvent* event);

    /// Closes the open drop-down list or calendar at once.
    void ClosePopupWindow(bool clearTypeAhead, bool clearSubset);
    /// The text engine's line-break option (0-3) for the text being edited.
    void SetLineBreakOption(int32_t option) { mLineBreakOption = option; }
    int32_t GetLineBreakOption() const { return mLineBreakOption; }
    /// The entered object's rotation in tenths of a degree.
    int16_t GetRotation() const { return mRotation; }
    bool IsRefocused() const { return mRefocused; }
    bool IsDrawingByText() const { return mDrawingByText; }
    OVFieldPopupMenu_Win* GetFieldPopupMenu() const { return mFieldPopupMenu.get(); }

    // Text editing (ActiveObjectText.cpp).
    /// The text engine of text entries, made once and kept by the active object.
    void* CreateInteractiveText() override;
    XInteractiveText* GetInteractiveText() const { return mText.get(); }
    void OnLoadField() override;
    /// Text typed or committed by an input method, with the range of the text
    /// it replaces (none: the selection); the rules of a typed character.
    void InputText(const Quarn::unistring& text, int32_t replaceFirst = -1, int32_t replaceLast = -1);
    /// An input method's composition shown in the field, underlined, in place
    /// of the one before; the text committed at its end replaces it.
    void ComposeText(const Quarn::unistring& text, int32_t cursor);
    /// The composition shown, as a range of the field's text; false without one.
    bool GetComposedRange(size_t& start, size_t& end) const;
    /// Selects the range in the entry and in the text engine that shows it.
    Quarn::DBError SelectTextRange(int32_t start, int32_t end);
    /// The text engine's internal errors: code 7 reports 201, codes 2 to 6 report 2013.
    static void OnTextEngineError(void* context, int32_t code);
    /// The scroll step while the mouse drags a selection at `mouse`.
    static Quarn::CoordPoint AutoScrollDelta(Quarn::CoordPoint mouse, void* context);
    /// The step for a point against the visible frame: 2 within 16 units of
    /// an edge, else 10, toward the point; doubled with Alt where the text
    /// reaches beyond that edge.
    static Quarn::CoordPoint AutoScrollStep(const Quarn::CoordRect& text, const Quarn::CoordRect& visible,
                                            Quarn::CoordPoint mouse, bool altDown);
    /// The undo operation of the last reset (1 typing, 4 deleting a selection, 8 clearing).
    int32_t GetUndoOperation() const { return mUndoOperation; }

    // Editing commands, containers and external objects (ActiveObjectEditing.cpp).
    /// The outermost of nested modifications shows the wait cursor for a
    /// container and refreshes what its views show once, when it ends.
    Quarn::DBError BeginModify() override;
    Quarn::DBError EndModify() override;
    /// An interactive container that could not be emptied says so.
    Quarn::DBError DeleteSelection() override;
    Quarn::DBError DoUndo() override;
    Quarn::DBError DoCut() override;
    Quarn::DBError DoCopy() override;
    /// A column's name takes the clipboard's text as one plain line (tabs and
    /// line breaks become spaces) and refuses it with 3951 past 100 characters.
    Quarn::DBError DoPaste(bool plain, bool findRequest) override;
    /// A container opens its content instead.
    Quarn::DBError DoSelectAll() override;
    /// Refused with 102 for a column's name.
    Quarn::DBError InsertData(const Quarn::unistring& text) override;
    /// The object's own commands: 49170 opens the address in the field's text
    /// (web and mail addresses by the shell; an address of the program's own
    /// that runs a script only when the user agrees), 49251 plays a
    /// container's sound, 49253 refreshes a container's display.
    Quarn::DBError DoCommand(uint32_t command) override;
    bool UpdateCommand(uint32_t command) const override;
    /// Opens the file a container refers to with the system.
    Quarn::DBError OpenContainerContent(bool alt);
    Quarn::DBError PlayContainerSound();

protected:
    // The key handlers of each kind; they come with the editing of each kind
    // and consume nothing here.
    virtual bool HandleTextKeyDown(const ViewEvent& event);
    /// Delete empties the container, Space opens its content, other keys beep.
    virtual bool HandleContainerKeyDown(const ViewEvent& event);
    virtual bool HandleOptionSetKeyDown(const ViewEvent& /*event*/) { return false; }
    virtual bool HandlePopupMenuKeyDown(const ViewEvent& /*event*/) { return false; }
    virtual bool HandleButtonKeyDown(const ViewEvent& /*event*/) { return false; }
    virtual bool HandleButtonBarKeyDown(const ViewEvent& /*event*/) { return false; }
    virtual bool HandlePanelTabKeyDown(const ViewEvent& /*event*/) { return false; }
    /// A portal row takes only the delete keys: they delete the row.
    bool HandlePortalRowKeyDown(const ViewEvent& event);

private:
    friend class ActiveObjectKeys;
    OVDocWindow* GetDocWindow() const;
    /// The views of the object fetch its data again.
    void RefreshObjectData();
    /// The first address in a text field's text.
    bool FindURLInField(Quarn::unistring& url) const;
    bool IsRotated() const { return mRotation == 900 || mRotation == 2700; }

    std::unique_ptr<OVFieldPopupMenu_Win> mFieldPopupMenu;
    std::unique_ptr<FieldValidationHandler> mValidationHandler;
    int16_t mRotation{0};
    bool mPortalScrolls{false};
    bool mBoundsFlag{false};
    bool mDrawingByText{false};
    bool mRefocused{false};
    int32_t mLineBreakOption{0};

    // Text editing.
    void SetupTextOptions();
    /// Starts a new undo step for the operation, unless it goes on typing
    /// where the last typing left the caret.
    void ResetTextUndo(int32_t operation);
    /// A caret move ends the run of typing that undo takes back at once.
    void EndTypingRun() { mTypingRun = false; }
    void SyncTextFromEntry();
    /// Writes the text engine's changes and selection into the entry.
    void StoreText();
    bool InputCharacters(const Quarn::unistring& text, int32_t replaceFirst, int32_t replaceLast);
    std::unique_ptr<XInteractiveText> mText;
    int32_t mUndoOperation{0};
    /// The entry's text sequence the text engine last agreed with.
    uint64_t mSyncedTextSequence{0};
    bool mTextSynced{false};
    bool mTypingRun{false};
    size_t mTypingCaret{0};
};
