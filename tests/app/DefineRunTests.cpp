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

bool IsDialogFace(uint32_t pixel) {
    const auto channel = [pixel](int shift) { return int((pixel >> shift) & 0xFF); };
    return channel(16) >= 228 && channel(16) <= 240 && channel(8) >= 228 && channel(8) <= 240 && channel(0) >= 230;
}
bool IsWhite(uint32_t pixel) {
    return (pixel & 0xFFFFFF) == 0xFFFFFF;
}
bool IsDark(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) < 110 && ((pixel >> 8) & 0xFF) < 110 && (pixel & 0xFF) < 110;
}

// The rows of text in the name column of the first white list inside the
// dialog (the first white pixel below its title, at its left): bands of rows
// holding dark pixels, counted from the list's top until its bottom border.
int ListTextRows(const IImage& image) {
    int left = -1, top = -1;
    for (int y = 0; y < image.GetHeight() && top < 0; ++y)
        for (int x = 1; x + 200 < image.GetWidth(); ++x)
            if (IsDialogFace(image.GetPixel(x - 1, y)) && IsWhite(image.GetPixel(x, y)) &&
                IsWhite(image.GetPixel(x + 200, y)) && y + 40 < image.GetHeight() &&
                IsWhite(image.GetPixel(x + 100, y + 40))) {
                left = x;
                top = y;
                break;
            }
    if (top < 0) return -1;
    int rows = 0;
    bool inRow = false;
    for (int y = top; y < image.GetHeight() && (IsWhite(image.GetPixel(left + 1, y)) || inRow); ++y) {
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
