// Spelling: the checker over a tiny dictionary, the file's options, and
// check-as-you-type as the user types into a field.

#include "EntryFixture.h"

#include "app/OVAppFileUser.h"
#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "entry/SpellChecker.h"
#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/FieldContextMenu.h"
#include "entry/SpellCommands.h"
#include "entry/SpellDialogs.h"
#include "entry/SpellOptions.h"
#include "entry/SpellTyping.h"
#include "headless/ScriptedUser.h"
#include "ovengine/FieldDrawing.h"
#include "ovengine/CommandManager.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMenu.h"
#include "platkit/XSound.h"
#include "platkit/XText.h"
#include "viewkit/TextShaping.h"
#include "win/RunningDialogs.h"
#include "win/WinUser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Quarn::unistring;
using Quarn::UniversalPath;

// Binary mode keeps line ends as they are on disk, which the comparisons with "\r\n" and with the
// dictionary header rely on. A file that cannot be opened gives an empty string, not a failure.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The program on the sample, with the tiny dictionary as its en_US and
/// en_GB, and a configuration folder of its own for the user dictionary.
class SpellingTest : public EntryFixture {
protected:
    // The variable, the configuration folder and the dictionaries are all in place before
    // StartProgram, so the program meets them from its first look. Moving StartProgram up would
    // let it start on the user's own folder or the built dictionaries.
    void SetUp() override {
        EntryFixture::SetUp();
        // The process id keeps test processes that run side by side apart. The folder is cleared
        // first because an earlier run that ended early may have left one under the same id.
        mConfigFolder = fs::temp_directory_path() / ("spelling-config-" + std::to_string(::getpid()));
        fs::remove_all(mConfigFolder);
        fs::create_directories(mConfigFolder);
        // The value is copied because setenv below may invalidate the pointer that getenv
        // returned. An empty mOldConfig tells TearDown to unset the variable.
        if (const char* old = std::getenv("OV_CONFIG_HOME")) mOldConfig = old;
        ::setenv("OV_CONFIG_HOME", mConfigFolder.c_str(), 1);
        // A folder of its own in place of the link to the built one.
        mDictionaries = fs::path(ProgramFolder()) / "Plug-ins" / "Dictionaries";
        // fs::remove deletes the link itself and not what it points to. With the link still there,
        // the copies below would land in the built dictionaries folder.
        fs::remove(mDictionaries);
        fs::create_directories(mDictionaries);
        // OV_TEST_FIXTURES must be set in the environment of the test run, as getenv returns null
        // without it and a path cannot be made from that.
        const fs::path fixtures = fs::path(std::getenv("OV_TEST_FIXTURES")) / "spelling";
        // Both names get the same tiny.aff and tiny.dic, so a test can switch the main dictionary,
        // or delete one, without changing which words are known.
        for (const char* name : {"en_US", "en_GB"})
            for (const char* part : {".aff", ".dic"})
                fs::copy_file(fixtures / (std::string("tiny") + part),
                              mDictionaries / (std::string(name) + part));
        mPath = PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        ASSERT_NE(GetSpellChecker(), nullptr);
        // These counters belong to the process and not to a window, so they are zeroed here lest
        // sounds from the start of the program count in a test.
        XSound::ResetBeepCount();
        XSound::ResetMenuBarFlashCount();
    }
    // The base fixture is torn down first, while the folder and the variable are still in place.
    // The folder goes last, together with the user dictionary and the files the test wrote into
    // it.
    void TearDown() override {
        EntryFixture::TearDown();
        if (mOldConfig.empty())
            ::unsetenv("OV_CONFIG_HOME");
        else
            ::setenv("OV_CONFIG_HOME", mOldConfig.c_str(), 1);
        fs::remove_all(mConfigFolder);
    }
    SpellChecker& Checker() const { return *GetSpellChecker(); }
    // The cast is to a reference, so a file user of another class throws std::bad_cast here
    // instead of handing a null on to the tests.
    OVAppFileUser& File() const { return dynamic_cast<OVAppFileUser&>(Window()->GetFileUser()); }
    // This is the live options object of the open file. Setting a value on it does not by itself
    // show that the value is stored, which is why tests load a second SpellManager from the file
    // to check that.
    SpellManager& Options() const { return File().GetSpellManager(); }
    UniversalPath Main(const char* name = "en_US.aff") const {
        return UniversalPath::FromPlatform((mDictionaries / name).string());
    }
    // The unnamed stream is destroyed at the end of its statement, which flushes and closes the
    // file before the path is returned. An existing file of that name is overwritten, and the
    // bytes are written exactly as given, so a test supplies the header itself if it wants one.
    UniversalPath UserFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(mConfigFolder / name, std::ios::binary) << bytes;
        return UniversalPath::FromPlatform((mConfigFolder / name).string());
    }
    // Shutting down first drops what the engine gathered, such as the ignored words. With no
    // argument the checker runs without a user dictionary. The ASSERT leaves only this helper, so
    // a caller goes on after a failure here.
    void OpenChecker(const UniversalPath& user = {}) {
        Checker().ShutDown();
        ASSERT_FALSE(Checker().OpenDictionaries(Main(), user).IsError());
    }
    // Each word is cut out of the caller's text by the start and length reported, so it comes back
    // in its original characters, full-width letters or accents included, and a word found twice
    // is listed twice.
    std::vector<unistring> Questionable(const unistring& text) {
        std::vector<unistring> words;
        for (const SpellChecker::Questionable& q : Checker().FindQuestionable(text, 0, text.size(), false))
            words.push_back(text.substr(q.start, q.length));
        return words;
    }

    /// Enters Last Name with its text emptied.
    XInteractiveText& EnterEmptyField(const char16_t* name = u"Last Name") {
        const Quarn::LayoutObject* object = Field(name);
        EXPECT_NE(object, nullptr);
        // EXPECT is used here because the ASSERT macros return without a value and so only fit
        // functions that return void.
        EXPECT_FALSE(Window()->GotoObject(object->GetKey()).IsError());
        // Control+A and Backspace empty the field through the same input path as a real user, so
        // the typing checks see the deletion too.
        Testing::ScriptedUser::QueueInput(Testing::Input::Key('A', 0, {VK_CONTROL}));
        Testing::ScriptedUser::QueueInput(Testing::Input::Key(VK_BACK));
        PlayUser();
        EXPECT_NE(Active().GetInteractiveText(), nullptr);
        return *Active().GetInteractiveText();
    }
    // PlayUser runs whatever is queued, so by the time this returns the typed text has gone
    // through the program and can be tested.
    static void Type(const unistring& text) {
        Testing::ScriptedUser::QueueInput(Testing::Input::Type(text));
        PlayUser();
    }
    // All the key presses are queued first and then played in one run.
    static void Press(uint32_t key, int times = 1) {
        for (int i = 0; i < times; ++i)
            Testing::ScriptedUser::QueueInput(Testing::Input::Key(key));
        PlayUser();
    }
    // The marks are start and length pairs into the current characters. The words are copied out,
    // so the result stays as it was when later typing moves or clears the marks; call this again
    // after each change.
    static std::vector<unistring> Marked(const XInteractiveText& text) {
        std::vector<unistring> words;
        for (const auto& [start, length] : text.GetMisspellings())
            words.push_back(text.GetCharacters().substr(start, length));
        return words;
    }

    // Serves as OV_CONFIG_HOME during a test. It holds User.upr as well as the files written by
    // UserFile.
    fs::path mConfigFolder;
    // The real folder under the program's Plug-ins that SetUp puts in place of the link; tests
    // delete from it to make a dictionary disappear.
    fs::path mDictionaries;
    std::string mOldConfig;
    std::string mPath;
};

// A run of letters that is no word, used to show that length alone keeps it from being reported.
const unistring kSeventyLetters(70, u'q');

// The dialog's sample line: the word whole in the middle, as much of the
// text each side as the width holds, an ellipsis at both ends.
TEST(SpellingContextLine, FitsTheWidthAroundTheWord) {
    // Measures a line at size 12, in the unit in which the available width of each case is given.
    const auto width = [](const unistring& line) {
        igTextSpan span;
        span.size = 12;
        return igMeasureText(std::u16string_view(line.data(), line.size()), span);
    };
    // The word stands well inside the text, with far more on either side than a width of 200 can
    // hold, so both ends must be cut.
    const unistring longText = u"the quick brown fox jumps over the lazy dog while Smiht waits by the river "
                               u"for the ferry that comes twice a day in summer and once in winter";
    const size_t at = longText.find(u"Smiht");
    struct Case {
        const char* name;
        unistring text;
        size_t start, length;
        double available;
        unistring expected; // empty: only the rules below are checked
    };
    // The second text is built with an explicit length of 10 because it contains a NUL, at which a
    // plain literal would end. In the last case the width of 10 is too small for the word, and the
    // neighbours on both sides are dropped while the word stays.
    const std::vector<Case> cases = {
        {"a short text whole", u"a Smiht b", 2, 5, 400, u"\u2026a Smiht b\u2026"},
        {"breaks as spaces, a NUL left out", unistring(u"x\nSmiht\t\0y", 10), 2, 5, 400, u"\u2026x Smiht y\u2026"},
        {"a long text cut at both sides", longText, at, 5, 200, {}},
        {"a word wider than the line stays whole", u"one Smiht two", 4, 5, 10, u"\u2026Smiht\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unistring line = SpellingContext(c.text, c.start, c.length, c.available);
        if (!c.expected.empty()) { EXPECT_EQ(line, c.expected); }
        // front and back need a character to read, and with only one character the same ellipsis
        // would pass both checks.
        ASSERT_GE(line.size(), 2u);
        EXPECT_EQ(line.front(), u'\u2026');
        EXPECT_EQ(line.back(), u'\u2026');
        EXPECT_NE(line.find(u"Smiht"), unistring::npos);
        if (c.expected.empty()) {
            // The width is checked only for the case without an expected line; the case with the
            // overlong word goes past its width on purpose.
            EXPECT_LE(width(line), c.available);
            // Both sides keep some of the text, about as much as each other.
            const size_t word = line.find(u"Smiht");
            // The word must start at index 6 or later: the ellipsis and at least five characters
            // of the text come before it. The next line asks the same of the other side, where the
            // 5 subtracted is the length of "Smiht".
            EXPECT_GT(word, 5u);
            EXPECT_GT(line.size() - word - 5, 5u);
            // A line shorter than the text proves that something was really left out, which the
            // width check alone would not show if the text happened to fit.
            EXPECT_LT(line.size(), longText.size());
        }
    }
}

TEST_F(SpellingTest, CheckerFindsTheQuestionableWordsOfAText) {
    OpenChecker();
    const struct {
        unistring text;
        std::vector<unistring> questionable;
    } cases[] = {
        {u"hello wrold", {u"wrold"}},
        {u"Orvel is the word", {}},                        // always known once the dictionaries open
        {u"don\u2019t dont \u2018hello\u2019", {u"dont"}}, // typographic apostrophes are apostrophes
        {u"\uFF48\uFF45\uFF4C\uFF4C\uFF4F \uFF57\uFF52\uFF4F",
         {u"\uFF57\uFF52\uFF4F"}},                     // full-width as ASCII
        {u"hello " + kSeventyLetters + u" world", {}}, // too long to be checked
        {u"Smi\u0437t hello", {}},                     // a letter the engine cannot take: unchecked
        {u"caf\u00E9 cafe", {u"cafe"}},
        {u"\t\r  ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Questionable(c.text), c.questionable) << c.text.ToUTF8();
    // The full-width letters lie 0xFEE0 above their ASCII ones: "w" is 0x77, and 0x77 + 0xFEE0 is
    // 0xFF57.
    EXPECT_EQ(SpellChecker::AsciiToFullwidth(u"word"), u"\uFF57\uFF4F\uFF52\uFF44");
}

// Covers the cut between two chunks: a word that lies across the limit must reach the engine
// whole, and the offsets of words in the second chunk must still refer to the whole text.
TEST_F(SpellingTest, LongTextsGoToTheEngineInChunksCutAtASpace) {
    OpenChecker();
    // 40,000 characters: words of five letters, a questionable one across
    // position 32,000 and one near the end.
    unistring text;
    // The loop stops at 32,000 and the text is then cut back to 31,995, a multiple of five, so it
    // still ends in a whole "word ". The "a" then stands at 31,995, the space at 31,996 and
    // "zzzzz" at 31,997 to 32,001, across the limit.
    while (text.size() < 31997)
        text += u"word ";
    text.resize(31995);
    text += u"a zzzzz ";
    // The last space before the limit. The lengths of the filler above decide this number, so
    // change them together.
    const size_t lastSpace = 31996;
    while (text.size() < 39000)
        text += u"word ";
    text += u"qqqqq";
    while (text.size() < 40000)
        text += u" word";
    const std::string buffer = SpellChecker::BuildCheckBuffer(text, 0, text.size());
    const auto chunks = SpellChecker::ChunkRanges(buffer, 0, buffer.size());
    // Each range is a start and a length. The first ends just before the space at 31,996 and the
    // second begins with it. Their lengths add up to the whole text, so no character is dropped or
    // sent twice.
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].second, lastSpace);
    EXPECT_EQ(chunks[0].second + chunks[1].second, text.size());
    EXPECT_EQ(Questionable(text), (std::vector<unistring>{u"zzzzz", u"qqqqq"}));
}

// Goes through the checker's life in order: refused dictionaries, an open without a user
// dictionary, learning into files of two kinds, and the ignore list. Each part starts from a fresh
// engine, so nothing carries over from the one before.
TEST_F(SpellingTest, OpeningDictionariesAndWordLists) {
    // An unknown main dictionary: 900, and the engine stays stopped.
    Checker().ShutDown();
    EXPECT_EQ(Checker().OpenDictionaries(Main("fr_FR.aff"), {}).GetError(), SpellChecker::kNoMainDictionary);
    EXPECT_FALSE(Checker().IsEngineStarted());
    // An empty path is refused with the same error as a path to a dictionary that does not exist.
    EXPECT_EQ(Checker().OpenDictionaries(UniversalPath(), {}).GetError(), SpellChecker::kNoMainDictionary);

    // No user dictionary named: the rest opens.
    OpenChecker();
    EXPECT_TRUE(Checker().IsMainDictionaryOpen());
    EXPECT_FALSE(Checker().IsUserDictionaryOpen());

    // A file with the header keeps it; a plain word list stays plain.
    const std::string header = NewUserDictionaryBytes();
    // A file's kind is told by its start, so the header has to stay byte for byte. The files below
    // are compared whole for that reason.
    ASSERT_EQ(header.size(), 46u);
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } files[] = {
        {"with.upr", header + "zorp\n", header + "zorp\nblib\n"},
        {"plain.txt", "zorp\n", "zorp\nblib\n"},
    };
    // "zorp" is known only through the file, which shows that it was read with and without a
    // header. "bl#b" is refused and leaves no trace in the file, while "blib" is added after the
    // word already there. The bytes are compared once the dictionary has been closed.
    for (const auto& f : files) {
        OpenChecker(UserFile(f.name, f.before));
        ASSERT_TRUE(Checker().IsUserDictionaryOpen()) << f.name;
        EXPECT_TRUE(Checker().CheckWord(u"zorp", false)) << f.name;
        EXPECT_FALSE(Checker().LearnWord(u"bl#b")) << f.name;
        EXPECT_TRUE(Checker().LearnWord(u"blib")) << f.name;
        EXPECT_FALSE(Checker().CloseUserDictionary(16).IsError());
        EXPECT_EQ(ReadBytes(mConfigFolder / f.name), f.after) << f.name;
    }
    // The ignore list lasts until the engine shuts down.
    OpenChecker();
    // "frob" must be questionable before it is ignored, or the check after IgnoreAll would prove
    // nothing.
    EXPECT_FALSE(Checker().CheckWord(u"frob", false));
    EXPECT_TRUE(Checker().IgnoreAll(u"frob"));
    EXPECT_TRUE(Checker().CheckWord(u"frob", false));
    OpenChecker();
    EXPECT_FALSE(Checker().CheckWord(u"frob", false));
    // AllSuggestions takes no word and answers for the one checked last, so this check has to come
    // right before it.
    EXPECT_FALSE(Checker().CheckWord(u"wrold", false));
    EXPECT_EQ(Checker().AllSuggestions().front(), u"world");
}

TEST_F(SpellingTest, FileOptionsDefaultsStorageAndFallback) {
    // A file opened without stored options has the defaults.
    EXPECT_EQ(Options().GetSignal(), SpellManager::kSignalNone);
    EXPECT_EQ(Options().GetMainDictionary().GetName(), u"en_US.aff");
    EXPECT_EQ(Options().GetUserDictionary().GetName(), u"User.upr");
    EXPECT_EQ(ReadBytes(mConfigFolder / "User.upr"), NewUserDictionaryBytes()); // made empty on first use

    // Saving from one manager and loading into another makes sure that the values come from the
    // file and not from memory. The empty user dictionary is a choice of its own: it must come
    // back empty and not turn into the default User.upr.
    SpellManager saved;
    saved.SetSignal(SpellManager::kSignalFlash);
    saved.SetMainDictionary(Main("en_GB.aff"));
    saved.SetUserDictionary({});
    ASSERT_TRUE(saved.SaveOptions(File()));
    SpellManager loaded;
    ASSERT_TRUE(loaded.LoadOptions(File()));
    EXPECT_EQ(loaded.GetSignal(), SpellManager::kSignalFlash);
    EXPECT_EQ(loaded.GetMainDictionary(), Main("en_GB.aff"));
    EXPECT_TRUE(loaded.GetUserDictionary().IsEmpty());

    // The stored main dictionary gone: the file falls back to the default.
    fs::remove(mDictionaries / "en_GB.aff");
    // Only en_GB was deleted, so the default en_US is still there to fall back on. Loading keeps
    // the stored path as it is; this call is what replaces a path that no longer leads to a file.
    ReconcileDictionaryPaths(loaded);
    EXPECT_EQ(loaded.GetMainDictionary(), GetDefaultMainDictionary());
    EXPECT_EQ(loaded.GetMainDictionary().GetName(), u"en_US.aff");
}

TEST_F(SpellingTest, FileOptionsSetsTheSignalOnlyWhenConfirmed) {
    const struct {
        uint16_t before;
        int item; // the radio button checked; 0 none
        int button;
        uint16_t after;
    } cases[] = {
        {SpellManager::kSignalFlash, 0, IDOK, SpellManager::kSignalNone}, // a flash shows the first button
        {SpellManager::kSignalNone, 101, IDOK, SpellManager::kSignalBeep},
        {SpellManager::kSignalNone, 102, IDOK, SpellManager::kSignalFlash},
        {SpellManager::kSignalBeep, 0, IDOK, SpellManager::kSignalBeep},
        {SpellManager::kSignalNone, 102, IDCANCEL, SpellManager::kSignalNone}, // Cancel stores nothing
    };
    // The options object is shared by all the cases, so each one sets its own starting signal
    // first.
    for (const auto& c : cases) {
        Options().SetSignal(c.before);
        // The sheet opens on its Open page; the Spelling page comes next.
        Testing::Answer answer = Testing::Answer::Button(c.button);
        if (c.item) answer.SetItem(c.item, 1);
        // Answers are used up in the order in which they are queued. The Open page takes this one,
        // so the case's own answer has to be queued second to reach the Spelling page.
        Testing::ScriptedUser::Queue(Testing::Answer::Button(12545));
        Testing::ScriptedUser::Queue(answer);
        File().ShowFileOptions();
        EXPECT_EQ(Options().GetSignal(), c.after) << c.before << " " << c.item;
        SpellManager stored;
        // Storage is looked at only where the signal changed. Where it stays the same, including
        // after Cancel, there need not be any stored options to load.
        if (c.after != c.before) {
            ASSERT_TRUE(stored.LoadOptions(File()));
            EXPECT_EQ(stored.GetSignal(), c.after);
        }
    }
}

// The engine is shut down first because it may be running since the program's start. Neither
// opening the file's spelling nor typing a misspelled word may then start it again, as nobody
// would see the result.
TEST_F(SpellingTest, NoSignalAndNoUnderlineNeverStartTheEngine) {
    Checker().ShutDown();
    Options().SetSignal(SpellManager::kSignalNone);
    File().SetVisualSpelling(false);
    InitFileSpelling(File());
    EnterEmptyField();
    Type(u"Smiht ");
    EXPECT_FALSE(Checker().IsEngineStarted());
    EXPECT_EQ(XSound::GetBeepCount(), 0);
}

// Follows the marks while the caret moves: a word is judged when it is finished or left, not while
// it is being typed, and a word that is corrected loses its mark.
TEST_F(SpellingTest, UnderlinesAsTheUserTypes) {
    File().SetVisualSpelling(true);
    XInteractiveText& text = EnterEmptyField();
    Type(u"hello Smiht");
    EXPECT_TRUE(Marked(text).empty()); // the word is still being typed
    Type(u" ");
    EXPECT_EQ(Marked(text), (std::vector<unistring>{u"Smiht"}));
    Type(u"wrold");
    EXPECT_EQ(Marked(text), (std::vector<unistring>{u"Smiht"})); // typed after the mark, not in it

    // Typing inside the word again, then leaving it: the mark goes.
    Press(VK_LEFT, 6);
    Press(VK_BACK, 2);
    Type(u"th");
    EXPECT_EQ(text.GetCharacters(), u"hello Smith wrold");
    Press(VK_END);
    EXPECT_EQ(Marked(text), (std::vector<unistring>{u"wrold"}));
    // Position 7 lies inside "Smith", which covers 6 to 10, so this shows that the mark is gone
    // from the word itself and is not merely missing from the list.
    EXPECT_FALSE(text.HasMisspellingAtPosition(7));
}

TEST_F(SpellingTest, UnderlinesInAPortalRowAsInAField) {
    File().SetVisualSpelling(true);
    // The first record's first call: a click into its Note, in the Calls portal.
    Testing::ScriptedUser::QueueInput(Testing::Input::Click(300, 400));
    Testing::ScriptedUser::QueueInput(Testing::Input::Key('A', 0, {VK_CONTROL}));
    Testing::ScriptedUser::QueueInput(Testing::Input::Key(VK_BACK));
    PlayUser();
    // A portal row of 0 means that no row is active. This check catches a click that landed
    // elsewhere, for instance after the layout was moved, before the typing tests the wrong field.
    ASSERT_NE(Active().GetPortalRow().GetValue(), 0u);
    ASSERT_NE(Active().GetInteractiveText(), nullptr);
    Type(u"Smiht hello ");
    EXPECT_EQ(Marked(*Active().GetInteractiveText()), (std::vector<unistring>{u"Smiht"}));
}

TEST_F(SpellingTest, TheContextMenuOffersSuggestionsIgnoreAllLearnAndTheDialog) {
    File().SetVisualSpelling(true);
    XInteractiveText& text = EnterEmptyField();
    // The offsets used below follow from this text: "hello" covers 0 to 4, "wrold" 6 to 10 and
    // "Smiht" 12 to 16, and the text is 18 long. So 2, 8 and 14 each point into one word.
    Type(u"hello wrold Smiht ");
    ASSERT_EQ(Marked(text), (std::vector<unistring>{u"wrold", u"Smiht"}));
    // Over a known word nothing is added.
    XMenu plain(0);
    EXPECT_FALSE(AppendSpellingContextItems(Window(), 2, plain));
    EXPECT_EQ(plain.GetItemCount(), 0);

    // The items stand in a submenu titled Spelling, followed by a separator.
    const auto spellingCommands = [](const XMenu& menu) {
        std::vector<UINT> commands;
        const XMenu* spelling = menu.GetItemCount() > 0 ? menu.GetSubMenuAt(0) : nullptr;
        for (int i = 0; spelling && i < spelling->GetItemCount(); ++i)
            commands.push_back(spelling->GetItemCommand(i));
        return commands;
    };
    XMenu menu(0);
    ASSERT_TRUE(AppendSpellingContextItems(Window(), 8, menu));
    ASSERT_EQ(menu.GetItemCount(), 2);
    EXPECT_EQ(menu.GetItemText(0), u"Spelling");
    EXPECT_EQ(spellingCommands(menu), (std::vector<UINT>{0x8B00, 0, 49303, 49304, 49305}));
    EXPECT_EQ(menu.GetSubMenuAt(0)->GetItemText(0), u"world");
    EXPECT_EQ(menu.GetSubMenuAt(0)->GetItemText(2), u"Ignore All");
    // The field's own menu leads with them when the caret stands in the word.
    text.SetSelection(8, 8);
    auto* docWindow = dynamic_cast<OVDocWindow*>(Window());
    ASSERT_NE(docWindow, nullptr);
    std::unique_ptr<XMenu> fieldMenu = BuildFieldContextMenu(*docWindow);
    ASSERT_TRUE(fieldMenu && fieldMenu->GetItemCount() > 5);
    EXPECT_EQ(spellingCommands(*fieldMenu), (std::vector<UINT>{0x8B00, 0, 49303, 49304, 49305}));
    // Only an index is passed, so the word to replace is the one for which the menu was last
    // built. Index 0 is "world", the first item checked above.
    ApplySpellingSuggestionAt(Window(), 0);
    EXPECT_EQ(Active().GetTextObj(), u"hello world Smiht ");

    // Learn writes the word to the user dictionary at once.
    XMenu again(0);
    // The Learn command carries no word either. Building a menu over offset 14 first makes "Smiht"
    // the word it acts on.
    ASSERT_TRUE(AppendSpellingContextItems(Window(), 14, again));
    EXPECT_FALSE(DoSpellCommand(Window(), 49304).IsError());
    EXPECT_EQ(ReadBytes(mConfigFolder / "User.upr"), NewUserDictionaryBytes() + "Smiht\n");
    EXPECT_TRUE(Checker().CheckWord(u"Smiht", false));

    // A word with nothing near it offers the greyed "No Suggestions".
    text.SetSelection(18, 18);
    Type(u"qzxjvkw ");
    XMenu none(0);
    ASSERT_TRUE(AppendSpellingContextItems(Window(), 20, none));
    EXPECT_EQ(spellingCommands(none), (std::vector<UINT>{49306, 0, 49303, 49304, 49305}));
}

/// The spelling dialogs shown since `from`, by what they said.
std::vector<std::string> SpellingDialogs(size_t from) {
    std::vector<std::string> shown;
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    for (size_t i = from; i < transcript.size(); ++i)
        if (transcript[i].shown.id == SpellCheckDialog::kTemplate)
            shown.push_back(transcript[i].shown.text.ToUTF8());
    return shown;
}

TEST_F(SpellingTest, TheDialogWalksTheRecordAndChangesLaterWordsAlikeUnseen) {
    Testing::ScriptedUser::QueueInput(Testing::Input::Menu({u"Records", u"New Record"}));
    PlayUser();
    EnterEmptyField(u"First Name");
    Type(u"wrold zorp");
    EnterEmptyField(u"Last Name");
    Type(u"wrold");
    const size_t before = Testing::ScriptedUser::GetTranscript().size();
    // The answers go with the words in walking order: Replace for the first "wrold", then Skip for
    // "zorp". There is none for the "wrold" in Last Name, as it should never be asked about.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(SpellCheckDialog::kReplaceItem));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(SpellCheckDialog::kSkipItem));
    EXPECT_FALSE(DoSpellCommand(Window(), 49164).IsError());
    // One answer per word shown; the second "wrold" is changed without asking.
    const std::vector<std::string> shown = SpellingDialogs(before);
    // More entries may follow the two answered ones, for example for other text in the record, so
    // the loop asks only that none of them shows "wrold" again.
    ASSERT_GE(shown.size(), 2u);
    for (size_t i = 2; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].find("wrold"), std::string::npos) << shown[i];
    // The running count goes up by one for each word shown: 1 at "wrold" and 2 at "zorp".
    EXPECT_NE(shown[0].find("wrold; suggestions: world"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("1 questionable word"), std::string::npos) << shown[0];
    EXPECT_NE(shown[1].find("zorp"), std::string::npos) << shown[1];
    EXPECT_NE(shown[1].find("2 questionable words"), std::string::npos) << shown[1];
    EXPECT_EQ(ValueOf(u"First Name"), u"world zorp");
    EXPECT_EQ(ValueOf(u"Last Name"), u"world");
    // Skipped words stay skipped while the engine runs.
    EXPECT_TRUE(!Checker().IsEngineStarted() || Checker().CheckWord(u"zorp", false));
}

TEST_F(SpellingTest, TheRecordsCheckEntersEachPortalRowAndLeavesIt) {
    OpenChecker();
    // The first contact has six calls, each Note with a word the tiny dictionary lacks.
    SpellCheckWalk walk(*Window(), Checker(), 3);
    // A set, because a row can hold several questionable words and must count once. Words outside
    // the portal have the row 0 and are left out.
    std::set<uint64_t> rows;
    size_t words = 0;
    while (walk.FindNext()) {
        if (const uint64_t row = Active().GetPortalRow().GetValue()) rows.insert(row);
        walk.Skip();
        // The cap turns a walk that never ends into a failure instead of a test that hangs.
        ASSERT_LT(++words, 1000u);
    }
    EXPECT_EQ(rows.size(), 6u);
    // Once nothing is left to find, the walk must leave the last row and not stay in it with an
    // active field.
    EXPECT_FALSE(Active().IsActive());
}

TEST_F(SpellingTest, NothingToCheckOpensTheDialogFinished) {
    XInteractiveText& text = EnterEmptyField();
    Type(u"hello");
    // A caret without a selection, so the command has no selected range to work on.
    text.SetSelection(5, 5);
    const size_t before = Testing::ScriptedUser::GetTranscript().size();
    EXPECT_FALSE(DoSpellCommand(Window(), 49163).IsError());
    // An empty found set: Check All finds nothing either.
    Testing::ScriptedUser::QueueInput(Testing::Input::Menu({u"Records", u"Show Omitted Only"}));
    PlayUser();
    EXPECT_FALSE(DoSpellCommand(Window(), 49165).IsError());
    const std::vector<std::string> shown = SpellingDialogs(before);
    ASSERT_EQ(shown.size(), 2u);
    for (const std::string& line : shown)
        EXPECT_EQ(line.rfind("The check is finished.", 0), 0u) << line;
}

TEST_F(SpellingTest, CorrectWordReopensTheSignalledWordAndClosesWhenDone) {
    // Underlining is off and the beep on, so the word is found through the signal alone. The
    // typing state is reset so that a word signalled earlier cannot make the command available.
    File().SetVisualSpelling(false);
    Options().SetSignal(SpellManager::kSignalBeep);
    ResetTypingSpellState();
    EnterEmptyField();
    Type(u"hello Smiht ");
    ASSERT_TRUE(IsCorrectWordAvailable());
    const size_t before = Testing::ScriptedUser::GetTranscript().size();
    // A single answer is queued for a single word. The dialog must then close by itself, with no
    // second answer to close it.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(SpellCheckDialog::kReplaceItem));
    EXPECT_FALSE(DoSpellCommand(Window(), 49162).IsError());
    EXPECT_EQ(SpellingDialogs(before).size(), 1u); // closed by itself once the word was done
    EXPECT_EQ(Active().GetTextObj(), u"hello Smith ");
    // Once the word is corrected, there is no signalled word left to go back to.
    EXPECT_FALSE(IsCorrectWordAvailable());
}

TEST_F(SpellingTest, AFieldThatTurnsUnderliningOffIsNeverMarked) {
    File().SetVisualSpelling(true);
    EnterEmptyField();
    // The bit is set on the field that is already active, and the others are kept with the or.
    // Underlining stays on for the file, so only the field's own flag can account for the missing
    // marks.
    Quarn::FieldLayoutObject* field = Active().GetFieldLayoutObj();
    ASSERT_NE(field, nullptr);
    field->SetFieldFlags(field->GetFieldFlags() | 0x2000);
    Type(u"Smiht wrold ");
    EXPECT_TRUE(Marked(*Active().GetInteractiveText()).empty());
}

TEST_F(SpellingTest, SignalsAQuestionableTypedWord) {
    const struct {
        uint16_t signal;
        int beeps;
        int flashes;
    } cases[] = {
        {SpellManager::kSignalBeep, 1, 0},
        {SpellManager::kSignalFlash, 0, 2},
    };
    // Every case resets the typing state and both counters, as the word and the sounds of the case
    // before would otherwise count again.
    for (const auto& c : cases) {
        File().SetVisualSpelling(false);
        Options().SetSignal(c.signal);
        ResetTypingSpellState();
        XSound::ResetBeepCount();
        XSound::ResetMenuBarFlashCount();
        XInteractiveText& text = EnterEmptyField();
        // The space at the end finishes the word and sets off the signal. One word gives one beep,
        // or a count of two for the flash.
        Type(u"hello Smiht ");
        EXPECT_EQ(XSound::GetBeepCount(), c.beeps) << c.signal;
        EXPECT_EQ(XSound::GetMenuBarFlashCount(), c.flashes) << c.signal;
        EXPECT_TRUE(IsCorrectWordAvailable()) << c.signal;
        EXPECT_TRUE(Marked(text).empty()) << c.signal; // no underline without visual spelling
        size_t start = 0, end = 0;
        // The word is given by its start and its end, unlike the marks, which have a start and a
        // length. Here that is 6 and 11, and 11 - 6 gives the five letters.
        GetLastQuestionableWord(start, end);
        EXPECT_EQ(text.GetCharacters().substr(start, end - start), u"Smiht");
    }
}

TEST_F(SpellingTest, EscapeClosesTheDialogLeftUpAndTheNextCommandRuns) {
    EnterEmptyField();
    Type(u"hello wrold");
    // The dialog is left up over the record's first questionable word, its
    // First Name; Escape is its Cancel, and the user's next step comes after.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(0));
    // Both inputs are queued before the command runs, as the dialog must be open when Escape
    // arrives. The menu choice behind it must be left for the program and not be swallowed by the
    // dialog.
    Testing::ScriptedUser::QueueInput(Testing::Input::Key(VK_ESCAPE));
    Testing::ScriptedUser::QueueInput(Testing::Input::Menu({u"Records", u"New Record"}));
    EXPECT_FALSE(DoSpellCommand(Window(), 49164).IsError());
    EXPECT_EQ(Win::GetRunningDialogCount(), 0);
    // Still the old record: the menu choice is carried out only by the PlayUser that follows, and
    // the empty names after it show the new record.
    EXPECT_EQ(Active().GetTextObj(), u"Ada"); // where the check stood, nothing replaced
    PlayUser();
    EXPECT_EQ(ValueOf(u"Last Name"), u"");
    EXPECT_EQ(ValueOf(u"First Name"), u"");
}

/// What the last window shown of a template said.
std::string LastShown(int id) {
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    for (auto it = transcript.rbegin(); it != transcript.rend(); ++it)
        if (it->shown.id == id) return it->shown.text.ToUTF8();
    return {};
}

TEST_F(SpellingTest, TheEditorLearnsAndForgetsAtOnceAndWritesOnlyAfterOK) {
    using A = Testing::Answer;
    const fs::path user = mConfigFolder / "User.upr";
    ASSERT_EQ(Options().GetUserDictionary().GetName(), u"User.upr");
    const std::string header = NewUserDictionaryBytes();
    // The answers serve the editor and its alerts in one queue, so each refused word needs a
    // Button(1) right behind it for its alert. The list is sorted, which makes "blib" item 0 ahead
    // of "zorp", though it was added later.
    for (const A& answer : {A::Button(203).SetItem(205, u"zorp"), A::Button(203).SetItem(205, u"blib"),
                            A::Button(204).SetItem(202, 0),              // removes blib
                            A::Button(203).SetItem(205, u"blib"),        // brings it back
                            A::Button(203).SetItem(205, u"hello"), A::Button(1), // known: 4652
                            A::Button(203).SetItem(205, u"bl#b"), A::Button(1),  // refused: 4651
                            A::Button(IDOK)})
        Testing::ScriptedUser::Queue(answer);
    EXPECT_FALSE(DoSpellCommand(Window(), 49166).IsError());
    EXPECT_EQ(LastShown(SpellEditUserDialog::kTemplate), "2 words: blib, zorp");
    std::string written = ReadBytes(user);
    // The header must come through unchanged and is then cut off. The order of the words in the
    // file is not fixed, so either one is accepted, and the actual order is kept for the
    // comparison further down.
    ASSERT_EQ(written.rfind(header, 0), 0u);
    written.erase(0, header.size());
    EXPECT_TRUE(written == "zorp\nblib\n" || written == "blib\nzorp\n") << written;

    // Export leaves out the word removed; Cancel asks first and writes nothing.
    const fs::path exported = mConfigFolder / "words.txt";
    // Item 0 is "blib" again, so the export holds "zorp" alone. The last Button(1) answers the
    // question that Cancel asks.
    for (const A& answer : {A::Button(204).SetItem(202, 0), A::Button(207), A::Path(exported.string()),
                            A::Button(1), A::Button(203).SetItem(205, u"quux"), A::Button(IDCANCEL), A::Button(1)})
        Testing::ScriptedUser::Queue(answer);
    EXPECT_FALSE(DoSpellCommand(Window(), 49166).IsError());
    EXPECT_EQ(ReadBytes(exported), "zorp\r\n");
    // Neither the removal of "blib" nor the added "quux" has reached the file.
    EXPECT_EQ(ReadBytes(user), header + written);
    // The question came before the changes went.
    EXPECT_NE(Testing::ScriptedUser::GetTranscript().back().shown.text.ToUTF8().find("Discard"), std::string::npos);
    // Opening the checker anew reads the words from the file, so these checks show what was stored
    // and not what the editor held when it was cancelled.
    OpenChecker(Options().GetUserDictionary());
    EXPECT_FALSE(Checker().CheckWord(u"quux", false));
    EXPECT_TRUE(Checker().CheckWord(u"blib", false));
}

TEST_F(SpellingTest, TheEditorImportsWordListsUpToItsLimit) {
    // A dictionary two words short of full.
    std::string many = NewUserDictionaryBytes();
    // The index is written as three letters in base 26, so each word is different: 0 gives "zqaaa"
    // and 27 gives "zqabb". This holds up to 26 * 26 * 26 = 17,576 words; beyond that the first
    // letter would run past "z".
    for (int i = 0; i < SpellEditUserDialog::kMaxWords - 2; ++i)
        many += std::string("zq") + char('a' + i / 676) + char('a' + i / 26 % 26) + char('a' + i % 26) + "\n";
    OpenChecker(UserFile("Many.upr", many));
    // The word list is loaded before the editor is made, and the count checked below depends on
    // it.
    Checker().LoadUserDictionaryWords();
    SpellEditUserDialog editor(Checker(), false);
    ASSERT_EQ(editor.GetCount(), SpellEditUserDialog::kMaxWords - 2);

    const struct {
        const char* name;
        std::string bytes;
        int32_t error;
    } refused[] = {
        {"nul.txt", std::string("\0abc def", 8), 4656}, // not text
        {"words.dic", "abc def\n", 4656},               // a main dictionary's part
        {"en.aff", "abc def\n", 4656},
        {"empty.txt", "", 731},
    };
    for (const auto& r : refused)
        EXPECT_EQ(editor.ImportFrom(UserFile(r.name, r.bytes)).GetError(), r.error) << r.name;
    EXPECT_EQ(editor.ImportFrom(UniversalPath::FromPlatform((mConfigFolder / "none.txt").string())).GetError(), 4653);
    // A refused import must not leave some of its words behind.
    EXPECT_EQ(editor.GetCount(), SpellEditUserDialog::kMaxWords - 2);

    // Three new words, known and listed ones between them: two fit, then 4657.
    EXPECT_EQ(editor.ImportFrom(UserFile("list.txt", "hello, zqaaa blorp\r\nfrizz\tgrunk\n")).GetError(), 4657);
    EXPECT_EQ(editor.GetCount(), SpellEditUserDialog::kMaxWords);
    // Words that fitted stay in spite of the error. With the list full, the same word gets 4651
    // when added singly and 4657 when imported.
    EXPECT_TRUE(Checker().CheckWord(u"frizz", false));
    EXPECT_FALSE(Checker().CheckWord(u"grunk", false));
    EXPECT_EQ(editor.AddWord(u"grunk").GetError(), 4651);
    EXPECT_EQ(editor.ImportFrom(UserFile("more.txt", "grunk\n")).GetError(), 4657);

    // A long word is cut to 63 bytes between two characters.
    std::vector<unistring> words;
    std::string accents;
    // Each letter is two bytes in UTF-8, 80 bytes in all. 63 bytes would split the 32nd letter, so
    // the cut falls after 31 letters, or 62 bytes.
    for (int i = 0; i < 40; ++i)
        accents += "\xC3\xA9";
    // The callback gets one word at a time and returns true to go on reading. The hyphen and the
    // digit in "ab-c9" do not split it.
    ASSERT_FALSE(SpellEditUserDialog::ReadWordList(UserFile("long.txt", "ab-c9 " + accents), [&](const unistring& w) {
                     words.push_back(w);
                     return true;
                 }).IsError());
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], u"ab-c9");
    EXPECT_EQ(words[1], unistring(31, u'\u00E9'));
}

TEST_F(SpellingTest, SelectDictionariesChangesAndStoresTheFilesDictionaries) {
    using A = Testing::Answer;
    // A new user dictionary, and the other main dictionary (the list is in name order).
    const fs::path fresh = mConfigFolder / "Fresh.upr";
    // The new file is made and named first, and OK then takes item 0 of the main dictionaries,
    // which is en_GB as it sorts before en_US.
    for (const A& answer : {A::Button(204), A::Path(fresh.string()), A::Button(IDOK).SetItem(202, 0)})
        Testing::ScriptedUser::Queue(answer);
    EXPECT_FALSE(DoSpellCommand(Window(), 49167).IsError());
    EXPECT_EQ(ReadBytes(fresh), NewUserDictionaryBytes());
    SpellManager stored;
    ASSERT_TRUE(stored.LoadOptions(File()));
    // The options in use and those stored in the file must both have changed: the first matters
    // for this session, the second for the next time the file is opened.
    for (const SpellManager* options : {&Options(), &stored}) {
        EXPECT_EQ(options->GetMainDictionary().GetName(), u"en_GB.aff");
        EXPECT_EQ(options->GetUserDictionary().GetName(), u"Fresh.upr");
    }

    // A chosen file that could not serve is refused, and nothing changes.
    const fs::path binary = mConfigFolder / "picture.upr";
    std::ofstream(binary, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0", 10);
    // Button(1) closes the alert about the refused file, and OK then closes the dialog itself, so
    // the old choice survives even a confirmed dialog.
    for (const A& answer : {A::Button(205), A::Path(binary.string()), A::Button(1), A::Button(IDOK)})
        Testing::ScriptedUser::Queue(answer);
    EXPECT_FALSE(DoSpellCommand(Window(), 49167).IsError());
    EXPECT_EQ(Options().GetUserDictionary().GetName(), u"Fresh.upr");

    // The first radio button and OK: the file uses no user dictionary.
    Testing::ScriptedUser::Queue(A::Button(IDOK).SetItem(206, 1));
    EXPECT_FALSE(DoSpellCommand(Window(), 49167).IsError());
    EXPECT_TRUE(Options().GetUserDictionary().GetName().empty());
    ASSERT_TRUE(stored.LoadOptions(File()));
    EXPECT_TRUE(stored.GetUserDictionary().GetName().empty());

    // A folder with the right ending, to show that a fitting name is not enough.
    fs::create_directories(mConfigFolder / "folder.upr");
    const struct {
        std::string name;
        int32_t error;
    } files[] = {
        {"Fresh.upr", 0},      {"plain.upr", 0},   {"picture.upr", 4656},
        {"none.upr", 922},     {"folder.upr", 826}, {"copy.aff", 4656},
    };
    // These two are written only now, after the table but before the loop that reads them.
    // Fresh.upr and picture.upr are left from the steps above, and none.upr is never made.
    UserFile("plain.upr", "zorp\nblib\n");
    UserFile("copy.aff", "SET UTF-8\n");
    for (const auto& f : files)
        EXPECT_EQ(SpellInstallDictDialog::CheckUserDictionaryFile(
                      UniversalPath::FromPlatform((mConfigFolder / f.name).string()))
                      .GetError(),
                  f.error)
            << f.name;
    // A path within the limit stays as it is. The long one keeps its beginning and its whole file
    // name, and the 13 characters that result stay within the 20 allowed.
    EXPECT_EQ(SpellInstallDictDialog::AbbreviatePath(u"/home/ada/User.upr", 50), u"/home/ada/User.upr");
    EXPECT_EQ(SpellInstallDictDialog::AbbreviatePath(u"/home/ada/" + unistring(50, u'd') + u"/User.upr", 20),
              u"/ho\u2026/User.upr");
}

TEST_F(SpellingTest, LayoutModeChecksTheTextObjectsAsOneStepOfUndo) {
    using A = Testing::Answer;
    const auto play = [](std::vector<unistring> path) {
        Testing::ScriptedUser::QueueInput(Testing::Input::Menu(std::move(path)));
        PlayUser();
    };
    ASSERT_FALSE(Window()->SetUserMode(Quarn::DataEntryView::kLayoutMode, true, true).IsError());
    // Copies the text of each text object in store order, so that lists taken at different times
    // can be compared place by place.
    const auto texts = [&] {
        std::vector<unistring> all;
        for (const auto& object : Window()->GetLayout()->GetObjectStore())
            if (object->GetType() == Quarn::LayoutObject::kTextObject) all.push_back(object->GetText());
        return all;
    };
    const std::vector<unistring> before = texts();
    Quarn::CommandManager& undo = Window()->GetLayoutUndoManager();
    // Entering layout mode may itself leave steps behind, so the checks compare with this count
    // and not with zero.
    const size_t steps = undo.GetUndoCount();

    // Closed at the first word: nothing changed, no step.
    Testing::ScriptedUser::Queue(A::Button(IDCANCEL));
    play({u"Edit", u"Spelling", u"Check Record"});
    EXPECT_EQ(undo.GetUndoCount(), steps);
    EXPECT_EQ(texts(), before);

    // One word replaced by the word typed: exactly one step, which Undo takes back.
    Testing::ScriptedUser::Queue(A::Button(SpellCheckDialog::kReplaceItem).SetItem(SpellCheckDialog::kWordItem, u"Smith"));
    Testing::ScriptedUser::Queue(A::Button(IDCANCEL));
    play({u"Edit", u"Spelling", u"Check Record"});
    EXPECT_EQ(undo.GetUndoCount(), steps + 1);
    const std::vector<unistring> after = texts();
    ASSERT_EQ(after.size(), before.size());
    // Exactly one object may differ, and it must contain the new word.
    size_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) {
            ++changed;
            EXPECT_NE(after[i].find(u"Smith"), unistring::npos) << after[i].ToUTF8();
        }
    EXPECT_EQ(changed, 1u);
    Testing::ScriptedUser::QueueInput(Testing::Input::Key('Z', 0, {VK_CONTROL}));
    PlayUser();
    EXPECT_EQ(texts(), before);
}

// Check Selection in layout mode walks the selected texts alone: without
// one it is not offered; with the Phone label selected only that label's
// word is asked about and replaced.
TEST_F(SpellingTest, LayoutModeCheckSelectionChecksTheSelectedTextsAlone) {
    using A = Testing::Answer;
    constexpr uint32_t kCheckSelection = 49163;
    ASSERT_FALSE(Window()->SetUserMode(Quarn::DataEntryView::kLayoutMode, true, true).IsError());
    Quarn::LayoutObjectStore& store = Window()->GetLayout()->GetObjectStore();
    Quarn::LayoutObject* phone = nullptr;
    std::vector<unistring> before;
    // Every object is deselected, those without text too, so that a leftover selection cannot
    // enable the command. Only text objects go into the list of texts.
    for (const auto& object : store) {
        object->Select(false);
        if (object->GetType() != Quarn::LayoutObject::kTextObject) continue;
        before.push_back(object->GetText());
        if (object->GetText() == u"Phone") phone = object.get();
    }
    ASSERT_NE(phone, nullptr);
    EXPECT_FALSE(IsCommandEnabled(Window(), kCheckSelection, false)) << "nothing selected";

    phone->Select(true);
    EXPECT_TRUE(IsCommandEnabled(Window(), kCheckSelection, false));
    Testing::ScriptedUser::Queue(
        A::Button(SpellCheckDialog::kReplaceItem).SetItem(SpellCheckDialog::kWordItem, u"Smith"));
    Testing::ScriptedUser::Queue(A::Button(IDCANCEL));
    Testing::ScriptedUser::QueueInput(Testing::Input::Menu({u"Edit", u"Spelling", u"Check Selection"}));
    PlayUser();
    // The index moves only for text objects, just as the list was filled, so it keeps pointing to
    // the old text of the same object.
    size_t index = 0;
    for (const auto& object : store) {
        if (object->GetType() != Quarn::LayoutObject::kTextObject) continue;
        EXPECT_EQ(object->GetText(), object.get() == phone ? unistring(u"Smith") : before[index])
            << before[index].ToUTF8();
        ++index;
    }
}

// A word on a slide behind another is shown: Check Selection on the third
// slide's label of the Showcase layout brings that slide to the front.
TEST_F(SpellingTest, LayoutModeBringsTheSlideOfTheWordToTheFront) {
    using A = Testing::Answer;
    constexpr uint32_t kShowcaseLayoutCommand = 0x8606;
    ASSERT_TRUE(ExecuteCommand(Window(), kShowcaseLayoutCommand, 1));
    ASSERT_FALSE(Window()->SetUserMode(Quarn::DataEntryView::kLayoutMode, true, true).IsError());
    Quarn::LayoutObjectStore& store = Window()->GetLayout()->GetObjectStore();
    Quarn::LayoutObject* label = nullptr;
    // Looks for the label by its text and clears the selection on the way, so that it will be the
    // only object selected.
    for (const auto& object : store) {
        object->Select(false);
        if (object->GetType() == Quarn::LayoutObject::kTextObject && object->GetText() == u"Customer Since")
            label = object.get();
    }
    ASSERT_NE(label, nullptr);
    // The ancestors come nearest first: the front one is the slide that holds the label, and the
    // slide's parent is the control with all its slides.
    const std::vector<Quarn::LayoutObject*> around = store.GetAncestors(*label);
    ASSERT_FALSE(around.empty());
    Quarn::LayoutObject* slide = around.front();
    Quarn::LayoutObject* control = store.Get(slide->GetParentKey());
    ASSERT_NE(control, nullptr);
    // Without this check the test could pass with the slide in front from the beginning.
    ASSERT_NE(store.GetVisiblePanel(*control), slide) << "the first slide shows at first";
    // The label's own words might all be known, so a misspelled one is put in to make the check
    // stop here. Cancel then closes the dialog, and the slide has to stay in front.
    label->SetText(u"Customer Smiht");
    label->Select(true);
    Testing::ScriptedUser::Queue(A::Button(IDCANCEL));
    Testing::ScriptedUser::QueueInput(Testing::Input::Menu({u"Edit", u"Spelling", u"Check Selection"}));
    PlayUser();
    EXPECT_EQ(store.GetVisiblePanel(*control), slide);
}

} // namespace

TEST_F(SpellingTest, ADoubleClickedSuggestionReplacesTheWord) {
    Testing::ScriptedUser::QueueInput(Testing::Input::Menu({u"Records", u"New Record"}));
    PlayUser();
    EnterEmptyField(u"First Name");
    Type(u"wrold");
    OpenChecker();
    SpellCheckWalk walk(*Window(), Checker(), 3);
    // The dialog is made here directly and not through a command, so that the test can send it a
    // list box message between opening and closing. The walk and the dialog work on the window's
    // active record.
    SpellCheckDialog dialog(walk, Checker(), false, false);
    ASSERT_TRUE(dialog.CreateDialogWindow(nullptr));
    // The test sends this message itself. The checks after it need the dialog filled, with the
    // first word shown and a suggestion selected.
    dialog.SendMessage(WM_INITDIALOG, 0, 0);
    ASSERT_EQ(dialog.GetDlgItemText(SpellCheckDialog::kWordItem), u"wrold");
    ASSERT_GE(dialog.GetItemSelection(SpellCheckDialog::kSuggestionsItem), 0);
    // The low word names the list and the high word the notification, in the form in which a list
    // box reports a double click to its parent.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(UINT(SpellCheckDialog::kSuggestionsItem), LBN_DBLCLK), 0);
    EXPECT_EQ(ValueOf(u"First Name"), u"world");
    // The check went on past the word: nothing more in the record.
    EXPECT_TRUE(dialog.IsFinished());
    // The window is destroyed while the dialog object and the walk it refers to still exist.
    dialog.DestroyWindow();
}
