#pragma once

#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"

#include <cstdint>
#include <vector>

class OVDocWindow;
namespace Quarn {
class OVTheme;
class OVThemeCatalog;
class ThemeDef;
} // namespace Quarn

/// The size of a theme's preview picture, in points from the layout's top left.
inline constexpr int kThemePreviewWidth = 368;
inline constexpr int kThemePreviewHeight = 306;

/// Draws the window's layout, as it stands, from its top left into a picture
/// of the preview's size, without the selection and the other marks of layout
/// mode, and encodes it as PNG; empty when there is nothing to draw.
std::vector<uint8_t> RenderThemePreview(OVDocWindow& window);
/// Keeps the layout's picture (RenderThemePreview) as the theme's preview.
void CaptureThemePreview(Quarn::DBError& error, OVDocWindow& window, Quarn::OVTheme& theme);
/// A custom copy of the theme, under a name unique in the catalog; its key
/// goes to `made` (KUnknown on a failure, which leaves nothing behind).
Quarn::DBError DuplicateThemeAsCustom(Quarn::OVThemeCatalog& themes, const Quarn::KTAbstractKey& theme,
                                      Quarn::KTSerialKey<9>& made);
/// The layout takes the theme: an undo point, then the theme's key and its
/// styles (when it keeps any) as the layout's copy; 1 when the layout has
/// that theme already.
Quarn::DBError ApplyThemeToLayout(OVDocWindow& window, const Quarn::KTAbstractKey& theme);
/// The layout's copy of its theme's styles lives in the file, not in the
/// layout being edited: a theme picked or reverted writes it at once. The
/// copy as it stood before the first such write since the layout was last
/// saved is kept for the window, written back when the layout's changes are
/// dropped and forgotten when they are saved.
void RestoreLayoutStylesAfterDiscard(OVDocWindow& window);
/// Writes the layout's copy of its theme's styles (its named styles changed),
/// keeping the copy as it stood first for RestoreLayoutStylesAfterDiscard.
Quarn::DBError WriteLayoutStyleChanges(OVDocWindow& window, const Quarn::ThemeDef& styles);
void ForgetLayoutStylesBeforeThemeChange(OVDocWindow& window);
/// Whether the window's layout keeps styles other than its theme's: the
/// theme's changes that Save Style Changes to Theme stores and Revert Theme
/// drops.
bool LayoutHasThemeChanges(OVDocWindow& window);
