/*
 * Checks how the application takes a language module as the source of its texts and how it makes
 * its main frame. The texts come from a module loaded from disk, and a lookup that finds nothing
 * gives an empty string. The current module and the resource handle are shared by the whole
 * process, so the fixture clears them before and after each test.
 */
#include "platkit/XApp.h"
#include "basekit/ResourceModule.h"
#include "platkit/XResource.h"
#include "testing/Testing.h"
#include "win/AfxFrameWnd.h"
#include "win/WinHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Quarn::ResourceModule;
using Quarn::unistring;

// Without the variable the path starts at the working directory.
unistring EnglishModulePath() {
    const char* bin = std::getenv("OV_TEST_BIN_DIR");
    return unistring::FromUTF8(std::string(bin ? bin : ".") + "/English/OVRsrc.DLL");
}

class XAppTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset() {
        Win::ResetWindowSystem();
        Testing::ResetAll();
        ResourceModule::SetCurrent(nullptr);
        AfxSetResourceHandle(nullptr);
    }
};

TEST_F(XAppTest, TheBuiltLanguageModuleBecomesTheSourceOfEveryText) {
    // Holds only because SetUp cleared the current module.
    EXPECT_EQ(XGetResString(329, 989, 2), u"") << "no module yet";

    const HMODULE module = LoadLibraryW(EnglishModulePath().c_str());
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(XApp::SetMLResourceInstance(module));
    EXPECT_EQ(XApp::GetMLResourceInstance(), module);
    EXPECT_EQ(AfxGetResourceHandle(), module);

    EXPECT_EQ(XGetResString(329, 989, 2), u"Orvel");
    EXPECT_EQ(XGetResString(329, 1923, 1), u"Orvel Sample");
    EXPECT_EQ(XGetResString(329, 999999), u"");
    EXPECT_EQ(XGetResString(-1, 989), u"");
    EXPECT_FALSE(XLoadString(5004).empty());
    EXPECT_EQ(XLoadString(5004), ResourceModule::GetCurrent()->GetString(ResourceModule::kStringTable, 5004));
}

TEST_F(XAppTest, AModuleItDoesNotKnowOrWithoutTextsIsRefusedAndChangesNothing) {
    const HMODULE english = LoadLibraryW(EnglishModulePath().c_str());
    ASSERT_TRUE(XApp::SetMLResourceInstance(english));

    // A module of the right format that holds no text.
    Testing::TemporaryFolder folder;
    ResourceModule::Entry menu;
    menu.kind = ResourceModule::Kind::kMenu;
    menu.group = 1002;
    // The unnamed stream is destroyed, and the file closed, at the end of this statement, so the
    // module is complete on disk before it is loaded.
    std::ofstream(folder.Append("OVRsrc.DLL"), std::ios::binary) << ResourceModule::Encode({menu});
    const HMODULE empty = LoadLibraryW(unistring::FromUTF8(folder.Append("OVRsrc.DLL")).c_str());
    ASSERT_NE(empty, nullptr);

    // In turn a loaded module without texts, no module and a handle that no load returned; after
    // each one the English module must still answer.
    for (HMODULE refused :
         {empty, static_cast<HMODULE>(nullptr), reinterpret_cast<HMODULE>(uintptr_t{0x1234})}) {
        EXPECT_FALSE(XApp::SetMLResourceInstance(refused));
        EXPECT_EQ(XApp::GetMLResourceInstance(), english);
        EXPECT_EQ(XGetResString(329, 989), u"Orvel");
    }
}

class FrameApp : public XApp {
public:
    BOOL MinimumSystemEnvironment() override { return minimumEnvironment; }
    bool minimumEnvironment{true};
};

class RefusedFrame : public CMDIFrameWnd {
public:
    // Returning -1 from WM_CREATE makes the window's creation fail. The method is not declared as
    // an override; it is reached through the message map below.
    int OnCreate(LPCREATESTRUCTW) { return -1; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RefusedFrame, CMDIFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(XAppTest, TheApplicationMakesItsMainFrameAndNeedsTheMinimumEnvironment) {
    FrameApp app;
    EXPECT_EQ(XGetApp(), &app);
    EXPECT_EQ(app.GetRegistryApplicationName(), u"Orvel Pro");
    EXPECT_EQ(&app.GetRegistry(), &XGetAppRegistry());
    EXPECT_EQ(app.GetMessageMap()->pBaseMap, CWinApp::GetThisMessageMap()) << "the application's base map";

    EXPECT_TRUE(app.InitApplication());
    app.minimumEnvironment = false;
    EXPECT_FALSE(app.InitApplication());

    // The failing frame comes first, so that a null main window afterwards shows that it was not
    // left registered.
    EXPECT_FALSE(app.LoadMainFrame(new RefusedFrame, 1));
    EXPECT_EQ(AfxGetMainWnd(), nullptr);

    auto* frame = new CMDIFrameWnd;
    ASSERT_TRUE(app.LoadMainFrame(frame, 1));
    EXPECT_EQ(AfxGetMainWnd(), frame);
    EXPECT_TRUE(IsWindow(frame->m_hWndMDIClient));
}

} // namespace
