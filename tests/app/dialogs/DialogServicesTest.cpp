/*
 * Tests of the services dialogs are built from: edit fields, pop-ups, drawn buttons, sample areas,
 * resizing, modal wrappers, alerts and unique names. Most tests follow one path: install a
 * resource module, queue the scripted user's answers, then run a ControlsDialog whose set-up
 * function attaches the controls and checks them while the window is up. After DoModal the test
 * reads what the dialog kept and which alerts the transcript holds. The answers and the transcript
 * are shared state, so a test with several cases that reads the transcript resets both before each
 * case, and answers must be queued in the order the windows appear.
 */
#include "ui/dialogs/DialogTestSupport.h"

#include "app/OVAppSession.h"
#include "dbcore/DBCatalog.h"
#include "dbcore/DBFieldCatalog.h"
#include "dbcore/DBTableAliasCatalog.h"
#include "dbcore/DBTableCatalog.h"
#include "dbcore/KTFile.h"
#include "dbcore/KTKeyConstants.h"
#include "platkit/XMenu.h"
#include "platkit/XDialogPositionList.h"
#include "platkit/XSound.h"
#include "win/RegistryStore.h"
#include "win/WinKeyState.h"
#include "testing/TemporaryFolder.h"
#include "ui/dialogs/ByIDItemMenu.h"
#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/ColourPicker.h"
#include "ui/dialogs/DialogControls.h"
#include "ui/dialogs/ModalDialogs.h"
#include "ui/dialogs/RecoverySummaries.h"
#include "ui/dialogs/UniqueNames.h"
#include "viewkit/IImage.h"
#include "viewkit/RasterGraphics.h"

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

using Quarn::DialogItemKind;
using Quarn::DialogTemplate;

namespace {

constexpr uint32_t kControlsTemplate = 30101;
enum : int { kEditItem = 11, kPopupItem = 12, kLabelItem = 13, kBevelItem = 14 };

// One dialog for most tests below. Items 1 and 2 have the values of IDOK and IDCANCEL, so the
// scripted answers Button(IDOK) and Button(IDCANCEL) press them; items 11 to 14 are bare windows
// that the tests give a control of the kind they need.
DialogTemplate ControlsTemplate() {
    return {300,
            200,
            "Controls",
            {{kLabelItem, DialogItemKind::kStatic, 0, true, true, "Sort by:"},
             {kEditItem, DialogItemKind::kEdit, 0, true, true, ""},
             {kPopupItem, DialogItemKind::kCombo, 0, true, true, ""},
             {kBevelItem, DialogItemKind::kButton, 0, true, true, ""},
             {1, DialogItemKind::kDefaultButton, 0, true, true, "OK"},
             {2, DialogItemKind::kButton, 0, true, true, "Cancel"}}};
}

// A dialog whose set-up the test gives, and that notes what its controls held
// when OK was pressed.
class ControlsDialog : public COVDialog {
public:
    // The set-up runs later, inside DoModal, so what it captures by reference has to live until
    // DoModal returns.
    explicit ControlsDialog(std::function<void(ControlsDialog&)> setUp)
        : COVDialog(kControlsTemplate), mSetUp(std::move(setUp)) {}
    // The base class goes first because the set-up attaches controls to windows that must exist by
    // then. The focus moves to the edit last, after the set-up has given it its control. Checks
    // made in a test's set-up function therefore run in the middle of DoModal.
    BOOL OnInitDialog() override {
        const BOOL result = COVDialog::OnInitDialog();
        mSetUp(*this);
        GotoDlgCtrl(kEditItem);
        return result;
    }
    // When a field refuses its text, UpdateData returns false and the dialog stays open with
    // nothing recorded. Otherwise the casts pick out the controls a test attached: with a plain
    // edit, value stays -1, and without a pop-up, chosen stays -1.
    void OnOK() override {
        if (!UpdateData(TRUE)) return;
        if (auto* whole = dynamic_cast<COVWholeEditCtl*>(GetCtl(kEditItem))) value = whole->GetValue();
        if (auto* popup = dynamic_cast<COVPopupCtl*>(GetCtl(kPopupItem))) chosen = popup->GetSelectedItem();
        EndDialog(IDOK);
    }
    // The hook hears a command before the base class handles it, so it sees the control's state as
    // it was when the command was sent.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (onCommand) onCommand(LOWORD(wParam), HIWORD(wParam));
        return COVDialog::OnCommand(wParam, lParam);
    }
    // Both start at -1, which no case below expects from an accepted control, so -1 after the run
    // means nothing was read.
    int64_t value{-1};
    int32_t chosen{-1};
    std::function<void(int, int)> onCommand;

private:
    std::function<void(ControlsDialog&)> mSetUp;
};

class DialogServicesTest : public DialogTest::Fixture {
protected:
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        // The module every test here starts with, unless it installs another. Template 10000 is
        // there for the alerts, and the texts with ^1 and ^2 are the messages they show once their
        // markers are filled. Image 7 exists but its bytes are no picture, which lets tests tell a
        // missing image from one that cannot be read.
        UseModule({DialogTest::Template(kControlsTemplate, ControlsTemplate()),
                   DialogTest::Template(10000, DialogTest::AlertTemplate("", 1)),
                   DialogTest::Template(CRequestNewNameDlog::kTemplate,
                                        {300,
                                         110,
                                         "New Name",
                                         {{100, DialogItemKind::kEdit, 0, true, true, ""},
                                          {1, DialogItemKind::kDefaultButton, 0, true, true, "OK"},
                                          {2, DialogItemKind::kButton, 0, true, true, "Cancel"}}}),
                   DialogTest::Text(129, 113, "Please enter a name."),
                   DialogTest::Text(329, 19, "At most ^1 characters."),
                   DialogTest::Text(329, 77, "A number from ^1 to ^2."),
                   DialogTest::Text(329, 466, " Copy"),
                   {Quarn::ResourceModule::Kind::kImage, 0, 7, {}, "png bytes"}});
    }
    // The texts of the alerts shown, in order.
    static std::vector<std::u16string> AlertTexts() {
        // The transcript also holds dialogs that are not alerts; these are passed over, so an
        // empty result means that no message was shown, not that no window was.
        std::vector<std::u16string> texts;
        for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
            if (entry.shown.kind == Testing::ShownKind::kAlert) texts.push_back(entry.shown.text);
        return texts;
    }
};

// Each case types a text and presses OK once. An accepted text closes the dialog with IDOK; a
// refused one leaves it open, so the run ends in IDCANCEL with value still -1. The blanks of " 42
// " do not count against the number, and "123456" in a field of 5 characters is told of its length
// rather than of its range, so the length is checked first.
TEST_F(DialogServicesTest, EditFieldsRefuseTextsBeyondTheirLimitOrRange) {
    struct Case {
        const char16_t* typed;
        bool whole;
        int result;
        int64_t value;
        const char16_t* alert;
    };
    const Case cases[] = {
        {u"abcde", false, IDOK, -1, nullptr},
        {u"abcdef", false, IDCANCEL, -1, u"At most 5 characters."},
        {u" 42 ", true, IDOK, 42, nullptr},
        {u"101", true, IDCANCEL, -1, u"A number from 1 to 100."},
        {u"4x", true, IDCANCEL, -1, u"A number from 1 to 100."},
        {u"123456", true, IDCANCEL, -1, u"At most 5 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        // Clears the transcript of the case before, so that alerts.front() is this case's first
        // message.
        Testing::ScriptedUser::Reset();
        Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK).SetItem(kEditItem, c.typed));
        ControlsDialog dialog([&](ControlsDialog& d) {
            if (c.whole)
                ASSERT_NE(AttachWholeEditCtl(d, kEditItem, 7, 1, 100, 5), nullptr);
            else
                ASSERT_NE(AttachEditCtl(d, kEditItem, 5), nullptr);
            // A whole-number field shows its starting value, 7, as soon as it is attached; a plain
            // field starts empty.
            EXPECT_EQ(d.GetDlgItemText(kEditItem), c.whole ? u"7" : u"");
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.value, c.value);
        const std::vector<std::u16string> alerts = AlertTexts();
        if (c.alert) {
            // The refusal is said, and the dialog stays open on every OK that follows.
            ASSERT_FALSE(alerts.empty());
            EXPECT_EQ(alerts.front(), c.alert);
        } else {
            EXPECT_TRUE(alerts.empty());
        }
    }
}

// Sends keys one at a time to a field with a given text and selection, then compares the text, the
// number of beeps and the alert. A refused key beeps and leaves the text as it was; a full plain
// field shows the alert instead of beeping.
TEST_F(DialogServicesTest, TypedKeysAreFilteredPerKindAndTheLimitIsSaidAsItIsReached) {
    enum Kind { kPlain, kWhole, kReal };
    struct Case {
        Kind kind;
        int64_t minimum;      // number fields; plain fields take it as their text limit
        char16_t separator;   // decimal fields
        const char16_t* text; // before typing, with the selection below
        int32_t selStart;
        int32_t selEnd;
        const char16_t* typed;
        bool inputMethod; // typed through an input method
        const char16_t* after;
        int beeps;
        const char16_t* alert;
    };
    const Case cases[] = {
        // A minus sign only where the range has negative numbers, and once.
        {kWhole, 0, 0, u"12", 2, 2, u"-", false, u"12", 1, nullptr},
        {kWhole, -10, 0, u"", 0, 0, u"-5", false, u"-5", 0, nullptr},
        {kWhole, -10, 0, u"-5", 2, 2, u"-", false, u"-5", 1, nullptr},
        {kWhole, -10, 0, u"-5", 0, 1, u"-", false, u"-5", 0, nullptr},
        {kWhole, 0, 0, u"", 0, 0, u"4a.2", false, u"42", 2, nullptr},
        {kWhole, 0, 0, u"", 0, 0, u"\uFF11\uFF12", true, u"12", 0, nullptr},
        // The locale's decimal separator, once; another separator is refused.
        {kReal, 0, u',', u"", 0, 0, u"1,5,.", false, u"1,5", 2, nullptr},
        {kReal, 0, u'.', u"", 0, 0, u"3\uFF0E5", true, u"3.5", 0, nullptr},
        {kReal, 0, u'.', u"2.5", 0, 3, u".", false, u".", 0, nullptr},
        // No room left: nothing goes in, all is selected and the limit is said.
        {kPlain, 3, 0, u"abc", 3, 3, u"d", false, u"abc", 0, u"At most 3 characters."},
        {kPlain, 3, 0, u"abc", 1, 2, u"X", false, u"aXc", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Quarn::unistring(c.typed).ToUTF8() + " into " + Quarn::unistring(c.text).ToUTF8());
        Testing::ScriptedUser::Reset();
        XSound::ResetBeepCount();
        // The alert comes up during the set-up, while the dialog's own loop has yet to ask for an
        // answer, so its OK has to be queued ahead of the dialog's Cancel.
        if (c.alert) Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK));
        Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
        COVEditCtl* edit = nullptr;
        Quarn::unistring after;
        int32_t selStart = -1;
        int32_t selEnd = -1;
        ControlsDialog dialog([&](ControlsDialog& d) {
            if (c.kind == kWhole) {
                // The last argument is the text limit. With 0 the field still takes "-5" and "42",
                // so 0 stands for no limit and not for a field without room.
                edit = AttachWholeEditCtl(d, kEditItem, 0, c.minimum, 100, 0);
            } else if (c.kind == kReal) {
                auto* real = AttachRealEditCtl(d, kEditItem, 0, double(c.minimum), 100, 2);
                // The separator is set here rather than left to the machine's locale, so the cases
                // give the same result everywhere. In "1,5,." the second comma and the point are
                // both refused, which makes the two beeps expected.
                real->SetDecimalSeparator(c.separator);
                edit = real;
            } else {
                edit = AttachEditCtl(d, kEditItem, uint32_t(c.minimum));
            }
            ASSERT_NE(edit, nullptr);
            // Replaces the starting value the attach call put in, and has to come before the
            // selection, which counts positions in this text.
            edit->SetText(c.text);
            edit->SetSelection(c.selStart, c.selEnd);
            // One message for each UTF-16 unit. Characters from an input method arrive as
            // WM_IME_CHAR, and full-width digits and the full-width point come out as their plain
            // forms: U+FF11 U+FF12 reads "12".
            for (const char16_t* key = c.typed; *key; ++key)
                ::SendMessageW(edit->m_hWnd, c.inputMethod ? WM_IME_CHAR : WM_CHAR, WPARAM(*key), 1);
            // Text and selection are read here, as the edit's window is gone once DoModal returns.
            after = edit->GetText();
            DWORD from = 0;
            DWORD to = 0;
            ::SendMessageW(edit->m_hWnd, EM_GETSEL, WPARAM(&from), LPARAM(&to));
            selStart = int32_t(from);
            selEnd = int32_t(to);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(XSound::GetBeepCount(), c.beeps);
        const std::vector<std::u16string> alerts = AlertTexts();
        if (c.alert) {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts.front(), c.alert);
            // With the limit reached the whole text is selected, 0 to 3 for "abc", so the next key
            // typed would replace it.
            EXPECT_EQ(selStart, 0);
            EXPECT_EQ(selEnd, int32_t(after.size()));
        } else {
            EXPECT_TRUE(alerts.empty());
        }
    }

    // A decimal field reads and shows its locale's separator, and may let 0
    // pass outside its range.
    Testing::ScriptedUser::Reset();
    // 0 lies outside the field's range of 1 to 10, so without SetZeroPasses this OK would be
    // refused with an alert.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK).SetItem(kEditItem, u"0"));
    bool zeroPassed = false;
    ControlsDialog zero([&](ControlsDialog& d) {
        COVRealEditCtl* real = AttachRealEditCtl(d, kEditItem, 2.25, 1, 10, 2);
        real->SetDecimalSeparator(u',');
        // Written again once the separator is known, since the attach call put 2.25 in before the
        // comma was set.
        real->SetValue(2.25);
        EXPECT_EQ(real->GetText(), u"2,25");
        real->SetText(u"7,5");
        EXPECT_EQ(real->GetValue(), 7.5);
        real->SetZeroPasses(true);
    });
    EXPECT_EQ(zero.DoModal(), IDOK);
    zeroPassed = AlertTexts().empty();
    EXPECT_TRUE(zeroPassed);
}

// Runs its checks within one dialog: the attach calls on a missing item, on an item that already
// has a control, and on one whose control has to change kind; then what a whole-number field reads
// and selects.
TEST_F(DialogServicesTest, WholeEditValuesAreKeptWithinTheRangeAndMissingItemsGetNoControl) {
    ControlsDialog dialog([](ControlsDialog& d) {
        // The template has no item 99. The caller gets null to test for, and no control is made.
        EXPECT_EQ(AttachWholeEditCtl(d, 99, 1, 0, 9, 3), nullptr);
        EXPECT_EQ(AttachEditCtl(d, 99, 3), nullptr);
        // A plain edit asked to be a whole-number edit is made one anew.
        COVEditCtl* plain = AttachEditCtl(d, kEditItem, 10);
        ASSERT_NE(plain, nullptr);
        // The same kind asked for again gives back the control already there, with the new limit
        // of 12 put in place of 10.
        EXPECT_EQ(AttachEditCtl(d, kEditItem, 12), plain);
        EXPECT_EQ(plain->GetTextLimit(), 12u);
        // The bounds are given the wrong way round, 10 before -10, and come out in order. From
        // here on the item's control is a new object, so the pointer in plain is not used again.
        COVWholeEditCtl* whole = AttachWholeEditCtl(d, kEditItem, 50, 10, -10, 4);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(d.GetCtl(kEditItem), whole);
        EXPECT_EQ(whole->GetMinimum(), -10);
        EXPECT_EQ(whole->GetMaximum(), 10);
        // A value outside the range reads as the nearer bound: 50 gives 10 and -99 gives -10. A
        // text that is no number, such as "x", reads as the minimum.
        const std::pair<const char16_t*, int64_t> reads[] = {{u"50", 10}, {u"-99", -10}, {u"3", 3}, {u"x", -10}};
        for (const auto& [text, value] : reads) {
            whole->SetText(text);
            EXPECT_EQ(whole->GetValue(), value);
        }
        whole->SetText(u"12345");
        // An end of -1 reaches to the end of the text, so 2 to -1 in "12345" selects 2 to 5.
        SetEditCtlSelection(d, kEditItem, 2, -1);
        EXPECT_EQ(whole->GetSelectionStart(), 2);
        EXPECT_EQ(whole->GetSelectionEnd(), 5);
        // A start past the end is brought back to the end: 9 to 1 leaves an empty selection at 1.
        SetEditCtlSelection(d, kEditItem, 9, 1);
        EXPECT_EQ(whole->GetSelectionStart(), 1);
        EXPECT_EQ(whole->GetSelectionEnd(), 1);
    });
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// Fills a pop-up from a menu. Items count from 1 and the user's rows from 0, so row 0 is item 1.
// Item 2 is a separator, item 3 is disabled and item 4 is checked, so a pick can end on items 1
// and 4 alone.
TEST_F(DialogServicesTest, PopupsOfferTheMenusItemsAndTakeOnlyWhatCanBeChosen) {
    XMenu menu(0);
    menu.AppendItem(0xA800, u"Creation order");
    menu.AppendSeparator();
    menu.AppendItem(0xA801, u"Name");
    menu.AppendItem(0xA802, u"Custom order");
    menu.EnableCommand(0xA801, false);
    menu.CheckCommand(0xA802, true);

    struct Case {
        int row;        // what the user picks, rows from 0; -2 picks nothing
        int32_t chosen; // the item read on OK, from 1
    };
    // Rows 1 and 2 are the separator and the disabled item, and row 7 is past the end; each of
    // these picks leaves item 4 selected, as does picking nothing.
    for (const Case& c : {Case{-2, 4}, Case{0, 1}, Case{1, 4}, Case{2, 4}, Case{7, 4}}) {
        SCOPED_TRACE(c.row);
        Testing::ScriptedUser::Reset();
        Testing::Answer answer = Testing::Answer::Button(IDOK);
        if (c.row != -2) answer.SetItem(kPopupItem, c.row);
        Testing::ScriptedUser::Queue(answer);
        ControlsDialog dialog([&](ControlsDialog& d) {
            COVPopupCtl* popup = AttachPopupCtl(d, kPopupItem);
            ASSERT_NE(popup, nullptr);
            // The separator takes a row of its own with an empty text, so item numbers stay in
            // step with the menu's positions.
            ASSERT_TRUE(popup->SetItems(kLabelItem, 4, menu));
            EXPECT_EQ(popup->GetItemCount(), 4);
            EXPECT_EQ(d.GetItemRows(kPopupItem),
                      (std::vector<std::u16string>{u"Creation order", u"", u"Name", u"Custom order"}));
            EXPECT_TRUE(popup->IsItemSeparator(2));
            EXPECT_FALSE(popup->IsItemEnabled(3));
            EXPECT_TRUE(popup->IsItemChecked(4));
            EXPECT_EQ(popup->GetItemCommand(4), 0xA802u);
            EXPECT_EQ(popup->GetSelectedItem(), 4);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.chosen, c.chosen);
    }

    // The code's own choices follow the same rule; 0 chooses nothing.
    ControlsDialog dialog([&](ControlsDialog& d) {
        COVPopupCtl* popup = AttachPopupCtl(d, kPopupItem);
        // Item 3 is disabled, so asking for it as the first selection leaves nothing selected,
        // which reads as 0.
        ASSERT_TRUE(popup->SetItems(0, 3, menu));
        EXPECT_EQ(popup->GetSelectedItem(), 0);
        EXPECT_TRUE(popup->SetSelectedItem(1));
        // A refused choice returns false and keeps the earlier one: neither the separator, item 2,
        // nor item 5, past the end, moves the selection off item 1.
        EXPECT_FALSE(popup->SetSelectedItem(2));
        EXPECT_FALSE(popup->SetSelectedItem(5));
        EXPECT_EQ(popup->GetSelectedItem(), 1);
        EXPECT_TRUE(popup->SetSelectedItem(0));
        EXPECT_EQ(popup->GetSelectedItem(), 0);
    });
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
    dialog.DoModal();
}

// Sends arrow keys to a pop-up with items that cannot be chosen, and counts the notices its dialog
// gets. A key with nowhere to go keeps the selection and sends no notice.
TEST_F(DialogServicesTest, PopupArrowKeysPassItemsThatCannotBeChosen) {
    // Items of the program's own: a separator (a lone "-"), a greyed item.
    const std::vector<COVPopupCtl::Entry> entries = {
        {u"First"}, {u"-"}, {u"Greyed", false}, {u"Second"}, {u"Last greyed", false}};
    struct Case {
        int32_t from;  // the item selected before the key
        WPARAM key;
        int32_t to;    // the item selected after it
        int heard;     // how often the dialog heard of a pick
    };
    const Case cases[] = {
        {1, VK_DOWN, 4, 1},  // over the separator and the greyed item
        {1, VK_RIGHT, 4, 1}, // right moves as down does
        {4, VK_UP, 1, 1},
        {4, VK_DOWN, 4, 0},  // only a greyed item after it: nothing moves
        {1, VK_UP, 1, 0},
        {0, VK_DOWN, 1, 1},  // from nothing chosen, the first that may be
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        int heard = 0;
        int32_t to = -1;
        ControlsDialog dialog([&](ControlsDialog& d) {
            COVPopupCtl* popup = AttachPopupCtl(d, kPopupItem);
            ASSERT_NE(popup, nullptr);
            ASSERT_TRUE(popup->SetItems(c.from, entries));
            ASSERT_EQ(popup->GetSelectedItem(), c.from);
            // Code 1 is CBN_SELCHANGE, the notice a combo box sends when the user changes its
            // selection. The hook is set after SetItems, so the first selection is not counted.
            d.onCommand = [&](int id, int code) { heard += id == kPopupItem && code == 1 ? 1 : 0; };
            popup->SendMessage(WM_KEYDOWN, c.key, 0);
            to = popup->GetSelectedItem();
        });
        Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
        dialog.DoModal();
        EXPECT_EQ(to, c.to);
        EXPECT_EQ(heard, c.heard);
    }

    // An empty text keeps its row with a no-break space; cleared, nothing is
    // selected; a greyed item cannot be chosen until it is enabled again.
    ControlsDialog dialog([&](ControlsDialog& d) {
        COVPopupCtl* popup = AttachPopupCtl(d, kPopupItem);
        ASSERT_TRUE(popup->SetItems(1, entries));
        // The five entries above make this item 6.
        popup->AppendItem(u"");
        EXPECT_EQ(popup->GetItemText(6), u"\u00A0");
        EXPECT_FALSE(popup->SetSelectedItem(3));
        EXPECT_TRUE(popup->EnableItem(3, true));
        EXPECT_TRUE(popup->SetSelectedItem(3));
        // There is no item 7, so enabling it reports false.
        EXPECT_FALSE(popup->EnableItem(7, true));
        popup->ClearItems();
        EXPECT_EQ(popup->GetItemCount(), 0);
        EXPECT_EQ(popup->GetSelectedItem(), 0);
    });
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
    dialog.DoModal();
}

// A filled pop-up's rows are the font's even ascent and two pixels high, and
// its list drops two rows taller than its items, ten rows at most, under the
// field, which keeps its own height.
TEST_F(DialogServicesTest, APopupsListDropsTwoRowsTallerThanItsItemsAndTenAtMost) {
    // The height depends on the font, so the test asks for it and checks its form, even and more
    // than the two extra pixels, rather than a set number.
    const int32_t row = COVPopupCtl::GetRowHeight();
    EXPECT_EQ(row % 2, 0);
    EXPECT_GT(row, 2);
    struct Case {
        int items;
        int rows; // what the dropped list is tall enough for
    };
    // The rows follow min(items + 2, 10): 7 items give 9, 8 give 10, and 9 or 40 stay at 10. Even
    // an empty list drops 2 rows.
    for (const Case& c : {Case{0, 2}, Case{1, 3}, Case{7, 9}, Case{8, 10}, Case{9, 10}, Case{40, 10}}) {
        SCOPED_TRACE(c.items);
        std::vector<COVPopupCtl::Entry> entries;
        for (int i = 0; i < c.items; ++i) entries.push_back({u"Item " + Quarn::unistring::FromUTF8(std::to_string(i))});
        ControlsDialog dialog([&](ControlsDialog& d) {
            COVPopupCtl* popup = AttachPopupCtl(d, kPopupItem);
            ASSERT_NE(popup, nullptr);
            RECT field{};
            ::GetWindowRect(popup->m_hWnd, &field);
            ASSERT_TRUE(popup->SetItems(0, entries));
            // With -1 the message asks for the height of the field itself, with 0 for that of the
            // list's rows; both are to be the same.
            EXPECT_EQ(popup->SendMessage(CB_GETITEMHEIGHT, WPARAM(-1), 0), row);
            EXPECT_EQ(popup->SendMessage(CB_GETITEMHEIGHT, 0, 0), row);
            RECT dropped{};
            // The rectangle comes in screen coordinates, as GetWindowRect gives them, so its top
            // can be compared with the field's bottom.
            popup->SendMessage(CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&dropped));
            EXPECT_EQ(dropped.bottom - dropped.top, c.rows * row);
            EXPECT_EQ(dropped.top, field.bottom);
            RECT after{};
            ::GetWindowRect(popup->m_hWnd, &after);
            // Measured again because filling the pop-up sets row heights and the size of the list,
            // neither of which may change the height of the closed field.
            EXPECT_EQ(after.bottom - after.top, field.bottom - field.top);
        });
        Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
        dialog.DoModal();
    }
}

// Walks one bevel button through its settings. A setter returns false for a value it does not take
// and leaves the earlier setting in force.
TEST_F(DialogServicesTest, BevelButtonsTakeTheirImageAndModes) {
    ControlsDialog dialog([](ControlsDialog& d) {
        CWXBevelButton* button = AttachBevelButton(d, kBevelItem);
        ASSERT_NE(button, nullptr);
        // The module has no image 8, so the button stays without one.
        EXPECT_FALSE(button->SetBitmap(8, 0xFF00FF));
        EXPECT_FALSE(button->HasImage());
        // Image 7 is found in the module, and that is enough for success here: its bytes are not a
        // picture, yet the button counts as having an image and keeps its number.
        EXPECT_TRUE(button->SetBitmap(7, 0xFF00FF));
        EXPECT_TRUE(button->HasImage());
        EXPECT_EQ(button->GetImageId(), 7u);
        EXPECT_TRUE(button->SetDrawMode(CWXBevelButton::kDropDown));
        // 3 is not a draw mode and -1 is not a press mode; the drop-down mode set just before is
        // still there afterwards.
        EXPECT_FALSE(button->SetDrawMode(3));
        EXPECT_FALSE(button->SetPressMode(-1));
        EXPECT_EQ(button->GetDrawMode(), CWXBevelButton::kDropDown);
        EXPECT_TRUE(button->SetPressMode(CWXBevelButton::kToggle));
        d.CheckDlgButton(kBevelItem, BST_CHECKED);
        EXPECT_TRUE(button->IsPressed());
        // A push button cannot stay down, so leaving the toggle mode also clears the checked
        // state.
        EXPECT_TRUE(button->SetPressMode(CWXBevelButton::kPushButton));
        EXPECT_FALSE(button->IsPressed());
        // The results match the state before each call: true for a button that was enabled, then
        // false for one that was disabled.
        EXPECT_TRUE(EnableAndRedraw(button, false));
        EXPECT_FALSE(EnableAndRedraw(button, true));
    });
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
    dialog.DoModal();
}

// The button tells where it was pressed through IsDropDownPressed, which its owner has to read
// while handling the click, since the state is gone after the mouse button is released. The
// presses fall on both sides of the line between the two parts.
TEST_F(DialogServicesTest, AMenuButtonTellsAPressOfItsDropDownPartFromOneOfItsMainPart) {
    std::vector<bool> heard; // the drop-down part's state at each click
    CWXBevelButton* button = nullptr;
    ControlsDialog dialog([&](ControlsDialog& d) {
        button = AttachBevelButton(d, kBevelItem);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->SetPressMode(CWXBevelButton::kMenuButton));
        ::MoveWindow(button->GetSafeHwnd(), 10, 10, 90, 24, FALSE);
        RECT client{};
        ::GetClientRect(button->GetSafeHwnd(), &client);
        // Makes sure that the button is wide enough for x = 2 to lie in the main part.
        ASSERT_GT(client.right, 2 * CWXBevelButton::kDropDownWidth);
        struct Press {
            int x;
            bool dropDown;
        };
        // The drop-down part is the rightmost kDropDownWidth pixels: its first column is right -
        // kDropDownWidth, and the column one further left already belongs to the main part.
        for (const Press press :
             {Press{int(client.right) - 1, true},
              Press{int(client.right) - CWXBevelButton::kDropDownWidth, true},
              Press{int(client.right) - CWXBevelButton::kDropDownWidth - 1, false}, Press{2, false}}) {
            // A mouse message packs x into the low word and y into the high word; y is 5 for all
            // the presses.
            button->SendMessage(WM_LBUTTONDOWN, 0, LPARAM(uint32_t(uint16_t(press.x)) | (5u << 16)));
            EXPECT_EQ(button->IsDropDownPressed(), press.dropDown) << press.x;
            button->SendMessage(WM_LBUTTONUP, 0, LPARAM(uint32_t(uint16_t(press.x)) | (5u << 16)));
            EXPECT_FALSE(button->IsDropDownPressed());
        }
        // The down arrow key counts as a press of the drop-down part. No button release follows to
        // end it, so the state lasts until ClearPressedState is called.
        button->SendMessage(WM_KEYDOWN, WPARAM(VK_DOWN), 0);
        EXPECT_TRUE(button->IsDropDownPressed());
        button->ClearPressedState();
        EXPECT_FALSE(button->IsDropDownPressed());
    });
    // Set before DoModal, as the clicks come during the set-up. The button's own variable lives
    // outside the dialog so that both functions can reach it.
    dialog.onCommand = [&](int id, UINT code) {
        if (id == kBevelItem && code == BN_CLICKED) heard.push_back(button->IsDropDownPressed());
    };
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
    dialog.DoModal();
    // One entry for each click: two in the drop-down part, two in the main part, and the one from
    // the key.
    EXPECT_EQ(heard, (std::vector<bool>{true, true, false, false, true}));
}

// Checks the two ways of greying on single pixels. Fractions are dropped: green on the face gives
// (149.7 + 255) / 2 = 202.3, stored as 202 or 0xCA, and red gives 165.6, stored as 165 or 0xA5.
// Alpha passes through unchanged in both.
TEST(ImageButtonGreying, DisabledPicturesTurnGreyAndKeepWhatMustStay) {
    struct Case {
        uint32_t pixel;
        uint32_t greyed;     // 32-bit picture: grey by the square root of its luminance
        uint32_t faceGreyed; // picture on the face: grey halfway to white, the face kept
    };
    constexpr uint32_t kFace = 0xF0F0F0;
    const Case cases[] = {
        {0xFF000000, 0xFFB4B4B4, 0xFF7F7F7F}, // black that shows counts as 128: 255 * sqrt(128 / 255) = 180
        {0x00000000, 0x00000000, 0x007F7F7F}, // black that does not show stays black
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, {0xFF00FF00, 0xFFC3C3C3, 0xFFCACACA}, // green: luminance 149.7
        {0x80FF0000, 0x808B8B8B, 0x80A5A5A5}, // red keeps its alpha: luminance 76.2
        {0xFFF0F0F0, 0xFFF7F7F7, 0xFFF0F0F0}, // the face colour is left alone on the face only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.pixel);
        // A picture of one pixel is enough, because the result for a pixel does not depend on its
        // neighbours or on the width.
        EXPECT_EQ(MakeGreyedImage({c.pixel}), std::vector<uint32_t>{c.greyed});
        EXPECT_EQ(MakeFaceGreyedImage({c.pixel}, kFace), std::vector<uint32_t>{c.faceGreyed});
    }
}

// A 4 x 4 picture as the module keeps it: red with a corner of the bevel
// buttons' transparent colour, or blue.
std::string ButtonPicture(bool red) {
    IImage::Ptr image = IImage::CreateWithSize(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) image->SetPixel(x, y, red ? 0xFFFF0000 : 0xFF0000FF);
    // The corner at (3, 3) has the same colour the bevel tests give as the transparent one, so it
    // tells a button that leaves this colour out from one that draws it. The blue picture needs no
    // such corner.
    if (red) image->SetPixel(3, 3, 0xFFC0C0C0);
    // The module keeps images as encoded bytes, so the picture is handed over as a PNG and the
    // button has to decode it, as with a real resource.
    const std::vector<uint8_t> png = image->EncodePNG();
    return std::string(png.begin(), png.end());
}

// The control's face drawn on a picture of its size; the pixels as RGB.
struct DrawnFace {
    IImage::Ptr image;
    // Leaves the alpha out, so that a pixel can be compared with the face colours, which are plain
    // RGB.
    uint32_t At(int x, int y) const { return image->GetPixel(x, y) & 0xFFFFFF; }
};
DrawnFace Draw(const IDrawnControl& control, int width, int height) {
    RasterGraphics g(width, height);
    control.DrawFace(g, RECT{0, 0, width, height});
    // The pixels are copied into a picture of their own, because the drawing surface ends with
    // this function while the caller goes on reading.
    IImage::Ptr image = IImage::CreateWithSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image->SetPixel(x, y, g.GetImage()->GetPixel(x, y));
    return {image};
}

// Compares single pixels of the drawn buttons, chosen where one detail shows: the outer corners
// for the frame, the picture's first pixel for its place and greying, and points in the drop arrow
// and the groove. Bevel buttons come first, then the transparent one.
TEST_F(DialogServicesTest, ImageButtonsDrawTheirFacesFramesAndPictures) {
    using Face = ButtonFaceColours;
    constexpr uint32_t kRed = 0xFF0000, kMask = 0xC0C0C0;
    constexpr uint32_t kGreyedRed = 0x8B8B8B, kFaceGreyedRed = 0xA5A5A5; // see ImageButtonGreying
    // Replaces the module of SetUp. Image 9 is a real picture, image 7 has bytes that are none,
    // and images 8 and 10 do not exist.
    UseModule({DialogTest::Template(kControlsTemplate, ControlsTemplate()),
               {Quarn::ResourceModule::Kind::kImage, 0, 9, {}, ButtonPicture(true)},
               {Quarn::ResourceModule::Kind::kImage, 0, 7, {}, "png bytes"}});
    ControlsDialog dialog([&](ControlsDialog& d) {
        CWXBevelButton* bevel = AttachBevelButton(d, kBevelItem);
        ASSERT_NE(bevel, nullptr);
        ASSERT_TRUE(bevel->SetBitmap(9, kMask));
        // A 60 x 24 button: the picture centred at (28, 10), or 5 in before a drop-down part.
        struct Case {
            const char* what;
            int pressMode, drawMode;
            bool checked, enabled;
            uint32_t topLeft, bottomRight; // the outer frame's corners
            int imageX, imageY;
            uint32_t imageColour;
            bool arrow;
        };
        // The places follow from the 4 x 4 picture: (60 - 4) / 2 = 28 across and (24 - 4) / 2 = 10
        // down. Pressed in, the picture moves one pixel right and down, to (29, 11), and the light
        // and dark corners change places. A flat button has the face colour in both corners.
        const Case cases[] = {
            {"raised", CWXBevelButton::kPushButton, CWXBevelButton::kBevel, false, true, Face::kHighlight,
             Face::kFrame, 28, 10, kRed, false},
            {"flat", CWXBevelButton::kPushButton, CWXBevelButton::kFlat, false, true, Face::kFace, Face::kFace, 28,
             10, kRed, false},
            {"toggled in", CWXBevelButton::kToggle, CWXBevelButton::kBevel, true, true, Face::kFrame,
             Face::kHighlight, 29, 11, kRed, false},
            {"menu button", CWXBevelButton::kMenuButton, CWXBevelButton::kBevel, false, true, Face::kHighlight,
             Face::kFrame, 5, 10, kRed, true},
            {"disabled", CWXBevelButton::kPushButton, CWXBevelButton::kBevel, false, false, Face::kHighlight,
             Face::kFrame, 28, 10, kGreyedRed, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Both modes, the check and the enabled state are set for every case, so none is left
            // over from the case before.
            ASSERT_TRUE(bevel->SetPressMode(c.pressMode));
            ASSERT_TRUE(bevel->SetDrawMode(c.drawMode));
            d.CheckDlgButton(kBevelItem, c.checked ? BST_CHECKED : BST_UNCHECKED);
            ::EnableWindow(bevel->GetSafeHwnd(), c.enabled);
            const DrawnFace face = Draw(*bevel, 60, 24);
            EXPECT_EQ(face.At(0, 0), c.topLeft);
            EXPECT_EQ(face.At(59, 23), c.bottomRight);
            EXPECT_EQ(face.At(c.imageX, c.imageY), c.imageColour);
            // Two pixels further in is still the red part of the picture; both points together
            // show that it is drawn at its own size.
            EXPECT_EQ(face.At(c.imageX + 2, c.imageY + 2), c.imageColour);
            // The transparent colour lets the face show through.
            EXPECT_NE(face.At(c.imageX + 3, c.imageY + 3), kMask);
            // The drop arrow: rows of 5, 3 and 1 from 10 left of the right and 10 up from
            // the bottom; the groove before the drop-down part.
            EXPECT_EQ(face.At(50, 14) == Face::kText && face.At(54, 14) == Face::kText &&
                          face.At(52, 16) == Face::kText && face.At(51, 16) != Face::kText,
                      c.arrow);
            // The groove is a dark column with a light one to its right, at 45 and 46; like the
            // arrow, it belongs to the menu button alone.
            EXPECT_EQ(face.At(45, 12) == Face::kShadow && face.At(46, 12) == Face::kHighlight, c.arrow);
        }
        ::EnableWindow(bevel->GetSafeHwnd(), TRUE);
        // The drop-down part pressed sinks in; the main part keeps its picture where it was.
        ASSERT_TRUE(bevel->SetPressMode(CWXBevelButton::kMenuButton));
        // Column 46 is the start of the drop-down part. Its top edge turns dark like that of a
        // pressed button, while the red at (5, 10) has not moved by a pixel.
        bevel->setDropdownClicked(true);
        const DrawnFace menu = Draw(*bevel, 60, 24);
        EXPECT_EQ(menu.At(46, 0), Face::kFrame);
        EXPECT_EQ(menu.At(5, 10), kRed);
        bevel->ClearPressedState();
        // Bytes that are no picture: the button has its image number but draws no picture.
        ASSERT_TRUE(bevel->SetPressMode(CWXBevelButton::kPushButton));
        // SetBitmap reports success since the image exists; drawing then leaves the face empty at
        // the point where a picture would start.
        EXPECT_TRUE(bevel->SetBitmap(7, kMask));
        EXPECT_EQ(Draw(*bevel, 60, 24).At(28, 10), Face::kFace);

        // The transparent button: 40 x 24, its picture centred in the face inset 3
        // and 2, at (18, 10).
        CWXTransparentButton* button = AttachTransparentButton(d, kEditItem);
        ASSERT_NE(button, nullptr);
        // An image the module lacks is refused here just as on the bevel button.
        EXPECT_FALSE(button->SetBitmap(8));
        EXPECT_FALSE(button->HasImage());
        ASSERT_TRUE(button->SetBitmap(9));
        DrawnFace up = Draw(*button, 40, 24);
        EXPECT_EQ(up.At(0, 0), Face::kHighlight);
        EXPECT_EQ(up.At(39, 23), Face::kFrame);
        // The frame is two pixels deep at the lower right: the dark line outermost and the shadow
        // inside it.
        EXPECT_EQ(up.At(38, 22), Face::kShadow);
        EXPECT_EQ(up.At(18, 10), kRed);
        EXPECT_EQ(up.At(21, 13), kMask); // its picture keeps every colour it has
        // The press sinks the button: the frame turns dark at the top left, and the picture moves
        // from (18, 10) to (19, 11), which leaves the bare face at its old first pixel.
        button->SendMessage(WM_LBUTTONDOWN, 0, LPARAM(5u << 16 | 5u));
        const DrawnFace down = Draw(*button, 40, 24);
        EXPECT_EQ(down.At(0, 0), Face::kFrame);
        EXPECT_EQ(down.At(18, 10), Face::kFace);
        EXPECT_EQ(down.At(19, 11), kRed);
        button->SendMessage(WM_LBUTTONUP, 0, LPARAM(5u << 16 | 5u));
        // The release comes before the disabling, so the picture is back at (18, 10) when its grey
        // is read.
        button->EnableButton(false);
        EXPECT_FALSE(::IsWindowEnabled(button->GetSafeHwnd()));
        // This button greys by the halfway-to-white rule, 0xA5 for red, where the disabled bevel
        // button above gave 0x8B by the square root.
        EXPECT_EQ(Draw(*button, 40, 24).At(18, 10), kFaceGreyedRed);
        button->EnableButton(true);
        // The picture it has is not read again: another picture of the same number stays unread.
        UseModule({DialogTest::Template(kControlsTemplate, ControlsTemplate()),
                   {Quarn::ResourceModule::Kind::kImage, 0, 9, {}, ButtonPicture(false)}});
        // The module now has a blue picture under number 9, so red on the button shows that the
        // number was compared and the picture kept. A caller that changes the image behind a
        // number cannot refresh the button this way.
        EXPECT_TRUE(button->SetBitmap(9));
        EXPECT_EQ(Draw(*button, 40, 24).At(18, 10), kRed);
        // A number that cannot be loaded takes the earlier picture away as well; the button does
        // not fall back to image 9.
        EXPECT_FALSE(button->SetBitmap(10));
        EXPECT_FALSE(button->HasImage());
        EXPECT_EQ(Draw(*button, 40, 24).At(18, 10), Face::kFace);
    });
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
    dialog.DoModal();
}

// The pixels of a bitmap a button handed out, as 0xAARRGGBB; empty for none.
std::vector<uint32_t> BitmapPixels(LRESULT handed, int& width) {
    // Reads the bitmap through GetObjectW, which gives a pointer to the pixels for a DIB section.
    // A null handle, a failed call or a bitmap without such a pointer gives an empty result and
    // width 0.
    BITMAP info{};
    width = 0;
    if (!handed || !GetObjectW(reinterpret_cast<HGDIOBJ>(handed), int(sizeof info), &info) || !info.bmBits) return {};
    width = info.bmWidth;
    const auto* bits = static_cast<const uint32_t*>(info.bmBits);
    // The pixels are read as 32-bit values, whose rows need no padding, so width times height
    // values lie in one run. The height is taken without its sign, as a negative one marks rows
    // stored from the top.
    return std::vector<uint32_t>(bits, bits + size_t(info.bmWidth) * size_t(std::abs(info.bmHeight)));
}

// What an image button hands a face drawn elsewhere (the desktop's) as its
// picture: its own picture, its greyed copy while it is disabled, nothing
// without a picture; the transparent button shows its picture in place of its
// text; a colour button hands out its colour.
TEST_F(DialogServicesTest, ImageButtonsHandOutTheirPictureGreyedWhileDisabled) {
    constexpr uint32_t kRed = 0xFFFF0000, kGreyedRed = 0xFF8B8B8B, kFaceGreyedRed = 0xFFA5A5A5; // see ImageButtonGreying
    UseModule({DialogTest::Template(kControlsTemplate, ControlsTemplate()),
               {Quarn::ResourceModule::Kind::kImage, 0, 9, {}, ButtonPicture(true)}});
    ControlsDialog dialog([&](ControlsDialog& d) {
        CWXBevelButton* bevel = AttachBevelButton(d, kBevelItem);
        CWXTransparentButton* transparent = AttachTransparentButton(d, kEditItem);
        ASSERT_TRUE(bevel && transparent);
        // BM_GETIMAGE is the message by which Windows asks a button for its picture; the answer is
        // a bitmap handle, or 0 for none.
        const auto handed = [](CWnd* button) { return button->SendMessage(BM_GETIMAGE, IMAGE_BITMAP, 0); };
        EXPECT_EQ(handed(bevel), 0) << "no picture yet";
        ASSERT_TRUE(bevel->SetBitmap(9, 0xC0C0C0));
        ASSERT_TRUE(transparent->SetBitmap(9));
        struct Case {
            const char* what;
            CWnd* button;
            bool enabled;
            uint32_t first, corner; // pixels (0, 0) and (3, 3)
        };
        // The bevel button's corner is 0, clear through and through, both enabled and disabled.
        // The transparent button keeps its corner, and greys it halfway to white: (192 + 255) / 2
        // = 223, or 0xDF.
        const Case cases[] = {
            {"bevel", bevel, true, kRed, 0}, // the transparent colour lets the face show
            {"bevel disabled", bevel, false, kGreyedRed, 0},
            {"transparent", transparent, true, kRed, 0xFFC0C0C0},
            {"transparent disabled", transparent, false, kFaceGreyedRed, 0xFFDFDFDF},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ::EnableWindow(c.button->m_hWnd, c.enabled);
            int width = 0;
            // The picture is asked for after the enabled state changes, since which copy is handed
            // out depends on the state at that moment.
            const std::vector<uint32_t> pixels = BitmapPixels(handed(c.button), width);
            ASSERT_EQ(width, 4);
            ASSERT_EQ(pixels.size(), 16u);
            EXPECT_EQ(pixels[0], c.first);
            EXPECT_EQ(pixels[15], c.corner);
            ::EnableWindow(c.button->m_hWnd, TRUE);
        }
        // BS_BITMAP tells Windows that the button shows a bitmap in place of its text. The
        // transparent button takes this style with its picture; the bevel button does without it.
        EXPECT_NE(::GetWindowLongPtrW(transparent->m_hWnd, GWL_STYLE) & BS_BITMAP, 0);
        EXPECT_EQ(::GetWindowLongPtrW(bevel->m_hWnd, GWL_STYLE) & BS_BITMAP, 0) << "a bevel button keeps its text";
        EXPECT_FALSE(bevel->SetBitmap(8, 0));
        EXPECT_EQ(handed(bevel), 0) << "a picture that does not load leaves none";
    });
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
    dialog.DoModal();

    // A colour button's picture is its colour, or the crossed white square.
    for (const auto& [color, first] : {std::pair{Quarn::OVStyle::Color{1, 1, 0.2f, 1}, 0xFFFFFF33u},
                                       std::pair{Quarn::OVStyle::kNoColor, 0xFFFFFFFFu}}) {
        FWXColorPalette button;
        button.SetButtonColor(color);
        // A blue part of 0.2 gives 0.2 * 255 = 51, or 0x33, hence 0xFFFFFF33. Without a colour the
        // first pixel is white, as the crossed square does not reach the swatch's corner.
        const std::vector<uint32_t> pixels = FWXColorPalette::SwatchPixels(color);
        ASSERT_EQ(pixels.size(), size_t(FWXColorPalette::kSwatchWidth * FWXColorPalette::kSwatchHeight));
        EXPECT_EQ(pixels[0], first);
    }
}

// The sample control asks its drawer to paint and tells it the item and the area. The drawer here
// notes both, and is declared outside the dialog so that it outlives the control that points to
// it.
TEST_F(DialogServicesTest, ASampleAreaIsDrawnByItsDialog) {
    struct Drawer : ISampleDrawer {
        int item{0};
        RECT bounds{};
        void DrawSample(int itemId, const RECT& r) override {
            item = itemId;
            bounds = r;
        }
    } drawer;
    ControlsDialog dialog([&](ControlsDialog& d) {
        // Called with no drawer, this still attaches the control; the later call for the same item
        // gives back the same object with the drawer set.
        COVDlogSampleCtl* sample = SetSampleDrawer(d, kLabelItem, nullptr);
        ASSERT_NE(sample, nullptr);
        ::MoveWindow(sample->GetSafeHwnd(), 10, 10, 120, 40, FALSE);
        EXPECT_FALSE(sample->DrawSample()); // no drawer: only its background
        EXPECT_EQ(SetSampleDrawer(d, kLabelItem, &drawer), sample);
        EXPECT_TRUE(sample->DrawSample());
        // There is no item 999, so there is nothing to attach a control to.
        EXPECT_EQ(SetSampleDrawer(d, 999, &drawer), nullptr);
    });
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
    dialog.DoModal();
    EXPECT_EQ(drawer.item, kLabelItem);
    // The control stands at (10, 10) in the dialog, but its right edge reads 120 and not 130: the
    // area is given in the control's own coordinates.
    EXPECT_EQ(drawer.bounds.right, 120);
    EXPECT_EQ(drawer.bounds.bottom, 40);
}

TEST(DialogTexts, OuterBlanksAndParameterTokens) {
    // Tabs, no-break spaces and the ideographic space U+3000 go from the ends as plain blanks do,
    // the blank inside "A b" stays, and a text of nothing but blanks becomes empty.
    const std::pair<const char16_t*, const char16_t*> strips[] = {
        {u"  Name\t", u"Name"}, {u"\u00A0A b\u3000", u"A b"}, {u"   ", u""}, {u"Name", u"Name"}};
    for (const auto& [given, stripped] : strips) {
        Quarn::unistring text = given;
        // The result tells whether anything was taken off, so a caller can learn that the text
        // changed without comparing it.
        const bool removed = StripOuterSpaces(text);
        EXPECT_EQ(removed, text != given);
        EXPECT_EQ(text, stripped);
    }
    // Only the first place of the token is filled; a missing token changes nothing.
    Quarn::unistring text = u"Replaced \u007F1 of \u007F2 in \u007F1";
    // Fills the first U+007F 1 and leaves the second, which is still there in the final text.
    EXPECT_TRUE(ReplaceParamToken(text, u"\u007F1", u"3"));
    EXPECT_TRUE(ReplaceParamToken(text, u"\u007F2", u"Name"));
    EXPECT_FALSE(ReplaceParamToken(text, u"\u007F3", u"x"));
    // An empty token counts as not found; nothing is put in.
    EXPECT_FALSE(ReplaceParamToken(text, u"", u"x"));
    EXPECT_EQ(text, u"Replaced 3 of Name in \u007F1");
}

// Follows one dialog through several runs: grown by a known amount, opened again, made as small as
// it goes, and opened with a stored place that lies off the screen. A second template without
// bindings then goes through the same steps. Each run depends on what the one before it stored.
TEST_F(DialogServicesTest, BoundItemsFollowTheEdgesAndDialogsReopenWhereTheyWereLeft) {
    // The controls template, resizable by its bindings; a second one without.
    constexpr uint32_t kFixedTemplate = 30102;
    // The two templates have the same items and differ in the binding table alone, so any
    // difference in resizing comes from the bindings.
    UseModule({DialogTest::Template(kControlsTemplate, ControlsTemplate()),
               DialogTest::Template(kFixedTemplate, ControlsTemplate()),
               {Quarn::ResourceModule::Kind::kBinding, 0, kControlsTemplate, {},
                Quarn::DialogBinding::EncodeTable({{kLabelItem, Quarn::DialogBinding::kLeft | Quarn::DialogBinding::kTop},
                                                   {kEditItem, Quarn::DialogBinding::kLeft | Quarn::DialogBinding::kRight},
                                                   {kPopupItem, 0xF},
                                                   {kBevelItem, 0},
                                                   {1, Quarn::DialogBinding::kRight | Quarn::DialogBinding::kBottom},
                                                   {2, Quarn::DialogBinding::kRight}})}});
    Testing::TemporaryFolder store;
    // The positions go to a temporary folder, so the test starts with none stored and leaves none
    // behind; the last line of the test gives the store its own place back.
    Win::RegistryStore::Get().SetFolder(store.GetPath());

    // Measures itself during set-up: the place it opened at, then a resize, then the new place.
    // All of it is done before the user's answer closes the window, and the results stay in the
    // members.
    class Sized : public ModalDialogWin {
    public:
        Sized(UINT templateId, SIZE grow) : ModalDialogWin(templateId), mGrow(grow) {}
        BOOL OnInitDialog() override {
            // The base class restores the stored place and makes the size grip, so the first
            // measurement has to wait for it.
            const BOOL result = ModalDialogWin::OnInitDialog();
            before = Rects();
            GetWindowRect(&opened);
            // ResizeTo takes the size of the whole window, frame included, which is why the growth
            // is added to the window's rectangle.
            ResizeTo(opened.right - opened.left + mGrow.cx, opened.bottom - opened.top + mGrow.cy);
            after = Rects();
            GetWindowRect(&resized);
            return result;
        }
        // The rectangles are in screen coordinates. An item the dialog does not have is left out,
        // as the size grip is in a dialog without bindings.
        std::map<int, RECT> Rects() const {
            std::map<int, RECT> rects;
            for (int id : {int(kLabelItem), int(kEditItem), int(kPopupItem), int(kBevelItem), 1, 2, kSizeGripItem})
                if (HWND item = ::GetDlgItem(m_hWnd, id)) ::GetWindowRect(item, &rects[id]);
            return rects;
        }
        std::map<int, RECT> before;
        std::map<int, RECT> after;
        RECT opened{};
        RECT resized{};

    private:
        SIZE mGrow;
    };

    // How far each edge of an item moved when the dialog grew by 100 by 50.
    struct Case {
        int item;
        RECT moved;
    };
    const Case cases[] = {
        {kLabelItem, {0, 0, 0, 0}},      // left and top: stays
        {kEditItem, {0, 0, 100, 0}},     // left and right: stretches across
        {kPopupItem, {0, 0, 100, 50}},   // all four: stretches both ways
        {kBevelItem, {0, 0, 0, 0}},      // no anchors: stays
        {1, {100, 50, 100, 50}},         // right and bottom: follows the corner
        {2, {100, 0, 100, 0}},           // right: follows the right edge
        {DialogWin::kSizeGripItem, {100, 50, 100, 50}},
    };
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
    Sized resizable(kControlsTemplate, {100, 50});
    EXPECT_EQ(resizable.DoModal(), IDCANCEL);
    EXPECT_TRUE(resizable.HasSizeGrip());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Checked first because the map's operator[] would add an empty rectangle for a missing
        // item, and the differences would then mean nothing.
        ASSERT_TRUE(resizable.before.contains(c.item) && resizable.after.contains(c.item));
        const RECT& b = resizable.before[c.item];
        const RECT& a = resizable.after[c.item];
        // The window's top left corner stays put while it grows, so these differences are the
        // movement inside the dialog.
        EXPECT_EQ(a.left - b.left, c.moved.left);
        EXPECT_EQ(a.top - b.top, c.moved.top);
        EXPECT_EQ(a.right - b.right, c.moved.right);
        EXPECT_EQ(a.bottom - b.bottom, c.moved.bottom);
    }

    // Opened again, it comes back at the size and place it was left at; made
    // smaller than it opens, it stays at that size.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
    // Shrinking by 500 asks for less than nothing, and the dialog stops at its minimum size. The
    // opening size is noted before that, so the comparisons below still see the restored one.
    Sized again(kControlsTemplate, {-500, -500});
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_EQ(again.opened.right - again.opened.left, resizable.resized.right - resizable.resized.left);
    EXPECT_EQ(again.opened.bottom - again.opened.top, resizable.resized.bottom - resizable.resized.top);
    EXPECT_EQ(again.opened.left, resizable.resized.left);
    EXPECT_EQ(again.resized.right - again.resized.left, again.GetMinimumSize().cx);

    // A place left on a screen that is gone is pulled back onto this one.
    ASSERT_TRUE(GetDialogPositions().AddOrUpdateDialog(kControlsTemplate, 5000, -300, 5400, -100, 1));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
    // The stored rectangle is 400 wide, starts at x = 5000 and lies 300 above the screen. It comes
    // back with its right edge within the screen's width and its top at 0.
    Sized offScreen(kControlsTemplate, {0, 0});
    EXPECT_EQ(offScreen.DoModal(), IDCANCEL);
    EXPECT_LE(offScreen.opened.right, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(offScreen.opened.top, 0);
    EXPECT_GE(offScreen.opened.left, 0);

    // Without bindings: no grip, no resizing, and it reopens at its place with its own size.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
    Sized fixed(kFixedTemplate, {100, 50});
    EXPECT_EQ(fixed.DoModal(), IDCANCEL);
    EXPECT_FALSE(fixed.HasSizeGrip());
    // ResizeTo asked for 100 by 50 more, but the width is as it was on opening.
    EXPECT_EQ(fixed.resized.right - fixed.resized.left, fixed.opened.right - fixed.opened.left);
    // The stored rectangle is 860 by 870, a size the dialog must not take; its corner (40, 30) is
    // all that is used.
    ASSERT_TRUE(GetDialogPositions().AddOrUpdateDialog(kFixedTemplate, 40, 30, 900, 900, 0));
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
    Sized fixedAgain(kFixedTemplate, {0, 0});
    EXPECT_EQ(fixedAgain.DoModal(), IDCANCEL);
    EXPECT_EQ(fixedAgain.opened.left, 40);
    EXPECT_EQ(fixedAgain.opened.top, 30);
    EXPECT_EQ(fixedAgain.opened.right - fixedAgain.opened.left, fixed.opened.right - fixed.opened.left);
    // Takes the store off the temporary folder, which goes away at the end of this test.
    Win::RegistryStore::Get().SetFolder({});
}

// Checks the modal count and the modal state through three ways of running a dialog: directly,
// through the interop wrapper, and through the wrapper for a native dialog. The count has to be
// back where it was after each.
TEST_F(DialogServicesTest, ResizableAndBridgedDialogsRunModally) {
    class Resizable : public ModalDialogWin {
    public:
        Resizable() : ModalDialogWin(kControlsTemplate) {}
        BOOL OnInitDialog() override {
            const BOOL result = ModalDialogWin::OnInitDialog();
            EXPECT_TRUE(HasSizeGrip());
            // WS_THICKFRAME is the Windows style that lets the user drag the edges; the dialog has
            // it because its binding table makes it resizable.
            EXPECT_TRUE(::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_THICKFRAME);
            // Asks for a width below the minimum and a height above it: each direction is limited
            // separately, so the width becomes the minimum and the height stays 500.
            ResizeTo(100, 500);
            RECT frame;
            GetWindowRect(&frame);
            size = {frame.right - frame.left, frame.bottom - frame.top};
            countWhileUp = sDialogModalCount;
            return result;
        }
        SIZE size{};
        int countWhileUp{0};
    };
    UseModule({DialogTest::Template(kControlsTemplate, ControlsTemplate()),
               {Quarn::ResourceModule::Kind::kBinding, 0, kControlsTemplate, {},
                Quarn::DialogBinding::EncodeTable({{kEditItem, Quarn::DialogBinding::kLeft | Quarn::DialogBinding::kRight}})}});
    Testing::TemporaryFolder store;
    Win::RegistryStore::Get().SetFolder(store.GetPath());
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
    Resizable resizable;
    EXPECT_EQ(resizable.DoModal(), IDCANCEL);
    // Never narrower than the template made it.
    EXPECT_EQ(resizable.size.cx, resizable.GetMinimumSize().cx);
    EXPECT_EQ(resizable.size.cy, 500);

    class Managed : public InteropWindow {
    public:
        explicit Managed(bool& modalWhileUp) : InteropWindow(kControlsTemplate), mModalWhileUp(modalWhileUp) {}
        BOOL OnInitDialog() override {
            // Read ahead of the base class's own set-up: the modal state must already hold when
            // the window is being made. It is written through a reference, so the test can read it
            // without reaching into the window.
            mModalWhileUp = IsInModalState();
            return InteropWindow::OnInitDialog();
        }

    private:
        bool& mModalWhileUp;
    };
    bool modalWhileUp = false;
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK));
    std::unique_ptr<ModalDialogUI> bridged = std::make_unique<ModalDialogUIInteropWrapperWin>(new Managed(modalWhileUp));
    EXPECT_EQ(bridged->DoModal(), IDOK);
    EXPECT_TRUE(modalWhileUp);
    EXPECT_FALSE(IsInModalState());
    const int countBefore = sDialogModalCount;
    // A wrapper without a dialog returns -1 and does not touch the count, which matters because a
    // count left raised would keep the program in its modal state.
    EXPECT_EQ(ModalDialogUIInteropWrapperWin(nullptr).DoModal(), -1);
    EXPECT_EQ(ModalDialogUIWrapperWin(nullptr).DoModal(), -1);
    EXPECT_EQ(sDialogModalCount, countBefore);
    // A native dialog through its wrapper counts twice while it is up: once
    // for the wrapper, once for the dialog's own run.
    auto native = std::make_unique<Resizable>();
    // The wrapper takes the dialog over below, so the plain pointer is kept here to read
    // countWhileUp afterwards; it holds as long as the wrapper does.
    Resizable* nativeWindow = native.get();
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK));
    ModalDialogUIWrapperWin wrapper(std::move(native));
    EXPECT_EQ(wrapper.DoModal(), IDOK);
    EXPECT_EQ(nativeWindow->countWhileUp, countBefore + 2);
    EXPECT_EQ(sDialogModalCount, countBefore);
    Win::RegistryStore::Get().SetFolder({});
}

// Runs the recovery summary and presses its Open button from within the set-up, where a summary
// that closed itself on the first press would be noticed at once.
TEST_F(DialogServicesTest, SummariesShowTheirTextAndStayUpWhileTheirFileIsOpened) {
    // Built from the plain alert template with the two items the summary adds: the text field and
    // the button that opens the file.
    Quarn::DialogTemplate summary = DialogTest::AlertTemplate("", 1);
    summary.items.push_back({CSummaryAlertDlg::kSummaryItem, DialogItemKind::kStatic, 0, true, true, ""});
    summary.items.push_back({CRecoverSummaryDlg::kOpenButton, DialogItemKind::kButton, 0, true, true, "Open"});
    UseModule({DialogTest::Template(CRecoverSummaryDlg::kTemplate, summary),
               DialogTest::Template(10000, DialogTest::AlertTemplate("", 1)),
               DialogTest::Text(329, 15, "The file \"^1\" could not be found.")});
    class Watched : public CRecoverSummaryDlg {
    public:
        using CRecoverSummaryDlg::CRecoverSummaryDlg;
        BOOL OnInitDialog() override {
            const BOOL result = CRecoverSummaryDlg::OnInitDialog();
            // Read after the base class has put the summary text into its item.
            shown = GetDlgItemText(kSummaryItem);
            // This machine's desktop opens nothing: each press says so, and the
            // summary stays up for the next.
            PressButton(kOpenButton);
            // The second press shows that the first left the dialog working; the two alerts
            // counted at the end are one for each press.
            PressButton(kOpenButton);
            stillUp = ::IsWindow(m_hWnd);
            return result;
        }
        std::u16string shown;
        bool stillUp{false};
    };
    Watched dialog(1, Quarn::UniversalPath::FromPlatform("/tmp/Sales Recovered.ovp12"), u"12 records recovered.");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.shown, u"12 records recovered.");
    EXPECT_TRUE(dialog.stillUp);
    const std::vector<std::u16string> alerts = AlertTexts();
    // The alert names the file without its folder, though the path given was a full one.
    EXPECT_EQ(std::count(alerts.begin(), alerts.end(), u"The file \"Sales Recovered.ovp12\" could not be found."), 2);
}

// Every alert template of the program fills its markers from the alert
// request, however the program shows it: through the request, or built on
// its own after the request's texts were set (the recovery and consistency
// check summaries open with their headline so).
TEST_F(DialogServicesTest, EveryAlertTemplateShowsTheRequestsTextsInPlaceOfItsMarkers) {
    // The templates checked are the program's own, so a marker added to a template later is
    // covered without a change here.
    UseBuiltModule();
    const auto module = Quarn::ResourceModule::GetCurrent();
    // A marker is a caret followed by a digit from 1 to 4. The search goes on after a caret that
    // is not one, so in "a ^ b ^2" the second is still found.
    const auto marked = [](const std::u16string& text) {
        for (size_t at = text.find(u'^'); at != std::u16string::npos; at = text.find(u'^', at + 1))
            if (at + 1 < text.size() && text[at + 1] >= u'1' && text[at + 1] <= u'4') return true;
        return false;
    };
    // Shows a template on its own, without the alert request's function, and collects the caption
    // and the text of every item once the base class has filled them in.
    class Probe : public COVAlertDialog {
    public:
        Probe(UINT id, std::vector<Quarn::DialogItemTemplate> items)
            : COVAlertDialog(id, 0, 0, 0), mItems(std::move(items)) {}
        BOOL OnInitDialog() override {
            const BOOL result = COVAlertDialog::OnInitDialog();
            shown.push_back(GetWindowText());
            for (const auto& item : mItems)
                shown.push_back(GetDlgItemText(static_cast<int>(item.id)));
            return result;
        }
        std::vector<std::u16string> shown;

    private:
        std::vector<Quarn::DialogItemTemplate> mItems;
    };
    std::set<uint32_t> checked;
    // Goes through every 16-bit number, as templates have no list to read; a number without a
    // template, or with bytes that do not decode, is passed over.
    for (uint32_t id = 1; id <= 0xFFFF; ++id) {
        const std::string* bytes = module->Find(Quarn::ResourceModule::Kind::kTemplate, 0, id);
        DialogTemplate layout;
        if (!bytes || !DialogTemplate::Decode(*bytes, layout)) continue;
        bool hasMarkers = marked(Quarn::unistring::FromUTF8(layout.caption));
        // The caption counts as well as the items, so a template with a marker in its title alone
        // is checked too.
        for (const auto& item : layout.items)
            hasMarkers = hasMarkers || marked(Quarn::unistring::FromUTF8(item.text));
        Probe alone(id, layout.items);
        if (!hasMarkers || !alone.IsWPF()) continue;
        SCOPED_TRACE(id);
        checked.insert(id);
        SetAlertParams(u"one", u"two", u"three", u"four");
        alone.DoModal();
        for (const std::u16string& text : alone.shown)
            EXPECT_FALSE(marked(text)) << Quarn::unistring(text).ToUTF8();
        // The texts are set a second time so that the showing through the request starts from the
        // same state as the one before it, whatever that left of them.
        SetAlertParams(u"one", u"two", u"three", u"four");
        COVAlert::Show(static_cast<int>(id), 0);
        EXPECT_FALSE(marked(LastShown().shown.title));
        EXPECT_FALSE(marked(LastShown().shown.text));
    }
    // Without this the loop could pass by skipping the very templates it is meant for.
    for (const uint32_t summary : {CRecoverSummaryDlg::kTemplate, CConsistencyCheckSummaryDlg::kTemplate})
        EXPECT_TRUE(checked.count(summary)) << summary;

    // The summaries as the recovery and the check build them: the headline the request holds comes first.
    SetAlertParams(u"The file was recovered.");
    // The request's headline is what the transcript shows as the text, ahead of the summary passed
    // to the constructor.
    CRecoverSummaryDlg recovered(1, Quarn::UniversalPath::FromPlatform("/tmp/Recovery Log.txt"),
                                 u"Nodes: 3.");
    recovered.DoModal();
    EXPECT_EQ(LastShown().shown.text, u"The file was recovered.");
}

// A file with one table, Items, of one field, Name, for formulas to be checked against.
class FormulaEditTest : public DialogServicesTest {
protected:
    void SetUp() override {
        DialogServicesTest::SetUp();
        std::vector<Quarn::ResourceModule::Entry> entries = {
            DialogTest::Template(kControlsTemplate, ControlsTemplate()),
            DialogTest::Template(2512, DialogTest::AlertTemplate("", 2)),
            DialogTest::Template(6002, DialogTest::AlertTemplate("", 2))};
        // All the fault texts read the same, so the cases need not know which fault number a
        // formula gives; they check the part of the formula it names.
        for (uint32_t text = 394; text <= 449; ++text) entries.push_back(DialogTest::Text(329, text, "Fault: ^1"));
        // Takes the place of the base fixture's module and adds template 2512 and 6002, each with
        // two buttons, beside the controls dialog.
        UseModule(entries);
        Quarn::DBError error;
        ASSERT_FALSE(session.CreateFileUser(error, user, Quarn::UniversalPath::FromPlatform(folder.Append("f.ovp12")), {})
                         .IsError());
        Quarn::KTSerialKey<9> table;
        // The order matters: the alias and the field both need the table's key, which this call
        // fills in. The alias's key is kept in items, as the formula field is later given it to
        // look names up from.
        ASSERT_FALSE(user->GetTableCatalog().CreateTable(u"Items", table).IsError());
        ASSERT_FALSE(user->GetTableAliasCatalog().CreateTableAlias(u"Items", table, items).IsError());
        Quarn::KTSerialKey<9> field;
        ASSERT_FALSE(user->GetFieldCatalog(table)->CreateField(u"Name", Quarn::DBField::kDataText, field).IsError());
    }
    // Lets the file go before the base fixture is taken down. The folder is declared first among
    // the members, so it is destroyed last, after the session and the file that lies in it.
    void TearDown() override {
        user = nullptr;
        DialogServicesTest::TearDown();
    }
    Testing::TemporaryFolder folder;
    OVAppSession session;
    Quarn::RefCountedObjPtr<Quarn::DBFileUser> user;
    Quarn::KTSerialKey<9> items;
};

// A formula is checked at two moments: when the dialog is saved and when the focus leaves its
// field. Either way a fault shows its alert, brings the focus back and selects the faulty name. In
// "Upper ( Nme )" the name takes up positions 8 to 10, so the selection runs from 8 to 11.
TEST_F(FormulaEditTest, AFaultyFormulaKeepsTheFocusWithItsSpanSelectedWhereverTheFocusWasGoing) {
    struct Case {
        const char16_t* formula;
        int leaveFor; // the item the focus goes to; 0 saves the dialog with OK
        const char16_t* alert;
        int32_t selStart;
        int32_t selEnd;
    };
    const Case cases[] = {
        {u"Upper ( Name )", 0, nullptr, -1, -1},
        {u"Upper ( Nme )", 0, u"Fault: Nme", 8, 11},
        {u"Upper ( Nme )", kPopupItem, u"Fault: Nme", 8, 11},
        // A line break of two units moves the span on by one.
        {u"Name &\r\nNme", kPopupItem, u"Fault: Nme", 8, 11},
        // Leaving for Cancel, or for the button that opens the calculation
        // dialog, checks nothing.
        {u"Upper ( Nme )", IDCANCEL, nullptr, -1, -1},
        {u"Upper ( Nme )", kBevelItem, nullptr, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Quarn::unistring(c.formula).ToUTF8() + " leaving for " + std::to_string(c.leaveFor));
        Testing::ScriptedUser::Reset();
        // To save, the formula comes with the user's OK; in the other cases the set-up puts it in
        // and moves the focus itself, and the user has only to close the dialog.
        if (c.leaveFor == 0)
            Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK).SetItem(kEditItem, c.formula));
        else
            Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
        COVCalculationEditCtl* edit = nullptr;
        int32_t selStart = -1;
        int32_t selEnd = -1;
        bool focusKept = false;
        // Replaces the OK handling of ControlsDialog so that a refusal can be looked at while the
        // window is still there: afterwards neither the focus nor the selection could be read.
        class FormulaDialog : public ControlsDialog {
        public:
            using ControlsDialog::ControlsDialog;
            void OnOK() override {
                if (!UpdateData(TRUE)) {
                    // Refused: note where the user was left.
                    auto* formula = dynamic_cast<COVCalculationEditCtl*>(GetCtl(kEditItem));
                    refused = formula && ::GetFocus() == formula->m_hWnd;
                    if (formula) formula->GetSelection(selection[0], selection[1]);
                    return;
                }
                EndDialog(IDOK);
            }
            bool refused{false};
            int32_t selection[2]{-1, -1};
        };
        FormulaDialog dialog([&](ControlsDialog& d) {
            // The bevel item is named as the button that opens the calculation dialog, which is
            // why moving the focus to it starts no check.
            edit = AttachCalculationEditCtl(d, kEditItem, user.get(), items, 1, kBevelItem, 30000, false, false, 0);
            ASSERT_NE(edit, nullptr);
            if (c.leaveFor == 0) return;
            // The text goes in first and the focus second; the check comes when the focus is then
            // moved on to the other item. By the next line the alert has been answered and the
            // focus has settled.
            edit->SetText(c.formula);
            ::SetFocus(edit->m_hWnd);
            ::SetFocus(d.GetDlgItem(c.leaveFor)->m_hWnd);
            focusKept = ::GetFocus() == edit->m_hWnd;
            edit->GetSelection(selStart, selEnd);
        });
        dialog.DoModal();
        if (c.leaveFor == 0) {
            // When saving, the values come from the refusal noted in OnOK, since the set-up
            // returned early and recorded nothing.
            focusKept = dialog.refused;
            selStart = dialog.selection[0];
            selEnd = dialog.selection[1];
        }
        const std::vector<std::u16string> alerts = AlertTexts();
        if (c.alert) {
            ASSERT_FALSE(alerts.empty());
            EXPECT_EQ(alerts.front(), c.alert);
            EXPECT_TRUE(focusKept);
            EXPECT_EQ(selStart, c.selStart);
            EXPECT_EQ(selEnd, c.selEnd);
        } else {
            EXPECT_TRUE(alerts.empty());
            // Without a fault the focus must have gone where it was sent; the saving case has no
            // such move to check.
            EXPECT_FALSE(focusKept && c.leaveFor != 0);
        }
    }
}

// Adds a catalog with three members to the dialog fixture. The catalog works on the file, so the
// file is declared before it and is created before the first member. The keys are kept in the
// order of the names, so keys[1] belongs to "Invoice 2".
class UniqueNameTest : public DialogServicesTest {
protected:
    void SetUp() override {
        DialogServicesTest::SetUp();
        ASSERT_FALSE(file.Create(Quarn::UniversalPath::FromPlatform(folder.Append("names.ovk"))).IsError());
        for (const char16_t* name : {u"Invoice", u"Invoice 2", u"A"}) {
            Quarn::KTSerialKey<9> key;
            ASSERT_FALSE(catalog.CreateMember(name, key).IsError());
            keys.push_back(key);
        }
    }
    Testing::TemporaryFolder folder;
    Quarn::KTFile file;
    Quarn::DBCatalog catalog{file, Quarn::KScriptDefs};
    std::vector<Quarn::KTSerialKey<9>> keys;
};

// One table for the three kinds of names: catalog members, display names and file copies. They
// share the rule of trying the name, then numbers from 2 up, and shortening the base where the
// limit asks for it.
TEST_F(UniqueNameTest, NamesAreMadeUniqueAndTheUserIsAskedOnlyWhenNoNumberFits) {
    // Beside the catalog's members: display names in use and files in the folder.
    const std::set<Quarn::unistring> displayNames = {u"Classic", u"Classic 2", u"A"};
    const std::string longBase(244, 'x'); // with " Copy.ovp12", 255 bytes
    // The files are made for real, because the function for copies looks in the folder. The last
    // one takes the first name a long copy would get and so forces a number on it.
    for (const std::string& existing : {std::string("Sales.ovp12"), std::string("Sales Copy.ovp12"),
                                        std::string("Sales Copy 2.ovp12"), longBase + " Copy.ovp12"})
        std::ofstream(folder.Append(existing)) << "x";
    enum Kind { kMember, kDisplay, kFile };
    struct Case {
        Kind kind;
        const char16_t* name;
        uint16_t maxLength; // members and display names
        bool ask;
        std::vector<const char16_t*> typed; // the user's answers to the new-name dialog
        const char16_t* made;
        bool unique;
    };
    const std::u16string xs(249, u'x');
    const std::u16string longName = xs + u".ovp12";
    // 249 letters and ".ovp12" make 255 bytes. Cut to 244 letters, the name with " Copy" is taken
    // by the file above, so " Copy 2.ovp12", 13 bytes long, leaves room for 242.
    const std::u16string longMade = xs.substr(0, 242) + u" Copy 2.ovp12";
    const std::u16string emojiName = xs.substr(0, 240) + u"\U0001F600\U0001F600.ovp12";
    // Each emoji is 4 bytes in UTF-8. With both of them the copy would need 240 + 8 + 11 = 259
    // bytes; one goes as a whole, and 240 + 4 + 11 = 255 fits.
    const std::u16string emojiMade = xs.substr(0, 240) + u"\U0001F600 Copy.ovp12";
    // "Invoices of the year" shows both steps: cut to 7 characters it is "Invoice", which is
    // taken, and the number then needs two of the 7, so "Invoi 2" is made. In nine characters
    // "Invoice 3" just fits.
    const Case cases[] = {
        {kMember, u"Report", 31, true, {}, u"Report", true},
        {kMember, u"invoice", 31, true, {}, u"invoice 3", true},
        {kMember, u"Invoice", 9, false, {}, u"Invoice 3", true},
        // No number fits in one character: the user is asked, again while the
        // name given is taken, and a name left as it was gives up.
        {kMember, u"A", 1, false, {}, u"A", false},
        {kMember, u"A", 1, true, {}, u"A", false},
        {kMember, u"A", 1, true, {u"a", u"Q"}, u"Q", true},
        // A blank name is the user's to give.
        {kMember, u" ", 31, true, {u"Notes"}, u"Notes", true},
        // A name too long is cut, and numbered only when the cut one is taken.
        {kMember, u"Reports of the year", 7, false, {}, u"Reports", true},
        {kMember, u"Invoices of the year", 7, false, {}, u"Invoi 2", true},
        // A cut never leaves half of a character: no lone surrogate, no
        // letter without its accent.
        {kMember, u"Repo\U0001F600", 5, false, {}, u"Repo", true},
        {kMember, u"Invoice\u0301", 7, false, {}, u"Invoic", true},
        {kMember, u"Cafe\u0301s", 4, false, {}, u"Caf", true},
        // Display names clash without regard to case; the user is asked the same way.
        {kDisplay, u"classic", 31, true, {}, u"classic 3", true},
        {kDisplay, u"Modern", 31, true, {}, u"Modern", true},
        {kDisplay, u"a", 1, true, {u"Z"}, u"Z", true},
        // Copies of files: the suffix, then numbers, never the name of a file
        // that exists; a copy of a copy gets no second suffix.
        {kFile, u"Notes.ovp12", 0, false, {}, u"Notes Copy.ovp12", true},
        {kFile, u"Sales.ovp12", 0, false, {}, u"Sales Copy 3.ovp12", true},
        {kFile, u"Sales Copy 2.ovp12", 0, false, {}, u"Sales Copy 3.ovp12", true},
        {kFile, u"Report 2024.ovp12", 0, false, {}, u"Report 2024 Copy.ovp12", true},
        // At the file system's 255 bytes the base name gives way, a whole
        // character at a time.
        {kFile, longName.c_str(), 0, false, {}, longMade.c_str(), true},
        {kFile, emojiName.c_str(), 0, false, {}, emojiMade.c_str(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Quarn::unistring(c.name).ToUTF8() + " " + std::to_string(c.maxLength));
        Testing::ScriptedUser::Reset();
        // One answer for each name typed. In the case of "a" and then "Q", the first clashes with
        // the member "A" without regard to case, so the dialog comes back and takes the second.
        for (const char16_t* typed : c.typed)
            Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK).SetItem(CRequestNewNameDlog::kNameItem, typed));
        Quarn::unistring name = c.name;
        bool unique = false;
        if (c.kind == kMember) {
            // KUnknown stands for no member of the catalog, so every member counts as a clash,
            // which is right for a name about to be created.
            unique = MakeUniqueCatalogName(name, c.maxLength, catalog, Quarn::KUnknown, c.ask);
        } else if (c.kind == kDisplay) {
            unique = MakeUniqueDisplayName(name, c.maxLength, displayNames);
        } else {
            Quarn::UniversalPath path = Quarn::UniversalPath::FromPlatform(folder.Append(name.ToUTF8()));
            // The path is changed in place. Its folder has to stay the same, and the name is
            // measured in UTF-8 bytes, since that is what the file system limits.
            unique = MakeDupFileNameWithSuffix(path, kDupSuffixGroup, kCopySuffix);
            name = path.GetName();
            EXPECT_EQ(path.GetParent(), Quarn::UniversalPath::FromPlatform(folder.GetPath()));
            EXPECT_LE(name.ToUTF8().size(), 255u);
        }
        EXPECT_EQ(unique, c.unique);
        EXPECT_EQ(name.ToUTF8(), Quarn::unistring(c.made).ToUTF8());
        EXPECT_TRUE(AlertTexts().empty());
        // Counts the dialogs shown: one for each name typed. A case that may ask but ends without
        // a unique name has no name typed, though its dialog was shown once before it gave up.
        EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), c.ask && !c.unique ? 1u : c.typed.size());
    }

    // A name that clashes only with the member being named comes back unchanged.
    Testing::ScriptedUser::Reset();
    Quarn::unistring own = u"Invoice 2";
    // Passing the member's own key leaves it out of the comparison, so saving a member under its
    // present name neither adds a number nor asks the user.
    EXPECT_TRUE(MakeUniqueCatalogName(own, 31, catalog, keys[1], true));
    EXPECT_EQ(own, u"Invoice 2");
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());
}

// The limit is 8. " abcdefghi " has 9 characters once its outer blanks are off, so it is refused,
// and the item then shows the text without the blanks. A refused name is not written back to the
// caller.
TEST_F(UniqueNameTest, TheNewNameDialogRefusesBlankAndLongNamesWithTheirErrors) {
    struct Case {
        const char16_t* typed;
        const char16_t* alert;
        const char16_t* itemAfter; // what item 100 shows once refused
    };
    for (const Case& c : {Case{u"   ", u"Please enter a name.", u""},
                          Case{u" abcdefghi ", u"At most 8 characters.", u"abcdefghi"}}) {
        Testing::ScriptedUser::Reset();
        Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK).SetItem(CRequestNewNameDlog::kNameItem, c.typed));
        Quarn::unistring name = u"Before";
        class Watched : public CRequestNewNameDlog {
        public:
            using CRequestNewNameDlog::CRequestNewNameDlog;
            // Notes the item's text after the base class has dealt with the typed name. The
            // exchange also runs in the other direction, to fill the item at the start, and that
            // pass is left out by the flag.
            void DoDataExchange(CDataExchange* pDX) override {
                CRequestNewNameDlog::DoDataExchange(pDX);
                if (pDX->m_bSaveAndValidate && shown.empty()) shown = GetDlgItemText(kNameItem);
            }
            std::u16string shown;
        };
        Watched dialog(8, name);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // The variable given to the dialog keeps "Before", as the run ended in Cancel after the
        // refusal.
        EXPECT_EQ(name, u"Before");
        ASSERT_FALSE(AlertTexts().empty());
        EXPECT_EQ(AlertTexts().front(), c.alert);
        EXPECT_EQ(dialog.shown, c.itemAfter);
    }
}

// A keyed drop-down list selects by key: nothing on an empty list or for a
// key no item has, the first of two items with one key, and what the user
// picks reads back as its item's key.
TEST_F(DialogServicesTest, AKeyedListSelectsByTheKeyItsItemsCarry) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, std::u16string>> items;
        int32_t selectFirst; // the item selected before, by place (0: none)
        int32_t key;
        int32_t selected;
    };
    const Case cases[] = {
        {"an empty list", {}, 0, 1, 0},
        {"a key no item has", {{10, u"Ten"}, {20, u"Twenty"}}, 2, 30, 2},
        {"two items with one key", {{10, u"Ten"}, {20, u"First twenty"}, {20, u"Second twenty"}}, 1, 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlsDialog dialog([&](ControlsDialog& d) {
            ByIDItemMenu* menu = AttachByIDItemMenu(d, kPopupItem);
            ASSERT_NE(menu, nullptr);
            for (const auto& [key, text] : c.items)
                menu->AppendKeyedItem(key, text);
            // Selected by place before the key is tried, so the case with an unknown key shows
            // that the earlier selection, item 2, is kept and not cleared.
            menu->SetSelectedItem(c.selectFirst);
            menu->SelectByKey(c.key);
            EXPECT_EQ(menu->GetSelectedItem(), c.selected);
            // An empty optional, and not a key of 0, stands for no selection, so 0 remains free to
            // be used as a key.
            EXPECT_EQ(menu->GetSelectedKey().has_value(), c.selected != 0);
            menu->ClearKeyedItems();
            EXPECT_EQ(menu->GetItemCount(), 0);
            EXPECT_FALSE(menu->GetSelectedKey().has_value());
        });
        Testing::ScriptedUser::Queue(Testing::Answer::Button(IDCANCEL));
        dialog.DoModal();
    }

    // The user's pick (rows from 0) reads back as its item's key.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(IDOK).SetItem(kPopupItem, int64_t{1}));
    ByIDItemMenu* picked = nullptr;
    std::optional<int32_t> heard;
    ControlsDialog dialog([&](ControlsDialog& d) {
        picked = AttachByIDItemMenu(d, kPopupItem);
        ASSERT_NE(picked, nullptr);
        picked->AppendKeyedItem(7, u"Seven");
        picked->AppendKeyedItem(3, u"Three");
        // Starts on the first item, so the notice that follows can come from nothing but a change
        // to the second.
        picked->SelectByKey(7);
        EXPECT_EQ(picked->GetSelectedKey(), std::optional<int32_t>(7));
    });
    // The key is read while the command is handled: the selection must already be the new one when
    // the dialog hears of it.
    dialog.onCommand = [&](int id, int) {
        if (id == kPopupItem && picked) heard = picked->GetSelectedKey();
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Row 1 of the user's answer is item 2, whose key is 3; the place and the key differ here on
    // purpose of the check, so one cannot pass for the other.
    EXPECT_EQ(dialog.chosen, 2);
    EXPECT_EQ(heard, std::optional<int32_t>(3));
}

} // namespace
