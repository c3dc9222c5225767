// Layouts kept as flat old object lists brought into the object tree: the
// brackets and portal places become parents, and a converted member loads as
// a layout's objects do.
#include "basekit/ResourceModule.h"
#include "basekit/SwapStream.h"
#include "basekit/TextStyles.h"
#include "basekit/Unicode.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBLogger.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "files/conversion/LayoutModelConversion.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/LayoutPart.h"
#include "ovengine/OVLayout.h"
#include "ovengine/ThemeDef.h"
#include "testing/TemporaryFolder.h"
#include "viewkit/PictureCodecs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Quarn;

/// One old record: its kind, bounds, key serial (0 for none) and portal place.
struct Old {
    // The tests show what a kind does: 9 opens a group and 8 closes it, 14 and 15 bracket a tab
    // control, 16 and 17 a panel, 11 is a portal and 0 a field.
    uint8_t kind;
    // The order here is left, top, width, height, while a stored record has top, left, bottom,
    // right; ListBytes converts between them.
    float left, top, width, height;
    uint32_t serial{0};
    // Place of the portal the object lies in, counted from 0, or -1 for an object outside portals.
    int16_t portal{-1};
    // 1 is an empty fill and 2 a solid one; 7 and 12 are patterns. It has an effect only for kinds
    // whose body carries a pen and fill. {5, 10, 10, 20, 20, 3, -1, 7} is thus kind 5 with key
    // serial 3, no portal and pattern 7.
    uint8_t fillPattern{2};
};

// Builds the value stored under KList: a 16-bit record count, then for each record a 32-byte head
// and a body whose size depends on the kind. Numbers go through `out` and raw bytes straight to
// `stream`; both end in the same stream, so the order of the statements is the layout of the
// record.
std::string ListBytes(const std::vector<Old>& records) {
    std::ostringstream stream;
    SwapOStream out(stream);
    out.Put(static_cast<uint16_t>(records.size()));
    for (const Old& r : records) {
        out.Put(r.top);
        out.Put(r.left);
        out.Put(r.top + r.height);
        out.Put(r.left + r.width);
        out.Put(r.kind);
        // For kinds 14 and 16 this equals the body written below: 6 + 12 = 18 and 8 + 12 = 20
        // bytes. Kinds such as 1 or 5 store 0 here although a body follows, so a reader has to
        // know their size from the kind.
        const uint8_t length = r.kind == 14 ? 18 : r.kind == 16 || r.kind == 18 ? 20 : 0;
        out.Put(length);
        out.Put(uint32_t{0x30000000});
        out.Put(r.portal);
        out.Put(int16_t{0});
        const KTSerialKey<9> key(r.serial);
        // The key slot is six bytes wide with or without a key. A record without one gets six
        // zeros, which leaves it to the conversion to give it a serial.
        stream.write(reinterpret_cast<const char*>(key.GetBytes()), r.serial ? 6 : 0);
        if (!r.serial) stream << std::string(6, '\0');
        // Six bytes of pen, then six of fill: the pattern at byte 6 and the colour at bytes 8 to
        // 10, here white. The explicit length 12 is needed because the literal holds zero bytes,
        // at which the string would otherwise end.
        std::string penFill("\x02\x01\x00\x00\x00\x00\x02\x00\xff\xff\xff\x00", 12);
        penFill[6] = static_cast<char>(r.fillPattern);
        switch (r.kind) {
        // The comma operators keep the raw zeros and the swapped numbers of one body in sequence
        // within a single statement.
        case 0: stream << std::string(6 + 6, '\0'), out.Put(uint16_t{1}), stream << std::string(12, '\0'); break;
        case 1: stream << std::string(2, '\0') << penFill; break;
        case 3: case 5: case 6: case 7: stream << penFill; break;
        case 8: stream << std::string(30, '\0'); break;
        case 9: stream << std::string(2, '\0'); break;
        case 11: stream << std::string(6, '\0'), out.Put(int16_t{0}), out.Put(int16_t{3}), out.Put(int16_t{1}),
                 stream << std::string(6, '\0') << penFill; break;
        case 14: stream << std::string(6, '\0') << penFill; break;
        case 16: stream << std::string(8, '\0') << penFill; break;
        default: break;
        }
    }
    return stream.str();
}

// Runs the steps of the conversion that need no file: reading, numbering the keyless records, then
// building the tree. Reading and numbering must succeed for every caller, so they are checked
// here; a failed build is a legitimate outcome and goes back through `built`. Portal members are
// assigned only once the brackets have been resolved. The checks are EXPECT because a fatal
// assertion cannot be used in a function that returns a value.
OldLayout::ObjectList Structured(const std::vector<Old>& records, bool& built) {
    OldLayout::ObjectList list;
    EXPECT_TRUE(list.Read(ListBytes(records)));
    EXPECT_TRUE(list.AssignKeys(100));
    built = list.BuildHierarchy() && list.AssignPortalMembers();
    return list;
}

// Checks the tree without a file. `parents` holds, for each record, the index of its parent in the
// same list, or -1 at the top; `made` tells whether the record yields an object. A group is made
// from its end record, so its members point forward: in the first case records 1 and 2 have parent
// 3, and the start at 0 makes nothing. A tab control and its panel are made from their start
// records, so there the parents point back.
TEST(LayoutModelConversion, BracketsAndPortalPlacesBecomeParents) {
    struct Case {
        const char* name;
        std::vector<Old> records;
        bool builds;
        std::vector<int> parents;
        std::vector<bool> made;
    };
    const Case cases[] = {
        {"a group start, objects and an end make one group",
         {{9, 0, 0, 0, 0}, {5, 10, 10, 20, 20}, {1, 40, 10, 20, 20}, {8, 10, 10, 50, 20}},
         true, {-1, 3, 3, -1}, {false, true, true, true}},
        {"a tab control with one panel holding an object",
         {{14, 0, 0, 200, 100}, {16, 0, 20, 200, 80}, {5, 10, 30, 20, 20}, {17, 0, 0, 0, 0}, {15, 0, 0, 0, 0}},
         true, {-1, 0, 1, 0, -1}, {true, true, true, false, false}},
        {"an end whose innermost start is of another kind fails", {{9, 0, 0, 0, 0}, {15, 0, 0, 0, 0}}, false, {}, {}},
        {"an end without a start fails", {{8, 0, 0, 0, 0}}, false, {}, {}},
        {"a group start without an end leaves its members at the top",
         {{5, 0, 0, 10, 10}, {9, 0, 0, 0, 0}, {1, 0, 0, 10, 10}}, true, {-1, -1, -1}, {true, false, true}},
        {"a member naming a portal's place lies in the portal",
         {{11, 0, 0, 100, 90}, {0, 0, 0, 50, 30, 0, 0}}, true, {-1, 0}, {true, true}},
        {"an empty group makes no object", {{9, 0, 0, 0, 0}, {8, 0, 0, 10, 10}}, true, {-1, -1}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool built = false;
        const OldLayout::ObjectList list = Structured(c.records, built);
        EXPECT_EQ(built, c.builds);
        // A list that failed to build has no parents worth comparing, and the failing cases leave
        // their expectations empty.
        if (!built || !c.builds) continue;
        for (size_t i = 0; i < c.parents.size(); ++i) {
            EXPECT_EQ(list.entries[i].parent, c.parents[i]) << i;
            EXPECT_EQ(!list.entries[i].notCreated, c.made[i]) << i;
        }
    }
}

// Gives each test a new database file with one layout, serial 1, and the English texts as the
// current resource module. The tests write old records below `member`, convert it and load the
// result through the classes that read current layouts.
class LayoutMemberConversion : public ::testing::Test {
protected:
    void SetUp() override {
        // The log's texts come from the program's English module.
        previous = ResourceModule::GetCurrent();
        const char* bin = std::getenv("OV_TEST_BIN_DIR");
        std::shared_ptr<const ResourceModule> english;
        ASSERT_EQ(ResourceModule::Load(UniversalPath::FromPlatform(std::string(bin ? bin : ".") +
                                                                   "/English/OVRsrc.DLL"),
                                       english)
                      .GetError(),
                  0);
        ResourceModule::SetCurrent(english);
        // A fatal failure here keeps the test body from running, while TearDown still runs.
        ASSERT_FALSE(file.Create(UniversalPath::FromPlatform(folder.Append("layouts.ovk"))).IsError());
        KTPosition root = file.GetRootPosition();
        ASSERT_FALSE(member.PutAnchor(root, KTAbstractKey::Concat<4>(KLayoutDefs, KItems)).IsError());
        // `member` is anchored below itself: the first call put it at the list of layouts, and
        // this one moves it down to the layout with serial 1.
        ASSERT_FALSE(member.PutAnchor(member, KTSerialKey<9>(1)).IsError());
        KTPosition items;
        ASSERT_FALSE(items.PutAnchor(member, KItems).IsError());
        // The last object serial given out in this layout. Keys made by a conversion go on from
        // here, so two keyless records get 8 and 9 and leave the counter at 9, while a conversion
        // that fails must leave it at 7.
        ASSERT_FALSE(items.PutSwapped(KSerNum, uint32_t{7}).IsError());
    }
    // Stores the records as the layout's old object list, in place of one already there. A failed
    // assertion leaves only this helper, not the test that called it.
    void PutList(const std::vector<Old>& records) {
        const std::string bytes = ListBytes(records);
        ASSERT_FALSE(member.Put(KList, bytes.data(), static_cast<uint32_t>(bytes.size())).IsError());
    }
    // Opens the items again on each call, so the value is what the conversion left in the file.
    uint32_t Serial() {
        uint32_t serial = 0;
        KTPosition items;
        EXPECT_FALSE(items.SetAnchor(member, KItems).IsError());
        (void)items.GetSwapped(KSerNum, serial);
        return serial;
    }
    // Puts back the module that SetUp found, since the current module is shared by all tests of
    // the process.
    void TearDown() override { ResourceModule::SetCurrent(previous); }
    std::shared_ptr<const ResourceModule> previous;
    // Members are destroyed in reverse order: the position goes before its file, and the file
    // before the folder that holds it on disk.
    Testing::TemporaryFolder folder;
    KTFile file;
    KTPosition member;
};

// The group takes key 5 from its end record, and the objects with keys 3 and 4 become its
// children. The line after the bracket stays outside.
TEST_F(LayoutMemberConversion, AConvertedMemberLoadsItsObjectsInTheirGroup) {
    PutList({{9, 0, 0, 0, 0}, {5, 10, 10, 20, 20, 3}, {6, 40, 10, 20, 50, 4}, {8, 10, 10, 50, 50, 5},
             {3, 100, 100, 50, 1}});
    ASSERT_TRUE(OldLayout::HasOldObjectList(member));
    ASSERT_FALSE(OldLayout::ConvertLayoutObjects(member).IsError());
    // The old list is gone after a successful conversion, so its absence marks a layout as
    // converted.
    EXPECT_FALSE(OldLayout::HasOldObjectList(member));
    LayoutObjectStore store;
    ASSERT_FALSE(store.Load(member).IsError());
    // Five records make four objects, because the group's start record makes none.
    ASSERT_EQ(store.GetCount(), 4u);
    const LayoutObject* group = store.Get(KTSerialKey<9>(5));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetType(), LayoutObject::kGroupObject);
    EXPECT_EQ(store.GetChildren(KTSerialKey<9>(5)).size(), 2u);
    const LayoutObject* rounded = store.Get(KTSerialKey<9>(4));
    ASSERT_TRUE(rounded);
    // The record stores edges, top 10 and bottom 60, so the height of 50 shows that they were
    // turned back into a size.
    EXPECT_EQ(rounded->GetBounds().height, 50);
    // std::get_if returns null both for a null pointer and for a value of another type, so one
    // check covers a missing property and a wrong one.
    const auto* radius = std::get_if<OVStyle::Length>(
        rounded->GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderTopLeftRadius));
    ASSERT_TRUE(radius);
    EXPECT_DOUBLE_EQ(radius->value, 4);
    // The group start and the line had no key: both were given one.
    EXPECT_EQ(Serial(), 9u);
}

// A field's pen is kept in its format record, with the bits of the sides
// that draw a border: the others draw none.
TEST_F(LayoutMemberConversion, AFieldTakesItsPenAndItsBordersFromItsFormatRecord) {
    PutList({{0, 10, 10, 100, 20, 3}});
    // Builds the format record by hand in stored order: character style, paragraph style, a run of
    // zeros, the border bits, then pen and fill. The bits lie at a fixed distance behind the two
    // styles, so a change to what either style writes moves them.
    std::ostringstream stream;
    SwapOStream out(stream);
    CharacterStyle().Write(out);
    out.Put(uint16_t{0});
    ParagraphStyle().Write(out);
    stream << std::string(58 + 90 + 60, '\0');
    out.Put(uint16_t{0});
    // These two bits turn on the top and bottom sides, as the expectations below show; left and
    // right stay off.
    out.Put(uint8_t{0x1 | 0x4});
    stream << std::string("\x02\x01\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00", 12) << std::string(6, '\0');
    // The format lies under the object's own serial within the layout's items, so the 3 here must
    // match the serial of the record in the list.
    KTKey<255> format(KItems);
    format.Append(KTSerialKey<9>(3));
    format.Append(KFormat);
    const std::string bytes = stream.str();
    ASSERT_FALSE(member.Put(format, bytes.data(), static_cast<uint32_t>(bytes.size())).IsError());

    ASSERT_FALSE(OldLayout::ConvertLayoutObjects(member).IsError());
    LayoutObjectStore store;
    ASSERT_FALSE(store.Load(member).IsError());
    const LayoutObject* field = store.Get(KTSerialKey<9>(3));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->GetType(), LayoutObject::kFieldObject);
    const OVStyle& style = field->GetOwnStyle();
    // Gives -1 when the side has no such property or it holds something other than an integer.
    const auto borderStyle = [&](OVStyle::Property property) {
        const auto* value = std::get_if<int32_t>(style.Find(OVStyle::kSelf, OVStyle::kNormal, property));
        return value ? *value : -1;
    };
    EXPECT_EQ(borderStyle(OVStyle::kBorderTopStyle), OVStyle::kBorderSolid);
    EXPECT_EQ(borderStyle(OVStyle::kBorderBottomStyle), OVStyle::kBorderSolid);
    EXPECT_EQ(borderStyle(OVStyle::kBorderLeftStyle), OVStyle::kBorderNone);
    EXPECT_EQ(borderStyle(OVStyle::kBorderRightStyle), OVStyle::kBorderNone);
    const auto* width = std::get_if<OVStyle::Length>(style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderTopWidth));
    ASSERT_TRUE(width);
    EXPECT_EQ(width->value, 1);
}

// A patterned fill is kept as a picture of its pattern in the layout's theme,
// once for each pattern and colour; solid and empty fills keep none.
TEST_F(LayoutMemberConversion, PatternedFillsBecomePicturesOfTheLayout) {
    // All five objects share one fill colour, so the pattern alone decides how many pictures are
    // needed: 7 twice and 12 once make two, while the solid 2 and the empty 1 make none.
    PutList({{5, 10, 10, 20, 20, 3, -1, 7}, {6, 40, 10, 20, 20, 4, -1, 7}, {5, 70, 10, 20, 20, 5, -1, 12},
             {5, 100, 10, 20, 20, 6, -1, 2}, {5, 130, 10, 20, 20, 7, -1, 1}});
    ASSERT_FALSE(OldLayout::ConvertLayoutObjects(member).IsError());
    LayoutObjectStore store;
    ASSERT_FALSE(store.Load(member).IsError());
    ThemeDef theme;
    ASSERT_FALSE(theme.Read(member).IsError());
    // Follows an object's background image to the picture in the theme. Null means that the
    // object, a single library image or the picture itself was not found. The pointer leads into
    // `theme`, so two objects sharing a picture give equal pointers.
    const auto picture = [&](uint32_t serial) -> const ThemeDef::Picture* {
        const LayoutObject* object = store.Get(KTSerialKey<9>(serial));
        if (!object) return nullptr;
        const auto* images = std::get_if<std::vector<OVStyle::Image>>(
            object->GetOwnStyle().Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundImage));
        if (!images || images->size() != 1 || images->front().type != OVStyle::kLibraryPicture) return nullptr;
        return theme.GetPicture(images->front().pictureKey);
    };
    struct Case {
        uint32_t serial;
        uint8_t pattern; // 0: no picture
    };
    for (const Case c : {Case{3, 7}, Case{4, 7}, Case{5, 12}, Case{6, 0}, Case{7, 0}}) {
        SCOPED_TRACE(c.serial);
        const ThemeDef::Picture* kept = picture(c.serial);
        // Works both ways: a pattern must have a picture, and a solid or empty fill must not.
        ASSERT_EQ(kept != nullptr, c.pattern != 0);
        if (!kept) continue;
        std::vector<uint8_t> bitmap;
        // The three 0xFF values are the white that ListBytes puts into every fill; the kept
        // picture must match the generated bitmap byte for byte.
        ASSERT_FALSE(OldLayout::MakePatternBitmap(c.pattern, 0xFF, 0xFF, 0xFF, bitmap).IsError());
        EXPECT_EQ(kept->bytes, bitmap);
        EXPECT_EQ(kept->bytes.size(), 310u);
        // The layout draws it as it draws its other pictures.
        const IImage::Ptr drawn = PictureCodecs::Decode(kept->bytes);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->GetWidth(), 8);
        EXPECT_EQ(drawn->GetHeight(), 8);
    }
    EXPECT_EQ(picture(3), picture(4)) << "one picture for one pattern and colour";
    // Relies on picture keys counting up from 1: patterns 7 and 12 use 1 and 2, so a separate
    // picture for the second object with pattern 7 would have needed a 3.
    EXPECT_FALSE(theme.GetPicture(3)) << "two pictures kept in all";
}

// A conversion that fails must not have written anything. The first list reads well but closes a
// tab control that was never opened; its end record has no key, so a counter stored before the
// tree was built would show up as 8 in the last check.
TEST_F(LayoutMemberConversion, OldDataThatDoesNotHoldTogetherLeavesTheMemberAsItWas) {
    PutList({{5, 10, 10, 20, 20, 3}, {15, 0, 0, 0, 0}});
    EXPECT_EQ(OldLayout::ConvertLayoutObjects(member).GetError(), -1);
    EXPECT_TRUE(OldLayout::HasOldObjectList(member));
    std::string cut = ListBytes({{5, 10, 10, 20, 20, 3}, {5, 10, 10, 20, 20, 4}});
    // Each record takes 32 + 12 bytes, so the list is 2 + 88 = 90 bytes long. Dropping five cuts
    // into the fill of the second record, while the count still promises two.
    cut.resize(cut.size() - 5);
    ASSERT_FALSE(member.Put(KList, cut.data(), static_cast<uint32_t>(cut.size())).IsError());
    EXPECT_EQ(OldLayout::ConvertLayoutObjects(member).GetError(), -1) << "a truncated list";
    EXPECT_EQ(Serial(), 7u);
}

// A layout whose old list does not hold together is logged and left alone;
// the others convert, and the count of converted layouts ends the log.
TEST_F(LayoutMemberConversion, EveryLayoutOfTheFileConvertsAndABrokenOneIsLoggedAlone) {
    // A lone group end, which cannot be built into a tree.
    PutList({{8, 0, 0, 0, 0}});
    KTPosition root = file.GetRootPosition();
    KTPosition second;
    ASSERT_FALSE(second.PutAnchor(root, KTAbstractKey::Concat<4>(KLayoutDefs, KItems)).IsError());
    ASSERT_FALSE(second.PutAnchor(second, KTSerialKey<9>(2)).IsError());
    // Names are stored compressed, and the log must show the name in readable form again.
    const std::string name = Unicode::CompressSCSU(u"Broken");
    ASSERT_FALSE(member.Put(KName, name.data(), static_cast<uint32_t>(name.size())).IsError());
    // Both records bring their own keys, so this layout needs no serial counter.
    const std::string bytes = ListBytes({{5, 10, 10, 20, 20, 3}, {1, 10, 40, 20, 20, 4}});
    ASSERT_FALSE(second.Put(KList, bytes.data(), static_cast<uint32_t>(bytes.size())).IsError());

    const std::string logPath = folder.Append("log.txt");
    {
        DBLogger logger(UniversalPath::FromPlatform(logPath));
        // The broken layout does not make the whole call fail; the log is where it is reported.
        ASSERT_FALSE(OldLayout::ConvertLayouts(root, &logger).IsError());
        // The flush and the end of the block, which destroys the logger, come before the log is
        // opened for reading below.
        logger.Flush();
    }
    EXPECT_TRUE(OldLayout::HasOldObjectList(member));
    EXPECT_FALSE(OldLayout::HasOldObjectList(second));
    LayoutObjectStore store;
    ASSERT_FALSE(store.Load(second).IsError());
    EXPECT_EQ(store.GetCount(), 2u);
    std::ifstream in(logPath);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(log.find("\"Broken\" could not be converted (error -1)"), std::string::npos) << log;
    EXPECT_NE(log.find("Layouts converted: 1."), std::string::npos) << log;
}

/// An old layout record: table occurrence key serial 3, member key, the
/// values C and D, origin and size, the pen and values F and G.
std::string LayoutRecordBytes(float width, uint16_t view, float columnWidth, float newFieldWidth,
                              float columns, float rowHeight) {
    std::ostringstream stream;
    SwapOStream out(stream);
    const KTSerialKey<9> table(3);
    stream.write(reinterpret_cast<const char*>(table.GetBytes()), table.GetLength() + 1);
    // Fills the key slot up to six bytes. The subtraction is unsigned, so the encoded key has to
    // fit the slot: a longer one would wrap round to a huge length.
    stream << std::string(6 - (table.GetLength() + 1u), '\0') << std::string(8, '\0');
    out.Put(width);
    out.Put(view);
    out.Put(36.0f);
    out.Put(36.0f);
    out.Put(columnWidth);
    out.Put(newFieldWidth);
    stream << std::string("\x02\xFF\x80\x80\x80\x00", 6);
    out.Put(columns);
    out.Put(rowHeight);
    return stream.str();
}

/// An old part record: mark, type, options, break count, height, top, the
/// break field's keys (serials 4 and 5), a fill and an alternate fill.
std::string PartRecordBytes(uint8_t mark, int8_t type, int16_t options, int16_t height,
                            const std::string& fill, const std::string& alternate) {
    std::ostringstream stream;
    SwapOStream out(stream);
    out.Put(mark);
    out.Put(static_cast<char>(type));
    out.Put(options);
    out.Put(int16_t{2});
    out.Put(height);
    out.Put(int16_t{0});
    for (uint64_t serial : {4u, 5u}) {
        const KTSerialKey<9> key(serial);
        stream.write(reinterpret_cast<const char*>(key.GetBytes()), key.GetLength() + 1);
        // The slot for the table occurrence key, serial 4, is six bytes wide, and the one for the
        // field key, serial 5, is eight.
        stream << std::string((serial == 4 ? 6 : 8) - (key.GetLength() + 1u), '\0');
    }
    stream << std::string(2, '\0') << fill << alternate;
    return stream.str();
}

// The layout's own old record becomes its definition, with the layout flags
// the flag word left in the member's private flags and the table view's
// permission its view carried; a record cut short or out of range is -1.
TEST_F(LayoutMemberConversion, TheOldLayoutRecordBecomesTheDefinition) {
    const std::string record = LayoutRecordBytes(612, OVLayout::kListView | 0x100, 150, 90, 2, 24);
    ASSERT_FALSE(member.Put(KType, record.data(), static_cast<uint32_t>(record.size())).IsError());
    // The conversion moves these flags into the definition and adds the permission from bit 0x100
    // of the view, then leaves 0 in the member.
    ASSERT_FALSE(member.PutSwapped(KPrivateMemberFlags, uint64_t{0xFFFFFFFF80008000}).IsError());
    ASSERT_FALSE(OldLayout::ConvertLayoutDefinition(member).IsError());
    OVLayout::LayoutDef def;
    ASSERT_FALSE(OVLayout::ReadDefinition(member, def).IsError());
    EXPECT_EQ(def.tableAliasKey.GetValue(), 3u);
    EXPECT_EQ(def.baseWidth, Coord(612));
    EXPECT_EQ(def.viewStyle, OVLayout::kListView);
    EXPECT_EQ(def.columnWidth, Coord(150));
    EXPECT_EQ(def.newFieldColumnWidth, Coord(90));
    EXPECT_EQ(def.columnCount, 2);
    EXPECT_EQ(def.customRowHeight, 24);
    EXPECT_EQ(def.flags, 0xFFFFFFFF80008000 | OVLayout::kTableViewFlag);
    // Starts at a value that is not expected, so the 0 below has to come from the file.
    uint64_t own = 99;
    EXPECT_TRUE(member.GetSwapped(KPrivateMemberFlags, own));
    EXPECT_EQ(own, 0u);

    // In turn: one byte short, an unknown view style 7, an unknown bit 0x200 beside the style, and
    // a column count of 0.
    for (const std::string& bad :
         {record.substr(0, record.size() - 1), LayoutRecordBytes(612, 7, 0, 0, 1, 0),
          LayoutRecordBytes(612, 0x200, 0, 0, 1, 0), LayoutRecordBytes(612, 0, 0, 0, 0, 0)}) {
        ASSERT_FALSE(member.Put(KType, bad.data(), static_cast<uint32_t>(bad.size())).IsError());
        EXPECT_EQ(OldLayout::ConvertLayoutDefinition(member).GetError(), -1);
    }
}

// Old part records become parts: their fills the parts' backgrounds, the
// alternate fill only with alternate styling; one bad record fails the walk.
TEST_F(LayoutMemberConversion, OldPartRecordsBecomeParts) {
    // A fill has its pattern at byte 0 and its colour at bytes 2 to 4. A colour byte of 0xFF
    // becomes 1 in the converted colour, so `red` is expected as {1, 0, 0, 1}.
    const std::string none("\x01\x00\x00\x00\x00\x00", 6);
    const std::string red("\x02\x00\xFF\x00\x00\x00", 6);
    const std::string blue("\x02\x00\x00\x00\xFF\x00", 6);
    const struct {
        int8_t type;
        int16_t options;
        int16_t height;
        std::string fill, alternate;
        OVStyle::Color background, alternateBackground;
    } cases[] = {
        {LayoutPart::kHeaderPart, 0, 40, none, red, OVStyle::kNoColor, OVStyle::kNoColor},
        {LayoutPart::kBodyPart, LayoutPart::kAltStylingOption, 120, red, blue, {1, 0, 0, 1}, {0, 0, 1, 1}},
        {LayoutPart::kFooterPart,
         LayoutPart::kPageBreakBeforeOption,
         30,
         blue,
         none,
         {0, 0, 1, 1},
         OVStyle::kNoColor},
    };
    KTPosition parts;
    ASSERT_FALSE(parts.PutAnchor(member, KCustomList).IsError());
    // Tells the walk how many part records there are; they lie under keys 1 to 3, each with its
    // bytes below KType.
    ASSERT_FALSE(parts.PutSwapped(KSerNum, int32_t{3}).IsError());
    const auto put = [&parts](int32_t n, const std::string& bytes) {
        KTKey<255> entry(KTSerialKey<5>(static_cast<uint64_t>(n)));
        entry.Append(KType);
        ASSERT_FALSE(parts.Put(entry, bytes.data(), static_cast<uint32_t>(bytes.size())).IsError());
    };
    int32_t n = 0;
    for (const auto& row : cases)
        put(++n, PartRecordBytes(37, row.type, row.options, row.height, row.fill, row.alternate));
    ASSERT_FALSE(OldLayout::ConvertPartDefinitions(member).IsError());
    LayoutPartList list;
    ASSERT_FALSE(list.Load(member).IsError());
    ASSERT_EQ(list.GetCount(), 3u);
    n = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.type);
        // Loaded parts are counted from 0, though the stored entries start at 1, hence the reset
        // of `n` above.
        const LayoutPart& part = *list.GetPart(n++);
        EXPECT_EQ(part.GetType(), row.type);
        EXPECT_EQ(part.GetOptions(), static_cast<uint16_t>(row.options));
        EXPECT_EQ(part.GetHeight(), Coord(row.height));
        EXPECT_EQ(part.GetBreakCount(), 2);
        // Different serials for table and field show that the two slots are not mixed up.
        EXPECT_EQ(part.GetBreakField().GetTableAliasKey().GetValue(), 4u);
        EXPECT_EQ(part.GetBreakField().GetFieldKey().GetValue(), 5u);
        EXPECT_EQ(part.GetBackgroundColor(), row.background);
        EXPECT_EQ(part.GetAlternateBackgroundColor(), row.alternateBackground);
    }

    // Without its mark, cut short or a byte too long: the walk fails.
    for (const std::string& bad :
         {PartRecordBytes(36, LayoutPart::kHeaderPart, 0, 40, none, none),
          PartRecordBytes(37, LayoutPart::kHeaderPart, 0, 40, none, none).substr(0, 30),
          PartRecordBytes(37, LayoutPart::kHeaderPart, 0, 40, none, none) + "x"}) {
        ASSERT_FALSE(parts.PutAnchor(member, KCustomList).IsError());
        ASSERT_FALSE(parts.PutSwapped(KSerNum, int32_t{2}).IsError());
        // The first record is sound, so the error can only come from the second: one good part
        // does not rescue the walk. Both entries and the count are written again for each bad
        // record, so no pass depends on what the one before it left.
        put(1, PartRecordBytes(37, LayoutPart::kHeaderPart, 0, 40, none, none));
        put(2, bad);
        EXPECT_EQ(OldLayout::ConvertPartDefinitions(member).GetError(), -1);
    }
}

// A part's patterned fill is kept as a picture in the layout's theme as an
// object's is, in the fill's colour, and takes the place of the solid colour.
TEST_F(LayoutMemberConversion, APartsPatternedFillBecomesAPictureOfTheLayout) {
    const std::string none("\x01\x00\x00\x00\x00\x00", 6);
    // Pattern 7 in red. The same pattern and the colour 0xFF, 0, 0 go to MakePatternBitmap below
    // to build the expected picture.
    const std::string redPattern("\x07\x00\xFF\x00\x00\x00", 6);
    KTPosition parts;
    ASSERT_FALSE(parts.PutAnchor(member, KCustomList).IsError());
    ASSERT_FALSE(parts.PutSwapped(KSerNum, int32_t{1}).IsError());
    KTKey<255> entry(KTSerialKey<5>(uint64_t{1}));
    entry.Append(KType);
    const std::string bytes = PartRecordBytes(37, LayoutPart::kBodyPart, 0, 120, redPattern, none);
    ASSERT_FALSE(parts.Put(entry, bytes.data(), static_cast<uint32_t>(bytes.size())).IsError());
    ASSERT_FALSE(OldLayout::ConvertPartDefinitions(member).IsError());

    LayoutPartList list;
    ASSERT_FALSE(list.Load(member).IsError());
    ASSERT_EQ(list.GetCount(), 1u);
    // Refers into `list`, which must stay alive and unchanged while the style and its images are
    // used.
    const OVStyle& style = list.GetPart(0)->GetStyle();
    const auto* images =
        std::get_if<std::vector<OVStyle::Image>>(style.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundImage));
    ASSERT_TRUE(images);
    ASSERT_EQ(images->size(), 1u);
    ThemeDef theme;
    ASSERT_FALSE(theme.Read(member).IsError());
    // The style holds only a key; the picture's bytes are in the theme stored with the same
    // layout.
    const ThemeDef::Picture* kept = theme.GetPicture(images->front().pictureKey);
    ASSERT_TRUE(kept);
    std::vector<uint8_t> bitmap;
    ASSERT_FALSE(OldLayout::MakePatternBitmap(7, 0xFF, 0, 0, bitmap).IsError());
    EXPECT_EQ(kept->bytes, bitmap);
    EXPECT_EQ(list.GetPart(0)->GetBackgroundColor(), OVStyle::kNoColor);
}

} // namespace
