// Replace Field Contents with a formula that is one long run of additions,
// played as a user plays it (samples/runs/replace-long-formula.txt): a formula
// nested one level too deep is refused and changes nothing; 12000 ones added
// in one run are evaluated for every record. Only the run's copy of the file
// is read, and the picture is checked to be written.
#include "AppFixture.h"

#include "viewkit/IImage.h"

#include <string>
#include <vector>

namespace {

class ReplaceLongFormulaRun : public SampleRunFixture {};

TEST_F(ReplaceLongFormulaRun, EveryCityGetsTheSumOfTheLongRunAndTheTooDeepFormulaChangesNothing) {
    constexpr uint64_t kContacts = 50;
    const std::string sample = PlaceSolution();
    std::vector<Quarn::unistring> cities;
    for (uint64_t offset = 1; offset <= kContacts; ++offset)
        cities.push_back(ContactText(sample, u"City", offset));

    ASSERT_EQ(Play("replace-long-formula.txt"), 0);
    for (uint64_t offset = 1; offset <= kContacts; ++offset)
        EXPECT_EQ(ContactText(Copy(), u"City", offset), Quarn::unistring(cities[offset - 1] + u" 12000"))
            << "contact " << offset;

    const IImage::Ptr picture = Picture("replace-long-formula.png");
    ASSERT_TRUE(picture);
}

} // namespace
