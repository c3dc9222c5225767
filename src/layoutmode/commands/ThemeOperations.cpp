/*
 * Applies, reverts, copies and saves themes for the layout in a window. The layout's copy of its
 * theme's styles is written straight to the file, so a change to it first puts the earlier copy
 * into a map shared by these functions. Discarding the layout's changes writes that copy back,
 * saving them forgets it, and until one of the two happens no newer copy is kept. Saving to the
 * theme goes the other way: the layout's copy is stored in the theme with a fresh preview, and the
 * undo history is cleared.
 */
#include "layoutmode/commands/ThemeOperations.h"

#include "ui/dialogs/AppPreferenceStore.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/controllers/DocViewController.h"
#include "layout/render/LayoutObjectRenderProxyManager.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/commands/LayoutOperations.h"
#include "ovengine/CommandManager.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVTheme.h"
#include "ovengine/ThemeDef.h"
#include "platkit/XResource.h"
#include "ui/dialogs/COVAlertDialog.h"
#include "ui/dialogs/ErrorReporting.h"
#include "viewkit/IView.h"
#include "viewkit/RasterGraphics.h"

#include <map>
#include <string>
#include <utility>

using Quarn::DBError;
using Quarn::KTSerialKey;

namespace {

// Returned when a command finds nothing to act on or the user declines. SaveStyleChangesToTheme
// hands it back without an error message.
constexpr int32_t kNothingDoneHere = 1;
constexpr UINT kSaveThemeAlert = 11076;
constexpr int32_t kStrings = 329;
constexpr int32_t kSaveThemeTitle = 600, kSaveThemeQuestion = 601, kSaveThemeRemember = 2853;
constexpr int kSaveButton = 1;

/// The copies kept by window and layout (RestoreLayoutStylesAfterDiscard).
std::map<std::pair<const OVDocWindow*, uint64_t>, std::string>& StylesBeforeThemeChange() {
    // Lives as long as the program. An entry goes only through RestoreLayoutStylesAfterDiscard or
    // ForgetLayoutStylesBeforeThemeChange. The window's address is just part of the key and is not
    // followed.
    static std::map<std::pair<const OVDocWindow*, uint64_t>, std::string> kept;
    return kept;
}

/// Keeps the layout's stored copy unless one is kept already; false when it
/// cannot be read (the caller changes nothing then).
bool KeepStylesBeforeThemeChange(OVDocWindow& window, const Quarn::OVLayout& layout) {
    const auto key = std::make_pair(static_cast<const OVDocWindow*>(&window), layout.GetKey().GetValue());
    // The first copy wins. With theme A stored, a change to B keeps A's styles, and a further
    // change to C finds the key and leaves them, so a discard goes back to A and not to B.
    if (StylesBeforeThemeChange().contains(key)) return true;
    Quarn::ThemeDef stored;
    std::string bytes;
    // Nothing enters the map until both steps succeed, so a failed read leaves no entry and the
    // next attempt reads again.
    if (Quarn::ThemeDef::ReadLayoutTheme(layout, stored).IsError() || stored.WriteBytes(bytes).IsError()) return false;
    StylesBeforeThemeChange()[key] = std::move(bytes);
    return true;
}

void RestyleEverything(OVDocWindow& window) {
    if (LayoutObjectRenderProxyManager* proxies = window.GetRenderProxyManager()) {
        proxies->PurgeRenderCaches();
        proxies->InvalidateAllAppearances();
    }
    RequestLayoutViewUpdate(window);
}

} // namespace

std::vector<uint8_t> RenderThemePreview(OVDocWindow& window) {
    DocViewController* controller = window.GetDocViewController();
    IView* content = controller ? controller->GetContentView() : nullptr;
    if (!content) return {};
    RasterGraphics raster(kThemePreviewWidth, kThemePreviewHeight);
    if (!raster.GetImage()) return {};
    const Quarn::CoordRect area{0, 0, double(kThemePreviewWidth), double(kThemePreviewHeight)};
    raster.SetFillColor(igColor{1, 1, 1, 1});
    raster.FillRect(area);
    // The layout from its own top left, whatever the window is scrolled to,
    // at its own size.
    const Quarn::CoordPoint origin = controller->GetContentOrigin();
    // Moves the content's origin to the picture's corner: with an origin of 20, 50 the point 20,
    // 50 lands on 0, 0. The white fill comes before this, while coordinates are still the
    // picture's own.
    raster.Translate(-origin.x, -origin.y);
    content->Draw(raster, {origin.x, origin.y, area.width, area.height});
    return raster.GetImage()->EncodePNG();
}

void CaptureThemePreview(DBError& error, OVDocWindow& window, Quarn::OVTheme& theme) {
    const std::vector<uint8_t> png = RenderThemePreview(window);
    // An empty picture comes back as kNothingDoneHere, which lets SaveStyleChangesToTheme tell it
    // from a failed store.
    error = png.empty() ? DBError(kNothingDoneHere) : theme.SetPreviewPicture(png, Quarn::QuadChar::kType_PNG);
}

DBError DuplicateThemeAsCustom(Quarn::OVThemeCatalog& themes, const Quarn::KTAbstractKey& theme,
                               KTSerialKey<9>& made) {
    // Reset first, so each early return leaves the caller with no key.
    made = Quarn::KUnknown;
    const Quarn::OVTheme source(themes, theme);
    if (!source.Exists()) return DBError(DBError::kDataMissing);
    Quarn::OVTheme copy(themes, Quarn::KUnknown);
    DBError error = copy.Duplicate(source, themes.MakeUniqueName(source.GetName(), Quarn::KUnknown));
    if (!error.IsError()) error = copy.MakeCustom();
    if (error.IsError()) {
        // Nothing half made stays in the catalog.
        if (copy.Exists()) (void)themes.DeleteMember(copy.GetKey());
        return error;
    }
    made = copy.GetKey();
    return DBError();
}

DBError ApplyThemeToLayout(OVDocWindow& window, const Quarn::KTAbstractKey& themeKey) {
    Quarn::OVLayout* layout = window.GetLayout();
    Quarn::OVThemeCatalog& themes = window.GetFileUser().GetThemeCatalog();
    if (!layout || !layout->IsOpen() || layout->GetThemeKey() == themeKey) return DBError(kNothingDoneHere);
    if (!themes.MemberExists(themeKey)) return DBError(DBError::kDataMissing);
    Quarn::ThemeDef styles;
    // Read before anything is written, so a theme whose styles cannot be read leaves the layout,
    // the file and the undo history alone.
    if (DBError error = Quarn::OVTheme(themes, themeKey).GetStyles(styles); error.IsError()) return error;
    // The earlier copy has to be kept before WriteLayoutTheme replaces it in the file, and the
    // undo snapshot taken before the key changes.
    if (!KeepStylesBeforeThemeChange(window, *layout)) return DBError(DBError::kFileDamaged);
    if (DBError error = PushThemeChangeUndoSnapshot(window, themeKey); error.IsError()) return error;
    layout->SetThemeKey(themeKey);
    // A theme that keeps no styles leaves the layout its own copy.
    if (!styles.IsEmpty())
        if (DBError error = Quarn::ThemeDef::WriteLayoutTheme(*layout, styles); error.IsError()) return error;
    layout->SetDirty(true);
    RestyleEverything(window);
    return DBError();
}

void RestoreLayoutStylesAfterDiscard(OVDocWindow& window) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return;
    const auto found =
        StylesBeforeThemeChange().find(std::make_pair(static_cast<const OVDocWindow*>(&window), layout->GetKey().GetValue()));
    if (found == StylesBeforeThemeChange().end()) return;
    Quarn::ThemeDef kept;
    if (!kept.ReadBytes(found->second).IsError()) {
        if (DBError error = Quarn::ThemeDef::WriteLayoutTheme(*layout, kept); error.IsError()) ReportError(error);
    }
    // The entry goes even when its bytes could not be read or written back, so the next theme
    // change keeps a new copy.
    StylesBeforeThemeChange().erase(found);
}

DBError WriteLayoutStyleChanges(OVDocWindow& window, const Quarn::ThemeDef& styles) {
    Quarn::OVLayout* layout = window.GetLayout();
    // A key value of 0 is refused before the map is touched. Past this check the function only
    // keeps and writes: marking the layout dirty and restyling the window are left to the caller.
    if (!layout || layout->GetKey().GetValue() == 0) return DBError(kNothingDoneHere);
    if (!KeepStylesBeforeThemeChange(window, *layout)) return DBError(DBError::kFileDamaged);
    return Quarn::ThemeDef::WriteLayoutTheme(*layout, styles);
}

// For use once the layout is saved: the styles in the file are then the ones a later discard has
// to go back to.
void ForgetLayoutStylesBeforeThemeChange(OVDocWindow& window) {
    if (Quarn::OVLayout* layout = window.GetLayout())
        StylesBeforeThemeChange().erase(std::make_pair(static_cast<const OVDocWindow*>(&window), layout->GetKey().GetValue()));
}

bool LayoutHasThemeChanges(OVDocWindow& window) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout || layout->GetThemeKey() == Quarn::KUnknown) return false;
    Quarn::OVThemeCatalog& themes = window.GetFileUser().GetThemeCatalog();
    if (!themes.MemberExists(layout->GetThemeKey())) return false;
    Quarn::ThemeDef layoutStyles, ownStyles;
    // A copy or a theme that cannot be read counts as unchanged, since the comparison runs only
    // after both reads succeed.
    return !Quarn::ThemeDef::ReadLayoutTheme(*layout, layoutStyles).IsError() &&
           !Quarn::OVTheme(themes, layout->GetThemeKey()).GetOwnStyles(ownStyles).IsError() &&
           layoutStyles.DiffersFromTheme(ownStyles);
}

// The layout keeps a copy of its theme's styles; its changes are what that
// copy holds beyond the theme's own. Reverting takes the theme's again, and
// every object shows them.
DBError RevertThemeChanges(OVDocWindow& window) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return DBError(kNothingDoneHere);
    if (!layout->IsOpen())
        if (DBError error = layout->Open(); error.IsError()) return error;
    Quarn::OVThemeCatalog& themes = window.GetFileUser().GetThemeCatalog();
    if (layout->GetThemeKey() == Quarn::KUnknown || !themes.MemberExists(layout->GetThemeKey()))
        return DBError(kNothingDoneHere);
    Quarn::ThemeDef styles;
    if (DBError error = Quarn::OVTheme(themes, layout->GetThemeKey()).GetOwnStyles(styles); error.IsError())
        return error;
    if (styles.IsEmpty()) {
        // A theme that keeps no styles of its own shows its layouts' copy:
        // what goes is the named styles the copy gained.
        if (DBError error = Quarn::ThemeDef::ReadLayoutTheme(*layout, styles); error.IsError()) return error;
        if (!styles.HasNamedStyles()) return DBError(kNothingDoneHere);
        styles.ClearNamedStyles();
    }
    if (!KeepStylesBeforeThemeChange(window, *layout)) return DBError(DBError::kFileDamaged);
    if (DBError error = Quarn::ThemeDef::WriteLayoutTheme(*layout, styles); error.IsError()) return error;
    layout->SetDirty(true);
    RestyleEverything(window);
    return DBError();
}

// Runs as a chain on one error value: a step is skipped once an earlier one has failed, so each
// phase reports its failure in one place.
DBError SaveStyleChangesToTheme(OVDocWindow& window) {
    Quarn::OVLayout* layout = window.GetLayout();
    if (!layout) return DBError(kNothingDoneHere);
    DBError error;
    if (!layout->IsOpen()) error = layout->Open();
    Quarn::OVThemeCatalog& themes = window.GetFileUser().GetThemeCatalog();
    if (!error.IsError() && (layout->GetThemeKey() == Quarn::KUnknown || !themes.MemberExists(layout->GetThemeKey())))
        error = DBError(kNothingDoneHere);
    if (!error.IsError() && !(ReadPreferenceFlags() & kSaveThemeChangesWithoutAsking)) {
        const Quarn::unistring message =
            XGetResString(kStrings, kSaveThemeTitle) + u"\n\n" + XGetResString(kStrings, kSaveThemeQuestion);
        const Quarn::unistring remember = XGetResString(kStrings, kSaveThemeRemember);
        CConfirmAlertDialog alert(kSaveThemeAlert, &message, &remember);
        const int answer = alert.DoModal();
        // The tick is stored only along with Save; ticking it and then declining changes no
        // preference.
        if (answer == kSaveButton && alert.IsChecked())
            WritePreferenceFlags(ReadPreferenceFlags() | kSaveThemeChangesWithoutAsking);
        if (answer != kSaveButton) return DBError(kNothingDoneHere);
    }
    Quarn::ThemeDef styles;
    if (!error.IsError()) error = Quarn::ThemeDef::ReadLayoutTheme(*layout, styles);
    if (error.IsError()) {
        if (error.GetError() != kNothingDoneHere) ReportError(error);
        return error;
    }
    Quarn::OVTheme theme(themes, layout->GetThemeKey());
    // When the caller already has the catalog open, committing and reverting stay with the caller;
    // only an opening made here is ended here.
    const bool wasOpen = themes.IsOpen();
    if (!wasOpen) error = themes.Open();
    if (!error.IsError()) error = theme.SaveStyles(styles);
    if (!error.IsError()) {
        // A window with nothing drawn yet leaves the theme without a preview;
        // the styles are saved all the same.
        CaptureThemePreview(error, window, theme);
        if (error.GetError() == kNothingDoneHere) error = DBError();
    }
    if (!error.IsError()) error = theme.MakeCustom();
    if (!error.IsError() && !wasOpen) error = themes.Commit();
    if (error.IsError()) {
        // Nothing of a failed save stays: the theme is as it was.
        if (!wasOpen && themes.IsOpen()) themes.Revert();
        ReportError(error);
        return error;
    }
    Quarn::CommandManager& manager = window.GetLayoutUndoManager();
    // Reached only when the save went through, so the count recorded below is read after the
    // theme's own changes.
    manager.Clear(true);
    manager.SaveThemeModCount(theme.GetModCount());
    manager.SetThemeKey(theme.GetKey());
    return DBError();
}
