// The list of files a step or a source names: lines checked on OK, the line
// refused selected for mending, and the chooser's additions made relative.
#include "DocWindowFixture.h"

#include "headless/ScriptedUser.h"
#include "scripting/CSpecifyFileDlog.h"
#include "scripting/MailSend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Quarn::UniversalPath;
using Quarn::unistring;
using Testing::Answer;
using Testing::ScriptedUser;

constexpr int kErrorAlert = 10000;

// Notes where the list's selection stands whenever OK leaves the dialog open.
class SelectionProbe : public CSpecifyFileDlog {
public:
    using CSpecifyFileDlog::CSpecifyFileDlog;
    // Adds an entry for each OK, {0, 0} if the list control is no longer there. The base class
    // goes first, because it is the one that checks the lines and sets the selection. EM_GETSEL
    // writes both ends through the pointers.
    void OnOK() override {
        CSpecifyFileDlog::OnOK();
        DWORD start = 0, end = 0;
        if (CWnd* edit = GetDlgItem(kPathsItem)) SendMessageW(edit->m_hWnd, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        selections.push_back({start, end});
    }
    // The text is read before the base class closes the dialog and the control goes away.
    void OnCancel() override {
        listed = GetDlgItemText(kPathsItem);
        CSpecifyFileDlog::OnCancel();
    }
    std::vector<std::pair<DWORD, DWORD>> selections;
    unistring listed;
};

class SpecifyFileTest : public DocWindowFixture {
protected:
    void SetUp() override {
        DocWindowFixture::SetUp();
        // The process id and the test name make the folder unique, so test programs running side
        // by side do not remove each other's files.
        folder = std::filesystem::temp_directory_path() /
                 ("specify-file-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder / "inner");
        std::ofstream(folder / "notes.txt") << "notes";
        // This file lies next to the folder, not in it, so removing the folder does not remove it
        // and TearDown deletes it by itself.
        std::ofstream(folder.string() + "-elsewhere.txt") << "elsewhere";
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        std::filesystem::remove(folder.string() + "-elsewhere.txt");
        DocWindowFixture::TearDown();
    }
    // Gives the template or alert ids in the order shown, starting at an index noted before the
    // dialog ran.
    std::vector<int> ShownIds(size_t from) const {
        std::vector<int> ids;
        const auto& transcript = ScriptedUser::GetTranscript();
        for (size_t i = from; i < transcript.size(); ++i)
            ids.push_back(transcript[i].shown.id);
        return ids;
    }
    std::filesystem::path folder;
};

TEST_F(SpecifyFileTest, EachLineIsCheckedAndTheFirstRefusedIsSelected) {
    const std::string dir = folder.string();
    struct Case {
        const char* name;
        int16_t kind; // a step id, or a kind below 0
        std::string typed;
        std::vector<std::string> kept; // user-entry forms; empty with `refused`
        bool refused;
        std::pair<DWORD, DWORD> selected{0, 0};
    };
    // Selections are start and end offsets in the whole text. "file:a.txt" takes 10 characters and
    // the two returns 2 more, so the third line starts at 12 and its 20 characters end at 32. In
    // the rows with dir, the added number is the length of what surrounds it: "file:" and
    // "/inner/" make 12, "/inner" alone 6, "file:" and "/notes.txt" 15.
    const Case cases[] = {
        {"nothing typed is an empty list", 63, "", {}, false},
        {"a prefix in capitals is folded", 63, "FILE:" + dir + "/notes.txt\r\rImage:/pictures/p.png",
         {"file:" + dir + "/notes.txt", "image:/pictures/p.png"}, false},
        // Empty lines count in the numbering: the third line is selected.
        {"a prefix that is not allowed", 63, "file:a.txt\r\rhttp://example.com/a", {}, true, {12, 32}},
        {"a folder for an attachment", 63, "file:" + dir + "/inner/", {}, true, {0, DWORD(dir.size() + 12)}},
        {"a folder named without its slash", -2, dir + "/inner", {}, true, {0, DWORD(dir.size() + 6)}},
        {"a folder for the folder kind", CSpecifyFileDlog::kFolder, "file:" + dir + "/inner/",
         {"file:" + dir + "/inner/"}, false},
        {"a variable passes as a folder", CSpecifyFileDlog::kFolder, "$importFolder", {"file:$importFolder"}, false},
        {"a file for the folder kind", CSpecifyFileDlog::kFolder, "file:" + dir + "/notes.txt", {}, true,
         {0, DWORD(dir.size() + 15)}},
        {"a colon inside a name", -1, dir + "/style:v2.xsl", {"file:" + dir + "/style:v2.xsl"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts with an entry so that both outcomes show: OK must replace it, even with
        // an empty list, and a refusal must leave it as it was.
        std::vector<UniversalPath> paths{UniversalPath::FromPlatform(std::string("/kept/before.txt"))};
        const std::vector<UniversalPath> before = paths;
        const UniversalPath base = UniversalPath::FromPlatform(dir + "/Solution.ovp12");
        std::unique_ptr<SelectionProbe> dialog;
        // A step id and a kind go to different constructors; the first takes the base by
        // reference, the second by pointer. The list and the base are declared before the dialog
        // and so outlive it.
        if (c.kind >= 0)
            dialog = std::make_unique<SelectionProbe>(paths, c.kind, base);
        else
            dialog = std::make_unique<SelectionProbe>(paths, CSpecifyFileDlog::Kind(c.kind), &base);
        ScriptedUser::Queue(Answer::Button(1).SetItem(CSpecifyFileDlog::kPathsItem, unistring::FromUTF8(c.typed)));
        // A refused line needs two more answers in this order: one closes the alert, the next
        // cancels the list, which has stayed open for a correction.
        if (c.refused) {
            ScriptedUser::Queue(Answer::Button(1)); // the alert
            ScriptedUser::Queue(Answer::Button(2)); // the list, cancelled
        }
        const size_t from = ScriptedUser::GetTranscript().size();
        EXPECT_EQ(dialog->DoModal(), c.refused ? IDCANCEL : IDOK);
        EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
        const int shownTemplate =
            int(c.kind == CSpecifyFileDlog::kFolder ? CSpecifyFileDlog::kFolderTemplate : CSpecifyFileDlog::kTemplate);
        if (c.refused) {
            // The list appears a second time after the alert because the dialog waits for another
            // answer.
            EXPECT_EQ(ShownIds(from), (std::vector<int>{shownTemplate, kErrorAlert, shownTemplate}));
            EXPECT_EQ(ScriptedUser::GetTranscript()[from + 1].shown.text, u"This path is not valid. Please correct it.");
            // OK was pressed once, so there is one entry, taken after the refusal had set the
            // selection.
            ASSERT_EQ(dialog->selections.size(), 1u);
            EXPECT_EQ(dialog->selections[0], c.selected);
            EXPECT_EQ(paths, before);
        } else {
            EXPECT_EQ(ShownIds(from), std::vector<int>{shownTemplate});
            std::vector<std::string> kept;
            for (const UniversalPath& path : paths)
                kept.push_back(path.GetUserEntryFormat().ToUTF8());
            // The entries come back in normalised form: prefixes in lower case, "file:" put before
            // a line that had none, and empty lines dropped. "style:v2.xsl" shows that a colon
            // within a name does not start a prefix.
            EXPECT_EQ(kept, c.kept);
        }
    }
}

TEST_F(SpecifyFileTest, AChosenFileOrFolderIsAddedRelativeToTheBase) {
    const std::string dir = folder.string();
    const UniversalPath base = UniversalPath::FromPlatform(dir + "/Solution.ovp12");
    struct Case {
        const char* name;
        int16_t kind;
        std::string chosen;
        std::string listed;
    };
    // Paths are made relative to the folder that holds the base file. That folder itself becomes
    // "./", a chosen folder ends in a slash, and a file outside keeps its full path. The typed
    // line stays first and the new one follows after a return.
    const Case cases[] = {
        {"a file beside the base", 63, dir + "/notes.txt", "was.txt\rfile:notes.txt"},
        // Its name begins with the folder's, but it lies beside the folder, not in it.
        {"a file elsewhere", 63, dir + "-elsewhere.txt", "was.txt\rfile:" + dir + "-elsewhere.txt"},
        {"the base's folder itself", CSpecifyFileDlog::kFolder, dir, "was.txt\rfile:./"},
        {"a folder inside it", CSpecifyFileDlog::kFolder, dir + "/inner", "was.txt\rfile:inner/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UniversalPath> paths;
        std::unique_ptr<SelectionProbe> dialog;
        if (c.kind >= 0)
            dialog = std::make_unique<SelectionProbe>(paths, c.kind, base);
        else
            dialog = std::make_unique<SelectionProbe>(paths, CSpecifyFileDlog::Kind(c.kind), &base);
        // Three answers in the order they are needed: the Add button with a line already typed,
        // the path for the chooser that it opens, and a cancel for the list.
        ScriptedUser::Queue(
            Answer::Button(CSpecifyFileDlog::kAddItem).SetItem(CSpecifyFileDlog::kPathsItem, u"was.txt"));
        ScriptedUser::Queue(Answer::Path(c.chosen));
        ScriptedUser::Queue(Answer::Button(2));
        EXPECT_EQ(dialog->DoModal(), IDCANCEL);
        EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
        // The text comes from the probe's OnCancel, as a cancelled dialog hands nothing back
        // through the list of paths.
        EXPECT_EQ(dialog->listed.ToUTF8(), c.listed);
        EXPECT_TRUE(paths.empty());
    }
}

TEST_F(SpecifyFileTest, TheMailAttachmentIsTheFirstFileOfTheListFoundBesideTheDatabase) {
    const std::string dir = folder.string();
    const UniversalPath database = UniversalPath::FromPlatform(dir + "/Solution.ovp12");
    struct Case {
        const char* name;
        Answer answer;
        bool chosen;
        std::string path;
    };
    // Only the first line counts, so /etc/hostname in the second is passed over, and a relative
    // name is resolved against the folder of the database. An emptied list is still a choice and
    // clears the path, whereas a cancel returns false and keeps the old one, whatever was typed.
    const Case cases[] = {
        {"a relative line", Answer::Button(1).SetItem(CSpecifyFileDlog::kPathsItem, u"file:notes.txt\rfile:/etc/hostname"),
         true, dir + "/notes.txt"},
        {"a full path", Answer::Button(1).SetItem(CSpecifyFileDlog::kPathsItem, u"/etc/hostname"), true,
         "/etc/hostname"},
        {"an emptied list", Answer::Button(1).SetItem(CSpecifyFileDlog::kPathsItem, u""), true, ""},
        {"cancelled", Answer::Button(2).SetItem(CSpecifyFileDlog::kPathsItem, u"/etc/hostname"), false,
         "/kept/report.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUser::Queue(c.answer);
        // Set anew for each case, so that a path left alone can be told from one that was cleared.
        unistring path = u"/kept/report.pdf";
        EXPECT_EQ(ChooseAttachmentList(path, database), c.chosen);
        EXPECT_EQ(path.ToUTF8(), c.path);
        EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
    }
}

} // namespace
