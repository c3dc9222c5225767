// The themes' run: the sample's theme duplicated and two themes imported from
// another database file in Manage Themes, then one of them picked for the
// layout, which is saved with it.

#include "AppFixture.h"

#include "dbcore/DBAuthenticationInfo.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"
#include "ovengine/OVTheme.h"
#include "ovengine/ThemeDef.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using ManageThemesRun = SampleRunFixture;
using namespace Quarn;

TEST_F(ManageThemesRun, ThemesImportedFromAnotherFileAndOnePickedForTheLayout) {
    std::filesystem::create_directories(mFiles.Append("build/bin/transfer"));
    std::filesystem::copy_file(OV_TRANSFER_SOURCE_FILE, mFiles.Append("build/bin/transfer/Transfer Source.ovp12"));
    ASSERT_EQ(Play("manage-themes.txt"), 0);

    OVSession session;
    DBError error;
    RefCountedObjPtr<DBFileUser> opened;
    (void)session.OpenFileUser(error, opened, UniversalPath::FromPlatform(Copy()), nullptr, DBAuthenticationInfo(), 0);
    ASSERT_TRUE(opened);
    auto& file = dynamic_cast<OVFileUser&>(*opened);
    OVThemeCatalog& themes = file.GetThemeCatalog();
    struct Expected {
        const char16_t* name;
        bool custom;
    };
    // The duplicate's name is the sample theme's made unique.
    const Expected expected[] = {{u"Sample Blue", false}, {u"Sample Blue ", true}, {u"Harbour", true}, {u"Dune", true}};
    const std::vector<KTSerialKey<9>> keys = themes.GetOrder(KList);
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < keys.size(); ++i) {
        const OVTheme theme(themes, keys[i]);
        if (i == 1)
            EXPECT_TRUE(theme.GetDisplayName().starts_with(expected[i].name)) << ToUTF8(theme.GetDisplayName());
        else
            EXPECT_EQ(theme.GetDisplayName(), expected[i].name);
        EXPECT_EQ(theme.IsCustom(), expected[i].custom) << ToUTF8(expected[i].name);
    }
    // Harbour came with the styles its own file's layout kept, and the layout
    // shown took them with the theme.
    KTSerialKey<9> contacts;
    ASSERT_TRUE(file.GetLayoutCatalog().GetKeyByName(u"Contacts", contacts));
    OVLayout layout(file.GetLayoutCatalog(), contacts);
    ASSERT_FALSE(layout.Open().IsError());
    EXPECT_EQ(layout.GetThemeKey(), keys[2]);
    ThemeDef harbour, layoutStyles;
    ASSERT_FALSE(OVTheme(themes, keys[2]).GetStyles(harbour).IsError());
    ASSERT_FALSE(ThemeDef::ReadLayoutTheme(layout, layoutStyles).IsError());
    const OVStyle* body = layoutStyles.GetStyle(OVStyle::kBodyPart);
    ASSERT_NE(body, nullptr);
    const OVStyle::Value* background = body->Find(OVStyle::kSelf, OVStyle::kNormal, OVStyle::kBackgroundColor);
    ASSERT_NE(background, nullptr);
    const auto* colour = std::get_if<OVStyle::Color>(background);
    ASSERT_NE(colour, nullptr);
    EXPECT_NEAR(colour->red * 255, 0xE8, 1);
    EXPECT_NEAR(colour->green * 255, 0xF1, 1);
    EXPECT_NEAR(colour->blue * 255, 0xF8, 1);
    layout.Abort();
    (void)session.CloseFileUser(error, opened.get());

    // The layout drawn in layout mode with Harbour's pale blue body.
    const IImage::Ptr picture = Picture("theme-applied.png");
    ASSERT_NE(picture, nullptr);
    const uint32_t pale = picture->GetPixel(620, 470);
    EXPECT_NEAR(int((pale >> 16) & 0xFF), 0xE8, 2);
    EXPECT_NEAR(int((pale >> 8) & 0xFF), 0xF1, 2);
    EXPECT_NEAR(int(pale & 0xFF), 0xF8, 2);
}

// samples/runs/pasted-theme.txt: a custom copy of the sample's theme copied
// and pasted back in Manage Themes, and the pasted theme picked for the layout.
TEST_F(ManageThemesRun, ThemePastedFromTheClipboardKeepsItsStylesAndServesTheLayout) {
    ASSERT_EQ(Play("pasted-theme.txt"), 0);
    OVSession session;
    DBError error;
    RefCountedObjPtr<DBFileUser> opened;
    (void)session.OpenFileUser(error, opened, UniversalPath::FromPlatform(Copy()), nullptr, DBAuthenticationInfo(), 0);
    ASSERT_TRUE(opened);
    auto& file = dynamic_cast<OVFileUser&>(*opened);
    OVThemeCatalog& themes = file.GetThemeCatalog();
    const std::vector<KTSerialKey<9>> keys = themes.GetOrder(KList);
    ASSERT_EQ(keys.size(), 3u);
    const OVTheme copy(themes, keys[1]), pasted(themes, keys[2]);
    EXPECT_TRUE(pasted.IsCustom());
    EXPECT_NE(pasted.GetDisplayName(), copy.GetDisplayName());
    ThemeDef copied, made;
    ASSERT_FALSE(copy.GetStyles(copied).IsError());
    ASSERT_FALSE(pasted.GetStyles(made).IsError());
    std::string copiedBytes, madeBytes;
    ASSERT_FALSE(copied.WriteBytes(copiedBytes).IsError());
    ASSERT_FALSE(made.WriteBytes(madeBytes).IsError());
    EXPECT_FALSE(madeBytes.empty());
    EXPECT_EQ(madeBytes, copiedBytes);
    KTSerialKey<9> contacts;
    ASSERT_TRUE(file.GetLayoutCatalog().GetKeyByName(u"Contacts", contacts));
    OVLayout layout(file.GetLayoutCatalog(), contacts);
    ASSERT_FALSE(layout.Open().IsError());
    EXPECT_EQ(layout.GetThemeKey(), keys[2]);
    layout.Abort();
    (void)session.CloseFileUser(error, opened.get());

    // The sample's pale body, as the sample's own theme draws it.
    const IImage::Ptr picture = Picture("pasted-theme.png");
    ASSERT_NE(picture, nullptr);
    const uint32_t body = picture->GetPixel(620, 470);
    EXPECT_NEAR(int((body >> 16) & 0xFF), 0xF4, 2);
    EXPECT_NEAR(int((body >> 8) & 0xFF), 0xF7, 2);
    EXPECT_NEAR(int(body & 0xFF), 0xFB, 2);
}

} // namespace
