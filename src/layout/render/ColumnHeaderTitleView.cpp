/*
 * Shows a column header's title, shortened to the width there is, and lets it be edited in place.
 * The behaviour decides whether editing is under way by comparing the window's active object with
 * its own key; the view asks it and switches its text view between the fitted title and a live
 * copy of the typed text. Changes of frame, title or style all run through one refit, which also
 * brings the edited text up to date. A double click starts the edit through the behaviour. The
 * text view must be in place before a title can be seen, and the live text must be detached from
 * it before being freed.
 */
#include "layout/render/ColumnHeaderTitleView.h"

#include "layout/window/DSActiveObjectBase.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/IPlatformControlViewFactory.h"
#include "layout/objects/TextView.h"
#include "layout/render/BoxRendererCache.h"
#include "layout/render/ColumnHeaderViews.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/ObjectTextStyle.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "viewkit/ViewEvent.h"
#include "viewkit/Viewkit.h"

using Quarn::CoordRect;
using Quarn::unistring;

namespace {

/// The desktop's button text colour, for titles in high contrast.
constexpr igColor kSystemButtonText{0, 0, 0, 1};

// The view is keyed by the object that lends its text style, which need not be the column's own
// object. The column's object goes to the behaviour instead, in SetupTitleView.
Quarn::KTSerialKey<9> TitleStyleObjectKey(DSDocWindow& window) {
    const Quarn::OVLayout* layout = window.GetLayout();
    const Quarn::LayoutObject* object = layout ? CVColumnHeaderLayoutObjectView::FindTitleStyleObject(*layout) : nullptr;
    return object ? object->GetKey() : Quarn::LayoutObject::kNoObjectKey;
}

} // namespace

// The behaviour

CVColumnHeaderObjectBehavior::CVColumnHeaderObjectBehavior(CVColumnHeaderLayoutObjectView* view, DSDocWindow* window,
                                                           const Quarn::LayoutObject* object,
                                                           CVColumnHeaderCellView* cell)
    : LayoutObjectBehavior(view, window, object), mTitleView(view), mCell(cell ? cell->ID() : 0) {}

LayoutObjectView* CVColumnHeaderObjectBehavior::GetView() const {
    // The view given at construction stands in whenever the base class has none to offer.
    if (LayoutObjectView* view = LayoutObjectBehavior::GetView()) return view;
    return mTitleView;
}

CVColumnHeaderLayoutObjectView* CVColumnHeaderObjectBehavior::GetTitleView() const {
    return dynamic_cast<CVColumnHeaderLayoutObjectView*>(GetView());
}

CVColumnHeaderCellView* CVColumnHeaderObjectBehavior::GetCell() const {
    // The cell is held by its ID and looked up on each call, so a cell that is gone gives null
    // rather than a stale pointer. The ID is 0 when there was no cell.
    return dynamic_cast<CVColumnHeaderCellView*>(IView::ViewByIDIfExists(mCell));
}

CoordRect CVColumnHeaderObjectBehavior::GetBounds() {
    const LayoutObjectView* view = GetView();
    return view ? view->GetBounds() : CoordRect{};
}

bool CVColumnHeaderObjectBehavior::BeginEditing(const ViewEvent* event) {
    SetState(Quarn::OVStyle::kFocus, IsBeingEdited());
    if (CVColumnHeaderLayoutObjectView* view = GetTitleView()) view->BeginTitleEdit(event);
    // True even without a title view, so the double click that led here counts as handled.
    return true;
}

bool CVColumnHeaderObjectBehavior::IsBeingEdited() const {
    const DSDocWindow* window = GetDocWindow();
    const DSActiveObjectBase* active = window ? window->GetActiveObject() : nullptr;
    // The key alone would not do, since a field being edited in a record row can have the same
    // one; IsColumnHeader tells the two apart. A behaviour without an object is ruled out first,
    // or its empty key could match an active object that has none either.
    return active && active->IsActive() && active->IsColumnHeader() &&
           GetObjectKey() != Quarn::LayoutObject::kNoObjectKey && active->GetObjKey() == GetObjectKey();
}

// The title view

CVColumnHeaderLayoutObjectView::CVColumnHeaderLayoutObjectView(DSDocWindow& window)
    : LayoutObjectView(window, TitleStyleObjectKey(window), Quarn::KTSerialKey<9>(Quarn::KUnknown), 1) {}

CVColumnHeaderLayoutObjectView::~CVColumnHeaderLayoutObjectView() {
    if (!mTextView) return;
    // The edited text goes with this view; the text view may be held longer.
    if (mEditText) mTextView->AttachText(nullptr);
    // Gives back the hold taken by RetainView in SetTextView.
    mTextView->Release();
}

const Quarn::LayoutObject* CVColumnHeaderLayoutObjectView::FindTitleStyleObject(const Quarn::OVLayout& layout) {
    const int32_t body = layout.GetPartList().FindPart(Quarn::LayoutPart::kBodyPart);
    if (body < 0) return nullptr;
    // Takes the first body object in the store's order, which need not be the leftmost column.
    // Null when the layout has no body or nothing lies in it.
    for (const auto& object : layout.GetObjectStore())
        if (layout.FindPart(*object) == body) return &*object;
    return nullptr;
}

Quarn::LayoutObject* CVColumnHeaderLayoutObjectView::GetLayoutObject() const {
    const DSDocWindow* window = GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    // Looked up in the window's present layout on each call, so no pointer is kept across a change
    // of layout.
    return layout ? layout->GetObjectStore().Get(GetLayoutObjectKey()) : nullptr;
}

CVColumnHeaderCellView* CVColumnHeaderLayoutObjectView::GetCell() const {
    return dynamic_cast<CVColumnHeaderCellView*>(GetParent());
}

CVColumnHeaderObjectBehavior* CVColumnHeaderLayoutObjectView::GetTitleBehavior() const {
    return dynamic_cast<CVColumnHeaderObjectBehavior*>(GetBehavior().get());
}

bool CVColumnHeaderLayoutObjectView::IsEditing() const {
    const CVColumnHeaderObjectBehavior* behavior = GetTitleBehavior();
    // Before a behaviour is set the answer is no, which lets SetFrame and Refit run during setup.
    return behavior && behavior->IsBeingEdited();
}

void CVColumnHeaderLayoutObjectView::SetupTitleView(const CoordRect& frame, LayoutObjectRenderProxyManager* manager) {
    // The frame comes first because PlaceTitleText sizes the text view from the bounds.
    SetFrame(frame);
    PlaceTitleText();
    // The cell is the parent, so this view must already have been added to it; otherwise the
    // behaviour gets neither object nor cell.
    CVColumnHeaderCellView* cell = GetCell();
    auto behavior = std::make_shared<CVColumnHeaderObjectBehavior>(this, GetWindow(),
                                                                   cell ? cell->GetLayoutObject() : nullptr, cell);
    InitWithBehavior(std::move(behavior), nullptr, manager);
}

TextView* CVColumnHeaderLayoutObjectView::MakeTitleTextView() {
    IPlatformControlViewFactory* factory = GetControlViewFactory();
    DSDocWindow* window = GetWindow();
    // Without a text view the title is still fitted and remembered, but there is nothing to show
    // it.
    if (!factory || !window) return nullptr;
    TextView* view = factory->CreateTextView(window, this);
    if (view) view->Init(nullptr);
    return view;
}

void CVColumnHeaderLayoutObjectView::SetTextView(TextView* view) {
    // Going on with the same view would add it and then take it from its parent again.
    if (view == mTextView) return;
    if (view) {
        Viewkit::RetainView(view);
        AddChild(view);
    }
    // The text view points straight at the edit text, so it lets go of it before the text is freed
    // below. ShowEditedText makes a fresh one for the new text view if editing is still under way.
    if (mTextView) {
        if (mEditText) mTextView->AttachText(nullptr);
        mTextView->RemoveFromParent();
        mTextView->Release();
    }
    mEditText.reset();
    mTextView = view;
}

void CVColumnHeaderLayoutObjectView::PlaceTitleText() {
    SetTextView(MakeTitleTextView());
    if (!mTextView) return;
    const CoordRect bounds = GetBounds();
    // Inset by one at either side: bounds 80 wide give a text view 78 wide. The lower limit keeps
    // a width under 2 from going negative.
    mTextView->SetFrame({bounds.x + 1, bounds.y, std::max(0.0, bounds.width.Value() - 2), bounds.height});
    // A text view made anew shows the title again.
    mShown.clear();
    // With mShown emptied, any title that fits counts as changed and is written into the new text
    // view.
    Refit();
}

// Tries the whole title, then the title without what precedes its first "::", then ever shorter
// cuts. "Customers::Name" becomes "::Name", and if that is still too wide "::Nam…", "::Na…" and so
// on.
unistring CVColumnHeaderLayoutObjectView::FitTitle(const unistring& title, double width, const Measure& measure) {
    if (measure(title) <= width) return title;
    unistring text = title;
    if (const size_t qualifier = title.find(u"::"); qualifier != unistring::npos) {
        text = title.substr(qualifier);
        if (measure(text) <= width) return text;
    }
    // Cut at the end, an ellipsis in place of what goes.
    while (!text.empty()) {
        // The last try is the ellipsis alone. If even that is too wide, as with a negative width,
        // the result is empty.
        text.pop_back();
        unistring cut = text + u"\u2026";
        if (measure(cut) <= width) return cut;
    }
    return {};
}

void CVColumnHeaderLayoutObjectView::SetTitleText(const unistring& title) {
    // The full title is kept beside the fitted one, so that a wider frame can later show more of
    // it.
    mTitle = title;
    Refit();
}

void CVColumnHeaderLayoutObjectView::SetFrame(const CoordRect& frame) {
    // The base class takes the frame first, as the bounds used below follow from it.
    LayoutObjectView::SetFrame(frame);
    if (mTextView) {
        const CoordRect bounds = GetBounds();
        mTextView->SetFrame({bounds.x + 1, bounds.y, std::max(0.0, bounds.width.Value() - 2), bounds.height});
    }
    Refit();
}

XCharStyle CVColumnHeaderLayoutObjectView::TitleCharStyle() const {
    XCharStyle style;
    style.fontName = mStyle.family;
    style.size = mStyle.size;
    style.bold = mStyle.bold;
    style.italic = mStyle.italic;
    // Checked on each call, so the chosen colour of the style gives way only while high contrast
    // is on.
    style.color = igColor::IsHighContrastMode() ? kSystemButtonText : mStyle.color;
    return style;
}

void CVColumnHeaderLayoutObjectView::Refit() {
    // The text lies inset by one at either side.
    const unistring shown =
        FitTitle(mTitle, GetBounds().width - 2, [this](std::u16string_view text) { return MeasureText(text); });
    // Compares what is shown, not the title: a new width that leads to the same cut leaves the
    // text view alone.
    const bool changed = shown != mShown;
    mShown = shown;
    if (changed && mTextView) {
        XText text;
        text.SetDefaultCharStyle(TitleCharStyle());
        text.SetCharacters(mShown);
        text.SetAlignment(XText::kAlignCenter);
        text.SetVerticalJustification(XText::kVJustifyCenter);
        mTextView->SetTextContent(text);
    }
    // Called even when the fitted title is the same, since editing can begin, go on or end without
    // changing it.
    ShowEditedText();
    if (changed) NeedsDisplay(true);
}

void CVColumnHeaderLayoutObjectView::ShowEditedText() {
    if (!mTextView) return;
    // Not editing leaves the window null and so the active object too, which leads into the
    // clean-up below.
    const DSDocWindow* window = IsEditing() ? GetWindow() : nullptr;
    const DSActiveObjectBase* active = window ? window->GetActiveObject() : nullptr;
    if (!active) {
        if (!mEditText) return;
        // Detached before it is freed, as the text view holds only a plain pointer to it.
        mTextView->AttachText(nullptr);
        mEditText.reset();
        NeedsDisplay(true);
        return;
    }
    // The whole title is typed, never the fitted one: the text view scrolls
    // it to keep the caret in sight.
    bool changed = false;
    if (!mEditText) {
        mEditText = std::make_unique<XInteractiveText>();
        mEditText->SetAlignment(XText::kAlignCenter);
        mEditText->SetVerticalJustification(XText::kVJustifyCenter);
        changed = true;
    }
    if (const XCharStyle style = TitleCharStyle(); !(mEditText->GetDefaultCharStyle() == style)) {
        mEditText->SetDefaultCharStyle(style);
        changed = true;
    }
    // The active object holds the typed text and its selection; the edit text is a copy brought
    // into line with it, one way only.
    const unistring& typed = active->GetTextObj();
    if (mEditText->GetCharacters() != typed) {
        mEditText->SetCharacters(typed);
        changed = true;
    }
    // Offsets outside the text are pulled to its ends: with five characters, -1 becomes 0 and 9
    // becomes 5.
    const auto clamp = [&](int32_t offset) { return std::min(size_t(std::max(offset, 0)), typed.size()); };
    // The selection may run backwards, so the ends are put in order: a start of 7 and an end of 3
    // select 3 to 7.
    const size_t start = clamp(std::min(active->GetSelectionStart(), active->GetSelectionEnd()));
    const size_t end = clamp(std::max(active->GetSelectionStart(), active->GetSelectionEnd()));
    if (mEditText->GetSelectionStart() != start || mEditText->GetSelectionEnd() != end) {
        mEditText->SetSelection(start, end);
        changed = true;
    }
    if (mTextView->GetText() != mEditText.get()) mTextView->AttachText(mEditText.get());
    // Active once attached, so that the text view starts its caret.
    mEditText->Activate();
    // Refit comes here often; with nothing new, the text view is neither scrolled nor redrawn. A
    // newly made edit text always counts as changed.
    if (!changed) return;
    mTextView->TextChanged(mEditText.get(), true);
    mTextView->ScrollSelectionIntoView(false);
    NeedsDisplay(true);
}

void CVColumnHeaderLayoutObjectView::SetTitleStyle(const igTextSpan& style) {
    if (style.family == mStyle.family && style.size == mStyle.size && style.bold == mStyle.bold &&
        style.italic == mStyle.italic && style.color == mStyle.color)
        return;
    mStyle = style;
    // What fits changes with the font; force the refit.
    mShown.clear();
    // A title that fits whole in both fonts would otherwise equal mShown, and the text view would
    // keep the old font.
    Refit();
}

igTextSpan CVColumnHeaderLayoutObjectView::ResolveTitleStyle() {
    igTextSpan span;
    DSDocWindow* window = GetWindow();
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    const Quarn::LayoutObject* object = GetLayoutObject();
    // Without a layout or a style object the default span is the answer.
    if (!layout || !object) return span;
    LayoutObjectRenderProxyManager* manager = window->GetRenderProxyManager();
    // The style belongs to the cache and goes when its theme is forgotten, so it is used here at
    // once and only plain values are carried off. It may be null, and Resolve is then called
    // without a theme style.
    const Quarn::IStyle* theme = manager ? manager->GetBoxRendererCache().GetObjectStyle(*layout, *object) : nullptr;
    const XCharStyle style = ObjectTextStyle::Resolve(*object, theme, Quarn::OVStyle::kNormal).characters;
    span.family = style.fontName;
    span.size = style.size;
    span.bold = style.bold;
    span.italic = style.italic;
    // Titles are black on the headers' grey, whatever colour the fields have.
    span.color = igColor::IsHighContrastMode() ? kSystemButtonText : igColor::kBlack;
    return span;
}

double CVColumnHeaderLayoutObjectView::MeasureTitle() const {
    // Measures the text as fitted, not the full title.
    return MeasureText(mShown);
}

CVColumnHeaderLayoutObjectView* CVColumnHeaderLayoutObjectView::NewTitleView(DSDocWindow& window) {
    return new CVColumnHeaderLayoutObjectView(window);
}

LayoutObjectView* CVColumnHeaderLayoutObjectView::CreateClone() {
    DSDocWindow* window = GetWindow();
    if (!window) return nullptr;
    CVColumnHeaderLayoutObjectView* clone = NewTitleView(*window);
    // The clone is handed to the release pool at once, so a caller that wants to keep it must take
    // its own hold.
    Viewkit::AutoReleaseView(clone);
    clone->SetViewFlag(kBuiltApartFlag, HasViewFlag(kBuiltApartFlag));
    // Has to be set before CopySettingsTo, where PlaceTitleText makes the clone's text view
    // through it.
    clone->SetControlViewFactory(GetControlViewFactory());
    CopySettingsTo(*clone);
    return clone;
}

void CVColumnHeaderLayoutObjectView::CopySettingsTo(CVColumnHeaderLayoutObjectView& other) {
    other.SetTitleStyle(mStyle);
    other.SetFrame(GetFrame());
    // The clone shares this view's behaviour, and so its answer to whether the title is being
    // edited. It is set before the text is placed, so that the refit already shows the typed text
    // if an edit is under way.
    other.InitWithBehavior(GetBehavior(), nullptr, GetRenderProxyManager());
    other.PlaceTitleText();
    other.SetTitleText(mTitle);
}

void CVColumnHeaderLayoutObjectView::DrawView(IGraphics& graphics, const CoordRect&) {
    // Only the edit frame is the view's own; the title is its text view.
    if (!IsEditing()) return;
    const CoordRect b = GetBounds();
    // Shifted left by half a unit with the width unchanged: bounds from 10 to 90 give a frame from
    // 9.5 to 89.5.
    const CoordRect frame{b.x - 0.5, b.y, b.width, b.height};
    graphics.SetFillColor(igColor::kWhite);
    // Filled before it is stroked, so that the white does not cover the outline.
    graphics.FillRect(frame);
    graphics.SetStrokeColor(ColumnHeaderColors::kOutline);
    graphics.SetStrokeWidth(1.0);
    graphics.StrokeRect(frame);
}

IView* CVColumnHeaderLayoutObjectView::HitTest(Quarn::CoordPoint point) {
    // Answers with this view even where the text view lies under the point, so that the mouse
    // handlers below decide what a press does.
    return LayoutObjectView::HitTest(point) ? this : nullptr;
}

bool CVColumnHeaderLayoutObjectView::OnMouseDown(const ViewEvent& event) {
    // Left unhandled unless the title is being typed.
    if (!IsEditing()) return false;
    // The press stays with the title being typed: it is not left by it.
    if (event.button == ViewEvent::kRightButton) ShowTitleMenu(event.location);
    return true;
}

bool CVColumnHeaderLayoutObjectView::OnMouseUp(const ViewEvent& event) {
    CVColumnHeaderObjectBehavior* behavior = GetTitleBehavior();
    // Exactly two clicks start an edit, so a third does not start it again. Other releases are
    // taken only while editing.
    if (!behavior || event.button != ViewEvent::kLeftButton || event.clickCount != 2) return IsEditing();
    // Starting an edit may cause this view to be let go; the hold keeps it alive until the call
    // returns.
    Quarn::RefCountedObjPtr<IView> hold(this);
    return behavior->BeginEditing(&event);
}

bool CVColumnHeaderLayoutObjectView::OnMouseDrag(const ViewEvent&) {
    return IsEditing();
}

void CVColumnHeaderLayoutObjectView::HandleViewMessage(uint64_t message) {
    if (message != LayoutObjectRenderProxyManager::kDataChangedMessage) return;
    // The cell is asked to refresh the title; a view outside a cell ignores the message.
    if (CVColumnHeaderCellView* cell = GetCell()) cell->RefreshTitle();
}
