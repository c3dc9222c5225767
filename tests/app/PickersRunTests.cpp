// Layouts and scripts in folders reached through the menus' submenus and
// through the pickers of File Options, as a user plays samples/runs/pickers.txt
// and then pickers-kept.txt. The written pictures and the run's copy of the
// file are read.
#include "AppFixture.h"

#include "basekit/UniversalPath.h"
#include "dbcore/M_DBCustomList.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <cstdlib>

namespace {

// The sample's Contact List: a 50 high header, then rows 30 high; the theme
// tints the current row #FFF1B8.
constexpr int kListTop = 50, kListRow = 30;

bool IsCurrentTint(uint32_t pixel) {
    const auto near = [](uint32_t channel, int value) { return std::abs(int(channel & 0xFF) - value) <= 3; };
    return near(pixel >> 16, 0xFF) && near(pixel >> 8, 0xF1) && near(pixel, 0xB8);
}

/// The row of the list whose band shows the current-row tint most; -1 when none does.
int TintedRow(const IImage& picture) {
    int best = -1, most = 0;
    for (int row = 0; kListTop + (row + 1) * kListRow <= picture.GetHeight() && row < 10; ++row) {
        int count = 0;
        for (int y = kListTop + row * kListRow; y < kListTop + (row + 1) * kListRow; ++y)
            for (int x = 0; x < picture.GetWidth(); ++x)
                count += IsCurrentTint(picture.GetPixel(x, y)) ? 1 : 0;
        if (count > most) most = count, best = row;
    }
    return best;
}

class PickersRun : public SampleRunFixture {};

TEST_F(PickersRun, TheMenusFoldersLeadToTheListLayoutAndTheScriptInsideTwoFolders) {
    ASSERT_EQ(Play("pickers.txt"), 0);
    const IImage::Ptr list = Picture("pickers-menu.png");
    const IImage::Ptr moved = Picture("pickers-script.png");
    ASSERT_TRUE(list && moved);
    // The list's window, wider than the form's, with its first row current.
    EXPECT_GT(list->GetWidth(), 700);
    EXPECT_EQ(TintedRow(*list), 0);
    // The script in the inner folder went to the next contact.
    EXPECT_EQ(TintedRow(*moved), 1);
}

// The table view: a header 30 high, then rows 22 high whose gutter (left of
// x 20) is darker on the current row.
constexpr int kTableTop = 30, kTableRow = 22, kGutter = 20;

int Darkness(uint32_t pixel) {
    return 765 - int((pixel >> 16) & 0xFF) - int((pixel >> 8) & 0xFF) - int(pixel & 0xFF);
}

/// The table row whose gutter is darkest; -1 when no row's is darker than the others'.
int DarkestGutterRow(const IImage& picture) {
    int best = -1, most = 0, least = 1 << 30;
    for (int row = 0; row < 6; ++row) {
        int sum = 0;
        for (int y = kTableTop + row * kTableRow + 3; y < kTableTop + (row + 1) * kTableRow - 3; ++y)
            for (int x = 2; x < kGutter - 2; ++x)
                sum += Darkness(picture.GetPixel(x, y));
        if (sum > most) most = sum, best = row;
        least = std::min(least, sum);
    }
    return most > least ? best : -1;
}

TEST_F(PickersRun, FileOptionsKeepTheLayoutAndTheScriptChosenInThePickersAndTheFileOpensWithThem) {
    ASSERT_EQ(Play("pickers.txt"), 0);
    ASSERT_TRUE(Picture("pickers-layout.png"));
    ASSERT_TRUE(Picture("pickers-parameter.png"));
    {
        using namespace Quarn;
        OVSession session;
        DBError error;
        RefCountedObjPtr<DBFileUser> opened;
        session.OpenFileUser(error, opened, UniversalPath::FromPlatform(Copy()), nullptr, {}, 0);
        ASSERT_FALSE(error.IsError());
        auto& file = dynamic_cast<OVFileUser&>(*opened);
        KTSerialKey<9> table;
        ASSERT_TRUE(file.GetLayoutCatalog().GetKeyByName(u"Contact Table", table));
        EXPECT_EQ(file.GetFileOptions().startLayoutKey, table);
        EXPECT_EQ(file.GetDefaultLayoutKey(), table);
        EXPECT_TRUE(file.GetPreferences() & 0x40);
        bool found = false;
        for (const OVFileUser::FileTrigger& stored : file.GetWindowTriggers())
            if (stored.trigger.event == 201) {
                found = true;
                EXPECT_EQ(stored.trigger.scriptName, u"Next Contact");
                // The formula the calculation editor gave the picker, not the cancelled run's.
                EXPECT_EQ(stored.trigger.parameter, u"\"Record \" & 2");
                EXPECT_TRUE(stored.trigger.fileReference.empty());
                EXPECT_TRUE(stored.enabled);
            }
        EXPECT_TRUE(found);
        // The folder the script picker made stands in the scripts' order, closed by its end.
        OVScriptCatalog& scripts = file.GetScriptCatalog();
        std::vector<unistring> folders;
        for (const KTSerialKey<9>& key : M_DBCustomList(&scripts).GetCustomOrder())
            if (scripts.MemberIsFolderBegin(key) || scripts.MemberIsFolderEnd(key))
                folders.push_back(scripts.GetMemberName(key));
        EXPECT_EQ(folders, (std::vector<unistring>{u"Browsing", u"Record by Record", u"Record by Record",
                                                   u"Browsing", u"New Folder", u"New Folder"}));
    }

    // Opened again: Contact Table, as a table, with the second contact current.
    ASSERT_EQ(Play("pickers-kept.txt"), 0);
    const IImage::Ptr kept = Picture("pickers-kept.png");
    ASSERT_TRUE(kept);
    EXPECT_EQ(TintedRow(*kept), -1); // not the list layout
    EXPECT_EQ(DarkestGutterRow(*kept), 1);
}

} // namespace
