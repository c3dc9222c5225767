/*
 * Holds the one installed source for others to fetch, and separately turns node trees into
 * indented text by a depth-first walk that appends to a single string.
 */
#include "win/WinAccessible.h"

namespace Win {

namespace {

// Borrowed: nothing here deletes it, so it must outlive its installation.
IAccessibleSource* sSource = nullptr;

void Describe(const AccessibleNode& node, int depth, std::string& text) {
    text += std::string(size_t(depth) * 2, ' ') + node.identification + " | " + node.name + " | type " +
            std::to_string(node.viewType) + " | " + (node.enabled ? "enabled" : "disabled");
    if (node.hasValue) text += " | value " + node.value;
    // Off is 0 and still printed; only a negative toggle leaves the field out.
    if (node.toggle >= 0) text += " | toggle " + std::to_string(node.toggle);
    text += "\n";
    for (const AccessibleNode& child : node.children)
        Describe(child, depth + 1, text);
}

} // namespace

void SetAccessibleSource(IAccessibleSource* source) {
    sSource = source;
}

IAccessibleSource* GetAccessibleSource() {
    return sSource;
}

std::string DescribeAccessibleNodes(const std::vector<AccessibleNode>& nodes) {
    std::string text;
    for (const AccessibleNode& node : nodes)
        Describe(node, 0, text);
    return text;
}

} // namespace Win
