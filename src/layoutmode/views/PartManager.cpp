#include "layoutmode/views/PartManager.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layoutmode/commands/LMU_Command.h"
#include "ovengine/CommandManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "ui/dialogs/ErrorReporting.h"

#include <algorithm>
#include <cmath>

using Quarn::LayoutObject;
using Quarn::LayoutPart;

namespace {

bool IsShownPart(const LayoutPart* part) { return part && !part->IsHidden(); }

bool LiesInPopover(const Quarn::LayoutObjectStore& store, const LayoutObject& object) {
    if (object.GetType() == LayoutObject::kPopoverObject) return true;
    for (const LayoutObject* up : store.GetAncestors(object))
        if (up->GetType() == LayoutObject::kPopoverObject) return true;
    return false;
}

} // namespace

double PartManager::LowestObjectBottomAbove(double y) const {
    const Quarn::LayoutObjectStore& store = mLayout.GetObjectStore();
    double lowest = 0;
    for (size_t at = 0; at < store.GetCount(); ++at) {
        const LayoutObject* object = store.GetAt(at);
        if (!object || !(object->GetParentKey() == LayoutObject::kNoObjectKey)) continue;
        if (LiesInPopover(store, *object)) continue;
        const Quarn::CoordRect& bounds = object->GetBounds();
        if (!(double(bounds.y) < y)) continue;
        lowest = std::max(lowest, double(bounds.y) + double(bounds.height));
    }
    return std::ceil(lowest);
}

int32_t PartManager::NextShownPart(int32_t index) const {
    const Quarn::LayoutPartList& parts = mLayout.GetPartList();
    for (int32_t at = index + 1; parts.IsValidIndex(at); ++at)
        if (IsShownPart(parts.GetPart(at))) return at;
    return -1;
}

int32_t PartManager::LastShownPart() const {
    const Quarn::LayoutPartList& parts = mLayout.GetPartList();
    for (int32_t at = int32_t(parts.GetCount()) - 1; at >= 0; --at)
        if (IsShownPart(parts.GetPart(at))) return at;
    return -1;
}

int32_t PartManager::CountShownParts() const {
    int32_t count = 0;
    for (const LayoutPart& part : mLayout.GetPartList()) count += part.IsHidden() ? 0 : 1;
    return count;
}

PartManager::Limits PartManager::ComputeLimits(int32_t index) const {
    Limits limits;
    const Quarn::LayoutPartList& parts = mLayout.GetPartList();
    const LayoutPart* part = parts.GetPart(index);
    if (!part) return limits;
    limits.top = double(part->GetTop());
    double below = 0;
    for (int32_t at = index + 1; parts.IsValidIndex(at); ++at)
        if (IsShownPart(parts.GetPart(at))) below += double(parts.GetPart(at)->GetHeight());
    limits.bandBottom = kLayoutLimit - below;
    const double bottom = double(part->GetBottom());
    double minimum = LowestObjectBottomAbove(bottom);
    if (minimum != 0) {
        if (minimum >= bottom)
            minimum = double(part->GetHeight());
        else if (minimum < limits.top)
            minimum = 0;
        else
            minimum -= limits.top;
    }
    limits.last = LastShownPart() == index;
    limits.minimum = limits.last ? -minimum : minimum;
    if (!limits.last) {
        const int32_t next = NextShownPart(index);
        limits.maximum = double(part->GetHeight()) + (next >= 0 ? double(parts.GetPart(next)->GetHeight()) : 0);
    }
    return limits;
}

double PartManager::ClampDelta(const Limits& limits, int32_t index, double dy, bool alt) const {
    const LayoutPart* part = mLayout.GetPartList().GetPart(index);
    if (!part) return 0;
    const double bottom = double(part->GetBottom());
    double allowedTop = limits.top + std::fabs(limits.minimum);
    double allowedBottom = limits.bandBottom;
    if (alt && !limits.last) allowedBottom = limits.top + limits.maximum;
    allowedBottom = std::max(allowedBottom, allowedTop + 1);
    const double newBottom = bottom + dy;
    if (newBottom < allowedTop + 1) return allowedTop + 1 - bottom;
    if (newBottom > allowedBottom) return allowedBottom - bottom;
    return dy;
}

PartManager::Outcome PartManager::DecideRelease(int32_t index, double pressY, double releaseY, bool shift,
                                                bool alt) const {
    Outcome outcome;
    const LayoutPart* part = mLayout.GetPartList().GetPart(index);
    if (!part || !std::isfinite(pressY) || !std::isfinite(releaseY)) return outcome;
    const double raw = std::round(releaseY) - std::round(pressY);
    if (std::fabs(raw) < kDragThreshold) return outcome;
    if (shift && IsReorderableType(part->GetType())) return DecideReorder(index, releaseY);
    const Limits limits = ComputeLimits(index);
    outcome.dy = ClampDelta(limits, index, raw, alt);
    if (outcome.dy == 0) return outcome;
    // A release far outside the band is a change of mind.
    const double allowedTop = limits.top + std::fabs(limits.minimum);
    const double allowedBottom = alt && !limits.last ? limits.top + limits.maximum : limits.bandBottom;
    if (releaseY < allowedTop - kReleaseSlack || releaseY > allowedBottom + kReleaseSlack) {
        outcome.dy = 0;
        return outcome;
    }
    const double newBottom = double(part->GetBottom()) + outcome.dy;
    if (newBottom - 1 <= limits.top) {
        if (CountShownParts() < 2) {
            outcome.error = kLastPartError;
            return outcome;
        }
        // Alt with no part below has nothing to hand the height to.
        outcome.change = alt && !limits.last ? Change::kCloseKeepingHeight : Change::kClose;
        return outcome;
    }
    outcome.change = alt && !limits.last ? Change::kResizeKeepingHeight : Change::kResize;
    return outcome;
}

PartManager::Outcome PartManager::DecideReorder(int32_t index, double releaseY) const {
    Outcome outcome;
    const Quarn::LayoutPartList& parts = mLayout.GetPartList();
    int32_t target = parts.FindPartAt(Quarn::Coord(releaseY));
    if (target >= 0 && !IsShownPart(parts.GetPart(target))) target = -1;
    if (target < 0 && LastShownPart() == index) return outcome;
    if (target == index || (target >= 0 && target == NextShownPart(index))) return outcome;
    if (target >= 0 && target < index) {
        for (int32_t at = target; at < index; ++at)
            if (IsShownPart(parts.GetPart(at)) && !IsReorderableType(parts.GetPart(at)->GetType())) {
                outcome.error = kReorderError;
                return outcome;
            }
        outcome.target = target;
    } else {
        const int32_t end = target >= 0 ? target : int32_t(parts.GetCount());
        for (int32_t at = index + 1; at < end; ++at)
            if (IsShownPart(parts.GetPart(at)) && !IsReorderableType(parts.GetPart(at)->GetType())) {
                outcome.error = kReorderError;
                return outcome;
            }
        // The part lands just above the target, or last.
        outcome.target = end - 1;
    }
    outcome.change = Change::kReorder;
    return outcome;
}

void PartManager::MoveObjectsBelow(double y, double dy) {
    for (const auto& object : mLayout.GetObjectStore()) {
        Quarn::CoordRect bounds = object->GetBounds();
        if (double(bounds.y) < y) continue;
        bounds.y += Quarn::Coord(dy);
        object->SetBounds(bounds);
    }
}

bool PartManager::Apply(int32_t index, const Outcome& outcome) {
    Quarn::LayoutPartList& parts = mLayout.GetPartList();
    LayoutPart* part = parts.GetPart(index);
    if (!part || outcome.error != 0) return false;
    const double height = double(part->GetHeight());
    const double bottom = double(part->GetBottom());
    switch (outcome.change) {
    case Change::kNone:
        return false;
    case Change::kResize:
        MoveObjectsBelow(bottom, outcome.dy);
        parts.SetPartHeight(index, Quarn::Coord(height + outcome.dy));
        break;
    case Change::kResizeKeepingHeight: {
        const int32_t next = NextShownPart(index);
        if (next < 0) return false;
        const double nextHeight = double(parts.GetPart(next)->GetHeight());
        parts.SetPartHeight(index, Quarn::Coord(height + outcome.dy));
        parts.SetPartHeight(next, Quarn::Coord(std::max(0.0, nextHeight - outcome.dy)));
        break;
    }
    case Change::kClose:
        MoveObjectsBelow(bottom, -height);
        parts.RemovePart(index);
        break;
    case Change::kCloseKeepingHeight: {
        const int32_t next = NextShownPart(index);
        if (next < 0) return false;
        parts.SetPartHeight(next, parts.GetPart(next)->GetHeight() + Quarn::Coord(height));
        parts.RemovePart(index);
        break;
    }
    case Change::kReorder:
        if (!parts.MovePart(index, outcome.target)) return false;
        break;
    }
    mLayout.SetDirty(true);
    return true;
}

Quarn::DBError PartManager::Commit(OVDocWindow& window, int32_t index, const Outcome& outcome) {
    if (outcome.error != 0) {
        const Quarn::DBError error(outcome.error);
        ReportError(error);
        return error;
    }
    if (outcome.change == Change::kNone) return {};
    int32_t kind = Quarn::kUndoResize;
    if (outcome.change == Change::kReorder) kind = Quarn::kUndoArrange;
    if (outcome.change == Change::kClose || outcome.change == Change::kCloseKeepingHeight) kind = Quarn::kUndoDelete;
    Quarn::CommandManager& manager = window.GetLayoutUndoManager();
    if (manager.IsSnapshotEnabled())
        if (Quarn::DBError error = PushLayoutUndoSnapshot(window, kind); error.IsError()) return error;
    if (!Apply(index, outcome)) {
        // The step recorded nothing that happened.
        if (manager.IsSnapshotEnabled()) manager.DeleteLastCommand(true, true);
        return {};
    }
    if (DocViewController* controller = window.GetDocViewController()) controller->SetNeedsUpdate(1);
    return {};
}

std::vector<double> PartManager::ComputePageBreaks(double printableHeight) const {
    std::vector<double> breaks;
    if (!std::isfinite(printableHeight) || printableHeight <= 0) return breaks;
    const Quarn::LayoutPartList& parts = mLayout.GetPartList();
    const double margins =
        double(parts.GetPartHeight(LayoutPart::kHeaderPart)) + double(parts.GetPartHeight(LayoutPart::kFooterPart));
    if (margins >= printableHeight) return breaks;
    const double page = printableHeight - margins;
    for (const LayoutPart& part : parts) {
        switch (part.GetType()) {
        case LayoutPart::kTitleHeaderPart:
        case LayoutPart::kHeaderPart:
        case LayoutPart::kFooterPart:
        case LayoutPart::kTitleFooterPart:
            continue;
        default:
            break;
        }
        const double height = double(part.GetHeight());
        if (height < page) continue;
        const auto count = static_cast<int64_t>(std::min(height / page, kLayoutLimit));
        for (int64_t at = 1; at <= count; ++at) breaks.push_back(double(part.GetTop()) + double(at) * page);
    }
    return breaks;
}
