#pragma once

#include <string>

class IView;

/// What assistive tools are told of a view tree, as text: one line for each
/// view that tells them something and is not left out of what they see,
/// indented two blanks for each such view it lies in:
///   <identification> | <title> | type <view type> | enabled or disabled
/// A view left out takes the views inside it along.
std::string DescribeAccessibleTree(IView& root);

/// The run scripts' accessible-tree writer: the tree of the front document
/// window (its frame's native window) at `path`.
bool WriteFrontWindowAccessibleTree(void* window, const std::string& path, std::string& error);
