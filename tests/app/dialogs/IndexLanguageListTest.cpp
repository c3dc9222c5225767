/*
 * Checks that the pop-up's item number, the selected position and the collected names share one
 * numbering, with and without the restricted Unicode entry. A test installs language strings as a
 * resource module, loads a fresh list, selects by item number or by language, then reads the
 * result back through the names and the built menu. UseLanguages has to run before Load, which
 * fills the list from those strings.
 */
#include "DialogTestSupport.h"

#include "definitions/IndexLanguageList.h"
#include "platkit/XMenu.h"

namespace {

using DialogTest::Text;

/// A list whose Unicode order stands before other languages, so that leaving
/// it out moves every later entry up by one.
class IndexLanguageListTest : public DialogTest::Fixture {
protected:
    // String ids start at 1, so the fifth text gets id 5. A text holds a language code and a shown
    // name split by a bar; a lone "-" makes a separator.
    void UseLanguages(std::vector<std::string> texts) {
        std::vector<Quarn::ResourceModule::Entry> entries;
        for (size_t i = 0; i < texts.size(); ++i)
            entries.push_back(Text(IndexLanguageList::kLanguageList, uint32_t(i + 1), texts[i]));
        UseModule(entries);
    }
    void UseLanguages() { UseLanguages({"en|English", "-", "root|Unicode", "sv|Swedish", "de|German"}); }
};

} // namespace

TEST_F(IndexLanguageListTest, ItemNumbersAndPositionsAreOneNumberingWithOrWithoutTheUnicodeOrder) {
    UseLanguages();
    struct Case {
        bool restrictedAllowed;
        std::vector<Quarn::unistring> names;
        uint16_t item;
        std::string language;
    };
    // Item numbers start at 1 and count separators. Without Unicode, German moves from item 5 to
    // 4, so item 4 means "sv" in the first case and "de" in the last.
    const Case cases[] = {
        {true, {u"English", u"-", u"Unicode", u"Swedish", u"German"}, 4, "sv"},
        {false, {u"English", u"-", u"Swedish", u"German"}, 3, "sv"},
        {false, {u"English", u"-", u"Swedish", u"German"}, 4, "de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        IndexLanguageList list;
        list.Load(c.restrictedAllowed);
        // The owner hands back the pop-up's item number: the language of that item is stored.
        list.SelectByIndex(c.item);
        EXPECT_EQ(list.GetSelectedLanguage(), c.language);
        EXPECT_EQ(list.GetSelectedIndex(), c.item);

        std::vector<Quarn::unistring> names;
        uint16_t collected = 0;
        list.CollectNames(names, collected);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(collected, c.item);

        uint16_t shown = 0;
        XMenu& menu = list.BuildMenu(shown);
        EXPECT_EQ(shown, c.item);
        // A wrong count ends the test here, before the lookups below use positions that may not
        // exist.
        ASSERT_EQ(menu.GetItemCount(), int(c.names.size()));
        EXPECT_EQ(menu.GetItemCommand(1), 0u) << "a separator";
        EXPECT_EQ(menu.GetItemText(c.item - 1), c.names[c.item - 1]);
        // Menu positions start at 0: item 3 sits at position 2 and carries kFirstCommand + 2.
        EXPECT_EQ(menu.GetItemCommand(c.item - 1), IndexLanguageList::kFirstCommand + c.item - 1u);
    }
}

TEST_F(IndexLanguageListTest, AnUnknownLanguageShowsTheDefaultAndSeparatorsAreNeverSelected) {
    UseLanguages();
    IndexLanguageList list;
    list.Load(false);
    list.SetSelectedLanguage("fr");
    EXPECT_EQ(list.GetSelectedIndex(), IndexLanguageList::kNoPosition);
    uint16_t shown = 0;
    XMenu& menu = list.BuildMenu(shown);
    EXPECT_EQ(shown, 1) << "English stands in";
    shown = 0;
    EXPECT_EQ(&list.BuildMenu(shown), &menu) << "the menu is built once";
    EXPECT_EQ(shown, 0) << "and then reports nothing";

    list.SelectByIndex(2);
    EXPECT_EQ(list.GetSelectedLanguage(), "fr") << "a separator selects nothing";
    // Four items remain without Unicode, so 9 lies past the end and the earlier choice stays.
    list.SelectByIndex(9);
    EXPECT_EQ(list.GetSelectedLanguage(), "fr");
    list.SetSelectedLanguage("");
    EXPECT_EQ(list.GetSelectedIndex(), IndexLanguageList::kNoPosition);

    UseLanguages({"sv|Swedish", "de|German"});
    IndexLanguageList withoutDefault;
    withoutDefault.Load(true);
    withoutDefault.SetSelectedLanguage("fr");
    withoutDefault.BuildMenu(shown);
    EXPECT_EQ(shown, 1) << "the first item without a default language";

    UseLanguages({});
    IndexLanguageList empty;
    empty.Load(true);
    // The preset 7 tells an untouched value from a written 0.
    shown = 7;
    EXPECT_EQ(empty.BuildMenu(shown).GetItemCount(), 0);
    EXPECT_EQ(shown, 7);
    EXPECT_EQ(empty.GetSelectedIndex(), IndexLanguageList::kNoPosition);
}
