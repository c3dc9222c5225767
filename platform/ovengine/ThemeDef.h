#pragma once

#include "basekit/QuadChar.h"
#include "dbcore/DBError.h"
#include "ovengine/OVStyle.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quarn {

class KTPosition;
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
class ThemeDef {
public:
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
    bool IsEmpty() const { return mStyles.empty() && mPictures.empty(); }

    /// Keeps the picture and answers its key (from 1); 0, and nothing kept,
    /// for an empty picture, one larger than kMaxPictureBytes, or one past
    /// kMaxPictures.
    uint64_t AddPicture(Picture picture);
    /// None when the theme keeps no picture of the key.
    const Picture* GetPicture(uint64_t key) const;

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

    std::map<int32_t, OVStyle> mStyles;
    std::map<uint64_t, Picture> mPictures;
};

} // namespace Quarn
