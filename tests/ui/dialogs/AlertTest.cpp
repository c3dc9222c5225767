/*
 * Runs alerts against small templates, with a scripted user pressing the buttons, and checks what
 * comes back and what was shown. The request (parameters, detail text, focus item) is set through
 * static calls before an alert is shown, so it is shared state that the setup and each test must
 * put in order. Most checks read the last shown record afterwards; what holds only while an alert
 * is up, such as the focus and the alert count, is noted by a subclass during initialisation.
 */
#include "ui/dialogs/DialogTestSupport.h"

#include "ui/dialogs/COVAlert.h"
#include "ui/dialogs/COVAlertDialog.h"

namespace {

class AlertTest : public DialogTest::Fixture {
protected:
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        // The focus request is static and could outlast a test, so it is cleared before each one.
        COVAlert::SetFocusItem(0, 0);
        UseModule({DialogTest::Template(10001, DialogTest::AlertTemplate("", 3)),
                   DialogTest::Template(10006, DialogTest::AlertTemplate("", 2)),
                   DialogTest::Template(8309, DialogTest::AlertTemplate("", 2)),
                   DialogTest::Template(2512, ConfirmTemplate())});
    }
    static Quarn::DialogTemplate ConfirmTemplate() {
        // The caption differs from the title expected later, so the confirmation test can tell
        // that it was replaced.
        Quarn::DialogTemplate t = DialogTest::AlertTemplate("Own caption", 3);
        t.items.push_back({101, Quarn::DialogItemKind::kCheckBox, 0, true, true, ""});
        return t;
    }
};

TEST_F(AlertTest, ShowGivesTheButtonNumberAndEmptiesTheRequest) {
    for (int button : {1, 2, 3}) {
        // Set again on every pass, because showing the alert empties the request.
        SetAlertParams(u"The file");
        COVAlert::SetDetailText(u"detail");
        Testing::ScriptedUser::Queue(Testing::Answer::Button(button));
        EXPECT_EQ(COVAlert::Show(10001, 1), button);
        EXPECT_TRUE(COVAlert::GetParam(0).empty());
        EXPECT_TRUE(COVAlert::GetDetailText().empty());
    }
    EXPECT_EQ(LastShown().shown.kind, Testing::ShownKind::kAlert);
    EXPECT_EQ(LastShown().shown.id, 10001);
    EXPECT_EQ(LastShown().shown.title, u"Orvel");
}

TEST_F(AlertTest, UnknownTemplateGivesMinusOneAndRestoresTheCount) {
    EXPECT_EQ(COVAlert::Show(4242, 0), -1);
    // The count is 1 while an alert is up, so a failed show must also leave it at 0.
    EXPECT_EQ(sAlertModalCount, 0);
    EXPECT_TRUE(Testing::ScriptedUser::GetTranscript().empty());
}

TEST_F(AlertTest, DetailGoesUnderTheLastParameterThatHasText) {
    struct Case {
        std::u16string p1, p2;
        std::u16string shown;
    };
    // With "Second" present the detail goes to that parameter and the shown text stays "Main".
    // With both empty it falls to the first, giving two carriage returns and then "why".
    const Case cases[] = {
        {u"Main", u"Second", u"Main"},
        {u"", u"", u"\r\rwhy"},
        {u"Main", u"", u"Main\r\rwhy"},
    };
    for (const Case& c : cases) {
        SetAlertParams(c.p1, c.p2);
        COVAlert::SetDetailText(u"why");
        COVAlert::Show(10001, 0);
        EXPECT_EQ(LastShown().shown.text, c.shown);
    }
}

// The alert observes its own state while it is up.
class ProbeAlert : public COVAlertDialog {
public:
    using COVAlertDialog::COVAlertDialog;
    BOOL OnInitDialog() override {
        // The base class runs first, so the values noted below are those after its own setup; its
        // result is passed on unchanged.
        const BOOL result = COVAlertDialog::OnInitDialog();
        HWND focus = ::GetFocus();
        focusedItem = focus ? static_cast<int>(::GetWindowLongPtrW(focus, GWLP_ID)) : 0;
        modalWhileUp = IsInModalState();
        alertCount = sAlertModalCount;
        second = GetParamTexts()[1];
        return result;
    }
    int focusedItem{0};
    // Starts as true so that the test fails if initialisation never runs.
    bool modalWhileUp{true};
    int alertCount{0};
    Quarn::unistring second;
};

TEST_F(AlertTest, AnAlertAloneIsNotModalState) {
    ProbeAlert alert(10001, 0);
    alert.DoModal();
    EXPECT_EQ(alert.alertCount, 1);
    EXPECT_FALSE(alert.modalWhileUp);
}

TEST_F(AlertTest, FocusIsForcedByTemplate) {
    struct Case {
        UINT templateId;
        int askedItem;
        int focused;
    };
    // 10006 moves the focus to 2 though 1 was asked, and 8309 to 1 though 2 was asked. 10001
    // follows the request, and without one no item has the focus, noted as 0.
    const Case cases[] = {{10006, 1, 2}, {8309, 2, 1}, {10001, 2, 2}, {10001, 0, 0}};
    for (const Case& c : cases) {
        ProbeAlert alert(c.templateId, 0, c.askedItem ? 1 : 0, c.askedItem);
        alert.DoModal();
        EXPECT_EQ(alert.focusedItem, c.focused) << c.templateId;
    }
}

TEST_F(AlertTest, ConfirmationTakesTheTitleAndReportsItsCheckBoxOnEveryButton) {
    const Quarn::unistring message = u"Delete all?";
    const Quarn::unistring check = u"Do not ask again";
    for (int button : {1, 3}) {
        Testing::ScriptedUser::Queue(Testing::Answer::Button(button).SetItem(101, 1));
        CConfirmAlertDialog alert(2512, &message, &check);
        EXPECT_EQ(alert.DoModal(), button);
        EXPECT_TRUE(alert.IsChecked());
        EXPECT_EQ(LastShown().shown.title, u"Orvel");
        EXPECT_EQ(LastShown().shown.text, message);
    }
    // No answer is queued here, so the check box keeps its initial, unchecked state.
    CConfirmAlertDialog unchecked(2512, &message, &check);
    unchecked.DoModal();
    EXPECT_FALSE(unchecked.IsChecked());
}

} // namespace
