// Shell requests, mail through the mail client, and Send Link.
#include "DocWindowFixture.h"
#include "SmtpSink.h"

#include "basekit/UniversalPath.h"
#include "commands/CommandController.h"
#include "headless/ScriptedUser.h"
#include "mailkit/MailMessage.h"
#include "docwindow/OVDocWindow.h"
#include "platkit/XScrap.h"
#include "platkit/XSound.h"
#include "scripting/MailSend.h"
#include "scripting/SendLink.h"
#include "scripting/ShellRequests.h"
#include "ui/dialogs/ErrorReporting.h"
#include "ui/dialogs/MailDialogs.h"
#include "win/WinMapi.h"
#include "win/WinProfile.h"
#include "win/WinShellExecute.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using Quarn::DBError;
using Quarn::unistring;
using Testing::ScriptedUser;

// Constructing a std::string from a null pointer is undefined, and the tests need to tell a null
// field from an empty one, so null gets a text of its own.
std::string Text(const char* text) {
    return text ? std::string(text) : std::string("<null>");
}

// A mail client of the test: it keeps what it was handed and answers as told.
class MailClientOfTest : public Win::MailClient {
public:
    struct Recipient {
        ULONG recipientClass;
        std::string address;
    };
    struct Received {
        std::string subject, body;
        std::vector<Recipient> recipients;
        std::vector<std::pair<std::string, std::string>> files; // path, name
        ULONG position{0};
        FLAGS flags{0};
    };
    // The object's lifetime is the time a mail client is installed. The destructor sets none
    // rather than the previous one, so two of these must not overlap.
    explicit MailClientOfTest(ULONG answer) : mAnswer(answer) { Win::SetMailClient(this); }
    ~MailClientOfTest() override { Win::SetMailClient(nullptr); }

    // Copies every string, because the message and its arrays belong to the caller and need not
    // outlive the call. Then it returns the code given to the constructor.
    ULONG SendMail(ULONG_PTR, const MapiMessage& message, FLAGS flags) override {
        Received received{Text(message.lpszSubject), Text(message.lpszNoteText), {}, {}, 0, flags};
        for (ULONG i = 0; i < message.nRecipCount; ++i)
            received.recipients.push_back({message.lpRecips[i].ulRecipClass, Text(message.lpRecips[i].lpszAddress)});
        for (ULONG i = 0; i < message.nFileCount; ++i) {
            received.files.emplace_back(Text(message.lpFiles[i].lpszPathName), Text(message.lpFiles[i].lpszFileName));
            // One value serves for all files: the position of the last one remains.
            received.position = message.lpFiles[i].nPosition;
        }
        // A count of zero with a non-null array leaves a mark in the list. A test that finds the
        // list empty has therefore also shown that the pointer was null.
        if (message.nFileCount == 0 && message.lpFiles) received.files.emplace_back("<record>", "");
        last = received;
        return mAnswer;
    }

    // Empty until the first message arrives, then overwritten by each later one. Tests use this to
    // see whether the client was called at all.
    std::optional<Received> last;

private:
    ULONG mAnswer;
};

class ShellAndMailTest : public DocWindowFixture {
protected:
    // The shell failure, the recorded requests and the Mail section do not belong to the fixture
    // object and would carry over into the next test. A null key removes the whole section.
    void TearDown() override {
        Win::SetShellFailure(0);
        (void)Win::TakeShellRequests();
        WriteProfileStringW(u"Mail", nullptr, nullptr);
        DocWindowFixture::TearDown();
    }
    // The section is removed first, so nothing from an earlier case remains. A null value deletes
    // its key, which lets a case stand for a key that is absent rather than empty.
    static void SetMailProfile(const char16_t* mapi, const char16_t* smi) {
        WriteProfileStringW(u"Mail", nullptr, nullptr);
        WriteProfileStringW(u"Mail", u"MAPI", mapi);
        WriteProfileStringW(u"Mail", u"SMI", smi);
    }
    // The transcript runs on through a test, so callers note this count beforehand and compare it
    // afterwards.
    static size_t Shown() { return ScriptedUser::GetTranscript().size(); }
    // Needs at least one entry in the transcript, and the reference is best used at once, since a
    // further dialog may move the entries.
    static const Testing::Shown& LastShown() { return ScriptedUser::GetTranscript().back().shown; }
};

TEST_F(ShellAndMailTest, ShellFailuresBecomeTheProgramsErrors) {
    struct Case {
        intptr_t shell;
        int32_t error;
    };
    // ShellExecute reports failure with values up to 32. Just the 2, file not found, becomes error
    // 100; the others tried, with 32 as the upper edge, all become 3.
    for (const Case c : {Case{2, 100}, Case{1, 3}, Case{3, 3}, Case{5, 3}, Case{31, 3}, Case{32, 3}}) {
        Win::SetShellFailure(c.shell);
        DBError error;
        ShellExecuteWithError(error, u"print", u"/tmp/report.pdf", u"-n 2", u"/tmp", 1, 0);
        EXPECT_EQ(error.GetError(), c.error) << c.shell;
    }
    // The missing file is named in the alert, or a text says none was named.
    Win::SetShellFailure(2);
    for (const unistring& file : {unistring(u"/tmp/report.pdf"), unistring()}) {
        DBError error;
        ShellExecuteWithError(error, {}, file, {}, {}, 1, 0);
        ReportError(error);
        // The quotes belong to the text searched for in both cases, so the words for an unnamed
        // file stand where the file name would.
        const unistring named = file.empty() ? unistring(u"no file was named") : file;
        EXPECT_NE(LastShown().text.find(u"\"" + named + u"\" could not be found"), unistring::npos)
            << Quarn::ToUTF8(LastShown().text);
    }
}

TEST_F(ShellAndMailTest, OnlyARequestThatWaitsKeepsItsProcess) {
    DBError error;
    ShellExecuteWithError(error, u"open", u"/tmp/a.txt", {}, {}, 1, 0);
    // The last argument is the one difference from the request before: 0 there and 2000 here,
    // which adds SEE_MASK_NOCLOSEPROCESS to the mask so that the process handle stays available.
    ShellExecuteWithError(error, u"open", u"/tmp/a.txt", {}, {}, 1, 2000);
    const std::vector<unistring> parameters{u"one", u"two words"};
    ShellOpenPath(error, Quarn::UniversalPath::FromPlatform(std::string("/tmp/b c.txt")), &parameters);
    EXPECT_EQ(error.GetError(), 3);
    // All three calls are recorded in order, although the last of them ended with error 3. The
    // mask of the third shows that opening a path does not wait either.
    const std::vector<Win::ShellRequest> requests = Win::TakeShellRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].mask, SEE_MASK_FLAG_NO_UI);
    EXPECT_EQ(requests[1].mask, SEE_MASK_FLAG_NO_UI | SEE_MASK_NOCLOSEPROCESS);
    EXPECT_EQ(requests[2].verb, u"open");
    EXPECT_EQ(requests[2].file, u"/tmp/b c.txt");
    // The list is joined with single spaces into one parameter string.
    EXPECT_EQ(requests[2].parameters, u"one two words");
    EXPECT_EQ(requests[2].mask, SEE_MASK_FLAG_NO_UI);
}

TEST_F(ShellAndMailTest, TheMailSystemComesFromTheProfilesMailSection) {
    struct Case {
        const char16_t* mapi;
        const char16_t* smi;
        MailSystemKind kind;
    };
    // SMI is chosen in just one of these combinations, MAPI "0" together with SMI "1". An absent
    // key or any other pair shown here falls back to Simple MAPI.
    const Case cases[] = {
        {nullptr, nullptr, MailSystemKind::kSimpleMAPI}, {u"0", u"1", MailSystemKind::kSMI},
        {u"1", u"1", MailSystemKind::kSimpleMAPI},       {u"0", nullptr, MailSystemKind::kSimpleMAPI},
        {u"0", u"0", MailSystemKind::kSimpleMAPI},
    };
    for (const Case& c : cases) {
        SetMailProfile(c.mapi, c.smi);
        // A failing row is identified by which of its two keys were present: "m" or "s" for a key
        // that was set, "<null>" for one that was not.
        EXPECT_EQ(GetMailSystemKind(), c.kind) << Text(c.mapi ? "m" : nullptr) << Text(c.smi ? "s" : nullptr);
    }
}

TEST_F(ShellAndMailTest, EveryMailSystemReportsAFailureAndACancelAsSuch) {
    struct Case {
        std::optional<ULONG> client; // none: no mail client installed
        int32_t error;
    };
    const Case cases[] = {{std::nullopt, -1}, {SUCCESS_SUCCESS, 0}, {MAPI_USER_ABORT, 1}, {MAPI_E_FAILURE, -1}};
    // With MAPI at "0", the SMI value alone picks the mail system, so the same four outcomes run
    // once through Simple MAPI and once through SMI.
    for (const char16_t* smi : {u"0", u"1"}) {
        SetMailProfile(u"0", smi);
        for (const Case& c : cases) {
            // Declared inside the loop so that the client is unregistered at the end of each case.
            // Without a value nothing is constructed, and the send finds no client.
            std::optional<MailClientOfTest> client;
            if (c.client) client.emplace(*c.client);
            const int beeps = XSound::GetBeepCount();
            DBError error;
            SendMailViaMAPI(error, u"a@example.com", {}, {}, u"Hello", u"Body", {}, false);
            EXPECT_EQ(error.GetError(), c.error) << Quarn::ToUTF8(smi);
            // The count of beeps only grows, so the difference is taken: one beep for a message
            // sent, none after a cancel or a failure.
            EXPECT_EQ(XSound::GetBeepCount() - beeps, c.error == 0 ? 1 : 0);
        }
    }
}

TEST_F(ShellAndMailTest, TheMailClientGetsTheMessageAsComposed) {
    MailClientOfTest client(SUCCESS_SUCCESS);
    DBError error;
    SendMailViaMAPI(error, u"a@example.com; b@example.com", u"c@example.com", u" d@example.com ,", {}, u"Grüße",
                    u"/tmp/out/report.pdf", true);
    ASSERT_TRUE(client.last);
    EXPECT_EQ(client.last->subject, "<null>"); // an empty subject is none
    EXPECT_EQ(client.last->body, "Grüße");
    // The last argument of the call decides about MAPI_DIALOG; MAPI_LOGON_UI is there either way,
    // as the second message below shows.
    EXPECT_EQ(client.last->flags, MAPI_LOGON_UI | MAPI_DIALOG);
    ASSERT_EQ(client.last->recipients.size(), 4u);
    const std::pair<ULONG, std::string> expected[] = {
        {MAPI_TO, "a@example.com"}, {MAPI_TO, "b@example.com"}, {MAPI_CC, "c@example.com"}, {MAPI_BCC, "d@example.com"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(client.last->recipients[i].recipientClass, expected[i].first);
        EXPECT_EQ(client.last->recipients[i].address, expected[i].second);
    }
    ASSERT_EQ(client.last->files.size(), 1u);
    EXPECT_EQ(client.last->files[0], std::make_pair(std::string("/tmp/out/report.pdf"), std::string("report.pdf")));
    // In MAPI this position means that the attachment is not placed at a character within the
    // body.
    EXPECT_EQ(client.last->position, 0xFFFFFFFFu);

    // No file name: no attachment record at all; no dialog asked for.
    SendMailViaMAPI(error, {}, {}, {}, u"Subject", {}, u"/tmp/out/", false);
    EXPECT_TRUE(client.last->files.empty());
    EXPECT_TRUE(client.last->recipients.empty());
    EXPECT_EQ(client.last->body, "<null>");
    EXPECT_EQ(client.last->flags, MAPI_LOGON_UI);
}

TEST_F(ShellAndMailTest, WithAnSmtpServerSetTheMessageGoesThereAfterTheComposeWindow) {
    SmtpSink sink;
    ASSERT_TRUE(sink.IsRunning());
    Testing::TemporaryFolder folder;
    const std::string attachment = folder.Append("report.bin");
    // The length is given because the leading zero byte would otherwise end the text: 2 bytes, 6
    // letters and 1 byte make 9. The literal is split since the b of "binary" is a hex digit and
    // would be read as part of \x01.
    const std::string bytes("\x00\x01" "binary\xFF", 9);
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before it is attached.
    std::ofstream(attachment, std::ios::binary) << bytes;
    SmtpOptions smtp;
    smtp.senderAddress = u"orvel@example.com";
    smtp.host = u"127.0.0.1";
    smtp.port = sink.Port();
    smtp.security = SmtpOptions::kNoSecurity;
    struct Case {
        const char* name;
        int port;                          // 0: the sink's
        std::optional<Testing::Answer> composed; // none: no compose window
        unistring subject;
        int32_t error;
        bool delivered;
    };
    // The first two rows must reach the server, with and without the window. The other three must
    // not: a cancel gives 1, while a subject with a line break, which could smuggle in a header of
    // its own, and an unreachable server give -1.
    const Case cases[] = {
        {"typed in the compose window",
         0,
         Testing::Answer::Button(1).SetItem(CComposeMailDlog::kCcItem, u"c@example.com"),
         u"Grüße aus Marrowby",
         0,
         true},
        {"straight, without a window", 0, std::nullopt, u"Plain", 0, true},
        {"cancelled in the compose window", 0, Testing::Answer::Button(2), u"Never", 1, false},
        {"a line break in the subject", 0, std::nullopt, u"Hi\r\nBcc: all@example.com", -1, false},
        {"the server down", 1, std::nullopt, u"Lost", -1, false},
    };
    int taken = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        smtp.port = c.port ? c.port : sink.Port();
        // The send takes no SMTP options as arguments, so they are saved before each case, after
        // the port has been set for it.
        smtp.Save();
        // The window is modal and runs inside the send below, so its answer has to be waiting
        // beforehand.
        if (c.composed) ScriptedUser::Queue(*c.composed);
        // Serves both as the count before the send and as the index of the first entry the send
        // adds.
        const size_t from = Shown();
        DBError error;
        SendMailViaMAPI(error, u"a@example.com; b@example.com", {}, {}, c.subject, u"Body text",
                        unistring::FromUTF8(attachment), c.composed.has_value());
        EXPECT_EQ(error.GetError(), c.error);
        EXPECT_EQ(Shown() - from, c.composed ? 1u : 0u);
        if (c.composed) { EXPECT_EQ(ScriptedUser::GetTranscript()[from].shown.id, int(CComposeMailDlog::kTemplate)); }
        if (!c.delivered) continue;
        // Messages are numbered from 1, and the counter moves just for cases that deliver, because
        // the others have left the loop body above. The two deliveries are therefore messages 1
        // and 2.
        const std::optional<std::string> mail = sink.Message(++taken);
        ASSERT_TRUE(mail);
        // A non-ASCII subject travels as an encoded word. "Grüße aus Marrowby" is 20 bytes in
        // UTF-8, so 28 characters in Base64 and 40 with the frame, below the limit of 75 for one
        // word. The plain subject stays unencoded.
        const std::string encodedSubject = "=?UTF-8?B?" + Mail::Base64(c.subject.ToUTF8()) + "?=";
        for (const std::string& part : {std::string("a@example.com"), std::string("b@example.com"),
                                        c.subject == u"Plain" ? std::string("Subject: Plain") : encodedSubject,
                                        std::string("Body text"), std::string("report.bin"), Mail::Base64(bytes)})
            EXPECT_NE(mail->find(part), std::string::npos) << part << " in " << *mail;
        // This address was typed in the compose window and not passed to the call, so it shows
        // that the window's edits reach the message that is sent.
        EXPECT_EQ(mail->find("c@example.com") != std::string::npos, c.composed.has_value());
    }
    // Asks for a third message: the cancelled, rejected and undeliverable cases must have left
    // nothing at the server.
    EXPECT_FALSE(sink.Message(taken + 1, 0));
    WriteProfileStringW(u"Mail", u"SMTPServer", u"");
}

TEST_F(ShellAndMailTest, ALinkKeepsEveryCharacterOfTheFileName) {
    struct Case {
        unistring name;
        unistring encoded;
    };
    // Letters, digits and - . _ ~ stay as they are; everything else is written as the percent
    // codes of its UTF-8 bytes, so ü becomes %C3%BC. Both of two adjacent spaces are kept, and a
    // slash is encoded because it would otherwise split the name.
    const Case cases[] = {
        {u"Contacts.ovp12", u"Contacts.ovp12"},
        {u"My  Contacts", u"My%20%20Contacts"},
        {u"a#b%c?d&e/f+g", u"a%23b%25c%3Fd%26e%2Ff%2Bg"},
        {u"Grüße 日本", u"Gr%C3%BC%C3%9Fe%20%E6%97%A5%E6%9C%AC"},
        {u"a-b_c~d.e", u"a-b_c~d.e"},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeLinkName(c.name), c.encoded) << Quarn::ToUTF8(c.name);

    // The hosts come as a list separated by carriage returns, and the link is built from the first
    // one.
    const SendLinkMessage local = ComposeSendLink(u"My Contacts", u"10.0.0.5\r10.0.0.6", false, true);
    EXPECT_EQ(local.link, u"ovp://10.0.0.5/My%20Contacts");
    EXPECT_EQ(local.subject, u"Link to the database \"My Contacts\"");
    // rfind with position 0 can match only at the start, so this says that the body begins with
    // the link and an empty line.
    EXPECT_EQ(local.body.rfind(local.link + u"\r\n\r\n", 0), 0u);
    EXPECT_NE(local.body.find(u"Guests cannot open"), unistring::npos);
    EXPECT_EQ(local.body.substr(local.body.size() - 2), u"\r\n");
    // The sentence about guests depends on the last argument, and the third one switches the
    // scheme from ovp to ovcloud.
    EXPECT_EQ(ComposeSendLink(u"x", u"h", false, false).body.find(u"Guests"), unistring::npos);
    EXPECT_EQ(ComposeSendLink(u"x", u"host.example", true, false).link, u"ovcloud://host.example/x");
}

TEST_F(ShellAndMailTest, ALinkTheMailClientCouldNotTakeIsShownForCopying) {
    const SendLinkMessage message = ComposeSendLink(u"My Contacts", u"10.0.0.5", false, false);
    XScrap::ClearScrap();
    // A known text on the clipboard lets the cases below tell "left alone" from "emptied".
    XScrap::PutText(u"before");
    auto clipboard = [] {
        unistring text;
        XScrap::GetText(text);
        return text;
    };

    {
        // A cancel in the mail client shows nothing.
        MailClientOfTest client(MAPI_USER_ABORT);
        const size_t shown = Shown();
        MailLinkOrShowIt(message);
        ASSERT_TRUE(client.last);
        EXPECT_EQ(client.last->body, Quarn::ToUTF8(message.body));
        EXPECT_EQ(client.last->flags, MAPI_LOGON_UI | MAPI_DIALOG);
        // The client was reached but answered with an abort. That counts as the user's own
        // decision, so the fallback dialog stays away.
        EXPECT_EQ(Shown(), shown);
    }
    {
        // Closed without copying: the clipboard keeps what it had.
        MailClientOfTest client(MAPI_E_FAILURE);
        // Unlike an abort, a failure opens the dialog, which needs an answer ready before the
        // call.
        ScriptedUser::Queue(Testing::Answer::Button(2));
        MailLinkOrShowIt(message);
        EXPECT_EQ(LastShown().id, int(CSendLinkDialog::kTemplate));
        EXPECT_EQ(clipboard(), u"before");
    }
    // No mail client at all: the same dialog; its Copy button copies the link.
    ScriptedUser::Queue(Testing::Answer::Button(CSendLinkDialog::kCopyButton));
    MailLinkOrShowIt(message);
    EXPECT_EQ(LastShown().id, int(CSendLinkDialog::kTemplate));
    // The clipboard gets the bare link, not the whole message body.
    EXPECT_EQ(clipboard(), message.link);
    // Every queued answer was used up, so the dialog appeared each time it was expected.
    EXPECT_EQ(ScriptedUser::GetPendingCount(), 0u);
}

TEST_F(ShellAndMailTest, SendLinkOnAFileNobodyCanReachSaysSoAndMailsNothing) {
    // The client would accept a message, so an empty record at the end means that no mail was
    // attempted, not that it failed.
    MailClientOfTest client(SUCCESS_SUCCESS);
    const size_t shown = Shown();
    // The command counts as carried out even though it ends in an alert.
    EXPECT_TRUE(PerformCommand(window, 49309));
    ASSERT_EQ(Shown(), shown + 1);
    EXPECT_EQ(LastShown().kind, Testing::ShownKind::kAlert);
    EXPECT_NE(LastShown().text.find(u"not shared over the network"), unistring::npos);
    EXPECT_FALSE(client.last);
}

} // namespace
