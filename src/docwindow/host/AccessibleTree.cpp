#include "docwindow/host/AccessibleTree.h"

#include "docwindow/OVDocFrameWnd.h"
#include "docwindow/host/CTopLevelView.h"
#include "docwindow/host/TopLevelViewWin32.h"
#include "viewkit/IAutomationElement.h"
#include "viewkit/IView.h"

#include <fstream>

namespace {

void Describe(IView& view, int depth, std::string& text) {
    const auto* element = dynamic_cast<const IAutomationElement*>(&view);
    if (element) {
        if (element->Automation_IsIgnored()) return;
        text += std::string(size_t(depth) * 2, ' ') + element->Automation_GetAutomationIdentificationAsUTF8String() +
                " | " + element->Automation_GetMeaningfulTitleForUserAsUTF8String() + " | type " +
                std::to_string(element->Automation_GetViewType()) + " | " +
                (element->Automation_IsEnabled() ? "enabled" : "disabled") + "\n";
        ++depth;
    }
    for (IView* child : view.GetChildren())
        if (child) Describe(*child, depth, text);
}

} // namespace

std::string DescribeAccessibleTree(IView& root) {
    std::string text;
    Describe(root, 0, text);
    return text;
}

bool WriteFrontWindowAccessibleTree(void* window, const std::string& path, std::string& error) {
    auto* frame = dynamic_cast<OVDocFrameWnd*>(CWnd::FromHandlePermanent(static_cast<HWND>(window)));
    TopLevelViewWin32* root =
        frame && frame->GetTopLevelView() ? frame->GetTopLevelView()->GetTopLevelView() : nullptr;
    if (!root) {
        error = "the window shows no views";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << DescribeAccessibleTree(*root);
    if (!out.flush()) {
        error = "the file cannot be written";
        return false;
    }
    return true;
}
