#pragma once

#include <cstdint>
#include <string>

class IView;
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
/// The text of the object's label, else its accessibility title.
std::string GetTitle(LayoutObjectView& view);
/// The accessibility help, else the tooltip.
std::string GetHelpText(LayoutObjectView& view);
/// The name scripts address the object by.
std::string GetObjectName(const LayoutObjectView& view);

/// The view of the text object chosen as the object's label: outside layout
/// mode the one in the view's own row first (a list's rows each have one),
/// in layout mode the layout view's; none without a label.
LayoutObjectView* GetLabelView(LayoutObjectView& view);
/// What the label view shows; empty without one.
std::string GetLabelText(LayoutObjectView& view);

/// In layout mode the object is selected; in other modes the active object
/// is this view (as edited or as shown).
bool HasFocus(LayoutObjectView& view);
/// Focus by an assistive tool: in layout mode the object alone is selected,
/// elsewhere it is gone to (or entered, when it takes no keyboard focus).
void SetFocus(LayoutObjectView& view, bool takesKeyboardFocus);

/// A cell of a table: the view lies in a portal row, or in a table view's
/// body row.
bool IsTableItem(LayoutObjectView& view);
/// The record of the row the view lies in; 0 outside rows.
uint64_t GetRow(LayoutObjectView& view);
/// The object's place among the body's objects, from 1; 0 outside rows or
/// when it is not among them.
int32_t GetColumn(LayoutObjectView& view);
/// Hidden for assistive tools though it may be drawn: no object, an object
/// kept from them, a hide condition that holds, or a popover that is closed.
bool IsDynamicInvisible(LayoutObjectView& view);

} // namespace LayoutObjectAutomation
