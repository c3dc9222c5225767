#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace Quarn {
class KTAbstractKey;
}
class GroupLayoutObjectView;
class ILayoutViewEventTarget;
class IView;
class LayoutObjectRenderProxy;
class LayoutObjectRenderProxyManager;
class LayoutObjectView;

/// The nearest layout-object view from the view up, the view itself first.
/// Walks go to an owning view's owner rather than its visual parent.
LayoutObjectView* FindEnclosingLayoutObjectView(IView* view);
GroupLayoutObjectView* FindEnclosingGroupView(IView* view);
/// The nearest view from the view up, through parents only, that takes the
/// layout view's events.
ILayoutViewEventTarget* FindLayoutViewEventTarget(IView* view);
/// The layout-object views of the subtree, parents before their children;
/// with `stopAtFirst` the views inside a listed view are not visited.
void CollectLayoutObjectViews(IView* root, std::vector<LayoutObjectView*>& out, bool stopAtFirst);

using ProxyAction = void (LayoutObjectRenderProxyManager::*)(LayoutObjectRenderProxy* proxy);
/// Calls the manager's action with the render proxy of each view, in list order.
void ForEachProxyOfViews(const std::vector<LayoutObjectView*>& views, LayoutObjectRenderProxyManager& manager,
                         ProxyAction action);
/// Object key first, then repetition.
bool ObjectKeyRepetitionLess(const LayoutObjectView* a, const LayoutObjectView* b);

/// Writes a key as dotted groups of hexadecimal bytes: "BH" and "EH" for the
/// begin and end markers, a group that runs past the key's end between "!".
void WriteKeyForDebug(std::ostream& out, const Quarn::KTAbstractKey& key);
/// The same text appended to a string, without a stream.
void AppendKeyForDebug(std::string& out, const Quarn::KTAbstractKey& key);
