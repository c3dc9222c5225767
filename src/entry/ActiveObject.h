#pragma once

#include "basekit/RefCountedObj.h"
#include "layout/window/DSActiveObjectBase.h"
#include "entry/PopupWindow.h"
#include "win/WinUser.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn {
class DBValueListIter;
}
class ActiveObjectView;
class PopupWindow;
class FieldValidationHandler;
class LayoutObjectView;
class DSDocWindow;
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
    /// A layout without a field to enter is no fault: nothing is entered.
    Quarn::DBError EnterFirstField() override;
    void OnSetupField(bool byEvent, const ViewEvent* event, int32_t styleState) override;
    void OnEnterField(bool byEvent, const ViewEvent* event) override;
    void OnExitField() override;
    bool OnEnterButton(bool byEvent, const ViewEvent* event) override;
    void OnExitButton() override { Invalidate(); }
    void OnSetupPortal(double scale) override;
    void OnExitPortal() override;
    /// A change of the entry's selection or text made outside the keys (the
    /// Edit commands, Find, an undo) reaches the text engine that shows the
    /// field at once, caret and selection included.
    /// The text shows the new selection, and the formatting bar its look.
    void OnSelectionChange() override;
    void OnTextChange() override { ShowEntryText(); }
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
    /// Takes the entered object's text as the text to edit, unchanged and
    /// whole selected, for the owner (6: a column's title in table view).
    /// kInvalidRequest unless a text entry was entered.
    Quarn::DBError BeginPlainTextEntry(int32_t owner, const Quarn::unistring& text) override;
    /// A column's title renames its field (with save) as the title is left;
    /// other plain entries have nothing to end.
    Quarn::DBError EndTextEntry(bool save) override;
    bool HasOpenPopup() const override;
    /// Input in progress ends; the click that enters a field which selects
    /// its value on entry leaves that selection alone.
    bool AcceptClickInText(bool entering) override;
    /// True while the drop-down window is visible.
    bool IsDropDownShown() const override;
    /// Closes the drop-down window, or opens it.
    void ToggleDropDown() override;
    /// Closes the drop-down window now, unless it is inside one of its own
    /// callbacks: then at the next idle pass.
    void CloseDropDown(bool clearPending, bool clearSubset) override;
    void RevealActiveObject(bool scrollNow, bool b) override;

    /// The text view's focus: a text entry takes or loses the keyboard; other
    /// kinds do nothing.
    void SetFocused(bool focused) override;
    /// Dispatches a key-down by kind; true when the entry consumed it.
    bool HandleKeyDown(const ViewEvent& event);
    bool HandleKey(const ViewEvent& event) override { return HandleKeyDown(event); }
    /// The idle pass: closes the drop-down window a close request asked for
    /// (flag 256), replaying the key it kept or making its exit move, and
    /// opens the one asked for (flag 64).
    void DoIdle();
    /// The active object view of the window's document view; none without views.
    ActiveObjectView* GetActiveObjectView() const;
    /// Reveals the object after entering, unless a click on an unrotated
    /// object entered it.
    void RevealAfterEnter(const ViewEvent* event);

    /// Closes the open drop-down list or calendar.
    void ClosePopupWindow(bool clearTypeAhead, bool clearSubset);

    // Drop-down windows (ActiveObjectDropDown.cpp).
    /// Makes the drop-down window of a field's display type (1 list, 6
    /// calendar; the type-ahead list of an edit box asks with 0).
    using DropDownMaker = std::unique_ptr<PopupWindow> (*)(ActiveObject& active, int32_t displayType);
    /// Opens the field's drop-down list or calendar under it.
    void OpenDropDown(bool activate);
    /// Moves a visible drop-down window to where the object is now.
    bool RepositionDropDown() override;
    /// A shown drop-down is closed and opened again at the next idle pass.
    void DeferDropDownReopen();
    void CommitOpenDropDown() override;
    /// Shows a visible drop-down window in front again; whether it was visible.
    bool RedrawDropDown();
    /// True without a visible drop-down window, else what its commit says.
    bool CommitDropDownIfShown();
    PopupWindow* GetDropDownWindow() const { return mDropDown.get(); }
    /// Text typed while a drop-down window has the keyboard: the field takes
    /// it as typed text; true when the field's text changed.
    bool TypeFromDropDown(const Quarn::unistring& text);
    /// The object's frame in its view's coordinates, cut to what shows of it.
    Quarn::CoordRect GetDropDownAnchorRect() const;
    /// The anchor on the screen, and the screen area of the monitor it lies on;
    /// false while the object has no view in a window.
    bool MapAnchorToScreen(const Quarn::CoordRect& anchor, RECT& screen, RECT& monitor) const;
    void SetDropDownMaker(DropDownMaker maker) { mDropDownMaker = maker; }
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
    XInteractiveText* GetInteractiveText() const override { return mText.get(); }
    XInteractiveText* GetTypedText() override;
    void KeepTypedTextLook(uint8_t alignment, uint16_t lineSpacing) override;
    bool GetTypedParagraphStyle(Quarn::ParagraphStyle& style) const override;
    bool ApplyTypedParagraphStyle(const Quarn::ParagraphStyle& style) override;
    void OnLoadField() override;
    /// Text typed or committed by an input method, with the range of the text
    /// it replaces (none: the selection); the rules of a typed character.
    void InputText(const Quarn::unistring& text, int32_t replaceFirst = -1,
                   int32_t replaceLast = -1) override;
    /// An input method's composition shown in the field, underlined, in place
    /// of the one before; the text committed at its end replaces it.
    void ComposeText(const Quarn::unistring& text, int32_t cursor);
    /// A composition shown in the field starts: over a selection the field is
    /// changed from now on (the selection goes with the first composition),
    /// and the commit that ends it tells the object's change trigger.
    void StartComposition();
    /// A composition shown in the input method's own window starts: that
    /// window draws it in the face of the text at the selection (one of the
    /// keyboard's script when that face lacks its characters) at the
    /// window's zoom, `scale` times the text's size.
    void SetCompositionFont(HWND window, double scale);
    /// The committed text is in: the change trigger of a composition that
    /// replaced a selection runs now.
    void NoteCompositionReplacement();
    /// The composition ended, committed or not.
    void EndComposition() { mCompositionReplaces = false; }
    /// Hands the selected text back to the window's input method to be
    /// converted again: 1 to 50 characters without tabs or line breaks.
    void ReconvertSelection(HWND window);
    /// The most characters the text being edited may hold.
    size_t GetTextLimit() const;
    /// The composition shown, as a range of the field's text; false without one.
    bool GetComposedRange(size_t& start, size_t& end) const;
    /// Selects the range in the entry and in the text engine that shows it.
    Quarn::DBError SelectTextRange(int32_t start, int32_t end) override;
    /// The text engine's internal errors: code 7 reports 201, codes 2 to 6 report 2013.
    static void OnTextEngineError(void* context, int32_t code);
    /// The scroll step while the mouse drags a selection at `mouse`.
    static Quarn::CoordPoint AutoScrollDelta(Quarn::CoordPoint mouse, void* context);
    /// The step for a point against the visible frame: 2 within 16 units of
    /// an edge, else 10, toward the point; doubled with Alt where the text
    /// reaches beyond that edge.
    static Quarn::CoordPoint AutoScrollStep(const Quarn::CoordRect& text, const Quarn::CoordRect& visible,
                                            Quarn::CoordPoint mouse, bool altDown);

    // Editing commands, containers and external objects (ActiveObjectEditing.cpp).
    /// The outermost of nested modifications shows the wait cursor for a
    /// container and refreshes what its views show once, when it ends.
    Quarn::DBError BeginModify() override;
    /// The outermost of them starts an undo step of its own for the
    /// operation (19: a drop); a container keeps the value it held before, so
    /// that undo puts it back.
    Quarn::DBError BeginModify(int32_t undoOperation) override;
    Quarn::DBError EndModify() override;
    /// An interactive container that could not be emptied says so.
    Quarn::DBError DeleteSelection() override;
    /// A container whose value changed since its undo step began gets the
    /// value from before back; asked again, the change comes back.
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
    Quarn::DBError OpenContainerContent(bool alt) override;
    Quarn::DBError PlayContainerSound();

    // Value lists (ActiveObjectValueLists.cpp).
    /// How many entries the drop-down lists.
    int32_t GetValueListEntryCount();
    /// Whether a value equals the text typed ahead.
    bool HasExactValueMatch() const { return mExactValueMatch; }
    /// Whether the field's drop-down list has anything to show: values, or
    /// the other-value or edit-values row.
    bool HasValueListToShow();
    /// Edits the custom values of the field's list in the Edit Values dialog;
    /// true when they changed.
    bool EditOwnValueList();
    /// The user chose in the value-list drop-down: the chosen values are
    /// written, all of them or none; true when the drop-down may close.
    bool CommitDropDownSelection();

    // Typing ahead in an edit box that completes from its value list.
    /// After each typed character: offers the first value that begins with
    /// the paragraph typed (at most 100 characters, the caret at its end),
    /// its rest selected after the caret, and lists the matches when there
    /// are several.
    void AutoCompleteFromValueList();
    /// Restricts the values listed to those that begin with the text; false
    /// when none does.
    bool MatchValueListPrefix(const Quarn::unistring& text);
    /// Puts the rest of the n-th matching value after the caret, selected.
    void ShowAutoCompleteSuggestion(int32_t n);
    /// Takes the completion shown as the paragraph's text; false when none is shown.
    bool AcceptAutoComplete();
    bool IsAutoCompleteShown() const { return mAutoCompleteShown; }

    // Check-box and radio-button sets: items are laid out column by column.
    Quarn::DBError HandleSpecialValueListEntry(size_t n) override;
    /// Moves the keyboard-focus item by an arrow key, wrapping around and
    /// passing over items that are missing, empty or separators.
    void MoveOptionFocus(int32_t keyType);
    /// A key within the double-click time of the last one goes on with the
    /// typed-ahead text; true then, with the key's text appended.
    bool ContinueTypeAhead(const ViewEvent& event);
    /// Focuses the next value at or after the item that begins with the text typed ahead.
    void TypeAheadSelectOption(int32_t start);
    /// Chooses the focused item.
    void ToggleFocusedOption(bool shift);
    /// Chooses item n (from 0): a value is put in or taken out of the field
    /// (a radio value replaces the others unless Shift adds it); the
    /// other-value item asks for a text. `reset` tells that the list was reset.
    Quarn::DBError ChooseValueListItem(int32_t n, bool shift, bool* reset = nullptr);
    /// The field's pop-up menu made from its value list.
    void BuildFieldPopupMenu();
    /// Shows the field's pop-up menu with the field's values checked and
    /// applies the item chosen; without the field's text view it opens at idle.
    void OpenFieldPopupMenu() override;
    /// The menu of the entered field (or chart, or portal), at a point of
    /// the window's layout view, through the menus the program installed.
    void ShowFieldContextMenu(Quarn::CoordPoint point) override;

protected:
    // The key handlers of each kind; they come with the editing of each kind
    // and consume nothing here.
    virtual bool HandleTextKeyDown(const ViewEvent& event);
    /// Delete empties the container, Space opens its content, other keys beep.
    virtual bool HandleContainerKeyDown(const ViewEvent& event);
    virtual bool HandleOptionSetKeyDown(const ViewEvent& event);
    /// Delete keys empty the field, Escape opens its menu.
    virtual bool HandlePopupMenuKeyDown(const ViewEvent& event);
    /// Return or Space presses the button (or button group); other keys beep.
    virtual bool HandleButtonKeyDown(const ViewEvent& event);
    /// A segment of a button bar: the arrows along the bar move to the segment
    /// before or after, Return or Space presses it, other keys beep.
    virtual bool HandleButtonBarKeyDown(const ViewEvent& event);
    /// A tab or slide panel: Left and Right move the keyboard's choice among
    /// the control's panels, Return or Space brings the chosen one in front.
    virtual bool HandlePanelTabKeyDown(const ViewEvent& event);
    /// Enters the segment before or after the entered one: Up and Down on a
    /// vertical bar, Left and Right on a horizontal one; other keys do nothing.
    void MoveButtonBarFocus(int32_t keyType);
    /// Moves the keyboard's choice of panel by Left or Right, without
    /// wrapping; a slide control with its dots hidden takes no keys.
    void MovePanelTabFocus(int32_t keyType);
    /// A portal row takes only the delete keys: they delete the row.
    bool HandlePortalRowKeyDown(const ViewEvent& event);
    /// Shows the view pressed, performs its object's step (a popover button
    /// opens its popover), and lets the pressed look go a moment later.
    void PressButtonView(LayoutObjectView* view);

public:
    /// Brings the panel the keyboard chose in front of its control: the
    /// control's panel-switch trigger runs first, and while its script is
    /// under way the switch waits for it.
    void SwitchToFocusedPanel();

private:
    friend class ActiveObjectKeys;
    DSDocWindow* GetDocWindow() const;
    /// The views of the object fetch its data again; a column's title being
    /// typed is shown anew in its header.
    void RefreshObjectData();
    /// The views of the object take the style of the current record again.
    void RestyleForRecord();
    /// The first address in a text field's text.
    bool FindURLInField(Quarn::unistring& url) const;
    bool IsRotated() const { return mRotation == 900 || mRotation == 2700; }
    /// The tabs of the panel the keyboard left and the one it chose take their looks again.
    void RestylePanels(const Quarn::KTAbstractKey& previous, const Quarn::KTAbstractKey& next);

    /// Takes the drop-down window out of the object, hides and destroys it.
    void DestroyDropDown();
    /// Hands a key a drop-down window kept to the document window.
    void ReplayKeyDown(const CWinKeyDownEvent& key);

    std::unique_ptr<PopupWindow> mDropDown;
    DropDownMaker mDropDownMaker;
    std::unique_ptr<OVFieldPopupMenu_Win> mFieldPopupMenu;
    bool mExactValueMatch{false};
    /// A completion may be offered for what is typed, and one is shown.
    bool mAutoCompletePending{false};
    bool mAutoCompleteShown{false};
    int32_t mSuggestedIndex{0};
    Quarn::unistring mTypeAheadText;
    int64_t mTypeAheadTime{0};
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
    /// The text engine takes the entry's text and selection, unless the
    /// change came from the engine itself.
    void ShowEntryText();
    /// Writes the text engine's changes and selection into the entry.
    void StoreText();
    bool InputCharacters(const Quarn::unistring& text, int32_t replaceFirst, int32_t replaceLast);
    /// Switches the keyboard to the one the entered field asks for.
    void ApplyInputMethodOfField(DSDocWindow& window);
    /// What an input replaces: the composition shown, else the selection.
    size_t GetReplacedLength() const;
    /// The part of the text that fits the limit when `removed` characters go;
    /// a beep refuses the rest.
    Quarn::unistring FitToTextLimit(const Quarn::unistring& text, size_t removed) const;
    std::unique_ptr<XInteractiveText> mText;
    /// The entry's text sequence the text engine last agreed with.
    uint64_t mSyncedTextSequence{0};
    bool mTextSynced{false};
    bool mTypingRun{false};
    bool mCompositionReplaces{false};
    /// The engine's own change is being written into the entry.
    bool mStoringText{false};
    size_t mTypingCaret{0};
    // A container's value before its undo step; it belongs to the step that
    // began at the text sequence noted, and to no later one.
    Quarn::DBData mUndoData;
    uint64_t mUndoDataSequence{0};
    bool mHasUndoData{false};
};
