#pragma once

#include <string>

class LayoutObjectView;

/// What assistive tools are told of any layout object's view, the answers
/// kinds of view do not give in their own way.
namespace LayoutObjectAutomation {

/// "Layout Object: " and the view's id, so that two views of one object
/// (two rows of a list) are told apart.
std::string GetIdentification(const LayoutObjectView& view);
/// The object's accessibility title; a repeating field without one is
/// described by its name and which repetition this is ("Phone 2 of 3").
std::string GetDescription(LayoutObjectView& view);
/// The accessibility title.
std::string GetTitle(LayoutObjectView& view);
/// The accessibility help, else the tooltip.
std::string GetHelpText(LayoutObjectView& view);
/// The name scripts address the object by.
std::string GetObjectName(const LayoutObjectView& view);

} // namespace LayoutObjectAutomation
