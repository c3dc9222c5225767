#pragma once

// The program on the sample file with its Contacts table's fields at hand, as
// the tests of the definition dialogs start.

#include "EntryFixture.h"

#include "basekit/unistring.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"

class ContactsFieldsFixture : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        ASSERT_TRUE(File().GetTableAliasCatalog().GetKeyByName(u"Contacts", mContacts));
        Testing::ScriptedUser::Reset();
    }
    Quarn::OVFileUser& File() const { return Window()->GetFileUser(); }
    Quarn::DBFieldCatalog& Fields() const {
        return *File().GetFieldCatalog(File().GetTableAliasCatalog().GetBaseTableKey(mContacts));
    }
    Quarn::KTSerialKey<9> FieldKey(const char16_t* name) const {
        Quarn::KTSerialKey<9> key;
        EXPECT_TRUE(Fields().GetKeyByName(name, key)) << Quarn::ToUTF8(name);
        return key;
    }

    Quarn::KTSerialKey<9> mContacts;
};
