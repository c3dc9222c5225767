// The sample's script Tidy Company Names (samples/runs/tidy-company-names.txt):
// its Perform Find/Replace step replaces all, without a dialog, in the field
// gone to, whole words in their case. The run's copy of the file tells what
// each Company became.
#include "AppFixture.h"

#include <string>

namespace {

using FindReplaceScriptRun = SampleRunFixture;

TEST_F(FindReplaceScriptRun, ReplaceAllWritesTheWholeWordInEveryFoundRecordsField) {
    ASSERT_EQ(Play("tidy-company-names.txt"), 0);
    int workshops = 0, untouched = 0;
    for (uint64_t record = 1; ContactText(Copy(), u"First Name", record) != u"<no record>"; ++record) {
        const std::string company = ContactText(Copy(), u"Company", record).ToUTF8();
        // No "Works" is left but the one each "Workshop" begins with.
        std::string rest = company;
        for (size_t at; (at = rest.find("Workshop")) != std::string::npos;)
            rest.erase(at, 8);
        EXPECT_EQ(rest.find("Works"), std::string::npos) << record << ": " << company;
        workshops += company == "Lumenforge Workshop" ? 1 : 0;
        // Part of a longer word: not a whole word, so left as it was.
        untouched += company == "Caddick Ropeworks" || company == "Oldcastle Glassworks" ? 1 : 0;
        // Only the field gone to changes.
        EXPECT_EQ(ContactText(Copy(), u"Notes", record).ToUTF8().find("Workshop"), std::string::npos) << record;
    }
    EXPECT_GT(workshops, 1);
    EXPECT_GT(untouched, 1);
}

} // namespace
