#pragma once

#include "basekit/Coord.h"
#include "basekit/TextStyles.h"
#include "ovengine/OVStyle.h"

namespace Quarn {
class LayoutObject;
} // namespace Quarn

class PropGroup;
class SelectionPropMgr;

/// The appearance of one object, part or the layout background as its style
/// gives it in the inspector's chosen component and the state it shows: the
/// fill and the style choice props. `object` is none for a part or the layout.
void ReadObjectStyleProps(SelectionPropMgr& manager, const Quarn::LayoutObject* object, const Quarn::IStyle& style,
                          const Quarn::CoordRect& bounds, Quarn::OVStyle::State state);
/// The fill props of one component and state of a style.
void ReadFillProps(SelectionPropMgr& manager, const Quarn::IStyle& style, Quarn::OVStyle::Component component,
                   Quarn::OVStyle::State state, const Quarn::CoordRect& bounds, const Quarn::LayoutObject* object);
/// The line props of one component and state of an object's style: the
/// line's style (0 none, 1 solid, 2 dashed, 3 dotted, 4 to 6 the fill
/// effects), thickness in points and colour over every edge (edges that
/// differ read mixed), the corners and which edges draw.
void ReadLineProps(SelectionPropMgr& manager, const Quarn::IStyle& style, Quarn::OVStyle::Component component,
                   Quarn::OVStyle::State state, const Quarn::LayoutObject* object, bool borderImage);
/// The paddings of an object: a field's text margins, a bar's dividers, a
/// slide control's or popover's contents.
void ReadPaddingProps(SelectionPropMgr& manager, const Quarn::IStyle& style, Quarn::OVStyle::Component component,
                      Quarn::OVStyle::State state, const Quarn::LayoutObject* object);
/// The outer and inner shadows: the first outset and the first inset shadow.
void ReadShadowProps(SelectionPropMgr& manager, const Quarn::IStyle& style, Quarn::OVStyle::Component component,
                     Quarn::OVStyle::State state, const Quarn::LayoutObject* object);
/// Sub-type 37 chosen on a field shown with a list, menu or calendar: only its icon.
bool IsDropDownSubTypeSelected(SelectionPropMgr& manager, const Quarn::LayoutObject* object);
/// The gradient props: linear or not, the angle in whole degrees (360 reads 0), the gradient.
void ReadGradientProps(PropGroup& group, const Quarn::OVStyle::Gradient& gradient);

/// The character style an object's text shows in a state: its own values over
/// its style's; what neither sets is the document's default, which the text
/// shows too, so every attribute is enabled.
Quarn::CharacterStyle CharacterStyleOfStyle(const Quarn::IStyle& style, Quarn::OVStyle::State state);
/// Puts what the object's own style sets of its text in the state over the
/// character style; what it does not set stays as it is.
void CompleteCharacterStyle(Quarn::CharacterStyle& text, const Quarn::OVStyle& own, Quarn::OVStyle::State state);
/// Merges a character style into the text props; attributes the style does
/// not enable read as mixed.
void ReadCharacterStyleProps(PropGroup& group, const Quarn::CharacterStyle& style);
/// Merges a paragraph style into the paragraph props: indents in the
/// window's ruler units, spacing in its own units; `noTabs` for container
/// fields, which have no tabs or direction.
void ReadParagraphStyleProps(SelectionPropMgr& manager, const Quarn::ParagraphStyle& paragraph, bool noTabs,
                             Quarn::OVStyle::State state);
/// The text of a spacing unit (0 lines, 1 points, 2 centimetres, 3 inches); empty for any other.
Quarn::unistring GetLeadingUnitsText(int32_t units);
