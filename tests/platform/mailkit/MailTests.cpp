// Mail as it goes out: the checks of a message, its mailto: form, sending it
// to an SMTP server (the test's own sink) and handing an address to the desktop.
#include "SmtpSink.h"

#include "mailkit/DesktopHandoff.h"
#include "mailkit/MailMessage.h"
#include "mailkit/SmtpSender.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A message that passes Mail::Check, so a test that alters one field knows which change caused the
// outcome. The bare CR in the body counts as a line break, which the body may hold but a header
// field may not.
Mail::Message Simple() {
    Mail::Message message;
    message.from = "orvel@example.com";
    message.to = {"ada@example.com"};
    message.subject = "Hello";
    message.body = "Line one\rLine two";
    return message;
}

TEST(MailMessage, AHeaderWithALineBreakOrABadAddressIsRefused) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(Mail::Message&);
        Mail::Problem problem;
    };
    const Case cases[] = {
        {"plain", [](Mail::Message&) {}, Mail::Problem::kNone},
        {"subject CR LF", [](Mail::Message& m) { m.subject = "Hi\r\nBcc: eve@example.com"; }, Mail::Problem::kHeaderBreak},
        {"subject LF", [](Mail::Message& m) { m.subject = "Hi\nX: y"; }, Mail::Problem::kHeaderBreak},
        {"address LF", [](Mail::Message& m) { m.cc = {"bob@example.com\nBcc: eve@example.com"}; },
         Mail::Problem::kHeaderBreak},
        {"sender CR", [](Mail::Message& m) { m.from = "me@example.com\r"; }, Mail::Problem::kHeaderBreak},
        {"brackets", [](Mail::Message& m) { m.to = {"Ada <ada@example.com>"}; }, Mail::Problem::kBadAddress},
        {"no at", [](Mail::Message& m) { m.bcc = {"ada"}; }, Mail::Problem::kBadAddress},
        {"nobody", [](Mail::Message& m) { m.to.clear(); }, Mail::Problem::kNoRecipient},
        {"no file", [](Mail::Message& m) { m.attachmentPath = "/nonexistent/file.txt"; },
         Mail::Problem::kAttachmentUnreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh message, so changes do not add up and one problem is
        // expected at a time.
        Mail::Message message = Simple();
        c.change(message);
        EXPECT_EQ(Mail::Check(message), c.problem);
        // A refused message is never written, so no header of it can go out.
        EXPECT_EQ(Mail::Compose(message, "d", "b").empty(), c.problem != Mail::Problem::kNone);
    }
    // Commas, semicolons and line breaks all separate addresses. Blanks around an address are
    // trimmed, and the empty entry between the two semicolons is dropped instead of becoming an
    // address.
    EXPECT_EQ(Mail::SplitAddresses(" ada@example.com;; bob@example.com ,\ncy@example.com "),
              (std::vector<std::string>{"ada@example.com", "bob@example.com", "cy@example.com"}));
}

TEST(MailMessage, TheMailtoAddressEncodesEveryPart) {
    Mail::Message message = Simple();
    message.cc = {"bob@example.com"};
    message.subject = "Q&A? 100% = \"yes\" $(rm -rf ~)";
    message.body = "a b\nc";
    // The recipient stands before the question mark and the other fields follow as a query, so a
    // raw & or ? in the subject would split it: they become %26 and %3F. The percent sign itself
    // becomes %25, and the single LF of the body becomes %0D%0A. The @ and ~ stay as they are.
    EXPECT_EQ(Mail::MailtoAddress(message),
              "mailto:ada@example.com?cc=bob@example.com&subject=Q%26A%3F%20100%25%20%3D%20%22yes%22%20%24%28rm%20-rf%"
              "20~%29&body=a%20b%0D%0Ac");
    // A message that fails the check gives an empty string, not an address with the break encoded
    // in it.
    message.subject = "x\r\nBcc: eve@example.com";
    EXPECT_EQ(Mail::MailtoAddress(message), "");
}

class SmtpTest : public ::testing::Test {
protected:
    // No account is set here, so a test that needs a login adds the account and password to the
    // returned value.
    Mail::SmtpServer Local(int port) const {
        Mail::SmtpServer server;
        server.host = "127.0.0.1";
        server.port = port;
        server.security = Mail::SmtpServer::Security::kNone;
        return server;
    }
    Testing::TemporaryFolder folder;
};

TEST_F(SmtpTest, TheServerGetsTheRecipientsSubjectTextAndAttachment) {
    SmtpSink sink;
    ASSERT_TRUE(sink.IsRunning());
    const std::string path = folder.Append("notes.txt");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is attached.
    std::ofstream(path) << "attached words";
    Mail::Message message = Simple();
    message.to = {"ada@example.com", "al@example.com"};
    message.cc = {"bob@example.com"};
    message.bcc = {"cy@example.com"};
    message.subject = "Résumé of the day";
    // A line holding only a dot ends the data in SMTP, so this body would be cut short after its
    // first line if the dot went out unencoded.
    message.body = "Dear Ada,\r.\rThe numbers are in.";
    message.attachmentPath = path;
    const Mail::SendResult result = Mail::SendBySmtp(Local(sink.Port()), message);
    ASSERT_EQ(result.error, Mail::SendError::kNone) << result.detail;
    const std::optional<std::string> got = sink.Message(1);
    ASSERT_TRUE(got);
    // The recipients in angle brackets are those named to the server, the blind copy among them,
    // while the To and Cc headers carry bare addresses. The subject is not ASCII and so travels as
    // a base64 encoded word. The sink's text has a backslash before each quote, hence the escaped
    // ones around the file name.
    for (const char* part : {"<ada@example.com>", "<al@example.com>", "<bob@example.com>", "<cy@example.com>",
                             "To: ada@example.com, al@example.com", "Cc: bob@example.com",
                             "Subject: =?UTF-8?B?UsOpc3Vtw6kgb2YgdGhlIGRheQ==?=", "Dear Ada,",
                             "The numbers are in.", "filename=\\\"notes.txt\\\"",
                             "YXR0YWNoZWQgd29yZHM=" /* the file, base64 */})
        EXPECT_NE(got->find(part), std::string::npos) << part << " in " << *got;
    // Blind copies stay out of the headers; the lone dot does not end the data.
    EXPECT_EQ(got->find("Bcc"), std::string::npos);
    // The dot is byte 2E in hexadecimal, so quoted-printable writes it as =2E.
    EXPECT_NE(got->find("=2E"), std::string::npos);
}

TEST_F(SmtpTest, LoginsAndConnectionsFailAsTheyShould) {
    SmtpSink sink("clerk", "s3cret");
    ASSERT_TRUE(sink.IsRunning());
    Mail::SmtpServer server = Local(sink.Port());
    server.account = "clerk";
    server.password = "wrong";
    Mail::SendResult result = Mail::SendBySmtp(server, Simple());
    EXPECT_EQ(result.error, Mail::SendError::kLoginRefused) << result.detail;
    // The error detail may be shown to the user, so it must not repeat the password.
    EXPECT_EQ(result.detail.find("wrong"), std::string::npos);
    EXPECT_FALSE(sink.Message(1, 0));
    // To this computer a password may go unencrypted.
    server.password = "s3cret";
    result = Mail::SendBySmtp(server, Simple());
    EXPECT_EQ(result.error, Mail::SendError::kNone) << result.detail;
    // The refused login stored nothing, so this is the sink's first message.
    EXPECT_TRUE(sink.Message(1));
    // Where encryption is asked for and the server has none, nothing is sent.
    server.security = Mail::SmtpServer::Security::kStartTLS;
    EXPECT_EQ(Mail::SendBySmtp(server, Simple()).error, Mail::SendError::kNoEncryption);
    EXPECT_FALSE(sink.Message(2, 0));

    // To another computer, never: refused before any connection.
    Mail::SmtpServer remote = server;
    // Names under .invalid never resolve, so an attempt to connect could not succeed. The copied
    // account and password are still set, which is what makes the unencrypted setting matter.
    remote.host = "mail.example.invalid";
    remote.security = Mail::SmtpServer::Security::kNone;
    EXPECT_EQ(Mail::SendBySmtp(remote, Simple()).error, Mail::SendError::kPasswordInClear);

    // A port nobody listens on.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so bind picks a free one and getsockname reads it back. The socket
    // never listens and is closed before the send.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(listener);
    EXPECT_EQ(Mail::SendBySmtp(Local(ntohs(address.sin_port)), Simple()).error, Mail::SendError::kUnreachable);
    // A message that does not check never reaches the server.
    Mail::Message injected = Simple();
    // The server still asks for STARTTLS, which this sink lacks, so getting kMessage instead of
    // kNoEncryption shows that the message is checked first.
    injected.subject = "a\r\nBcc: eve@example.com";
    const Mail::SendResult refused = Mail::SendBySmtp(server, injected);
    EXPECT_EQ(refused.error, Mail::SendError::kMessage);
    EXPECT_EQ(refused.problem, Mail::Problem::kHeaderBreak);
}

TEST(DesktopHandoff, TheAddressReachesTheHandlerAsOneArgument) {
    Testing::TemporaryFolder folder;
    const std::string heard = folder.Append("heard");
    {
        // The inner scope closes the script before it is run, as its text must be complete and
        // Linux will not execute a file that is open for writing.
        std::ofstream tool(folder.Append("xdg-open"));
        tool << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << heard << "'\n";
    }
    ASSERT_EQ(chmod(folder.Append("xdg-open").c_str(), 0755), 0);
    const char* oldPath = std::getenv("PATH");
    // Copied because the pointer from getenv may no longer be valid after setenv.
    const std::string saved = oldPath ? oldPath : "";
    setenv("PATH", (folder.Append("") + ":" + saved).c_str(), 1);
    // A shell would act on the semicolon, the $(...) and the backquotes, so their unchanged
    // arrival shows that none interpreted the address.
    const std::string address = "mailto:ada@example.com?subject=a%20b;$(touch%20x)`id`";
    EXPECT_EQ(Mail::OpenWithDesktop(address), Mail::HandoffResult::kDone);
    // Read straight after the call, so the handler must have written its file by the time kDone is
    // returned.
    std::ifstream in(heard);
    std::string count, argument;
    std::getline(in, count);
    std::getline(in, argument);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, address);
    // A leading dash would make the handler take the text as an option.
    EXPECT_EQ(Mail::OpenWithDesktop("--help"), Mail::HandoffResult::kRefused);
    EXPECT_EQ(Mail::OpenWithDesktop("tel:1\n2"), Mail::HandoffResult::kRefused);
    // This folder was never created, so no xdg-open can be found through the path.
    setenv("PATH", folder.Append("none").c_str(), 1);
    EXPECT_EQ(Mail::OpenWithDesktop("tel:123"), Mail::HandoffResult::kNoHandler);
    // The environment belongs to the whole process, so later tests would otherwise inherit the
    // changed path.
    setenv("PATH", saved.c_str(), 1);
}

} // namespace
