#pragma once

#include "ThemeDescription.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ovbuild {

/// Where a definition was written, for "file:line: problem" messages.
struct Origin {
    std::string file;
    int line{0};
};

struct FieldDef {
    Origin origin;
    std::string name;
    int32_t dataType{0};    // 1 text, 2 number, 3 date, 4 time, 5 timestamp, 6 container
    int32_t repetitions{1}; // the most values a record keeps in the field
    /// A calculation field: its formula, read in its occurrence (empty: the
    /// first occurrence of its table), and whether its results are computed
    /// whenever they are shown instead of kept with the record.
    bool calculation{false};
    std::string formula;
    std::string occurrence;
    bool unstored{false};
    /// A summary field: its kind (a summary type of the engine, 0 for no
    /// summary), the field of its table it summarises, and whether a total
    /// or count runs from the first record.
    int32_t summaryType{0};
    std::string summaryOf;
    bool running{false};
    /// A looked-up field: the occurrence and field it copies from, through the
    /// relationship from its table's first occurrence; what it takes when no
    /// record matches (a lookup type of the engine: 0 keeps the value, 1 the
    /// next lower match, 2 the next higher, 3 the constant) and whether an
    /// empty value is copied.
    std::string lookupOccurrence;
    std::string lookupField;
    int32_t lookupNoMatch{0};
    std::string lookupConstant;
    bool lookupSkipsEmpty{false};
};

/// A custom function of the file: its parameters' names and its formula.
struct FunctionDef {
    Origin origin;
    std::string name;
    std::vector<std::string> parameters;
    std::string formula;
};

struct TableDef {
    Origin origin;
    std::string name;
    std::vector<FieldDef> fields;
};

struct OccurrenceDef {
    Origin origin;
    std::string name;
    std::string table;
};

/// Two occurrences related by a field of each.
struct RelationshipDef {
    Origin origin;
    std::string leftOccurrence, leftField;
    std::string rightOccurrence, rightField;
    bool create{false}; // records of the right occurrence may be made from the left's
};

/// A saved find of an account: one criterion, the field's text containing the text.
struct SavedFindDef {
    Origin origin;
    std::string account;
    std::string occurrence, field, text;
    std::string name; // empty: the find has no name of its own
};

struct ValueListDef {
    Origin origin;
    std::string name;
    std::vector<std::string> values;
    /// A list of a field's values names the field (field=), of the first
    /// occurrence of a table that has it; it has no values of its own.
    std::string field;
};

struct AccountDef {
    Origin origin;
    std::string name;
    /// Full access, or data entry: records only, layouts seen but never changed.
    bool fullAccess{false};
    bool autoLogin{false};
    /// The password's hash in the engine's stored form; empty: no password.
    std::vector<uint8_t> passwordHash;
    /// A data-entry account's layouts it may not see (noaccess=), which give
    /// it a privilege set of its own, named as the account.
    std::vector<std::string> hiddenLayouts;
};

struct StepDef {
    Origin origin;
    int16_t stepId{0};
    std::string parameter;
    /// The step's chosen option and flags, as the engine reads them.
    uint16_t value{0};
    uint32_t flags{0};
    /// Calculation 0 (calc=), and the further ones by number (message= is 1,
    /// button= is 5).
    std::string calc;
    std::vector<std::pair<int, std::string>> calcs;
    std::string variable;
    /// A field of the script's occurrence (field=).
    std::string field;
    /// Show Custom Dialog's further input fields, after field= (input=).
    std::vector<std::string> moreFields;
    /// One find request: field and criterion pairs (find=).
    std::vector<std::pair<std::string, std::string>> criteria;
    /// Sort levels: field and whether descending (sort=).
    std::vector<std::pair<std::string, bool>> sortLevels;
    /// The files the step names, one a line (file=, separated by ;).
    std::string paths;
    /// Small option values by sub-key.
    std::map<uint16_t, int32_t> values;
    /// What a Print step prints (print=): 1 the records being browsed, 2 the
    /// current record, 3 a blank record; 0 for the file's own choice.
    int16_t printType{0};
};

struct ScriptDef {
    Origin origin;
    std::string name;
    std::vector<StepDef> steps;
    /// The occurrence the script's fields belong to; the first one when none is given.
    std::string occurrence;
};

struct PartDef {
    Origin origin;
    int32_t type{0}; // 1 header, 4 body, 5 trailing sub-summary, 6 trailing grand summary, 7 footer
    int32_t height{0};
    bool alternate{false};  // a list's every other body row takes the theme's altbody style
    bool currentRow{false}; // a list's current row takes the body's :current style
    std::string breakField; // a sub-summary's field: a group ends where its value changes
};

/// A layout object, placed in layout coordinates (the parts stack from 0 down).
struct ObjectDef {
    enum class Kind {
        kField, kText, kGroup, kPortal, kButton, kShape, kGraphic, kTabs, kPanel,
        kButtonBar, kSegment, kPopoverButton, kPopover, kSlides, kSlide, kChart, kWebViewer
    };
    Origin origin;
    Kind kind{Kind::kText};
    std::string field;      // a field of the layout's occurrence, for kField
    std::string text;       // for kText; a kGroup's, kTabs' or kPanel's name (a panel's label); a kGraphic's picture in the images folder; a kChart's title
    std::string group;      // the name of the group or portal above that the object belongs to
    bool tabMoves{false};   // a field that Tab leaves for the next one
    bool enterMoves{false}; // a field that Enter leaves for the next one
    int32_t left{0};
    int32_t top{0};
    int32_t width{0};
    int32_t height{0};
    int32_t repetitions{1};  // a field's shown repetitions, sharing its size
    bool across{false};      // the repetitions lie side by side, not stacked
    std::string placeholder; // a field's text shown while it is empty
    int32_t display{0};      // a field's FieldLayoutObject::DisplayType
    std::string valueList;   // the value list a field offers (valuelist=)
    bool otherValue{false};  // its list offers another value (othervalue)
    bool editValues{false};  // its list offers to edit its values (editvalues)
    bool autoComplete{false}; // typing completes from its list (autocomplete)
    bool quickFind{false};   // quick find searches the object's values
    std::string tooltip;     // the calculation shown as the object's tooltip
    /// A chart: its kind (ExternalLayoutObject::Chart::Kind), the calculation
    /// whose values are its categories and the one summed per category
    /// (empty: the records are counted).
    int32_t chartKind{0};
    std::string chartCategory;
    std::string chartValue;
    /// A web viewer: the calculation of its address, and its external flags
    /// (ExternalLayoutObject: interactive, status text, progress).
    std::string webAddress;
    uint32_t webFlags{0};
    /// The scripts the object's events start: event number and script name.
    std::vector<std::pair<int32_t, std::string>> triggers;
    /// Conditional formats: the test's number (ConditionalFormat::Test), the
    /// value compared with and the background colour it gives.
    struct Format {
        uint8_t test{0};
        std::string value;
        Quarn::OVStyle::Color background;
    };
    std::vector<Format> formats;
    /// The sides the object keeps its distance to as the window grows; none
    /// given: left and top, the object stays where it is.
    enum Anchor : uint32_t { kAnchorLeft = 0x1, kAnchorTop = 0x2, kAnchorRight = 0x4, kAnchorBottom = 0x8 };
    uint32_t anchors{0};
    /// How the object prints: the object options that slide it up (0x10) or
    /// left (0x20) into the room shrunk objects leave, and keep it off paper (0x200).
    uint32_t printOptions{0};
    /// A portal: its occurrence (in text), rows shown, first related record,
    /// whether it scrolls.
    int32_t rows{1};
    int32_t firstRow{1};
    bool scrolls{false};
    /// A button (or a group acting as one): its label (in text), the script it performs, its icon among
    /// the program's own, where the icon sits (ButtonLayoutObject::IconPosition)
    /// and its size in points.
    std::string script;
    std::string icon;
    int32_t iconPosition{0};
    int32_t glyphSize{16};
    /// A shape: its object type (4 line to 7 oval); a line that rises from
    /// left to right.
    int32_t shapeType{0};
    bool rising{false};
    /// A shape's own fill: a linear gradient from one colour to another.
    std::optional<Quarn::OVStyle::Gradient> fillGradient;
    /// A popover: the side of its button it opens on (PopoverLayoutObject::Edge)
    /// and whether it goes without a title bar. A slide control: whether it
    /// hides its dots.
    int32_t edge{1};
    bool noTitle{false};
    bool noDots{false};
    /// The look of the object's text: text properties of a theme's style
    /// line (ApplyTextStyle) with their values.
    std::vector<std::pair<std::string, std::vector<std::string>>> textStyle;
};

struct LayoutDef {
    enum class View { kForm = 0, kList = 1, kTable = 2 };
    Origin origin;
    std::string name;
    std::string occurrence;
    View view{View::kForm};
    int32_t width{0};
    std::vector<PartDef> parts;
    std::vector<ObjectDef> objects;
    std::string theme; // empty: the layout has no theme of its own
    Origin themeOrigin;
    /// The text ruler shows over the field being typed into.
    bool ruler{false};
};

/// A theme's style lines (see ThemeDescription.h), checked as they are read.
struct ThemeDescriptionDef {
    Origin origin;
    std::string name;
    std::vector<ThemeStyleLine> styles;
};

/// The records of one table: a CSV file beside the description.
struct RecordsDef {
    Origin origin;
    std::string table;
    std::string file; // relative to the description's folder
};

/// A whole solution as read from its description, in the order written.
/// An item of a custom menu: a command of the program's menus (command=),
/// a script it performs (script=), a separator or a submenu.
struct MenuItemDef {
    enum class Kind { kItem, kSeparator, kSubmenu };
    Origin origin;
    Kind kind{Kind::kItem};
    std::string title;
    uint32_t command{0};
    std::string script;
    std::string submenu; // the custom menu a submenu opens
    bool replace{false}; // runs the script in place of its command
    bool fixed{false};   // keeps its title where the command would retitle itself
    std::string install; // a calculation; empty installs it always
    uint16_t key{0};     // the shortcut's key code (0 none) and modifier flags
    uint16_t modifiers{0};
    std::string keyText;
};

struct MenuDef {
    Origin origin;
    std::string name;
    std::string title;
    uint32_t modes{0x08 | 0x10 | 0x20}; // browse, find, preview
    uint16_t standard{0};               // the program's menu it is, shown as the program builds it
    std::vector<MenuItemDef> items;
};

struct MenuSetDef {
    Origin origin;
    std::string name;
    std::vector<std::string> menus;
    bool isDefault{false};
};

/// A place in the custom order of the layouts or of the scripts: a member,
/// a folder's begin or end, or a separator.
struct OrderEntryDef {
    enum class Kind { kMember, kFolderBegin, kFolderEnd, kSeparator };
    Origin origin;
    Kind kind{Kind::kMember};
    std::string name; // the member's or the folder's
    bool collapsed{false};
};

struct Solution {
    std::vector<TableDef> tables;
    std::vector<OccurrenceDef> occurrences;
    std::vector<RelationshipDef> relationships;
    std::vector<FunctionDef> functions;
    std::vector<ValueListDef> valueLists;
    std::vector<AccountDef> accounts;
    std::vector<SavedFindDef> finds;
    std::vector<ScriptDef> scripts;
    std::vector<LayoutDef> layouts;
    std::vector<RecordsDef> records;
    std::vector<ThemeDescriptionDef> themes;
    std::vector<MenuDef> menus;
    std::vector<MenuSetDef> menuSets;
    /// The custom orders of the layouts and of the scripts, members with the
    /// folders and separators around them, in the order written.
    std::vector<OrderEntryDef> layoutOrder;
    std::vector<OrderEntryDef> scriptOrder;
    /// The page the file prints on: Letter turned to landscape when set;
    /// without a page line the printer's own page.
    bool landscape{false};
    bool pageGiven{false};

    const TableDef* FindTable(std::string_view name) const;
    const OccurrenceDef* FindOccurrence(std::string_view name) const;
    const ValueListDef* FindValueList(std::string_view name) const;
    /// The first occurrence of a table that has the list's field; none for
    /// a list of custom values or a field no table has.
    const OccurrenceDef* FindValueListField(const ValueListDef& list) const;
    const LayoutDef* FindLayout(std::string_view name) const;
    const ThemeDescriptionDef* FindTheme(std::string_view name) const;
    const MenuDef* FindMenu(std::string_view name) const;
};

/// A shortcut's text ("Ctrl+Shift+P", "F12", "Alt+Home") as a key code and
/// modifier flags; false for a text that names no key.
bool ParseShortcut(std::string_view text, uint16_t& key, uint16_t& modifiers);

const FieldDef* FindField(const TableDef& table, std::string_view name);

/// Reads a description (UTF-8 text; `file` names it in messages). Every
/// problem is added to `problems` as "file:line: problem"; the result is only
/// usable when none was added.
Solution ParseSolution(const std::string& file, std::string_view text, std::vector<std::string>& problems);

/// Names of the engine's catalogs compare without regard to letter case.
bool SameName(std::string_view a, std::string_view b);

} // namespace ovbuild
