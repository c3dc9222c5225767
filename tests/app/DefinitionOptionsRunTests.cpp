// samples/runs/file-open-page.txt: File Options' Open page keeps its two
// switches and, confirmed on the format the file is in, stamps nothing; the
// Icon page's pop-up shows an icon in the row chosen.
// samples/runs/valuelist-order.txt: a value list dragged to the top of Manage
// Value Lists makes the custom order the file keeps.
// samples/runs/lock-conflict.txt: a value list kept while another user holds
// the file's definitions waits for the lock and is kept once it is let go.
// The pictures and the run's copy of the file are read.
#include "AppFixture.h"

#include "dbcore/DBCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBUserAccountCatalog.h"
#include "dbcore/DBValueListCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace Quarn;

class DefinitionOptionsRun : public SampleRunFixture {
protected:
    /// The run's copy, opened on its own as a restart opens it.
    OVFileUser& Opened() {
        DBError error;
        mSession.OpenFileUser(error, mOpened, UniversalPath::FromPlatform(Copy()), nullptr, {}, 0);
        EXPECT_FALSE(error.IsError()) << error.GetError();
        return static_cast<OVFileUser&>(*mOpened);
    }

    OVSession mSession;
    RefCountedObjPtr<DBFileUser> mOpened;
};

// A pixel of colour: neither the white, grey nor black of a dialog's face and text.
bool IsColoured(uint32_t pixel) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return std::max({r, g, b}) - std::min({r, g, b}) > 60;
}

int ColouredIn(const IImage& image, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.GetHeight()); ++y)
        for (int x = std::max(left, 0); x < std::min(right, image.GetWidth()); ++x)
            count += IsColoured(image.GetPixel(x, y)) ? 1 : 0;
    return count;
}

TEST_F(DefinitionOptionsRun, TheOpenPageKeepsItsSwitchesAndTheFormatTheFileIsInStampsNothing) {
    ASSERT_EQ(Play("file-open-page.txt"), 0);
    EXPECT_TRUE(Picture("file-open-page.png"));
    // The chosen icon's row shows the icon before its name: coloured pixels at
    // the start of the pop-up's face, where a row of text alone has none.
    const IImage::Ptr icons = Picture("file-icon-rows.png");
    ASSERT_TRUE(icons);
    EXPECT_GT(ColouredIn(*icons, 592, 104, 614, 123), 60);
    EXPECT_EQ(ColouredIn(*icons, 640, 104, 700, 123), 0);

    OVFileUser& file = Opened();
    EXPECT_EQ(file.GetDocumentPreferences() & 0x4000, 0x4000u);
    EXPECT_EQ(file.GetUserAccountCatalog().GetDocumentFlags() & DBUserAccountCatalog::kNoRememberedPassword,
              uint32_t(DBUserAccountCatalog::kNoRememberedPassword));
    // Nothing stamped: the file keeps its format and gets no version text.
    KTPosition root = file.GetMainFile()->GetRootPosition();
    EXPECT_EQ(file.GetMainFile()->GetFormatVersion(), KTFile::kCurrentFileVersion);
    EXPECT_FALSE(root.NodeExists(KTAbstractKey::Concat<4>(KStatus, KDescription)));
    // The icon chosen and left with Escape is not kept.
    EXPECT_NE(file.GetIconChoice().icon, 2);
}

TEST_F(DefinitionOptionsRun, AValueListDraggedToTheTopMakesTheCustomOrderTheFileKeeps) {
    ASSERT_EQ(Play("valuelist-order.txt"), 0);
    EXPECT_TRUE(Picture("valuelist-order.png"));
    OVFileUser& file = Opened();
    DBValueListCatalog& lists = file.GetValueListCatalog();
    std::vector<unistring> names;
    for (const KTSerialKey<9>& key : lists.GetOrdered(DBCatalog::kOrderCustom))
        names.push_back(lists.GetMemberName(key));
    EXPECT_EQ(names, (std::vector<unistring>{u"Priorities", u"Categories", u"Cities", u"Interests",
                                             u"Contact Methods"}));
    int32_t ordering = 0;
    bool ascending = false;
    lists.GetDefaultOrdering(ordering, ascending);
    EXPECT_EQ(ordering, DBCatalog::kOrderCustom);
    EXPECT_TRUE(ascending);
}

TEST_F(DefinitionOptionsRun, AChangeThatMetAnotherUsersLockIsKeptOnceTheLockIsLetGo) {
    ASSERT_EQ(Play("lock-conflict.txt"), 0);
    EXPECT_TRUE(Picture("lock-conflict.png"));
    OVFileUser& file = Opened();
    KTSerialKey<9> key;
    ASSERT_TRUE(file.GetValueListCatalog().GetKeyByName(u"Regions", key));
    EXPECT_EQ(DBValueList(file.GetValueListCatalog(), key).GetCustomValues(), (std::vector<unistring>{u"North", u"South"}));
}

} // namespace
