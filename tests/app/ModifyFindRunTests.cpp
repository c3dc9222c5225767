// Modify Find after a find that found nothing: the request comes back with its
// criterion, drawn where the field's text goes and never over the find badge,
// which only the empty fields keep. Only the written picture is read.
#include "AppFixture.h"

#include "viewkit/IImage.h"

namespace {

class ModifyFindRun : public SampleRunFixture {};

// samples/runs/modify-find.txt: "Nowhere" in City, Perform Find, Modify Find.
TEST_F(ModifyFindRun, TheCriterionIsDrawnWithoutTheFindBadge) {
    ASSERT_EQ(Play("modify-find.txt"), 0);
    const IImage::Ptr picture = Picture("modify-find.png");
    ASSERT_TRUE(picture);
    // The badge sits at the left of a field's box: Company's (empty) at
    // 140,140 shows it, City's at 140,230 holds the criterion.
    constexpr int kLeft = 141, kWidth = 14, kCompanyTop = 141, kCityTop = 231, kHeight = 18;
    const uint32_t background = picture->GetPixel(kLeft + kWidth + 100, kCompanyTop + kHeight / 2);
    int badge = 0, alsoInCity = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t company = picture->GetPixel(kLeft + x, kCompanyTop + y);
            if (company == background) continue;
            ++badge;
            alsoInCity += picture->GetPixel(kLeft + x, kCityTop + y) == company ? 1 : 0;
        }
    ASSERT_GT(badge, 20) << "an empty field shows the badge";
    // The criterion's first letter covers a few of the badge's points, never all.
    EXPECT_LT(alsoInCity, badge / 2) << "City draws the badge under its criterion";
    // And the criterion is drawn: ink where the badge was.
    int ink = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t pixel = picture->GetPixel(kLeft + x, kCityTop + y);
            ink += ((pixel >> 16) & 0xFF) < 0x60 && ((pixel >> 8) & 0xFF) < 0x60 && (pixel & 0xFF) < 0x60 ? 1 : 0;
        }
    EXPECT_GT(ink, 5) << "City shows its criterion";
}

} // namespace
