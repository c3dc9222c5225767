/*
 * Keeps a layout in memory, reads and writes it as nodes of its catalog member, and works out
 * where its objects go when the view is larger than the layout. A layout has two sets of parts,
 * objects and width, the form's and the table view's: mParts, mObjects and mDef.baseWidth hold the
 * loaded one, the mOther members the other, and SetLoadTableLayout swaps them. Read and Write
 * serve opening and committing as well as snapshots, and put the form's set in the member itself
 * and the table's under KFormat. SetAutoresizeViewSize must run before the bounds queries, which
 * place objects by the growth it stores.
 */
#include "ovengine/OVLayout.h"
#include "ovengine/TableLayoutBuilder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dbcore/KTFile.h"
#include "dbcore/KTPosition.h"
#include "dbcore/KTTransaction.h"
#include "ovengine/NodeRecord.h"
#include "ovengine/OwnStyleRecord.h"
#include "ovengine/ThemeDef.h"
#include "ovengine/OVTheme.h"

namespace Quarn {

namespace {

// Version 2 adds the print columns; version 1 definitions read with one column.
// Version 3 adds the width of the table view's new-field column; version 4
// table view's own row height.
constexpr uint8_t kLayoutDefVersion = 4;
// The layout's theme key sits under the key the program builds from 11.
const KTKey<2> kThemeKeyEntry{uint8_t{11}};
// The layout's own background values, when it has any.
const KTKey<2> kBackgroundStyleEntry{uint8_t{12}};
// Table view's grid lines, when they were given a style.
const KTKey<2> kTableGridStyleEntry{uint8_t{13}};
// The name of the named style the background uses, when it uses one.
const KTKey<2> kBackgroundStyleNameEntry{uint8_t{14}};
// A trigger holds its event and two texts, each at least a length.
constexpr size_t kMinTriggerBytes = 4 + 4 + 4;

} // namespace

OVLayout::OVLayout(OVLayoutCatalog& catalog, const KTAbstractKey& key) : DBCatalogMember(catalog, key) {}

// The catalog member is made first, so a refused name returns before any of the layout's own
// values is reset.
DBError OVLayout::Create(const unistring& name) {
    DBError error = DBCatalogMember::Create(name);
    if (error.IsError()) return error;
    mDef = LayoutDef();
    mThemeKey = KUnknown;
    mParts.RemoveAll();
    mObjects.RemoveAll();
    mOtherParts.RemoveAll();
    mOtherObjects.RemoveAll();
    mOtherBaseWidth = kDefaultLayoutWidth;
    mHasTableLayout = false;
    mTableLayoutLoaded = false;
    mGuides.RemoveAll();
    mMetadata = ThemeMetadata();
    return DBError();
}

DBError OVLayout::Open() {
    DBError error = OpenMemberAndRead(*this, [this](KTPosition& member) { return Read(member); });
    // The alert for a damaged layout names its file.
    const UniversalPath& path = GetParentCatalog().GetFile().GetPath();
    // An error that names a file already keeps that name, and a catalog file without a path adds
    // none.
    if (error.IsError() && !error.HasFileName() && !path.IsEmpty()) error.AttachFileName(path.GetName());
    return error;
}

// Fills def from the member's KType node, starting from the defaults. The table key and flags are
// read straight into def, the other values only after the checks, so def is not to be used after
// an error.
DBError OVLayout::ReadDefinition(KTPosition& member, LayoutDef& def) {
    def = LayoutDef();
    uint32_t length = 0;
    // A member made through the plain catalog has only the catalog's 4-byte type:
    // it is an empty layout with the defaults.
    if (member.Get(KType, nullptr, length, 0) != 0 && length != 4) {
        NodeRecordReader reader;
        uint8_t version = 0;
        double width = 0;
        int16_t viewStyle = 0;
        reader.ReadFrom(member, KType);
        reader.Stream().Get(version);
        reader.GetKey(def.tableAliasKey);
        reader.Stream().GetInRange(width, 0, Coord::kMaximum);
        reader.Stream().Get(def.flags);
        reader.Stream().Get(viewStyle);
        // These start values are what an older definition ends up with: one of version 2 brings
        // its columns and their width but keeps the default new-field width and a row height of 0.
        int16_t columns = 1;
        double columnWidth = 0;
        double newFieldWidth = kCreateNewFieldColumnWidth.Value();
        if (version >= 2) {
            reader.Stream().Get(columns);
            reader.Stream().GetInRange(columnWidth, 0, Coord::kMaximum);
        }
        if (version >= 3) reader.Stream().GetInRange(newFieldWidth, 0, Coord::kMaximum);
        int16_t rowHeight = 0;
        if (version >= 4) reader.Stream().Get(rowHeight);
        // The stream is checked once, after all reads, together with the ranges: versions 1 to 4,
        // a view style from kFormView to kTableView, at least one column and no negative row
        // height.
        if (!reader.IsGood() || version < 1 || version > kLayoutDefVersion || viewStyle < kFormView || columns < 1 ||
            viewStyle > kTableView || rowHeight < 0)
            return DBError(DBError::kFileDamaged);
        def.baseWidth = width;
        def.viewStyle = viewStyle;
        def.columnCount = columns;
        def.columnWidth = columnWidth;
        def.newFieldColumnWidth = newFieldWidth;
        def.customRowHeight = rowHeight;
    }
    return DBError();
}

// Gets the theme key alone, without reading the rest of the layout. A member with no such node
// gives KUnknown and no error; a node whose key cannot be read is damage.
DBError ReadLayoutThemeKey(KTPosition& member, KTSerialKey<9>& key) {
    key = KUnknown;
    NodeRecordReader theme;
    if (theme.ReadFrom(member, kThemeKeyEntry) && !theme.GetKey(key)) {
        key = KUnknown;
        return DBError(DBError::kFileDamaged);
    }
    return DBError();
}

DBError OVLayout::Read(KTPosition& member) {
    // What is read replaces both sets: the form's is read into the loaded
    // place, and the table layout loaded again at the end when it was.
    const bool tableLoaded = mTableLayoutLoaded;
    // Cleared before reading because the definition brings the form's width into mDef; were it
    // still true, SetLoadTableLayout(true) below would return at once and swap nothing.
    mTableLayoutLoaded = false;
    DBError defError = ReadDefinition(member, mDef);
    if (defError.IsError()) return defError;

    mThemeKey = KUnknown;
    NodeRecordReader theme;
    if (theme.ReadFrom(member, kThemeKeyEntry) && !theme.GetKey(mThemeKey))
        return DBError(DBError::kFileDamaged);

    // A layout written before it kept its own background has none.
    mBackgroundStyle = OVStyle();
    NodeRecordReader background;
    // Optional nodes all follow this pattern: a missing one leaves the value just emptied, while
    // one that is there but does not read properly fails the whole layout.
    if (background.ReadFrom(member, kBackgroundStyleEntry) &&
        (!ReadOwnStyle(background.Stream(), mBackgroundStyle) || !background.IsGood()))
        return DBError(DBError::kFileDamaged);
    mBackgroundStyleName.clear();
    NodeRecordReader backgroundName;
    if (backgroundName.ReadFrom(member, kBackgroundStyleNameEntry)) {
        backgroundName.Stream().Get(mBackgroundStyleName);
        if (!backgroundName.IsGood() || mBackgroundStyleName.size() > ThemeDef::kMaxStyleNameLength)
            return DBError(DBError::kFileDamaged);
    }

    // Nor a table grid style before it kept one.
    mTableGridStyle = OVStyle();
    NodeRecordReader grid;
    if (grid.ReadFrom(member, kTableGridStyleEntry) &&
        (!ReadOwnStyle(grid.Stream(), mTableGridStyle) || !grid.IsGood()))
        return DBError(DBError::kFileDamaged);

    // A layout written before it kept its triggers has none.
    mScriptTriggers.clear();
    NodeRecordReader triggers;
    if (triggers.ReadFrom(member, KScriptTriggers)) {
        uint16_t count = 0;
        triggers.Stream().GetCount(count, kMinTriggerBytes);
        std::vector<ScriptTrigger> read(count);
        for (ScriptTrigger& trigger : read) {
            triggers.Stream().Get(trigger.event);
            triggers.Stream().Get(trigger.scriptName);
            triggers.Stream().Get(trigger.fileReference);
        }
        if (!triggers.IsGood()) return DBError(DBError::kFileDamaged);
        // Taken over only once the whole list has read well, and through the setter, so its rules
        // hold for stored triggers too: of two for the same event the last wins, and one without a
        // script name removes the event.
        for (const ScriptTrigger& trigger : read)
            SetScriptTrigger(trigger);
    }

    // From here each step runs only if those before it succeeded, and the first error is the one
    // returned.
    DBError error = mGuides.Read(member, KGuides);
    if (!error.IsError()) error = mMetadata.Load(member);
    if (!error.IsError()) error = mParts.Load(member);
    if (!error.IsError()) error = mObjects.Load(member);
    if (!error.IsError()) error = ReadTableLayout(member, mOtherParts, mOtherObjects, mOtherBaseWidth);
    if (error.IsError()) return error;
    if (tableLoaded) {
        SetLoadTableLayout(true);
        // The swap put an empty table set in place when the member stored none, so one is built
        // from the layout.
        if (!mHasTableLayout) TableLayoutBuilder::Rebuild(*this);
    }
    return error;
}

// Loads the table set from the node under KFormat, with a type, parts and objects of its own. The
// outputs and mHasTableLayout are reset first, so a member without that node gives an empty set of
// default width and no error.
DBError OVLayout::ReadTableLayout(KTPosition& member, LayoutPartList& parts, LayoutObjectStore& objects,
                                  Coord& width) {
    parts.RemoveAll();
    objects.RemoveAll();
    width = kDefaultLayoutWidth;
    mHasTableLayout = false;
    KTPosition table;
    // A layout that was never shown as a table has none.
    if (table.SetAnchor(member, KFormat).IsError()) return DBError();
    NodeRecordReader def;
    uint8_t version = 0;
    double stored = 0;
    if (!def.ReadFrom(table, KType)) return DBError(DBError::kFileDamaged);
    def.Stream().Get(version);
    def.Stream().GetInRange(stored, 0, Coord::kMaximum);
    if (!def.IsGood() || version != 1) return DBError(DBError::kFileDamaged);
    DBError error = parts.Load(table);
    if (!error.IsError()) error = objects.Load(table);
    if (error.IsError()) return error;
    width = stored;
    // Set last, so that a table layout that failed to load is not taken for one the layout has.
    mHasTableLayout = true;
    return DBError();
}

DBError OVLayout::WriteTableLayout(KTPosition& member, const LayoutPartList& parts, const LayoutObjectStore& objects,
                                   Coord width) const {
    // Deleted even when there is nothing to write: a table layout stored earlier must not outlive
    // the one in memory. It also clears out old parts and objects before the new ones are saved.
    member.Delete(KFormat);
    if (!mHasTableLayout) return DBError();
    KTPosition table;
    DBError error = table.PutAnchor(member, KFormat);
    NodeRecordWriter def;
    def.Stream().Put(uint8_t{1});
    def.Stream().Put(width.Value());
    if (!error.IsError()) error = def.PutAt(table, KType);
    if (!error.IsError()) error = parts.Save(table);
    if (!error.IsError()) error = objects.Save(table);
    return error;
}

// Exchanges the form's set with the table's. Asking for the set already loaded does nothing, since
// another swap would bring back the wrong one. Parts, objects and base width have to change
// together, because each set is measured against its own width.
void OVLayout::SetLoadTableLayout(bool load) {
    if (load == mTableLayoutLoaded) return;
    mTableLayoutLoaded = load;
    std::swap(mParts, mOtherParts);
    mObjects.Swap(mOtherObjects);
    std::swap(mDef.baseWidth, mOtherBaseWidth);
    // The other set was never measured at the view's size.
    mAutoresizeSet = false;
    mGrowth = CoordSize();
}

DBError OVLayout::Commit() {
    return CommitMemberWithWrite(*this, [this](KTPosition& member) { return Write(member); });
}

// Writes the fields in the order ReadDefinition reads them, under the newest version. A new field
// goes at the end with a higher version number, so that the reader can skip it in older
// definitions.
DBError OVLayout::WriteDefinition(KTPosition& member, const LayoutDef& layoutDef) {
    NodeRecordWriter def;
    def.Stream().Put(kLayoutDefVersion);
    def.PutKey(layoutDef.tableAliasKey);
    def.Stream().Put(layoutDef.baseWidth.Value());
    def.Stream().Put(layoutDef.flags);
    def.Stream().Put(static_cast<int16_t>(layoutDef.viewStyle));
    def.Stream().Put(layoutDef.columnCount);
    def.Stream().Put(layoutDef.columnWidth.Value());
    def.Stream().Put(layoutDef.newFieldColumnWidth.Value());
    def.Stream().Put(layoutDef.customRowHeight);
    return def.PutAt(member, KType);
}

// Writes the whole layout into the node given, whichever set is loaded, without changing this
// object. Each optional value is deleted first and put back only when it is set, so that clearing
// a value in memory also clears it in the file.
DBError OVLayout::Write(KTPosition& member) const {
    // A copy, because the form's width may have to replace the loaded table's width in what is
    // stored, while mDef keeps the loaded one.
    LayoutDef stored = mDef;
    // The form's width is the layout's; the table layout keeps its own.
    if (mTableLayoutLoaded) stored.baseWidth = mOtherBaseWidth;
    DBError error = WriteDefinition(member, stored);

    if (!error.IsError()) {
        member.Delete(kThemeKeyEntry);
        if (!(mThemeKey == KUnknown)) {
            NodeRecordWriter theme;
            theme.PutKey(mThemeKey);
            error = theme.PutAt(member, kThemeKeyEntry);
        }
    }
    if (!error.IsError()) {
        member.Delete(kBackgroundStyleEntry);
        if (!mBackgroundStyle.IsEmpty()) {
            NodeRecordWriter background;
            WriteOwnStyle(background.Stream(), mBackgroundStyle);
            error = background.PutAt(member, kBackgroundStyleEntry);
        }
    }
    if (!error.IsError()) {
        member.Delete(kBackgroundStyleNameEntry);
        if (!mBackgroundStyleName.empty()) {
            NodeRecordWriter backgroundName;
            backgroundName.Stream().Put(mBackgroundStyleName);
            error = backgroundName.PutAt(member, kBackgroundStyleNameEntry);
        }
    }
    if (!error.IsError()) {
        member.Delete(kTableGridStyleEntry);
        if (!mTableGridStyle.IsEmpty()) {
            NodeRecordWriter grid;
            WriteOwnStyle(grid.Stream(), mTableGridStyle);
            error = grid.PutAt(member, kTableGridStyleEntry);
        }
    }
    if (!error.IsError()) {
        member.Delete(KScriptTriggers);
        if (!mScriptTriggers.empty()) {
            NodeRecordWriter triggers;
            triggers.Stream().Put(static_cast<uint16_t>(mScriptTriggers.size()));
            for (const ScriptTrigger& trigger : mScriptTriggers) {
                triggers.Stream().Put(trigger.event);
                triggers.Stream().Put(trigger.scriptName);
                triggers.Stream().Put(trigger.fileReference);
            }
            error = triggers.PutAt(member, KScriptTriggers);
        }
    }
    if (!error.IsError()) error = mGuides.Write(member, KGuides);
    if (!error.IsError()) error = mMetadata.Save(member);
    // The member itself takes the form's set, so with the table loaded the form's parts and
    // objects come from the mOther members, and the table's from mParts and mObjects further down.
    const LayoutPartList& formParts = mTableLayoutLoaded ? mOtherParts : mParts;
    const LayoutObjectStore& formObjects = mTableLayoutLoaded ? mOtherObjects : mObjects;
    if (!error.IsError()) error = formParts.Save(member);
    if (!error.IsError()) error = formObjects.Save(member);
    if (!error.IsError())
        error = mTableLayoutLoaded ? WriteTableLayout(member, mParts, mObjects, mDef.baseWidth)
                                   : WriteTableLayout(member, mOtherParts, mOtherObjects, mOtherBaseWidth);
    return error;
}

void OVLayout::Abort() {
    DBCatalogMember::Abort();
}

// Puts into one node what ReadSnapshot needs: the flags, everything Write stores, and the layout's
// local styles.
DBError OVLayout::WriteSnapshot(KTPosition& node) const {
    DBError error = node.PutSwapped(KPrivateMemberFlags, mDef.flags);
    if (!error.IsError()) error = Write(node);
    // The local styles live in the file rather than in this object: the
    // snapshot takes the stored ones, of which a layout never committed has none.
    ThemeDef localStyles;
    DBError styles = ThemeDef::ReadLayoutTheme(*this, localStyles);
    // kDataMissing only means the layout has no stored styles; the empty set is then written, so
    // that the reader finds one in every snapshot.
    if (styles.IsError() && styles.GetError() != DBError::kDataMissing && !error.IsError()) error = styles;
    if (!error.IsError()) error = localStyles.Write(node);
    return error;
}

// Replaces this layout with a snapshot's. Everything that can fail comes before the first
// assignment: reading into a separate layout, comparing the flags, reading the styles and storing
// them in the file.
DBError OVLayout::ReadSnapshot(KTPosition& node) {
    uint64_t flags = 0;
    if (!node.GetSwapped(KPrivateMemberFlags, flags)) return DBError(DBError::kFileDamaged);
    // Read into a layout of its own first: a node that breaks anywhere must
    // leave this one exactly as it was.
    OVLayout read(static_cast<OVLayoutCatalog&>(GetParentCatalog()), GetKey());
    DBError error = read.Read(node);
    if (error.IsError()) return error;
    // The snapshot comes back with the same set loaded as now.
    if (mTableLayoutLoaded) {
        read.SetLoadTableLayout(true);
        if (!read.mHasTableLayout) TableLayoutBuilder::Rebuild(read);
    }
    // The flags are in the snapshot twice, on their own and inside the definition; two that differ
    // mean a damaged node.
    if (read.mDef.flags != flags) return DBError(DBError::kFileDamaged);
    ThemeDef localStyles;
    error = localStyles.Read(node);
    if (error.IsError()) return error;
    // The stored styles go first: when the file refuses them nothing of the
    // layout has changed yet.
    error = ThemeDef::WriteLayoutTheme(*this, localStyles);
    if (error.IsError()) return error;
    // Nothing below can return an error. The loaded state itself is not copied, because the
    // separate layout was brought to the same one, so each set lands in its own place.
    mDef = read.mDef;
    mThemeKey = read.mThemeKey;
    mBackgroundStyle = read.mBackgroundStyle;
    mBackgroundStyleName = read.mBackgroundStyleName;
    mTableGridStyle = read.mTableGridStyle;
    mScriptTriggers = std::move(read.mScriptTriggers);
    mParts = read.mParts;
    mObjects.Swap(read.mObjects);
    mOtherParts = read.mOtherParts;
    mOtherObjects.Swap(read.mOtherObjects);
    mOtherBaseWidth = read.mOtherBaseWidth;
    mHasTableLayout = read.mHasTableLayout;
    mGuides = read.mGuides;
    mMetadata = read.mMetadata;
    return DBError();
}

// The new object joins the loaded set, which owns it; the pointer returned is for use only. A type
// the factory does not make gives null and adds nothing.
LayoutObject* OVLayout::AddObject(int32_t type, const CoordRect& bounds) {
    std::unique_ptr<LayoutObject> object = LayoutObjectFactory::Create(type);
    if (!object) return nullptr;
    object->SetBounds(bounds);
    return &mObjects.Add(std::move(object));
}

void OVLayout::ReorderTableColumns(const KTAbstractKey& key, bool before) {
    TableLayoutBuilder::ReorderColumns(*this, key, before);
}

bool OVLayout::ResizeTableColumns(Coord width, const KTAbstractKey& key) {
    return TableLayoutBuilder::ResizeColumns(*this, width, key);
}

// The fields count only when `changed` is true; otherwise the builder gets an empty list, whatever
// the caller passed.
void OVLayout::RebuildTableView(bool changed, const std::vector<DBFieldSpec>& fields) {
    TableLayoutBuilder::RebuildTableView(*this, changed ? fields : std::vector<DBFieldSpec>());
}

LayoutObject& OVLayout::AddFieldObject(const DBFieldSpec& field, const CoordRect& bounds) {
    LayoutObject& object = *AddObject(LayoutObject::kFieldObject, bounds);
    object.SetFieldSpec(field);
    return object;
}

LayoutObject& OVLayout::AddTextObject(const unistring& text, const CoordRect& bounds) {
    LayoutObject& object = *AddObject(LayoutObject::kTextObject, bounds);
    object.SetText(text);
    return object;
}

// Layouts in the catalog's custom order. The entries that open and close a folder are left out, so
// layouts inside folders are listed flat.
std::vector<KTSerialKey<9>> OVLayoutCatalog::GetLayoutKeys() const {
    std::vector<KTSerialKey<9>> layouts;
    for (const auto& key : GetOrder(KCustomList)) {
        if (!(GetMemberFlags(key) & (kFolderBegin | kFolderEnd))) layouts.push_back(key);
    }
    return layouts;
}

// The index starts at 1 and counts layouts, not folder entries: in an order of folder begin, A, B,
// folder end, index 2 is B. An index of 0 or past the last layout returns false and leaves `key`
// alone.
bool OVLayoutCatalog::GetLayoutKey(uint32_t index, KTSerialKey<9>& key) const {
    const std::vector<KTSerialKey<9>> layouts = GetLayoutKeys();
    if (index == 0 || index > layouts.size()) return false;
    key = layouts[index - 1];
    return true;
}

Coord OVLayout::GetMinimumContentWidth() const {
    // A width that has grown counts in full, even where no object reaches its edge; without growth
    // only the objects' right edges count, and an empty layout gives 0.
    Coord right = mGrowth.width > 0 ? Coord(mDef.baseWidth + mGrowth.width) : Coord(0);
    for (const auto& object : mObjects)
        right = std::max<Coord>(right, GetAutoresizedBounds(*object).Right());
    return right;
}

namespace {

constexpr uint32_t kAcross = LayoutObject::kAnchorLeft | LayoutObject::kAnchorRight;
constexpr uint32_t kDown = LayoutObject::kAnchorTop | LayoutObject::kAnchorBottom;

// Popovers open over the layout at a place of their own; the view's size moves nothing in them.
bool IsInPopover(const LayoutObjectStore& store, const LayoutObject& object) {
    // The popover object itself counts as well as what lies in it.
    if (object.GetType() == LayoutObject::kPopoverObject) return true;
    return std::ranges::any_of(store.GetAncestors(object), [](const LayoutObject* up) {
        return up->GetType() == LayoutObject::kPopoverObject;
    });
}

// One axis: how far the object's near and far edges move, given its anchors on
// that axis and how far the near and far edges of what it lies in move.
std::pair<Coord, Coord> FollowEdges(uint32_t anchors, uint32_t nearBit, uint32_t farBit, Coord nearShift,
                                    Coord farShift) {
    // With the near edge of the container still and the far edge moving by 100, an object anchored
    // on both sides gets {0, 100} and widens, one anchored near gets {0, 0} and stays, and one
    // anchored far gets {100, 100} and moves.
    const bool nearSide = (anchors & nearBit) != 0;
    const bool farSide = (anchors & farBit) != 0;
    if (nearSide && farSide) return {nearShift, farShift};
    if (nearSide) return {nearShift, nearShift};
    if (farSide) return {farShift, farShift};
    // Anchored on neither side, the object keeps its size and moves by the mean of both shifts,
    // here 50, which keeps it centred where it was centred.
    const Coord middle = (nearShift + farShift) / 2;
    return {middle, middle};
}

// Along one axis, the place in `to` of what lies at `at` (length `length`) in `from`.
std::pair<Coord, Coord> MapSpan(Coord at, Coord length, Coord fromStart, Coord fromLength, Coord toStart,
                                Coord toLength) {
    // Without a length there is no ratio to divide by, so the span moves with the start and keeps
    // its own length; an object of zero width thus moves but does not stretch.
    if (fromLength <= 0) return {at + (toStart - fromStart), length};
    const double ratio = toLength / fromLength;
    // With `from` at 100 and 200 long and `to` at 100 and 300 long, the ratio is 1.5: a span at
    // 150, 40 long, goes to 175 and becomes 60 long.
    return {toStart + (at - fromStart) * ratio, length * ratio};
}

} // namespace

// Stores how much wider and taller than the layout the view is, as mGrowth, which the queries
// below use. The result tells the caller how much has to be placed again: nothing for the same
// size and scale, everything at the first measurement or after the sets were swapped, otherwise
// what is anchored.
OVLayout::AutoresizeResult OVLayout::SetAutoresizeViewSize(const CoordSize& size, double scale) {
    if (scale <= 0) scale = 1.0;
    if (mAutoresizeSet && size == mAutoresizeSize && scale == mAutoresizeScale) return kAutoresizeUnchanged;
    const bool first = !mAutoresizeSet;
    mAutoresizeSet = true;
    mAutoresizeSize = size;
    mAutoresizeScale = scale;

    bool across = false;
    bool down = false;
    // An axis grows only when some object outside popovers is anchored there other than to the
    // left or top alone. If all are, nothing would move, and the layout keeps its stored size on
    // that axis.
    for (const auto& object : mObjects) {
        if (across && down) break;
        if (IsInPopover(mObjects, *object)) continue;
        const uint32_t anchors = object->GetConstrainedAutoresizingFlags();
        across = across || (anchors & kAcross) != LayoutObject::kAnchorLeft;
        down = down || (anchors & kDown) != LayoutObject::kAnchorTop;
    }
    // Whole pixels of the view, so that what moves stays crisp.
    const auto room = [scale](Coord view, Coord stored) {
        // At scale 2 an excess of 10.3 is 20.6 pixels, cut down to 20, which gives a growth of 10.
        // A view smaller than the layout gives 0, so objects are never squeezed.
        return view > stored ? Coord(std::floor((view - stored) * scale) / scale) : Coord(0);
    };
    mGrowth.width = across && size.width > 0 ? room(size.width, mDef.baseWidth) : Coord(0);
    mGrowth.height = down && size.height > 0 ? room(size.height, mParts.GetTotalHeight()) : Coord(0);
    return first ? kAutoresizeAll : kAutoresizeAnchored;
}

// The body takes all of the added height; every other part keeps its own.
Coord OVLayout::GetPartExtraHeight(int32_t partIndex) const {
    return partIndex >= 0 && partIndex == mParts.FindPart(LayoutPart::kBodyPart) ? mGrowth.height : Coord(0);
}

// Parts after the body move down by the full growth, to make room for it. The body and those
// before it stay, as do all parts of a layout without a body.
Coord OVLayout::GetPartTopOffset(int32_t partIndex) const {
    const int32_t body = mParts.FindPart(LayoutPart::kBodyPart);
    return body >= 0 && partIndex > body ? mGrowth.height : Coord(0);
}

// Gives the movement of the part's edges as the container of an outermost object. Across, the
// right edge moves by the growth. Down, a part above the body does not move, the body's bottom
// edge does, and a part below it moves whole.
OVLayout::EdgeShift OVLayout::GetPartShift(const LayoutObject& object) const {
    EdgeShift shift;
    shift.right = mGrowth.width;
    // The object's top edge decides its part, even when it reaches into the next one.
    const int32_t part = mParts.FindPartAt(object.GetBounds().y);
    const int32_t body = mParts.FindPart(LayoutPart::kBodyPart);
    // An object in no part, or in a layout without a body, is treated as if it lay in the body.
    if (part < 0 || body < 0 || part == body) {
        shift.bottom = mGrowth.height;
    } else if (part > body) {
        shift.top = shift.bottom = mGrowth.height;
    }
    return shift;
}

OVLayout::EdgeShift OVLayout::GetShift(const LayoutObject& object) const {
    // From the outermost object list inwards: each level follows the one it lies in.
    std::vector<const LayoutObject*> chain{&object};
    // The ancestors are appended after the object, so the last entry is taken as the outermost and
    // the loop below runs backwards.
    if (!(object.GetParentKey() == LayoutObject::kNoObjectKey))
        for (const LayoutObject* up : mObjects.GetAncestors(object)) chain.push_back(up);
    EdgeShift shift = GetPartShift(*chain.back());
    // Each level's moved edges are the container for the next one in. With a growth of 100, a
    // group anchored left and right gets {0, 100}; an object in it anchored right gets {100, 100},
    // and one anchored on neither side {50, 50}.
    for (auto level = chain.rbegin(); level != chain.rend(); ++level) {
        const uint32_t anchors = (*level)->GetConstrainedAutoresizingFlags();
        const auto [left, right] =
            FollowEdges(anchors, LayoutObject::kAnchorLeft, LayoutObject::kAnchorRight, shift.left, shift.right);
        const auto [top, bottom] =
            FollowEdges(anchors, LayoutObject::kAnchorTop, LayoutObject::kAnchorBottom, shift.top, shift.bottom);
        shift = {left, right, top, bottom};
    }
    return shift;
}

CoordRect OVLayout::GetAutoresizedBounds(const LayoutObject& object) const {
    return AutoresizeRect(object, object.GetBounds());
}

// Moves a rectangle given in the object's stored coordinates, its own bounds or an area inside
// them, to where it lies once the object has moved and stretched.
CoordRect OVLayout::AutoresizeRect(const LayoutObject& object, const CoordRect& rect) const {
    if (mGrowth.width == 0 && mGrowth.height == 0) return rect;
    const EdgeShift shift = GetShift(object);
    const CoordRect& stored = object.GetBounds();
    // The width grows by the difference of the two edge shifts: stored at x 20 with width 200 and
    // shifts of 0 and 100, the object is placed at 20 with width 300. An area at x 120, 50 wide,
    // then lands at 170 and is 75 wide.
    const CoordRect placed{stored.x + shift.left, stored.y + shift.top, stored.width + shift.right - shift.left,
                           stored.height + shift.bottom - shift.top};
    const auto [x, width] = MapSpan(rect.x, rect.width, stored.x, stored.width, placed.x, placed.width);
    const auto [y, height] = MapSpan(rect.y, rect.height, stored.y, stored.height, placed.y, placed.height);
    return {x, y, width, height};
}

std::vector<int32_t> OVLayout::GetScriptTriggerIDs() const {
    std::vector<int32_t> events;
    for (const ScriptTrigger& trigger : mScriptTriggers)
        events.push_back(trigger.event);
    return events;
}

// Null when the event has no trigger. The pointer leads into mScriptTriggers and does not outlast
// the next SetScriptTrigger, which may move the entries.
const ScriptTrigger* OVLayout::GetScriptTrigger(int32_t event) const {
    for (const ScriptTrigger& trigger : mScriptTriggers)
        if (trigger.event == event) return &trigger;
    return nullptr;
}

// Keeps at most one trigger for an event. The old one is removed first, so a replacement goes to
// the end of the list, and a trigger without a script name just removes it.
void OVLayout::SetScriptTrigger(const ScriptTrigger& trigger) {
    std::erase_if(mScriptTriggers, [&](const ScriptTrigger& t) { return t.event == trigger.event; });
    if (!trigger.scriptName.empty()) mScriptTriggers.push_back(trigger);
}

} // namespace Quarn
