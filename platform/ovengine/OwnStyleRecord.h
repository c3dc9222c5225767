#pragma once

namespace Quarn {

class OVStyle;
class SwapIStream;
class SwapOStream;

/// The values a style holds of its own (whole numbers, numbers, lengths,
/// colours, corner radii, shadows and lists of the layout theme's pictures;
/// what else a style can hold is its theme's), as an object's record
/// and a layout's background keep them.
void WriteOwnStyle(SwapOStream& out, const OVStyle& style);
/// False when the record is damaged; the style then holds what was read so far.
bool ReadOwnStyle(SwapIStream& in, OVStyle& style);

} // namespace Quarn
