/*
 * Drives the spelling calls end to end against a five-word dictionary written to a temporary
 * folder. The calls work through parameter blocks, and what one returns feeds the next: opening a
 * session yields a handle that the main dictionary block needs, and both handles go into the word
 * block. That one word block then serves lookups, suggestions, learning and listing, so a field
 * set for one call is still set for the next. A test has to call Open before it uses the helpers,
 * since they copy the handles from the fixture.
 */
#include "spellkit/Spellkit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

/// A session over a tiny dictionary; `latin1` writes it in ISO8859-1.
class Engine : public ::testing::Test {
protected:
    void Open(bool latin1 = false) {
        // The process id keeps runs that overlap apart; remove_all clears what an earlier run with
        // the same id may have left.
        folder = fs::temp_directory_path() / ("spellkit-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The SET line has to agree with the bytes written to tiny.dic below: the last letter of
        // the fifth word is the single byte E9 in ISO8859-1, but C3 A9 in UTF-8.
        WriteFile(folder / "tiny.aff",
                  std::string(latin1 ? "SET ISO8859-1\n" : "SET UTF-8\n") + "TRY esianrtolcdugmfphbyvkw\n");
        WriteFile(folder / "tiny.dic", latin1 ? "5\nhello\nworld\nSmith\ndon't\ncaf\xE9\n"
                                              : "5\nhello\nworld\nSmith\ndon't\ncaf\xC3\xA9\n");
        // Held in a member, so the pointer from c_str() stays valid after Open returns; OpenUser
        // uses the same text.
        folderText = folder.string() + "/";
        session.mainName = "tiny.aff";
        session.mainFolder = folderText.c_str();
        ASSERT_EQ(SpellkitSession(&session, 1, 0), 0);
        main.session = session.session;
        ASSERT_EQ(SpellkitMainDictionary(&main, 1, 0), 0);
        word.session = session.session;
        word.mainDictionary = main.dictionary;
    }
    void TearDown() override {
        if (session.session) SpellkitSession(&session, 2, 0);
        fs::remove_all(folder);
    }
    bool Known(const std::string& w) {
        word.word = w.c_str();
        // Only kNotFound counts as unknown; a result of another kind reads as known.
        return SpellkitWordService(&word, 3, 0) != Spellkit::kNotFound;
    }
    std::vector<std::string> Suggest(const std::string& w) {
        word.word = w.c_str();
        std::vector<std::string> out;
        // An unsuccessful call gives an empty vector, so a caller that uses front() relies on
        // there being a suggestion.
        if (SpellkitWordService(&word, 8, 0) != 0) return out;
        // The suggestions share one buffer, each zero-terminated and starting at its own offset;
        // they are copied out into separate strings.
        for (uint16_t i = 0; i < word.list->count; ++i)
            out.emplace_back(word.list->buffer + word.list->offsets[i]);
        return out;
    }
    /// The questionable words of a text, walked as the checker walks it.
    std::vector<std::string> Questionable(const std::string& text) {
        SpellkitCheckTextBlock block;
        block.session = session.session;
        block.mainDictionary = main.dictionary;
        std::vector<std::string> out;
        size_t at = 0;
        while (at < text.size()) {
            block.position = text.data() + at;
            // The length field has 16 bits, so test texts must stay below 65536 bytes.
            block.length = uint16_t(text.size() - at);
            // Stopping when nothing was consumed keeps the loop from running forever on the same
            // position.
            if (SpellkitCheckText(&block, 12, 8) != 0 || block.consumed == 0) break;
            // The offset counts from block.position and not from the start of the text, hence the
            // added at. One call yields at most one word here, so consumed must reach past it or
            // the word would be listed twice.
            if (block.first) out.push_back(text.substr(at + block.first->offset, block.first->length));
            at += block.consumed;
        }
        return out;
    }
    SpellkitUserDictionaryBlock OpenUser(const std::string& name, uint16_t format = 1028) {
        SpellkitUserDictionaryBlock user;
        user.session = session.session;
        user.format = format;
        user.name = (names.emplace_back(name)).c_str();
        user.folder = folderText.c_str();
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(SpellkitUserDictionary(&user, 1, 1), 0) << name;
        return user;
    }
    // Code 9 adds the word to the list and 10 removes it. The raw result is returned so that tests
    // can check for 0.
    int16_t Learn(const SpellkitUserDictionaryBlock& list, const std::string& w, int16_t code = 9) {
        word.userDictionary = list.list;
        word.word = w.c_str();
        return SpellkitWordService(&word, code, 0);
    }

    fs::path folder;
    std::string folderText;
    // A list never moves its elements as it grows, so the c_str() of an earlier name stays valid
    // when another dictionary is opened.
    std::list<std::string> names;
    SpellkitSessionBlock session;
    SpellkitMainDictionaryBlock main;
    SpellkitWordServiceBlock word;
};

// The cases fix where words begin and end: the apostrophe in don't belongs to the word, the quotes
// around 'hello' do not, and a hyphen separates two words. Hello and World pass although the
// dictionary lists them in lower case.
TEST_F(Engine, TextCheckReportsEachQuestionableWordInTurn) {
    Open();
    const struct {
        std::string text;
        std::vector<std::string> questionable;
    } cases[] = {
        {"hello wrold", {"wrold"}},
        {"  Hello, World!  ", {}},
        {"don't dont", {"dont"}},
        {"'hello' smiht-hello", {"smiht"}},
        {"caf\xE9 cafe", {"cafe"}},    // the boundary is windows-1252, the dictionary UTF-8
        {"hello 101 r2d2 xq", {"xq"}}, // words with digits pass
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Questionable(c.text), c.questionable) << c.text;
}

TEST_F(Engine, SuggestionsComeBackInTheBoundaryEncoding) {
    Open();
    EXPECT_EQ(Suggest("wrold").front(), "world");
    EXPECT_EQ(Suggest("cafi").front(), "caf\xE9");
    // Called directly because Suggest would hide both values: the result only warns, and the
    // reason is in word.status.
    word.word = "zzzzzzzzq";
    EXPECT_EQ(SpellkitWordService(&word, 8, 0), Spellkit::kOpenedWithWarning);
    EXPECT_EQ(word.status, Spellkit::kNothingSuggested);
}

// A word that cannot be converted to the dictionary's encoding cannot be looked up, so it must
// pass instead of being reported. The plain cafe shows that ordinary lookups still fail as they
// should.
TEST_F(Engine, AWordTheDictionaryCannotHoldIsLeftUnchecked) {
    Open(true);
    EXPECT_TRUE(Known("caf\xE9"));
    EXPECT_FALSE(Known("cafe"));
    EXPECT_TRUE(Known("\x8C"
                      "uvre")); // the ligature has no place in ISO8859-1
}

TEST_F(Engine, IgnoreListAndUserDictionaryMakeWordsKnown) {
    Open();
    // This list gets neither a name nor a folder and is opened with 0 as the last argument, where
    // OpenUser passes 1.
    SpellkitUserDictionaryBlock ignore;
    ignore.session = session.session;
    ASSERT_EQ(SpellkitUserDictionary(&ignore, 1, 0), 0);
    EXPECT_EQ(Learn(ignore, "Orvel"), 0);
    EXPECT_TRUE(Known("Orvel"));

    // The file is the first 46 bytes of the header, then one word per line.
    WriteFile(folder / "mine.upr", std::string(Spellkit::kUserDictionaryHeader, 46) + "zorp\n");
    SpellkitUserDictionaryBlock user = OpenUser("mine.upr");
    EXPECT_TRUE(Known("zorp"));
    EXPECT_EQ(Learn(user, "blib"), 0);
    EXPECT_TRUE(Known("blib"));
    EXPECT_EQ(Learn(user, "zorp", 10), 0);
    // Removal takes effect at once, before the list is closed or written.
    EXPECT_FALSE(Known("zorp"));
    EXPECT_EQ(Learn(user, "hello", 9), 0); // known already: listed, the dictionary untouched
    EXPECT_EQ(Learn(user, "hello", 10), 0);
    EXPECT_TRUE(Known("hello")); // removing it from the list keeps the main word
    // With 16 as the last argument, closing writes the list; with 0, as further down, the file
    // stays as it was.
    EXPECT_EQ(SpellkitUserDictionary(&user, 2, 16), 0);
    EXPECT_FALSE(Known("blib")); // closed: its words are gone with it
    // zorp was removed, and hello was added and removed again, so blib alone is left.
    EXPECT_EQ(ReadFile(folder / "mine.upr"), std::string(Spellkit::kUserDictionaryHeader, 46) + "blib\n");
    // The list is written under this second name first, and nothing of it may remain after a
    // successful close.
    EXPECT_FALSE(fs::exists(folder / "mine.upr.new"));

    // Closing without writing drops the changes.
    user = OpenUser("mine.upr");
    EXPECT_EQ(Learn(user, "frob"), 0);
    EXPECT_EQ(SpellkitUserDictionary(&user, 2, 0), 0);
    EXPECT_EQ(ReadFile(folder / "mine.upr"), std::string(Spellkit::kUserDictionaryHeader, 46) + "blib\n");
}

TEST_F(Engine, UserDictionaryListsInBatchesAndReadsPlainWordLists) {
    Open();
    // Both kinds of line end are accepted, the empty line gives no word, and a space does not
    // split an entry, so this makes three words.
    WriteFile(folder / "plain.txt", "alpha\r\nbeta\n\ngamma caf\xE9\n");
    SpellkitUserDictionaryBlock user = OpenUser("plain.txt", 771);
    char buffer[260];
    word.userDictionary = user.list;
    word.batchBuffer = buffer;
    word.batchCapacity = sizeof buffer;
    // Three words at two per call arrive as batches of 2 and 1; the call after that returns
    // non-zero and ends the loop.
    word.batchSize = 2;
    std::vector<std::string> listed;
    std::vector<uint16_t> batches;
    while (SpellkitWordService(&word, 11, 3) == 0) {
        batches.push_back(word.batchCount);
        const char* p = buffer;
        // The words lie end to end, each closed by a zero byte: alpha starts at 0 and takes six
        // bytes, so beta starts at 6.
        for (uint16_t i = 0; i < word.batchCount; ++i, p += strlen(p) + 1)
            listed.emplace_back(p);
    }
    SpellkitWordService(&word, 15, 0);
    EXPECT_EQ(listed, (std::vector<std::string>{"alpha", "beta", "gamma caf\xE9"}));
    EXPECT_EQ(batches, (std::vector<uint16_t>{2, 1}));
    EXPECT_EQ(Learn(user, "delta"), 0);
    EXPECT_EQ(SpellkitUserDictionary(&user, 2, 16), 0);
    // Saving normalizes the file: line ends become \n, the empty line is gone, and the byte E9 is
    // written as C3 A9.
    EXPECT_EQ(ReadFile(folder / "plain.txt"), "alpha\nbeta\ngamma caf\xC3\xA9\ndelta\n"); // no header added
}

TEST_F(Engine, AFailedWriteIsReportedAndTheWordsKeptForTheNextOpen) {
    Open();
    WriteFile(folder / "mine.upr", std::string(Spellkit::kUserDictionaryHeader, 46));
    SpellkitUserDictionaryBlock user = OpenUser("mine.upr");
    EXPECT_EQ(Learn(user, "blib"), 0);
    fs::create_directory(folder / "mine.upr.new"); // the new file cannot be made
    EXPECT_NE(SpellkitUserDictionary(&user, 2, 16), 0);
    EXPECT_EQ(ReadFile(folder / "mine.upr"), std::string(Spellkit::kUserDictionaryHeader, 46));
    // The file on disk holds only the header at this point, so blib can only come from the words
    // kept after the failed close.
    user = OpenUser("mine.upr");
    EXPECT_TRUE(Known("blib"));
    fs::remove(folder / "mine.upr.new");
    EXPECT_EQ(SpellkitUserDictionary(&user, 2, 16), 0);
    EXPECT_EQ(ReadFile(folder / "mine.upr"), std::string(Spellkit::kUserDictionaryHeader, 46) + "blib\n");
}

TEST_F(Engine, RefusesWhatIsNoDictionary) {
    Open();
    SpellkitUserDictionaryBlock user;
    user.session = session.session;
    user.folder = folderText.c_str();
    // The length is given because the data contains zero bytes; without it the string would end
    // after the first 8 of 16.
    WriteFile(folder / "picture.upr", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    for (const char* name : {"missing.upr", "", "picture.upr"}) { // "" names the folder itself
        user.name = name;
        EXPECT_NE(SpellkitUserDictionary(&user, 1, 1), 0) << name;
    }
    // This file exists but is the word list and not the affix file; the next name has no file at
    // all.
    session.mainName = "tiny.dic";
    EXPECT_NE(SpellkitMainDictionary(&main, 1, 0), 0);
    session.mainName = "none.aff";
    EXPECT_NE(SpellkitMainDictionary(&main, 1, 0), 0);
}

} // namespace
