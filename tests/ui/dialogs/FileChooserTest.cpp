#include "ui/dialogs/DialogTestSupport.h"

#include "basekit/UniversalPath.h"
#include "dbcore/KTEngine.h"
#include "testing/TemporaryFolder.h"
#include "ui/dialogs/FileChoosers.h"
#include "win/AfxDialog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

/// The program's own English texts, which hold the type table.
class FileChooserTest : public DialogTest::Fixture {
protected:
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        UseBuiltModule();
        // As the program sets it at start-up.
        Quarn::KTEngine::SetDefaultExtension(u".ovp12");
    }
    void TearDown() override {
        Quarn::KTEngine::SetDefaultExtension({});
        DialogTest::Fixture::TearDown();
    }
    // The filter's NUL-separated text with each NUL shown as "|".
    static std::u16string Shown(const Quarn::unistring& text) {
        std::u16string shown = text;
        for (char16_t& c : shown)
            if (c == u'\0') c = u'|';
        return shown;
    }
    Testing::TemporaryFolder folder;
};

TEST_F(FileChooserTest, TheTypeMaskMakesTheTypeMenuAndDecidesWhichFilesFit) {
    struct Case {
        uint32_t mask;
        bool single;
        const char16_t* menu; // the filter text, NULs as "|"
        std::vector<const char*> accepted;
        std::vector<const char*> refused;
    };
    const Case cases[] = {
        // One type: its entry alone.
        {0x4, true, u"Excel Workbook (*.xlsx)|*.xlsx||", {"a.xlsx", "B.XLSX"}, {"a.csv", "noextension", ""}},
        // Two types: all of them together first, then each.
        {0x3,
         false,
         u"All Readable Files|*.tab;*.csv;|Tab-Separated Text (*.tab)|*.tab|Comma-Separated Text (*.csv)|*.csv||",
         {"x.csv", "x.tab"},
         {"x.xlsx"}},
        // Two extensions of one type.
        {0x20, true, u"JPEG Picture (*.jpg)|*.jpg|JPEG Picture (*.jpeg)|*.jpeg||", {"p.JPEG"}, {"p.png"}},
        // The database file comes with its own extension.
        {0x20000000, true, u"Orvel Files (*.ovp12)|*.ovp12||", {"s.ovp12"}, {"s.fp7"}},
        // Every type alone: all files and nothing else; any file fits.
        {0x80000000, true, u"All Files|*.*||", {"anything.xyz", "noextension"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        MiscFileFilter filter;
        filter.SetTypes(c.mask, false);
        EXPECT_EQ(filter.IsSingleType(), c.single);
        EXPECT_EQ(Shown(filter.BuildFilterText()), c.menu);
        for (const char* path : c.accepted) EXPECT_TRUE(filter.AcceptsPath(Quarn::UniversalPath::FromPlatform(std::string("/tmp/") + path))) << path;
        for (const char* path : c.refused)
            EXPECT_FALSE(filter.AcceptsPath(path[0] ? Quarn::UniversalPath::FromPlatform(std::string("/tmp/") + path)
                                                    : Quarn::UniversalPath()))
                << path;
    }
    // Every type plus one: all files first, then every type of the table.
    MiscFileFilter every;
    every.SetTypes(0x80000004, false);
    const std::u16string menu = Shown(every.BuildFilterText());
    EXPECT_EQ(menu.rfind(u"All Files|*.*|All Readable Files|", 0), 0u);
    EXPECT_EQ(every.GetExtensions().size(), 14u);
    EXPECT_NE(menu.find(u"User Dictionary (*.dic)|*.dic|Orvel Files (*.ovp12)|*.ovp12||"), std::u16string::npos);
    // The default extension is the first row's of a single bit.
    Quarn::unistring extension;
    every.SetDefaultExtensionFromType(0x20);
    EXPECT_TRUE(every.GetDefaultExtension(extension));
    EXPECT_EQ(extension, u"jpg");
    every.SetDefaultExtensionFromType(0x3);
    EXPECT_FALSE(every.GetDefaultExtension(extension));
}

TEST_F(FileChooserTest, ChoosersAnswerWithPathsOnlyWhenAFileOrFolderWasChosen) {
    const std::string dictionary = folder.Append("words.dic");
    std::ofstream(dictionary) << "x";
    MiscFileFilter filter;
    filter.SetTypes(0x800, false);

    // No filter: nothing is shown.
    std::vector<Quarn::UniversalPath> paths;
    FileSelectOptions bare(nullptr, 13002);
    EXPECT_FALSE(bare.RunOpenDialog(paths));
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());

    FileSelectOptions open(nullptr, 13002);
    open.SetFilter(&filter);
    open.SetTitle(u"Import User Dictionary");
    open.SetDialogTexts(u"Import", {});
    Testing::ScriptedUser::Queue(Testing::Answer::Path(dictionary));
    EXPECT_TRUE(open.RunOpenDialog(paths));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].GetName(), u"words.dic");
    EXPECT_EQ(LastShown().shown.title, u"Import User Dictionary");

    // A cancelled chooser adds nothing; a folder is no file to open.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    EXPECT_TRUE(open.RunOpenDialog(paths));
    Testing::ScriptedUser::Queue(Testing::Answer::Path(folder.GetPath()));
    EXPECT_TRUE(open.RunOpenDialog(paths));
    EXPECT_EQ(paths.size(), 1u);

    SaveFileSelectOptions save(nullptr, 13002);
    save.SetFilter(&filter);
    save.SetFileName(u"export.dic");
    // A folder named like a dictionary is no file to save over.
    std::filesystem::create_directory(folder.Append("box.dic"));
    Testing::ScriptedUser::Queue(Testing::Answer::Path(folder.Append("box.dic")));
    std::vector<Quarn::UniversalPath> saved;
    EXPECT_FALSE(save.RunSaveDialog(saved));
    Testing::ScriptedUser::Queue(Testing::Answer::Path(folder.Append("export.dic")));
    EXPECT_TRUE(save.RunSaveDialog(saved));
    EXPECT_EQ(save.GetFlags() & 0x200, 0u);
    save.SetMultiSelect(true);
    EXPECT_EQ(save.GetFlags() & 0x200, 0x200u);

    // Folders: one that is there is taken; a missing one or a cancel is not.
    struct FolderCase {
        Testing::Answer answer;
        bool chosen;
    };
    const FolderCase folders[] = {{Testing::Answer::Path(folder.GetPath()), true},
                                  {Testing::Answer::Path(folder.Append("gone")), false},
                                  {Testing::Answer::Button(2), false}};
    for (const FolderCase& f : folders) {
        Quarn::UniversalPath chosenFolder = Quarn::UniversalPath::FromPlatform("/tmp");
        Testing::ScriptedUser::Queue(f.answer);
        EXPECT_EQ(BrowseForFolder(u"Choose a folder", chosenFolder, nullptr, true, u"Folder"), f.chosen);
        EXPECT_EQ(chosenFolder.GetPlatformFormat(), f.chosen ? folder.GetPath() : std::string("/tmp"));
    }
}

// A chooser's own check box (the insert's store-only-a-reference box, item
// 1053 of child template 24009) opens as the caller's flag says and gives
// back what the user left it at, but only when a file was chosen.
TEST_F(FileChooserTest, AChoosersOptionBoxTakesTheUsersTickOnlyWithAFile) {
    const std::string pdf = folder.Append("scan.pdf");
    std::ofstream(pdf) << "%PDF-1.4";
    MiscFileFilter filter;
    filter.SetTypes(MiscFileFilter::kPDFType, false);
    struct Case {
        bool before;
        Testing::Answer answer;
        bool after;
    };
    const Case cases[] = {
        {false, Testing::Answer::Path(pdf).SetItem(1053, int64_t{1}), true},
        {true, Testing::Answer::Path(pdf).SetItem(1053, int64_t{0}), false},
        {true, Testing::Answer::Path(pdf), true},
        {false, Testing::Answer::Button(2).SetItem(1053, int64_t{1}), false}, // cancelled: kept
    };
    for (const Case& c : cases) {
        bool reference = c.before;
        FileSelectOptions open(nullptr, 24019);
        open.SetFilter(&filter);
        open.AddOption(24009, 1053, &reference);
        Testing::ScriptedUser::Queue(c.answer);
        std::vector<Quarn::UniversalPath> paths;
        EXPECT_EQ(open.RunOpenDialog(paths), c.answer.button == 1);
        EXPECT_EQ(reference, c.after);
        EXPECT_EQ(LastShown().shown.id, 24019);
    }
}

// A type menu the caller spells out keeps its entries in order and fits files
// by their patterns; a save takes the first entry's extension.
TEST_F(FileChooserTest, ACallersOwnTypeMenuFitsFilesByItsPatterns) {
    struct Case {
        const char16_t* entries;
        const char16_t* menu; // NULs as "|"
        const char16_t* extension; // empty: none
        std::vector<const char*> accepted;
        std::vector<const char*> refused;
    };
    const Case cases[] = {
        {u"Pictures|*.png;*.jpg|All Files|*.*", u"Pictures|*.png;*.jpg|All Files|*.*||", u"png",
         {"a.PNG", "b.jpg", "c.txt", "noextension"}, {}},
        {u"Pictures|*.png;*.jpg", u"Pictures|*.png;*.jpg||", u"png", {"a.png", "B.JPG"}, {"c.txt", "noextension"}},
        {u"All Files (*.*)|*.*", u"All Files (*.*)|*.*||", u"", {"a.xyz"}, {}},
        // An entry without its patterns is left out.
        {u"Broken||Text|*.txt|", u"Text|*.txt||", u"txt", {"a.txt"}, {"a.csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Quarn::unistring(c.entries).ToUTF8());
        ListFileFilter filter(c.entries);
        EXPECT_EQ(Shown(filter.BuildFilterText()), c.menu);
        Quarn::unistring extension;
        EXPECT_EQ(filter.GetDefaultExtension(extension), c.extension[0] != 0);
        EXPECT_EQ(extension, c.extension);
        for (const char* path : c.accepted)
            EXPECT_TRUE(filter.AcceptsPath(Quarn::UniversalPath::FromPlatform(std::string("/tmp/") + path))) << path;
        for (const char* path : c.refused)
            EXPECT_FALSE(filter.AcceptsPath(Quarn::UniversalPath::FromPlatform(std::string("/tmp/") + path))) << path;
    }
}

// A chooser's accessory: its template's items set when the chooser opens, a
// box the user ticks offered to it first, and its items read only when a
// file is chosen.
TEST_F(FileChooserTest, AnAccessorySetsItsBoxesHearsTheirClicksAndIsReadOnlyWithAFile) {
    struct Boxes : FileChooserAccessory {
        uint32_t GetTemplate() const override { return 24021; }
        void OnInitDialog(CDialog& chooser) override { chooser.CheckDlgButton(1054, 1); }
        bool OnCommand(CDialog& chooser, int item) override {
            if (item != 1053) return false;
            // Ticking the first box clears the second, as a reference is never compressed.
            if (chooser.IsDlgButtonChecked(1053)) chooser.CheckDlgButton(1054, 0);
            ++clicks;
            return true;
        }
        void Commit(CDialog& chooser) override {
            committed = true;
            first = chooser.IsDlgButtonChecked(1053) != 0;
            second = chooser.IsDlgButtonChecked(1054) != 0;
        }
        int clicks{0};
        bool committed{false};
        bool first{false};
        bool second{false};
    };
    const std::string file = folder.Append("notes.txt");
    std::ofstream(file) << "x";
    struct Case {
        Testing::Answer answer;
        int clicks;
        bool committed;
        bool first;
        bool second;
    };
    const Case cases[] = {
        {Testing::Answer::Path(file), 0, true, false, true},
        {Testing::Answer::Path(file).SetItem(1053, int64_t{1}), 1, true, true, false},
        {Testing::Answer::Button(2).SetItem(1053, int64_t{1}), 1, false, false, false},
    };
    for (const Case& c : cases) {
        Boxes boxes;
        ListFileFilter filter(u"Text|*.txt");
        FileSelectOptions open(nullptr, 0);
        open.SetFilter(&filter);
        open.SetAccessory(&boxes);
        Testing::ScriptedUser::Queue(c.answer);
        std::vector<Quarn::UniversalPath> paths;
        EXPECT_EQ(open.RunOpenDialog(paths), c.committed);
        EXPECT_EQ(boxes.clicks, c.clicks);
        EXPECT_EQ(boxes.committed, c.committed);
        EXPECT_EQ(boxes.first, c.first);
        EXPECT_EQ(boxes.second, c.second);
    }
}

} // namespace
