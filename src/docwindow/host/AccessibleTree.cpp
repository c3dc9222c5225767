/*
 * Turns view trees into trees of accessible nodes and carries assistive tools' actions back to the
 * views. Describe finds the document frames of a top-level window and has Collect walk the views
 * of each shown one. Every node made from a view keeps that view's ID, by which Act later looks
 * the view up again. Act does not call the view's action itself: it checks that the view supports
 * the action and posts a request to the host window. The free functions run the same walk from a
 * single root, for callers that want nodes, text or a file.
 */
#include "docwindow/host/AccessibleTree.h"

#include "basekit/unistring.h"
#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/host/AutomationRequests.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "viewkit/IAutomationElement.h"
#include "viewkit/IAutomationPatterns.h"
#include "viewkit/IView.h"

#include <cmath>
#include <fstream>

namespace {

/// Where the nodes' rectangles are measured: the host window's view and the
/// top-level window whose client area they are given in (none: the host's own).
struct Place {
    TopLevelViewWin32* top{nullptr};
    HWND topLevel{nullptr};
};

// Takes the view's bounds to the host's view, scales them to pixels, rounds outward and, if asked,
// maps them to the top-level window. With x 10.5, width 20 and ratio 1.5, the edges 15.75 and
// 45.75 become 15 and 46. Without a host window the rectangle is empty.
RECT BoundsOf(IView& view, const Place& place) {
    if (!place.top || !place.top->GetOwnerWindow()) return {};
    const HWND host = place.top->GetOwnerWindow()->GetSafeHwnd();
    const Quarn::CoordRect r = view.GetBoundingRectOfRectInTermsOfView(view.GetBounds(), place.top);
    const double p = place.top->GetPhysicalToLogicalPixelRatio();
    POINT corners[2] = {{LONG(std::floor(r.x * p)), LONG(std::floor(r.y * p))},
                        {LONG(std::ceil((r.x + r.width) * p)), LONG(std::ceil((r.y + r.height) * p))}};
    // When the host is itself the top-level window, the corners are already in the right client
    // area.
    if (place.topLevel && place.topLevel != host) ::MapWindowPoints(host, place.topLevel, corners, 2);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Walks depth first, a parent before its children. Nodes go to the list of the nearest described
// ancestor: if A and C are elements and a plain view B lies between them, C becomes a child of A.
void Collect(IView& view, const Place& place, std::vector<Win::AccessibleNode>& out) {
    auto* element = dynamic_cast<IAutomationElement*>(&view);
    std::vector<Win::AccessibleNode>* children = &out;
    if (element) {
        // A view left out takes the views inside it along.
        if (element->Automation_IsIgnored()) return;
        // This reference stays valid through the recursion because the views inside append to
        // node.children, not to the list that holds the node.
        Win::AccessibleNode& node = out.emplace_back();
        node.id = view.ID();
        node.viewType = element->Automation_GetViewType();
        node.name = element->Automation_GetMeaningfulTitleForUserAsUTF8String();
        node.identification = element->Automation_GetAutomationIdentificationAsUTF8String();
        node.enabled = element->Automation_IsEnabled();
        node.bounds = BoundsOf(view, place);
        node.focusable = element->Automation_CanReceiveKeyboardFocus();
        node.focused = element->Automation_HasFocus();
        // A view has a pattern when it implements the interface. Each pattern is asked for
        // separately, and the fields of a missing one keep the node's defaults.
        if (auto* value = dynamic_cast<IAutomationValuePattern*>(&view)) {
            node.hasValue = true;
            node.value = value->Automation_GetValue();
            node.readOnly = value->Automation_IsReadOnly();
            // A writable value makes the node focusable even when the element itself answers no.
            node.focusable = node.focusable || !node.readOnly;
        }
        if (const auto* toggle = dynamic_cast<const IAutomationTogglePattern*>(&view))
            node.toggle = toggle->Automation_GetToggleState();
        node.invokable = dynamic_cast<IAutomationInvokePattern*>(&view) != nullptr;
        if (auto* item = dynamic_cast<IAutomationSelectionItemPattern*>(&view)) {
            node.selectable = true;
            node.selected = item->Automation_IsSelected();
        }
        if (const auto* grid = dynamic_cast<const IAutomationGridPattern*>(&view)) {
            node.rowCount = int32_t(grid->Automation_GetRowCount());
            node.columnCount = int32_t(grid->Automation_GetColumnCount());
        }
        if (auto* gridItem = dynamic_cast<IAutomationGridItemPattern*>(&view)) {
            node.row = gridItem->Automation_GetGridRow();
            node.column = gridItem->Automation_GetGridColumn();
        }
        children = &node.children;
    }
    // Copied first: the list may change under a view's answer.
    const std::vector<IView*> inside = view.GetChildren();
    for (IView* child : inside)
        if (child) Collect(*child, place, *children);
}

// Null when the frame has no top-level view; Describe then skips the frame, and
// WriteFrontWindowAccessibleTree reports an error.
TopLevelViewWin32* ContentOf(OVDocFrameWnd& frame) {
    return frame.GetTopLevelView() ? frame.GetTopLevelView()->GetTopLevelView() : nullptr;
}

/// The program's answer to the desktop front: the document windows shown in
/// a top-level window and what their views tell assistive tools.
class DocumentWindowsSource final : public Win::IAccessibleSource {
public:
    // Gathers the frames first, then describes them. The result is false, with an empty list, when
    // no visible frame has content.
    bool Describe(HWND topLevel, std::vector<Win::AccessibleNode>& nodes) override {
        nodes.clear();
        std::vector<OVDocFrameWnd*> frames;
        // The top-level window may itself be a document frame, and the enumeration below covers
        // only windows inside it. A window without a permanent C++ object gives null, which the
        // cast passes on.
        if (auto* frame = dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(topLevel))) frames.push_back(frame);
        ::EnumChildWindows(
            topLevel,
            [](HWND child, LPARAM list) -> BOOL {
                if (auto* frame = dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(child)))
                    reinterpret_cast<std::vector<OVDocFrameWnd*>*>(list)->push_back(frame);
                // Returning TRUE keeps the enumeration going, so frames at any depth below the
                // window are found.
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&frames));
        for (OVDocFrameWnd* frame : frames) {
            TopLevelViewWin32* content = ContentOf(*frame);
            // IsWindowVisible also requires the parent windows to be visible, so a frame inside a
            // hidden one is left out.
            if (!content || !::IsWindowVisible(frame->GetSafeHwnd())) continue;
            Win::AccessibleNode& window = nodes.emplace_back();
            window.viewType = Win::kWindowNodeType;
            const int length = ::GetWindowTextLengthW(frame->GetSafeHwnd());
            // One more unit than the length leaves room for the terminator. The resize then keeps
            // only what was copied: a five-letter title needs a buffer of 6 and ends with size 5.
            std::u16string title(size_t(std::max(length, 0)) + 1, u'\0');
            title.resize(size_t(::GetWindowTextW(frame->GetSafeHwnd(), title.data(), int(title.size()))));
            window.name = Quarn::unistring(title).ToUTF8();
            window.identification = "Document Window";
            RECT box{};
            ::GetWindowRect(frame->GetSafeHwnd(), &box);
            // The box is in screen coordinates and includes the frame's border. If the frame is
            // the top-level window itself, left and top can come out negative, since the border
            // lies outside the client area.
            POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
            ::ScreenToClient(topLevel, &corners[0]);
            ::ScreenToClient(topLevel, &corners[1]);
            window.bounds = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
            // Passing the same top-level window measures the views in the same client area as the
            // window node's bounds.
            Collect(*content, {content, topLevel}, window.children);
        }
        return !nodes.empty();
    }

    // Each case checks the view anew, since it may have changed after it was described. The value
    // returned at the end is that of Post, not the outcome of the action.
    bool Act(uint64_t id, Win::AccessibleAction action, const std::string& text) override {
        IView* view = IView::ViewByIDIfExistsAndIsNotInOrphanedHierarchy(id);
        auto* top = view ? dynamic_cast<TopLevelViewWin32*>(view->GetTopLevelView()) : nullptr;
        // Also covers an ID that no longer finds a view, because top is null then.
        if (!top || !top->GetOwnerWindow()) return false;
        AutomationRequest request;
        request.viewId = id;
        switch (action) {
        case Win::AccessibleAction::kInvoke:
            if (!dynamic_cast<IAutomationInvokePattern*>(view)) return false;
            request.operation = AutomationRequests::kInvoke;
            break;
        case Win::AccessibleAction::kSetValue: {
            auto* value = dynamic_cast<IAutomationValuePattern*>(view);
            // A read-only value is refused here, before any request is posted.
            if (!value || value->Automation_IsReadOnly()) return false;
            request.operation = AutomationRequests::kSetValue;
            request.text = text;
            break;
        }
        case Win::AccessibleAction::kSelect:
            if (!dynamic_cast<IAutomationSelectionItemPattern*>(view)) return false;
            request.operation = AutomationRequests::kSelect;
            break;
        case Win::AccessibleAction::kFocus: {
            auto* element = dynamic_cast<IAutomationElement*>(view);
            if (!element || !element->Automation_CanReceiveKeyboardFocus()) return false;
            request.operation = AutomationRequests::kSetFocus;
            break;
        }
        }
        return AutomationRequests::Post(top->GetOwnerWindow()->GetSafeHwnd(), request);
    }
};

} // namespace

std::vector<Win::AccessibleNode> CollectAccessibleNodes(IView& root) {
    std::vector<Win::AccessibleNode> nodes;
    // No top-level window is given, so bounds stay in the host's own client area. If the root is
    // not under a host, the nodes are still collected, with empty bounds.
    Collect(root, {dynamic_cast<TopLevelViewWin32*>(root.GetTopLevelView()), nullptr}, nodes);
    return nodes;
}

std::string DescribeAccessibleTree(IView& root) {
    return Win::DescribeAccessibleNodes(CollectAccessibleNodes(root));
}

void InstallAccessibleSource() {
    // Static because the pointer is handed over for use after this function returns; a repeated
    // call passes the same object.
    static DocumentWindowsSource sSource;
    Win::SetAccessibleSource(&sSource);
}

bool WriteFrontWindowAccessibleTree(void* window, const std::string& path, std::string& error) {
    auto* frame = dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(static_cast<HWND>(window)));
    TopLevelViewWin32* root = frame ? ContentOf(*frame) : nullptr;
    // Checked before the file is opened, so a window without views leaves an existing file
    // untouched.
    if (!root) {
        error = "the window shows no views";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << DescribeAccessibleTree(*root);
    // A failed open or write leaves the stream in a failed state, and flushing brings out errors
    // on buffered text, so this one test covers them all.
    if (!out.flush()) {
        error = "the file cannot be written";
        return false;
    }
    return true;
}
