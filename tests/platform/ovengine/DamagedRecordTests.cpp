/*
 * Puts damaged, oversized or contradictory records into a stored solution and checks that layouts,
 * themes, scripts and options answer with an error or leave the bad entry out. The free functions
 * build records value by value, with counts and contents chosen by the caller. The fixture turns
 * keys into full paths, swaps raw bytes at those paths with Get and Put, and opens a new layout or
 * script to read them. The table tests put the good record back after each case, since their cases
 * share one stored solution. The last two tests need no solution and work on object parents and
 * record readers in memory.
 */
#include "SolutionFixture.h"

#include "dbcore/DBFile.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/GuideList.h"
#include "ovengine/NodeRecord.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVDevToolNode.h"
#include "ovengine/ThemeDef.h"

#include "main/PeakMemory.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

using namespace Quarn;
using namespace OVTest;

namespace {

// NaN compares false with every number, so a range check written as "below the least or above the
// greatest" lets it through. That is why it has cases of its own beside the merely huge values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Adds each key to the end of its own copy of the path, in the order given, outermost first. The
// pointers are used only during the call, so they may point to locals of the caller.
KTKey<255> Path(KTKey<255> path, std::initializer_list<const KTAbstractKey*> below) {
    for (const KTAbstractKey* key : below)
        path.Append(*key);
    return path;
}

// A text object's record of version 4 (the last before kinds kept data of their
// own), with its conditional formats written by `formats`.
std::string TextObjectRecord(const CoordRect& bounds, const std::function<void(SwapOStream&)>& formats) {
    // The values carry no tags, so their order and widths must be exactly those of version 4; a
    // slip here would make all the object cases look damaged. The well-formed case in the table
    // below guards against that.
    NodeRecordWriter record;
    SwapOStream& out = record.Stream();
    out.Put(uint8_t(4));
    out.Put(int16_t(LayoutObject::kTextObject));
    out.Put(uint32_t(0));
    for (double value : {bounds.x.Value(), bounds.y.Value(), bounds.width.Value(), bounds.height.Value()})
        out.Put(value);
    out.Put(unistring());
    out.Put(unistring(u"Label"));
    record.PutKey(KTSerialKey<9>());
    record.PutKey(KTSerialKey<9>());
    out.Put(uint16_t(1));
    out.Put(uint32_t(LayoutObject::kAnchorLeft | LayoutObject::kAnchorTop));
    record.PutKey(LayoutObject::kNoObjectKey);
    out.Put(int16_t(1));
    out.Put(int16_t(1));
    formats(out);
    return record.GetBytes();
}

// Only red varies: 1 makes a good colour, 2 and NaN make one out of range. The other channels stay
// valid, so that red alone is to blame.
void PutColor(SwapOStream& out, float red) {
    for (float channel : {red, 0.0f, 0.0f, 1.0f})
        out.Put(channel);
}

// One conditional format with `colors` colours said to follow and one written.
std::function<void(SwapOStream&)> OneFormat(uint16_t colors, float red) {
    return [=](SwapOStream& out) {
        out.Put(uint16_t(1));
        out.Put(uint32_t(ConditionalFormat::kAppliesToObjectStyle));
        out.Put(uint8_t(ConditionalFormat::kEquals));
        out.Put(unistring(u"x"));
        // The claimed count is written as given, while exactly one colour follows. With 1 the
        // record is whole; with 0xFFFF it claims 65535 colours and holds one.
        out.Put(colors);
        for (int32_t n : {1, 0, 2})
            out.Put(n);
        PutColor(out, red);
    };
}

std::string PartRecord(int16_t type, double height) {
    NodeRecordWriter record;
    record.Stream().Put(uint8_t(1));
    record.Stream().Put(type);
    record.Stream().Put(uint16_t(0));
    record.Stream().Put(height);
    return record.GetBytes();
}

std::string LayoutDefRecord(double width, int16_t viewStyle) {
    NodeRecordWriter record;
    record.Stream().Put(uint8_t(1));
    record.PutKey(KTSerialKey<9>(1));
    record.Stream().Put(width);
    record.Stream().Put(uint64_t(0));
    record.Stream().Put(viewStyle);
    return record.GetBytes();
}

// A theme of `count` values of which one is written: its kind byte, then `value`.
std::string ThemeRecord(uint32_t count, uint8_t kind, const std::function<void(SwapOStream&)>& value) {
    NodeRecordWriter record;
    record.Stream().Put(uint8_t(1));
    record.Stream().Put(count);
    for (int32_t n : {int32_t(OVStyle::kField), 0, 0, 0})
        record.Stream().Put(n);
    record.Stream().Put(kind);
    value(record.Stream());
    return record.GetBytes();
}

// The kinds of stored theme values, as numbered in the record.
enum : uint8_t { kDoubleKind = 2, kLengthKind = 3, kColorKind = 6, kGradientKind = 7, kImageListKind = 9 };

// Writes the start of a gradient, with its kind, angle and four lengths, and then a count of stops
// with no stops after it. A reader that set aside room by the count before looking at the bytes
// left would do so for stops that are not there.
void PutGradientUpToStops(SwapOStream& out, uint32_t stops) {
    out.Put(int32_t(OVStyle::kLinearGradient));
    out.Put(180.0);
    for (int i = 0; i < 4; ++i) {
        out.Put(50.0);
        out.Put(int32_t(OVStyle::kUnitPercent));
        out.Put(int32_t(OVStyle::kLengthSet));
    }
    out.Put(stops);
}

class DamagedRecordTest : public SolutionTest<OVSession> {
protected:
    // A node below the form layout's member.
    KTKey<255> FormPath(std::initializer_list<const KTAbstractKey*> below) const {
        return Path(Path(fileUser->GetLayoutCatalog().GetRootKey(), {&KItems, &keys.formLayout}), below);
    }
    // Finds the key of the object at an index by opening the layout, so it must be called while
    // the stored layout is still good. The key is copied out, because the layout object is gone on
    // return.
    KTKey<255> FormObjectRecord(size_t index) {
        OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
        EXPECT_FALSE(form.Open().IsError());
        const KTSerialKey<9> object = form.GetObjectStore().GetAt(index)->GetKey();
        return FormPath({&KItems, &object, &KType});
    }
    KTKey<255> FormPartRecord(uint64_t number) const {
        const KTSerialKey<5> entry(number);
        return FormPath({&KCustomList, &entry, &KType});
    }

    // The result of the read is not looked at here; a test that needs the record to exist checks
    // its size, as EveryRecordCutShortIsDamaged does.
    std::string Get(const KTAbstractKey& path) {
        std::vector<uint8_t> bytes;
        KTPosition root = fileUser->GetMainFile()->GetRootPosition();
        root.Get(path, bytes);
        return {bytes.begin(), bytes.end()};
    }
    void Put(const KTAbstractKey& path, const std::string& bytes) {
        KTPosition root = fileUser->GetMainFile()->GetRootPosition();
        ASSERT_FALSE(root.Put(path, bytes.data(), uint32_t(bytes.size())).IsError());
    }

    DBError OpenForm() {
        // A new layout object each time, so nothing that an earlier opening loaded into its own
        // object is carried over into this answer.
        OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
        return form.Open();
    }
    DBError ReadFormTheme() {
        OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
        ThemeDef theme;
        return ThemeDef::ReadLayoutTheme(form, theme);
    }
    DBError OpenScript() {
        OVScript script(fileUser->GetScriptCatalog(), keys.script);
        const DBError error = script.Open();
        if (error.IsError()) {
            // On an error the steps read so far must be gone too; a caller may not be left with
            // the first part of a script.
            EXPECT_EQ(script.GetStepCount(), 0u) << "a damaged script is left half loaded";
        }
        return error;
    }
};

TEST_F(DamagedRecordTest, EveryRecordCutShortIsDamaged) {
    ThemeDef theme;
    // The theme is filled with values of different kinds, an image list with a gradient, a length,
    // a repeat list, a picture and named styles. The loop below tries the cuts one byte apart, and
    // a cut inside a kind of value can only be tried if the record holds one.
    theme.EditStyle(OVStyle::kField)
        .Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundImage,
             std::vector<OVStyle::Image>{
                 {OVStyle::kGradientImage,
                  OVStyle::Gradient::Linear(90, {{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}}), 0}});
    theme.EditStyle(OVStyle::kField)
        .Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBorderTopWidth, OVStyle::Length::Pixels(2));
    // A picture and its layer's geometry: a cut anywhere in them is damage too.
    const uint64_t picture = theme.AddPicture({QuadChar::kType_SVG, {'<', 's', 'v', 'g', '/', '>'}});
    ASSERT_NE(picture, 0u);
    theme.EditStyle(OVStyle::kHeaderPart)
        .Set(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundRepeat,
             std::vector{OVStyle::BackgroundRepeat{OVStyle::kNoRepeat, OVStyle::kRepeat}});
    // A named style and a deleted name: a cut in them is damage as well.
    theme.SetCustomStyle(OVStyle::kField, u"Callout", theme.EditStyle(OVStyle::kField));
    theme.DeleteStyle(OVStyle::kField, u"Heading");
    OVDevToolNode settings(*fileUser);
    settings.SetScriptMenuName(u"Tools");
    ASSERT_FALSE(settings.Write().IsError());
    {
        OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
        ASSERT_FALSE(ThemeDef::WriteLayoutTheme(form, theme).IsError());
    }
    const KTInt32Key firstStep(1);
    const KTKey<255> scriptSteps =
        Path(fileUser->GetScriptCatalog().GetRootKey(), {&KItems, &keys.script, &KList});

    const struct {
        const char* name;
        KTKey<255> path;
        std::function<DBError()> read;
        size_t readsAsDefaults; // a length that is a record of its own; 0 for none
    } records[] = {
        {"layout object", FormObjectRecord(2), [&] { return OpenForm(); }, 0},
        {"layout part", FormPartRecord(2), [&] { return OpenForm(); }, 0},
        {"layout definition", FormPath({&KType}), [&] { return OpenForm(); }, 4},
        {"theme", FormPath({&KLayoutStyleDefs}), [&] { return ReadFormTheme(); }, 0},
        {"script step", Path(scriptSteps, {&firstStep, &KType}), [&] { return OpenScript(); }, 0},
        {"script step text", Path(scriptSteps, {&firstStep, &KFormula}), [&] { return OpenScript(); }, 0},
        {"developer settings", KTAbstractKey::Concat(KProfileExtended, KDescription),
         [&] { return settings.Read(); }, 0},
    };
    for (const auto& record : records) {
        SCOPED_TRACE(record.name);
        const std::string whole = Get(record.path);
        // A record missing or one byte long would leave the inner loop with nothing to cut, and
        // the case would pass without a check.
        ASSERT_GT(whole.size(), 1u);
        for (size_t length = 1; length < whole.size(); ++length) {
            if (length == record.readsAsDefaults) continue;
            Put(record.path, whole.substr(0, length));
            EXPECT_EQ(record.read(), DBError::kFileDamaged) << "cut to " << length << " bytes";
        }
        // The object, part and definition records are read by the same opening, so one left cut
        // would make the cases after it fail for the wrong reason. The read that follows shows
        // that the cuts alone caused the errors.
        Put(record.path, whole);
        EXPECT_FALSE(record.read().IsError());
    }
    OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
    ThemeDef::Picture read;
    ASSERT_TRUE(ThemeDef::ReadLayoutPicture(form, picture, read));
    EXPECT_EQ(read, *theme.GetPicture(picture));
    EXPECT_FALSE(ThemeDef::ReadLayoutPicture(form, picture + 1, read));
    ThemeDef back;
    ASSERT_FALSE(ThemeDef::ReadLayoutTheme(form, back).IsError());
    const OVStyle::Value* repeats =
        back.GetStyle(OVStyle::kHeaderPart)->Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundRepeat);
    ASSERT_NE(repeats, nullptr);
    EXPECT_EQ(*repeats, *theme.GetStyle(OVStyle::kHeaderPart)->Find(OVStyle::kSelf, OVStyle::kNormal,
                                                                    OVStyle::kBackgroundRepeat));
}

TEST_F(DamagedRecordTest, CountsAndNumbersBeyondWhatARecordHoldsAreDamaged) {
    const auto noFormats = [](SwapOStream& out) { out.Put(uint16_t(0)); };
    const KTKey<255> object = FormObjectRecord(0);
    const KTKey<255> def = FormPath({&KType});
    const KTKey<255> theme = FormPath({&KLayoutStyleDefs});
    const auto color = [](float red) { return [red](SwapOStream& out) { PutColor(out, red); }; };
    const auto length = [](double value) {
        return [value](SwapOStream& out) {
            out.Put(value);
            out.Put(int32_t(OVStyle::kUnitPixels));
            out.Put(int32_t(OVStyle::kLengthSet));
        };
    };

    const struct {
        const char* name;
        KTKey<255> path;
        std::string bytes;
        bool good;
    } cases[] = {
        // Each record's well-formed case shows that its damaged ones differ only in what they name.
        {"object well formed", object, TextObjectRecord({1, 2, 3, 4}, OneFormat(1, 1)), true},
        {"object bounds not a number", object, TextObjectRecord({kNaN, 2, 3, 4}, noFormats), false},
        {"object wider than any layout", object, TextObjectRecord({1, 2, 1e300, 4}, noFormats), false},
        {"more formats than bytes", object,
         TextObjectRecord({1, 2, 3, 4}, [](SwapOStream& out) { out.Put(uint16_t(0xFFFF)); }), false},
        {"more format colours than bytes", object, TextObjectRecord({1, 2, 3, 4}, OneFormat(0xFFFF, 1)),
         false},
        {"format colour out of range", object, TextObjectRecord({1, 2, 3, 4}, OneFormat(1, 2)), false},

        {"part well formed", FormPartRecord(2), PartRecord(LayoutPart::kBodyPart, 10), true},
        {"part of negative height", FormPartRecord(2), PartRecord(LayoutPart::kBodyPart, -1), false},
        {"part height not a number", FormPartRecord(2), PartRecord(LayoutPart::kBodyPart, kNaN), false},
        {"part above the one before it", FormPartRecord(2), PartRecord(LayoutPart::kTopNavPart, 10), false},
        {"single part twice", FormPartRecord(2), PartRecord(LayoutPart::kHeaderPart, 10), false},

        {"definition well formed", def, LayoutDefRecord(600, OVLayout::kListView), true},
        {"definition width not a number", def, LayoutDefRecord(kNaN, OVLayout::kFormView), false},
        {"definition of no view", def, LayoutDefRecord(600, 7), false},

        {"theme well formed", theme, ThemeRecord(1, kColorKind, color(1)), true},
        {"theme of more values than bytes", theme, ThemeRecord(0xFFFFFFFF, kColorKind, color(1)), false},
        {"theme colour out of range", theme, ThemeRecord(1, kColorKind, color(kNaN)), false},
        {"theme length not a number", theme, ThemeRecord(1, kLengthKind, length(kNaN)), false},
        {"theme length beyond any layout", theme, ThemeRecord(1, kLengthKind, length(1e300)), false},
        {"theme number infinite", theme,
         ThemeRecord(1, kDoubleKind,
                     [](SwapOStream& out) { out.Put(std::numeric_limits<double>::infinity()); }),
         false},
        {"gradient of more stops than bytes", theme,
         ThemeRecord(1, kGradientKind, [](SwapOStream& out) { PutGradientUpToStops(out, 100000); }), false},
        {"list of more images than bytes", theme,
         ThemeRecord(1, kImageListKind, [](SwapOStream& out) { out.Put(uint32_t(100000)); }), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole = Get(c.path);
        Put(c.path, c.bytes);
        // The theme is read by its own function; objects, parts and the definition are all read
        // when the layout opens.
        const DBError error = c.path == theme ? ReadFormTheme() : OpenForm();
        EXPECT_EQ(error.GetError(), c.good ? DBError::kNoError : DBError::kFileDamaged);
        Put(c.path, whole);
    }
}

namespace {

/// A step's options record of the current version: `requests` find requests
/// of no criteria, the counts of the other lists as given (nothing of them
/// follows), and `tail` bytes of zeros at the end.
std::string OptionsRecord(uint32_t calcs, uint32_t requests, uint32_t printBytes, size_t tail = 0) {
    // The order here is that of the reader. Only the find requests are written out, so a count of
    // calculations or print bytes other than 0 claims what does not follow, unless the zeros of
    // `tail` are taken for it.
    NodeRecordWriter record;
    SwapOStream& out = record.Stream();
    out.Put(uint8_t(2));
    out.Put(calcs);
    out.Put(unistring());
    record.PutKey(KTSerialKey<9>());
    record.PutKey(KTSerialKey<9>());
    out.Put(requests);
    for (uint32_t i = 0; i < requests; ++i) {
        out.Put(uint8_t(0));
        out.Put(uint32_t(0));
    }
    out.Put(uint32_t(0));
    out.Put(unistring());
    out.Put(uint32_t(0));
    // With a tail of 1 << 18, the 2 bytes of the next value and the 262144 zeros leave 262146
    // bytes after this count. The case claiming (1 << 18) + 3 = 262147 is thus exactly one byte
    // too many.
    out.Put(printBytes);
    out.Put(int16_t(0));
    for (size_t i = 0; i < tail; ++i) out.Put(uint8_t(0));
    return record.GetBytes();
}

/// A theme of `count` colours, each written whole.
std::string ThemeOfColours(uint32_t count) {
    // Each colour takes 16 bytes of numbers, 1 of kind and 16 of channels, so 100000 of them give
    // 3300005 bytes with the version and the count. The record is good, and shows that a large
    // theme is read and not refused for its size.
    NodeRecordWriter record;
    record.Stream().Put(uint8_t(1));
    record.Stream().Put(count);
    for (uint32_t i = 0; i < count; ++i) {
        for (int32_t n : {int32_t(OVStyle::kField), 0, 0, 0})
            record.Stream().Put(n);
        record.Stream().Put(kColorKind);
        PutColor(record.Stream(), 0.5f);
    }
    return record.GetBytes();
}

std::string Int32Record(uint32_t value) {
    NodeRecordWriter record;
    record.Stream().Put(value);
    return record.GetBytes();
}

} // namespace

// Stored script and theme records that claim more than they hold, or hold a great deal:
// each is read or called damaged, in a child of its own (the record is written
// here first; the child only reads it) whose memory peak stays within a fixed
// amount and a few times the record. A count is weighed against the bytes
// still to read, not against a copy of the whole record made for each count.
TEST_F(DamagedRecordTest, HostileScriptAndThemeRecordsAreReadOrDamagedWithinBoundedMemory) {
    using namespace Testing;
    const KTInt32Key firstStep(1);
    const KTKey<255> steps = Path(fileUser->GetScriptCatalog().GetRootKey(), {&KItems, &keys.script, &KList});
    const KTKey<255> options = Path(steps, {&firstStep, &KProfile});
    const KTKey<255> theme = FormPath({&KLayoutStyleDefs});
    const auto stops = [](uint32_t count) { return [count](SwapOStream& out) { PutGradientUpToStops(out, count); }; };
    // The case of 1 << 18 calculations has at least that many bytes after its count, so comparing
    // the two numbers alone does not expose it. The cases marked as read show that size by itself
    // is no damage.
    const struct {
        const char* name;
        KTKey<255> path;
        std::string bytes;
        std::string outcome;
    } cases[] = {
        {"a theme of a hundred thousand colours", theme, ThemeOfColours(100000), "read"},
        {"a theme of 2^32 - 1 values", theme, ThemeRecord(0xFFFFFFFFu, kColorKind, [](SwapOStream& out) {
             PutColor(out, 0.5f);
         }), "damaged"},
        {"a theme gradient of 2^32 - 1 stops", theme, ThemeRecord(1, kGradientKind, stops(0xFFFFFFFFu)),
         "damaged"},
        {"options well formed", options, OptionsRecord(0, 1, 0), "read 3 steps"},
        {"a million find requests", options, OptionsRecord(0, 1000000, 0), "read 3 steps"},
        {"as many calculations as the record's bytes", options, OptionsRecord(1 << 18, 0, 0, 1 << 18),
         "damaged"},
        {"calculations numbering 2^32 - 1", options, OptionsRecord(0xFFFFFFFFu, 0, 0), "damaged"},
        {"print settings of 2^32 - 1 bytes", options, OptionsRecord(0, 0, 0xFFFFFFFFu), "damaged"},
        {"print settings of more bytes than the record holds", options,
         OptionsRecord(0, 0, (1 << 18) + 3, 1 << 18), "damaged"},
        {"a text of 2^32 - 1 characters", Path(steps, {&firstStep, &KFormula}), Int32Record(0xFFFFFFFFu),
         "damaged"},
        {"2^31 - 1 steps of which one is stored", Path(steps, {&KSerNum}), Int32Record(0x7FFFFFFFu), "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole = Get(c.path);
        Put(c.path, c.bytes);
        const MeasuredRun run = RunMeasured([&] {
            if (c.path == theme) return std::string(ReadFormTheme().IsError() ? "damaged" : "read");
            OVScript script(fileUser->GetScriptCatalog(), keys.script);
            if (script.Open().IsError())
                return std::string(script.GetStepCount() == 0 ? "damaged" : "damaged, with steps left");
            return "read " + std::to_string(script.GetStepCount()) + " steps";
        });
        Put(c.path, whole);
        ASSERT_TRUE(run.finished) << run.outcome;
        EXPECT_EQ(run.outcome, c.outcome);
        // The allowance grows with the record, as a good one has to be held in memory: the theme
        // of 3300005 bytes gets 16 times that, about 53 million, above the fixed 24_MB.
        EXPECT_LE(run.peakGrowth, AllowedPeak(24_MB + 16 * c.bytes.size())) << "bytes " << c.bytes.size();
    }
}

TEST_F(DamagedRecordTest, FileOptionsWithAWindowBeyondAnyScreenAreNoOptions) {
    for (double x : {kNaN, 1e300}) {
        SCOPED_TRACE(x);
        OVFileUser::FileOptions options;
        options.flags = OVFileUser::kKioskModePossible;
        options.windowRect = {x, 0, 400, 300};
        // Storing such options succeeds; they are refused when read. The good flag is dropped
        // along with the bad window, so one bad member costs the options as a whole.
        ASSERT_FALSE(fileUser->SetFileOptions(options).IsError());
        EXPECT_EQ(fileUser->GetFileOptions().flags, 0u);
        EXPECT_TRUE(fileUser->GetFileOptions().windowRect.IsEmpty());
    }
}

// Guides stored at places no layout has (by another program, or damaged) are
// left out and the others read; the layout opens.
TEST_F(DamagedRecordTest, StoredGuidesOutsideAnyLayoutAreLeftOut) {
    NodeRecordWriter record;
    record.Stream().Put(uint8_t(1));
    record.Stream().Put(uint16_t(6));
    // Values 1 and 2 in the flags come back as the two booleans of a guide. Of the six, 100 and
    // 32000 are kept; NaN, -5, 40000 and 1e300 are dropped without taking their neighbours with
    // them. Flags 0 gives {false, 100, false} and flags 3 gives {true, 32000, true}.
    const std::pair<uint8_t, double> guides[] = {{0, 100.0}, {1, kNaN},    {2, -5.0},
                                                 {0, 40000.0}, {1, 1e300}, {3, 32000.0}};
    for (const auto& [flags, at] : guides) {
        record.Stream().Put(flags);
        record.Stream().Put(at);
    }
    Put(FormPath({&KGuides}), record.GetBytes());
    OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(form.Open().IsError());
    EXPECT_EQ(form.GetGuides().GetGuides(), (std::vector<LayoutGuide>{{false, 100, false}, {true, 32000, true}}));
}

// The form with objects nested in groups, stored through the engine; the keys of
// its groups, outermost first.
class DamagedParentsTest : public DamagedRecordTest {
protected:
    std::vector<KTSerialKey<9>> StoreNestedGroups(size_t depth) {
        OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
        EXPECT_FALSE(form.Open().IsError());
        std::vector<KTSerialKey<9>> groups;
        for (size_t i = 0; i < depth; ++i) {
            LayoutObject* group = form.AddObject(LayoutObject::kGroupObject, {10, 10, 50, 50});
            // Each group goes into the one added before it, so groups[0] is given no parent and
            // groups[i] lies i levels deep. All are committed in one go after the loop.
            if (!groups.empty()) group->SetParentKey(groups.back());
            groups.push_back(group->GetKey());
        }
        EXPECT_FALSE(form.Commit().IsError());
        return groups;
    }

    // Replaces, in the object's stored record, the key of its parent.
    void SetStoredParent(const KTSerialKey<9>& object, const KTSerialKey<9>& from, const KTSerialKey<9>& to) {
        const KTKey<255> path = FormPath({&KItems, &object, &KType});
        std::string bytes = Get(path);
        const std::string old(reinterpret_cast<const char*>(from.GetBytes()), from.GetLength() + 1u);
        const std::string now(reinterpret_cast<const char*>(to.GetBytes()), to.GetLength() + 1u);
        // Both keys must take the same number of bytes, as the swap is made in place and the rest
        // of the record must not move.
        ASSERT_EQ(old.size(), now.size());
        const size_t at = bytes.find(old);
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(bytes.find(old, at + 1), std::string::npos) << "the parent key is the only match";
        bytes.replace(at, old.size(), now);
        Put(path, bytes);
    }
};

TEST_F(DamagedParentsTest, ParentsMissingInALoopOrTooDeepAreDamagedAndNeverWritten) {
    const size_t limit = LayoutObjectStore::kMaxNestingDepth;
    // Groups 0..limit: the innermost lies limit deep, as deep as objects may.
    const std::vector<KTSerialKey<9>> groups = StoreNestedGroups(limit + 1);
    ASSERT_FALSE(OpenForm().IsError());

    // In each case group 1, whose parent is group 0, is given another parent. Group 2 lies in
    // group 1, so naming it closes a loop of two; the innermost group closes one through groups 1
    // to limit. Key 999 stands for an object the layout does not have.
    const struct {
        const char* name;
        size_t object;
        size_t from;
        KTSerialKey<9> to;
    } cases[] = {
        {"its own parent", 1, 0, groups[1]},
        {"a loop of two", 1, 0, groups[2]},
        {"a loop through the whole chain", 1, 0, groups[limit]},
        {"a parent that is not there", 1, 0, KTSerialKey<9>(999)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetStoredParent(groups[c.object], groups[c.from], c.to);
        EXPECT_EQ(OpenForm(), DBError::kFileDamaged);
        SetStoredParent(groups[c.object], c.to, groups[c.from]);
        EXPECT_FALSE(OpenForm().IsError());
    }

    // One more level puts the innermost group beyond the limit.
    OVLayout form(fileUser->GetLayoutCatalog(), keys.formLayout);
    ASSERT_FALSE(form.Open().IsError());
    // The new group is first stored at depth 1, where it is allowed. Only its stored parent is
    // then changed to groups[limit], which puts it limit + 1 deep, one more than a layout may
    // have.
    form.AddObject(LayoutObject::kGroupObject, {0, 0, 5, 5})->SetParentKey(groups[0]);
    const KTSerialKey<9> deepest =
        form.GetObjectStore().GetAt(form.GetObjectStore().GetCount() - 1)->GetKey();
    ASSERT_FALSE(form.Commit().IsError());
    SetStoredParent(deepest, groups[0], groups[limit]);
    EXPECT_EQ(OpenForm(), DBError::kFileDamaged);
    SetStoredParent(deepest, groups[limit], groups[0]);

    // Parents looped in memory are refused, and the stored layout is left as it was.
    ASSERT_FALSE(form.Open().IsError());
    // Hanging the outermost group into the innermost makes one loop of them all. Commit has to
    // find it before it writes; the opening after it reads the stored layout anew.
    form.GetObjectStore().Get(groups[0])->SetParentKey(groups[limit]);
    EXPECT_EQ(form.Commit(), DBError::kInvalidRequest);
    EXPECT_FALSE(OpenForm().IsError());
}

TEST(LayoutObjectStoreWalks, WalksUpTheParentsEndWhereParentsLoopOrRunDeep) {
    LayoutObjectStore store;
    std::vector<LayoutObject*> chain;
    // Ten more than the limit: the last group has kMaxNestingDepth + 9 groups above it, so a walk
    // without a limit would give a longer list than the test allows.
    for (size_t i = 0; i < LayoutObjectStore::kMaxNestingDepth + 10; ++i) {
        chain.push_back(&store.Add(LayoutObjectFactory::Create(LayoutObject::kGroupObject)));
        if (i > 0) chain[i]->SetParentKey(chain[i - 1]->GetKey());
    }
    EXPECT_EQ(store.GetAncestors(*chain[3]), (std::vector<LayoutObject*>{chain[2], chain[1], chain[0]}));
    EXPECT_EQ(store.GetAncestors(*chain.back()).size(), LayoutObjectStore::kMaxNestingDepth);

    // A group that is its own parent ends the walk: from chain[1] it is met once and not again,
    // and from chain[0] itself the list is empty, since an object is not counted as its own
    // ancestor.
    chain[0]->SetParentKey(chain[0]->GetKey());
    EXPECT_EQ(store.GetAncestors(*chain[1]), (std::vector<LayoutObject*>{chain[0]}));
    EXPECT_TRUE(store.GetAncestors(*chain[0]).empty());
    // Now 0 lies in 2, 2 in 1 and 1 in 0. The walk from 2 passes 1 and 0 and stops on coming back
    // to its start.
    chain[0]->SetParentKey(chain[2]->GetKey());
    EXPECT_EQ(store.GetAncestors(*chain[2]), (std::vector<LayoutObject*>{chain[1], chain[0]}));
}

} // namespace

// Readers that follow one another on a thread share their streams: what one
// reader left (a failure, exceptions asked for, bytes not read) must never
// reach the next, and a reader's bytes stay its own while another reads.
TEST(NodeRecordReaders, EachStartsAfreshWhateverTheOneBeforeLeft) {
    const struct {
        const char* name;
        std::function<void(NodeRecordReader&)> leave;
    } cases[] = {
        {"failed on a record cut short",
         [](NodeRecordReader& r) {
             // One byte stands where four are asked for, so the read below fails and the reader is
             // left in a failed state.
             r.SetBytes(std::string("\x01", 1));
             uint32_t value = 0;
             r.Stream().Get(value);
         }},
        {"asked for exceptions", [](NodeRecordReader& r) { r.Stream()->exceptions(std::ios_base::failbit); }},
        {"left bytes unread", [](NodeRecordReader& r) { r.SetBytes("unread bytes"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        { NodeRecordReader before; c.leave(before); }
        NodeRecordReader reader;
        EXPECT_TRUE(reader.IsGood());
        EXPECT_EQ(reader.GetBytes(), "");
        NodeRecordReader other;
        // The length is given because the text holds zero bytes, at the first of which a plain
        // literal would end.
        reader.SetBytes(std::string("\x00\x00\x01\x02", 4));
        // Set after the first reader's bytes and before they are read, so a mix-up of the two
        // would show in the value.
        other.SetBytes("x");
        uint32_t value = 0;
        reader.Stream().Get(value);
        EXPECT_TRUE(reader.IsGood());
        // High byte first: 00 00 01 02 is 1 * 256 + 2 = 258, or 0x102.
        EXPECT_EQ(value, 0x102u);
        // A short read fails the reader, and throws nothing.
        EXPECT_NO_THROW(reader.Stream().Get(value));
        EXPECT_FALSE(reader.IsGood());
        EXPECT_EQ(other.GetBytes(), "x");
    }
}
