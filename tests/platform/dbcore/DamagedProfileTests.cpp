/*
 * Writes raw bytes over a field's stored profile and checks what DBField then reads from it. A
 * sound profile gives back its own numbers, while one with an impossible data type or repetition
 * count reads as the defaults.
 */
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFile.h"
#include "dbcore/DBFileUser.h"
#include "dbcore/DBSession.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTKeyConstants.h"
#include "dbcore/KTPosition.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace Quarn;

TEST(DamagedFieldProfile, NumbersNoFieldCanHaveReadAsTheDefaults) {
    Testing::TemporaryFolder folder;
    DBSession session;
    RefCountedObjPtr<DBFileUser> user;
    DBError error;
    ASSERT_FALSE(session.CreateFileUser(error, user, UniversalPath::FromPlatform(folder.Append("p.ovk")), {})
                     .IsError());
    KTSerialKey<9> table, field;
    ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"Items", table).IsError());
    DBFieldCatalog& fields = *user->GetFieldCatalog(table);
    ASSERT_FALSE(fields.CreateField(u"Notes", DBField::kDataText, field).IsError());
    ASSERT_FALSE(DBField(fields, field).SetMaxRepetitions(5).IsError());

    // Builds the path to the field's profile below the catalog's root key, so that Put can replace
    // the bytes without going through DBField.
    KTKey<255> profile(fields.GetRootKey());
    for (const KTAbstractKey* key : std::initializer_list<const KTAbstractKey*>{&KItems, &field, &KProfile})
        profile.Append(*key);
    KTPosition root = user->GetMainFile()->GetRootPosition();
    const struct {
        const char* name;
        uint8_t dataType;
        uint8_t repetitionsHigh;
        bool good;
    } cases[] = {{"a text field of five", DBField::kDataText, 0, true},
                 {"no such data type", 0x7F, 0, false},
                 {"repetitions beyond any field", DBField::kDataText, 0x7F, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One bad number discards the whole profile: with 0x7F as the data type, the 5 repetitions
        // also read as 1 and the options as 0.
        const uint8_t bytes[12] = {0, 0, 0, c.dataType, c.repetitionsHigh, 0, 0, 5, 0, 0, 0, 1};
        ASSERT_FALSE(root.Put(profile, bytes, sizeof bytes).IsError());
        // The field is constructed after the write, so it is made when the new bytes are already
        // in place.
        const DBField read(fields, field);
        EXPECT_EQ(read.GetMaxRepetitions(), c.good ? 5 : 1);
        EXPECT_EQ(read.GetDataType(), c.good ? DBField::kDataText : 0);
        EXPECT_EQ(read.GetOptions(), c.good ? 1u : 0u);
    }
}
