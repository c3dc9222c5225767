// Calculation fields, formula alerts and windows closed under dialogs, played
// as a user plays them: the run scripts samples/runs/calc-field.txt and
// samples/runs/close-under-dialog.txt, and formulas typed into the
// calculation editor.
#include "AppFixture.h"

#include "app/WindowPictures.h"
#include "dbcore/DBCursor.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "docwindow/WindowList.h"
#include "headless/ScriptedUser.h"
#include "viewkit/IImage.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

/// The front window at each picture a run writes.
struct Moment {
    bool window{false};
    int64_t record{0};
    uint64_t found{0};
    Quarn::unistring recordText;
};
std::vector<Moment> sMoments;

bool NoteTheWindow(void* window, const std::string& path, std::string& error) {
    Moment moment;
    if (auto* front = dynamic_cast<OVDocWindow*>(GetFrontWindowModel())) {
        moment.window = true;
        moment.record = front->GetCursor() ? int64_t(front->GetCursor()->GetRowOffset()) : 0;
        moment.found = front->GetRowSet() ? front->GetRowSet()->GetRowCount() : 0;
        (void)front->GetRecordAsText(moment.recordText);
    }
    sMoments.push_back(moment);
    return WriteFrontWindowPicture(window, path, error);
}

/// Text is drawn in near black; the theme's boxes and backgrounds are lighter.
bool IsInk(uint32_t pixel) {
    const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return (pixel >> 24) > 0x80 && red < 0x80 && green < 0x80 && blue < 0x80;
}

/// The inked pixels in a rectangle of the picture.
int InkIn(const IImage& image, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += IsInk(image.GetPixel(x, y)) ? 1 : 0;
    return count;
}

/// The last inked column of a rectangle of the picture; -1 when none is.
int RightmostInk(const IImage& image, int left, int top, int right, int bottom) {
    for (int x = right - 1; x >= left; --x)
        for (int y = top; y < bottom; ++y)
            if (IsInk(image.GetPixel(x, y))) return x;
    return -1;
}

/// The alerts of the run's transcript, in order.
std::vector<Quarn::unistring> AlertTexts() {
    std::vector<Quarn::unistring> texts;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        if (entry.shown.kind == Testing::ShownKind::kAlert) texts.push_back(entry.shown.text);
    return texts;
}

// The sample's form: Full Name's box at 140,350, "Ada Quillfeather" in its
// left part; First Name and Last Name above it at 80 and 110.
constexpr int kFullNameLeft = 141, kFullNameTop = 351, kFullNameRight = 300, kFullNameBottom = 369;

class CalcFieldRuns : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        mWorking = std::filesystem::current_path();
        std::filesystem::create_directories(mFiles.Append("build"));
        std::filesystem::current_path(mFiles.GetPath());
        PlaceSolution();
        sMoments.clear();
        Testing::ScriptedUser::SetPictureWriter(NoteTheWindow);
    }
    void TearDown() override {
        std::filesystem::current_path(mWorking);
        Testing::ScriptedUser::SetPictureWriter(nullptr);
        AppFixture::TearDown();
    }
    /// Plays samples/runs/<name>.
    int PlaySample(const std::string& name) {
        const char* scripts = std::getenv("OV_TEST_RUN_SCRIPTS");
        const std::string path = std::string(scripts ? scripts : "samples/runs") + "/" + name;
        if (FileBytes(path).empty()) {
            ADD_FAILURE() << "no run script " << path;
            return -1;
        }
        return RunWithScript(path);
    }
    int Play(const std::string& steps) {
        const std::string path = mFiles.Append("steps.txt");
        std::ofstream(path) << steps;
        return RunWithScript(path);
    }
    IImage::Ptr Picture(const std::string& name) const {
        const std::string bytes = FileBytes(mFiles.Append("build/" + name));
        return IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size());
    }
    std::string Copy() const { return ProgramFolder() + "/runs/Orvel Sample.ovp12"; }

    std::filesystem::path mWorking;
};

// Entered, the calculation shows its value as the form shows it; typed keys
// and Tab are refused as a field that cannot be modified, not as an export;
// the value and the names it is computed from stay as they were.
TEST_F(CalcFieldRuns, AnEnteredCalculationShowsItsValueAndRefusesTyping) {
    ASSERT_EQ(PlaySample("calc-field.txt"), 0);
    EXPECT_EQ(AlertTexts(), (std::vector<Quarn::unistring>{u"This field cannot be modified.",
                                                            u"This field cannot be modified."}));
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
    const IImage::Ptr entered = Picture("calc-field.png"), typed = Picture("calc-field-typed.png");
    ASSERT_TRUE(entered && typed);
    const int shown = InkIn(*entered, kFullNameLeft, kFullNameTop, kFullNameRight, kFullNameBottom);
    EXPECT_GT(shown, 150) << "Ada Quillfeather shows in the field being entered";
    // A character typed in would move the text's end; the caret blinks, so
    // the ink itself is not compared.
    EXPECT_GT(InkIn(*typed, kFullNameLeft, kFullNameTop, kFullNameRight, kFullNameBottom), 150);
    EXPECT_NEAR(RightmostInk(*typed, kFullNameLeft, kFullNameTop, kFullNameRight, kFullNameBottom),
                RightmostInk(*entered, kFullNameLeft, kFullNameTop, kFullNameRight, kFullNameBottom), 2)
        << "nothing typed reached the value";
    ASSERT_EQ(sMoments.size(), 2u);
    EXPECT_EQ(sMoments[1].recordText, sMoments[0].recordText);
    EXPECT_EQ(ContactText(Copy(), u"First Name"), u"Ada");
    EXPECT_EQ(ContactText(Copy(), u"Last Name"), u"Quillfeather");
}

// The calculation editor's OK names the part of the formula at fault: the
// field that is not there, the function short of arguments, the place where
// a value is missing, the name that is no function. The alert keeps the
// editor open; the replace is cancelled and the cities stay.
struct FormulaCase {
    const char* formula;
    const char16_t* alert;
};

class FormulaAlertRuns : public CalcFieldRuns, public ::testing::WithParamInterface<FormulaCase> {};

TEST_P(FormulaAlertRuns, NameTheFieldOrFunctionAtFault) {
    ASSERT_EQ(Play(std::string("click 300 240 after 1000\n"
                               "menu Records/Replace Field Contents... after 300\n"
                               "answer 1 item 101 0 item 103 1\n"
                               "answer 1 item 101 \"") +
                   GetParam().formula +
                   "\"\n"
                   "answer 1\n"
                   "answer 2\n"
                   "answer 2\n"
                   "close-window after 500\n"),
              0);
    const std::vector<Quarn::unistring> alerts = AlertTexts();
    ASSERT_FALSE(alerts.empty());
    for (const Quarn::unistring& alert : alerts)
        EXPECT_EQ(alert, GetParam().alert);
    EXPECT_EQ(ContactText(Copy(), u"City"), u"Marrowby");
}

INSTANTIATE_TEST_SUITE_P(
    CalculationEditor, FormulaAlertRuns,
    ::testing::Values(
        FormulaCase{"Upper ( Cty )", u"The field \"Cty\" could not be found."},
        FormulaCase{"Left ( City )", u"There are too few separators in this function: Left ( City )"},
        FormulaCase{"Upper ( City ) &", u"A number, a text, a field or a function is expected here: Upper ( City ) &"},
        FormulaCase{"Uper ( City )", u"An operator is missing, or a function is not known: Uper"}));

// A window closed while a dialog, an alert or a property sheet is up over
// it: each dialog ends as cancelled, the window closes, nothing it asked
// for is done, and the program goes on with the first window.
TEST_F(CalcFieldRuns, ClosingAWindowUnderEachKindOfDialogEndsTheDialogAndGoesOn) {
    ASSERT_EQ(PlaySample("close-under-dialog.txt"), 0);
    ASSERT_EQ(sMoments.size(), 1u);
    EXPECT_TRUE(sMoments[0].window) << "the first window is in front";
    EXPECT_EQ(sMoments[0].record, 2) << "Next Record still works in it";
    EXPECT_EQ(sMoments[0].found, 50u) << "the question left up deleted nothing";
    std::vector<int> shown;
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        if (entry.answer.button == 0 && entry.shown.kind != Testing::ShownKind::kPopupMenu)
            shown.push_back(entry.shown.id);
    EXPECT_EQ(shown.size(), 3u) << "Go to Record, the delete question and the Options sheet were left up";
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
    EXPECT_EQ(ContactText(Copy(), u"First Name", 50).empty(), false) << "the fiftieth record is there";
    const IImage::Ptr picture = Picture("close-under-dialog.png");
    ASSERT_TRUE(picture);
    EXPECT_GT(InkIn(*picture, 141, 81, 300, 99), 30) << "the second contact's first name shows";
}

} // namespace
