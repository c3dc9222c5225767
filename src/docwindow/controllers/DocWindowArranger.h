#pragma once

#include "basekit/Coord.h"

#include <cstdint>

/// Arranges the document windows: the Window menu's tile and cascade, and where
/// a window opened from another goes.
class DocWindowArranger {
public:
    /// 0 tile vertically, 1 tile horizontally, 2 cascade; other kinds do nothing.
    enum Kind : int32_t { kTileVertically = 0, kTileHorizontally = 1, kCascade = 2 };

    virtual ~DocWindowArranger() = default;
    virtual void Arrange(int32_t kind) = 0;
    virtual Quarn::Coord GetNewWindowOffset() const = 0;
};

/// The arranger of this platform: the main frame's own commands do the work.
class DocWindowArrangerWin32 : public DocWindowArranger {
public:
    /// The main frame's tile and cascade commands.
    static constexpr uint32_t kTileVerticalCommand = 57652;
    static constexpr uint32_t kTileHorizontalCommand = 57651;
    static constexpr uint32_t kCascadeCommand = 57650;
    /// A window opened from another is offset by this much right and down.
    static constexpr Quarn::Coord kNewWindowOffset{24};

    void Arrange(int32_t kind) override;
    Quarn::Coord GetNewWindowOffset() const override { return kNewWindowOffset; }

    /// The one arranger of the process.
    static DocWindowArrangerWin32& Get();
};
