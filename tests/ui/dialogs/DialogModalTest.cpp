/*
 * Runs modal dialogs and one property sheet against a scripted user and checks the returned codes,
 * the exchanged values and the modal counters. A test installs a module holding the form template,
 * queues an answer if it needs one, calls DoModal, then reads the dialog's members and the last
 * transcript entry. FormDialog gives the shared behaviour, and several tests derive local classes
 * from it to look at a dialog from inside while it runs. Module and answer must be in place before
 * DoModal, which uses them up to its return.
 */
#include "ui/dialogs/DialogTestSupport.h"

#include "headless/HostState.h"
#include "ui/dialogs/COVDialog.h"
#include "ui/dialogs/COVPropertySheet.h"

#include <functional>

using Quarn::DialogItemKind;
using Quarn::DialogTemplate;

namespace {

constexpr uint32_t kModalFormTemplate = 30001;

// Item 10 holds ^1 and item 11 holds ^2, the places that SetParamTexts fills. Buttons 1 and 2 have
// the values of IDOK and IDCANCEL, while 3 reaches OnMore through the message map.
DialogTemplate ModalFormTemplate(const std::string& caption) {
    return {300,
            200,
            caption,
            {{10, DialogItemKind::kStatic, 0, true, true, "Name of ^1"},
             {11, DialogItemKind::kEdit, 0, true, true, "^2"},
             {12, DialogItemKind::kCheckBox, 0, true, true, "Remember"},
             {13, DialogItemKind::kList, 0, true, true, ""},
             {1, DialogItemKind::kDefaultButton, 0, true, true, "OK"},
             {2, DialogItemKind::kButton, 0, true, true, "Cancel"},
             {3, DialogItemKind::kButton, 0, true, true, "More"}}};
}

// A dialog that reads its items on OK and notes what it saw while it ran.
class FormDialog : public COVDialog {
public:
    explicit FormDialog(int countsAsBusy = 0) : COVDialog(kModalFormTemplate, nullptr, nullptr, countsAsBusy) {}

    BOOL OnInitDialog() override {
        const BOOL result = COVDialog::OnInitDialog();
        // The two rows give item 13 the indexes 0 and 1, so a scripted choice of 1 has a row to
        // land on.
        AddItemRow(13, u"first");
        AddItemRow(13, u"second");
        // Sampled here because DoModal is still running; once it returns, the state has already
        // gone back.
        modalWhileUp = IsInModalState();
        return result;
    }
    void DoDataExchange(CDataExchange* pDX) override {
        COVDialog::DoDataExchange(pDX);
        DDX_Text(pDX, 11, name);
        DDX_Check(pDX, 12, remember);
        DDX_LBIndex(pDX, 13, row);
        // Refuses only when saving: name is also empty when the items are first filled, and that
        // pass must not fail. The check follows DDX_Text, so it sees the text just read from item
        // 11.
        if (pDX->m_bSaveAndValidate && refuseEmpty && name.empty()) pDX->Fail();
    }
    void OnMore() { morePressed = true; }

    std::u16string name;
    int remember{0};
    // -1 is the list box index for no selection.
    int row{-1};
    bool refuseEmpty{false};
    bool modalWhileUp{false};
    bool morePressed{false};

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FormDialog, COVDialog)
ON_COMMAND(3, OnMore)
END_MESSAGE_MAP()

class DialogModalTest : public DialogTest::Fixture {};

TEST_F(DialogModalTest, ItemValuesAreAppliedBeforeTheButtonIsPressed) {
    UseModule({DialogTest::Template(kModalFormTemplate, ModalFormTemplate("Form"))});
    // The text goes to name, and the 2 is the indeterminate check state, which is why remember is
    // an int and not a bool. Row 1 is "second", the later of the two rows added in OnInitDialog.
    Testing::ScriptedUser::Queue(
        Testing::Answer::Button(1).SetItem(11, u"Ada").SetItem(12, 2).SetItem(13, 1));
    FormDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.name, u"Ada");
    EXPECT_EQ(dialog.remember, 2);
    EXPECT_EQ(dialog.row, 1);
    EXPECT_EQ(LastShown().shown.kind, Testing::ShownKind::kDialog);
    EXPECT_EQ(LastShown().shown.id, static_cast<int>(kModalFormTemplate));
    EXPECT_EQ(LastShown().shown.title, u"Form");
}

TEST_F(DialogModalTest, ButtonsRouteThroughTheDialogsOwnHandlers) {
    UseModule({DialogTest::Template(kModalFormTemplate, ModalFormTemplate("Form"))});
    // Cancel ends at once; a handler that does not end leads to the default button.
    Testing::ScriptedUser::Queue(Testing::Answer::Button(2));
    FormDialog cancelled;
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);

    Testing::ScriptedUser::Queue(Testing::Answer::Button(3));
    FormDialog more;
    EXPECT_EQ(more.DoModal(), IDOK);
    EXPECT_TRUE(more.morePressed);
}

TEST_F(DialogModalTest, DefaultAndRefusalWithoutQueuedAnswer) {
    UseModule({DialogTest::Template(kModalFormTemplate, ModalFormTemplate("Form"))});
    FormDialog accepted;
    EXPECT_EQ(accepted.DoModal(), IDOK);
    // With nothing queued the default button is pressed, and the transcript marks the entry as not
    // chosen by the script.
    EXPECT_TRUE(LastShown().byDefault);

    // A dialog whose OK keeps refusing is given up as a cancel, never left running.
    FormDialog refusing;
    // name starts empty and no answer fills item 11, so pressing OK ends in Fail.
    refusing.refuseEmpty = true;
    EXPECT_EQ(refusing.DoModal(), IDCANCEL);
}

TEST_F(DialogModalTest, AFocusedEditFieldThatRefusesItsTextKeepsTheDialogOpen) {
    UseModule({DialogTest::Template(kModalFormTemplate, ModalFormTemplate("Form"))});
    // An edit field that takes only what it was told to take.
    class CheckingEdit : public XEditCtl {
    public:
        bool Validate() override {
            // Kept even when the text is refused, so the test can tell that the check ran and on
            // which text.
            seen = GetWindowTextOf(m_hWnd);
            return seen == accepted;
        }
        static std::u16string GetWindowTextOf(HWND window) {
            // Holds 63 characters and the terminator; GetWindowTextW cuts longer text. Zeroed, so
            // the result is an empty string if nothing is written.
            char16_t text[64] = {};
            ::GetWindowTextW(window, text, 64);
            return text;
        }
        std::u16string accepted;
        std::u16string seen;
    };
    class EditingDialog : public FormDialog {
    public:
        BOOL OnInitDialog() override {
            const BOOL result = FormDialog::OnInitDialog();
            // Subclassing needs the item's window, so it waits until the dialog is being
            // initialised. The focus then moves to item 11, since it is the focused field whose
            // Validate decides whether OK may go on.
            edit.SubclassWindow(GetDlgItem(11)->m_hWnd);
            GotoDlgCtrl(11);
            return result;
        }
        CheckingEdit edit;
    };
    struct Case {
        const char16_t* typed;
        int result;
    };
    // "42" equals accepted, so Validate returns true and OK ends the dialog. "many" differs, so
    // each OK is refused and the run is given up as IDCANCEL.
    for (const Case& c : {Case{u"42", IDOK}, Case{u"many", IDCANCEL}}) {
        Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(11, c.typed));
        EditingDialog dialog;
        dialog.edit.accepted = u"42";
        // A refused text keeps the dialog open: a user who keeps pressing OK gets nowhere.
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.edit.seen, c.typed);
    }
}

TEST_F(DialogModalTest, MissingTemplateGivesMinusOneAndRestoresCounters) {
    // UseModule still adds its one text, so a module is present and just the template is absent.
    // No answer is queued, because nothing would consume it and TearDown would fail.
    UseModule({});
    FormDialog dialog;
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(sDialogModalCount, 0);
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());
}

TEST_F(DialogModalTest, ModalStateWhileADialogRunsAndWithTheBusyCounter) {
    UseModule({DialogTest::Template(kModalFormTemplate, ModalFormTemplate("Form"))});
    FormDialog dialog(1);
    EXPECT_FALSE(IsInModalState());
    dialog.DoModal();
    EXPECT_TRUE(dialog.modalWhileUp);
    EXPECT_FALSE(IsInModalState());
    EXPECT_EQ(sModalBusyCount, 0);

    // Raising the counter by hand shows that it alone makes the state modal, with no dialog up.
    ++sModalBusyCount;
    EXPECT_TRUE(IsInModalState());
    --sModalBusyCount;
}

TEST_F(DialogModalTest, OwnerIsDisabledOnlyWhileTheDialogRuns) {
    UseModule({DialogTest::Template(kModalFormTemplate, ModalFormTemplate("Form"))});
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                               nullptr, nullptr));
    class OwnerProbe : public FormDialog {
    public:
        // FormDialog passes no parent to its base, so the owner is set here, before DoModal needs
        // it.
        explicit OwnerProbe(CWnd* parent) { m_pParentWnd = parent; }
        BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
            // Button 3 is used because its command arrives while the dialog is up and does not end
            // it. The owner's state is read before the command is passed on to OnMore.
            if (LOWORD(wParam) == 3) ownerEnabledInside = ::IsWindowEnabled(m_pParentWnd->m_hWnd) != FALSE;
            return FormDialog::OnCommand(wParam, lParam);
        }
        // Starts as true, so the test also fails if the command never arrives.
        bool ownerEnabledInside{true};
    };
    Testing::ScriptedUser::Queue(Testing::Answer::Button(3));
    OwnerProbe dialog(&owner);
    dialog.DoModal();
    EXPECT_FALSE(dialog.ownerEnabledInside);
    EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
}

TEST_F(DialogModalTest, EmptyCaptionGetsTheTitleAndIsNotSubstituted) {
    UseModule({DialogTest::Template(kModalFormTemplate, ModalFormTemplate(""))});
    FormDialog dialog;
    dialog.SetParamTexts(u"Contacts", u"Ann");
    dialog.DoModal();
    // The template has no caption, so the title is the text "Orvel" that UseModule adds to the
    // module.
    EXPECT_EQ(LastShown().shown.title, u"Orvel");
    EXPECT_EQ(LastShown().shown.text, u"Name of Contacts");
}

TEST_F(DialogModalTest, ParametersFillTitleAndEveryItem) {
    UseModule({DialogTest::Template(kModalFormTemplate, ModalFormTemplate("Edit ^1"))});
    FormDialog dialog;
    dialog.SetParamTexts(u"Contacts", u"Ann");
    dialog.DoModal();
    // The same first parameter fills both places: "Edit ^1" becomes "Edit Contacts" and item 10's
    // "Name of ^1" becomes "Name of Contacts".
    EXPECT_EQ(LastShown().shown.title, u"Edit Contacts");
    EXPECT_EQ(LastShown().shown.text, u"Name of Contacts");
}

TEST_F(DialogModalTest, AcceleratorTableNamedLikeTheTemplateIsLoaded) {
    // Ctrl+C is mapped to command 3, and the table is stored under the template's own id, 30001,
    // which is how the dialog finds it.
    const std::string keys = Quarn::AcceleratorKey::EncodeTable({{Quarn::AcceleratorKey::kCtrl, 'C', 3}});
    UseModule({DialogTest::Template(kModalFormTemplate, ModalFormTemplate("Form")),
               {Quarn::ResourceModule::Kind::kAccelerator, 0, kModalFormTemplate, {}, keys}});
    class Keyed : public FormDialog {
    public:
        BOOL OnInitDialog() override {
            const BOOL result = FormDialog::OnInitDialog();
            hadTable = HasAccelerators();
            Testing::KeyState::SetDown(VK_CONTROL, true);
            // One message is tried twice, and only the focus changes in between. In edit field 11
            // Ctrl+C is left alone, so the field can use it for copying; on button 1 it becomes
            // command 3, which sets morePressed.
            MSG onEdit;
            onEdit.hwnd = m_hWnd;
            onEdit.message = WM_KEYDOWN;
            onEdit.wParam = 'C';
            GotoDlgCtrl(11);
            editKept = !PreTranslateMessage(&onEdit);
            GotoDlgCtrl(1);
            buttonTranslated = PreTranslateMessage(&onEdit) != FALSE;
            // The key state is not tied to this dialog, so it is released before the run goes on.
            Testing::KeyState::SetDown(VK_CONTROL, false);
            return result;
        }
        bool hadTable{false};
        bool editKept{false};
        bool buttonTranslated{false};
    };
    Keyed dialog;
    dialog.DoModal();
    EXPECT_TRUE(dialog.hadTable);
    EXPECT_TRUE(dialog.editKept);
    EXPECT_TRUE(dialog.buttonTranslated);
    EXPECT_TRUE(dialog.morePressed);
}

// A page built on the same form template. It samples the modal state while the sheet is starting
// and exchanges just item 11.
class SheetPage : public COVPropertyPage {
public:
    SheetPage() : COVPropertyPage(kModalFormTemplate) {}
    BOOL OnInitDialog() override {
        modalWhileUp = IsInModalState();
        return COVPropertyPage::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 11, name); }
    bool modalWhileUp{false};
    std::u16string name;
};

TEST_F(DialogModalTest, PropertySheetCountsAsModalAndAppliesItsPages) {
    UseModule({DialogTest::Template(kModalFormTemplate, ModalFormTemplate("Page"))});
    // The sheet is given the page's address, so the page is declared first and outlives it.
    SheetPage page;
    COVPropertySheet sheet(u"Options");
    sheet.AddPage(&page);
    Testing::ScriptedUser::Queue(Testing::Answer::Button(1).SetItem(11, u"Bo"));
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(page.modalWhileUp);
    EXPECT_EQ(page.name, u"Bo");
    EXPECT_EQ(sSheetModalCount, 0);
    // The title is the sheet's own, not the page template's caption "Page".
    EXPECT_EQ(LastShown().shown.title, u"Options");
}

} // namespace
