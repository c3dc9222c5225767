#pragma once

#include "ovengine/LayoutObjectAttrs.h"
#include "ovengine/OVStyle.h"

#include <cstdint>
#include <map>
#include <utility>

namespace Quarn {
class LayoutObject;
class OVLayout;
class ThemeDef;
} // namespace Quarn

class SelectionPropMgr;
class TSelectionAttrs;

/// Reads the objects of one full selection analysis into the selection
/// props, counts them into the manager's summary and captures their
/// attribute groups into the manager's attributes: the first object of a
/// group copies it, a later one that differs marks the group mixed.
class SelectionObjectReader {
public:
    /// Attribute group bits of the captured and mixed masks.
    enum Group : uint32_t {
        kFieldSettingsGroup = 1u << 5,
        kTextAttributesGroup = 1u << 19,
        kNumberFormatGroup = 1u << 22,
        kDateFormatGroup = 1u << 23,
        kTimeFormatGroup = 1u << 24,
        kTextOrientationGroup = 1u << 28,
        kPictureFormatGroup = 1u << 29,
        kPortalGroup = 1u << 30,
    };

    SelectionObjectReader(SelectionPropMgr& manager, const Quarn::OVLayout& layout, const Quarn::ThemeDef& theme);

    /// `inGroup`: the object lies in a group, whose name and hide condition are its own.
    void ReadObject(const Quarn::LayoutObject& object, bool inGroup);

    /// The object's style: its own values over its theme's style for its kind.
    Quarn::ObjectStyle StyleOf(const Quarn::LayoutObject& object) const;
    /// The attributes an object shows its data and text with: its formats and
    /// its character style of the state.
    Quarn::TLayoutObjectAttrs AttrsOf(const Quarn::LayoutObject& object, Quarn::OVStyle::State state) const;

private:
    void ReadCommonObjectProps(const Quarn::LayoutObject& object, bool inGroup);
    void ReadStyle(const Quarn::LayoutObject& object);
    void ReadField(const Quarn::LayoutObject& object, int32_t dataType, const Quarn::TLayoutObjectAttrs& record);
    void ReadGraphic(const Quarn::LayoutObject& object);
    void ReadTextAttributes(const Quarn::LayoutObject& object, const Quarn::TLayoutObjectAttrs& record);
    void CaptureNumberFormat(const Quarn::TLayoutObjectAttrs& record, bool timeLike);
    void CaptureDateFormat(const Quarn::TLayoutObjectAttrs& record);
    void CaptureTimeFormat(const Quarn::TLayoutObjectAttrs& record);
    void ReadButtonGroup(const Quarn::LayoutObject& object);
    Quarn::OVStyle::State StateOf(const Quarn::LayoutObject& object) const;
    /// True for the first object of the group, which then captures it.
    bool Capture(uint32_t group);
    void MarkMixed(uint32_t group);

    SelectionPropMgr& mManager;
    const Quarn::OVLayout& mLayout;
    const Quarn::ThemeDef& mTheme;
    /// Named styles over their kind's theme style, by type and name: the
    /// styles handed out point into it.
    mutable std::map<std::pair<int32_t, Quarn::unistring>, Quarn::OVStyle> mNamedStyles;
    TSelectionAttrs& mAttrs;
    uint64_t mCapturedGroups{0};
    uint32_t mPictureFormat{0};
};
