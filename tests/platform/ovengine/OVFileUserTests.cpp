/*
 * Checks that the settings kept with a file survive in it: the options held by the file user, and
 * the record that OVDevToolNode reads and writes. The first test writes both, closes the file and
 * opens it again, so what it then reads must come from storage. The second changes the stored
 * bytes underneath the node and reads them back through it.
 */
#include "SolutionFixture.h"

#include "dbcore/DBFile.h"
#include "dbcore/KTPosition.h"
#include "ovengine/OVDevToolNode.h"

#include <gtest/gtest.h>

using namespace Quarn;
using namespace OVTest;

using SolutionSettingsTest = SolutionTest<OVSession>;

TEST_F(SolutionSettingsTest, FileIsPrimaryWithoutKioskUntilItsOptionsSayOtherwise) {
    EXPECT_TRUE(fileUser->IsPrimaryFile());
    EXPECT_FALSE(fileUser->IsKioskModePossible());
    EXPECT_EQ(fileUser->GetDefaultLayoutKey(), keys.formLayout);
    OVDevToolNode settings(*fileUser);
    EXPECT_EQ(settings.Read(), DBError::kDataMissing);

    OVFileUser::FileOptions options;
    options.flags = OVFileUser::kNotPrimaryFile | OVFileUser::kKioskModePossible;
    // No layout is stored under key 99, so the reopened file must fall back to its first layout,
    // keys.formLayout.
    options.startLayoutKey = KTSerialKey<9>(99);
    ASSERT_FALSE(fileUser->SetFileOptions(options).IsError());
    settings.SetOptions(OVDevToolNode::kCloseSplashOn);
    settings.SetCloseSplashSecsDelay(5);
    settings.SetAboutScriptKey(keys.script);
    settings.SetScriptMenuName(u"Werkzeuge");
    ASSERT_FALSE(settings.Write().IsError());

    DBError error;
    ASSERT_FALSE(session.CloseFileUser(error, fileUser.get()).IsError());
    fileUser = OpenContactsFile(session, path);
    ASSERT_TRUE(fileUser);
    EXPECT_FALSE(fileUser->IsPrimaryFile());
    EXPECT_TRUE(fileUser->IsKioskModePossible());
    EXPECT_EQ(fileUser->GetDefaultLayoutKey(), keys.formLayout)
        << "a start layout that is gone is no start layout";

    OVDevToolNode read(*fileUser);
    ASSERT_FALSE(read.Read().IsError());
    EXPECT_TRUE(read.HasValidChecksum());
    EXPECT_TRUE(read.IsCloseSplashOn());
    EXPECT_EQ(read.GetCloseSplashSecsDelay(), 5);
    EXPECT_EQ(read.GetAboutScriptKey(), keys.script);
    EXPECT_EQ(read.GetHelpScriptKey(), KUnknown);
    EXPECT_EQ(read.GetScriptMenuName(), u"Werkzeuge");
}

TEST_F(SolutionSettingsTest, SettingsChangedBehindTheEnginesBackLoseTheirChecksum) {
    OVDevToolNode settings(*fileUser);
    settings.SetScriptMenuName(u"Tools");
    ASSERT_FALSE(settings.Write().IsError());

    const KTKey<255> entry = KTAbstractKey::Concat(KProfileExtended, KDescription);
    KTPosition root = fileUser->GetMainFile()->GetRootPosition();
    uint8_t bytes[64]{};
    uint32_t length = 0;
    ASSERT_EQ(root.Get(entry, bytes, length, sizeof bytes), 1);
    // A length below the buffer size shows that the value was read whole; writing back a cut value
    // would damage more than the one letter meant here.
    ASSERT_LT(length, sizeof bytes);
    bytes[length - 7] ^= 0x20; // a letter of the menu name changes case
    ASSERT_FALSE(root.Put(entry, bytes, length).IsError());
    // One changed bit leaves the record readable, so Read succeeds and only HasValidChecksum tells
    // of the change.
    ASSERT_FALSE(settings.Read().IsError());
    EXPECT_FALSE(settings.HasValidChecksum());

    // Three bytes are too few for the record, so this time Read itself fails instead of leaving
    // the verdict to the checksum.
    ASSERT_FALSE(root.Put(entry, bytes, 3).IsError());
    EXPECT_EQ(settings.Read(), DBError::kFileDamaged);
}
