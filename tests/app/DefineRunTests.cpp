// A value list defined and used as a user does it (samples/runs/define.txt):
// Manage Value Lists makes "Regions" with two custom values, Category's
// validation holds it to that list, and "East" typed into it is refused
// until North is typed instead. The run's copy of the file and the manage
// dialog's picture are read.
#include "AppFixture.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBValueListCatalog.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <string>
#include <vector>

namespace {

using namespace Quarn;

class DefineRun : public SampleRunFixture {};

bool IsWhite(uint32_t pixel) {
    return (pixel & 0xFFFFFF) == 0xFFFFFF;
}
bool IsDark(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) < 110 && ((pixel >> 8) & 0xFF) < 110 && (pixel & 0xFF) < 110;
}
int WhiteRun(const IImage& image, int x, int y, int dx, int dy) {
    int run = 0;
    while (x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight() && IsWhite(image.GetPixel(x, y))) {
        ++run;
        x += dx;
        y += dy;
    }
    return run;
}

// The rows of text in the name column of the dialog's list: its top left is
// the first white pixel that starts a white run 400 wide and, beside its
// left edge, one 150 deep (the form's fields behind are thinner and cut
// short by the dialog); bands of rows holding dark pixels are counted down
// to the list's bottom.
int ListTextRows(const IImage& image) {
    int left = -1, top = -1;
    for (int y = 1; y < image.GetHeight() && top < 0; ++y)
        for (int x = 1; x < image.GetWidth(); ++x)
            if (IsWhite(image.GetPixel(x, y)) && !IsWhite(image.GetPixel(x - 1, y)) &&
                !IsWhite(image.GetPixel(x, y - 1)) && WhiteRun(image, x, y, 1, 0) >= 400 &&
                WhiteRun(image, x + 1, y, 0, 1) >= 150) {
                left = x;
                top = y;
                break;
            }
    if (top < 0) return -1;
    const int bottom = top + WhiteRun(image, left + 1, top, 0, 1);
    int rows = 0;
    bool inRow = false;
    for (int y = top; y < bottom; ++y) {
        bool dark = false;
        for (int x = left + 2; x < left + 190 && !dark; ++x)
            dark = IsDark(image.GetPixel(x, y));
        if (dark && !inRow) ++rows;
        inRow = dark;
    }
    return rows;
}

TEST_F(DefineRun, TheListMadeHoldsCategoryToItsValuesAndTheManageDialogListsIt) {
    const std::string sample = PlaceSolution();
    const unistring category = ContactText(sample, u"Category");
    ASSERT_NE(category, u"North");

    ASSERT_EQ(Play("define.txt"), 0);
    // East was refused; North, typed over it, is kept.
    EXPECT_EQ(ContactText(Copy(), u"Category"), u"North");
    EXPECT_EQ(ContactText(Copy(), u"Category", 2), ContactText(sample, u"Category", 2));

    OVSession session;
    DBError error;
    RefCountedObjPtr<DBFileUser> opened;
    session.OpenFileUser(error, opened, UniversalPath::FromPlatform(Copy()), nullptr, {}, 0);
    ASSERT_FALSE(error.IsError());
    DBFileUser& file = *opened;
    DBValueListCatalog& lists = file.GetValueListCatalog();
    const KTSerialKey<9> regions = lists.FindValueList(u"Regions");
    ASSERT_FALSE(regions == KUnknown);
    const DBValueList list(lists, regions);
    EXPECT_EQ(list.GetValueListType(), DBValueList::kCustomValues);
    EXPECT_EQ(list.GetCustomValues(), (std::vector<unistring>{u"North", u"South"}));
    EXPECT_EQ(lists.GetMemberCount(), 6u);

    KTSerialKey<9> contacts, categoryKey;
    ASSERT_TRUE(file.GetTableAliasCatalog().GetKeyByName(u"Contacts", contacts));
    DBFieldCatalog* fields = file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(contacts));
    ASSERT_TRUE(fields && fields->GetKeyByName(u"Category", categoryKey));
    const DBField field(*fields, categoryKey);
    EXPECT_TRUE(field.HasValidationOptions(DBField::kValidValueList | DBField::kValidAllowOverride));
    EXPECT_EQ(field.GetValidValueListKey(), regions);

    // The dialog lists the sample's five lists and Regions under them.
    const IImage::Ptr picture = Picture("define-valuelists.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(ListTextRows(*picture), 6);
    ASSERT_TRUE(Picture("define-refused.png"));
}

} // namespace
