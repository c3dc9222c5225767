/*
 * Keeps stored and open layouts matching the tables, fields and table occurrences of a file, and
 * builds new layouts from a set of choices. The updater works by comparing two snapshots: one
 * taken by the constructor before the schema change, one read at the start of UpdateLayouts after
 * it, so the object must exist before the change is made. From the differences UpdateLayouts first
 * makes layouts for new tables, then renames layouts, then edits field objects and labels, and
 * last places new fields. A layout held open by a window is edited through that window's object;
 * any other is opened, edited and committed on its own. BuildNewLayout is separate from this and
 * uses no snapshot.
 */
#include "layoutmode/commands/SchemaChangeLayoutUpdater.h"

#include "basekit/PictureHeader.h"
#include "layoutmode/commands/LayoutFieldPlacer.h"
#include "layoutmode/commands/NewLayoutSettings.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/FieldDrawing.h"
#include "dbcore/DBFontManager.h"
#include "platkit/XFontMetric.h"
#include "ui/dialogs/AppPreferenceStore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

using Quarn::DBError;
using Quarn::KTSerialKey;

namespace {

// These measures fit together: a new layout is 140 + 260 + 20 = 420 wide, a row's label ends at 20
// + 110 = 130, 10 before its field, and boxes 20 high in a pitch of 30 leave 10 between rows.
constexpr int32_t kHeaderHeight = 40;
constexpr int32_t kFooterHeight = 30;
constexpr int32_t kRowPitch = 30;
constexpr int32_t kLabelLeft = 20, kLabelWidth = 110, kFieldLeft = 140, kFieldWidth = 260, kBoxHeight = 20;

} // namespace

// ReadTables runs in the initializer list and uses mFile, so mFile has to stay declared before
// mTables in the class. The occurrence names are copied as text, since the catalog gives only the
// new names once the change is made.
SchemaChangeLayoutUpdater::SchemaChangeLayoutUpdater(Quarn::OVFileUser& file, bool fromLayoutContext)
    : mFile(file), mFromLayoutContext(fromLayoutContext), mTables(ReadTables()) {
    Quarn::DBTableAliasCatalog& occurrences = mFile.GetTableAliasCatalog();
    for (const KTSerialKey<9>& occurrence : occurrences.GetOrder(Quarn::KList))
        mOccurrenceNames[occurrence] = occurrences.GetMemberName(occurrence);
}

// Reaches the tables through their occurrences, so a table without an occurrence is not in the
// result. Nor is one whose field catalog cannot be had: CompareFields then takes all the fields it
// had before as deleted.
std::map<KTSerialKey<9>, SchemaChangeLayoutUpdater::TableState> SchemaChangeLayoutUpdater::ReadTables() const {
    std::map<KTSerialKey<9>, TableState> tables;
    Quarn::DBTableAliasCatalog& occurrences = mFile.GetTableAliasCatalog();
    for (const KTSerialKey<9>& occurrence : occurrences.GetOrder(Quarn::KList)) {
        const KTSerialKey<9> table = occurrences.GetBaseTableKey(occurrence);
        // Several occurrences can stand for one table; its fields are read at the first of them
        // only.
        if (tables.contains(table)) continue;
        Quarn::DBFieldCatalog* catalog = mFile.GetFieldCatalog(table);
        if (!catalog) continue;
        // The entry is made before any field is read, so a table without fields is still in the
        // map, with an empty field list. UpdateLayouts treats that the same as a table that was
        // not there.
        TableState& state = tables[table];
        for (const KTSerialKey<9>& key : catalog->GetOrder(Quarn::KList)) {
            const Quarn::DBField field(*catalog, key);
            state.fields[key] = {catalog->GetMemberName(key), field.GetMaxRepetitions()};
            // Overwritten on each pass, so it ends as the last field in list order. UpdateLayouts
            // compares it to notice fields added at the end.
            state.lastField = key;
        }
    }
    return tables;
}

// Walks the old snapshot and looks each field up by key in the new one, so a field keeps its
// identity through a rename. Fields and tables found only in `now` are not reported; UpdateLayouts
// deals with them itself.
std::vector<SchemaChangeLayoutUpdater::TableChange>
SchemaChangeLayoutUpdater::CompareFields(const std::map<KTSerialKey<9>, TableState>& now) const {
    std::vector<TableChange> changes;
    for (const auto& [table, before] : mTables) {
        TableChange change{table, {}};
        const auto after = now.find(table);
        for (const auto& [key, field] : before.fields) {
            uint32_t flags = 0;
            const FieldState* current = nullptr;
            if (after != now.end())
                if (const auto found = after->second.fields.find(key); found != after->second.fields.end())
                    current = &found->second;
            // A deleted field carries that flag alone, while a field that remains can be both
            // renamed and cut in repetitions.
            if (!current)
                flags = kFieldDeleted;
            else {
                if (current->name != field.name) flags |= kFieldRenamed;
                // Only a lower maximum counts: going from 10 to 4 can leave objects showing too
                // many repetitions, going from 4 to 10 cannot.
                if (current->maxRepetitions < field.maxRepetitions) flags |= kFieldOptionsChanged;
            }
            // The old name goes along because labels are found by the text they still show, and
            // the catalog no longer has it.
            if (flags) change.fields.push_back({key, flags, field.name});
        }
        if (!change.fields.empty()) changes.push_back(std::move(change));
    }
    return changes;
}

// Without a layout context no window is looked at, and callers then work on layout objects of
// their own. With one, the given window is tried before the others, so when two windows hold the
// same layout the one the change came from is edited.
Quarn::OVWindowModel* SchemaChangeLayoutUpdater::HolderOf(Quarn::OVWindowModel& window,
                                                          const KTSerialKey<9>& key) const {
    if (!mFromLayoutContext) return nullptr;
    const auto holds = [&](Quarn::OVWindowModel& candidate) {
        return candidate.GetLayout() && candidate.GetLayoutKey() == key && candidate.GetLayout()->IsOpen();
    };
    return holds(window) ? &window : mFile.FindWindowIf(holds);
}

// Returns true only when a layout was made and its fields were placed without error. False also
// covers the ordinary cases of a table without an occurrence and of one that a layout already
// shows.
bool SchemaChangeLayoutUpdater::CreateLayoutForNewTable(const KTSerialKey<9>& table, Quarn::OVWindowModel& window) {
    Quarn::DBTableAliasCatalog& occurrences = mFile.GetTableAliasCatalog();
    KTSerialKey<9> first;
    std::set<KTSerialKey<9>> ofTable;
    for (const KTSerialKey<9>& occurrence : occurrences.GetOrder(Quarn::KList)) {
        if (!(occurrences.GetBaseTableKey(occurrence) == table)) continue;
        // The first occurrence in list order gives the layout its name and its records; the whole
        // set is needed below, since a layout based on any other occurrence shows the table too.
        if (ofTable.empty()) first = occurrence;
        ofTable.insert(occurrence);
    }
    if (ofTable.empty()) return false;
    // A layout that shows the table already serves it.
    Quarn::OVLayoutCatalog& layouts = mFile.GetLayoutCatalog();
    for (const KTSerialKey<9>& key : layouts.GetLayoutKeys()) {
        // The base occurrence is read from the opened layout. One that cannot be opened does not
        // count as showing the table.
        Quarn::OVLayout layout(layouts, key);
        if (!layout.Open().IsError() && ofTable.contains(layout.GetTableAliasKey())) return false;
    }
    Quarn::OVLayout layout(layouts);
    const Quarn::unistring name = layouts.MakeUniqueName(occurrences.GetMemberName(first), Quarn::KUnknown);
    if (name.empty() || layout.Create(name).IsError()) return false;
    // The occurrence is set before the parts and fields are added, so that the fields placed have
    // a table to come from.
    layout.SetTableAliasKey(first);
    AddDefaultLayoutParts(layout);
    DBError error;
    (void)PlaceFieldsOnNewLayout(window.GetFileUser(), layout, LayoutFieldPlacer::kFormColumn, true, true, false,
                                 Quarn::KBegin, &error);
    return !error.IsError();
}

// Renames the layouts that both carry the old name and show the occurrence. The name is compared
// first, as that needs only the catalog; the occurrence is known only once the layout is open.
bool SchemaChangeLayoutUpdater::RenameLayoutsForRenamedOccurrence(const KTSerialKey<9>& occurrence,
                                                                  const Quarn::unistring& oldName,
                                                                  Quarn::OVWindowModel& window,
                                                                  bool* currentLayoutChanged) {
    Quarn::OVLayoutCatalog& layouts = mFile.GetLayoutCatalog();
    const Quarn::unistring newName = mFile.GetTableAliasCatalog().GetMemberName(occurrence);
    bool renamed = false;
    for (const KTSerialKey<9>& key : layouts.GetLayoutKeys()) {
        if (layouts.GetMemberName(key) != oldName) continue;
        Quarn::OVWindowModel* holder = HolderOf(window, key);
        Quarn::OVLayout* held = holder ? holder->GetLayout() : nullptr;
        Quarn::OVLayout own(layouts, key);
        // The object a window holds is used as it is and never aborted here, since that would
        // touch the user's open layout. Only `own`, opened just to read its occurrence, is aborted
        // again.
        Quarn::OVLayout* layout = held ? held : &own;
        if (!held && own.Open().IsError()) continue;
        // A layout that merely happens to share the name but shows another occurrence keeps its
        // name.
        if (!(layout->GetTableAliasKey() == occurrence)) {
            if (!held) own.Abort();
            continue;
        }
        // The name is changed through the catalog, so no layout commit is needed and aborting
        // `own` afterwards does not concern it.
        const bool done = !layouts.RenameMember(key, newName).IsError();
        if (!held) own.Abort();
        renamed = renamed || done;
        if (done && currentLayoutChanged && window.GetLayoutKey() == key) *currentLayoutChanged = true;
    }
    return renamed;
}

// Returns one label per call and marks its key in `taken`, so callers loop until null to get them
// all. The mark is what ends such a loop, and it keeps two fields from claiming the same text.
Quarn::LayoutObject* SchemaChangeLayoutUpdater::FindFieldLabel(Quarn::OVLayout& layout, std::set<uint64_t>& taken,
                                                               const Quarn::LayoutObject& field,
                                                               const Quarn::unistring& name) const {
    // Near: within 100 points across and 50 up or down of the field.
    constexpr double kAcross = 100, kDown = 50;
    // The field's box is widened on each side and a text needs only to touch it. For a field at
    // 140, 50 of size 260 by 20 the area runs from 40 to 500 across and from 0 to 120 down, so a
    // label from 20 to 130 beside it is found.
    const Quarn::CoordRect box = field.GetBounds();
    const double left = double(box.x) - kAcross, right = double(box.x) + double(box.width) + kAcross;
    const double top = double(box.y) - kDown, bottom = double(box.y) + double(box.height) + kDown;
    const Quarn::LayoutObjectStore& store = layout.GetObjectStore();
    // Goes from the last object in the store to the first, so of several matching texts the last
    // one is returned first.
    for (size_t index = store.GetCount(); index-- > 0;) {
        Quarn::LayoutObject* text = store.GetAt(index);
        if (text->GetType() != Quarn::LayoutObject::kTextObject || taken.contains(text->GetKey().GetValue())) continue;
        const Quarn::CoordRect bounds = text->GetBounds();
        const bool meets = double(bounds.x) <= right && double(bounds.x) + double(bounds.width) >= left &&
                           double(bounds.y) <= bottom && double(bounds.y) + double(bounds.height) >= top;
        // The whole text must equal the name; a label such as the name followed by a colon is left
        // alone.
        if (!meets || text->GetText() != name) continue;
        taken.insert(text->GetKey().GetValue());
        return text;
    }
    return nullptr;
}

namespace {

// A label's text changed: its width follows the text's, the side it is
// aligned to staying where it was.
void RefitLabel(Quarn::LayoutObject& label, const Quarn::unistring& before, const Quarn::unistring& after) {
    XCharStyle font;
    int16_t id = Quarn::DBFontManager::DocumentFont;
    double size = Quarn::DBFontManager::DocumentFontSize;
    // Only values the label sets itself for its normal state are looked at. An unknown font, a
    // size below 1 or a missing value leaves the document font or size in place.
    const Quarn::OVStyle& own = label.GetOwnStyle();
    if (const auto* value = own.Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kFontId))
        if (const auto* number = std::get_if<int32_t>(value); number && Quarn::DBFontManager::IsKnownFont(int16_t(*number)))
            id = int16_t(*number);
    if (const auto* value = own.Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kFontSize))
        if (const auto* length = std::get_if<Quarn::OVStyle::Length>(value); length && length->value >= 1)
            size = length->value;
    font.fontName = Quarn::DBFontManager::FontFamily(id);
    font.size = size;
    const XFontMetric metric(XMetricsEmulation(), font);
    // Only the difference between the two measured texts is applied, so extra room the label had
    // around its text is kept.
    const double delta = std::ceil(metric.MeasureWidth(after)) - std::ceil(metric.MeasureWidth(before));
    int32_t align = Quarn::OVStyle::kAlignLeft;
    if (const auto* value = own.Find(Quarn::OVStyle::kSelf, Quarn::OVStyle::kNormal, Quarn::OVStyle::kTextAlign))
        if (const auto* number = std::get_if<int32_t>(value)) align = *number;
    Quarn::CoordRect bounds = label.GetBounds();
    // Never narrower than 1, and `grown` is taken after that limit so that the fixed side still
    // holds. With text going from 50 to 70 wide, a box of 110 becomes 130: a right-aligned one
    // moves 20 to the left, a centered one 10, a left-aligned one not at all. A shrinking text
    // gives a negative `grown` and moves the box the other way.
    const double width = std::max(1.0, double(bounds.width) + delta);
    const double grown = width - double(bounds.width);
    if (align == Quarn::OVStyle::kAlignRight)
        bounds.x = double(bounds.x) - grown;
    else if (align == Quarn::OVStyle::kAlignCenter)
        bounds.x = double(bounds.x) - std::round(grown / 2);
    bounds.width = width;
    label.SetBounds(bounds);
}

} // namespace

bool SchemaChangeLayoutUpdater::UpdateLayoutForChangedFields(Quarn::OVLayout& layout, const TableChange& change) {
    // Decides who finishes the work: a layout that came in open is only marked dirty and left to
    // the caller, one opened here is committed or aborted here.
    const bool wasOpen = layout.IsOpen();
    Quarn::DBTableAliasCatalog& occurrences = mFile.GetTableAliasCatalog();
    Quarn::DBFieldCatalog* catalog = mFile.GetFieldCatalog(change.table);
    // An object counts when its field key matches and its occurrence belongs to the changed table.
    // Comparing the base table lets fields shown through any occurrence of it match, not only
    // through the layout's own.
    const auto shows = [&](const Quarn::LayoutObject& object, const ChangedField& field) {
        if (object.GetType() != Quarn::LayoutObject::kFieldObject) return false;
        const Quarn::DBFieldSpec& spec = object.GetFieldSpec();
        if (!(spec.GetFieldKey() == field.key)) return false;
        return occurrences.GetBaseTableKey(spec.GetTableAliasKey()) == change.table;
    };
    if (!wasOpen) {
        // The stored layout is read on its own first: one without a field
        // of the table is neither opened for change nor committed.
        Quarn::OVLayout probe(mFile.GetLayoutCatalog(), layout.GetKey());
        if (probe.Open().IsError()) return false;
        bool any = false;
        for (const auto& object : probe.GetObjectStore())
            for (const ChangedField& field : change.fields) any = any || shows(*object, field);
        probe.Abort();
        if (!any || layout.Open().IsError()) return false;
    }
    Quarn::LayoutObjectStore& store = layout.GetObjectStore();
    // Shared by all fields of this call. If two fields swap names, A to B and B to A, a label
    // already rewritten from A to B is not picked up again as an old B.
    std::set<uint64_t> taken;
    std::vector<KTSerialKey<9>> removed;
    bool changed = false;
    // The objects are listed first and removals are only noted in `removed` until the loop is
    // over, so the pointers used here and in FindFieldLabel stay valid.
    std::vector<Quarn::LayoutObject*> objects;
    for (const auto& object : store) objects.push_back(object.get());
    for (Quarn::LayoutObject* object : objects) {
        for (const ChangedField& field : change.fields) {
            if (!shows(*object, field)) continue;
            if (field.flags & kFieldDeleted) {
                removed.push_back(object->GetKey());
                while (Quarn::LayoutObject* label = FindFieldLabel(layout, taken, *object, field.oldName))
                    removed.push_back(label->GetKey());
                changed = true;
                // Nothing else applies to an object that is about to go.
                continue;
            }
            if ((field.flags & kFieldRenamed) && catalog) {
                const Quarn::unistring name = catalog->GetMemberName(field.key);
                while (Quarn::LayoutObject* label = FindFieldLabel(layout, taken, *object, field.oldName)) {
                    label->SetText(name);
                    RefitLabel(*label, field.oldName, name);
                    changed = true;
                }
                // The placeholder is a literal text: the name is taken as it stands.
                if (auto* box = dynamic_cast<Quarn::FieldLayoutObject*>(object);
                    box && box->GetPlaceholder() == field.oldName) {
                    box->SetPlaceholder(name);
                    changed = true;
                }
            }
            if ((field.flags & kFieldOptionsChanged) && catalog && catalog->MemberExists(field.key)) {
                const Quarn::DBField definition(*catalog, field.key);
                // Repetitions left from the one the object starts at: with a maximum now of 5 and
                // a start at 2, 5 - 2 + 1 = 4 remain. An object showing 6 is cut to 4 and one
                // showing -6 to -4, as the sign is kept. A start beyond the maximum gives 0 or
                // less and leaves the object unchanged.
                const int32_t available =
                    definition.GetMaxRepetitions() - int32_t(object->GetFieldSpec().GetRepetition()) + 1;
                const int32_t shown = object->GetRepetitionsShown();
                if (available > 0 && available < std::abs(shown)) {
                    object->SetRepetitionsShown(int16_t(shown < 0 ? -available : available));
                    changed = true;
                }
            }
        }
    }
    for (const KTSerialKey<9>& key : removed) (void)store.Remove(key);
    // Groups left empty go with what they held.
    for (bool again = !removed.empty(); again;) {
        // Each removal changes the store being walked, so the walk stops there and starts over.
        // That also catches nesting: once an empty inner group is gone, the group around it may be
        // empty in the next round. The loop ends with a round that removes nothing.
        again = false;
        for (const auto& object : store) {
            if (object->GetType() != Quarn::LayoutObject::kGroupObject || !store.GetChildren(object->GetKey()).empty())
                continue;
            (void)store.Remove(object->GetKey());
            again = true;
            break;
        }
    }
    if (changed) layout.SetDirty(true);
    if (!wasOpen) {
        // A commit that fails leaves the stored layout as it was.
        if (changed)
            (void)layout.Commit();
        else
            layout.Abort();
    }
    return changed;
}

// Must be called after the schema change is in place, as the state read here is compared with the
// constructor's. The steps go on when a single layout cannot be opened or changed, so the rest are
// still updated.
DBError SchemaChangeLayoutUpdater::UpdateLayouts(Quarn::OVWindowModel& window, bool* currentLayoutChanged) {
    // Cleared once here and only ever set to true below, so a later step that changes nothing
    // cannot hide an earlier change.
    if (currentLayoutChanged) *currentLayoutChanged = false;
    const std::map<KTSerialKey<9>, TableState> now = ReadTables();
    // Tables that have fields now and had none.
    for (const auto& [table, state] : now) {
        const auto before = mTables.find(table);
        // A table known before but without fields is handled like a new one; a table that already
        // had fields is left to the later steps.
        if (state.fields.empty() || (before != mTables.end() && !before->second.fields.empty())) continue;
        (void)CreateLayoutForNewTable(table, window);
    }
    // Renamed occurrences.
    Quarn::DBTableAliasCatalog& occurrences = mFile.GetTableAliasCatalog();
    // Goes by the occurrences noted before, so new ones are not considered, and those deleted
    // since are skipped by the existence test.
    for (const auto& [occurrence, oldName] : mOccurrenceNames)
        if (occurrences.MemberExists(occurrence) && occurrences.GetMemberName(occurrence) != oldName)
            (void)RenameLayoutsForRenamedOccurrence(occurrence, oldName, window, currentLayoutChanged);
    // Changed fields, over every layout.
    const std::vector<TableChange> changes = CompareFields(now);
    Quarn::OVLayoutCatalog& layouts = mFile.GetLayoutCatalog();
    const bool layoutMode = window.GetUserMode() == Quarn::DataEntryView::kLayoutMode;
    for (const TableChange& change : changes) {
        for (const KTSerialKey<9>& key : layouts.GetLayoutKeys()) {
            if (Quarn::OVWindowModel* holder = HolderOf(window, key)) {
                Quarn::OVLayout* held = holder->GetLayout();
                // The table layout of a window showing a table is rebuilt
                // from the form, which is the one to change.
                const bool table = held->IsTableLayoutLoaded();
                // The setting is put back after the update whether or not anything changed, so the
                // window goes on showing its table.
                if (table) held->SetLoadTableLayout(false);
                const bool changed = UpdateLayoutForChangedFields(*held, change);
                if (table) held->SetLoadTableLayout(true);
                if (!changed) continue;
                // Changes to layouts in other windows are saved or left dirty there, but are not
                // reported to the caller.
                if (currentLayoutChanged && window.GetLayoutKey() == key) *currentLayoutChanged = true;
                // Outside layout mode nobody is there to save it: it is kept now.
                if (holder->GetUserMode() != Quarn::DataEntryView::kLayoutMode) (void)held->Commit();
                continue;
            }
            // This object is not open yet, which makes UpdateLayoutForChangedFields probe, open
            // and commit it by itself.
            Quarn::OVLayout layout(layouts, key);
            (void)UpdateLayoutForChangedFields(layout, change);
        }
    }
    // Fields new to the table of the window's layout, when the user asked
    // for them there.
    Quarn::OVLayout* own = window.GetLayout();
    if (mFromLayoutContext && own && (ReadPreferenceFlags() & kPlaceNewFieldsPreference) != 0) {
        const KTSerialKey<9> table = occurrences.GetBaseTableKey(own->GetTableAliasKey());
        const auto before = mTables.find(table);
        const auto after = now.find(table);
        // Nothing is placed when the last field in list order is the same as before. A table that
        // had no fields is left out too, because the first step already deals with it.
        if (before != mTables.end() && after != now.end() && !(before->second.lastField == after->second.lastField) &&
            !before->second.fields.empty()) {
            const bool placed = PlaceFieldsOnNewLayout(mFile, *own, LayoutFieldPlacer::kFormColumn, !layoutMode, false,
                                                       false, before->second.lastField);
            if (placed && currentLayoutChanged) *currentLayoutChanged = true;
            // In layout mode the placed fields become an unsaved change of the layout the user is
            // working on.
            if (placed && layoutMode) own->SetDirty(true);
        }
    }
    return DBError();
}

namespace {

// The picture a band's item asks for, read whole; none for a file that is
// missing, too large or of no type the program knows.
bool ReadBandPicture(const Quarn::UniversalPath& path, Quarn::QuadChar& type, std::vector<uint8_t>& bytes) {
    if (path.IsEmpty()) return false;
    std::ifstream in(path.GetPlatformFormat(), std::ios::binary | std::ios::ate);
    if (!in) return false;
    // The file was opened at its end, so the position is its size. A failed query gives -1 and is
    // refused together with an empty file; the upper limit is checked before memory is taken for
    // the bytes.
    const std::streamoff size = in.tellg();
    if (size <= 0 || uint64_t(size) > Quarn::GraphicLayoutObject::kMaxPictureBytes) return false;
    bytes.resize(size_t(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
    type = Quarn::PictureHeader::DetectType(bytes);
    return type != Quarn::QuadChar::kType_FILE;
}

// A band's three items side by side across the band: the texts, then the
// band's picture in the place of the first item that asks for it.
void PlaceBandItems(Quarn::OVLayout& layout, const NewLayoutSettings& settings, int32_t band, int32_t top,
                    int32_t width) {
    const int32_t first = band == NewLayoutSettings::kHeaderBand ? 0 : NewLayoutSettings::kItemsPerBand;
    // With a width of 420 and three items, each gets (420 - 40) / 3 = 126, the remainder of the
    // division staying unused at the right.
    const int32_t slot = (width - 2 * kLabelLeft) / NewLayoutSettings::kItemsPerBand;
    int32_t pictureItem = -1;
    for (int32_t item = first; item < first + NewLayoutSettings::kItemsPerBand; ++item) {
        const int32_t kind = settings.GetHeaderFooterItemKind(item);
        const Quarn::CoordRect box{double(kLabelLeft + slot * (item - first)), double(top), double(slot),
                                   double(kBoxHeight)};
        if (kind == NewLayoutSettings::kPictureItem) {
            // The band has one picture, so only the first item asking for it counts; the slots of
            // later ones stay empty.
            if (pictureItem < 0) pictureItem = item;
            continue;
        }
        if (kind == NewLayoutSettings::kNoItem) continue;
        Quarn::unistring text;
        settings.GetHeaderFooterItemText(item, text);
        layout.AddTextObject(text, box);
    }
    if (pictureItem < 0) return;
    Quarn::UniversalPath path;
    uint8_t byte = 0;
    settings.GetBandPicture(band, path, byte);
    Quarn::QuadChar type;
    std::vector<uint8_t> bytes;
    if (!ReadBandPicture(path, type, bytes)) return;
    const Quarn::CoordRect box{double(kLabelLeft + slot * (pictureItem - first)), double(top), double(slot),
                               double(kBoxHeight)};
    auto* picture = dynamic_cast<Quarn::GraphicLayoutObject*>(layout.AddObject(Quarn::LayoutObject::kGraphicObject, box));
    // The object has to exist before it can take the picture, so it is removed again when the
    // picture is refused and no empty frame remains.
    if (picture && !picture->SetPicture(type, std::move(bytes), path.GetName()))
        (void)layout.GetObjectStore().Remove(picture->GetKey());
}

// Expects `layout` to have its table occurrence set already and commits it itself. Without
// `settings` every field in the order is placed, and there are no band items and no script.
DBError BuildNewLayout(Quarn::OVFileUser& file, Quarn::OVLayout& layout, const NewLayoutSettings* settings,
                       const Quarn::KTAbstractKey& firstField) {
    const KTSerialKey<9> occurrence = layout.GetTableAliasKey();
    Quarn::DBFieldCatalog* fields =
        file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(occurrence));
    if (!fields) return DBError(DBError::kDataMissing);
    std::vector<KTSerialKey<9>> order = fields->GetOrder(Quarn::KList);
    // Drops the fields ahead of `firstField`; a key that is not in the list leaves the order
    // whole.
    if (const auto first = std::ranges::find(order, KTSerialKey<9>(firstField)); first != order.end())
        order.erase(order.begin(), first);
    if (settings)
        std::erase_if(order, [&](const KTSerialKey<9>& field) { return settings->GetChosenFieldValue(field) == 0; });
    const int32_t width = kFieldLeft + kFieldWidth + kLabelLeft;
    layout.SetBaseWidth(width);
    // One row per field plus 10, at least 100: three fields give exactly 100, five give 160.
    const int32_t bodyHeight = std::max<int32_t>(kRowPitch * int32_t(order.size()) + 10, 100);
    if (DBError error = layout.GetPartList().AddPart(Quarn::LayoutPart::kHeaderPart, kHeaderHeight); error.IsError())
        return error;
    if (DBError error = layout.GetPartList().AddPart(Quarn::LayoutPart::kBodyPart, bodyHeight); error.IsError())
        return error;
    if (DBError error = layout.GetPartList().AddPart(Quarn::LayoutPart::kFooterPart, kFooterHeight); error.IsError())
        return error;
    if (settings) {
        PlaceBandItems(layout, *settings, NewLayoutSettings::kHeaderBand, (kHeaderHeight - kBoxHeight) / 2, width);
        PlaceBandItems(layout, *settings, NewLayoutSettings::kFooterBand,
                       kHeaderHeight + bodyHeight + (kFooterHeight - kBoxHeight) / 2, width);
    }
    // Positions count from the top of the layout, so rows start 10 below the header, at 50, 80,
    // 110 and so on. The last box ends 10 above the footer, which is why the body height has the
    // extra 10.
    int32_t top = kHeaderHeight + 10;
    for (const KTSerialKey<9>& field : order) {
        layout.AddTextObject(fields->GetMemberName(field), {kLabelLeft, top, kLabelWidth, kBoxHeight});
        layout.AddFieldObject(Quarn::DBFieldSpec(occurrence, field), {kFieldLeft, top, kFieldWidth, kBoxHeight});
        top += kRowPitch;
    }
    if (DBError error = layout.Commit(); error.IsError()) return error;
    Quarn::unistring scriptName;
    if (settings) settings->GetScriptName(scriptName);
    // Comes after the layout's commit, so an error from the script is returned with the layout
    // already stored.
    if (scriptName.empty()) return DBError();
    Quarn::OVScript script(file.GetScriptCatalog());
    if (DBError error = script.Create(file.GetScriptCatalog().MakeUniqueName(scriptName, Quarn::KUnknown));
        error.IsError())
        return error;
    return script.Commit();
}

} // namespace

// KUnknown as the first field stands for no starting point; the choices in `settings` alone decide
// which fields appear.
DBError PlaceFieldsOnNewLayout(Quarn::OVFileUser& file, Quarn::OVLayout& layout, const NewLayoutSettings& settings) {
    return BuildNewLayout(file, layout, &settings, Quarn::KUnknown);
}
