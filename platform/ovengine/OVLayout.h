#pragma once

#include "ovengine/OVStyle.h"

#include "basekit/Coord.h"
#include "dbcore/DBCatalog.h"
#include "dbcore/DBPrivilegesCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/GuideList.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/ThemeMetadata.h"

#include <cstdint>
#include <vector>

namespace Quarn {

class OVLayoutCatalog;

/// A layout of a file: the table occurrence it shows, its width, its parts and
/// its objects. Lives in the layout catalog (root KLayoutDefs); the member holds
/// besides the catalog's entries:
///   KType          the layout's definition (LayoutDef)
///   KCustomList    the parts (LayoutPartList)
///   KItems, KList  the objects and their order (LayoutObjectStore)
///   [1][11]        the key of its theme, when one is set
///   KFormat        its table layout, when it has one: the parts and objects
///                  table view shows it with, in the same sub-structure, and
///                  at KFormat/KType the table layout's width
/// The object is a working copy: Open reads it, Commit writes it back in one
/// transaction. The catalog's KType of a layout is its definition record, so
/// DBCatalog::GetMemberType gives 0 for layouts.
class OVLayout : public DBCatalogMember {
public:
    /// The stored view styles.
    enum ViewStyle : int32_t { kFormView = 0, kListView = 1, kTableView = 2 };
    /// The width of a layout that has no object to measure.
    static constexpr Coord kDefaultLayoutWidth{768};
    /// Layout flags.
    enum LayoutFlag : uint64_t {
        /// The layout may be shown as a table.
        kTableViewFlag = 0x1,
        /// The layout is drawn in the classic theme.
        kClassicThemeFlag = 0x2,
        /// The layout prints with page margins of its own (GetFixedMargins)...
        kFixedMarginsFlag = 0x40,
        /// ...mirrored for facing pages: left and right swap on even pages.
        kMirroredMarginsFlag = 0x80,
        /// Text fields show the text ruler.
        kTextRulerFlag = 0x1000,
        /// Printing in columns, and with it the columns filled down first.
        kPrintColumnsFlag = 0x400,
        kColumnsDownFlag = 0x100,
        /// Quick find is off for the layout, whatever its objects say.
        kQuickFindOffFlag = 0x8000,
        /// Table view: columns may be resized and moved from their headers.
        kTableColumnsResizableFlag = 0x200000,
        kTableColumnsMovableFlag = 0x400000,
        /// Table view: the rows take the custom row height.
        kTableCustomRowHeightFlag = 0x1000000,
    };
    /// The width table view gives its column that creates a new field.
    static constexpr Coord kCreateNewFieldColumnWidth{100};
    /// The height of the table view's column header row.
    static constexpr Coord kTableHeaderHeight{20};

    /// The definition kept at the member's KType.
    struct LayoutDef {
        KTSerialKey<9> tableAliasKey;
        Coord baseWidth{kDefaultLayoutWidth};
        uint64_t flags{0};
        int32_t viewStyle{kFormView};
        /// Printing in columns: how many across the page and how wide each is.
        int16_t columnCount{1};
        Coord columnWidth;
        /// The width of the table view's column that makes a new field.
        Coord newFieldColumnWidth{kCreateNewFieldColumnWidth};
        /// Table view's own row height in points (with kTableCustomRowHeightFlag).
        int16_t customRowHeight{0};
    };

    OVLayout(OVLayoutCatalog& catalog, const KTAbstractKey& key);
    explicit OVLayout(OVLayoutCatalog& catalog) : OVLayout(catalog, KUnknown) {}

    /// Adds an empty layout to the end of the catalog's orders and leaves it
    /// open: Commit stores it with what was built meanwhile; Abort (or the
    /// object's end without Commit) removes it again.
    DBError Create(const unistring& name);
    /// Reads the stored layout into this object and leaves it open;
    /// kDataMissing when the member is not there, kFileDamaged when its
    /// records cannot be read.
    DBError Open();
    /// Writes the layout in one transaction. kInvalidRequest when not open; a
    /// failure writes nothing and leaves the layout open.
    DBError Commit();
    /// Drops the changes made since Open: the object is closed and clean, and
    /// the stored layout must be read again to show it.
    void Abort() override;

    /// Writes the layout as this object holds it below a node of any file
    /// (the temporary store's undo snapshots): the member's own records and
    /// the layout flags as 8 bytes at KPrivateMemberFlags.
    DBError WriteSnapshot(KTPosition& node) const;
    /// Takes the layout back from a node WriteSnapshot wrote. All or nothing:
    /// the whole node is read first, and a node that cannot be read whole
    /// (kFileDamaged, kDataMissing without the flags) changes nothing.
    /// The theme key falls back to KUnknown when the node has none.
    DBError ReadSnapshot(KTPosition& node);

    /// Reads the member's KType as Open reads it: the defaults for a member
    /// with the catalog's bare type, kFileDamaged for a record that does not read.
    static DBError ReadDefinition(KTPosition& member, LayoutDef& def);
    /// Writes a definition as the member's KType, as Commit writes it.
    static DBError WriteDefinition(KTPosition& member, const LayoutDef& def);

    const LayoutDef& GetDefinition() const { return mDef; }
    const KTSerialKey<9>& GetTableAliasKey() const { return mDef.tableAliasKey; }
    void SetTableAliasKey(const KTAbstractKey& key) { mDef.tableAliasKey = key; }
    int32_t GetViewStyle() const { return mDef.viewStyle; }
    void SetViewStyle(int32_t style) { mDef.viewStyle = style; }
    /// Whether the layout is shown as a table now: it was made as one, or its
    /// table layout is loaded.
    bool IsTableLayout() const { return mDef.viewStyle == kTableView || mTableLayoutLoaded; }
    /// A layout keeps a table layout of its own beside its parts and objects:
    /// table view shows those instead, so that a form keeps every object where
    /// it stands while its fields are columns side by side. Loading it makes
    /// GetPartList, GetObjectStore and the width answer the table layout's,
    /// until it is unloaded again; Open and Commit keep both, whichever is loaded.
    /// Loading a layout without one gives an empty table layout: the caller
    /// builds it (TableLayoutBuilder::Rebuild).
    void SetLoadTableLayout(bool load);
    bool IsTableLayoutLoaded() const { return mTableLayoutLoaded; }
    /// Whether the layout has a table layout, read or built.
    bool HasTableLayout() const { return mHasTableLayout; }
    /// Marks the loaded table layout as one the layout has (the builder's end).
    void SetHasTableLayout() { mHasTableLayout = true; }
    int16_t GetColumnCount() const { return mDef.columnCount; }
    Coord GetColumnWidth() const { return mDef.columnWidth; }
    /// A count below 1 is taken as 1.
    void SetColumns(int16_t count, Coord width) {
        mDef.columnCount = count < 1 ? int16_t(1) : count;
        mDef.columnWidth = width;
    }
    bool IsClassicTheme() const { return HasLayoutFlag(kClassicThemeFlag); }
    Coord GetCreateNewFieldColumnWidth() const { return mDef.newFieldColumnWidth; }
    void SetCreateNewFieldColumnWidth(Coord width) { mDef.newFieldColumnWidth = width; }
    /// Table view's own row height, in whole points (0 when none was set).
    int16_t GetCustomRowHeight() const { return mDef.customRowHeight; }
    void SetCustomRowHeight(int16_t height) { mDef.customRowHeight = height < 0 ? int16_t(0) : height; }
    /// The lines between table view's cells: style and colour of its top
    /// border (kBorderTopStyle, kBorderTopColor) and right border.
    const OVStyle& GetTableViewGridStyle() const { return mTableGridStyle; }
    void SetTableViewGridStyle(const OVStyle& style) { mTableGridStyle = style; }

    /// Table view changes (TableLayoutBuilder); the layout must be open.
    /// Moves the selected columns before or after the key's column.
    void ReorderTableColumns(const KTAbstractKey& key, bool before);
    /// The key's column, or with the no-object key every selected column,
    /// becomes this wide (at least 20); false when none changed.
    bool ResizeTableColumns(Coord width, const KTAbstractKey& key);
    /// Lays the columns out again; with `changed` also the fields given get columns.
    void RebuildTableView(bool changed, const std::vector<DBFieldSpec>& fields = {});
    Coord GetTableHeaderSize() const { return kTableHeaderHeight; }
    /// The narrowest the content may be drawn: the right edge of the rightmost
    /// object where it stands at the autoresize size, and with objects that
    /// follow the view across, the view's whole width.
    Coord GetMinimumContentWidth() const;

    /// The size of the view that shows the layout, in layout units, which
    /// anchored objects follow; `scale` is the view's zoom, so that they move
    /// by whole pixels. A width or height of 0 or less leaves that direction as
    /// stored (a multi-row view gives no height, a page no end). Answers what
    /// the objects' views need: kAutoresizeUnchanged when the size is what it
    /// was, kAutoresizeAll the first time (every object is placed),
    /// kAutoresizeAnchored when only anchored objects move or stretch.
    enum AutoresizeResult : int32_t { kAutoresizeAll = 0, kAutoresizeAnchored = 1, kAutoresizeUnchanged = 2 };
    AutoresizeResult SetAutoresizeViewSize(const CoordSize& size, double scale = 1.0);
    const CoordSize& GetAutoresizeViewSize() const { return mAutoresizeSize; }
    /// How much wider and taller than stored the layout is shown at the
    /// autoresize size: the view's room beyond the layout's width when an
    /// object follows the view across, beyond its height when one follows it
    /// down. Never negative: a narrower view scrolls, it does not squeeze.
    const CoordSize& GetAutoresizeGrowth() const { return mGrowth; }
    /// Where the object stands at the autoresize size. Its edges follow the
    /// edges of what it lies in (the group or panel, else the layout) by its
    /// anchors: anchored to one side it keeps its distance to that side,
    /// to both it stretches, to neither it keeps its place in the middle.
    /// The layout's right edge is its width plus the growth; its bottom grows
    /// with the body part, and the parts below the body move down.
    CoordRect GetAutoresizedBounds(const LayoutObject& object) const;
    /// A rectangle laid out in the object's stored bounds (one repetition of a
    /// field, say), placed and stretched as the object is at the autoresize size.
    CoordRect AutoresizeRect(const LayoutObject& object, const CoordRect& rect) const;
    /// The height the part gains at the autoresize size (the body's share of
    /// the growth) and how far it moves down (the parts below the body).
    Coord GetPartExtraHeight(int32_t partIndex) const;
    Coord GetPartTopOffset(int32_t partIndex) const;
    /// The width as stored.
    Coord GetBaseWidth() const { return mDef.baseWidth; }
    void SetBaseWidth(Coord width) { mDef.baseWidth = width; }
    /// The style of the layout's background, kept with its definition.
    const OVStyle& GetBackgroundStyle() const { return mBackgroundStyle; }
    void SetBackgroundStyle(const OVStyle& style) { mBackgroundStyle = style; }
    /// The named style of the theme the background uses under its own
    /// values; empty for the theme's background.
    const unistring& GetBackgroundStyleName() const { return mBackgroundStyleName; }
    void SetBackgroundStyleName(const unistring& name) { mBackgroundStyleName = name; }
    /// The style of the box drawn inside the layout's background, for this
    /// session: the stored definition does not carry it, and no command
    /// gives it values yet.
    const OVStyle& GetBoxStyle() const { return mBoxStyle; }
    void SetBoxStyle(const OVStyle& style) { mBoxStyle = style; }
    /// The size the layout is shown at: as stored, and grown with the view
    /// that shows it where objects follow the view (GetAutoresizeGrowth).
    Coord GetLayoutWidth() const { return mDef.baseWidth + mGrowth.width; }
    Coord GetLayoutHeight() const { return mParts.GetTotalHeight() + mGrowth.height; }
    uint64_t GetLayoutFlags() const { return mDef.flags; }
    void SetLayoutFlags(uint64_t flags) { mDef.flags = flags; }
    bool HasLayoutFlag(uint64_t bits) const { return (mDef.flags & bits) != 0; }
    /// The layout's own page margins in points: left in x, top in y, right in
    /// width and bottom in height. They are the layout's setting for this
    /// session: the stored definition does not carry them.
    const CoordRect& GetFixedMargins() const { return mFixedMargins; }
    void SetFixedMargins(const CoordRect& margins) { mFixedMargins = margins; }
    /// The scripts the layout's events start (events 101 to 113), one per
    /// event in the order set. For this session: the stored definition does
    /// not carry them yet.
    bool HasScriptTrigger() const { return !mScriptTriggers.empty(); }
    std::vector<int32_t> GetScriptTriggerIDs() const;
    /// None when the event starts no script.
    const ScriptTrigger* GetScriptTrigger(int32_t event) const;
    /// Replaces the event's trigger; an empty script name removes it.
    void SetScriptTrigger(const ScriptTrigger& trigger);
    /// KUnknown when the layout follows the file's default theme.
    const KTSerialKey<9>& GetThemeKey() const { return mThemeKey; }
    void SetThemeKey(const KTAbstractKey& key) { mThemeKey = key; }

    /// What the account that shows the layout may do with it (DBAccessLevel):
    /// its privilege set's entry for the layout, which the engine sets as it
    /// loads the layout for a window. The access in force is the set's, since
    /// nothing here (a script with full access) overrides it. A layout read
    /// on its own allows everything.
    int32_t GetLayoutAccess() const { return mAccess.layout; }
    int32_t GetNonOverrideLayoutAccess() const { return mAccess.layout; }
    /// What the account may do with the records shown through the layout.
    int32_t GetLayoutDataAccess() const { return mAccess.records; }
    void SetAccess(const DBPrivileges::LayoutAccess& access) { mAccess = access; }

    LayoutPartList& GetPartList() { return mParts; }
    const LayoutPartList& GetPartList() const { return mParts; }
    LayoutObjectStore& GetObjectStore() { return mObjects; }
    const LayoutObjectStore& GetObjectStore() const { return mObjects; }
    /// The layout's own guide lines, kept with it.
    GuideList& GetGuides() { return mGuides; }
    const GuideList& GetGuides() const { return mGuides; }
    const ThemeMetadata& GetMetadata() const { return mMetadata; }
    void SetMetadata(const ThemeMetadata& metadata) { mMetadata = metadata; }

    Coord GetHeaderHeight() const { return mParts.GetPartHeight(LayoutPart::kHeaderPart); }
    Coord GetFooterHeight() const { return mParts.GetPartHeight(LayoutPart::kFooterPart); }
    Coord GetTopNavPartHeight() const { return mParts.GetPartHeight(LayoutPart::kTopNavPart); }
    Coord GetBottomNavPartHeight() const { return mParts.GetPartHeight(LayoutPart::kBottomNavPart); }

    /// The part index of the object's top; -1 when it lies outside every part.
    int32_t FindPart(const LayoutObject& object) const { return mParts.FindPartAt(object.GetBounds().y); }

    // Building a layout: each adds the object in front of the others.
    LayoutObject& AddFieldObject(const DBFieldSpec& field, const CoordRect& bounds);
    LayoutObject& AddTextObject(const unistring& text, const CoordRect& bounds);
    /// None, and nothing added, for a type that is not one.
    LayoutObject* AddObject(int32_t type, const CoordRect& bounds);

private:
    DBError Read(KTPosition& member);
    DBError Write(KTPosition& member) const;

    LayoutDef mDef;
    /// The parts, objects and width that are not loaded: the table layout's
    /// while the form's are loaded, the form's while the table layout is.
    LayoutPartList mOtherParts;
    LayoutObjectStore mOtherObjects;
    Coord mOtherBaseWidth{kDefaultLayoutWidth};
    bool mHasTableLayout{false};
    bool mTableLayoutLoaded{false};
    DBError ReadTableLayout(KTPosition& member, LayoutPartList& parts, LayoutObjectStore& objects, Coord& width);
    DBError WriteTableLayout(KTPosition& member, const LayoutPartList& parts, const LayoutObjectStore& objects,
                             Coord width) const;
    CoordRect mFixedMargins;
    std::vector<ScriptTrigger> mScriptTriggers;
    KTSerialKey<9> mThemeKey;
    LayoutPartList mParts;
    LayoutObjectStore mObjects;
    GuideList mGuides;
    ThemeMetadata mMetadata;
    /// How far the edges of a box move: left, right, top and bottom.
    struct EdgeShift {
        Coord left{0}, right{0}, top{0}, bottom{0};
    };
    /// The shift of what a top-level object lies in: the layout, split by parts.
    EdgeShift GetPartShift(const LayoutObject& object) const;
    EdgeShift GetShift(const LayoutObject& object) const;

    CoordSize mAutoresizeSize;
    double mAutoresizeScale{1.0};
    bool mAutoresizeSet{false};
    CoordSize mGrowth;
    OVStyle mTableGridStyle;
    OVStyle mBackgroundStyle;
    unistring mBackgroundStyleName;
    OVStyle mBoxStyle;
    DBPrivileges::LayoutAccess mAccess;
};

/// The layouts of a file.
class OVLayoutCatalog : public DBCatalog {
public:
    explicit OVLayoutCatalog(KTFile& file) : DBCatalog(file, KLayoutDefs) {}

    std::unique_ptr<DBMemberIterator> MakeLayoutIterator(int32_t ordering) { return MakeIterator(ordering); }

    /// The layouts in the order of the layouts menu (the custom order), without
    /// the markers of folders.
    std::vector<KTSerialKey<9>> GetLayoutKeys() const;
    /// The key of the layout at a position (from 1) of GetLayoutKeys; false
    /// when there is none.
    bool GetLayoutKey(uint32_t index, KTSerialKey<9>& key) const;
    /// Member flag of a layout kept out of the layout pop-up outside layout mode.
    static constexpr uint64_t kHiddenLayout = 0x8;
    bool IsLayoutHidden(const KTAbstractKey& key) const { return (GetMemberFlags(key) & kHiddenLayout) != 0; }
};

} // namespace Quarn
