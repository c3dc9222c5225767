// samples/runs/script-picker-menu.txt: the script picker's menu button
// duplicates the picked script, the copy shown picked after it and kept with
// the file's scripts.
#include "AppFixture.h"

#include "dbcore/DBCatalog.h"
#include "dbcore/DBError.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "ovengine/OVSession.h"
#include "viewkit/IImage.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ScriptPickerMenuRun : public SampleRunFixture {};

TEST_F(ScriptPickerMenuRun, TheMenuButtonDuplicatesThePickedScriptIntoItsFolder) {
    ASSERT_EQ(Play("script-picker-menu.txt"), 0);
    // The list's rows, 18 pixels apart from its top: Browsing, Record by
    // Record, Next Contact, then the copy, picked.
    const IImage::Ptr picture = Picture("script-picker-menu.png");
    ASSERT_TRUE(picture);
    constexpr int kX = 850, kOriginalRow = 212, kCopyRow = 230;
    EXPECT_EQ(picture->GetPixel(kX, kOriginalRow) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(picture->GetPixel(kX, kCopyRow) & 0xFFFFFF, 0xFFFFFFu) << "the copy is not picked";

    Quarn::OVSession session;
    Quarn::DBError error;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
    session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(Copy()), nullptr, {}, 0);
    ASSERT_FALSE(error.IsError());
    Quarn::OVScriptCatalog& scripts = static_cast<Quarn::OVFileUser&>(*opened).GetScriptCatalog();
    // In the custom order the copy follows its script, inside the same folder.
    std::vector<Quarn::unistring> order;
    auto iterator = scripts.MakeScriptIterator(Quarn::DBCatalog::kOrderCustom);
    for (int32_t position = 1; Quarn::DBCatalogMember* member = iterator->Get(position); ++position)
        order.push_back(member->GetName());
    const auto original = std::ranges::find(order, u"Next Contact");
    ASSERT_NE(original, order.end());
    ASSERT_NE(original + 1, order.end());
    EXPECT_EQ(*(original + 1), u"Next Contact 2");
}

} // namespace
