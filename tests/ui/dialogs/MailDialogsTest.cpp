// The SMTP options dialog: what it refuses, and where the password goes.
#include "ui/dialogs/DialogTestSupport.h"

#include "basekit/UniversalPath.h"
#include "ui/dialogs/MailDialogs.h"

#include <cstdlib>
#include <string>

using Quarn::unistring;

namespace {

class MailDialogsTest : public DialogTest::Fixture {
protected:
    void SetUp() override {
        DialogTest::Fixture::SetUp();
        UseBuiltModule();
    }
    static Testing::Answer Options(const char16_t* host, const char16_t* port) {
        Testing::Answer answer = Testing::Answer::Button(1);
        answer.SetItem(CSmtpOptionsDlog::kSenderItem, u"orvel@example.com")
            .SetItem(CSmtpOptionsDlog::kHostItem, host)
            .SetItem(CSmtpOptionsDlog::kPortItem, port)
            .SetItem(CSmtpOptionsDlog::kAccountItem, u"clerk")
            .SetItem(CSmtpOptionsDlog::kPasswordItem, u"s3cret-pw");
        return answer;
    }
};

TEST_F(MailDialogsTest, BadValuesAreRefusedAndThePasswordIsKeptForTheSessionOnly) {
    struct Case {
        const char16_t* host;
        const char16_t* port;
        bool taken;
    };
    const Case cases[] = {
        {u"mail.example.com", u"70000", false},
        {u"mail.example.com", u"25x", false},
        {u"mail example.com", u"587", false},
        {u"mail.example.com", u"587", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(unistring(c.host).ToUTF8()) + ":" + unistring(c.port).ToUTF8());
        SmtpSessionPassword::Set(u"mail.example.com", u"clerk", u"");
        Testing::ScriptedUser::Queue(Options(c.host, c.port));
        SmtpOptions options;
        // A refused value: its alert, then the default OK again, its alert again, and the dialog ends unchanged.
        EXPECT_EQ(RunSMTPOptionsDialog(options), c.taken ? IDOK : IDCANCEL);
        EXPECT_EQ(options.host, c.taken ? unistring(c.host) : unistring());
        EXPECT_EQ(SmtpSessionPassword::Get(u"mail.example.com", u"clerk"), c.taken ? u"s3cret-pw" : u"");
    }
    EXPECT_EQ(SmtpOptions::Load().port, 587);
    EXPECT_EQ(SmtpOptions::Load().account, u"clerk");
    // The password is shown nowhere: not in what the user was shown, nor in what the dialog was answered.
    for (const Testing::TranscriptEntry& entry : Testing::ScriptedUser::GetTranscript())
        EXPECT_EQ(Testing::ScriptedUser::FormatLine(entry).find("s3cret"), std::string::npos);
    SmtpSessionPassword::Set(u"mail.example.com", u"clerk", u"");
}

} // namespace
