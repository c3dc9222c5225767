// The theme dialog and the theme operations of layout mode on the sample's
// form layout: usage counts, deletion and its refusals, duplicates, the
// clipboard's Copy, the layout's style changes saved into its theme or
// reverted, and a theme picked for the layout.
#include "LayoutModeFixture.h"

#include "exchange/schema/XMLItemExList.h"
#include "layoutmode/commands/LayoutCommands.h"
#include "layoutmode/commands/LayoutOperations.h"
#include "layoutmode/commands/LayoutSaving.h"
#include "layoutmode/commands/ThemeDialog.h"
#include "layoutmode/commands/ThemeOperations.h"
#include "ovengine/OVTheme.h"
#include "ovengine/ThemeDef.h"
#include "platkit/XScrap.h"
#include "viewkit/IImage.h"

#include <set>

#include <string>

namespace {

using Quarn::KTSerialKey;
using Quarn::OVStyle;
using Quarn::OVTheme;
using Quarn::ThemeDef;

// Runs theme operations on a layout that starts with the theme Sample Blue, and checks the theme
// catalog, the layout and its undo steps afterwards. A layout has both a theme key and its own
// copy of the styles, so a test can change either without the other, and a difference between that
// copy and the theme is what counts as a theme change. Dialog tests work out the list rows first,
// queue all the answers and then run the dialog to its end. Styles are compared by their written
// bytes.
const OVStyle::Color kRed{1, 0, 0, 1};

class ThemeTest : public LayoutModeFixture {
protected:
    // The base class has to go first, since the window and the layout come from it. The tests
    // count on the layout starting with Sample Blue, so a sample without it stops them here.
    void SetUp() override {
        LayoutModeFixture::SetUp();
        ASSERT_TRUE(Themes().GetKeyByName(u"Sample Blue", mSampleBlue));
        ASSERT_EQ(Layout()->GetThemeKey(), mSampleBlue);
    }
    Quarn::OVFileUser& File() const { return Window()->GetFileUser(); }
    Quarn::OVThemeCatalog& Themes() const { return File().GetThemeCatalog(); }
    static void Answer(const std::string& line) {
        Testing::RunScript script;
        std::string error;
        ASSERT_TRUE(Testing::ScriptedUser::ParseRunScript(line, "themes.txt", script, error)) << error;
        for (const Testing::Answer& answer : script.answers) Testing::ScriptedUser::Queue(answer);
    }
    /// A theme made as the dialog's Duplicate makes it.
    KTSerialKey<9> CustomCopy(const KTSerialKey<9>& of) const {
        KTSerialKey<9> made;
        EXPECT_FALSE(DuplicateThemeAsCustom(Themes(), of, made).IsError());
        return made;
    }
    /// Runs the dialog with the answers given, the last one closing it.
    void RunDialog(std::initializer_list<std::string> answers) const {
        // All answers are queued before the dialog opens, because the call that runs it returns
        // only once it is closed.
        for (const std::string& answer : answers)
            Answer(answer);
        RunDefineThemes(File(), Quarn::KUnknown);
        // An answer left over means the dialog closed earlier than the script expects, and it
        // would otherwise go to the next dialog.
        EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
    }
    /// The dialog's row of a theme, in its list's order.
    int32_t Row(const KTSerialKey<9>& key) const {
        // The row comes from a list built just for this call, so it holds only while the catalog's
        // themes stay as they are. A script with several answers has its rows worked out before
        // the dialog opens: a refused deletion leaves them valid for the next answer, a successful
        // one might not.
        OVThemeListData list(Themes(), File());
        list.Reload();
        return list.FindItemByKey(key);
    }
    /// The layout's own copy of its theme with the body's background red.
    void ChangeLayoutStyles() const {
        // The full set of styles is read, changed in one place and written back, so the other
        // parts keep theirs. The theme in the catalog is not touched, which is what makes the
        // layout differ from it.
        ThemeDef styles;
        ASSERT_FALSE(ThemeDef::ReadLayoutTheme(*Layout(), styles).IsError());
        styles.EditStyle(OVStyle::kBodyPart).Set(OVStyle::kBackgroundColor, kRed);
        ASSERT_FALSE(ThemeDef::WriteLayoutTheme(*Layout(), styles).IsError());
    }
    // Turns styles into bytes so that two sets can be compared whole with one string comparison.
    static std::string Bytes(const ThemeDef& styles) {
        std::string bytes;
        EXPECT_FALSE(styles.WriteBytes(bytes).IsError());
        return bytes;
    }

    KTSerialKey<9> mSampleBlue;
};

TEST_F(ThemeTest, UsageCountsTakeTheLayoutOpenInLayoutModeForBothThemes) {
    // Counted apart from the list: every stored layout that names the theme.
    int32_t stored = 0;
    Quarn::OVLayoutCatalog& layouts = File().GetLayoutCatalog();
    for (const KTSerialKey<9>& key : layouts.GetLayoutKeys()) {
        Quarn::OVLayout layout(layouts, key);
        ASSERT_FALSE(layout.Open().IsError());
        // The comparison adds 1 for a layout with the theme and 0 for another.
        stored += layout.GetThemeKey() == mSampleBlue;
    }
    // More than one stored layout has to use the theme, so that the full count cannot be mistaken
    // for that of the open layout alone.
    ASSERT_GT(stored, 1);
    const KTSerialKey<9> copy = CustomCopy(mSampleBlue);
    {
        OVThemeListData list(Themes(), File());
        EXPECT_EQ(list.GetUsageCount(mSampleBlue), stored);
        EXPECT_EQ(list.GetUsageCount(copy), 0);
    }
    // The open layout takes the copy and is not saved: it counts for both.
    Layout()->SetThemeKey(copy);
    // A new list is made after the theme key has changed, so its counts are not those of the
    // earlier one.
    OVThemeListData list(Themes(), File());
    list.Reload();
    // The stored version of the open layout still names Sample Blue, so that count does not drop,
    // while the copy gains one from the open version. With 3 stored layouts the counts would be 3
    // and 1, one more in total than there are layouts.
    EXPECT_EQ(list.GetUsageCount(mSampleBlue), stored);
    EXPECT_EQ(list.GetUsageCount(copy), 1);
    EXPECT_EQ(list.GetItemText(list.FindItemByKey(mSampleBlue), OVThemeListData::kNameSubItem), u"[Sample Blue]");
    EXPECT_EQ(list.GetItemText(list.FindItemByKey(copy), OVThemeListData::kUsageSubItem), u"1");
}

TEST_F(ThemeTest, DeletionKeepsTheClassicThemeAndThemesInUse) {
    KTSerialKey<9> classic;
    ASSERT_FALSE(Themes().CreateMember(Quarn::kOVLAYOUT_CLASSIC_THEME_ID, classic).IsError());
    const KTSerialKey<9> unused = CustomCopy(mSampleBlue);
    const KTSerialKey<9> openOnly = CustomCopy(mSampleBlue);
    // No stored layout names this theme. If it is refused, the unsaved layout in the window must
    // be the reason.
    Layout()->SetThemeKey(openOnly);
    // Makes an undo step, so that finding none after the dialog shows that the deletion removed
    // it.
    MoveFirstObject(5);
    ASSERT_TRUE(Manager().CanUndo());

    // The theme only the open layout has, and the stored layouts' theme, are
    // refused with the layout named; the classic theme picked with an unused
    // one stays and the unused one goes.
    RunDialog({"answer 103 item 104 " + std::to_string(Row(openOnly)), "answer 1",
               "answer 103 item 104 " + std::to_string(Row(mSampleBlue)), "answer 1",
               "answer 103 item 104 " + std::to_string(Row(classic)) + "," + std::to_string(Row(unused)),
               "answer 1"});
    EXPECT_TRUE(Themes().MemberExists(classic));
    EXPECT_FALSE(Themes().MemberExists(unused));
    EXPECT_TRUE(Themes().MemberExists(openOnly));
    EXPECT_TRUE(Themes().MemberExists(mSampleBlue));
    std::vector<std::u16string> refusals;
    // The transcript holds what the user was shown, and refusals are picked out by their wording,
    // in the order of the answers.
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        if (entry.shown.text.find(u"cannot be deleted") != std::u16string::npos) refusals.push_back(entry.shown.text);
    // Two refusals for three attempts: the classic theme stays without such a message, and does
    // not keep the unused theme picked with it from being deleted.
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_NE(refusals[0].find(u"\"" + std::u16string(Layout()->GetName()) + u"\""), std::u16string::npos)
        << "the open layout is named";
    EXPECT_NE(refusals[1].find(u"\"Sample Blue\""), std::u16string::npos);
    // A theme deleted and OK: no layout undo step brings a gone theme back.
    EXPECT_FALSE(Manager().CanUndo());
}

TEST_F(ThemeTest, CancelBringsDeletedThemesBackAndKeepsUndo) {
    const KTSerialKey<9> unused = CustomCopy(mSampleBlue);
    MoveFirstObject(5);
    RunDialog({"answer 103 item 104 " + std::to_string(Row(unused)), "answer 2"});
    // Cancel takes back a deletion already made in the dialog. With the theme there again, the
    // layout's undo steps can stay, unlike after OK.
    EXPECT_TRUE(Themes().MemberExists(unused));
    EXPECT_TRUE(Manager().CanUndo());
}

TEST_F(ThemeTest, DuplicatesTakeUniqueNamesWithinTheLengthLimit) {
    const KTSerialKey<9> copy = CustomCopy(mSampleBlue);
    // The name already has the greatest length allowed, so a duplicate cannot just add to it: it
    // has to be shortened and still differ.
    const Quarn::unistring longName(std::u16string(Quarn::DBCatalog::kMaxNameLength, u'x'));
    ASSERT_FALSE(OVTheme(Themes(), copy).Rename(longName).IsError());
    RunDialog({"answer 102 item 104 " + std::to_string(Row(mSampleBlue)) + "," + std::to_string(Row(copy)),
               "answer 1"});
    std::set<Quarn::unistring> names;
    size_t custom = 0;
    for (const KTSerialKey<9>& key : Themes().GetOrder(Quarn::KList)) {
        const OVTheme theme(Themes(), key);
        EXPECT_LE(theme.GetDisplayName().length(), Quarn::DBCatalog::kMaxNameLength);
        // Inserting into the set reports false for a name already there, so each theme is checked
        // against those before it.
        EXPECT_TRUE(names.insert(theme.GetDisplayName()).second) << Quarn::ToUTF8(theme.GetDisplayName());
        custom += theme.IsCustom();
        // Each copy has its source's styles.
        ThemeDef styles;
        EXPECT_FALSE(theme.GetStyles(styles).IsError());
        EXPECT_FALSE(styles.IsEmpty());
    }
    // Four themes are Sample Blue, its renamed copy and a duplicate of each. All but Sample Blue
    // are custom, which makes three.
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(custom, 3u);
}

TEST_F(ThemeTest, CopyTakesOnlyCustomThemesAndPasteMakesThemAgain) {
    const KTSerialKey<9> copy = CustomCopy(mSampleBlue);
    struct Case {
        std::vector<KTSerialKey<9>> picked;
        bool copied;
    };
    // The third case shows that one theme that is not custom keeps the whole selection from being
    // copied, the custom one included.
    const Case cases[] = {{{copy}, true}, {{mSampleBlue}, false}, {{copy, mSampleBlue}, false}};
    for (const Case& c : cases) {
        // Without this the data from the first case would still be on the clipboard and look like
        // a copy made by the later ones.
        XScrap::ClearScrap();
        std::string rows;
        for (const KTSerialKey<9>& key : c.picked)
            rows += (rows.empty() ? "" : ",") + std::to_string(Row(key));
        SCOPED_TRACE(rows);
        // The dialog is cancelled each time, so the catalog and its rows stay the same for the
        // next case, while the clipboard keeps what was copied.
        RunDialog({"answer 106 item 104 " + rows, "answer 2"});
        EXPECT_EQ(ClipboardHasXMTHData(), c.copied);
    }
    // What was copied pastes as a theme of its own with the same styles.
    XScrap::ClearScrap();
    RunDialog({"answer 106 item 104 " + std::to_string(Row(copy)), "answer 107", "answer 1"});
    ASSERT_EQ(Themes().GetMemberCount(), 3u);
    // A pasted theme goes to the end of the list's order. The count above makes sure there is one:
    // Sample Blue, the copy and the pasted theme.
    const KTSerialKey<9> pasted = Themes().GetOrder(Quarn::KList).back();
    ThemeDef original, made;
    ASSERT_FALSE(OVTheme(Themes(), copy).GetStyles(original).IsError());
    ASSERT_FALSE(OVTheme(Themes(), pasted).GetStyles(made).IsError());
    EXPECT_EQ(Bytes(made), Bytes(original));
    EXPECT_NE(Themes().GetMemberName(pasted), Themes().GetMemberName(copy));
}

TEST_F(ThemeTest, SavingStyleChangesToTheThemeEmptiesUndo) {
    // The theme keeps the styles of its own that the layout starts from.
    ThemeDef start;
    ASSERT_FALSE(ThemeDef::ReadLayoutTheme(*Layout(), start).IsError());
    // Puts the layout's current styles into the theme, so both start out equal and the red
    // background is the one difference later.
    ASSERT_FALSE(OVTheme(Themes(), mSampleBlue).SaveStyles(start).IsError());
    ASSERT_FALSE(LayoutHasThemeChanges(*Window()));
    ChangeLayoutStyles();
    ASSERT_TRUE(LayoutHasThemeChanges(*Window()));
    MoveFirstObject(5);
    // Cancelled at the question: nothing changes.
    Answer("answer 2");
    // Cancel comes back as error 1 and not as success, and the undo steps and the theme must be as
    // they were.
    EXPECT_EQ(SaveStyleChangesToTheme(*Window()).GetError(), 1);
    EXPECT_TRUE(Manager().CanUndo());
    EXPECT_FALSE(OVTheme(Themes(), mSampleBlue).IsCustom());

    Answer("answer 1");
    ASSERT_FALSE(SaveStyleChangesToTheme(*Window()).IsError());
    EXPECT_FALSE(Manager().CanUndo());
    const OVTheme theme(Themes(), mSampleBlue);
    // The same theme was not custom after the cancelled attempt, so it is this save that makes it
    // so.
    EXPECT_TRUE(theme.IsCustom());
    EXPECT_EQ(Manager().GetThemeModCount(), theme.GetModCount());
    ThemeDef saved, layoutStyles;
    ASSERT_FALSE(theme.GetStyles(saved).IsError());
    ASSERT_FALSE(ThemeDef::ReadLayoutTheme(*Layout(), layoutStyles).IsError());
    EXPECT_EQ(Bytes(saved), Bytes(layoutStyles));
    EXPECT_FALSE(LayoutHasThemeChanges(*Window()));
    // The preview: the layout drawn as a PNG of the preview's size.
    std::vector<uint8_t> png;
    Quarn::QuadChar type;
    ASSERT_TRUE(theme.GetPreviewPicture(png, type));
    EXPECT_EQ(type, Quarn::QuadChar::kType_PNG);
    // The type only says what the picture claims to be. Decoding it shows that the bytes are a
    // picture and gives its real size.
    const IImage::Ptr picture = IImage::CreateFromEncodedRawBits(png.data(), png.size());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), kThemePreviewWidth);
    EXPECT_EQ(picture->GetHeight(), kThemePreviewHeight);
}

TEST_F(ThemeTest, RevertingThemeChangesTakesTheThemesStylesAsOneUndoStep) {
    const KTSerialKey<9> copy = CustomCopy(mSampleBlue);
    ASSERT_FALSE(ApplyThemeToLayout(*Window(), copy).IsError());
    EXPECT_EQ(Layout()->GetThemeKey(), copy);
    // This writes to the layout directly and adds no undo step, so the step on top is still the
    // one that picked the theme.
    ChangeLayoutStyles();
    ASSERT_TRUE(LayoutHasThemeChanges(*Window()));
    const size_t steps = Manager().GetUndoCount();
    ASSERT_FALSE(RunRevertThemeCommand(*Window()).IsError());
    EXPECT_EQ(Manager().GetUndoCount(), steps + 1);
    EXPECT_FALSE(LayoutHasThemeChanges(*Window()));
    // The first Undo takes back the revert, so the red background differs from the theme again.
    // The second one reaches the picking of the theme and brings the old key back.
    ASSERT_FALSE(Manager().Undo().IsError());
    EXPECT_TRUE(LayoutHasThemeChanges(*Window()));
    ASSERT_FALSE(Manager().Undo().IsError());
    EXPECT_EQ(Layout()->GetThemeKey(), mSampleBlue) << "picking the theme is a step of its own";
}

TEST_F(ThemeTest, APickedThemeDroppedWithTheLayoutsChangesLeavesTheStoredLayoutAsItWas) {
    ThemeDef before;
    ASSERT_FALSE(ThemeDef::ReadLayoutTheme(*Layout(), before).IsError());
    const KTSerialKey<9> copy = CustomCopy(mSampleBlue);
    ThemeDef other;
    // The red background makes this theme's styles differ from the layout's, so styles left behind
    // by it would show in the bytes.
    other.EditStyle(OVStyle::kBodyPart).Set(OVStyle::kBackgroundColor, kRed);
    ASSERT_FALSE(OVTheme(Themes(), copy).SaveStyles(other).IsError());
    ASSERT_FALSE(ApplyThemeToLayout(*Window(), copy).IsError());
    ASSERT_TRUE(DiscardLayoutChanges(*Window(), false, false));
    // The check reads the stored layout and not the one in the window. Key and styles are compared
    // separately, because one could be put back without the other.
    const std::unique_ptr<Quarn::OVLayout> stored = Stored();
    EXPECT_EQ(stored->GetThemeKey(), mSampleBlue);
    ThemeDef after;
    ASSERT_FALSE(ThemeDef::ReadLayoutTheme(*stored, after).IsError());
    EXPECT_EQ(Bytes(after), Bytes(before));
}

} // namespace
