#pragma once

#include "basekit/Coord.h"
#include "ovengine/OVStyle.h"

#include <array>
#include <vector>

namespace Quarn {

/// Reads the values of one style for one component, state and box rectangle,
/// and resolves lengths into view units: percentages of horizontal properties
/// against the rectangle's width, of vertical ones (height, top, bottom) against
/// its height. A property the style leaves unset reads its default (auto box
/// lengths, zero margins, paddings and radii, no border, black border colours,
/// no background, one default entry in each background list).
class BaseStyleConverter {
public:
    BaseStyleConverter(const CoordRect& rect, const IStyle* style, OVStyle::Component component,
                       OVStyle::State state)
        : mRect(rect), mStyle(style), mComponent(component), mState(state) {}
    virtual ~BaseStyleConverter() = default;

    const CoordRect& GetRect() const { return mRect; }
    const IStyle* GetStyle() const { return mStyle; }
    OVStyle::Component GetComponent() const { return mComponent; }
    OVStyle::State GetState() const { return mState; }
    /// A value resolved so far depended on the rectangle (a percentage).
    bool DependsOnRect() const { return mDependsOnRect; }

    /// The style's raw value; none when unset.
    const OVStyle::Value* Find(OVStyle::Property property) const;
    const OVStyle::Value* Find(OVStyle::Component component, OVStyle::Property property) const;

    OVStyle::Length GetLengthValue(OVStyle::Property property) const;
    /// A length in view units; auto is 0. Percentages resolve against the
    /// rectangle (which marks the result as depending on it), or against `basis`.
    Coord Convert(const OVStyle::Length& length, OVStyle::Property property) const;
    Coord Convert(const OVStyle::Length& length, Coord basis) const;
    int32_t GetEnumValue(OVStyle::Property property) const;
    int32_t GetEnumValue(OVStyle::Component component, OVStyle::Property property) const;
    OVStyle::Color GetColor(OVStyle::Property property) const;
    int32_t GetBorderStyle(OVStyle::Property property) const { return GetEnumValue(property); }
    Coord GetBorderWidth(OVStyle::Property property) const;
    /// Horizontal radius against the width, vertical against the height.
    CoordSize GetRadius(OVStyle::Property property) const;
    OVStyle::Image GetImageValue(OVStyle::Property property) const;
    OVStyle::Gradient GetGradient(OVStyle::Component component, OVStyle::Property property) const;
    std::vector<OVStyle::Image> GetImages(OVStyle::Property property) const;
    std::vector<OVStyle::BackgroundSize> GetBackgroundSizeList() const;
    std::vector<OVStyle::BackgroundRepeat> GetBackgroundRepeatList() const;
    std::vector<OVStyle::BackgroundPosition> GetBackgroundPositionList() const;
    /// Background origin or clip boxes (OVStyle::BackgroundBox).
    std::vector<int32_t> GetBackgroundBoxList(OVStyle::Property property) const;
    std::vector<OVStyle::Shadow> GetShadows(OVStyle::Component component) const;

    /// Four lengths (border-image slices, widths or outsets) resolved against
    /// a picture's size into edges: left, top, right and bottom coordinates
    /// measured from the picture's top left. With `percentOfBox` percentages
    /// take the box rectangle's size rather than the picture's.
    std::array<Coord, 4> ResolveEdges(OVStyle::Property property, CoordSize size, bool percentOfBox) const;
    /// The rectangle of a background box (OVStyle::BackgroundBox) of the box.
    CoordRect GetBackgroundBox(int32_t box) const;
    /// The size of the index-th background layer within `area` for a picture
    /// of `natural` size.
    CoordSize ResolveBackgroundSize(size_t index, const CoordRect& area, CoordSize natural) const;
    /// The offset of the index-th layer's first tile of `tile` size in `area`.
    CoordPoint ResolveBackgroundPosition(size_t index, const CoordRect& area, CoordSize tile) const;
    static CoordPoint ResolveBackgroundPosition(const OVStyle::BackgroundPosition& position,
                                                const CoordRect& area, CoordSize tile);

protected:
    void SetRect(const CoordRect& rect) { mRect = rect; }
    void MarkDependsOnRect() const { mDependsOnRect = true; }

private:
    CoordRect mRect;
    const IStyle* mStyle{nullptr};
    OVStyle::Component mComponent{OVStyle::kSelf};
    OVStyle::State mState{};
    mutable bool mDependsOnRect{false};
};

} // namespace Quarn
