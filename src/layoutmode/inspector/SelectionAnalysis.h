#pragma once

#include "basekit/unistring.h"

#include <cstdint>
#include <set>

struct CustomStyleSheet;

namespace Quarn {
class LayoutObject;
class OVLayout;
class OVWindowModel;
class ThemeDef;
} // namespace Quarn

/// What the selection analysis keeps in the selection property manager:
/// the selection it last read, what it met of styles, and the counts of the
/// objects read that the manager's summary does not hold.
struct SelectionAnalysisState {
    /// The data keys of the objects of the last full analysis.
    std::set<uint64_t> selectedKeys;
    std::set<Quarn::unistring> namedStyleNames;
    bool hasUnnamedStyle{false};
    bool hasNamedStyle{false};
    bool hasLocalStyles{false};
    bool mixedObjectType{false};
    /// Chooses the whole custom-style list over the type's own; the inspector sets it.
    bool showAllStyles{false};
    /// Set when the user picked another sub-type; the next analysis consumes it.
    bool subTypeJustChanged{false};
    int32_t itemCount{0};
    int32_t fieldObjectCount{0};
    int32_t topLevelSegmentCount{0};
    int32_t buttonCount{0};
};

/// A tab control or slide control: a container of panels, which a selection
/// counts apart from the objects standing on the layout itself.
bool IsPanelContainer(const Quarn::LayoutObject& object);
/// A button of a button bar: it is styled, selected and read as a part of its bar.
bool IsSegmentObject(const Quarn::LayoutObject& object, const Quarn::OVLayout& layout);
/// The kind of styled object the layout tools style the object as
/// (`OVStyle::ObjectType`): fields by their display, segments as their bar.
int32_t StyleTypeOfObject(const Quarn::LayoutObject& object, const Quarn::OVLayout& layout);
/// The named styles of a theme or of a layout's copy of it, for the style list.
void FillCustomStyleSheet(const Quarn::ThemeDef& styles, CustomStyleSheet& sheet);
/// The common style type of objects read one after the other: `held` is 0
/// before the first; a type of another stylable kind turns it into
/// `OVStyle::kUnknown` for good.
int32_t MergeObjectType(int32_t held, int32_t styleType);
