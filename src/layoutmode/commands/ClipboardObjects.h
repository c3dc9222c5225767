#pragma once

#include "basekit/unistring.h"

#include "basekit/Coord.h"
#include "basekit/QuadChar.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class OVDocWindow;

// Text and pictures another program put on the clipboard, pasted in layout
// mode, become text and picture objects of their own.

/// The longest text a pasted text object takes, in UTF-16 units.
inline constexpr size_t kMaxPastedTextLength = 30000;

/// UTF-16 clipboard bytes as text: n / 2 units (an odd last byte is no
/// unit), one final 0 dropped when there is one.
Quarn::unistring TextFromUTF16Clipboard(std::span<const uint8_t> bytes);
/// Each CR LF pair becomes one CR.
Quarn::unistring ReduceCRLFToCR(const Quarn::unistring& text);
/// The clipboard's text for a text object: utxt, then TEXT (UTF-8), then
/// WTXT, line ends reduced. False when it holds none of them.
bool ReadClipboardTextForObject(Quarn::unistring& text);
/// Whether the clipboard holds text a paste would make an object of.
bool HasClipboardTextForObject();
/// A new text object of the clipboard's text, sized to it and centred on
/// where the layout was last clicked (the body's top left when it was not),
/// with its part's style; it becomes the selection. Text over
/// kMaxPastedTextLength is refused with an error. False when nothing was made.
bool PasteTextAsObject(OVDocWindow& window);

/// A new text object of the text, sized to it, its top left at `at` (none:
/// centred as a paste is); the text is cut at kMaxPastedTextLength on a
/// character's boundary when `cut`, else refused with an error. It becomes
/// the selection. False when nothing was made.
bool MakeTextObject(OVDocWindow& window, const Quarn::unistring& text, std::optional<Quarn::CoordPoint> at,
                    bool cut);
/// The text cut to at most `limit` UTF-16 units, never between the halves
/// of a surrogate pair.
Quarn::unistring CutTextAtCharacter(const Quarn::unistring& text, size_t limit);
/// A new picture object of the PNG or JPEG bytes, sized by its pixels and
/// stated resolution, its top left at `at` (none: centred as a paste is); it
/// becomes the selection. False when the picture does not read, has no size
/// or is larger than a picture object holds.
bool MakePictureObject(OVDocWindow& window, Quarn::QuadChar type, std::vector<uint8_t> bytes,
                       std::optional<Quarn::CoordPoint> at);

/// A picture's size in points from its pixels and its resolution: a
/// resolution of 0, or one no picture has (under 1 or over 10000 dots per
/// inch), counts as 72.
double PicturePoints(int pixels, double dotsPerInch);
/// Whether the clipboard holds a PNG or JPEG picture.
bool HasClipboardPictureForObject();
/// A new picture object of the clipboard's PNG, else its JPEG, sized by its
/// pixels and stated resolution and centred as a pasted text is; it becomes the selection.
/// A picture that does not read, or has no size, is refused. False when
/// nothing was made.
bool PastePictureAsObject(OVDocWindow& window);
