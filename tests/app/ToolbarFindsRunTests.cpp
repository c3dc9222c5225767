// The status toolbars' command buttons and the finds a user makes, played in the
// running program as a user plays them: each mode's buttons with their
// pictures and enabling, a click on each reaching its command, and the finds
// of the Records menu (Perform Find, Constrain, Extend, Omit Multiple, Relookup)
// and a find chosen from the finds menu in find mode. What
// the window holds is read at each picture the run writes.
#include "AppFixture.h"

#include "app/WindowPictures.h"
#include "commands/status/StatusButtonBar.h"
#include "commands/status/StatusViewControllers.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "docwindow/controllers/DocWinControllerWin32.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "ovengine/OVSession.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

/// A button of the status area as the picture shows it.
struct Button {
    bool enabled{false};
    RECT place{};
    int CentreX() const { return (place.left + place.right) / 2; }
    int CentreY() const { return (place.top + place.bottom) / 2; }
};

/// The front window's state at each picture a run writes.
struct Moment {
    int32_t mode{-1};
    uint64_t found{0};
    uint64_t requests{0};
    /// The criteria of the current request, by field name.
    std::map<std::u16string, std::u16string> criteria;
    /// The buttons shown, by control number.
    std::map<int, Button> buttons;
};
std::vector<Moment> sMoments;

void NoteButtons(OVDocWindow& window, Moment& moment) {
    DocWinControllerWin32* controller = window.GetWindowController();
    StatusViewControllerWin32* status = controller ? controller->GetStatusViewController() : nullptr;
    if (!status) return;
    // The picture is the frame's client area.
    const HWND frame = status->GetPlatformWindow();
    for (UINT toolbar : StatusViewControllerWin32::GetModeToolbars(window.GetUserMode())) {
        CStatusButtonBar* bar = status->GetButtonBar(toolbar);
        if (!bar || !bar->HasWindow() || !bar->IsWindowVisible()) continue;
        for (int id : bar->GetShownButtons()) {
            CWnd* item = bar->GetDlgItem(id);
            RECT r{};
            ::GetWindowRect(item->GetSafeHwnd(), &r);
            POINT topLeft{r.left, r.top};
            if (frame) ::ScreenToClient(frame, &topLeft);
            moment.buttons[id] = {::IsWindowEnabled(item->GetSafeHwnd()) != FALSE,
                                  {topLeft.x, topLeft.y, topLeft.x + r.right - r.left, topLeft.y + r.bottom - r.top}};
        }
    }
}

bool NoteTheWindow(void* window, const std::string& path, std::string& error) {
    Moment moment;
    if (auto* front = dynamic_cast<OVDocWindow*>(GetFrontWindowModel())) {
        moment.mode = front->GetUserMode();
        moment.found = front->GetRowSet() ? front->GetRowSet()->GetRowCount() : 0;
        moment.requests = front->GetRequestCount();
        if (moment.mode == Quarn::DataEntryView::kFindMode && front->GetLayout())
            for (const auto& object : front->GetLayout()->GetObjectStore())
                if (object->GetType() == Quarn::LayoutObject::kFieldObject) {
                    const Quarn::unistring criterion = front->GetCriterion(object->GetFieldSpec());
                    if (!criterion.empty())
                        moment.criteria[object->GetFieldSpec().GetName(front->GetFileUser())] = criterion;
                }
        NoteButtons(*front, moment);
    }
    sMoments.push_back(moment);
    return WriteFrontWindowPicture(window, path, error);
}

class ToolbarFindsRun : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        mSolution = PlaceSolution();
        sMoments.clear();
        Testing::ScriptedUser::SetPictureWriter(NoteTheWindow);
    }
    void TearDown() override {
        Testing::ScriptedUser::SetPictureWriter(nullptr);
        AppFixture::TearDown();
    }
    /// Plays the lines as a run script; "picture" stands for a picture written
    /// after 300 ms.
    int Run(const std::vector<std::string>& lines) {
        const std::string path = mFiles.Append("run.txt");
        std::ofstream script(path);
        int pictures = 0;
        for (const std::string& line : lines)
            if (line == "picture")
                script << "write-picture " << mFiles.Append("p" + std::to_string(pictures++) + ".png") << " after 300\n";
            else
                script << line << "\n";
        // The window closes at the end, so that the next run starts as the program does.
        if (lines.empty() || lines.back().rfind("close-window", 0) != 0) script << "close-window after 500\n";
        script.close();
        // Each run starts the scripted user afresh: the window is read at its pictures again.
        Testing::ScriptedUser::SetPictureWriter(NoteTheWindow);
        return RunWithScript(path);
    }
    /// The buttons of browse, find and preview mode, with the status area shown.
    std::vector<Moment> ModeButtons() {
        sMoments.clear();
        EXPECT_EQ(Run({"menu View/Status Toolbar after 1000", "picture", "menu View/Find Mode after 300", "picture",
                       "menu View/Preview Mode after 300", "picture"}),
                  0);
        return sMoments;
    }

    std::string mSolution;
};

// Each mode's toolbar shows its buttons, in the templates' order, each enabled
// when its command may run: the navigation toolbar's first, then as many of
// the second toolbar's as the room beside the quick find bar takes.
TEST_F(ToolbarFindsRun, EachModeShowsItsButtonsEnabledAsTheirCommands) {
    const std::vector<Moment> moments = ModeButtons();
    ASSERT_EQ(moments.size(), 3u);
    struct Expected {
        int32_t mode;
        int control;
        bool enabled;
    };
    const Expected expected[] = {
        // Browse: Layouts, Show All, New Record, Delete Record, Find with its arrow, Share.
        {0, 1115, true},
        {0, 1125, true},
        {0, 1126, true},
        {0, 1120, true},
        {0, 1140, true},
        {0, CStatusButtonBar::kFindArrow, true},
        {0, 1149, true}, // the sharing drop-down opens; its items, which need hosting, are greyed
        // Find: Perform Find, Saved Finds, Browse, then New, Duplicate and Delete Request.
        {1, 1129, true},
        {1, 1117, true},
        {1, 1138, true},
        {1, 1126, true},
        {1, 1122, true},
        {1, 1121, true},
        // Preview: Exit Preview, Print, Page Setup.
        {3, 1138, true},
        {3, 1137, true},
        {3, 1145, true},
    };
    for (const Expected& row : expected) {
        SCOPED_TRACE("mode " + std::to_string(row.mode) + " control " + std::to_string(row.control));
        const Moment* moment = nullptr;
        for (const Moment& m : moments)
            if (m.mode == row.mode) moment = &m;
        ASSERT_NE(moment, nullptr);
        const auto button = moment->buttons.find(row.control);
        ASSERT_NE(button, moment->buttons.end()) << "shown";
        EXPECT_EQ(button->second.enabled, row.enabled);
        // A button lies in the toolbar's row, above the layout bar.
        EXPECT_GE(button->second.place.top, 0);
        EXPECT_LE(button->second.place.bottom, 30);
    }
    // Perform Find is find mode's alone, Find browse mode's.
    EXPECT_FALSE(moments[0].buttons.contains(1129));
    EXPECT_FALSE(moments[1].buttons.contains(1140));
}

// A click on a button runs its command: the found set, the requests or the
// mode change. Each case is a run of its own; the buttons' places are those
// the run's picture shows (the table above checks which buttons show).
struct ClickCase {
    const char* name;
    std::vector<std::string> steps;
    int control; // the button clicked last, at its place in the picture
    int32_t mode;
    uint64_t found;
    uint64_t requests;
};

class ToolbarClickRun : public ToolbarFindsRun, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ToolbarClickRun, AClickOnTheButtonReachesItsCommand) {
    const ClickCase& c = GetParam();
    std::vector<std::string> steps{"menu View/Status Toolbar after 1000"};
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    steps.push_back("picture");
    ASSERT_EQ(Run(steps), 0);
    ASSERT_EQ(sMoments.size(), 1u);
    EXPECT_EQ(sMoments[0].mode, c.mode);
    EXPECT_EQ(sMoments[0].found, c.found);
    if (c.mode == 1) { EXPECT_EQ(sMoments[0].requests, c.requests); }
}

// Browse mode's buttons: New Record 700-790, Delete Record 794-900, Show All
// 620-697, Find 904-957; find mode's: Perform Find 478-580, Browse 684-747,
// New Request 756-852 (x, in the toolbar's row 3-27).
const ClickCase kClickCases[] = {
    {"NewRecord", {"click 745 15 after 500"}, 1126, 0, 51, 0},
    {"DeleteRecord", {"click 847 15 after 500", "answer 1"}, 1120, 0, 49, 0},
    {"ShowAll", {"menu Records/Saved Finds/Marrowby after 300", "click 660 15 after 500"}, 1125, 0, 50, 0},
    {"Find", {"click 930 15 after 500"}, 1140, 1, 50, 1},
    {"PerformFind",
     {"menu View/Find Mode after 300", "click 300 295 after 300", "type Marrowby", "click 528 15 after 500"},
     1129, 0, 9, 0},
    {"NewRequest", {"menu View/Find Mode after 300", "click 805 15 after 500"}, 1126, 1, 50, 2},
    {"Browse", {"menu View/Find Mode after 300", "click 716 15 after 500"}, 1138, 0, 50, 0},
    // The arrow beside Find (958-972) drops the finds: one just made is listed
    // and, chosen, performed again; dismissed, the menu leaves all as it was.
    {"FindArrowPerformsARecentFind",
     {"menu View/Find Mode after 300", "click 300 295 after 300", "type Duncarrow", "key enter after 300",
      "menu Records/Show All Records after 300", "click 965 15 after 500", "choose Duncarrow"},
     CStatusButtonBar::kFindArrow, 0, 9, 0},
    {"FindArrowGoesToFindMode", {"click 965 15 after 500", "choose Find Mode"}, CStatusButtonBar::kFindArrow, 1, 50, 1},
    {"FindArrowDismissed", {"click 965 15 after 500", "answer 0"}, CStatusButtonBar::kFindArrow, 0, 50, 0},
};
INSTANTIATE_TEST_SUITE_P(Buttons, ToolbarClickRun, ::testing::ValuesIn(kClickCases),
                         [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// The finds a user makes through the Records menu and find mode's fields.
// The sample's form has City at 140,230 and Orders at 140,290 (55 pixels lower
// with the status area, which these runs leave hidden). Marrowby has 9
// contacts, 4 of them with more than 40 orders, Duncarrow 9.
struct FindCase {
    const char* name;
    std::vector<std::string> steps;
    int32_t mode;
    uint64_t found;
    std::u16string criterion; // City's criterion shown in find mode
};

class FindsRun : public ToolbarFindsRun, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindsRun, TheFindEndsWithTheRecordsItShould) {
    const FindCase& c = GetParam();
    std::vector<std::string> steps = c.steps;
    steps.push_back("picture");
    ASSERT_EQ(Run(steps), 0);
    ASSERT_EQ(sMoments.size(), 1u);
    EXPECT_EQ(sMoments[0].mode, c.mode);
    EXPECT_EQ(sMoments[0].found, c.found);
    if (!c.criterion.empty()) {
        const auto city = sMoments[0].criteria.find(u"City");
        ASSERT_NE(city, sMoments[0].criteria.end());
        EXPECT_EQ(city->second, c.criterion);
    }
}

const std::string kFindMode = "menu View/Find Mode after 300";
const std::string kIntoCity = "click 300 240 after 300";
const std::string kMarrowby = "type Marrowby after 200";
const FindCase kFindCases[] = {
    {"PerformFind", {kFindMode, kIntoCity, kMarrowby, "menu Records/Perform Find after 300"}, 0, 9, {}},
    {"ConstrainKeepsThoseAlsoMeetingTheRequest",
     {kFindMode, kIntoCity, kMarrowby, "key enter after 300", kFindMode, "click 170 300 after 300", "type >40",
      "menu Records/Constrain Found Set after 300"},
     0, 4, {}},
    {"ExtendAddsThoseMeetingTheRequest",
     {kFindMode, kIntoCity, kMarrowby, "key enter after 300", kFindMode, kIntoCity, "type Duncarrow",
      "menu Records/Extend Found Set after 300"},
     0, 18, {}},
    {"OmitMultipleTakesTheCountGiven", {"menu Records/Omit Multiple after 300", "answer 1 item 100 3"}, 0, 47, {}},
    {"OmitMultiplePastTheEndIsRefusedWithTheMostThereAre",
     {"menu Records/Go to Record after 300", "answer 1 item 100 48", "menu Records/Omit Multiple after 300",
      "answer 1 item 100 99", "answer 1", "answer 1"},
     0, 47, {}},
    {"OmitMultipleCancelledOmitsNothing", {"menu Records/Omit Multiple after 300", "answer 2"}, 0, 50, {}},
    // The Calls portal's Note at 230,390: "order" is in a call of Ada's and one of Corin's.
    {"ARelatedFieldTakesACriterion",
     {kFindMode, "click 320 400 after 300", "type order after 200", "menu Records/Perform Find after 300"}, 0, 2, {}},
    {"AFindChosenInFindModeShowsItsCriteria",
     {kFindMode, kIntoCity, kMarrowby, "key enter after 300", kFindMode, "menu Records/Saved Finds/Marrowby after 300"},
     1, 9, u"Marrowby"},
};
INSTANTIATE_TEST_SUITE_P(Records, FindsRun, ::testing::ValuesIn(kFindCases),
                         [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

// Relookup from the match field: the sample's Contacts field "Opening Note"
// looks up Calls::Note through the Email relationship. With the cursor in
// Email, Records/Relookup Field Contents asks (answered OK or Cancel) and then
// fills every found record from its first call. A contact without calls keeps
// its value, or takes the call of the nearest Email below or above its own
// when the lookup says so: Alaric's lies between Ada's and Bram's, Delphine's
// above every caller's (Corin's is the nearest below). The sample's form has
// Email at 140,170. One run each: the program runs once in a test.
struct RelookupCase {
    const char* name;
    int32_t noMatch;
    const char* answer;
    std::u16string ada, bram, alaric, delphine;
};

class RelookupRun : public ToolbarFindsRun, public ::testing::WithParamInterface<RelookupCase> {};

TEST_P(RelookupRun, FillsTheLookedUpFieldFromTheMatchField) {
    const RelookupCase& c = GetParam();
    {
        // The program's file, which the run copies, looks up as the case says.
        Quarn::OVSession session;
        Quarn::DBError error;
        Quarn::RefCountedObjPtr<Quarn::DBFileUser> opened;
        session.OpenFileUser(error, opened, Quarn::UniversalPath::FromPlatform(mSolution), nullptr, {}, 0);
        ASSERT_FALSE(error.IsError()) << error.GetError();
        auto& file = static_cast<Quarn::OVFileUser&>(*opened);
        Quarn::KTSerialKey<9> contacts, openingNote;
        ASSERT_TRUE(file.GetTableAliasCatalog().GetKeyByName(u"Contacts", contacts));
        Quarn::DBFieldCatalog& fields = *file.GetFieldCatalog(file.GetTableAliasCatalog().GetBaseTableKey(contacts));
        ASSERT_TRUE(fields.GetKeyByName(u"Opening Note", openingNote));
        Quarn::DBField field(fields, openingNote);
        Quarn::DBField::LookupDef lookup;
        ASSERT_TRUE(field.HasAnyOfOptions(Quarn::DBField::kOptionLookup) && field.GetLookupDef(lookup))
            << "the sample's field is looked up";
        lookup.type = c.noMatch;
        ASSERT_FALSE(field.SetLookupDef(lookup).IsError());
    }
    ASSERT_EQ(Run({"click 300 180 after 1000", "menu Records/Relookup Field Contents after 300", c.answer,
                   "close-window after 500"}),
              0);
    const std::string copy = ProgramFolder() + "/runs/Orvel Sample.ovp12";
    EXPECT_EQ(ContactText(copy, u"Opening Note", 1), c.ada);
    EXPECT_EQ(ContactText(copy, u"Opening Note", 2), c.bram);
    EXPECT_EQ(ContactText(copy, u"Opening Note", 27), c.alaric);
    EXPECT_EQ(ContactText(copy, u"Opening Note", 4), c.delphine);
}

const RelookupCase kRelookupCases[] = {
    {"OkLooksTheValuesUp", Quarn::DBField::kLookupKeep, "answer 1", u"Asked for the spring catalogue",
     u"Timber samples", u"", u""},
    {"CancelLeavesThem", Quarn::DBField::kLookupKeep, "answer 2", u"", u"", u"", u""},
    {"WithoutAMatchTheNextLower", Quarn::DBField::kLookupNextLower, "answer 1", u"Asked for the spring catalogue",
     u"Timber samples", u"Asked for the spring catalogue", u"Mill tour"},
    {"WithoutAMatchTheNextHigher", Quarn::DBField::kLookupNextHigher, "answer 1", u"Asked for the spring catalogue",
     u"Timber samples", u"Timber samples", u""},
};
INSTANTIATE_TEST_SUITE_P(Records, RelookupRun, ::testing::ValuesIn(kRelookupCases),
                         [](const ::testing::TestParamInfo<RelookupCase>& info) { return std::string(info.param.name); });

// A new match value typed brings what its lookups take at once, with the
// record; a value no call has leaves the looked-up field as it was.
TEST_F(ToolbarFindsRun, TypingAMatchValueLooksTheFieldUp) {
    ASSERT_EQ(Run({"click 300 180 after 1000", "key ctrl+a", "type bram@oakhollow.example", "key tab after 300",
                   "menu Records/Next Record after 300", "click 300 180 after 300", "key ctrl+a",
                   "type nobody@example.org", "key tab after 300", "close-window after 500"}),
              0);
    const std::string copy = ProgramFolder() + "/runs/Orvel Sample.ovp12";
    EXPECT_EQ(ContactText(copy, u"Email", 1), u"bram@oakhollow.example");
    EXPECT_EQ(ContactText(copy, u"Opening Note", 1), u"Timber samples");
    EXPECT_EQ(ContactText(copy, u"Email", 2), u"nobody@example.org");
    EXPECT_EQ(ContactText(copy, u"Opening Note", 2), u"");
}

// samples/runs/toolbar-finds.txt: the toolbar's buttons are drawn with their
// pictures, New Record and Find on the toolbar work, Perform Find finds the 9
// of Marrowby, Constrain keeps 4, Find Again selects "morning" in Notes and a
// recent find chosen under Find's arrow is performed.
class ToolbarFindsSampleRun : public SampleRunFixture {
protected:
    void SetUp() override {
        SampleRunFixture::SetUp();
        sMoments.clear();
        Testing::ScriptedUser::SetPictureWriter(NoteTheWindow);
    }
    void TearDown() override {
        Testing::ScriptedUser::SetPictureWriter(nullptr);
        SampleRunFixture::TearDown();
    }
};

/// How many pixels of a box are near the colour (0xRRGGBB).
int ColourIn(const IImage& image, const RECT& box, uint32_t colour) {
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            const uint32_t pixel = image.GetPixel(x, y);
            int distance = 0;
            for (int shift : {16, 8, 0})
                distance += std::abs(int((pixel >> shift) & 0xFF) - int((colour >> shift) & 0xFF));
            count += distance < 60 ? 1 : 0;
        }
    return count;
}

TEST_F(ToolbarFindsSampleRun, TheToolbarsButtonsFindAsTheUserClicksThem) {
    ASSERT_EQ(Play("toolbar-finds.txt"), 0);
    ASSERT_EQ(sMoments.size(), 7u);
    struct Step {
        const char* picture;
        int32_t mode;
        uint64_t found;
        int button;        // a button whose green sign the picture shows
    };
    const Step steps[] = {
        {"toolbar-finds-1-browse.png", 0, 50, 1126}, {"toolbar-finds-2-new.png", 0, 51, 1126},
        {"toolbar-finds-3-find.png", 1, 51, 1129},   {"toolbar-finds-4-found.png", 0, 9, 1126},
        {"toolbar-finds-5-constrained.png", 0, 4, 1126}, {"toolbar-finds-6-find-again.png", 0, 4, 1126},
        // The recent find ">40" chosen under Find's arrow, over all 51 records.
        {"toolbar-finds-7-recent.png", 0, 17, 1126},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(step.picture);
        EXPECT_EQ(sMoments[i].mode, step.mode);
        EXPECT_EQ(sMoments[i].found, step.found);
        const IImage::Ptr picture = Picture(step.picture);
        ASSERT_TRUE(picture);
        const auto button = sMoments[i].buttons.find(step.button);
        ASSERT_NE(button, sMoments[i].buttons.end());
        // The button's picture: its green plus or arrow, drawn before the caption.
        const RECT& place = button->second.place;
        EXPECT_GT(ColourIn(*picture, RECT{place.left, place.top, place.left + 24, place.bottom}, 0x3C9F4A), 6);
    }
    // Find's arrow is drawn beside it, a dark sign on the button face.
    const IImage::Ptr browse = Picture("toolbar-finds-1-browse.png");
    ASSERT_TRUE(browse);
    const auto find = sMoments[0].buttons.find(1140);
    const auto arrow = sMoments[0].buttons.find(CStatusButtonBar::kFindArrow);
    ASSERT_NE(find, sMoments[0].buttons.end());
    ASSERT_NE(arrow, sMoments[0].buttons.end());
    EXPECT_EQ(arrow->second.place.left, find->second.place.right);
    EXPECT_GT(ColourIn(*browse, arrow->second.place, 0x000000), 4);
    // The record New Record made is in the file.
    EXPECT_NE(ContactText(Copy(), u"First Name", 51), u"<no record>");
}

} // namespace
