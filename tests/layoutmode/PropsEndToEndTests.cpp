#include "AppFixture.h"

#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "headless/ScriptedUser.h"
#include "layoutmode/inspector/PropertyManagers.h"
#include "layoutmode/inspector/SelectionAttrs.h"
#include "ovengine/OVFileUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

/// What the proxies followed at one moment of the run.
struct ProxyMoment {
    // The windows are gone once the run ends: only their groups' addresses are kept.
    const void* front{nullptr};
    int32_t mode{0};
    PropGroupBase* frontSelection{nullptr};
    PropGroupBase* frontWindow{nullptr};
    PropGroupBase* selectionTarget{nullptr};
    PropGroupBase* windowTarget{nullptr};
    bool storedDefaults{false};
};
std::vector<ProxyMoment> sMoments;

bool NoteTheProxies(void*, const std::string&, std::string&) {
    ProxyMoment moment;
    auto* front = dynamic_cast<OVDocWindow*>(GetFrontWindowModel());
    moment.front = front;
    moment.selectionTarget = GetSelectionPropGroupProxy().GetTarget();
    moment.windowTarget = GetDocWindowPropGroupProxy().GetTarget();
    if (front) {
        moment.mode = front->GetUserMode();
        moment.frontSelection = &front->GetSelectionPropMgr().GetGroup();
        moment.frontWindow = &front->GetDocWindowPropMgr().GetGroup();
        moment.storedDefaults = HasStoredDefaultObjectAttrs(front->GetFileUser());
    }
    sMoments.push_back(moment);
    return true;
}

class PropsEndToEnd : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        PlaceSolution();
        sMoments.clear();
        Testing::ScriptedUser::SetPictureWriter(NoteTheProxies);
    }
    void TearDown() override {
        Testing::ScriptedUser::SetPictureWriter(nullptr);
        AppFixture::TearDown();
    }
};

// The layout status bar and command enabling read the front window's props
// through the proxies: they follow the window the user works in, and never a
// window that has gone.
TEST_F(PropsEndToEnd, TheSelectionProxyFollowsTheFrontWindow) {
    const std::string script = mFiles.Append("props.txt");
    std::ofstream(script) << "key ctrl+l after 1000\n"
                             "click 200 120 after 300\n"
                             "write-picture props-1.png after 300\n"
                             "menu Window/New Window after 500\n"
                             "write-picture props-2.png after 300\n"
                             "close-window after 500\n"
                             "write-picture props-3.png after 300\n"
                             "close-window after 300\n";
    ASSERT_EQ(RunWithScript(script), 0);
    ASSERT_EQ(sMoments.size(), 3u);
    const ProxyMoment& selected = sMoments[0];
    const ProxyMoment& second = sMoments[1];
    const ProxyMoment& back = sMoments[2];
    ASSERT_NE(selected.front, nullptr);
    EXPECT_TRUE(selected.storedDefaults);
    EXPECT_EQ(selected.mode, Quarn::DataEntryView::kLayoutMode);
    EXPECT_EQ(selected.selectionTarget, selected.frontSelection);
    EXPECT_EQ(selected.windowTarget, selected.frontWindow);

    ASSERT_NE(second.front, nullptr);
    EXPECT_NE(second.front, selected.front);
    EXPECT_EQ(second.selectionTarget, second.frontSelection);
    EXPECT_EQ(second.windowTarget, second.frontWindow);

    // The new window closed: the proxies are back on the first one's groups.
    EXPECT_EQ(back.front, selected.front);
    EXPECT_EQ(back.selectionTarget, selected.frontSelection);
    EXPECT_EQ(back.windowTarget, selected.frontWindow);
}

} // namespace
