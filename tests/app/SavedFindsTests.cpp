/*
 * Starts the program on the sample solution, takes the file behind the front window and compares
 * its saved finds with a fixed list, then closes, restarts and compares again. Each reading loads
 * the finds through a new account object, so the second one shows what the reopened file holds.
 */
#include "AppFixture.h"
#include "app/COVProApp.h"
#include "app/OVAppFileUser.h"
#include "app/OVAppSession.h"
#include "dbcore/DBRequestSet.h"
#include "docwindow/WindowList.h"
#include "find/OVUserAccount.h"
#include "ovengine/OVWindowModel.h"
#include "win/AfxWin.h"
#include "win/WinHost.h"

#include <string>
#include <utility>
#include <vector>

namespace {

OVAppFileUser* FrontAppFile() {
    Quarn::OVWindowModel* front = GetFrontWindowModel();
    // Null both without a front window and when its file is of another type, so callers check
    // before dereferencing.
    return front ? dynamic_cast<OVAppFileUser*>(&front->GetFileUser()) : nullptr;
}

/// Name, description and named flag of each saved find of the current account.
std::vector<std::tuple<Quarn::unistring, Quarn::unistring, bool>> SavedFinds(OVAppFileUser& file) {
    OVUserAccount account(file);
    SavedFindList finds;
    // An ASSERT cannot be used in a function that returns a value; a failed load is recorded and
    // the comparison still runs.
    EXPECT_EQ(account.LoadSavedFinds(account.GetClientUserDataKey(), finds), 0);
    std::vector<std::tuple<Quarn::unistring, Quarn::unistring, bool>> found;
    for (const auto& find : finds)
        found.emplace_back(find->GetName(), find->GetDescription(), find->IsNamed());
    return found;
}

} // namespace

TEST_F(AppFixture, TheSamplesSavedFindsAreReadThroughTheAccountAndSurviveAReopen) {
    PlaceSolution();
    StartProgram();
    OVAppFileUser* file = FrontAppFile();
    ASSERT_NE(file, nullptr);
    // Vectors compare element by element, so the order of the finds counts too.
    const std::vector<std::tuple<Quarn::unistring, Quarn::unistring, bool>> expected{
        {u"The Smiths", u"Contacts::Last Name: [ Smith ]", true},
        {u"Marrowby", u"Contacts::City: [ Marrowby ]", false},
    };
    EXPECT_EQ(SavedFinds(*file), expected);
    OVUserAccount account(*file);
    uint32_t count = 0;
    ASSERT_FALSE(account.GetSavedFindCount(account.GetClientUserDataKey(), count).IsError());
    EXPECT_EQ(count, 2u);

    // SendMessageW returns only once the close is handled, so the file list can be checked right
    // after it.
    SendMessageW(GetPlatformWindowOf(GetFrontWindowModel()), WM_CLOSE, 0, 0);
    ASSERT_EQ(mApp->GetSession()->GetFileUserList().AtomicCountOfItems(), 0u);
    EndProgram();

    StartProgram();
    // Looked up anew, since the earlier pointer belongs to the ended run.
    file = FrontAppFile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(SavedFinds(*file), expected);
}
