/*
 * Rewrites a file's layouts from their old records into the current model, in place.
 * ConvertLayouts walks the layout members and converts, for each one found old, its definition,
 * then its parts, then its objects. The objects pass through an ObjectList whose entries refer to
 * each other by position, so the order of the records must stay as read. The list is keyed,
 * nested, given its portal members, turned into objects and styled in memory before the old list
 * is deleted. An error of -1 means old data that does not hold together and costs one layout;
 * another error ends the run.
 */
#include "files/conversion/LayoutModelConversion.h"

#include "basekit/StreamTypes.h"
#include "basekit/SwapStream.h"
#include "basekit/Unicode.h"
#include "basekit/unistring.h"
#include "dbcore/DBLogger.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "files/conversion/LayoutStyleConversion.h"
#include "ovengine/ExternalLayoutObject.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutObjectAttrs.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/NodeRecord.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ThemeDef.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <unordered_map>

namespace OldLayout {

using namespace Quarn;

namespace {

constexpr int32_t kLogGroup = 129;
constexpr int32_t kLogLayoutFailed = 938;
constexpr int32_t kLogLayoutsConverted = 928;
/// The object flags the new model takes over from an old record.
constexpr uint32_t kKeptFlags = 0xF301F2FB;

// The first byte of a raw key is its length and the content follows, so {2, a, b} gives the two
// bytes a, b. With no key, or a length above 5, the key is returned as constructed.
KTSerialKey<9> KeyOf(const RawKey& raw) {
    KTSerialKey<9> key;
    if (!HasKey(raw) || raw[0] > 5) return key;
    key.SetContent(raw.data() + 1, raw[0]);
    return key;
}

// The occurrence key goes first and the field key second. A repetition stored as 0 is taken as the
// first one.
DBFieldSpec FieldSpecOf(const ObjectRecord& record) {
    return DBFieldSpec(KeyOf(record.fieldOccurrenceKey), KeyOf(record.fieldKey),
                       record.fieldRepetition == 0 ? uint16_t{1} : record.fieldRepetition);
}

// The path of an object's node, relative to the layout's member.
KTKey<255> ItemOf(const KTAbstractKey& key) {
    KTKey<255> entry(KItems);
    entry.Append(key);
    return entry;
}

/// The object its node keeps, when it keeps one: none, else the object (or
/// false when the record is there but cannot be read).
bool ReadNodeObject(KTPosition& member, const KTAbstractKey& key, std::unique_ptr<LayoutObject>& object) {
    KTPosition node;
    // A missing node, or one without a type record, is no failure: true with `object` left empty
    // tells CreateObjects to build the object from the old record.
    if (node.SetAnchor(member, ItemOf(key)).IsError()) return true;
    NodeRecordReader record;
    if (!record.ReadFrom(node, KType)) return true;
    uint8_t version = 0;
    int16_t type = 0;
    // The version is read only to reach the type that follows it in the stream.
    record.Stream().Get(version);
    record.Stream().Get(type);
    object = LayoutObjectFactory::Create(type);
    if (!object) return false;
    if (object->Read(node).IsError()) {
        // A half-read object must not reach the caller, who takes a set `object` for a usable one.
        object.reset();
        return false;
    }
    return true;
}

/// A line's bounds run through the middle of its pen.
CoordRect LineBounds(CoordRect bounds, const Pen& pen) {
    const double w = pen.width < 0 ? 0 : pen.width;
    // Pens thinner than 1 and pens of odd whole width are shifted by half a unit before the inset.
    // With a pen of 1, x = 10 and width = 100: x goes to 9.5, the inset of about 0.707 makes it
    // 10.207, rounded to 10, and the width becomes 98.586, rounded to 99.
    if (pen.width < 1 || (static_cast<int>(w) % 2) == 1) {
        bounds.x = bounds.x - 0.5;
        bounds.y = bounds.y - 0.5;
    }
    const double d = w / 1.4142135;
    bounds.x = bounds.x + d;
    bounds.y = bounds.y + d;
    bounds.width = bounds.width - 2 * d;
    bounds.height = bounds.height - 2 * d;
    // A size that the subtraction left a hair below zero becomes exactly 0. Larger negative sizes
    // are kept and rounded like the others.
    if (bounds.width > -0.0001 && bounds.width < 0) bounds.width = 0;
    if (bounds.height > -0.0001 && bounds.height < 0) bounds.height = 0;
    bounds = {std::round(bounds.x.Value()), std::round(bounds.y.Value()), std::round(bounds.width.Value()),
              std::round(bounds.height.Value())};
    return bounds;
}

// Used for the log only, so a missing name gives an empty text and a failed expansion is ignored.
unistring LayoutName(KTPosition& member) {
    std::vector<uint8_t> bytes;
    unistring name;
    if (member.Get(KName, bytes) != 0) (void)Unicode::ExpandSCSU(std::string(bytes.begin(), bytes.end()), name);
    return name;
}

} // namespace

// A group's object is made from its end record, while tab controls and panels are made from their
// start records. The other brackets of these pairs, and unknown kinds, give 0, which CreateObjects
// takes as "no object".
int32_t NewObjectType(uint8_t kind) {
    switch (kind) {
    case kField: return LayoutObject::kFieldObject;
    case kText: return LayoutObject::kTextObject;
    case kPicture: return LayoutObject::kGraphicObject;
    case kLine: return LayoutObject::kLineObject;
    case kRectangle: return LayoutObject::kRectangleObject;
    case kRoundedRectangle: return LayoutObject::kRoundedRectangleObject;
    case kOval: return LayoutObject::kOvalObject;
    case kGroupEnd: return LayoutObject::kGroupObject;
    case kPortal: return LayoutObject::kPortalObject;
    case kTabControlStart: return LayoutObject::kTabControlObject;
    case kTabPanelStart: return LayoutObject::kTabPanelObject;
    case kExternal:
    case kExternal2: return LayoutObject::kExternalObject;
    default: return 0;
    }
}

// Entries keep the order of the records, since `portalIndex`, `parent` and `partner` are positions
// in this list. Records read before a failure are still taken over, so the result must be checked.
bool ObjectList::Read(const std::string& bytes) {
    std::vector<ObjectRecord> records;
    const bool read = ReadObjectList(bytes, records);
    entries.clear();
    for (ObjectRecord& record : records) {
        ListEntry entry;
        entry.record = std::move(record);
        entries.push_back(std::move(entry));
    }
    return read;
}

// Records without a key are numbered on from the last serial given out: with 7 as the last, two
// such records get 8 and 9, and `serial` ends at 9 for the caller to store. This must run before
// ReadFormats and CreateObjects, which find the nodes by these keys.
bool ObjectList::AssignKeys(uint64_t lastSerial) {
    serial = lastSerial;
    for (ListEntry& entry : entries) {
        if (HasKey(entry.record.key)) {
            entry.key = KeyOf(entry.record.key);
            // A key that is present but not a serial refuses the whole list instead of being
            // replaced by a new number.
            if (!entry.key.IsSerial()) return false;
            continue;
        }
        entry.key = KTSerialKey<9>(++serial);
        // Marks an entry that has no node in the file yet, so that later steps neither look for
        // one nor delete it.
        entry.newKey = true;
        serialMoved = true;
    }
    return true;
}

// Nests the flat list with a stack of the start records still open. For group start 0, text 1,
// group end 2, the text first gets parent 0; the last loop then moves it to 2, the record the
// group's object is made from. An end that does not match the innermost open start fails the list,
// but a start left open does not.
bool ObjectList::BuildHierarchy() {
    std::vector<int> open;
    const int count = static_cast<int>(entries.size());
    for (int i = 0; i < count; ++i) {
        ListEntry& entry = entries[i];
        const uint8_t kind = entry.record.kind;
        entry.parent = open.empty() ? -1 : open.back();
        if (kind == kGroupEnd || kind == kTabControlEnd || kind == kTabPanelEnd) {
            const uint8_t opener = kind == kGroupEnd ? kGroupStart : kind == kTabControlEnd ? kTabControlStart
                                                                                            : kTabPanelStart;
            if (open.empty() || entries[open.back()].record.kind != opener) return false;
            const int start = open.back();
            open.pop_back();
            // The end stands beside its start, not inside it, so it takes the start's parent.
            entry.parent = entries[start].parent;
            entry.partner = start;
            entries[start].partner = i;
            // For tab controls and panels the start record makes the object, so the end makes
            // none. For groups it is the other way round, which is handled where the start is met.
            if (kind != kGroupEnd) entry.notCreated = true;
            continue;
        }
        // Objects directly inside a tab control belong to what holds it.
        if (entry.parent >= 0 && entries[entry.parent].record.kind == kTabControlStart && kind != kTabPanelStart) {
            // Climbs past directly nested tab controls as well, until an entry of another kind or
            // the top is reached.
            int up = entry.parent;
            while (up >= 0 && entries[up].record.kind == kTabControlStart)
                up = entries[up].parent;
            entry.parent = up;
        }
        // Pushed only after its own parent was settled, so that a start never becomes its own
        // parent.
        if (kind == kGroupStart || kind == kTabControlStart || kind == kTabPanelStart) open.push_back(i);
        if (kind == kGroupStart) entry.notCreated = true;
    }
    // A group's members belong to the group's object, made at its end record;
    // a start without an end leaves its members at the top.
    for (ListEntry& entry : entries) {
        if (entry.parent < 0 || entries[entry.parent].record.kind != kGroupStart) continue;
        const int start = entry.parent;
        // `partner` is the position of the group's end, and is negative when the group was never
        // closed.
        entry.parent = entries[start].partner;
        if (entry.parent < 0) entry.parent = -1;
    }
    return true;
}

// Makes the objects that name a portal by position its children, then lifts out the kinds that may
// not lie in one. It needs the parents and partners set by BuildHierarchy, and CreateObjects
// relies on the final parents.
bool ObjectList::AssignPortalMembers() {
    const int count = static_cast<int>(entries.size());
    const auto isPortal = [&](int index) {
        return index >= 0 && index < count && entries[index].record.kind == kPortal;
    };
    for (int i = 0; i < count; ++i) {
        ListEntry& entry = entries[i];
        const int portal = entry.record.portalIndex;
        // A position outside the list, or one that holds something other than a portal, counts as
        // no portal.
        if (entry.record.kind == kPortal || !isPortal(portal)) continue;
        // The portal lies directly in this very object or group, so making the object its member
        // would close a circle of parents. The index is cleared on the partner too: the members of
        // a group lie between its start and end, and the test below compares them with the end
        // record's index.
        if (entries[portal].parent == i || (entry.partner >= 0 && entries[portal].parent == entry.partner)) {
            entry.record.portalIndex = -1;
            if (entry.partner >= 0) entries[entry.partner].record.portalIndex = -1;
            continue;
        }
        // The container already belongs to the same portal, so the object reaches it through the
        // container and keeps its place in the group.
        if (entry.parent >= 0 && entries[entry.parent].record.portalIndex == portal) continue;
        entry.parent = portal;
    }
    // Portals, tab controls and objects of their kind never lie in a portal.
    for (int i = 0; i < count; ++i) {
        const uint8_t kind = entries[i].record.kind;
        // The range test depends on the numeric order of the kinds: the ones from kTabControlStart
        // through kExternal2 are lifted out along with portals.
        if (kind != kPortal && (kind < kTabControlStart || kind > kExternal2)) continue;
        int firstGroup = -1;
        // Climbs to the nearest portal above and gives the object that portal's parent, noting the
        // innermost group passed on the way. `steps` ends the climb even if the parents form a
        // circle.
        for (int up = entries[i].parent, steps = 0; up >= 0 && steps < count; up = entries[up].parent, ++steps) {
            if (entries[up].record.kind == kGroupEnd && firstGroup < 0) firstGroup = up;
            if (entries[up].record.kind != kPortal) continue;
            entries[i].parent = entries[up].parent;
            if (entries[i].parent >= 0 && entries[entries[i].parent].record.kind == kGroupEnd)
                entries[entries[i].parent].hasChildren = true;
            if (firstGroup >= 0) entries[firstGroup].hasChildren = true;
            break;
        }
    }
    std::vector<int> children(entries.size(), 0);
    for (const ListEntry& entry : entries)
        if (entry.parent >= 0) ++children[entry.parent];
    for (int i = 0; i < count; ++i) {
        // Groups that had no members, or lost them to the moves above, get no object. The children
        // are counted after these moves for that reason.
        if (entries[i].record.kind == kGroupEnd && children[i] == 0) {
            entries[i].notCreated = true;
            entries[i].hasChildren = false;
        }
    }
    return true;
}

// Reads the old format kept at each object's node. `formatRead` later decides whether a field gets
// a pen, fill and borders, and whether text attributes are converted. A missing format is no
// error.
void ObjectList::ReadFormats(KTPosition& member) {
    for (ListEntry& entry : entries) {
        if (entry.newKey) continue;
        KTPosition node;
        std::vector<uint8_t> bytes;
        if (node.SetAnchor(member, ItemOf(entry.key)).IsError() || node.Get(KFormat, bytes) == 0) continue;
        std::istringstream stream(std::string(bytes.begin(), bytes.end()));
        SwapIStream in(stream);
        entry.formatRead = entry.format.Read(in, entry.record);
    }
}

bool ObjectList::CreateObjects(KTPosition& member) {
    for (ListEntry& entry : entries) {
        if (entry.notCreated) continue;
        const ObjectRecord& record = entry.record;
        const int32_t type = NewObjectType(record.kind);
        if (type == 0) {
            entry.notCreated = true;
            continue;
        }
        // An object already kept at the node is preferred to the old record. A node whose object
        // cannot be read fails the layout, while a missing one falls through to the creation
        // below.
        if (!entry.newKey && !ReadNodeObject(member, entry.key, entry.object)) return false;
        entry.fromNode = entry.object != nullptr;
        if (!entry.object) {
            entry.object = LayoutObjectFactory::Create(type);
            if (!entry.object) return false;
            LayoutObject& object = *entry.object;
            // Clears the flags a new object starts with, so that the ones set afterwards come from
            // the old record alone, limited to kKeptFlags.
            object.SetFlag(~0u, false);
            object.SetFlag(record.flags & kKeptFlags, true);
            switch (record.kind) {
            case kField:
                object.SetFieldSpec(FieldSpecOf(record));
                break;
            case kPortal:
                if (auto* portal = dynamic_cast<PortalLayoutObject*>(&object)) {
                    portal->SetTableAliasKey(KeyOf(record.tableOccurrenceKey));
                    portal->SetRawRowCount(record.rowCount);
                    portal->SetInitialRow(record.initialRow);
                }
                break;
            case kExternal:
            case kExternal2:
                if (auto* external = dynamic_cast<ExternalLayoutObject*>(&object))
                    external->SetExternalType(record.externalType);
                break;
            default:
                break;
            }
        }
        // The old record's bounds are used for objects read from their node too, but the pen
        // adjustment is made only for lines created here.
        CoordRect bounds = record.bounds;
        if (!entry.fromNode && record.kind == kLine) bounds = LineBounds(bounds, record.penFill.pen);
        // Moves an object that starts left of or above the origin to 0 without changing its size:
        // x = -3 with width 50 becomes x = 0 with width 50.
        if (bounds.x < 0) bounds.x = 0;
        if (bounds.y < 0) bounds.y = 0;
        entry.object->SetBounds(bounds);
    }

    // Parents: the container record's object, or, for an object read from
    // its node whose container is of a kind the old list has no brackets for
    // (it keeps such objects as external records), the parent its node names.
    std::unordered_map<uint64_t, const ListEntry*> byKey;
    // The map points into `entries`, so the vector must not grow or be reordered while it is in
    // use. All objects must exist before it is filled, because a parent can come later in the list
    // than its child, as group ends do.
    for (const ListEntry& entry : entries)
        if (entry.object) byKey[entry.key.GetValue()] = &entry;
    for (ListEntry& entry : entries) {
        if (!entry.object) continue;
        int parent = entry.parent;
        // Skips containers that got no object, so that the members of a dropped container move to
        // the next one above that has an object.
        while (parent >= 0 && !entries[parent].object)
            parent = entries[parent].parent;
        // A parent that is not a container in the new model fails the layout.
        if (parent >= 0 && !ContainerLayoutObject::IsContainerType(entries[parent].object->GetType())) return false;
        KTSerialKey<9> parentKey = parent >= 0 ? entries[parent].key : KTSerialKey<9>(LayoutObject::kNoObjectKey);
        if (entry.fromNode) {
            const auto named = byKey.find(KTSerialKey<9>(entry.object->GetParentKey()).GetValue());
            if (named != byKey.end() && (named->second->record.kind == kExternal ||
                                         named->second->record.kind == kExternal2))
                parentKey = named->second->key;
        }
        entry.object->SetParentKey(parentKey);
    }
    return true;
}

// Objects read from their node are passed over, since they bring their own style. It must follow
// CreateObjects, because the rounded corners are computed from the bounds set there.
void ObjectList::ConvertStyles(const PatternStore& patterns) {
    for (ListEntry& entry : entries) {
        if (!entry.object || entry.fromNode) continue;
        const ObjectRecord& record = entry.record;
        LayoutObject& object = *entry.object;
        OVStyle& style = object.EditOwnStyle();
        const bool field = record.kind == kField;
        // A field takes its pen and fill from its format, not from its record, so it gets none
        // when the format was not read. Groups and tab controls get none either.
        if (record.kind != kGroupEnd && record.kind != kTabControlStart && (!field || entry.formatRead)) {
            StyledObject styled{object.GetType(), record.displayType};
            const PenFill& block = field ? entry.format.penFill : record.penFill;
            ApplyPenAndFill(block, style, OVStyle::kSelf, OVStyle::kNormal, styled);
            // A pattern is drawn as a picture of it over the solid colour.
            const Fill& fill = block.fill;
            std::vector<uint8_t> bitmap;
            uint64_t pictureKey = 0;
            // Patterns 1 and 2, none and solid, need no picture. `patterns` comes last in the
            // chain because it stores what it is given, and so must only see a bitmap that was
            // made.
            if (patterns && fill.pattern != 1 && fill.pattern != 2 &&
                !MakePatternBitmap(fill.pattern, fill.red, fill.green, fill.blue, bitmap).IsError() &&
                patterns(bitmap, pictureKey)) {
                OVStyle::Image image;
                image.type = OVStyle::kLibraryPicture;
                image.pictureKey = pictureKey;
                style.Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundImage,
                          std::vector<OVStyle::Image>{image});
            }
        }
        if (record.kind == kRoundedRectangle || (record.kind == kText && (record.textOptions & 0x10) != 0))
            ApplyRoundedCorners(style, object.GetBounds().width, object.GetBounds().height);
        if (field && entry.formatRead) ApplyFieldBorders(style, entry.format.borderBits, record.displayType == 2);
        // The portal's fill and pen are applied a second time to its rows, where the pen gives
        // only the bottom border.
        if (record.kind == kPortal) {
            ApplyFillToBackground(style, record.penFill.fill, OVStyle::kPortalRow, OVStyle::kNormal, patterns);
            UpdateBottomBorderFromPen(style, record.penFill.pen, OVStyle::kPortalRow, OVStyle::kNormal);
        }
        if (record.rotation != object.GetRotation()) object.SetRotation(record.rotation);
    }
}

// Converts the text attributes of fields and text objects whose format was read, and then the
// conditional formats of objects flagged as having them.
void ObjectList::ConvertTextFormats(KTPosition& member) {
    for (ListEntry& entry : entries) {
        if (!entry.object || entry.fromNode) continue;
        LayoutObject& object = *entry.object;
        const int32_t type = object.GetType();
        if (entry.formatRead && (type == LayoutObject::kFieldObject || type == LayoutObject::kTextObject)) {
            TLayoutObjectAttrs attrs;
            ApplyTextFormat(type, entry.format, attrs, object.EditOwnStyle());
            StoreTextAttrs(attrs, object);
        }
        // A key given during this conversion has no node to read conditions from.
        if (!object.HasConditionalFormatting() || entry.newKey) continue;
        KTPosition node;
        std::vector<uint8_t> count;
        std::vector<ConditionalFormat> formats;
        // Without a count of exactly two bytes there is nothing to read, and the object is given
        // an empty set of formats.
        if (node.SetAnchor(member, ItemOf(entry.key)).IsError() ||
            node.Get(KTAbstractKey::Concat<4>(KCFConditions, KCount), count) == 0 || count.size() != 2) {
            object.SetConditionalFormats({});
            continue;
        }
        // The count is stored high byte first: bytes 1 and 2 mean 258.
        const uint16_t n = static_cast<uint16_t>(count[0] << 8 | count[1]);
        for (uint16_t i = 0; i < n; ++i) {
            KTKey<255> key(KCFConditions);
            key.Append(KTInt16Key(i));
            key.Append(KFormat);
            std::vector<uint8_t> bytes;
            // Conditions that are missing or unreadable are left out, and the others keep their
            // order.
            if (node.Get(key, bytes) == 0) continue;
            std::istringstream stream(std::string(bytes.begin(), bytes.end()));
            SwapIStream in(stream);
            Condition old;
            if (!old.Read(in)) continue;
            ConvertCondition(old, formats.emplace_back());
        }
        object.SetConditionalFormats(std::move(formats));
    }
}

// The old form stores the whole list as one value at KList, where the current form keeps a record
// per object beneath it. A value under two bytes is not taken for a list.
bool HasOldObjectList(KTPosition& member) {
    std::vector<uint8_t> bytes;
    return member.Get(KList, bytes) != 0 && bytes.size() >= 2;
}

// The theme is read once, up front. If that fails, Keep refuses each bitmap, the styles go without
// their pattern picture, and Save writes nothing.
LayoutPatterns::LayoutPatterns(KTPosition& member) : mMember(member), mTheme(std::make_unique<ThemeDef>()) {
    mReadable = !mTheme->Read(member).IsError();
}

LayoutPatterns::~LayoutPatterns() = default;

bool LayoutPatterns::Keep(const std::vector<uint8_t>& bitmap, uint64_t& pictureKey) {
    if (!mReadable) return false;
    // The same pattern in the same colour is one picture.
    for (uint64_t key = 1; key <= ThemeDef::kMaxPictures; ++key) {
        const ThemeDef::Picture* kept = mTheme->GetPicture(key);
        if (kept && kept->bytes == bitmap) {
            pictureKey = key;
            return true;
        }
    }
    pictureKey = mTheme->AddPicture({StreamTypes::kType_BMP, bitmap});
    if (pictureKey == 0) return false;
    mChanged = true;
    return true;
}

DBError LayoutPatterns::Save() {
    // The theme is written only when a picture was added; finding one already kept changes
    // nothing.
    return mChanged ? mTheme->Write(mMember) : DBError();
}

DBError ConvertLayoutObjects(KTPosition& member) {
    std::vector<uint8_t> bytes;
    if (member.Get(KList, bytes) == 0) return DBError(-1);
    // Stays 0 when the layout has no items or no counter, so new keys then start at 1.
    uint32_t lastSerial = 0;
    KTPosition items;
    if (!items.SetAnchor(member, KItems).IsError()) (void)items.GetSwapped(KSerNum, lastSerial);

    ObjectList list;
    if (!list.Read(std::string(bytes.begin(), bytes.end())) || !list.AssignKeys(lastSerial)) return DBError(-1);
    list.ReadFormats(member);
    // The order matters: portal members are settled on the finished nesting, and objects take
    // their parent keys from the result of both.
    if (!list.BuildHierarchy() || !list.AssignPortalMembers() || !list.CreateObjects(member)) return DBError(-1);
    LayoutPatterns patterns(member);
    list.ConvertStyles(patterns.Store());
    list.ConvertTextFormats(member);

    // The current form: every object's record at its node and the order
    // back to front under KList.
    DBError error = member.Delete(KList);
    if (!error.IsError() && items.SetAnchor(member, KItems).IsError()) error = items.PutAnchor(member, KItems);
    // The counter is rewritten only when new keys were given out, so that later objects do not get
    // the same numbers.
    if (!error.IsError() && list.serialMoved) error = items.PutSwapped(KSerNum, static_cast<uint32_t>(list.serial));
    for (const ListEntry& entry : list.entries) {
        if (error.IsError()) break;
        // Removes the old nodes of records that make no object, such as the start of a group. The
        // result is ignored because such a record may never have had a node.
        if (entry.notCreated && !entry.newKey) (void)items.Delete(entry.key);
    }
    KTPosition order;
    if (!error.IsError()) error = order.PutAnchor(member, KList);
    uint32_t number = 0;
    for (const ListEntry& entry : list.entries) {
        if (error.IsError()) break;
        if (!entry.object) continue;
        KTPosition node;
        error = node.PutAnchor(items, entry.key);
        if (!error.IsError()) error = entry.object->Write(node);
        NodeRecordWriter place;
        place.PutKey(entry.key);
        // The numbers run 1, 2, 3 without gaps, because entries without an object were skipped
        // before this point.
        if (!error.IsError()) error = place.PutAt(order, KTInt32Key(++number));
    }
    // The pictures that the styles refer to by key reach the file only here.
    if (!error.IsError()) error = patterns.Save();
    if (error.IsError()) return error;
    // What the layout would refuse to load is no conversion.
    LayoutObjectStore check;
    if (check.Load(member).IsError()) return DBError(-1);
    return {};
}

namespace {

/// A layout's definition is old while it is a record of the old record's
/// length (a bare 4-byte type is a catalog member's, a current definition is
/// shorter), and its parts are old records then.
bool HasOldDefinition(KTPosition& member) {
    std::vector<uint8_t> type;
    return member.Get(KType, type) != 0 && type.size() == LayoutRecord::kStoredSize;
}

/// A fill as a part's background: nothing for none, the colour for solid,
/// the fill's looks otherwise (a pattern as a picture kept by `patterns`).
void ApplyPartFill(OVStyle& style, const Fill& fill, const PatternStore& patterns) {
    // Both shortcuts hold only without an effect. A fill with one takes the general way below,
    // even when its pattern is 1 or 2.
    if (fill.pattern == 1 && fill.effect == 0) return;
    if (fill.pattern == 2 && fill.effect == 0) {
        style.Set(OVStyle::kBackgroundColor, ColorOf(fill, 1.0f));
        return;
    }
    ApplyFillToBackground(style, fill, OVStyle::kSelf, OVStyle::kNormal, patterns);
}

} // namespace

// Checks the whole old record before anything is written, so that a refused definition leaves the
// member as it was.
DBError ConvertLayoutDefinition(KTPosition& member) {
    std::vector<uint8_t> bytes;
    LayoutRecord record;
    if (member.Get(KType, bytes) == 0 || !record.Read(std::string(bytes.begin(), bytes.end())))
        return DBError(-1);
    OVLayout::LayoutDef def;
    def.tableAliasKey = KeyOf(record.tableKey);
    // The old record's values as the current model keeps them: C the width,
    // D the view (with 0x100 when it may be shown as a table), the size the
    // printing column's and the new-field column's widths, F the number of
    // printing columns, G the table view's row height.
    const auto within = [](float value, double low, double high) { return value >= low && value <= high; };
    const double widest = Coord::kMaximum.Value();
    // Only the view in the low byte and the bit 0x100 may be set: 0x100 alone is view 0 with the
    // table flag. The ranges are checked before the casts below, since converting a float that
    // does not fit an int16_t is undefined. NaN fails each comparison and is refused too.
    if ((record.valueD & ~0x1FF) != 0 || (record.valueD & 0xFF) > OVLayout::kTableView ||
        !within(record.valueC, 0, widest) || !within(record.width, 0, widest) ||
        !within(record.height, 0, widest) || !within(record.valueF, 1, 32767) ||
        !within(record.valueG, 0, 32767))
        return DBError(-1);
    def.baseWidth = Coord(record.valueC);
    def.viewStyle = record.valueD & 0xFF;
    def.columnWidth = Coord(record.width);
    def.newFieldColumnWidth = Coord(record.height);
    def.columnCount = static_cast<int16_t>(record.valueF);
    def.customRowHeight = static_cast<int16_t>(record.valueG);
    // Stays 0 when the member has no flags of its own.
    uint64_t own = 0;
    (void)member.GetSwapped(KPrivateMemberFlags, own);
    def.flags = own | ((record.valueD & 0x100) != 0 ? uint64_t{OVLayout::kTableViewFlag} : 0);
    DBError error = OVLayout::WriteDefinition(member, def);
    // The layout's flags live in its definition; the member keeps none.
    if (!error.IsError()) error = member.PutSwapped(KPrivateMemberFlags, uint64_t{0});
    return error;
}

// Reads all the parts before saving any, so a bad record leaves the old ones untouched. A layout
// without a part list is no error.
DBError ConvertPartDefinitions(KTPosition& member) {
    KTPosition parts;
    if (parts.SetAnchor(member, KCustomList).IsError()) return {};
    int32_t count = 0;
    (void)parts.GetSwapped(KSerNum, count);
    LayoutPartList list;
    LayoutPatterns patterns(member);
    // Parts are numbered from 1 to the stored count. A gap in the numbers fails the layout.
    for (int32_t n = 1; n <= count; ++n) {
        KTKey<255> entry(KTSerialKey<5>(static_cast<uint64_t>(n)));
        entry.Append(KType);
        std::vector<uint8_t> bytes;
        PartRecord record;
        if (parts.Get(entry, bytes) == 0 || !record.Read(std::string(bytes.begin(), bytes.end())))
            return DBError(-1);
        LayoutPart part(record.partType, record.first, static_cast<uint16_t>(record.options));
        // The record's key field holds two raw keys side by side: the table occurrence at byte 0
        // and the field at byte 6.
        RawKey alias{}, field{};
        std::copy_n(record.key.begin(), alias.size(), alias.begin());
        std::copy_n(record.key.begin() + 6, field.size(), field.begin());
        part.SetBreakField(DBFieldSpec(KeyOf(alias), KeyOf(field)));
        part.SetBreakCount(record.value);
        ApplyPartFill(part.EditStyle(), record.fill, patterns.Store());
        // The alternate fill is used only when the part's option for it is set.
        if (record.options & LayoutPart::kAltStylingOption)
            ApplyPartFill(part.EditAlternateStyle(), record.alternateFill, patterns.Store());
        if (list.AddPart(part).IsError()) return DBError(-1);
    }
    DBError error = list.Save(member);
    if (!error.IsError()) error = patterns.Save();
    return error;
}

// Converts the layouts still in old form and logs how many succeeded. Layouts already current are
// passed over, so running it again does not convert them twice. A file without layouts returns at
// once, with nothing logged.
DBError ConvertLayouts(KTPosition& root, DBLogger* logger) {
    KTPosition layouts;
    if (layouts.SetAnchor(root, KTAbstractKey::Concat<4>(KLayoutDefs, KItems)).IsError()) return {};
    KTKey<255> key;
    int64_t converted = 0;
    while (layouts.GetNext(key) != 0) {
        KTPosition member;
        if (member.SetAnchor(layouts, key).IsError()) continue;
        // Both tests are made before anything is written, because ConvertLayoutDefinition replaces
        // the very record the first one looks at, and the parts still depend on its answer.
        const bool oldDefinition = HasOldDefinition(member);
        const bool oldObjects = HasOldObjectList(member);
        if (!oldDefinition && !oldObjects) continue;
        DBError error;
        if (oldDefinition) error = ConvertLayoutDefinition(member);
        if (oldDefinition && !error.IsError()) error = ConvertPartDefinitions(member);
        if (oldObjects && !error.IsError()) error = ConvertLayoutObjects(member);
        if (error.IsError()) {
            if (logger)
                logger->Log(kLogGroup, kLogLayoutFailed,
                            {unistring::FromUTF8(std::to_string(error.GetError())), LayoutName(member)});
            // Old data that does not hold together fails that layout alone.
            if (error.GetError() != -1) return error;
            continue;
        }
        // Counts a layout once, however many of its pieces were old, and only when every step it
        // needed succeeded.
        ++converted;
    }
    if (logger)
        logger->Log(kLogGroup, kLogLayoutsConverted, {unistring::FromUTF8(std::to_string(converted))});
    return {};
}

} // namespace OldLayout
