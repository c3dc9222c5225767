#pragma once

#include "basekit/Coord.h"
#include "layout/render/boxes/BoxLength.h"

#include <cstdint>

/// Positioning values that replace a block's style box's own.
class IBlockPositionSource {
public:
    virtual ~IBlockPositionSource() = default;
    virtual int32_t GetPosition() const = 0;
    virtual int32_t GetFloat() const = 0;
    virtual int32_t GetClear() const = 0;
    virtual BoxLength GetWidth() const = 0;
    virtual BoxLength GetHeight() const = 0;
    virtual int32_t GetBoxSizing() const = 0;
    virtual BoxLength GetLeft() const = 0;
    virtual BoxLength GetTop() const = 0;
    virtual BoxLength GetRight() const = 0;
    virtual BoxLength GetBottom() const = 0;
};

/// Places a block out of flow at a fixed rectangle: option items, tabs, buttons.
class BasicBlockPositionSource : public IBlockPositionSource {
public:
    static constexpr int32_t kOutOfFlow = 3;
    static constexpr int32_t kNoFloat = 3;
    static constexpr int32_t kClear = 4;
    static constexpr int32_t kBoxSizing = 1;

    int32_t GetPosition() const override { return kOutOfFlow; }
    int32_t GetFloat() const override { return kNoFloat; }
    int32_t GetClear() const override { return kClear; }
    int32_t GetBoxSizing() const override { return kBoxSizing; }
    BoxLength GetWidth() const override { return width; }
    BoxLength GetHeight() const override { return height; }
    BoxLength GetLeft() const override { return left; }
    BoxLength GetTop() const override { return top; }
    BoxLength GetRight() const override { return right; }
    BoxLength GetBottom() const override { return bottom; }

    BoxLength width;
    BoxLength height;
    BoxLength left;
    BoxLength top;
    BoxLength right;
    BoxLength bottom;
};

/// The rect a source's six lengths give a block inside `within` (its
/// parent's content box): auto lengths take what the others leave.
Quarn::CoordRect PlaceBySource(const IBlockPositionSource& source, const Quarn::CoordRect& within);
