/*
 * Draws, hit-tests and explains the small layout-mode badges of one object or of the layout
 * itself. Binding a view stores its id and builds a badge set, which from then on answers which
 * badges exist and where they lie; drawing, clicks and tooltips all ask that set and do nothing
 * before the binding. The object is looked up by id at each use, so its disappearance is noticed.
 * Images come by name from a cache shared by the whole process.
 */
#include "layoutmode/views/LayoutObjectBadgeView.h"

#include "basekit/ResourceModule.h"
#include "layout/window/DSDocWindow.h"
#include "entry/ActiveObjectView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/TabPanelLayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "layoutmode/views/LayoutBadgeSet.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "viewkit/IGraphics.h"

#include <map>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::unistring;

// The returned pointer belongs to the cache, and callers must not free it. Entries are never
// erased and map nodes do not move, so it stays valid while the cache lives. The static map has no
// lock of its own.
const IImage* GetCachedBadgeImage(const std::string& name) {
    static std::map<std::string, IImage::Ptr> cache;
    if (const auto found = cache.find(name); found != cache.end()) return found->second.get();
    const std::shared_ptr<const Quarn::ResourceModule> module = Quarn::ResourceModule::GetCurrent();
    // Before a module is loaded nothing is known to be missing: remember nothing.
    if (!module) return nullptr;
    const std::string* bytes = module->Find(Quarn::ResourceModule::Kind::kImage, name);
    // A missing resource gives an empty pointer, which is stored like an image, so the next
    // request for that name ends at the look-up above.
    IImage::Ptr image = bytes ? IImage::CreateFromEncodedRawBits(bytes->data(), bytes->size()) : IImage::Ptr();
    return cache.emplace(name, std::move(image)).first->second.get();
}

BadgeView::BadgeView() = default;
BadgeView::~BadgeView() = default;

// Reads the badge set without a check, so callers must have made sure that a view is bound.
void BadgeView::DrawBadge(IGraphics& graphics, uint32_t imageBits, bool forceSmall, const CoordRect& rect) const {
    const std::string name = mBadgeSet->GetBadgeImageName(imageBits, forceSmall);
    if (name.empty() || rect.IsEmpty()) return;
    if (const IImage* image = GetCachedBadgeImage(name)) graphics.DrawImage(image, rect);
}

// ---- LayoutObjectBadgeView ----

LayoutObjectBadgeView::LayoutObjectBadgeView() = default;
LayoutObjectBadgeView::~LayoutObjectBadgeView() = default;

LayoutObjectView* LayoutObjectBadgeView::GetObjectView() const {
    return dynamic_cast<LayoutObjectView*>(IView::ViewByIDIfExists(mBadgedView));
}

void LayoutObjectBadgeView::SetObjectView(LayoutObjectView& view) {
    mBadgedView = view.ID();
    // The new set replaces any earlier one, so binding to another view drops the badges collected
    // for the previous one.
    mBadgeSet = std::make_unique<LayoutBadgeSet>(view);
    SetVisible(true);
}

void LayoutObjectBadgeView::UpdateFrame() {
    LayoutObjectView* view = GetObjectView();
    if (!view || !mBadgeSet || mBadgeSet->GetCount() + mBadgeSet->GetSlideCount() < 1) return;
    const CoordRect bounds = view->GetBounds();
    // The frame starts at -10 and its size is the view's far edge plus 10. For bounds of 100 by 20
    // that is 110 by 30, ending exactly at the view's right and bottom edges: the margin lies only
    // to the left and above. With no badge the old frame is kept.
    SetFrame({-kMargin, -kMargin, bounds.Right() + kMargin, bounds.Bottom() + kMargin});
}

// Answers true only after finding the view, its window and an active interactive text edit. The
// draw code relies on this when it uses the window directly.
bool LayoutObjectBadgeView::IsObjectBeingEdited() const {
    LayoutObjectView* view = GetObjectView();
    DSDocWindow* window = view ? view->GetWindow() : nullptr;
    auto* active = window ? dynamic_cast<ActiveObjectView*>(window->GetActiveObjectView()) : nullptr;
    if (!active || !active->IsEditingInteractiveText()) return false;
    LayoutObjectView* edited = active->GetEditView();
    if (!edited) return false;
    if (edited == view) return true;
    // A member of a button group edits the button's label: the button is being edited.
    const Quarn::LayoutObject* object = view->GetLayoutObject();
    const Quarn::LayoutObject* editedObject = edited->GetLayoutObject();
    return object && editedObject && object->GetType() == Quarn::LayoutObject::kGroupObject &&
           object->HasFlag(Quarn::LayoutObject::kButtonGroupFlag) && editedObject->GetParentKey() == object->GetKey();
}

IView* LayoutObjectBadgeView::HitTest(CoordPoint point) {
    LayoutObjectView* view = GetObjectView();
    DSDocWindow* window = view ? view->GetWindow() : nullptr;
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    if (!IsVisible() || !mBadgeSet || !layout || layout->GetLayoutAccess() != LayoutBadgeSet::kEditLayoutAccess)
        return nullptr;
    // The strip is tested as one area, so a point between two badges inside it still counts as a
    // hit. Slide badges lie outside this test and are checked one by one.
    if (mBadgeSet->GetStripRect().Contains(point)) return this;
    for (uint32_t slide : {LayoutBadgeSet::kBadgeSlideLeft, LayoutBadgeSet::kBadgeSlideUp})
        if (mBadgeSet->HasBadge(slide) && mBadgeSet->GetSlideBadgeRect(slide).Contains(point)) return this;
    return nullptr;
}

void LayoutObjectBadgeView::DrawView(IGraphics& graphics, const CoordRect& /*dirty*/) {
    LayoutObjectView* view = GetObjectView();
    if (!view || !mBadgeSet) return;
    if (IsObjectBeingEdited()) {
        // The label being typed into belongs to this button: keep its other views current.
        const Quarn::LayoutObject* object = view->GetLayoutObject();
        auto* active = dynamic_cast<ActiveObjectView*>(view->GetWindow()->GetActiveObjectView());
        // When the edited view is this very view there is nothing else to refresh; only an edit in
        // a member of the button leads to a redisplay by the button's key.
        if (object && active && active->GetEditView() != view && view->GetWindow())
            LayoutBadgeSet::RedisplayObjectViews(*view->GetWindow(), object->GetKey());
        return;
    }
    const bool tab = dynamic_cast<TabPanelLayoutObjectView*>(view) != nullptr;
    if (mBadgeSet->GetCount() >= 1) {
        // Each pair holds a badge and whether its small image is forced. On a tab panel that
        // applies to four of the nine kinds. Badges are painted in this order, so a later one
        // covers an earlier one where they overlap.
        const std::pair<uint32_t, bool> order[] = {
            {LayoutBadgeSet::kBadgeQuickFind, false},     {LayoutBadgeSet::kBadgeConditionalFormatting, tab},
            {LayoutBadgeSet::kBadgeHideCondition, tab},   {LayoutBadgeSet::kBadgeTooltip, tab},
            {LayoutBadgeSet::kBadgeScriptTrigger, false}, {LayoutBadgeSet::kBadgeNoPrint, false},
            {LayoutBadgeSet::kBadgeButton, false},        {LayoutBadgeSet::kBadgePopover, false},
            {LayoutBadgeSet::kBadgePlaceholder, tab},
        };
        for (const auto& [bit, forceSmall] : order)
            if (mBadgeSet->HasBadge(bit)) DrawBadge(graphics, bit, forceSmall, mBadgeSet->GetBadgeRect(bit));
    }
    if (mBadgeSet->GetSlideCount() >= 1)
        for (uint32_t slide : {LayoutBadgeSet::kBadgeSlideLeft, LayoutBadgeSet::kBadgeSlideUp}) {
            if (!mBadgeSet->HasBadge(slide)) continue;
            // The set chooses the image for a slide badge while it computes the rectangle, so
            // DrawBadge gets that result and not the slide bit itself.
            uint32_t image = 0;
            const CoordRect rect = mBadgeSet->GetSlideBadgeRect(slide, &image);
            DrawBadge(graphics, image, false, rect);
        }
}

unistring LayoutObjectBadgeView::GetToolTipUnistring(CoordPoint point) const {
    if (!mBadgeSet) return {};
    constexpr uint32_t kOrder[] = {
        LayoutBadgeSet::kBadgeTooltip,   LayoutBadgeSet::kBadgeQuickFind,      LayoutBadgeSet::kBadgeScriptTrigger,
        LayoutBadgeSet::kBadgeNoPrint,   LayoutBadgeSet::kBadgeButton,         LayoutBadgeSet::kBadgePopover,
        LayoutBadgeSet::kBadgeSlideLeft, LayoutBadgeSet::kBadgeSlideUp,        LayoutBadgeSet::kBadgeHideCondition,
        LayoutBadgeSet::kBadgePlaceholder, LayoutBadgeSet::kBadgeConditionalFormatting,
    };
    // The first badge in this order that contains the point supplies the text. The order differs
    // from the drawing order, so it matters where rectangles overlap.
    for (uint32_t bit : kOrder) {
        if (!mBadgeSet->HasBadge(bit)) continue;
        const bool slide = bit == LayoutBadgeSet::kBadgeSlideLeft || bit == LayoutBadgeSet::kBadgeSlideUp;
        const CoordRect rect = slide ? mBadgeSet->GetSlideBadgeRect(bit) : mBadgeSet->GetBadgeRect(bit);
        if (rect.Contains(point)) return mBadgeSet->GetBadgeText(bit);
    }
    return {};
}

bool LayoutObjectBadgeView::HasToolTip() const {
    // Slide badges count too: an object with no strip badge and one slide badge still has a
    // tooltip.
    return mBadgeSet && !IsObjectBeingEdited() && mBadgeSet->GetCount() + mBadgeSet->GetSlideCount() >= 1;
}

// ---- LayoutBadgeView ----

LayoutBadgeView::LayoutBadgeView() = default;
LayoutBadgeView::~LayoutBadgeView() = default;

void LayoutBadgeView::SetLayoutView(LayoutView& view) {
    mBadgedView = view.ID();
    mBadgeSet = std::make_unique<LayoutBadgeSet>(view);
    SetVisible(true);
}

IView* LayoutBadgeView::HitTest(CoordPoint point) {
    // The edit access of the layout is not consulted here, unlike for the badges of an object.
    return IsVisible() && mBadgeSet && mBadgeSet->GetLayoutBadgeRect().Contains(point) ? this : nullptr;
}

void LayoutBadgeView::DrawView(IGraphics& graphics, const CoordRect& /*dirty*/) {
    if (mBadgeSet && mBadgeSet->HasBadge(LayoutBadgeSet::kBadgeScriptTrigger))
        DrawBadge(graphics, LayoutBadgeSet::kBadgeScriptTrigger, false, mBadgeSet->GetBadgeSizeRect(false));
}

unistring LayoutBadgeView::GetToolTipUnistring(CoordPoint point) const {
    // Only the script trigger badge has a text here, so without it the answer is empty even where
    // the point lies inside the rectangle.
    if (!mBadgeSet || !mBadgeSet->HasBadge(LayoutBadgeSet::kBadgeScriptTrigger) ||
        !mBadgeSet->GetLayoutBadgeRect().Contains(point))
        return {};
    return mBadgeSet->GetLayoutTriggerBadgeText();
}

bool LayoutBadgeView::HasToolTip() const {
    return mBadgeSet && mBadgeSet->GetCount() + mBadgeSet->GetSlideCount() >= 1;
}
