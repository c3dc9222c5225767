#pragma once

#include "dbcore/DBError.h"
#include "dbcore/KTKey.h"
#include "files/conversion/LayoutStyleConversion.h"
#include "files/conversion/OldLayoutRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quarn {
class DBLogger;
class KTPosition;
class LayoutObject;
class ThemeDef;
} // namespace Quarn

/// Moves layouts kept as flat old object lists (a layout member's KList as one
/// value of records, groups and tab controls bracketed by start and end
/// records) to the current model: one object per record in a tree of parents,
/// stored as the layout's object store stores them.
namespace OldLayout {

/// One record of an old list with what the conversion works out for it.
struct ListEntry {
    ObjectRecord record;
    Quarn::KTSerialKey<9> key;
    std::unique_ptr<Quarn::LayoutObject> object;
    /// The matching bracket record; -1 for none.
    int partner{-1};
    /// The enclosing container record; -1 at the top.
    int parent{-1};
    /// Makes no object: bracket starts and the ends of tab controls and panels.
    bool notCreated{false};
    /// A group whose bounds follow its children.
    bool hasChildren{false};
    /// The record had no key and was given one.
    bool newKey{false};
    /// The object was read from the record its node keeps.
    bool fromNode{false};
    /// The object's format record, when its node keeps one.
    ObjectFormat format;
    bool formatRead{false};
};

/// The new object type an old kind makes; 0 for none.
int32_t NewObjectType(uint8_t kind);

class ObjectList {
public:
    std::vector<ListEntry> entries;
    /// The last object serial handed out, as the layout keeps it.
    uint64_t serial{0};
    bool serialMoved{false};

    bool Read(const std::string& bytes);
    /// `lastSerial`: the layout's last object serial. Records without a key
    /// get the following ones.
    bool AssignKeys(uint64_t lastSerial);
    /// Parents and partners from the brackets; false for a closing record
    /// whose innermost open bracket is of another kind, or none.
    bool BuildHierarchy();
    /// Records naming a portal are placed in it; groups with no members make
    /// no object.
    bool AssignPortalMembers();
    /// Each keyed record's format record from its node (`member` is the
    /// layout's node), when it keeps one that reads.
    void ReadFormats(Quarn::KTPosition& member);
    /// Makes the objects. `member` is the layout's node: an object whose node
    /// keeps a record of its own (its text, name, triggers and own looks,
    /// which the old list does not hold) is read from it; the list gives
    /// its bounds and its place among the others.
    bool CreateObjects(Quarn::KTPosition& member);
    /// Looks of objects made from their old records alone: pens and fills (a
    /// field's from its format record), rounded corners, a field's borders
    /// by its border bits, portal rows, rotation.
    /// Patterned fills become pictures of their pattern kept by `patterns`
    /// (the layout's), when it keeps them; otherwise their solid colour stays.
    void ConvertStyles(const PatternStore& patterns = {});
    /// Texts and fields made from old records take their format record's
    /// text looks; objects marked as conditionally formatted take the old
    /// conditions their node keeps (`member` is the layout's node).
    void ConvertTextFormats(Quarn::KTPosition& member);
};

/// The pictures of a layout's stored theme, where patterned fills are kept:
/// one picture for each pattern in each colour.
class LayoutPatterns {
public:
    /// The member's theme as stored; a theme that cannot be read keeps nothing.
    explicit LayoutPatterns(Quarn::KTPosition& member);
    ~LayoutPatterns();
    LayoutPatterns(const LayoutPatterns&) = delete;
    LayoutPatterns& operator=(const LayoutPatterns&) = delete;
    /// Keeps the pattern bitmap (once) and gives back its picture's key.
    bool Keep(const std::vector<uint8_t>& bitmap, uint64_t& pictureKey);
    PatternStore Store() {
        return [this](const std::vector<uint8_t>& bitmap, uint64_t& key) { return Keep(bitmap, key); };
    }
    /// Writes the theme back when a picture was added.
    Quarn::DBError Save();

private:
    Quarn::KTPosition& mMember;
    std::unique_ptr<Quarn::ThemeDef> mTheme;
    bool mReadable{false};
    bool mChanged{false};
};

/// Converts one layout member whose object list is in the old form; -1 for
/// old data that does not hold together (the member is then left as it was).
Quarn::DBError ConvertLayoutObjects(Quarn::KTPosition& member);

/// The member's old layout record (its KType, after the 1203 step took the
/// flag word away) and the layout flags that step left in the member's
/// private flags, as the current definition; -1 for a record cut short.
Quarn::DBError ConvertLayoutDefinition(Quarn::KTPosition& member);
/// The member's old part records (under KCustomList) as current parts; -1
/// for a record that is not one or parts out of their order.
Quarn::DBError ConvertPartDefinitions(Quarn::KTPosition& member);

/// Whether the member keeps its objects in the old form.
bool HasOldObjectList(Quarn::KTPosition& member);

/// Every layout of the file's root converted. A layout whose old data do not
/// hold together is logged (129/938 with -1 and the layout's name), left as it
/// was and out of the count logged at the end (129/928); the file's own
/// errors end the conversion.
Quarn::DBError ConvertLayouts(Quarn::KTPosition& root, Quarn::DBLogger* logger);

} // namespace OldLayout
