/*
 * Runs the spelling dialog over the text objects of a layout: all of them, the chosen ones, or a
 * single word. Both entry points first end any text editing, then hand a LayoutSpellWalk to
 * RunSpellCheckOver. The walk gathers object keys once and goes forward through them. FindNext,
 * Replace and Skip share the current object, the word's place and the resume position, so FindNext
 * has to find a word before the other two can act on it.
 */
#include "commands/LayoutSpelling.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "entry/SpellChecker.h"
#include "entry/SpellCommands.h"
#include "entry/SpellTyping.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/PanelLayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/LayoutViewController.h"
#include "layout/render/WindowRefreshCoordinator.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/views/LayoutTextEditor.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "ovengine/CommandManager.h"
#include "ovengine/DotLayoutObject.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/TabLayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ui/dialogs/ErrorReporting.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

/// The object is locked: its text cannot change.
constexpr int32_t kLockedObject = 3312;

/// The layout's text objects, one after another, each word the checker
/// questions in turn.
class LayoutSpellWalk : public SpellWalk {
public:
    /// With `only` set, the objects of those keys alone.
    LayoutSpellWalk(OVDocWindow& window, SpellChecker& checker, const std::vector<uint64_t>* only)
        : mWindow(window), mChecker(checker) {
        // A null `only` takes every non-empty text object, while an empty list takes none.
        if (const Quarn::OVLayout* layout = window.GetLayout())
            for (const auto& object : layout->GetObjectStore())
                if (object->GetType() == Quarn::LayoutObject::kTextObject && !object->GetText().empty() &&
                    (!only || std::ranges::find(*only, object->GetKey().GetValue()) != only->end())) {
                    // Keys are kept instead of pointers, so each step looks the object up again.
                    // FindNext treats a failed lookup as empty text and moves on.
                    Quarn::KTSerialKey<9> key;
                    key = object->GetKey();
                    mObjects.push_back(key);
                }
    }

    /// The walk over characters [start, end) of its first object alone.
    void LimitTo(size_t start, size_t end) {
        // Call this before the first FindNext. The range end is not reset when the walk reaches
        // another object, so a limited walk is made over one key, as CorrectLayoutWord does.
        mResume = start;
        mRangeEnd = end;
    }

    // Searches the current object from mResume and moves to the next object when nothing is left
    // to question. True leaves the word in mWord and its place in mWordStart; false means the
    // objects have run out, and mWord is then empty.
    bool FindNext() override {
        mWord.clear();
        while (mIndex < mObjects.size()) {
            const Quarn::LayoutObject* object = Object();
            const Quarn::unistring text = object ? object->GetText() : Quarn::unistring();
            // The range end may lie past the text, so the smaller of the two counts. The test
            // below also keeps `limit - mResume`, which is unsigned, from wrapping: with 5
            // characters and mResume at 5 no search is made.
            const size_t limit = std::min(text.size(), mRangeEnd);
            const auto found = mResume < limit ? mChecker.FindQuestionable(text, mResume, limit - mResume, true)
                                               : std::vector<SpellChecker::Questionable>();
            if (found.empty()) {
                ++mIndex;
                mResume = 0;
                continue;
            }
            mWordStart = found.front().start;
            mWord = text.substr(mWordStart, found.front().length);
            // A word changed before with Change All is changed alike without asking.
            const Quarn::unistring ascii = SpellChecker::FullwidthToAscii(mWord);
            // Remembered words are stored in their ASCII form, so a fullwidth spelling matches the
            // same word typed in ASCII.
            const auto same = std::find_if(mChangeAll.begin(), mChangeAll.end(),
                                           [&](const auto& pair) { return pair.first == ascii; });
            if (same == mChangeAll.end()) {
                mChecker.CountQuestionable();
                RevealCurrentPanel();
                return true;
            }
            // With a word at hand, Replace moves mResume past it on success and, through Skip, on
            // failure, so the loop does not meet the same word again.
            const Quarn::unistring replacement = same->second;
            (void)Replace(replacement, true);
            mWord.clear();
        }
        return false;
    }

    const Quarn::unistring& GetWord() const override { return mWord; }

    Quarn::unistring GetContext(double availableWidth) const override {
        const Quarn::LayoutObject* object = Object();
        if (!object || mWord.empty()) return {};
        return SpellingContext(object->GetText(), mWordStart, mWord.size(), availableWidth);
    }

    // Rewrites the found word in its object's text and then adjusts the range end and the resume
    // position to the new length. A locked object or a failed undo snapshot is reported and the
    // word is passed over. Without an object or a word nothing happens.
    Quarn::DBError Replace(const Quarn::unistring& replacement, bool automatic) override {
        Quarn::LayoutObject* object = Object();
        if (!object || mWord.empty()) return {};
        if (object->IsLocked()) {
            Skip();
            const Quarn::DBError locked(kLockedObject);
            ReportError(locked);
            return locked;
        }
        // FindNext passes `automatic` as true when it repeats a remembered change, so the pair is
        // not stored a second time.
        if (!automatic) mChangeAll.emplace_back(SpellChecker::FullwidthToAscii(mWord), replacement);
        // The first character decides the width: a word that begins with a fullwidth letter gets
        // its replacement in fullwidth too. mWord is known to be non-empty here.
        const Quarn::unistring written =
            SpellChecker::IsFullwidthLetter(mWord[0]) ? SpellChecker::AsciiToFullwidth(replacement) : replacement;
        // Every change of the check is one step of the layout's undo, taken
        // before the first; a check that changes nothing leaves none.
        if (!mStepTaken) {
            if (Quarn::DBError error = PushLayoutUndoSnapshot(mWindow, Quarn::kUndoOutsideChange, 0, true, true);
                error.IsError()) {
                ReportError(error);
                Skip();
                return error;
            }
            mStepTaken = true;
        }
        Quarn::unistring text = object->GetText();
        text.replace(mWordStart, mWord.size(), written);
        // The limit moves with the text: an end of 10 becomes 12 when 5 characters give way to 7.
        // The value npos means no limit and must stay as it is, since adding to it would wrap.
        if (mRangeEnd != Quarn::unistring::npos) mRangeEnd = mRangeEnd + written.size() - mWord.size();
        object->SetText(text);
        if (Quarn::OVLayout* layout = mWindow.GetLayout()) layout->SetDirty(true);
        // The search goes on after the new text, so the replacement itself is not questioned. A
        // word at 4 replaced by 7 characters resumes at 11.
        mResume = mWordStart + written.size();
        ShowChangedText(object->GetKey());
        return {};
    }

    void Skip() override { mResume = mWordStart + mWord.size(); }

    bool IsFieldEditable() const override {
        const Quarn::LayoutObject* object = Object();
        return object && !object->IsLocked();
    }

private:
    // Null when the window has no layout, the walk is past its last object or the store has none
    // for the key; callers must test it.
    Quarn::LayoutObject* Object() const {
        Quarn::OVLayout* layout = mWindow.GetLayout();
        return layout && mIndex < mObjects.size() ? layout->GetObjectStore().Get(mObjects[mIndex]) : nullptr;
    }

    // Null as soon as one link of the chain is absent; callers then work without views.
    LayoutView* GetLayoutView() const {
        DocViewController* controller = mWindow.GetDocViewController();
        LayoutViewController* layoutController = controller ? controller->GetLayoutViewController() : nullptr;
        return layoutController ? layoutController->GetLayoutView() : nullptr;
    }

    /// A word in a text on a tab or slide panel behind another is shown: the
    /// panel and every panel it lies in come to the front, the outermost first.
    /// A panel whose view is not made yet comes forward in the layout, which
    /// its view follows when it is made.
    void RevealCurrentPanel() {
        Quarn::OVLayout* layout = mWindow.GetLayout();
        const Quarn::LayoutObject* object = Object();
        if (!layout || !object) return;
        Quarn::LayoutObjectStore& store = layout->GetObjectStore();
        LayoutView* layoutView = GetLayoutView();
        const std::vector<Quarn::LayoutObject*> ancestors = store.GetAncestors(*object);
        bool moved = false;
        for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
            const auto* tab = dynamic_cast<const Quarn::TabLayoutObject::Panel*>(*it);
            const auto* slide = dynamic_cast<const Quarn::DotLayoutObject::Panel*>(*it);
            // Ancestors that are neither tab nor slide panels hide nothing here and are passed
            // over, as are panels already in front.
            if (!tab && !slide) continue;
            if (tab ? tab->IsActivePanel(store) : slide->IsActivePanel(store)) continue;
            if (auto* view = layoutView ? dynamic_cast<PanelLayoutObjectView*>(
                                              layoutView->FindViewForObjectKey((*it)->GetKey(), 1, false))
                                        : nullptr)
                view->BringToFront(true);
            else
                moved |= tab ? tab->MakePanelActive(store) : slide->MakePanelActive(store);
        }
        // Only panels brought forward in the layout itself set `moved`; those brought forward
        // through their view do not ask for this refresh.
        if (moved) mWindow.GetRefreshCoordinator().RequestFullRefresh();
    }

    /// The object's view takes its new text at once.
    void ShowChangedText(const Quarn::KTAbstractKey& key) {
        LayoutView* layoutView = GetLayoutView();
        LayoutObjectView* view = layoutView ? layoutView->FindViewForObjectKey(key, 1, false) : nullptr;
        if (!view) return;
        // The proxy's data is invalidated first, so whatever the message sets off finds it already
        // marked as out of date.
        if (LayoutObjectRenderProxy* proxy = view->GetRenderProxy()) proxy->InvalidateData();
        view->HandleViewMessage(LayoutObjectRenderProxyManager::kContentsChangedMessage);
    }

    OVDocWindow& mWindow;
    SpellChecker& mChecker;
    std::vector<Quarn::KTSerialKey<9>> mObjects;
    size_t mIndex{0};
    // Offset in the current object's text where the next search begins; back to 0 for each new
    // object.
    size_t mResume{0};
    size_t mRangeEnd{Quarn::unistring::npos};
    size_t mWordStart{0};
    Quarn::unistring mWord;
    // Set once per walk, after the undo snapshot succeeds; a failed snapshot is tried again at the
    // next replacement.
    bool mStepTaken{false};
    // Pairs of a word's ASCII form and its replacement as given, before any widening. They live as
    // long as the walk, so a new check starts with none.
    std::vector<std::pair<Quarn::unistring, Quarn::unistring>> mChangeAll;
};

} // namespace

Quarn::DBError CheckLayoutSpelling(OVDocWindow& window, bool selectedOnly) {
    SpellChecker* checker = GetSpellChecker();
    if (!checker) return {};
    std::vector<uint64_t> chosen;
    // The selection is read as keys before the editing ends below.
    if (const Quarn::OVLayout* layout = window.GetLayout(); selectedOnly && layout)
        for (const auto& object : layout->GetObjectStore())
            if (object->IsSelected()) chosen.push_back(object->GetKey().GetValue());
    // Text being typed into an object is kept first, as its own step.
    if (DocViewController* controller = window.GetDocViewController())
        if (ProLayoutViewController* layout = controller->GetLayoutViewController()) {
            LayoutTextEditor& editor = layout->GetTextEditor();
            // The object being typed into must be found before End, after which the editor no
            // longer reports it. A key that is also selected may be listed twice; the walk only
            // tests membership, so the object is still visited once.
            if (const Quarn::OVLayout* layoutModel = window.GetLayout(); editor.IsEditing() && layoutModel)
                for (const auto& object : layoutModel->GetObjectStore())
                    if (editor.IsEditing(*object)) chosen.push_back(object->GetKey().GetValue());
            editor.End();
        }
    // Without `selectedOnly` the walk gets null and covers all text objects, even if the loop
    // above added a key.
    LayoutSpellWalk walk(window, *checker, selectedOnly ? &chosen : nullptr);
    RunSpellCheckOver(&window, walk, true);
    return {};
}

Quarn::DBError CorrectLayoutWord(OVDocWindow& window) {
    SpellChecker* checker = GetSpellChecker();
    DocViewController* controller = window.GetDocViewController();
    ProLayoutViewController* layout = controller ? controller->GetLayoutViewController() : nullptr;
    if (!checker || !layout || !IsCorrectWordAvailable()) return {};
    LayoutTextEditor& editor = layout->GetTextEditor();
    // A key of 0 means that no object holds a questioned word.
    if (editor.GetQuestionedObject().GetValue() == 0) return {};
    // Key and range are copied before End, so that ending the editing cannot change them.
    const std::vector<uint64_t> only{editor.GetQuestionedObject().GetValue()};
    size_t start = 0, end = 0;
    GetLastQuestionableWord(start, end);
    // The word's text is kept first, as its own step.
    editor.End();
    LayoutSpellWalk walk(window, *checker, &only);
    walk.LimitTo(start, end);
    RunSpellCheckOver(&window, walk, true, true);
    return {};
}
