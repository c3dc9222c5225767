#pragma once

#include "win/WinAccessible.h"

#include <string>
#include <vector>

class IView;

/// What assistive tools are told of a view tree: a node for each view that
/// tells them something (IAutomationElement) and is not left out of what
/// they see, with its patterns' answers (value, toggle state, invoke,
/// selection, grid); a view left out takes the views inside it along, and
/// the views inside a view that tells nothing come up to its place.
std::vector<Win::AccessibleNode> CollectAccessibleNodes(IView& root);

/// The same as text, one line a node (Win::DescribeAccessibleNodes).
std::string DescribeAccessibleTree(IView& root);

/// Makes the document windows' trees the desktop front's to export.
void InstallAccessibleSource();

/// The run scripts' accessible-tree writer: the tree of the front document
/// window (its frame's native window) at `path`.
bool WriteFrontWindowAccessibleTree(void* window, const std::string& path, std::string& error);
