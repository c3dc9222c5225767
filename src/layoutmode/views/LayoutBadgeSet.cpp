/*
 * Works out which badges a layout object, or the layout itself, shows in layout mode, and gives
 * each its image, place and tooltip text. The constructor runs Collect, which turns the window's
 * display flags and the object's properties into bits and counts; the other methods read those, so
 * the set of badges is the one found at that moment. Badges in the strip run leftwards from the
 * view's bottom right corner in a fixed order that GetBadgeRect and GetStripRect share. Slide
 * badges are counted apart, because they sit at the object's sides and not in the strip.
 */
#include "layoutmode/views/LayoutBadgeSet.h"

#include "dbcore/DBResource.h"
#include "layout/window/DSDocWindow.h"
#include "layout/objects/GroupLayoutObjectView.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/objects/TabPanelLayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/LayoutView.h"
#include "layout/render/ViewTreeLookups.h"
#include "layoutmode/views/ConditionDescriptions.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

using Quarn::CoordPoint;
using Quarn::CoordRect;
using Quarn::LayoutObject;
using Quarn::unistring;

namespace {

constexpr int32_t kClientGroup = 329;
// String numbers within the group above. The conditions heading, both trigger headings and the
// file-not-open text are passed through FillResourceParams, so they take a parameter; the others
// are used as they are.
enum : int32_t {
    kInFileText = 153,
    kNoActionText = 559,
    kOpenQuoteText = 1009,
    kCloseQuoteText = 1010,
    kConditionsText = 1407,
    kObjectTriggersText = 1408,
    kLayoutTriggersText = 1409,
    kQuickFindOffText = 1410,
    kQuickFindFastText = 1411,
    kQuickFindSlowText = 1412,
    kTooltipText = 1413,
    kButtonText = 1414,
    kNoPrintText = 1415,
    kSlideLeftText = 1416,
    kSlideUpText = 1417,
    kPopoverText = 1418,
    kHideConditionText = 1419,
    kPlaceholderText = 1420,
    kInFindModeText = 1421,
    kFileNotOpenText = 1422,
};

unistring Text(int32_t number) {
    return Quarn::DBResource::GetResourceString(kClientGroup, number);
}

// A calculation shown in a tooltip: carriage returns and spaces go, unless it
// is a constant text, whose blanks are its own.
unistring CompactCalculation(unistring text, bool constant) {
    // Line feeds and tabs stay: "a = 1\r+ 2" becomes "a=1+2".
    if (!constant) std::erase_if(text, [](char16_t c) { return c == u'\r' || c == u' '; });
    return text;
}

// The order trigger lines are listed in; an event not listed sorts with the first.
constexpr int32_t kObjectEventOrder[] = {1, 5, 3, 6, 4, 2, 7};
constexpr int32_t kLayoutEventOrder[] = {103, 104, 105, 102, 101, 109, 111, 106, 107, 110, 112, 113};

// The place of an event in the list serves as its sort key: for objects, event 5 ranks 1 and event
// 3 ranks 2. An unlisted event ranks 0, level with event 1, and the stable sort in TriggerLines
// then keeps the two in the order they came in.
template <size_t N>
size_t EventRank(const int32_t (&order)[N], int32_t event) {
    const auto* found = std::find(std::begin(order), std::end(order), event);
    return found == std::end(order) ? 0 : size_t(found - std::begin(order));
}

// Pairs a badge bit with the middle part of its image name. The order of the table below matters,
// as GetBadgeImageName stops at the first match.
struct ImageStem {
    uint32_t bit;
    const char* stem; // with its size when it has only one
};
// Drawing precedence: the first kind present in the bits names the image.
constexpr ImageStem kImageStems[] = {
    {LayoutBadgeSet::kBadgeTooltip, "Tooltip"},
    {LayoutBadgeSet::kBadgeScriptTrigger, "ScriptTrigger"},
    {LayoutBadgeSet::kBadgeQuickFind, "QuickFind"},
    {LayoutBadgeSet::kBadgeConditionalFormatting, "ConditionalFormatting"},
    {LayoutBadgeSet::kBadgeHideCondition, "ProgrammaticObjectAppearance"},
    {LayoutBadgeSet::kBadgeNoPrint, "NoPrint"},
    {LayoutBadgeSet::kBadgeSlideLeft, "SlideLeft_9x9"},
    {LayoutBadgeSet::kBadgeSlideRight, "SlideRight_9x9"},
    {LayoutBadgeSet::kBadgeSlideUp, "SlideUp_9x9"},
    {LayoutBadgeSet::kBadgeSlideDown, "SlideDown_9x9"},
    {LayoutBadgeSet::kBadgeButton, "Button"},
    {LayoutBadgeSet::kBadgePopover, "Popover"},
    {LayoutBadgeSet::kBadgePlaceholder, "Placeholder"},
};

// True if any of the four slide directions is among the bits. Collect uses it to choose the
// counter, GetBadgeImageName to leave out the size suffix.
bool IsSlideBit(uint32_t bit) {
    return (bit & (LayoutBadgeSet::kBadgeSlideUp | LayoutBadgeSet::kBadgeSlideLeft | LayoutBadgeSet::kBadgeSlideDown |
                   LayoutBadgeSet::kBadgeSlideRight)) != 0;
}

} // namespace

// An object view knows its own anchor. For any other view the corner lies 2 units in from the
// right and bottom: bounds of 100 by 50 at the origin give (98, 48).
Quarn::CoordPoint GetViewBadgeCorner(IView& view) {
    if (auto* objectView = dynamic_cast<LayoutObjectView*>(&view)) return objectView->GetBadgeAnchorPoint();
    const CoordRect bounds = view.GetBounds();
    return {bounds.Right() - 2, bounds.Bottom() - 2};
}

LayoutBadgeSet::LayoutBadgeSet(IView& view) : mView(view) {
    Collect();
}

LayoutObjectView* LayoutBadgeSet::GetObjectView() const {
    return dynamic_cast<LayoutObjectView*>(&mView);
}

// Null for the layout's own view and for an object view without a behavior, so the object texts
// come out empty for both.
const LayoutObject* LayoutBadgeSet::GetObject() const {
    const LayoutObjectView* view = GetObjectView();
    return view && view->GetBehavior() ? view->GetLayoutObject() : nullptr;
}

// Finds the badges for one of two kinds of view: the layout's view can have just the script
// trigger badge, an object view any of the kinds tested below. For any other view, or an object
// view without behavior, object or window, the set stays empty.
void LayoutBadgeSet::Collect() {
    mBits = 0;
    mCount = mSlideCount = 0;
    mWindow = nullptr;
    if (auto* layoutView = dynamic_cast<LayoutView*>(&mView)) {
        mWindow = layoutView->GetWindow();
        const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
        if (layout && !mWindow->HasFlag(kHideScriptTriggerBadgesFlag) && layout->HasScriptTrigger()) {
            mBits = kBadgeScriptTrigger;
            mCount = 1;
        }
        return;
    }
    LayoutObjectView* view = GetObjectView();
    if (!view || !view->GetBehavior()) return;
    mWindow = view->GetWindow();
    const LayoutObject* object = view->GetLayoutObject();
    if (!object || !mWindow) return;
    const DSDocWindow& window = *mWindow;
    // Some window flags switch a kind of badge on, others switch it off. With no flag set, the
    // placeholder, script trigger, quick find, conditional formatting and hide condition badges
    // show, while tooltip, no-print, button, popover and slide badges do not.
    const auto showsWhileSet = [&](uint32_t flag) { return window.HasFlag(flag); };
    const auto showsWhileClear = [&](uint32_t flag) { return !window.HasFlag(flag); };
    const int32_t type = object->GetType();
    // Sets the bit and raises the matching counter together. mCount must equal the number of
    // badges in the strip, since GetStripRect takes the width from it.
    const auto add = [&](uint32_t bit, bool present) {
        if (!present) return;
        mBits |= bit;
        ++(IsSlideBit(bit) ? mSlideCount : mCount);
    };
    if (type == LayoutObject::kFieldObject) {
        // Of a field's repetitions only the last one shown carries the badges.
        const int32_t shown = std::abs(object->GetRepetitionsShown());
        // With 3 repetitions shown starting at 2, the one carrying the badges is 4. The others
        // return here with no badges at all. The count may be negative, hence the absolute value;
        // GetSlideBadgeRect reads the direction from its sign.
        if (shown > 1 && view->GetRepetition() != object->GetFirstRepetition() + shown - 1) return;
        const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(object);
        add(kBadgePlaceholder,
            showsWhileClear(kHidePlaceholderBadgesFlag) && field && !field->GetPlaceholder().empty());
    }
    add(kBadgeTooltip, showsWhileSet(kShowTooltipBadgesFlag) && object->HasFlag(kTooltipObjectFlag));
    add(kBadgeScriptTrigger, showsWhileClear(kHideScriptTriggerBadgesFlag) && object->HasScriptTrigger());
    add(kBadgeQuickFind, showsWhileClear(kHideQuickFindBadgesFlag) && object->IsQuickFindEnabled());
    add(kBadgeConditionalFormatting,
        showsWhileClear(kHideConditionalFormattingBadgesFlag) && object->HasConditionalFormatting());
    add(kBadgeHideCondition, showsWhileClear(kHideHideConditionBadgesFlag) && object->HasHideCondition());
    add(kBadgeNoPrint, showsWhileSet(kShowNoPrintBadgesFlag) && object->HasFlag(kNoPrintObjectFlag) &&
                           type != LayoutObject::kGroupObject);
    // A popover button gets the popover badge below instead of this one, so it never carries both.
    add(kBadgeButton,
        showsWhileSet(kShowButtonBadgesFlag) && object->IsButton() && type != LayoutObject::kPopoverButtonObject);
    add(kBadgePopover, showsWhileSet(kShowPopoverBadgesFlag) && type == LayoutObject::kPopoverButtonObject);
    // Only up and left are object properties. The right and down images come in later, when
    // GetSlideBadgeRect allows for the object's rotation.
    add(kBadgeSlideUp, showsWhileSet(kShowSlideBadgesFlag) && object->HasFlag(kSlidesUpObjectFlag));
    add(kBadgeSlideLeft, showsWhileSet(kShowSlideBadgesFlag) && object->HasFlag(kSlidesLeftObjectFlag));
}

// Large badges need a view higher than one badge and wide enough for five with their gaps; both
// tests are strict, so an exact fit still gets small ones. The view's own size decides, not the
// number of badges it has.
bool LayoutBadgeSet::UseLargeBadges(bool forceSmall) const {
    if (forceSmall) return false;
    const CoordRect bounds = mView.GetBounds();
    return bounds.height > kLargeBadgeSize + 1 && bounds.width > (kLargeBadgeSize + kBadgeGap) * 5;
}

Quarn::CoordRect LayoutBadgeSet::GetBadgeSizeRect(bool forceSmall) const {
    const double size = UseLargeBadges(forceSmall) ? kLargeBadgeSize : kSmallBadgeSize;
    return {0, 0, size, size};
}

// The order of the tests decides: quick find switched off for the layout gives grey for every
// object, before the object's own type or speed is looked at. A text object without merge fields
// has no state and so neither image nor text.
LayoutBadgeSet::QuickFindState LayoutBadgeSet::GetQuickFindState() const {
    const LayoutObject* object = GetObject();
    if (!object) return kQuickFindNone;
    const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    if (layout && layout->HasLayoutFlag(Quarn::OVLayout::kQuickFindOffFlag)) return kQuickFindGrey;
    if (object->GetType() == LayoutObject::kTextObject && !object->HasTextFlag(LayoutObject::kMergeFieldsTextFlag))
        return kQuickFindNone;
    return object->IsQuickFindFast() ? kQuickFindGreen : kQuickFindYellow;
}

// Names one image even when several bits are set: tooltip and button together give
// "LayoutBadge_Tooltip_7x7" at the small size. The result is empty when no known bit is set.
std::string LayoutBadgeSet::GetBadgeImageName(uint32_t bits, bool forceSmall) const {
    for (const ImageStem& entry : kImageStems) {
        if (!(bits & entry.bit)) continue;
        std::string name = std::string("LayoutBadge_") + entry.stem;
        // The slide stems already contain their size, so no suffix is added.
        if (IsSlideBit(entry.bit)) return name;
        if (entry.bit == kBadgeQuickFind) {
            // Indexed by the QuickFindState value, so the entries must stay in the order of that
            // enum. The null entry for the state without an image is never reached, because the
            // test below returns first.
            static constexpr const char* kStates[] = {nullptr, "_Grey", "_Green", "_Yellow"};
            const QuickFindState state = GetQuickFindState();
            if (state == kQuickFindNone) return {};
            name += kStates[state];
        }
        return name + (UseLargeBadges(forceSmall) ? "_12x12" : "_7x7");
    }
    return {};
}

// The result is in the coordinates of this set's view, also when the corner belongs to another
// one. The badge's right and bottom edges lie kBadgeViewMargin past the corner. Its size follows
// this set's view, not the view passed in.
Quarn::CoordRect LayoutBadgeSet::GetAnchorRect(IView& view, bool forceSmall) const {
    CoordPoint corner = GetViewBadgeCorner(view);
    if (&view != &mView) corner = view.ConvertPointToView(corner, &mView);
    const double size = UseLargeBadges(forceSmall) ? kLargeBadgeSize : kSmallBadgeSize;
    return {corner.x - size + kBadgeViewMargin, corner.y - size + kBadgeViewMargin, size, size};
}

bool LayoutBadgeSet::IsTabPanel() const {
    return dynamic_cast<TabPanelLayoutObjectView*>(&mView) != nullptr;
}

// A tab panel's tab strip starts at its tab's block; the panels of this
// program draw no separate tab block, so the strip on the tab is empty.
Quarn::CoordRect LayoutBadgeSet::GetTabStripOrigin() const {
    return {};
}

// Walks the strip from its right end and moves one step left for each present badge that comes
// before the one asked for. With quick find, tooltip and button set, quick find sits at the
// anchor, the tooltip one step to its left and the button two. A badge that is not set still gets
// the place it would have; a slide badge gets an empty rectangle.
Quarn::CoordRect LayoutBadgeSet::GetBadgeRect(uint32_t badge) const {
    const double step1 = (UseLargeBadges(false) ? kLargeBadgeSize : kSmallBadgeSize) + kBadgeGap;
    CoordRect strip = GetAnchorRect(mView, false);
    // Within a group whose corner it shares, the object's badges continue the group's row.
    const LayoutObject* object = GetObject();
    if (object && object->GetParentKey() != LayoutObject::kNoObjectKey && mView.GetParent())
        if (GroupLayoutObjectView* group = FindEnclosingGroupView(mView.GetParent()))
            if (mView.ConvertPointToView(GetViewBadgeCorner(mView), group) == GetViewBadgeCorner(*group))
                strip.x -= step1 * group->GetBadgeStackCount();
    // Quick find is the first in the strip and needs no offset of its own, which is why
    // GetStripRect asks for it to find the strip's right end, set or not.
    if (badge == kBadgeQuickFind) return strip;
    if (HasBadge(kBadgeQuickFind)) strip.x -= step1;
    const bool tab = IsTabPanel();
    CoordRect tabStrip = GetTabStripOrigin();
    const double step2 = (UseLargeBadges(tab) ? kLargeBadgeSize : kSmallBadgeSize) + kBadgeGap;
    // On a tab panel these three kinds go to the strip on the tab, which uses small badges, and so
    // take no room in the panel's own strip. On other views they share the one strip. The order
    // here and in the next loop fixes the order on screen.
    for (uint32_t kind : {kBadgeConditionalFormatting, kBadgeHideCondition, kBadgeTooltip}) {
        CoordRect& place = tab ? tabStrip : strip;
        if (kind == badge) return place;
        if (HasBadge(kind)) place.x -= tab ? step2 : step1;
    }
    for (uint32_t kind : {kBadgePlaceholder, kBadgeScriptTrigger, kBadgeNoPrint, kBadgeButton, kBadgePopover}) {
        if (kind == badge) return strip;
        if (HasBadge(kind)) strip.x -= step1;
    }
    return {};
}

Quarn::CoordRect LayoutBadgeSet::GetStripRect() const {
    // Slide badges are not in mCount, so an object with nothing but those has no strip.
    if (mCount < 1) return {};
    if (IsTabPanel()) {
        const CoordRect tab = GetTabStripOrigin();
        // GetTabStripOrigin returns an empty rectangle, so a tab panel leaves here without a
        // strip.
        if (tab.IsEmpty()) return {};
        const double extra = float(kSmallBadgeSize + kBadgeGap) * float(mCount - 1);
        return {tab.x - extra, tab.y, tab.width + extra, tab.height};
    }
    // The strip's right end is where its first badge, quick find's, sits.
    const CoordRect first = GetBadgeRect(kBadgeQuickFind);
    const double step1 = (UseLargeBadges(false) ? kLargeBadgeSize : kSmallBadgeSize) + kBadgeGap;
    // One badge fills the first rectangle; each further one adds a step on the left. Three badges
    // make the strip two steps wider and move its left edge by as much, while the right edge
    // stays.
    const double extra = float(step1) * float(mCount - 1);
    return {first.x - extra, first.y, first.width + extra, first.height};
}

// Places a slide badge at the middle of the side the object slides towards, in the view's own
// unrotated coordinates. For an object turned by 180 degrees the left side on the page is the
// right side of its view, so both the place and the image change. `imageBit` may be null;
// otherwise it receives the direction to draw, or 0 when there is nothing to draw.
Quarn::CoordRect LayoutBadgeSet::GetSlideBadgeRect(uint32_t slideBadge, uint32_t* imageBit) const {
    if (imageBit) *imageBit = 0;
    const LayoutObjectView* view = GetObjectView();
    const LayoutObject* object = GetObject();
    if (!view || !object || !view->IsLayoutModeWindow()) return {};
    const CoordRect bounds = mView.GetBounds();
    const double bx = bounds.x, by = bounds.y, w = bounds.width, h = bounds.height;
    const bool field = object->GetType() == LayoutObject::kFieldObject;
    // True for fields and for text with merge fields, which place the badge differently from the
    // other objects.
    const bool F = field || (object->GetType() == LayoutObject::kTextObject &&
                             object->HasTextFlag(LayoutObject::kMergeFieldsTextFlag));
    const int32_t count = field ? object->GetRepetitionsShown() : 1;
    const double n = field ? std::abs(count) : 1;
    // The sign of the count gives the direction of the repetitions: 3 means three below each
    // other, -3 three side by side. A single repetition is neither.
    const bool vertical = field && n > 1 && count >= 0;
    const bool horizontal = field && n > 1 && count < 0;
    const double rotation = object->GetRotationDegrees();
    // Half of the 9 unit slide image is taken off, so that the badge is centred on the view's
    // height here and on its width in the next line.
    const double VC = kBadgeViewMargin + h / 2 - 4.5;
    const double HC = kBadgeViewMargin + w / 2 - 4.5;
    uint32_t image = 0;
    double x = 0, y = 0;
    if (slideBadge == kBadgeSlideLeft) {
        // Collect gives the badges to the last repetition, so the middle of the whole field lies
        // back over the earlier ones, often at a negative coordinate. Three repetitions 40 wide
        // side by side give 40 + 10 - 60 - 4.5 = -14.5.
        const double sideX = (F && horizontal) ? w + 10 - w * n / 2 - 4.5 : HC;
        const double levelY = vertical ? h + 10 - h * n / 2 - 4.5 : VC;
        // The branches compare with exact angles; the last one takes 270 and any angle other than
        // 0, 90 and 180.
        if (rotation == 0) {
            image = kBadgeSlideLeft, x = F ? bx + w : 0, y = levelY;
        } else if (rotation == 180) {
            // Goes back over the earlier repetitions to the far end of the row: with three of
            // width 40, x is 10 - 80 = -70.
            image = kBadgeSlideRight, x = (F && horizontal) ? 10 - w * (n - 1) : (F ? 9 : w + 10), y = levelY;
        } else if (rotation == 90) {
            image = kBadgeSlideUp, x = sideX, y = F ? h + 1 : 0;
        } else {
            image = kBadgeSlideDown, x = sideX, y = (F && vertical) ? 10 - h * (n - 1) : (F ? 9 : h + 10.5);
        }
    } else if (slideBadge == kBadgeSlideUp) {
        // Here the way back to the middle counts 1 unit between repetitions: three of width 40
        // move it by 41 * 2 / 2 = 41, exactly one repetition.
        const double middleX = horizontal ? HC - (w + 1) * (n - 1) / 2 : HC;
        const double middleY = vertical ? VC - (h + 1) * (n - 1) / 2 : VC;
        if (rotation == 0) {
            image = kBadgeSlideUp, x = middleX, y = F ? by + h : 0;
        } else if (rotation == 180) {
            // The same distance as 10 - h * (n - 1), the form used in the other branches.
            image = kBadgeSlideDown, x = middleX, y = (F && vertical) ? h + 10 - h * n : (F ? 9 : h + 10);
        } else if (rotation == 90) {
            image = kBadgeSlideRight, x = (F && horizontal) ? 10 - w * (n - 1) : (F ? 10 : w + 10), y = middleY;
        } else {
            image = kBadgeSlideLeft, x = F ? bx + w : 0, y = middleY;
        }
    } else {
        // Right and down are results of the rotation, not badges an object can be asked for.
        return {};
    }
    if (imageBit) *imageBit = image;
    return {x, y, kSlideBadgeSize, kSlideBadgeSize};
}

// The layout's own badge sits at the origin of its view, not at a corner like those of objects.
Quarn::CoordRect LayoutBadgeSet::GetLayoutBadgeRect() const {
    const double size = UseLargeBadges(false) ? kLargeBadgeSize : kSmallBadgeSize;
    return {0, 0, size - 1, size - 1};
}

// Builds one numbered line per trigger, of the layout or of the object, in the fixed event order.
// The layout or object pointer is used in the loop without a test: when it is null the event list
// is empty and the loop does not run.
unistring LayoutBadgeSet::TriggerLines(bool ofLayout) const {
    const LayoutObject* object = GetObject();
    const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    std::vector<int32_t> events = ofLayout ? (layout ? layout->GetScriptTriggerIDs() : std::vector<int32_t>())
                                           : (object ? object->GetScriptTriggerIDs() : std::vector<int32_t>());
    std::ranges::stable_sort(events, {}, [&](int32_t event) {
        return ofLayout ? EventRank(kLayoutEventOrder, event) : EventRank(kObjectEventOrder, event);
    });
    const unistring ownFile = mWindow ? mWindow->GetFileUser().GetBaseName() : unistring();
    unistring lines;
    int32_t number = 0;
    for (int32_t event : events) {
        const Quarn::ScriptTrigger* trigger =
            ofLayout ? layout->GetScriptTrigger(event) : object->GetScriptTrigger(event);
        // An event without a trigger is skipped before the number goes up, so the numbering has no
        // gaps.
        if (!trigger) continue;
        if (number > 0) lines += u"\n";
        lines += unistring::FromNumber(++number) + u") " + Quarn::ScriptTrigger::GetEventNameStr(event) + u" : ";
        // Three cases follow. Without a file reference the script's name stands alone; a reference
        // to the window's own file adds that file's name in quotes; a reference to another file
        // gives the file-not-open message in place of the script's name.
        const unistring reference = Text(kOpenQuoteText) + trigger->fileReference + Text(kCloseQuoteText);
        if (trigger->fileReference.empty())
            lines += trigger->scriptName;
        else if (trigger->fileReference == ownFile)
            lines += trigger->scriptName + Text(kInFileText) + reference;
        else
            lines += FillResourceParams(Text(kFileNotOpenText), {reference});
    }
    return lines;
}

unistring LayoutBadgeSet::GetTooltipBadgeText() const {
    const LayoutObject* object = GetObject();
    if (!HasBadge(kBadgeTooltip) || !object) return {};
    return Text(kTooltipText) + u"\n" +
           CompactCalculation(object->GetTooltipCalcText(), object->IsTooltipCalcTextConstant());
}

unistring LayoutBadgeSet::GetQuickFindBadgeText() const {
    if (!HasBadge(kBadgeQuickFind)) return {};
    switch (GetQuickFindState()) {
    case kQuickFindGrey:
        return Text(kQuickFindOffText);
    case kQuickFindGreen:
        return Text(kQuickFindFastText);
    case kQuickFindYellow:
        return Text(kQuickFindSlowText);
    default:
        return {};
    }
}

unistring LayoutBadgeSet::GetObjectTriggerBadgeText() const {
    const LayoutObject* object = GetObject();
    if (!HasBadge(kBadgeScriptTrigger) || !object) return {};
    const auto count = static_cast<long long>(object->GetScriptTriggerIDs().size());
    // The heading is filled before the lines are joined to it, so a parameter mark within a script
    // name is left as it is.
    return FillResourceParams(Text(kObjectTriggersText), {unistring::FromNumber(count)}) + u"\n" +
           TriggerLines(false);
}

unistring LayoutBadgeSet::GetLayoutTriggerBadgeText() const {
    const Quarn::OVLayout* layout = mWindow ? mWindow->GetLayout() : nullptr;
    if (!HasBadge(kBadgeScriptTrigger) || !layout) return {};
    const auto count = static_cast<long long>(layout->GetScriptTriggerIDs().size());
    return FillResourceParams(Text(kLayoutTriggersText), {unistring::FromNumber(count)}) + u"\n" + TriggerLines(true);
}

// Depends on neither the bit nor the object, so the text comes back even when the badge is not
// set. The popover and slide texts work the same way.
unistring LayoutBadgeSet::GetNoPrintBadgeText() const {
    return Text(kNoPrintText);
}

unistring LayoutBadgeSet::GetButtonBadgeText() const {
    if (!HasBadge(kBadgeButton) || !GetObject()) return {};
    // The engine's buttons carry no action step yet: each reads as having none.
    return Text(kButtonText) + u"\n" + Text(kNoActionText);
}

unistring LayoutBadgeSet::GetPopoverBadgeText() const {
    return Text(kPopoverText);
}

unistring LayoutBadgeSet::GetSlideLeftBadgeText() const {
    return Text(kSlideLeftText);
}

unistring LayoutBadgeSet::GetSlideUpBadgeText() const {
    return Text(kSlideUpText);
}

unistring LayoutBadgeSet::GetHideConditionBadgeText() const {
    const LayoutObject* object = GetObject();
    if (!HasBadge(kBadgeHideCondition) || !object) return {};
    // A hide condition is compacted in every case, unlike a tooltip, whose constant texts keep
    // their blanks.
    unistring text = Text(kHideConditionText) + u"\n" + CompactCalculation(object->GetHideCondition(), false);
    if (object->HasEvaluateHideConditionInFindMode()) text += u"\n" + Text(kInFindModeText);
    return text;
}

unistring LayoutBadgeSet::GetPlaceholderBadgeText() const {
    const auto* field = dynamic_cast<const Quarn::FieldLayoutObject*>(GetObject());
    if (!HasBadge(kBadgePlaceholder) || !field) return {};
    // A placeholder is a literal text: a constant, shown with its blanks.
    return Text(kPlaceholderText) + u"\n" + field->GetPlaceholder();
}

unistring LayoutBadgeSet::GetConditionalFormattingBadgeText() const {
    const LayoutObject* object = GetObject();
    if (!HasBadge(kBadgeConditionalFormatting) || !object) return {};
    const std::vector<Quarn::CFCondition> conditions = object->GetCFConditions();
    unistring lines;
    long long enabled = 0;
    for (size_t i = 0; i < conditions.size(); ++i) {
        // Disabled conditions get no line and no number, but `i` stays the place in the full list.
        // With the second of three disabled, the lines are numbered 1 and 2 and describe entries 0
        // and 2.
        if (!conditions[i].enabled) continue;
        lines += u"\n" + unistring::FromNumber(++enabled) + u") " + DescribeCFCondition(conditions, i);
    }
    // The count goes into the heading alone: the condition lines are the file's
    // text, and a "^1" in a value stays as it is.
    return FillResourceParams(Text(kConditionsText), {unistring::FromNumber(enabled)}) + lines;
}

// Expects a single badge bit: a combination of bits matches no case and gives an empty text, as do
// the slide right and slide down bits.
unistring LayoutBadgeSet::GetBadgeText(uint32_t badge) const {
    switch (badge) {
    case kBadgeTooltip:
        return GetTooltipBadgeText();
    case kBadgeScriptTrigger:
        // Both kinds of view use the same trigger bit, so the kind of view decides whose triggers
        // are listed.
        return GetObjectView() ? GetObjectTriggerBadgeText() : GetLayoutTriggerBadgeText();
    case kBadgeQuickFind:
        return GetQuickFindBadgeText();
    case kBadgeConditionalFormatting:
        return GetConditionalFormattingBadgeText();
    case kBadgeNoPrint:
        return GetNoPrintBadgeText();
    case kBadgeSlideUp:
        return GetSlideUpBadgeText();
    case kBadgeSlideLeft:
        return GetSlideLeftBadgeText();
    case kBadgeButton:
        return GetButtonBadgeText();
    case kBadgeHideCondition:
        return GetHideConditionBadgeText();
    case kBadgePopover:
        return GetPopoverBadgeText();
    case kBadgePlaceholder:
        return GetPlaceholderBadgeText();
    default:
        return {};
    }
}

// Sends the redisplay message by object key, so it reaches the object's proxies without this code
// knowing its views. Nothing is sent while the manager suppresses messages, and the request is not
// kept for later here.
void LayoutBadgeSet::RedisplayObjectViews(DSDocWindow& window, const Quarn::KTAbstractKey& objectKey) {
    LayoutObjectRenderProxyManager* manager = window.GetRenderProxyManager();
    if (!manager || manager->AreMessagesSuppressed()) return;
    manager->SendMessageToObjectProxies(objectKey, LayoutObjectRenderProxyManager::kRedisplayMessage);
}
