// The engine's questions to the document window while it finds, sorts,
// omits, replaces and looks up, answered with the dialogs and alerts a user
// sees; and the window's own question about a file of foreign formats.

#include "DocWindowFixture.h"

#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBRowSet.h"
#include "dbcore/DBSortSpec.h"
#include "docwindow/OVDocWindow.h"
#include "headless/ScriptedUser.h"
#include "ovengine/FileFormats.h"
#include "ovengine/LayoutObject.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVLayout.h"
#include "platkit/XMenu.h"
#include "ui/dialogs/COVAlert.h"

#include <functional>
#include <optional>
#include <string>

namespace {

using Quarn::DBError;
using Quarn::unistring;

// Lets a test put the window's questions without a live user: queue the answer, call the window's
// method, then compare what it returned and which windows the transcript gained. The call returns
// with the answer already given, so the answer has to be waiting before the call.
class EngineRequests : public DocWindowFixture {
protected:
    // The cast is to a reference, so a file user of another type throws std::bad_cast instead of
    // giving a null pointer.
    Quarn::OVFileUser& File() const { return dynamic_cast<Quarn::OVFileUser&>(window->GetFileUser()); }
    // Takes the first field object in the store's order and pairs its field key with the catalog
    // that its spec resolves against the window's file user. A layout without field objects gives
    // nullopt, so callers check before dereferencing.
    std::optional<Quarn::DBField> FirstField() const {
        for (const auto& object : window->GetLayout()->GetObjectStore()) {
            if (object->GetType() != Quarn::LayoutObject::kFieldObject) continue;
            Quarn::DBFieldCatalog* fields = object->GetFieldSpec().GetFieldCatalog(window->GetFileUser());
            return Quarn::DBField(*fields, object->GetFieldSpec().GetFieldKey());
        }
        return std::nullopt;
    }
    /// The windows shown since the transcript had `from` entries.
    static std::vector<Testing::TranscriptEntry> ShownSince(size_t from) {
        const auto& transcript = Testing::ScriptedUser::GetTranscript();
        // The clamp keeps the start iterator within the transcript: with 7 entries, a `from` of 5
        // copies the last two, and a `from` of 9 gives an empty vector.
        return {transcript.begin() + std::min(from, transcript.size()), transcript.end()};
    }
    /// The language whose formats are not this machine's.
    static Quarn::Locale::Type ForeignLanguage() {
        // Chosen against the running machine, so the result differs from the system language
        // everywhere: an English system gets type 7, any other gets English.
        return Quarn::Locale::GetSystemLocale().GetType() == Quarn::Locale::kEnglish ? Quarn::Locale::Type(7)
                                                                                       : Quarn::Locale::kEnglish;
    }
};

TEST_F(EngineRequests, EachRequestShowsItsWindowAndAnswersWithTheUsersChoice) {
    const std::optional<Quarn::DBField> found = FirstField();
    ASSERT_TRUE(found) << "the layout shows no field";
    const Quarn::DBField& field = *found;
    const uint64_t count = window->GetRowSet()->GetRowCount();
    struct Case {
        const char* request;
        // Empty when no window is expected; nothing is queued then, or the leftover answer would
        // fail the pending count at the end.
        std::optional<Testing::Answer> answer;
        std::function<std::string()> ask;
        std::string answered;
        int shownId; // 0: nothing is shown
    };
    // The error object carries the question in and the answer out: 401 goes in and 16 is read back
    // after button 1, while 3 comes back unchanged. The code is captured by value because the
    // inner lambda runs after this call has returned.
    const auto query = [this](int32_t code) {
        return [this, code] {
            DBError error(code);
            window->ConfirmQueryResult(error);
            return std::to_string(error.GetError());
        };
    };
    // Joins the return value and the unsort flag into one string, so a cancel that still set the
    // flag would read "no unsorted" and fail.
    const auto sort = [this] {
        Quarn::DBSortSpec sortOrder;
        bool unsort = false;
        const bool answer = window->SpecifySortSpec(sortOrder, unsort);
        return std::string(answer ? "sort" : "no") + (unsort ? " unsorted" : "");
    };
    // Starts at 1, so the expected "3" can only come from the number entered in item 100, not from
    // the initial value.
    const auto omit = [this] {
        int64_t records = 1;
        const bool answer = window->SpecifyOmitCount(records);
        return answer ? std::to_string(records) : std::string("no");
    };
    const auto relookup = [this, &field] { return std::string(window->ConfirmRelookup(field) ? "yes" : "no"); };
    // The relookup rows stay last, because the checks after the loop read the transcript's final
    // entry as the relookup question.
    const Case cases[] = {
        // Modify Find is 16, Cancel the user's cancel; other errors are not the find's to show.
        {"no records found, modify", Testing::Answer::Button(1), query(401), "16", 2585},
        {"bad request, cancel", Testing::Answer::Button(2), query(400), "1", 2585},
        {"not a query error", std::nullopt, query(3), "3", 0},
        {"sort cancelled", Testing::Answer::Button(2), sort, "no", 5022},
        {"unsort", Testing::Answer::Button(103), sort, "sort unsorted", 5022},
        {"omit three", Testing::Answer::Button(1).SetItem(100, u"3"), omit, "3", 1515},
        {"omit cancelled", Testing::Answer::Button(2), omit, "no", 1515},
        {"relookup confirmed", Testing::Answer::Button(1), relookup, "yes", 10003},
        {"relookup cancelled", Testing::Answer::Button(2), relookup, "no", 10003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const size_t from = Testing::ScriptedUser::GetTranscript().size();
        if (c.answer) Testing::ScriptedUser::Queue(*c.answer);
        EXPECT_EQ(c.ask(), c.answered);
        const std::vector<Testing::TranscriptEntry> shown = ShownSince(from);
        if (c.shownId == 0) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        // Stops the test here on a wrong count, since the next lines index the first entry.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].shown.id, c.shownId);
        EXPECT_FALSE(shown[0].byDefault);
    }
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);

    // The relookup question names the field and the found set's count.
    const Testing::TranscriptEntry& question = Testing::ScriptedUser::GetTranscript().back();
    EXPECT_NE(question.shown.text.find(u"\"" + field.GetName() + u"\""), unistring::npos)
        << question.shown.text.ToUTF8();
    // The leading space makes the whole number match: without it, a count of 5 would also be found
    // in "15 records".
    EXPECT_NE(question.shown.text.find(u" " + unistring::FromNumber(static_cast<int64_t>(count)) + u" records"),
              unistring::npos)
        << question.shown.text.ToUTF8();

    // A bulk failure becomes its own error with the two texts for its alert.
    DBError bulk;
    window->SetBulkError(bulk, u"first", u"second");
    EXPECT_EQ(bulk.GetError(), OVDocWindow::kBulkError);
    EXPECT_EQ(COVAlert::GetParam(0), u"first");
    EXPECT_EQ(COVAlert::GetParam(1), u"second");
    // The alert's parameters are reached through static calls and belong to no window, so they are
    // emptied here rather than left for a later test.
    COVAlert::ClearParams();
}

TEST_F(EngineRequests, AFileOfForeignFormatsOffersTheSwitchAndAsksOncePerWindowWhenItSaysSo) {
    // The file has to start with native formats; otherwise the check after the language change
    // would prove nothing.
    ASSERT_FALSE(Quarn::HasForeignFormat(File()));
    ASSERT_FALSE(Quarn::SetFileFormatsLocale(File(), ForeignLanguage()).IsError());
    ASSERT_TRUE(Quarn::HasForeignFormat(File()));
    constexpr uint32_t kAskPreference = OVDocWindow::kAskFormatsPreference;
    const uint32_t preferences = File().GetPreferences();

    struct Case {
        bool asks;    // the file's preference
        // Queued only when `asks` is true, so the first row's button is never used.
        int button;   // the user's answer
        bool systemFormats;
    };
    // Without the preference nothing is asked and the window keeps the file's formats.
    for (const Case& c : {Case{false, 1, false}, Case{true, 2, false}, Case{true, 1, true}}) {
        SCOPED_TRACE(c.asks ? "asks" : "does not ask");
        // Each row starts from the preferences saved before the loop and sets or clears just the
        // ask bit, so no row inherits another's setting.
        ASSERT_FALSE(File().SetPreferences(c.asks ? preferences | kAskPreference : preferences & ~kAskPreference)
                         .IsError());
        // All rows share one window, so both flags are put back: the first lets the window ask
        // again, the second makes the final flag check reflect this row's answer alone.
        window->SetFlag(OVDocWindow::kAskFormatsFlag, true);
        window->SetFlag(OVDocWindow::kSystemFormatsFlag, false);
        const size_t from = Testing::ScriptedUser::GetTranscript().size();
        // One answer serves both checks below; a second question would show up as an extra
        // transcript entry.
        if (c.asks) Testing::ScriptedUser::Queue(Testing::Answer::Button(c.button));
        // Shown and activated again: asked at most once.
        window->CheckForeignFormats();
        window->CheckForeignFormats();
        const std::vector<Testing::TranscriptEntry> shown = ShownSince(from);
        ASSERT_EQ(shown.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(shown[0].shown.id, 2123);
            EXPECT_NE(shown[0].shown.text.find(File().GetBaseName()), unistring::npos) << shown[0].shown.text.ToUTF8();
        }
        EXPECT_EQ(window->HasFlag(OVDocWindow::kSystemFormatsFlag), c.systemFormats);
        // Either way the Format menu offers the switch, once.
        XMenuBar* bar = CWinGetMainMenuBar(false);
        ASSERT_NE(bar, nullptr);
        XMenu* format = bar->FindMenu(OVDocWindow::kFormatMenuId);
        ASSERT_NE(format, nullptr);
        int items = 0;
        // Each comparison adds 0 or 1. By the last row the window has been checked six times, so
        // an item appended on every check would push the count above 1.
        for (int i = 0; i < format->GetItemCount(); ++i)
            items += format->GetItemCommand(i) == OVDocWindow::kUseSystemFormatsCommand;
        EXPECT_EQ(items, 1);
    }
    EXPECT_EQ(Testing::ScriptedUser::GetPendingCount(), 0u);
}

} // namespace
