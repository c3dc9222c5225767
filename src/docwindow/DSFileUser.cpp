/*
 * Works out the size of a one-line field box and answers queries about a named layout object: its
 * type, its bounds in pixels and whether a segment is selected. The type is read from the layout
 * alone, while bounds and checked state need the views held by the context window's render
 * proxies. For bounds, PlacedBounds turns each view's rectangle into pixels, the rectangles are
 * united, shifted when the window is a card, and then written out as the kind asks. Other kinds go
 * on to the engine's file user.
 */
#include "docwindow/DSFileUser.h"

#include "layout/window/DSDocWindow.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/host/DPIConversion.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "layout/objects/ButtonLayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layout/render/SVGDocumentCache.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

/// A view's bounds in pixels of the area its window lies in (the frame's parent).
std::optional<RECT> PlacedBounds(LayoutObjectView& view) {
    // Without a Win32 top-level view that has an owner window there are no pixels to tell, and the
    // caller skips the view.
    auto* top = dynamic_cast<TopLevelViewWin32*>(view.GetTopLevelView());
    if (!top || !top->GetOwnerWindow()) return std::nullopt;
    const HWND host = top->GetOwnerWindow()->GetSafeHwnd();
    const Quarn::CoordRect r = view.GetBoundingRectOfRectInTermsOfView(view.GetBounds(), top);
    const double p = top->GetPhysicalToLogicalPixelRatio();
    // The two corners are rounded, not the origin and the size, so views that share an edge get
    // the same pixel for it. At a ratio of 1.5, x 3 and width 5 give 5 and 12; rounding the width
    // by itself (7.5 to 8) would end at 13.
    POINT corners[2] = {{LONG(std::lround(r.x * p)), LONG(std::lround(r.y * p))},
                        {LONG(std::lround((r.x + r.width) * p)), LONG(std::lround((r.y + r.height) * p))}};
    const HWND frame = ::GetParent(host);
    const HWND area = frame ? ::GetParent(frame) : nullptr;
    // When the frame has no parent the corners stay in the host window's client coordinates.
    if (area) ::MapWindowPoints(host, area, corners, 2);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

Quarn::unistring Number(long value) {
    return Quarn::unistring::FromNumber(static_cast<long long>(value));
}

} // namespace

// The width is made of the side offsets and border lines only; no text width goes into it.
Quarn::CoordSize DSFileUser::CalcFieldBoxSize(const FieldBoxMetrics& metrics, int32_t repetitions,
                                              int32_t rotation) {
    double height = double(metrics.lineHeight) + double(metrics.top) + double(metrics.bottom);
    double width = double(metrics.left) + double(metrics.right);
    if (!metrics.outerTop) height += 1;
    if (!metrics.outerLeft) width += 1;
    // Stacked repetitions (above 1) add to the height and side-by-side ones (below -1) to the
    // width, one unit at most however many there are. With a line of 14 and offsets of 2 above and
    // below, all outer borders drawn, one value gives a height of 18, and three stacked values
    // without a repeat border give 19.
    if (repetitions > 1) {
        if (!metrics.repeatBorder || !metrics.outerBottom) height += 1;
    } else if (repetitions < -1) {
        if (!metrics.repeatBorder || !metrics.outerRight) width += 1;
    } else if (!metrics.outerBottom) {
        height += 1;
    }
    // A quarter turn either way lays the box on its side; other angles keep the upright size.
    if (rotation == 900 || rotation == 2700) std::swap(width, height);
    return {width, height};
}

DSFileUser::~DSFileUser() {
    GetSVGDocumentCache().ReleaseUser(this);
}

Quarn::DBError DSFileUser::QueryLayoutObjectAttribute(const Quarn::unistring& objectName, int32_t kind,
                                                      uint64_t recordId, int32_t repetition, Quarn::DBData& value) {
    // Cleared first, so that the early returns of {} below answer empty text and no error.
    value.Clear(Quarn::DBData::kTypeText);
    auto* window = dynamic_cast<DSDocWindow*>(GetContextWindow());
    const Quarn::OVLayout* layout = window ? window->GetLayout() : nullptr;
    const Quarn::LayoutObject* object = layout ? layout->GetObjectStore().FindObjectByName(objectName) : nullptr;
    LayoutObjectRenderProxyManager* views = window ? window->GetRenderProxyManager() : nullptr;
    const bool bounds = (kind >= kObjectBounds && kind <= kObjectHeight) || kind == kObjectStartPoint ||
                        kind == kObjectEndPoint;
    if (kind == kObjectType) {
        static constexpr const char16_t* kKinds[] = {
            u"field",     u"text",     u"graphic",     u"line",           u"rectangle",  u"rounded rectangle",
            u"oval",      u"group",    u"portal",      u"button",         u"tab control", u"tab panel",
            u"external",  u"popover button", u"popover", u"slide control", u"slide panel", u"button bar"};
        // Type numbers start at 1: type 9 reads kKinds[8], "portal". A missing object gives 0 and,
        // like a number past the table, leaves the answer empty.
        const int32_t type = object ? int32_t(object->GetType()) : 0;
        if (type >= 1 && type <= int32_t(std::size(kKinds))) return value.SetAsText(kKinds[type - 1]);
        return {};
    }
    // Handed on before an object or views are required, so the engine is also asked about names
    // this window does not show.
    if (!bounds && kind != kObjectChecked)
        return Quarn::OVFileUser::QueryLayoutObjectAttribute(objectName, kind, recordId, repetition, value);
    if (!object || !views) return {};

    // The object's living views of the record asked (any record for 0).
    std::vector<LayoutObjectView*> shown;
    // The second function chooses the proxies and the first collects their views. Both look for a
    // view that is not orphaned, so the list holds no null pointers.
    views->ForEachProxyOfObject(
        [&](LayoutObjectRenderProxy& proxy) {
            if (LayoutObjectView* view = proxy.GetViewIfNotOrphaned()) shown.push_back(view);
        },
        [&](LayoutObjectRenderProxy& proxy) {
            LayoutObjectView* view = proxy.GetViewIfNotOrphaned();
            return view && (recordId == 0 || view->GetRecordID().GetValue() == recordId);
        },
        object->GetKey());
    // A positive repetition narrows the list to the first view showing it, even if several records
    // do; 0 or less keeps the whole list.
    if (repetition > 0) {
        const auto it = std::ranges::find_if(shown, [&](LayoutObjectView* v) { return v->GetRepetition() == repetition; });
        shown = it == shown.end() ? std::vector<LayoutObjectView*>{} : std::vector<LayoutObjectView*>{*it};
    }
    if (shown.empty()) return {};

    if (kind == kObjectChecked) {
        // Only the first view is asked, and one that is not a button view counts as unchecked, so
        // the answer is a plain 1 or 0.
        auto* segment = dynamic_cast<ButtonLayoutObjectView*>(shown.front());
        value.SetAsNumber(segment && segment->Automation_GetViewType() == 12 && segment->Automation_IsSelected() ? 1 : 0);
        return {};
    }
    // Starts out unset, not as a zero rectangle, which would stretch the union to the area's
    // origin. Views spanning 10 to 50 and 60 to 90 across unite to 10 to 90.
    std::optional<RECT> united;
    for (LayoutObjectView* view : shown) {
        const std::optional<RECT> r = PlacedBounds(*view);
        if (!r) continue;
        if (!united) united = *r;
        else
            united = RECT{std::min(united->left, r->left), std::min(united->top, r->top),
                          std::max(united->right, r->right), std::max(united->bottom, r->bottom)};
    }
    // Reached when views exist but none could be placed in pixels.
    if (!united) return {};
    RECT& r = *united;
    // A card tells positions within the window it floats over, as a
    // calculation placing things on the card expects them.
    if (window->HasStyle(Quarn::OVWindowModel::kCardStyle))
        if (const auto* parent = dynamic_cast<const OVDocWindow*>(window->GetCardWindowParent())) {
            Quarn::CoordRect frame;
            Quarn::CoordRect restored;
            parent->GetWindowRects(frame, restored, false, false);
            // The parent's frame is converted to pixels first because r already is in pixels. Only
            // its left and top are subtracted, from both corners, so the size stays the same: with
            // the parent at 300, an object from 340 to 400 is told as 40 to 100.
            const RECT origin = UnitsToPixels(frame);
            r = {r.left - origin.left, r.top - origin.top, r.right - origin.left, r.bottom - origin.top};
        }
    switch (kind) {
    case kObjectBounds:
        return value.SetAsText(Number(r.left) + u" " + Number(r.top) + u" " + Number(r.right) + u" " +
                               Number(r.bottom) + u" 0");
    case kObjectLeft: value.SetAsNumber(r.left); break;
    case kObjectRight: value.SetAsNumber(r.right); break;
    case kObjectTop: value.SetAsNumber(r.top); break;
    case kObjectBottom: value.SetAsNumber(r.bottom); break;
    case kObjectWidth: value.SetAsNumber(r.right - r.left); break;
    case kObjectHeight: value.SetAsNumber(r.bottom - r.top); break;
    case kObjectStartPoint: return value.SetAsText(Number(r.left) + u" " + Number(r.top));
    case kObjectEndPoint: return value.SetAsText(Number(r.right) + u" " + Number(r.bottom));
    default: break;
    }
    return {};
}
