#pragma once

#include "basekit/Coord.h"
#include "basekit/TextStyles.h"
#include "ovengine/ActiveObjectBase.h"

struct ViewEvent;
class XInteractiveText;

/// The shared client tier's active object, over the engine's: it keeps no
/// data of its own and declares what every platform's active object adds for
/// the views, the document window and the dialogs, with empty defaults.
class DSActiveObjectBase : public Quarn::ActiveObjectBase {
public:
    /// Entry states: 0 nothing entered; 7 an entry that no view stands for.
    static constexpr int32_t kNoEntry = kNoObject;
    static constexpr int32_t kViewlessEntry = kExitedKind;

    using Quarn::ActiveObjectBase::ActiveObjectBase;

    virtual int32_t GetEntryState() const { return GetKind(); }
    /// The editable text of a field being typed into in browse mode; none otherwise.
    virtual XInteractiveText* GetTypedText() { return nullptr; }
    /// Keeps the look given to the typed text with the entry's value: its
    /// runs, and the alignment (0 the field's, 1 left to 4 full) and line
    /// spacing (hundredths of a line, 0 the field's) of its lines.
    virtual void KeepTypedTextLook(uint8_t /*alignment*/, uint16_t /*lineSpacing*/) {}
    /// The paragraph settings of the typed text (alignment, line spacing in
    /// lines, indents and tab stops, lengths in points), every one enabled;
    /// false when no text is being typed into.
    virtual bool GetTypedParagraphStyle(Quarn::ParagraphStyle& /*style*/) const { return false; }
    /// Gives the typed text the enabled settings of the style as one step
    /// that Undo takes back; false when there is no such text or it may not
    /// change, or the settings do not fit it (nothing changes then).
    virtual bool ApplyTypedParagraphStyle(const Quarn::ParagraphStyle& /*style*/) { return false; }
    /// The portal row being edited; the null key when the entry is not in a portal.
    const Quarn::KTSerialKey<9>& GetActiveRowKey() const { return GetPortalRow(); }
    /// Puts the active object back into its view after the views were laid out again.
    virtual void ReenterView() {}
    /// Brings what its view shows of the entry (focus, selection) up to date.
    virtual void RefreshViewState() {}
    /// The keys of data entry; false when the key is not the entry's.
    virtual bool HandleKey(const ViewEvent& /*event*/) { return false; }
    /// Scrolls its own content (a portal, a text) by lines at the wheel's point;
    /// false when it has nothing to scroll.
    virtual bool ScrollSelf(int32_t /*lines*/) { return false; }
    virtual void SetFocused(bool focused) { mFocused = focused; }
    bool IsFocused() const { return mFocused; }

    // What the program adds to the engine's operations, in their order.
    /// A text entry that is no field value (a column header's name, a find value).
    virtual Quarn::DBError BeginPlainTextEntry(int32_t /*owner*/, const Quarn::unistring& /*text*/) {
        return Quarn::DBError();
    }
    virtual Quarn::DBError EndTextEntry(bool /*save*/) { return Quarn::DBError(); }
    /// Layout-mode text is edited in place by the layout's own text editor
    /// (layoutmode/views/LayoutTextEditor.h), never by the active object:
    /// asked to, it refuses rather than pretend it edited anything.
    virtual Quarn::DBError BeginLayoutTextEdit(const Quarn::KTAbstractKey& /*objectKey*/) {
        return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    }
    virtual Quarn::DBError CommitLayoutTextEdit() { return Quarn::DBError(Quarn::DBError::kInvalidRequest); }
    virtual void ReservedOperation1() {}
    virtual bool AcceptClickInText(bool /*entering*/) { return true; }
    virtual void NoteTextChanged(bool /*spellingPass*/) {}
    virtual void ToggleDropDown() {}
    virtual void OpenFieldPopupMenu() {}
    virtual void ShowFieldContextMenu(Quarn::CoordPoint /*point*/) {}
    virtual bool HasOpenPopup() const { return false; }
    virtual void CommitOpenDropDown() {}
    virtual void RevealActiveObject(bool /*scrollNow*/, bool /*b*/) {}
    /// After the window's refresh flush: the object follows its views' new state.
    virtual void UpdateAfterFlush(bool /*afterFlush*/, bool /*argument*/) {}
    virtual bool ChooseValueListItem(int32_t /*item*/) { return false; }
    virtual bool RepositionDropDown() { return false; }
    virtual void ChooseValueListItemAt(int32_t item) { (void)ChooseValueListItem(item); }
    virtual bool IsDropDownShown() const { return false; }
    virtual void CloseDropDown(bool /*clearPending*/, bool /*clearSubset*/) {}
    /// The active object view attached a view to the entry; nothing here.
    virtual void OnViewAttached() {}
    /// The object's own commands (open the address in its text, play or
    /// refresh a container) and whether it offers them; none here.
    virtual Quarn::DBError DoCommand(uint32_t /*command*/) { return Quarn::DBError(); }
    virtual bool UpdateCommand(uint32_t /*command*/) const { return false; }

    // What the layout's views ask of the entry.
    /// The entry's interactive text, whatever it edits; none here.
    virtual XInteractiveText* GetInteractiveText() const { return nullptr; }
    /// Opens the file a container refers to with the system; refused here.
    virtual Quarn::DBError OpenContainerContent(bool /*alt*/) {
        return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    }
    /// Types the text into the entry's text as the keyboard would, over the
    /// range given (none: the selection); nothing here.
    virtual void InputText(const Quarn::unistring& /*text*/, int32_t /*replaceFirst*/ = -1,
                           int32_t /*replaceLast*/ = -1) {}
    /// Selects the range of the entry's text; refused here.
    virtual Quarn::DBError SelectTextRange(int32_t /*start*/, int32_t /*end*/) {
        return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    }
    /// Begins a change of the entered value that Undo names by the operation; refused here.
    using Quarn::ActiveObjectBase::BeginModify;
    virtual Quarn::DBError BeginModify(int32_t /*undoOperation*/) {
        return Quarn::DBError(Quarn::DBError::kInvalidRequest);
    }

private:
    bool mFocused{false};
};
