/*
 * Rewrites a database file in place so that its scripts, layouts and version number take the shape
 * an earlier file version used. WriteOlderForm is the way in: it opens the file, runs the steps
 * the target version calls for inside one transaction, stamps the version last and then commits or
 * aborts. The steps share no state but the file and a problem text, and a step that meets data the
 * old records cannot hold fails, so that nothing is committed half converted. The layout steps
 * load the current structures through the engine's own readers before they overwrite the values
 * those came from.
 */
#include "OlderForm.h"

#include "basekit/SwapStream.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBFileConverter.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVStyle.h"
#include "ovengine/OwnStyleRecord.h"

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace ovbuild {

using namespace Quarn;

// Takes exactly 7, 11 and the range from 1200 up to, but not including, the current version; 1199
// is refused, and so is the current version itself, which is no older form.
bool IsOlderFormVersion(int32_t version) {
    return version == 7 || version == 11 || (version >= 1200 && version < KTFile::kCurrentFileVersion);
}

namespace {

/// Scripts before 1203 kept one 32-bit word: the low member flags as they
/// are, "shown in the menu" as 0x2000 and the private flag as 0x4000.
DBError WriteScriptFlagWords(KTFile& file) {
    KTPosition root = file.GetRootPosition();
    KTPosition items;
    // A file without this branch has no scripts to convert, which counts as success.
    if (items.SetAnchor(root, KTAbstractKey::Concat<4>(KScriptDefs, KItems)).IsError()) return {};
    KTKey<255> key;
    DBError error;
    while (!error.IsError() && items.GetNext(key) != 0) {
        KTPosition item;
        if (item.SetAnchor(items, key).IsError()) continue;
        // Both start at zero because the results of the reads are ignored: a script without stored
        // flags then gets a word of 0.
        uint64_t member = 0, own = 0;
        (void)item.GetSwapped(KMemberFlags, member);
        (void)item.GetSwapped(KPrivateMemberFlags, own);
        // For example, member flags 0x9 with private flag 0x1 give 0x1, then 0x2000 and 0x4000 on
        // top: 0x6001. Other flag bits are dropped.
        uint32_t word = static_cast<uint32_t>(member & 0x7);
        if (member & 0x8) word |= 0x2000;
        if (own & 0x1) word |= 0x4000;
        // The word is stored before the two values it replaces are deleted, and the deletes run
        // only if that worked.
        error = item.PutSwapped(KType, word);
        if (!error.IsError()) (void)item.Delete(KMemberFlags);
        if (!error.IsError()) (void)item.Delete(KPrivateMemberFlags);
    }
    return error;
}


/// Before 1205 a layout kept its objects as one flat list of fixed records,
/// back to front: groups between a start and an end record, tab controls and
/// their panels likewise, the members of a portal naming the portal's place
/// in the list. Each object's node keeps its own record as it is (its text,
/// name and looks, which the fixed records do not hold); the list replaces
/// the order and the parents. Kinds the old list has no record for are kept
/// as external records, their members following them.
class OldListWriter {
public:
    // Keeps a reference to the store, so the store must outlive the writer. The records gather in
    // mStream, through mOut for swapped values and Raw for plain bytes.
    explicit OldListWriter(const LayoutObjectStore& store) : mStore(store), mOut(mStream) {}

    // Walks the whole object tree first and only then writes the count that stands in front, since
    // the number of records is known only after the walk. Meant for one call per writer: neither
    // the stream nor the count is reset.
    bool Write(std::string& bytes, std::string& problem) {
        Emit(LayoutObject::kNoObjectKey, -1);
        if (!mProblem.empty()) {
            problem = mProblem;
            return false;
        }
        std::ostringstream list;
        SwapOStream out(list);
        out.Put(static_cast<uint16_t>(mCount));
        bytes = list.str() + mStream.str();
        return true;
    }

private:
    void Raw(const uint8_t* bytes, size_t n) { mStream.write(reinterpret_cast<const char*>(bytes), std::streamsize(n)); }
    void Zeros(size_t n) { mStream << std::string(n, '\0'); }
    // Fills a fixed six-byte slot: the length byte, up to five key bytes, then zeros. A two-byte
    // key thus takes three bytes and three zeros. A longer key only notes the problem and the walk
    // goes on; Write throws the bytes away at the end.
    void Key(const KTAbstractKey& key) {
        if (key.GetLength() > 5) {
            mProblem = "a key too long for an old layout record";
            Zeros(6);
            return;
        }
        uint8_t raw[6]{};
        std::memcpy(raw, key.GetBytes(), key.GetLength() + 1u);
        Raw(raw, 6);
    }
    /// No pen, no fill: the objects' looks stay in their own records.
    void PenFill() {
        const uint8_t none[12] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
        Raw(none, 12);
    }
    // Writes the head shared by all record kinds and counts the record. Edges go out as top, left,
    // bottom, right, so x 10, y 20, width 100, height 30 become 20, 10, 50, 110. A null object
    // stands for a record that merely opens or closes a range and gets zero bounds and an empty
    // key. For kinds 14, 16 and 18 the length is the number of bytes the caller adds after the
    // head, so the two must change together.
    void Common(uint8_t kind, uint8_t length, const LayoutObject* object, int16_t portal) {
        const CoordRect bounds = object ? object->GetBounds() : CoordRect{};
        mOut.Put(static_cast<float>(bounds.y.Value()));
        mOut.Put(static_cast<float>(bounds.x.Value()));
        mOut.Put(static_cast<float>(bounds.y.Value() + bounds.height.Value()));
        mOut.Put(static_cast<float>(bounds.x.Value() + bounds.width.Value()));
        mOut.Put(kind);
        mOut.Put(length);
        // Two flag bits are stored inverted, so even a record without an object carries 0x30000000
        // here.
        mOut.Put(static_cast<uint32_t>((object ? object->GetFlags() : 0u) ^ 0x30000000u));
        mOut.Put(portal);
        mOut.Put(static_cast<int16_t>(object ? object->GetRotation() : 0));
        if (object)
            Key(object->GetKey());
        else
            Zeros(6);
        ++mCount;
    }

    // Writes the children of one parent in the store's order and recurses into containers, so
    // nesting turns into position in the list. The portal argument is the list index of the
    // nearest enclosing portal, or -1 outside any; groups, tabs and panels hand it on unchanged.
    void Emit(const KTAbstractKey& parent, int16_t portal) {
        for (const LayoutObject* object : mStore.GetChildren(parent)) {
            switch (object->GetType()) {
            case LayoutObject::kFieldObject: {
                Common(0, 0, object, portal);
                Key(object->GetFieldSpec().GetTableAliasKey());
                Key(object->GetFieldSpec().GetFieldKey());
                mOut.Put(static_cast<uint16_t>(object->GetFieldSpec().GetRepetition()));
                Zeros(2 + 2 + 1 + 1 + 6);
                break;
            }
            case LayoutObject::kTextObject:
                Common(1, 0, object, portal);
                Zeros(2);
                PenFill();
                break;
            case LayoutObject::kGraphicObject:
                Common(2, 0, object, portal);
                Zeros(6 + 2 + 4);
                PenFill();
                break;
            case LayoutObject::kLineObject:
            case LayoutObject::kRectangleObject:
            case LayoutObject::kRoundedRectangleObject:
            case LayoutObject::kOvalObject:
                // The line has its own kind number, 3; the other three shapes use their enumerator
                // value as the kind byte, so those values are part of the written format.
                Common(object->GetType() == LayoutObject::kLineObject ? 3 : uint8_t(object->GetType()), 0, object,
                       portal);
                PenFill();
                break;
            case LayoutObject::kGroupObject:
                // The opening record is anonymous; the group's bounds, flags and key go into the
                // closing record 8, after its members. Tab controls and panels do it the other way
                // round.
                Common(9, 0, nullptr, portal);
                Zeros(2);
                Emit(object->GetKey(), portal);
                Common(8, 0, object, portal);
                Zeros(14 + 2 + 2 + 4 + 6 + 2);
                break;
            case LayoutObject::kPortalObject: {
                const auto& portalObject = static_cast<const PortalLayoutObject&>(*object);
                // Must be taken before Common raises the count. With two records already written
                // the portal gets index 2, and its members carry 2 as their portal; a portal
                // nested inside replaces it for its own members.
                const int16_t index = static_cast<int16_t>(mCount);
                Common(11, 0, object, portal);
                Key(portalObject.GetTableAliasKey());
                mOut.Put(int16_t{0});
                mOut.Put(portalObject.GetRawRowCount());
                mOut.Put(portalObject.GetInitialRow());
                Zeros(6);
                PenFill();
                Emit(object->GetKey(), index);
                break;
            }
            case LayoutObject::kTabControlObject:
                Common(14, 18, object, portal);
                Zeros(6);
                PenFill();
                Emit(object->GetKey(), portal);
                Common(15, 0, nullptr, portal);
                break;
            case LayoutObject::kTabPanelObject:
                Common(16, 20, object, portal);
                Zeros(8);
                PenFill();
                Emit(object->GetKey(), portal);
                Common(17, 0, nullptr, portal);
                break;
            default:
                // No closing record follows, so the children simply come after it and still name
                // the enclosing portal, not this object.
                Common(18, 20, object, portal);
                Zeros(4 + 2 + 2);
                PenFill();
                Emit(object->GetKey(), portal);
                break;
            }
        }
    }

    const LayoutObjectStore& mStore;
    // Declared before mOut, which is constructed on top of it.
    std::ostringstream mStream;
    SwapOStream mOut;
    size_t mCount{0};
    std::string mProblem;
};

/// Writes old fixed-length keys: a length byte and up to `size - 1` bytes.
bool PutOldKey(std::ostream& out, const KTAbstractKey& key, size_t size) {
    // The length byte takes one place, so a six-byte slot holds keys of up to five bytes. On
    // failure nothing has been written to the stream.
    if (key.GetLength() >= size) return false;
    std::string raw(size, '\0');
    std::memcpy(raw.data(), key.GetBytes(), key.GetLength() + 1u);
    out << raw;
    return true;
}

// True if the value survives the trip through a float: 0.5 does, 0.1 does not, and neither does
// NaN, which equals nothing.
bool IsFloat(double value) {
    return static_cast<double>(static_cast<float>(value)) == value;
}

// Gives a style's serialised form, used to compare two styles as a whole.
std::string StyleBytes(const OVStyle& style) {
    std::ostringstream bytes;
    SwapOStream out(bytes);
    WriteOwnStyle(out, style);
    return bytes.str();
}

/// A part's style as an old fill: none for an empty style, solid for a
/// style of one opaque background colour; false for looks a fill cannot hold.
bool OldFillOf(const OVStyle& style, const OVStyle::Color& color, uint8_t fill[6]) {
    // Byte 0 is the kind, 1 for none and 2 for solid; bytes 2 to 4 hold red, green and blue, and
    // the others stay zero. After a false result the contents are not to be used.
    std::memset(fill, 0, 6);
    fill[0] = 1;
    const std::string held = StyleBytes(style);
    if (held == StyleBytes(OVStyle())) return true;
    if (color.alpha != 1.0f) return false;
    const float channels[3] = {color.red, color.green, color.blue};
    for (int i = 0; i < 3; ++i) {
        const float byte = std::round(channels[i] * 255.0f);
        if (byte < 0 || byte > 255) return false;
        fill[2 + i] = static_cast<uint8_t>(byte);
    }
    fill[0] = 2;
    // Rebuilds the style a reader would get from the rounded bytes and compares it with the
    // original. This turns down a style with any further attribute in its serialised form, not
    // just a wrong colour.
    OVStyle solid;
    solid.Set(OVStyle::kBackgroundColor,
              OVStyle::Color{fill[2] / 255.0f, fill[3] / 255.0f, fill[4] / 255.0f, 1.0f});
    return StyleBytes(solid) == held;
}

/// Before 1205 a layout's own record was fixed: its table occurrence, its
/// width, view, column widths and counts; before 1203 with the layout's
/// flags in one word in front (the member flags in the top bits, the
/// layout's own below). Its parts were fixed records too, with a fill each
/// for their looks.
DBError WriteOldLayoutRecords(KTFile& file, uint16_t version, std::string& problem) {
    KTPosition root = file.GetRootPosition();
    KTPosition layouts;
    if (layouts.SetAnchor(root, KTAbstractKey::Concat<4>(KLayoutDefs, KItems)).IsError()) return {};
    KTKey<255> key;
    // Sets the text and yields the error in one step, so the caller's transaction is aborted with
    // a reason.
    const auto refuse = [&problem](const std::string& what) {
        problem = what;
        return DBError(DBError::kInvalidRequest);
    };
    while (layouts.GetNext(key) != 0) {
        KTPosition member;
        if (member.SetAnchor(layouts, key).IsError()) continue;
        std::vector<uint8_t> type;
        // Entries with no such value, or with one of four bytes or fewer, hold no layout
        // definition to convert and stay as they are.
        if (member.Get(KType, type) == 0 || type.size() <= 4) continue;
        OVLayout::LayoutDef def;
        DBError error = OVLayout::ReadDefinition(member, def);
        if (error.IsError()) return error;
        if (!IsFloat(def.baseWidth.Value()) || !IsFloat(def.columnWidth.Value()) ||
            !IsFloat(def.newFieldColumnWidth.Value()))
            return refuse("a layout width an old layout record cannot hold");

        // Whether the layout may be shown as a table went with its view; the
        // other flags were the layout's own.
        const bool tableAllowed = (def.flags & OVLayout::kTableViewFlag) != 0;
        // The table view flag is taken out here because it travels in the view word below.
        const uint64_t own = def.flags & ~uint64_t{OVLayout::kTableViewFlag};
        std::ostringstream bytes;
        SwapOStream out(bytes);
        if (version < 1203) {
            uint64_t memberFlags = 0;
            (void)member.GetSwapped(KMemberFlags, memberFlags);
            uint32_t word = static_cast<uint32_t>(own);
            // The test for both bits must come first, as 0x5 would also pass the test for 0x1.
            // Member flags 0x9 give 0x8000000 and 0x2000, together 0x8002000.
            if ((memberFlags & 0x5) == 0x5)
                word |= 0x18000000;
            else if (memberFlags & 0x1)
                word |= 0x8000000;
            else if (memberFlags & 0x2)
                word |= 0x10000000;
            if (memberFlags & 0x8) word |= 0x2000;
            std::vector<uint8_t> name;
            (void)member.Get(KName, name);
            const bool separator = name.size() == 1 && name[0] == '-';
            // Converts the word back the way an old file is read and compares both halves. This
            // catches flags lost in the cast to 32 bits or in combinations without a bit of their
            // own, such as 0x4 alone. The converter also needs to know whether the layout is named
            // "-".
            const auto back = DBFileConverter::ConvertLayoutFlagWord(word, separator);
            if (back.member != memberFlags || back.own != own)
                return refuse("layout flags an old flag word cannot hold");
            out.Put(word);
        }
        if (!PutOldKey(bytes, def.tableAliasKey, 6)) return refuse("a key too long for an old layout record");
        bytes << std::string(8, '\0');
        out.Put(static_cast<float>(def.baseWidth.Value()));
        // A view style of 2 with the table view allowed becomes 0x102.
        out.Put(static_cast<uint16_t>(def.viewStyle | (tableAllowed ? 0x100 : 0)));
        out.Put(36.0f);
        out.Put(36.0f);
        out.Put(static_cast<float>(def.columnWidth.Value()));
        out.Put(static_cast<float>(def.newFieldColumnWidth.Value()));
        // No pen: the layout's looks stay in its own background record.
        const uint8_t pen[6] = {1, 1, 0, 0, 0, 0};
        bytes.write(reinterpret_cast<const char*>(pen), 6);
        out.Put(static_cast<float>(def.columnCount));
        out.Put(static_cast<float>(def.customRowHeight));
        const std::string record = bytes.str();
        error = member.Put(KType, record.data(), static_cast<uint32_t>(record.size()));
        // Below 1203 the word in the record has replaced both flag values; from 1203 on the
        // layout's own flags stay a separate value, rewritten without the table view flag.
        if (!error.IsError() && version < 1203) {
            (void)member.Delete(KMemberFlags);
            (void)member.Delete(KPrivateMemberFlags);
        } else if (!error.IsError()) {
            error = member.PutSwapped(KPrivateMemberFlags, own);
        }
        if (error.IsError()) return error;

        LayoutPartList parts;
        error = parts.Load(member);
        if (error.IsError()) return error;
        KTPosition list;
        // An error here is picked up by the check at the top of the loop.
        if (parts.GetCount() > 0) error = list.SetAnchor(member, KCustomList);
        int32_t number = 0;
        for (const LayoutPart& part : parts) {
            if (error.IsError()) break;
            const double height = part.GetHeight().Value();
            // The type must fit one signed byte and the height must be a whole number of at most
            // 32767; a height of 36.5 is refused rather than rounded.
            if (part.GetType() < -128 || part.GetType() > 127 || height != std::floor(height) ||
                height > 32767)
                return refuse("a part an old part record cannot hold");
            std::ostringstream partBytes;
            SwapOStream partOut(partBytes);
            partOut.Put(uint8_t{37});
            partOut.Put(static_cast<char>(part.GetType()));
            partOut.Put(static_cast<int16_t>(part.GetOptions()));
            partOut.Put(part.GetBreakCount());
            partOut.Put(static_cast<int16_t>(height));
            partOut.Put(static_cast<int16_t>(part.GetTop().Value()));
            if (!PutOldKey(partBytes, part.GetBreakField().GetTableAliasKey(), 6) ||
                !PutOldKey(partBytes, part.GetBreakField().GetFieldKey(), 8))
                return refuse("a key too long for an old part record");
            partBytes << std::string(2, '\0');
            uint8_t fill[6], alternate[6];
            const bool alternateStyled = part.GetOptions() & LayoutPart::kAltStylingOption;
            // With alternate styling switched off, the alternate fill must come out as none; a
            // style kept there unused is refused as well.
            if (!OldFillOf(part.GetStyle(), part.GetBackgroundColor(), fill) ||
                !OldFillOf(part.GetAlternateStyle(), part.GetAlternateBackgroundColor(), alternate) ||
                (!alternateStyled && alternate[0] != 1))
                return refuse("part looks an old fill cannot hold");
            partBytes.write(reinterpret_cast<const char*>(fill), 6);
            partBytes.write(reinterpret_cast<const char*>(alternate), 6);
            // Parts are numbered from 1 in list order, so the third part's record goes to serial
            // key 3, under its type entry.
            KTKey<255> entry(KTSerialKey<5>(static_cast<uint64_t>(++number)));
            entry.Append(KType);
            const std::string partRecord = partBytes.str();
            error = list.Put(entry, partRecord.data(), static_cast<uint32_t>(partRecord.size()));
        }
        if (error.IsError()) return error;
    }
    return {};
}

DBError WriteOldObjectLists(KTFile& file, std::string& problem) {
    KTPosition root = file.GetRootPosition();
    KTPosition layouts;
    if (layouts.SetAnchor(root, KTAbstractKey::Concat<4>(KLayoutDefs, KItems)).IsError()) return {};
    KTKey<255> key;
    while (layouts.GetNext(key) != 0) {
        KTPosition member;
        if (member.SetAnchor(layouts, key).IsError()) continue;
        LayoutObjectStore store;
        DBError error = store.Load(member);
        if (error.IsError()) return error;
        // A layout without objects keeps its list entry untouched.
        if (store.GetCount() == 0) continue;
        std::string bytes;
        if (!OldListWriter(store).Write(bytes, problem)) return DBError(DBError::kInvalidRequest);
        // The whole branch is removed before a single value takes its place, which is possible
        // because the store has already been loaded from it.
        error = member.Delete(KList);
        if (!error.IsError()) error = member.Put(KList, bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (error.IsError()) return error;
    }
    return {};
}

} // namespace

// Converts the file at the path and returns whether that worked. The steps add up as the version
// goes down: 1205 and later only get the new version number, 1203 and 1204 also the old lists and
// layout records, 1200 to 1202 the flag words too, and 7 and 11 the base directories entry on top.
// Pass the problem text in empty, since text already there keeps the general error message from
// being set.
bool WriteOlderForm(const std::string& path, uint16_t version, std::string& problem) {
    if (!IsOlderFormVersion(version)) {
        problem = "no older form of version " + std::to_string(version);
        return false;
    }
    KTFile file;
    DBError error = file.Open(UniversalPath::FromPlatform(path), true);
    if (!error.IsError()) error = file.BeginTransaction();
    if (!error.IsError() && version < 1203) error = WriteScriptFlagWords(file);
    if (!error.IsError() && version < 1205) error = WriteOldObjectLists(file, problem);
    if (!error.IsError() && version < 1205) error = WriteOldLayoutRecords(file, version, problem);
    if (!error.IsError() && version < 1200) {
        KTPosition root = file.GetRootPosition();
        error = root.Put(KBaseDirectories);
    }
    // Stamped inside the same transaction, so the version number and the converted data are
    // committed together.
    if (!error.IsError()) error = file.SetFormatVersion(version);
    if (!error.IsError())
        error = file.CommitTransaction();
    else if (file.IsOpen())
        (void)file.AbortTransaction();
    // Closing happens on every path past the version check; its error counts only if nothing
    // failed earlier, so the first cause is the one reported.
    const DBError closed = file.Close();
    if (!error.IsError()) error = closed;
    if (error.IsError() && problem.empty()) problem = "the older form could not be written (error " + std::to_string(error.GetError()) + ")";
    return !error.IsError();
}

} // namespace ovbuild
