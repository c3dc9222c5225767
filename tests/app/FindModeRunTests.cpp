// A find made as a user makes it in the running program: View/Find Mode, a
// click into City, the city typed, Enter. The window then shows the found set
// in browse mode; a city no contact has keeps the found set and asks.
#include "AppFixture.h"

#include "app/WindowPictures.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

/// The front window's state at each picture a run writes.
struct Moment {
    int32_t mode{-1};
    uint64_t found{0};
    int64_t record{0};
    Quarn::unistring recordText;
};
std::vector<Moment> sMoments;

bool NoteTheWindow(void* window, const std::string& path, std::string& error) {
    Moment moment;
    if (auto* front = dynamic_cast<OVDocWindow*>(GetFrontWindowModel())) {
        moment.mode = front->GetUserMode();
        moment.found = front->GetRowSet() ? front->GetRowSet()->GetRowCount() : 0;
        moment.record = front->GetCursor() ? int64_t(front->GetCursor()->GetRowOffset()) : 0;
        (void)front->GetRecordAsText(moment.recordText);
    }
    sMoments.push_back(moment);
    return WriteFrontWindowPicture(window, path, error);
}

class FindModeRun : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        PlaceSolution();
        sMoments.clear();
        Testing::ScriptedUser::SetPictureWriter(NoteTheWindow);
    }
    void TearDown() override {
        Testing::ScriptedUser::SetPictureWriter(nullptr);
        AppFixture::TearDown();
    }
    /// Finds the city from find mode and takes a picture afterwards.
    int FindCity(const std::string& city, const std::string& answers = "") {
        const std::string path = mFiles.Append("find.txt");
        // The sample's form has City at 140,230, 260 by 20.
        std::ofstream(path) << "menu View/Find Mode after 1000\n"
                            << "click 300 240 after 300\n"
                            << "type " << city << " after 200\n"
                            << "key enter after 300\n"
                            << answers
                            << "write-picture " << mFiles.Append("found.png") << " after 300\n";
        return RunWithScript(path);
    }
};

TEST_F(FindModeRun, EnterFindsTheTypedCitysContacts) {
    ASSERT_EQ(FindCity("Duncarrow"), 0);
    ASSERT_EQ(sMoments.size(), 1u);
    EXPECT_EQ(sMoments[0].mode, 0) << "browse mode again";
    EXPECT_EQ(sMoments[0].found, 9u);
    EXPECT_EQ(sMoments[0].record, 1);
    // First Name, Last Name, Company, Email, Phone, City, ...: the layout's order.
    EXPECT_NE(sMoments[0].recordText.find(u"\tDuncarrow\t"), Quarn::unistring::npos) << sMoments[0].recordText.ToUTF8();
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty()) << "nothing was asked";
}

TEST_F(FindModeRun, ACityNoContactHasAsksAndModifyFindStaysInFindMode) {
    ASSERT_EQ(FindCity("Atlantis", "answer 1\n"), 0);
    const auto& transcript = Testing::ScriptedUser::GetTranscript();
    ASSERT_EQ(transcript.size(), 1u);
    EXPECT_EQ(transcript[0].shown.text, u"No records match this find request.");
    ASSERT_EQ(sMoments.size(), 1u);
    EXPECT_EQ(sMoments[0].mode, 1) << "find mode, to change the request";
    EXPECT_EQ(sMoments[0].found, 50u) << "the found set is kept";
}

} // namespace
