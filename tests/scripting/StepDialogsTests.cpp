// The small dialogs of script steps: the address of Open URL and Insert from
// URL, and how many records to omit.
#include "DocWindowFixture.h"

#include "docwindow/OVDocWindow.h"
#include "headless/ScriptedUser.h"
#include "scripting/COpenURLDlog.h"
#include "scripting/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Quarn::unistring;
using Testing::Answer;
using Testing::ScriptedUser;

class StepDialogsTest : public DocWindowFixture {
protected:
    // The windows shown since the transcript held `from` entries: their ids.
    static std::vector<int> ShownIds(size_t from) {
        // `from` is the transcript's size read before a dialog runs, so windows shown by the
        // fixture or by an earlier case are left out. When nothing new was shown the loop does not
        // run and the list is empty.
        std::vector<int> ids;
        const auto& transcript = ScriptedUser::GetTranscript();
        for (size_t i = from; i < transcript.size(); ++i)
            ids.push_back(transcript[i].shown.id);
        return ids;
    }
};

TEST_F(StepDialogsTest, OnlyInsertFromURLNeedsAnAddressToBeConfirmed) {
    struct Case {
        COpenURLDlog::Mode mode;
        std::optional<unistring> typed; // none: the address is left as it was
        int button;
        int result;
        unistring address;
        const char16_t* title;
    };
    const Case cases[] = {
        {COpenURLDlog::kOpenURL, std::nullopt, 1, IDOK, u"https://start.example", u"Open URL"},
        {COpenURLDlog::kOpenURL, u"", 1, IDOK, u"", u"Open URL"},
        {COpenURLDlog::kOpenURL, u"https://other.example", 2, IDCANCEL, u"https://start.example", u"Open URL"},
        {COpenURLDlog::kInsertFromURL, u"", 1, IDCANCEL, u"https://start.example", u"Insert from URL"},
        {COpenURLDlog::kInsertFromURL, u"ftp://files.example/a.txt", 1, IDOK, u"ftp://files.example/a.txt",
         u"Insert from URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.ToUTF8());
        Answer answer = Answer::Button(c.button);
        // No typed text is not the same as an empty one: with nullopt the field keeps what the
        // dialog put there, with u"" it is cleared.
        if (c.typed) answer.SetItem(COpenURLDlog::kAddressItem, *c.typed);
        ScriptedUser::Queue(answer);
        unistring address = u"https://start.example";
        const size_t from = ScriptedUser::GetTranscript().size();
        EXPECT_EQ(COpenURLDlog(address, c.mode).DoModal(), c.result);
        EXPECT_EQ(address, c.address);
        // Ends the test unless exactly one window was shown, because the next line reads the entry
        // at `from` and would run past the transcript if there were none.
        ASSERT_EQ(ShownIds(from), std::vector<int>{int(COpenURLDlog::kTemplate)});
        EXPECT_EQ(ScriptedUser::GetTranscript()[from].shown.title, c.title);
    }
    EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
}

TEST_F(StepDialogsTest, AnOmitCountBeyondTheFoundSetIsBroughtDownOrCancelledInAScript) {
    const int64_t most = int64_t(window->GetOmitMaximum());
    // `count` starts at 1 below, so with a most of 1 an untouched count would pass for one brought
    // down to the most.
    ASSERT_GT(most, 1);
    const unistring tooMany = unistring::FromUTF8(std::to_string(most + 5));
    constexpr int kErrorAlert = 10000;
    struct Case {
        const char* name;
        bool scriptCapturing;
        std::vector<Answer> answers;
        std::optional<int64_t> omitted; // none: cancelled
        std::vector<int> shown;
    };
    // Each row queues as many answers as it expects windows; 1515 is the dialog that asks for the
    // count and 100 is its field. A text that is no number brings the dialog up again with no
    // alert between, so that row needs two answers.
    const Case cases[] = {
        {"none is no error", false, {Answer::Button(1).SetItem(100, u"0")}, 0, {1515}},
        {"all there are", false, {Answer::Button(1).SetItem(100, unistring::FromUTF8(std::to_string(most)))}, most,
         {1515}},
        // The alert names the most, which then waits in the field to be confirmed.
        {"too many, then the most",
         false,
         {Answer::Button(1).SetItem(100, tooMany), Answer::Button(1), Answer::Button(1)},
         most,
         {1515, kErrorAlert, 1515}},
        // The script reads the error; the user is not asked.
        {"too many in a script capturing errors", true, {Answer::Button(1).SetItem(100, tooMany)}, std::nullopt,
         {1515}},
        {"not a number, then cancelled", false, {Answer::Button(1).SetItem(100, u"three"), Answer::Button(2)},
         std::nullopt, {1515, 1515}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runtime->SetRunning(c.scriptCapturing);
        runtime->SetCaptureErrors(c.scriptCapturing);
        for (const Answer& answer : c.answers)
            ScriptedUser::Queue(answer);
        const size_t from = ScriptedUser::GetTranscript().size();
        int64_t count = 1;
        const bool confirmed = window->SpecifyOmitCount(count);
        EXPECT_EQ(confirmed, c.omitted.has_value());
        // The count is compared only after a confirmed dialog; a cancelled row says nothing about
        // what `count` holds.
        if (c.omitted) { EXPECT_EQ(count, *c.omitted); }
        const std::vector<int> shown = ShownIds(from);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
        // The size is tested first so that shown[1] exists. It is the same window as the
        // transcript's entry at from + 1, whose text must contain the most as digits.
        if (shown.size() > 1 && shown[1] == kErrorAlert) {
            const unistring& alert = ScriptedUser::GetTranscript()[from + 1].shown.text;
            EXPECT_NE(alert.find(unistring::FromUTF8(std::to_string(most))), unistring::npos) << alert.ToUTF8();
        }
    }
    runtime->SetRunning(false);
    runtime->SetCaptureErrors(false);
}

} // namespace
