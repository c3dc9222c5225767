// samples/runs/custom-dialog.txt: names typed into Show Custom Dialog's input
// fields reach the record through the button that stores them; Cancel's do not.
#include "AppFixture.h"

#include "viewkit/IImage.h"

#include <gtest/gtest.h>

namespace {

using CustomDialogRun = SampleRunFixture;

TEST_F(CustomDialogRun, TheTypedNamesAreStoredOnlyBySave) {
    ASSERT_EQ(Play("custom-dialog.txt"), 0);
    EXPECT_EQ(ContactText(Copy(), u"First Name"), u"Grace");
    EXPECT_EQ(ContactText(Copy(), u"Last Name"), u"Hopper");
    const IImage::Ptr typed = Picture("custom-dialog-typed.png"), saved = Picture("custom-dialog-saved.png");
    ASSERT_TRUE(typed && saved);
}

} // namespace
