#pragma once

// What assistive tools are told of a top-level window's content, as a plain
// tree that a desktop front can hand to the desktop's accessibility service.
// The program fills the tree from its views' automation answers (the source
// is installed at start-up); the front reads it, and asks the source to act
// (press, set a value, select, focus) by the node's id. Acting never happens
// inside the front's call: the source posts the call to the window's own
// queue, so that a tool's request runs as any other input does.
//
// UI thread only.

#include "win/WinUser.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Win {

struct AccessibleNode {
    /// The view's id: stable while the view lives, never given out twice.
    uint64_t id{0};
    /// The view system's view type (2 a button, 6 an edit box, 24 a group ...);
    /// kWindowNodeType for a document window.
    int32_t viewType{0};
    std::string name;           // the title for the user
    std::string identification; // the name tools find it by ("Layout Object: 12")
    std::string description;
    std::string help;
    /// The value pattern: its text and whether it may be set.
    bool hasValue{false};
    bool readOnly{true};
    std::string value;
    bool enabled{true};
    bool focusable{false};
    bool focused{false};
    /// The selection-item pattern.
    bool selectable{false};
    bool selected{false};
    /// The toggle pattern: 0 off, 1 on, 2 neither; -1 without it.
    int32_t toggle{-1};
    /// The invoke pattern.
    bool invokable{false};
    /// The grid pattern's and grid item's numbers; -1 without them.
    int32_t rowCount{-1}, columnCount{-1}, row{-1}, column{-1};
    /// In pixels of the top-level window's client area.
    RECT bounds{};
    std::vector<AccessibleNode> children;
};

/// The view type given to a document window's own node.
inline constexpr int32_t kWindowNodeType = -1;

enum class AccessibleAction { kInvoke, kSetValue, kSelect, kFocus };

class IAccessibleSource {
public:
    virtual ~IAccessibleSource() = default;
    /// The nodes shown in the top-level window (its document windows, front
    /// first); false when it shows none.
    virtual bool Describe(HWND topLevel, std::vector<AccessibleNode>& nodes) = 0;
    /// Asks for the action on the node's view; false when the view is gone or
    /// does not offer it. The action itself runs later, from the window's queue.
    virtual bool Act(uint64_t id, AccessibleAction action, const std::string& text) = 0;
};

/// The program's source; none until one is installed (nothing is exported).
void SetAccessibleSource(IAccessibleSource* source);
IAccessibleSource* GetAccessibleSource();

/// A node and everything inside it, depth first, as text: one line each,
/// indented two blanks a level:
///   <identification> | <name> | type <view type> | enabled or disabled
std::string DescribeAccessibleNodes(const std::vector<AccessibleNode>& nodes);

} // namespace Win
