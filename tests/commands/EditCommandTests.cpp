// The Edit commands' enabling by what the clipboard holds and what is entered,
// and the clipboard operations behind them.

#include "EntryFixture.h"

#include "commands/CommandController.h"
#include "commands/CommandEnabling.h"
#include "commands/EditCommands.h"
#include "dbcore/DBRowSet.h"
#include "docwindow/OVDocWindow.h"
#include "entry/ActiveObject.h"
#include "headless/ScriptedUser.h"
#include "ovengine/LayoutObject.h"
#include "platkit/XScrap.h"
#include "ui/dialogs/AppUIState.h"
#include "win/AfxCmdTarget.h"
#include "win/WinHost.h"

#include <vector>

namespace {

using Quarn::QuadChar;

constexpr uint32_t kCopy = 57634, kCut = 57635, kPaste = 57637, kSelectAll = 57642;

class EditCommandTest : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        PlaceSolution();
        StartProgram();
        ASSERT_NE(Window(), nullptr);
        // Emptied last, so that a test starts with no types left over from the one before; the
        // mask and Paste checks below depend on it.
        XScrap::ClearScrap();
    }
    void TearDown() override {
        // The current modeless dialog is kept outside the fixture. Clearing it here covers a test
        // that stops on a failed ASSERT before it could clear it itself.
        SetCurrentModelessDialog(nullptr);
        EntryFixture::TearDown();
    }
    void Enter(const char16_t* name) {
        const Quarn::LayoutObject* object = Field(name);
        ASSERT_NE(object, nullptr);
        ASSERT_FALSE(Window()->GotoObject(object->GetKey()).IsError());
    }
    void Leave() {
        if (Active().IsActive()) {
            ASSERT_FALSE(Active().ExitObject(true).IsError());
        }
    }
    /// As the menus ask.
    bool Offered(uint32_t command) { return IsCommandEnabled(Window(), command, false); }
    static void Put(QuadChar type) { XScrap::PutScrap(type, {1, 2, 3}); }
    static size_t Shown() { return Testing::ScriptedUser::GetTranscript().size(); }
};

} // namespace

TEST_F(EditCommandTest, EachClipboardTypeSetsItsOwnBitOfTheMask) {
    struct Case {
        QuadChar type;
        uint32_t bit;
    };
    // Two pairs share a bit: MOV and M4V give 0x10000000, MP3 and WMA give 0x20000000. The last
    // three types give 0, so a type without a bit, known or made up like zzzz, must leave the mask
    // empty.
    const Case cases[] = {
        {QuadChar::kType_LIST, 0x800000},  {QuadChar::kType_TEXT, 0x2},
        {QuadChar::kType_utxt, 0x80000},   {QuadChar::kType_PDF, 0x1000000},
        {QuadChar::kType_PICT, 0x8},       {QuadChar::kType_XMLO2, 0x40000000},
        {QuadChar::kType_EPS, 0x40},       {QuadChar::kType_snd, 0x10},
        {QuadChar::kType_META, 0x100},     {QuadChar::kType_DIB, 0x200},
        {QuadChar::kType_WTXT, 0x4},       {QuadChar::kType_WAVE, 0x1000},
        {QuadChar::kType_HDrop, 0x8000},   {QuadChar::kType_GIFf, 0x20000},
        {QuadChar::kType_PNG, 0x8000000},  {QuadChar::kType_JPEG, 0x40000},
        {QuadChar::kType_FILE, 0x200000},  {QuadChar::kType_ZLIB, 0x2000000},
        {QuadChar::kType_MOV, 0x10000000}, {QuadChar::kType_M4V, 0x10000000},
        {QuadChar::kType_MP3, 0x20000000}, {QuadChar::kType_WMA, 0x20000000},
        {QuadChar::kType_FPth, 0x400000},  {QuadChar::kType_furl, 0},
        {QuadChar::kType_XMLD, 0},         {QuadChar("zzzz"), 0},
    };
    for (const Case& c : cases) {
        XScrap::ClearScrap();
        Put(c.type);
        EXPECT_EQ(UpdateClipboardMask(Window()), c.bit) << c.type.ToString();
    }
    // Dropped files count outside layout mode only.
    XScrap::ClearScrap();
    Put(QuadChar::kType_HDrop);
    Put(QuadChar::kType_PNG);
    ASSERT_FALSE(Window()->SetUserMode(2).IsError());
    // Of the two types put, PNG's 0x8000000 remains. HDrop's 0x8000, which the table expects in
    // the mode the window opens in, has to drop out in mode 2.
    EXPECT_EQ(UpdateClipboardMask(Window()), 0x8000000u);
}

TEST_F(EditCommandTest, PasteIsOfferedForWhatTheEnteredObjectTakes) {
    struct Case {
        const char* what;
        std::vector<QuadChar> types;
        bool intoText, intoContainer;
    };
    // Wide text goes into City and not into Photo, a PNG or an MP3 the other way round. Styled
    // text sets a bit of its own in the mask (0x80000), yet alone it is enough for neither object.
    const Case cases[] = {
        {"nothing", {}, false, false},
        {"a PNG", {QuadChar::kType_PNG}, false, true},
        {"an MP3", {QuadChar::kType_MP3}, false, true},
        {"wide text", {QuadChar::kType_WTXT}, true, false},
        {"styled text alone", {QuadChar::kType_utxt}, false, false},
    };
    for (const Case& c : cases) {
        XScrap::ClearScrap();
        for (QuadChar type : c.types)
            Put(type);
        Enter(u"City");
        EXPECT_EQ(Offered(kPaste), c.intoText) << c.what;
        Enter(u"Photo");
        EXPECT_EQ(Offered(kPaste), c.intoContainer) << c.what;
        EXPECT_FALSE(Offered(kSelectAll)) << c.what;
    }
    // A container that may not be changed takes nothing.
    XScrap::ClearScrap();
    Put(QuadChar::kType_PNG);
    // Photo is still entered from the last pass of the loop, and read-only is set on that entry.
    // Copy just reads the content and stays on; Paste and Cut would change it and go off, even
    // with a fitting type on the clipboard.
    Active().SetReadOnly(true);
    EXPECT_FALSE(Offered(kPaste));
    EXPECT_TRUE(Offered(kCopy));
    EXPECT_FALSE(Offered(kCut));
    Active().SetReadOnly(false);
}

TEST_F(EditCommandTest, WithNothingEnteredCopyTakesTheRecordAsTextAndNeedsARecord) {
    Leave();
    ASSERT_TRUE(Offered(kCopy));
    EXPECT_FALSE(Offered(kCut));
    EXPECT_FALSE(Offered(kPaste));
    Quarn::unistring record;
    // Taken before the copy, as the value to compare with. The check for Ada below makes sure that
    // the two are not equal merely because both are empty.
    ASSERT_FALSE(Window()->GetRecordAsText(record).IsError());
    ASSERT_TRUE(ExecuteCommand(Window(), kCopy, 1));
    Quarn::unistring copied;
    ASSERT_TRUE(XScrap::GetText(copied));
    EXPECT_EQ(copied, record);
    EXPECT_EQ(copied.substr(0, 3), u"Ada");

    ASSERT_FALSE(Window()->FindOmittedRecords().IsError());
    ASSERT_EQ(Window()->GetRowSet()->GetRowCount(), 0u);
    EXPECT_FALSE(Offered(kCopy));
}

TEST_F(EditCommandTest, AFailedCopyKeepsTheClipboard) {
    XScrap::PutText(u"kept");
    // Fails for a clipboard that was emptied as well as for one that was overwritten, since the
    // text must be both readable and unchanged.
    const auto kept = [] {
        Quarn::unistring text;
        return XScrap::GetText(text) && text == u"kept";
    };
    // A preview of no records has no page: the menus do not offer it, a
    // script's copy is told error 2.
    ASSERT_FALSE(Window()->FindOmittedRecords().IsError());
    ASSERT_FALSE(Window()->SetUserMode(3).IsError());
    EXPECT_FALSE(Offered(kCopy));
    // The last argument tells a script's question from a menu's: for the same state the script
    // gets a yes, so its copy can run and report the error.
    EXPECT_TRUE(IsCommandEnabled(Window(), kCopy, true));
    const size_t shown = Shown();
    EXPECT_EQ(CopyRecordOrSelection(*Window(), false).GetError(), 2);
    EXPECT_EQ(Shown(), shown + 1);
    EXPECT_TRUE(kept());

    // Nothing selected puts nothing.
    ASSERT_FALSE(Window()->SetUserMode(0).IsError());
    ASSERT_FALSE(Window()->ShowAllRecords().IsError());
    Enter(u"City");
    // Start and end are equal, so this is a caret and no selection. Copy and Cut then succeed
    // without touching the clipboard, rather than putting an empty text there.
    ASSERT_FALSE(Active().DoSetSelection(2, 2).IsError());
    EXPECT_FALSE(CopyRecordOrSelection(*Window(), false).IsError());
    EXPECT_FALSE(CutSelection(*Window()).IsError());
    EXPECT_TRUE(kept());

    // An empty container puts nothing.
    Enter(u"Photo");
    ASSERT_FALSE(Active().SetContainerData(Quarn::DBData()).IsError());
    EXPECT_FALSE(Offered(kCopy));
    EXPECT_FALSE(CopyRecordOrSelection(*Window(), false).IsError());
    EXPECT_FALSE(CutSelection(*Window()).IsError());
    EXPECT_TRUE(kept());
}

TEST_F(EditCommandTest, FileWindowsCopyUnlessAModelessDialogIsUp) {
    WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"EditCommandTestWindow";
    RegisterClassExW(&windowClass);
    struct Case {
        int kind;
        bool modeless;
        bool copies;
    };
    const Case cases[] = {{20011, false, true},
                          {20012, false, true},
                          {20013, false, true},
                          {20013, true, false},
                          {20014, false, false}};
    // The commands are asked for without a document window (nullptr), so the answer has to come
    // from the active window's kind and from whether a modeless dialog is set. Kind 20013 is there
    // twice to show the dialog alone turning a yes into a no.
    for (const Case& c : cases) {
        HWND window = CreateWindowExW(0, u"EditCommandTestWindow", u"file window", WS_POPUP | WS_VISIBLE, 0,
                                      0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        Win::SetWindowKind(window, c.kind);
        SetActiveWindow(window);
        SetCurrentModelessDialog(c.modeless ? window : nullptr);
        for (uint32_t command : {kCopy, kCut, kSelectAll})
            EXPECT_EQ(IsCommandEnabled(nullptr, command, false), c.copies) << c.kind << " " << command;
        EXPECT_FALSE(IsCommandEnabled(nullptr, 50156, false)) << c.kind; // copy as text is a document's
        // Cleared before the window goes, so that no destroyed window remains set as the modeless
        // dialog.
        SetCurrentModelessDialog(nullptr);
        DestroyWindow(window);
    }
}

TEST_F(EditCommandTest, PasteShowsItsOwnTextAfterEveryUpdate) {
    CCmdUI ui;
    ui.m_nID = kPaste;
    ui.SetText(u"Paste Something Else");
    UpdateCommandUI(Window(), &ui, 0);
    EXPECT_EQ(ui.m_strText, u"Paste");
}
