#include "layout/render/ViewTreeLookups.h"

#include "dbcore/KTKey.h"
#include "layout/objects/GroupLayoutObjectView.h"
#include "layout/render/ILayoutViewEventTarget.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "viewkit/ViewCast.h"

#include <iomanip>
#include <ostream>

namespace {

template <class Wanted> Wanted* FindUp(IView* view) {
    for (IView* v = view; v; v = v->GetOwnerOrParent())
        if (auto* found = ViewCast<Wanted>(v)) return found;
    return nullptr;
}

void WriteHex(std::ostream& out, uint8_t byte) {
    out << std::setw(2) << std::setfill('0') << std::hex << std::nouppercase << int(byte);
}

} // namespace

LayoutObjectView* FindEnclosingLayoutObjectView(IView* view) {
    return FindUp<LayoutObjectView>(view);
}

GroupLayoutObjectView* FindEnclosingGroupView(IView* view) {
    return FindUp<GroupLayoutObjectView>(view);
}

ILayoutViewEventTarget* FindLayoutViewEventTarget(IView* view) {
    for (IView* v = view; v; v = v->GetParent())
        if (auto* target = dynamic_cast<ILayoutViewEventTarget*>(v)) return target;
    return nullptr;
}

void CollectLayoutObjectViews(IView* root, std::vector<LayoutObjectView*>& out, bool stopAtFirst) {
    if (!root) return;
    if (auto* objectView = dynamic_cast<LayoutObjectView*>(root)) {
        out.push_back(objectView);
        if (stopAtFirst) return;
    }
    for (IView* child : root->GetChildren())
        CollectLayoutObjectViews(child, out, stopAtFirst);
}

void ForEachProxyOfViews(const std::vector<LayoutObjectView*>& views, LayoutObjectRenderProxyManager& manager,
                         ProxyAction action) {
    for (LayoutObjectView* view : views)
        (manager.*action)(view->GetRenderProxy());
}

bool ObjectKeyRepetitionLess(const LayoutObjectView* a, const LayoutObjectView* b) {
    if (a->GetLayoutObjectKey() < b->GetLayoutObjectKey()) return true;
    if (b->GetLayoutObjectKey() < a->GetLayoutObjectKey()) return false;
    return a->GetRepetition() < b->GetRepetition();
}

void WriteKeyForDebug(std::ostream& out, const Quarn::KTAbstractKey& key) {
    const std::ios_base::fmtflags flags = out.flags();
    const std::streamsize width = out.width();
    const char fill = out.fill();
    out.width(0);
    const uint8_t* bytes = key.GetBytes() + 1;
    const size_t length = key.GetLength();
    size_t at = 0;
    while (at < length) {
        const size_t n = bytes[at++];
        if (n == 0) {
            // A marker group: its marker byte follows. A key that ends on the
            // group's length has no marker to read.
            if (at >= length) break;
            const uint8_t marker = bytes[at++];
            out << (marker == 1 ? "BH" : marker == 255 ? "EH" : "<invalid>");
        } else if (n > length - at) {
            out << '!';
            for (; at < length; ++at)
                WriteHex(out, bytes[at]);
            out << '!';
        } else {
            for (size_t end = at + n; at < end; ++at)
                WriteHex(out, bytes[at]);
        }
        if (at < length) out << '.';
    }
    out.flags(flags);
    out.width(width);
    out.fill(fill);
}
