/*
 * Checks the resource module format from three sides: texts looked up through DBResource in an
 * English module, modules encoded and read back in memory, and the resource compiler run as a
 * separate process on small text sources. The fixtures share one piece of global state, the
 * process-wide current module, and clear it in teardown; the other tests hold a module of their
 * own. Compiler tests write sources into a temporary folder, run the program, then either decode
 * the output and compare entries or check the exit status and the message, which must name the
 * source and line.
 */
#include "basekit/File.h"
#include "basekit/ResourceModule.h"
#include "basekit/UniversalPath.h"
#include "dbcore/DBResource.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using Quarn::DBResource;
using Quarn::ResourceModule;
using Quarn::unistring;
using Quarn::UniversalPath;

// A path that cannot be opened gives an empty string, not an error, so a lost file shows up in the
// caller's own check. Binary mode keeps NUL bytes and line ends as they are, which module files
// need.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text) {
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // a caller starts the compiler on it. Opening also empties an existing file, which lets tests
    // reuse one name for case after case.
    std::ofstream(path, std::ios::binary) << text;
}

// Without OV_TEST_BIN_DIR the folder is looked for under the current directory.
std::string EnglishFolder() {
    const char* bin = std::getenv("OV_TEST_BIN_DIR");
    return std::string(bin ? bin : ".") + "/English";
}

// Keeps the process-wide module as the test found it.
class CurrentModule : public ::testing::Test {
protected:
    // The framework calls this even when SetUp or the test body stopped at a fatal assertion, so a
    // loaded module does not leak into the next test.
    void TearDown() override { ResourceModule::SetCurrent(nullptr); }
};

class EnglishModule : public CurrentModule {
protected:
    // A failed assertion here ends SetUp early and the framework then skips the test body, so
    // tests of this fixture can use GetCurrent() without a null check.
    void SetUp() override {
        std::shared_ptr<const ResourceModule> module;
        std::string problem;
        const auto path =
            UniversalPath::FromPlatform(EnglishFolder() + "/" + Quarn::ToUTF8(DBResource::kResourceFileName));
        ASSERT_EQ(ResourceModule::Load(path, module, &problem).GetError(), 0) << problem;
        ResourceModule::SetCurrent(module);
    }
};

// Depends on the wording and numbers in the English module: changing text 1923 or 989 of group 329
// there means changing it here. An unknown number and an unknown group both read as an empty text.
TEST_F(EnglishModule, GivesTheProgramsTexts) {
    EXPECT_EQ(DBResource::GetResourceString(329, 1923), u"Orvel Sample");
    EXPECT_EQ(DBResource::GetResourceString(329, 989), u"Orvel");
    // Checks presence alone, so the wording of this string table entry may change freely.
    EXPECT_FALSE(ResourceModule::GetCurrent()->GetString(ResourceModule::kStringTable, 5004).empty());
    EXPECT_EQ(DBResource::GetResourceString(329, 999999), u"");
    // Number 30 does exist in group 329, as the next test shows, so the empty result comes from
    // the group -1.
    EXPECT_EQ(DBResource::GetResourceString(-1, 30), u"");
    // Position 0 means the file starts with this text. An unreadable file reads as empty, find
    // then gives npos, and the check fails.
    EXPECT_EQ(ReadFile(EnglishFolder() + "/lang.dat").find("winLangId:9"), 0u);
}

TEST_F(EnglishModule, ErrorTextsTakeTheirParameter) {
    for (int id : {15, 30}) {
        unistring text = DBResource::GetResourceString(329, id);
        // Without this check a text that has no marker would pass the caret check below while
        // proving nothing about the filling.
        ASSERT_NE(text.find(u"^1"), unistring::npos) << id;
        // The text is changed in place. The parameter carries no quotes, so the quotes looked for
        // next must already stand around the marker in the stored text.
        DBResource::SetParamText(text, {u"Sales.ov"});
        EXPECT_NE(text.find(u"\"Sales.ov\""), unistring::npos) << id;
        // No caret may be left, so these texts can use no marker beyond ^1, the one parameter
        // given.
        EXPECT_EQ(text.find(u'^'), unistring::npos) << id;
    }
}

TEST_F(CurrentModule, NoModuleGivesEmptyTexts) {
    // Set here as well as in teardown, so the result does not depend on which tests ran before.
    // The text asked for is one that the loaded English module does have.
    ResourceModule::SetCurrent(nullptr);
    EXPECT_EQ(DBResource::GetResourceString(329, 1923), u"");
}

// Parameter n of the list fills marker ^n. Markers without a parameter stay in the text, and
// parameters without a marker are dropped.
TEST(ParamText, FillsOnlyTheMarkersGiven) {
    struct Case {
        const char16_t* text;
        std::vector<unistring> params;
        const char16_t* expected;
    };
    // In the third row ^4 takes the fourth parameter, d, then ^3 takes c, ^2 takes b and ^1 takes
    // a, which gives dcba; the fifth parameter has no marker to go to. In the second row one
    // parameter fills ^1, and ^3 and ^2 stay as written.
    const Case cases[] = {
        {u"^1 of ^2", {u"3", u"7"}, u"3 of 7"},
        {u"^1 and ^3 stay ^2", {u"a"}, u"a and ^3 stay ^2"},
        {u"^4^3^2^1", {u"a", u"b", u"c", u"d", u"ignored"}, u"dcba"},
        {u"no markers ^5", {u"x"}, u"no markers ^5"},
    };
    for (const Case& c : cases) {
        unistring text = c.text;
        DBResource::SetParamText(text, c.params);
        EXPECT_EQ(text, c.expected) << Quarn::ToUTF8(c.text);
    }

    unistring text = u"^1, then ^2";
    // This overload fills a single marker and counts from zero: index 1 is ^2, so ^1 stays. Index
    // 4 below would be ^5, which the text lacks, and leaves it unchanged.
    DBResource::SetParamText(text, u"Layout", 1);
    EXPECT_EQ(text, u"^1, then Layout");
    DBResource::SetParamText(text, u"never", 4);
    EXPECT_EQ(text, u"^1, then Layout");
}

TEST(ResourceModuleFile, RoundTripsEveryKindOfEntry) {
    // Entries give kind, group, number, name and data. The string and the template share 329/1 on
    // purpose, since the kind is part of the key. The template's data starts with a NUL byte, so
    // its string needs the explicit length 3.
    const std::vector<ResourceModule::Entry> entries = {
        {ResourceModule::Kind::kString, 329, 1, {}, "Grüße"},
        {ResourceModule::Kind::kString, ResourceModule::kStringTable, 1, {}, "table"},
        {ResourceModule::Kind::kTemplate, 329, 1, {}, std::string("\0\1\2", 3)},
        {ResourceModule::Kind::kImage, 0, 0, "SSL", "png bytes"},
    };
    const auto module = ResourceModule::FromBytes(ResourceModule::Encode(entries));
    ASSERT_TRUE(module);
    EXPECT_EQ(module->GetEntryCount(), 4u);
    EXPECT_EQ(module->GetString(329, 1), u"Grüße");
    EXPECT_EQ(module->GetString(ResourceModule::kStringTable, 1), u"table");
    // Find gives null for an absent entry, so it is asserted before the result is dereferenced.
    ASSERT_TRUE(module->Find(ResourceModule::Kind::kTemplate, 329, 1));
    EXPECT_EQ(*module->Find(ResourceModule::Kind::kTemplate, 329, 1), std::string("\0\1\2", 3));
    ASSERT_TRUE(module->Find(ResourceModule::Kind::kImage, "SSL"));
    // Names are matched with their case, and the next line asks for a kind that has no entry at
    // 329/1 although two other kinds do.
    EXPECT_FALSE(module->Find(ResourceModule::Kind::kImage, "ssl"));
    EXPECT_FALSE(module->Find(ResourceModule::Kind::kMenu, 329, 1));
}

TEST(ResourceModuleFile, MissingOrDamagedFilesAreRefusedClearly) {
    Testing::TemporaryFolder folder;
    std::shared_ptr<const ResourceModule> module;
    std::string problem;
    // One path serves the whole test: first nothing is there, then damaged files, then a folder,
    // then a FIFO. An absent file has its own error code; whatever exists but is no module gives
    // kDamagedModule.
    const auto missing = UniversalPath::FromPlatform(folder.Append("OVRsrc.DLL"));
    EXPECT_EQ(ResourceModule::Load(missing, module, &problem).GetError(), Quarn::File::kFileNotFound);
    EXPECT_NE(problem.find("no resource module"), std::string::npos) << problem;

    const std::string good = ResourceModule::Encode({{ResourceModule::Kind::kString, 329, 1, {}, "text"}});
    std::string flipped = good;
    // One bit changes while the length stays the same, so the size cannot give the damage away.
    // The encoded module must be longer than 30 bytes for this index to lie inside it.
    flipped[30] ^= 0x01;
    // Encode writes both entries under the key 329/1 without objecting; it is the loading that has
    // to refuse them.
    std::string duplicated = ResourceModule::Encode(
        {{ResourceModule::Kind::kString, 329, 1, {}, "a"}, {ResourceModule::Kind::kString, 329, 1, {}, "b"}});
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"another file", "MZ\x90\0 not ours at all, not ours at all"},
        {"truncated", good.substr(0, good.size() - 3)},
        {"changed byte", flipped},
        {"entry twice", duplicated},
    };
    for (const Case& c : cases) {
        WriteFile(missing.GetPlatformFormat(), c.bytes);
        // Cleared so that the message checked below comes from this case and not from the one
        // before.
        problem.clear();
        EXPECT_EQ(ResourceModule::Load(missing, module, &problem).GetError(), ResourceModule::kDamagedModule)
            << c.what;
        EXPECT_FALSE(module) << c.what;
        EXPECT_FALSE(problem.empty()) << c.what;
    }

    // Something other than a file in the module's place is refused at once, never waited on.
    std::filesystem::remove(missing.GetPlatformFormat());
    // The damaged file had to be removed first, because a directory cannot be made where a file
    // stands.
    std::filesystem::create_directory(missing.GetPlatformFormat());
    EXPECT_EQ(ResourceModule::Load(missing, module, &problem).GetError(), ResourceModule::kDamagedModule);
    EXPECT_NE(problem.find("is a folder"), std::string::npos) << problem;
    std::filesystem::remove(missing.GetPlatformFormat());
    // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test. The
    // kind of file has to be found out before waiting on it.
    ASSERT_EQ(::mkfifo(missing.GetPlatformFormat().c_str(), 0600), 0);
    EXPECT_EQ(ResourceModule::Load(missing, module, &problem).GetError(), ResourceModule::kDamagedModule);
    EXPECT_NE(problem.find("not a file"), std::string::npos) << problem;
}

// Runs the resource compiler; its exit status, and what it printed in `output`.
int RunCompiler(const std::string& arguments, std::string& output) {
    // popen hands the line to a shell, and 2>&1 joins error messages to the captured output.
    // Arguments are not quoted, so paths passed in must hold no blanks or shell characters.
    const std::string command = std::string(OV_RESCOMP_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    output.clear();
    // Reads until the program closes its end. Closing the pipe earlier could cut off a program
    // that is still printing.
    while (const size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int status = pclose(pipe);
    // An end other than a normal exit gives -1, which differs from both statuses the tests expect,
    // 0 and 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResourceCompiler, CompilesSectionsAndEscapes) {
    Testing::TemporaryFolder folder;
    WriteFile(folder.Append("a.txt"), "# texts\n[strings 329]\n"
                                      "1 = Two\\nlines\n"
                                      "2 =   \\sspaced\\s  \n"
                                      "3 = caf\\u{e9} \\\\ tab\\there\n"
                                      "4 =\n"
                                      "[stringtable]\r\n"
                                      "1 = table text\r\n");
    const std::string out = folder.Append("OVRsrc.DLL");
    std::string output;
    ASSERT_EQ(RunCompiler("-o " + out + " " + folder.Append("a.txt"), output), 0) << output;
    const auto module = ResourceModule::FromBytes(ReadFile(out));
    ASSERT_TRUE(module);
    EXPECT_EQ(module->GetString(329, 1), u"Two\nlines");
    EXPECT_EQ(module->GetString(329, 2), u" spaced ");
    EXPECT_EQ(module->GetString(329, 3), u"café \\ tab\there");
    // Starts as x to prove that FindString overwrites it. Its result tells an entry with an empty
    // text apart from no entry, which an empty string alone cannot.
    unistring empty = u"x";
    EXPECT_TRUE(module->FindString(329, 4, empty));
    EXPECT_EQ(empty, u"");
    EXPECT_EQ(module->GetString(ResourceModule::kStringTable, 1), u"table text");
}

TEST(ResourceCompiler, FileTypeListsKeepTheirEntriesInMenuOrder) {
    Testing::TemporaryFolder folder;
    WriteFile(folder.Append("a.txt"), "[filterlist 31]\n"
                                      "Comma-Separated Text (*.csv) = *.csv;*.txt\n"
                                      "Caf\\u{e9} Files = *.caf\n"
                                      "[filterlist 4]\n"
                                      "All Files = *.*\n");
    const std::string out = folder.Append("OVRsrc.DLL");
    std::string output;
    ASSERT_EQ(RunCompiler("-o " + out + " " + folder.Append("a.txt"), output), 0) << output;
    const auto module = ResourceModule::FromBytes(ReadFile(out));
    ASSERT_TRUE(module);
    // The number in the section heading becomes the entry's number, under group 0.
    const std::string* data = module->Find(ResourceModule::Kind::kFilterList, 0, 31);
    ASSERT_TRUE(data);
    // The stored form: UTF-16 pairs, each string NUL-terminated, then an empty string.
    EXPECT_EQ(data->size() % 2, 0u);
    EXPECT_EQ(data->substr(data->size() - 2), std::string("\0\0", 2));
    Quarn::FileFilterList list;
    ASSERT_TRUE(Quarn::FileFilterList::Decode(*data, list));
    // Two filters and not three: the second section's list must not run into this one. The
    // indexing below needs the count too.
    ASSERT_EQ(list.filters.size(), 2u);
    EXPECT_EQ(list.filters[0].name, u"Comma-Separated Text (*.csv)");
    EXPECT_EQ(list.filters[0].pattern, u"*.csv;*.txt");
    EXPECT_EQ(list.filters[1].name, u"Caf\u00e9 Files");
    EXPECT_TRUE(module->Find(ResourceModule::Kind::kFilterList, 0, 4));

    // Bytes that are not whole pairs ended by the empty string are refused.
    const std::string good = list.Encode();
    // The four inputs lack the closing empty string, end in half a pair, stop inside the first
    // name, and carry four bytes after the closing string. The good bytes were taken first because
    // Decode writes into the same list.
    for (const std::string& bad : {good.substr(0, good.size() - 2), good.substr(0, good.size() - 1),
                                   good.substr(0, 10), good + std::string("x\0\0\0", 4)})
        EXPECT_FALSE(Quarn::FileFilterList::Decode(bad, list)) << bad.size();
}

TEST(ResourceCompiler, RejectsBadSourcesNamingFileAndLine) {
    struct Case {
        const char* what;
        std::string source;
        std::string expected; // in the message, after "bad.txt:"
    };
    const Case cases[] = {
        {"malformed line", "[strings 329]\n1 = fine\nnot an entry\n", "3: expected \"number = text\""},
        {"number too large", "[strings 329]\n4294967296 = x\n", "2: expected \"number = text\""},
        {"bad escape", "[strings 329]\n\n1 = a \\q b\n", "3: a bad escape \\q"},
        {"bad character escape", "[strings 329]\n1 = \\u{d800}\n", "2: a bad escape"},
        {"trailing backslash", "[strings 329]\n1 = end\\\n", "2: a backslash at the end"},
        {"entry before a section", "# texts\n1 = x\n", "2: an entry before the first [section]"},
        {"unknown section", "[menus 3]\n", "1: an unknown section kind \"menus\""},
        {"group missing", "[strings]\n", "1: [strings] needs a group number"},
        {"duplicate in one file", "[strings 329]\n7 = a\n7 = b\n", "3: text 329/7 is given twice"},
        {"not UTF-8", "[strings 329]\n1 = \xff\n", "2: the line is not UTF-8"},
        {"file type without patterns", "[filterlist 3]\nText =\n", "2: a file type needs a name and patterns"},
        {"file type without =", "[filterlist 3]\nText\n", "2: expected \"name = patterns\""},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so the check that no output was written cannot be upset by
        // another case.
        Testing::TemporaryFolder folder;
        WriteFile(folder.Append("bad.txt"), c.source);
        std::string output;
        EXPECT_EQ(RunCompiler("-o " + folder.Append("OVRsrc.DLL") + " " + folder.Append("bad.txt"), output),
                  1)
            << c.what;
        EXPECT_NE(output.find("bad.txt:" + c.expected), std::string::npos) << c.what << ": " << output;
        EXPECT_FALSE(Quarn::File::Exists(UniversalPath::FromPlatform(folder.Append("OVRsrc.DLL")))) << c.what;
    }
}

TEST(ResourceCompiler, MenuTemplatesKeepTheirItemsInOrderAndBadOnesAreNamed) {
    Testing::TemporaryFolder folder;
    // Submenus may be given before or after the menus holding them, in any file.
    WriteFile(folder.Append("a.txt"), "[menu 128]\n"
                                      "5 menu = &Records\n"
                                      "[menu 5]\n"
                                      "title = &Records\n"
                                      "50157 = &New Record\n"
                                      "separator\n"
                                      "199 menu = Saved &Finds\n"
                                      "49276 = &Replace && Find \\u{e9}\n");
    // Menu 199 is used in a.txt and defined here, so references can be settled only after both
    // files are read. The word generated is what allows a menu without items.
    WriteFile(folder.Append("b.txt"), "[menu 199]\ngenerated\n");
    const std::string out = folder.Append("OVRsrc.DLL");
    std::string output;
    ASSERT_EQ(RunCompiler("-o " + out + " " + folder.Append("a.txt") + " " + folder.Append("b.txt"), output), 0)
        << output;
    const auto module = ResourceModule::FromBytes(ReadFile(out));
    ASSERT_TRUE(module);
    const std::string* data = module->Find(ResourceModule::Kind::kMenu, 0, 5);
    ASSERT_TRUE(data);
    Quarn::MenuTemplate records;
    ASSERT_TRUE(Quarn::MenuTemplate::Decode(*data, records));
    using Kind = Quarn::MenuItemTemplate::Kind;
    EXPECT_EQ(records.title, "&Records");
    EXPECT_FALSE(records.generated);
    // The loop below indexes the expected rows by the same count, so a different number of items
    // must stop the test here. The title line is not an item.
    ASSERT_EQ(records.items.size(), 4u);
    const std::tuple<Kind, uint32_t, std::string> expected[] = {{Kind::kCommand, 50157, "&New Record"},
                                                                {Kind::kSeparator, 0, ""},
                                                                {Kind::kSubMenu, 199, "Saved &Finds"},
                                                                {Kind::kCommand, 49276, "&Replace && Find é"}};
    for (size_t i = 0; i < records.items.size(); ++i) {
        EXPECT_EQ(records.items[i].kind, std::get<0>(expected[i])) << i;
        EXPECT_EQ(records.items[i].id, std::get<1>(expected[i])) << i;
        EXPECT_EQ(records.items[i].text, std::get<2>(expected[i])) << i;
    }
    Quarn::MenuTemplate finds;
    ASSERT_TRUE(Quarn::MenuTemplate::Decode(*module->Find(ResourceModule::Kind::kMenu, 0, 199), finds));
    EXPECT_TRUE(finds.generated);
    EXPECT_TRUE(finds.items.empty());

    // Bytes cut anywhere, or an item of no known kind, are refused.
    const std::string good = records.Encode();
    for (size_t length : {size_t(0), size_t(3), size_t(12), good.size() - 1})
        EXPECT_FALSE(Quarn::MenuTemplate::Decode(good.substr(0, length), records)) << length;
    std::string unknownKind = good;
    // The offset skips 4 bytes, the title and 6 more bytes to reach the kind of the first item:
    // with &Records that is 4 + 8 + 2 + 4 = 18. It uses records.title after the refused decodes
    // above, so it counts on them leaving the title alone.
    unknownKind[4 + records.title.size() + 2 + 4] = '\x07';
    EXPECT_FALSE(Quarn::MenuTemplate::Decode(unknownKind, records));
    EXPECT_FALSE(Quarn::MenuTemplate::Decode(good + "x", records));

    // A menu without items is reported at its heading, and a link to an unknown menu at the line
    // of the link. In the loop case menu 1 holds 2 and 2 holds 1, which shows only when the links
    // are followed.
    const std::pair<std::string, std::string> bad[] = {
        {"[menu 1]\n1 = x\nOpen\n", "3: expected \"command = text\", \"number menu = text\", separator or generated"},
        {"[menu 1]\n0 = Nothing\n", "2: expected \"command = text\" or \"number menu = text\" with a number above 0"},
        {"[menu 1]\n7 list = x\n", "2: expected \"command = text\" or \"number menu = text\""},
        {"[menu 1]\n7 =\n", "2: a menu item needs a text"},
        {"[menu 1]\n7 = &Open\n7 = &Again\n", "3: command 7 is given twice in menu 1"},
        {"[menu 1]\ntitle = &File\ntitle = &Other\n7 = x\n", "3: menu 1 has a title already"},
        {"[menu 1]\n7 = &Open\\tCtrl+O\n", "2: a menu text holds no tab"},
        {"[menu 1]\n7 = &Open &Now\n", "2: a menu text has one mnemonic & at most"},
        {"[menu 1]\n7 = Open&\n", "2: a mnemonic & needs a character after it"},
        {"[menu 1]\n1 menu = &Self\n", "2: menu 1 cannot hold itself"},
        {"[menu 1]\n2 menu = &Lost\n", "2: menu 2 is given nowhere"},
        {"[menu 1]\n\n[menu 2]\n3 = x\n", "1: menu 1 has no items; a menu the program fills says \"generated\""},
        {"[menu 1]\n2 menu = &Two\n[menu 2]\n1 menu = &One\n", "1: menu 1 holds itself through menu 2"},
        {"[menu 0]\n", "1: [menu] needs a group number above 0"},
    };
    for (const auto& [source, message] : bad) {
        WriteFile(folder.Append("bad.txt"), source);
        // Writes to bad.DLL because OVRsrc.DLL from the successful run above is still in this
        // folder and would defeat the check that no file was made.
        EXPECT_EQ(RunCompiler("-o " + folder.Append("bad.DLL") + " " + folder.Append("bad.txt"), output), 1)
            << source;
        EXPECT_NE(output.find("bad.txt:" + message), std::string::npos) << source << "\n" << output;
        EXPECT_FALSE(Quarn::File::Exists(UniversalPath::FromPlatform(folder.Append("bad.DLL")))) << source;
    }
}

TEST(ResourceCompiler, ASourceThatIsNotAFileIsReportedNotThrown) {
    Testing::TemporaryFolder folder;
    std::filesystem::create_directory(folder.Append("texts.txt"));
    std::string output;
    EXPECT_EQ(RunCompiler("-o " + folder.Append("OVRsrc.DLL") + " " + folder.Append("texts.txt"), output), 1);
    EXPECT_NE(output.find("texts.txt:0: cannot be read"), std::string::npos) << output;
    EXPECT_FALSE(Quarn::File::Exists(UniversalPath::FromPlatform(folder.Append("OVRsrc.DLL"))));
}

TEST(ResourceCompiler, DuplicatesAcrossFilesNameBothPlaces) {
    Testing::TemporaryFolder folder;
    WriteFile(folder.Append("a.txt"), "[strings 329]\n1 = one\n\n30 = first\n");
    WriteFile(folder.Append("b.txt"), "[strings 129]\n30 = other group\n[strings 329]\n30 = second\n");
    std::string output;
    EXPECT_EQ(
        RunCompiler("-o " + folder.Append("m") + " " + folder.Append("a.txt") + " " + folder.Append("b.txt"),
                    output),
        1);
    EXPECT_NE(output.find("b.txt:4: text 329/30 is given twice (first at " + folder.Append("a.txt") + ":4)"),
              std::string::npos)
        << output;
}

TEST(ResourceCompiler, NamedImagesKeepTheirTypeAndSignaturesAreChecked) {
    Testing::TemporaryFolder folder;
    // Only the first bytes imitate each format. The TIFF text contains a NUL, so its length of 11
    // is given; otherwise the string would end after MM.
    const std::string gif = "GIF89a-first", bmp = "BM-second", jpeg = std::string("\xFF\xD8\xFF-third"),
                      tiff = std::string("MM\0*-fourth", 11);
    WriteFile(folder.Append("a.gif"), gif);
    WriteFile(folder.Append("a.BMP"), bmp);
    WriteFile(folder.Append("b.jpeg"), jpeg);
    WriteFile(folder.Append("b.tif"), tiff);
    // A name may occur once per type, so Logo is given as GIF and as BMP. The image paths are
    // relative and are found in the folder of this source. The upper-case extension of a.BMP is
    // accepted.
    WriteFile(folder.Append("images.txt"), "[images]\nLogo = a.gif\nLogo = a.BMP\nSeal = b.jpeg\nSeal = b.tif\n");
    const std::string out = folder.Append("OVRsrc.DLL");
    std::string output;
    ASSERT_EQ(RunCompiler("-o " + out + " " + folder.Append("images.txt"), output), 0) << output;
    const auto module = ResourceModule::FromBytes(ReadFile(out));
    ASSERT_TRUE(module);
    struct Case {
        const char* name;
        uint32_t type;
        const std::string* bytes; // null: none
    };
    // The type follows the extension as spelt: b.jpeg is stored as kJPEG, and asking for kJPG
    // finds nothing.
    const Case cases[] = {{"Logo", ResourceModule::kGIF, &gif},   {"Logo", ResourceModule::kBMP, &bmp},
                          {"Logo", ResourceModule::kPNG, nullptr}, {"Seal", ResourceModule::kJPEG, &jpeg},
                          {"Seal", ResourceModule::kTIF, &tiff},   {"Seal", ResourceModule::kJPG, nullptr}};
    for (const Case& c : cases) {
        const std::string* found = module->FindImage(c.name, c.type);
        EXPECT_EQ(found != nullptr, c.bytes != nullptr) << c.name << " " << c.type;
        if (found && c.bytes) {
            EXPECT_EQ(*found, *c.bytes) << c.name << " " << c.type;
        }
    }
    EXPECT_FALSE(module->Find(ResourceModule::Kind::kImage, "Logo")); // no PNG of it

    const std::pair<std::string, std::string> bad[] = {
        {"Fake = b.tif\nFake = a.gif\nFake = a.gif\n", "4: the image Fake is given twice"},
        {"Odd = a.webp\n", "2: " + folder.Append("a.webp") + " is not a PNG, BMP"},
        {"Wrong = wrong.jpg\n", "2: " + folder.Append("wrong.jpg") + " is not a jpg picture"},
        {"1511 = a.gif\n", "2: a numbered image must be a PNG"},
    };
    WriteFile(folder.Append("a.webp"), "RIFF");
    // The extension says JPEG while the content starts like a GIF, so only a check of the bytes
    // can notice it.
    WriteFile(folder.Append("wrong.jpg"), "GIF89a");
    for (const auto& [lines, expected] : bad) {
        WriteFile(folder.Append("bad.txt"), "[images]\n" + lines);
        EXPECT_EQ(RunCompiler("-o " + folder.Append("bad.DLL") + " " + folder.Append("bad.txt"), output), 1) << lines;
        EXPECT_NE(output.find("bad.txt:" + expected), std::string::npos) << output;
    }
}

} // namespace
