#pragma once

// The device-mode chunk that page formats and print settings store after
// their common part.

#include "print/PrintMode.h"

#include <iosfwd>
#include <memory>

namespace Quarn {
class SwapIStream;
class SwapOStream;
} // namespace Quarn

namespace PrintModeChunk {

struct ReadResult {
    /// A chunk was there (its option byte, if any, is taken even when the
    /// mode is not).
    bool found{false};
    /// None when the stored bytes are no device mode of their own length.
    std::unique_ptr<IPrintMode> mode;
};

/// `option`: the settings' option byte, read before the device-mode bytes.
ReadResult Read(Quarn::SwapIStream& stream, std::streampos chunksStart, uint8_t* option);
/// Nothing without a mode with data.
void Write(Quarn::SwapOStream& stream, const IPrintMode* mode, const uint8_t* option);

} // namespace PrintModeChunk
