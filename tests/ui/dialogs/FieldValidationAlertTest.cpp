/*
 * Checks which alert a failed field rule brings up, what answer each button gives and when the
 * error is cleared. The fixture installs the alert templates, and each case queues a button, calls
 * the handler and compares the transcript. The first test calls ShowValidationAlert directly; the
 * second goes through Process, which also changes the error and stores the answer.
 */
#include "ui/dialogs/DialogTestSupport.h"

#include "basekit/Error.h"
#include "dbcore/DBError.h"
#include "dbcore/DBErrorDetails.h"
#include "ui/dialogs/FieldValidationHandler.h"

namespace {

using Handler = FieldValidationHandler;

class FieldValidationAlertTest : public DialogTest::Fixture {
protected:
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        std::vector<Quarn::ResourceModule::Entry> templates;
        // Every alert gets three buttons, since some cases press button 3.
        for (uint32_t id : {10000u, 10005u, 2507u, 2508u, 2509u, 2510u})
            templates.push_back(DialogTest::Template(id, DialogTest::AlertTemplate("", 3)));
        UseModule(templates);
    }
};

TEST_F(FieldValidationAlertTest, TheAlertFollowsTheRuleAndItsButtonBecomesTheAnswer) {
    struct Case {
        bool showChoices;
        bool allowOverride;
        int32_t level;
        int button;
        int shownTemplate;
        int32_t answer;
    };
    // Without choices the override flag alone picks 10000 or 10005. With choices the level counts
    // too: 2507 and 2509 serve the field level, 2508 and 2510 the record level. A button's meaning
    // depends on the alert: button 1 accepts the value under 2507 but keeps editing under 2509.
    const Case cases[] = {
        {false, false, Handler::kFieldLevel, 1, 10000, Handler::kKeepEditing},
        {false, true, Handler::kFieldLevel, 1, 10005, Handler::kAcceptValue},
        {true, true, Handler::kFieldLevel, 1, 2507, Handler::kAcceptValue},
        {true, true, Handler::kFieldLevel, 2, 2507, Handler::kKeepEditing},
        {true, false, Handler::kFieldLevel, 1, 2509, Handler::kKeepEditing},
        {true, false, Handler::kFieldLevel, 3, 2509, Handler::kRevertField},
        {true, true, Handler::kRecordLevel, 1, 2508, Handler::kAcceptValue},
        {true, false, Handler::kRecordLevel, 3, 2510, Handler::kRevertField},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shownTemplate << " button " << c.button);
        // Options stay 0 here because the two flags are passed straight to ShowValidationAlert.
        Handler handler(true, c.level, 0, 0, nullptr);
        Testing::ScriptedUser::Queue(Testing::Answer::Button(c.button));
        EXPECT_EQ(handler.ShowValidationAlert(u"The value is wrong.", c.showChoices, c.allowOverride),
                  c.answer);
        EXPECT_EQ(LastShown().shown.id, c.shownTemplate);
        EXPECT_EQ(LastShown().shown.text, u"The value is wrong.");
    }
}

TEST_F(FieldValidationAlertTest, OnlyAValueTheRuleLetsTheUserKeepClearsTheError) {
    // Button 1 is pressed both times. With options 0 the error stays and the answer is
    // kKeepEditing; with kAllowOverride the error is cleared and the answer is kAcceptValue.
    for (int32_t options : {0, Handler::kAllowOverride}) {
        Quarn::DBError error(509);
        error.AttachDetail(new Quarn::ErrorString(u"The value is wrong."));
        Handler handler(true, Handler::kFieldLevel, options, 0, nullptr);
        Testing::ScriptedUser::Queue(Testing::Answer::Button(1));
        handler.Process(error);
        EXPECT_EQ(LastShown().shown.text, u"The value is wrong.");
        EXPECT_EQ(error.IsError(), options == 0);
        EXPECT_EQ(handler.GetAnswer(), options == 0 ? Handler::kKeepEditing : Handler::kAcceptValue);
    }
    // Without leave to ask, nothing is shown and the entry goes on.
    Quarn::DBError error(509);
    Handler quiet(false, Handler::kFieldLevel, Handler::kAllowOverride, 0, nullptr);
    // The loop's alerts are still in the transcript, so its size is compared instead of expecting
    // it to be empty.
    const size_t shown = Testing::ScriptedUser::GetTranscript().size();
    quiet.Process(error);
    EXPECT_EQ(Testing::ScriptedUser::GetTranscript().size(), shown);
    EXPECT_TRUE(error.IsError());
    EXPECT_EQ(quiet.GetAnswer(), Handler::kKeepEditing);
}

} // namespace
