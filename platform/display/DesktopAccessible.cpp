/*
 * Shows the program's accessible nodes to ATK as objects below the drawing area's own accessible
 * object. An AreaTree, attached to that object when a tool first asks for children, has the nodes
 * described, matches them by key to the objects it holds and signals what changed. The objects
 * answer from the node last read, while actions go to the accessible source by node id. Drawing
 * schedules another read, but only after a first one. An object whose tree pointer is null has
 * left the tree, though a tool may still hold it.
 */
#include "display/DesktopAccessible.h"

#include "win/WinAccessible.h"

#include <gtk/gtk-a11y.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace Display {

namespace {

class AreaTree;

// ---------------------------------------------------------------------------
// One node: an ATK object that answers from the node as last read. The nodes
// with a value are of a kind that also answers as text (and takes new text).

struct NodeState {
    Win::AccessibleNode node; // children left empty: they are `children`
    // Plain pointers without a reference of their own; the references are counted in AreaTree's
    // mObjects.
    std::vector<AtkObject*> children;
    AreaTree* tree{nullptr};
};

// The AtkObject must come first, because GObject casts between the two by address. The state is a
// pointer because GObject allocates the instance itself and runs no C++ constructors.
struct OvNode {
    AtkObject parent;
    NodeState* state;
};
struct OvNodeClass {
    AtkObjectClass parent;
};

GType ov_node_get_type();
GType ov_value_node_get_type();

NodeState& StateOf(gpointer object) {
    // An unchecked cast. It fits both node types, since the value node adds no fields, but not the
    // area's own object.
    return *reinterpret_cast<OvNode*>(object)->state;
}

AtkRole RoleOf(const Win::AccessibleNode& node) {
    switch (node.viewType) {
    case Win::kWindowNodeType: return ATK_ROLE_INTERNAL_FRAME;
    case 1: return ATK_ROLE_LABEL;
    // A negative toggle means the button has no on or off state, so it is a plain push button.
    case 2: return node.toggle >= 0 ? ATK_ROLE_TOGGLE_BUTTON : ATK_ROLE_PUSH_BUTTON;
    case 3: return ATK_ROLE_PAGE_TAB_LIST;
    case 6: return ATK_ROLE_ENTRY;
    case 7:
    case 8: return ATK_ROLE_COMBO_BOX;
    case 9:
    case 11: return ATK_ROLE_PANEL;
    case 12: return ATK_ROLE_PUSH_BUTTON;
    case 14: return ATK_ROLE_DATE_EDITOR;
    case 17: return ATK_ROLE_TABLE_ROW;
    case 19: return ATK_ROLE_TABLE_ROW_HEADER;
    case 20: return ATK_ROLE_TABLE_COLUMN_HEADER;
    case 21:
    case 22: return ATK_ROLE_EMBEDDED;
    case 24: return ATK_ROLE_GROUPING;
    case 25: return ATK_ROLE_IMAGE;
    case 27: return ATK_ROLE_PAGE_TAB_LIST;
    case 28: return ATK_ROLE_PAGE_TAB;
    case 29: return ATK_ROLE_SCROLL_BAR;
    default: return ATK_ROLE_PANEL;
    }
}

bool Act(NodeState& state, Win::AccessibleAction action, const std::string& text = {});
void ScreenOrigin(AreaTree& tree, int& x, int& y);

// AtkObject

gint NodeChildCount(AtkObject* object) {
    return gint(StateOf(object).children.size());
}

AtkObject* NodeChild(AtkObject* object, gint index) {
    const auto& children = StateOf(object).children;
    if (index < 0 || size_t(index) >= children.size()) return nullptr;
    // The caller of ref_child owns what it gets and releases it, so a reference is added.
    return ATK_OBJECT(g_object_ref(children[size_t(index)]));
}

AtkStateSet* NodeStates(AtkObject* object) {
    // AtkObject's class is named directly: for a value node the parent class is OvAccessibleNode,
    // and calling that one's method would lead back here without end.
    AtkStateSet* states = ATK_OBJECT_CLASS(g_type_class_peek(ATK_TYPE_OBJECT))->ref_state_set(object);
    const NodeState& state = StateOf(object);
    // The node last read no longer describes anything shown, so none of its states are reported.
    if (!state.tree) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    const Win::AccessibleNode& node = state.node;
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    atk_state_set_add_state(states, ATK_STATE_SHOWING);
    if (node.enabled) {
        atk_state_set_add_state(states, ATK_STATE_ENABLED);
        atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    }
    if (node.focusable) atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    if (node.focused) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    if (node.selectable) atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
    if (node.selected) atk_state_set_add_state(states, ATK_STATE_SELECTED);
    // A toggle of 0 gives checkable alone, 1 adds checked and 2 adds indeterminate; a negative one
    // gives none of the three.
    if (node.toggle >= 0) atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
    if (node.toggle == 1) atk_state_set_add_state(states, ATK_STATE_CHECKED);
    if (node.toggle == 2) atk_state_set_add_state(states, ATK_STATE_INDETERMINATE);
    if (node.hasValue) {
        atk_state_set_add_state(states, node.readOnly ? ATK_STATE_READ_ONLY : ATK_STATE_EDITABLE);
        atk_state_set_add_state(states, ATK_STATE_SINGLE_LINE);
    }
    return states;
}

AtkAttributeSet* NodeAttributes(AtkObject* object) {
    const Win::AccessibleNode& node = StateOf(object).node;
    AtkAttributeSet* set = nullptr;
    const auto add = [&](const char* name, const std::string& value) {
        // The caller frees the set with atk_attribute_set_free, which uses g_free on the strings
        // and the structure, so all of it must come from GLib's allocator.
        auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
        attribute->name = g_strdup(name);
        attribute->value = g_strdup(value.c_str());
        set = g_slist_append(set, attribute);
    };
    add("view-type", std::to_string(node.viewType));
    // A negative number means the node has no such count or place, and the attribute is left out.
    if (node.rowCount >= 0) add("row-count", std::to_string(node.rowCount));
    if (node.columnCount >= 0) add("column-count", std::to_string(node.columnCount));
    if (node.row >= 0) add("row", std::to_string(node.row));
    if (node.column >= 0) add("column", std::to_string(node.column));
    return set;
}

void NodeFinalize(GObject* object) {
    // Runs when the last reference goes, which can be long after the tree dropped the node if a
    // tool kept it. The base finalize comes last, as the instance may not be used after it.
    delete reinterpret_cast<OvNode*>(object)->state;
    G_OBJECT_CLASS(g_type_class_peek(ATK_TYPE_OBJECT))->finalize(object);
}

// AtkComponent

void NodeExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType type) {
    NodeState& state = StateOf(component);
    const RECT& r = state.node.bounds;
    int originX = 0, originY = 0;
    // Bounds are relative to the area, so only screen coordinates need its origin: a left of 10 in
    // an area at 300 gives 310. Without a tree the origin stays 0.
    if (state.tree && type == ATK_XY_SCREEN) ScreenOrigin(*state.tree, originX, originY);
    if (x) *x = r.left + originX;
    if (y) *y = r.top + originY;
    if (width) *width = r.right - r.left;
    if (height) *height = r.bottom - r.top;
}

gboolean NodeGrabFocus(AtkComponent* component) {
    NodeState& state = StateOf(component);
    return state.node.focusable && Act(state, Win::AccessibleAction::kFocus);
}

void NodeComponentInit(gpointer gIface, gpointer) {
    auto* iface = static_cast<AtkComponentIface*>(gIface);
    iface->get_extents = NodeExtents;
    iface->grab_focus = NodeGrabFocus;
}

// AtkAction: a node that can be pressed has one action, "click".

gint NodeActionCount(AtkAction* action) {
    return StateOf(action).node.invokable || StateOf(action).node.selectable ? 1 : 0;
}

const gchar* NodeActionName(AtkAction* action, gint index) {
    if (index != 0 || NodeActionCount(action) == 0) return nullptr;
    // A node that is both invokable and selectable offers only the click.
    return StateOf(action).node.invokable ? "click" : "select";
}

gboolean NodeDoAction(AtkAction* action, gint index) {
    if (index != 0 || NodeActionCount(action) == 0) return FALSE;
    NodeState& state = StateOf(action);
    // Must choose as NodeActionName does, so that a tool runs the action it was shown.
    return Act(state, state.node.invokable ? Win::AccessibleAction::kInvoke : Win::AccessibleAction::kSelect);
}

void NodeActionInit(gpointer gIface, gpointer) {
    auto* iface = static_cast<AtkActionIface*>(gIface);
    iface->get_n_actions = NodeActionCount;
    iface->get_name = NodeActionName;
    iface->do_action = NodeDoAction;
}

// AtkText and AtkEditableText, for the nodes with a value: offsets count characters.

glong CharacterCount(const std::string& text) {
    // Characters, not bytes: "é" counts as 1 although it takes two bytes in UTF-8.
    return g_utf8_strlen(text.c_str(), glong(text.size()));
}

gchar* NodeText(AtkText* text, gint start, gint end) {
    const std::string& value = StateOf(text).node.value;
    const glong count = CharacterCount(value);
    // A negative end means the end of the text. The end is settled first because it is the upper
    // limit for the start, and both must lie inside the text before they are turned into pointers.
    // In "héllo", 1 to 3 gives "él", which is three bytes; a start past the end gives an empty
    // string.
    if (end < 0 || end > count) end = gint(count);
    start = std::clamp<gint>(start, 0, end);
    const gchar* from = g_utf8_offset_to_pointer(value.c_str(), start);
    const gchar* to = g_utf8_offset_to_pointer(value.c_str(), end);
    return g_strndup(from, gsize(to - from));
}

gint NodeCharacterCount(AtkText* text) {
    return gint(CharacterCount(StateOf(text).node.value));
}

gint NodeCaretOffset(AtkText*) {
    return 0;
}

gunichar NodeCharacterAt(AtkText* text, gint offset) {
    const std::string& value = StateOf(text).node.value;
    // The offset is checked first, since g_utf8_offset_to_pointer itself does not stop at the end
    // of the string.
    if (offset < 0 || offset >= CharacterCount(value)) return 0;
    return g_utf8_get_char(g_utf8_offset_to_pointer(value.c_str(), offset));
}

void NodeTextInit(gpointer gIface, gpointer) {
    auto* iface = static_cast<AtkTextIface*>(gIface);
    iface->get_text = NodeText;
    iface->get_character_count = NodeCharacterCount;
    iface->get_caret_offset = NodeCaretOffset;
    iface->get_character_at_offset = NodeCharacterAt;
}

void NodeSetText(AtkEditableText* text, const gchar* value) {
    // Null is taken as empty text. The stored value is left alone: the next Refresh finds the new
    // one and emits the text signals then.
    Act(StateOf(text), Win::AccessibleAction::kSetValue, value ? value : "");
}

void NodeEditableInit(gpointer gIface, gpointer) {
    auto* iface = static_cast<AtkEditableTextIface*>(gIface);
    iface->set_text_contents = NodeSetText;
}

// The types.

void NodeClassInit(gpointer klass, gpointer) {
    auto* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = NodeChildCount;
    atk->ref_child = NodeChild;
    atk->ref_state_set = NodeStates;
    atk->get_attributes = NodeAttributes;
    G_OBJECT_CLASS(klass)->finalize = NodeFinalize;
}

void NodeInstanceInit(GTypeInstance* instance, gpointer) {
    // Made here for both node types and deleted in NodeFinalize.
    reinterpret_cast<OvNode*>(instance)->state = new NodeState;
}

GType ov_node_get_type() {
    static GType type = 0;
    // A type name can be registered only once in a process, so the id is kept for later calls.
    if (!type) {
        const GTypeInfo info{sizeof(OvNodeClass), nullptr, nullptr, NodeClassInit, nullptr, nullptr,
                             sizeof(OvNode),      0,       NodeInstanceInit, nullptr};
        type = g_type_register_static(ATK_TYPE_OBJECT, "OvAccessibleNode", &info, GTypeFlags(0));
        const GInterfaceInfo component{NodeComponentInit, nullptr, nullptr};
        const GInterfaceInfo action{NodeActionInit, nullptr, nullptr};
        // Interfaces are added right after registration, because GObject does not accept them once
        // the class has been initialised.
        g_type_add_interface_static(type, ATK_TYPE_COMPONENT, &component);
        g_type_add_interface_static(type, ATK_TYPE_ACTION, &action);
    }
    return type;
}

GType ov_value_node_get_type() {
    static GType type = 0;
    if (!type) {
        // No init functions of its own: GObject copies the parent's class methods and runs the
        // parent's instance init, which makes the state. A second init here would make it twice.
        const GTypeInfo info{sizeof(OvNodeClass), nullptr, nullptr, nullptr, nullptr, nullptr, sizeof(OvNode), 0,
                             nullptr, nullptr};
        type = g_type_register_static(ov_node_get_type(), "OvAccessibleValueNode", &info, GTypeFlags(0));
        const GInterfaceInfo text{NodeTextInit, nullptr, nullptr};
        const GInterfaceInfo editable{NodeEditableInit, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_TEXT, &text);
        g_type_add_interface_static(type, ATK_TYPE_EDITABLE_TEXT, &editable);
    }
    return type;
}

// ---------------------------------------------------------------------------
// The tree of one area: the nodes by id, read again after the window is drawn.

class AreaTree {
public:
    // No reference is taken on the root. The tree is attached to that object and deleted with it,
    // and a reference would keep both alive for good.
    explicit AreaTree(AtkObject* root) : mRoot(root) {}
    ~AreaTree() {
        // The timer holds a bare pointer to this tree, so it may not fire after the tree is gone.
        if (mRefresh) g_source_remove(mRefresh);
        for (auto& [id, object] : mObjects) {
            // A tool can hold the object longer than the tree lives; with the pointer null it
            // reports itself defunct, and neither Act nor NodeExtents reaches for the tree.
            StateOf(object).tree = nullptr;
            g_object_unref(object);
        }
    }
    AreaTree(const AreaTree&) = delete;
    AreaTree& operator=(const AreaTree&) = delete;

    /// The area, none once it was destroyed.
    GtkWidget* GetArea() const { return gtk_accessible_get_widget(GTK_ACCESSIBLE(mRoot)); }
    const std::vector<AtkObject*>& Children() {
        // The first call reads at once, so the tool gets a full answer; later calls return the
        // last read, even if a refresh is waiting.
        if (!mRead) Refresh();
        return mChildren;
    }

    void ScheduleRefresh() {
        // Before the first read there is nothing to keep current, and a timer already waiting
        // covers this drawing too. The wait is not restarted: drawing at 0, 40 and 90 ms is read
        // once, at about 100.
        if (!mRead || mRefresh) return;
        // A burst of drawing is read once, when it has settled a little.
        mRefresh = g_timeout_add(
            100,
            [](gpointer data) -> gboolean {
                auto* tree = static_cast<AreaTree*>(data);
                // Cleared before the read, as this timer ends by itself and drawing during Refresh
                // may need a new one.
                tree->mRefresh = 0;
                tree->Refresh();
                return G_SOURCE_REMOVE;
            },
            this);
    }

    // Reads the whole area and brings the objects in line with it. Sync moves an object it reuses
    // from mObjects to `kept`, and what stays behind under a key not met this time is dropped.
    // Without a source, a widget or a window the node list is empty, so the area ends up without
    // children.
    void Refresh() {
        // Set before any signal goes out: a listener that asks for the children in the middle of
        // the read would otherwise start a second one.
        mRead = true;
        Win::IAccessibleSource* source = Win::GetAccessibleSource();
        GtkWidget* area = GetArea();
        auto* window = area ? static_cast<HWND>(g_object_get_data(G_OBJECT(area), "ov-window")) : nullptr;
        std::vector<Win::AccessibleNode> nodes;
        if (source && window) source->Describe(window, nodes);
        std::map<uint64_t, AtkObject*> kept;
        std::vector<AtkObject*> children;
        for (size_t i = 0; i < nodes.size(); ++i)
            children.push_back(Sync(nodes[i], mRoot, kept, KeyOf(nodes[i], i)));
        // The remove signals carry the old objects, so they must go out before the references are
        // released below.
        ReplaceChildren(mRoot, mChildren, std::move(children));
        // What is no longer shown is gone for good.
        for (auto& [id, object] : mObjects)
            if (!kept.count(id)) {
                StateOf(object).tree = nullptr;
                atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
                g_object_unref(object);
            }
        mObjects = std::move(kept);
    }

private:
    // A document window has no view id of its own: it is kept under a number
    // no view is given (view ids count up from 1), by its place among the
    // windows.
    static uint64_t KeyOf(const Win::AccessibleNode& node, size_t place) {
        // Place 0 gives the largest 64-bit number, place 1 the one below it, and so on downwards,
        // away from the ids. When windows change places, an object stays with its place, not with
        // its window.
        return node.viewType == Win::kWindowNodeType ? ~uint64_t(place) : node.id;
    }

    // Brings one node's object up to date, then does the same for the nodes inside it. `node` is
    // moved from and is of no use to the caller afterwards. The new node is stored before name,
    // value and state changes are signalled, so a listener that asks back gets the new answers.
    AtkObject* Sync(Win::AccessibleNode& node, AtkObject* parent, std::map<uint64_t, AtkObject*>& kept,
                    uint64_t key) {
        const GType type = node.hasValue ? ov_value_node_get_type() : ov_node_get_type();
        AtkObject* object = nullptr;
        // Reusing the object lets a tool keep what it holds across reads. A GObject's type is
        // fixed for life, so a node that gains or loses its value needs a new object.
        if (const auto it = mObjects.find(key); it != mObjects.end() && G_OBJECT_TYPE(it->second) == type) {
            object = it->second;
            mObjects.erase(it);
        } else {
            // The reference made here passes to `kept`, which becomes mObjects at the end of the
            // read.
            object = ATK_OBJECT(g_object_new(type, nullptr));
            atk_object_initialize(object, nullptr);
            StateOf(object).tree = this;
        }
        kept[key] = object;
        if (atk_object_get_parent(object) != parent) atk_object_set_parent(object, parent);

        NodeState& state = StateOf(object);
        const Win::AccessibleNode old = std::move(state.node);
        // An object just made is known by its empty identification and id 0. Its name, id and role
        // are set in any case, but no value or state change is reported, as nothing was there
        // before.
        const bool fresh = old.identification.empty() && old.id == 0;
        // Taken out before the node is stored, since the state keeps children as objects and not
        // as nodes.
        std::vector<Win::AccessibleNode> inside = std::move(node.children);
        node.children.clear();
        state.node = std::move(node);
        const Win::AccessibleNode& now = state.node;
        // Setting emits the property changes tools listen for.
        if (fresh || old.name != now.name) atk_object_set_name(object, now.name.c_str());
        if (fresh || old.identification != now.identification)
            atk_object_set_accessible_id(object, now.identification.c_str());
        if (fresh || RoleOf(old) != RoleOf(now)) atk_object_set_role(object, RoleOf(now));
        if (!fresh) {
            if (old.value != now.value) {
                // A change is reported as the whole text replaced, counted in characters: from
                // "ab" to "abc", 2 are removed at 0 and then 3 inserted. The removal carries the
                // old text, one reason the old node is kept until here.
                g_signal_emit_by_name(object, "text-remove", 0, gint(CharacterCount(old.value)), old.value.c_str());
                g_signal_emit_by_name(object, "text-insert", 0, gint(CharacterCount(now.value)), now.value.c_str());
                g_object_notify(G_OBJECT(object), "accessible-value");
            }
            const auto change = [&](AtkStateType type, bool before, bool after) {
                if (before != after) atk_object_notify_state_change(object, type, after);
            };
            change(ATK_STATE_ENABLED, old.enabled, now.enabled);
            // Sensitive follows enabled, as NodeStates sets the two together.
            change(ATK_STATE_SENSITIVE, old.enabled, now.enabled);
            change(ATK_STATE_CHECKED, old.toggle == 1, now.toggle == 1);
            change(ATK_STATE_SELECTED, old.selected, now.selected);
            // A screen reader speaks the field the focus moved to when told.
            change(ATK_STATE_FOCUSED, old.focused, now.focused);
            // The new hasValue serves for both sides: an object is reused only when its type fits,
            // so having a value cannot have changed.
            change(ATK_STATE_EDITABLE, now.hasValue && !old.readOnly, now.hasValue && !now.readOnly);
        }
        std::vector<AtkObject*> children;
        for (Win::AccessibleNode& child : inside)
            children.push_back(Sync(child, object, kept, KeyOf(child, 0)));
        ReplaceChildren(object, state.children, std::move(children));
        return object;
    }

    // Tells tools which children went and came.
    static void ReplaceChildren(AtkObject* parent, std::vector<AtkObject*>& list, std::vector<AtkObject*> now) {
        // An unchanged list, the usual case after a redraw, sends nothing.
        if (list == now) return;
        const std::vector<AtkObject*> before = std::move(list);
        list = std::move(now);
        // Removals go from the end, so an index still fits the list as the listener knows it: from
        // A, B, C to A, C goes at 2 and then B at 1. Additions then go upwards with their final
        // index. A child that only changed place is in both lists and is not reported.
        for (size_t i = before.size(); i-- > 0;)
            if (std::find(list.begin(), list.end(), before[i]) == list.end())
                g_signal_emit_by_name(parent, "children-changed::remove", guint(i), before[i]);
        for (size_t i = 0; i < list.size(); ++i)
            if (std::find(before.begin(), before.end(), list[i]) == before.end())
                g_signal_emit_by_name(parent, "children-changed::add", guint(i), list[i]);
    }

    AtkObject* mRoot;
    std::map<uint64_t, AtkObject*> mObjects; // one reference each
    std::vector<AtkObject*> mChildren;
    bool mRead{false};
    guint mRefresh{0};
};

// Passes a tool's request to the program and returns the source's answer; the stored node stays as
// it was. It is refused for a node that has left the tree, when there is no source, and for a
// document window, which has no view id to name it by.
bool Act(NodeState& state, Win::AccessibleAction action, const std::string& text) {
    Win::IAccessibleSource* source = Win::GetAccessibleSource();
    if (!state.tree || !source || state.node.viewType == Win::kWindowNodeType) return false;
    const bool asked = source->Act(state.node.id, action, text);
    // What the action changes is drawn, and the tree read again after it.
    return asked;
}

void ScreenOrigin(AreaTree& tree, int& x, int& y) {
    GtkWidget* area = tree.GetArea();
    GdkWindow* window = area ? gtk_widget_get_window(area) : nullptr;
    // x and y are left untouched here, so the caller must set them to 0 beforehand.
    if (!window) return;
    gdk_window_get_origin(window, &x, &y);
    GtkAllocation allocation{};
    gtk_widget_get_allocation(area, &allocation);
    // A widget without a window of its own returns its parent's, so its place inside that one is
    // added: a window at 100 and the area at 20 give 120.
    if (!gtk_widget_get_has_window(area)) {
        x += allocation.x;
        y += allocation.y;
    }
}

// ---------------------------------------------------------------------------
// The area's own accessible object: GTK's, with the program's nodes inside.

constexpr const char* kTreeKey = "ov-accessible-tree";

// Only looks; null means that no tool has asked for this area's children yet. EnsureTree is the
// one that makes a tree.
AreaTree* TreeOf(AtkObject* object) {
    return static_cast<AreaTree*>(g_object_get_data(G_OBJECT(object), kTreeKey));
}

AreaTree& EnsureTree(AtkObject* object) {
    if (AreaTree* tree = TreeOf(object)) return *tree;
    auto* tree = new AreaTree(object);
    // The destroy function ties the tree to the accessible object's life, so nothing else deletes
    // it. Making the tree reads nothing; the first call to Children does.
    g_object_set_data_full(G_OBJECT(object), kTreeKey, tree, [](gpointer data) { delete static_cast<AreaTree*>(data); });
    return *tree;
}

gint AreaChildCount(AtkObject* object) {
    // A tool can hold this object after the widget was destroyed; it then has no children, and no
    // tree is made for it.
    if (!gtk_accessible_get_widget(GTK_ACCESSIBLE(object))) return 0;
    return gint(EnsureTree(object).Children().size());
}

AtkObject* AreaChild(AtkObject* object, gint index) {
    if (!gtk_accessible_get_widget(GTK_ACCESSIBLE(object))) return nullptr;
    const auto& children = EnsureTree(object).Children();
    if (index < 0 || size_t(index) >= children.size()) return nullptr;
    return ATK_OBJECT(g_object_ref(children[size_t(index)]));
}

void AreaAccessibleInitialize(AtkObject* object, gpointer data) {
    // This method replaces the one of GTK's widget accessible, whose own setup must therefore be
    // called by name.
    ATK_OBJECT_CLASS(g_type_class_peek(GTK_TYPE_WIDGET_ACCESSIBLE))->initialize(object, data);
    atk_object_set_role(object, ATK_ROLE_DRAWING_AREA);
}

void AreaAccessibleClassInit(gpointer klass, gpointer) {
    auto* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = AreaChildCount;
    atk->ref_child = AreaChild;
    atk->initialize = AreaAccessibleInitialize;
}

GType ov_area_accessible_get_type() {
    static GType type = 0;
    if (!type) {
        // The type adds no fields, so it takes its parent's sizes, asked of GObject at run time.
        GTypeQuery parent{};
        g_type_query(GTK_TYPE_WIDGET_ACCESSIBLE, &parent);
        const GTypeInfo info{guint16(parent.class_size), nullptr, nullptr, AreaAccessibleClassInit, nullptr, nullptr,
                             guint16(parent.instance_size), 0, nullptr};
        type = g_type_register_static(GTK_TYPE_WIDGET_ACCESSIBLE, "OvContentAreaAccessible", &info, GTypeFlags(0));
    }
    return type;
}

void AreaClassInit(gpointer klass, gpointer) {
    // Makes GTK create the type above when the accessible object of such an area is first asked
    // for.
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), ov_area_accessible_get_type());
}

GType ov_content_area_get_type() {
    static GType type = 0;
    if (!type) {
        GTypeQuery parent{};
        g_type_query(GTK_TYPE_DRAWING_AREA, &parent);
        const GTypeInfo info{guint16(parent.class_size), nullptr, nullptr, AreaClassInit, nullptr, nullptr,
                             guint16(parent.instance_size), 0, nullptr};
        type = g_type_register_static(GTK_TYPE_DRAWING_AREA, "OvContentArea", &info, GTypeFlags(0));
    }
    return type;
}

} // namespace

GtkWidget* NewContentArea(HWND window) {
    GtkWidget* area = GTK_WIDGET(g_object_new(ov_content_area_get_type(), nullptr));
    // Kept as a bare pointer with no destroy function, so the area does not own the window.
    // Refresh looks it up under the same key, and both must change together.
    g_object_set_data(G_OBJECT(area), "ov-window", window);
    return area;
}

void ContentAreaDamaged(GtkWidget* area) {
    // Only an accessible object already made can have a tree a tool read.
    AtkObject* accessible = area ? gtk_widget_get_accessible(area) : nullptr;
    // TreeOf makes no tree, so drawing costs no read until a tool has asked for the children. A
    // null area is ignored.
    if (AreaTree* tree = accessible ? TreeOf(accessible) : nullptr) tree->ScheduleRefresh();
}

} // namespace Display
