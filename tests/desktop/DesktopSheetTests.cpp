// Property sheets, radio groups, the colour picker, the file choosers and the
// other dialog items a person answers on a desktop with a window manager:
// found on the screen, answered with the pointer and the keyboard, and what
// the program did with the answer read back from the screen or from what it
// stored.

#include "DesktopFixture.h"

#include "../platform/mailkit/SmtpSink.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace desktop_test;

// Where the menus and their items lie in the main window's inside.
constexpr int kFileMenuX = 19, kEditMenuX = 58, kFormatMenuX = 211;
constexpr int kPreferencesX = 110, kPreferencesY = 291;  // Edit's last item
constexpr int kFindReplaceX = 110, kFindReplaceY = 240;  // Edit's Find/Replace submenu
constexpr int kFindReplaceItemX = 320;                   // its first item, beside it
constexpr int kTextColorX = 250, kTextColorY = 264;      // Format's Text Color...
constexpr int kOpenX = 60, kOpenY = 37;                  // File's first item
constexpr int kSaveCopyX = 87, kSaveCopyY = 164;         // File's Save a Copy As...
constexpr int kSendMailX = 437, kSendMailY = 568;        // Records' last item
constexpr int kBesideLayoutX = 900, kBesideLayoutY = 60; // in the header, right of the layout's width

class DesktopSheets : public DesktopUnderWindowManager {
protected:
    // An item of a menu of the menu bar chosen with the pointer; the dialog it
    // brings, or none (window 0).
    Box ChooseFromMenu(int menuX, int itemX, int itemY, std::vector<unsigned long>& seen) {
        EXPECT_NE(OpenMenu(menuX).window, 0u) << "the menu never opened";
        Settle();
        ClickIn(itemX, itemY);
        return WaitForNewDialog(seen);
    }

    // A value the program stored among its preferences, as it wrote it; empty
    // when it wrote none.
    std::string StoredValue(const std::string& name) const {
        const std::string text = FileText(mFolder / "config" / "registry.txt");
        const std::string head = "value \"" + name + "\" sz \"";
        const size_t at = text.find(head);
        if (at == std::string::npos) return {};
        const size_t start = at + head.size();
        return text.substr(start, text.find("\"\n", start) - start);
    }

    // A click at a point of a dialog.
    void ClickInDialog(const Box& dialog, int x, int y) const { ClickAt(dialog.x + x, dialog.y + y); }
};

// The Preferences sheet's General page and buttons, from its corner.
constexpr int kUserNameX = 274, kUserNameY = 60;
constexpr int kSheetOkX = 51, kSheetCancelX = 141, kSheetButtonsFromBottom = 26;
constexpr int kPlugInsTabX = 202, kTabsY = 17;
constexpr int kPlugInBoxX = 25, kPlugInBoxY = 62; // the Plug-ins page's first row's check box

// A sheet is kept by Return and by its OK button and dropped by its Cancel
// button: the user name typed on the General page is stored, or not. The
// name's field takes 31 characters: what is typed past them is not taken.
TEST_F(DesktopSheets, APreferencesSheetIsKeptByReturnOrOkAndDroppedByCancel) {
    StartProgram();
    struct Case {
        const char* name;
        const char* confirm; // Return, or the button clicked
        const char* stored;
    };
    for (const Case c :
         {Case{"Ada Keyed", "Return", "Ada Keyed"}, Case{"Ada Clicked", "OK", "Ada Clicked"},
          Case{"Ada Dropped", "Cancel", "Ada Clicked"},
          Case{"Augusta Ada King, Countess of Lovelace", "OK", "Augusta Ada King, Countess of L"}}) {
        SCOPED_TRACE(c.confirm);
        std::vector<unsigned long> seen;
        const Box sheet = ChooseFromMenu(kEditMenuX, kPreferencesX, kPreferencesY, seen);
        ASSERT_NE(sheet.window, 0u) << "Preferences never showed; the program wrote:\n" << Errors();
        Settle();
        ClickInDialog(sheet, kUserNameX, kUserNameY);
        KeysTo(sheet.window, "ctrl+a");
        Tool("xdotool type --delay 30 '" + std::string(c.name) + "'");
        const std::string confirm = c.confirm;
        if (confirm == "Return")
            KeysTo(sheet.window, "Return");
        else
            ClickInDialog(sheet, confirm == "OK" ? kSheetOkX : kSheetCancelX,
                          sheet.height - kSheetButtonsFromBottom);
        ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "Preferences stayed";
        EXPECT_TRUE(WaitFor([&] { return StoredValue("User Name") == c.stored; }, 10s))
            << StoredValue("User Name");
    }
}

// Once a sheet is confirmed the keyboard is the document's again: the
// document's own shortcut Ctrl+L, pressed with nothing clicked since, puts
// the window in layout mode, which shows the layout at its own width: right
// of it lies white where the header's blue stretched across the window.
TEST_F(DesktopSheets, AfterASheetTheDocumentsOwnShortcutsAnswerTheKeyboard) {
    StartProgram();
    std::vector<unsigned long> seen;
    const Box sheet = ChooseFromMenu(kEditMenuX, kPreferencesX, kPreferencesY, seen);
    ASSERT_NE(sheet.window, 0u) << "Preferences never showed; the program wrote:\n" << Errors();
    Settle();
    Tool("xdotool key Return");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "Preferences stayed";
    Settle();
    Tool("xdotool key ctrl+l");
    EXPECT_TRUE(WaitFor(
        [&] { return Screen().At(mOriginX + kBesideLayoutX, mOriginY + kBesideLayoutY) == 0xFFFFFF; }, 20s))
        << "the header still stretches across: Ctrl+L did not reach the document";
}

// The Plug-ins page shows each plug-in with a check box: the sample plug-in's
// box clicked turns it off, and OK stores it off.
TEST_F(DesktopSheets, APlugInsCheckBoxClickedTurnsThePlugInOff) {
    const fs::path plugIn = fs::path(std::getenv("OV_TEST_BIN_DIR")) / "Plug-ins" / "SampleFunctions.so";
    if (!fs::exists(plugIn)) GTEST_SKIP() << "the sample plug-in is not built";
    fs::copy_file(plugIn, mFolder / "program" / "Plug-ins" / "SampleFunctions.so");
    StartProgram();
    std::vector<unsigned long> seen;
    const Box sheet = ChooseFromMenu(kEditMenuX, kPreferencesX, kPreferencesY, seen);
    ASSERT_NE(sheet.window, 0u) << "Preferences never showed; the program wrote:\n" << Errors();
    ClickInDialog(sheet, kPlugInsTabX, kTabsY);
    Settle();
    // The first row's check box, at the list's left edge.
    ClickInDialog(sheet, kPlugInBoxX, kPlugInBoxY);
    Settle();
    ClickInDialog(sheet, kSheetOkX, sheet.height - kSheetButtonsFromBottom);
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "Preferences stayed";
    // The stored list names the plug-ins left on (by their identifiers after
    // a "$"): the sample's, OVSM, is not among them.
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::string enabled = StoredValue("Enabled");
            return !enabled.empty() && enabled.find("OVSM") == std::string::npos;
        },
        10s))
        << StoredValue("Enabled");
}

// Sort Records: Descending order chosen and then Ascending again lets
// Descending go, and the records are sorted ascending: after Ada Quillfeather
// comes the next last name up, whose First Name then takes what is typed.
TEST_F(DesktopSheets, SortRecordsAscendingChosenAfterDescendingSortsAscending) {
    constexpr int kSortRecordsX = 437, kSortRecordsY = 467;
    constexpr int kOrderX = 90, kAscendingY = 228, kDescendingY = 248;
    // The record that follows Quillfeather by last name, ties in the order made.
    std::vector<std::pair<std::string, uint64_t>> byName;
    for (uint64_t record = 1; record <= 50; ++record)
        byName.emplace_back(ContactText(mSolution, u"Last Name", record).ToUTF8(), record);
    std::stable_sort(byName.begin(), byName.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto ada = std::find_if(byName.begin(), byName.end(), [](const auto& p) { return p.second == 1; });
    ASSERT_TRUE(ada != byName.end() && ada + 1 != byName.end());
    const uint64_t next = (ada + 1)->second;
    const std::string nextFirstName = ContactText(mSolution, u"First Name", next).ToUTF8();

    StartProgram();
    std::vector<unsigned long> seen;
    const Box sort = ChooseFromMenu(kRecordsMenuX, kSortRecordsX, kSortRecordsY, seen);
    ASSERT_NE(sort.window, 0u) << "Sort Records never showed; the program wrote:\n" << Errors();
    ClickInDialog(sort, 40, 74); // a row of the field list, for the keyboard
    Tool("xdotool type --delay 60 Last");
    Settle();
    ClickInDialog(sort, 40, 94); // the row found
    ClickInDialog(sort, kOrderX, kDescendingY);
    Settle();
    ClickInDialog(sort, kOrderX, kAscendingY);
    Settle();
    ClickInDialog(sort, 52, 198); // Move
    Settle();
    ClickInDialog(sort, 40, 126); // the sort order's list, where Return is Sort's
    Settle();
    KeysTo(sort.window, "Return");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "Sort Records stayed";
    Settle();
    MarkTheNextRecordAndClose();
    EXPECT_EQ(ContactText(mSolution, u"First Name", next).ToUTF8(), "Sorted" + nextFirstName);
}

// The colour picker's swatches take clicks: Last Name's text selected,
// Format > Text Color... opens the picker, a red swatch clicked picks it and
// OK colours the text with it.
TEST_F(DesktopSheets, AColourSwatchClickedColoursTheSelectedText) {
    // The swatch in the palette's fifth row, seventh column (#CE3B00): the
    // second section's picture stands at (12, 88) from the picker's corner,
    // its swatches 16 pixels apart.
    constexpr int kSwatchX = 12 + 6 * 16 + 7, kSwatchY = 88 + 16 + 7, kPickerOkX = 173, kPickerOkY = 413;
    StartProgram();
    const auto reddish = [&] {
        int red = 0;
        for (uint32_t p : Screen().Region(mOriginX + kLastNameBox[0], mOriginY + kLastNameBox[1],
                                          mOriginX + kLastNameBox[2], mOriginY + kLastNameBox[3]))
            red += ((p >> 16) & 255) > 150 && ((p >> 8) & 255) < 110 && (p & 255) < 80 ? 1 : 0;
        return red;
    };
    ASSERT_EQ(reddish(), 0);
    ClickIn(kLastNameX + 100, kLastNameY);
    Settle();
    KeysTo(mWindow, "ctrl+a");
    std::vector<unsigned long> seen;
    const Box picker = ChooseFromMenu(kFormatMenuX, kTextColorX, kTextColorY, seen);
    ASSERT_NE(picker.window, 0u) << "the colour picker never showed; the program wrote:\n" << Errors();
    Settle();
    ClickInDialog(picker, kSwatchX, kSwatchY);
    Settle();
    ClickInDialog(picker, kPickerOkX, kPickerOkY);
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "the colour picker stayed";
    Tool("xdotool key Tab");
    EXPECT_TRUE(WaitFor([&] { return reddish() > 20; }, 10s)) << "the last name is not in the swatch's red";
}

// Find Next while Find/Replace stays up: the window behind it shows the
// record the word was found in (Corin Halvane's Notes hold "fair"), not the
// first record it showed before.
TEST_F(DesktopSheets, TheWindowBehindFindReplaceShowsTheRecordFindNextFound) {
    constexpr int kFindNextX = 52, kFindNextY = 310;
    StartProgram();
    const auto lastName = [&] {
        return Screen().Region(mOriginX + kLastNameBox[0], mOriginY + kLastNameBox[1],
                               mOriginX + kLastNameBox[0] + 200, mOriginY + kLastNameBox[3]);
    };
    const std::vector<uint32_t> before = lastName();
    ASSERT_NE(OpenMenu(kEditMenuX).window, 0u) << "the Edit menu never opened";
    Settle();
    // Along the submenu's row to its first item.
    Tool("xdotool mousemove " + std::to_string(mOriginX + kFindReplaceX) + " " +
         std::to_string(mOriginY + kFindReplaceY));
    Settle();
    ClickIn(kFindReplaceItemX, kFindReplaceY);
    std::vector<unsigned long> seen;
    const Box find = WaitForNewDialog(seen);
    ASSERT_NE(find.window, 0u) << "Find/Replace never showed; the program wrote:\n" << Errors();
    Settle();
    Tool("xdotool type --delay 30 fair");
    ClickInDialog(find, kFindNextX, kFindNextY);
    EXPECT_TRUE(WaitFor([&] { return lastName() != before; }, 15s))
        << "the window behind still shows the first record";
    EXPECT_EQ(ShownDialogs().size(), 1u) << "Find/Replace went";
}

// The save chooser: Return in the name saves there.
TEST_F(DesktopSheets, ReturnInTheSaveChoosersNameSaves) {
    const fs::path copy = mFolder / "returned copy.ovp12";
    StartProgram();
    std::vector<unsigned long> seen;
    const Box chooser = ChooseFromMenu(kFileMenuX, kSaveCopyX, kSaveCopyY, seen);
    ASSERT_NE(chooser.window, 0u) << "the chooser never showed; the program wrote:\n" << Errors();
    Settle();
    KeysTo(chooser.window, "ctrl+a");
    Tool("xdotool type --delay 20 '" + copy.string() + "'");
    KeysTo(chooser.window, "Return");
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "the chooser stayed";
    EXPECT_TRUE(WaitFor([&] { return fs::exists(copy); })) << "no copy was written";
}

// File > Open's chooser offers every kind of file Open reads, each on its
// own, and all files: its type list's pop-up holds nine rows, not two.
TEST_F(DesktopSheets, TheOpenChooserOffersEachKindOfFileOpenReads) {
    constexpr int kTypeListFromRight = 134, kTypeListFromBottom = 70;
    StartProgram();
    std::vector<unsigned long> seen;
    const Box chooser = ChooseFromMenu(kFileMenuX, kOpenX, kOpenY, seen);
    ASSERT_NE(chooser.window, 0u) << "the chooser never showed; the program wrote:\n" << Errors();
    Settle();
    // The type list at the chooser's bottom right.
    ClickInDialog(chooser, chooser.width - kTypeListFromRight, chooser.height - kTypeListFromBottom);
    std::vector<Box> popups;
    ASSERT_TRUE(WaitFor([&] { return !(popups = ShownPopups()).empty(); }, 15s))
        << "the type list never opened";
    Settle();
    popups = ShownPopups();
    ASSERT_FALSE(popups.empty());
    // Two rows take some 60 pixels, nine well over twice that.
    EXPECT_GE(popups.front().height, 150) << "the type list holds fewer rows than the kinds Open reads";
    Tool("xdotool key Escape");
    KeysTo(chooser.window, "Escape");
}

// Send Mail's message has lines: Return in it breaks the line, and the mail
// sent straight to the server keeps both lines in its body.
TEST_F(DesktopSheets, SendMailsMessageKeepsTheLinesTypedIntoIt) {
    // Send Mail's items from its corner, and SMTP Options' encryption and OK.
    constexpr int kSmtpRadioX = 34, kSmtpRadioY = 58, kSmtpOptionsX = 70, kSmtpOptionsY = 95;
    constexpr int kToX = 260, kToY = 127, kMessageX = 260, kMessageY = 270, kSendFromRight = 143,
                  kSendFromBottom = 26;
    constexpr int kEncryptionX = 268, kEncryptionY = 113, kSmtpOkX = 277, kSmtpOkY = 294;
    SmtpSink sink;
    ASSERT_TRUE(sink.IsRunning());
    StartProgram();
    std::vector<unsigned long> seen;
    const Box mail = ChooseFromMenu(kRecordsMenuX, kSendMailX, kSendMailY, seen);
    ASSERT_NE(mail.window, 0u) << "Send Mail never showed; the program wrote:\n" << Errors();
    Settle();
    ClickInDialog(mail, kSmtpRadioX, kSmtpRadioY);
    Settle();
    ClickInDialog(mail, kSmtpOptionsX, kSmtpOptionsY);
    const Box options = WaitForNewDialog(seen);
    ASSERT_NE(options.window, 0u) << "SMTP Options never showed";
    Settle();
    // The sender's address has the keyboard; the server and the port follow.
    Tool("xdotool type --delay 20 orvel@example.com");
    Tool("xdotool key Tab");
    Tool("xdotool type --delay 20 127.0.0.1");
    Tool("xdotool key Tab ctrl+a");
    Tool("xdotool type --delay 20 " + std::to_string(sink.Port()));
    // No encryption, the first row: nothing leaves the computer.
    ClickInDialog(options, kEncryptionX, kEncryptionY);
    ASSERT_TRUE(WaitFor([&] { return !ShownPopups().empty(); }, 15s)) << "the encryption list never opened";
    Settle();
    Tool("xdotool key Home Return");
    Settle();
    ClickInDialog(options, kSmtpOkX, kSmtpOkY);
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().size() == 1; })) << "SMTP Options stayed";
    ClickInDialog(mail, kToX, kToY);
    Tool("xdotool type --delay 20 '\"office@example.com\"'");
    // The message is a calculation: a text over two lines.
    ClickInDialog(mail, kMessageX, kMessageY);
    Tool("xdotool type --delay 20 '\"First line'");
    Tool("xdotool key Return");
    Tool("xdotool type --delay 20 'Second line\"'");
    Settle();
    ASSERT_EQ(ShownDialogs().size(), 1u) << "Return in the message ended the dialog";
    ClickInDialog(mail, mail.width - kSendFromRight, mail.height - kSendFromBottom);
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs().empty(); })) << "Send Mail stayed";
    const std::optional<std::string> message = sink.Message(1, 20000);
    ASSERT_TRUE(message.has_value()) << "no mail came; the program wrote:\n" << Errors();
    EXPECT_NE(message->find("First line"), std::string::npos) << *message;
    EXPECT_NE(message->find("Second line"), std::string::npos) << *message;
    EXPECT_EQ(message->find("First lineSecond line"), std::string::npos)
        << "the lines ran together: " << *message;
}

} // namespace
