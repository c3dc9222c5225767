// Named styles as the engine keeps them: in a layout's copy of its theme,
// by kind and name, deleted names marked, stored so that a theme without
// named styles (and an object without one) is written as before.
#include "ovengine/LayoutObject.h"
#include "ovengine/ThemeDef.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Quarn;

namespace {

// Styles made with different red values are unequal, so a test can tell which one it got back. The
// hover border makes sure that a style is kept for states other than the normal one too.
OVStyle Filled(float red) {
    OVStyle style;
    style.Set(OVStyle::kBackgroundColor, OVStyle::Color{red, 0.5f, 0.25f, 1});
    style.Set(OVStyle::kSelf, OVStyle::kHover, OVStyle::kBorderTopWidth, OVStyle::Length::Pixels(2));
    return style;
}

TEST(NamedStyles, AreStoredWithTheThemeAndReadBackOlderThemesAsBefore) {
    ThemeDef theme;
    theme.EditStyle(OVStyle::kField).Set(OVStyle::kBackgroundColor, OVStyle::Color{1, 1, 1, 1});
    std::string plain;
    ASSERT_FALSE(theme.WriteBytes(plain).IsError());
    // The first byte tells the form of the data: 2 without named styles, 3 with them.
    EXPECT_EQ(plain.front(), 2) << "a theme without named styles is written as it always was";

    // The same name is used for two kinds with different looks, so a lookup that ignored the kind
    // would return the wrong style.
    theme.SetCustomStyle(OVStyle::kField, u"Callout", Filled(1));
    theme.SetCustomStyle(OVStyle::kTextBox, u"Callout", Filled(0));
    // No such style was ever set here. The name is marked as deleted all the same, and the mark
    // has to survive being stored.
    theme.DeleteStyle(OVStyle::kField, u"Heading");
    std::string named;
    ASSERT_FALSE(theme.WriteBytes(named).IsError());
    EXPECT_EQ(named.front(), 3);
    // Skips the first byte, which differs by design, and compares the rest of the plain form with
    // the same stretch of the named one.
    EXPECT_EQ(named.compare(1, plain.size() - 1, plain, 1, plain.size() - 1), 0)
        << "the named styles follow what an older reader knows";

    ThemeDef back;
    ASSERT_FALSE(back.ReadBytes(named).IsError());
    ASSERT_NE(back.GetCustomStyle(OVStyle::kField, u"Callout"), nullptr);
    EXPECT_EQ(*back.GetCustomStyle(OVStyle::kField, u"Callout"), Filled(1));
    EXPECT_EQ(*back.GetCustomStyle(OVStyle::kTextBox, u"Callout"), Filled(0));
    EXPECT_TRUE(back.IsDeleted(OVStyle::kField, u"Heading"));
    EXPECT_EQ(*back.GetStyle(OVStyle::kField), *theme.GetStyle(OVStyle::kField));

    ThemeDef older;
    ASSERT_FALSE(older.ReadBytes(plain).IsError());
    EXPECT_TRUE(older.GetCustomStyles().empty());

    // Every cut of the named part is damage, and leaves nothing half read.
    for (size_t length = plain.size(); length < named.size(); ++length) {
        ThemeDef cut;
        EXPECT_EQ(cut.ReadBytes(named.substr(0, length)), DBError::kFileDamaged) << length;
        EXPECT_TRUE(cut.IsEmpty()) << length;
    }
}

// Walks one style through its life: set as an oval's, found as a rectangle's, renamed, deleted,
// made again and finally layered over another style.
TEST(NamedStyles, KindsShareAsTheirLooksDoAndDeletingOrRenamingMarksTheOldName) {
    ThemeDef theme;
    theme.SetCustomStyle(OVStyle::kOval, u"Badge", Filled(1));
    EXPECT_NE(theme.GetCustomStyle(OVStyle::kRectangle, u"Badge"), nullptr) << "shapes share their styles";
    EXPECT_EQ(theme.GetCustomStyle(OVStyle::kField, u"Badge"), nullptr);

    // Renamed through a kind other than the one it was set with, which works because the shapes
    // share one set of names.
    ASSERT_TRUE(theme.RenameStyle(OVStyle::kRectangle, u"Badge", u"Tag"));
    EXPECT_EQ(theme.GetCustomStyle(OVStyle::kRectangle, u"Badge"), nullptr);
    EXPECT_TRUE(theme.IsDeleted(OVStyle::kRectangle, u"Badge"));
    ASSERT_NE(theme.GetCustomStyle(OVStyle::kRoundedRectangle, u"Tag"), nullptr);
    EXPECT_EQ(*theme.GetCustomStyle(OVStyle::kRoundedRectangle, u"Tag"), Filled(1));
    // The old name is only a mark by now, and a mark cannot be renamed.
    EXPECT_FALSE(theme.RenameStyle(OVStyle::kRectangle, u"Badge", u"Other"));

    EXPECT_TRUE(theme.DeleteStyle(OVStyle::kRectangle, u"Tag"));
    // The second call returns false because there is no style left to delete.
    EXPECT_FALSE(theme.DeleteStyle(OVStyle::kRectangle, u"Tag"));
    // A style made again under a deleted name is no longer marked.
    theme.SetCustomStyle(OVStyle::kRectangle, u"Tag", Filled(0));
    EXPECT_FALSE(theme.IsDeleted(OVStyle::kRectangle, u"Tag"));

    OVStyle under;
    under.Set(OVStyle::kFontSize, OVStyle::Length::Pixels(12));
    under.Set(OVStyle::kBackgroundColor, OVStyle::Color{1, 1, 1, 1});
    // Layering writes the named style's properties over those already in the target. The font size
    // stays, as "Tag" does not set one, while the white background gives way to that of Filled(0).
    ASSERT_TRUE(theme.LayerCustomStyle(OVStyle::kOval, u"Tag", under));
    EXPECT_EQ(*under.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kFontSize),
              OVStyle::Value(OVStyle::Length::Pixels(12)));
    EXPECT_EQ(*under.Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor),
              OVStyle::Value(OVStyle::Color{0, 0.5f, 0.25f, 1}));
    EXPECT_FALSE(theme.LayerCustomStyle(OVStyle::kOval, u"Missing", under));
}

// The name is checked against the layout's own styles and those of the theme behind it, without
// regard to case and only within the same kind. A name deleted in the layout is free again, even
// though the theme still has it.
TEST(NamedStyles, ANewOrRenamedStylesNameIsRefusedWhenEmptyTooLongOrTaken) {
    ThemeDef local, theme;
    local.SetCustomStyle(OVStyle::kField, u"Callout", Filled(1));
    theme.SetCustomStyle(OVStyle::kField, u"Heading", Filled(0));
    theme.SetCustomStyle(OVStyle::kField, u"Gone", Filled(0));
    local.DeleteStyle(OVStyle::kField, u"Gone");
    using C = ThemeDef::NameCheck;
    // Exactly at the limit, which is still allowed. One character more is the first length
    // refused.
    const unistring longest(ThemeDef::kMaxStyleNameLength, u'x');
    const struct {
        const char* what;
        int32_t type;
        // The name to be checked comes first, then the style's present name when it is being
        // renamed. Empty means that the style is new.
        unistring name;
        unistring renamed;
        C expected;
    } cases[] = {
        {"empty", OVStyle::kField, u"", u"", C::kEmpty},
        {"blanks", OVStyle::kField, u"  \t\u00A0", u"", C::kEmpty},
        {"longest", OVStyle::kField, longest, u"", C::kGood},
        {"too long", OVStyle::kField, longest + u"x", u"", C::kTooLong},
        {"taken here", OVStyle::kField, u"Callout", u"", C::kInUse},
        {"taken in another case", OVStyle::kField, u"cALLOUT", u"", C::kInUse},
        {"taken by the theme", OVStyle::kField, u"heading", u"", C::kInUse},
        {"the theme's, deleted here", OVStyle::kField, u"Gone", u"", C::kGood},
        {"another kind's", OVStyle::kTextBox, u"Callout", u"", C::kGood},
        {"its own name in another case", OVStyle::kField, u"CALLOUT", u"Callout", C::kGood},
        {"another's name when renamed", OVStyle::kField, u"Heading", u"Callout", C::kInUse},
    };
    // The present name is left out of the search for a clash, so a style may change just the case
    // of its own name but not take that of another.
    for (const auto& c : cases)
        EXPECT_EQ(local.CheckNewStyleName(c.type, c.name, &theme, c.renamed), c.expected) << c.what;
}

TEST(NamedStyles, AnObjectKeepsItsStyleNameAndAnOlderRecordHasNone) {
    std::unique_ptr<LayoutObject> text = LayoutObjectFactory::Create(LayoutObject::kTextObject);
    text->SetBounds({10, 20, 100, 30});
    text->SetText(u"Label");
    const std::string plain = text->GetRecordBytes();
    text->SetStyleName(u"Callout");
    const std::string named = text->GetRecordBytes();
    std::unique_ptr<LayoutObject> back = LayoutObjectFactory::Create(LayoutObject::kTextObject);
    ASSERT_FALSE(back->SetFromRecordBytes(named).IsError());
    EXPECT_EQ(back->GetStyleName(), u"Callout");
    // Reads into an object that already has a name: a record without one has to clear it and not
    // leave the old name standing.
    ASSERT_FALSE(back->SetFromRecordBytes(plain).IsError());
    EXPECT_TRUE(back->GetStyleName().empty());
    // Two bytes short, the record breaks off before its end and is refused, not read with part of
    // a name.
    EXPECT_EQ(back->SetFromRecordBytes(named.substr(0, named.size() - 2)), DBError::kFileDamaged);
    // The same record stamped as the version before names no style.
    std::string older = named;
    // The first byte is the record's version. Set one lower, the bytes of the name are still
    // there, but the record reads without error and they are not taken for a style name.
    older[0] = char(uint8_t(named.front()) - 1);
    ASSERT_FALSE(back->SetFromRecordBytes(older).IsError());
    EXPECT_TRUE(back->GetStyleName().empty());
}

} // namespace
