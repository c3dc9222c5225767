// The Save a Copy As step: the kind its value names, written to the first
// path of its list that can be made, or asked for when it names none.
#include "DocWindowFixture.h"

#include "dbcore/DBFile.h"
#include "docwindow/OVDocWindow.h"
#include "files/SaveCopy.h"
#include "headless/ScriptedUser.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVScript.h"
#include "ovengine/ScriptStep.h"
#include "scripting/ScriptRuntime.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using Quarn::unistring;
using Testing::Answer;
using Testing::ScriptedUser;

constexpr int16_t kSaveCopyAs = 37;

class SaveCopyStepTest : public DocWindowFixture {
protected:
    // Runs a script of the one step, errors captured; the error it left.
    int32_t Run(uint16_t value, const unistring& paths) {
        Quarn::OVFileUser& file = window->GetFileUser();
        Quarn::OVScript script(file.GetScriptCatalog());
        EXPECT_FALSE(script.Create(u"Copy " + unistring::FromUTF8(std::to_string(++scripts))).IsError());
        Quarn::ScriptStep step(kSaveCopyAs);
        step.SetStepValue(value);
        Quarn::ScriptStepOptions options;
        options.paths = paths;
        script.AddStep(step, {}, options);
        EXPECT_FALSE(script.Commit().IsError());
        runtime->SetCaptureErrors(true);
        EXPECT_FALSE(runtime->CallScript(window, file, script.GetKey(), Quarn::DBData()).IsError());
        return runtime->GetLastError();
    }

    static bool Opens(const std::string& path) {
        Quarn::RefCountedObjPtr<Quarn::DBFile> copy(new Quarn::DBFile);
        return !copy->Open(Quarn::UniversalPath::FromPlatform(path)).IsError();
    }

    Testing::TemporaryFolder folder;
    int scripts{0};
};

// The value counts the kinds from 1; a value beyond them writes nothing and
// says so, as does a path whose folder is not there.
TEST_F(SaveCopyStepTest, TheStepsValueChoosesTheKindAndABadOneWritesNothing) {
    const struct {
        uint16_t value;
        bool missingFolder;
        int32_t error;
    } cases[] = {
        {1, false, 0}, {2, false, 0}, {3, false, 0}, {4, false, 0}, {0, false, 5}, {5, false, 5}, {1, true, 800},
    };
    for (const auto& c : cases) {
        const std::string path = folder.Append((c.missingFolder ? "no such folder/Copy " : "Copy ") +
                                               std::to_string(c.value) + ".ovp12");
        SCOPED_TRACE(path);
        EXPECT_EQ(Run(c.value, unistring::FromUTF8(path)), c.error);
        EXPECT_EQ(fs::exists(path), c.error == 0);
        if (c.error == 0) {
            EXPECT_TRUE(Opens(path));
        }
    }
    for (const auto& entry : fs::directory_iterator(folder.GetPath()))
        EXPECT_EQ(entry.path().filename().string().find(".building"), std::string::npos) << entry.path();
}

// Without a path the step asks with the Save a Copy dialog; its cancel is the step's.
TEST_F(SaveCopyStepTest, WithoutAPathTheDialogAsks) {
    ScriptedUser::Queue(Answer::Button(2));
    EXPECT_EQ(Run(1, {}), 1);
    ASSERT_FALSE(ScriptedUser::GetTranscript().empty());
    EXPECT_EQ(ScriptedUser::GetTranscript().back().shown.id, kSaveCopyDialog);
}

} // namespace
