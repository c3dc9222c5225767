#pragma once

#include "basekit/Coord.h"
#include "basekit/TextStyles.h"
#include "ovengine/OVStyle.h"
#include "dbcore/KTKey.h"
#include "basekit/unistring.h"
#include "viewkit/Forward.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

class LayoutObjectView;
class LayoutView;
class OVDocWindow;
struct ViewEvent;
namespace Quarn {
class LayoutObject;
}

/// The editing of one text object's own text, or a button's label, in layout mode: a caret in the
/// text, the keys typed into it, and the end of the editing, which keeps the
/// new text as one step of the layout's undo. The text shows each change at
/// once; only the end records it.
class LayoutTextEditor {
public:
    explicit LayoutTextEditor(OVDocWindow& window) : mWindow(window) {}
    ~LayoutTextEditor();
    LayoutTextEditor(const LayoutTextEditor&) = delete;
    LayoutTextEditor& operator=(const LayoutTextEditor&) = delete;

    /// Starts editing the text object or button label the view shows, with
    /// the caret at the point (layout-view coordinates) or, without one,
    /// after the text. Any other editing ends first. False for an object
    /// that is neither (an icon-only button), is locked, or whose layout
    /// cannot be changed. `justMade` tells that the object's making was the
    /// last step to undo: left empty, it goes with that step.
    bool Begin(LayoutObjectView& view, const Quarn::CoordPoint* at, bool justMade = false);
    /// Ends the editing; a text that changed becomes one undo step. Nothing
    /// when no text is being edited, or when the object is gone or its text
    /// was changed by something else meanwhile (an undo while typing). A text
    /// object left with no text and nothing drawn around it (no fill, no
    /// border) would be an invisible object: it is removed, with the groups
    /// it leaves empty, in that same step.
    void End();
    bool IsEditing() const { return mObjectKey.GetValue() != 0; }
    bool IsEditing(const Quarn::LayoutObject& object) const;
    /// Moves the caret to the point (layout-view coordinates) of the text being edited.
    void PlaceCaret(LayoutView& layoutView, Quarn::CoordPoint at);

    /// A key while editing: characters are typed at the caret, Backspace and
    /// Delete take one away, Left, Right, Home and End move the caret, Escape
    /// ends the editing. Keys with Control or Alt end the editing and are
    /// left to the menus. True when the key was taken.
    bool HandleKey(const ViewEvent& event);
    /// Types the text at the caret of the text being edited, the caret after
    /// it; false when nothing is edited.
    bool InsertText(const Quarn::unistring& text);

    /// The paragraph settings of the text object being edited, every
    /// attribute enabled: its alignment, indents, line spacing and tab stops.
    /// False for a button's label, a locked object, or when nothing is edited.
    bool GetParagraphStyle(Quarn::ParagraphStyle& style) const;
    /// Gives the edited text object the enabled settings of the style as one
    /// step that Undo takes back. The text typed so far is kept as its own
    /// step first, even when the settings change nothing. False, with nothing changed, when there is no such text
    /// or the settings do not fit it.
    bool ApplyParagraphStyle(const Quarn::ParagraphStyle& style);
    /// The character settings the edited text keeps of its own (its font,
    /// size, weight, slant, colour and face bits in the normal state); false
    /// when nothing is edited.
    bool GetCharacterStyle(Quarn::OVStyle& characters) const;
    /// Gives the edited text the character settings `characters` holds (what
    /// GetCharacterStyle reads; anything else in it is left out, so the text's
    /// box keeps its fill and borders) as one step that Undo takes back; the
    /// text typed so far is kept as its own step first. False, with nothing
    /// changed, when nothing is edited or the object is locked.
    bool ApplyCharacterStyle(const Quarn::OVStyle& characters);
    /// The view the edited text object's text is laid out in; none for a
    /// button's label or when nothing is edited.
    IView* GetParagraphTextView() const;

    const Quarn::unistring& GetText() const { return mText; }
    size_t GetCaret() const { return mCaret; }
    /// The caret's rectangle in layout-view coordinates; empty when no text
    /// is being edited or its view is not shown.
    Quarn::CoordRect GetCaretRect() const;

    /// Shows the caret where it is now, in front of the layout's objects
    /// (again after the views were built anew), and the questionable words.
    void ShowCaret();

    /// The questionable words of the text (start, length), underlined while
    /// it is edited when the file checks spelling as you type; the word the
    /// caret is in or just after is still being typed and is not among them.
    const std::vector<std::pair<size_t, size_t>>& GetMisspellings() const { return mMisspellings; }
    /// The text whose questionable typed word Correct Word reopens (the file
    /// signals such words with a beep or a flash); the null key when none.
    const Quarn::KTSerialKey<9>& GetQuestionedObject() const { return mQuestionedObject; }
    /// The underlines' rectangles in layout-view coordinates, one a line of each word.
    std::vector<Quarn::CoordRect> GetMisspellingRects() const;

private:
    Quarn::LayoutObject* EditedObject() const;
    LayoutObjectView* EditedView() const;
    void SetText(Quarn::unistring text, size_t caret);
    /// Keeps the edited text as one undo step when it changed; true when it did.
    bool RecordEditedText(Quarn::LayoutObject* object, const Quarn::KTAbstractKey& key);
    /// Removes the emptied object and the groups it leaves empty, and sets
    /// the bounds of a group it leaves to those of its other members.
    void RemoveEmptiedObject(Quarn::LayoutObject& object);
    /// The edited object's behaviour leaves it: the object is restyled (a
    /// button's label placed anew) and loses its focus look.
    void LeaveEditedObject();
    void HideCaret();
    /// Checks the text again when it or the caret moved since the last check.
    void RecheckSpelling();
    void ShowMisspellings(IView& container);
    void HideMisspellings();

    OVDocWindow& mWindow;
    Quarn::KTSerialKey<9> mObjectKey;
    Quarn::unistring mOriginal;
    Quarn::unistring mText;
    size_t mCaret{0};
    ViewID mCaretView{0};
    /// The number of undo steps right after the edited object was made; none
    /// for an object that was there before.
    std::optional<size_t> mStepsWhenMade;
    bool mEnding{false};
    std::vector<std::pair<size_t, size_t>> mMisspellings;
    /// What the marks were found in: the text and where its caret stood.
    Quarn::unistring mCheckedText;
    size_t mCheckedCaret{0};
    bool mChecked{false};
    ViewID mMarksView{0};
    Quarn::KTSerialKey<9> mQuestionedObject;
    /// The beep or flash for the word the character just typed at the caret ended.
    void SignalEndedWord();
};
