// Perform Find/Replace: the step's own settings drive the window's find and
// replace, and become the ones the Find/Replace dialog starts from.
#include "DocWindowFixture.h"

#include "app/COVProApp.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBFieldSpec.h"
#include "dbcore/DBRecord.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "find/FindReplaceSettings.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVScript.h"
#include "ovengine/ScriptStep.h"
#include "scripting/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Quarn::unistring;

constexpr int16_t kPerformFindReplace = 128;

class FindReplaceStepTest : public DocWindowFixture {
protected:
    // Reads the stored record at the cursor's row, not the window, so a replacement still being
    // edited shows up only after CommitRecord. The occurrence has an empty field key because it
    // serves only to reach the field catalog.
    unistring City() {
        const Quarn::DBFieldSpec occurrence(window->GetLayout()->GetTableAliasKey(), Quarn::KTSerialKey<9>());
        Quarn::KTSerialKey<9> key;
        EXPECT_TRUE(occurrence.GetFieldCatalog(window->GetFileUser())->GetKeyByName(u"City", key));
        Quarn::DBRecord record(window->GetFileUser(), window->GetRowSet()->GetTableKey(),
                               window->GetCursor()->GetRowKey());
        Quarn::DBData value;
        EXPECT_FALSE(record.GetFieldData(key, value).IsError());
        return value.GetAsText();
    }
    // The error the script's one step ended with.
    int32_t Run(const unistring& find, const unistring& replace, int32_t mode) {
        Quarn::OVFileUser& file = window->GetFileUser();
        Quarn::OVScript script(file.GetScriptCatalog());
        // The counter gives each run a script name of its own, such as Replace 1 and then Replace
        // 2.
        EXPECT_FALSE(script.Create(u"Replace " + unistring::FromNumber(int64_t(++scripts))).IsError());
        Quarn::ScriptStep step(kPerformFindReplace);
        step.SetFlags(Quarn::ScriptStep::kNoDialog);
        Quarn::ScriptStepOptions options;
        // Both texts are calculations, the replacement in the options and the find text passed to
        // AddStep, so a caller puts literal text in quotes of its own.
        options.calcs = {replace};
        options.values = {{0, mode}, {1, FindReplaceSettings::kAll}, {5, 1}};
        script.AddStep(step, find, options);
        EXPECT_FALSE(script.Commit().IsError());
        // Cleared so that an error left by an earlier run is not taken for this one's.
        runtime->SetLastError(0);
        (void)runtime->CallScript(window, file, script.GetKey(), Quarn::DBData());
        return runtime->GetLastError();
    }
    int scripts{0};
};

TEST_F(FindReplaceStepTest, TheStepReplacesByItsOwnSettingsAndLeavesThemForTheDialog) {
    const unistring city = City();
    // With an empty city the replace-all case would search for empty text, just as the first case
    // does.
    ASSERT_FALSE(city.empty());
    struct Case {
        const char* name;
        unistring find;
        int32_t mode;
        int32_t error;
        bool replaced;
    };
    // The order matters: the first two cases must leave the city alone so that the third still
    // finds it, and the shared settings checked at the end are the third's. For a city Quillby,
    // the second case looks for quillby and finds nothing.
    const Case cases[] = {
        {"an empty find text", u"\"\"", FindReplaceSettings::kReplaceAll, 5, false},
        {"in another letter case with match case on", u"Lower(\"" + city + u"\")", FindReplaceSettings::kReplaceAll,
         -1, false},
        {"replace all", u"\"" + city + u"\"", FindReplaceSettings::kReplaceAll, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t error = Run(c.find, u"\"Harbourton\"", c.mode);
        // The last replacement waits in the field being edited.
        ASSERT_FALSE(window->CommitRecord().IsError());
        // An expected error of -1 means that the case leaves the error unchecked and is judged by
        // the city alone.
        if (c.error >= 0) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_EQ(City(), c.replaced ? u"Harbourton" : city);
    }
    const FindReplaceSettings& shared = COVProApp::GetApp()->GetFindReplaceSettings();
    // The dialog's settings hold the calculated result: the city itself, without the quotes that
    // the calculation had around it.
    EXPECT_EQ(shared.findText, city);
    EXPECT_EQ(shared.replaceText, u"Harbourton");
    EXPECT_EQ(shared.mode, FindReplaceSettings::kReplaceAll);
    EXPECT_TRUE(shared.matchCase);
}

} // namespace
