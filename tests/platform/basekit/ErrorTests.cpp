/*
 * Checks which code an Error keeps and that copies do not disturb each other's attachments.
 */
#include "basekit/Error.h"

#include <gtest/gtest.h>

using namespace Quarn;

TEST(Error, SetKeepsFirstCodeOverrideReplacesIt) {
    Error e;
    // Zero is no error and does not take the place of the first code, so -43 can still be stored
    // after it.
    e.Set(0);
    EXPECT_FALSE(e.IsError());
    e.Set(-43);
    e.Set(-36);
    EXPECT_EQ(e.GetError(), -43);
    e.AttachExtendedError(5);
    e.Override(Error::kUserCancel);
    EXPECT_TRUE(e.IsCancel());
    EXPECT_EQ(e.GetExtendedError(), 5) << "override keeps the attachments";
    e.Clear();
    EXPECT_FALSE(e.IsError());
    EXPECT_FALSE(e.HasExtendedError());
}

TEST(Error, AttachmentsAreCopiedOnWrite) {
    Error a(-36);
    a.AttachFileName(u"Contacts");
    Error b = a;
    b.AttachExtendedError(12);
    b.AttachCounts(3, 10);

    EXPECT_TRUE(b.HasFileName());
    EXPECT_EQ(b.GetFileName(), u"Contacts");
    EXPECT_EQ(b.GetExtendedError(), 12);
    EXPECT_FALSE(a.HasExtendedError());
    EXPECT_FALSE(a.HasCounts());

    // The original is written this time; the copy must keep the old name.
    a.AttachFileName(u"Invoices");
    EXPECT_EQ(b.GetFileName(), u"Contacts");
    EXPECT_EQ(b.GetCount2(), 10);
}
