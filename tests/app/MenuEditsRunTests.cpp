// The field being edited as a user meets it through the Edit menu and the
// keyboard: samples/runs/menu-edits.txt and samples/runs/tab-entry.txt played
// as ./run.sh plays them. Each change shows in the field's pixels the moment
// it is made, the undo item names what it takes back, and the file keeps
// what was typed.
#include "AppFixture.h"

#include "app/WindowPictures.h"
#include "headless/ScriptedUser.h"
#include "viewkit/IImage.h"
#include "win/AfxWin.h"
#include "win/WinMenu.h"
#include "win/WinUser.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr UINT kUndoItem = 49320, kRedoItem = 49321;

/// An item of the Edit menu as the user would find it on opening the menu.
struct MenuItem {
    Quarn::unistring text;
    bool enabled{false};
};
/// The Edit menu's undo and redo items, and how many of its items offer to
/// take something back ("Undo ..." or "Can't Undo").
struct EditMenu {
    MenuItem undo, redo;
    int undoItems{0};
};
std::vector<EditMenu> sEditMenus;

MenuItem ReadItem(HMENU menu, UINT position) {
    MenuItem item;
    const int length = ::GetMenuStringW(menu, position, nullptr, 0, MF_BYPOSITION);
    item.text.assign(size_t(std::max(length, 0)), u'\0');
    if (length > 0) ::GetMenuStringW(menu, position, item.text.data(), length + 1, MF_BYPOSITION);
    // The shortcut shown after a tab is no part of the item's name.
    if (const size_t tab = item.text.find(u'\t'); tab != Quarn::unistring::npos) item.text.resize(tab);
    item.enabled = (::GetMenuState(menu, position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0;
    return item;
}

EditMenu ReadEditMenu() {
    EditMenu edit;
    CWnd* main = AfxGetMainWnd();
    HWND frame = main ? main->GetSafeHwnd() : nullptr;
    if (!frame) return edit;
    ::SendMessageW(frame, WM_INITMENU, reinterpret_cast<WPARAM>(::GetMenu(frame)), 0);
    HMENU bar = ::GetMenu(frame);
    for (int position = 0, count = ::GetMenuItemCount(bar); position < count; ++position) {
        HMENU submenu = ::GetSubMenu(bar, position);
        if (!submenu || ::GetMenuState(submenu, kUndoItem, MF_BYCOMMAND) == UINT(-1)) continue;
        ::SendMessageW(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(submenu), LPARAM(position));
        for (int item = 0, items = ::GetMenuItemCount(submenu); item < items; ++item) {
            const MenuItem read = ReadItem(submenu, UINT(item));
            const UINT command = ::GetMenuItemID(submenu, item);
            if (command == kUndoItem) edit.undo = read;
            if (command == kRedoItem) edit.redo = read;
            if (read.text.starts_with(u"Undo") || read.text == u"Can't Undo") ++edit.undoItems;
        }
        break;
    }
    return edit;
}

bool WritePictureNotingTheEditMenu(void* window, const std::string& path, std::string& error) {
    sEditMenus.push_back(ReadEditMenu());
    return WriteFrontWindowPicture(window, path, error);
}

// The sample's form in the window's pixels: First Name's box at 140,80 and
// Last Name's at 140,110, each 20 high; text starts a pixel inside the box.
constexpr int kFirstNameTop = 81, kFirstNameBottom = 99;
constexpr int kLastNameTop = 111, kLastNameBottom = 129;
constexpr int kCompanyTop = 141, kCompanyBottom = 159;
constexpr int kFieldLeft = 141, kFieldRight = 400;

/// The text engine's selection highlight, a pale blue.
bool IsHighlight(uint32_t pixel) {
    const int red = int((pixel >> 16) & 0xFF), green = int((pixel >> 8) & 0xFF), blue = int(pixel & 0xFF);
    return std::abs(red - 179) <= 3 && std::abs(green - 204) <= 3 && blue >= 252;
}

/// Text and caret are drawn in near black.
bool IsInk(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel & 0xFF) < 0x80;
}

struct Band {
    int highlighted{0};
    /// The first and last columns with highlight.
    int firstHighlight{-1}, lastHighlight{-1};
    /// The rightmost column with ink, and the column of the tallest ink (the caret).
    int lastInk{-1};
    int caret{-1};
    int tallest{0};
    int ink{0};
};

Band ReadBand(const IImage& image, int top, int bottom) {
    Band band;
    for (int x = kFieldLeft; x < kFieldRight; ++x) {
        int column = 0;
        for (int y = top; y < bottom; ++y) {
            const uint32_t pixel = image.GetPixel(x, y);
            if (IsHighlight(pixel)) {
                ++band.highlighted;
                if (band.firstHighlight < 0) band.firstHighlight = x;
                band.lastHighlight = x;
            }
            column += IsInk(pixel) ? 1 : 0;
        }
        band.ink += column;
        if (column > 0) band.lastInk = x;
        if (column > band.tallest) band.tallest = column, band.caret = x;
    }
    return band;
}

class MenuEditsRuns : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        mWorking = std::filesystem::current_path();
        std::filesystem::create_directories(mFiles.Append("build"));
        std::filesystem::current_path(mFiles.GetPath());
        PlaceSolution();
        sEditMenus.clear();
        Testing::ScriptedUser::SetPictureWriter(WritePictureNotingTheEditMenu);
    }
    void TearDown() override {
        std::filesystem::current_path(mWorking);
        Testing::ScriptedUser::SetPictureWriter(nullptr);
        AppFixture::TearDown();
    }
    int Play(const std::string& name) {
        const char* scripts = std::getenv("OV_TEST_RUN_SCRIPTS");
        const std::string path = std::string(scripts ? scripts : "samples/runs") + "/" + name;
        if (FileBytes(path).empty()) {
            ADD_FAILURE() << "no run script " << path;
            return -1;
        }
        return RunWithScript(path);
    }
    Band LastName(const std::string& picture) const { return Read(picture, kLastNameTop, kLastNameBottom); }
    Band FirstName(const std::string& picture) const { return Read(picture, kFirstNameTop, kFirstNameBottom); }
    Band Company(const std::string& picture) const { return Read(picture, kCompanyTop, kCompanyBottom); }
    std::string Copy() const { return ProgramFolder() + "/runs/Orvel Sample.ovp12"; }

private:
    Band Read(const std::string& picture, int top, int bottom) const {
        const std::string bytes = FileBytes(mFiles.Append("build/" + picture));
        const IImage::Ptr image = IImage::CreateFromEncodedRawBits(bytes.data(), bytes.size());
        if (!image) {
            ADD_FAILURE() << "no picture " << picture;
            return {};
        }
        return ReadBand(*image, top, bottom);
    }
    std::filesystem::path mWorking;
};

} // namespace

// "Quillfeather" ends near x = 216 in the sample's font; "-Smith" after it
// reaches past 240.
TEST_F(MenuEditsRuns, EditMenuCommandsAndUndoShowInTheEditedFieldAtOnce) {
    ASSERT_EQ(Play("menu-edits.txt"), 0);
    ASSERT_EQ(sEditMenus.size(), 6u);

    const Band selected = LastName("menu-edits-selected.png");
    EXPECT_GT(selected.highlighted, 400) << "the whole name lies on the highlight";
    EXPECT_GT(selected.ink, 0);

    const Band cut = LastName("menu-edits-cut.png");
    EXPECT_EQ(cut.highlighted, 0);
    // Nothing but the caret at the field's start.
    EXPECT_LE(cut.lastInk, kFieldLeft + 3);
    EXPECT_GE(cut.tallest, 12) << "the caret shows";
    EXPECT_EQ(sEditMenus[1].undo.text, u"Undo Cut");

    const Band pasted = LastName("menu-edits-pasted.png");
    EXPECT_EQ(pasted.highlighted, 0);
    EXPECT_GT(pasted.lastInk, 200);
    EXPECT_LT(pasted.lastInk, 222);
    EXPECT_GE(pasted.caret, pasted.lastInk - 1) << "the caret follows the pasted name";
    EXPECT_EQ(sEditMenus[2].undo.text, u"Undo Paste");

    const Band typed = LastName("menu-edits-typed.png");
    EXPECT_GT(typed.lastInk, 240);
    EXPECT_EQ(sEditMenus[3].undo.text, u"Undo Typing");
    EXPECT_TRUE(sEditMenus[3].undo.enabled);

    // Undone by the key and by the menu: the name as it was, the caret after it.
    for (const char* picture : {"menu-edits-undone.png", "menu-edits-menu-undone.png"}) {
        const Band undone = LastName(picture);
        EXPECT_GT(undone.lastInk, 200) << picture;
        EXPECT_LT(undone.lastInk, 222) << picture;
        EXPECT_GE(undone.caret, undone.lastInk - 1) << picture;
    }

    // The item's text and its enabling are one answer at every moment.
    for (size_t i = 0; i < sEditMenus.size(); ++i)
        EXPECT_EQ(sEditMenus[i].undo.text == u"Can't Undo", !sEditMenus[i].undo.enabled) << i;

    EXPECT_EQ(ContactText(Copy(), u"Last Name"), u"Quillfeather");
}

// Undo and Redo are one item each, and each asks the field being edited:
// after an undo the undo item has nothing left and the redo item offers the
// typing again. A Find Again that finds nothing leaves both as they were, and
// Ctrl+Z with nothing to take back types no "z".
TEST_F(MenuEditsRuns, UndoAndRedoEachShowWhatTheFieldWouldTakeBackOrDoAgain) {
    ASSERT_EQ(Play("undo-redo.txt"), 0);
    ASSERT_EQ(sEditMenus.size(), 4u);
    struct Expected {
        const char* picture;
        bool smith;
        const char16_t* undo;
        const char16_t* redo;
    };
    const Expected expected[] = {
        {"undo-redo-nothing.png", false, u"Can't Undo", u"Can't Redo"},
        {"undo-redo-typed.png", true, u"Undo Typing", u"Can't Redo"},
        {"undo-redo-undone.png", false, u"Can't Undo", u"Redo Typing"},
        {"undo-redo-redone.png", true, u"Undo Typing", u"Can't Redo"},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const Band name = LastName(e.picture);
        // "Quillfeather" and the caret after it end by x = 214, where a "z"
        // more reaches 217; "-Smith" after it reaches past 240.
        if (e.smith) {
            EXPECT_GT(name.lastInk, 240) << e.picture;
        } else {
            EXPECT_LE(name.lastInk, 214) << e.picture << ": more than the name";
        }
        const EditMenu& edit = sEditMenus[i];
        EXPECT_EQ(edit.undo.text, e.undo) << e.picture;
        EXPECT_EQ(edit.redo.text, e.redo) << e.picture;
        EXPECT_EQ(edit.undo.enabled, edit.undo.text != u"Can't Undo") << e.picture;
        EXPECT_EQ(edit.redo.enabled, edit.redo.text != u"Can't Redo") << e.picture;
        EXPECT_EQ(edit.undoItems, 1) << e.picture;
    }
    EXPECT_EQ(ContactText(Copy(), u"Last Name"), u"Quillfeather-Smith");
}

// A drag across a field not yet entered enters it and selects what it passed
// over; no text moves, and what is typed replaces the selection.
TEST_F(MenuEditsRuns, ADragAcrossAFieldNotYetEnteredSelectsAndMovesNoText) {
    ASSERT_EQ(Play("drag-select.txt"), 0);
    const Band company = Company("drag-select.png");
    // "Lumenforge " lies on the highlight from the field's start, "Works" after it does not.
    EXPECT_GT(company.highlighted, 400);
    EXPECT_LE(company.firstHighlight, kFieldLeft + 2);
    EXPECT_GT(company.lastHighlight, 205);
    EXPECT_LT(company.lastHighlight, 225);
    EXPECT_EQ(ContactText(Copy(), u"Company"), u"Brightwater Works");
}

TEST_F(MenuEditsRuns, TabSelectsTheWholeValueAndANewRecordTakesTypingInItsFirstField) {
    ASSERT_EQ(Play("tab-entry.txt"), 0);

    const Band entered = LastName("tab-entry-selected.png");
    EXPECT_GT(entered.highlighted, 400) << "Tab selects the whole name";
    const Band replaced = LastName("tab-entry-typed.png");
    EXPECT_EQ(replaced.highlighted, 0);
    EXPECT_LT(replaced.lastInk, 200) << "\"Byrne\" replaced the longer name";

    const Band first = FirstName("tab-entry-new.png");
    EXPECT_GT(first.ink, 0) << "\"Zed\" in the new record's First Name";
    EXPECT_GT(LastName("tab-entry-new.png").ink, 0);
    EXPECT_GT(FirstName("tab-entry-ctrl-n.png").ink, 0);

    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty()) << "no key was refused";
    EXPECT_EQ(ContactText(Copy(), u"First Name", 1), u"Ada");
    EXPECT_EQ(ContactText(Copy(), u"Last Name", 1), u"Byrne");
    EXPECT_EQ(ContactText(Copy(), u"First Name", 51), u"Zed");
    EXPECT_EQ(ContactText(Copy(), u"Last Name", 51), u"Quint");
    EXPECT_EQ(ContactText(Copy(), u"First Name", 52), u"Yara");
}
