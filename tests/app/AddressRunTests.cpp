// An address of the program's own scheme handed to the running program, as a
// link clicked elsewhere hands it: its script runs in the sample's window.
// Only the written pictures are read.
#include "AppFixture.h"

#include "viewkit/IImage.h"

namespace {

int DifferingPixels(const IImage& a, const IImage& b) {
    int count = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            count += (a.GetPixel(x, y) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF) ? 1 : 0;
    return count;
}

class AddressRun : public SampleRunFixture {};

// samples/runs/address.txt
TEST_F(AddressRun, AnAddressWithAScriptQueryRunsThatScriptInTheFileItNames) {
    ASSERT_EQ(Play("address.txt"), 0);
    const IImage::Ptr before = Picture("address-before.png");
    const IImage::Ptr byAddress = Picture("address.png");
    const IImage::Ptr byMenu = Picture("address-menu.png");
    ASSERT_TRUE(before && byAddress && byMenu);
    ASSERT_EQ(byAddress->GetWidth(), byMenu->GetWidth());
    ASSERT_EQ(byAddress->GetHeight(), byMenu->GetHeight());
    // The customers' list, as the script shows it when chosen from its menu...
    EXPECT_EQ(DifferingPixels(*byAddress, *byMenu), 0);
    // ... and not the form the window showed before.
    ASSERT_EQ(before->GetWidth(), byAddress->GetWidth());
    EXPECT_GT(DifferingPixels(*before, *byAddress), 1000);
}

} // namespace
