// The active object's editing commands: containers through the clipboard,
// nested modifications, column names, external objects and the addresses in
// a field's text.

#include "EntryFixture.h"
#include "dbcore/DBBinaryData.h"

#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "headless/ScriptedUser.h"
#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutObjectRenderProxy.h"
#include "ovengine/LayoutObject.h"
#include "platkit/XScrap.h"
#include "platkit/XSound.h"
#include "ui/dialogs/BusyCursor.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ErrorReporting.h"
#include "viewkit/ViewEvent.h"
#include "win/WinShellExecute.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using Quarn::ActiveObjectBase;
using Quarn::DBError;
using Quarn::QuadChar;
using Quarn::ToUTF8;

class EditingCommandTest : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        mPath = PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        XScrap::ClearScrap();
        (void)Win::TakeShellRequests();
    }
    void Enter(const char16_t* name) {
        const Quarn::LayoutObject* object = Field(name);
        ASSERT_NE(object, nullptr);
        ASSERT_FALSE(Window()->GotoObject(object->GetKey()).IsError());
    }
    static std::vector<uint8_t> Scrap(QuadChar type) {
        std::vector<uint8_t> bytes;
        XScrap::GetScrap(type, bytes);
        return bytes;
    }
    static size_t Shown() { return Testing::ScriptedUser::GetTranscript().size(); }

    std::string mPath;
};

} // namespace

TEST_F(EditingCommandTest, AContainersPictureTravelsByTheClipboardAndSelectAllDoesNotSelect) {
    Enter(u"Photo");
    ASSERT_EQ(Active().GetKind(), ActiveObjectBase::kContainerKind);
    const Quarn::DBData first = Active().GetData();
    ASSERT_EQ(first.GetContainerType(), QuadChar::kType_PNG);
    ASSERT_FALSE(Active().DoCopy().IsError());
    // The picture under its type, the list of its streams' types, and a bitmap of it.
    EXPECT_EQ(XScrap::GetScrapTypes(),
              (std::vector<QuadChar>{QuadChar::kType_PNG, QuadChar::kType_LIST, QuadChar::kType_DIB}));
    EXPECT_EQ(Scrap(QuadChar::kType_PNG), first.GetContainerBytes());

    // Select All opens what a container holds; a picture is nothing to open.
    EXPECT_FALSE(Active().DoSelectAll().IsError());
    EXPECT_TRUE(Win::TakeShellRequests().empty());

    ASSERT_FALSE(Active().DoCut().IsError());
    EXPECT_TRUE(Active().GetData().IsEmpty());
    // An empty container copies nothing and leaves the clipboard as it was.
    EXPECT_FALSE(Active().DoCopy().IsError());
    EXPECT_EQ(Scrap(QuadChar::kType_PNG), first.GetContainerBytes());

    ASSERT_FALSE(Active().DoPaste(false, false).IsError());
    EXPECT_EQ(Active().GetData(), first);
    // The pasted picture is a step Undo takes back, and then brings again.
    EXPECT_TRUE(Active().CanUndo());
    EXPECT_EQ(Active().GetUndoOperation(), ActiveObjectBase::kUndoPasting);
    ASSERT_FALSE(Active().DoUndo().IsError());
    EXPECT_TRUE(Active().GetData().IsEmpty());
    ASSERT_FALSE(Active().DoUndo().IsError());
    EXPECT_EQ(Active().GetData(), first);

    // Nothing a container takes: the paste is refused and the picture stays.
    XScrap::ClearScrap();
    XScrap::PutScrap(QuadChar("ABCD"), {1, 2});
    EXPECT_TRUE(Active().DoPaste(true, false).IsError());
    EXPECT_EQ(Active().GetData(), first);

    // Its keys: a character beeps, Delete empties it.
    XSound::ResetBeepCount();
    ViewEvent key{ViewEvent::Kind::KeyDown};
    key.virtualKey = 'A';
    key.character = u'a';
    EXPECT_TRUE(Active().HandleKeyDown(key));
    EXPECT_EQ(XSound::GetBeepCount(), 1);
    EXPECT_EQ(Active().GetData(), first);
    key.virtualKey = 0x2E; // Delete
    key.character = 0;
    EXPECT_TRUE(Active().HandleKeyDown(key));
    EXPECT_TRUE(Active().GetData().IsEmpty());
}

TEST_F(EditingCommandTest, AFilePathBecomesAReferenceThatOpensOnlyByTheShellWhichRefusesIt) {
    Enter(u"Photo");
    struct Case {
        const char16_t* reference;
        bool opens;
    };
    // Devices and shares are taken as the record's text but never opened.
    const Case cases[] = {
        {u"file:photos/ada.png", true},
        {u"file:/dev/zero", false},
        {u"file:\\\\server\\share\\ada.png", false},
    };
    for (const Case& c : cases) {
        const std::u16string reference = c.reference;
        std::vector<uint8_t> units((reference.size() + 1) * 2, 0);
        std::memcpy(units.data(), reference.data(), reference.size() * 2);
        XScrap::ClearScrap();
        XScrap::PutScrap(QuadChar::kType_FPth, units);
        ASSERT_FALSE(Active().DoPaste(false, false).IsError()) << ToUTF8(reference);
        EXPECT_EQ(Active().GetData().GetAsText(), reference);
        // The reference goes back to the clipboard as its text.
        XScrap::ClearScrap();
        ASSERT_FALSE(Active().DoCopy().IsError());
        EXPECT_EQ(Scrap(QuadChar::kType_FPth), units);
        // Opening it asks the shell, which launches nothing and says so.
        const std::vector<Win::ShellRequest> before = Win::TakeShellRequests();
        (void)Active().DoSelectAll();
        const std::vector<Win::ShellRequest> requests = Win::TakeShellRequests();
        ASSERT_EQ(requests.size(), c.opens ? 1u : 0u) << ToUTF8(reference);
        if (c.opens) {
            EXPECT_TRUE(requests[0].file.ends_with(u"photos/ada.png"));
            EXPECT_EQ(Active().DoSelectAll().GetError(), kShellPathNotFound);
            (void)Win::TakeShellRequests();
        }
    }
}

TEST_F(EditingCommandTest, NestedModificationsShowTheBusyCursorOnceAndRefreshOnceAtTheOutermost) {
    ShowWindow();
    Enter(u"Photo");
    LayoutObjectView* view = ViewOf(*LayoutRoot(), *Field(u"Photo"));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetRenderProxy(), nullptr);
    const auto fetched = [&] {
        return (view->GetRenderProxy()->GetFlags() & LayoutObjectRenderProxy::kFetchedFlag) != 0;
    };
    view->GetRenderProxy()->SetFetched(true);
    const int depth = GetCursorStackDepth();

    ASSERT_FALSE(Active().BeginModify().IsError());
    ASSERT_FALSE(Active().BeginModify().IsError());
    EXPECT_EQ(GetCursorStackDepth(), depth + 1);
    EXPECT_EQ(GetCursorKind(), kWaitCursor);
    ASSERT_FALSE(Active().SetContainerData(Quarn::DBData()).IsError());
    ASSERT_FALSE(Active().EndModify().IsError());
    EXPECT_EQ(GetCursorStackDepth(), depth + 1);
    EXPECT_TRUE(fetched()); // the inner end refreshes nothing
    ASSERT_FALSE(Active().EndModify().IsError());
    EXPECT_EQ(GetCursorStackDepth(), depth);
    EXPECT_FALSE(fetched());
    EXPECT_EQ(Active().GetModifyDepth(), 0);
}

TEST_F(EditingCommandTest, AColumnNameTakesPastedTextAsOnePlainLineOfAtMostOneHundredCharacters) {
    SetAlertParams(u"100");
    ReportError(DBError(3951));
    const Quarn::unistring limitAlert = Testing::ScriptedUser::GetTranscript().back().shown.text;
    Testing::ScriptedUser::Reset();

    Enter(u"City");
    Active().SetOwner(ActiveObjectBase::kTableViewOwner);
    struct Case {
        const char* what;
        Quarn::unistring name;
        int32_t start, end;
        Quarn::unistring pasted;
        Quarn::unistring expected; // empty: refused
    };
    const Quarn::unistring ninetyFive(95, u'n');
    const Case cases[] = {
        {"tabs and line breaks become spaces", u"", 0, 0, u"a\tb\r\nc\nd\re", u"a b c d e"},
        {"a full name", ninetyFive, 95, 95, u"a\tbcd", ninetyFive + u"a bcd"},
        {"one character too many", ninetyFive, 95, 95, u"abcdef", u""},
        {"a selection makes room", ninetyFive, 90, 95, u"abcdefghij",
         ninetyFive.substr(0, 90) + u"abcdefghij"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(Active().SetText(c.name).IsError());
        ASSERT_FALSE(Active().DoSetSelection(c.start, c.end).IsError());
        XScrap::ClearScrap();
        XScrap::PutText(c.pasted);
        const DBError error = Active().DoPaste(false, false);
        if (c.expected.empty()) {
            EXPECT_EQ(error.GetError(), 3951) << c.what;
            EXPECT_EQ(Active().GetTextObj(), c.name) << c.what;
            ReportError(error);
            EXPECT_EQ(Testing::ScriptedUser::GetTranscript().back().shown.text, limitAlert) << c.what;
        } else {
            EXPECT_FALSE(error.IsError()) << c.what;
            EXPECT_EQ(Active().GetTextObj(), c.expected) << c.what;
        }
    }
    // Data is not inserted into it, but its text is cut like any other.
    EXPECT_EQ(Active().InsertData(u"x").GetError(), 102);
    ASSERT_FALSE(Active().SetText(u"Town name").IsError());
    ASSERT_FALSE(Active().DoSetSelection(4, 9).IsError());
    ASSERT_FALSE(Active().DoCut().IsError());
    EXPECT_EQ(Active().GetTextObj(), u"Town");
}

TEST_F(EditingCommandTest, AnExternalObjectAnswersForItselfAndAFailedDeleteIsReported) {
    Enter(u"Photo");
    const Quarn::DBData picture = Active().GetData();
    // An external object cuts for itself: without its instance the cut fails
    // and nothing is taken from the clipboard or the record.
    XScrap::ClearScrap();
    XScrap::PutText(u"kept");
    ASSERT_FALSE(Active().Enter(ActiveObjectBase::kExternalKind, Active().GetObjKey()).IsError());
    EXPECT_TRUE(Active().DoCut().IsError());
    EXPECT_TRUE(Active().DoCopy().IsError());
    Quarn::unistring text;
    EXPECT_TRUE(XScrap::GetText(text));
    EXPECT_EQ(text, u"kept");

    // An interactive container that cannot be emptied says so.
    ASSERT_FALSE(Active().Enter(ActiveObjectBase::kInteractiveContainerKind, Active().GetObjKey()).IsError());
    Active().SetReadOnly(true);
    const size_t shown = Shown();
    EXPECT_TRUE(Active().DeleteSelection().IsError());
    EXPECT_EQ(Shown(), shown + 1);
    EXPECT_EQ(Active().GetData(), picture);
    Active().SetReadOnly(false);
}

// A desktop handler for web, mail and text-file addresses that writes down each
// address it is handed, kept in the test's own data folder; the machine's own
// handlers are kept out of reach.
class AddressHandler {
public:
    AddressHandler() {
        const char* home = std::getenv("XDG_DATA_HOME");
        mRoot = std::filesystem::path(home && *home ? home : ::testing::TempDir()) / "address-handler";
        std::filesystem::create_directories(mRoot / "applications");
        std::filesystem::create_directories(mRoot / "config");
        std::filesystem::create_directories(mRoot / "none");
        mLog = mRoot / "opened.txt";
        std::filesystem::remove(mLog);
        const std::filesystem::path opener = mRoot / "opener.sh";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << mLog.string() << "'\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        const char* types = "x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;text/plain;";
        std::ofstream(mRoot / "applications" / "ov-test-opener.desktop")
            << "[Desktop Entry]\nType=Application\nName=Opener\nExec=" << opener.string() << " %u\nMimeType=" << types
            << "\nNoDisplay=true\n";
        std::ofstream list(mRoot / "applications" / "mimeapps.list");
        list << "[Default Applications]\n";
        for (const char* type : {"x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/mailto", "text/plain"})
            list << type << "=ov-test-opener.desktop\n";
        list.close();
        ::setenv("XDG_DATA_HOME", mRoot.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (mRoot / "none").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (mRoot / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (mRoot / "none").c_str(), 1);
    }
    // A text file of the handler's own, for a file address to name.
    std::string Note() const {
        const std::filesystem::path note = mRoot / "note.txt";
        std::ofstream(note) << "a note\n";
        return note.string();
    }
    // The addresses handed over, once `count` of them have come (the handler
    // runs as a process of its own), sorted.
    std::vector<std::string> Opened(size_t count) const {
        std::vector<std::string> lines;
        for (int wait = 0; wait < 100; ++wait) {
            lines.clear();
            std::ifstream in(mLog);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::ranges::sort(lines);
        return lines;
    }

private:
    std::filesystem::path mRoot;
    std::filesystem::path mLog;
};

TEST_F(EditingCommandTest, AnAddressInAFieldGoesToTheDesktopsHandlerOnlyForTheWebMailAndFiles) {
    const AddressHandler handler;
    const std::string note = handler.Note();
    const Quarn::unistring noteAddress = Quarn::unistring::FromUTF8("file://" + note);
    Enter(u"Email");
    struct Case {
        const char16_t* text;
        bool offered;
        const char* sent; // what the desktop's handler is handed; none
    };
    const Case cases[] = {
        {u"see https://example.org/a?b=1.", true, "https://example.org/a?b=1"},
        {u"http://example.org", true, "http://example.org"},
        {u"mailto:ada@example.org", true, "mailto:ada@example.org"},
        {u"www.example.org", true, "http://www.example.org"},
        {noteAddress.c_str(), true, note.c_str()},
        {u"http:\\\\server\\share\\run.exe", true, nullptr},
        {u"ftp://example.org/x", true, nullptr},
        {u"C:\\Windows\\calc.exe", false, nullptr},
        {u"no address here", false, nullptr},
        {u"OVP://~/Contacts", true, nullptr}, // opened by the program: no such file in the documents
    };
    std::vector<std::string> sent;
    for (const Case& c : cases) {
        ASSERT_FALSE(Active().SetText(c.text).IsError());
        EXPECT_EQ(Active().UpdateCommand(49170), c.offered) << ToUTF8(c.text);
        const DBError error = Active().DoCommand(49170);
        // Nothing goes through the shell; an address not handed on is an error.
        EXPECT_TRUE(Win::TakeShellRequests().empty()) << ToUTF8(c.text);
        EXPECT_EQ(error.IsError(), c.offered && !c.sent) << ToUTF8(c.text);
        if (c.sent) sent.push_back(c.sent);
    }
    std::ranges::sort(sent);
    std::vector<std::string> opened = handler.Opened(sent.size());
    // A file address may reach the handler as its path.
    for (std::string& line : opened)
        if (line.starts_with("file://")) line.erase(0, 7);
    std::ranges::sort(opened);
    EXPECT_EQ(opened, sent);

    // An address of ours that runs a script asks first; Cancel stops it.
    ASSERT_FALSE(Active().SetText(u"OVP://~/Contacts?script=Wipe").IsError());
    const size_t shown = Shown();
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    EXPECT_EQ(Active().DoCommand(49170).GetError(), 1);
    EXPECT_EQ(Shown(), shown + 1);
    // Agreed to, the program looks for the file it names, which is not there.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
    EXPECT_EQ(Active().DoCommand(49170).GetError(), 100);
    EXPECT_EQ(Shown(), shown + 2);
    EXPECT_TRUE(Win::TakeShellRequests().empty());
}

TEST_F(EditingCommandTest, ThroughTheEditMenuPicturesAreCopiedCutAndPastedIntoOtherRecordsAndKept) {
    // The same sample, untouched, beside the program's copy.
    const std::string untouched = CopyOfSample("untouched.ovp12");
    const Quarn::DBData first = ContactData(untouched, u"Photo", 1);
    const Quarn::DBData third = ContactData(untouched, u"Photo", 3);
    ASSERT_EQ(first.GetContainerType(), QuadChar::kType_PNG);
    ASSERT_FALSE(third.IsEmpty());
    ASSERT_NE(first, third);
    ShowWindow();
    const Quarn::CoordPoint photo = CentreOf(*Field(u"Photo"));
    const auto click = [&] { return Testing::Input::Click(int(photo.x), int(photo.y)); };
    using Testing::Input;
    for (Input input :
         {click(), Input::Menu({u"Edit", u"Copy"}), Input::Menu({u"Records", u"Next Record"}), click(),
          Input::Menu({u"Edit", u"Paste"}), Input::Menu({u"Records", u"Next Record"}), click(),
          Input::Menu({u"Edit", u"Cut"}), Input::Menu({u"Records", u"Previous Record"})})
        Testing::ScriptedUser::QueueInput(input);
    PlayUser();
    EXPECT_EQ(Shown(), 0u);
    // The cut picture (the third contact's photo) is what the clipboard holds now.
    EXPECT_EQ(Scrap(QuadChar::kType_JPEG), Quarn::DBBinaryData::FromValue(third).GetStream(0).bytes);
    EndProgram();
    EXPECT_EQ(ContactData(mPath, u"Photo", 1), first);
    EXPECT_EQ(ContactData(mPath, u"Photo", 2), first);
    EXPECT_TRUE(ContactData(mPath, u"Photo", 3).IsEmpty());
}
