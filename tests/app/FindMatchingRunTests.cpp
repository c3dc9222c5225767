// Finding from a field's menu (samples/runs/find-matching.txt): Find Matching
// Records on a City, then Constrain Found Set on a Category, and a Replace
// Field Contents that writes into the records found. The run's copy of the
// file tells which records were found.
#include "AppFixture.h"

namespace {

using FindMatchingRun = SampleRunFixture;

TEST_F(FindMatchingRun, TheFieldsMenuFindsItsValueAndConstrainsTheFoundSet) {
    ASSERT_EQ(Play("find-matching.txt"), 0);
    int matched = 0;
    for (uint64_t record = 1; ContactText(Copy(), u"First Name", record) != u"<no record>"; ++record) {
        const bool found = ContactText(Copy(), u"City", record) == u"Marrowby" &&
                           ContactText(Copy(), u"Category", record) == u"Customer";
        EXPECT_EQ(ContactText(Copy(), u"Notes", record) == u"Matched", found) << record;
        matched += found ? 1 : 0;
    }
    // More than one record, and fewer than the city's: the constraint counted.
    EXPECT_GT(matched, 1);
    int city = 0;
    for (uint64_t record = 1; ContactText(Copy(), u"First Name", record) != u"<no record>"; ++record)
        city += ContactText(Copy(), u"City", record) == u"Marrowby" ? 1 : 0;
    EXPECT_GT(city, matched);
}

} // namespace

namespace {

TEST_F(FindMatchingRun, TheScriptStepFindsTheCurrentRecordsCity) {
    ASSERT_EQ(Play("find-matching-script.txt"), 0);
    int matched = 0, others = 0;
    for (uint64_t record = 1; ContactText(Copy(), u"First Name", record) != u"<no record>"; ++record) {
        const bool sameCity = ContactText(Copy(), u"City", record) == u"Marrowby";
        EXPECT_EQ(ContactText(Copy(), u"Notes", record) == u"Matched", sameCity) << record;
        (sameCity ? matched : others) += 1;
    }
    EXPECT_GT(matched, 1);
    EXPECT_GT(others, 0);
}

} // namespace
