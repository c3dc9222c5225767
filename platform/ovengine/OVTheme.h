#pragma once

#include "basekit/QuadChar.h"
#include "dbcore/DBCatalog.h"
#include "ovengine/OVThemeCatalog.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace Quarn {

class KTPosition;
class OVLayoutCatalog;
class ThemeDef;

/// The name of the theme every file has that draws layouts as older files
/// drew them; it is never deleted.
inline constexpr char16_t kOVLAYOUT_CLASSIC_THEME_ID[] = u"Classic";

/// One theme of a file's theme catalog. Beside its name it keeps, below its
/// member node:
///   KLayoutStyleDefs  its styles, as a layout keeps its copy (ThemeDef)
///   KThumbNails       its preview picture: the 4-character type, then the bytes
///   KVersion          its modification count (8 bytes), raised by each save of styles
/// A theme the program brings (made with the file) is built in; one the user
/// made or changed is custom (member flag kCustomTheme). A theme whose styles
/// were never stored with it takes those its layouts keep.
class OVTheme : public DBCatalogMember {
public:
    static constexpr uint64_t kCustomTheme = 0x100;
    /// What a preview picture may take.
    static constexpr size_t kMaxPreviewBytes = 4u << 20;

    OVTheme(OVThemeCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}

    unistring GetDisplayName() const { return GetName(); }
    bool IsCustom() const { return (GetMemberFlags() & kCustomTheme) != 0; }
    DBError MakeCustom();
    DBError Rename(const unistring& name) { return SetName(name); }
    /// Makes this object a new member that copies the source theme, its
    /// styles resolved (those of its layouts when it keeps none of its own).
    DBError Duplicate(const OVTheme& source, const unistring& name);

    /// The theme's own styles, else the styles the first layout using it keeps.
    DBError GetStyles(ThemeDef& styles) const;
    /// The styles stored with the theme itself; empty when it keeps none.
    DBError GetOwnStyles(ThemeDef& styles) const;
    /// Stores the styles as the theme's own and raises the modification count.
    DBError SaveStyles(const ThemeDef& styles);
    uint64_t GetModCount() const;

    /// kInvalidRequest for no bytes or more than kMaxPreviewBytes.
    DBError SetPreviewPicture(const std::vector<uint8_t>& bytes, QuadChar type);
    /// False when the theme has no picture.
    bool GetPreviewPicture(std::vector<uint8_t>& bytes, QuadChar& type) const;

private:
    OVThemeCatalog& Themes() const { return static_cast<OVThemeCatalog&>(GetParentCatalog()); }
};

/// The theme key of a stored layout member alone, without reading the layout
/// (KUnknown when it has none); kFileDamaged for a record that does not read.
DBError ReadLayoutThemeKey(KTPosition& member, KTSerialKey<9>& key);
/// The display names of every theme of the catalog.
std::set<unistring> GetThemeDisplayNames(const OVThemeCatalog& catalog);
/// Whether a layout of the catalog uses the theme; its name goes to `layoutName`.
bool IsThemeInUse(OVLayoutCatalog& layouts, const KTAbstractKey& themeKey, unistring& layoutName);
/// How many layouts use each theme, read from the stored layouts (folder
/// entries and layouts without a theme left out).
void CountThemeUsage(OVLayoutCatalog& layouts, std::map<KTSerialKey<9>, int32_t>& counts);

} // namespace Quarn
