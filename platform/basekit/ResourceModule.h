#pragma once

#include "basekit/Error.h"
#include "basekit/unistring.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace Quarn {

class UniversalPath;

/// The kinds of item a dialog template holds.
enum class DialogItemKind : uint16_t {
    kStatic = 1,
    kEdit = 2,
    kButton = 3,
    kDefaultButton = 4,
    kCheckBox = 5,
    kRadio = 6,
    kList = 7,
    kCombo = 8,
    kGroup = 9,
    kSlider = 10,
    /// A bar showing how far work has come.
    kProgress = 11,
    /// A whole number within a range, stepped up and down.
    kSpin = 12,
    /// A day of the calendar.
    kDate = 13,
    /// A picture the program gives.
    kPicture = 14,
};

struct DialogItemTemplate {
    uint32_t id{0};
    DialogItemKind kind{DialogItemKind::kStatic};
    uint32_t style{0}; // extra window style bits
    bool enabled{true};
    bool visible{true};
    std::string text; // UTF-8
};

/// A dialog template (kind kTemplate, group 0, the template id). Its data:
///   u32 width, u32 height, u32 caption length, caption (UTF-8), u32 item count,
///   items: u32 id, u16 kind, u16 flags (1 disabled, 2 hidden), u32 style,
///          u32 text length, text (UTF-8)
struct DialogTemplate {
    uint32_t width{0};
    uint32_t height{0};
    std::string caption; // UTF-8
    std::vector<DialogItemTemplate> items;

    std::string Encode() const;
    /// False when the bytes are not a whole template.
    static bool Decode(std::string_view bytes, DialogTemplate& out);
};

/// How one item of a resizable dialog follows the dialog's edges (kind
/// kBinding, group 0, the number of the template it lies beside). Anchored to
/// left and right the item stretches with the width; to the right alone it
/// moves with the right edge; to the left alone (or to neither) it stays. The
/// same for top and bottom. Data: records of u16 item id and u16 anchor bits,
/// little-endian, ended by a record whose id is 0.
struct DialogBinding {
    enum Anchor : uint16_t { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };
    uint16_t id{0};
    uint16_t anchors{0};

    static std::string EncodeTable(const std::vector<DialogBinding>& bindings);
    /// The records up to the one of id 0 (or the end of whole records); bits
    /// beyond the four anchors are dropped.
    static std::vector<DialogBinding> DecodeTable(std::string_view bytes);
};

/// One key of an accelerator table (kind kAccelerator, group 0, the number of the
/// dialog template it belongs to). Data: entries of u16 modifiers, u16 virtual
/// key, u32 command.
struct AcceleratorKey {
    enum Modifier : uint16_t { kCtrl = 1, kShift = 2, kAlt = 4 };
    uint16_t modifiers{0};
    uint16_t key{0};
    uint32_t command{0};

    static std::string EncodeTable(const std::vector<AcceleratorKey>& keys);
    /// False when the bytes are not whole entries.
    static bool DecodeTable(std::string_view bytes, std::vector<AcceleratorKey>& out);
};

/// A file-type list (kind kFilterList, group 0, the list's number): the
/// entries of a file dialog's type menu, in menu order. Data: pairs of
/// NUL-terminated UTF-16LE strings, the display name, then its patterns
/// ("*.csv;*.txt"), ended by an empty string.
struct FileFilterList {
    struct Filter {
        unistring name;
        unistring pattern;
    };
    std::vector<Filter> filters;

    std::string Encode() const;
    /// False when the bytes are not whole pairs followed by the empty end.
    static bool Decode(std::string_view bytes, FileFilterList& out);
};

/// One item of a menu template: a command, a separator or a submenu.
struct MenuItemTemplate {
    enum class Kind : uint16_t { kCommand = 1, kSeparator = 2, kSubMenu = 3 };
    Kind kind{Kind::kCommand};
    uint32_t id{0};   // the command, or the submenu's menu number; 0 for a separator
    std::string text; // UTF-8, with its & mnemonic; a submenu's title
};

/// A menu template (kind kMenu, group 0, the menu's number): its title, whether
/// the program adds items of its own at run time after those listed (the window
/// list, the finds, the font sizes), and its items. A submenu item names another
/// template by number. Data:
///   u32 title length, title (UTF-8), u16 flags (1 generated), u32 item count,
///   items: u16 kind, u32 id, u32 text length, text (UTF-8)
struct MenuTemplate {
    std::string title;
    bool generated{false};
    std::vector<MenuItemTemplate> items;

    std::string Encode() const;
    /// False when the bytes are not a whole template or an item is of no known kind.
    static bool Decode(std::string_view bytes, MenuTemplate& out);
};

/// The compiled resource module of one interface language: the program's texts
/// and, as they come, its dialog templates, menus, accelerators and images. Each
/// entry has a kind and a key, either a group and a number or a name.
///
/// The file ("OVRsrc.DLL" in the language folder) is the project's own format,
/// written by tools/rescomp, not a Windows library. All numbers little-endian:
///   8 bytes  magic "OVRSRC\r\n"
///   u32      format version (1)
///   u32      entry count
///   entries  u16 kind, u16 name length, u32 group, u32 number, u32 data length,
///            then the name (UTF-8) and the data (texts: UTF-8)
///   u32      FNV-1a hash of every byte before it
/// Numbered entries have an empty name; named entries number 0 and group 0,
/// but for named images, whose group is the picture's resource type
/// (ImageType). No key appears twice.
class ResourceModule {
public:
    enum class Kind : uint16_t {
        kString = 1,
        kTemplate = 2,
        kMenu = 3,
        kAccelerator = 4,
        kImage = 5,
        kFilterList = 6,
        kBinding = 7,
    };
    /// The group of the module's own string table (texts loaded by number alone).
    static constexpr uint32_t kStringTable = 0;
    /// Load's error for a file that is not a whole module.
    static constexpr int32_t kDamagedModule = -199;
    static constexpr uint32_t kFormatVersion = 1;
    /// The resource types of named images, in the order a name is searched.
    enum ImageType : uint32_t { kPNG = 0, kBMP, kJPG, kJPEG, kGIF, kTIF, kTIFF, kImageTypeCount };

    struct Entry {
        Kind kind{Kind::kString};
        uint32_t group{0};
        uint32_t number{0};
        std::string name;
        std::string data;
    };

    /// Reads a module file: File::kFileNotFound when it is missing, kDamagedModule
    /// when it is not a whole module or not a file at all (a folder, a pipe, a
    /// device), File::kFileIOError when it cannot be read; `problem` then says
    /// what is wrong, in words for the person who starts the program.
    static Error Load(const UniversalPath& path, std::shared_ptr<const ResourceModule>& module,
                      std::string* problem = nullptr);
    /// The same from the bytes of a module; none when they are damaged.
    static std::shared_ptr<const ResourceModule> FromBytes(std::string_view bytes,
                                                           std::string* problem = nullptr);
    /// The bytes of a module that holds these entries (their keys must differ).
    static std::string Encode(const std::vector<Entry>& entries);

    /// The text (group, number); false when the module has none.
    bool FindString(uint32_t group, uint32_t number, unistring& text) const;
    /// The text (group, number), or the empty text.
    unistring GetString(uint32_t group, uint32_t number) const;
    /// Raw data of an entry, or none.
    const std::string* Find(Kind kind, uint32_t group, uint32_t number) const;
    const std::string* Find(Kind kind, std::string_view name) const;
    /// A named image of the resource type; Find(kImage, name) is its PNG.
    const std::string* FindImage(std::string_view name, uint32_t type) const;
    size_t GetEntryCount() const { return mEntries.size(); }
    /// The number of texts, those of the string table included.
    size_t GetStringCount() const { return mStrings.size(); }

    /// The module of the interface language, set by the application at start-up;
    /// none before that. Every resource text of the program is read from it.
    static void SetCurrent(std::shared_ptr<const ResourceModule> module);
    static std::shared_ptr<const ResourceModule> GetCurrent();

private:
    using NumberKey = std::tuple<uint16_t, uint32_t, uint32_t>;
    using NameKey = std::tuple<uint16_t, uint32_t, std::string>;

    std::vector<Entry> mEntries;
    std::map<NumberKey, size_t> mByNumber;
    std::map<NameKey, size_t> mByName;
    std::map<std::pair<uint32_t, uint32_t>, unistring> mStrings;
};

} // namespace Quarn
