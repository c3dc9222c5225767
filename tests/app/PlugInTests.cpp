// Calculation plug-ins loaded from the plug-in folders: the sample plug-in's
// functions in the front window's formulas, turned off and on as the
// Preferences' Plug-ins page does, and libraries that are no usable plug-in.
#include "AppFixture.h"

#include "app/OVAppSession.h"
#include "app/PlugIns.h"
#include "app/Preferences.h"
#include "dbcore/DBCalc.h"
#include "dbcore/DBData.h"
#include "dbcore/DBPlugIn.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/WindowList.h"
#include "ovengine/OVWindowModel.h"
#include "ovengine/ScriptRuntimeBase.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kSampleID = 0x4F56534DU; // OVSM

class PlugInTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        const fs::path folder = fs::path(ProgramFolder()) / "Plug-ins";
        fs::create_directories(folder);
        fs::copy_file(fs::path(std::getenv("OV_TEST_BIN_DIR")) / "Plug-ins" / "SampleFunctions.so",
                      folder / "SampleFunctions.so");
        fs::copy_file(fs::path(OV_TEST_PLUGINS_DIR) / "sample_plugin_refusing.so", folder / "Refusing.so");
        fs::copy_file(fs::path(OV_TEST_PLUGINS_DIR) / "not_a_plugin.so", folder / "NotAPlugIn.so");
        // Not a plug-in folder: nothing is loaded from the working folder.
        fs::copy_file(fs::path(std::getenv("OV_TEST_BIN_DIR")) / "Plug-ins" / "SampleFunctions.so",
                      fs::path(mFiles.GetPath()) / "Working.so");
        mWorking = fs::current_path();
        fs::current_path(mFiles.GetPath());
    }
    void TearDown() override {
        fs::current_path(mWorking);
        AppFixture::TearDown();
        Quarn::DBPlugIn::ShutdownAll();
    }

    Quarn::DBError Evaluate(const Quarn::unistring& formula, Quarn::DBData& result) {
        return mApp->GetSession()->GetScriptRuntime()->EvaluateInContext(formula, result);
    }

    fs::path mWorking;
};

TEST_F(PlugInTest, OnlyUsablePlugInsOfThePlugInFoldersLoad) {
    PlaceSolution();
    StartProgram();
    const std::vector<PlugInListEntry> list = GetLoadedPlugIns();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, kSampleID);
    EXPECT_EQ(list[0].name, u"Sample functions");
    EXPECT_EQ(list[0].path.GetName(), u"SampleFunctions.so");
    EXPECT_TRUE(list[0].enabled);

    // Refused libraries say why, and never stay loaded.
    struct Case {
        fs::path path;
        int32_t why;
    };
    const Case cases[] = {
        {fs::path(OV_TEST_PLUGINS_DIR) / "not_a_plugin.so", Quarn::DBPlugIn::kNotAPlugIn},
        {fs::path(OV_TEST_PLUGINS_DIR) / "sample_plugin_refusing.so", Quarn::DBPlugIn::kStartRefused},
        {fs::path(ProgramFolder()) / "Plug-ins" / "SampleFunctions.so", Quarn::DBPlugIn::kDuplicate},
        {fs::path(ProgramFolder()) / "Plug-ins" / "Missing.so", Quarn::DBPlugIn::kNotAPlugIn},
        {fs::path(ProgramFolder()) / "Plug-ins", Quarn::DBPlugIn::kNotAPlugIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        int32_t why = -1;
        EXPECT_EQ(Quarn::DBPlugIn::AddPlugIn(Quarn::UniversalPath::FromPlatform(c.path.string()), 0, &why), nullptr);
        EXPECT_EQ(why, c.why);
    }
    EXPECT_EQ(GetLoadedPlugIns().size(), 1u);
}

TEST_F(PlugInTest, APlugInsFunctionsWorkInFormulasUntilItIsTurnedOff) {
    PlaceSolution();
    StartProgram();
    ASSERT_NE(GetFrontWindowModel(), nullptr);
    Quarn::DBData twice;
    ASSERT_FALSE(Evaluate(u"SampleTwice ( 20 ) + 2", twice).IsError());
    EXPECT_EQ(twice.GetAsNumber(), 42);
    Quarn::DBData greeting;
    ASSERT_FALSE(Evaluate(u"SampleGreeting ( \"Ada\" )", greeting).IsError());
    EXPECT_EQ(greeting.GetAsText(), u"Hello, Ada");

    // Turned off in Preferences: the function is unknown to calculations, and
    // the stored list no longer names it.
    ASSERT_TRUE(SetPlugInEnabled(kSampleID, false));
    Quarn::DBData off;
    EXPECT_EQ(Evaluate(u"SampleTwice ( 20 )", off).GetError(), Quarn::kCalcUnknownFunction);
    std::vector<PluginID> stored;
    LoadAppPreferences(kPrefsPlugins, nullptr, nullptr, &stored);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), kSampleID), 0);
    EXPECT_FALSE(GetLoadedPlugIns()[0].enabled);

    // A start with that list loads it turned off; turned on again it answers.
    EndProgram();
    Quarn::DBPlugIn::ShutdownAll();
    StartProgram();
    ASSERT_EQ(GetLoadedPlugIns().size(), 1u);
    EXPECT_FALSE(GetLoadedPlugIns()[0].enabled);
    ASSERT_TRUE(SetPlugInEnabled(kSampleID, true));
    Quarn::DBData on;
    ASSERT_FALSE(Evaluate(u"SampleTwice ( 4 )", on).IsError());
    EXPECT_EQ(on.GetAsNumber(), 8);
}

TEST_F(PlugInTest, APlugInRunsAScriptOfAnOpenFileByItsNames) {
    PlaceSolution();
    StartProgram();
    Quarn::OVWindowModel* window = GetFrontWindowModel();
    ASSERT_NE(window, nullptr);
    struct Case {
        const char16_t* file;
        const char16_t* script;
        int32_t error;
    };
    const Case cases[] = {
        {u"", u"Find Customers", 5},
        {u"Not Open", u"Find Customers", 100},
        {u"Orvel Sample", u"", 5},
        {u"Orvel Sample", u"No Such Script", 104},
        {u"orvel sample.ovp12", u"Find Customers", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Quarn::unistring(c.file).ToUTF8() + " / " + Quarn::unistring(c.script).ToUTF8());
        EXPECT_EQ(PluginStartScript(c.file, c.script, 0, nullptr), c.error);
    }
    // The last one ran: only the customers are found.
    ASSERT_NE(window->GetRowSet(), nullptr);
    EXPECT_LT(window->GetRowSet()->GetRowCount(), 50u);
    // And the plug-in reaches the same service from its function.
    Quarn::DBData answer;
    ASSERT_FALSE(Evaluate(u"SampleRunScript ( \"Orvel Sample\" ; \"No Such Script\" )", answer).IsError());
    EXPECT_EQ(answer.GetAsNumber(), 104);
}

} // namespace
