#include "layoutmode/views/LayoutTextEditor.h"

#include "ovengine/ThemeDef.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/auxviews/RulerViewController.h"
#include "docwindow/controllers/DocViewController.h"
#include "docwindow/controllers/ScrollerViewController.h"
#include "entry/SpellTyping.h"
#include "layoutmode/views/ProLayoutViewController.h"
#include "layout/objects/ButtonLayoutObjectView.h"
#include "layout/objects/ITextViewTextObjectProvider.h"
#include "layout/objects/TextView.h"
#include "layout/objects/behaviors/LayoutObjectBehavior.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/boxes/StyleConverter.h"
#include "layoutmode/commands/LMU_Command.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/commands/LayoutTextEditContext.h"
#include "layoutmode/views/LayoutModeLayers.h"
#include "layoutmode/views/SelectionViewManager.h"
#include "ovengine/CommandManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "platkit/XKeyDown.h"
#include "platkit/XText.h"
#include "ui/dialogs/AppUIState.h"
#include "viewkit/BaseView.h"
#include "viewkit/IGraphics.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

#include <algorithm>
#include <cmath>
#include <utility>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;

namespace {

/// The caret: a thin bar in front of the layout's objects, which takes no click.
class TextCaretView : public BaseView {
public:
    TextCaretView() { SetDoesDrawContent(true); }
    IView* HitTest(CoordPoint) override { return nullptr; }
    void DrawView(IGraphics& graphics, const CoordRect&) override {
        graphics.SetFillColor(igColor::kBlack);
        graphics.FillRect(GetBounds());
    }
};

/// The questionable words of the text being edited: a red wavy line under
/// each, in front of the layout's objects; it takes no click.
class MisspellingMarksView : public BaseView {
public:
    MisspellingMarksView() { SetDoesDrawContent(true); }
    IView* HitTest(CoordPoint) override { return nullptr; }
    /// The words' rectangles, in the coordinates of the view's parent.
    void SetMarks(const std::vector<CoordRect>& marks) {
        CoordRect frame = marks.front();
        for (const CoordRect& mark : marks)
            frame = frame.Union(mark);
        SetFrame(frame);
        mMarks.clear();
        for (const CoordRect& mark : marks)
            mMarks.push_back({mark.x - frame.x, mark.y - frame.y, mark.width, mark.height});
        NeedsDisplay(true);
    }
    void DrawView(IGraphics& graphics, const CoordRect&) override {
        graphics.SaveState();
        graphics.SetStrokeColor({0.86f, 0.0f, 0.0f, 1.0f});
        graphics.SetStrokeWidth(1.0);
        for (const CoordRect& mark : mMarks) {
            const double bottom = double(mark.y + mark.height) - 1.5;
            const double from = double(mark.x);
            const double to = double(mark.x + mark.width);
            graphics.BeginPath();
            graphics.MoveToPoint({Coord(from), Coord(bottom)});
            int step = 0;
            for (double x = from + 2; x <= to + 0.01; x += 2, ++step)
                graphics.AddLineToPoint({Coord(x), Coord(step % 2 == 0 ? bottom - 2 : bottom)});
            graphics.StrokePath();
        }
        graphics.RestoreState();
    }

private:
    std::vector<CoordRect> mMarks;
};

/// The horizontal ruler measures the text edited: it is drawn again when the
/// editing starts or ends and when the text's paragraphs change.
void RedrawTextRuler(OVDocWindow& window) {
    ScrollerViewController* scroller = window.GetScrollerViewController();
    RulerViewController* ruler = scroller ? scroller->GetHorizontalRulerController() : nullptr;
    if (ruler && ruler->IsAttached()) ruler->Redraw();
}

LayoutView* LayoutViewOf(OVDocWindow& window) {
    DocViewController* controller = window.GetDocViewController();
    LayoutViewController* layout = controller ? controller->GetLayoutViewController() : nullptr;
    return layout ? layout->GetLayoutView() : nullptr;
}

/// The layer container layout mode puts in front of the objects.
IView* FrontLayerContainer(LayoutView& layoutView) {
    for (IView* child : layoutView.GetChildren()) {
        auto* layer = dynamic_cast<LayoutModeLayer*>(child);
        if (layer && layer->GetKind() == LayoutModeLayer::kFrontLayerContainer) return layer;
    }
    return nullptr;
}

/// The text a view shows in its own text view, and that view: a text
/// object's text, a button's label; none for other views.
struct ShownText {
    TextView* view{nullptr};
    XText* text{nullptr};
};
ShownText ShownTextOf(LayoutObjectView* view) {
    auto* provider = dynamic_cast<ITextViewTextObjectProvider*>(view);
    auto* textView = view ? dynamic_cast<TextView*>(view->GetTextView()) : nullptr;
    if (!provider || !textView) return {};
    return {textView, provider->AcquireTextObject()};
}

/// Whether the object's own text is edited in place: a text object's, or
/// the label of a button shown with one.
bool HasEditableText(LayoutObjectView& view, const LayoutObject& object) {
    if (object.GetType() == LayoutObject::kTextObject) return true;
    auto* button = dynamic_cast<ButtonLayoutObjectView*>(&view);
    // While a modeless dialog is up the layout is the dialog's to change.
    return button && button->IsInteractiveTextEnabled() && !GetCurrentModelessDialog();
}

/// Shows the object's new text in its view at once: a text object takes it
/// as new contents, a button as new data for its label.
void TellTextChanged(LayoutObjectView& view) {
    if (LayoutObjectRenderProxy* proxy = view.GetRenderProxy()) proxy->InvalidateData();
    view.HandleViewMessage(dynamic_cast<ButtonLayoutObjectView*>(&view)
                               ? LayoutObjectRenderProxyManager::kDataChangedMessage
                               : LayoutObjectRenderProxyManager::kContentsChangedMessage);
}

/// Whether the object's view draws nothing but its text: no fill, and no
/// border side that shows (a style, a width and a colour).
bool DrawsOnlyItsText(LayoutObjectView& view) {
    const StyleConverter style(view.GetBounds(), view.GetObjectStyle(), Quarn::OVStyle::kSelf,
                               Quarn::OVStyle::kNormal);
    if (style.GetBackgroundFillKind() != StyleConverter::kNoFill) return false;
    using P = Quarn::OVStyle::Property;
    constexpr struct {
        P style, width, color;
    } kSides[] = {
        {P::kBorderLeftStyle, P::kBorderLeftWidth, P::kBorderLeftColor},
        {P::kBorderTopStyle, P::kBorderTopWidth, P::kBorderTopColor},
        {P::kBorderRightStyle, P::kBorderRightWidth, P::kBorderRightColor},
        {P::kBorderBottomStyle, P::kBorderBottomWidth, P::kBorderBottomColor},
    };
    for (const auto& side : kSides) {
        const int32_t kind = style.GetBorderStyle(side.style);
        if (kind == Quarn::OVStyle::kBorderNone || kind == Quarn::OVStyle::kBorderHidden || kind == 0)
            continue;
        if (style.GetBorderWidth(side.width) > 0 && style.GetColor(side.color).HasColorFill()) return false;
    }
    return true;
}

} // namespace

LayoutTextEditor::~LayoutTextEditor() {
    HideCaret();
    HideMisspellings();
}

LayoutObject* LayoutTextEditor::EditedObject() const {
    Quarn::OVLayout* layout = mWindow.GetLayout();
    return IsEditing() && layout ? layout->GetObjectStore().Get(mObjectKey) : nullptr;
}

LayoutObjectView* LayoutTextEditor::EditedView() const {
    LayoutView* layoutView = LayoutViewOf(mWindow);
    return IsEditing() && layoutView ? layoutView->FindViewForObjectKey(mObjectKey, 1, false) : nullptr;
}

bool LayoutTextEditor::IsEditing(const LayoutObject& object) const {
    return IsEditing() && object.GetKey() == mObjectKey;
}

bool LayoutTextEditor::Begin(LayoutObjectView& view, const CoordPoint* at, bool justMade) {
    LayoutObject* object = view.GetLayoutObject();
    if (object && IsEditing(*object)) {
        if (at && view.GetEnclosingLayoutView()) PlaceCaret(*view.GetEnclosingLayoutView(), *at);
        return true;
    }
    End();
    SelectionViewManager* selection = mWindow.GetSelectionViewManager();
    if (!object || !HasEditableText(view, *object) || object->IsLocked() || !selection ||
        !selection->ReloadLayout())
        return false;
    // The caret is placed in the view's text view: a view not drawn yet makes it now.
    view.BuildSubviewsIfNeeded();
    view.LayoutIfNeeded(false);
    mObjectKey = object->GetKey();
    mOriginal = mText = object->GetText();
    mCaret = mText.size();
    mStepsWhenMade.reset();
    if (justMade) mStepsWhenMade = mWindow.GetLayoutUndoManager().GetUndoCount();
    if (LayoutView* layoutView = view.GetEnclosingLayoutView(); at && layoutView)
        PlaceCaret(*layoutView, *at);
    ShowCaret();
    RedrawTextRuler(mWindow);
    return true;
}

void LayoutTextEditor::PlaceCaret(LayoutView& layoutView, CoordPoint at) {
    const ShownText shown = ShownTextOf(EditedView());
    TextView* textView = shown.view;
    XText* text = shown.text;
    if (!textView || !text) return;
    mCaret = std::min(text->GetOffsetAtPoint(layoutView.ConvertPointToView(at, textView)), mText.size());
    ShowCaret();
}

void LayoutTextEditor::End() {
    // Keeping the step ends any text editing first, which is this one.
    if (!IsEditing() || mEnding) return;
    mEnding = true;
    HideCaret();
    HideMisspellings();
    mMisspellings.clear();
    mChecked = false;
    LayoutObject* object = EditedObject();
    const Quarn::KTSerialKey<9> key = mObjectKey;
    LayoutObjectView* view = EditedView();
    // Something else (an undo while typing) may have changed the object's
    // text meanwhile: then it is no longer the editor's to remove.
    const bool remove = object && object->GetType() == LayoutObject::kTextObject && mText.empty() &&
                        object->GetText().empty() && view && DrawsOnlyItsText(*view);
    const bool recorded = !remove && RecordEditedText(object, key);
    // The frame widens to the text typed and stays on the layout, within the
    // text's step: undone, the old frame comes back with the old text.
    bool refitted = false;
    if (recorded && object->GetType() == LayoutObject::kTextObject && mWindow.GetLayout()) {
        const CoordRect had = object->GetBounds();
        LayoutTextEditContext context(*mWindow.GetLayout(), *object, Quarn::OVStyle::kNormal);
        refitted = context.ApplyBounds(true, true, true, false) && !(object->GetBounds() == had);
    }
    // The object is left while it is still the one edited: its behaviour
    // tells the edited object from others.
    if (object) LeaveEditedObject();
    if (remove) RemoveEmptiedObject(*object);
    mObjectKey = Quarn::KTSerialKey<9>();
    mStepsWhenMade.reset();
    mEnding = false;
    RedrawTextRuler(mWindow);
    // Its views are built again around the new frame once it is left.
    if (refitted) RequestLayoutViewUpdate(mWindow);
}

void LayoutTextEditor::RemoveEmptiedObject(LayoutObject& object) {
    Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!layout) return;
    Quarn::CommandManager& undo = mWindow.GetLayoutUndoManager();
    // Its knobs go with it.
    if (LayoutObjectView* view = EditedView(); view && mWindow.GetSelectionViewManager())
        mWindow.GetSelectionViewManager()->DeselectView(*view);
    object.Select(false);
    // The step to undo brings the object back with the text it had.
    object.SetText(mOriginal);
    if (mStepsWhenMade && *mStepsWhenMade == undo.GetUndoCount() && mOriginal.empty()) {
        // A text made and left without a letter was never there: its making
        // goes from the steps rather than a second step taking it away.
        undo.DeleteLastCommand(true, true);
    } else if (PushLayoutUndoSnapshot(mWindow, Quarn::kUndoTextTool, 0, true, true).IsError()) {
        // Without a step the object stays as it was, rather than vanish for good.
        if (LayoutObjectView* view = EditedView()) TellTextChanged(*view);
        return;
    }
    Quarn::LayoutObjectStore& store = layout->GetObjectStore();
    const std::vector<LayoutObject*> above = store.GetAncestors(object);
    (void)store.Remove(object.GetKey());
    for (LayoutObject* group : above) {
        // A group that acts as a button keeps its script even without members.
        if (group->GetType() != LayoutObject::kGroupObject || group->IsButton()) break;
        const std::vector<LayoutObject*> members = store.GetChildren(group->GetKey());
        if (members.empty()) {
            (void)store.Remove(group->GetKey());
            continue;
        }
        if (auto* fitted = dynamic_cast<Quarn::GroupLayoutObject*>(group))
            (void)fitted->UpdateBoundsBasedOnChildren(store);
    }
    layout->SetDirty(true);
    RequestLayoutViewUpdate(mWindow);
}

void LayoutTextEditor::LeaveEditedObject() {
    LayoutObjectView* view = EditedView();
    if (const std::shared_ptr<LayoutObjectBehavior>& behavior = view ? view->GetBehavior() : nullptr; behavior)
        behavior->ExitObject(nullptr);
}

bool LayoutTextEditor::RecordEditedText(LayoutObject* object, const Quarn::KTAbstractKey& key) {
    // Something else (an undo while typing) may have changed the object: its
    // text is then no longer the editor's to record.
    if (!object || !(object->GetText() == mText) || mText == mOriginal) return false;
    object->SetText(mOriginal);
    // Without its step the text goes back to what it was, rather than stay
    // as a change that cannot be undone. (The count of steps cannot tell: at
    // the undo limit a new step pushes the oldest out.)
    const bool recorded = !PushLayoutUndoSnapshot(mWindow, Quarn::kUndoTextTool, 0, true, true).IsError();
    if (recorded) {
        object->SetText(mText);
        if (Quarn::OVLayout* layout = mWindow.GetLayout()) layout->SetDirty(true);
    }
    if (LayoutView* layoutView = LayoutViewOf(mWindow))
        if (LayoutObjectView* view = layoutView->FindViewForObjectKey(key, 1, false)) {
            TellTextChanged(*view);
        }
    return recorded;
}

namespace {

/// The edited object whose paragraphs may be set: a text object that is not locked.
bool TakesParagraphs(const LayoutObject* object) {
    return object && object->GetType() == LayoutObject::kTextObject && !object->IsLocked();
}

} // namespace

bool LayoutTextEditor::GetParagraphStyle(Quarn::ParagraphStyle& style) const {
    using P = Quarn::ParagraphStyle;
    const LayoutObject* object = EditedObject();
    const ShownText shown = ShownTextOf(EditedView());
    if (!TakesParagraphs(object) || !shown.text) return false;
    const P& own = object->GetParagraphStyle();
    style = {};
    // The alignment is the object's style's, as the text shows it.
    style.SetAlignment(shown.text->GetAlignment() + 1);
    for (const auto& [bit, which] : {std::pair{P::kIndentLeft, P::kMeasureIndentLeft},
                                     std::pair{P::kIndentRight, P::kMeasureIndentRight},
                                     std::pair{P::kIndentFirst, P::kMeasureIndentFirst}})
        style.SetMeasure(which, own.IsEnabled(bit) ? own.GetMeasure(which) : 0.0);
    const bool points = own.IsEnabled(P::kLeading | P::kLeadingUnits) && own.GetLeadingUnits() != 0;
    style.SetMeasure(P::kMeasureLeading, own.IsEnabled(P::kLeading) ? own.GetMeasure(P::kMeasureLeading) : 1.0);
    style.SetLeadingUnits(points ? 1 : 0);
    style.SetTabs(own.IsEnabled(P::kTabs) ? own.GetTabs() : std::vector<P::TabInfo>{});
    return true;
}

bool LayoutTextEditor::ApplyParagraphStyle(const Quarn::ParagraphStyle& style) {
    using P = Quarn::ParagraphStyle;
    LayoutObject* object = EditedObject();
    Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!TakesParagraphs(object) || !layout) return false;
    P stored = object->GetParagraphStyle();
    int32_t alignment = 0;
    if (style.IsEnabled(P::kAlignment)) {
        alignment = style.GetAlignment();
        if (alignment < Quarn::OVStyle::kAlignLeft || alignment > Quarn::OVStyle::kAlignJustify) return false;
    }
    for (const auto& [bit, which] : {std::pair{P::kIndentLeft, P::kMeasureIndentLeft},
                                     std::pair{P::kIndentRight, P::kMeasureIndentRight},
                                     std::pair{P::kIndentFirst, P::kMeasureIndentFirst}}) {
        if (!style.IsEnabled(bit)) continue;
        const double value = style.GetMeasure(which);
        if (!std::isfinite(value) || (which != P::kMeasureIndentFirst && value < 0)) return false;
        stored.SetMeasure(which, value);
    }
    // The first line never starts left of the text.
    if (stored.IsEnabled(P::kIndentFirst))
        stored.SetMeasure(P::kMeasureIndentFirst,
                          std::max(stored.GetMeasure(P::kMeasureIndentFirst),
                                   stored.IsEnabled(P::kIndentLeft) ? -stored.GetMeasure(P::kMeasureIndentLeft) : 0.0));
    if (style.IsEnabled(P::kLeading)) {
        const bool points = style.IsEnabled(P::kLeadingUnits) && style.GetLeadingUnits() != 0;
        const double lines = style.GetMeasure(P::kMeasureLeading) / (points ? 16 : 1);
        if (!(lines >= 0.5 && lines <= 10)) return false;
        stored.SetMeasure(P::kMeasureLeading, style.GetMeasure(P::kMeasureLeading));
        stored.SetLeadingUnits(points ? 1 : 0);
    }
    if (style.IsEnabled(P::kTabs)) {
        std::vector<P::TabInfo> tabs = style.GetTabs();
        if (std::ranges::any_of(tabs, [](const P::TabInfo& tab) { return !std::isfinite(tab.position) || tab.position < 0; }))
            return false;
        std::ranges::sort(tabs, {}, &P::TabInfo::position);
        stored.SetTabs(std::move(tabs));
    }
    const Quarn::OVStyle::Value* ownAlign =
        object->GetOwnStyle().Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kTextAlign);
    const bool alignChanges = alignment != 0 && !(ownAlign && *ownAlign == Quarn::OVStyle::Value(alignment));
    // Recording a step ends any text editing first: this one goes on.
    struct GoingOn {
        bool& ending;
        const bool was;
        explicit GoingOn(bool& flag) : ending(flag), was(flag) { ending = true; }
        ~GoingOn() { ending = was; }
    } goingOn(mEnding);
    // The text typed so far is a step of its own, before the settings'.
    RecordEditedText(object, mObjectKey);
    mOriginal = mText;
    mStepsWhenMade.reset();
    object = EditedObject();
    if (!object) return false;
    if (stored == object->GetParagraphStyle() && !alignChanges) return true;
    if (PushLayoutUndoSnapshot(mWindow, Quarn::kUndoFormat, 0, true, true).IsError()) return false;
    object->SetParagraphStyle(stored);
    if (alignChanges) object->EditOwnStyle().Set(Quarn::OVStyle::kTextAlign, alignment);
    layout->SetDirty(true);
    if (LayoutObjectView* view = EditedView()) TellTextChanged(*view);
    ShowCaret();
    RedrawTextRuler(mWindow);
    return true;
}

namespace {

// The text's character settings, and its paragraphs' alignment.
constexpr Quarn::OVStyle::Property kCharacterProperties[] = {
    Quarn::OVStyle::kFontSize,  Quarn::OVStyle::kFontWeight, Quarn::OVStyle::kFontStyle,
    Quarn::OVStyle::kTextColor, Quarn::OVStyle::kFontFace,   Quarn::OVStyle::kFontId,
    Quarn::OVStyle::kTextAlign};

} // namespace

bool LayoutTextEditor::GetCharacterStyle(Quarn::OVStyle& characters) const {
    const LayoutObject* object = EditedObject();
    if (!object) return false;
    characters = {};
    using S = Quarn::OVStyle;
    // The text shows its own settings over those of the named style it uses.
    Quarn::ThemeDef styles;
    const Quarn::OVLayout* layout = mWindow.GetLayout();
    const S* named = nullptr;
    if (!object->GetStyleName().empty() && layout && layout->GetKey().GetValue() != 0 &&
        !Quarn::ThemeDef::ReadLayoutTheme(*layout, styles).IsError())
        named = styles.GetCustomStyle(Quarn::ThemeDef::StyleTypeOf(*object), object->GetStyleName());
    for (S::Property property : kCharacterProperties) {
        const S::Value* value = object->GetOwnStyle().Find(S::kSelf, S::kNormal, property);
        if (!value && named) value = named->Find(S::kSelf, S::kNormal, property);
        if (value) characters.Set(S::kSelf, S::kNormal, property, *value);
    }
    return true;
}

bool LayoutTextEditor::ApplyCharacterStyle(const Quarn::OVStyle& characters) {
    using S = Quarn::OVStyle;
    LayoutObject* object = EditedObject();
    Quarn::OVLayout* layout = mWindow.GetLayout();
    if (!object || object->IsLocked() || !layout) return false;
    S wanted = object->GetOwnStyle();
    for (S::Property property : kCharacterProperties)
        if (const S::Value* value = characters.Find(S::kSelf, S::kNormal, property))
            wanted.Set(S::kSelf, S::kNormal, property, *value);
    // Recording a step ends any text editing first: this one goes on.
    struct GoingOn {
        bool& ending;
        const bool was;
        explicit GoingOn(bool& flag) : ending(flag), was(flag) { ending = true; }
        ~GoingOn() { ending = was; }
    } goingOn(mEnding);
    // The text typed so far is a step of its own, before the settings'.
    RecordEditedText(object, mObjectKey);
    mOriginal = mText;
    mStepsWhenMade.reset();
    object = EditedObject();
    if (!object) return false;
    if (wanted == object->GetOwnStyle()) return true;
    if (PushLayoutUndoSnapshot(mWindow, Quarn::kUndoFormat, 0, true, true).IsError()) return false;
    object->EditOwnStyle() = wanted;
    // A text's frame follows its new text style.
    if (object->GetType() == LayoutObject::kTextObject)
        (void)LayoutTextEditContext(*layout, *object, S::kNormal).ApplyBounds(true, true, false, false);
    layout->SetDirty(true);
    if (LayoutObjectRenderProxyManager* proxies = mWindow.GetRenderProxyManager())
        proxies->RestyleObject(object->GetKey(), true);
    if (LayoutObjectView* view = EditedView()) TellTextChanged(*view);
    ShowCaret();
    return true;
}

IView* LayoutTextEditor::GetParagraphTextView() const {
    if (!TakesParagraphs(EditedObject())) return nullptr;
    return ShownTextOf(EditedView()).view;
}

void LayoutTextEditor::SetText(Quarn::unistring text, size_t caret) {
    LayoutObject* object = EditedObject();
    if (!object) return;
    mText = std::move(text);
    mCaret = std::min(caret, mText.size());
    object->SetText(mText);
    if (LayoutObjectView* view = EditedView()) {
        TellTextChanged(*view);
    }
    ShowCaret();
}

bool LayoutTextEditor::InsertText(const Quarn::unistring& inserted) {
    if (!IsEditing() || !EditedObject()) return false;
    Quarn::unistring text = mText;
    text.insert(mCaret, inserted);
    SetText(std::move(text), mCaret + inserted.size());
    return true;
}

bool LayoutTextEditor::HandleKey(const ViewEvent& event) {
    if (!IsEditing()) return false;
    if (!EditedObject()) {
        End();
        return false;
    }
    if ((event.modifiers & (ViewEvent::kControl | ViewEvent::kAlt)) != 0) {
        End();
        return false;
    }
    if (event.character >= 0x20 && event.character != 0x7F) {
        Quarn::unistring text = mText;
        text.insert(mCaret, 1, event.character);
        SetText(std::move(text), mCaret + 1);
        SignalEndedWord();
        return true;
    }
    switch (XGetKeyDownType(event)) {
    case kKeyBackspace:
        if (mCaret > 0) {
            Quarn::unistring text = mText;
            text.erase(mCaret - 1, 1);
            SetText(std::move(text), mCaret - 1);
        }
        return true;
    case kKeyForwardDelete:
        if (mCaret < mText.size()) {
            Quarn::unistring text = mText;
            text.erase(mCaret, 1);
            SetText(std::move(text), mCaret);
        }
        return true;
    case kKeyLeftArrow:
        mCaret = mCaret > 0 ? mCaret - 1 : 0;
        break;
    case kKeyRightArrow:
        mCaret = std::min(mCaret + 1, mText.size());
        break;
    case kKeyHome:
        mCaret = 0;
        break;
    case kKeyEnd:
        mCaret = mText.size();
        break;
    case kKeyReturn:
    case kKeyEnter: {
        Quarn::unistring text = mText;
        text.insert(mCaret, 1, u'\r');
        SetText(std::move(text), mCaret + 1);
        SignalEndedWord();
        return true;
    }
    case kKeyEscape:
        End();
        return true;
    default:
        // Every other key means nothing to the text, and nothing to the
        // selection while the text is being edited.
        return true;
    }
    ShowCaret();
    return true;
}

CoordRect LayoutTextEditor::GetCaretRect() const {
    const ShownText shown = ShownTextOf(EditedView());
    TextView* textView = shown.view;
    LayoutView* layoutView = LayoutViewOf(mWindow);
    XText* text = shown.text;
    if (!textView || !text || !layoutView) return {};
    CoordRect caret = text->GetCaretRect(std::min(mCaret, text->GetCharacters().size()));
    caret.width = 1;
    return textView->GetBoundingRectOfRectInTermsOfView(caret, layoutView);
}

void LayoutTextEditor::ShowCaret() {
    LayoutView* layoutView = LayoutViewOf(mWindow);
    IView* container = layoutView ? FrontLayerContainer(*layoutView) : nullptr;
    const CoordRect rect = GetCaretRect();
    auto* caret = dynamic_cast<TextCaretView*>(IView::ViewByIDIfExists(mCaretView));
    if (!container || rect == CoordRect{}) {
        HideCaret();
        HideMisspellings();
        return;
    }
    RecheckSpelling();
    ShowMisspellings(*container);
    if (!caret || caret->GetParent() != container) {
        HideCaret();
        caret = new TextCaretView;
        Viewkit::AutoReleaseView(caret);
        container->AddChild(caret);
        mCaretView = caret->ID();
    }
    caret->SetFrame(rect);
    caret->NeedsDisplay(true);
}

void LayoutTextEditor::HideCaret() {
    if (IView* caret = IView::ViewByIDIfExists(std::exchange(mCaretView, 0)); caret && caret->GetParent())
        caret->RemoveFromParent();
}

void LayoutTextEditor::RecheckSpelling() {
    if (mChecked && mCheckedText == mText && mCheckedCaret == mCaret) return;
    mChecked = true;
    mCheckedText = mText;
    mCheckedCaret = mCaret;
    mMisspellings.clear();
    for (const auto& [start, length] : FindQuestionableAsYouType(&mWindow, mText)) {
        // The word at the caret is still being typed: it is checked once the caret leaves it.
        if (start <= mCaret && mCaret <= start + length) continue;
        mMisspellings.emplace_back(start, length);
    }
}

std::vector<CoordRect> LayoutTextEditor::GetMisspellingRects() const {
    const ShownText shown = ShownTextOf(EditedView());
    LayoutView* layoutView = LayoutViewOf(mWindow);
    std::vector<CoordRect> rects;
    if (!shown.view || !shown.text || !layoutView) return rects;
    const size_t shownLength = shown.text->GetCharacters().size();
    for (const auto& [start, length] : mMisspellings) {
        if (start + length > shownLength) continue;
        for (const CoordRect& rect : shown.text->GetRangeRects(start, start + length))
            rects.push_back(shown.view->GetBoundingRectOfRectInTermsOfView(rect, layoutView));
    }
    return rects;
}

void LayoutTextEditor::ShowMisspellings(IView& container) {
    const std::vector<CoordRect> rects = GetMisspellingRects();
    auto* marks = dynamic_cast<MisspellingMarksView*>(IView::ViewByIDIfExists(mMarksView));
    if (rects.empty()) {
        HideMisspellings();
        return;
    }
    if (!marks || marks->GetParent() != &container) {
        HideMisspellings();
        marks = new MisspellingMarksView;
        Viewkit::AutoReleaseView(marks);
        container.AddChild(marks);
        mMarksView = marks->ID();
    }
    marks->SetMarks(rects);
}

void LayoutTextEditor::HideMisspellings() {
    if (IView* marks = IView::ViewByIDIfExists(std::exchange(mMarksView, 0)); marks && marks->GetParent())
        marks->RemoveFromParent();
}

void LayoutTextEditor::SignalEndedWord() {
    if (mCaret == 0 || !IsSpellingWordBreak(mText, mCaret - 1)) return;
    size_t start = 0, end = 0;
    if (FindPrecedingSpellingWord(mText, mCaret - 1, start, end) && end == mCaret - 1 &&
        SignalQuestionableTypedWord(&mWindow, mText, start, end))
        mQuestionedObject = mObjectKey;
}
