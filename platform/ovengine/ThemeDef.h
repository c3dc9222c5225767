#pragma once

#include "basekit/QuadChar.h"
#include "basekit/unistring.h"
#include "dbcore/DBError.h"
#include "ovengine/OVStyle.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Quarn {

class KTPosition;
class LayoutObject;
class NodeRecordReader;
class NodeRecordWriter;
class OVLayout;

/// A theme: the style it gives each kind of styled object (OVStyle::ObjectType).
///
/// A layout's theme is kept with the layout, at KLayoutStyleDefs of its
/// member: a version byte (1), a 4-byte count of values, then per value its
/// object type, component, state and property (4 bytes each), a kind byte and
/// the value (numbers big-endian; doubles and floats as IEEE bits). Version 2
/// follows the values with the theme's pictures: a 4-byte count, then per
/// picture its 8-byte key, its 4-character type, a 4-byte count of bytes and
/// the bytes.
///
/// The pictures are the least picture library of a layout: the background
/// layers of the theme's styles name them by key (OVStyle::kLibraryPicture).
///
/// Version 3 follows the pictures with the named (custom) styles: a 4-byte
/// count, then per style its object type, its name and a 4-byte count of its
/// values, each value stored as above without the object type; then a 4-byte
/// count of the names marked deleted, each its object type and name. A theme
/// without named styles is still stored as version 2.
///
/// A named style holds the values it sets over the theme's style of its
/// kind; rectangles, rounded rectangles and ovals share theirs
/// (OVStyle::GetStylableType).
class ThemeDef {
public:
    /// A named style: the kind it styles and its name.
    struct StyleId {
        int32_t type{0};
        unistring name;
        auto operator<=>(const StyleId&) const = default;
        bool operator==(const StyleId&) const = default;
    };
    /// The longest name a named style takes.
    static constexpr size_t kMaxStyleNameLength = 100;
    static constexpr uint32_t kMaxCustomStyles = 4096;
    enum class NameCheck { kGood, kEmpty, kTooLong, kInUse };
    /// Whether the name can be given to a new style of the kind (or, with
    /// `renamed`, to that style): not empty nor blanks alone, at most
    /// kMaxStyleNameLength characters, not the name of another style of the
    /// kind here or in `also` (the theme's styles), whatever its letter case.
    NameCheck CheckNewStyleName(int32_t type, const unistring& name, const ThemeDef* also = nullptr,
                                const unistring& renamed = {}) const;

    /// A picture the theme keeps: its stream type (SVG, PNG or JPEG) and bytes.
    struct Picture {
        QuadChar type;
        std::vector<uint8_t> bytes;
        bool operator==(const Picture&) const = default;
    };
    /// What one picture may take, and how many a theme keeps: a theme is
    /// read with each of its layout's boxes, and a damaged count must not
    /// steer an allocation.
    static constexpr uint32_t kMaxPictureBytes = 1u << 20;
    static constexpr uint32_t kMaxPictures = 64;

    /// The style of the kind, made empty on first use.
    OVStyle& EditStyle(int32_t objectType) { return mStyles[objectType]; }
    /// None when the theme says nothing of the kind.
    const OVStyle* GetStyle(int32_t objectType) const;
    bool IsEmpty() const {
        return mStyles.empty() && mPictures.empty() && mCustomStyles.empty() && mDeleted.empty();
    }

    /// Keeps the picture and answers its key (from 1); 0, and nothing kept,
    /// for an empty picture, one larger than kMaxPictureBytes, or one past
    /// kMaxPictures.
    uint64_t AddPicture(Picture picture);
    /// None when the theme keeps no picture of the key.
    const Picture* GetPicture(uint64_t key) const;

    /// The kind whose named styles an object takes: its type, fields by how
    /// they show (edit boxes, menus and lists, option sets).
    static int32_t StyleTypeOf(const LayoutObject& object);
    /// The named style of the kind; none when there is none or it was deleted.
    const OVStyle* GetCustomStyle(int32_t type, const unistring& name) const;
    bool HasCustomStyle(int32_t type, const unistring& name) const {
        return GetCustomStyle(type, name) != nullptr;
    }
    /// Keeps the style under the name (no longer marked deleted).
    void SetCustomStyle(int32_t type, const unistring& name, OVStyle style);
    /// Drops the style and marks its name deleted for the kind, so that a
    /// theme's style of that name no longer shows through; false when there
    /// was none.
    bool DeleteStyle(int32_t type, const unistring& name);
    bool IsDeleted(int32_t type, const unistring& name) const;
    void ClearDeleted() { mDeleted.clear(); }
    /// Drops every named style and deleted mark: the theme as it was before
    /// any was made.
    void ClearNamedStyles() {
        mCustomStyles.clear();
        mDeleted.clear();
    }
    bool HasNamedStyles() const { return !mCustomStyles.empty() || !mDeleted.empty(); }
    /// Whether a layout's copy of its theme differs from the theme's own
    /// styles (`own`); a theme that keeps none of its own shows its layouts'
    /// styles, so only the copy's named styles are changes then.
    bool DiffersFromTheme(const ThemeDef& own) const;
    /// The style keeps its values under the new name; the old name is marked
    /// deleted. False when there is no style of the old name.
    bool RenameStyle(int32_t type, const unistring& from, const unistring& to);
    const std::map<StyleId, OVStyle>& GetCustomStyles() const { return mCustomStyles; }
    const std::set<StyleId>& GetDeletedStyles() const { return mDeleted; }
    /// Puts the named style's values of the kind over `style`; false when
    /// there is no such style (the style is left as it was).
    bool LayerCustomStyle(int32_t type, const unistring& name, OVStyle& style) const;

    /// kInvalidRequest, and nothing written, for an empty value.
    DBError Write(KTPosition& layoutMember) const;
    /// An empty theme when the layout has none; kFileDamaged when the record
    /// cannot be read (the theme is left empty).
    DBError Read(KTPosition& layoutMember);

    /// The stored theme of a layout of the file (which must exist).
    /// The stored record as bytes, and a theme read back from such bytes
    /// (bytes from outside are checked as a stored record is: a damaged
    /// record gives kFileDamaged and an empty theme; no bytes, an empty one).
    DBError WriteBytes(std::string& bytes) const;
    DBError ReadBytes(std::string bytes);

    static DBError ReadLayoutTheme(const OVLayout& layout, ThemeDef& theme);
    static DBError WriteLayoutTheme(const OVLayout& layout, const ThemeDef& theme);
    /// The picture of the key in the stored theme of the layout; false when
    /// there is none (or the theme cannot be read).
    static bool ReadLayoutPicture(const OVLayout& layout, uint64_t key, Picture& picture);

private:
    DBError WriteRecord(NodeRecordWriter& record) const;
    DBError ReadRecord(NodeRecordReader& record);
    bool ReadNamedStyles(NodeRecordReader& record);
    void Clear();

    std::map<int32_t, OVStyle> mStyles;
    std::map<uint64_t, Picture> mPictures;
    std::map<StyleId, OVStyle> mCustomStyles;
    std::set<StyleId> mDeleted;
};

} // namespace Quarn
