#pragma once

#include "basekit/unistring.h"
#include "ovengine/OVStyle.h"

#include <cstdint>

namespace Quarn {
class LayoutObject;
class OVWindowModel;
} // namespace Quarn
class OVDocWindow;
class Prop;

/// Where the Inspector writes an object's style: the state and component
/// the selection view manager has chosen (normal and the object itself
/// outside layout mode). `effective` asks for the state the object is drawn
/// and edited in, which keeps states an object cannot show out of it.
struct InspectorStyleTarget {
    Quarn::OVStyle::State state{Quarn::OVStyle::kNormal};
    Quarn::OVStyle::Component component{Quarn::OVStyle::kSelf};
};
InspectorStyleTarget GetInspectorStyleTarget(Quarn::OVWindowModel* window, const Quarn::LayoutObject* object,
                                             bool effective);

/// The style writers behind the text and object formatters: true when the
/// style changed.
bool WriteCharacterProp(const Prop& prop, Quarn::OVStyle& style, Quarn::OVStyle::Component component,
                        Quarn::OVStyle::State state);
bool WriteAppearanceProp(const Prop& prop, Quarn::OVStyle& style, Quarn::OVStyle::Component component,
                         Quarn::OVStyle::State state);
/// The face bit of a text style key; 0 for any other key.
int32_t TextFaceBitForKey(const Quarn::unistring& key);
/// Whether a prop changes a field's typed text: its characters' font, size,
/// colour and drawn faces, and its lines' alignment and spacing.
bool IsTypedTextProp(const Quarn::unistring& key);

/// The kind of layout undo step a change of the key makes: 10 for the
/// position keys, 9 for the size keys, 23 for the custom style, else 5.
int32_t UndoKindForPropertyKey(const Quarn::unistring& key);
/// Whether the window's layout may be changed now: layout mode, full layout
/// access, a file that can be written, and a layout open for editing (opened
/// here when it is not yet).
bool CanEditLayout(OVDocWindow& window, bool askToUnlock);

/// Whether an edit of the prop has something to change: the prop, read for
/// the present selection, is enabled.
bool PropReachesSelection(OVDocWindow& window, const Prop& prop);

/// The widths the layout may take, as the width handle keeps them.
inline constexpr double kSmallestLayoutWidth = 10;
inline constexpr double kLargestLayoutWidth = 32000;

/// The size the Size menu offers besides its listed sizes; 16 at start.
int16_t GetCustomTextSize();
void SetCustomTextSize(int16_t size);
/// The text colour applied last to layout objects, red | green << 8 | blue << 16.
uint32_t GetLastTextColor();
void SetLastTextColor(uint32_t colorRef);
