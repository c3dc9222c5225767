/*
 * Checks the program's clipboard, a store of byte blocks keyed by type with a counter that changes
 * whenever the content does. Text is put under two types and read back from whichever is
 * available. With a desktop clipboard attached, reads come from the program's own store after it
 * copies, and from the desktop once another program has taken over. A fake desktop stands in for
 * that other program.
 */
#include "platkit/XScrap.h"
#include "testing/Testing.h"
#include "win/WinHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Quarn::QuadChar;

// The clipboard is static state that outlives a test, so each one starts with no desktop attached
// and an empty store.
class XScrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::ResetAll();
        Win::ResetWindowSystem();
        XScrap::SetDesktopClipboard(nullptr);
        XScrap::ClearScrap();
    }
};

} // namespace

TEST_F(XScrapTest, TheClipboardHoldsDataByTypeAndEveryChangeIsAnnounced) {
    // Taken as a starting point and compared only for difference, since the counter's value
    // depends on what ran before.
    const uint32_t count = XScrap::GetScrapCount();
    XScrap::PutScrap(QuadChar::kType_PNG, {1, 2});
    XScrap::PutScrap(QuadChar::kType_FPth, {3});
    XScrap::PutScrap(QuadChar::kType_PNG, {4}); // replaces, keeps its place
    // PNG was put last but stays first, because replacing its data does not move it.
    EXPECT_EQ(XScrap::GetScrapTypes(), (std::vector<QuadChar>{QuadChar::kType_PNG, QuadChar::kType_FPth}));
    // Starts non-empty to show that a successful read replaces the contents, whereas the failed
    // JPEG read further down leaves them alone.
    std::vector<uint8_t> bytes{9};
    EXPECT_TRUE(XScrap::GetScrap(QuadChar::kType_PNG, bytes));
    EXPECT_EQ(bytes, std::vector<uint8_t>{4});
    EXPECT_FALSE(XScrap::GetScrap(QuadChar::kType_JPEG, bytes));
    EXPECT_EQ(bytes, std::vector<uint8_t>{4});
    EXPECT_NE(XScrap::GetScrapCount(), count);

    const uint32_t filled = XScrap::GetScrapCount();
    XScrap::ClearScrap();
    EXPECT_TRUE(XScrap::GetScrapTypes().empty());
    EXPECT_FALSE(XScrap::TestScrap(QuadChar::kType_PNG));
    EXPECT_NE(XScrap::GetScrapCount(), filled);
}

TEST_F(XScrapTest, TextTravelsAsBothTextTypesAndReadsBackWhole) {
    Quarn::unistring text;
    EXPECT_FALSE(XScrap::GetText(text));
    // Mixes a character of two UTF-8 bytes, one that needs a surrogate pair in UTF-16, and a tab,
    // so a loss in either conversion shows.
    const Quarn::unistring written = u"Zed \u00E9\U0001F600\ttab";
    XScrap::PutText(written);
    EXPECT_TRUE(XScrap::TestScrap(XScrap::kType_WTXT));
    EXPECT_TRUE(XScrap::TestScrap(XScrap::kType_TEXT));
    ASSERT_TRUE(XScrap::GetText(text));
    EXPECT_EQ(text, written);
    // UTF-8 alone, as another program would put it.
    XScrap::ClearScrap();
    const std::string utf8 = written.ToUTF8();
    // With only the UTF-8 type present, GetText has to convert from it.
    XScrap::PutScrap(XScrap::kType_TEXT, std::vector<uint8_t>(utf8.begin(), utf8.end()));
    ASSERT_TRUE(XScrap::GetText(text));
    EXPECT_EQ(text, written);
}

TEST_F(XScrapTest, TheFlavourTableGivesEachTypeItsBitAndSharesVideoAndAudio) {
    struct Case {
        QuadChar type;
        int32_t number;
    };
    const Case cases[] = {
        {QuadChar::kType_XMLD, 0},   {QuadChar::kType_TEXT, 1},
        {QuadChar::kType_HDrop, 15}, {QuadChar::kType_furl, 26},
        {QuadChar::kType_PNG, 27},   {QuadChar::kType_AVI, 28},
        {QuadChar::kType_MOV, 28},   {QuadChar::kType_AIFF, 29},
        {QuadChar::kType_XMLO2, 30}, {QuadChar::kType_DragSourceInfo, 31},
        {QuadChar("none"), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XScrap::GetFlavorNumber(c.type), c.number) << c.type.ToString();
        // The bit is 1 shifted by the number: PNG's 27 gives 0x08000000. AVI and MOV share 28, so
        // their bit cannot tell them apart. An unknown type has number -1 and must give 0, because
        // a shift by a negative count is undefined.
        EXPECT_EQ(XScrap::GetFlavorBit(c.type), c.number < 0 ? 0u : 1u << c.number) << c.type.ToString();
    }
}

namespace {

// The desktop's clipboard as another program left it.
class FakeDesktopClipboard : public IDesktopClipboard {
public:
    void Offer() override { ++offers; }
    std::vector<QuadChar> GetTypes() override { return {QuadChar::kType_WTXT, QuadChar::kType_TEXT}; }
    // Refuses WTXT although GetTypes lists it, which forces a reader to go on to TEXT after a
    // failed fetch.
    bool Fetch(QuadChar type, std::vector<uint8_t>& data) override {
        if (type != QuadChar::kType_TEXT) return false;
        data.assign(text.begin(), text.end());
        return true;
    }
    void OfferSelected(const Quarn::unistring& text) override { selected = text; }
    bool FetchSelected(Quarn::unistring& text) override {
        text = selected;
        return !selected.empty();
    }
    int offers{0};
    std::string text{"from elsewhere"};
    Quarn::unistring selected;
};

} // namespace

TEST_F(XScrapTest, OnADesktopTheClipboardIsTheDesktopsUntilTheProgramPutsItsOwn) {
    FakeDesktopClipboard desktop;
    XScrap::SetDesktopClipboard(&desktop);
    XScrap::PutText(u"ours");
    EXPECT_GT(desktop.offers, 0) << "a copy is offered to the desktop";
    Quarn::unistring text;
    ASSERT_TRUE(XScrap::GetText(text));
    EXPECT_EQ(text, u"ours") << "the program's own content is read from its store";

    // Another program copies: the store empties, viewers hear of it, reads ask the desktop.
    const uint32_t count = XScrap::GetScrapCount();
    // Plays the notice that another program now owns the clipboard; from here the fake's types and
    // data answer the reads.
    XScrap::DesktopClipboardTaken();
    EXPECT_NE(XScrap::GetScrapCount(), count);
    EXPECT_TRUE(XScrap::TestScrap(QuadChar::kType_TEXT));
    // PNG is not among the types the desktop lists, so neither the test nor the fetch finds it.
    EXPECT_FALSE(XScrap::TestScrap(QuadChar::kType_PNG));
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(XScrap::GetScrap(QuadChar::kType_PNG, bytes));
    ASSERT_TRUE(XScrap::GetText(text));
    EXPECT_EQ(text, u"from elsewhere") << "WTXT it cannot give; TEXT it can";

    // The program copies again: its own store once more.
    XScrap::PutText(u"ours again");
    ASSERT_TRUE(XScrap::GetText(text));
    EXPECT_EQ(text, u"ours again");
    // The fake is a local object, so it has to be detached before it goes out of scope and leaves
    // a dangling pointer behind.
    XScrap::SetDesktopClipboard(nullptr);
}
