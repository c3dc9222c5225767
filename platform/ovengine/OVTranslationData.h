#pragma once

#include "basekit/QuadChar.h"
#include "basekit/UniversalPath.h"

namespace Quarn {

/// The file types of opening, importing and exporting.
struct OVTranslationData {
    /// Not recognised.
    static constexpr QuadChar FTNone{};
    /// Any type the program can read: guess it from the file.
    static constexpr QuadChar FTAllAvailable{"****"};
    /// The program's own database files.
    static constexpr QuadChar FTOVPro{"OVPR"};
};

/// Chooses importers and exporters by file type.
class OVTranslationManager {
public:
    /// The type of the file at the path: the program's database type for its
    /// extension ".ovp12" (any case), otherwise not recognised.
    static QuadChar GuessFileType(const UniversalPath& path, QuadChar type, bool);
};

} // namespace Quarn
