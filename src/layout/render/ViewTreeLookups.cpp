/*
 * Finds views by walking up or down the view tree, runs a render proxy manager action over a list
 * of found views, and turns database keys into readable text. The two owner-aware finders share
 * FindUp and so follow GetOwnerOrParent, while the event target search follows GetParent.
 * CollectLayoutObjectViews builds the kind of list that ForEachProxyOfViews takes.
 * WriteKeyForDebug builds its text through AppendKeyForDebug and then writes it in one call.
 */
#include "layout/render/ViewTreeLookups.h"

#include "dbcore/KTKey.h"
#include "layout/objects/GroupLayoutObjectView.h"
#include "layout/render/ILayoutViewEventTarget.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "viewkit/ViewCast.h"

#include <ostream>
#include <string>

namespace {

template <class Wanted> Wanted* FindUp(IView* view) {
    for (IView* v = view; v; v = v->GetOwnerOrParent())
        if (auto* found = ViewCast<Wanted>(v)) return found;
    return nullptr;
}

void AppendHex(std::string& out, uint8_t byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0xF]);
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

// Appends to the list without clearing it, and a null root adds nothing.
void CollectLayoutObjectViews(IView* root, std::vector<LayoutObjectView*>& out, bool stopAtFirst) {
    if (!root) return;
    if (auto* objectView = dynamic_cast<LayoutObjectView*>(root)) {
        out.push_back(objectView);
        // This ends one branch only: the caller's loop still visits the siblings of this view.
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

// Views with equal key and repetition compare false both ways, as sorting requires. Repetition 2
// of a key comes before repetition 3 of it.
bool ObjectKeyRepetitionLess(const LayoutObjectView* a, const LayoutObjectView* b) {
    if (a->GetLayoutObjectKey() < b->GetLayoutObjectKey()) return true;
    if (b->GetLayoutObjectKey() < a->GetLayoutObjectKey()) return false;
    return a->GetRepetition() < b->GetRepetition();
}

void WriteKeyForDebug(std::ostream& out, const Quarn::KTAbstractKey& key) {
    std::string text;
    AppendKeyForDebug(text, key);
    out.write(text.data(), std::streamsize(text.size()));
}

// With length 5, the bytes 02 01 0a 00 01 give "010a.BH": a group of two bytes, then a begin
// marker.
void AppendKeyForDebug(std::string& out, const Quarn::KTAbstractKey& key) {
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
            out += marker == 1 ? "BH" : marker == 255 ? "EH" : "<invalid>";
        } else if (n > length - at) {
            // With length 3, the bytes 05 01 02 claim five bytes where two are left, and give
            // "!0102!".
            out += '!';
            for (; at < length; ++at)
                AppendHex(out, bytes[at]);
            out += '!';
        } else {
            for (size_t end = at + n; at < end; ++at)
                AppendHex(out, bytes[at]);
        }
        if (at < length) out += '.';
    }
}
